// Actions run from the main window: over every glyph, a group or a range under the progress
// window, on the current glyph from the Run Action dialog and from a number key.
#include "app/test_filecmds_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <set>

#include "app/cocoaprogress.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "geometry/action_run.h"
#include "geometry/ui/dlg_run.h"
#include "model/groups.h"
#include "model/nodesunit.h"
#include "model/cmapex.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/glyph_entries.h"

namespace {

namespace fs = std::filesystem;

// FreeType's unhinted outline of a glyph in font units, as placed for drawing (a composite's
// components and its origin resolved), without one-point contours (they draw nothing).
std::vector<std::pair<long, long>> freetypeOutline(FT_Face face, unsigned gid) {
  std::vector<std::pair<long, long>> out;
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return out;
  const FT_Outline& o = face->glyph->outline;
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int end = o.contours[c];
    if (end > start)
      for (int k = start; k <= end; ++k) out.emplace_back(o.points[k].x, o.points[k].y);
    start = end + 1;
  }
  return out;
}
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using zelktest::ScriptedMessageBox;

// Runs fn on the modal dialog once it shows.
void whenModal(std::function<void(QWidget*)> fn, int tries = 400) {
  QTimer::singleShot(5, [fn, tries] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      fn(w);
    } else if (tries > 0) {
      whenModal(fn, tries - 1);
    }
  });
}

// The outline of glyph g (0-based) as stored.
std::unique_ptr<NODESUNIT::TNODES> stored(uint16_t g) {
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, g, false);
  return n;
}

class ActionCommands : public FileCommands {
 protected:
  void SetUp() override {
    FileCommands::SetUp();
    savedData_ = ZELK3H::TRANSPATH;
    ZELK3H::TRANSPATH = (tmp / "data").string();
    fs::create_directories(tmp / "data" / "actions");
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
  }
  void TearDown() override {
    ZELK3H::TRANSPATH = savedData_;
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    GROUPS::CLEARGROUPS();
    FileCommands::TearDown();
  }
  void action(const std::string& name, const std::string& text) {
    std::ofstream(tmp / "data" / "actions" / (name + ".atn"), std::ios::binary) << text;
  }
  // Confirms the Run Action dialog on the radio button named button.
  void runDialog(const char* button) {
    whenModal([button](QWidget* w) {
      auto* form = dynamic_cast<DLG_RUN::TForm_run*>(w);
      ASSERT_NE(form, nullptr);
      form->findChild<QRadioButton*>(button)->setChecked(true);
      form->IDOkClick();
    });
  }

 private:
  std::string savedData_;
};

