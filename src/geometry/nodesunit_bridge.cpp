#include "geometry/nodesunit_bridge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

#include "geometry/edges_along.h"
#include "geometry/fillarea.h"
#include "geometry/j_boolean.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"

namespace NODESUNIT {

using namespace J_POLYBEZIER;
using J_POINT::JPoint;

namespace {

// v rounded to a whole number, halves to even, as std::nearbyint rounds it in the default
// rounding (whole numbers from 2^52 up have no other doubles between them; below, adding 2^52
// leaves no fraction, so the addition rounds): without a call into the maths library, as every
// point of every merged contour is rounded.
double nearestWhole(double v) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  if (!(std::fabs(v) < kWhole)) return v;
  return v >= 0 ? (v + kWhole) - kWhole : -((-v + kWhole) - kWhole);
}

// Round a coordinate to a whole font unit (halves to even), kept inside the 32-bit range.
int32_t roundCoord(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = nearestWhole(v);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(r);
}

TPOINT roundPoint(const JPoint& p) { return TPOINT{roundCoord(p.X), roundCoord(p.Y)}; }

// Removes contour c from any record (the working outline through its own routine).
void removeContour(TNODES& r, int c) {
  if (&r == &NODES) {
    DELETECONTOUR(c);
    return;
  }
  if (!validContour(r, c)) return;
  const int count = r.ContourCount[c];
  const int after = r.ContourStart[c] + count;
  slotops::move(r, after, r.ContourStart[c], nextFreeSlot(r) - after);
  for (int j = c; j < r.NumContours; ++j) {
    r.ContourCount[j] = r.ContourCount[j + 1];
    r.ContourStart[j] = static_cast<uint16_t>(r.ContourStart[j + 1] - count);
    r.ContourTag[j] = r.ContourTag[j + 1];
  }
  --r.NumContours;
  r.NumPoints = static_cast<uint16_t>(r.NumPoints - count);
}

bool fits(const TNODES& r, int64_t morePoints, int64_t moreContours) {
  return nextFreeSlot(r) - 1 + morePoints <= MAXPOINTS && r.NumContours + moreContours <= MAXCONTOURS;
}

bool finiteContour(const Jpolybezier& c) {
  for (int32_t i = 0; i < c.Count; ++i)
    for (const JPoint* p : {&c.Curves[i].P0, &c.Curves[i].P1, &c.Curves[i].P2, &c.Curves[i].P3})
      if (!std::isfinite(p->X) || !std::isfinite(p->Y) || std::fabs(p->X) > 1e9 || std::fabs(p->Y) > 1e9)
        return false;
  return true;
}

// A result the outline can take: finite, and not empty when the input had an area to keep.
bool usableResult(const ArrayOfPolyBezier& input, const ArrayOfPolyBezier& result) {
  bool any = false;
  for (const Jpolybezier& c : result) {
    if (c.Count <= 0) continue;
    if (!finiteContour(c)) return false;
    any = true;
  }
  if (any) return true;
  for (Jpolybezier c : input) {
    JPOLYBEZIER_CHECKDIRECTION(c);
    if (c.Count > 0 && c.Direction != 0 && !JPOLYBEZIER_ISFLAT(c)) return false;
  }
  return true;
}

JPoint roundedAt(const JPoint& p) { return JPoint{double(roundCoord(p.X)), double(roundCoord(p.Y))}; }

bool samePoint(const JPoint& a, const JPoint& b) { return a.X == b.X && a.Y == b.Y; }

// A straight segment that turns straight back along the one before it (A -> B -> C with C on
// the way back to A).
bool turnsBack(const Jbezier& a, const Jbezier& b) {
  if (a.Degree != 1 || b.Degree != 1) return false;
  const double ux = a.P3.X - a.P0.X, uy = a.P3.Y - a.P0.Y;
  const double vx = b.P3.X - b.P0.X, vy = b.P3.Y - b.P0.Y;
  return ux * vy - uy * vx == 0 && ux * vx + uy * vy < 0;
}

// A curve whose controls lie on the straight segment between its ends.
bool flat(const Jbezier& b) {
  if (samePoint(b.P0, b.P3)) return false;
  auto onChord = [&](const JPoint& c) {
    const double cross = (b.P3.X - b.P0.X) * (c.Y - b.P0.Y) - (b.P3.Y - b.P0.Y) * (c.X - b.P0.X);
    return cross == 0 && c.X >= std::min(b.P0.X, b.P3.X) && c.X <= std::max(b.P0.X, b.P3.X) &&
           c.Y >= std::min(b.P0.Y, b.P3.Y) && c.Y <= std::max(b.P0.Y, b.P3.Y);
  };
  return onChord(b.P1) && (b.Degree < 3 || onChord(b.P2));
}

// Rounds the merged contours to whole units, as they are written back, and takes out what the
// rounding leaves degenerate: segments shrunk to a point and spikes where a straight segment
// runs straight back along the one before it. A contour left without area is dropped.
void tidyRounded(ArrayOfPolyBezier& contours) {
  for (Jpolybezier& c : contours) {
    if (c.Count <= 0) continue;
    std::vector<Jbezier> kept;
    kept.reserve(static_cast<size_t>(c.Count));
    for (int32_t i = 0; i < c.Count; ++i) {
      Jbezier& b = kept.emplace_back(c.Curves[i]);
      b.P0 = roundedAt(b.P0);
      b.P3 = roundedAt(b.P3);
      if (b.Degree == 1) {
        b.P1 = b.P0;
        b.P2 = b.P3;
      } else {
        b.P1 = roundedAt(b.P1);
        if (b.Degree == 3) b.P2 = roundedAt(b.P2);
      }
      if (b.Degree > 1 && flat(b)) b = J_BEZIER::JBEZIER_CREATE(b.P0, b.P3);
      const bool dot = samePoint(b.P0, b.P3) && (b.Degree < 2 || samePoint(b.P1, b.P0)) &&
                       (b.Degree < 3 || samePoint(b.P2, b.P0));
      if (dot) kept.pop_back();
    }
    for (bool changed = true; changed && kept.size() >= 2;) {
      changed = false;
      for (size_t k = 0; k < kept.size(); ++k) {
        const size_t m = (k + 1) % kept.size();
        if (!turnsBack(kept[k], kept[m])) continue;
        const JPoint from = kept[k].P0, to = kept[m].P3;
        if (m == 0) {
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
          kept.erase(kept.begin());
          if (!samePoint(from, to)) kept.push_back(J_BEZIER::JBEZIER_CREATE(from, to));
        } else {
          kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(m));
          if (samePoint(from, to))
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
          else
            kept[k] = J_BEZIER::JBEZIER_CREATE(from, to);
        }
        changed = true;
        break;
      }
    }
    if (kept.size() < 2 && (kept.empty() || kept[0].Degree == 1)) {
      c.Count = 0;
      continue;
    }
    c.Count = static_cast<int32_t>(kept.size());
    c.Curves = std::move(kept);
  }
}

