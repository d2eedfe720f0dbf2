// Selection marks, the outline clipboard, appending contours, alignment and segment lists.
#include <gtest/gtest.h>

#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addCubicCircle;
using nodestest::addQuad;

namespace {

// The tests share the global NODES, so SetUp swaps in an empty record before each one. The first
// contour then starts at slot 1, which lets the tests use literal slot numbers.
class NodesSelect : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

// Four nodes plus the closing copy take 5 slots, so in an empty record slot 1 is the first point
// and slot 5 repeats it.
void square() { addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true); }

// Takes point numbers within contour c, counted from 1, and ORs the marks in so that other flags
// survive. It does not mirror a mark between the first and closing points, so a caller that wants
// both must list both.
void selectPoints(int c, std::initializer_list<int> ks) {
  for (int k : ks) NODES.PointFlags[NODEREF(c, k)] |= PF_SELECTED | PF_QSELECTED;
}

// Goes through contour-relative references, so contours that lie at different slots, or in
// different records, can be compared directly.
std::vector<TPOINT> positions(const TNODES& r, int c) {
  std::vector<TPOINT> v;
  for (int k = 1; k <= r.ContourCount[c]; ++k) v.push_back(r.Points[NODEREFB(r, c, k)]);
  return v;
}

// A record of n closed triangles.
void triangles(TNODES& r, int n) {
  // Each triangle takes 4 points with its closing copy. The shift by j makes neighbouring
  // triangles differ, so comparing positions also shows which one was copied.
  for (int j = 0; j < n; ++j) addCubic(r, {{j, 0}, {j, 10}, {j + 5, 5}}, true);
}

}  // namespace

// The mark on point 1 must also reach its closing copy in slot 5, yet the result counts the pair
// as one: 1 when set, -1 when removed. Toggling point 2 leaves slot 5 alone.
TEST_F(NodesSelect, ToggleFirstPointOfAClosedContour) {
  square();
  EXPECT_EQ(TOGGLESELECTPOINT(1, 1, PF_SELECTED), 1);
  EXPECT_TRUE(NODES.PointFlags[5] & PF_SELECTED);
  EXPECT_EQ(TOGGLESELECTPOINT(1, 1, PF_SELECTED), -1);
  EXPECT_FALSE(NODES.PointFlags[5] & PF_SELECTED);
  EXPECT_EQ(TOGGLESELECTPOINT(1, 2, PF_SELECTED), 1);
  EXPECT_FALSE(NODES.PointFlags[5] & PF_SELECTED);
}

TEST_F(NodesSelect, ContourSelection) {
  square();
  EXPECT_EQ(SELECTCONTOURTOGGLE(1), 5);
  EXPECT_EQ(COUNTSELECTPOINTS(), 5);
  EXPECT_EQ(SELECTCONTOURTOGGLE(1), -5);
  EXPECT_EQ(COUNTSELECTPOINTS(), 0);
  // Points 3 to 5 give the result 3, but four slots end up marked because slot 5 is the closing
  // copy and takes slot 1 with it.
  EXPECT_EQ(SELECTCONTOURSEGMENT(1, 3, 5), 3);
  EXPECT_TRUE(NODES.PointFlags[1] & PF_SELECTED);  // the first point follows the closing point
  EXPECT_EQ(COUNTSELECTPOINTS(), 4);
  ZEROFLAGS(NODES);
  // Writing the flags directly bypasses the pairing of first and closing points, so slot 1 stays
  // unmarked until CHECKSELECTCLOSEDCONTOUR brings it in line.
  NODES.PointFlags[5] |= 3;
  NODEDRAW::CHECKSELECTCLOSEDCONTOUR(1);
  EXPECT_EQ(NODES.PointFlags[1] & 3, 3);
}

TEST_F(NodesSelect, RegionSelectsStrictlyInside) {
  addCubic(NODES, {{0, 0}, {50, 50}, {100, 100}, {10, 90}}, false);
  // The same square is given from three different corners, so the result must not depend on their
  // order. Points 1 and 3 lie exactly on its corners and stay unmarked.
  for (auto corners : {std::array<int32_t, 4>{0, 0, 100, 100}, std::array<int32_t, 4>{100, 100, 0, 0},
                       std::array<int32_t, 4>{100, 0, 0, 100}}) {
    ZEROFLAGS(NODES);
    NODEDRAW::SELECTREGION(NODES, corners[0], corners[1], corners[2], corners[3]);
    EXPECT_EQ(NODES.PointFlags[1] & 3, 0);
    EXPECT_EQ(NODES.PointFlags[2] & 3, 3);
    EXPECT_EQ(NODES.PointFlags[3] & 3, 0);
    EXPECT_EQ(NODES.PointFlags[4] & 3, 3);
  }
}

