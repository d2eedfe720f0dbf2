#include "geometry/j_boolean_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace J_BOOLEAN {

using J_BEZIER::Jbezier;

J_BEZIERCOMPUTER::TBBOX controlBox(const Jpolybezier& c) {
  J_BEZIERCOMPUTER::TBBOX r{1e300, 1e300, -1e300, -1e300};
  for (int32_t i = 0; i < c.Count; ++i) {
    const J_BEZIER::TJPOINTARRAY_4 q = J_BEZIER::JBEZIER_GENERATEBOUNDINGBOX(c.Curves[i]);
    r.XMin = std::min(r.XMin, q[0].X);
    r.YMin = std::min(r.YMin, q[0].Y);
    r.XMax = std::max(r.XMax, q[2].X);
    r.YMax = std::max(r.YMax, q[2].Y);
  }
  return r;
}

namespace {

// Twice the area a flattened outline encloses, its steps added up in order, or a value on the
// same side of 8 in magnitude. The steps are first added up in four running sums (one need not
// wait for the one before); whatever the order, a sum of m terms lies within (m - 1) u times the
// sum of their magnitudes of the exact sum (u = 2^-53), so two orders lie within twice that of
// each other. The sum in order is needed only when that leaves the side of 8 open.
double twiceAreaOf(const std::vector<JPoint>& o) {
  auto step = [&o](size_t i) { return (o[i - 1].X - o[i].X) * (o[i - 1].Y + o[i].Y); };
  double sum[4] = {0, 0, 0, 0}, size[4] = {0, 0, 0, 0};
  size_t i = 1;
  for (; i + 3 < o.size(); i += 4)
    for (size_t lane = 0; lane < 4; ++lane) {
      const double t = step(i + lane);
      sum[lane] += t;
      size[lane] += std::fabs(t);
    }
  for (; i < o.size(); ++i) {
    const double t = step(i);
    sum[0] += t;
    size[0] += std::fabs(t);
  }
  const double quick = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  const double magnitude = (size[0] + size[1]) + (size[2] + size[3]);
  // a generous bound: four times the spread, the sum of magnitudes itself rounded low
  const double apart = 4 * double(o.size() + 4) * 0x1p-53 * magnitude * 1.01;
  if (std::isfinite(quick) && std::isfinite(apart) && apart < 1 &&
      (std::fabs(quick) + apart < 8 || std::fabs(quick) - apart >= 8))
    return quick;
  double a = 0;
  for (size_t k = 1; k < o.size(); ++k) a += step(k);
  return a;
}

// A length for the bounds below (beyond the double range it is infinite, and no bound is taken).
double len(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

bool anyNaN(const Jbezier& b) {
  return std::isnan(b.P0.X) || std::isnan(b.P0.Y) || std::isnan(b.P1.X) || std::isnan(b.P1.Y) ||
         std::isnan(b.P2.X) || std::isnan(b.P2.Y) || std::isnan(b.P3.X) || std::isnan(b.P3.Y);
}

// Twice the signed area that the curve sweeps about the origin: the integral of x y' - y x'.
// Exact for lines; for quadratics and cubics the integrand has degree three or five, which the
// three-point Gauss rule takes exactly.
double sweptTwice(const Jbezier& b) {
  const JPoint& p0 = b.P0;
  const JPoint& p3 = b.P3;
  if (b.Degree != 2 && b.Degree != 3) return p0.X * p3.Y - p3.X * p0.Y;
  static const double half = std::sqrt(0.6) / 2;
  const double nodes[3] = {0.5 - half, 0.5, 0.5 + half};
  const double weights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    const double t = nodes[k], u = 1 - t;
    const JPoint p = J_BEZIER::JBEZIER_GETPOINT(b, t);
    JPoint d;
    if (b.Degree == 3) {
      d.X = 3 * (u * u * (b.P1.X - p0.X) + 2 * u * t * (b.P2.X - b.P1.X) + t * t * (p3.X - b.P2.X));
      d.Y = 3 * (u * u * (b.P1.Y - p0.Y) + 2 * u * t * (b.P2.Y - b.P1.Y) + t * t * (p3.Y - b.P2.Y));
    } else {
      d.X = 2 * (u * (b.P1.X - p0.X) + t * (p3.X - b.P1.X));
      d.Y = 2 * (u * (b.P1.Y - p0.Y) + t * (p3.Y - b.P1.Y));
    }
    sum += weights[k] * (p.X * d.Y - p.Y * d.X);
  }
  return sum;
}

}  // namespace

ShapeCache::ShapeCache(const ArrayOfPolyBezier& shapes) : shapes_(shapes), flat_(shapes.size()) {
  boxes.reserve(shapes.size());
  for (const Jpolybezier& s : shapes) boxes.push_back(controlBox(s));
}