// Rounding the merged contours to whole units moves each vertex that a crossing made by up to
// half a unit either way, and with it the edges on both sides: where thin strokes cross at a
// shallow angle, each such vertex adds or takes a long sliver, and a glyph of hairlines can gain
// or lose more than the merge may. Here each vertex that is not on whole units is put on a whole
// point near it, or split into two (one on the way in, one on the way out, turning as the vertex
// turned), whichever brings the area the rounding has moved so far, over all contours with their
// directions, nearest to none. A vertex met more than once is put on one point, the same each
// time. Controls are left to tidyRounded.
double cross(const JPoint& a, const JPoint& b) { return a.X * b.Y - a.Y * b.X; }
JPoint operator-(const JPoint& a, const JPoint& b) { return JPoint{a.X - b.X, a.Y - b.Y}; }

void roundKeepingArea(ArrayOfPolyBezier& contours) {
  auto whole = [](const JPoint& v) { return v.X == std::floor(v.X) && v.Y == std::floor(v.Y); };
  auto less = [](const JPoint& a, const JPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); };
  // the vertices not on whole units, once for each time they are met
  std::vector<JPoint> met;
  for (const Jpolybezier& c : contours)
    for (int32_t i = 0; i < c.Count; ++i)
      if (!whole(c.Curves[static_cast<size_t>(i)].P0)) met.push_back(c.Curves[static_cast<size_t>(i)].P0);
  std::sort(met.begin(), met.end(), less);
  auto once = [&](const JPoint& v) {
    const auto r = std::equal_range(met.begin(), met.end(), v, less);
    return r.second - r.first == 1;
  };
  double moved = 0;                               // twice the signed area the rounding has moved
  std::vector<std::pair<JPoint, JPoint>> placed;  // where each vertex met more than once went
  for (Jpolybezier& c : contours) {
    const int32_t n = c.Count;
    if (n < 2) continue;
    std::vector<Jbezier> curves;
    curves.reserve(static_cast<size_t>(n) + 4);
    for (int32_t i = 0; i < n; ++i) {
      const Jbezier& out = c.Curves[static_cast<size_t>(i)];
      const Jbezier& in = c.Curves[static_cast<size_t>((i - 1 + n) % n)];
      const JPoint v = out.P0;
      if (whole(v)) {
        curves.push_back(out);
        continue;
      }
      // the neighbours on the polygon of ends and controls
      const JPoint& a = in.Degree == 1 ? in.P0 : in.Degree == 2 ? in.P1 : in.P2;
      const JPoint& b = out.Degree == 1 ? out.P3 : out.P1;
      // twice the area moved by going a -> p -> q -> b instead of a -> v -> b
      auto change = [&](const JPoint& p, const JPoint& q) {
        return cross(a, p) + cross(p, q) + cross(q, b) - cross(a, v) - cross(v, b);
      };
      JPoint p = roundedAt(v), q = p;
      const auto again = std::find_if(placed.begin(), placed.end(), [&](const auto& e) { return samePoint(e.first, v); });
      if (again != placed.end()) {
        p = q = again->second;
      } else {
        const double fx = std::floor(v.X), fy = std::floor(v.Y);
        for (const double x : {fx, fx + 1})
          for (const double y : {fy, fy + 1}) {
            const JPoint to{x, y};
            if (std::fabs(moved + change(to, to)) < std::fabs(moved + change(p, q))) p = q = to;
          }
        if (once(v)) {
          const double turn = cross(v - a, b - v);
          // a split does not turn against the vertex, nor run back
          auto dot = [](const JPoint& x, const JPoint& y) { return x.X * y.X + x.Y * y.Y; };
          auto fits = [&](const JPoint& s, const JPoint& t) {
            return cross(s - a, t - s) * turn >= 0 && cross(t - s, b - t) * turn >= 0 && dot(s - a, t - s) >= 0 &&
                   dot(t - s, b - t) >= 0;
          };
          std::vector<JPoint> near;
          for (double x = fx - 1; x <= fx + 2; ++x)
            for (double y = fy - 1; y <= fy + 2; ++y) near.push_back(JPoint{x, y});
          for (const JPoint& s : near)
            for (const JPoint& t : near) {
              if (samePoint(s, t) || !fits(s, t)) continue;
              // only a clear gain is worth the extra vertex
              if (std::fabs(moved + change(s, t)) + 2 < std::fabs(moved + change(p, q))) {
                p = s;
                q = t;
              }
            }
        } else {
          placed.emplace_back(v, p);
        }
      }
      moved += change(p, q);
      if (!curves.empty()) curves.back().P3 = p;
      if (!samePoint(p, q)) curves.push_back(J_BEZIER::JBEZIER_CREATE(p, q));
      Jbezier leaving = out;
      leaving.P0 = q;
      curves.push_back(leaving);
      if (i == 0) c.Curves[static_cast<size_t>(n - 1)].P3 = p;  // the closing curve, copied last
    }
    c.Curves = std::move(curves);
    c.Count = static_cast<int32_t>(c.Curves.size());
  }
}

