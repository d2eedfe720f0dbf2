// Joining open contours: appending one to another, or closing a contour onto its start.
#include "geometry/touchup.h"
#include "model/nbezier.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"

namespace TOUCHUP {

using namespace NODESUNIT;

// The comparison is strict, so points exactly d apart do not count as near.
bool POINTSPROX(const TPOINT& a, const TPOINT& b, uint16_t d) { return NBEZIER::DIST(a, b) < d; }

bool CONNECTCONTOURS(int c1, int c2) {
  TNODES& r = NODES;
  if (!validContour(r, c1) || !validContour(r, c2)) return false;
  if (c1 == c2) {
    const int a = lastSlot(r, c1), b = firstSlot(r, c1);
    // Closing moves the last point onto the first without adding one. Control1 of the last slot is
    // left alone, so the final segment keeps its incoming handle.
    r.Points[a] = r.Points[b];
    r.PointFlags[a] = r.PointFlags[b];
    r.Control2[a] = r.Control2[b];
    return true;
  }
  const int n = r.ContourCount[c2];
  // The two end points merge into one, so n - 1 new slots are enough. Joining 4 points to 5 gives
  // 8, and a is then the fifth slot of c1. Both starts are read after ADDSPACE so that any shift
  // is included.
  if (n < 1 || !ADDSPACE(c1, n - 1)) return false;
  const int a = r.ContourStart[c1] + r.ContourCount[c1] - n;  // c1's old last point
  const int b = r.ContourStart[c2];
  for (int i = 0; i < n; ++i) {
    r.Points[a + i] = r.Points[b + i];
    r.QControl[a + i] = r.QControl[b + i];
    r.Control2[a + i] = r.Control2[b + i];
    r.PointFlags[a + i] = r.PointFlags[b + i];
    // The shared point keeps the incoming handle it had as the end of c1.
    if (i > 0) r.Control1[a + i] = r.Control1[b + i];
  }
  DELETECONTOUR(c2);
  return true;
}

// Joins at most one contour, the first match; a match with c itself closes it. The result is true
// even when nothing was joined.
bool CHECKCONNECT(int c, const TPOINT& p, uint16_t d) {
  for (int i = 1; i <= NODES.NumContours; ++i) {
    const int f = firstSlot(NODES, i);
    if ((NODES.PointFlags[f] & PF_SELECTED) && POINTSPROX(NODES.Points[f], p, d)) {
      CONNECTCONTOURS(c, i);
      break;
    }
  }
  return true;
}

namespace {

uint16_t extendAt(int c, const TPOINT& end) {
  if (!validContour(NODES, c)) return 0;
  for (int i = 1; i <= NODES.NumContours; ++i) {
    if (i == c || CONTOURCLOSED(i)) continue;
    if (NODES.Points[firstSlot(NODES, i)] == end) {
      if (!CONNECTCONTOURS(c, i)) return 0;
      // Deleting a lower-numbered contour moves c down by one: c = 3 joined with i = 1 returns 2.
      return static_cast<uint16_t>(i < c ? c - 1 : c);
    }
  }
  return 0;
}

}  // namespace

uint16_t CHECKEXTENDCONTOURS(int c) {
  if (c == 0 || !validContour(NODES, c)) return 0;
  return extendAt(c, NODES.Points[lastSlot(NODES, c)]);
}

uint16_t CHECKEXTENDCONTOURSOFFCURVE(int c) {
  if (c == 0 || !validContour(NODES, c)) return 0;
  return extendAt(c, NODES.QControl[lastSlot(NODES, c)]);
}

}  // namespace TOUCHUP
