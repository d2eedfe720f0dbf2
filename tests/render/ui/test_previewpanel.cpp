// The preview panel in the main window: showing it, the waterfall and text modes with their
// scroll bar, double clicks that open a glyph, the close box, docking, the preview-text dialog
// and the coverage drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <cmath>
#include <memory>

#include "app/test_filecmds_support.h"
#include "app/zelk3_links.h"
#include "app/zelk3_status.h"
#include "draw/qzdraw.h"
#include "fontwindows/glyphlist.h"
#include "model/cmapex.h"
#include "render/freetypeint_preview.h"
#include "render/ui/dlg_previewtext.h"
#include "render/ui/freetypeint_draw.h"
#include "render/ui/previewpanel.h"

namespace {

using ZELK3::GPREVIEW;

class PreviewPanel : public filecmdtest::FileCommands {
 protected:
  void SetUp() override {
    FileCommands::SetUp();
    window->resize(835, 620);
    window->show();
    ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
    panel = PREVIEW::PREVIEWPANEL;
    ASSERT_NE(panel, nullptr);
    if (!ZELK3::PREVIEWSHOWN()) window->DISPATCH("hmGlyphPreview_1510Click");
    ASSERT_TRUE(panel->isVisible());
  }
  void TearDown() override {
    if (PREVIEW::PREVIEWPANEL && GPREVIEW.mode != 0) window->DISPATCH("hpvWaterfallClick");
    FileCommands::TearDown();
  }
  // Paints the panel (renders the strip when it is stale).
  QImage paint() { return panel->grab().toImage(); }

  filecmdtest::ScriptedFiles files;
  PREVIEW::TPreviewPanel* panel = nullptr;
};

TEST_F(PreviewPanel, ShownByTheViewMenuAndHiddenByItsCloseBox) {
  EXPECT_EQ(ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::PREVIEWON), 1);
  EXPECT_TRUE(ZELK3::HM1510->isChecked());
  paint();
  EXPECT_EQ(GPREVIEW.width, panel->width());
  EXPECT_EQ(GPREVIEW.height, panel->height() - panel->sHoriz->height() + 1);
  panel->close();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(PREVIEW::PREVIEWPANEL, panel);  // hidden, not destroyed
  EXPECT_EQ(ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::PREVIEWON), 0);
  EXPECT_FALSE(ZELK3::HM1510->isChecked());
  window->DISPATCH("hmGlyphPreview_1510Click");
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(PreviewPanel, WaterfallCentresTheChosenSize) {
  EXPECT_EQ(panel->sHoriz->minimum(), 1);
  EXPECT_EQ(panel->sHoriz->maximum(), 26);
  EXPECT_EQ(panel->sHoriz->value(), 17);
  paint();
  ASSERT_EQ(GPREVIEW.rendered, 1);
  EXPECT_EQ(GPREVIEW.pixelSize[17], 48);
  panel->sHoriz->setValue(26);
  EXPECT_EQ(GPREVIEW.sizeIndex, 26);
  EXPECT_EQ(GPREVIEW.rendered, 0);
  const QImage img = paint();
  EXPECT_EQ(GPREVIEW.pixelSize[26], 160);
  // the 160-pixel glyph is centred: ink on both sides of the middle column
  const int mid = panel->width() / 2;
  int left = 0, right = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) (x < mid ? left : right) += 1;
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
}

// The waterfall's size labels at the screen's pixel ratio (run again on screens scaled by 1.25 and
// 2, where the cells are drawn in device pixels and the labels' font in window pixels): no label
// runs into another and the chosen size keeps its label.
TEST_F(PreviewPanel, WaterfallLabelsApartAtTheScreenRatio) {
  panel->resize(600, 115);
  for (const int index : {1, 6, 12, 17, 26}) {
    SCOPED_TRACE(index);
    panel->sHoriz->setValue(index);
    paint();
    const QVariantList labels = panel->property("probe").toMap().value("labels").toList();
    ASSERT_GE(labels.size(), 3);
    const QVariantMap chosen = labels.front().toMap();
    EXPECT_EQ(chosen.value("text").toString().section(' ', 0, 0).toInt(), FREETYPEINT::SIZELADDER[size_t(index)]);
    for (qsizetype i = 0; i < labels.size(); ++i) {
      const QVariantMap a = labels[i].toMap();
      EXPECT_GT(a.value("w").toInt(), 0);
      for (qsizetype j = i + 1; j < labels.size(); ++j) {
        const QVariantMap b = labels[j].toMap();
        const int ax = a.value("x").toInt(), aw = a.value("w").toInt();
        const int bx = b.value("x").toInt(), bw = b.value("w").toInt();
        EXPECT_TRUE(ax + aw < bx || bx + bw < ax)
            << a.value("text").toString().toStdString() << " at " << ax << "+" << aw << " and "
            << b.value("text").toString().toStdString() << " at " << bx << "+" << bw;
      }
    }
  }
}