TEST_F(ActionCommands, AMoveOverAllGlyphsShiftsEveryOutlineInOneProgressRun) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("DejaVuSans.ttf", files));
  const fs::path original = tmp / "DejaVuSans.ttf";
  action("shift", "move 10 0\n");
  DIABASE::ACTIONDATA.LASTACTION = "shift";
  // every progress window the run shows
  std::set<QWidget*> progress;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* p = COCOAPROGRESS::PROGRESSWINDOW()) progress.insert(p);
  });
  watch.start(0);
  runDialog("d_Rall");
  window->DISPATCH("hmRun_4304Click");
  watch.stop();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_NE(box.calls()[0].text.find("It is recommended that you save the entire font"), std::string::npos)
      << box.calls()[0].text;
  EXPECT_EQ(progress.size(), 1u);
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_FALSE(COCOAPROGRESS::SESSIONRUNNING());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const fs::path out = tmp / "shifted.ttf";
  files.answer(out.string());
  window->DISPATCH("SaveasClicked");
  ASSERT_TRUE(fs::exists(out));
  bool ok = false;
  const std::string report = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "from fontTools.pens.recordingPen import DecomposingRecordingPen\n"
      "from fontTools.pens.transformPen import TransformPen\n"
      "a = TTFont(sys.argv[1]); b = TTFont(sys.argv[2])\n"
      "ga = a.getGlyphSet(); gb = b.getGlyphSet(); bad = []; simple = comp = 0\n"
      "oa = a.getGlyphOrder(); ob = b.getGlyphOrder(); ia = {n: i for i, n in enumerate(oa)}\n"
      "ib = {n: i for i, n in enumerate(ob)}\n"
      "def drawn(gs, name, dx):\n"
      "    p = DecomposingRecordingPen(gs); gs[name].draw(TransformPen(p, (1, 0, 0, 1, dx, 0)))\n"
      "    out, cur = [], []\n"
      "    for op in p.value:\n"
      "        cur.append(op)\n"
      "        if op[0] in ('closePath', 'endPath'):\n"
      "            if len(cur) > 2: out += cur\n"  // a one-point contour draws nothing
      "            cur = []\n"
      "    return out\n"
      "for i, name in enumerate(oa):\n"
      "    x = a['glyf'][name]\n"
      "    if x.numberOfContours == 0: continue\n"
      "    if x.isComposite(): comp += 1\n"
      "    else: simple += 1\n"
      "    if drawn(ga, name, 10) != drawn(gb, ob[i], 0): bad.append(str(i))\n"
      "print(simple, comp, ' '.join(bad))\n",
      {original.string(), out.string()}, &ok);
  ASSERT_TRUE(ok) << report;
  std::istringstream r(report);
  int simple = 0, comp = 0;
  r >> simple >> comp;
  std::string bad;
  std::getline(r >> std::ws, bad);
  EXPECT_GT(simple, 3000) << report;
  EXPECT_GT(comp, 2000) << report;
  // fontTools draws a composite at its coordinates as stored; a renderer moves it by its origin
  // (xMin less lsb, or the origin of its USE_MY_METRICS component). Glyphs drawn differently by
  // fontTools are checked against FreeType's placement of the original, moved by 10 units.
  FT_Library lib = nullptr;
  FT_Face a = nullptr, b = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, original.string().c_str(), 0, &a), 0);
  ASSERT_EQ(FT_New_Face(lib, out.string().c_str(), 0, &b), 0);
  std::istringstream ids(bad);
  std::string wrong;
  int checked = 0;
  for (unsigned gid = 0; ids >> gid; ++checked) {
    auto before = freetypeOutline(a, gid);
    for (auto& p : before) p.first += 10;
    if (before.empty() || before != freetypeOutline(b, gid)) wrong += " " + std::to_string(gid);
  }
  FT_Done_Face(a);
  FT_Done_Face(b);
  FT_Done_FreeType(lib);
  EXPECT_EQ(wrong, "") << report;
  EXPECT_LT(checked, 20) << report;
}

