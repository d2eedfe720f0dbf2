// The quadratic point lists of one cubic segment: how far their curves stray from it, measured
// here on densely sampled curves.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "model/nbezier.h"
#include "test_nodes_support.h"

using NBEZIER::BPOINT;
using NBEZIER::PARRAY;
using NODESUNIT::TPOINT;
using nodestest::DPt;

namespace {

std::vector<DPt> sampleCubic(const BPOINT& b, int n) {
  std::vector<DPt> out;
  for (int j = 0; j <= n; ++j) {
    const double t = static_cast<double>(j) / n, u = 1 - t;
    const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    out.push_back({k0 * b[0].x + k1 * b[1].x + k2 * b[2].x + k3 * b[3].x,
                   k0 * b[0].y + k1 * b[1].y + k2 * b[2].y + k3 * b[3].y});
  }
  return out;
}

// The curves of list[1..count] as a TrueType glyph draws them: the ends first and last, the
// others controls, a node exactly midway between two successive controls; a control on an end
// point is left out, as the conversion leaves it out.
std::vector<DPt> sampleList(const PARRAY& list, int count, int perCurve) {
  std::vector<DPt> pts;
  for (int k = 1; k <= count; ++k) pts.push_back({double(list[k].x), double(list[k].y)});
  auto same = [](DPt a, DPt b) { return a.x == b.x && a.y == b.y; };
  if (pts.size() > 2 && same(pts[0], pts[1])) pts.erase(pts.begin());
  if (pts.size() > 2 && same(pts[pts.size() - 2], pts.back())) pts.pop_back();
  std::vector<DPt> out;
  if (pts.size() == 2) return {pts[0], pts[1]};
  DPt from = pts[0];
  for (size_t k = 1; k + 1 < pts.size(); ++k) {
    const DPt q = pts[k];
    const DPt to = k + 2 < pts.size() ? DPt{(q.x + pts[k + 1].x) / 2, (q.y + pts[k + 1].y) / 2} : pts.back();
    for (int j = 0; j <= perCurve; ++j) {
      const double t = static_cast<double>(j) / perCurve, u = 1 - t;
      out.push_back({u * u * from.x + 2 * u * t * q.x + t * t * to.x, u * u * from.y + 2 * u * t * q.y + t * t * to.y});
    }
    from = to;
  }
  return out;
}

// The greatest distance between the cubic and the curves of the list, both ways: from a few
// hundred points of either to a polyline through thousands of the other.
double apart(const BPOINT& b, const PARRAY& list, int count) {
  const auto cubic = sampleCubic(b, 4000), fromCubic = sampleCubic(b, 400);
  const auto quads = sampleList(list, count, 400), fromQuads = sampleList(list, count, 40);
  return std::max(nodestest::maxDistance(fromCubic, quads), nodestest::maxDistance(fromQuads, cubic));
}

// S-shaped segments with long handles (in units of a 2048 em), on which the three-quarter rule
// strays from the curve by the units noted.
const BPOINT S_CURVES[] = {
    {TPOINT{516, 612}, TPOINT{1018, 612}, TPOINT{705, -33}, TPOINT{1194, -33}},    // 5.65
    {TPOINT{1329, 86}, TPOINT{881, 86}, TPOINT{1210, 561}, TPOINT{766, 668}},      // 5.25
    {TPOINT{915, 1470}, TPOINT{270, 1470}, TPOINT{192, 558}, TPOINT{192, 416}},    // 4.28
    {TPOINT{0, 0}, TPOINT{1000, 0}, TPOINT{-400, 1000}, TPOINT{600, 1000}},        // 11.08
    {TPOINT{0, 0}, TPOINT{0, 1600}, TPOINT{900, -600}, TPOINT{900, 1000}},
    {TPOINT{-8000, 0}, TPOINT{8000, 0}, TPOINT{-8000, 6000}, TPOINT{8000, 6000}},
    {TPOINT{1161, 602}, TPOINT{1161, 817}, TPOINT{1021, 971}, TPOINT{800, 971}},   // 1.60, not an S
    {TPOINT{0, 0}, TPOINT{50, 0}, TPOINT{100, 1}, TPOINT{140, 60}},                // 1.39, a short bend
};

}  // namespace

