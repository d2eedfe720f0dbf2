// The trace wizard and the picture and SVG commands of the main window, driven through their
// controls: a picture loaded and traced at the cap height, a trace that does not fit, a cancelled
// picture dialog, Trace before any picture, pictures of several sizes shown whole in the picture
// panel, an SVG imported into and exported from the glyph.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro

#include <gtest/gtest.h>

#include <FreeImage.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "colour/bmpunit.h"
#include "colour/ui/bmpunit_view.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "colour/monofilter.h"
#include "colour/ui/tracegui.h"
#include "geometry/action_run.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

using NODESUNIT::NODES;
namespace fs = std::filesystem;

fs::path savePicture(MONOFILTER::TBGRABitmap& b, const fs::path& file) {
  FIBITMAP* f = FreeImage_ConvertFromRawBits(b.Data.data(), b.Width, b.Height, b.Width * 4, 32, FI_RGBA_RED_MASK,
                                             FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
  FreeImage_Save(FIF_PNG, f, file.c_str(), 0);
  FreeImage_Unload(f);
  return file;
}

void blacken(MONOFILTER::TBGRABitmap& b, int x, int y) {
  uint8_t* p = b.px(x, y);
  p[0] = p[1] = p[2] = 0;
}

// A white picture with a black ring (a shape with a counter).
fs::path ringPicture(const fs::path& dir) {
  MONOFILTER::TBGRABitmap b(200, 240, 255);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 200; ++x) {
      const double dx = (x - 100) / 80.0, dy = (y - 120) / 100.0, r = dx * dx + dy * dy;
      if (r <= 1 && r >= 0.36) blacken(b, x, y);
    }
  return savePicture(b, dir / "ring.png");
}

// A white picture with a black band along its four edges, a tenth of its width (height) wide.
fs::path framedPicture(const fs::path& dir, int w, int h) {
  MONOFILTER::TBGRABitmap b(w, h, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < w / 10 || x >= w - w / 10 || y < h / 10 || y >= h - h / 10) blacken(b, x, y);
  return savePicture(b, dir / ("framed" + std::to_string(w) + "x" + std::to_string(h) + ".png"));
}

// Runs the wizard; `drive` works its controls once it shows.
int32_t runWizard(const std::function<void(QDialog&)>& drive) {
  QTimer::singleShot(0, [&] {
    QDialog* d = IMPORTTRACE::CURRENTTRACER();
    ASSERT_NE(d, nullptr);
    drive(*d);
    if (IMPORTTRACE::CURRENTTRACER()) d->reject();
  });
  return IMPORTTRACE::IMPORT_TRACE(1062, 1409, 2048);
}

void click(QDialog& d, const char* name) {
  auto* b = d.findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
  QApplication::processEvents();
}

class TraceWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    zelktest::clearMessages();
    NODES = *NODESUNIT::newNodes();
    IMPORTTRACE::INIT_TRACE();
    picture = ringPicture(tmp.path());
    ZELK3::OPENDIALOG = [this](ZELK3::TFILEDIALOG&) { return answer; };
  }
  void TearDown() override { ZELK3::OPENDIALOG = nullptr; }
  zelktest::TempDir tmp;
  fs::path picture;
  std::string answer;
};

TEST_F(TraceWizard, PictureTracedAtCapHeightJoinsTheGlyph) {
  answer = picture.string();
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, -500, -500, 0, 0, 0, 0));
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, -400, -500, 0, 0, 0, 0));
  std::string nodes;
  const int32_t n = runWizard([&](QDialog& d) {
    click(d, "dt_load");
    EXPECT_EQ(d.findChild<QLineEdit*>("dt_zoom")->text().toStdString(), "100%");
    click(d, "dt_next");
    click(d, "dt_next");
    click(d, "dt_preview");  // auto preview is on: the preview also came with the page
    nodes = d.findChild<QLineEdit*>("dt_nodes")->text().toStdString();
    click(d, "dt_trace");
  });
  EXPECT_NE(nodes, "0");
  EXPECT_GT(n, 0);
  EXPECT_EQ(IMPORTTRACE::POINTS_TRACED, n);
  ASSERT_EQ(NODES.NumContours, 3);  // the glyph's own path, the ring and its counter
  EXPECT_EQ(NODES.ContourCount[1], 2);
  NODESUNIT::TNODES& r = NODES;
  int ymin = 1 << 30, ymax = -(1 << 30);
  for (int c = 2; c <= 3; ++c)
    for (int k = 1; k <= r.ContourCount[c]; ++k) {
      const int s = NODESUNIT::NODEREF(c, k);
      for (const auto& p : {r.Points[s], NODESUNIT::TPOINT{r.Points[s].x + r.Control1[s].x, r.Points[s].y + r.Control1[s].y},
                            NODESUNIT::TPOINT{r.Points[s].x + r.Control2[s].x, r.Points[s].y + r.Control2[s].y}}) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
      }
      EXPECT_EQ(r.PointFlags[s] & 3, 3);
    }
  EXPECT_EQ(ymin, 0);
  EXPECT_NEAR(ymax, 1409, 2);
  EXPECT_EQ(NODES.IsCubic, 1);
  EXPECT_TRUE(zelktest::quietMessages().empty());
}

