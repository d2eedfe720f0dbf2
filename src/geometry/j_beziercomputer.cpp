#include "geometry/j_beziercomputer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace J_BEZIERCOMPUTER {

int32_t MODE_REJECTPOINTS = 0;
int32_t NEXTSERIAL = 1;

namespace {

constexpr std::array<std::array<double, 4>, 4> kBinomials{{
    {1, 0, 0, 0},
    {1, 1, 0, 0},
    {1, 2, 1, 0},
    {1, 3, 3, 1},
}};

// The Bernstein value of degree N over w[0..N]: the steps of the general loop below for a
// degree known in advance (the same products and sums in the same order, so the same doubles),
// without its tables of powers set to zero first.
template <size_t N>
double bernsteinValue(double t, const double* w) {
  double tp[N + 1], up[N + 1];
  tp[0] = up[0] = 1;
  for (size_t i = 1; i <= N; ++i) {
    tp[i] = tp[i - 1] * t;
    up[i] = up[i - 1] * (1.0 - t);
  }
  double sum = 0;
  for (size_t i = 0; i <= N; ++i) sum += kBinomials[N][i] * up[N - i] * tp[i] * w[i];
  return sum;
}

// The first derivative the same way: the differences of w scaled by N, then their value.
template <size_t N>
double bernsteinSlope(double t, const double* w) {
  double next[N];
  for (size_t i = 0; i < N; ++i) next[i] = static_cast<double>(N) * (w[i + 1] - w[i]);
  return bernsteinValue<N - 1>(t, next);
}

// Bernstein value (d = 0) or derivative over a small coefficient list.
double bernstein(int32_t d, double t, const double* w, size_t count) {
  if (count <= 1) return 0.0;
  // lines, quadratics and cubics, the value and the first derivative: the Newton steps of the
  // root search ask for nothing else (a line's derivative comes from the loop: one coefficient
  // has the value 0 there)
  if (d == 0 && count == 4) return bernsteinValue<3>(t, w);
  if (d == 0 && count == 3) return bernsteinValue<2>(t, w);
  if (d == 0 && count == 2) return bernsteinValue<1>(t, w);
  if (d == 1 && count == 4) return bernsteinSlope<3>(t, w);
  if (d == 1 && count == 3) return bernsteinSlope<2>(t, w);
  const size_t n = count - 1;
  if (d <= 0) {
    double sum = 0;
    // powers of t and 1 - t by multiplication (the exponents are small whole numbers)
    std::array<double, 17> tp{}, up{};
    const size_t m = std::min(n, tp.size() - 1);
    tp[0] = up[0] = 1;
    for (size_t i = 1; i <= m; ++i) {
      tp[i] = tp[i - 1] * t;
      up[i] = up[i - 1] * (1.0 - t);
    }
    for (size_t i = 0; i <= n; ++i) {
      const double a = n - i <= m ? up[n - i] : std::pow(1.0 - t, static_cast<double>(n - i));
      const double b = i <= m ? tp[i] : std::pow(t, static_cast<double>(i));
      sum += BINOMIALS(static_cast<int32_t>(n), static_cast<int32_t>(i)) * a * b * w[i];
    }
    return sum;
  }
  std::array<double, 16> next{};
  for (size_t i = 0; i < n && i < next.size(); ++i) next[i] = static_cast<double>(n) * (w[i + 1] - w[i]);
  return bernstein(d - 1, t, next.data(), std::min(n, next.size()));
}

// The derivative's roots on one axis of a cubic, q0..q3 (nothing when both control values lie
// within the end points' range). A derivative with no square term is solved as a linear one.
int cubicAxisRoots(double q0, double q1, double q2, double q3, double roots[2]) {
  const double lo = std::min(q0, q3), hi = std::max(q0, q3);
  if (q1 >= lo && q1 <= hi && q2 >= lo && q2 <= hi) return 0;
  const double a = q1 - q0, b = q2 - q1, c = q3 - q2;
  const double A = a - 2 * b + c;
  if (A == 0) {
    if (a == b) return 0;
    roots[0] = a / (2 * (a - b));
    return 1;
  }
  const double disc = (2 * b - 2 * a) * (2 * b - 2 * a) - 2 * a * 2 * A;
  if (!(disc >= 0)) return 0;
  const double s = std::sqrt(disc);
  roots[0] = (2 * (a - b) + s) / (2 * A);
  roots[1] = (2 * (a - b) - s) / (2 * A);
  return 2;
}

int quadAxisRoot(double q0, double q1, double q2, double roots[1]) {
  const double lo = std::min(q0, q2), hi = std::max(q0, q2);
  if (q1 >= lo && q1 <= hi) return 0;
  const double den = q0 - 2 * q1 + q2;
  if (den == 0) return 0;
  roots[0] = (q0 - q1) / den;
  return 1;
}

TBBOX endBox(double x0, double y0, double x1, double y1) {
  return TBBOX{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

}  // namespace

double BINOMIALS(int32_t n, int32_t k) {
  if (n >= 0 && n <= 3 && k >= 0 && k <= 3) return kBinomials[n][k];
  if (k < 0 || k > n) return 0;
  double r = 1;
  for (int32_t i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

double GETDERIVATIVE(int32_t d, double t, const ARRAYOFDOUBLE& w) { return bernstein(d, t, w.data(), w.size()); }

double DIST(double x1, double y1, double x2, double y2) { return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }

void EXANDXBOUNDS(TBBOX& b, double x) {
  if (x < b.XMin)
    b.XMin = x;
  else if (x > b.XMax)
    b.XMax = x;
}

void EXANDYBOUNDS(TBBOX& b, double y) {
  if (y < b.YMin)
    b.YMin = y;
  else if (y > b.YMax)
    b.YMax = y;
}

TBBOX CALCULATE_STANDARD_BBOX3(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                               double y3) {
  double l, d, r, h;
  return CALCULATE_EXTREMA3(x0, y0, x1, y1, x2, y2, x3, y3, l, d, r, h);
}

TBBOX CALCULATE_STANDARD_BBOX2(double x0, double y0, double x1, double y1, double x2, double y2) {
  double l, d, r, h;
  return CALCULATE_EXTREMA2(x0, y0, x1, y1, x2, y2, l, d, r, h);
}

TBBOX CALCULATE_EXTREMA3(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                         double& tLeft, double& tLow, double& tRight, double& tHigh) {
  tLeft = tLow = tRight = tHigh = 0;
  TBBOX box = endBox(x0, y0, x3, y3);
  double roots[2];
  int n = cubicAxisRoots(x0, x1, x2, x3, roots);
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    if (!(t > 0 && t < 1)) continue;
    const double v = CALCULATE_BEZIER3(t, x0, x1, x2, x3);
    if (v < box.XMin) {
      box.XMin = v;
      tLeft = t;
    } else if (v > box.XMax) {
      box.XMax = v;
      tRight = t;
    }
  }
  n = cubicAxisRoots(y0, y1, y2, y3, roots);
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    if (!(t > 0 && t < 1)) continue;
    const double v = CALCULATE_BEZIER3(t, y0, y1, y2, y3);
    if (v < box.YMin) {
      box.YMin = v;
      tLow = t;
    } else if (v > box.YMax) {
      box.YMax = v;
      tHigh = t;
    }
  }
  return box;
}

TBBOX CALCULATE_EXTREMA2(double x0, double y0, double x1, double y1, double x2, double y2, double& tLeft,
                         double& tLow, double& tRight, double& tHigh) {
  tLeft = tLow = tRight = tHigh = 0;
  TBBOX box = endBox(x0, y0, x2, y2);
  double root[1];
  if (quadAxisRoot(x0, x1, x2, root) == 1 && root[0] > 0 && root[0] < 1) {
    const double v = CALCULATE_BEZIER2(root[0], x0, x1, x2);
    if (v < box.XMin) {
      box.XMin = v;
      tLeft = root[0];
    } else if (v > box.XMax) {
      box.XMax = v;
      tRight = root[0];
    }
  }
  if (quadAxisRoot(y0, y1, y2, root) == 1 && root[0] > 0 && root[0] < 1) {
    const double v = CALCULATE_BEZIER2(root[0], y0, y1, y2);
    if (v < box.YMin) {
      box.YMin = v;
      tLow = root[0];
    } else if (v > box.YMax) {
      box.YMax = v;
      tHigh = root[0];
    }
  }
  return box;
}

bool SAME_SIGNS(double a, double b) { return a * b >= 0; }

bool INTERSECTION(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                  double& x, double& y) {
  const double a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
  const double r3 = a1 * x3 + b1 * y3 + c1, r4 = a1 * x4 + b1 * y4 + c1;
  if (r3 != 0 && r4 != 0 && SAME_SIGNS(r3, r4)) return false;
  const double a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
  const double r1 = a2 * x1 + b2 * y1 + c2, r2 = a2 * x2 + b2 * y2 + c2;
  if (r1 != 0 && r2 != 0 && SAME_SIGNS(r1, r2)) return false;
  const double denom = a1 * b2 - a2 * b1;
  if (denom == 0) return false;
  // The exact crossing: the half-unit rounding offset of the integer form would put the point
  // beside both lines once the division is done in doubles.
  x = (b1 * c2 - b2 * c1) / denom;
  y = (a2 * c1 - a1 * c2) / denom;
  return true;
}

double MAP(double v, double a, double b, double c, double d) {
  if (b == a) return (c + d) / 2;
  const double r = c + (d - c) * (v - a) / (b - a);
  return std::isfinite(r) ? r : (c + d) / 2;
}

bool ARRAYCONTAINS(const ARRAYOFDOUBLE& a, double v) {
  return std::any_of(a.begin(), a.end(), [v](double e) { return std::fabs(e - v) < 0.0001; });
}

double FINDROOTSRECURSIVE(int32_t d, double t, const ARRAYOFDOUBLE& w, double offset, double depth) {
  for (;;) {
    const double f = GETDERIVATIVE(d, t, w) - offset;
    const double fp = GETDERIVATIVE(d + 1, t, w);
    double tn = (fp != 0) ? t - f / fp : t - f;
    if (!std::isfinite(tn) && fp != 0) tn = t - f;
    if (depth > 12) {
      if (std::fabs(t - tn) < 1e-6) return std::nearbyint(tn * 1e6) / 1e6;
      throw RootError("Newton-Raphson ran past recursion depth");
    }
    if (std::fabs(t - tn) <= 1e-6) return tn;
    t = tn;
    depth += 1;
  }
}

double FINDROOTS(int32_t d, double t, const ARRAYOFDOUBLE& w, double offset) {
  return FINDROOTSRECURSIVE(d, t, w, offset, 0);
}

double FINDROOTS(int32_t d, double t, const ARRAYOFDOUBLE& w) { return FINDROOTS(d, t, w, 0); }

ARRAYOFDOUBLE FINDALLROOTS(int32_t d, const ARRAYOFDOUBLE& w) {
  ARRAYOFDOUBLE roots;
  if (w.empty()) return roots;
  std::array<double, 4> c{};
  for (size_t i = 0; i < 4; ++i) c[i] = i < w.size() ? w[i] : w[0];
  if (std::all_of(c.begin(), c.end(), [](double v) { return v > 6; }) ||
      std::all_of(c.begin(), c.end(), [](double v) { return v < -6; }))
    return roots;
  const int64_t left = static_cast<int64_t>(w.size()) - d;
  if (left < 2) return roots;
  if (left == 2) {
    ARRAYOFDOUBLE v = w;
    while (v.size() > 2) {
      const size_t n = v.size() - 1;
      ARRAYOFDOUBLE next(n);
      for (size_t i = 0; i < n; ++i) next[i] = static_cast<double>(n) * (v[i + 1] - v[i]);
      v.swap(next);
    }
    const double t = MAP(0, v[0], v[1], 0, 1);
    if (t >= 0 && t <= 1) roots.push_back(t);
    return roots;
  }
  double s = 0;
  while (s <= 1) {
    try {
      double r = FINDROOTS(d, s, w);
      r = std::trunc(r * 1e6) / 1e6;
      if (r >= 0 && r <= 1 && std::fabs(r - s) > 1e-6 && !ARRAYCONTAINS(roots, r)) roots.push_back(r);
    } catch (...) {
      // a sample that does not settle is dropped
    }
    s = static_cast<double>(static_cast<long double>(s) + 0.01L);
  }
  return roots;
}

}  // namespace J_BEZIERCOMPUTER
