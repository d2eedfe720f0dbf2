// Touch-up repairs, contour joining and curve simplification on the working outline.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/scripted.h"
#include "geometry/ba_fit.h"
#include "geometry/j_bezier.h"
#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/touchup.h"
#include "geometry/xbezier.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "nodes_builder.h"

using namespace NODESUNIT;
using geomtest::addContour;

namespace {

// Every test works on the global NODES, so the fixture starts each one from an empty outline.
// Contours and points are numbered from 1, and the literal slot numbers in the tests count on that
// fresh start.
class TouchupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NODES = TNODES{};
    // Must follow the reset, which would overwrite it.
    NODES.IsCubic = 1;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
  }
  // Adds bits without clearing any, so a later call extends the selection made earlier in the
  // test.
  void select(int slot, uint8_t bits = PF_SELECTED) { NODES.PointFlags[slot] |= bits; }
};

TEST(Smoothing, HandlesFromNeighbours) {
  TPOINT c1, c2;
  TOUCHUP::GETSMOOTHPOINTS({0, 0}, {100, 0}, {200, 0}, c1, c2);
  // Handles are offsets from the middle node, not positions: at (100, 0) they reach to (138, 0)
  // and (62, 0).
  EXPECT_EQ(c2, (TPOINT{38, 0}));
  EXPECT_EQ(c1, (TPOINT{-38, 0}));
  // Three coincident points give no direction to follow, so both handles must come out zero.
  TOUCHUP::GETSMOOTHPOINTS({5, 5}, {5, 5}, {5, 5}, c1, c2);
  EXPECT_EQ(c1, (TPOINT{}));
  EXPECT_EQ(c2, (TPOINT{}));
}

TEST_F(TouchupTest, SmoothingOnlyTurnsHandlesTowardSelectedNeighbours) {
  addContour(NODES, {{0, 0}, {100, 50}, {200, 0}, {300, 50}}, false);
  select(2);
  // Node 2 is selected but neither neighbour is, so neither of its sides qualifies.
  TOUCHUP::TUP_SMOOTH(0, 1, false);
  EXPECT_EQ(NODES.Control1[2], (TPOINT{}));
  EXPECT_EQ(NODES.Control2[2], (TPOINT{}));
  EXPECT_FALSE(NODES.PointFlags[2] & PF_LINKED);
  select(1);
  select(3);
  TOUCHUP::TUP_SMOOTH(0, 1, false);
  EXPECT_NE(NODES.Control1[2], (TPOINT{}));
  EXPECT_NE(NODES.Control2[2], (TPOINT{}));
  EXPECT_TRUE(NODES.PointFlags[2] & PF_LINKED);
  EXPECT_EQ(NODES.Control2[1], (TPOINT{}));  // end points of an open contour never change
}

TEST_F(TouchupTest, StraighteningBetweenSelectedNodes) {
  // Each node lists its position, then the Control1 and Control2 offsets.
  addContour(NODES, {{0, 0, 0, 0, 10, 10}, {100, 0, -10, 10, 10, 10}, {200, 0, -10, 10, 10, 10}, {300, 0, -10, 10, 0, 0}},
             false);
  select(2);
  select(3);
  // Only the segment from node 2 to node 3 has both ends selected, so just the two handles facing
  // each other along it are cleared. The outer handles of those nodes keep their values.
  TOUCHUP::TUP_STRAIGHTEN(0, 1, false);
  EXPECT_EQ(NODES.Control2[2], (TPOINT{}));
  EXPECT_EQ(NODES.Control1[3], (TPOINT{}));
  EXPECT_EQ(NODES.Control1[2], (TPOINT{-10, 10}));
  EXPECT_EQ(NODES.Control2[3], (TPOINT{10, 10}));
  EXPECT_EQ(NODES.Control2[1], (TPOINT{10, 10}));
}

