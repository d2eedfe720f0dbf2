// Points of the Bezier engine: two doubles in font units.
#pragma once

#include <cmath>

namespace J_POINT {

struct JPoint {
  double X = 0;
  double Y = 0;
};

JPoint JPOINT_CREATE(double x, double y);
// Equal on the 0.01 grid: 100*x and 100*y of both points round to the same integers.
inline bool JPOINT_ISEQUALWITH(const JPoint& p, const JPoint& q) {
  // points more than 0.015 apart on an axis never round to the same hundredth
  if (std::fabs(p.X - q.X) > 0.015 || std::fabs(p.Y - q.Y) > 0.015) return false;
  return std::nearbyint(p.X * 100.0) == std::nearbyint(q.X * 100.0) &&
         std::nearbyint(p.Y * 100.0) == std::nearbyint(q.Y * 100.0);
}

// |dx| < tol and |dy| < tol.
inline bool JPOINT_ISEQUALWITHTOL(const JPoint& p, const JPoint& q, double tol) {
  return std::fabs(p.X - q.X) < tol && std::fabs(p.Y - q.Y) < tol;
}

}  // namespace J_POINT
