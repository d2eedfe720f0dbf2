// Integer Bezier primitives: midpoints, splits, distances and the cubic-to-quadratic rule.
#include "model/nbezier.h"

#include <cmath>

#include "model/pascal.h"
#include "model/quickround.h"

namespace NBEZIER {

// Integer division rounds towards zero, so 3 gives 1 and -3 gives -1.
TPOINT MIDLINE(const TPOINT& a, const TPOINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Halves the cubic by repeated midpoints (t = 1/2). Both halves share the point m, and the end
// points are copied before the outputs are written, so left or right may be the same object as b.
void SUBDIVIDEBEZIER(const BPOINT& b, BPOINT& left, BPOINT& right) {
  const TPOINT m01 = MIDLINE(b[0], b[1]);
  const TPOINT m12 = MIDLINE(b[1], b[2]);
  const TPOINT m23 = MIDLINE(b[2], b[3]);
  const TPOINT m012 = MIDLINE(m01, m12);
  const TPOINT m123 = MIDLINE(m12, m23);
  const TPOINT m = MIDLINE(m012, m123);
  const TPOINT p0 = b[0], p3 = b[3];
  left = {p0, m01, m012, m};
  right = {m, m123, m23, p3};
}

uint16_t DIST(const TPOINT& a, const TPOINT& b) {
  const double dx = zelk::wrap16(static_cast<int64_t>(b.x) - a.x);
  const double dy = zelk::wrap16(static_cast<int64_t>(b.y) - a.y);
  return static_cast<uint16_t>(zelk::qround(std::sqrt(dx * dx + dy * dy)));
}

// Extends each end's control arm by 1.5 to get the quadratic control that end implies; q is their
// midpoint and the result their distance. For (0,0), (20,40), (40,40), (60,0) both ends give
// (30,60), so the distance is 0 and one quadratic fits.
int32_t DDIST(const BPOINT& b, TPOINT& q) {
  auto r15 = [](int32_t v) { return static_cast<int32_t>(zelk::qround(1.5 * v)); };
  const TPOINT q0{b[0].x + r15(b[1].x - b[0].x), b[0].y + r15(b[1].y - b[0].y)};
  const TPOINT q1{b[3].x + r15(b[2].x - b[3].x), b[3].y + r15(b[2].y - b[3].y)};
  q = {static_cast<int32_t>(zelk::qround((static_cast<double>(q0.x) + q1.x) * 0.5)),
       static_cast<int32_t>(zelk::qround((static_cast<double>(q0.y) + q1.y) * 0.5))};
  return DIST(q0, q1);
}

TPOINT ADIVIDE(const TPOINT& a, const TPOINT& b, double t) {
  return {static_cast<int32_t>(zelk::pround(a.x + (static_cast<double>(b.x) - a.x) * t)),
          static_cast<int32_t>(zelk::pround(a.y + (static_cast<double>(b.y) - a.y) * t))};
}

int32_t MAXLEN(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d) {
  return static_cast<int32_t>(DIST(a, b)) + DIST(b, c) + DIST(c, d);
}

// Splits the curve at t by repeated interpolation. With the returned point as P, the parts are p0,
// e, h, P and P, f2, g, p3, so cn holds the inner controls of both.
TPOINT CUBICBEZIER2(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, double t,
                    CNOUT& cn) {
  const TPOINT e = ADIVIDE(p0, p1, t);
  const TPOINT f = ADIVIDE(p1, p2, t);
  const TPOINT g = ADIVIDE(p2, p3, t);
  const TPOINT h = ADIVIDE(e, f, t);
  const TPOINT f2 = ADIVIDE(f, g, t);
  cn = {e, h, f2, g};
  return ADIVIDE(h, f2, t);
}

TPOINT QUADBEZIER2(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, double t, CNOUT& cn) {
  const TPOINT d = ADIVIDE(p0, p1, t);
  const TPOINT e = ADIVIDE(p1, p2, t);
  cn = {p0, d, e, p2};
  return ADIVIDE(d, e, t);
}

namespace {

// The two quadratic controls of the three-quarter rule.
void threeQuarter(const BPOINT& a, TPOINT& c1, TPOINT& c2) {
  // Each control lies three quarters of the way from its end point to the cubic control: from 0 to
  // 40 the midpoints are 20, then 30.
  c1 = MIDLINE(MIDLINE(a[0], a[1]), a[1]);
  c2 = MIDLINE(a[2], MIDLINE(a[2], a[3]));
}

}  // namespace

namespace {

// The list of the three-quarter rule: 3 to 6 points.
uint16_t threeQuarterList(const BPOINT& b, PARRAY& out) {
  // The gap between the implied controls picks the form: below 5 one quadratic, below 50 two
  // controls, otherwise the cubic is halved and each half judged by itself. Points go into out
  // from index 1.
  TPOINT q;
  const int32_t d = DDIST(b, q);
  if (d < 5) {
    out[1] = b[0]; out[2] = q; out[3] = b[3];
    return 3;
  }
  if (d < 50) {
    out[1] = b[0];
    threeQuarter(b, out[2], out[3]);
    out[4] = b[3];
    return 4;
  }
  BPOINT left, right;
  SUBDIVIDEBEZIER(b, left, right);
  const TPOINT m = left[3];
  TPOINT a, bq;
  const bool leftFlat = DDIST(left, a) < 5;
  const bool rightFlat = DDIST(right, bq) < 5;
  TPOINT l1, l2, r1, r2;
  threeQuarter(left, l1, l2);
  threeQuarter(right, r1, r2);
  out[1] = b[0];
  if (leftFlat && rightFlat) {
    out[2] = a; out[3] = m; out[4] = bq; out[5] = b[3];
    return 5;
  }
  if (leftFlat) {
    out[2] = a; out[3] = r1; out[4] = r2; out[5] = b[3];
    return 5;
  }
  if (rightFlat) {
    out[2] = l1; out[3] = l2; out[4] = m; out[5] = bq; out[6] = b[3];
    return 6;
  }
  // The split point m is left out: l2 and r1 lie equally far on either side of it, so their
  // midpoint gives it back, apart from rounding.
  out[2] = l1; out[3] = l2; out[4] = r1; out[5] = r2; out[6] = b[3];
  return 6;
}

}  // namespace

// The short list is kept only if its measured deviation is within QUADTOLERANCE; otherwise
// FINERQUAD gets the same out and its count is returned.
uint16_t CUBICTOQUAD(const BPOINT& b, PARRAY& out) {
  const uint16_t count = threeQuarterList(b, out);
  if (QUADDEVIATION(b, out, count, QUADTOLERANCE) <= QUADTOLERANCE) return count;
  return FINERQUAD(b, out);
}

}  // namespace NBEZIER
