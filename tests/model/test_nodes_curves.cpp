// Quadratic controls and handles, cubic-to-quadratic conversion, smooth nodes and hit tests.
#include <gtest/gtest.h>

#include <random>

#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;
using nodestest::QPt;

namespace {

// The functions under test read and write the global NODES, so each test starts from a
// value-initialised record. Without that reset, contours left by an earlier test would shift the
// fixed slot numbers used below, such as point 1 being the first point added.
class NodesCurves : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

}  // namespace

// Raising a quadratic to a cubic puts each handle two thirds of the way from its end point to the
// control. From (0, 0) to (150, 150) that gives (100, 100). From (300, 0) the offset is (-150,
// 150), giving (-100, 100).
TEST_F(NodesCurves, HandlesOfAQuadraticSegment) {
  addQuad(NODES, {{0, 0, true, true, 150, 150}, {300, 0}}, false);
  EXPECT_EQ(NODES.Control2[1], (TPOINT{100, 100}));
  EXPECT_EQ(NODES.Control1[2], (TPOINT{-100, 100}));
}

TEST_F(NodesCurves, OffCurveOnlyContourPlacesEveryImpliedNode) {
  // The three on-curve positions are passed as (0, 0) with a false flag, so the values expected
  // below can only come from the midpoints of neighbouring controls.
  const int c = addQuad(
      NODES, {{0, 0, false, true, 0, 100}, {0, 0, false, true, 100, 100}, {0, 0, false, true, 100, 0}}, true);
  const int s = NODES.ContourStart[c];
  EXPECT_EQ(NODES.Points[s], (TPOINT{50, 50}));       // between (100, 0) and (0, 100)
  EXPECT_EQ(NODES.Points[s + 1], (TPOINT{50, 100}));
  EXPECT_EQ(NODES.Points[s + 2], (TPOINT{100, 50}));
  EXPECT_EQ(NODES.Points[s + 3], NODES.Points[s]);    // the closing node
  // The closing slot repeats the first node's control as well as its position.
  EXPECT_EQ(NODES.QControl[s + 3], NODES.QControl[s]);
}

// The control is the point plus one and a half times the handle, with halves going to the even
// integer. At 100, a handle of 1 gives 1.5, rounded to 2, hence 102; 3 gives 4.5, rounded to 4,
// hence 104; 5 gives 7.5, rounded to 8, hence 108.
TEST_F(NodesCurves, AdjustControlRoundsHalvesToEven) {
  struct Case { TPOINT handle, control; } cases[] = {
      {{1, -1}, {102, 98}}, {{3, 0}, {104, 100}}, {{-3, 5}, {96, 108}}, {{0, 0}, {100, 100}}};
  for (auto cs : cases) {
    // Starting over in each round keeps the segment at contour 1, points 1 and 2.
    NODES = TNODES{};
    addQuad(NODES, {{100, 100, true, true, 0, 0}, {300, 100}}, false);
    NODES.Control2[1] = cs.handle;
    ADJUSTCONTROL2(1, 1);
    EXPECT_EQ(NODES.QControl[1], cs.control);
    // the incoming handle of point 2 sets the same control
    NODES.Control1[2] = cs.handle;
    ADJUSTCONTROL1(1, 2);
    // Point 2 lies 200 to the right of point 1, so the same handle gives a control shifted by 200
    // in x. This also shows that the second call replaced the value left by the first.
    EXPECT_EQ(NODES.QControl[1], (TPOINT{cs.control.x + 200, cs.control.y}));
  }
  // nothing follows the last point of an open contour
  NODES.PointFlags[2] |= PF_CURVE;
  // The curve bit is set by hand first, and OFFPOINT must still be false after the call.
  ADJUSTCONTROL2(1, 2);
  EXPECT_FALSE(OFFPOINT(NODES, 2));
}

