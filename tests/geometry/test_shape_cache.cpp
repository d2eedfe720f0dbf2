// The overlap cleanup's fill tests flatten a shape only as far as a test reaches: each answer
// must be the one the whole flattened outline gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geometry/j_boolean_fill.h"
#include "shapes.h"

namespace {

using J_BEZIER::JBEZIER_CREATE;
using J_POINT::JPoint;
using J_POLYBEZIER::Jpolybezier;

// Curves are added in list order and nothing here closes the path or checks that one curve starts
// where the last ended, so a case can hold a deliberate gap.
Jpolybezier curves(const std::vector<J_BEZIER::Jbezier>& list) {
  Jpolybezier c = J_POLYBEZIER::JPOLYBEZIER_CREATE(static_cast<int32_t>(list.size()));
  for (const auto& b : list) J_POLYBEZIER::JPOLYBEZIER_ADDCURVE(c, b);
  return c;
}

struct Case {
  std::string name;
  Jpolybezier shape;
};

// The shapes gather around the limits the tests rely on: twice-area 8, coordinates far from zero,
// a NaN control and no curves at all. The "out and back" sliver is 400 long but only 0.008 high at
// its open side, a twice-area of 400 * 0.008 = 3.2.
std::vector<Case> cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {
      {"circle", geomtest::circle(300, 200, 150)},
      {"counter-clockwise circle", geomtest::circle(300, 200, 60, true)},
      {"figure eight", geomtest::polygon({{0, 0}, {200, 200}, {200, 0}, {0, 200}})},
      {"out and back", geomtest::polygon({{0, 0}, {400, 0.004}, {0, 0.008}})},
      {"square of twice-area 8", geomtest::rect(10, 10, 12, 12)},
      {"rectangle of twice-area 7.6", geomtest::rect(10, 10, 11.9, 12)},
      // the curves enclose a little more than twice-area 8, their polyline a little less
      {"small circle", geomtest::circle(50, 50, std::sqrt(8.02 / (2 * M_PI)))},
      {"quadratics",
       curves({JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 300}, JPoint{200, 0}),
               JBEZIER_CREATE(JPoint{200, 0}, JPoint{100, -80}, JPoint{0, 0})})},
      {"cubic loop",
       curves({JBEZIER_CREATE(JPoint{0, 0}, JPoint{300, 300}, JPoint{-300, 300}, JPoint{0, 0.5}),
               JBEZIER_CREATE(JPoint{0, 0.5}, JPoint{0, 0})})},
      {"ends that do not meet",
       curves({JBEZIER_CREATE(JPoint{0, 0}, JPoint{0, 120}, JPoint{80, 150}, JPoint{120, 150}),
               JBEZIER_CREATE(JPoint{130, 100}, JPoint{160, 0}), JBEZIER_CREATE(JPoint{160, 0}, JPoint{0.5, -20})})},
      {"far out", geomtest::circle(3e7, -2e7, 4e6)},
      {"a control not a number",
       curves({JBEZIER_CREATE(JPoint{0, 0}, JPoint{nan, 50}, JPoint{100, 50}, JPoint{100, 0}),
               JBEZIER_CREATE(JPoint{100, 0}, JPoint{0, 0})})},
      {"empty", J_POLYBEZIER::JPOLYBEZIER_CREATE()},
  };
}

// Points around and on a flattened outline: a grid over its box, its vertices, and points just
// beside them and level with them.
std::vector<JPoint> probes(const std::vector<JPoint>& outline) {
  std::vector<JPoint> out;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  // Points that are not numbers are left out of the box, so that one bad control does not spoil
  // the whole grid.
  for (const JPoint& p : outline) {
    if (std::isnan(p.X) || std::isnan(p.Y)) continue;
    x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
  }
  // An outline with no usable point leaves x0 at 1e300, above x1; a box of 0 to 100 then still
  // gives the empty shape points to be asked about.
  if (x0 > x1) x0 = y0 = 0, x1 = y1 = 100;
  const double w = x1 - x0, h = y1 - y0;
  // Indices -2 to 22 over 20 steps reach a tenth of the box beyond each side, giving 25 * 25 = 625
  // points both inside and outside.
  for (int i = -2; i <= 22; ++i)
    for (int j = -2; j <= 22; ++j) out.push_back({x0 + w * i / 20, y0 + h * j / 20});
  // Every third vertex gives 5 * 4 = 20 probes. Those at x0 - 1 and x1 + 1 share the vertex's
  // height, where a crossing count is most easily wrong by one.
  for (size_t k = 0; k < outline.size(); k += 3) {
    const JPoint& p = outline[k];
    for (const double d : {0.0, 1e-7, -1e-7, 0.05, -0.05})
      for (const JPoint& q : {JPoint{p.X + d, p.Y}, JPoint{p.X, p.Y + d}, JPoint{x0 - 1, p.Y}, JPoint{x1 + 1, p.Y}})
        out.push_back(q);
  }
  return out;
}

