// Point hit tests, neighbours, node types and reversal of the editing session.
#include "app/test_session_support.h"
#include "app/zelk3_points.h"
#include "app/zelk3_undo.h"
#include "model/nodesunit.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

// Appends a closed contour (the closing copy of point 1 included) of on-curve points.
void addContour(std::vector<std::pair<int, int>> pts, bool close = true) {
  if (close) pts.push_back(pts.front());
  const int c = NODES.NumContours + 1;
  const int s = NODESUNIT::nextFreeSlot(NODES);
  for (size_t i = 0; i < pts.size(); ++i) {
    NODES.Points[s + int(i)] = {pts[i].first, pts[i].second};
    NODES.PointFlags[s + int(i)] = NODESUNIT::PF_ONCURVE;
  }
  NODES.ContourStart[c] = uint16_t(s);
  NODES.ContourCount[c] = uint16_t(pts.size());
  NODES.NumContours = uint16_t(c);
  NODES.NumPoints = uint16_t(NODES.NumPoints + pts.size());
}

class PointsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ZELK3::FOPEN = true;
    makeFont(3);
    // identity view: font x = pixel x, font y = -pixel y
    ZELK3::MAG = 1;
    ZELK3::ORIGX = ZELK3::ORIGY = ZELK3::XMAR = ZELK3::YMAR = 0;
  }
};

TEST_F(PointsTest, HitTestsTakeTheNearestPointInsideTheInclusiveBox) {
  addContour({{0, 0}, {100, 0}, {100, 100}});
  addContour({{13, 0}, {200, 0}, {200, 200}});
  bool isnode = false;
  int32_t point = 0, contour = 0;
  // the pointer at x = 11 is 2 px from contour 2's point 1 and 11 px from contour 1's; tol 11
  // reaches both: the nearer wins over contour order
  ASSERT_TRUE(ZELK3::POINTSELECT(11, 0, 11, isnode, point, contour));
  EXPECT_EQ(contour, 2);
  EXPECT_EQ(point, 1);
  // at x = 6, 6 px from contour 1's point 1 and 7 px from contour 2's
  ASSERT_TRUE(ZELK3::POINTSELECT(6, 0, 7, isnode, point, contour));
  EXPECT_EQ(contour, 1);
  // only contour 2's point within tol 5
  ASSERT_TRUE(ZELK3::POINTSELECT(15, 0, 5, isnode, point, contour));
  EXPECT_EQ(contour, 2);
  EXPECT_TRUE(ZELK3::SPOINTSELECT(10, 10, 15, 5, 5));   // |dx| = |dy| = tol: inside
  EXPECT_FALSE(ZELK3::SPOINTSELECT(10, 10, 16, 5, 5));
  EXPECT_EQ(ZELK3::ISOVERAFIRSTPOINT(14, 1, 1), 2);
  EXPECT_EQ(ZELK3::ISOVERAFIRSTPOINT(50, 50, 3), 0);
}

TEST_F(PointsTest, OffCurvePointsAreFoundByTheirControlInTheTTPointsView) {
  addContour({{0, 0}, {100, 0}, {100, 100}});
  const int s = NODESUNIT::NODEREF(1, 2);
  NODES.PointFlags[s] = NODESUNIT::PF_CURVE;  // off-curve: its control is the point the user sees
  NODES.QControl[s] = {150, -50};
  bool isnode = true;
  int32_t point = 0, contour = 0;
  ZELK3::VIEWMODE = 2;
  EXPECT_FALSE(ZELK3::POINTSELECT(100, 0, 3, isnode, point, contour));
  ASSERT_TRUE(ZELK3::POINTSELECT(150, 50, 3, isnode, point, contour));
  EXPECT_FALSE(isnode);
  EXPECT_EQ(point, 2);
  ZELK3::VIEWMODE = 1;
  EXPECT_TRUE(ZELK3::POINTSELECT(100, 0, 3, isnode, point, contour));
  EXPECT_TRUE(isnode);
}

TEST_F(PointsTest, NeighboursWrapOverTheClosingPoint) {
  addContour({{0, 0}, {10, 0}, {10, 10}});
  addContour({{20, 0}, {30, 0}, {30, 10}});
  addContour({{40, 0}, {50, 0}, {50, 10}, {40, 10}});  // n = 5 with the closing copy
  const int first3 = NODESUNIT::NODEREF(3, 1);
  EXPECT_EQ(ZELK3::NEXTREF(3, 4), first3);
  EXPECT_EQ(ZELK3::NEXTREF(3, 5), first3);
  EXPECT_EQ(ZELK3::PREVREF(3, 1), NODESUNIT::NODEREF(3, 4));
  int32_t k = 4;
  EXPECT_EQ(ZELK3::NEXTREF2(3, k), first3);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(ZELK3::PREVREF2(3, k), NODESUNIT::NODEREF(3, 4));
  EXPECT_EQ(k, 4);
  // the repaint area of a point holds its neighbours
  const NODESUNIT::TRECT r = ZELK3::POINTSRECT(3, 2);
  EXPECT_LE(r.Left, 40 - 4);
  EXPECT_GE(r.Right, 50 + 4);
  EXPECT_EQ(ZELK3::POINTSRECT(0, 2), NODESUNIT::TRECT{});
}