TEST_F(NodesCurves, CubicToQuadOfAStraightCubic) {
  NBEZIER::PARRAY out{};
  // Both end tangents lie on one line, so they have no single crossing point to use as the
  // control. The result is one quadratic of three points, stored from index 1, with its control at
  // (3 * (100 + 200) - 0 - 300) / 4 = 150.
  ASSERT_EQ(NBEZIER::CUBICTOQUAD({TPOINT{0, 0}, TPOINT{100, 0}, TPOINT{200, 0}, TPOINT{300, 0}}, out), 3);
  EXPECT_EQ(out[1], (TPOINT{0, 0}));
  EXPECT_EQ(out[2], (TPOINT{150, 0}));
  EXPECT_EQ(out[3], (TPOINT{300, 0}));
}

TEST_F(NodesCurves, ConvertedOutlineStaysOnTheCubic) {
  // a glyph of curves of many sizes and a straight-sided contour
  addCubicCircle(NODES, 500, 400, 300);
  addCubicCircle(NODES, 100, 100, 40);
  addCubic(NODES, {{0, 0, 0, 0, 200, 300}, {800, 0, -100, 400, 0, 0}, {400, -300, 0, 0, 0, 0}}, true);
  addCubic(NODES, {{0, 0}, {0, 700}, {50, 700}}, true);
  auto cubic = newNodes();
  *cubic = NODES;
  // The conversion works in place, so the cubic outline had to be copied beforehand for the
  // comparison.
  ASSERT_TRUE(PSTOTT(NODES));
  EXPECT_EQ(NODES.IsCubic, 0);
  ASSERT_EQ(NODES.NumContours, cubic->NumContours);
  for (int c = 1; c <= NODES.NumContours; ++c) {
    EXPECT_GE(NODES.ContourCount[c], cubic->ContourCount[c]);
    const auto a = nodestest::sampleContour(*cubic, c, 100);
    const auto b = nodestest::sampleContour(NODES, c, 100);
    // The distance is taken in both directions, because a one-sided measure could miss a stretch
    // of one outline that has no counterpart in the other.
    EXPECT_LE(nodestest::maxDistance(a, b), 4.0) << "contour " << c;
    EXPECT_LE(nodestest::maxDistance(b, a), 4.0) << "contour " << c;
  }
}

TEST_F(NodesCurves, MakeQuadLeavesStraightSegmentsAndCubicOutlines) {
  addQuad(NODES, {{0, 0}, {100, 0}}, false);
  auto before = newNodes();
  *before = NODES;
  EXPECT_EQ(MAKEQUAD(1, 2), 0);
  // A return of 0 goes with an untouched record, which comparing the whole of it confirms.
  EXPECT_TRUE(NODES == *before);
  NODES = TNODES{};
  addCubic(NODES, {{0, 0, 0, 0, 50, 100}, {300, 0, -50, 100, 0, 0}}, false);
  EXPECT_EQ(MAKEQUAD(1, 2), 0);
}

TEST_F(NodesCurves, MakeQuadRefusesWhenTheRecordIsFull) {
  // one contour whose last segment is a large curve, at the end of a nearly full record
  const int big = MAXPOINTS - 2;
  NODES.IsCubic = 0;
  NODES.NumContours = 2;
  NODES.ContourStart[1] = 1;
  NODES.ContourCount[1] = static_cast<uint16_t>(big);
  NODES.ContourStart[2] = static_cast<uint16_t>(big + 1);
  NODES.ContourCount[2] = 2;
  // Contour 2 occupies slots MAXPOINTS - 1 and MAXPOINTS, so there is no room for an inserted
  // point. The refusal must come before anything is written, as the full comparison at the end
  // requires.
  NODES.NumPoints = MAXPOINTS;
  NODES.Points[big + 1] = {0, 0};
  NODES.Points[big + 2] = {3000, 0};
  NODES.Control2[big + 1] = {0, 2000};
  NODES.Control1[big + 2] = {0, 2000};
  auto before = newNodes();
  *before = NODES;
  EXPECT_EQ(MAKEQUAD(2, 2), 0);
  EXPECT_TRUE(NODES == *before);
}

