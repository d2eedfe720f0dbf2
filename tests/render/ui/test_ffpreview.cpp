// The full-font preview window: launched by the Font menu and the toolbar, placed over the main
// window, its scroll range and wheel steps, paragraph labels, the options panel's fields and OK,
// a double click that opens a glyph (and one on glyph 0 that does nothing), closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "app/test_filecmds_support.h"
#include "app/zelk3_links.h"
#include "draw/qzdraw.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"
#include "render/ui/ffoptions.h"
#include "render/ui/ffpreviewwindow.h"

namespace {

namespace FTT = FREETYPETEXT;
using FFPREVIEWWINDOW::HFFPREVIEW;

class FullFontPreview : public filecmdtest::FileCommands {
 protected:
  void SetUp() override {
    FileCommands::SetUp();
    window->setGeometry(40, 40, 900, 640);
    window->show();
    ASSERT_TRUE(openCopy("DejaVuSans.ttf", files));
    FFPREVIEWWINDOW::lastGlyphCount = 0;
    FFOPTIONS::TFFPARAMS.windowRect = {};
  }
  // Runs the command; `inside` runs once the window shows, then the window is closed if still open.
  void launch(const std::string& handler, const std::function<void(FFPREVIEWWINDOW::Tffpreview_form&)>& inside) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ASSERT_NE(HFFPREVIEW, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(HFFPREVIEW));
      FFPREVIEWWINDOW::Tffpreview_form* f = HFFPREVIEW;
      inside(*f);
      ran = true;
      if (HFFPREVIEW && HFFPREVIEW->isVisible()) HFFPREVIEW->reject();
    });
    window->DISPATCH(handler);
    EXPECT_TRUE(ran);
    EXPECT_EQ(HFFPREVIEW, nullptr);
  }
  filecmdtest::ScriptedFiles files;
};

TEST_F(FullFontPreview, GridOpensOverTheMainWindowAndScrolls) {
  EXPECT_TRUE(window->HASHANDLER("hmFFpreview_click"));
  launch("FFPREVIEW_GRID", [&](FFPREVIEWWINDOW::Tffpreview_form& f) {
    EXPECT_EQ(f.windowTitle(), "Full-font preview");
    EXPECT_TRUE(f.isModal());
    EXPECT_EQ(FTT::DISPLAYMODE, 0);
    // first launch: the main window's area less 50 pixels at the sides and bottom, 110 at the top
    const QRect m = window->geometry(), g = f.geometry();
    EXPECT_EQ(g.left(), m.left() + 50);
    EXPECT_EQ(g.top(), m.top() + 110);
    EXPECT_EQ(g.width(), m.width() - 100);
    EXPECT_EQ(g.height(), m.height() - 160);
    QScrollBar* bar = f.hffpreviewScroll;
    const FT_Bitmap& bm = FFPREVIEWWINDOW::PREVIEWBITMAP();
    EXPECT_EQ(int(bm.width), f.hffpreviewpanel->width());
    EXPECT_EQ(int(bm.rows), f.hffpreviewpanel->height());
    EXPECT_EQ(bar->maximum(), std::max(FTT::YMAX - int(bm.rows) + 100, 0));
    EXPECT_GT(bar->maximum(), 10000);
    // wheel steps of 30 pixels that stop at the ends of the range
    f.MouseWheelDown();
    EXPECT_EQ(FTT::YSCROLL, 30);
    EXPECT_EQ(bar->value(), 30);
    f.MouseWheelUp();
    f.MouseWheelUp();
    EXPECT_EQ(FTT::YSCROLL, 0);
    bar->setValue(bar->maximum() - 10);
    EXPECT_EQ(FTT::YSCROLL, bar->maximum() - 10);
    f.MouseWheelDown();
    EXPECT_EQ(FTT::YSCROLL, bar->maximum());
    ASSERT_GT(FTT::gridCellCount, 0);
    // a wider window: a new bitmap of the panel's size, more columns, a shorter scroll range
    const int32_t columns = FTT::columns, range = bar->maximum();
    f.resize(f.width() + 300, f.height());
    EXPECT_EQ(int(bm.width), f.hffpreviewpanel->width());
    EXPECT_GT(FTT::columns, columns);
    EXPECT_LT(bar->maximum(), range);
    EXPECT_LE(FTT::YSCROLL, bar->maximum());
    // the window paints: headings, frames and glyph ink
    const QImage img = f.hffpreviewpanel->grab().toImage();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 1000);
  });
  // the scroll position is kept for the next launch of a font with as many glyphs
  EXPECT_GT(FTT::YSCROLL, 0);
  EXPECT_EQ(FFPREVIEWWINDOW::lastGlyphCount, TTHMOD::NUMGLYPHS);
  EXPECT_GT(FFOPTIONS::TFFPARAMS.windowRect.right, FFOPTIONS::TFFPARAMS.windowRect.left);
  EXPECT_EQ(FREETYPEMAN::CFONT.byCode.size(), 0u);  // released at close
}

