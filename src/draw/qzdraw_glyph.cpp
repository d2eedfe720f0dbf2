// Glyph outlines, the outline hit test, node marks and arrows.
#include <QImage>
#include <QPainterPath>
#include <cmath>

#include "draw/qzdraw.h"
#include "draw/qzdraw_private.h"
#include "model/pascal.h"

namespace QZDRAW {

using NODESUNIT::TNODES;

namespace {

// The view mapping of the last hit test.
int16_t g_x0 = 0, g_y0 = 0;
// QT_INLINE sets all three before it builds its path, and XMETRIC and YMETRIC read them. Calls to
// those two outside a hit test therefore use the mapping of the latest test; before the first one,
// x maps to x and y to -y.
double g_m = 1.0;

// The range of point slots of contour c, or false when the record does not hold them.
bool contourSlots(const TNODES& n, int c, int& start, int& count) {
  // The tables are read before anything is checked, so c itself must already be in range;
  // addContours ensures that through lastContour. Slots count from 1: start 5 with count 4 covers
  // slots 5 to 8, hence the -1 in the end test.
  start = n.ContourStart[static_cast<size_t>(c)];
  count = n.ContourCount[static_cast<size_t>(c)];
  return start >= 1 && count >= 0 && start + count - 1 <= NODESUNIT::MAXPOINTS;
}

// Clamps to the array size as well as to the record's own count, so a NumContours that is too
// large cannot lead past the contour tables.
int lastContour(const TNODES& n, int last) {
  return std::min({last, static_cast<int>(n.NumContours), NODESUNIT::MAXCONTOURS});
}

// Adds contours first..last to the path through map(x, y) -> QPointF. impliedStart: a quadratic
// contour whose first point is an implied node starts at its last point.
template <class Map>
void addContours(QPainterPath& path, const TNODES& n, int first, int last, bool impliedStart, Map map) {
  for (int c = std::max(first, 1); c <= lastContour(n, last); ++c) {
    int start = 0, count = 0;
    // A contour with fewer than two points has no segment to draw. It is skipped alone, and the
    // contours after it are still added.
    if (!contourSlots(n, c, start, count) || count < 2) continue;
    const int end = start + count - 1;
    const bool implied = impliedStart && n.IsCubic == 0 && (n.PointFlags[static_cast<size_t>(start)] & NODESUNIT::PF_ONCURVE) == 0;
    const auto& P = n.Points;
    const int s0 = implied ? end : start;
    path.moveTo(map(P[static_cast<size_t>(s0)].x, P[static_cast<size_t>(s0)].y));
    // No closing segment is added after the last point. A fill closes the contour by itself, but a
    // stroke shows a gap unless the last point lies on the starting position.
    for (int j = start + 1; j <= end; ++j) {
      const auto& prev = P[static_cast<size_t>(j - 1)];
      const auto& cur = P[static_cast<size_t>(j)];
      const auto& out = n.Control2[static_cast<size_t>(j - 1)];
      const auto& in = n.Control1[static_cast<size_t>(j)];
      // Control offsets are relative to their own node: Control2 leaves the previous point,
      // Control1 enters the current one. If just one is zero the segment is still a curve: from
      // (0,0) to (100,0) with out (10,20) and in (0,0), the control points are (10,20) and
      // (100,0).
      if (out.x == 0 && out.y == 0 && in.x == 0 && in.y == 0) {
        path.lineTo(map(cur.x, cur.y));
      } else {
        path.cubicTo(map(prev.x + out.x, prev.y + out.y), map(cur.x + in.x, cur.y + in.y), map(cur.x, cur.y));
      }
    }
  }
}

// The 1 x 1 grey image the hit test strokes into.
QImage& hitImage() {
  // Built on first use and kept, so repeated hit tests do not allocate. A new QImage has undefined
  // pixels and a reused one holds the last result, so QT_INLINE must clear it each time.
  static QImage img(1, 1, QImage::Format_Grayscale8);
  return img;
}

}  // namespace

// ---- glyph outlines ------------------------------------------------------------------------------

void QT_DRAWGLYPH(HDC dc, const TNODES& nodes, int16_t x, int16_t y, double scale, bool fill, bool fillstroke,
                  bool antialias) {
  QT_DRAWGLYPH(dc, nodes, x, y, scale, fill, fillstroke, antialias, 1, nodes.NumContours);
}

// Builds the path in font units and leaves placing and flipping to the painter's transform, unlike
// QT_INLINE, which maps each coordinate beforehand. The transform is undone by the closing
// restore.
void QT_DRAWGLYPH(HDC dc, const TNODES& nodes, int16_t x, int16_t y, double scale, bool fill, bool fillstroke,
                  bool antialias, uint16_t first, uint16_t last) {
  TQTCONTEXT* c = CTX(dc);
  // A zero scale would collapse the transform and divide the pen width by zero below.
  if (!c || scale == 0.0 || !std::isfinite(scale)) return;
  QPainter* p = c->painter;
  p->save();
  if (antialias) SETAA(*c, true);
  // font unit (fx, fy) lands on (x + s fx, y - s fy)
  p->translate(x, y);
  p->scale(scale, -scale);
  QPainterPath path;
  addContours(path, nodes, first, last, true, [](int32_t px, int32_t py) {
    return QPointF(zelk::wrap16(px), zelk::wrap16(py));
  });
  QPen pen = STROKEPEN(*c);
  // The painter's scale also applies to the pen, so the width is divided by it: at scale 0.5 the
  // antialiased pen is 2 font units wide and comes out 1 pixel wide.
  pen.setWidthF((antialias ? 1.0 : 0.9) / scale);
  if (fill) {
    // Under the winding rule, overlapping contours of the same direction stay solid; under
    // odd-even, the overlap becomes a hole. Quadratic outlines need the first.
    path.setFillRule(nodes.IsCubic ? Qt::OddEvenFill : Qt::WindingFill);
    FILLPATH(*c, path);
    // Stroked after the fill, which would otherwise cover the inner half of the line.
    if (fillstroke) p->strokePath(path, pen);
  } else {
    p->strokePath(path, pen);
  }
  p->restore();
}

// Tells whether (px, py) lies on the outline, within the width of a 5 pixel stroke. The outline is
// drawn shifted so that the tested point falls on the only pixel of the image, and that pixel is
// then read. Nothing is filled, so a point well inside the glyph is no hit.
bool QT_INLINE(const TNODES& nodes, int16_t x0, int16_t y0, int16_t px, int16_t py, double m) {
  // Must be stored before addContours runs, because its map goes through XMETRIC and YMETRIC.
  g_x0 = x0;
  g_y0 = y0;
  g_m = m;
  QImage& img = hitImage();
  img.fill(0);
  {
    // The inner block destroys the painter, and so finishes the drawing, before the pixel is read.
    QPainter p(&img);
    // With antialiasing a stroke that only grazes the pixel would leave a grey value, and any
    // nonzero value counts as a hit.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Moves the tested point to pixel 0. With px 120, a vertical edge at x 121 is stroked from
    // 118.5 to 123.5, which becomes -1.5 to 3.5 and covers the pixel.
    p.translate(-px, -py);
    QPainterPath path;
    addContours(path, nodes, 1, nodes.NumContours, false, [](int32_t fx, int32_t fy) {
      return QPointF(XMETRIC(fx), YMETRIC(fy));
    });
    QPen pen(Qt::white);
    pen.setWidthF(5);
    pen.setCapStyle(Qt::FlatCap);
    p.strokePath(path, pen);
  }
  return img.constScanLine(0)[0] != 0;
}

// Rounds the scaled value before adding the origin, so results are whole view units. With origin
// (100, 200) and factor 0.5, font point (30, 30) maps to (115, 185); y is subtracted because font
// y grows upwards.
int32_t XMETRIC(int32_t x) { return static_cast<int32_t>(zelk::pround(x * g_m)) + g_x0; }
int32_t YMETRIC(int32_t y) { return g_y0 - static_cast<int32_t>(zelk::pround(y * g_m)); }

// ---- marks ---------------------------------------------------------------------------------------

namespace {
// The colour also stays behind as the context's fill, so a caller that needs its earlier fill must
// set it again. strokeBox does the same to the stroke.
void fillBox(TQTCONTEXT& c, double l, double t, double w, double h, const TQTCOLOR& col) {
  c.fill = col;
  c.painter->fillRect(QRectF(l, t, w, h), QT_QCOLOR(col));
}
void strokeBox(TQTCONTEXT& c, double l, double t, double w, double h, const TQTCOLOR& col) {
  c.stroke = col;
  QPainterPath p;
  p.addRect(QRectF(l, t, w, h));
  STROKEPATH(c, p);
}
QPainterPath disc(double l, double t, double d) {
  QPainterPath p;
  p.addEllipse(QRectF(l, t, d, d));
  return p;
}
// For (10, 20) the square covers pixels 8 to 12 by 18 to 22. An unselected one gets a white 3 x 3
// centre, which leaves a frame one pixel wide.
void controlSquare(HDC dc, int32_t x, int32_t y, bool selected, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  fillBox(*c, x - 2, y - 2, 5, 5, col);
  if (!selected) fillBox(*c, x - 1, y - 1, 3, 3, QTWHITE);
}
void twoLines(TQTCONTEXT& c, double a1, double b1, double a2, double b2, double c1, double d1, double c2, double d2) {
  QPainterPath p = LINEPATH(a1, b1, a2, b2);
  // Starts a second subpath, so no line joins the end of the first stroke to the start of the
  // second.
  p.moveTo(c1, d1);
  p.lineTo(c2, d2);
  STROKEPATH(c, p);
}
}  // namespace

void QT_PAINTNEWSQUARE(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  fillBox(*c, x - 2, y - 2, 5, 5, QTWHITE);
  // Drawn after the white fill on the same rectangle, otherwise the fill would cover part of the
  // frame.
  strokeBox(*c, x - 2, y - 2, 5, 5, QTNEWBLUEBRUSH);
}

void QT_PAINTMULTISQUARE(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  // An even size cannot be centred on a pixel: the square reaches from x - 2 to x + 3 and from y -
  // 3 to y + 2.
  fillBox(*c, x - 2, y - 3, 6, 6, QTNEWBLUEBRUSH);
}

void QT_PAINTRHSSQUARE(HDC dc, int32_t x, int32_t y, bool selected) { controlSquare(dc, x, y, selected, QTNEWRHSPEN); }
void QT_PAINTLHSSQUARE(HDC dc, int32_t x, int32_t y, bool selected) { controlSquare(dc, x, y, selected, QTNEWLHSPEN); }

void QT_PAINTNEWROUNDCP(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->fill = QTNEWBLUEBRUSH;
  SETAA(*c, true);
  FILLPATH(*c, disc(x - 2, y - 2, 5));
  SETAA(*c, false);
}

void QT_PAINTNEWROUND(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->fill = QTNEWBLUEBRUSH;
  SETAA(*c, true);
  FILLPATH(*c, disc(x - 3, y - 3, 7));
  SETAA(*c, false);
}

void QT_PAINTNODE1(HDC dc, int32_t x, int32_t y, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  // Spans x - 1.5 to x + 2.5, so its centre is x + 0.5, the middle of pixel x.
  const QPainterPath d = disc(x - 1.5, y - 1.5, 4);
  c->fill = col;
  FILLPATH(*c, d);
  c->stroke = QTBLACK;
  // Turned on only after the fill, so that just the black outline is smoothed.
  SETAA(*c, true);
  STROKEPATH(*c, d);
  SETAA(*c, false);
}

void QT_PAINTOTHERNODE1(HDC dc, int32_t x, int32_t y, const TQTCOLOR& col) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  const QPainterPath d = disc(x - 2, y - 2, 4);
  SETAA(*c, true);
  c->fill = col;
  FILLPATH(*c, d);
  c->stroke = QTDARKBLUEPEN;
  STROKEPATH(*c, d);
}