TEST_F(NodesSelect, ComponentsAndTheirContours) {
  square();
  square();
  square();
  NODES.NumComponents = 2;
  // The tags give contour 1 to component 1 and contours 2 and 3 to component 2. Only component 2
  // is selected, so COMPTOPOINTS marks 2 x 5 = 10 points.
  NODES.ContourTag[1] = 1;
  NODES.ContourTag[2] = 2;
  NODES.ContourTag[3] = 2;
  NODES.ComponentFlags[2] = 1;
  NODES.PointFlags[1] |= PF_LINKED | PF_SELECTED;
  EXPECT_EQ(COMPTOPOINTS(), 10);
  EXPECT_EQ(NODES.PointFlags[1], PF_ONCURVE);  // selection and linked bits cleared
  EXPECT_FALSE(IFSELCONTOUR(1, 2));
  EXPECT_TRUE(IFSELCONTOUR(3, 2));
  ZEROFLAGS(NODES);
  // One marked point in contour 1 is enough to select component 1, while component 2, selected
  // earlier, ends up deselected.
  selectPoints(1, {2});
  POINTSTOCOMP();
  EXPECT_EQ(NODES.ComponentFlags[1], 1);
  EXPECT_EQ(NODES.ComponentFlags[2], 0);
}

TEST_F(NodesSelect, ClipOfAWholeClosedContour) {
  square();
  SELECTCONTOUR(1);
  SELECTTOCLIP(NODESCLIP);
  ASSERT_EQ(NODESCLIP.NumContours, 1);
  EXPECT_EQ(positions(NODESCLIP, 1), positions(NODES, 1));
  EXPECT_TRUE(NCONTOURCLOSED(NODESCLIP, 1));
  EXPECT_EQ(NODESCLIP.IsCubic, 1);
}

TEST_F(NodesSelect, ClipRunCrossesTheClosingPoint) {
  addCubic(NODES, {{0, 0, -1, 0, 1, 0}, {0, 100}, {100, 100}, {100, 0, 0, 0, 0, -7}}, true);
  // Slot 5 is the closing copy of point 1, so both are marked. The run goes 4, 5/1, 2 across the
  // seam and yields three nodes, with the shared one appearing once.
  selectPoints(1, {4, 1, 2, 5});
  SELECTTOCLIP(NODESCLIP);
  ASSERT_EQ(NODESCLIP.NumContours, 1);
  EXPECT_EQ(positions(NODESCLIP, 1), (std::vector<TPOINT>{{100, 0}, {0, 0}, {0, 100}}));
  EXPECT_FALSE(NCONTOURCLOSED(NODESCLIP, 1));
  EXPECT_EQ(NODESCLIP.Control2[2], (TPOINT{1, 0}));  // point 1's outgoing handle
  EXPECT_EQ(NODESCLIP.Control1[1], (TPOINT{}));      // open ends lose their outer handles
  EXPECT_EQ(NODESCLIP.Control2[3], (TPOINT{}));
  EXPECT_EQ(NODESCLIP.PointFlags[1] & 0x81, 0x81);
  EXPECT_EQ(NODESCLIP.PointFlags[3] & 0x81, 0x81);
}

TEST_F(NodesSelect, ClipOfSeparateRunsAndSinglePoints) {
  addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}, false);
  selectPoints(1, {1, 2, 4, 6});
  SELECTTOCLIP(NODESCLIP);
  ASSERT_EQ(NODESCLIP.NumContours, 1);  // the single points 4 and 6 are not kept
  EXPECT_EQ(positions(NODESCLIP, 1), (std::vector<TPOINT>{{0, 0}, {10, 0}}));
  ZEROFLAGS(NODES);
  // A lone point leaves the clipboard empty, so the contour from the previous call must not
  // survive.
  selectPoints(1, {3});
  SELECTTOCLIP(NODESCLIP);
  EXPECT_EQ(NODESCLIP.NumContours, 0);
}

