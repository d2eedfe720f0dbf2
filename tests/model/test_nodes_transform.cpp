// Transforms about a centre, moves, and the boxes of outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <random>

#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;
using nodestest::QPt;

namespace {

// The transforms are mostly run on the global NODES, so it is emptied before each test and the
// first contour added starts at slot 1.
class NodesTransform : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

// Pairs a matrix with a label that is printed when an expectation fails.
struct Named {
  const char* name;
  TTRANS t;
};

// Entries are in the order m11, m12, m21, m22, with x' = m11*dx + m12*dy and y' = m21*dx + m22*dy.
// The rotation therefore sends (1, 0) to (0, 1). The fractions are exact in binary, so rounding
// happens only at the final conversion to whole units.
const Named kMatrices[] = {
    {"identity", {1, 0, 0, 1}},
    {"rotate 90", {0, -1, 1, 0}},
    {"stretch", {1.5L, 0, 0, 0.75L}},
    {"skew", {1, 0.25L, 0, 1}},
    {"flip horizontally", {-1, 0, 0, 1}},
    {"flip both", {-1, 0, 0, -1}},
};

}  // namespace

TEST_F(NodesTransform, PointsMapAboutTheCentreByTheMatrix) {
  const TPOINT centre{100, 100};
  // The second point is the centre itself, which must stay put under every matrix.
  const TPOINT points[] = {{150, 120}, {100, 100}, {-37, 402}, {1001, -7}};
  for (const Named& m : kMatrices) {
    for (TPOINT p : points) {
      const long double dx = p.x - centre.x, dy = p.y - centre.y;
      // nearbyintl rounds halves to even in the default mode. With the skew, (-37, 402) gives x =
      // 100 - 137 + 75.5 = 38.5, which becomes 38, so a version that rounds halves away from zero
      // would fail here.
      const TPOINT expected{static_cast<int32_t>(std::nearbyintl(centre.x + m.t.m11 * dx + m.t.m12 * dy)),
                            static_cast<int32_t>(std::nearbyintl(centre.y + m.t.m21 * dx + m.t.m22 * dy))};
      EXPECT_EQ(NTRANSPOINT(p, m.t, centre), expected) << m.name;
    }
  }
  EXPECT_EQ(NTRANSPOINT({150, 120}, {-1, 0, 0, -1}, centre), (TPOINT{50, 80}));
  // The result is reduced to a signed 16-bit coordinate: 40,000 - 65,536 = -25,536.
  EXPECT_EQ(NTRANSPOINT({20000, 0}, {2, 0, 0, 1}, {0, 0}).x, -25536);  // 40,000 wraps
}

TEST_F(NodesTransform, RotatingAContourKeepsItsHandlesAttached) {
  const int c = addCubicCircle(NODES, 300, 200, 100);
  auto src = newNodes();
  *src = NODES;
  // About the origin this matrix maps (x, y) to (-y, x), so the circle's centre (300, 200) lands
  // on (-200, 300) and its first node (400, 200) on (-200, 400).
  const TPOINT centre{0, 0};
  const TTRANS rot{0, -1, 1, 0};
  ASSERT_TRUE(NTRANSCONTOUR(NODES, *src, c, rot, centre));
  // the rotated circle: centre (-200, 300), same radius, each handle rotated with its node
  const auto samples = nodestest::sampleContour(NODES, c, 50);
  for (auto p : samples) EXPECT_NEAR(std::hypot(p.x + 200, p.y - 300), 100, 1.0);
  EXPECT_EQ(NODES.Points[1], (TPOINT{-200, 400}));
  // Handles are offsets from their node, so they turn about (0, 0) whatever the centre of the
  // transform; applying a centre to them would shift them off the node.
  EXPECT_EQ(NODES.Control2[1], NTRANSPOINT(src->Control2[1], rot, {0, 0}));
}

