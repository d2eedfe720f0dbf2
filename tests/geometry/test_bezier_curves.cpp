// Curve maths, curve crossings and contour operations of the Bezier engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/j_bezier.h"
#include "geometry/j_beziercomputer.h"
#include "geometry/j_bezierpair.h"
#include "geometry/j_polybezier.h"
#include "bezier_compare.h"
#include "shapes.h"

using namespace J_BEZIER;
using namespace J_BEZIERCOMPUTER;
using namespace J_POLYBEZIER;
using J_POINT::JPoint;

namespace {

// The four control points of one cubic. The tests from here on check curve functions against dense
// sampling, closed forms or numbers worked out by hand, then curve crossings, and last whole
// contours built with the helpers of shapes.h. Contour parameters have one form throughout: the
// whole part is the index of the curve and the fraction is the position on it.
struct CubicCase {
  JPoint p0, p1, p2, p3;
};

class CubicBoxTest : public ::testing::TestWithParam<CubicCase> {};

// Checks two functions against one sampled box: the tight box itself, and the variant that also
// returns the parameter of the extremum on each side. Near an extremum the curve is flat, so steps
// of 1/100000 miss it by far less than the 1e-4 allowed.
TEST_P(CubicBoxTest, TightBoxAndExtremaMatchDenseSampling) {
  const CubicCase& k = GetParam();
  const Jbezier b = JBEZIER_CREATE(k.p0, k.p1, k.p2, k.p3);
  double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
  for (int s = 0; s <= 100000; ++s) {
    const JPoint p = JBEZIER_GETPOINT(b, s / 100000.0);
    xmin = std::min(xmin, p.X);
    xmax = std::max(xmax, p.X);
    ymin = std::min(ymin, p.Y);
    ymax = std::max(ymax, p.Y);
  }
  // Corner 0 holds the two minima and corner 2 the two maxima.
  const TJPOINTARRAY_4 box = JBEZIER_GENERATEBOUNDINGBOXTIGHT(b);
  EXPECT_NEAR(box[0].X, xmin, 1e-4);
  EXPECT_NEAR(box[0].Y, ymin, 1e-4);
  EXPECT_NEAR(box[2].X, xmax, 1e-4);
  EXPECT_NEAR(box[2].Y, ymax, 1e-4);

  // Parameters of the left, bottom, right and top extremum, in the same order as the points in
  // ext. A value above 0 means that an extremum inside the curve was found on that side.
  double tl, tb, tr, tt;
  const TJPOINTARRAY_4 ext = JBEZIER_GENERATEBOUNDINGBOXTIGHT2(b, tl, tb, tr, tt);
  // every interior extremum reported sits on the sampled box edge
  if (tl > 0) {
    EXPECT_NEAR(ext[0].X, xmin, 1e-4);
  }
  if (tb > 0) {
    EXPECT_NEAR(ext[1].Y, ymin, 1e-4);
  }
  if (tr > 0) {
    EXPECT_NEAR(ext[2].X, xmax, 1e-4);
  }
  if (tt > 0) {
    EXPECT_NEAR(ext[3].Y, ymax, 1e-4);
  }
  // and an edge beyond both end points always has its interior extremum reported
  if (xmin < std::min(k.p0.X, k.p3.X) - 1e-6) {
    // The margin of 1e-6 keeps rounding in the samples from demanding an extremum where the edge
    // is really an end point.
    EXPECT_GT(tl, 0);
  }
  if (xmax > std::max(k.p0.X, k.p3.X) + 1e-6) {
    EXPECT_GT(tr, 0);
  }
  if (ymin < std::min(k.p0.Y, k.p3.Y) - 1e-6) {
    EXPECT_GT(tb, 0);
  }
  if (ymax > std::max(k.p0.Y, k.p3.Y) + 1e-6) {
    EXPECT_GT(tt, 0);
  }
}

// The cases cover different shapes of the derivative. In the second its quadratic term vanishes in
// x, so a solver that divides by that term would fail. In the fourth the points rise evenly in x
// and y, so the box comes from the end points alone.
INSTANTIATE_TEST_SUITE_P(Cubics, CubicBoxTest,
                         ::testing::Values(CubicCase{{0, 0}, {0, 100}, {100, 100}, {100, 0}},   // arch
                                           CubicCase{{0, 0}, {4, 10}, {5, 20}, {3, 30}},        // a + c = 2b in x
                                           CubicCase{{0, 0}, {150, 80}, {-50, 80}, {100, 0}},   // S with loops out
                                           CubicCase{{10, 10}, {20, 12}, {30, 14}, {40, 16}},   // controls inside
                                           CubicCase{{0, 0}, {300, 300}, {-200, 300}, {100, 0}},  // self loop
                                           CubicCase{{-50, 20}, {-90, -70}, {120, 200}, {60, -10}}));

// The x steps are 4, 1 and -2, so the derivative is proportional to 4 - 6t, without a square term.
// Its root is t = 2/3, where x = 8/9 + 20/9 + 8/9 = 4.
TEST(CurveMaths, LinearDerivativeCaseIsSolvedExactly) {
  const TBBOX box = CALCULATE_STANDARD_BBOX3(0, 0, 4, 1, 5, 2, 3, 3);
  EXPECT_NEAR(box.XMax, 4.0, 1e-9);
  double l, d, r, h;
  CALCULATE_EXTREMA3(0, 0, 4, 1, 5, 2, 3, 3, l, d, r, h);
  EXPECT_NEAR(r, 2.0 / 3.0, 1e-12);
}

TEST(CurveMaths, QuadraticBox) {
  const Jbezier q = JBEZIER_CREATE(JPoint{0, 0}, JPoint{50, 100}, JPoint{100, 0});
  const TJPOINTARRAY_4 box = JBEZIER_GENERATEBOUNDINGBOXTIGHT(q);
  // The control point is at 100, but the curve reaches half of that, at t = 0.5.
  EXPECT_NEAR(box[2].Y, 50, 1e-9);
  EXPECT_NEAR(box[0].Y, 0, 1e-9);
}

// This box spans the control points and not the curve, so its top is 4e6 although the curve peaks
// at 3.5e6. Coordinates this large would expose a search for the minimum that starts from a fixed
// limit too small for them.
TEST(CurveMaths, BoxOfACurveFarOutsideTheFontRangeIsItsOwn) {
  const Jbezier q = JBEZIER_CREATE(JPoint{2e6, 3e6}, JPoint{2.5e6, 4e6}, JPoint{3e6, 3e6});
  const TJPOINTARRAY_4 box = JBEZIER_GENERATEBOUNDINGBOX(q);
  EXPECT_EQ(box[0].X, 2e6);
  EXPECT_EQ(box[0].Y, 3e6);
  EXPECT_EQ(box[2].X, 3e6);
  EXPECT_EQ(box[2].Y, 4e6);
}

// Bernstein coefficients of k (t - a)(t - b)(t - c).
std::vector<double> cubicWithRoots(double k, double a, double b, double c) {
  // Multiplies the product out into powers of t; the next line turns those into Bernstein form.
  // The first and last values are the polynomial at t = 0 and t = 1: for k = 1000 and roots 0.2,
  // 0.5 and 0.8 they are -80 and 80.
  const double c3 = k, c2 = -k * (a + b + c), c1 = k * (a * b + b * c + a * c), c0 = -k * a * b * c;
  return {c0, c0 + c1 / 3, c0 + 2 * c1 / 3 + c2 / 3, c0 + c1 + c2 + c3};
}

// The factor and the three roots of a cubic; roots may lie outside 0 to 1.
struct RootCase {
  double k, a, b, c;
};

class RootTest : public ::testing::TestWithParam<RootCase> {};

// The finder works on the curve's range, so roots outside 0 to 1 are left out of the expected
// list. Both lists are sorted, which leaves the order of the results open, and the sizes must
// agree before they are compared by index.
TEST_P(RootTest, RootsMatchClosedForm) {
  const RootCase& rc = GetParam();
  std::vector<double> roots = FINDALLROOTS(0, cubicWithRoots(rc.k, rc.a, rc.b, rc.c));
  std::sort(roots.begin(), roots.end());
  std::vector<double> expect;
  for (double r : {rc.a, rc.b, rc.c})
    if (r >= 0 && r <= 1) expect.push_back(r);
  std::sort(expect.begin(), expect.end());
  ASSERT_EQ(roots.size(), expect.size());
  for (size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(roots[i], expect[i], 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Cubics, RootTest,
                         ::testing::Values(RootCase{1000, 0.2, 0.5, 0.8}, RootCase{-800, 0.1, 0.35, 0.9},
                                           RootCase{500, 0.3, 1.5, -2.0}, RootCase{2000, 0.05, 0.6, 3.0}));

TEST(CurveMaths, RootsOfLineAndFarCurve) {
  // From -10 to 30 the value is -10 + 40t, which is zero at t = 0.25.
  const auto line = FINDALLROOTS(0, {-10, 30});
  ASSERT_EQ(line.size(), 1u);
  EXPECT_NEAR(line[0], 0.25, 1e-12);
  // A Bezier curve stays within the range of its coefficients, so with all of them above zero
  // there is no root.
  EXPECT_TRUE(FINDALLROOTS(0, {7, 8, 9, 10}).empty());
}

// The two differences, 0.004 and 0.006, lie on either side of the limit up to which points count
// as the same.
TEST(CurveMaths, PointEqualityGrid) {
  EXPECT_TRUE(J_POINT::JPOINT_ISEQUALWITH({10.004, 0}, {10.0, 0}));
  EXPECT_FALSE(J_POINT::JPOINT_ISEQUALWITH({10.006, 0}, {10.0, 0}));
}

TEST(CurveMaths, SegmentPredicates) {
  // The segments share the end point (10, 10). The strict test does not count that as a crossing;
  // the ENDOK one on the next line does.
  EXPECT_FALSE(DOLINESEGMENTSINTERSECT(0, 0, 10, 10, 10, 10, 20, 0));
  EXPECT_TRUE(DOLINESEGMENTSINTERSECTENDOK(0, 0, 10, 10, 10, 10, 20, 0));
  EXPECT_TRUE(DOLINESEGMENTSINTERSECT(0, 0, 10, 10, 0, 10, 10, 0));
  EXPECT_FALSE(DOLINESEGMENTSINTERSECT(0, 0, 10, 0, 0, 5, 10, 5));
  double x, y;
  ASSERT_TRUE(INTERSECTION(0, 0, 10, 10, 0, 10, 10, 0, x, y));
  // The tolerance of half a unit leaves room for a crossing rounded to whole units.
  EXPECT_NEAR(x, 5, 0.5 + 1e-9);
  EXPECT_NEAR(y, 5, 0.5 + 1e-9);
}

// Each part runs over its own 0 to 1. Position s on the first part is 0.3s on the whole curve, and
// on the second it is 0.3 + 0.7s, so s = 0.5 is compared at 0.15 and 0.65.
TEST(CurveMaths, SplitPartsFollowTheCurve) {
  Jbezier b = JBEZIER_CREATE(JPoint{0, 0}, JPoint{30, 90}, JPoint{80, -40}, JPoint{100, 20});
  const TJBEZIERARRAY_2 parts = JBEZIER_SPLIT(b, 0.3);
  for (double s : {0.0, 0.25, 0.5, 1.0}) {
    const JPoint a = JBEZIER_GETPOINT(parts[0], s), e = JBEZIER_GETPOINT(b, 0.3 * s);
    EXPECT_NEAR(a.X, e.X, 1e-9);
    EXPECT_NEAR(a.Y, e.Y, 1e-9);
    const JPoint c = JBEZIER_GETPOINT(parts[1], s), f = JBEZIER_GETPOINT(b, 0.3 + 0.7 * s);
    EXPECT_NEAR(c.X, f.X, 1e-9);
    EXPECT_NEAR(c.Y, f.Y, 1e-9);
  }
  // The form with two parameters returns the piece between them, so its ends must be the curve's
  // points at 0.2 and 0.7.
  const Jbezier mid = JBEZIER_SPLIT(b, 0.2, 0.7);
  const JPoint m0 = JBEZIER_GETPOINT(mid, 0), m1 = JBEZIER_GETPOINT(mid, 1);
  EXPECT_NEAR(m0.X, JBEZIER_GETPOINT(b, 0.2).X, 1e-9);
  EXPECT_NEAR(m1.Y, JBEZIER_GETPOINT(b, 0.7).Y, 1e-9);
}

TEST(CurveCrossings, LinesCrossingAndTouching) {
  const Jbezier a = JBEZIER_CREATE(JPoint{0, 0}, JPoint{100, 100});
  const Jbezier b = JBEZIER_CREATE(JPoint{0, 100}, JPoint{100, 0});
  auto hits = J_BEZIERPAIR::FINDINTERSECTIONS(a, b, false);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].TA, 0.5, 0.01);
  EXPECT_NEAR(hits[0].TB, 0.5, 0.01);
  // This line starts where a ends. With the last argument false, touching at an end point gives no
  // hit.
  const Jbezier c = JBEZIER_CREATE(JPoint{100, 100}, JPoint{200, 0});
  EXPECT_TRUE(J_BEZIERPAIR::FINDINTERSECTIONS(a, c, false).empty());
}

// The height of the arch is 300t(1 - t), so it meets y = 40 near t = 0.16 and t = 0.84.
TEST(CurveCrossings, LineAndCubicCrossTwice) {
  const Jbezier arch = JBEZIER_CREATE(JPoint{0, 0}, JPoint{0, 100}, JPoint{100, 100}, JPoint{100, 0});
  const Jbezier line = JBEZIER_CREATE(JPoint{-10, 40}, JPoint{110, 40});
  Jpolybezier poly = JPOLYBEZIER_CREATE();
  JPOLYBEZIER_ADDCURVE(poly, line);
  auto hits = JPOLYBEZIER_INTERSECTS(poly, arch, 0, false);
  // neighbouring small pieces may report one crossing twice: count distinct places
  std::vector<double> ts;
  for (auto& h : hits) {
    // TA belongs to the arch, the single curve passed in, and not to the contour that holds the
    // line.
    const JPoint p = JBEZIER_GETPOINT(arch, h.TA);
    EXPECT_NEAR(p.Y, 40, 1.5);
    // Hits closer than 0.05 count as one place. The two real crossings are about 0.68 apart, so
    // they cannot be merged by this.
    if (std::none_of(ts.begin(), ts.end(), [&](double t) { return std::fabs(t - h.TA) < 0.05; })) ts.push_back(h.TA);
  }
  EXPECT_EQ(ts.size(), 2u);
}

TEST(CurveCrossings, TwoCirclesCrossAtTheirAnalyticPoints) {
  // circles of radius 200 at (0,0) and (240,0) cross at (120, +-160)
  const Jpolybezier a = geomtest::circle(0, 0, 200);
  const Jpolybezier b = geomtest::circle(240, 0, 200);
  auto hits = JPOLYBEZIER_GETINTERSECTIONS(a, b);
  // More than two hits are allowed, as one crossing may be reported twice. The flags top and
  // bottom make sure that both places were found.
  ASSERT_GE(hits.size(), 2u);
  bool top = false, bottom = false;
  for (auto& h : hits) {
    // A value of 2.25 means a quarter of the way along curve 2; taking off the whole part leaves
    // the parameter for that curve.
    const int ia = static_cast<int>(std::trunc(h.TA)), ib = static_cast<int>(std::trunc(h.TB));
    const JPoint pa = JBEZIER_GETPOINT(a.Curves[ia], h.TA - ia);
    const JPoint pb = JBEZIER_GETPOINT(b.Curves[ib], h.TB - ib);
    // The point is worked out on both circles, so a wrong parameter on either side fails even if
    // the other is right.
    for (const JPoint& p : {pa, pb}) {
      const double dTop = std::hypot(p.X - 120, p.Y - 160), dBot = std::hypot(p.X - 120, p.Y + 160);
      EXPECT_LT(std::min(dTop, dBot), 1.0) << p.X << "," << p.Y;
      top |= dTop < 1.0;
      bottom |= dBot < 1.0;
    }
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
}

// Clockwise gives 1 and counter-clockwise -1, for lines and curves alike. Two lines that go out
// and back enclose nothing and give 0.
TEST(Contours, DirectionOfSquaresAndTwoLines) {
  Jpolybezier cw = geomtest::rect(0, 0, 100, 100);
  Jpolybezier ccw = geomtest::rect(0, 0, 100, 100, true);
  JPOLYBEZIER_CHECKDIRECTION(cw);
  JPOLYBEZIER_CHECKDIRECTION(ccw);
  EXPECT_EQ(cw.Direction, 1);
  EXPECT_EQ(ccw.Direction, -1);
  Jpolybezier two = geomtest::polygon({{0, 0}, {100, 0}});
  JPOLYBEZIER_CHECKDIRECTION(two);
  EXPECT_EQ(two.Direction, 0);
  Jpolybezier c = geomtest::circle(0, 0, 50), cc = geomtest::circle(0, 0, 50, true);
  JPOLYBEZIER_CHECKDIRECTION(c);
  JPOLYBEZIER_CHECKDIRECTION(cc);
  EXPECT_EQ(c.Direction, 1);
  EXPECT_EQ(cc.Direction, -1);
}

// A gap of 3.9 is closed by moving the last end point exactly onto the start. From 4.0 on the
// contour is dropped, which shows as a Count of 0.
TEST(Contours, CloseSnapsOrDrops) {
  struct Case {
    double gap;
    bool kept;
  };
  for (const Case k : {Case{3.9, true}, Case{4.0, false}}) {
    Jpolybezier c = geomtest::polygon({{0, 0}, {0, 100}, {100, 100}});
    // Pulls the end of the last side away from the start at (0, 0) to make the gap.
    c.Curves[2].P3 = JPoint{k.gap, 0};
    JPOLYBEZIER_CLOSE(c);
    EXPECT_EQ(c.Count > 0, k.kept) << k.gap;
    if (k.kept) {
      EXPECT_EQ(c.Curves[2].P3.X, 0);
    }
  }
}

// The piece starts a quarter along curve 1, at (25, 100), takes in all of curve 2, and ends
// halfway along curve 3, at (75, -25). Curves 0 and 4 are left out. The piece also records the two
// parameters it was cut at.
TEST(Contours, SplitBetweenContourParameters) {
  Jpolybezier c = geomtest::polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, -50}});
  const Jpolybezier piece = JPOLYBEZIER_SPLIT(c, 1.25, 3.5);
  ASSERT_EQ(piece.Count, 3);
  EXPECT_NEAR(piece.Curves[0].P0.X, 25, 1e-9);
  EXPECT_NEAR(piece.Curves[1].P0.X, 100, 1e-9);
  EXPECT_NEAR(piece.Curves[1].P3.Y, 0, 1e-9);
  EXPECT_NEAR(piece.Curves[2].P3.X, 75, 1e-9);
  EXPECT_NEAR(piece.Curves[2].P3.Y, -25, 1e-9);
  EXPECT_EQ(piece.TStart, 1.25);
  EXPECT_EQ(piece.TEnd, 3.5);
}