TEST_F(PreviewPanel, TextModeScrollBarAndDoubleClick) {
  GPREVIEW.text = "ABC";
  window->DISPATCH("hpvStringClick");
  EXPECT_EQ(GPREVIEW.mode, 1);
  EXPECT_EQ(panel->sHoriz->minimum(), 4);
  EXPECT_EQ(panel->sHoriz->maximum(), 160);
  EXPECT_EQ(panel->sHoriz->value(), 32);
  EXPECT_EQ(GPREVIEW.textSize, 32);  // the switch itself changes nothing
  panel->sHoriz->setValue(64);
  EXPECT_EQ(GPREVIEW.textSize, 64);
  paint();
  ASSERT_EQ(GPREVIEW.slotCount, 3);
  const uint16_t A = TTHMOD::GETCMAPEX('A'), B = TTHMOD::GETCMAPEX('B'), C = TTHMOD::GETCMAPEX('C');
  uint16_t glyph = 0, partner = 0;
  const int middleOfB = (GPREVIEW.slotX[2] + GPREVIEW.slotX[3]) / 2;
  EXPECT_EQ(PREVIEW::SLOTAT(middleOfB, glyph, partner), 2);
  EXPECT_EQ(glyph, B);
  EXPECT_EQ(partner, C);
  EXPECT_EQ(PREVIEW::SLOTAT((GPREVIEW.slotX[3] + GPREVIEW.slotX[4]) / 2, glyph, partner), 3);
  EXPECT_EQ(partner, 0);
  // a double click on B opens it on the canvas
  QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(middleOfB + panel->borderWidth, 40));
  EXPECT_EQ(ZELK3::GGG - 1, B);
  EXPECT_EQ(PREVIEW::MARKEDSLOT, 2);
  // the current glyph's slot follows the edited glyph
  paint();
  EXPECT_EQ(GPREVIEW.currentSlot, 2);
  (void)A;
}

// At the screen's pixel ratio (this test runs again on screens scaled by 1.25 and 2): a bitmap of
// as many pixels as the screen shows, drawn one bitmap pixel per device pixel, the text line at
// r times 32 pixels laid out as the 32-pixel line at ratio 1, so a double click at a window point
// opens the glyph it opens at ratio 1.
TEST_F(PreviewPanel, StripAtTheScreenRatio) {
  const double r = panel->devicePixelRatioF();
  panel->resize(500, 115);
  const QImage img = paint();
  EXPECT_EQ(GPREVIEW.pixelRatio, r);
  EXPECT_EQ(int(GPREVIEW.bitmap.width), QZDRAW::QT_DEVICEPIXELS(1224, r));
  EXPECT_EQ(int(GPREVIEW.bitmap.rows), QZDRAW::QT_DEVICEPIXELS(240, r));
  EXPECT_EQ(GPREVIEW.width, panel->width());  // the drawing area stays in window pixels
  EXPECT_EQ(GPREVIEW.pixelSize[17], 48);
  // below the menu button and above the labels, the window's device pixels are the bitmap's (ink
  // on white)
  const int b = panel->borderWidth, height = GPREVIEW.height;
  const int rowsDrawn = QZDRAW::QT_DEVICEPIXELS(height - 1, r), firstRow = int(GPREVIEW.bitmap.rows) - rowsDrawn;
  const int x0 = int(std::ceil(b * r)), y0 = int(std::ceil(b * r));
  int compared = 0, differ = 0, ink = 0;
  for (int y = int(std::ceil(16 * r)); y < int((height - 20) * r); ++y)
    for (int x = x0; x < int((panel->width() - 2 * b) * r); ++x) {
      const uint8_t c = GPREVIEW.bitmap.buffer[size_t(firstRow + y - y0) * size_t(GPREVIEW.bitmap.pitch) + size_t(x - x0)];
      ++compared;
      ink += c > 128;
      differ += std::abs(qGray(img.pixel(x, y)) - (255 - c)) > 2;
    }
  EXPECT_GT(ink, 200);
  EXPECT_EQ(differ, 0) << "of " << compared;

  GPREVIEW.text = "ABC";
  GPREVIEW.kerning = 0;
  window->DISPATCH("hpvStringClick");
  panel->sHoriz->setValue(int(std::lround(32 * r)));
  paint();
  auto one = std::make_unique<FREETYPEINT::TPreview>();
  one->requestedWidth = 1224;
  one->requestedHeight = 240;
  ASSERT_TRUE(FREETYPEINT::PV_CREATEBITMAP(*one));
  one->width = GPREVIEW.width;
  one->height = GPREVIEW.height;
  one->unitsPerEm = GPREVIEW.unitsPerEm;
  one->textSize = 32;
  FREETYPEINT::PV_PARSEPREVIEW(*one, "ABC");
  ASSERT_TRUE(FREETYPEINT::PV_CREATEPREVIEWSTRING(*one, 0xFFFF, 0));
  for (int i = 1; i <= 3; ++i) {
    const int middle = (one->slotX[size_t(i)] + one->slotX[size_t(i) + 1]) / 2;
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(middle + b, 40));
    EXPECT_EQ(ZELK3::GGG - 1, one->slotGlyph[size_t(i)]) << "slot " << i;
    EXPECT_EQ(PREVIEW::MARKEDSLOT, i);
  }
}