TEST_F(FullFontPreview, DoubleClickOpensTheGlyphAndCloses) {
  launch("FFPREVIEW_GRID", [&](FFPREVIEWWINDOW::Tffpreview_form& f) {
    ASSERT_GT(FTT::gridCellCount, 8);
    // glyph 0 is not opened; the window stays
    const FTT::TGRIDCELL* zero = nullptr;
    for (int i = 0; i < FTT::gridCellCount; ++i)
      if (FTT::gridCells[size_t(i)].glyph == 0) zero = &FTT::gridCells[size_t(i)];
    if (zero) {
      QTest::mouseDClick(f.hffpreviewpanel, Qt::LeftButton, {}, QPoint(zero->x + 3, zero->y + 3));
      EXPECT_TRUE(f.isVisible());
    }
    const FTT::TGRIDCELL c = FTT::gridCells[5];
    ASSERT_NE(c.glyph, 0);
    QTest::mouseDClick(f.hffpreviewpanel, Qt::LeftButton, {}, QPoint(c.x + FTT::cellWidth / 2, c.y + 5));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.openedGlyph, c.glyph);
    EXPECT_EQ(ZELK3::GGG, c.glyph + 1);
  });
}

// At the screen's pixel ratio (this test runs again on screens scaled by 1.25 and 2): the bitmap
// holds the panel's device pixels, glyphs are rasterised at the point size's pixels times the
// ratio, the window shows the bitmap one pixel per device pixel, and the cells stay in window
// pixels: a double click in a cell opens its glyph.
TEST_F(FullFontPreview, GridAtTheScreenRatio) {
  launch("FFPREVIEW_GRID", [&](FFPREVIEWWINDOW::Tffpreview_form& f) {
    f.resize(700, 500);  // room for rows of cells on the small screen of a large ratio
    const double r = f.hffpreviewpanel->devicePixelRatioF();
    const FT_Bitmap& bm = FFPREVIEWWINDOW::PREVIEWBITMAP();
    EXPECT_EQ(int(bm.width), QZDRAW::QT_DEVICEPIXELS(f.hffpreviewpanel->width(), r));
    EXPECT_EQ(int(bm.rows), QZDRAW::QT_DEVICEPIXELS(f.hffpreviewpanel->height(), r));
    // the point size in pixels at 96 per inch, rounded, then times the ratio
    const double pixels = std::round(96 * FFOPTIONS::TFFPARAMS.gridSize / 72);
    EXPECT_EQ(FREETYPEMAN::CFONT.pixelSize, std::lround(pixels * r));
    EXPECT_EQ(f.hffpreviewScroll->maximum(), std::max(FTT::YMAX - f.hffpreviewpanel->height() + 100, 0));
    // the bitmap's ink shows dark at the same device pixels
    const QImage img = f.hffpreviewpanel->grab().toImage();
    ASSERT_GE(img.width(), int(bm.width));
    int ink = 0, shown = 0;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x)
        if (bm.buffer[size_t(y) * size_t(bm.pitch) + x] > 200) {
          ++ink;
          shown += qGray(img.pixel(int(x), int(y))) < 60;
        }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(shown, ink);
    // each cell's glyph is inked inside the cell's device pixels
    int inked = 0;
    for (int i = 0; i < FTT::gridCellCount; ++i) {
      const FTT::TGRIDCELL& c = FTT::gridCells[size_t(i)];
      FT_Outline outline{};
      if (!FREETYPEMAN::CF_LOADGLYPH(FREETYPEMAN::CFONT.face, c.glyph, outline) || outline.n_points == 0) continue;
      ++inked;
      int inside = 0;
      for (int y = std::max(0, int(c.y * r)); y < std::min(int(bm.rows), int((c.y + FTT::cellHeight) * r)); ++y)
        for (int x = int(c.x * r); x < std::min(int(bm.width), int((c.x + FTT::cellWidth) * r)); ++x)
          inside += bm.buffer[size_t(y) * size_t(bm.pitch) + size_t(x)] > 0;
      EXPECT_GT(inside, 0) << "cell " << i;
    }
    EXPECT_GT(inked, 20);
    const FTT::TGRIDCELL c = FTT::gridCells[5];
    ASSERT_NE(c.glyph, 0);
    QTest::mouseDClick(f.hffpreviewpanel, Qt::LeftButton, {}, QPoint(c.x + FTT::cellWidth / 2, c.y + 5));
    EXPECT_EQ(f.openedGlyph, c.glyph);
  });
}