// What taking contours out of an outline and appending the merged ones can change: the counts,
// the contour table and the point slots in use (with the hints linked to them). Much smaller to
// keep than the whole record.
class OutlineBackup {
 public:
  explicit OutlineBackup(const TNODES& r)
      : numContours_(r.NumContours), numPoints_(r.NumPoints), slotCount_(std::min(nextFreeSlot(r), MAXPOINTS + 1)) {
    const size_t c = std::min<size_t>(numContours_ + 2u, r.ContourStart.size());
    starts_.assign(r.ContourStart.begin(), r.ContourStart.begin() + c);
    counts_.assign(r.ContourCount.begin(), r.ContourCount.begin() + c);
    tags_.assign(r.ContourTag.begin(), r.ContourTag.begin() + c);
    points_.assign(r.Points.begin(), r.Points.begin() + slotCount_);
    q_.assign(r.QControl.begin(), r.QControl.begin() + slotCount_);
    c1_.assign(r.Control1.begin(), r.Control1.begin() + slotCount_);
    c2_.assign(r.Control2.begin(), r.Control2.begin() + slotCount_);
    flags_.assign(r.PointFlags.begin(), r.PointFlags.begin() + slotCount_);
    hints_.assign(r.PointHint.begin(), r.PointHint.begin() + slotCount_);
  }
  void restore(TNODES& r) const {
    r.NumContours = numContours_;
    r.NumPoints = numPoints_;
    std::copy(starts_.begin(), starts_.end(), r.ContourStart.begin());
    std::copy(counts_.begin(), counts_.end(), r.ContourCount.begin());
    std::copy(tags_.begin(), tags_.end(), r.ContourTag.begin());
    std::copy(points_.begin(), points_.end(), r.Points.begin());
    std::copy(q_.begin(), q_.end(), r.QControl.begin());
    std::copy(c1_.begin(), c1_.end(), r.Control1.begin());
    std::copy(c2_.begin(), c2_.end(), r.Control2.begin());
    std::copy(flags_.begin(), flags_.end(), r.PointFlags.begin());
    std::copy(hints_.begin(), hints_.end(), r.PointHint.begin());
  }

 private:
  uint16_t numContours_, numPoints_;
  int slotCount_;
  std::vector<uint16_t> starts_, counts_, tags_;
  std::vector<TPOINT> points_, q_, c1_, c2_;
  std::vector<uint8_t> flags_;
  std::vector<uint16_t> hints_;  // the hint linked to each point (a cubic outline's stems)
};

// The merged contours cover the area the contours handed in filled (non-zero winding), as
// FreeType fills both: within half a percent, and within 16 square units for a small outline
// (rounding the crossings to whole units moves the edges by less than that). areaMoved gives the
// change as a share of that limit (above 1: the merge lost or added ink). An outline FreeType
// cannot take is not judged (0). Larger outlines are compared first by the pixel centres of both
// scaled down to kAreaPixels across; that count misjudges thin strokes by several tenths of a
// percent either way (a stroke a few pixels across gains or loses a pixel on many rows,
// differently where contours overlap), so unless it finds the change well within the limit, the
// two are measured again at full size, and that decides.
constexpr int kAreaPixels = 512;
constexpr int kFullSize = 1 << 30;  // wider than any outline: filled at one pixel per unit

double areaMoved(const ArrayOfPolyBezier& before, const ArrayOfPolyBezier& after) {
  double a = 0, b = 0;
  auto share = [&] { return a < 0 || b < 0 ? 0.0 : std::fabs(b - a) / std::max(0.005 * a, 16.0); };
  FILLAREA::FILLEDAREAS(before, after, kAreaPixels, a, b);
  if (share() <= 0.5) return share();
  FILLAREA::FILLEDAREAS(before, after, kFullSize, a, b);
  return share();
}

bool keepsTheArea(const ArrayOfPolyBezier& before, const ArrayOfPolyBezier& after) {
  return areaMoved(before, after) <= 1;
}

// Curves in a fixed order: by kind, then by their points.
int compareCurves(const Jbezier& a, const Jbezier& b) {
  if (a.Degree != b.Degree) return a.Degree < b.Degree ? -1 : 1;
  const JPoint* pa[4] = {&a.P0, &a.P3, &a.P1, &a.P2};
  const JPoint* pb[4] = {&b.P0, &b.P3, &b.P1, &b.P2};
  const int used = a.Degree == 1 ? 2 : a.Degree == 2 ? 3 : 4;
  for (int k = 0; k < used; ++k) {
    if (pa[k]->X != pb[k]->X) return pa[k]->X < pb[k]->X ? -1 : 1;
    if (pa[k]->Y != pb[k]->Y) return pa[k]->Y < pb[k]->Y ? -1 : 1;
  }
  return 0;
}

