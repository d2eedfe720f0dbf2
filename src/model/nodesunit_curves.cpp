// Quadratic controls and their derived cubic handles, curve conversion and node smoothness.
#include "model/nodesunit_curves.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"
#include "model/pascal.h"
#include "model/quickround.h"

namespace NODESUNIT {

namespace {

// a + (b - a) div 2 per coordinate, with the coordinates taken as 16-bit values. An implied node
// lies there with a the control before it and b its own, as the glyph codec and MAKEQUAD place it:
// one rule, so that re-deriving a contour never moves a node the edit left alone, and a node whose
// two controls move by (dx, dy) moves by exactly (dx, dy).
TPOINT midway(const TPOINT& a, const TPOINT& b) {
  const int32_t ax = zelk::wrap16(a.x), ay = zelk::wrap16(a.y);
  const int32_t bx = zelk::wrap16(b.x), by = zelk::wrap16(b.y);
  return {ax + (bx - ax) / 2, ay + (by - ay) / 2};
}

int32_t twoThirds(int32_t v) { return static_cast<int32_t>(zelk::qround(v * 2.0 / 3.0)); }
int32_t threeHalves(int32_t v) { return static_cast<int32_t>(zelk::qround(3.0 * v * 0.5)); }

}  // namespace

// ---- handles of quadratic outlines -------------------------------------------------------------

void ADDCONTROLN(TNODES& r, int c) {
  if (r.IsCubic || !validContour(r, c) || r.ContourCount[c] == 0) return;
  const int n = r.ContourCount[c];
  const int s = r.ContourStart[c];
  const int last = s + n - 1;
  for (int i = s; i <= last; ++i) {
    r.Control1[i] = {};
    r.Control2[i] = {};
  }
  if (!(r.PointFlags[s] & PF_ONCURVE)) {
    r.QControl[last] = r.QControl[s];
    if (!(r.PointFlags[last] & PF_ONCURVE) && n > 1) {
      const TPOINT m = midway(r.QControl[last - 1], r.QControl[s]);
      r.Points[s] = m;
      r.Points[last] = m;
    }
  }
  for (int i = s + 1; i <= last; ++i)
    if (!(r.PointFlags[i] & PF_ONCURVE)) r.Points[i] = midway(r.QControl[i - 1], r.QControl[i]);
  // Segments run from every point but the closing one; a control on the last point would
  // belong to no segment of this contour.
  for (int i = s; i < last; ++i) {
    if (!(r.PointFlags[i] & PF_CURVE)) continue;
    r.Control2[i] = r.QControl[i];
    r.Control1[i + 1] = r.QControl[i];
    CALCNODE2(r, i);
    CALCNODE1(r, i + 1);
  }
  if (n > 1 && r.Points[s] == r.Points[last] && (r.PointFlags[last - 1] & PF_CURVE)) {
    r.Control1[s] = r.QControl[last - 1];
    CALCNODE1(r, s);
  }
  for (int i = s; i <= last; ++i) {
    r.Control1[i] = {twoThirds(r.Control1[i].x), twoThirds(r.Control1[i].y)};
    r.Control2[i] = {twoThirds(r.Control2[i].x), twoThirds(r.Control2[i].y)};
  }
}

void ADDCONTROL(int c) { ADDCONTROLN(NODES, c); }

void ADDALLCONTROLSN(TNODES& r) {
  if (r.IsCubic) return;
  for (int c = 1; c <= r.NumContours; ++c) ADDCONTROLN(r, c);
}

void ADDALLCONTROLS() { ADDALLCONTROLSN(NODES); }

void ADJUSTCONTROL2(int c, int k) {
  TNODES& r = NODES;
  if (r.IsCubic || !validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  r.QControl[i] = {zelk::wrap16(static_cast<int64_t>(r.Points[i].x) + threeHalves(r.Control2[i].x)),
                   zelk::wrap16(static_cast<int64_t>(r.Points[i].y) + threeHalves(r.Control2[i].y))};
  if (!CONTOURCLOSED(c) && k == r.ContourCount[c] && (r.PointFlags[i] & PF_ONCURVE))
    r.PointFlags[i] &= static_cast<uint8_t>(~PF_CURVE);
}

void ADJUSTCONTROL1(int c, int k) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  const bool endsMeet = r.Points[first] == r.Points[last];
  if (r.IsCubic) {
    if (k == 1 && endsMeet) r.Control1[last] = r.Control1[first];
    return;
  }
  int target;
  if (k > 1) {
    target = i - 1;
  } else if (endsMeet && r.ContourCount[c] > 1) {
    target = last - 1;
  } else {
    return;
  }
  r.QControl[target] = {zelk::wrap16(static_cast<int64_t>(r.Points[i].x) + threeHalves(r.Control1[i].x)),
                        zelk::wrap16(static_cast<int64_t>(r.Points[i].y) + threeHalves(r.Control1[i].y))};
}

void CARRYCONTROLS(int c, int k, int32_t dx, int32_t dy) {
  TNODES& r = NODES;
  if (r.IsCubic || !validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  // the segment that ends at the node, as ADJUSTCONTROL1 finds it (the node has moved already)
  int in = 0;
  if (k > 1) in = i - 1;
  else if (r.Points[first] == r.Points[last] && r.ContourCount[c] > 1) in = last - 1;
  const TPOINT before = in ? r.QControl[in] : TPOINT{}, own = r.QControl[i];
  ADJUSTCONTROL1(c, k);
  ADJUSTCONTROL2(c, k);
  auto carried = [dx, dy](const TPOINT& p) { return TPOINT{zelk::wrap16(int64_t{p.x} + dx), zelk::wrap16(int64_t{p.y} + dy)}; };
  if (in && (r.PointFlags[in] & PF_CURVE)) r.QControl[in] = carried(before);
  if (r.PointFlags[i] & PF_CURVE) r.QControl[i] = carried(own);
}

void ADJUSTCURVE(int, int) {}

// ---- cubic to quadratic ------------------------------------------------------------------------

uint16_t MAKEQUAD(int c, int k) {
  TNODES& r = NODES;
  if (r.IsCubic || !validContour(r, c) || k <= 1 || k != r.ContourCount[c]) return 0;
  const int i = NODEREF(c, k - 1);
  if (r.Control2[i] == TPOINT{} && r.Control1[i + 1] == TPOINT{}) return 0;
  const NBEZIER::BPOINT b{r.Points[i],
                          TPOINT{r.Points[i].x + r.Control2[i].x, r.Points[i].y + r.Control2[i].y},
                          TPOINT{r.Points[i + 1].x + r.Control1[i + 1].x, r.Points[i + 1].y + r.Control1[i + 1].y},
                          r.Points[i + 1]};
  const TPOINT remembered = r.Control2[i + 1];
  // CUBICTOQUAD fills raw[1..rawCount]; nothing else of it is read (kept from call to call:
  // clearing it each time costs more than the conversion of a short segment)
  thread_local NBEZIER::PARRAY raw;
  const int rawCount = NBEZIER::CUBICTOQUAD(b, raw);
  // drop a control that coincides with an end point: raw[lo..hi] are kept
  int lo, hi;
  NBEZIER::KEPTPOINTS(raw, rawCount, lo, hi);
  const int count = hi - lo + 1;
  // list[1..count] = raw[lo..hi]
  const TPOINT* const list = raw.data() + (lo - 1);
  if (count < 2) return 0;
  const int extra = std::max(count - 3, 0);
  // room for the new slots, checked before anything changes
  if (r.NumPoints + extra > MAXPOINTS || i + count - 3 > 15984) return 0;
  if (count == 2) {  // no control left: a straight segment
    r.Points[i] = list[1];
    r.PointFlags[i] = static_cast<uint8_t>((r.PointFlags[i] | PF_ONCURVE) & ~PF_CURVE);
    r.Points[i + 1] = list[2];
    r.PointFlags[i + 1] = PF_ONCURVE;
    r.Control2[i + 1] = remembered;
    return 1;
  }
  r.Points[i] = list[1];
  for (int j = 0; j < extra; ++j) ADDPOINT(c, 0, 0, 0, 0, 0, 0);
  r.PointFlags[i] = PF_ONCURVE | PF_CURVE;
  for (int n = 1; n <= count - 2; ++n) {
    const int s = i + n - 1;
    r.QControl[s] = list[n + 1];
    r.PointFlags[s] = PF_ONCURVE | PF_CURVE;
    if (n >= 2) {
      r.Points[s] = midway(list[n], list[n + 1]);
      r.PointFlags[s] = PF_CURVE;  // an implied node
    }
  }
  const int e = i + count - 2;
  r.Points[e] = list[count];
  r.PointFlags[e] = PF_ONCURVE;
  r.Control2[e] = remembered;
  return static_cast<uint16_t>(count - 1);
}

namespace {

// The cubic contours PSTOTT converts, taken out of the record: each contour's point count, then
// the positions and both controls of its points one contour after another. Kept from call to
// call with their room (a whole-font command converts every glyph).
struct TCUBICCONTOURS {
  std::vector<uint16_t> counts;
  std::vector<TPOINT> points, control1, control2;
};

void takeContours(const TNODES& r, TCUBICCONTOURS& out) {
  out.counts.clear();
  out.points.clear();
  out.control1.clear();
  out.control2.clear();
  const int contours = std::min<int>(r.NumContours, MAXCONTOURS + 1);
  for (int c = 1; c <= contours; ++c) {
    const int s = r.ContourStart[c];
    // a contour reaching beyond the record keeps the slots it has
    const int n = std::max(0, std::min<int>(r.ContourCount[c], MAXPOINTS + 1 - s));
    out.counts.push_back(static_cast<uint16_t>(n));
    out.points.insert(out.points.end(), r.Points.begin() + s, r.Points.begin() + s + n);
    out.control1.insert(out.control1.end(), r.Control1.begin() + s, r.Control1.begin() + s + n);
    out.control2.insert(out.control2.end(), r.Control2.begin() + s, r.Control2.begin() + s + n);
  }
}

// Clears r as CLEARNODES (tidy) or ZERONODES does, but for its components and colour layers,
// which stay as they are.
void clearOutline(TNODES& r, bool tidy) {
  static_assert(offsetof(TNODES, ContourCount) < offsetof(TNODES, Points) &&
                offsetof(TNODES, ComponentFlags) < offsetof(TNODES, OriginX) &&
                offsetof(TNODES, IsCubic) < offsetof(TNODES, ColourLayers));
  slotops::clear(r, 0, tidy ? USEDSLOTS(r) : MAXPOINTS + 1);
  auto* bytes = reinterpret_cast<unsigned char*>(&r);
  std::memset(bytes, 0, offsetof(TNODES, Points));
  r.ContourTag.fill(0);
  // the component flags and every field up to the colour layers
  std::memset(bytes + offsetof(TNODES, ComponentFlags), 0,
              offsetof(TNODES, ColourLayers) - offsetof(TNODES, ComponentFlags));
}

}  // namespace

bool PSTOTT(TNODES& r, bool tidy) {
  // the cubic outline, out of the record before it is cleared
  thread_local TCUBICCONTOURS src;
  takeContours(r, src);
  const int16_t origin = r.OriginX, advance = r.AdvanceX;
  const uint16_t components = r.NumComponents;
  // components and colour layers do not depend on the outline kind: they stay
  clearOutline(r, tidy);
  r.OriginX = origin;
  r.AdvanceX = advance;
  r.Changed = 1;
  r.NumComponents = components;
  auto w = [](int32_t v) { return static_cast<int16_t>(v); };
  size_t at = 0;  // the first point of the contour in src
  for (const uint16_t count : src.counts) {
    const size_t s = at;
    at += count;
    if (count == 0) continue;
    const TPOINT* p = src.points.data() + s;
    const TPOINT* c1 = src.control1.data() + s;
    const TPOINT* c2 = src.control2.data() + s;
    if (!ADDPOINT(r.NumContours + 1, w(p[0].x), w(p[0].y), w(c1[0].x), w(c1[0].y), w(c2[0].x), w(c2[0].y))) break;
    const int nc = r.NumContours;
    for (int k = 1; k < count; ++k) {
      if (!ADDPOINT(nc, w(p[k].x), w(p[k].y), w(c1[k].x), w(c1[k].y), w(c2[k].x), w(c2[k].y))) break;
      MAKEQUAD(nc, r.ContourCount[nc]);
    }
    // Nothing follows the contour's last node (the closing copy of its first, or the end of an
    // open contour): it carries no quadratic control. ADDPOINT marks it as curved when its
    // cubic handle goes on, and a straight last segment leaves that mark in place.
    const int last = r.ContourStart[nc] + r.ContourCount[nc] - 1;
    r.PointFlags[last] &= static_cast<uint8_t>(~PF_CURVE);
  }
  r.IsCubic = 0;
  return true;
}

// ---- flags ----------------------------------------------------------------------------------

bool SETPSFLAGS(TNODES& r) {
  for (int i = 1; i <= MAXPOINTS; ++i) r.PointFlags[i] = 0;
  for (int c = 1; c <= r.NumContours; ++c)
    for (int i = firstSlot(r, c); i < lastSlot(r, c); ++i)
      if (-r.Control2[i].x != r.Control1[i].x || -r.Control2[i].y != r.Control1[i].y)
        r.PointFlags[i] = PF_ONCURVE;
  return true;
}

void MAKESMOOTHAV(TPOINT& c1, TPOINT& c2) {
  const int32_t x1 = zelk::wrap16(c1.x), y1 = zelk::wrap16(c1.y);
  const int32_t x2 = zelk::wrap16(c2.x), y2 = zelk::wrap16(c2.y);
  if ((x2 - x1) / 2 == 0 && (y2 - y1) / 2 == 0) return;
  const long double e = std::sqrt(static_cast<long double>(x1) * x1 + static_cast<long double>(y1) * y1);
  const long double f = std::sqrt(static_cast<long double>(x2) * x2 + static_cast<long double>(y2) * y2);
  if (e <= f) {
    if (f == 0) return;
    c1 = {static_cast<int32_t>(-zelk::pround(x2 * e / f)), static_cast<int32_t>(-zelk::pround(y2 * e / f))};
  } else {
    c2 = {static_cast<int32_t>(zelk::pround(-x1 * f / e)), static_cast<int32_t>(zelk::pround(-y1 * f / e))};
  }
}

namespace {

bool inInt16(int32_t v) { return v >= -32768 && v <= 32767; }

// Whether MAKESMOOTHAV leaves the handles a and b as they are. A missing handle on either side
// always stays, and handles too far from opposite for the rounding to bring one onto the other
// cannot (with c1 = -e/f c2 rounded, or c2 = -f/e c1 rounded, the cross product of the two stays
// within half the larger of |x| + |y|); only the rest takes the square roots.
bool smoothAlready(const TPOINT& a, const TPOINT& b) {
  if (inInt16(a.x) && inInt16(a.y) && inInt16(b.x) && inInt16(b.y)) {
    if ((a.x == 0 && a.y == 0) || (b.x == 0 && b.y == 0)) return true;
    const int64_t cross = int64_t(a.x) * b.y - int64_t(a.y) * b.x;
    const int64_t reach = int64_t(std::abs(a.x)) + std::abs(a.y) + std::abs(b.x) + std::abs(b.y) + 2;
    if (2 * std::abs(cross) > reach && ((b.x - a.x) / 2 != 0 || (b.y - a.y) / 2 != 0)) return false;
  }
  TPOINT a2 = a, b2 = b;
  MAKESMOOTHAV(a2, b2);
  return a2 == a && b2 == b;
}

}  // namespace

bool SETLINKFLAGS(TNODES& r) {
  for (int c = 1; c <= r.NumContours; ++c) {
    for (int i = firstSlot(r, c); i < lastSlot(r, c); ++i) {
      const TPOINT a = r.Control1[i], b = r.Control2[i];
      // a quadratic outline's on-curve points are never linked
      const bool linked =
          !(!r.IsCubic && (r.PointFlags[i] & PF_ONCURVE)) &&
          ((a.y == 0 && b.y == 0 && a.x != 0 && b.x != 0) || (a.x == 0 && b.x == 0 && a.y != 0 && b.y != 0) ||
           smoothAlready(a, b));
      if (linked)
        r.PointFlags[i] |= PF_LINKED;
      else
        r.PointFlags[i] &= static_cast<uint8_t>(~PF_LINKED);
    }
  }
  return true;
}

// ---- hit test and collinearity ----------------------------------------------------------------

bool CHECKCURVES(int32_t& x, int32_t& y, long double mag, int16_t, int& c, int& k, bool& half,
                 NBEZIER::CNOUT& cn) {
  const TNODES& r = NODES;
  if (!(mag > 0)) return false;
  const int32_t tol = static_cast<int32_t>(zelk::pround(3.0L / mag));
  const int32_t reach = tol / 2 + 1;
  const TRECT hit{x - reach, y - reach, x + reach, y + reach};
  auto inBox = [](const TRECT& b, const TPOINT& p) {
    return p.x >= b.Left && p.x <= b.Right && p.y >= b.Top && p.y <= b.Bottom;
  };
  for (int cc = 1; cc <= r.NumContours; ++cc) {
    for (int j = 1; j <= r.ContourCount[cc] - 1; ++j) {
      const int i = NODEREFB(r, cc, j);
      const TPOINT p0 = r.Points[i], p3 = r.Points[i + 1];
      TPOINT h1, h2;
      if (r.IsCubic) {
        h1 = {p0.x + r.Control2[i].x, p0.y + r.Control2[i].y};
        h2 = {p3.x + r.Control1[i + 1].x, p3.y + r.Control1[i + 1].y};
      } else if (r.PointFlags[i] & PF_CURVE) {
        h1 = h2 = r.QControl[i];
      } else {
        h1 = h2 = p3;
      }
      TRECT box{std::min({p0.x, p3.x, h1.x, h2.x}) - tol, std::min({p0.y, p3.y, h1.y, h2.y}) - tol,
                std::max({p0.x, p3.x, h1.x, h2.x}) + tol, std::max({p0.y, p3.y, h1.y, h2.y}) + tol};
      if (!inBox(box, TPOINT{x, y})) continue;
      const int64_t n = zelk::pround(mag * NBEZIER::MAXLEN(p0, h1, h2, p3));
      for (int64_t s = 1; s <= n; ++s) {
        const double t = static_cast<double>(s) / static_cast<double>(n);
        NBEZIER::CNOUT split;
        const TPOINT q = r.IsCubic ? NBEZIER::CUBICBEZIER2(p0, h1, h2, p3, t, split)
                                   : NBEZIER::QUADBEZIER2(p0, h1, p3, t, split);
        if (inBox(hit, q)) {
          c = cc;
          k = j;
          half = r.IsCubic ? true : t <= 0.5;
          x = q.x;
          y = q.y;
          cn = split;
          return true;
        }
      }
    }
  }
  return false;
}

bool ISCOLINEAR(const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, double& dist, double tol) {
  dist = 0;
  if (p1 == p2 || p2 == p3 || p1 == p3) return false;
  const bool majorX = std::abs(static_cast<double>(p3.x) - p1.x) > std::abs(static_cast<double>(p3.y) - p1.y);
  double a2 = majorX ? p2.x - p1.x : p2.y - p1.y;  // along the major axis
  double a3 = majorX ? p3.x - p1.x : p3.y - p1.y;
  double b2 = majorX ? p2.y - p1.y : p2.x - p1.x;  // along the minor axis
  double b3 = majorX ? p3.y - p1.y : p3.x - p1.x;
  if (a3 < 0) { a3 = -a3; a2 = -a2; }
  if (b3 < 0) { b3 = -b3; b2 = -b2; }
  if (a3 == 0 || a2 < 0 || a2 > a3) return false;
  dist = std::abs(b3 * (a2 / a3) - b2);
  const double d12 = std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
  const double d23 = std::hypot(static_cast<double>(p3.x) - p2.x, static_cast<double>(p3.y) - p2.y);
  return dist <= std::min(d12, d23) / 100.0 * tol;
}

}  // namespace NODESUNIT