TEST_F(NodesTransform, TransformOfTheSelectionOnly) {
  addCubic(NODES, {{0, 0}, {100, 0}, {100, 100}}, false);
  NODES.PointFlags[2] |= PF_SELECTED;
  auto src = newNodes();
  *src = NODES;
  // The half turn about the origin would move point 3 as well, so its unchanged (100, 100) shows
  // that unmarked points are skipped.
  NTRANSSELECT(NODES, *src, {-1, 0, 0, -1}, {0, 0});
  EXPECT_EQ(NODES.Points[1], (TPOINT{0, 0}));
  EXPECT_EQ(NODES.Points[2], (TPOINT{-100, 0}));
  EXPECT_EQ(NODES.Points[3], (TPOINT{100, 100}));
}

TEST_F(NodesTransform, MovingSelectionAndComponents) {
  addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0}}, false);
  // A node and the off-curve point stored in a slot have separate marks. Slot 2 moves its node and
  // slot 1 only its control, so the node in slot 1 stays at (0, 0).
  NODES.PointFlags[2] |= PF_SELECTED;
  NODES.PointFlags[1] |= PF_QSELECTED;
  EXPECT_EQ(TRANSSELNODES(NODES, 10, -5, 0), 0);
  EXPECT_EQ(NODES.Points[1], (TPOINT{0, 0}));
  EXPECT_EQ(NODES.Points[2], (TPOINT{110, -5}));
  EXPECT_EQ(NODES.QControl[1], (TPOINT{60, 95}));
  // The cubic handle is two thirds of the way from the node to the control: from (110, -5) to (60,
  // 95) is (-50, 100), giving (-33, 67) after rounding.
  EXPECT_EQ(NODES.Control1[2], (TPOINT{-33, 67}));  // handles refreshed from the moved control

  // a composite with mode 0 moves only the selected components
  NODES.NumComponents = 2;
  NODES.Components[1].setArg1(10);
  NODES.Components[2].setArg1(20);
  NODES.Components[2].setArg2(-3);
  NODES.ComponentFlags[2] = 1;
  const TPOINT before = NODES.Points[2];
  // Component 2 goes from (20, -3) to (25, 4). Point 2 is still marked from before, yet mode 0 on
  // a composite leaves it where it is.
  EXPECT_EQ(TRANSSELNODES(NODES, 5, 7, 0), 2);
  EXPECT_EQ(NODES.Components[1].arg1(), 10);
  EXPECT_EQ(NODES.Components[2].arg1(), 25);
  EXPECT_EQ(NODES.Components[2].arg2(), 4);
  EXPECT_EQ(NODES.Points[2], before);
  // TRANSALLNODES ignores the selection, so the unselected component 1 moves too.
  EXPECT_EQ(TRANSALLNODES(NODES, 1, 1, 0), 2);
  EXPECT_EQ(NODES.Components[1].arg1(), 11);
  // Mode 1 moves the points even though the record has components.
  EXPECT_EQ(TRANSALLNODES(NODES, 1, 1, 1), 0);
  EXPECT_EQ(NODES.Points[2], (TPOINT{before.x + 1, before.y + 1}));
}

// An open TrueType contour, slots 1-4: (0,0) curving through (50,100) to (100,0), straight to
// (200,0), curving through (250,-100) to (300,0); and a closed one, slots 5-7: (400,0) through
// (450,100) to (500,0), through (450,-100) back to its closing copy of (400,0).
struct CarryCase {
  const char* what;
  // These lists hold slot numbers 1-7. An entry in carried names the slot whose QControl moves,
  // which is the control of the segment starting at that slot.
  std::vector<int> selected, qselected;
  bool nodesView;
  std::vector<int> carried;
};