// An odd number of crossings on the way from a point far to the left means inside. The shape
// beside is reached by going into and out of the big one, which gives an even count. Only the
// parity is compared, not the count itself.
TEST(Contours, ContainmentByCrossingCount) {
  Jpolybezier big = geomtest::rect(0, 0, 300, 300);
  const Jpolybezier inside = geomtest::rect(100, 100, 200, 200);
  const Jpolybezier beside = geomtest::rect(400, 100, 500, 200);
  EXPECT_EQ(JPOLYBEZIER_CONTAINS(big, inside, JPoint{-32767, 0}, 0) % 2, 1);
  EXPECT_EQ(JPOLYBEZIER_CONTAINS(big, beside, JPoint{-32767, 0}, 0) % 2, 0);
  Jpolybezier ring = geomtest::circle(150, 150, 140);
  EXPECT_EQ(JPOLYBEZIER_CONTAINS(ring, inside, JPoint{-32767, 0}, 0) % 2, 1);
}

TEST(Contours, TestPointAvoidsSharedSide) {
  // B shares part of A's left side; its test point must not sit on that side
  Jpolybezier a = geomtest::rect(0, 0, 300, 300);
  const Jpolybezier b = geomtest::rect(0, 100, 100, 200);
  const JPoint p = JPOLYBEZIER_TESTPOINT(a, b);
  // The left side of a lies on x = 0, so the point has to be clearly off it; a point on the
  // outline would make the crossing count ambiguous.
  EXPECT_GT(p.X, 0.005);
  EXPECT_EQ(JPOLYBEZIER_CONTAINS(a, b, JPoint{-32767, 0}, 0) % 2, 1);
}