TEST_F(FullFontPreview, ParagraphModeAndTheOptionsPanel) {
  ZELK3LINKS::SETTEXT(ZELK3LINKS::TEXT::FF_FOLDER, std::string(ZELK_SOURCE_DIR) + "/resources/preview/");
  launch("FFPREVIEW_PARA", [&](FFPREVIEWWINDOW::Tffpreview_form& f) {
    EXPECT_EQ(FTT::DISPLAYMODE, 1);
    ASSERT_EQ(FTT::paragraphs.size(), 1u);
    EXPECT_GT(FTT::paragraphs[0].top, 0);
    EXPECT_EQ(FTT::PARAGRAPHLABEL(FTT::paragraphs[0]), "12 ON 14 POINT");
    const int32_t ymax12 = FTT::YMAX;
    // the options panel: a bigger paragraph size, typed with a decimal comma, and the grid size
    // raised by its arrow; OK lays the text out again
    QTimer::singleShot(0, [&] {
      auto* p = dynamic_cast<FFOPTIONS::Tdlg_ffpreview*>(QApplication::activeModalWidget());
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->D_FFmode->currentIndex(), 1);
      EXPECT_GT(p->D_PMsample->count(), 2);  // the sample texts shipped with the program
      EXPECT_FALSE(p->D_TTvariation->isEnabled());
      EXPECT_FALSE(p->D_TTcolouron->isEnabled());
      p->D_Size2->setText("24,5");
      p->D_size->setText("12.3");
      p->D_size_I->setValue(11);  // the upper arrow: 12.3 snaps to 12.5, then one more
      EXPECT_EQ(p->D_size->text(), "13.5");
      EXPECT_EQ(p->D_size_I->value(), 10);
      p->D_Linespace->setText("no number");
      p->IDOk->click();
    });
    f.boptionsClick();
    EXPECT_EQ(FFOPTIONS::TFFPARAMS.paragraphSize, 24.5);
    EXPECT_EQ(FFOPTIONS::TFFPARAMS.gridSize, 13.5);
    EXPECT_EQ(FFOPTIONS::TFFPARAMS.lineSpacing, 14);  // kept: the field held no number
    EXPECT_EQ(ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::FF_PARASIZE), 24.5);
    EXPECT_EQ(FTT::paragraphs[0].size, 24.5);
    EXPECT_GT(FTT::YMAX, ymax12);
    // back to the grid through the panel's first page
    QTimer::singleShot(0, [&] {
      auto* p = dynamic_cast<FFOPTIONS::Tdlg_ffpreview*>(QApplication::activeModalWidget());
      ASSERT_NE(p, nullptr);
      p->D_FFmode->setCurrentIndex(0);
      p->D_gridmode->setChecked(false);
      p->IDOk->click();
    });
    f.boptionsClick();
    EXPECT_EQ(FTT::DISPLAYMODE, 0);
    EXPECT_FALSE(FFOPTIONS::TFFPARAMS.gridView);
    EXPECT_EQ(FTT::captionBand, 0);
    EXPECT_GT(FTT::gridCellCount, 0);
  });
  ZELK3LINKS::SETNUM(ZELK3LINKS::NUM::FF_PARASIZE, 12);
  ZELK3LINKS::SETNUM(ZELK3LINKS::NUM::FF_GRIDSIZE, 16);
  ZELK3LINKS::SETNUM(ZELK3LINKS::NUM::FF_GRIDON, 1);
}

TEST(FullFontOptions, SizeFieldsRoundAndClamp) {
  QLineEdit e;
  struct Case {
    const char* text;
    double stored;
  };
  const Case cases[] = {{"7,5", 7.5}, {"7.5", 7.5}, {"12.25", 12.2}, {"1", 3}, {"500", 120}, {"abc", 42}};
  for (const Case& c : cases) {
    double v = 42;
    e.setText(c.text);
    FFOPTIONS::GETDECNUMBER(&e, v);
    EXPECT_NEAR(v, c.stored, 1e-6) << c.text;
  }
  FFOPTIONS::PUTDECNUMBER(&e, 12.75);
  EXPECT_EQ(e.text(), "12.7");
  FFOPTIONS::PUTDECNUMBER(&e, 12);
  EXPECT_EQ(e.text(), "12");
  e.setText("120");
  FFOPTIONS::CHANGEDECNUMBER(&e, -1);
  EXPECT_EQ(e.text(), "121");  // the arrow may pass 120; OK brings it back
  e.setText("3");
  FFOPTIONS::CHANGEDECNUMBER(&e, 1);
  EXPECT_EQ(e.text(), "3");
}

}  // namespace
