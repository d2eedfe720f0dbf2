/*
 * Shortens a chain of cubic Bezier segments by replacing runs of neighbouring segments with single
 * fitted cubics that stay within a tolerance. The caller empties the chain with BA_Reset, appends
 * points with BA_Add, calls BA_Simplify and reads the result back with BA_Get. All four share one
 * chain and one read position, so only one chain can be worked on at a time. Each candidate run is
 * sampled, fitted by least squares, rounded to whole coordinates and then measured against its
 * samples.
 */
#include "geometry/ba_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BAFIT {

namespace {

struct P {
  double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double len(P a) { return std::sqrt(dot(a, a)); }

struct Seg {
  P p0, p1, p2, p3;
};

// Holds the input until BA_Simplify succeeds, then the simplified chain; a failure leaves the
// input in place.
std::vector<BA_ITEM> gChain;
size_t gNext = 0;

constexpr int kSamplesPerSegment = 16;
// Bounds the work per fit, since deviation compares every sample with every piece of the other
// polyline: 100 segments already give 1601 samples.
constexpr int kMaxRun = 100;

P at(const Seg& s, double t) {
  const double u = 1 - t;
  return s.p0 * (u * u * u) + s.p1 * (3 * u * u * t) + s.p2 * (3 * u * t * t) + s.p3 * (t * t * t);
}

P deriv(const Seg& s, double t) {
  const double u = 1 - t;
  return (s.p1 - s.p0) * (3 * u * u) + (s.p2 - s.p1) * (6 * u * t) + (s.p3 - s.p2) * (3 * t * t);
}

P deriv2(const Seg& s, double t) {
  return (s.p2 - s.p1 * 2 + s.p0) * (6 * (1 - t)) + (s.p3 - s.p2 * 2 + s.p1) * (6 * t);
}

// Kind 0 is an end point and kind 1 a control point, in the order 0 1 1 0 1 1 0. Neighbours share
// their end point, so n segments take 3n + 1 items: 7 items make 2 segments. A lone end point
// passes but yields no segment.
bool parse(const std::vector<BA_ITEM>& chain, std::vector<Seg>& segs) {
  if (chain.empty() || chain[0].kind != 0 || (chain.size() - 1) % 3 != 0) return false;
  auto pt = [](const BA_ITEM& i) { return P{double(i.x), double(i.y)}; };
  for (size_t k = 1; k + 2 < chain.size(); k += 3) {
    if (chain[k].kind != 1 || chain[k + 1].kind != 1 || chain[k + 2].kind != 0) return false;
    segs.push_back(Seg{pt(chain[k - 1]), pt(chain[k]), pt(chain[k + 1]), pt(chain[k + 2])});
  }
  return true;
}

// Samples segments i up to but not including j. Each segment skips t = 0, which is the end of the
// one before, so two segments give 33 points and no doubled joint.
std::vector<P> sampleRun(const std::vector<Seg>& segs, size_t i, size_t j) {
  std::vector<P> pts{segs[i].p0};
  for (size_t s = i; s < j; ++s)
    for (int k = 1; k <= kSamplesPerSegment; ++k) pts.push_back(at(segs[s], double(k) / kSamplesPerSegment));
  return pts;
}

double distToPolyline(P p, const std::vector<P>& poly) {
  double best = 1e300;
  for (size_t k = 1; k < poly.size(); ++k) {
    const P a = poly[k - 1], d = poly[k] - a;
    const double l2 = dot(d, d);
    // A piece of zero length counts as its start point, which avoids a division by zero.
    double t = l2 > 0 ? dot(p - a, d) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, len(p - (a + d * t)));
  }
  return best;
}

// Sampled deviation between a fitted cubic and the run's samples, measured both ways.
double deviation(const Seg& fit, const std::vector<P>& run) {
  std::vector<P> dense;
  const int n = std::max<int>(64, static_cast<int>(run.size()) * 2);
  for (int k = 0; k <= n; ++k) dense.push_back(at(fit, double(k) / n));
  double worst = 0;
  for (const P& p : run) worst = std::max(worst, distToPolyline(p, dense));
  // The first direction alone would miss a fit that passes near every sample but also bulges or
  // loops away from the run.
  for (const P& p : dense) worst = std::max(worst, distToPolyline(p, run));
  return worst;
}

P unit(P v) {
  const double l = len(v);
  return l > 0 ? v * (1 / l) : P{};
}

// Falls back to the next point when a control point coincides with the end. The result is zero
// only when all four points coincide.
P startTangent(const Seg& s) {
  for (P v : {s.p1 - s.p0, s.p2 - s.p0, s.p3 - s.p0})
    if (len(v) > 0) return unit(v);
  return {};
}

// Points backwards from p3 into the curve, so fitCubic adds a positive multiple of it to place the
// second control point.
P endTangent(const Seg& s) {
  for (P v : {s.p2 - s.p3, s.p1 - s.p3, s.p0 - s.p3})
    if (len(v) > 0) return unit(v);
  return {};
}

// Least-squares cubic through the samples with fixed ends and end directions.
Seg fitCubic(const std::vector<P>& pts, P t1, P t2) {
  // The only unknowns are al1 and al2, the distances of the control points from their ends along
  // t1 and t2. Each pass solves for them with the parameters u held fixed, then moves u closer to
  // the fitted curve. The first u are the shares of the length travelled along the samples.
  const P a = pts.front(), b = pts.back();
  std::vector<double> u(pts.size(), 0.0);
  for (size_t k = 1; k < pts.size(); ++k) u[k] = u[k - 1] + len(pts[k] - pts[k - 1]);
  const double total = u.back();
  for (double& v : u) v = total > 0 ? v / total : 0;
  Seg fit{a, a, b, b};
  for (int pass = 0; pass < 4; ++pass) {
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (size_t k = 0; k < pts.size(); ++k) {
      const double t = u[k], s = 1 - t;
      const P A1 = t1 * (3 * s * s * t), A2 = t2 * (3 * s * t * t);
      c00 += dot(A1, A1);
      c01 += dot(A1, A2);
      c11 += dot(A2, A2);
      // The part of the curve that does not depend on al1 and al2: both control points placed on
      // their ends.
      const P base = a * (s * s * s + 3 * s * s * t) + b * (3 * s * t * t + t * t * t);
      const P rest = pts[k] - base;
      x0 += dot(A1, rest);
      x1 += dot(A2, rest);
    }
    const double det = c00 * c11 - c01 * c01;
    double al1 = 0, al2 = 0;
    if (std::fabs(det) > 1e-12) {
      al1 = (x0 * c11 - x1 * c01) / det;
      al2 = (c00 * x1 - c01 * x0) / det;
    }
    const double chord = len(b - a);
    // A negative or tiny distance would turn the end direction round or lose it, so a third of the
    // chord is used instead. The negated comparisons also catch NaN.
    if (!(al1 > 1e-6 * chord) || !(al2 > 1e-6 * chord) || !std::isfinite(al1) || !std::isfinite(al2))
      al1 = al2 = chord / 3;
    fit = Seg{a, a + t1 * al1, b + t2 * al2, b};
    // Newton step on every parameter toward the nearest point of the fitted curve
    for (size_t k = 1; k + 1 < pts.size(); ++k) {
      const P d = at(fit, u[k]) - pts[k], d1 = deriv(fit, u[k]), d2 = deriv2(fit, u[k]);
      const double den = dot(d1, d1) + dot(d, d2);
      if (std::fabs(den) > 1e-12) u[k] = std::clamp(u[k] - dot(d, d1) / den, 0.0, 1.0);
    }
  }
  return fit;
}

Seg rounded(const Seg& s) {
  auto r = [](P p) { return P{std::nearbyint(p.x), std::nearbyint(p.y)}; };
  return Seg{r(s.p0), r(s.p1), r(s.p2), r(s.p3)};
}

}  // namespace