int compareContours(const Jpolybezier& a, const Jpolybezier& b) {
  if (a.Count != b.Count) return a.Count < b.Count ? -1 : 1;
  for (int32_t i = 0; i < a.Count; ++i)
    if (const int c = compareCurves(a.Curves[static_cast<size_t>(i)], b.Curves[static_cast<size_t>(i)])) return c;
  return 0;
}

std::vector<const Jpolybezier*> sortedContours(const ArrayOfPolyBezier& list) {
  std::vector<const Jpolybezier*> out;
  for (const Jpolybezier& c : list)
    if (c.Count > 0) out.push_back(&c);
  std::sort(out.begin(), out.end(), [](const Jpolybezier* a, const Jpolybezier* b) { return compareContours(*a, *b) < 0; });
  return out;
}

// The result is the contours handed in, each exactly as it was (nothing crossed, nothing was
// dropped): there is no area to compare. Then `asTaken` receives, for each contour of the result
// in its order (dropped ones left out), the contour handed in that it equals.
bool sameContours(const ArrayOfPolyBezier& taken, const ArrayOfPolyBezier& result,
                  std::vector<const Jpolybezier*>& asTaken) {
  const std::vector<const Jpolybezier*> a = sortedContours(taken), b = sortedContours(result);
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (compareContours(*a[k], *b[k]) != 0) return false;
  std::vector<const Jpolybezier*> partner(result.size(), nullptr);
  for (size_t k = 0; k < b.size(); ++k) partner[static_cast<size_t>(b[k] - result.data())] = a[k];
  asTaken.clear();
  for (const Jpolybezier* p : partner)
    if (p) asTaken.push_back(p);
  return true;
}

// Whether curve b is curve a (read backwards when `reversed`) moved by less than half a unit each
// way: the engine moves every contour but the first by such a small shift to keep the contours
// off each other's edges, and gives back a contour that nothing crossed still shifted. The curves
// handed in lie on whole units, so such a curve is the same curve once rounded. The engine makes
// a line of a curve whose controls lie on its chord; that is the same path, and the same curve.
bool sameCurve(const Jbezier& a, const Jbezier& b, bool reversed) {
  constexpr double kHair = 0.46;
  auto near = [](const JPoint& p, const JPoint& q) {
    return std::fabs(p.X - q.X) <= kHair && std::fabs(p.Y - q.Y) <= kHair;
  };
  const JPoint& b0 = reversed ? b.P3 : b.P0;
  const JPoint& b3 = reversed ? b.P0 : b.P3;
  if (!near(a.P0, b0) || !near(a.P3, b3)) return false;
  if (a.Degree != b.Degree) {
    if (a.Degree != 1 && b.Degree != 1) return false;
    const Jbezier& curve = a.Degree == 1 ? b : a;
    // the controls on the chord, between its ends
    const double dx = curve.P3.X - curve.P0.X, dy = curve.P3.Y - curve.P0.Y, len2 = dx * dx + dy * dy;
    auto onChord = [&](const JPoint& c) {
      if (len2 == 0) return near(c, curve.P0);
      const double t = ((c.X - curve.P0.X) * dx + (c.Y - curve.P0.Y) * dy) / len2;
      const double ct = std::clamp(t, 0.0, 1.0);
      return std::hypot(curve.P0.X + ct * dx - c.X, curve.P0.Y + ct * dy - c.Y) <= kHair;
    };
    return onChord(curve.P1) && (curve.Degree != 3 || onChord(curve.P2));
  }
  if (a.Degree == 1) return true;
  if (a.Degree == 2) return near(a.P1, b.P1);
  return reversed ? near(a.P1, b.P2) && near(a.P2, b.P1) : near(a.P1, b.P1) && near(a.P2, b.P2);
}

// Whether contour b is contour a begun at another node or run the other way.
bool sameLoop(const Jpolybezier& a, const Jpolybezier& b) {
  const int32_t n = a.Count;
  if (n != b.Count || n <= 0) return false;
  auto curve = [](const Jpolybezier& c, int32_t k) -> const Jbezier& {
    return c.Curves[static_cast<size_t>(((k % c.Count) + c.Count) % c.Count)];
  };
  for (int32_t shift = 0; shift < n; ++shift) {
    bool forward = true, backward = true;
    for (int32_t k = 0; k < n && (forward || backward); ++k) {
      forward = forward && sameCurve(curve(a, k), curve(b, k + shift), false);
      backward = backward && sameCurve(curve(a, k), curve(b, shift - k), true);
    }
    if (forward || backward) return true;
  }
  return false;
}

// True when every end point and control of contour c lies on one point, as in a contour of a
// single point (an anchor a hinted glyph may hold): it encloses nothing, and the merge drops it.
bool onePoint(const Jpolybezier& c) {
  if (c.Count <= 0) return true;
  const JPoint a = c.Curves[0].P0;
  for (int32_t i = 0; i < c.Count; ++i)
    for (const JPoint* p : {&c.Curves[i].P0, &c.Curves[i].P1, &c.Curves[i].P2, &c.Curves[i].P3})
      if (p->X != a.X || p->Y != a.Y) return false;
  return true;
}

