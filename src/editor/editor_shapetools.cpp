// The shape tools: polygon or star, line, rectangle or rounded rectangle, ellipse, freehand and
// knife. The press fixes the start, the moves leave the rubber shape for the painting (tool
// rectangle, line end, freehand trail) and the release builds the contour or cuts.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/editor_drawtools.h"
#include "editor/editor_hittests.h"
#include "editor/editor_state.h"
#include "geometry/touchup.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"

namespace DRAWTOOLS {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;
using NODESUNIT::TRECT;

namespace {

constexpr double CIRCLE = 0.551784;

int16_t w16(int64_t v) { return static_cast<int16_t>(v); }
int32_t rnd(double v) { return static_cast<int32_t>(zelk::pround(v)); }
int32_t snapx(int32_t v) { return SNAPX(w16(v)); }
int32_t snapy(int32_t v) { return SNAPY(w16(v)); }
TRECT normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
void clearCurrent() {
  SELCONTOUR = SELPOINT = 0;
  CMENUPOINTS();
}

// One node of a built contour: position and the two handle offsets.
struct TSHAPEPOINT {
  TPOINT p, c1, c2;
};

// Appends the points as a new contour; quadratic outlines convert the curved segments that end
// at the points listed in `quadAfter` (1-based). False, with the outline as it was at the
// release's snapshot, when the record has no room.
bool addContour(const std::vector<TSHAPEPOINT>& pts, const std::vector<int>& quadAfter = {}) {
  const int c = NODES.NumContours + 1;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& q = pts[i];
    if (!NODESUNIT::ADDPOINT(c, w16(q.p.x), w16(q.p.y), w16(q.c1.x), w16(q.c1.y), w16(q.c2.x), w16(q.c2.y))) {
      NODES = NODESUNDO;
      TOOMANY();
      return false;
    }
    if (!NODES.IsCubic && std::find(quadAfter.begin(), quadAfter.end(), static_cast<int>(i + 1)) != quadAfter.end())
      NODESUNIT::MAKEQUAD(c, NODES.ContourCount[c]);
  }
  NODES.Changed = 1;
  return true;
}

// The first and closing points of the last contour share their handles.
void closeHandles() {
  const int c = NODES.NumContours;
  const int f = NODESUNIT::firstSlot(NODES, c), l = NODESUNIT::lastSlot(NODES, c);
  NODES.Control1[f] = NODES.Control1[l];
  NODES.Control2[l] = NODES.Control2[f];
  NODESUNIT::ADDCONTROL(c);
  NODES.PointFlags[l] &= NODESUNIT::PF_ONCURVE;
}

// The new contour of a glyph with variation masters goes into every master, which first follow
// the outline as it was before it (a contour turned round turns in them); when they cannot, the
// contour and its undo step (taken after `mark`) are withdrawn.
void variationUpdate(const UNDOUNIT::TMARK& mark) {
  if (HASMASTERS()) {
    if (!MASTERSFOLLOW(NODESUNDO)) {
      TAKEBACKUNDO(mark);
    } else {
      ZELK3SEAMS::VARADDCONTOUR(NODES, NODESUNIT::BASENODES, static_cast<uint16_t>(GGG - 1));
      SAVEGLYPH(GGG);
      ZELK3H::EDITLEVEL = 1;
      CLEARUNDO();
    }
  }
  PV_REFRESH(true);
}

// ---- polygon and star, rectangle, ellipse ----------------------------------------------------------

// The glyph is marked at the release, after its undo step: Undo then gives the mark back with
// the outline.
void boxPress(int32_t mode) {
  SELTYPE = mode;
  XDOWN = snapx(XDOWN);
  YDOWN = snapy(YDOWN);
  const int32_t px = XMETRIC(XDOWN), py = YMETRIC(YDOWN);
  MRECT = {px, py, px, py};
}

void polygonRelease() {
  const auto& T = ZELK3H::TTOOLBOX;
  std::vector<TPOINT> pts;
  const uint16_t n = NODESUNIT::POLYBUILD(XEMU(MRECT.Left), YEMU(MRECT.Top), XEMU(MRECT.Right), YEMU(MRECT.Bottom),
                                          static_cast<uint16_t>(T.PolyPoints), static_cast<uint16_t>(T.PolyRadius),
                                          static_cast<uint16_t>(T.PolyMode), pts);
  SELTYPE = 0;
  if (n > 1) {
    if (!ROOMFOR(n, 1)) {
      TOOMANY();
      return;
    }
    const UNDOUNIT::TMARK mark = UNDOUNIT::MARK();
    SAVEUNDO();
    std::vector<TSHAPEPOINT> list;
    for (int i = 1; i <= n; ++i) list.push_back({pts[i], {}, {}});
    if (!addContour(list)) return;
    variationUpdate(mark);
  }
  DISPLAY_CLEAR();
}

// The shape box follows the snapped pointer; Shift makes it square, keeping the press corner.
void boxMove(TSHIFT shift) {
  const int32_t fx = snapx(XEMU(POINTERX)), fy = snapy(YEMU(POINTERY));
  const int32_t px = XMETRIC(XDOWN), py = YMETRIC(YDOWN);
  TRECT r = normalised(px, py, XMETRIC(fx), YMETRIC(fy));
  if (shift.SHIFT) {
    const int32_t wd = r.Right - r.Left, ht = r.Bottom - r.Top;
    if (wd >= ht) {
      if (fy > YDOWN) r.Top = r.Bottom - wd;
      else r.Bottom = r.Top + wd;
    } else {
      if (fx <= XDOWN) r.Left = r.Right - ht;
      else r.Right = r.Left + ht;
    }
  }
  MRECT = r;
  DISPLAY_POINT(w16(r.Right - r.Left), w16(r.Bottom - r.Top), false);
}

// The rounded rectangle in the box b (view pixels) with the corner radius asked for, and the points
// that end its curved segments (1-based). A radius larger than half the shorter side becomes that
// half rounded down, so that no straight side comes out shorter than nothing (the contour would
// turn back on itself). Where a side is a unit longer than its two corners, the second corner takes
// that unit rather than leave a straight piece of one unit between them; two nodes that fall in one
// place become one.
struct TROUNDRECT {
  std::vector<TSHAPEPOINT> points;
  std::vector<int> curvedTo;
};

TROUNDRECT roundedRectangle(const TRECT& b, int32_t radius) {
  const int32_t W = std::max(0, XEMU(b.Right) - XEMU(b.Left)), H = std::max(0, YEMU(b.Top) - YEMU(b.Bottom));
  const int32_t r = std::min(radius, std::min(W, H) / 2);
  // the radii of the left and right corners across, of the top and bottom corners down
  const int32_t rl = r, rr = r > 0 && W - 2 * r == 1 ? r + 1 : r;
  const int32_t rt = r, rb = r > 0 && H - 2 * r == 1 ? r + 1 : r;
  const int32_t D = W - rl - rr, B = H - rt - rb;
  const int32_t CL = rnd(rl * CIRCLE), CR = rnd(rr * CIRCLE), CT = rnd(rt * CIRCLE), CB = rnd(rb * CIRCLE);
  const int32_t x0 = XEMU(b.Left + rnd(r * MAG)), yT = YEMU(b.Top);
  const int32_t yB = yT - rt - B - rb;
  const std::vector<TSHAPEPOINT> all = {
      {{x0 + D, yT}, {0, 0}, {CR, 0}},
      {{x0 + D + rr, yT - rt}, {0, CT}, {0, 0}},
      {{x0 + D + rr, yT - rt - B}, {0, 0}, {0, -CB}},
      {{x0 + D, yB}, {CR, 0}, {0, 0}},
      {{x0, yB}, {0, 0}, {-CL, 0}},
      {{x0 - rl, yT - rt - B}, {0, -CB}, {0, 0}},
      {{x0 - rl, yT - rt}, {0, 0}, {0, CT}},
      {{x0, yT}, {-CL, 0}, {0, 0}},
      {{x0 + D, yT}, {0, 0}, {CR, 0}},
  };
  TROUNDRECT out;
  for (const TSHAPEPOINT& q : all) {
    if (!out.points.empty() && out.points.back().p == q.p) {
      out.points.back().c2 = q.c2;  // the first's incoming handle, the second's outgoing one
      continue;
    }
    out.points.push_back(q);
  }
  // a box without area (a click) keeps every node, like the plain rectangle's
  if (out.points.size() < 4) out.points = all;
  const int n = static_cast<int>(out.points.size());
  const TPOINT none{0, 0};
  for (int i = 2; i <= n; ++i)
    if (i == n || out.points[i - 2].c2 != none || out.points[i - 1].c1 != none) out.curvedTo.push_back(i);
  return out;
}

void rectangleRelease() {
  TRECT b = MRECT;
  if (b.Right - b.Left > 2) --b.Right;
  if (b.Bottom - b.Top > 2) --b.Bottom;
  SELTYPE = 0;
  const int32_t radius = ZELK3H::TTOOLBOX.RectRadius;
  // a quadratic rounded corner becomes at most a few segments; 64 points are ample
  if (!ROOMFOR(radius > 0 ? (NODES.IsCubic ? 9 : 64) : 5, 1)) {
    TOOMANY();
    return;
  }
  const UNDOUNIT::TMARK mark = UNDOUNIT::MARK();
  SAVEUNDO();
  if (radius <= 0) {
    const int32_t l = snapx(XEMU(b.Left)), r = snapx(XEMU(b.Right));
    const int32_t t = snapy(YEMU(b.Top)), m = snapy(YEMU(b.Bottom));
    if (!addContour({{{l, t}, {}, {}}, {{r, t}, {}, {}}, {{r, m}, {}, {}}, {{l, m}, {}, {}}, {{l, t}, {}, {}}})) return;
  } else {
    const TROUNDRECT shape = roundedRectangle(b, radius);
    if (!addContour(shape.points, shape.curvedTo)) return;
    closeHandles();
  }
  variationUpdate(mark);
  DISPLAY_CLEAR();
}

void ellipseRelease() {
  const TRECT b = MRECT;
  SELTYPE = 0;
  if (!ROOMFOR(NODES.IsCubic ? 5 : 64, 1)) {
    TOOMANY();
    return;
  }
  const UNDOUNIT::TMARK mark = UNDOUNIT::MARK();
  SAVEUNDO();
  const int32_t kx = rnd((XEMU(b.Right) - XEMU(b.Left)) * CIRCLE * 0.5);
  const int32_t ky = rnd((YEMU(b.Bottom) - YEMU(b.Top)) * CIRCLE * 0.5);
  const int32_t cx = XEMU(b.Left + rnd((b.Right - b.Left) / 2.0)), cy = YEMU(b.Top + rnd((b.Bottom - b.Top) / 2.0));
  const int32_t top = snapy(YEMU(b.Top)), bottom = snapy(YEMU(b.Bottom));
  const int32_t left = snapx(XEMU(b.Left)), right = snapx(XEMU(b.Right));
  if (!addContour({{{cx, top}, {-kx, 0}, {kx, 0}},
                   {{right, cy}, {0, -ky}, {0, ky}},
                   {{cx, bottom}, {kx, 0}, {-kx, 0}},
                   {{left, cy}, {0, ky}, {0, -ky}},
                   {{cx, top}, {-kx, 0}, {kx, 0}}},
                  {2, 3, 4, 5}))
    return;
  closeHandles();
  NODESUNIT::SETLINKFLAGS(NODES);
  variationUpdate(mark);
  DISPLAY_CLEAR();
}

// ---- line -----------------------------------------------------------------------------------------

// Shift keeps the line horizontal or vertical (never diagonal).
void lockLine(TSHIFT shift, int32_t& ex, int32_t& ey) {
  if (!shift.SHIFT) return;
  if (std::abs(ex - XDOWN) >= std::abs(ey - YDOWN)) ey = YDOWN;
  else ex = XDOWN;
}

void linePress(int32_t x, int32_t y) {
  SAVEUNDO();
  XDOWN = snapx(XDOWN);
  YDOWN = snapy(YDOWN);
  NODES.Changed = 1;
  XEND = XDOWN;
  YEND = YDOWN;
  SELTYPE = 8;
  MDOWN = true;
  bool node = false;
  int32_t k = 0, c = 0;
  if (EDITHIT::POINTSELECT(x, y, DIABASE::SENS, node, k, c)) {
    SELCONTOUR = c;
    SELPOINT = k;
    SELNODE = node;
    const TPOINT p = NODES.Points[NODESUNIT::NODEREF(c, k)];
    XDOWN = p.x;
    YDOWN = p.y;
    DISPLAY_POINT(w16(p.x), w16(p.y), false);
  } else {
    clearCurrent();
  }
}

void lineMove(TSHIFT shift) {
  int32_t ex = snapx(XEMU(POINTERX)), ey = snapy(YEMU(POINTERY));
  if (!MDOWN || SELTYPE != 8) {
    DISPLAY_POINT(w16(ex), w16(ey), false);
    return;
  }
  lockLine(shift, ex, ey);
  MRECT = normalised(XMETRIC(XDOWN), YMETRIC(YDOWN), XMETRIC(ex), YMETRIC(ey));
  XEND = ex;
  YEND = ey;
  DISPLAY_POINT(w16(ex), w16(ey), false);
}

void lineRelease(TSHIFT shift, int32_t x, int32_t y) {
  if (SELTYPE != 8) return;
  int32_t ex = snapx(XEMU(x)), ey = snapy(YEMU(y));
  lockLine(shift, ex, ey);
  SELTYPE = 0;
  const bool cur = NODESUNIT::validContour(NODES, SELCONTOUR) && SELPOINT >= 1;
  const bool extend = cur && SELPOINT == NODES.ContourCount[SELCONTOUR] &&
                      NODES.Points[NODESUNIT::lastSlot(NODES, SELCONTOUR)] !=
                          NODES.Points[NODESUNIT::firstSlot(NODES, SELCONTOUR)];
  if (!extend) {
    if (!ROOMFOR(2, 1)) {
      TOOMANY();
    } else {
      const int c = NODES.NumContours + 1;
      NODESUNIT::ADDPOINT(c, w16(XDOWN), w16(YDOWN), 0, 0, 0, 0);
      NODESUNIT::ADDPOINT(c, w16(ex), w16(ey), 0, 0, 0, 0);
    }
  } else if (!ROOMFOR(1, 0)) {
    TOOMANY();
  } else {
    const int c = SELCONTOUR;
    const int last = NODESUNIT::lastSlot(NODES, c);
    if (shift.SHIFT) {
      if (ex == XDOWN) ex = NODES.Points[last].x;
      else ey = NODES.Points[last].y;
    }
    const int32_t first = EDITHIT::ISOVERAFIRSTPOINT(XMETRIC(ex), YMETRIC(ey), DIABASE::SENS + 2);
    if (first != 0) {
      const TPOINT p = NODES.Points[NODESUNIT::firstSlot(NODES, first)];
      ex = p.x;
      ey = p.y;
    }
    NODESUNIT::ADDPOINT(c, w16(ex), w16(ey), 0, 0, 0, 0);
    NODES.PointFlags[last] = NODESUNIT::PF_ONCURVE;
    NODES.Control2[last] = {};
    NODESUNIT::ADDCONTROL(c);
    if (first != 0) TOUCHUP::CHECKEXTENDCONTOURS(c);
    HOVER2 = c;
  }
  clearCurrent();
  MDOWN = false;
  PV_REFRESH(true);
}

// ---- freehand -------------------------------------------------------------------------------------

void freehandPress(int32_t x, int32_t y) {
  SAVEUNDO();
  MDOWN = true;
  XEND = XDOWN;
  YEND = YDOWN;
  FREEPTS[1] = {XEMU(x), YEMU(y)};
  FREECOUNT = 1;
  SELTYPE = 15;
  clearCurrent();
}

void freehandMove() {
  if (!MDOWN || SELTYPE != 15 || FREECOUNT < 1) return;
  const TPOINT p{XEMU(POINTERX), YEMU(POINTERY)};
  FREEPTS[FREECOUNT + 1] = p;
  const TPOINT a{XMETRIC(FREEPTS[FREECOUNT].x), YMETRIC(FREEPTS[FREECOUNT].y)};
  const TPOINT b{XMETRIC(p.x), YMETRIC(p.y)};
  if (NODESUNIT::DIST(a, b) < 6) return;
  if (FREECOUNT < 1997) ++FREECOUNT;
}

void freehandRelease() {
  if (SELTYPE != 15) return;
  SELTYPE = 0;
  MDOWN = false;
  const int32_t n = FREECOUNT;
  if (n < 1) return;
  NODESUNIT::TFREEPTS pts(FREEPTS.begin(), FREEPTS.begin() + n + 1);
  const uint16_t before = NODES.NumContours;
  // a trail adds at most one node per sample (more once quadratic segments are split)
  if (!ROOMFOR(NODES.IsCubic ? n + 1 : 4 * (n + 1), 1)) {
    NODES = NODESUNDO;
    TOOMANY();
    clearCurrent();
    return;
  }
  NODESUNIT::MAKEFREECONTOUR(pts, n);
  const int c = NODES.NumContours;
  const TPOINT end{static_cast<int16_t>(pts[n].x), static_cast<int16_t>(pts[n].y)};
  if (c != before + 1 || NODES.Points[NODESUNIT::lastSlot(NODES, c)] != end) {
    NODES = NODESUNDO;  // the trail did not fit whole: nothing is kept
    TOOMANY();
    clearCurrent();
    return;
  }
  NODES.Changed = 1;
  const int last = NODESUNIT::lastSlot(NODES, c);
  // a trail that ends near its own start closes on it, whatever other points lie near
  if (NODES.ContourCount[c] > 1 &&
      EDITHIT::POINTSELECT4(XMETRIC(NODES.Points[last].x), YMETRIC(NODES.Points[last].y), 2 * DIABASE::SENS, 1, c))
    NODES.Points[last] = NODES.Points[NODESUNIT::firstSlot(NODES, c)];
  NODESUNIT::ADDCONTROL(c);
  clearCurrent();
}

// ---- knife ----------------------------------------------------------------------------------------

void knifePress(TSHIFT shift) {
  KNIFECUT = !shift.SHIFT;
  SAVEUNDO();
  NODESUNIT::ZEROFLAGS(NODES);
  SELPOINTS = 0;
  XEND = XDOWN;
  YEND = YDOWN;
  SELTYPE = 16;
  MDOWN = true;
  clearCurrent();
}

void knifeMove(TSHIFT shift) {
  if (!MDOWN || SELTYPE != 16) return;
  KNIFECUT = !shift.SHIFT;
  MRECT = normalised(XMETRIC(XDOWN), YMETRIC(YDOWN), POINTERX, POINTERY);
  XEND = XEMU(POINTERX);
  YEND = YEMU(POINTERY);
}

void knifeRelease(TSHIFT shift, int32_t x, int32_t y) {
  if (SELTYPE != 16) return;
  XEND = XEMU(x);
  YEND = YEMU(y);
  SELTYPE = 0;
  clearCurrent();
  MDOWN = false;
  if (NODES.IsCubic)
    NODESUNIT::CUTCONTOURS(w16(XDOWN), w16(YDOWN), w16(XEND), w16(YEND), MAG, !shift.SHIFT);
  else
    NODESUNIT::CUTCONTOURSQUAD(w16(XDOWN), w16(YDOWN), w16(XEND), w16(YEND), MAG, !shift.SHIFT);
  // the knife stops inserting once the record is full: a cut that may have stopped short is
  // taken back whole
  if (!ROOMFOR(2, 1)) {
    NODES = NODESUNDO;
    TOOMANY();
    return;
  }
  NODES.Changed = 1;
  PV_REFRESH(true);
}

}  // namespace