void QT_PAINTOPENCROSS(HDC dc, int32_t x, int32_t y, const TQTCOLOR& /*c*/) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  twoLines(*c, x - 3, y - 3, x + 4, y + 4, x + 3, y - 3, x - 2, y + 4);
}

void QT_PAINTNEWCROSS(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = QTNEWBLUEBRUSH;
  // The far ends go one unit further than the near ones: with x 10 the bar runs from 7 to 14,
  // which is pixels 7 to 13 with flat pen ends, three on each side of pixel 10.
  twoLines(*c, x, y - 3, x, y + 4, x - 3, y, x + 4, y);
}

void QT_PAINTNEWCUTCROSS(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = QTNEWBLUEBRUSH;
  twoLines(*c, x, y - 4, x, y + 5, x - 4, y, x + 5, y);
}

void QT_DRAWAXIS(HDC dc, int32_t x, int32_t y) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  c->stroke = QTYELLOWCOL;
  twoLines(*c, x, y - 30, x, y + 30, x - 30, y, x + 30, y);
  // Only the circle needs smoothing; the axis lines are already drawn by now.
  SETAA(*c, true);
  STROKEPATH(*c, disc(x - 7.5, y - 7.5, 15));
  SETAA(*c, false);
}

// ---- arrows --------------------------------------------------------------------------------------