TEST_F(PreviewPanel, DockingNarrowsAWidePanel) {
  panel->resize(800, panel->height());
  PREVIEW::DOCKUNDOCKPREVIEW();
  EXPECT_TRUE(panel->docked());
  EXPECT_EQ(panel->parentWidget(), window.get());
  EXPECT_EQ(panel->width(), window->width() - 100);
  PREVIEW::DOCKUNDOCKPREVIEW();
  EXPECT_FALSE(panel->docked());
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(PreviewPanel, PreviewTextDialogStoresEntities) {
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = dynamic_cast<DLG_PREVIEWTEXT::TForm_previewtext*>(w);
      if (!dlg || !dlg->isVisible()) continue;
      EXPECT_EQ(dlg->PreviewString->toPlainText().toStdString(), GPREVIEW.text);
      dlg->PreviewString->setPlainText(QString::fromUtf8("\xC3\xA9\nA\xF0\x9F\x90\xAD"));  // é, A, mouse face
      dlg->IDOk->click();
    }
  });
  window->DISPATCH("hpvSelectClick");
  EXPECT_EQ(GPREVIEW.text, "&#x00E9;A&#x1F42D;");
  EXPECT_EQ(ZELK3LINKS::GETTEXT(ZELK3LINKS::TEXT::PREVIEWTEXT), GPREVIEW.text);
  window->DISPATCH("hpvStringClick");
  paint();
  ASSERT_EQ(GPREVIEW.slotCount, 3);
  EXPECT_EQ(GPREVIEW.slotGlyph[1], TTHMOD::GETCMAPEX(0xE9));
  EXPECT_EQ(GPREVIEW.slotGlyph[3], TTHMOD::GETCMAPEX(0x1F42D));  // 0 in this font: its .notdef box
  GPREVIEW.text = "AaBbCcDdEeFfGgHh";
}

TEST_F(PreviewPanel, ReferenceFontsOfTheMapWindowLoadThroughFreeType) {
  // the open font has 2048 units per em; the reference font 1000
  const std::string ref = zelktest::fontPath("cubic-tricky.otf").string();
  ASSERT_TRUE(GLYPHLIST::LOADFONTFT);
  EXPECT_GT(GLYPHLIST::LOADFONTFT(ref), 1);
  auto n = NODESUNIT::newNodes();
  uint16_t code = 0;
  ASSERT_EQ(GLYPHLIST::LOADGLYPH2(*n, code, ref, 7), 0);  // "O"
  EXPECT_EQ(n->IsCubic, 1);
  EXPECT_NEAR(n->AdvanceX, 600 * 2.048, 1);  // scaled to the open font's em
  EXPECT_EQ(code, uint16_t('O'));
  EXPECT_NE(GLYPHLIST::LOADGLYPH2(*n, code, ref, 60000), 0);
}

TEST(PreviewDraw, CoverageBecomesInkOnWhite) {
  FREETYPEINT::TPreview p;
  p.requestedWidth = 40;
  p.requestedHeight = 20;
  ASSERT_TRUE(FREETYPEINT::PV_CREATEBITMAP(p));
  // the strip is the bottom rows of the bitmap: mark the bottom-left pixel and one above it
  p.bitmap.buffer[size_t(19) * size_t(p.bitmap.pitch)] = 255;
  p.bitmap.buffer[size_t(10) * size_t(p.bitmap.pitch) + 5] = 100;
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  {
    QPainter painter(&img);
    QZDRAW::TQTCONTEXT ctx(&painter);
    FREETYPEINT::FT_DRAW_BITMAP(&ctx, 0, 0, 40, 20, false, p.bitmap);
  }
  EXPECT_EQ(qGray(img.pixel(0, 19)), 0);
  EXPECT_EQ(qGray(img.pixel(5, 10)), 155);
  EXPECT_EQ(qGray(img.pixel(30, 5)), 255);
}

TEST(PreviewDraw, AFailureIsReportedOnceAfterThePaint) {
  FREETYPEINT::TPreview p;
  p.requestedWidth = 40;
  p.requestedHeight = 20;
  ASSERT_TRUE(FREETYPEINT::PV_CREATEBITMAP(p));
  zelktest::clearMessages();
  QImage img(40, 20, QImage::Format_RGB32);
  {
    QPainter painter(&img);
    QZDRAW::TQTCONTEXT ctx(&painter);
    FREETYPEINT::FT_DRAW_BITMAP(&ctx, 0, 0, 0, 20, false, p.bitmap);  // no area to draw
    FREETYPEINT::FT_DRAW_BITMAP(&ctx, 0, 0, 0, 20, false, p.bitmap);
    EXPECT_TRUE(zelktest::quietMessages().empty());  // nothing from inside the paint
  }
  QApplication::processEvents();
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  EXPECT_EQ(zelktest::quietMessages()[0].text, "context err");
  EXPECT_EQ(zelktest::quietMessages()[0].caption, "0");
}

}  // namespace
