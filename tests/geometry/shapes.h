// Small outline builders and measures shared by the geometry tests.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/j_polybezier.h"

namespace geomtest {

using J_BEZIER::JBEZIER_CREATE;
using J_POINT::JPoint;
using J_POLYBEZIER::Jpolybezier;

constexpr double kArc = 0.5522847498;

// A circle of four cubic quarter arcs, clockwise (y up) unless ccw.
inline Jpolybezier circle(double cx, double cy, double r, bool ccw = false) {
  const double k = kArc * r;
  std::vector<JPoint> on{{cx, cy + r}, {cx + r, cy}, {cx, cy - r}, {cx - r, cy}};
  // outgoing handle directions for clockwise travel
  std::vector<JPoint> dir{{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  Jpolybezier c = J_POLYBEZIER::JPOLYBEZIER_CREATE(4);
  for (int i = 0; i < 4; ++i) {
    const JPoint a = on[i], b = on[(i + 1) % 4];
    const JPoint da = dir[i], db = dir[(i + 1) % 4];
    J_POLYBEZIER::JPOLYBEZIER_ADDCURVE(
        c, JBEZIER_CREATE(a, JPoint{a.X + k * da.X, a.Y + k * da.Y}, JPoint{b.X - k * db.X, b.Y - k * db.Y}, b));
  }
  if (ccw) J_POLYBEZIER::JPOLYBEZIER_FLIP(c);
  J_POLYBEZIER::JPOLYBEZIER_CHECKCLOSED(c);
  return c;
}

// A closed polygon of lines through the points in order.
inline Jpolybezier polygon(const std::vector<JPoint>& pts) {
  Jpolybezier c = J_POLYBEZIER::JPOLYBEZIER_CREATE(static_cast<int32_t>(pts.size()));
  for (size_t i = 0; i < pts.size(); ++i) J_POLYBEZIER::JPOLYBEZIER_ADDCURVE(c, JBEZIER_CREATE(pts[i], pts[(i + 1) % pts.size()]));
  return c;
}

// Axis-aligned rectangle, clockwise (y up) unless ccw.
inline Jpolybezier rect(double x0, double y0, double x1, double y1, bool ccw = false) {
  if (ccw) return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// Signed area by dense sampling, positive for clockwise travel (y up).
inline double area(const Jpolybezier& c) {
  double sum = 0;
  JPoint prev = c.Curves[0].P0;
  for (int32_t i = 0; i < c.Count; ++i) {
    for (int s = 1; s <= 400; ++s) {
      const JPoint p = J_BEZIER::JBEZIER_GETPOINT(c.Curves[i], s / 400.0);
      sum += (p.Y + prev.Y) * (p.X - prev.X);
      prev = p;
    }
  }
  const JPoint first = c.Curves[0].P0;
  sum += (first.Y + prev.Y) * (first.X - prev.X);
  return sum / 2;
}

// Largest distance from a sampled point of c to a circle.
inline double maxCircleDeviation(const Jpolybezier& c, double cx, double cy, double r) {
  double worst = 0;
  for (int32_t i = 0; i < c.Count; ++i)
    for (int s = 0; s <= 200; ++s) {
      const JPoint p = J_BEZIER::JBEZIER_GETPOINT(c.Curves[i], s / 200.0);
      worst = std::max(worst, std::fabs(std::hypot(p.X - cx, p.Y - cy) - r));
    }
  return worst;
}

inline std::vector<Jpolybezier> kept(const std::vector<Jpolybezier>& all) {
  std::vector<Jpolybezier> r;
  for (const auto& c : all)
    if (c.Count > 0) r.push_back(c);
  return r;
}

}  // namespace geomtest
