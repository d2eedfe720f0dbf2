/*
 * Edits the global outline record NODES in place, one operation per call. Contours and points are
 * numbered from 1, and NODEREF turns such a pair into the slot that indexes the record's parallel
 * arrays. The last slot of a closed contour repeats its first point, so handle changes at point 1
 * are mirrored there. Overlap removal keeps a copy of the whole record and puts it back unless the
 * merge succeeds.
 */
#include "geometry/touchup.h"

#include <cmath>
#include <exception>

#include "geometry/extrma.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_select.h"
#include "model/pascal.h"
#include "model/windows2.h"

namespace TOUCHUP {

using namespace NODESUNIT;

namespace {

// One matching bit is enough, so mask 0x03 accepts a node with either of the two low bits set.
bool selected(int slot, uint8_t mask) { return (NODES.PointFlags[slot] & mask) != 0; }

// Infinite and NaN values become 0, since converting them to an integer is undefined.
int32_t roundInt(double v) { return std::isfinite(v) ? static_cast<int32_t>(zelk::pround(v)) : 0; }

}  // namespace

// Integer division drops the fraction towards zero: (0, 0) and (3, -3) give (1, -1).
TPOINT MIDPOINT(const TPOINT& a, const TPOINT& b) { return TPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Both handles lie along the line joining the midpoints of the two segments, so they point in
// opposite directions, and each is scaled by its own segment's share of the total length, then by
// 0.75. For (0, 0), (100, 0), (100, 300) the lengths are 100 and 300 and the direction is (50,
// 150), giving c1 = (-9, -28) and c2 = (28, 84).
bool GETSMOOTHPOINTS(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, TPOINT& c1, TPOINT& c2) {
  const int64_t d1 = zelk::pround(std::hypot(double(p1.x) - p0.x, double(p1.y) - p0.y));
  const int64_t d2 = zelk::pround(std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y));
  const TPOINT m1 = MIDPOINT(p0, p1), m2 = MIDPOINT(p1, p2);
  const double vx = m2.x - m1.x, vy = m2.y - m1.y;
  c1 = c2 = TPOINT{};
  // With all three points coincident the division below would be by zero, so both handles stay
  // zero.
  if (d1 + d2 == 0) return true;
  const double s = double(d1 + d2);
  c2 = TPOINT{roundInt(vx * d2 / s * 0.75), roundInt(vy * d2 / s * 0.75)};
  c1 = TPOINT{-roundInt(vx * d1 / s * 0.75), -roundInt(vy * d1 / s * 0.75)};
  return true;
}

bool TUP_SMOOTH(uint32_t, int16_t, bool all) {
  for (int c = 1; c <= NODES.NumContours; ++c) {
    const bool closed = CONTOURCLOSED(c);
    const int count = NODES.ContourCount[c];
    // The end points of an open contour lack a neighbour on one side and are skipped; a closed
    // contour stops before its repeated last point.
    for (int j = closed ? 1 : 2; j <= count - 1; ++j) {
      const int k = NODEREF(c, j);
      const int prev = PREVREFB(NODES, c, j);
      const int next = (!closed && j == count - 1) ? NODEREF(c, count) : NEXTREFB(NODES, c, j);
      if (!(all || selected(k, 0x03))) continue;
      TPOINT c1, c2;
      GETSMOOTHPOINTS(NODES.Points[prev], NODES.Points[k], NODES.Points[next], c1, c2);
      NODES.PointFlags[k] |= PF_LINKED;
      // A handle is replaced only on a side whose neighbour also takes part. If either side keeps
      // its old handle the two need not be collinear, so the link flag is dropped again.
      if (all || selected(prev, 0x03))
        NODES.Control1[k] = c1;
      else
        NODES.PointFlags[k] &= static_cast<uint8_t>(~PF_LINKED);
      if (all || selected(next, 0x03))
        NODES.Control2[k] = c2;
      else
        NODES.PointFlags[k] &= static_cast<uint8_t>(~PF_LINKED);
      if (closed && j == 1) {
        const int last = NODEREF(c, count);
        NODES.Control1[last] = NODES.Control1[k];
        NODES.Control2[last] = NODES.Control2[k];
      }
    }
  }
  NODES.IsCubic = 1;
  return true;
}

bool TUP_STRAIGHTEN(uint32_t, int16_t viewmode, bool all) {
  for (int c = 1; c <= NODES.NumContours; ++c) {
    if (viewmode == 2) {
      for (int j = 1; j <= NODES.ContourCount[c]; ++j) {
        const int k = NODEREF(c, j);
        // In this mode a curve is held as one control point in QControl, and straightening turns
        // that control position into a real on-curve point.
        if (!((all || selected(k, 0x02)) && (NODES.PointFlags[k] & PF_CURVE))) continue;
        const TPOINT m = NODES.QControl[k];
        if (NODES.PointFlags[k] & PF_ONCURVE) {
          NODES.PointFlags[k] &= static_cast<uint8_t>(~PF_CURVE);
          int cc = c, jj = j;
          bool inserted = false;
          ADDNEWONPOINTINSIDE(cc, jj, inserted, zelk::clamp16(m.x), zelk::clamp16(m.y));
          // Continues from the position the insertion reports; the loop bound is read again each
          // time because the contour may have grown.
          j = jj;
        } else {
          NODES.Points[k] = m;
          NODES.PointFlags[k] = static_cast<uint8_t>((NODES.PointFlags[k] | PF_ONCURVE) & ~PF_CURVE);
        }
      }
      ADDCONTROL(c);
      continue;
    }
    for (int j = 1; j <= NODES.ContourCount[c]; ++j) {
      const int k = NODEREF(c, j);
      if (!(all || selected(k, 0x01))) continue;
      const int prev = PREVREFB(NODES, c, j), next = NEXTREFB(NODES, c, j);
      // Handles are offsets from their node, so zeroing the two that face each other makes the
      // segment straight. The curve flag is cleared on the node that starts the segment: prev
      // here, k in the branch below.
      if (all || selected(prev, 0x01)) {
        NODES.Control2[prev] = {};
        NODES.Control1[k] = {};
        NODES.PointFlags[prev] = static_cast<uint8_t>((NODES.PointFlags[prev] | PF_ONCURVE) & ~PF_CURVE);
        NODES.PointFlags[k] |= PF_ONCURVE;
      }
      if (all || selected(next, 0x01)) {
        NODES.Control2[k] = {};
        NODES.Control1[next] = {};
        ADJUSTCONTROL2(c, j);
        NODES.PointFlags[k] = static_cast<uint8_t>((NODES.PointFlags[k] | PF_ONCURVE) & ~PF_CURVE);
      }
    }
  }
  return true;
}

bool TUP_CONNECT(uint32_t, int16_t, int16_t d) {
  for (int i = 1; i <= NODES.NumContours; ++i) {
    if (CONTOURCLOSED(i)) continue;
    const int last = NODEREF(i, NODES.ContourCount[i]);
    if (selected(last, 0x01)) CHECKCONNECT(i, NODES.Points[last], static_cast<uint16_t>(d < 0 ? 0 : d));
  }
  return true;
}

bool TUP_REMOVEOVERLAP(uint32_t, int16_t, uint16_t& contour, uint16_t& point) {
  const SELECTARRAY sel = GETSELECTEDARRAY();
  // The selection comes as contour and point pairs; a non-zero fifth entry means a third node,
  // which is refused below. With nothing selected the caller's contour and point are used, and c2
  // = 0 stands for the single-node case.
  int c1 = sel[1], p1 = sel[2], c2 = sel[3], p2 = sel[4];
  if (c1 == 0) {
    c1 = contour;
    p1 = point;
  }
  if (sel[5] != 0 || c1 == 0 || c1 == c2 || !validContour(NODES, c1) || (c2 != 0 && !validContour(NODES, c2))) {
    WINDOWS2::MESSAGEBOX("Select either one node on a single contour\n\ror two nodes on different contours.", "Error",
                         48);
    return false;
  }
  if (!CONTOURCLOSED(c1) || (c2 != 0 && !CONTOURCLOSED(c2))) {
    WINDOWS2::MESSAGEBOX("Can only remove overlap from closed contours.", "Error", 48);
    return false;
  }
  auto backup = newNodes();
  *backup = NODES;
  try {
    const int32_t merged = BMERGEONPOINT(NODES, c1, p1, c2, p2);
    if (merged == 1) {
      ADDALLCONTROLS();
      contour = 0;
      point = 0;
      return true;
    }
    if (merged == MERGE_FAILED) {
      NODES = *backup;
      WINDOWS2::MESSAGEBOX("The overlaps of these contours could not be removed. The outline is unchanged.", "Error",
                           48);
      return false;
    }
  } catch (const std::exception& e) {
    NODES = *backup;
    WINDOWS2::MESSAGEBOX(e.what(), "Error", 48);
    return false;
  } catch (...) {
    NODES = *backup;
    WINDOWS2::MESSAGEBOX("", "Error", 48);
    return false;
  }
  // Any other merge result restores the outline without a message.
  NODES = *backup;
  return false;
}

bool TUP_ADDEXTREMA(uint16_t selectedPoints) {
  // Only zero or non-zero matters here: 0 takes the segments of the whole outline.
  NUMSEGMENTS = selectedPoints != 0 ? POPULATESELECTEDSEGMENTS() : POPULATEALLSEGMENTS();
  ZEROFLAGS(NODES);
  EXTRMA::ADDEXTREMATOSEGMENTS(NODES);
  ADDALLCONTROLS();
  SETLINKFLAGS(NODES);
  return true;
}

}  // namespace TOUCHUP