TEST_F(PointsTest, ConstrainedDragDirection) {
  struct Case {
    uint16_t dx, dy;
    int32_t lock;
  };
  for (const Case& c : {Case{10, 30, 2}, Case{30, 10, 1}, Case{20, 30, 3}, Case{0, 5, 2}, Case{5, 0, 1},
                        Case{414, 1000, 3}, Case{413, 1000, 2}})
    EXPECT_EQ(ZELK3::GETMOVELOCK(c.dx, c.dy), c.lock) << c.dx << "," << c.dy;
}

TEST_F(PointsTest, SymmetricMakesEqualOppositeHandles) {
  int32_t c1x = -10, c1y = 0, c2x = 30, c2y = 4;
  ZELK3::MAKESYMETRIC(c1x, c1y, c2x, c2y);
  EXPECT_EQ(std::make_pair(c1x, c1y), std::make_pair(-20, -2));
  EXPECT_EQ(std::make_pair(c2x, c2y), std::make_pair(20, 2));
}

TEST_F(PointsTest, SmoothWithOnlyAnOutgoingHandleTurnsItAwayFromThePreviousPoint) {
  NODES.IsCubic = 1;
  addContour({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  const int s = NODESUNIT::NODEREF(1, 2);  // (100, 0); previous point (0, 0) without handles
  NODES.Control2[s] = {0, 40};
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  ZELK3::SELNODE = true;
  ZELK3::NODE_SMOOTH();
  // away from the previous point: along +x, keeping its length 40
  EXPECT_EQ(NODES.Control2[s], (NODESUNIT::TPOINT{40, 0}));
  EXPECT_EQ(NODES.Control1[s], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(NODES.PointFlags[s] & NODESUNIT::PF_LINKED, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  // with both handles the node becomes linked and its handles collinear
  NODES.Control1[s] = {-30, 0};
  NODES.Control2[s] = {0, 30};
  ZELK3::NODE_SMOOTH();
  EXPECT_NE(NODES.PointFlags[s] & NODESUNIT::PF_LINKED, 0);
  const auto a = NODES.Control1[s], b = NODES.Control2[s];
  EXPECT_EQ(int64_t{a.x} * b.y - int64_t{a.y} * b.x, 0);
  EXPECT_LT(int64_t{a.x} * b.x + int64_t{a.y} * b.y, 0);
  // unlinked clears the mark again
  ZELK3::NODE_UNLINKED();
  EXPECT_EQ(NODES.PointFlags[s] & NODESUNIT::PF_LINKED, 0);
}

// Node kind commands on a node that already is of that kind leave the outline, the undo list and
// the glyph's changed mark as they were; a node given another kind takes one step.
TEST_F(PointsTest, NodeOfTheKindAskedForTakesNoUndoStep) {
  NODES.IsCubic = 1;
  addContour({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  const int corner = NODESUNIT::NODEREF(1, 2), smooth = NODESUNIT::NODEREF(1, 3), symmetric = NODESUNIT::NODEREF(1, 4);
  NODES.Control1[corner] = {-30, 0};
  NODES.Control2[corner] = {0, 30};
  NODES.Control1[smooth] = {0, -30};
  NODES.Control2[smooth] = {0, 50};
  NODES.PointFlags[smooth] |= NODESUNIT::PF_LINKED;
  NODES.Control1[symmetric] = {40, 0};
  NODES.Control2[symmetric] = {-40, 0};
  NODES.PointFlags[symmetric] &= static_cast<uint8_t>(~NODESUNIT::PF_ONCURVE);
  ZELK3::SELNODE = true;
  ZELK3::SELCONTOUR = 1;
  struct Case {
    int32_t point;
    void (*command)();
  };
  for (const Case c : {Case{2, ZELK3::NODE_UNLINKED}, Case{3, ZELK3::NODE_SMOOTH}, Case{4, ZELK3::NODE_SYMMETRIC}}) {
    const auto before = NODES;
    NODES.Changed = 0;
    ZELK3::SELPOINT = c.point;
    c.command();
    EXPECT_TRUE(NODES == before) << "point " << c.point;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << "point " << c.point;
    EXPECT_EQ(NODES.Changed, 0) << "point " << c.point;
  }
  // the corner made smooth is an edit: one step, the glyph marked changed, and Undo takes it back
  const auto before = NODES;
  ZELK3::SELPOINT = 2;
  ZELK3::NODE_SMOOTH();
  EXPECT_NE(NODES.PointFlags[corner] & NODESUNIT::PF_LINKED, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);
  // asked again it is smooth already: still one step
  ZELK3::NODE_SMOOTH();
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODES.PointFlags[corner], before.PointFlags[corner]);
  EXPECT_EQ(NODES.Control2[corner], before.Control2[corner]);
}

TEST_F(PointsTest, ReverseWithoutSelectionDoesNothing) {
  addContour({{0, 0}, {100, 0}, {100, 100}});
  const auto before = NODES;
  ZELK3::REVERSESELECTED();
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_TRUE(NODES == before);
  // a single selected point reverses its contour, in one undo step
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  ZELK3::REVERSESELECTED();
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Points[NODESUNIT::NODEREF(1, 2)], (NODESUNIT::TPOINT{100, 100}));
  EXPECT_EQ(ZELK3::SELPOINT, 0);
}

}  // namespace