// The distance test on the whole outline: a step within r of p, passing over steps whose ends
// both lie more than reach off p on one side.
bool passesWithinWhole(const std::vector<JPoint>& o, const JPoint& p, double r, double reach) {
  // Steps join consecutive points only; the last point is not joined back to the first here.
  for (size_t i = 1; i < o.size(); ++i) {
    // With reach at least r, a skipped step lies wholly further than r from p, so skipping cannot
    // change the answer. Comparisons with NaN are false, so such a step is not skipped here.
    if ((o[i].X < p.X - reach && o[i - 1].X < p.X - reach) || (o[i].X > p.X + reach && o[i - 1].X > p.X + reach) ||
        (o[i].Y < p.Y - reach && o[i - 1].Y < p.Y - reach) || (o[i].Y > p.Y + reach && o[i - 1].Y > p.Y + reach))
      continue;
    const double dx = o[i].X - o[i - 1].X, dy = o[i].Y - o[i - 1].Y, len2 = dx * dx + dy * dy;
    // A step of no length, or with a NaN end, takes u = 0. The first is measured as a point; the
    // second gives a NaN distance, which is not below r.
    double u = len2 > 0 ? ((p.X - o[i - 1].X) * dx + (p.Y - o[i - 1].Y) * dy) / len2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    if (std::hypot(o[i - 1].X + u * dx - p.X, o[i - 1].Y + u * dy - p.Y) < r) return true;
  }
  return false;
}

// Twice the signed area, summed step by step from the first point, as rounding depends on the
// order. Going (10,10), (12,10), (12,12), (10,12) and back gives -40 + 0 + 48 + 0 = 8; the other
// direction gives -8, hence the caller's fabs.
double twiceAreaInOrder(const std::vector<JPoint>& o) {
  double a = 0;
  for (size_t k = 1; k < o.size(); ++k) a += (o[k - 1].X - o[k].X) * (o[k - 1].Y + o[k].Y);
  return a;
}

TEST(ShapeCache, AnswersAsTheWholeFlattenedOutline) {
  const std::vector<Case> all = cases();
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    const J_POLYBEZIER::ArrayOfPolyBezier shapes{c.shape};
    const std::vector<JPoint> whole = J_POLYBEZIER::windingOutline(c.shape);
    const std::vector<JPoint> points = probes(whole);
    {
      // winding first, so that the curves are flattened one by one as the points reach them
      J_BOOLEAN::ShapeCache cache(shapes);
      for (const JPoint& p : points)
        ASSERT_EQ(cache.winding(0, p), J_POLYBEZIER::windingAround(whole, p)) << p.X << ", " << p.Y;
    }
    {
      // A new cache for each kind of question, so that what the winding calls flattened cannot
      // hide a mistake in this one.
      J_BOOLEAN::ShapeCache cache(shapes);
      for (const JPoint& p : points)
        for (const double r : {0.1, 2.0})
          ASSERT_EQ(cache.passesWithin(0, p, r, r * 1.001), passesWithinWhole(whole, p, r, r * 1.001))
              << p.X << ", " << p.Y << " within " << r;
    }
    {
      J_BOOLEAN::ShapeCache cache(shapes);
      // Asked before outline(), so the answer has to come from a cache that has flattened nothing
      // yet on request. If the area is NaN the comparison is false, and the cache must then say
      // false too.
      EXPECT_EQ(cache.enclosesNextToNothing(0), std::fabs(twiceAreaInOrder(whole)) < 8);
      const std::vector<JPoint>& outline = cache.outline(0);
      ASSERT_EQ(outline.size(), whole.size());
      for (size_t k = 0; k < whole.size(); ++k) {
        // Coordinates must match exactly, without a tolerance. NaN differs from itself, so a pair
        // of NaNs is accepted separately.
        const bool same = (outline[k].X == whole[k].X || (std::isnan(outline[k].X) && std::isnan(whole[k].X))) &&
                          (outline[k].Y == whole[k].Y || (std::isnan(outline[k].Y) && std::isnan(whole[k].Y)));
        ASSERT_TRUE(same) << "point " << k;
      }
    }
  }
}

// The test above compares two calculations with each other; this one fixes the expected answers
// outright.
TEST(ShapeCache, TinyLoopsAreToldApartFromLargeOnes) {
  const std::vector<Case> all = cases();
  auto tiny = [&all](const std::string& name) {
    for (const Case& c : all)
      if (c.name == name) {
        const J_POLYBEZIER::ArrayOfPolyBezier shapes{c.shape};
        return J_BOOLEAN::ShapeCache(shapes).enclosesNextToNothing(0);
      }
    // A misspelt name returns false, which EXPECT_FALSE would accept, so the failure is recorded
    // here.
    ADD_FAILURE() << name;
    return false;
  };
  EXPECT_TRUE(tiny("out and back"));
  EXPECT_TRUE(tiny("rectangle of twice-area 7.6"));
  EXPECT_TRUE(tiny("empty"));
  EXPECT_TRUE(tiny("small circle"));
  // The limit is strict: exactly 8 is not below 8, while 7.6 is.
  EXPECT_FALSE(tiny("square of twice-area 8"));
  EXPECT_FALSE(tiny("circle"));
  EXPECT_FALSE(tiny("far out"));
}

}  // namespace