TEST_F(TouchupTest, ConnectJoinsOnlyCloserThanTheDistance) {
  // The limit is exclusive: with a distance of 6, a gap of 5 joins and a gap of 6 does not.
  for (int gap : {5, 6}) {
    NODES = TNODES{};
    NODES.IsCubic = 1;
    addContour(NODES, {{0, 0}, {100, 0}}, false);
    addContour(NODES, {{100 + gap, 0}, {200, 0}}, false);
    select(2);
    select(3);
    TOUCHUP::TUP_CONNECT(0, 1, 6);
    if (gap == 5) {
      ASSERT_EQ(NODES.NumContours, 1) << gap;
      // The two facing ends become one node, so four points leave three, and that node takes the
      // second contour's position.
      EXPECT_EQ(NODES.ContourCount[1], 3);
      EXPECT_EQ(NODES.Points[2], (TPOINT{105, 0}));
    } else {
      EXPECT_EQ(NODES.NumContours, 2) << gap;
    }
  }
}

TEST_F(TouchupTest, ExtendOnExactContact) {
  addContour(NODES, {{0, 0}, {50, 0}}, false);
  addContour(NODES, {{500, 500}, {600, 600}}, false);
  addContour(NODES, {{-100, 0}, {0, 0}}, false);
  // Contour 3 ends at (0, 0), exactly where contour 1 starts. The joined path runs (-100, 0), (0,
  // 0), (50, 0), and with one contour fewer it is now number 2, which is the value returned.
  EXPECT_EQ(TOUCHUP::CHECKEXTENDCONTOURS(3), 2);
  ASSERT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(NODES.ContourCount[2], 3);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[2] + 2], (TPOINT{50, 0}));
  EXPECT_EQ(TOUCHUP::CHECKEXTENDCONTOURS(1), 0);
}

TEST_F(TouchupTest, RemoveOverlapRefusals) {
  zelktest::ScriptedMessageBox box;
  geomtest::addSquare(NODES, 0, 0, 200);
  geomtest::addSquare(NODES, 100, 100, 200);
  // Both nodes lie on the first square, a pair that the two-node form does not accept.
  select(1);
  select(2);
  auto before = newNodes();
  *before = NODES;
  uint16_t c = 0, p = 0;
  EXPECT_FALSE(TOUCHUP::TUP_REMOVEOVERLAP(0, 1, c, p));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Select either one node on a single contour\n\ror two nodes on different contours.");
  EXPECT_TRUE(NODES == *before);

  NODES = TNODES{};
  NODES.IsCubic = 1;
  addContour(NODES, {{0, 0}, {0, 100}, {100, 100}}, false);
  // The reset also dropped the selection, so here c and p name the contour and node instead.
  c = 1;
  p = 2;
  EXPECT_FALSE(TOUCHUP::TUP_REMOVEOVERLAP(0, 1, c, p));
  EXPECT_EQ(box.calls().back().text, "Can only remove overlap from closed contours.");
}

TEST_F(TouchupTest, RemoveOverlapOfTwoContoursAtChosenNodes) {
  zelktest::ScriptedMessageBox box;
  geomtest::addSquare(NODES, 0, 0, 200);
  geomtest::addSquare(NODES, 100, 100, 200);
  // A closed contour stores its first node again at the end, so a square fills five slots. Slot 2
  // is therefore on the first square and slot 8 on the second.
  select(2);
  select(8);
  uint16_t c = 0, p = 0;
  EXPECT_TRUE(TOUCHUP::TUP_REMOVEOVERLAP(0, 1, c, p));
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_TRUE(box.calls().empty());
}

TEST_F(TouchupTest, RemoveOverlapWithoutCrossingRestoresSilently) {
  zelktest::ScriptedMessageBox box;
  geomtest::addSquare(NODES, 0, 0, 200);
  auto before = newNodes();
  *before = NODES;
  uint16_t c = 1, p = 3;
  // Finding nothing to merge returns false like the refusals, but shows no message.
  EXPECT_FALSE(TOUCHUP::TUP_REMOVEOVERLAP(0, 1, c, p));
  EXPECT_TRUE(NODES == *before);
  EXPECT_TRUE(box.calls().empty());
}

// Samples of the run's curves, and the largest distance from any of them to the other outline.
std::vector<J_POINT::JPoint> sampleContour(const TNODES& r, int c) {
  std::vector<J_POINT::JPoint> pts;
  const int s = r.ContourStart[c];
  // A contour of n stored points has n - 1 segments, each starting at point i.
  for (int i = s; i < s + r.ContourCount[c] - 1; ++i) {
    const auto b = NODETOJBEZIER(r, i);
    for (int k = 0; k <= 200; ++k) pts.push_back(J_BEZIER::JBEZIER_GETPOINT(b, k / 200.0));
  }
  return pts;
}

