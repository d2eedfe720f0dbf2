// One curve segment of the Bezier engine: a line, a quadratic or a cubic in doubles, with its
// evaluation, splitting, boxes and extrema.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "geometry/j_beziercomputer.h"
#include "geometry/j_point.h"

namespace J_BEZIER {

using J_POINT::JPoint;

struct Jbezier {
  int32_t Degree = 1;  // 1 line, 2 quadratic, 3 cubic
  JPoint P0, P1, P2, P3;
  std::array<JPoint, 4> Defining{};  // copy kept by JBEZIER_GENERATESPAN
  std::array<JPoint, 8> Span{};      // de Casteljau construction of the last split
  double T0 = 0, T1 = 1;             // interval covered on the curve first halved
  double SpanT = -1;
};

using TJPOINTARRAY_4 = std::array<JPoint, 4>;
using TJBEZIERARRAY_2 = std::array<Jbezier, 2>;
using TDOUBLEARRAY_2 = std::array<double, 2>;
using J_BEZIERCOMPUTER::ARRAYOFDOUBLE;

Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& p1, const JPoint& p2, const JPoint& p3);  // cubic
Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& c, const JPoint& p1);                     // quadratic
Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& p1);                                      // line
Jbezier JBEZIER_CREATE(const TJPOINTARRAY_4& pts, int32_t degree);
// A cubic outline segment: end points and control offsets; all offsets 0 give a line.
Jbezier JBEZIER_CREATE(int32_t x0, int32_t y0, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t x1,
                       int32_t y1);
// A quadratic outline segment, or the line when curve is false.
Jbezier JBEZIER_CREATE(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, bool curve);

TDOUBLEARRAY_2 JBEZIER_GETINTERVAL(const Jbezier& b);
void JBEZIER_SETORIGINALT(Jbezier& b, double t0, double t1);
// The point at t (inline: flattening and the crossing tests evaluate curves many times over).
inline JPoint JBEZIER_GETPOINT(const Jbezier& b, double t) {
  using J_BEZIERCOMPUTER::CALCULATE_BEZIER2;
  using J_BEZIERCOMPUTER::CALCULATE_BEZIER3;
  if (b.Degree == 3)
    return JPoint{CALCULATE_BEZIER3(t, b.P0.X, b.P1.X, b.P2.X, b.P3.X), CALCULATE_BEZIER3(t, b.P0.Y, b.P1.Y, b.P2.Y, b.P3.Y)};
  if (b.Degree == 2)
    return JPoint{CALCULATE_BEZIER2(t, b.P0.X, b.P1.X, b.P3.X), CALCULATE_BEZIER2(t, b.P0.Y, b.P1.Y, b.P3.Y)};
  return JPoint{b.P0.X + (b.P3.X - b.P0.X) * t, b.P0.Y + (b.P3.Y - b.P0.Y) * t};
}
JPoint JBEZIER_GETDERIVATIVE(const Jbezier& b, double t);
// Unit normal pointing to the right of the direction of travel; (0, 0) for a zero derivative.
JPoint JBEZIER_GETNORMAL(const Jbezier& b, double t);
double JBEZIER_GETDISTANCE(const Jbezier& b, int32_t i, int32_t j);
double JBEZIER_GETEXTENT(const Jbezier& b);
TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOX(const Jbezier& b);
TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOXTIGHT(const Jbezier& b);
TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOXTIGHT2(const Jbezier& b, double& tLeft, double& tLow, double& tRight,
                                                 double& tHigh);
bool JBEZIER_HASBOUNDOVERLAPWITH(const Jbezier& a, const Jbezier& b);
bool JBEZIER_ISEQUALWITH(const Jbezier& a, const Jbezier& b);
bool JBEZIER_ISEQUALREVERSEWITH(const Jbezier& a, const Jbezier& b);
// The two tests above for any curve-like record with Degree and P0..P3 (the overlap search's
// pieces use them too).
template <class C>
bool SAMECONTROLS(const C& a, const C& b) {
  using J_POINT::JPOINT_ISEQUALWITH;
  if (a.Degree != b.Degree || !JPOINT_ISEQUALWITH(a.P0, b.P0) || !JPOINT_ISEQUALWITH(a.P3, b.P3)) return false;
  if (a.Degree >= 2 && !JPOINT_ISEQUALWITH(a.P1, b.P1)) return false;
  if (a.Degree == 3 && !JPOINT_ISEQUALWITH(a.P2, b.P2)) return false;
  return true;
}
template <class C>
bool SAMECONTROLSREVERSED(const C& a, const C& b) {
  using J_POINT::JPOINT_ISEQUALWITH;
  if (a.Degree != b.Degree || !JPOINT_ISEQUALWITH(a.P0, b.P3) || !JPOINT_ISEQUALWITH(a.P3, b.P0)) return false;
  if (a.Degree == 2 && !JPOINT_ISEQUALWITH(a.P1, b.P1)) return false;
  if (a.Degree == 3 && (!JPOINT_ISEQUALWITH(a.P2, b.P1) || !JPOINT_ISEQUALWITH(a.P1, b.P2))) return false;
  return true;
}
// The box of a curve-like record's control points (Degree and P0..P3), as
// JBEZIER_GENERATEBOUNDINGBOX takes it: from the first point, then the last and the used controls.
struct TCONTROLBOX {
  double xmin, ymin, xmax, ymax;
};
template <class C>
TCONTROLBOX CONTROLBOX(const C& c) {
  TCONTROLBOX r{c.P0.X, c.P0.Y, c.P0.X, c.P0.Y};
  auto add = [&r](const JPoint& p) {
    r.xmin = std::min(r.xmin, p.X);
    r.ymin = std::min(r.ymin, p.Y);
    r.xmax = std::max(r.xmax, p.X);
    r.ymax = std::max(r.ymax, p.Y);
  };
  add(c.P0);
  add(c.P3);
  if (c.Degree >= 2) add(c.P1);
  if (c.Degree == 3) add(c.P2);
  return r;
}
void JBEZIER_GENERATESPAN(Jbezier& b, double t);
TJBEZIERARRAY_2 JBEZIER_SPLIT(Jbezier& b, double t);
TJBEZIERARRAY_2 JBEZIER_SPLIT(Jbezier& b);  // halves, keeping parameter intervals
Jbezier JBEZIER_SPLIT(Jbezier& b, double t1, double t2);
void JBEZIER_REVERSE(Jbezier& b);
ARRAYOFDOUBLE JBEZIER_GETYVALUES(const Jbezier& b);
// The curve moved so that p1 is the origin and turned so that p1 -> p2 points along negative x.
Jbezier JBEZIER_ALIGN(const Jbezier& b, const JPoint& p1, const JPoint& p2);

}  // namespace J_BEZIER