// Whether the engine gave back the contours handed in and nothing else, each perhaps begun at
// another node or run the other way: the merge found nothing to merge. Contours of a single
// point, which the engine drops, are not asked for: an outline whose other contours neither
// cross nor lie in one another is left as it was, with them (a flat contour, which encloses
// nothing either, is still the merge's to drop).
bool nothingMerged(const ArrayOfPolyBezier& taken, const ArrayOfPolyBezier& result) {
  std::vector<const Jpolybezier*> left;
  for (const Jpolybezier& c : result)
    if (c.Count > 0) left.push_back(&c);
  for (const Jpolybezier& c : taken) {
    if (onePoint(c)) continue;
    auto hit = std::find_if(left.begin(), left.end(), [&](const Jpolybezier* r) { return sameLoop(c, *r); });
    if (hit == left.end()) return false;
    left.erase(hit);
  }
  return left.empty();
}

using Engine = ArrayOfPolyBezier (*)(ArrayOfPolyBezier);

using Box = std::array<double, 4>;

// The box of a contour's end points and controls.
Box controlBox(const Jpolybezier& c) {
  Box r{1e300, 1e300, -1e300, -1e300};
  for (int32_t i = 0; i < c.Count; ++i)
    for (const JPoint* p : {&c.Curves[i].P0, &c.Curves[i].P1, &c.Curves[i].P2, &c.Curves[i].P3}) {
      r[0] = std::min(r[0], p->X);
      r[1] = std::min(r[1], p->Y);
      r[2] = std::max(r[2], p->X);
      r[3] = std::max(r[3], p->Y);
    }
  return r;
}

// Whether two such boxes meet or lie within a unit.
bool boxesMeet(const Box& p, const Box& q) {
  return p[0] <= q[2] + 1 && q[0] <= p[2] + 1 && p[1] <= q[3] + 1 && q[1] <= p[3] + 1;
}

bool boxesMeet(const Jpolybezier& a, const Jpolybezier& b) { return boxesMeet(controlBox(a), controlBox(b)); }

// The crossings the validator finds between contours a and b, or of a with itself when a is b.
size_t crossingsBetween(const Jpolybezier& a, const Jpolybezier& b) {
  if (a.Count <= 0 || b.Count <= 0) return 0;
  if (&a == &b) return JPOLYBEZIER_GETSINGLEINTERSECTIONS(a).size();
  return boxesMeet(a, b) ? JPOLYBEZIER_GETINTERSECTIONS(a, b).size() : 0;
}

// How many of the contours cross themselves (unless `self` is false) or one another, as the
// validator finds them; 0 when the search fails.
int crossingAmong(const std::vector<const Jpolybezier*>& list, bool self) try {
  std::vector<Box> boxes;
  boxes.reserve(list.size());
  for (const Jpolybezier* c : list) boxes.push_back(controlBox(*c));
  auto crossing = [&](size_t a, size_t b) {
    const Jpolybezier &p = *list[a], &q = *list[b];
    if (p.Count <= 0 || q.Count <= 0 || !boxesMeet(boxes[a], boxes[b])) return false;
    return !JPOLYBEZIER_GETINTERSECTIONS(p, q).empty();
  };
  int n = 0;
  for (size_t a = 0; a < list.size(); ++a) {
    bool crossed = self && crossingsBetween(*list[a], *list[a]) > 0;
    for (size_t b = a + 1; b < list.size() && !crossed; ++b) crossed = crossing(a, b);
    n += crossed;
  }
  return n;
} catch (const std::exception&) {
  return 0;
}

// The same for the last `count` contours of rec, read back as they are.
int crossingContours(const TNODES& rec, int count, bool self) try {
  ArrayOfPolyBezier added;
  for (int c = rec.NumContours - count + 1; c <= rec.NumContours; ++c) added.push_back(CONTOURTOJPOLYBEZIER(rec, c));
  std::vector<const Jpolybezier*> list;
  for (const Jpolybezier& c : added) list.push_back(&c);
  return crossingAmong(list, self);
} catch (const std::exception&) {
  return 0;
}

int contourCount(const ArrayOfPolyBezier& list) {
  int n = 0;
  for (const Jpolybezier& c : list) n += c.Count > 0;
  return n;
}

// Crossings of contour a with itself and with every other contour.
int crossingsOf(const ArrayOfPolyBezier& list, size_t a) {
  size_t n = crossingsBetween(list[a], list[a]);
  for (size_t b = 0; b < list.size(); ++b)
    if (b != a) n += crossingsBetween(list[a], list[b]);
  return static_cast<int>(n);
}

// The first crossing left among the contours: the two contours and the curve of each that crosses.
struct Crossing {
  size_t a = 0, b = 0;
  int32_t curveA = -1, curveB = -1;
};

bool firstCrossing(const ArrayOfPolyBezier& list, Crossing& found) {
  for (size_t a = 0; a < list.size(); ++a)
    for (size_t b = a; b < list.size(); ++b) {
      if (list[a].Count <= 0 || list[b].Count <= 0 || (b != a && !boxesMeet(list[a], list[b]))) continue;
      const auto hits =
          b == a ? JPOLYBEZIER_GETSINGLEINTERSECTIONS(list[a]) : JPOLYBEZIER_GETINTERSECTIONS(list[a], list[b]);
      if (hits.empty()) continue;
      found = Crossing{a, b, static_cast<int32_t>(std::trunc(hits[0].TA)),
                       static_cast<int32_t>(std::trunc(hits[0].TB))};
      return true;
    }
  return false;
}