TEST_F(ActionCommands, AGroupRunTouchesOnlyTheGroupsGlyphs) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  action("up", "move 0 7\n");
  GROUPS::CLEARGROUPS();
  ASSERT_EQ(GROUPS::GROUP_ADD("some"), 1);
  GROUPS::GROUP_ADDGLYPH("A", 1);
  GROUPS::GROUP_ADDGLYPH("C", 1);
  GROUPS::GROUP_ADDGLYPH("nosuchglyph", 1);
  const uint16_t a = TTHMOD::GETCMAP('A'), b = TTHMOD::GETCMAP('B'), c = TTHMOD::GETCMAP('C');
  const auto beforeA = stored(a), beforeB = stored(b), beforeC = stored(c);
  DIABASE::ACTIONDATA.LASTACTION = "up";
  DIABASE::ACTIONDATA.GROUP = 1;
  runDialog("d_Rgroup");
  window->DISPATCH("hmRun_4304Click");
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(stored(a)->Points[1].y, beforeA->Points[1].y + 7);
  EXPECT_EQ(stored(c)->Points[1].y, beforeC->Points[1].y + 7);
  EXPECT_EQ(*stored(b), *beforeB);
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(ActionCommands, AFailingGlyphEndsTheRangeRunAndGetsItsOutlineBack) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  // glyphs 0 to 4 skew by up to 80 degrees; glyph 5 asks for 100 and fails
  action("bad", "move 10 0\nskewx [glyph*20]\n");
  std::vector<std::unique_ptr<NODESUNIT::TNODES>> before;
  for (uint16_t g = 0; g <= 7; ++g) before.push_back(stored(g));
  DIABASE::ACTIONDATA.LASTACTION = "bad";
  DIABASE::ACTIONDATA.FIRST = 1;
  DIABASE::ACTIONDATA.LAST = 7;
  ZELK3::DOGLOBAL(12, "Running bad....");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text,
            "Invalid SKEWX parameter: line #2 of bad\r\n\r\nThe run stopped at glyph #5 (quotedbl), which is left as "
            "it was; 2 glyphs after it were not reached.");
  EXPECT_EQ(box.calls()[0].caption, "Error");
  for (uint16_t g = 1; g <= 4; ++g)
    if (before[g]->NumContours > 0) {
      EXPECT_NE(*stored(g), *before[g]) << g;
    }
  for (uint16_t g = 5; g <= 7; ++g) EXPECT_EQ(*stored(g), *before[g]) << g;
  EXPECT_EQ(ZELK3::GGG, 6);
  EXPECT_EQ(NODESUNIT::NODES.Points[1], before[5]->Points[1]);
  // a run over many glyphs cannot be undone
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(ActionCommands, ARunOnTheCurrentGlyphOrFromAKeyCanBeUndone) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  action("shift", "move 10 0\n");
  const uint16_t a = TTHMOD::GETCMAP('A');
  ZELK3::GGG = a + 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  const NODESUNIT::TPOINT p = NODESUNIT::NODES.Points[1];
  // the Run Action dialog on the current glyph
  DIABASE::ACTIONDATA.LASTACTION = "shift";
  runDialog("d_Rcurrent");
  window->DISPATCH("hmRun_4304Click");
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(NODESUNIT::NODES.Points[1].x, p.x + 10);
  EXPECT_EQ(stored(a)->Points[1].x, p.x + 10);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODESUNIT::NODES.Points[1], p);
  // key 1 bound to the action
  DIABASE::ACTIONDATA.KEYS[1] = "shift";
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_1, Qt::NoModifier));
  EXPECT_EQ(NODESUNIT::NODES.Points[1].x, p.x + 10);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODESUNIT::NODES.Points[1], p);
  // an unbound key does nothing; a failing action tells and leaves the glyph as it was
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_2, Qt::NoModifier));
  EXPECT_EQ(NODESUNIT::NODES.Points[1], p);
  action("broken", "move 10 0\nmove\n");
  DIABASE::ACTIONDATA.KEYS[3] = "broken";
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_3, Qt::NoModifier));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Invalid MOVE parameters: line #2 of broken");
  EXPECT_EQ(NODESUNIT::NODES.Points[1], p);
}

}  // namespace

namespace {

TEST_F(ActionCommands, AnActionOnALayerWorksOnTheLayerDrawnFirst) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  ASSERT_EQ(ZELK3H::METRICS.COLOURKIND, ZELK3H::COLOUR_COLR);
  // C (glyph 3) is drawn from l_back (4), l_disc (6) and l_bar (7), in that order
  action("layer", "# the first layer\nUSELAYER 1\nmove 5 0\n");
  const auto back = stored(4), disc = stored(6), bar = stored(7);
  ZELK3::GGG = 4;
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  DIABASE::ACTIONDATA.KEYS[1] = "layer";
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_1, Qt::NoModifier));
  EXPECT_TRUE(box.calls().empty()) << box.calls().front().text;
  EXPECT_EQ(stored(4)->Points[1].x, back->Points[1].x + 5);
  EXPECT_EQ(*stored(6), *disc);
  EXPECT_EQ(*stored(7), *bar);
  EXPECT_EQ(ZELK3::GGG, 4);
  // on a glyph without that many layers the run is refused
  ZELK3::GGG = 2;  // A: two layers
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  action("layer3", "uselayer 3\nmove 5 0\n");
  DIABASE::ACTIONDATA.KEYS[2] = "layer3";
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_2, Qt::NoModifier));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Invalid USELAYER parameter: layer3");
}

}  // namespace

