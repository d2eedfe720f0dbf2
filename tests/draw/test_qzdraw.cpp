// The drawing layer on images: glyph fill rules, the outline hit test, lines clipped to the
// visible rectangle, the offscreen buffer, arrows and text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <ostream>
#include <vector>

#include "draw/qzdraw.h"
#include "model/nodesunit_record.h"

using namespace QZDRAW;
using NODESUNIT::TNODES;

namespace {

// Adds a closed contour through the corners (the closing point repeats the first one).
void addSquare(TNODES& n, int x0, int y0, int x1, int y1) {
  // The order goes up, right, down and back in font units, so every square added with x0 < x1 and
  // y0 < y1 winds the same way. The nested-squares test depends on that.
  const int pts[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  const int c = ++n.NumContours;
  // Contours and points count from 1, and the start must be taken before any point is added: the
  // first square starts at 1, a second one at 6.
  n.ContourStart[static_cast<size_t>(c)] = static_cast<uint16_t>(n.NumPoints + 1);
  n.ContourCount[static_cast<size_t>(c)] = 5;
  for (auto& p : pts) {
    const size_t k = ++n.NumPoints;
    n.Points[k] = {p[0], p[1]};
    n.PointFlags[k] = NODESUNIT::PF_ONCURVE;
  }
}

QImage whiteImage(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

int darkInRows(const QImage& img, int y0, int y1) {
  int n = 0;
  // Rows outside the image are cut off, so a caller may ask for rows around an edge: -2..0 reads
  // row 0 only.
  for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
    for (int x = 0; x < img.width(); ++x) n += dark(img, x, y) ? 1 : 0;
  return n;
}

}  // namespace

// Inside the inner square both contours wind the same way, giving a winding number of 2. An
// even-odd fill leaves that area open, a nonzero fill paints it, and IsCubic alone switches
// between the two.
TEST(QzDraw, NestedSquaresInOneDirection_CubicLeavesAHoleQuadraticFills) {
  auto nodes = NODESUNIT::newNodes();
  addSquare(*nodes, 0, 0, 100, 100);
  addSquare(*nodes, 25, 25, 75, 75);  // same direction as the outer square
  for (uint8_t cubic : {uint8_t(1), uint8_t(0)}) {
    nodes->IsCubic = cubic;
    QImage img = whiteImage(120, 120);
    {
      // The painter ends with this block, so drawing is complete before the pixels are read.
      QPainter p(&img);
      TQTCONTEXT dc(&p);
      QT_SETFILL(&dc, QTBLACK);
      QT_SETPEN(&dc, QTBLACK);
      QT_DRAWGLYPH(&dc, *nodes, 10, 110, 1.0, true, false, false);
    }
    SCOPED_TRACE(cubic ? "cubic" : "quadratic");
    // With origin (10, 110) and scale 1, pixel (20, 100) is font point (10, 10), and (60, 60) is
    // (50, 50).
    EXPECT_TRUE(dark(img, 20, 100));             // between the two squares
    EXPECT_EQ(dark(img, 60, 60), cubic == 0);    // inside the inner square
    EXPECT_FALSE(dark(img, 5, 5));               // outside
  }
}

TEST(QzDraw, GlyphIsPlacedWithFontYUpwards) {
  auto nodes = NODESUNIT::newNodes();
  nodes->IsCubic = 1;
  addSquare(*nodes, 0, 0, 20, 40);  // a tall box standing on the baseline
  QImage img = whiteImage(100, 100);
  {
    QPainter p(&img);
    TQTCONTEXT dc(&p);
    QT_DRAWGLYPH(&dc, *nodes, 10, 90, 2.0, true, false, false);
  }
  // Pixel (30, 85) is font point (10, 2.5), since (30 - 10) / 2 = 10 and (90 - 85) / 2 = 2.5. Row
  // 95 gives -2.5, and column 55 gives 22.5, past the box's width of 20.
  EXPECT_TRUE(dark(img, 30, 85));   // just above the origin
  EXPECT_TRUE(dark(img, 30, 20));   // near the top: 90 - 2 * 40 = 10
  EXPECT_FALSE(dark(img, 30, 95));  // below the baseline
  EXPECT_FALSE(dark(img, 55, 50));  // right of 10 + 2 * 20
}

TEST(QzDraw, HitTestHitsTheSegmentAndMissesFourPixelsAway) {
  auto nodes = NODESUNIT::newNodes();
  nodes->IsCubic = 1;
  addSquare(*nodes, 0, 0, 100, 100);
  // view origin (10, 150), magnification 1: the bottom edge lies on view y 150, x 10..110
  EXPECT_TRUE(QT_INLINE(*nodes, 10, 150, 60, 150, 1.0));
  EXPECT_TRUE(QT_INLINE(*nodes, 10, 150, 10, 100, 1.0));  // left edge
  EXPECT_FALSE(QT_INLINE(*nodes, 10, 150, 60, 154, 1.0));
  EXPECT_FALSE(QT_INLINE(*nodes, 10, 150, 60, 146, 1.0));
  EXPECT_FALSE(QT_INLINE(*nodes, 10, 150, 60, 100, 1.0));  // the middle
  // These two take no origin or magnification: the expected 10 + 100 and 150 - 100 come from the
  // view passed to the hit tests above. Keep them before the calls at 0.5, whose view would give
  // 60 and 100.
  EXPECT_EQ(XMETRIC(100), 110);
  EXPECT_EQ(YMETRIC(100), 50);
  // at magnification 0.5 the top edge is at view y 100
  EXPECT_TRUE(QT_INLINE(*nodes, 10, 150, 30, 100, 0.5));
  // The top edge is at 150 - 100 * 0.5 = 100 and spans x 10..60, so x 30 is well within it and
  // only the four rows make this a miss.
  EXPECT_FALSE(QT_INLINE(*nodes, 10, 150, 30, 104, 0.5));
}

TEST(QzDraw, HorizontalLinesStopAtTheVisibleRectangle) {
  QT_SETSCRECT({0, 0, 60, 40});
  struct Case {
    int y;
    bool dashed;
    bool drawn;
  };
  // Both limits are inclusive: a solid line is still drawn at 40 and a dashed one at 60, and one
  // row further neither is.
  for (const Case& c : {Case{40, false, true}, Case{41, false, false}, Case{-1, false, false},
                        Case{60, true, true}, Case{61, true, false}}) {
    // The image is larger than the visible rectangle, so lines at 41 and 61 would show if they
    // were not stopped.
    QImage img = whiteImage(80, 80);
    {
      QPainter p(&img);
      TQTCONTEXT dc(&p);
      QT_SETPEN(&dc, QTBLACK);
      if (c.dashed) {
        QT_HDASHLINE(&dc, c.y, "");
      } else {
        QT_HLINE(&dc, c.y);
      }
    }
    // One row either side is included, so the check does not depend on which row the pen's pixel
    // falls in.
    EXPECT_EQ(darkInRows(img, c.y - 1, c.y + 1) > 0, c.drawn) << c.y << (c.dashed ? " dashed" : "");
  }
}

TEST(QzDraw, GreyBufferIsReusedWhileItsSizeStays) {
  QT_CREATEBUFFER(30, 20);
  ASSERT_TRUE(QT_HASBUFFER());
  EXPECT_EQ(QT_BUFFERIMAGE()->format(), QImage::Format_Grayscale8);
  // A null context stands for the shared offscreen buffer, here and in the drawing calls below.
  uint8_t* bits = QT_GETBUFFERBITS(nullptr);
  QT_FILLRECT(nullptr, 0, 0, 30, 20, QTBLACK);
  EXPECT_EQ(bits[0], 0);
  QT_CREATEBUFFER(30, 20);
  // The same address shows that the storage was kept; the next check shows that its contents were
  // not.
  EXPECT_EQ(QT_GETBUFFERBITS(nullptr), bits);
  EXPECT_EQ(bits[0], 255);  // cleared to white
  // The last pixel must be reached through the stride, not the width: QImage pads rows to four
  // bytes, so 30 grey pixels take 32.
  EXPECT_EQ(bits[QT_GETBUFFERSTRIDE(nullptr) * 19 + 29], 255);
  // From here on bits must not be read, because a change of size may replace the storage it points
  // to.
  QT_CREATEBUFFER(31, 20);
  EXPECT_EQ(QT_BUFFERIMAGE()->width(), 31);
  EXPECT_GE(QT_GETBUFFERSTRIDE(nullptr), 31);
  QT_CREATECOLOURBUFFER(8, 4);
  EXPECT_EQ(QT_BUFFERIMAGE()->format(), QImage::Format_RGBA8888_Premultiplied);
  // Four bytes a pixel: 8 * 4 = 32.
  EXPECT_EQ(QT_GETBUFFERSTRIDE(nullptr), 32);
  QT_RELEASEBUFFER();
  EXPECT_FALSE(QT_HASBUFFER());
  EXPECT_EQ(QT_GETBUFFERBITS(nullptr), nullptr);
  // Nothing is checked afterwards; the call only has to return without a buffer.
  QT_DRAWLINE(nullptr, 0, 0, 5, 5, QTBLACK);  // no buffer: nothing to draw into
}

TEST(QzDraw, BufferDrawsMultipliedOntoAWindow) {
  QT_CREATEBUFFER(10, 10);
  QT_FILLRECT(nullptr, 0, 0, 5, 10, QTBLACK);
  QImage img(20, 10, QImage::Format_RGB32);
  img.fill(QColor(200, 100, 50));
  {
    QPainter p(&img);
    TQTCONTEXT dc(&p);
    QT_DRAWBUFFER(&dc, 0, 0);
  }
  // Multiplying scales each window channel by grey / 255: 0 turns it black, 255 keeps it. Columns
  // 0..4 of the buffer are black and 5..9 white, so x 2 and 7 sample one of each.
  EXPECT_EQ(img.pixel(2, 5), qRgb(0, 0, 0));         // black darkens
  EXPECT_EQ(img.pixel(7, 5), qRgb(200, 100, 50));    // white leaves the window
  QT_RELEASEBUFFER();
}

// A window of 20 x 20 pixels shown at a pixel ratio, and the side of a bitmap that covers it.
struct RatioCase {
  // Zero and negative ratios are valid input and count as 1.
  double ratio;
  int32_t side;
};

// GoogleTest finds this by its name and argument type, and prints the ratio instead of the raw
// bytes of the struct.
void PrintTo(const RatioCase& c, std::ostream* os) { *os << "ratio " << c.ratio; }

class CoverageAtRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(CoverageAtRatio, LandsPixelForPixelOnTheScreen) {
  const RatioCase c = GetParam();
  // Fatal on failure, because the side sizes the coverage array and the window below.
  ASSERT_EQ(QT_DEVICEPIXELS(20, c.ratio), c.side);
  // one-pixel stripes: any scaling on the way would blur or double them
  std::vector<uint8_t> coverage(size_t(c.side) * size_t(c.side));
  // Pixels alternate in both directions, so a shift by a single pixel would also turn every
  // compared pixel wrong.
  for (int32_t y = 0; y < c.side; ++y)
    for (int32_t x = 0; x < c.side; ++x) coverage[size_t(y) * size_t(c.side) + size_t(x)] = (x + y) % 2 ? 255 : 0;
  QImage window(c.side, c.side, QImage::Format_RGB32);
  // Must be the ratio the drawing call assumes, with the same fallback to 1, so that the painter's
  // units are window pixels.
  window.setDevicePixelRatio(c.ratio > 0 ? c.ratio : 1.0);
  window.fill(Qt::white);
  {
    QPainter p(&window);
    TQTCONTEXT dc(&p);
    QT_DRAWCOVERAGE(&dc, coverage.data(), c.side, c.side, c.side, 0, 0, true, c.ratio);
  }
  // Mismatches are counted, so a failure gives one message instead of hundreds.
  int wrong = 0;
  for (int32_t y = 0; y < c.side; ++y)
    for (int32_t x = 0; x < c.side; ++x)
      wrong += window.pixel(x, y) != ((x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, CoverageAtRatio,
                         ::testing::Values(RatioCase{1.0, 20}, RatioCase{1.25, 25}, RatioCase{1.5, 30},
                                           RatioCase{2.0, 40}, RatioCase{1.1, 22}, RatioCase{0.0, 20},
                                           RatioCase{-1.0, 20}));

class BufferAtRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(BufferAtRatio, HoldsTheScreensPixelsAndLandsUnscaled) {
  const RatioCase c = GetParam();
  QT_CREATEBUFFER(20, 10, c.ratio);
  ASSERT_TRUE(QT_HASBUFFER());
  EXPECT_EQ(QT_BUFFERIMAGE()->width(), c.side);
  // Half the side is not always whole: 10 * 1.25 = 12.5. The expected height therefore comes from
  // the same rounding function.
  EXPECT_EQ(QT_BUFFERIMAGE()->height(), QT_DEVICEPIXELS(10, c.ratio));
  QT_FILLRECT(nullptr, 0, 0, 8, 10, QTBLACK);  // drawn in the window's pixels
  QImage window(QT_DEVICEPIXELS(40, c.ratio), QT_DEVICEPIXELS(10, c.ratio), QImage::Format_RGB32);
  // Taken from the buffer and not from the case, whose ratio may be 0.
  window.setDevicePixelRatio(QT_BUFFERIMAGE()->devicePixelRatio());
  window.fill(Qt::white);
  {
    QPainter p(&window);
    TQTCONTEXT dc(&p);
    EXPECT_DOUBLE_EQ(QT_PIXELRATIO(&dc), QT_BUFFERIMAGE()->devicePixelRatio());
    QT_DRAWBUFFER(&dc, 0, 0);
  }
  // every device pixel black or white, the black ones as many as 8 pixels of the window make
  int black = 0, other = 0;
  // One row is enough, as the black block covers the full height. The window is twice as wide as
  // the buffer, and the part beyond it stays white.
  for (int x = 0; x < window.width(); ++x) {
    const QRgb px = window.pixel(x, 0);
    black += px == qRgb(0, 0, 0);
    other += px != qRgb(0, 0, 0) && px != qRgb(255, 255, 255);
  }
  EXPECT_EQ(other, 0);
  EXPECT_EQ(black, QT_DEVICEPIXELS(8, c.ratio));
  QT_RELEASEBUFFER();
}

// With each of these ratios 8 window pixels make a whole number of device pixels (8, 10, 12, 16
// and 8), so the black edge never falls inside one. A ratio such as 1.1 would give 8.8.
INSTANTIATE_TEST_SUITE_P(Ratios, BufferAtRatio,
                         ::testing::Values(RatioCase{1.0, 20}, RatioCase{1.25, 25}, RatioCase{1.5, 30},
                                           RatioCase{2.0, 40}, RatioCase{0.0, 20}));

TEST(QzDraw, ArrowHeadsAndTheirPlace) {
  // The head's two corners lie 10 back from the tip and 4 to either side of the shaft: from (50,
  // 20) to (40, 16) and (40, 24).
  const TARROWHEAD h = ARROWHEADPOINTS(0, 20, 50, 20, 50, 20);
  EXPECT_EQ((std::array<int32_t, 4>{h.ax, h.ay, h.bx, h.by}), (std::array<int32_t, 4>{40, 16, 40, 24}));
  const TARROWHEAD up = ARROWHEADPOINTS(10, 50, 10, 0, 10, 0);  // pointing up the screen
  EXPECT_EQ((std::array<int32_t, 4>{up.ax, up.ay, up.bx, up.by}), (std::array<int32_t, 4>{6, 10, 14, 10}));
  const TARROWHEAD left = ARROWHEADPOINTS(50, 20, 0, 20, 0, 20);
  EXPECT_EQ(left.ax, 10);
  // The values fit 0.2 + 12 / length with a cap of 1: length 20 gives 0.8 and 40 gives 0.5. A zero
  // length has no such quotient and yields 0.9.
  EXPECT_EQ(ARROW3FRACTION(0, 0, 10, 0), 1.0);  // 1.4 capped
  EXPECT_EQ(ARROW3FRACTION(0, 0, 40, 0), 0.5);
  EXPECT_DOUBLE_EQ(ARROW3FRACTION(0, 0, 20, 0), 0.8);
  EXPECT_DOUBLE_EQ(ARROW3FRACTION(3, 3, 3, 3), 0.9);
}

TEST(QzDraw, TextExtentOfNothingIsZero) {
  QImage img = whiteImage(50, 20);
  QPainter p(&img);
  TQTCONTEXT dc(&p);
  QT_SETFONT(&dc, "Sans", 12);
  EXPECT_EQ(QT_TEXTEXTENT(&dc, ""), 0);
  // Only the order is checked, since actual widths depend on the fonts installed.
  EXPECT_GT(QT_TEXTEXTENT(&dc, "WWW"), QT_TEXTEXTENT(&dc, "W"));
}

TEST(QzDraw, MarksLandAroundTheirCentre) {
  QImage img = whiteImage(20, 20);
  {
    QPainter p(&img);
    TQTCONTEXT dc(&p);
    QT_PAINTMULTISQUARE(&dc, 10, 10);  // 6 x 6 from (8, 7)
  }
  EXPECT_EQ(img.pixel(8, 7), QT_QCOLOR(QTNEWBLUEBRUSH).rgb());
  EXPECT_EQ(img.pixel(13, 12), QT_QCOLOR(QTNEWBLUEBRUSH).rgb());
  // The square covers x 8..13 and y 7..12; this pixel and the next are the first ones outside it,
  // to the right and above.
  EXPECT_EQ(img.pixel(14, 12), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(8, 6), qRgb(255, 255, 255));
}

TEST(QzDraw, NodeColoursBecomePens) {
  // Runs before any lookup, so that the pens and brushes below do not depend on an earlier test.
  NODEDRAW::INIT_NODEDRAW();
  EXPECT_EQ(QT_NODEPEN(NODEDRAW::NEWBLUEPEN).color(), QT_QCOLOR(QTNEWBLUEBRUSH));
  EXPECT_EQ(QT_NODEBRUSH(NODEDRAW::NEWRHSBRUSH).color(), QT_QCOLOR(QTNEWRHSPEN));
  EXPECT_EQ(QT_NODEPEN(NODEDRAW::DARKBLUEPEN, 2).widthF(), 2.0);
}

TEST(QzDraw, BackBufferKeepsDrawingDoneOutsideAPaintEvent) {
  QWidget w;
  w.resize(40, 30);
  TQTBACKBUFFER back(&w);
  HDC dc = back.begin();
  QT_FILLRECT(dc, 0, 0, 40, 30, QTWHITE);
  QT_DRAWNALINE(dc, 0, 10, 39, 10, QTBLACK);
  back.end();
  ASSERT_EQ(back.image().size(), QSize(40, 30));
  // The line spans 40 columns; the lower bound leaves room for differences at its ends.
  EXPECT_GT(darkInRows(back.image(), 9, 11), 30);
  EXPECT_EQ(darkInRows(back.image(), 0, 5), 0);
  QImage shown = whiteImage(40, 30);
  QPainter p(&shown);
  back.paint(p);
  // This painter has no block of its own, so it is ended by hand before the image is read.
  p.end();
  EXPECT_GT(darkInRows(shown, 9, 11), 30);
}

TEST(QzDraw, QuadraticContourWithImpliedFirstNodeStartsAtItsLastPoint) {
  auto nodes = NODESUNIT::newNodes();
  nodes->IsCubic = 0;
  nodes->NumContours = 1;
  nodes->ContourStart[1] = 1;
  // Unlike addSquare, the contour does not repeat its first point, so the last point is a distinct
  // one.
  nodes->ContourCount[1] = 3;
  nodes->NumPoints = 3;
  nodes->Points[1] = {50, 50};
  nodes->Points[2] = {100, 0};
  nodes->Points[3] = {0, 0};
  for (bool implied : {false, true}) {
    // Without the on-curve flag the first point cannot be the start of the path. Pixel (60, 50)
    // below is font point (50, 20), between the apex and the baseline, so it is dark only if the
    // path reaches up to (50, 50).
    nodes->PointFlags[1] = implied ? 0 : NODESUNIT::PF_ONCURVE;
    QImage img = whiteImage(120, 80);
    {
      QPainter p(&img);
      TQTCONTEXT dc(&p);
      QT_DRAWGLYPH(&dc, *nodes, 10, 70, 1.0, true, false, false);
    }
    // from (50, 50) the path is a triangle; from the last point it runs along the baseline only
    EXPECT_EQ(dark(img, 60, 50), !implied) << implied;
  }
}
