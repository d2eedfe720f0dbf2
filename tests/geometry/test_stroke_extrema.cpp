// Stroking contours and inserting extreme points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/extrma.h"
#include "geometry/j_bezier.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/stroke.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "nodes_builder.h"

using namespace NODESUNIT;
using geomtest::addContour;

namespace {

// The fixture works on the global NODES, whose contours and points count from 1. Contour c takes
// up ContourCount[c] entries from ContourStart[c], and a closed contour repeats its first point as
// its last.
class OutlineTest : public ::testing::Test {
 protected:
  // NODES outlives each test, so it is cleared here; tests that loop over several widths must
  // clear it again themselves.
  void SetUp() override {
    NODES = TNODES{};
    NODES.IsCubic = 1;
  }
  // Returns a copy that counts from 0, so element 0 is the contour's first point, whatever its
  // index in NODES.
  std::vector<TPOINT> contourPoints(int c) const {
    std::vector<TPOINT> v;
    for (int k = NODES.ContourStart[c]; k < NODES.ContourStart[c] + NODES.ContourCount[c]; ++k) v.push_back(NODES.Points[k]);
    return v;
  }
};

using StrokeTest = OutlineTest;

// A positive width moves a closed contour to the right of its travel by half the width. Right is
// outside a counter-clockwise square, so 0 to 200 with width 20 becomes -10 to 210; the clockwise
// one shrinks to 10 to 190.
struct SquareCase {
  bool ccw;
  int width;
  int lo, hi;  // expected extent of the stroked square on both axes
};

class SquareStroke : public StrokeTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(SquareStroke, SquareGrowsOrShrinksByHalfTheWidth) {
  const SquareCase k = GetParam();
  geomtest::addSquare(NODES, 0, 0, 200, k.ccw);
  ASSERT_TRUE(STROKE::STROKE2(static_cast<int16_t>(k.width), 0, true));
  // A closed contour is replaced by one moved contour, not by an outer and an inner one.
  ASSERT_EQ(NODES.NumContours, 1);
  const auto pts = contourPoints(1);
  ASSERT_EQ(pts.size(), 5u);  // plain miters: one point per corner
  EXPECT_EQ(pts.front(), pts.back());
  for (const TPOINT& p : pts) {
    EXPECT_TRUE(p.x == k.lo || p.x == k.hi) << p.x;
    EXPECT_TRUE(p.y == k.lo || p.y == k.hi) << p.y;
  }
  // The closing copy is checked along with the four corners, as its flags have to agree with
  // theirs.
  for (int i = NODES.ContourStart[1]; i < NODES.ContourStart[1] + 5; ++i) EXPECT_EQ(NODES.PointFlags[i], 0x83);
}

// Reversing the direction and negating the width cancel out: the first and last cases expect the
// same square, as do the middle two.
INSTANTIATE_TEST_SUITE_P(Squares, SquareStroke,
                         ::testing::Values(SquareCase{true, 20, -10, 210}, SquareCase{false, 20, 10, 190},
                                           SquareCase{true, -20, 10, 190}, SquareCase{false, -20, -10, 210}));

TEST_F(StrokeTest, OpenLineBecomesARectangleWithSquareEnds) {
  addContour(NODES, {{0, 0}, {100, 0}}, false);
  ASSERT_TRUE(STROKE::STROKE2(20, 0, true));
  const auto pts = contourPoints(1);
  ASSERT_EQ(pts.size(), 5u);
  // The result is a closed contour that runs along the right side of the line, y = -10, and
  // returns along the left. In x it stays within 0 to 100, so the ends add no length.
  const std::vector<TPOINT> expect{{0, -10}, {100, -10}, {100, 10}, {0, 10}, {0, -10}};
  EXPECT_EQ(pts, expect);
}

// An open line stroked on a cubic or a quadratic outline: a bar as wide as asked, square at both
// ends, whatever the line's direction and the sign of the width.
struct LineCase {
  const char* name;
  bool cubic;
  TPOINT a, b;
  int width;
};

class LineStroke : public StrokeTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineStroke, BarIsAsWideAsAsked) {
  const LineCase k = GetParam();
  NODES.IsCubic = k.cubic ? 1 : 0;
  addContour(NODES, {{k.a.x, k.a.y}, {k.b.x, k.b.y}}, false);
  ASSERT_TRUE(STROKE::STROKE2(static_cast<int16_t>(k.width), static_cast<int16_t>(k.width), 0, true));
  ASSERT_EQ(NODES.NumContours, 1);
  const auto pts = contourPoints(1);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts.front(), pts.back());
  // across the line (signed distance from it) and along it (from a toward b)
  const double dx = k.b.x - k.a.x, dy = k.b.y - k.a.y, len = std::hypot(dx, dy);
  double acrossLo = 1e9, acrossHi = -1e9, alongLo = 1e9, alongHi = -1e9;
  for (const TPOINT& p : pts) {
    const double px = p.x - k.a.x, py = p.y - k.a.y;
    // Across is positive to the right of travel from a to b. For the line to (300, 300) with width
    // 80, a corner rounded to (28, -28) gives across = 16800 / 424.3 = 39.6 and along = 0, within
    // 1 of the ideal 40 and 0.
    const double across = (px * dy - py * dx) / len, along = (px * dx + py * dy) / len;
    EXPECT_NEAR(std::abs(across), std::abs(k.width) / 2.0, 1.0) << p.x << "," << p.y;
    acrossLo = std::min(acrossLo, across);
    acrossHi = std::max(acrossHi, across);
    alongLo = std::min(alongLo, along);
    alongHi = std::max(alongHi, along);
  }
  // The check in the loop ignores the side, so a contour folded onto one side would pass it; the
  // full spread shows that both sides are there. The slack allows for corners rounded to whole
  // units.
  EXPECT_NEAR(acrossHi - acrossLo, std::abs(k.width), 1.5);
  EXPECT_NEAR(alongLo, 0, 1.0);
  EXPECT_NEAR(alongHi, len, 1.0);
}