TEST_F(NodesSelect, AppendingContoursRespectsTheLimits) {
  auto dest = newNodes();
  auto src = newNodes();
  // 500 + 600 contours hold only 4,400 points, far below the point total accepted further down, so
  // it is the contour count that gets refused.
  triangles(*dest, 500);
  triangles(*src, 600);
  auto before = newNodes();
  *before = *dest;
  EXPECT_EQ(NADDCONTOURS(*dest, *src), 0);
  EXPECT_TRUE(*dest == *before);
  *src = TNODES{};
  triangles(*src, 3);
  // The result is the number of points added: 3 triangles of 4 points.
  EXPECT_EQ(NADDCONTOURS(*dest, *src), 12);
  EXPECT_EQ(dest->NumContours, 503);
  EXPECT_EQ(positions(*dest, 503), positions(*src, 3));

  // points: 15,798 together are accepted, one more is refused
  auto big = newNodes();
  addCubic(*big, std::vector<nodestest::Node>(15798 - 8, {1, 1}), false);
  auto small = newNodes();
  addCubic(*small, std::vector<nodestest::Node>(8, {2, 2}), false);
  auto bigBefore = newNodes();
  *bigBefore = *big;
  EXPECT_EQ(NADDCONTOURS(*big, *small), 8);
  *big = *bigBefore;
  // Brings the small record to 9 points, so the total is 15,790 + 9 = 15,799. The big record had
  // to be restored first because the accepted call changed it.
  addCubic(*small, {{3, 3}}, false);
  EXPECT_EQ(NADDCONTOURS(*big, *small), 0);
  EXPECT_TRUE(*big == *bigBefore);

  // ADDCONTOURS refuses what would not fit into NODES
  triangles(NODES, 999);
  *before = NODES;
  *src = TNODES{};
  triangles(*src, 2);
  EXPECT_EQ(ADDCONTOURS(*src), 0);
  EXPECT_TRUE(NODES == *before);
  // Lowering the counts cuts the source to its first triangle without rebuilding it. 999 + 2
  // contours were refused, while 999 + 1 just fits.
  src->NumContours = 1;
  src->NumPoints = 4;
  EXPECT_EQ(ADDCONTOURS(*src), 4);
  EXPECT_EQ(NODES.NumContours, 1000);
}

TEST_F(NodesSelect, AlignSelected) {
  addQuad(NODES, {{0, 0, true, true, 50, 80}, {100, 10}, {200, 30}}, false);
  selectPoints(1, {2, 3});
  // Only the y flag is set, so x stays as it was and the 0 passed for x has no effect.
  ALIGNSELECTED(0, 50, false, true, 0);
  EXPECT_EQ(NODES.Points[2], (TPOINT{100, 50}));
  EXPECT_EQ(NODES.Points[3], (TPOINT{200, 50}));
  EXPECT_EQ(NODES.Points[1], (TPOINT{0, 0}));
  // Once the record has a component, the same mode 0 leaves the points alone, even with both axes
  // requested.
  NODES.NumComponents = 1;
  ALIGNSELECTED(7, 7, true, true, 0);
  EXPECT_EQ(NODES.Points[2], (TPOINT{100, 50}));
}

TEST_F(NodesSelect, WhichHandleADragPullsOut) {
  addCubic(NODES, {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, false);
  // Node 2 sits at (100, 0). Handles decide before the drag position does: with both present the
  // answer is 3 although x = 0 lies toward the previous node. Without handles, x = 40 gives 2 and
  // x = 160 gives 3.
  struct Case { TPOINT c1, c2; int32_t x, y; int expect; } cases[] = {
      {{0, 0}, {10, 0}, 0, 0, 2},      // only an outgoing handle
      {{-10, 0}, {10, 0}, 0, 0, 3},    // both
      {{0, 0}, {0, 0}, 40, 5, 2},      // dragged back toward the previous node
      {{0, 0}, {0, 0}, 160, -5, 3},    // dragged toward the next node
  };
  for (auto cs : cases) {
    NODES.Control1[2] = cs.c1;
    NODES.Control2[2] = cs.c2;
    EXPECT_EQ(NODEDRAW::EXTRACTCONTROL(NODES, 1, 2, cs.x, cs.y), cs.expect);
  }
}

TEST_F(NodesSelect, SegmentLists) {
  addCubicCircle(NODES, 0, 0, 100);
  addCubic(NODES, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, false);
  // Segments store slot numbers, not positions in a contour: the circle with its closing copy
  // fills slots 1-5 and the path 6-10.
  NUMSEGMENTS = POPULATEALLSEGMENTS();
  ASSERT_EQ(NUMSEGMENTS, 2);
  EXPECT_EQ(SEGMENTS[1].first, 1);
  EXPECT_EQ(SEGMENTS[1].last, 5);
  EXPECT_EQ(SEGMENTS[2].first, 6);
  EXPECT_EQ(SEGMENTS[2].last, 10);
  SPLITSEGMENTS();
  EXPECT_EQ(NUMSEGMENTS, 5);  // four for the circle, one for the straight path

  // Leaving out point 3 splits the path into two runs, slots 6-7 and 9-10. Slot 5, marked next, is
  // adjacent to slot 6 but belongs to the circle, so it must not lengthen the first run.
  selectPoints(2, {1, 2, 4, 5});
  selectPoints(1, {5});  // the last point alone starts no run
  NUMSEGMENTS = POPULATESELECTEDSEGMENTS();
  ASSERT_EQ(NUMSEGMENTS, 2);
  EXPECT_EQ(SEGMENTS[1].first, 6);
  EXPECT_EQ(SEGMENTS[1].last, 7);
  EXPECT_EQ(SEGMENTS[2].first, 9);
  EXPECT_EQ(SEGMENTS[2].last, 10);
}