// Moves node v of contour c (the start of curve v, the end of the curve before it) to p.
void moveNode(Jpolybezier& c, int32_t v, const JPoint& p) {
  const int32_t n = c.Count;
  Jbezier& out = c.Curves[static_cast<size_t>(v % n)];
  Jbezier& in = c.Curves[static_cast<size_t>((v - 1 + n) % n)];
  out.P0 = p;
  if (out.Degree == 1) out.P1 = p;
  in.P3 = p;
  if (in.Degree == 1) in.P2 = p;
}

// Rounding to whole units can carry a node across an edge that passed less than a unit from it
// (or leave one across an edge it already crossed by a hair in the source, which the small shifts
// hid from the merge). Such a node is moved by one unit, to the neighbouring whole point that
// leaves the fewest crossings, while that helps; the area is judged afterwards by the caller.
void nudgeAcrossCrossings(ArrayOfPolyBezier& list) {
  constexpr int kMoves = 16;
  for (int round = 0; round < kMoves; ++round) {
    Crossing x;
    if (!firstCrossing(list, x)) return;
    auto count = [&] { return crossingsOf(list, x.a) + (x.b != x.a ? crossingsOf(list, x.b) : 0); };
    int bestCount = count();
    size_t bestContour = 0;
    int32_t bestNode = -1;
    JPoint bestPoint{0, 0};
    for (const auto& [c, curve] : {std::pair{x.a, x.curveA}, std::pair{x.b, x.curveB}}) {
      Jpolybezier& poly = list[c];
      if (curve < 0 || curve >= poly.Count) continue;
      for (int32_t v : {curve, curve + 1}) {
        const JPoint at = poly.Curves[static_cast<size_t>(v % poly.Count)].P0;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const JPoint to{at.X + dx, at.Y + dy};
            moveNode(poly, v, to);
            const int left = count();
            moveNode(poly, v, at);
            if (left < bestCount) {
              bestCount = left;
              bestContour = c;
              bestNode = v;
              bestPoint = to;
            }
          }
      }
    }
    if (bestNode < 0) return;
    moveNode(list[bestContour], bestNode, bestPoint);
    tidyRounded(list);
  }
}

// Rounds merged contours to whole units as they are written back (keeping the area, when asked,
// rather than rounding each vertex to the nearest whole point) and mends straight edges that the
// rounding laid along each other; the count of such edges left.
int roundMerged(ArrayOfPolyBezier& result, bool keepArea) {
  if (keepArea) roundKeepingArea(result);
  tidyRounded(result);
  // mending starts from the same count, and leaves the result as it was when none is found
  int along = EDGESALONG(result);
  if (along > 0 && MENDEDGESALONG(result)) {
    tidyRounded(result);
    along = EDGESALONG(result);
  }
  return along;
}

// Runs the engine on contours already taken out of rec; restores rec from backup on failure.
// With nothingToMerge given, a merge that finds nothing to merge leaves rec exactly as it was and
// sets it.
int32_t runEngine(TNODES& rec, const OutlineBackup& backup, const ArrayOfPolyBezier& taken, Engine engine,
                  bool* nothingToMerge = nullptr) {
  // The small shifts that keep contours off each other's edges are drawn afresh on every run. A
  // merge that lost or added ink with one set of shifts is tried again with another, and so is one
  // whose contours, once rounded to whole units, still cross; if every run leaves crossings, the
  // one with the fewest is kept. The draws start from the same seed for every merge, so that the
  // same contours merge the same way whatever was merged before them.
  J_BOOLEAN::JBOOLEAN_RESTARTJITTER();
  constexpr int kAttempts = 3, kAgain = 2;
  const OutlineBackup without(rec);  // rec with the merged contours taken out
  ArrayOfPolyBezier best;
  int bestCrossings = -1;
  std::vector<const Jpolybezier*> asTaken;
  for (int attempt = 1; attempt <= kAttempts + kAgain; ++attempt) {
    // the last runs merge the rounded contours that crossed least once more
    if (attempt > kAttempts && bestCrossings <= 0) break;
    ArrayOfPolyBezier result, exact;
    int along = 0;  // straight edges of the result still running along each other
    try {
      exact = engine(attempt > kAttempts ? best : taken);
      result = exact;
      along = roundMerged(result, false);
    } catch (...) {
      break;
    }
    if (!usableResult(taken, result)) break;
    // contours that neither cross nor lie in one another come back as they went in: the outline
    // is left exactly as it was (its points, as the glyph holds them), unless the small shifts
    // hid a crossing of one contour with another
    // (a contour that encloses nothing, or a spike, is dropped by the merge: the outline changes)
    if (attempt == 1 && nothingToMerge != nullptr && nothingMerged(taken, exact)) {
      std::vector<const Jpolybezier*> list;
      for (const Jpolybezier& c : taken)
        if (!onePoint(c)) list.push_back(&c);
      if (crossingAmong(list, false) == 0) {
        backup.restore(rec);
        *nothingToMerge = true;
        return 1;
      }
    }
    const bool unchanged = sameContours(taken, result, asTaken);
    double moved = unchanged ? 0 : areaMoved(taken, result);
    if (moved > 0.5) {
      // the merge may have kept the area and the rounding moved it: rounded again keeping it, and
      // that kept when it moves less
      ArrayOfPolyBezier again = std::move(exact);
      int alongAgain = 0;
      try {
        alongAgain = roundMerged(again, true);
      } catch (...) {
        break;
      }
      const double movedAgain = usableResult(taken, again) ? areaMoved(taken, again) : moved;
      if (movedAgain < moved) {
        result = std::move(again);
        along = alongAgain;
        moved = movedAgain;
      }
    }
    if (moved > 1) continue;
    if (!ADDJPOLYBEZIERS(rec, result)) break;
    // contours that came back as they were have been searched for crossings with themselves
    // already, unshifted; the small shifts can hide one contour's crossing with another. They
    // read back from the outline exactly as they were read from it, so they are searched as read.
    const int crossings =
        (unchanged ? crossingAmong(asTaken, false) : crossingContours(rec, contourCount(result), true)) + along;
    if (crossings == 0) return 1;
    without.restore(rec);
    if (bestCrossings < 0 || crossings < bestCrossings) {
      best = std::move(result);
      bestCrossings = crossings;
    }
  }
  if (bestCrossings > 0) {
    ArrayOfPolyBezier nudged = best;
    try {
      nudgeAcrossCrossings(nudged);
    } catch (const std::exception&) {
      nudged.clear();
    }
    if (!nudged.empty() && usableResult(taken, nudged) && keepsTheArea(taken, nudged) && ADDJPOLYBEZIERS(rec, nudged)) {
      const int crossings = crossingContours(rec, contourCount(nudged), true) + EDGESALONG(nudged);
      without.restore(rec);
      if (crossings < bestCrossings) best = std::move(nudged);
    }
  }
  if (bestCrossings >= 0 && ADDJPOLYBEZIERS(rec, best)) return 1;
  backup.restore(rec);
  return MERGE_FAILED;
}

}  // namespace