// The last argument names each case after its name field. GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineStroke,
    ::testing::Values(LineCase{"CubicPlain", true, {0, 0}, {100, 0}, 20},
                      LineCase{"QuadraticPlain", false, {0, 0}, {100, 0}, 20},
                      LineCase{"CubicBelowBaseline", true, {50, -185}, {650, -185}, 100},
                      LineCase{"QuadraticBelowBaseline", false, {50, -185}, {650, -185}, 100},
                      LineCase{"CubicDiagonal", true, {0, 0}, {300, 300}, 80},
                      LineCase{"QuadraticDiagonal", false, {0, 0}, {300, 300}, 80},
                      LineCase{"CubicLeftwardsNegative", true, {400, 100}, {-200, 100}, -60},
                      LineCase{"QuadraticLeftwardsNegative", false, {400, 100}, {-200, 100}, -60},
                      LineCase{"CubicDownwards", true, {0, 500}, {0, 0}, 50},
                      LineCase{"QuadraticDownwards", false, {0, 500}, {0, 0}, 50},
                      LineCase{"QuadraticSlantNegative", false, {300, 0}, {0, 120}, -44}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// An open quadratic curve: the stroke's ends cut straight across it, as wide as asked.
TEST_F(StrokeTest, OpenQuadraticCurveHasEndsAsWideAsAsked) {
  for (int width : {40, -40, 100}) {
    SCOPED_TRACE(width);
    NODES = TNODES{};
    NODES.IsCubic = 0;
    addContour(NODES, {{0, 0}, {400, 0}}, false);
    NODES.PointFlags[1] |= PF_CURVE;  // a control at (200, 300) between the two ends
    // The control belongs to the segment that leaves point 1, and is set after addContour has
    // created that point.
    NODES.QControl[1] = {200, 300};
    ASSERT_TRUE(STROKE::STROKE2(static_cast<int16_t>(width), static_cast<int16_t>(width), 0, true));
    const auto pts = contourPoints(1);
    // Two points at each end and the closing copy: each long side remains a single curve.
    ASSERT_EQ(pts.size(), 5u);
    // points 1 and 4 lie across the start, points 2 and 3 across the end
    EXPECT_NEAR(std::hypot(pts[0].x - pts[3].x, pts[0].y - pts[3].y), std::abs(width), 1.5);
    EXPECT_NEAR(std::hypot(pts[1].x - pts[2].x, pts[1].y - pts[2].y), std::abs(width), 1.5);
  }
}

TEST_F(StrokeTest, CubicStrokeIgnoresTheYWidth) {
  geomtest::addCircle(NODES, 0, 0, 200);
  auto first = newNodes();
  *first = NODES;
  ASSERT_TRUE(STROKE::STROKE2(20, 50, 0, true));
  auto a = newNodes();
  *a = NODES;
  // Stroking changes NODES in place, so the second stroke needs the saved circle back; otherwise
  // it would stroke the result of the first.
  NODES = *first;
  ASSERT_TRUE(STROKE::STROKE2(20, 20, 0, true));
  EXPECT_TRUE(NODES == *a);
}

TEST_F(StrokeTest, StrokedCircleFollowsTheOffsetCircle) {
  for (int width : {20, -20, 60}) {
    NODES = TNODES{};
    NODES.IsCubic = 1;
    geomtest::addCircle(NODES, 0, 0, 200);  // clockwise: right of travel is inside
    ASSERT_TRUE(STROKE::STROKE2(static_cast<int16_t>(width), 0, true));
    // Width 20 moves the clockwise circle inward to radius 190, -20 outward to 210, and 60 inward
    // to 170.
    const double expect = 200 - width / 2.0;
    const Jpolybezier c = CONTOURTOJPOLYBEZIER(NODES, 1);
    // Sampling 51 points on each curve checks the shape between the nodes too, where a cubic can
    // only approximate the offset circle.
    for (int32_t i = 0; i < c.Count; ++i)
      for (int s = 0; s <= 50; ++s) {
        const auto p = J_BEZIER::JBEZIER_GETPOINT(c.Curves[i], s / 50.0);
        EXPECT_NEAR(std::hypot(p.X, p.Y), expect, 2.0) << width;
      }
  }
}

// The closed square keeps its 5 points. The open path of 3 points becomes a closed one that goes
// out and back: 2 * 3 + 1 = 7.
TEST_F(StrokeTest, ZeroWidthDoublesOpenContoursOnly) {
  geomtest::addSquare(NODES, 0, 0, 100);
  addContour(NODES, {{0, 0}, {50, 50}, {100, 0}}, false);
  ASSERT_TRUE(STROKE::STROKE2(0, 0, true));
  EXPECT_EQ(NODES.ContourCount[1], 5);
  EXPECT_EQ(NODES.Points[1], (TPOINT{0, 0}));
  EXPECT_EQ(NODES.ContourCount[2], 7);
}

TEST_F(StrokeTest, QuadraticPenIsElliptical) {
  NODES.IsCubic = 0;
  addContour(NODES, {{0, 0}, {100, 100}, {200, 200}, {300, 0}});
  ASSERT_TRUE(STROKE::STROKE2(20, 10, 0, true));
  // point 2 sits in the middle of a straight 45-degree run
  EXPECT_EQ(NODES.Points[2].x - 100, 7);
  // Right of a 45-degree run is (0.707, -0.707). Half-widths of 10 in x and 5 in y give 7.07 and
  // -3.54, rounded to 7 and -4; a round pen would shift both by the same amount.
  EXPECT_EQ(NODES.Points[2].y - 100, -4);
}

TEST_F(StrokeTest, QuadraticSpikeKeepsItsOuterCornerClippedLikeTheCubicStroke) {
  // a closed spike whose tip at (300, 0) is a 10-degree corner, stroked on both sides
  for (bool cubic : {true, false}) {
    for (int width : {20, -20}) {
      SCOPED_TRACE(std::to_string(cubic) + " " + std::to_string(width));
      NODES = TNODES{};
      NODES.IsCubic = cubic ? 1 : 0;
      // The contour runs clockwise, so it is width -20 that pushes the tip outward. Half the tip's
      // angle has a sine of about 0.086, so a full miter would reach 10 / 0.086, some 116 units,
      // past the corner, far over the limit of 20 checked below.
      addContour(NODES, {{0, 0}, {0, 26}, {300, 0}, {0, -26}}, true);
      ASSERT_TRUE(STROKE::STROKE2(static_cast<int16_t>(width), static_cast<int16_t>(width), 0, true));
      int32_t far = 0;
      for (int k = NODES.ContourStart[1]; k < NODES.ContourStart[1] + NODES.ContourCount[1]; ++k)
        far = std::max(far, NODES.Points[k].x);
      // the tip never reaches further than the stroke width past the corner
      EXPECT_LE(far, 300 + 20);
    }
  }
}

TEST_F(StrokeTest, StrokeThatDoesNotFitLeavesTheOutline) {
  // an open path of 6000 points doubles to 12001 and strokes to more than 16,000
  std::vector<geomtest::Node> zig;
  for (int i = 0; i < 6000; ++i) zig.push_back({i * 3, (i % 2) * 40});
  addContour(NODES, zig, false);
  auto before = newNodes();
  *before = NODES;
  // A stroke that does not fit is refused as a whole: the call returns false and must leave no
  // half-built contour in NODES.
  EXPECT_FALSE(STROKE::STROKE2(20, 0, true));
  EXPECT_TRUE(NODES == *before);
}

// The fallback is the midpoint of the second and third points, where the two lines should join. In
// the second case the other line rises 0.0001 over 100, so the true crossing is near x =
// -1,999,900; the midpoint of (100, 0) and (100, 2) is used instead.
TEST(StrokeMaths, IntersectionFallsBackToTheMidpoint) {
  using STROKE::FPOINT;
  // parallel lines
  EXPECT_EQ(STROKE::INTERSECTLINESF(FPOINT{0, 10}, FPOINT{100, 10}, FPOINT{100, 10}, FPOINT{200, 10}), (TPOINT{100, 10}));
  // nearly parallel: the crossing lies far away
  EXPECT_EQ(STROKE::INTERSECTLINESF(FPOINT{0, 0}, FPOINT{100, 0}, FPOINT{100, 2}, FPOINT{200, 2.0001}), (TPOINT{100, 1}));
}

using ExtremaTest = OutlineTest;

// Handles are offsets from their node, so the controls are (0, 100) and (100, 100). At t = 0.5 the
// curve is at x = (3 * 100 + 100) / 8 = 50 and y = 0.75 * 100 = 75.
TEST_F(ExtremaTest, ArchGetsOneNodeAtItsTop) {
  addContour(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  // The two numbers are the first and last nodes of the run, and the result is how many nodes were
  // inserted.
  EXPECT_EQ(EXTRMA::ADDEXTREMATOSEGMENT(NODES, 1, 2), 1);
  ASSERT_EQ(NODES.ContourCount[1], 3);
  EXPECT_EQ(NODES.Points[2], (TPOINT{50, 75}));
  EXPECT_EQ(NODES.Points[3], (TPOINT{100, 0}));
  EXPECT_EQ(NODES.NumPoints, 3);
}

TEST_F(ExtremaTest, CircleWithNodesAtExtremesGetsNone) {
  geomtest::addCircle(NODES, 0, 0, 100);
  EXPECT_EQ(EXTRMA::ADDEXTREMATOSEGMENT(NODES, 1, 5), 0);
  EXPECT_EQ(NODES.ContourCount[1], 5);
}

// Both segments bulge to the left, to -37.5 and -67.5. Within one run only the furthest gets a
// node, so the first bulge is left without one.
TEST_F(ExtremaTest, RunOfTwoLeftBulgesGetsOneNodeAtTheFurthest) {
  addContour(NODES, {{0, 0, 0, 0, -50, 30}, {0, 100, -50, -30, -90, 30}, {0, 200, -90, -30, 0, 0}}, false);
  EXPECT_EQ(EXTRMA::ADDEXTREMATOSEGMENT(NODES, 1, 3), 1);
  ASSERT_EQ(NODES.ContourCount[1], 4);
  EXPECT_EQ(NODES.Points[3].x, -68);  // 0.75 * -90 at the middle of the second segment
}

TEST_F(ExtremaTest, TwoExtremesInOneSegmentLieOnTheUncutCurve) {
  addContour(NODES, {{0, 0, 0, 0, 0, 150}, {100, 50, 60, 0, 0, 0}}, false);
  // The curve is kept before the call, since inserting nodes splits it and the uncut one could no
  // longer be read from NODES.
  const J_BEZIER::Jbezier before = NODETOJBEZIER(NODES, 1);
  EXPECT_EQ(EXTRMA::ADDEXTREMATOSEGMENT(NODES, 1, 2), 2);
  ASSERT_EQ(NODES.ContourCount[1], 4);
  double l, b, r, t;
  const auto e = J_BEZIER::JBEZIER_GENERATEBOUNDINGBOXTIGHT2(before, l, b, r, t);
  ASSERT_GT(t, 0);
  ASSERT_GT(r, 0);
  // The expected points come as left, bottom, right, top, so e[3] is the top and e[2] the right.
  // Here t = 3/7 and r is about 0.84, which makes the top node 2 and the right node 3; in the
  // other order the checks below would compare the wrong pairs.
  ASSERT_LT(t, r);  // the top comes first along the curve
  EXPECT_NEAR(NODES.Points[2].x, e[3].X, 0.5);
  EXPECT_NEAR(NODES.Points[2].y, e[3].Y, 0.5);
  EXPECT_NEAR(NODES.Points[3].x, e[2].X, 0.5);
  EXPECT_NEAR(NODES.Points[3].y, e[2].Y, 0.5);
}

TEST_F(ExtremaTest, LaterRunsFollowTheInsertedNodes) {
  addContour(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  addContour(NODES, {{300, 0, 0, 0, 0, 100}, {400, 0, 0, 100, 0, 0}}, false);
  // SetUp clears NODES but not SEGMENTS, so runs left by another test are removed here.
  SEGMENTS = {};
  SEGMENTS[1] = {1, 2};
  SEGMENTS[2] = {3, 4};
  NUMSEGMENTS = 2;
  EXTRMA::ADDEXTREMATOSEGMENTS(NODES);
  EXPECT_EQ(SEGMENTS[1].last, 3);
  // The node added to the first run moves the second from 3..4 to 4..5; its own new node then
  // extends it to 6. Without that shift the second run would start on the first contour's last
  // node.
  EXPECT_EQ(SEGMENTS[2].first, 4);
  EXPECT_EQ(SEGMENTS[2].last, 6);
  EXPECT_EQ(NODES.ContourStart[2], 4);
  EXPECT_EQ(NODES.Points[5], (TPOINT{350, 75}));
  EXPECT_EQ(NODES.NumPoints, 6);
}

TEST_F(ExtremaTest, FindExtremaOfStraightOutlineFindsNone) {
  geomtest::addSquare(NODES, 0, 0, 100);
  EXTRMA::EPoint l, b, r, t;
  EXPECT_EQ(EXTRMA::FINDEXTREMA(NODES, l, b, r, t), (TBOUND{}));
  // The square is cleared first, so that the arch's curve is segment 1 and the reported node can
  // be checked as 1.
  NODES = TNODES{};
  NODES.IsCubic = 1;
  addContour(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  const TBOUND found = EXTRMA::FINDEXTREMA(NODES, l, b, r, t);
  EXPECT_EQ(found.yMax, 1);
  EXPECT_EQ(t.y, 75);
  EXPECT_EQ(t.node, 1);
  EXPECT_NEAR(t.t, 0.5, 1e-9);
}

TEST_F(ExtremaTest, NodeAtAParameter) {
  addContour(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  // At 0 and 1 the segment already has its end nodes, so nothing is inserted, and node 1 still
  // starts the uncut arch for the call with 0.5.
  EXPECT_EQ(EXTRMA::ADDNODET(NODES, 1, 0.0), 0);
  EXPECT_EQ(EXTRMA::ADDNODET(NODES, 1, 1.0), 0);
  EXPECT_EQ(EXTRMA::ADDNODET(NODES, 1, 0.5), 1);
  EXPECT_EQ(NODES.Points[2], (TPOINT{50, 75}));
  EXPECT_TRUE(NODES.PointFlags[2] & PF_LINKED);
}

TEST_F(ExtremaTest, RemovingADuplicateNode) {
  addContour(NODES, {{0, 0}, {10, 11}, {13, 14}, {50, 0}});
  // Asked for the contour's first node, the call removes nothing.
  EXPECT_EQ(EXTRMA::REMOVEDUPENODE(NODES, 1, 1), 0);
  EXPECT_EQ(EXTRMA::REMOVEDUPENODE(NODES, 1, 3), 1);
  // Node 3 is merged into the one before it, at the midpoint of (10, 11) and (13, 14). That is
  // (11.5, 12.5), and the halves are dropped to give (11, 12).
  EXPECT_EQ(NODES.Points[2], (TPOINT{11, 12}));
  EXPECT_EQ(NODES.ContourCount[1], 4);
  EXPECT_EQ(EXTRMA::REMOVEDUPENODE(NODES, 1, 2), 1);
  // Merging (11, 12) into the first point (0, 0) gives (5.5, 6), stored as (5, 6). This moves the
  // contour's start, so its closing copy has to move too or the contour would no longer be closed.
  EXPECT_EQ(NODES.Points[1], (TPOINT{5, 6}));
  EXPECT_EQ(NODES.Points[3], (TPOINT{5, 6}));  // the closing copy follows the first point
}

}  // namespace