TEST_F(TraceWizard, TraceThatDoesNotFitLeavesTheGlyphAlone) {
  answer = picture.string();
  for (int c = 1; c <= NODESUNIT::MAXCONTOURS - 1; ++c) ASSERT_TRUE(NODESUNIT::ADDPOINT(c, int16_t(c), 0, 0, 0, 0, 0));
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  const int32_t n = runWizard([&](QDialog& d) {
    click(d, "dt_load");
    click(d, "dt_trace");
    EXPECT_NE(IMPORTTRACE::CURRENTTRACER(), nullptr);  // the wizard stays open
    click(d, "IDCancel");
  });
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(NODES == *before);
  ASSERT_FALSE(zelktest::quietMessages().empty());
  EXPECT_EQ(zelktest::quietMessages().front().text, "Trace contains too many nodes.");
}

TEST_F(TraceWizard, CancelledPictureDialogIsReported) {
  answer = "";
  const int32_t n = runWizard([&](QDialog& d) { click(d, "dt_load"); });
  EXPECT_EQ(n, 0);
  EXPECT_EQ(NODES.NumContours, 0);
  ASSERT_FALSE(zelktest::quietMessages().empty());
  EXPECT_EQ(zelktest::quietMessages().front().text, "Unable to load graphic.");
}

// Trace before any picture is loaded says so and leaves the wizard open, on its page, with
// nothing added; a picture loaded afterwards still traces.
TEST_F(TraceWizard, TraceWithoutAPictureSaysSoAndStaysOpen) {
  zelktest::ScriptedMessageBox box;
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, -500, -500, 0, 0, 0, 0));
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, -400, -500, 0, 0, 0, 0));
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  bool open = false;
  int page = -1;
  const int32_t n = runWizard([&](QDialog& d) {
    click(d, "dt_next");
    click(d, "dt_trace");
    open = IMPORTTRACE::CURRENTTRACER() == &d && d.isVisible();
    page = d.findChild<QTabWidget*>("dt_tabs")->currentIndex();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "No graphic to trace - load a graphic first.");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
    EXPECT_TRUE(NODES == *before);
    answer = picture.string();
    click(d, "dt_load");
    click(d, "dt_trace");
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(page, 1);
  EXPECT_GT(n, 0);
  EXPECT_EQ(NODES.NumContours, 3);
  EXPECT_EQ(box.calls().size(), 1u);
}

// A newly loaded picture is shown whole in the 400 x 400 picture panel: a larger one is scaled
// down to fit with its proportions, a smaller one stays at 100 %. The zoom buttons go on from
// there.
TEST_F(TraceWizard, LoadedPictureFitsThePanel) {
  struct Case {
    int w, h;
    const char* zoom;
    int shownW, shownH;
  };
  for (const Case& c : {Case{1200, 600, "33%", 400, 200}, Case{500, 2000, "20%", 100, 400},
                        Case{1600, 1600, "25%", 400, 400}, Case{300, 200, "100%", 300, 200},
                        Case{400, 250, "100%", 400, 250}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    answer = framedPicture(tmp.path(), c.w, c.h).string();
    runWizard([&](QDialog& d) {
      click(d, "dt_load");
      EXPECT_EQ(d.findChild<QLineEdit*>("dt_zoom")->text().toStdString(), c.zoom);
      const QImage shown = d.findChild<QWidget*>("PaintBox1")->grab().toImage();
      ASSERT_EQ(shown.size(), QSize(400, 400));
      auto dark = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 64; };
      // the black band at each corner of the picture, its middle white
      for (auto [x, y] : {std::pair{5, 5}, {c.shownW - 5, 5}, {5, c.shownH - 5}, {c.shownW - 5, c.shownH - 5}})
        EXPECT_TRUE(dark(x, y)) << x << ", " << y;
      EXPECT_FALSE(dark(c.shownW / 2, c.shownH / 2));
      // the panel beside and below the picture stays white
      if (c.shownW < 396) EXPECT_FALSE(dark(c.shownW + 3, c.shownH / 2));
      if (c.shownH < 396) EXPECT_FALSE(dark(c.shownW / 2, c.shownH + 3));
    });
  }
  // zooming in and out again from the fitted view
  answer = framedPicture(tmp.path(), 1200, 600).string();
  runWizard([&](QDialog& d) {
    click(d, "dt_load");
    auto* zoom = d.findChild<QLineEdit*>("dt_zoom");
    click(d, "dt_plus");
    EXPECT_EQ(zoom->text().toStdString(), "42%");
    click(d, "dt_minus");
    EXPECT_EQ(zoom->text().toStdString(), "33%");
    click(d, "dt_minus");  // already the whole picture
    EXPECT_EQ(zoom->text().toStdString(), "33%");
  });
}

