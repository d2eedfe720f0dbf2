// Points of the Bezier engine: two doubles in font units.
#pragma once

namespace J_POINT {

struct JPoint {
  double X = 0;
  double Y = 0;
};

JPoint JPOINT_CREATE(double x, double y);
// Equal on the 0.01 grid: 100*x and 100*y of both points round to the same integers.
bool JPOINT_ISEQUALWITH(const JPoint& p, const JPoint& q);
// |dx| < tol and |dy| < tol.
bool JPOINT_ISEQUALWITHTOL(const JPoint& p, const JPoint& q, double tol);

}  // namespace J_POINT