TEST_F(NodesTransform, SelectionMoveCarriesTheOffCurvePointsOfTheView) {
  // In the nodes view a selected node takes the controls of the curves on both sides of it: its
  // own slot's and the previous slot's. Around a closed contour the slot before the first node is
  // the one before the closing copy, so node 5 carries 5 and 6. In the points view only marked
  // off-curve points move.
  const CarryCase cases[] = {
      {"nodes view: first node of an open contour, nothing before it", {1}, {}, true, {1}},
      {"nodes view: last node of an open contour, nothing after it", {4}, {}, true, {3}},
      {"nodes view: a straight segment after the node", {2}, {}, true, {1}},
      {"nodes view: a straight segment before the node", {3}, {}, true, {3}},
      {"nodes view: first node of a closed contour and its closing copy", {5, 7}, {}, true, {5, 6}},
      {"nodes view: first node of a closed contour alone", {5}, {}, true, {5, 6}},
      {"nodes view: the node before the closing copy", {6}, {}, true, {5, 6}},
      {"nodes view: neighbours share an off-curve point", {1, 2, 5, 6, 7}, {}, true, {1, 5, 6}},
      {"nodes view: a selected off-curve point", {}, {6}, true, {6}},
      {"points view: nodes alone", {1, 4, 5, 7}, {}, false, {}},
      {"points view: off-curve points alone", {}, {3, 6}, false, {3, 6}},
  };
  for (const CarryCase& t : cases) {
    SCOPED_TRACE(t.what);
    NODES = TNODES{};
    addQuad(NODES, {{0, 0, true, true, 50, 100}, {100, 0}, {200, 0, true, true, 250, -100}, {300, 0}}, false);
    addQuad(NODES, {{400, 0, true, true, 450, 100}, {500, 0, true, true, 450, -100}}, true);
    for (int i : t.selected) NODES.PointFlags[i] |= PF_SELECTED;
    for (int i : t.qselected) NODES.PointFlags[i] |= PF_QSELECTED;
    std::vector<int> carried;
    // Contours and slots are walked in ascending order, so the result can be compared directly
    // with the expected list.
    for (int c : {1, 2})
      for (int i = firstSlot(NODES, c); i <= lastSlot(NODES, c); ++i)
        if (CARRIESCONTROL(NODES, c, i, t.nodesView)) carried.push_back(i);
    EXPECT_EQ(carried, t.carried);
    // the move takes each carried off-curve point once, and the selected points
    const TNODES before = NODES;
    // When nodes 1 and 2 are both selected they share control 1, which must go from (50, 100) to
    // (57, 97) and not be shifted twice to (64, 94).
    TRANSSELNODES(NODES, 7, -3, 0, t.nodesView);
    for (int i = 1; i <= 7; ++i) {
      const bool q = std::find(carried.begin(), carried.end(), i) != carried.end();
      const bool p = std::find(t.selected.begin(), t.selected.end(), i) != t.selected.end();
      EXPECT_EQ(NODES.QControl[i], (q ? TPOINT{before.QControl[i].x + 7, before.QControl[i].y - 3} : before.QControl[i])) << i;
      EXPECT_EQ(NODES.Points[i], (p ? TPOINT{before.Points[i].x + 7, before.Points[i].y - 3} : before.Points[i])) << i;
    }
  }
}

TEST_F(NodesTransform, ExactBoxOfACurveBelowItsHandles) {
  addCubic(NODES, {{0, 0, 0, 0, 0, 100}, {100, 0, 0, 100, 0, 0}}, false);
  EXPECT_EQ(BOUNDS_GLYPHN(NODES).yMax, 100);
  // With both handles 100 above the ends, the curve peaks at t = 0.5, where the two middle weights
  // add up to 3/4, so it reaches 75.
  EXPECT_EQ(BOUNDS_GLYPHNEXACT(NODES).yMax, 75);
  // handles inside the point box: the point box, dx untouched
  NODES = TNODES{};
  addCubic(NODES, {{0, 0, 0, 0, 10, 10}, {100, 100, -10, -10, 0, 0}}, false);
  // An arbitrary start value, which shows that dx is not written when no handle leaves the point
  // box.
  int16_t dx = 1234;
  const TBOUND b = BOUNDS_GLYPHNEXACT(NODES, dx);
  EXPECT_EQ(b, (TBOUND{100, 0, 100, 0}));
  EXPECT_EQ(dx, 1234);
}