TEST_F(NodesCurves, PsFlagsAndLinkFlags) {
  NODES.IsCubic = 1;
  addCubic(NODES, {{0, 0, 0, 0, 0, 0},          // no handles
                   {100, 0, -10, 0, 20, 0},     // horizontal handles
                   {200, 0, -10, -10, 10, 10},  // mirrored
                   {300, 0, 0, 5, 30, 0}},      // a corner
           false);
  // These exact comparisons have to precede SETLINKFLAGS, which adds its own bit to the flags.
  // Point 3 has opposite handles but they are diagonal, so it gets no on-curve bit here, though it
  // does count as linked afterwards.
  SETPSFLAGS(NODES);
  EXPECT_EQ(NODES.PointFlags[1], 0);
  EXPECT_EQ(NODES.PointFlags[2], PF_ONCURVE);
  EXPECT_EQ(NODES.PointFlags[3], 0);
  EXPECT_EQ(NODES.PointFlags[4], 0);  // the last point is left alone
  SETLINKFLAGS(NODES);
  EXPECT_TRUE(LINKEDSYM(NODES, 2));
  EXPECT_TRUE(LINKEDSYM(NODES, 3));
}

// The shorter handle keeps its length, rounded to whole units, and takes the direction opposite to
// the longer one. In the second case (20, 5) is about 20.6 long, so it becomes (0, 21) against (0,
// -50).
TEST_F(NodesCurves, SmoothingKeepsTheLongerHandle) {
  struct Case { TPOINT c1, c2, e1, e2; } cases[] = {
      {{-30, 0}, {0, 40}, {0, -30}, {0, 40}},   // c2 longer: c1 turns opposite
      {{0, -50}, {20, 5}, {0, -50}, {0, 21}},   // c1 longer: c2 turns opposite
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}},         // nearly equal: nothing
  };
  for (auto cs : cases) {
    TPOINT a = cs.c1, b = cs.c2;
    MAKESMOOTHAV(a, b);
    EXPECT_EQ(a, cs.e1);
    EXPECT_EQ(b, cs.e2);
  }
}

TEST_F(NodesCurves, Collinearity) {
  struct Case { TPOINT a, b, c; double tol; bool result; double dist; } cases[] = {
      {{0, 0}, {50, 1}, {100, 0}, 5, true, 1},
      {{0, 0}, {50, 1}, {100, 0}, 1, false, 1},
      {{0, 0}, {150, 0}, {100, 0}, 5, false, 0},  // beyond the end
      {{0, 0}, {0, 0}, {100, 0}, 5, false, 0},
      {{0, 0}, {2, 50}, {0, 100}, 5, true, 2},
  };
  for (auto cs : cases) {
    // The starting value of -1 shows that the distance is written even when the answer is false.
    // The tolerance is exclusive: a distance of 1 fails against a tolerance of 1.
    double d = -1;
    EXPECT_EQ(ISCOLINEAR(cs.a, cs.b, cs.c, d, cs.tol), cs.result);
    EXPECT_DOUBLE_EQ(d, cs.dist);
  }
}