Jbezier NODETOJBEZIER(const TNODES& rec, int i) {
  const TPOINT& a = rec.Points[i];
  const TPOINT& b = rec.Points[i + 1];
  if (rec.IsCubic)
    return J_BEZIER::JBEZIER_CREATE(a.x, a.y, rec.Control2[i].x, rec.Control2[i].y, rec.Control1[i + 1].x,
                                    rec.Control1[i + 1].y, b.x, b.y);
  return J_BEZIER::JBEZIER_CREATE(a.x, a.y, rec.QControl[i].x, rec.QControl[i].y, b.x, b.y, OFFPOINT(rec, i));
}

Jpolybezier CONTOURTOJPOLYBEZIER(const TNODES& rec, int c) {
  const int count = validContour(rec, c) ? rec.ContourCount[c] : 0;
  const int n = count > 0 ? count - 1 : 0;
  std::vector<Jbezier> curves;
  curves.reserve(static_cast<size_t>(n));
  const int first = n > 0 ? NODEREFB(rec, c, 1) : 0;
  for (int i = first; i < first + n; ++i) curves.push_back(NODETOJBEZIER(rec, i));
  return JPOLYBEZIER_FROMCURVES(std::move(curves));
}

ArrayOfPolyBezier GLYPHTOJPOLYBEZIERS(const TNODES& rec) {
  ArrayOfPolyBezier out;
  for (int c = 1; c <= rec.NumContours; ++c) out.push_back(CONTOURTOJPOLYBEZIER(rec, c));
  return out;
}

ArrayOfPolyBezier CONTOURSTOJPOLYBEZIERS(TNODES& rec) {
  ArrayOfPolyBezier out;
  for (int c = rec.NumContours; c >= 1; --c) {
    if (!NCONTOURCLOSED(rec, c)) continue;
    out.push_back(CONTOURTOJPOLYBEZIER(rec, c));
    removeContour(rec, c);
  }
  return out;
}

ArrayOfPolyBezier SELECTEDCONTOURSTOJPOLYBEZIERS(TNODES& rec, int32_t mode) {
  ArrayOfPolyBezier out;
  for (int c = rec.NumContours; c >= 1; --c) {
    if (!NCONTOURCLOSED(rec, c) || !NIFSELCONTOUR(rec, c, mode)) continue;
    out.push_back(CONTOURTOJPOLYBEZIER(rec, c));
    removeContour(rec, c);
  }
  return out;
}

void JBEZIERTONODE(TNODES& rec, int i, const Jbezier& curve) {
  rec.Points[i] = roundPoint(curve.P0);
  rec.Points[i + 1] = roundPoint(curve.P3);
  switch (curve.Degree) {
    case 1:
      rec.Control2[i] = {};
      rec.Control1[i + 1] = {};
      rec.PointFlags[i] = PF_ONCURVE;
      break;
    case 3: {
      const TPOINT c1 = roundPoint(curve.P1), c2 = roundPoint(curve.P2);
      rec.Control2[i] = {c1.x - rec.Points[i].x, c1.y - rec.Points[i].y};
      rec.Control1[i + 1] = {c2.x - rec.Points[i + 1].x, c2.y - rec.Points[i + 1].y};
      rec.PointFlags[i] = PF_ONCURVE;
      break;
    }
    case 2:
      rec.QControl[i] = roundPoint(curve.P1);
      rec.PointFlags[i] = PF_ONCURVE | PF_CURVE;
      break;
    default:
      break;
  }
}