namespace {
// Gives the unit vector from the first point to the second as cosine c and sine s.
void direction(int16_t x1, int16_t y1, int16_t x2, int16_t y2, double& c, double& s) {
  // Avoids a division by zero for vertical lines. Two equal points also end up here and get the
  // direction (0, -1).
  if (x2 == x1) {
    c = 0;
    s = y1 < y2 ? 1 : -1;
    return;
  }
  const double a = std::atan(static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1));
  c = std::cos(a);
  s = std::sin(a);
  // The arctangent covers only the half plane of growing x, so a line running left needs both
  // signs turned. From (10,0) to (7,4) it yields (0.6, -0.8), which becomes (-0.6, 0.8).
  if (x2 < x1) {
    c = -c;
    s = -s;
  }
}

void strokeHead(TQTCONTEXT& c, const TARROWHEAD& h) {
  twoLines(c, h.tx, h.ty, h.ax, h.ay, h.tx, h.ty, h.bx, h.by);
}

// Adds a second pair of strokes from a point 3 units behind the tip to the same barb ends, which
// thickens the head. The end points must be those h was computed from.
void head2Extra(TQTCONTEXT& c, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TARROWHEAD& h) {
  double co = 0, si = 0;
  direction(x1, y1, x2, y2, co, si);
  const int32_t e = static_cast<int32_t>(zelk::pround(3 * co));
  const int32_t f = static_cast<int32_t>(zelk::pround(3 * si));
  twoLines(c, h.tx - e, h.ty - f, h.ax, h.ay, h.tx - e, h.ty - f, h.bx, h.by);
}
}  // namespace

