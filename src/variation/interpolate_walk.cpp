// The variation point order of outlines.
#include "variation/interpolate_walk.h"

#include <algorithm>

#include "model/nodesunit_core.h"

namespace INTERPOLATE {

namespace {

using NODESUNIT::PF_CURVE;
using NODESUNIT::PF_ONCURVE;

// The contour's nodes s..s+n-1 when they lie inside the record.
bool contourRange(const TNODES& r, int c, int& s, int& n) {
  // ContourStart and ContourCount are indexed from 1, like the nodes. An empty contour, or one
  // running past MAXPOINTS, is refused so that callers never index outside the node arrays.
  s = r.ContourStart[c];
  n = r.ContourCount[c];
  return n > 0 && s >= 1 && s + n - 1 <= NODESUNIT::MAXPOINTS;
}

}  // namespace

std::vector<TVARITEM> VARITEMS(const TNODES& r) {
  std::vector<TVARITEM> items;
  if (r.NumComponents != 0) return items;
  const int contours = std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS);
  items.reserve(r.NumPoints + 8);
  for (int c = 1; c <= contours; ++c) {
    int s = 0, n = 0;
    if (!contourRange(r, c, s, n)) continue;
    // a contour stored from the off-curve point after its first node has that node's point last
    const bool fromControl = NODESUNIT::STOREDFROMCONTROL(r, c);
    // The loop stops before the closing entry. With s = 1 and n = 4, where node 1 is on-curve with
    // a control, node 2 is on-curve without one and node 3 is implied, the items are position 1,
    // control 1, position 2, control 3.
    for (int i = s; i < s + n - 1; ++i) {
      if ((r.PointFlags[i] & PF_ONCURVE) && !(fromControl && i == s)) items.push_back({uint16_t(i), false, uint16_t(c)});
      if (r.PointFlags[i] & PF_CURVE) items.push_back({uint16_t(i), true, uint16_t(c)});
    }
    const int last = s + n - 1;
    if (fromControl)
      items.push_back({uint16_t(s), false, uint16_t(c)});
    else if (n > 1 && !(r.PointFlags[s] & PF_ONCURVE) && (r.PointFlags[last] & PF_ONCURVE))
      items.push_back({uint16_t(last), false, uint16_t(c)});
  }
  return items;
}

void CLOSECONTOURS(TNODES& r) {
  const int contours = std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS);
  for (int c = 1; c <= contours; ++c) {
    int s = 0, n = 0;
    if (!contourRange(r, c, s, n) || n < 2) continue;
    const int last = s + n - 1;
    if (r.PointFlags[s] & PF_ONCURVE) {
      r.Points[last] = r.Points[s];
      r.QControl[last] = r.QControl[s];
      r.PointFlags[last] = r.PointFlags[s];
    } else {
      // The flags stay as they are here: VARITEMS tells this kind of contour by its implied first
      // node and real closing entry, and copying the first node's flags over would lose that
      // entry's position.
      r.Points[s] = r.Points[last];
      r.QControl[last] = r.QControl[s];
    }
  }
}

uint16_t COUNT_VAR_POINTS(const TNODES& r) {
  if (r.NumComponents != 0) return r.NumComponents;
  return uint16_t(std::min<size_t>(VARITEMS(r).size(), 0xFFFF));
}

uint16_t GET_VAR_POINT_NUM(const TNODES& r, uint16_t node, bool onNode) {
  const auto items = VARITEMS(r);
  // An implied on-curve node has no position item, so asking for its position gives 0 although its
  // control has a number.
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].node == node && items[k].control == !onNode) return uint16_t(k + 1);
  return 0;
}

uint16_t GET_VAR_CONTOUR_NUM(const TNODES& r, uint16_t contour) {
  const auto items = VARITEMS(r);
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].contour == contour) return uint16_t(k + 1);
  return 0;
}

// At most n - 1 steps are taken, so slot itself is never tested. With slots 3..6 and slot 3 the
// order is 6, 5, 4. The flags are indexed by slot, so marked must reach at least to last.
uint16_t GETPREVIOUSREF(uint16_t slot, uint16_t first, uint16_t last, const std::vector<bool>& marked) {
  const int n = last - first + 1;
  int k = slot;
  for (int step = 0; step < n - 1; ++step) {
    k = k == first ? last : k - 1;
    if (!marked[k]) return uint16_t(k);
  }
  return slot;
}

uint16_t GETNEXTREF(uint16_t slot, uint16_t first, uint16_t last, const std::vector<bool>& marked) {
  const int n = last - first + 1;
  int k = slot;
  for (int step = 0; step < n - 1; ++step) {
    k = k == last ? first : k + 1;
    if (!marked[k]) return uint16_t(k);
  }
  return slot;
}

}  // namespace INTERPOLATE