// The centre counts 1 for the clockwise loop and -1 for the counter-clockwise one, which add up to
// 0: the inner loop is a hole in the outer one. A point outside counts 0.
TEST(Contours, WindingOfNestedLoops) {
  const Jpolybezier outer = geomtest::circle(0, 0, 200);
  const Jpolybezier inner = geomtest::circle(0, 0, 100, true);
  EXPECT_EQ(JPOLYBEZIER_GETWINDING(outer, JPoint{0, 0}), 1);
  EXPECT_EQ(JPOLYBEZIER_GETWINDING(inner, JPoint{0, 0}), -1);
  EXPECT_EQ(JPOLYBEZIER_GETWINDING(outer, JPoint{300, 0}), 0);
}

// A contour made from a list of curves at once is the contour that adding them one by one makes,
// with a serial of its own.
struct FromCurvesCase {
  const char* name;
  std::vector<Jbezier> curves;
};

// Takes its curve lists from the table at the end of the file.
class FromCurvesTest : public ::testing::TestWithParam<FromCurvesCase> {};

TEST_P(FromCurvesTest, SameAsAddingOneByOne) {
  const std::vector<Jbezier>& curves = GetParam().curves;
  Jpolybezier added = JPOLYBEZIER_CREATE(static_cast<int32_t>(curves.size()));
  for (const Jbezier& b : curves) JPOLYBEZIER_ADDCURVE(added, b);
  const Jpolybezier made = JPOLYBEZIER_FROMCURVES(curves);
  EXPECT_EQ(made.Count, added.Count);
  EXPECT_EQ(made.Closed, added.Closed);
  EXPECT_EQ(made.Direction, added.Direction);
  ASSERT_EQ(made.Curves.size(), added.Curves.size());
  // An empty text from differs means that the two curves agree; otherwise it is printed with the
  // index k.
  for (size_t k = 0; k < made.Curves.size(); ++k) EXPECT_EQ(beziertest::differs(made.Curves[k], added.Curves[k]), "") << k;
  EXPECT_NE(made.Serial, 0);
  // The serial is the one field that must differ, so the two contours cannot be compared as a
  // whole.
  EXPECT_NE(made.Serial, added.Serial);
}

// The lists cover no curves at all, a single line, a contour that returns to its start and an open
// one mixing a quadratic with a cubic. The names become part of the test names, where GoogleTest
// accepts letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Contours, FromCurvesTest,
    ::testing::Values(
        FromCurvesCase{"none", {}},
        FromCurvesCase{"oneLine", {JBEZIER_CREATE(JPoint{0, 0}, JPoint{10, 0})}},
        FromCurvesCase{"closedTriangle",
                       {JBEZIER_CREATE(JPoint{0, 0}, JPoint{10, 0}), JBEZIER_CREATE(JPoint{10, 0}, JPoint{5, 8}),
                        JBEZIER_CREATE(JPoint{5, 8}, JPoint{0, 0})}},
        FromCurvesCase{"openCurves",
                       {JBEZIER_CREATE(JPoint{0, 0}, JPoint{5, 9}, JPoint{10, 0}),
                        JBEZIER_CREATE(JPoint{10, 0}, JPoint{12, 3}, JPoint{15, 3}, JPoint{20, 0})}}),
    [](const ::testing::TestParamInfo<FromCurvesCase>& info) { return std::string(info.param.name); });

}  // namespace