// View > Background image > Insert image: a picture loads as the template picture; a file that
// cannot be read afterwards is reported and leaves that picture shown as it was; a BMP with a V5
// header then loads in its place.
TEST(BackgroundPicture, AFailedInsertKeepsThePictureShown) {
  zelktest::installQuietSeams();
  zelktest::clearMessages();
  zelktest::TempDir tmp;
  std::ofstream(tmp / "broken.bmp") << "BM not a picture";
  const fs::path bmps = fs::path(ZELK_SOURCE_DIR) / "tests" / "data" / "bmp";
  std::string answer = (bmps / "40-1.bmp").string();
  ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG&) { return answer; };
  const bool fontOpen = ZELK3::FOPEN;
  ZELK3::FOPEN = true;
  auto& B = BMPUNIT::BACKBMP;

  TRACEGUI::INSERT_IMAGE();
  EXPECT_TRUE(zelktest::quietMessages().empty());
  ASSERT_TRUE(B.loaded);
  EXPECT_EQ(B.filename, answer);
  EXPECT_EQ(B.pixwidth, 40);
  EXPECT_EQ(B.pixheight, 30);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 1);
  const std::string shown = answer;
  B.threshold = 150;   // as after "." pressed a few times
  B.unitheight = 700;  // as after a resize

  answer = (tmp / "broken.bmp").string();
  TRACEGUI::INSERT_IMAGE();
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  // the file and why it could not be loaded
  EXPECT_EQ(zelktest::quietMessages().front().text,
            "Unable to load image file.\n" + answer + "\n\nThe picture is damaged or cut short: its data cannot be read.");
  EXPECT_TRUE(B.loaded);
  EXPECT_NE(B.bgrabitmap, nullptr);
  EXPECT_EQ(B.filename, shown);
  EXPECT_EQ(B.pixwidth, 40);
  EXPECT_EQ(B.threshold, 150);
  EXPECT_EQ(B.unitheight, 700);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 1);

  zelktest::clearMessages();
  answer = (bmps / "124-32.bmp").string();
  TRACEGUI::INSERT_IMAGE();
  EXPECT_TRUE(zelktest::quietMessages().empty());
  EXPECT_TRUE(B.loaded);
  EXPECT_EQ(B.filename, answer);
  EXPECT_EQ(B.threshold, 128);
  EXPECT_EQ(B.unitheight, 1000);
  EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 1);

  BMPUNIT::CLEAR_IMAGE(B);
  BMPUNIT::SYNCSESSION();
  ZELK3SEAMS::BACKLAYER = 0;
  ZELK3::FOPEN = fontOpen;
  ZELK3::OPENDIALOG = nullptr;
}