namespace {

// Every glyph's store entry.
std::vector<std::vector<uint8_t>> entries() {
  std::vector<std::vector<uint8_t>> v;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(zelktest::entryBytes(g));
  return v;
}

// An action that leaves every glyph as it is, run on the current glyph, over every glyph or over a
// group, in a proportional and in a fixed-pitch font with glyphs of several widths: no undo step, no
// mark, every store entry and the font-wide data as they were. One that widens the glyphs marks the font.
TEST_F(ActionCommands, AnActionThatChangesNothingMarksNothing) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  struct Run {
    const char* font;
    const char* mode;
    const char* action;
    bool changes;
  } runs[] = {
      {"LiberationSans-Regular.ttf", "d_Rcurrent", "set aw [aw]\nset f1 [p2]\n", false},
      {"LiberationSans-Regular.ttf", "d_Rall", "set aw [aw]\nset f1 [p2]\n", false},
      {"fixtures/mono-widths.ttf", "d_Rcurrent", "set aw [aw]\nset f1 [p2]\n", false},
      {"fixtures/mono-widths.ttf", "d_Rall", "set aw [aw]\nset f1 [p2]\n", false},
      {"LiberationSans-Regular.ttf", "d_Rgroup", "set aw [aw]\nset f1 [p2]\n", false},
      {"fixtures/mono-widths.ttf", "d_Rall", "set p2 [p2+20]\n", true},
      {"LiberationSans-Regular.ttf", "d_Rall", "set aw [aw+20]\n", true},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(std::string(r.font) + " " + r.mode + " " + r.action);
    {
      ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);  // the font before: not saved
      ASSERT_TRUE(openCopy(r.font, files));
    }
    const uint16_t a = TTHMOD::GETCMAP('A');
    ASSERT_GT(a, 0);
    ZELK3::ZELK3_GETGLYPH(a);
    const bool group = std::string(r.mode) == "d_Rgroup";
    if (group) {
      // a group of A and C (with a name the font lacks): the run ends at C
      GROUPS::CLEARGROUPS();
      ASSERT_EQ(GROUPS::GROUP_ADD("some"), 1);
      GROUPS::GROUP_ADDGLYPH("A", 1);
      GROUPS::GROUP_ADDGLYPH("nosuchglyph", 1);
      GROUPS::GROUP_ADDGLYPH("C", 1);
      DIABASE::ACTIONDATA.GROUP = 1;
      ZELK3::ZELK3_GETGLYPH(TTHMOD::GETCMAP('C'));
    }
    ZELK3::FONTEDITED = false;
    ZELK3::CLEARUNDO();
    NODESUNIT::NODES.Changed = 0;
    const std::vector<std::vector<uint8_t>> before = entries();
    const std::string font = ZELK3::FONTSTATE();
    action("same", r.action);
    DIABASE::ACTIONDATA.LASTACTION = "same";
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);  // the question before a run over many glyphs
    runDialog(r.mode);
    window->DISPATCH("hmRun_4304Click");
    EXPECT_EQ(ZELK3::GGG, std::string(r.mode) == "d_Rall" ? TTHMOD::NUMGLYPHS : group ? TTHMOD::GETCMAP('C') + 1 : a + 1);
    EXPECT_EQ(ZELK3::FONTEDITED || NODESUNIT::NODES.Changed != 0, r.changes);
    if (r.changes) continue;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_TRUE(ZELK3::FONTSTATE() == font);
    const std::vector<std::vector<uint8_t>> after = entries();
    for (size_t g = 0; g < before.size(); ++g)
      EXPECT_TRUE(after[g] == before[g]) << "glyph " << g << " stored otherwise";
    // leaving the glyph stores nothing and leaves the font clean
    ZELK3::ZELK3_GETGLYPH(a);
    EXPECT_FALSE(ZELK3::FONTEDITED);
    EXPECT_TRUE(entries() == before);
  }
}

}  // namespace
