// View geometry of the edit panel: origin placement, zoom steps about the centre, scroll ranges
// and ends, ruler steps, the layout without rulers, and painting far outside the 16-bit range.
#include "editor_fixture.h"
#include <QImage>
#include <QScrollBar>

#include <algorithm>
#include <cmath>


namespace editortest {
namespace {

using namespace ZELK3;

TEST_F(EditPanel, OriginSitsAtHalfTheCanvasHeight) {
  EXPECT_EQ(CLIENTY, 600);
  EXPECT_EQ(XMETRIC(0), 300);
  EXPECT_EQ(YMETRIC(0), 300);
  EXPECT_EQ(panel->hPanel->geometry(), QRect(0, 0, 600, 600)) << "without rulers the canvas starts at the corner";
}

struct ZoomCase {
  double start;
  bool in;
  double after;
};

TEST_F(EditPanel, ZoomStepsAndLimits) {
  const ZoomCase cases[] = {
      {3.9, true, 4.875},  {4.875, true, 4.875},  // the test comes before the step, then no further
      {0.05, false, 0.04}, {0.04, false, 0.04},
      {1.0, true, 1.25},   {1.0, false, 0.8},
  };
  for (const auto& c : cases) {
    MAG = c.start;
    if (c.in) panel->PanelMagnify();
    else panel->PanelReduce();
    EXPECT_NEAR(MAG, c.after, 1e-12) << c.start << (c.in ? " in" : " out");
  }
}

TEST_F(EditPanel, ZoomKeepsTheCanvasCentre) {
  ORIGX = 123, ORIGY = 321;
  panel->doscrolls(false);
  for (int step = 0; step < 6; ++step) {
    const int32_t cx = XEMU(300), cy = YEMU(300);
    if (step < 3) panel->PanelMagnify();
    else panel->PanelReduce();
    EXPECT_LE(std::abs(XMETRIC(cx) - 300), 1) << "step " << step;
    EXPECT_LE(std::abs(YMETRIC(cy) - 300), 1) << "step " << step;
  }
}

TEST_F(EditPanel, NoZoomWithoutAFont) {
  FOPEN = false;
  MAG = 1;
  panel->PanelMagnify();
  panel->handlekeypress(QLatin1Char('-'));
  EXPECT_EQ(MAG, 1.0);
  FOPEN = true;
  panel->handlekeypress(QLatin1Char('+'));
  EXPECT_EQ(MAG, 1.25);
}

TEST_F(EditPanel, ScrollBarRangesFollowTheZoom) {
  panel->resize(500 + PANELMAIN::SCROLLSIZE, 600 + PANELMAIN::SCROLLSIZE);
  panel->createpanel();
  MAG = 1;
  panel->doscrolls(false);
  EXPECT_EQ(panel->ScrollBarH->pageStep(), 500);
  EXPECT_EQ(panel->ScrollBarH->maximum(), 65035);
  EXPECT_EQ(panel->ScrollBarH->singleStep(), 31);
  EXPECT_EQ(panel->ScrollBarV->singleStep(), 31) << "the vertical bar steps by the width too";
}

TEST_F(EditPanel, ScrollingReachesBothEndsOfTheWorld) {
  MAG = 1;
  panel->doscrolls(false);
  panel->ScrollBarH->setValue(0);
  EXPECT_EQ(XEMU(0), -32768) << "at one pixel per unit the left edge is the world's edge exactly";
  for (double mag : {1.0, 0.2, 4.875}) {
    MAG = mag;
    panel->doscrolls(false);
    const double onePixel = std::max(1.0, 1 / mag);  // in font units
    panel->ScrollBarH->setValue(0);
    EXPECT_NEAR(XEMU(0), -32768, onePixel) << mag;
    panel->ScrollBarH->setValue(panel->ScrollBarH->maximum());
    EXPECT_NEAR(XEMU(CLIENTX), 32767, onePixel) << mag;
    panel->ScrollBarV->setValue(0);
    EXPECT_NEAR(YEMU(0), 32767, onePixel) << mag;
    panel->ScrollBarV->setValue(panel->ScrollBarV->maximum());
    EXPECT_NEAR(YEMU(CLIENTY), -32768, onePixel) << mag;
  }
}

TEST_F(EditPanel, PanningPastTheWorldIsPulledBack) {
  MAG = 1;
  ORIGX = 40000;  // font x -32768 would lie right of the left edge
  ORIGY = -40000;
  panel->doscrolls(false);
  EXPECT_EQ(HSPOS, 0);
  EXPECT_EQ(XEMU(0), -32768);
  EXPECT_EQ(VSPOS, 0);
  EXPECT_NEAR(YEMU(0), 32767, 1);
}

TEST_F(EditPanel, PanningWithTheRightButtonMovesTheOrigin) {
  const int32_t ox = ORIGX, oy = ORIGY;
  QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(200, 200));
  QMouseEvent e(QEvent::MouseMove, QPoint(230, 180), canvas()->mapToGlobal(QPoint(230, 180)), Qt::NoButton,
                Qt::RightButton, {});
  QApplication::sendEvent(canvas(), &e);
  EXPECT_EQ(ORIGX, ox + 30);
  EXPECT_EQ(ORIGY, oy + 20);
  QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(230, 180));
  EXPECT_FALSE(EMOVE);
}

TEST_F(EditPanel, RulerStepFollowsTheZoom) {
  DIABASE::RULERS = 1;
  panel->createpanel();
  EXPECT_EQ(panel->hPanel->geometry().topLeft(), QPoint(PANELMAIN::RULERSIZE, PANELMAIN::RULERSIZE));
  RULERMIN = 35;
  const std::pair<double, int32_t> cases[] = {{0.2, 1000}, {4.0, 10}, {1.0, 100}, {0.02, 10000}};
  for (auto [mag, step] : cases) {
    MAG = mag;
    panel->adjustrulers(false);
    EXPECT_EQ(RULERSTEP, step) << mag;
  }
}

// Paints the canvas into an image.
QImage paintCanvas(PANELMAIN::ThPanelMain& p) {
  return p.hPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
int darkPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90) ++n;
    }
  return n;
}

TEST_F(EditPanel, OutlinesFarOffTheCanvasDrawNothingAtHighZoom) {
  // This contour lies about 65,600 pixels right of the canvas at this zoom: its marks and arrow,
  // cut to 16 bits, would land inside the canvas.
  addContour({{13400, 0}, {13500, 0}, {13500, 100}, {13400, 100}}, true);
  NODES.AdvanceX = 500;
  MAG = 4.875;
  panel->doscrolls(false);
  EXPECT_EQ(darkPixels(paintCanvas(*panel)), 0);
  // Scrolled to it, the same contour shows.
  ORIGX = -XMETRIC(13450) + ORIGX + 300;
  panel->doscrolls(false);
  EXPECT_GT(darkPixels(paintCanvas(*panel)), 50);
}

TEST_F(EditPanel, EmptyGlyphShowsOnlyAxesAndMetricLines) {
  NODES.OriginX = 0;
  NODES.AdvanceX = 0;
  const QImage img = paintCanvas(*panel);
  // Advance equal to the origin: the green line one pixel right of the magenta one.
  EXPECT_EQ(img.pixelColor(XMETRIC(0), 300 + 50), QColor(255, 128, 255));
  EXPECT_EQ(img.pixelColor(XMETRIC(0) + 1, 300 + 50), QColor(128, 255, 128));
  EXPECT_EQ(darkPixels(img), 0);
}

}  // namespace
}  // namespace editortest
