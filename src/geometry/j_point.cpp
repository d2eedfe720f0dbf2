#include "geometry/j_point.h"

#include <cmath>

namespace J_POINT {

JPoint JPOINT_CREATE(double x, double y) { return JPoint{x, y}; }

bool JPOINT_ISEQUALWITH(const JPoint& p, const JPoint& q) {
  // points more than 0.015 apart on an axis never round to the same hundredth
  if (std::fabs(p.X - q.X) > 0.015 || std::fabs(p.Y - q.Y) > 0.015) return false;
  return std::nearbyint(p.X * 100.0) == std::nearbyint(q.X * 100.0) &&
         std::nearbyint(p.Y * 100.0) == std::nearbyint(q.Y * 100.0);
}

bool JPOINT_ISEQUALWITHTOL(const JPoint& p, const JPoint& q, double tol) {
  return std::fabs(p.X - q.X) < tol && std::fabs(p.Y - q.Y) < tol;
}

}  // namespace J_POINT