TEST_F(NodesTransform, ExactBoxMatchesDenseSampling) {
  // A fixed seed keeps the generated sequence the same from run to run, so a failing round number
  // can be reproduced.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> d(-800, 800);
  for (int round = 0; round < 60; ++round) {
    NODES = TNODES{};
    const bool cubic = round % 2 == 0;
    if (cubic) {
      std::vector<nodestest::Node> nodes;
      for (int j = 0; j < 4; ++j) nodes.push_back({d(rng), d(rng), d(rng) / 2, d(rng) / 2, d(rng) / 2, d(rng) / 2});
      addCubic(NODES, nodes, true);
      NODES.Control1[5] = NODES.Control1[1];
    } else {
      std::vector<QPt> pts;
      // On-curve and implied points alternate, and each starts a curve.
      for (int j = 0; j < 4; ++j) pts.push_back({d(rng), d(rng), j % 2 == 0, true, d(rng), d(rng)});
      addQuad(NODES, pts, true);
    }
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    // Samples can only fall short of the true extremes, and the box holds whole units; the margin
    // of 1 covers both effects.
    for (auto p : nodestest::sampleContour(NODES, 1, 2000)) {
      xmin = std::min(xmin, p.x); xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y); ymax = std::max(ymax, p.y);
    }
    int16_t dx = 0;
    const TBOUND b = BOUNDS_GLYPHNEXACT(NODES, dx);
    EXPECT_NEAR(b.xMin, xmin, 1.0) << round;
    EXPECT_NEAR(b.xMax, xmax, 1.0) << round;
    EXPECT_NEAR(b.yMin, ymin, 1.0) << round;
    EXPECT_NEAR(b.yMax, ymax, 1.0) << round;
    const TBOUND loose = BOUNDS_GLYPHN(NODES);
    EXPECT_LE(loose.xMin, b.xMin);
    EXPECT_GE(loose.yMax, b.yMax);
  }
}

TEST_F(NodesTransform, BoxArithmetic) {
  const TRECT b{10, 20, 30, 40};
  // A default rectangle counts as no box at all. Treated as a point at the origin it would pull
  // the result to (0, 0, 30, 40), as the real box in the next line does.
  EXPECT_EQ(ADDRECTS(TRECT{}, b), b);
  EXPECT_EQ(ADDRECTS(TRECT{0, 0, 5, 5}, b), (TRECT{0, 0, 30, 40}));
  EXPECT_TRUE(BOUNDOVERLAP(b, TRECT{30, 40, 50, 60}));  // touching corners
  // Edges are inclusive, so separation starts one unit past them: 31 against the right edge 30,
  // and 41 against the top 40.
  EXPECT_FALSE(BOUNDOVERLAP(b, TRECT{31, 20, 50, 40}));
  EXPECT_FALSE(BOUNDOVERLAP(b, TRECT{10, 41, 30, 50}));
  EXPECT_TRUE(INBOUND(b, {10, 20}));
  EXPECT_TRUE(INBOUND(b, {30, 40}));
  EXPECT_FALSE(INBOUND(b, {9, 20}));
  EXPECT_EQ(BOUNDEXTEND(b, 2), (TRECT{8, 18, 32, 42}));
  // BOUNDSTART makes a box of zero size at the point, which BOUNDADD then stretches. Starting from
  // (5, 5) keeps the origin out of the result.
  EXPECT_EQ(BOUNDADD(BOUNDSTART({5, 5}), {-5, 9}), (TRECT{-5, 5, 5, 9}));
}

TEST_F(NodesTransform, BoxesOfContoursAndSelection) {
  // quadratic: the box of the record leaves implied nodes out, the box of NODES keeps them
  addQuad(NODES, {{0, 0, true, true, 100, 200}, {0, 0, false, true, 300, 200}, {400, 0}}, false);
  NODES.Points[2] = {500, 500};  // an implied node off its place: only BOUNDCONTOUR sees it
  EXPECT_EQ(BOUNDCONTOURN(1, NODES), (TRECT{0, 0, 400, 200}));
  EXPECT_EQ(BOUNDCONTOUR(1), (TRECT{0, 0, 500, 500}));
  addQuad(NODES, {{1000, 1000}, {1100, 1000}}, false);
  EXPECT_EQ(BOUNDSELECT(), TRECT{});
  // One marked point brings in the box of its whole contour, not just its own position.
  NODES.PointFlags[NODEREF(2, 1)] |= PF_SELECTED;
  EXPECT_EQ(BOUNDSELECT(), (TRECT{1000, 1000, 1100, 1000}));
  // TBOUND orders its sides differently from TRECT: here 1000 is the top and 1100 the right edge.
  EXPECT_EQ(BOUNDS_GLYPHN(NODES), (TBOUND{1000, 0, 1100, 0}));
}
