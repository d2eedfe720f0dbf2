// Polygon and star points, freehand contours, and the small geometry behind them.
#include "model/nodesunit_shapes.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/pascal.h"

namespace NODESUNIT {

// Computes the points of polygons and stars, and turns freehand samples into a contour of NODES.
// MAKEFREECONTOUR takes the samples in windows of four: GETPOINTSCURVE spaces them by DIST and has
// SOLVEEQ find the handles one axis at a time. POLYBUILD needs none of this and fills a vector the
// caller owns.
uint16_t DIST(const TPOINT& a, const TPOINT& b) {
  // Differences are wrapped to 16 bits first, so 40000 counts as -25536.
  const double dx = zelk::wrap16(static_cast<int64_t>(b.x) - a.x);
  const double dy = zelk::wrap16(static_cast<int64_t>(b.y) - a.y);
  return static_cast<uint16_t>(zelk::pround(std::sqrt(dx * dx + dy * dy)));
}

uint16_t ATAN2(int16_t a, int16_t b) {
  int theta = 90;
  if (b != 0) {
    const double q = std::abs(static_cast<double>(a) / b);
    theta = static_cast<int>(zelk::pround(std::atan(q) * 180.0 / std::numbers::pi));
  }
  // theta is the angle within one quadrant and the signs unfold it: a = 1, b = -1 gives 180 - 45 =
  // 135. A small negative a with a large b can round to 360.
  if (a >= 0 && b >= 0) return static_cast<uint16_t>(theta);
  if (a >= 0) return static_cast<uint16_t>(180 - theta);
  if (b <= 0) return static_cast<uint16_t>(180 + theta);
  return static_cast<uint16_t>(360 - theta);
}

// Solves ax + by = c and dx + ey = f. A zero a is refused because xx is divided by it. On false x
// and y keep their values, and GETPOINTSCURVE relies on that to keep the handles it was given.
bool SOLVEEQ(int32_t& x, int32_t& y, long double a, long double b, long double c, long double d,
             long double e, long double f) {
  const long double den = a * e - d * b;
  if (den == 0 || a == 0 || !std::isfinite(den)) return false;
  const long double yy = (a * f - d * c) / den;
  const long double xx = (c - b * yy) / a;
  constexpr long double lim = std::numeric_limits<int32_t>::max();
  if (!std::isfinite(xx) || !std::isfinite(yy) || std::abs(xx) > lim || std::abs(yy) > lim) return false;
  x = static_cast<int32_t>(zelk::pround(xx));
  y = static_cast<int32_t>(zelk::pround(yy));
  return true;
}

bool GETPOINTSCURVE(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, TPOINT& c1,
                    TPOINT& c2) {
  const long double d01 = DIST(p0, p1), d12 = DIST(p1, p2), d23 = DIST(p2, p3);
  const long double len = d01 + d12 + d23;
  if (len == 0) return true;  // all four samples coincide: the handles stay as given
  // Chord lengths place the inner samples on the curve: distances 10, 20, 10 give t1 = 0.25 and t2
  // = 0.75.
  const long double t1 = d01 / len, t2 = (d01 + d12) / len;
  auto b0 = [](long double t) { return (1 - t) * (1 - t) * (1 - t); };
  auto b1 = [](long double t) { return 3 * t * (1 - t) * (1 - t); };
  auto b2 = [](long double t) { return 3 * t * t * (1 - t); };
  auto b3 = [](long double t) { return t * t * t; };
  auto solve = [&](int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t& out1, int32_t& out2) {
    SOLVEEQ(out1, out2, b1(t1), b2(t1), v1 - b0(t1) * v0 - b3(t1) * v3, b1(t2), b2(t2),
            v2 - b0(t2) * v0 - b3(t2) * v3);
  };
  solve(p0.x, p1.x, p2.x, p3.x, c1.x, c2.x);
  solve(p0.y, p1.y, p2.y, p3.y, c1.y, c2.y);
  return true;
}

uint16_t POLYBUILD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t n, uint16_t inner,
                   uint16_t star, std::vector<TPOINT>& pts) {
  if (n < 1) return 0;
  const double ddx = static_cast<double>(x2) - x1, ddy = static_cast<double>(y2) - y1;
  const double r = std::max(std::sqrt(ddx * ddx + ddy * ddy), 1.0);
  const float p = static_cast<float>(inner) / 100.0f;
  const double ri = static_cast<double>(zelk::pround(r * p));
  const double pi = std::numbers::pi;
  double a0;
  if (x1 == x2 && y1 == y2)
    a0 = (y2 > y1) ? 0.0 : pi;
  else
    a0 = std::atan2(static_cast<double>(x1) - x2, static_cast<double>(y2) - y1) + pi / 2;
  const double step = 2 * pi / n;
  const bool isStar = star == 1;
  // One entry more than the points, as entry 0 is unused: n = 5 needs 7 entries, or 12 for a star.
  pts.assign((isStar ? 2 * n + 1 : n + 1) + 1, TPOINT{});
  int m = 1;
  auto put = [&](double angle, double q) {
    pts[m++] = {x1 + static_cast<int32_t>(zelk::pround(q * std::cos(angle))),
                y1 + static_cast<int32_t>(zelk::pround(q * std::sin(angle)))};
  };
  // The first and closing points are the given point itself, not a rounded one, so the ends match
  // exactly.
  pts[m++] = {x2, y2};
  for (int j = 2; j <= n; ++j) {
    if (isStar) put(a0 - (j - 1.5) * step, ri);
    put(a0 - (j - 1) * step, r);
  }
  if (isStar) put(a0 - (n - 0.5) * step, ri);
  pts[m++] = {x2, y2};
  return static_cast<uint16_t>(m - 1);
}

