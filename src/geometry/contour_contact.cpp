#include "geometry/contour_contact.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "geometry/j_beziercomputer.h"

namespace CONTOURCONTACT {

using J_BEZIER::Jbezier;
using namespace J_POLYBEZIER;

namespace {

// The box of a contour's end points and controls (the contour lies within it).
struct Box {
  double xlo = std::numeric_limits<double>::infinity(), ylo = xlo, xhi = -xlo, yhi = -xlo;
};
Box boxOf(const Jpolybezier& c) {
  Box b;
  for (int32_t i = 0; i < c.Count; ++i)
    for (const JPoint* p : {&c.Curves[i].P0, &c.Curves[i].P1, &c.Curves[i].P2, &c.Curves[i].P3}) {
      b.xlo = std::min(b.xlo, p->X);
      b.xhi = std::max(b.xhi, p->X);
      b.ylo = std::min(b.ylo, p->Y);
      b.yhi = std::max(b.yhi, p->Y);
    }
  return b;
}

// The pair search rejects curves whose ends lie near each other while the merge passes run; the
// contact tests here want every crossing.
struct AllCrossings {
  int32_t saved = J_BEZIERCOMPUTER::MODE_REJECTPOINTS;
  AllCrossings() { J_BEZIERCOMPUTER::MODE_REJECTPOINTS = 0; }
  ~AllCrossings() { J_BEZIERCOMPUTER::MODE_REJECTPOINTS = saved; }
};

// Distance from p to the closed polyline pts.
double distanceTo(const std::vector<JPoint>& pts, const JPoint& p) {
  double best = std::numeric_limits<double>::infinity();
  for (size_t k = 1; k < pts.size(); ++k) {
    const JPoint& a = pts[k - 1];
    const JPoint& b = pts[k];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y));
  }
  return best;
}

// The direction in which the curve leaves its start (atEnd false) or its end, seen from there, a
// little way along it: two curves that leave a point along one tangent part as they bend.
double armAngle(const Jbezier& cv, bool atEnd, double t) {
  const JPoint from = atEnd ? cv.P3 : cv.P0;
  const JPoint to = J_BEZIER::JBEZIER_GETPOINT(cv, atEnd ? 1 - t : t);
  return std::atan2(to.Y - from.Y, to.X - from.X);
}

// Whether the contour, passing through one point at vertices i and j, crosses itself there: the
// arms of the second pass lie one on either side of the arms of the first. Arms that run along
// each other further than can be told leave it a touch.
bool armsInterleave(const Jpolybezier& c, int32_t i, int32_t j) {
  const int32_t n = c.Count;
  const Jbezier& in1 = c.Curves[static_cast<size_t>((i - 1 + n) % n)];
  const Jbezier& out1 = c.Curves[static_cast<size_t>(i)];
  const Jbezier& in2 = c.Curves[static_cast<size_t>(j - 1)];
  const Jbezier& out2 = c.Curves[static_cast<size_t>(j)];
  constexpr double kPi = 3.14159265358979323846;
  auto ccw = [&](double from, double x) {  // the turn from `from` to x, in [0, 2 pi)
    double d = std::fmod(x - from, 2 * kPi);
    return d < 0 ? d + 2 * kPi : d;
  };
  for (double t : {1e-3, 0.05, 0.25}) {
    const double a1 = armAngle(in1, true, t), b1 = armAngle(out1, false, t);
    const double a2 = armAngle(in2, true, t), b2 = armAngle(out2, false, t);
    const double span = ccw(a1, b1), x = ccw(a1, a2), y = ccw(a1, b2);
    constexpr double kSame = 1e-9;
    auto same = [&](double v) { return v < kSame || std::fabs(v - span) < kSame || v > 2 * kPi - kSame; };
    if (span < kSame || same(x) || same(y)) continue;  // arms along each other: look further on
    return (x < span) != (y < span);
  }
  return false;
}

}  // namespace