TEST(CubicToQuad, ThreeQuarterListsWithinAUnitStayAsTheyAre) {
  struct Case {
    BPOINT b;
    std::vector<TPOINT> list;
  } cases[] = {
      // the handles point at one control: one curve
      {{TPOINT{0, 0}, TPOINT{100, 10}, TPOINT{200, 10}, TPOINT{300, 0}}, {{0, 0}, {150, 15}, {300, 0}}},
      // a short bend: the three-quarter controls
      {{TPOINT{0, 0}, TPOINT{0, 60}, TPOINT{40, 100}, TPOINT{100, 100}}, {{0, 0}, {0, 45}, {55, 100}, {100, 100}}},
      {{TPOINT{0, 0}, TPOINT{120, 20}, TPOINT{240, 40}, TPOINT{400, 60}}, {{0, 0}, {90, 15}, {280, 45}, {400, 60}}},
      // a quarter circle: each half by the three-quarter rule
      {{TPOINT{0, 0}, TPOINT{0, 276}, TPOINT{224, 500}, TPOINT{500, 500}},
       {{0, 0}, {0, 103}, {78, 285}, {214, 421}, {396, 500}, {500, 500}}},
      {{TPOINT{0, 0}, TPOINT{300, 0}, TPOINT{400, 100}, TPOINT{400, 400}},
       {{0, 0}, {112, 0}, {265, 40}, {359, 134}, {400, 287}, {400, 400}}},
  };
  for (const Case& cs : cases) {
    PARRAY out{};
    const int count = NBEZIER::CUBICTOQUAD(cs.b, out);
    ASSERT_EQ(count, static_cast<int>(cs.list.size()));
    for (int k = 1; k <= count; ++k) EXPECT_EQ(out[k], cs.list[k - 1]) << "point " << k;
    EXPECT_LE(apart(cs.b, out, count), 1.0);
  }
}

TEST(CubicToQuad, SCurvesWithLongHandlesKeepWithinAUnit) {
  for (const BPOINT& b : S_CURVES) {
    PARRAY out{};
    const int count = NBEZIER::CUBICTOQUAD(b, out);
    ASSERT_GE(count, 4);
    ASSERT_LE(count, 34);
    EXPECT_EQ(out[1], b[0]);
    EXPECT_EQ(out[count], b[3]);
    // measured on the rounded points the font gets (the sampling errs by a hundredth)
    EXPECT_LE(apart(b, out, count), 1.01) << b[1].x << ", " << b[1].y << ": " << count << " points";
    // the first and last curves leave along the segment's own tangents (the controls rounded)
    auto sine = [](TPOINT o, TPOINT h, TPOINT c) {
      const double hx = h.x - o.x, hy = h.y - o.y, cx = c.x - o.x, cy = c.y - o.y;
      return std::abs(hx * cy - hy * cx) / (std::hypot(hx, hy) * std::hypot(cx, cy));
    };
    EXPECT_LT(sine(b[0], b[1], out[2]), 0.02);
    EXPECT_LT(sine(b[3], b[2], out[count - 1]), 0.02);
  }
}

TEST(CubicToQuad, DeviationIsTheDistanceBetweenTheCurves) {
  // the lists of the three-quarter rule for some of the S-curves, and the lists they get
  PARRAY tq{};
  struct Case {
    BPOINT b;
    std::vector<TPOINT> list;
  } cases[] = {
      {S_CURVES[2], {{915, 1470}, {672, 1470}, {386, 1180}, {236, 811}, {192, 469}, {192, 416}}},
      {S_CURVES[3], {{0, 0}, {375, 0}, {375, 312}, {225, 687}, {225, 1000}, {600, 1000}}},
      {{TPOINT{0, 0}, TPOINT{0, 60}, TPOINT{40, 100}, TPOINT{100, 100}}, {{0, 0}, {0, 45}, {55, 100}, {100, 100}}},
      {{TPOINT{0, 0}, TPOINT{0, 0}, TPOINT{0, 0}, TPOINT{0, 0}}, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& cs : cases) {
    for (size_t k = 0; k < cs.list.size(); ++k) tq[k + 1] = cs.list[k];
    const int count = static_cast<int>(cs.list.size());
    EXPECT_NEAR(NBEZIER::QUADDEVIATION(cs.b, tq, count), apart(cs.b, tq, count), 0.02);
  }
  for (const BPOINT& b : S_CURVES) {
    PARRAY out{};
    const int count = NBEZIER::CUBICTOQUAD(b, out);
    EXPECT_NEAR(NBEZIER::QUADDEVIATION(b, out, count), apart(b, out, count), 0.02);
  }
}

TEST(CubicToQuad, ListsStartAndEndAtTheCubicAndKeepWithinAUnit) {
  // the distances as the conversion measures them (the test above compares them with dense samples)
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-2000, 2000);
  int farther = 0;
  for (int n = 0; n < 150; ++n) {
    const BPOINT b{TPOINT{d(rng), d(rng)}, TPOINT{d(rng), d(rng)}, TPOINT{d(rng), d(rng)}, TPOINT{d(rng), d(rng)}};
    PARRAY out{};
    const int count = NBEZIER::CUBICTOQUAD(b, out);
    ASSERT_GE(count, 3);
    ASSERT_LE(count, 34);
    EXPECT_EQ(out[1], b[0]);
    EXPECT_EQ(out[count], b[3]);
    const double off = NBEZIER::QUADDEVIATION(b, out, count);
    // rounding the points to whole units may keep a curve a little farther than a unit
    EXPECT_LE(off, 1.75) << "cubic " << n << ": " << count << " points";
    farther += off > 1.0;
  }
  EXPECT_LE(farther, 2);
}
