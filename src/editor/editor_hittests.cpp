/*
 * Finds the node, off-curve point or handle of NODESUNIT::NODES under a canvas position and
 * computes the handle geometry that dragging needs. Outline coordinates pass through XMETRIC and
 * YMETRIC before they are compared, so tolerances are in pixels. Off-curve points in QControl are
 * hit in view mode 2, handles in view mode 1. Contours and points count from 1, and some results
 * go to ZELK3 globals such as LX, LY and POK.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/editor_hittests.h"

#include <cmath>
#include <cstdlib>

#include "app/zelk3_globals.h"
#include "app/zelk3_status.h"
#include "editor/editor_state.h"
#include "model/pascal.h"

namespace EDITHIT {

using NODESUNIT::NODES;

namespace {

bool inBox(int32_t x, int32_t y, int32_t fx, int32_t fy, int32_t tol) {
  return SPOINTSELECT(x, y, ZELK3::XMETRIC(fx), ZELK3::YMETRIC(fy), tol);
}
bool posHit(int32_t x, int32_t y, int slot, int32_t tol) {
  return inBox(x, y, NODES.Points[slot].x, NODES.Points[slot].y, tol);
}
bool ctlHit(int32_t x, int32_t y, int slot, int32_t tol) {
  return inBox(x, y, NODES.QControl[slot].x, NODES.QControl[slot].y, tol);
}
// Guards NODEREF and the arrays against a contour or point number that no longer exists, for
// example a selection left at 0.
bool validPoint(int32_t contour, int32_t point) {
  return NODESUNIT::validContour(NODES, contour) && point >= 1 && point <= NODES.ContourCount[contour];
}

// The search of POINTSELECT and POINTSELECT2; selectedOnly keeps selected items. Of the points
// within reach the one nearest the press wins (in pixels); of points equally near, the first in
// contour and point order (a first node before its closing copy, a node before its off-curve point).
bool findPoint(int32_t x, int32_t y, int32_t tol, bool selectedOnly, bool& isnode, int32_t& point, int32_t& contour) {
  const bool nodesView = ZELK3::VIEWMODE != 2;
  // Minus 1 means nothing found yet. The three output arguments are written at a hit, so they keep
  // the caller's values when the search fails.
  int64_t best = -1;
  auto consider = [&](int32_t px, int32_t py, bool node, int32_t k, int32_t c) {
    const int64_t dx = int64_t{x} - ZELK3::XMETRIC(px), dy = int64_t{y} - ZELK3::YMETRIC(py);
    // Reach is a square, while the ranking uses squared distance. With tol 5 and a press at
    // (100,100), a point at (103,104) scores 25; one at (105,100) also scores 25 and loses the
    // tie, and one at (104,101) scores 17 and wins.
    if (std::abs(dx) > tol || std::abs(dy) > tol) return;
    const int64_t d = dx * dx + dy * dy;
    if (best >= 0 && d >= best) return;
    best = d;
    isnode = node, point = k, contour = c;
  };
  for (int c = 1; c <= NODES.NumContours; ++c) {
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) {
      const int s = NODESUNIT::NODEREF(c, k);
      const uint8_t f = NODES.PointFlags[s];
      bool byPos = nodesView || NODESUNIT::ONNODE(NODES, s);
      // In the nodes view either of the two low flag bits makes a node count as selected. In view
      // mode 2 bit 0x01 stands for the on-curve point and 0x02 for the off-curve point of the same
      // slot, so each is tested apart.
      if (selectedOnly) byPos = nodesView ? (f & 0x03) != 0 : (NODESUNIT::ONNODE(NODES, s) && (f & 0x01));
      if (byPos) consider(NODES.Points[s].x, NODES.Points[s].y, true, k, c);
      if (!nodesView && NODESUNIT::OFFPOINT(NODES, s) && (!selectedOnly || (f & 0x02)))
        consider(NODES.QControl[s].x, NODES.QControl[s].y, false, k, c);
      // Nothing can beat a distance of 0, and ties go to the earlier point.
      if (best == 0) return true;
    }
  }
  return best >= 0;
}

}  // namespace

// The limits are inclusive: x 10 with tol 4 accepts 6 to 14. The 64-bit differences cannot
// overflow for far-off coordinates.
bool SPOINTSELECT(int32_t x, int32_t y, int32_t px, int32_t py, int32_t tol) {
  return std::abs(int64_t{x} - px) <= tol && std::abs(int64_t{y} - py) <= tol;
}

bool POINTSELECT4(int32_t x, int32_t y, int32_t tol, int32_t point, int32_t contour) {
  if (!validPoint(contour, point)) return false;
  return posHit(x, y, NODESUNIT::NODEREF(contour, point), tol);
}

// Returns the lowest contour number that matches, not the nearest one, and 0 for none.
int32_t ISOVERAFIRSTPOINT(int32_t x, int32_t y, int32_t tol) {
  for (int c = 1; c <= NODES.NumContours; ++c)
    if (NODES.ContourCount[c] > 0 && posHit(x, y, NODESUNIT::NODEREF(c, 1), tol)) return c;
  return 0;
}

bool CURPOINTSELECT(int32_t x, int32_t y, int32_t tol, int32_t point, int32_t contour, bool node) {
  if (!validPoint(contour, point)) return false;
  const int s = NODESUNIT::NODEREF(contour, point);
  // The node argument matters in view mode 2 alone; elsewhere the node position is tested.
  if (node || ZELK3::VIEWMODE != 2) return posHit(x, y, s, tol);
  return ctlHit(x, y, s, tol);
}

// Looks for the loose end of an open contour. In view mode 2 that end may be an off-curve point,
// whose position is in QControl.
int32_t POINTSELECT5(int32_t x, int32_t y, int32_t tol) {
  for (int c = 1; c <= NODES.NumContours; ++c) {
    if (NODES.ContourCount[c] == 0 || NODESUNIT::CONTOURCLOSED(c)) continue;
    const int s = NODESUNIT::lastSlot(NODES, c);
    const bool atControl = ZELK3::VIEWMODE == 2 && !NODESUNIT::ONNODE(NODES, s);
    if (atControl ? ctlHit(x, y, s, tol) : posHit(x, y, s, tol)) return c;
  }
  return 0;
}

bool POINTSELECT(int32_t x, int32_t y, int32_t tol, bool& isnode, int32_t& point, int32_t& contour) {
  return findPoint(x, y, tol, false, isnode, point, contour);
}

bool POINTSELECT2(int32_t x, int32_t y, int32_t tol, bool& isnode, int32_t& point, int32_t& contour) {
  return findPoint(x, y, tol, true, isnode, point, contour);
}

bool CONTROLSELECT(int32_t x, int32_t y, int32_t tol, int32_t& which) {
  if (ZELK3::VIEWMODE != 1 || !validPoint(ZELK3::SELCONTOUR, ZELK3::SELPOINT)) return false;
  const int s = NODESUNIT::NODEREF(ZELK3::SELCONTOUR, ZELK3::SELPOINT);
  const NODESUNIT::TPOINT p = NODES.Points[s];
  auto pick = [&](const NODESUNIT::TPOINT& c, int32_t w) {
    // A zero offset is no handle: it would take presses meant for the node and make the division
    // below fail.
    if (c.x == 0 && c.y == 0) return false;
    if (!inBox(x, y, p.x + c.x, p.y + c.y, tol)) return false;
    // LX and LY become the handle's unit direction: offset (30,40) has length 50 and gives 0.6 and
    // 0.8.
    const double len = std::hypot(static_cast<double>(c.x), static_cast<double>(c.y));
    ZELK3::LX = c.x / len;
    ZELK3::LY = c.y / len;
    which = w;
    return true;
  };
  // Where both handles are in reach, Control1 wins and reports 2; Control2 reports 3.
  return pick(NODES.Control1[s], 2) || pick(NODES.Control2[s], 3);
}

bool SETP1P2() {
  ZELK3::POK = false;
  if (ZELK3::VIEWMODE == 2 || !NODES.IsCubic || !validPoint(ZELK3::SELCONTOUR, ZELK3::SELPOINT)) return false;
  const int s = NODESUNIT::NODEREF(ZELK3::SELCONTOUR, ZELK3::SELPOINT);
  const NODESUNIT::TPOINT p = NODES.Points[s];
  ZELK3::P1X = p.x + NODES.Control1[s].x;
  ZELK3::P1Y = p.y + NODES.Control1[s].y;
  ZELK3::P2X = p.x + NODES.Control2[s].x;
  ZELK3::P2Y = p.y + NODES.Control2[s].y;
  // The two handle ends must lie at least 2 apart in x or y to define a line: (10,10) and (11,11)
  // give false, (10,10) and (12,10) give true. The function still returns true, so callers have to
  // look at POK as well.
  ZELK3::POK = !(std::fabs(ZELK3::P2X - ZELK3::P1X) < 2 && std::fabs(ZELK3::P2Y - ZELK3::P1Y) < 2);
  return true;
}

// Returns 2 for a mainly vertical move, 1 for a mainly horizontal one and 3 for a diagonal. A move
// of 40 by 100 has ratio 0.4 and gives 2, while 50 by 100 gives 3. No movement at all gives 2, as
// dx is tested first.
int32_t GETMOVELOCK(uint16_t dx, uint16_t dy) {
  if (dx == 0) return 2;
  if (dy == 0) return 1;
  if (static_cast<double>(dx) / dy < 0.414) return 2;
  if (static_cast<double>(dy) / dx < 0.414) return 1;
  return 3;
}

int32_t SIGN(int32_t v) { return v >= 1 ? 1 : (v == 0 ? 0 : -1); }

// Turns handles onto one straight line through the node and keeps their lengths, up to rounding.
// fix1 and fix2 name the handles that may turn; the other one sets the direction. With c1 (-30,0)
// held and c2 (0,50) free, the direction is (30,0) and c2 becomes (50,0).
void MAKESMOOTH(int32_t& c1x, int32_t& c1y, int32_t& c2x, int32_t& c2y, bool fix1, bool fix2) {
  const int32_t dx = (c2x - c1x) / 2, dy = (c2y - c1y) / 2;
  // The halves are whole numbers, so handle ends less than 2 apart on both axes leave everything
  // unchanged.
  if (dx == 0 && dy == 0) return;
  double ux = dx, uy = dy;
  if (!fix1) ux = -c1x, uy = -c1y;
  else if (!fix2) ux = c2x, uy = c2y;
  const double ul = std::hypot(ux, uy);
  if (ul == 0) return;
  if (fix2) {
    const double l2 = std::hypot(static_cast<double>(c2x), static_cast<double>(c2y));
    c2x = static_cast<int32_t>(zelk::pround(l2 / ul * ux));
    c2y = static_cast<int32_t>(zelk::pround(l2 / ul * uy));
  }
  if (fix1) {
    const double l1 = std::hypot(static_cast<double>(c1x), static_cast<double>(c1y));
    c1x = -static_cast<int32_t>(zelk::pround(l1 / ul * ux));
    c1y = -static_cast<int32_t>(zelk::pround(l1 / ul * uy));
  }
}

namespace {
// Shared part of LINKCON1 and LINKCON2: turns the handle that was not dragged.
void linkcon(int32_t k, bool outgoingDragged) {
  if (k < 1 || k > NODESUNIT::MAXPOINTS) return;
  NODESUNIT::TPOINT& c1 = NODES.Control1[k];
  NODESUNIT::TPOINT& c2 = NODES.Control2[k];
  // A missing handle has no direction to align, so the other one may move freely.
  if ((c1.x == 0 && c1.y == 0) || (c2.x == 0 && c2.y == 0)) return;
  MAKESMOOTH(c1.x, c1.y, c2.x, c2.y, outgoingDragged, !outgoingDragged);
  const int c = ZELK3::SELCONTOUR, p = ZELK3::SELPOINT;
  // From here on the selection is used, so k has to be the slot of the selected point for the
  // right handles to be adjusted.
  if (!validPoint(c, p)) return;
  if (outgoingDragged) NODESUNIT::ADJUSTCONTROL1(c, p);
  else NODESUNIT::ADJUSTCONTROL2(c, p);
  // A closed contour repeats its first node in the last slot, and both must carry the same handles
  // or the curve would differ at the join.
  if (p == 1 && NODESUNIT::CONTOURCLOSED(c)) {
    const int last = NODESUNIT::lastSlot(NODES, c);
    NODES.Control1[last] = NODES.Control1[k];
    NODES.Control2[last] = NODES.Control2[k];
  }
  NODESUNIT::ADDCONTROL(c);
}
}  // namespace

// For a drag of Control2, with Control1 following; LINKCON2 does the reverse.
void LINKCON1(int32_t k) { linkcon(k, true); }
void LINKCON2(int32_t k) { linkcon(k, false); }

}  // namespace EDITHIT