ShapeCache::Flat& ShapeCache::laidOut(size_t k) {
  Flat& f = flat_[k];
  if (f.laidOut) return f;
  f.laidOut = true;
  const Jpolybezier& c = shapes_[k];
  if (c.Count <= 0) return f;
  const auto n = static_cast<size_t>(c.Count);
  f.steps.resize(n);
  f.at.resize(n + 1);
  f.done.assign(n, 0);
  f.reach.resize(n + 1);
  size_t total = 0;
  std::vector<Reach> boxOf(n);
  for (size_t i = 0; i < n; ++i) {
    const Jbezier& b = c.Curves[static_cast<int32_t>(i)];
    f.at[i] = total;
    total += static_cast<size_t>(f.steps[i] = J_POLYBEZIER::flatSteps(b));
    if (anyNaN(b)) {
      boxOf[i] = {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
    } else {
      const J_BEZIER::TCONTROLBOX q = J_BEZIER::CONTROLBOX(b);
      boxOf[i] = {q.xmin, q.ymin, q.xmax, q.ymax};
    }
  }
  f.at[n] = total;
  f.pts.resize(total + 2);
  f.pts.front() = c.Curves[0].P0;
  f.pts.back() = c.Curves[0].P0;
  // A point on a curve is a sum of its controls with weights that add up to one: it lies in their
  // box but for rounding, which the margin covers many times over.
  auto reachOf = [](const Reach& a, const Reach& b) {
    Reach r{std::min(a.xlo, b.xlo), std::min(a.ylo, b.ylo), std::max(a.xhi, b.xhi), std::max(a.yhi, b.yhi)};
    const double m = std::max({std::fabs(r.xlo), std::fabs(r.ylo), std::fabs(r.xhi), std::fabs(r.yhi)});
    const double margin = 1e-9 * (1 + m);
    if (!std::isfinite(margin)) return Reach{-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL};
    return Reach{r.xlo - margin, r.ylo - margin, r.xhi + margin, r.yhi + margin};
  };
  for (size_t i = 0; i < n; ++i) f.reach[i] = reachOf(boxOf[i], boxOf[i == 0 ? 0 : i - 1]);
  f.reach[n] = reachOf(boxOf[n - 1], boxOf[0]);
  return f;
}

void ShapeCache::flattenCurve(size_t k, Flat& f, size_t i) {
  if (f.done[i]) return;
  J_POLYBEZIER::flatten(shapes_[k].Curves[static_cast<int32_t>(i)], f.steps[i], f.pts.data() + f.at[i] + 1);
  f.done[i] = 1;
}

void ShapeCache::flattenStep(size_t k, Flat& f, size_t i) {
  if (i > 0 && i <= f.steps.size()) flattenCurve(k, f, i - 1);
  if (i < f.steps.size()) flattenCurve(k, f, i);
}

const std::vector<JPoint>& ShapeCache::outline(size_t k) {
  Flat& f = laidOut(k);
  for (size_t i = 0; i < f.steps.size(); ++i) flattenCurve(k, f, i);
  return f.pts;
}

int32_t ShapeCache::winding(size_t k, const JPoint& p) {
  Flat& f = laidOut(k);
  int32_t w = 0;  // counter-clockwise turns, as windingAround counts them
  auto side = [&p](const JPoint& a, const JPoint& b) { return (b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y); };
  // A step counts where it crosses the level of p to the right of p. One whose ends both lie to
  // the left of p, farther than rounding can move the side test, does not: the side value is the
  // step's rise times p's distance from it along the level, and its rounding error is a few units
  // in the last place of the rise times the step's and p's spread in x.
  const double left = p.X - 1e-9 * (1 + std::fabs(p.X));
  // stretch i: the steps of curve i, or (i = count) the closing step
  for (size_t i = 0; i < f.reach.size(); ++i) {
    // every point of the stretch above p, or every one at or below its level: no crossing
    if (p.Y < f.reach[i].ylo || p.Y >= f.reach[i].yhi) continue;
    if (f.reach[i].xhi < left - 1e-9 * (1 + std::fabs(f.reach[i].xlo))) continue;
    flattenStep(k, f, i);
    const size_t last = i < f.steps.size() ? f.at[i + 1] : f.at[i] + 1;
    for (size_t s = f.at[i] + 1; s <= last; ++s) {
      const JPoint& a = f.pts[s - 1];
      const JPoint& b = f.pts[s];
      if (a.Y <= p.Y) {
        if (b.Y > p.Y && side(a, b) > 0) ++w;
      } else if (b.Y <= p.Y && side(a, b) < 0) {
        --w;
      }
    }
  }
  return -w;
}

bool ShapeCache::passesWithin(size_t k, const JPoint& p, double r, double reach) {
  Flat& f = laidOut(k);
  for (size_t i = 0; i < f.reach.size(); ++i) {
    const Reach& b = f.reach[i];
    if (b.xhi < p.X - reach || b.xlo > p.X + reach || b.yhi < p.Y - reach || b.ylo > p.Y + reach) continue;
    flattenStep(k, f, i);
    const std::vector<JPoint>& o = f.pts;
    const size_t last = i < f.steps.size() ? f.at[i + 1] : f.at[i] + 1;
    for (size_t s = f.at[i] + 1; s <= last; ++s) {
      if ((o[s].X < p.X - reach && o[s - 1].X < p.X - reach) || (o[s].X > p.X + reach && o[s - 1].X > p.X + reach) ||
          (o[s].Y < p.Y - reach && o[s - 1].Y < p.Y - reach) || (o[s].Y > p.Y + reach && o[s - 1].Y > p.Y + reach))
        continue;
      const double dx = o[s].X - o[s - 1].X, dy = o[s].Y - o[s - 1].Y, len2 = dx * dx + dy * dy;
      double u = len2 > 0 ? ((p.X - o[s - 1].X) * dx + (p.Y - o[s - 1].Y) * dy) / len2 : 0;
      u = std::clamp(u, 0.0, 1.0);
      if (std::hypot(o[s - 1].X + u * dx - p.X, o[s - 1].Y + u * dy - p.Y) < r) return true;
    }
  }
  return false;
}

bool ShapeCache::clearlyEnclosesMore(size_t k) const {
  const Jpolybezier& c = shapes_[k];
  const int32_t n = c.Count;
  if (n <= 0) return false;
  // The polyline joins points on the curves; a curve ending where the next begins (and the last
  // where the first begins) makes the two outlines one closed path each.
  double twice = 0, spread = 0, largest = 0, length = 0, points = 2;
  for (int32_t i = 0; i < n; ++i) {
    const Jbezier& b = c.Curves[i];
    const Jbezier& next = c.Curves[i + 1 < n ? i + 1 : 0];
    if (!(b.P3.X == next.P0.X && b.P3.Y == next.P0.Y)) return false;
    twice += sweptTwice(b);
    const int steps = J_POLYBEZIER::flatSteps(b);
    points += steps;
    // the controls' path is at least as long as the curve, and so as its polyline
    double controls = 0, bend = 0;
    if (b.Degree == 3) {
      controls = len(b.P1.X - b.P0.X, b.P1.Y - b.P0.Y) + len(b.P2.X - b.P1.X, b.P2.Y - b.P1.Y) +
                 len(b.P3.X - b.P2.X, b.P3.Y - b.P2.Y);
      // |B''| <= 6 max(|P0 - 2 P1 + P2|, |P1 - 2 P2 + P3|)
      bend = 6 * std::max(len(b.P0.X - 2 * b.P1.X + b.P2.X, b.P0.Y - 2 * b.P1.Y + b.P2.Y),
                          len(b.P1.X - 2 * b.P2.X + b.P3.X, b.P1.Y - 2 * b.P2.Y + b.P3.Y));
    } else if (b.Degree == 2) {
      controls = len(b.P1.X - b.P0.X, b.P1.Y - b.P0.Y) + len(b.P3.X - b.P1.X, b.P3.Y - b.P1.Y);
      bend = 2 * len(b.P0.X - 2 * b.P1.X + b.P3.X, b.P0.Y - 2 * b.P1.Y + b.P3.Y);
    } else {
      controls = len(b.P3.X - b.P0.X, b.P3.Y - b.P0.Y);
    }
    length += controls;
    // each step of the polyline lies within h^2/8 max|B''| of the curve between its ends (h the
    // step in t); the areas differ by at most what the strips that wide around the steps cover,
    // counted on both sides
    const double h = 1.0 / steps, off = h * h / 8 * bend;
    spread += 2 * (2 * controls * off + std::numbers::pi * steps * off * off);
    for (const JPoint* q : {&b.P0, &b.P1, &b.P2, &b.P3}) largest = std::max({largest, std::fabs(q->X), std::fabs(q->Y)});
  }
  // rounding, in the sums here and in the flattened outline's: far less than this
  const double rounding = 1e-9 * (1 + largest) * (1 + largest + length) * (points + 4);
  const double margin = spread + rounding + 1;
  return std::isfinite(twice) && std::isfinite(margin) && std::fabs(twice) >= 8 + margin;
}

bool ShapeCache::enclosesNextToNothing(size_t k) {
  Flat& f = laidOut(k);
  if (!f.tiny) f.tiny = !clearlyEnclosesMore(k) && std::fabs(twiceAreaOf(outline(k))) < 8;
  return *f.tiny;
}

}  // namespace J_BOOLEAN