bool CROSSESUNDERSHIFTS(const Jpolybezier& a, const Jpolybezier& b) {
  if (a.Count <= 0 || b.Count <= 0) return false;
  const Box ba = boxOf(a), bb = boxOf(b);
  if (ba.xlo > bb.xhi + 1 || bb.xlo > ba.xhi + 1 || ba.ylo > bb.yhi + 1 || bb.ylo > ba.yhi + 1) return false;
  const AllCrossings all;
  // eight directions, none along an axis or a diagonal, where integer outlines put their edges
  constexpr double kShift = 0.08;
  constexpr double kPi = 3.14159265358979323846;
  for (int k = 0; k < 8; ++k) {
    const double angle = (10 + 45 * k) * kPi / 180;
    Jpolybezier moved = b;
    JPOLYBEZIER_SHIFT(moved, kShift * std::cos(angle), kShift * std::sin(angle));
    if (JPOLYBEZIER_GETINTERSECTIONS(a, moved).empty()) return false;
  }
  return true;
}

bool CROSSESITSELFATVERTEX(const Jpolybezier& c) {
  const int32_t n = c.Count;
  if (n < 4) return false;
  // vertex i is the start of curve i; the vertices in order of their place
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  auto at = [&c](int32_t i) { return c.Curves[static_cast<size_t>(i)].P0; };
  std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    const JPoint p = at(x), q = at(y);
    return p.X != q.X ? p.X < q.X : (p.Y != q.Y ? p.Y < q.Y : x < y);
  });
  for (size_t s = 0; s + 1 < order.size(); ++s)
    for (size_t u = s + 1; u < order.size(); ++u) {
      const JPoint p = at(order[s]), q = at(order[u]);
      if (p.X != q.X || p.Y != q.Y) break;
      const int32_t i = std::min(order[s], order[u]), j = std::max(order[s], order[u]);
      if (j - i < 2 || (i == 0 && j == n - 1)) continue;  // a curve of no length between them
      if (armsInterleave(c, i, j)) return true;
    }
  return false;
}

bool INSIDEPOINT(const Jpolybezier& b, const std::vector<JPoint>& outlineB, const std::vector<JPoint>& outlineA,
                 JPoint& p) {
  if (b.Count <= 0 || outlineB.empty()) return false;
  Box boxA;
  for (const JPoint& q : outlineA) {
    boxA.xlo = std::min(boxA.xlo, q.X);
    boxA.xhi = std::max(boxA.xhi, q.X);
    boxA.ylo = std::min(boxA.ylo, q.Y);
    boxA.yhi = std::max(boxA.yhi, q.Y);
  }
  // how far a's outline keeps off q: at least as far as its box
  auto clearance = [&](const JPoint& q) {
    if (outlineA.empty()) return 1.0;
    const double dx = std::max({boxA.xlo - q.X, q.X - boxA.xhi, 0.0});
    const double dy = std::max({boxA.ylo - q.Y, q.Y - boxA.yhi, 0.0});
    return std::hypot(dx, dy) >= 1 ? 1.0 : distanceTo(outlineA, q);
  };
  // Beside the middle of one of b's curves, a little way in, where a's outline keeps farthest
  // off (any distance of a unit or more will do).
  double best = 0;
  const int32_t samples = std::min<int32_t>(b.Count, 64);
  for (int32_t k = 0; k < samples && best < 1; ++k) {
    const Jbezier& cv = b.Curves[static_cast<size_t>(int64_t(k) * b.Count / samples)];
    if (J_BEZIER::JBEZIER_GETEXTENT(cv) < 0.5) continue;
    for (double t : {0.5, 0.3, 0.7}) {
      const JPoint m = J_BEZIER::JBEZIER_GETPOINT(cv, t), nrm = J_BEZIER::JBEZIER_GETNORMAL(cv, t);
      if (nrm.X == 0 && nrm.Y == 0) continue;
      const double clear = clearance(m);
      if (clear <= best) continue;
      // a step in, short of a's outline and of the flattening's error
      const double step = std::min(0.25, clear / 2);
      for (double d : {step, -step}) {
        const JPoint q{m.X + d * nrm.X, m.Y + d * nrm.Y};
        if (windingAround(outlineB, q) == 0) continue;
        best = clear;
        p = q;
        break;
      }
      if (best >= 1) break;
    }
  }
  return best > 0;
}

}  // namespace CONTOURCONTACT