int32_t POLYRADIUS(const TRECT& r) {
  // the squares are taken in 32-bit arithmetic, as the drag sizes always fit
  auto sq = [](int64_t d) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(d * d))); };
  // Each square counts as at least 1, so an empty rectangle still gives radius 1; 3 by 4 gives 5.
  const int64_t a = std::max<int64_t>(sq(static_cast<int64_t>(r.Right) - r.Left), 1);
  const int64_t b = std::max<int64_t>(sq(static_cast<int64_t>(r.Bottom) - r.Top), 1);
  return static_cast<int32_t>(zelk::pround(std::sqrt(static_cast<double>(a + b))));
}

// Left and Top are taken as the centre, with one unit to spare: a 3 by 4 drag reaches 6 each way.
TRECT POLYBOUND(const TRECT& r) {
  const int32_t rad = POLYRADIUS(r) + 1;
  return {r.Left - rad, r.Top - rad, r.Left + rad, r.Top + rad};
}

void MAKEFREECONTOUR(const TFREEPTS& pts, int32_t n) {
  TNODES& r = NODES;
  n = std::min<int32_t>(n, static_cast<int32_t>(pts.size()) - 1);
  if (n < 1) return;
  const int c = r.NumContours + 1;
  auto w = [](int32_t v) { return static_cast<int16_t>(v); };
  if (!ADDPOINT(c, w(pts[1].x), w(pts[1].y), 0, 0, 0, 0)) return;
  int i = 1;
  while (i <= n - 3) {
    const TPOINT &p0 = pts[i], &p1 = pts[i + 1], &p2 = pts[i + 2], &p3 = pts[i + 3];
    auto ad = [](int32_t a, int32_t b) { return std::abs(static_cast<int32_t>(zelk::wrap16(static_cast<int64_t>(a) - b))); };
    const double d1x = ad(p1.x, p0.x), d1y = ad(p1.y, p0.y);
    const double d2x = ad(p2.x, p0.x), d2y = ad(p2.y, p0.y);
    double u, v;
    bool ok;
    // Both slopes are taken over the axis in which p2 lies farther from p0. Equal hundredths count
    // as straight: offsets (1, 2) and (2, 4) both give 50.
    if (d2y >= d2x) {
      ok = d2y != 0 && d1y != 0;
      u = ok ? d2x / d2y : 0;
      v = ok ? d1x / d1y : 0;
    } else {
      ok = d2x != 0 && d1x != 0;
      u = ok ? d2y / d2x : 0;
      v = ok ? d1y / d1x : 0;
    }
    if (ok && zelk::pround(u * 100) == zelk::pround(v * 100)) {
      ++i;  // three samples on a line: no node yet
      continue;
    }
    const int last = lastSlot(r, c);
    TPOINT c1 = r.Points[last], c2 = p3;  // zero handles unless the fit succeeds
    GETPOINTSCURVE(p0, p1, p2, p3, c1, c2);
    // Tested before Control2 is written, so the last node gets no handle toward a node that has no
    // slot.
    if (r.NumPoints >= MAXPOINTS) break;
    r.Control2[last] = {c1.x - r.Points[last].x, c1.y - r.Points[last].y};
    if (!ADDPOINT(c, w(p3.x), w(p3.y), w(c2.x - p3.x), w(c2.y - p3.y), 0, 0)) break;
    if (!r.IsCubic) {
      MAKEQUAD(c, r.ContourCount[c]);
      ADDCONTROL(c);
    }
    // p3 starts the next window, so consecutive curves share a node.
    i += 3;
  }
  // When samples are left over, the last one ends the contour and any between are skipped.
  if (i < n) ADDPOINT(c, w(pts[n].x), w(pts[n].y), 0, 0, 0, 0);
}

}  // namespace NODESUNIT
