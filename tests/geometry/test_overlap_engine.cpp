// Overlap removal on engine contours: unions, self-crossings, nesting and reproducibility.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/j_boolean.h"
#include "shapes.h"

using namespace J_BOOLEAN;
using namespace J_POLYBEZIER;
using geomtest::kept;
using J_POINT::JPoint;

namespace {

// Subtracts the lens both circles cover from two full discs. Holds for 0 <= d <= 2r; beyond that
// acos gets an argument above 1 and the result is NaN. For r = 200, d = 240 the lens is 80000 *
// acos(0.6) - 120 * 320, about 35784, which leaves a union of about 215544.
double lensUnionArea(double r, double d) {
  const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
  return 2 * M_PI * r * r - lens;
}

// Compares coordinates exactly, so a lone contour must come back without even a tiny shift.
TEST(OverlapEngine, SingleContourWithoutCrossingsComesBackUnchanged) {
  const Jpolybezier c = geomtest::circle(0, 0, 100);
  const ArrayOfPolyBezier r = JBOOLEAN_GETOVERLAPALL({c});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Count, 4);
  EXPECT_EQ(r[0].Curves[0].P0.Y, 100);
  EXPECT_EQ(r[0].Curves[0].P0.X, 0);
}

// Common radius and distance between the centres; d stays below 2r so that the circles really
// cross.
struct UnionCase {
  double r, d;
};

class CircleUnionTest : public ::testing::TestWithParam<UnionCase> {};