TARROWHEAD ARROWHEADPOINTS(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty) {
  double c = 0, s = 0;
  direction(x1, y1, x2, y2, c, s);
  // Each barb end lies 10 units behind the tip and 4 to one side. For a line pointing right with
  // its tip at (50, 20), A and C are 0, B is -4 and D is -10, giving (40, 16) and (40, 24).
  const int32_t A = static_cast<int32_t>(zelk::pround(4 * s));
  const int32_t B = -static_cast<int32_t>(zelk::pround(4 * c));
  const int32_t C = -static_cast<int32_t>(zelk::pround(10 * s));
  const int32_t D = -static_cast<int32_t>(zelk::pround(10 * c));
  return {tx, ty, tx + A + D, ty + B + C, tx - A + D, ty - B + C};
}

double ARROW3FRACTION(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const int64_t L = zelk::pround(std::sqrt(dx * dx + dy * dy));
  double t;
  if (L >= 40) {
    t = 0.5;
  } else if (L == 0) {
    t = 0.9;
  } else {
    // Short lines push the tip towards the far end to leave room for the head: length 20 gives 0.8
    // and length 15 gives 1.0. Anything shorter would exceed 1 and is capped below.
    t = static_cast<double>(40 - L) / static_cast<double>(L) * 0.3 + 0.5;
  }
  return std::min(t, 1.0);
}

void QT_DRAWARROWHEAD(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  strokeHead(*c, ARROWHEADPOINTS(x1, y1, x2, y2, tx, ty));
  SETAA(*c, false);
}

void QT_DRAWARROWHEAD2(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t tx, int16_t ty) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  const TARROWHEAD h = ARROWHEADPOINTS(x1, y1, x2, y2, tx, ty);
  strokeHead(*c, h);
  head2Extra(*c, x1, y1, x2, y2, h);
  SETAA(*c, false);
}

void QT_DRAWARROW(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2));
  // The difference is computed as int, so distant 16-bit ends do not overflow. Halving truncates
  // towards zero: from 10 to 5 the middle is 8.
  const auto tx = static_cast<int16_t>(x1 + (x2 - x1) / 2);
  const auto ty = static_cast<int16_t>(y1 + (y2 - y1) / 2);
  strokeHead(*c, ARROWHEADPOINTS(x1, y1, x2, y2, tx, ty));
  SETAA(*c, false);
}

void QT_DRAWARROWS(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2));
  strokeHead(*c, ARROWHEADPOINTS(x1, y1, x2, y2, x2, y2));
  // The ends are swapped so that this head points outwards at the first point.
  strokeHead(*c, ARROWHEADPOINTS(x2, y2, x1, y1, x1, y1));
  SETAA(*c, false);
}

void QT_DRAWARROW3(HDC dc, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  TQTCONTEXT* c = CTX(dc);
  if (!c) return;
  SETAA(*c, true);
  STROKEPATH(*c, LINEPATH(x1, y1, x2, y2));
  const double t = ARROW3FRACTION(x1, y1, x2, y2);
  // For a horizontal line from 0 to 20 the fraction is 0.8, so the tip lands at 16.
  const auto tx = static_cast<int16_t>(x1 + zelk::pround((x2 - x1) * t));
  const auto ty = static_cast<int16_t>(y1 + zelk::pround((y2 - y1) * t));
  const TARROWHEAD h = ARROWHEADPOINTS(x1, y1, x2, y2, tx, ty);
  strokeHead(*c, h);
  head2Extra(*c, x1, y1, x2, y2, h);
  SETAA(*c, false);
}

}  // namespace QZDRAW
