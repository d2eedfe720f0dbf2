// Curve maths of the Bezier engine: Bernstein polynomials and their roots, exact boxes and
// extrema, and predicates on straight segments. Also the engine's two module-wide values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace J_BEZIERCOMPUTER {

struct TBBOX {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};
using ARRAYOFDOUBLE = std::vector<double>;

// While 1, two curves whose end points lie within 4 units of each other are not tested for crossing.
extern int32_t MODE_REJECTPOINTS;
// Identity numbers of contours and pieces; starts at 1 and is never reset.
extern int32_t NEXTSERIAL;

// Raised by the Newton-Raphson iteration when it does not settle.
struct RootError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

double BINOMIALS(int32_t n, int32_t k);
// d-th derivative at t of the Bernstein polynomial with coefficients w.
double GETDERIVATIVE(int32_t d, double t, const ARRAYOFDOUBLE& w);
double DIST(double x1, double y1, double x2, double y2);
// The cubic and quadratic in Bernstein form at t (inline: every curve evaluation comes here).
inline double CALCULATE_BEZIER3(double t, double p0, double p1, double p2, double p3) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}
inline double CALCULATE_BEZIER2(double t, double p0, double p1, double p2) {
  const double u = 1 - t;
  return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}
void EXANDXBOUNDS(TBBOX& b, double x);
void EXANDYBOUNDS(TBBOX& b, double y);
TBBOX CALCULATE_STANDARD_BBOX3(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                               double y3);
TBBOX CALCULATE_STANDARD_BBOX2(double x0, double y0, double x1, double y1, double x2, double y2);
// Exact boxes plus the parameters of the interior extrema that widened each side (0 when none).
TBBOX CALCULATE_EXTREMA3(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                         double& tLeft, double& tLow, double& tRight, double& tHigh);
TBBOX CALCULATE_EXTREMA2(double x0, double y0, double x1, double y1, double x2, double y2, double& tLeft,
                         double& tLow, double& tRight, double& tHigh);

// Predicates on straight segments (inline: the crossing search asks them at every level).
inline bool ISONSEGMENT(double xi, double yi, double xj, double yj, double xk, double yk) {
  return std::min(xi, xj) <= xk && xk <= std::max(xi, xj) && std::min(yi, yj) <= yk && yk <= std::max(yi, yj);
}

inline int32_t COMPUTEDIRECTION(double xi, double yi, double xj, double yj, double xk, double yk) {
  const double a = (xk - xi) * (yj - yi);
  const double b = (xj - xi) * (yk - yi);
  return a < b ? -1 : (a > b ? 1 : 0);
}

inline bool DOLINESEGMENTSINTERSECTENDOK(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                         double y4) {
  const int32_t d1 = COMPUTEDIRECTION(x3, y3, x4, y4, x1, y1);
  const int32_t d2 = COMPUTEDIRECTION(x3, y3, x4, y4, x2, y2);
  const int32_t d3 = COMPUTEDIRECTION(x1, y1, x2, y2, x3, y3);
  const int32_t d4 = COMPUTEDIRECTION(x1, y1, x2, y2, x4, y4);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  if (d1 == 0 && ISONSEGMENT(x3, y3, x4, y4, x1, y1)) return true;
  if (d2 == 0 && ISONSEGMENT(x3, y3, x4, y4, x2, y2)) return true;
  if (d3 == 0 && ISONSEGMENT(x1, y1, x2, y2, x3, y3)) return true;
  if (d4 == 0 && ISONSEGMENT(x1, y1, x2, y2, x4, y4)) return true;
  return false;
}

inline bool DOLINESEGMENTSINTERSECT(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                    double y4) {
  if ((x3 == x1 && y3 == y1) || (x4 == x1 && y4 == y1) || (x3 == x2 && y3 == y2) || (x4 == x2 && y4 == y2))
    return false;
  return DOLINESEGMENTSINTERSECTENDOK(x1, y1, x2, y2, x3, y3, x4, y4);
}

inline bool DOLINESEGMENTSOVERLAP(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                  double y4) {
  return (x1 == x2 && x3 == x4) || (y1 == y2 && y3 == y4);
}
// Crossing point of segments 1-2 and 3-4 (exact, without the integer form's rounding offset).
bool INTERSECTION(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                  double& x, double& y);
bool SAME_SIGNS(double a, double b);
double MAP(double v, double a, double b, double c, double d);
bool ARRAYCONTAINS(const ARRAYOFDOUBLE& a, double v);

// Roots in [0, 1] of the d-th derivative of the Bernstein polynomial w.
ARRAYOFDOUBLE FINDALLROOTS(int32_t d, const ARRAYOFDOUBLE& w);
double FINDROOTS(int32_t d, double t, const ARRAYOFDOUBLE& w);
double FINDROOTS(int32_t d, double t, const ARRAYOFDOUBLE& w, double offset);
double FINDROOTSRECURSIVE(int32_t d, double t, const ARRAYOFDOUBLE& w, double offset, double depth);

}  // namespace J_BEZIERCOMPUTER