TEST_P(CircleUnionTest, TwoCirclesOfOneDirectionGiveTheirUnion) {
  const UnionCase k = GetParam();
  JBOOLEAN_SEEDJITTER(7);
  const ArrayOfPolyBezier r = kept(JBOOLEAN_GETOVERLAPALL({geomtest::circle(0, 0, k.r), geomtest::circle(k.d, 0, k.r)}));
  ASSERT_EQ(r.size(), 1u);
  const double expect = lensUnionArea(k.r, k.d);
  // The area is signed, so this also fixes the direction in which the union runs.
  EXPECT_NEAR(geomtest::area(r[0]), expect, expect * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Circles, CircleUnionTest,
                         ::testing::Values(UnionCase{200, 240}, UnionCase{150, 100}, UnionCase{300, 500},
                                           UnionCase{120, 30}));

TEST(OverlapEngine, OverlappingSquaresGiveTheOutlineOfTheirUnion) {
  JBOOLEAN_SEEDJITTER(3);
  const ArrayOfPolyBezier r =
      kept(JBOOLEAN_GETOVERLAPALL({geomtest::rect(0, 0, 200, 200), geomtest::rect(100, 100, 300, 300)}));
  ASSERT_EQ(r.size(), 1u);
  // 40000 + 40000 less the shared 100 x 100 corner.
  EXPECT_NEAR(geomtest::area(r[0]), 70000, 200);
}

TEST(OverlapEngine, RingWithALetterInsideKeepsTheLetter) {
  JBOOLEAN_SEEDJITTER(11);
  // outer clockwise, inner counter-clockwise, a clockwise bar inside the hole
  const ArrayOfPolyBezier r = kept(JBOOLEAN_GETOVERLAPALL(
      {geomtest::circle(0, 0, 300), geomtest::circle(0, 0, 240, true), geomtest::rect(-80, -100, 80, 100)}));
  ASSERT_EQ(r.size(), 3u);
  double total = 0;
  // The hole runs the other way and adds a negative area, so the plain sum is ring plus bar: about
  // 101788 + 32000.
  for (const auto& c : r) total += geomtest::area(c);
  const double expect = M_PI * (300.0 * 300 - 240.0 * 240) + 160.0 * 200;
  EXPECT_NEAR(total, expect, expect * 0.005);
}

TEST(OverlapEngine, NestedContoursOfOneDirectionLoseTheInner) {
  JBOOLEAN_SEEDJITTER(5);
  const ArrayOfPolyBezier r =
      kept(JBOOLEAN_GETOVERLAPALL({geomtest::rect(0, 0, 300, 300), geomtest::rect(100, 100, 200, 200)}));
  ASSERT_EQ(r.size(), 1u);
  // An inner square wrongly kept as a hole would leave 80000.
  EXPECT_NEAR(geomtest::area(r[0]), 90000, 200);
}

// Same squares as in the test above, but the inner one is reversed, which makes it a hole that has
// to stay.
TEST(OverlapEngine, CounterSurvives) {
  JBOOLEAN_SEEDJITTER(5);
  const ArrayOfPolyBezier r =
      kept(JBOOLEAN_GETOVERLAPALL({geomtest::rect(0, 0, 300, 300), geomtest::rect(100, 100, 200, 200, true)}));
  EXPECT_EQ(r.size(), 2u);
}

TEST(OverlapEngine, FigureEightGivesItsLobes) {
  // one contour crossing itself at (100, 100)
  const Jpolybezier eight = geomtest::polygon({{0, 0}, {0, 200}, {200, 0}, {200, 200}});
  const ArrayOfPolyBezier r = kept(JBOOLEAN_GETOVERLAPALL({eight}));
  ASSERT_EQ(r.size(), 2u);
  double a0 = geomtest::area(r[0]), a1 = geomtest::area(r[1]);
  EXPECT_LT(a0 * a1, 0);  // the lobes run in opposite directions
  // Each lobe is a triangle with a base of 200 and a height of 100.
  EXPECT_NEAR(std::fabs(a0), 10000, 300);
  EXPECT_NEAR(std::fabs(a1), 10000, 300);
}

TEST(OverlapEngine, IdenticalContoursMergeIntoOne) {
  JBOOLEAN_SEEDJITTER(9);
  const ArrayOfPolyBezier r = kept(JBOOLEAN_GETOVERLAPALL({geomtest::circle(0, 0, 100), geomtest::circle(0, 0, 100)}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NEAR(geomtest::area(r[0]), M_PI * 100 * 100, M_PI * 100 * 100 * 0.01);
}

TEST(OverlapEngine, OpenContourFarFromClosingDisappears) {
  Jpolybezier open = geomtest::polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  // Cutting the count drops the closing side, so the path stops at (100, 0) while it began at (0,
  // 0).
  open.Count = 3;  // ends 100 units apart
  JBOOLEAN_SEEDJITTER(1);
  const ArrayOfPolyBezier r = kept(JBOOLEAN_GETOVERLAPALL({open, geomtest::rect(500, 0, 600, 100)}));
  ASSERT_EQ(r.size(), 1u);
  // Tells which contour survived: the rectangle starts at x = 500, the open one at 0.
  EXPECT_NEAR(r[0].Curves[0].P0.X, 500, 0.5);
}

TEST(OverlapEngine, FixedSeedGivesIdenticalResults) {
  // Seeds inside the lambda so that both runs draw the same shifts; seeding once would let the
  // second run continue the sequence.
  auto run = [] {
    JBOOLEAN_SEEDJITTER(42);
    return JBOOLEAN_GETOVERLAPALL(
        {geomtest::circle(0, 0, 200), geomtest::circle(240, 0, 200), geomtest::rect(-50, -300, 50, 300)});
  };
  const ArrayOfPolyBezier a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].Count, b[i].Count);
    for (int32_t k = 0; k < a[i].Count; ++k) {
      EXPECT_EQ(a[i].Curves[k].P0.X, b[i].Curves[k].P0.X);
      EXPECT_EQ(a[i].Curves[k].P3.Y, b[i].Curves[k].P3.Y);
    }
  }
  EXPECT_EQ(kept(a).size(), 1u);
}

TEST(OverlapEngine, UnionFromTheFirstCrossing) {
  const Jpolybezier a = geomtest::rect(0, 0, 200, 200);
  Jpolybezier b = geomtest::rect(100, 100, 300, 300);
  // The shift leaves an overlap of 99.9 x 99.9, so the exact union is about 70020, well within the
  // tolerance.
  JPOLYBEZIER_SHIFT(b, 0.1, 0.1);
  const Jboolean j = JBOOLEAN_CREATE(a, b);
  ASSERT_EQ(j.Hits.size(), 2u);
  int32_t found = 0;
  const Jpolybezier u = JBOOLEAN_GETUNION(j, found, false);
  ASSERT_GT(u.Count, 0);
  EXPECT_NEAR(std::fabs(geomtest::area(u)), 70000, 300);
}

// The same squares become one contour under JBOOLEAN_GETOVERLAPALL; here both must remain.
TEST(OverlapEngine, TestLeakKeepsContoursApart) {
  const ArrayOfPolyBezier r =
      kept(JBOOLEAN_GETOVERLAPTESTLEAK({geomtest::rect(0, 0, 200, 200), geomtest::rect(100, 100, 300, 300)}));
  EXPECT_EQ(r.size(), 2u);
}

}  // namespace