void BA_Reset() {
  gChain.clear();
  gNext = 0;
}

void BA_Add(int32_t x, int32_t y, int32_t kind) { gChain.push_back(BA_ITEM{x, y, kind}); }

int32_t BA_Simplify(int32_t maxerror, int32_t limit) {
  std::vector<Seg> segs;
  if (!parse(gChain, segs) || segs.empty()) return 1;
  // The smaller of the two bounds applies, and a negative one counts as 0.
  const double tol = std::max(0, std::min(maxerror, limit));
  std::vector<Seg> out;
  size_t i = 0;
  while (i < segs.size()) {
    // A run of one segment is the fallback: it is copied unchanged, and i still advances.
    size_t best = i + 1;
    Seg bestFit = segs[i];
    for (size_t j = i + 2; j <= segs.size() && j - i <= kMaxRun; ++j) {
      const std::vector<P> run = sampleRun(segs, i, j);
      const Seg fit = rounded(fitCubic(run, startTangent(segs[i]), endTangent(segs[j - 1])));
      // The fit is measured after rounding, so the tolerance holds for the coordinates stored. The
      // run grows until its first failure: if segments 0 to 2 fit but 0 to 3 do not, one cubic
      // replaces the first three and the next run starts at segment 3.
      if (deviation(fit, run) > tol) break;
      best = j;
      bestFit = fit;
    }
    out.push_back(bestFit);
    i = best;
  }
  std::vector<BA_ITEM> chain;
  auto item = [](P p, int32_t kind) {
    return BA_ITEM{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), kind};
  };
  // The first point is written once and each segment adds three items, which gives back the layout
  // parse accepts.
  chain.push_back(item(out.front().p0, 0));
  for (const Seg& s : out) {
    chain.push_back(item(s.p1, 1));
    chain.push_back(item(s.p2, 1));
    chain.push_back(item(s.p3, 0));
  }
  gChain.swap(chain);
  gNext = 0;
  return 0;
}

int32_t BA_Get(int32_t restart, BA_ITEM& item) {
  if (restart) gNext = 0;
  if (gNext >= gChain.size()) {
    item = BA_ITEM{};
    return 0;
  }
  item = gChain[gNext++];
  // The last item comes with 0, so it must be used before stopping: three items return 1, 1, 0. A
  // further call also returns 0, but with a cleared item.
  return gNext < gChain.size() ? 1 : 0;
}

}  // namespace BAFIT