// A loaded picture is not dropped behind the user's back: Insert image cancelled in its dialog
// leaves it shown; Insert clipboard does nothing with nothing copied, asks before the copied
// outline takes the picture's place, and keeps the picture when the answer is No.
TEST(BackgroundPicture, ALoadedPictureGoesOnlyWhenTheUserSaysSo) {
  zelktest::installQuietSeams();
  zelktest::clearMessages();
  std::string answer = (fs::path(ZELK_SOURCE_DIR) / "tests" / "data" / "bmp" / "40-1.bmp").string();
  ZELK3::OPENDIALOG = [&](ZELK3::TFILEDIALOG&) { return answer; };
  const bool fontOpen = ZELK3::FOPEN;
  ZELK3::FOPEN = true;
  auto& B = BMPUNIT::BACKBMP;
  TRACEGUI::INSERT_IMAGE();
  ASSERT_TRUE(B.loaded);
  ASSERT_EQ(ZELK3SEAMS::BACKLAYER, 1);
  const std::string shown = answer;
  auto pictureShown = [&] { return B.loaded && B.filename == shown && ZELK3SEAMS::BACKLAYER == 1; };

  answer = "";
  TRACEGUI::INSERT_IMAGE();
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  EXPECT_EQ(zelktest::quietMessages().front().text, "Unable to load image file.");
  EXPECT_TRUE(pictureShown());

  zelktest::clearMessages();
  ZELK3::COPY = 0;
  TRACEGUI::INSERT_CLIPBOARD();
  EXPECT_TRUE(zelktest::quietMessages().empty());
  EXPECT_TRUE(pictureShown());
  EXPECT_EQ(ZELK3::BACKNODES.NumContours, 0);

  NODESUNIT::NODESCLIP = *NODESUNIT::newNodes();
  {
    NODESUNIT::TNODES& clip = NODESUNIT::NODESCLIP;
    clip.NumContours = 1;
    clip.NumPoints = 4;
    clip.ContourStart[1] = 1;
    clip.ContourCount[1] = 4;
    const int xs[] = {0, 300, 300, 0}, ys[] = {0, 0, 400, 0};
    for (int i = 1; i <= 4; ++i) {
      clip.Points[i] = {xs[i - 1], ys[i - 1]};
      clip.PointFlags[i] = NODESUNIT::PF_ONCURVE;
    }
  }
  ZELK3::COPY = 2;
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    TRACEGUI::INSERT_CLIPBOARD();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].flags, uint32_t(WINDOWS2::MB_YESNO_QUESTION));
    EXPECT_TRUE(pictureShown());
    EXPECT_EQ(ZELK3::BACKNODES.NumContours, 0);
  }
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    TRACEGUI::INSERT_CLIPBOARD();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_FALSE(B.loaded);
    EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 2);
    EXPECT_EQ(ZELK3::BACKNODES.NumContours, 1);
    // an outline over an outline asks nothing
    TRACEGUI::INSERT_CLIPBOARD();
    EXPECT_EQ(box.calls().size(), 1u);
  }

  ZELK3::COPY = 0;
  NODESUNIT::NODESCLIP = NODESUNIT::TNODES{};
  ZELK3::BACKNODES = NODESUNIT::TNODES{};
  BMPUNIT::CLEAR_IMAGE(B);
  BMPUNIT::SYNCSESSION();
  ZELK3SEAMS::BACKLAYER = 0;
  ZELK3::FOPEN = fontOpen;
  ZELK3::OPENDIALOG = nullptr;
}

// The action commands "savesvg" and "loadsvg" write and read the glyph through the SVG export
// and import once the program has registered its commands.
TEST(SvgActions, SavesvgAndLoadsvgRunThroughTheImportAndExport) {
  zelktest::installQuietSeams();
  zelktest::TempDir dir;
  std::map<std::string, std::function<void()>> handlers;
  TRACEGUI::REGISTERTRACECOMMANDS(handlers);
  EXPECT_EQ(handlers.count("hmTrace_2510Click"), 1u);
  ACTION::ATHISPATH = dir.path().string();
  fs::create_directories(dir / "actions");
  fs::create_directories(dir / "svg");
  ZELK3H::METRICS.unitsPerEm = 1000;
  std::ofstream(dir / "actions" / "out.atn", std::ios::binary) << "savesvg " << (dir / "svg").string() << "\n";
  std::ofstream(dir / "actions" / "in.atn", std::ios::binary) << "loadsvg " << (dir / "svg").string() << "\n";
  NODES = *NODESUNIT::newNodes();
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {500, 0}, {500, 700}, {0, 0}})
    ASSERT_TRUE(NODESUNIT::ADDPOINT(1, int16_t(x), int16_t(y), 0, 0, 0, 0));
  ASSERT_EQ(ACTION::RUNACTION(NODES, "out", 1, "A/B", 5), 0) << ACTION::ACTIONERROR;
  ASSERT_TRUE(fs::exists(dir / "svg" / "A^%2FB^.svg"));
  ASSERT_EQ(ACTION::RUNACTION(NODES, "in", 1, "A/B", 5), 0) << ACTION::ACTIONERROR;
  ASSERT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(NODES.ContourCount[2], 4);
  EXPECT_EQ(NODES.Points[NODESUNIT::NODEREF(2, 3)], (NODESUNIT::TPOINT{500, 700}));
  // a file that is not there: the action's own message
  fs::remove(dir / "svg" / "A^%2FB^.svg");
  EXPECT_NE(ACTION::RUNACTION(NODES, "in", 1, "A/B", 5), 0);
  EXPECT_NE(ACTION::ACTIONERROR.find("Unable to LOADSVG: line #1"), std::string::npos) << ACTION::ACTIONERROR;
}

}  // namespace