// Takes the nearest point of b for each point of a and returns the largest of those distances. The
// result is one-sided: a stray bulge in b goes unnoticed if a stays close to the rest of b, so
// callers need both directions. An empty b gives 1e300 for a non-empty a.
double oneWay(const std::vector<J_POINT::JPoint>& a, const std::vector<J_POINT::JPoint>& b) {
  double worst = 0;
  for (const auto& p : a) {
    double best = 1e300;
    for (const auto& q : b) best = std::min(best, std::hypot(p.X - q.X, p.Y - q.Y));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST_F(TouchupTest, SimplifiedRunStaysWithinItsErrorLimit) {
  // a wavy open path of many short cubic segments sampled from a sine
  std::vector<geomtest::Node> nodes;
  for (int i = 0; i <= 24; ++i) {
    const double x = i * 25.0, y = 100 * std::sin(x / 120.0);
    const double slope = 100 / 120.0 * std::cos(x / 120.0);
    // The handle follows the sine's tangent and spans about a third of the 25-unit step. At x = 0
    // the slope is 0.833, which makes it (8, 7).
    const int hx = 8, hy = static_cast<int>(std::lround(8 * slope));
    nodes.push_back({static_cast<int>(x), static_cast<int>(std::lround(y)), -hx, -hy, hx, hy});
  }
  addContour(NODES, nodes, false);
  auto original = newNodes();
  *original = NODES;
  SEGMENTS = {};
  // The run to simplify, given by its first and last node.
  SEGMENTS[1] = {1, 25};
  NUMSEGMENTS = 1;
  for (int maxError : {3, 10}) {
    // NODES still holds the previous result on the second pass, so the untouched copy is passed in
    // each time and is also what the result is measured against.
    XBEZIER::SIMPLIFYNODES(NODES, *original, maxError, 20);
    EXPECT_LT(NODES.ContourCount[1], 25) << maxError;
    EXPECT_EQ(NODES.Points[1], original->Points[1]);
    EXPECT_EQ(NODES.Points[NODES.ContourCount[1]], original->Points[25]);
    const auto a = sampleContour(*original, 1), b = sampleContour(NODES, 1);
    EXPECT_LE(std::max(oneWay(a, b), oneWay(b, a)), maxError + 0.5) << maxError;
  }
}

TEST_F(TouchupTest, CutShortChainKeepsTheRun) {
  addContour(NODES, {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, false);
  auto before = newNodes();
  *before = NODES;
  BAFIT::BA_Reset();
  for (int k = 0; k < 2100; ++k) BAFIT::BA_Add(k, 0, 0);  // longer than a chain may be
  // Zero means that no nodes were taken over, and the outline must then be exactly as before.
  EXPECT_EQ(XBEZIER::X_BEZIER_RETRIEVENODES(NODES, 1, 4), 0);
  EXPECT_TRUE(NODES == *before);
}

TEST_F(TouchupTest, StraightRunCollapsesToOneSegment) {
  addContour(NODES, {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, false);
  // A contour stored after the run shows whether later points and starts move down with it: its
  // start goes from slot 5 to slot 3.
  addContour(NODES, {{0, 500}, {10, 500}}, false);
  // The order matters: the run is sent, simplified, then read back. The first two calls must give
  // 0, while the last returns the run's new node count.
  ASSERT_EQ(XBEZIER::X_BEZIER_SENDNODES(NODES, 1, 4), 0);
  ASSERT_EQ(XBEZIER::X_BEZIER_SIMPLIFY(5, 10), 0);
  EXPECT_EQ(XBEZIER::X_BEZIER_RETRIEVENODES(NODES, 1, 4), 2);
  EXPECT_EQ(NODES.ContourCount[1], 2);
  EXPECT_EQ(NODES.Points[2], (TPOINT{300, 0}));
  EXPECT_EQ(NODES.ContourStart[2], 3);
  EXPECT_EQ(NODES.Points[3], (TPOINT{0, 500}));
  EXPECT_EQ(NODES.NumPoints, 4);
}

}  // namespace