bool JPOLYBEZIERTOCONTOUR(TNODES& rec, const Jpolybezier& poly) {
  const int n = poly.Count;
  if (n <= 0) return true;
  if (!fits(rec, n + 1, 1)) return false;
  const int c = rec.NumContours + 1;
  const int s = nextFreeSlot(rec);
  rec.ContourStart[c] = static_cast<uint16_t>(s);
  rec.ContourCount[c] = static_cast<uint16_t>(n + 1);
  rec.ContourTag[c] = 0;
  rec.NumContours = static_cast<uint16_t>(c);
  rec.NumPoints = static_cast<uint16_t>(rec.NumPoints + n + 1);
  for (int k = s; k <= s + n; ++k) {
    rec.Points[k] = {};
    rec.Control1[k] = {};
    rec.Control2[k] = {};
    rec.QControl[k] = {};
    rec.PointFlags[k] = PF_ONCURVE;
  }
  for (int j = 0; j < n; ++j) JBEZIERTONODE(rec, s + j, poly.Curves[j]);
  const int last = s + n;
  rec.Points[last] = rec.Points[s];
  rec.Control2[last] = rec.Control2[s];
  rec.Control1[s] = rec.Control1[last];
  return true;
}

bool ADDJPOLYBEZIERS(TNODES& rec, const ArrayOfPolyBezier& contours) {
  int64_t points = 0, count = 0;
  for (const Jpolybezier& c : contours) {
    if (c.Count <= 0) continue;
    points += c.Count + 1;
    ++count;
  }
  if (!fits(rec, points, count)) return false;
  for (const Jpolybezier& c : contours) JPOLYBEZIERTOCONTOUR(rec, c);
  return true;
}

int32_t BMERGEOVERLAPALL(TNODES& rec, int32_t, bool* unchanged) {
  if (unchanged) *unchanged = false;
  if (rec.NumContours == 0) return 0;
  const OutlineBackup backup(rec);
  const ArrayOfPolyBezier taken = CONTOURSTOJPOLYBEZIERS(rec);
  if (taken.empty()) return 0;
  bool same = false;
  const int32_t result = runEngine(rec, backup, taken, &J_BOOLEAN::JBOOLEAN_GETOVERLAPALL, &same);
  if (unchanged) *unchanged = same;
  return result;
}

int32_t BMERGEOVERLAPSELECTED(TNODES& rec, int32_t mode, bool* unchanged) {
  if (unchanged) *unchanged = false;
  if (rec.NumContours == 0) return 0;
  const OutlineBackup backup(rec);
  ArrayOfPolyBezier taken = SELECTEDCONTOURSTOJPOLYBEZIERS(rec, mode);
  if (taken.empty()) taken = CONTOURSTOJPOLYBEZIERS(rec);
  if (taken.empty()) return 0;
  bool same = false;
  const int32_t result = runEngine(rec, backup, taken, &J_BOOLEAN::JBOOLEAN_GETOVERLAPALL, &same);
  if (unchanged) *unchanged = same;
  return result;
}

int32_t BMERGETESTLEAK(TNODES& rec, int32_t) {
  const OutlineBackup backup(rec);
  const ArrayOfPolyBezier taken = CONTOURSTOJPOLYBEZIERS(rec);
  if (taken.empty()) return 1;
  return runEngine(rec, backup, taken, &J_BOOLEAN::JBOOLEAN_GETOVERLAPTESTLEAK);
}

int32_t BMERGEONPOINT(TNODES& rec, int c1, int k1, int c2, int k2) {
  if (c1 == 0) return 0;
  SETFIRSTNODEB(rec, k1, c1);
  const Jpolybezier a = CONTOURTOJPOLYBEZIER(rec, c1);
  Jpolybezier b;
  J_BOOLEAN::Jboolean j;
  if (c2 != 0) {
    SETFIRSTNODEB(rec, k2, c2);
    b = CONTOURTOJPOLYBEZIER(rec, c2);
    JPOLYBEZIER_SHIFT(b, 0.1, 0.1);
    j = J_BOOLEAN::JBOOLEAN_CREATE(a, b);
  } else {
    j = J_BOOLEAN::JBOOLEAN_CREATE(a);
  }
  int32_t found = 0;
  Jpolybezier u;
  if (!j.Hits.empty()) u = J_BOOLEAN::JBOOLEAN_GETUNION(j, found, c2 == 0);
  if (found == 0 && c2 != 0) {
    JPOLYBEZIER_FLIP(b);
    j = J_BOOLEAN::JBOOLEAN_CREATE(a, b);
    if (!j.Hits.empty()) u = J_BOOLEAN::JBOOLEAN_GETUNION(j, found, false);
  }
  if (j.Hits.empty() || u.Count <= 0 || found == 0 || !finiteContour(u)) return 0;
  // the merged contour must fit once the two it replaces are gone
  const int freed = rec.ContourCount[c1] + (c2 != 0 && c2 != c1 ? rec.ContourCount[c2] : 0);
  if (!fits(rec, static_cast<int64_t>(u.Count) + 1 - freed, c2 != 0 ? -1 : 0)) return 0;
  const ArrayOfPolyBezier before =
      c2 != 0 ? ArrayOfPolyBezier{a, CONTOURTOJPOLYBEZIER(rec, c2)} : ArrayOfPolyBezier{a};
  const OutlineBackup backup(rec);
  const int hi = std::max(c1, c2), lo = std::min(c1, c2);
  removeContour(rec, hi);
  if (lo != 0 && lo != hi) removeContour(rec, lo);
  JPOLYBEZIERTOCONTOUR(rec, u);
  // the loop traced must cover what the contours covered (a lobe it leaves out is ink lost)
  if (!keepsTheArea(before, {CONTOURTOJPOLYBEZIER(rec, rec.NumContours)})) {
    backup.restore(rec);
    return MERGE_FAILED;
  }
  return 1;
}

}  // namespace NODESUNIT