void SHAPEPRESS(int32_t mode, TSHIFT shift, int32_t x, int32_t y) {
  BACKOFF();
  if (COMPOSITE()) return;
  switch (mode) {
    case 7: case 9: case 10: boxPress(mode); break;
    case 8: linePress(x, y); break;
    case 15: freehandPress(x, y); break;
    case 16: knifePress(shift); break;
    default: break;
  }
}

void SHAPEMOVE(int32_t mode, TSHIFT shift, int32_t, int32_t) {
  switch (mode) {
    case 7:
      if (SELTYPE != 7) {
        DISPLAY_POINT(w16(snapx(XEMU(POINTERX))), w16(snapy(YEMU(POINTERY))), false);
      } else {
        MRECT.Right = POINTERX;
        MRECT.Bottom = POINTERY;
        DISPLAY_POINT(w16(NODESUNIT::POLYRADIUS(MRECT)), 0, false);
      }
      break;
    case 9: case 10:
      if (SELTYPE == mode) boxMove(shift);
      break;
    case 8: lineMove(shift); break;
    case 15: freehandMove(); break;
    case 16: knifeMove(shift); break;
    default: break;
  }
}

void SHAPERELEASE(int32_t mode, TSHIFT shift, int32_t x, int32_t y) {
  switch (mode) {
    case 7: if (SELTYPE == 7) polygonRelease(); break;
    case 9: if (SELTYPE == 9) rectangleRelease(); break;
    case 10: if (SELTYPE == 10) ellipseRelease(); break;
    case 8: lineRelease(shift, x, y); break;
    case 15: freehandRelease(); break;
    case 16: knifeRelease(shift, x, y); break;
    default: break;
  }
  CMENUGLYPH();
}

}  // namespace DRAWTOOLS
