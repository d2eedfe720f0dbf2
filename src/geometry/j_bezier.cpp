/*
 * Builds, evaluates, measures and cuts line, quadratic and cubic segments that share one record.
 * The ends are P0 and P3 at every degree, so a quadratic has its single control in P1 and leaves
 * P2 unused, and code must look at Degree before it reads a control. Cutting runs through a
 * construction stored in the curve itself: JBEZIER_GENERATESPAN fills Span and notes its parameter
 * in SpanT, and JBEZIER_SPLIT copies the two pieces out of it. That is why the splitting functions
 * take a curve they can modify.
 */
#include "geometry/j_bezier.h"

#include <algorithm>
#include <cmath>

namespace J_BEZIER {

using namespace J_BEZIERCOMPUTER;

namespace {

JPoint lerp(const JPoint& a, const JPoint& b, double t) { return JPoint{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}; }

Jbezier fresh(int32_t degree, const JPoint& p0, const JPoint& p1, const JPoint& p2, const JPoint& p3) {
  Jbezier b;
  b.Degree = degree;
  b.P0 = p0;
  b.P1 = p1;
  b.P2 = p2;
  b.P3 = p3;
  // A new curve covers the whole interval 0 to 1. SpanT of -1 lies outside that interval, so the
  // first split at a parameter within it builds the construction.
  b.T0 = 0;
  b.T1 = 1;
  b.SpanT = -1;
  return b;
}

// Corners run from the minimum corner round to (xmin, ymax), so entries 0 and 2 are opposite; the
// overlap test takes centres and half sizes from those two.
TJPOINTARRAY_4 boxCorners(double xmin, double ymin, double xmax, double ymax) {
  return TJPOINTARRAY_4{JPoint{xmin, ymin}, JPoint{xmax, ymin}, JPoint{xmax, ymax}, JPoint{xmin, ymax}};
}

}  // namespace

Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& p1, const JPoint& p2, const JPoint& p3) {
  return fresh(3, p0, p1, p2, p3);
}

Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& c, const JPoint& p1) { return fresh(2, p0, c, JPoint{}, p1); }

// A line repeats its ends as controls, P1 on P0 and P2 on P3; JBEZIER_REVERSE restores this after
// swapping the ends.
Jbezier JBEZIER_CREATE(const JPoint& p0, const JPoint& p1) { return fresh(1, p0, p0, p1, p1); }

Jbezier JBEZIER_CREATE(const TJPOINTARRAY_4& pts, int32_t degree) {
  if (degree == 1) return JBEZIER_CREATE(pts[0], pts[3]);
  if (degree == 2) return JBEZIER_CREATE(pts[0], pts[1], pts[3]);
  return JBEZIER_CREATE(pts[0], pts[1], pts[2], pts[3]);
}

Jbezier JBEZIER_CREATE(int32_t x0, int32_t y0, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t x1,
                       int32_t y1) {
  const JPoint a{double(x0), double(y0)}, b{double(x1), double(y1)};
  // The first offset counts from the start and the second from the end: x0 = 0, dx1 = 30, dx2 =
  // -30, x1 = 100 puts the controls at 30 and 70.
  if (dx1 != 0 || dy1 != 0 || dx2 != 0 || dy2 != 0)
    return JBEZIER_CREATE(a, JPoint{double(x0) + dx1, double(y0) + dy1}, JPoint{double(x1) + dx2, double(y1) + dy2},
                          b);
  return JBEZIER_CREATE(a, b);
}

Jbezier JBEZIER_CREATE(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, bool curve) {
  const JPoint a{double(x0), double(y0)}, b{double(x1), double(y1)};
  if (curve) return JBEZIER_CREATE(a, JPoint{double(cx), double(cy)}, b);
  return JBEZIER_CREATE(a, b);
}

TDOUBLEARRAY_2 JBEZIER_GETINTERVAL(const Jbezier& b) { return {b.T0, b.T1}; }

