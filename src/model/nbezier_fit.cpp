// How far quadratic curves stray from a cubic segment, and the finer conversion of a segment whose
// three-quarter pieces stray too far from it.
#include "model/nbezier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/pascal.h"

namespace NBEZIER {

namespace {

struct XY {
  double x, y;
};
XY operator+(XY a, XY b) { return {a.x + b.x, a.y + b.y}; }
XY operator-(XY a, XY b) { return {a.x - b.x, a.y - b.y}; }
XY operator*(XY a, double k) { return {a.x * k, a.y * k}; }
double dot(XY a, XY b) { return a.x * b.x + a.y * b.y; }
double length(XY a) { return std::sqrt(a.x * a.x + a.y * a.y); }
XY real(const TPOINT& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// A cubic Bezier curve; a quadratic one is held raised to its cubic form.
using Curve = std::array<XY, 4>;

XY at(const Curve& c, double t) {
  const double u = 1 - t;
  return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

XY slope(const Curve& c, double t) {
  const double u = 1 - t;
  return (c[1] - c[0]) * (3 * u * u) + (c[2] - c[1]) * (6 * u * t) + (c[3] - c[2]) * (3 * t * t);
}

XY bend(const Curve& c, double t) {
  return (c[2] - c[1] * 2 + c[0]) * (6 * (1 - t)) + (c[3] - c[2] * 2 + c[1]) * (6 * t);
}

Curve quadratic(XY a, XY q, XY b) { return {a, a + (q - a) * (2.0 / 3), b + (q - b) * (2.0 / 3), b}; }

// The part of c from t0 to t1.
Curve span(const Curve& c, double t0, double t1) {
  const XY a = at(c, t0), b = at(c, t1);
  const double k = (t1 - t0) / 3;
  return {a, a + slope(c, t0) * k, b - slope(c, t1) * k, b};
}

// The quadratic curves of a conversion list: its first and last points are the ends, the others
// controls, and a node lies midway between two successive controls. Two points make a line.
void curvesOf(const std::vector<XY>& list, std::vector<Curve>& out) {
  out.clear();
  const size_t n = list.size();
  if (n == 2) {
    out.push_back(quadratic(list[0], (list[0] + list[1]) * 0.5, list[1]));
    return;
  }
  XY from = list[0];
  for (size_t k = 1; k + 1 < n; ++k) {
    const XY to = k + 2 < n ? (list[k] + list[k + 1]) * 0.5 : list[n - 1];
    out.push_back(quadratic(from, list[k], to));
    from = to;
  }
}

// Distances from points to curves joined end to end: the nearest chord of a polyline through
// them (a chord for every 8 units of a curve's control polygon, at least 8 a curve), then Newton
// steps on the curve from there, or a golden-section search about that chord where they fail.
// Every distance is one to a point of the curves, so it is never less than the true one.
class Run {
 public:
  explicit Run(const std::vector<Curve>& curves) : curves_(curves) {
    for (size_t c = 0; c < curves.size(); ++c) {
      const Curve& q = curves[c];
      const double polygon = length(q[1] - q[0]) + length(q[2] - q[1]) + length(q[3] - q[2]);
      const int n = static_cast<int>(std::clamp(std::ceil(polygon / 8), 8.0, 2048.0));
      for (int k = 0; k < n; ++k) {
        poly_.push_back(at(q, static_cast<double>(k) / n));
        chords_.push_back({static_cast<int>(c), static_cast<double>(k) / n, static_cast<double>(k + 1) / n, 0});
      }
    }
    poly_.push_back(curves.back()[3]);
    for (size_t j = 0; j < chords_.size(); ++j) {
      Chord& ch = chords_[j];
      double s;
      // a short span bulges most near its middle: half as much again leaves room for the rest
      ch.bulge = 1.5 * toChord(at(curves[ch.curve], (ch.t0 + ch.t1) / 2), static_cast<int>(j), s) + 1e-3;
    }
  }

  // The distance from p; hint is the chord the search starts from, and becomes the nearest one.
  double from(XY p, int& hint) const {
    const int count = static_cast<int>(chords_.size());
    int j = std::clamp(hint, 0, count - 1);
    double d = squareToChord(p, j);  // squared, until the nearest chord is known
    // walk to a nearest chord from the hint; far from it, look at every chord
    for (int step : {-1, 1}) {
      while (j + step >= 0 && j + step < count) {
        const double d2 = squareToChord(p, j + step);
        if (d2 >= d) break;
        j += step, d = d2;
      }
    }
    if (d > NEAR * NEAR) {
      for (int k = 0; k < count; ++k) {
        const double d2 = squareToChord(p, k);
        if (d2 < d) j = k, d = d2;
      }
    }
    d = std::sqrt(d);
    hint = j;
    const Chord& ch = chords_[j];
    const Curve& c = curves_[ch.curve];
    auto f = [&](double t) { return length(at(c, t) - p); };
    // Newton steps from the point of the chord, which stand when they end as near as the chord
    // and its bulge allow; else a golden-section search about the chord
    double s;
    toChord(p, j, s);
    double t = ch.t0 + s * (ch.t1 - ch.t0);
    double best = std::min(f(ch.t0), f(ch.t1));
    for (int n = 0; n < 3; ++n) {
      const XY e = at(c, t) - p, v = slope(c, t);
      const double g = dot(e, v), h = dot(v, v) + dot(e, bend(c, t));
      if (h <= 0) break;
      t = std::clamp(t - g / h, 0.0, 1.0);
      best = std::min(best, f(t));
    }
    if (best <= d + ch.bulge + 1e-6) return best;
    const double w = ch.t1 - ch.t0;
    double lo = std::max(0.0, ch.t0 - w), hi = std::min(1.0, ch.t1 + w);
    constexpr double G = 0.6180339887498949;
    double t1 = hi - G * (hi - lo), t2 = lo + G * (hi - lo), f1 = f(t1), f2 = f(t2);
    for (int n = 0; n < 20; ++n) {
      if (f1 < f2) {
        hi = t2, t2 = t1, f2 = f1, t1 = hi - G * (hi - lo), f1 = f(t1);
      } else {
        lo = t1, t1 = t2, f1 = f2, t2 = lo + G * (hi - lo), f2 = f(t2);
      }
    }
    return std::min({best, f1, f2});
  }

 private:
  struct Chord {
    int curve;
    double t0, t1;
    double bulge;  // about how far the curve strays from the chord, with room to spare
  };
  // a walk that ends this close needs no wider look: a nearer chord elsewhere (where the curves
  // loop back) changes nothing about whether the curves keep within the tolerance
  static constexpr double NEAR = QUADTOLERANCE;

  double squareToChord(XY p, int j) const {
    const XY a = poly_[j], v = poly_[j + 1] - a;
    const double vv = dot(v, v);
    const double s = vv > 0 ? std::clamp(dot(p - a, v) / vv, 0.0, 1.0) : 0.0;
    const XY e = a + v * s - p;
    return dot(e, e);
  }

  // The distance from p to chord j, and where along it (0 to 1) the nearest point lies.
  double toChord(XY p, int j, double& s) const {
    const XY a = poly_[j], v = poly_[j + 1] - a;
    const double vv = dot(v, v);
    s = vv > 0 ? std::clamp(dot(p - a, v) / vv, 0.0, 1.0) : 0.0;
    return length(a + v * s - p);
  }

  const std::vector<Curve>& curves_;
  std::vector<XY> poly_;
  std::vector<Chord> chords_;
};

// The greatest distance from a point of the curves `from` to the run `to`: samples along each
// curve, the greatest of them then sought more closely. A sample farther than enough ends the
// search (with its distance).
double farthest(const std::vector<Curve>& from, const Run& to, int samples, double enough) {
  int hint = 0;
  double most = -1, tMost = 0;
  size_t cMost = 0;
  for (size_t c = 0; c < from.size(); ++c) {
    for (int k = 0; k <= samples; ++k) {
      const double t = static_cast<double>(k) / samples;
      const double d = to.from(at(from[c], t), hint);
      if (d > enough) return d;
      if (d > most) most = d, tMost = t, cMost = c;
    }
  }
  // golden-section search for the greatest distance between the neighbouring samples
  const Curve& c = from[cMost];
  double lo = std::max(0.0, tMost - 1.0 / samples), hi = std::min(1.0, tMost + 1.0 / samples);
  constexpr double G = 0.6180339887498949;
  auto f = [&](double t) {
    int h = hint;
    return to.from(at(c, t), h);
  };
  double t1 = hi - G * (hi - lo), t2 = lo + G * (hi - lo), f1 = f(t1), f2 = f(t2);
  for (int n = 0; n < 12; ++n) {
    if (f1 > f2) {
      hi = t2, t2 = t1, f2 = f1, t1 = hi - G * (hi - lo), f1 = f(t1);
    } else {
      lo = t1, t1 = t2, f1 = f2, t2 = lo + G * (hi - lo), f2 = f(t2);
    }
  }
  return std::max({most, f1, f2});
}

// The parameter of the point of c nearest p, by Newton steps from the guess t.
double nearestOn(const Curve& c, XY p, double t) {
  for (int n = 0; n < 6; ++n) {
    const XY e = at(c, t) - p, v = slope(c, t);
    const double h = dot(v, v) + dot(e, bend(c, t));
    if (h <= 0) break;
    t = std::clamp(t - dot(e, v) / h, 0.0, 1.0);
  }
  return t;
}

// A distance the quadratic curves stray from the cubic no farther than: each curve against the
// span of the cubic between the points nearest its ends, point for point of equal parameter. Their
// difference is a cubic curve D; its greatest length is at most the greatest of 16 evenly spaced
// samples plus how far D can move between two of them (half a spacing at its greatest speed, which
// is at most 3 times the longest step between D's control points). Quick, and near the true
// distance where the curves follow the cubic closely; infinite where the spans do not follow each
// other.
double bound(const Curve& cubic, const std::vector<Curve>& quads) {
  constexpr int SAMPLES = 16;
  double most = 0, t0 = 0;
  const double n = static_cast<double>(quads.size());
  for (size_t k = 0; k < quads.size(); ++k) {
    const double t1 = k + 1 < quads.size() ? nearestOn(cubic, quads[k][3], (k + 1) / n) : 1.0;
    if (t1 <= t0) return HUGE_VAL;
    const Curve s = span(cubic, t0, t1);
    const Curve d{s[0] - quads[k][0], s[1] - quads[k][1], s[2] - quads[k][2], s[3] - quads[k][3]};
    const double step = std::max({length(d[1] - d[0]), length(d[2] - d[1]), length(d[3] - d[2])});
    double sampled = 0;
    for (int i = 0; i <= SAMPLES; ++i) sampled = std::max(sampled, length(at(d, static_cast<double>(i) / SAMPLES)));
    most = std::max(most, sampled + 3 * step / (2 * SAMPLES));
    t0 = t1;
  }
  return most;
}

// The greatest distance between a cubic and the quadratic curves of a list, both ways: a part of
// the cubic the curves cut off counts as much as a part they add. Once it is known to be farther
// than enough, some distance farther than that; once it is known to be within enough, some
// distance within it.
double deviation(const Curve& cubic, const std::vector<XY>& list, double enough = HUGE_VAL) {
  std::vector<Curve> quads;
  curvesOf(list, quads);
  if (enough < HUGE_VAL) {
    const double quick = bound(cubic, quads);
    if (quick <= enough) return quick;
  }
  const std::vector<Curve> whole{cubic};
  constexpr int SAMPLES = 8;  // along each quadratic curve
  const int cubicSamples = std::max(2 * SAMPLES, SAMPLES * static_cast<int>(quads.size()));
  const double there = farthest(quads, Run(whole), SAMPLES, enough);
  return there > enough ? there : std::max(there, farthest(whole, Run(quads), cubicSamples, enough));
}

// The list of n quadratic curves for a cubic: the cubic cut into n spans of equal parameter
// length, each with one control between the two its end tangents point to (the first curve's on
// the start tangent, the last one's on the end tangent, so that the segment keeps its tangents),
// successive curves meeting midway between their controls.
void spline(const Curve& c, int n, std::vector<XY>& list) {
  list.assign(1, c[0]);
  for (int i = 0; i < n; ++i) {
    const Curve s = span(c, static_cast<double>(i) / n, static_cast<double>(i + 1) / n);
    const XY q0 = s[0] + (s[1] - s[0]) * 1.5, q1 = s[3] + (s[2] - s[3]) * 1.5;
    double w = static_cast<double>(i) / (n - 1);
    // a handle of length 0 points nowhere: its span takes the mean of both
    if ((i == 0 && length(s[1] - s[0]) < 1e-9) || (i == n - 1 && length(s[2] - s[3]) < 1e-9)) w = 0.5;
    list.push_back(q0 + (q1 - q0) * w);
  }
  list.push_back(c[3]);
}

std::vector<XY> asRead(const PARRAY& list, int count) {
  int lo, hi;
  KEPTPOINTS(list, count, lo, hi);
  std::vector<XY> out;
  for (int k = lo; k <= hi; ++k) out.push_back(real(list[k]));
  return out;
}

}  // namespace

double QUADDEVIATION(const BPOINT& b, const PARRAY& list, int count, double enough) {
  const Curve cubic{real(b[0]), real(b[1]), real(b[2]), real(b[3])};
  std::vector<XY> kept = asRead(list, count);
  if (kept.size() == 1) kept.push_back(kept[0]);  // a single point
  return deviation(cubic, kept, enough);
}

uint16_t FINERQUAD(const BPOINT& b, PARRAY& out) {
  const Curve cubic{real(b[0]), real(b[1]), real(b[2]), real(b[3])};
  std::vector<XY> list;
  PARRAY best{};
  int bestCount = 0, triesWithin = 0;
  double bestDeviation = 0;
  constexpr int MOST = static_cast<int>(std::tuple_size_v<PARRAY>) - 3;  // controls a list holds
  // n curves stray about |P3 - 3 P2 + 3 P1 - P0| sqrt(3) / 36 / n^3 (the distance between points
  // of equal parameter, never less than the distance between the curves): the search starts a
  // little below the n that keeps that within
  const XY third = cubic[3] - cubic[2] * 3 + cubic[1] * 3 - cubic[0];
  const double estimate = std::cbrt(length(third) * std::sqrt(3.0) / 36 / QUADTOLERANCE);
  const int first = std::clamp(static_cast<int>(0.7 * estimate), 2, MOST);
  for (int n = first; n <= MOST; ++n) {
    spline(cubic, n, list);
    const bool within = deviation(cubic, list, QUADTOLERANCE) <= QUADTOLERANCE;
    if (!within && n < MOST) continue;
    for (int k = 0; k < n + 2; ++k)
      out[k + 1] = {static_cast<int32_t>(zelk::pround(list[k].x)), static_cast<int32_t>(zelk::pround(list[k].y))};
    out[1] = b[0];
    out[n + 2] = b[3];
    // the points rounded, as the conversion reads them
    const double rounded = QUADDEVIATION(b, out, n + 2, within ? QUADTOLERANCE : HUGE_VAL);
    if (within && rounded <= QUADTOLERANCE) return static_cast<uint16_t>(n + 2);
    if (bestCount == 0 || rounded < bestDeviation) best = out, bestCount = n + 2, bestDeviation = rounded;
    // rounding keeps these farther: more curves only move the points that round
    if (++triesWithin == ROUNDINGTRIES) break;
  }
  out = best;
  return static_cast<uint16_t>(bestCount);
}

}  // namespace NBEZIER