// At its middle the curve passes through (50, 75), three quarters of the handle height. The reach
// shrinks with magnification: at 1 a point 2 units away hits and one 3 away misses, while at 4 a
// distance of 1 hits and 2 misses.
TEST_F(NodesCurves, CheckCurvesFindsTheSegmentUnderThePoint) {
  addCubic(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  struct Case { int32_t x, y; long double mag; bool hit; } cases[] = {
      {50, 75, 1, true}, {50, 77, 1, true}, {50, 78, 1, false}, {50, 76, 4, true}, {50, 77, 4, false}};
  for (auto cs : cases) {
    // The position is passed in variables because the call may change it; after a hit, y must
    // still be within 2 of where it started.
    int32_t x = cs.x, y = cs.y;
    int c = 0, k = 0;
    bool half = false;
    NBEZIER::CNOUT cn{};
    EXPECT_EQ(CHECKCURVES(x, y, cs.mag, 0, c, k, half, cn), cs.hit) << cs.y << " " << static_cast<double>(cs.mag);
    if (cs.hit) {
      EXPECT_EQ(c, 1);
      EXPECT_EQ(k, 1);
      EXPECT_LE(std::abs(y - cs.y), 2);
    }
  }
}

// The linked flag is set exactly where smoothing the two handles would leave them as they are
// (or both lie along one axis), on cubic outlines and on the off-curve points of quadratic ones:
// random handles, near-opposite pairs, missing handles and values beyond 16 bits.
TEST_F(NodesCurves, LinkedFlagsFollowTheSmoothingOfTheHandles) {
  // The fixed seed makes each run draw the same sequence, so a failing round can be repeated.
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto handle = [&]() -> TPOINT {
    switch (pick(0, 5)) {
      case 0: return {0, 0};
      case 1: return {pick(-3, 3), pick(-3, 3)};
      case 2: return {pick(-40000, 40000), pick(-40000, 40000)};
      default: return {pick(-600, 600), pick(-600, 600)};
    }
  };
  for (const uint8_t cubic : {1, 0}) {
    for (int round = 0; round < 200; ++round) {
      NODES = TNODES{};
      NODES.IsCubic = cubic;
      NODES.NumContours = 1;
      NODES.ContourStart[1] = 1;
      NODES.ContourCount[1] = 60;
      NODES.NumPoints = 60;
      for (int i = 1; i <= 60; ++i) {
        TPOINT a = handle(), b = handle();
        if (pick(0, 2) == 0) {
          // b nearly opposite to a: scaled and nudged by a unit or two
          const int k = pick(1, 4);
          // The scale runs from one half to two. With k = 3, (100, 40) becomes (-150, -60) before
          // the nudge, which lands pairs on both sides of the rounding limit.
          b = {-a.x * k / 2 + pick(-2, 2), -a.y * k / 2 + pick(-2, 2)};
        }
        NODES.Control1[i] = a;
        NODES.Control2[i] = b;
        // Linked bits start out random, so the test catches a bit that is not cleared as well as
        // one that is not set.
        NODES.PointFlags[i] = static_cast<uint8_t>(pick(0, 1) ? PF_ONCURVE : 0) | (pick(0, 1) ? PF_LINKED : 0);
      }
      auto want = newNodes();
      *want = NODES;
      // The last point is left out, so its random flag must survive the call; the final loop
      // checks it too.
      for (int i = 1; i < 60; ++i) {
        const TPOINT a = want->Control1[i], b = want->Control2[i];
        TPOINT a2 = a, b2 = b;
        MAKESMOOTHAV(a2, b2);
        // The axis rule is separate because handles on the same side, such as (10, 0) and (30, 0),
        // count as linked although smoothing would turn one of them.
        bool linked = (a.y == 0 && b.y == 0 && a.x != 0 && b.x != 0) ||
                      (a.x == 0 && b.x == 0 && a.y != 0 && b.y != 0) || (a2 == a && b2 == b);
        // On a quadratic outline an on-curve point is not linked, whatever its handles are, and a
        // linked bit it already had is removed.
        if (!cubic && (want->PointFlags[i] & PF_ONCURVE)) linked = false;
        want->PointFlags[i] = static_cast<uint8_t>(linked ? want->PointFlags[i] | PF_LINKED
                                                           : want->PointFlags[i] & ~PF_LINKED);
      }
      ASSERT_TRUE(SETLINKFLAGS(NODES));
      for (int i = 1; i <= 60; ++i)
        ASSERT_EQ(NODES.PointFlags[i], want->PointFlags[i]) << "cubic " << int(cubic) << " round " << round
                                                            << " point " << i << " handles " << NODES.Control1[i].x
                                                            << "," << NODES.Control1[i].y << " "
                                                            << NODES.Control2[i].x << "," << NODES.Control2[i].y;
    }
  }
}