void JBEZIER_SETORIGINALT(Jbezier& b, double t0, double t1) {
  b.T0 = t0;
  b.T1 = t1;
}

JPoint JBEZIER_GETDERIVATIVE(const Jbezier& b, double t) {
  const double u = 1 - t;
  if (b.Degree == 3)
    return JPoint{3 * u * u * (b.P1.X - b.P0.X) + 6 * u * t * (b.P2.X - b.P1.X) + 3 * t * t * (b.P3.X - b.P2.X),
                  3 * u * u * (b.P1.Y - b.P0.Y) + 6 * u * t * (b.P2.Y - b.P1.Y) + 3 * t * t * (b.P3.Y - b.P2.Y)};
  if (b.Degree == 2)
    return JPoint{2 * u * (b.P1.X - b.P0.X) + 2 * t * (b.P3.X - b.P1.X), 2 * u * (b.P1.Y - b.P0.Y) + 2 * t * (b.P3.Y - b.P1.Y)};
  return JPoint{b.P3.X - b.P0.X, b.P3.Y - b.P0.Y};
}

JPoint JBEZIER_GETNORMAL(const Jbezier& b, double t) {
  const JPoint d = JBEZIER_GETDERIVATIVE(b, t);
  const double len = std::sqrt(d.X * d.X + d.Y * d.Y);
  // The negated test also catches a NaN length. A cubic whose P1 lies on P0 has a zero derivative
  // at t = 0 and gets (0, 0) there.
  if (!(len > 0) || !std::isfinite(len)) return JPoint{0, 0};
  return JPoint{d.Y / len, -d.X / len};
}

// Points are numbered from 1, and a number outside 1 to 4 gives 0. The end is number 4 at every
// degree; number 3 means something only for a cubic.
double JBEZIER_GETDISTANCE(const Jbezier& b, int32_t i, int32_t j) {
  const JPoint* pts[4] = {&b.P0, &b.P1, &b.P2, &b.P3};
  if (i < 1 || i > 4 || j < 1 || j > 4) return 0;
  return DIST(pts[i - 1]->X, pts[i - 1]->Y, pts[j - 1]->X, pts[j - 1]->Y);
}

double JBEZIER_GETEXTENT(const Jbezier& b) {
  double e = JBEZIER_GETDISTANCE(b, 1, 4);
  if (b.Degree == 2) e = std::max({e, JBEZIER_GETDISTANCE(b, 1, 2), JBEZIER_GETDISTANCE(b, 2, 4)});
  if (b.Degree == 3)
    e = std::max({e, JBEZIER_GETDISTANCE(b, 1, 2), JBEZIER_GETDISTANCE(b, 2, 3), JBEZIER_GETDISTANCE(b, 3, 4)});
  return e;
}

TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOX(const Jbezier& b) {
  // Starts from the first point, so curves far outside the font range still get their own box.
  const TCONTROLBOX c = CONTROLBOX(b);
  return boxCorners(c.xmin, c.ymin, c.xmax, c.ymax);
}

TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOXTIGHT(const Jbezier& b) {
  TBBOX box;
  if (b.Degree == 3)
    box = CALCULATE_STANDARD_BBOX3(b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P2.X, b.P2.Y, b.P3.X, b.P3.Y);
  else if (b.Degree == 2)
    box = CALCULATE_STANDARD_BBOX2(b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P3.X, b.P3.Y);
  else
    return JBEZIER_GENERATEBOUNDINGBOX(b);
  return boxCorners(box.XMin, box.YMin, box.XMax, box.YMax);
}

// Unlike the other box functions, this returns the leftmost, lowest, rightmost and highest curve
// points in that order, not corners. An entry is filled only where its parameter is above 0, so
// test the parameter before using the point. A line returns its box corners with all four
// parameters 0.
TJPOINTARRAY_4 JBEZIER_GENERATEBOUNDINGBOXTIGHT2(const Jbezier& b, double& tLeft, double& tLow, double& tRight,
                                                 double& tHigh) {
  tLeft = tLow = tRight = tHigh = 0;
  if (b.Degree == 1) return JBEZIER_GENERATEBOUNDINGBOX(b);
  if (b.Degree == 3)
    CALCULATE_EXTREMA3(b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P2.X, b.P2.Y, b.P3.X, b.P3.Y, tLeft, tLow, tRight, tHigh);
  else
    CALCULATE_EXTREMA2(b.P0.X, b.P0.Y, b.P1.X, b.P1.Y, b.P3.X, b.P3.Y, tLeft, tLow, tRight, tHigh);
  TJPOINTARRAY_4 r{};
  if (tLeft > 0) r[0] = JBEZIER_GETPOINT(b, tLeft);
  if (tLow > 0) r[1] = JBEZIER_GETPOINT(b, tLow);
  if (tRight > 0) r[2] = JBEZIER_GETPOINT(b, tRight);
  if (tHigh > 0) r[3] = JBEZIER_GETPOINT(b, tHigh);
  return r;
}

bool JBEZIER_HASBOUNDOVERLAPWITH(const Jbezier& a, const Jbezier& b) {
  if (a.Degree == 1 && b.Degree == 1)
    return DOLINESEGMENTSINTERSECTENDOK(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X, b.P3.Y);
  const TJPOINTARRAY_4 ba = JBEZIER_GENERATEBOUNDINGBOX(a), bb = JBEZIER_GENERATEBOUNDINGBOX(b);
  // Boxes overlap when their centres are no further apart than their half sizes added, on both
  // axes. The factor 10 is on both sides and cancels. Touching counts: x ranges 0..10 and 10..20
  // give centres 50 and 150 and half widths 50 + 50, so 100 <= 100 holds.
  const double acx = (ba[0].X + ba[2].X) * 10 / 2, acy = (ba[0].Y + ba[2].Y) * 10 / 2;
  const double bcx = (bb[0].X + bb[2].X) * 10 / 2, bcy = (bb[0].Y + bb[2].Y) * 10 / 2;
  const double ahw = (ba[2].X - ba[0].X) * 10 / 2, ahh = (ba[2].Y - ba[0].Y) * 10 / 2;
  const double bhw = (bb[2].X - bb[0].X) * 10 / 2, bhh = (bb[2].Y - bb[0].Y) * 10 / 2;
  return std::fabs(acx - bcx) <= ahw + bhw && std::fabs(acy - bcy) <= ahh + bhh;
}

bool JBEZIER_ISEQUALWITH(const Jbezier& a, const Jbezier& b) { return SAMECONTROLS(a, b); }

bool JBEZIER_ISEQUALREVERSEWITH(const Jbezier& a, const Jbezier& b) { return SAMECONTROLSREVERSED(a, b); }

void JBEZIER_GENERATESPAN(Jbezier& b, double t) {
  b.Defining = {b.P0, b.P1, b.P2, b.P3};
  auto& s = b.Span;
  s = {};
  const JPoint at = JBEZIER_GETPOINT(b, t);
  s[0] = b.P0;
  s[7] = b.P3;
  // Both pieces take the same computed point, so they meet without a gap.
  s[3] = at;
  s[4] = at;
  if (b.Degree == 3) {
    s[1] = lerp(b.P0, b.P1, t);
    s[2] = JPoint{CALCULATE_BEZIER2(t, b.P0.X, b.P1.X, b.P2.X), CALCULATE_BEZIER2(t, b.P0.Y, b.P1.Y, b.P2.Y)};
    s[5] = JPoint{CALCULATE_BEZIER2(t, b.P1.X, b.P2.X, b.P3.X), CALCULATE_BEZIER2(t, b.P1.Y, b.P2.Y, b.P3.Y)};
    s[6] = lerp(b.P2, b.P3, t);
  } else if (b.Degree == 2) {
    // Entries 2 and 6 stay unset for a quadratic, and the controls of a line do too;
    // JBEZIER_CREATE skips those slots for that degree.
    s[1] = lerp(b.P0, b.P1, t);
    s[5] = lerp(b.P1, b.P3, t);
  }
  b.SpanT = t;
}

TJBEZIERARRAY_2 JBEZIER_SPLIT(Jbezier& b, double t) {
  if (t != b.SpanT) JBEZIER_GENERATESPAN(b, t);
  const TJPOINTARRAY_4 first{b.Span[0], b.Span[1], b.Span[2], b.Span[3]};
  const TJPOINTARRAY_4 second{b.Span[4], b.Span[5], b.Span[6], b.Span[7]};
  return {JBEZIER_CREATE(first, b.Degree), JBEZIER_CREATE(second, b.Degree)};
}

TJBEZIERARRAY_2 JBEZIER_SPLIT(Jbezier& b) {
  TJBEZIERARRAY_2 r = JBEZIER_SPLIT(b, b.Degree == 1 ? 0.5000001 : 0.5);
  // The pieces come back from the split with interval 0 to 1, so each gets its half of the
  // parent's: 0.5..1 becomes 0.5..0.75 and 0.75..1.
  const double m = (b.T0 + b.T1) / 2;
  JBEZIER_SETORIGINALT(r[0], b.T0, m);
  JBEZIER_SETORIGINALT(r[1], m, b.T1);
  return r;
}

Jbezier JBEZIER_SPLIT(Jbezier& b, double t1, double t2) {
  if (t1 == 0) return JBEZIER_SPLIT(b, t2)[0];
  if (t2 == 1) return JBEZIER_SPLIT(b, t1)[1];
  Jbezier r = JBEZIER_SPLIT(b, t1)[1];
  // The second cut falls on the remainder, so t2 is rescaled to it: 0.25 and 0.75 give 0.5 / 0.75,
  // about 0.667. This needs t1 below 1. The result's own interval is 0 to 1, not t1 to t2.
  return JBEZIER_SPLIT(r, (t2 - t1) / (1 - t1))[0];
}

void JBEZIER_REVERSE(Jbezier& b) {
  std::swap(b.P0, b.P3);
  if (b.Degree == 3) std::swap(b.P1, b.P2);
  if (b.Degree == 1) {
    b.P1 = b.P0;
    b.P2 = b.P3;
  }
}

ARRAYOFDOUBLE JBEZIER_GETYVALUES(const Jbezier& b) {
  if (b.Degree == 3) return {b.P0.Y, b.P1.Y, b.P2.Y, b.P3.Y};
  if (b.Degree == 2) return {b.P0.Y, b.P1.Y, b.P3.Y};
  return {b.P0.Y, b.P3.Y};
}

Jbezier JBEZIER_ALIGN(const Jbezier& b, const JPoint& p1, const JPoint& p2) {
  Jbezier r = b;
  JPoint* pts[4] = {&r.P0, &r.P1, &r.P2, &r.P3};
  // A level pair needs only the shift, since both points then have Y 0.
  if (p1.Y == p2.Y) {
    for (JPoint* p : pts) {
      p->X -= p1.X;
      p->Y -= p1.Y;
    }
    return r;
  }
  const double a = std::atan2(p2.Y - p1.Y, p2.X - p1.X);
  // Turning by minus the direction angle and a further half turn sends p2 to negative x: from p1
  // (0, 0), p2 (0, 10) lands on (-10, 0). Afterwards the size of a point's Y is its distance from
  // the line through p1 and p2.
  const double angle = -(M_PI + a);
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (JPoint* p : pts) {
    const double x = p->X - p1.X, y = p->Y - p1.Y;
    p->X = x * ca - y * sa;
    p->Y = x * sa + y * ca;
  }
  return r;
}

}  // namespace J_BEZIER
