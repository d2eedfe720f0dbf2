// The Select tool driven through synthetic mouse events on the canvas: picking, dragging with its
// undo step, rubber band, Shift toggling, closing an open contour, moving a selection, the origin
// and advance lines, clicks that change nothing, and moving the components of a composite glyph.
#include "editor_fixture.h"
#include "support/quad_outline.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelkmain_glyphcmds.h"

namespace editortest {
namespace {

using namespace ZELK3;

class SelectTool : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    addContour({{100, 100}, {300, 100}, {300, 250}, {100, 250}}, true);  // contour 1, closed
    addContour({{-200, -100}, {-100, -50}, {0, -150}});                   // contour 2, open
    NODES.AdvanceX = 500;
  }
};

TEST_F(SelectTool, ClickPicksThePointWithoutAnUndoStep) {
  press(pixel(1, 2));
  release(pixel(1, 2));
  EXPECT_EQ(SELCONTOUR, 1);
  EXPECT_EQ(SELPOINT, 2);
  EXPECT_TRUE(SELNODE);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_FALSE(MDOWN);
  EXPECT_EQ(point(1, 2), (NODESUNIT::TPOINT{300, 100}));
}

TEST_F(SelectTool, DragMovesThePointByTheMatchingUnitsWithOneUndoStep) {
  for (double mag : {1.0, 0.5, 2.0}) {
    ZELK3::CLEARUNDO();
    MAG = mag;
    panel->doscrolls(false);
    const NODESUNIT::TPOINT before = point(2, 2);
    const QPoint at = pixel(2, 2);
    press(at);
    moveTo(at + QPoint(5, 0));
    moveTo(at + QPoint(10, 0));
    release(at + QPoint(10, 0));
    EXPECT_EQ(point(2, 2).x, before.x + static_cast<int>(std::lround(10 / mag))) << mag;
    EXPECT_EQ(point(2, 2).y, before.y) << mag;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1) << mag;
    ZELK3::RESTOREUNDO();
    EXPECT_EQ(point(2, 2), before) << "undo puts the point back";
  }
}

TEST_F(SelectTool, DraggedPointLandsUnderThePointerAtEveryZoom) {
  // The press pixel of a point need not map back to the point's own unit (a pixel spans several
  // units when zoomed out): the point ends where the pointer was released, as the status bar
  // converts that pixel, rounded once and half to even.
  struct Case {
    double mag;
    int x, dx;  // the point's x (font units) and the drag (pixels)
    int want;
  };
  const Case cases[] = {
      {0.3, 101, 10, 133},  // press pixel 30 reads 100; release pixel 40 reads 133.3
      {0.3, 101, -7, 77},   // release pixel 23 reads 76.7
      {1.0, 101, 10, 111},
      {2.0, 101, 1, 102},   // release pixel 203 reads 101.5: half to even
      {2.0, 101, 3, 102},   // release pixel 205 reads 102.5: half to even
      {2.0, 101, 5, 104},   // 103.5
  };
  const int slot = NODESUNIT::NODEREF(2, 2);
  for (const Case& c : cases) {
    ZELK3::CLEARUNDO();
    MAG = c.mag;
    panel->doscrolls(false);
    NODES.Points[slot] = {int16_t(c.x), -50};
    const QPoint at = pixel(2, 2);
    press(at);
    moveTo(at + QPoint(c.dx / 2, 0));
    moveTo(at + QPoint(c.dx, 0));
    release(at + QPoint(c.dx, 0));
    EXPECT_EQ(point(2, 2), (NODESUNIT::TPOINT{int16_t(c.want), -50})) << c.mag << " " << c.dx;
    EXPECT_EQ(point(2, 2).x, XEMU(at.x() + c.dx)) << "the status bar's unit of the release pixel";
  }
}

TEST_F(SelectTool, DraggingPointOneOfAClosedContourTakesItsClosingCopyAlong) {
  const QPoint at = pixel(1, 1);
  drag(at, at + QPoint(-20, 10));
  EXPECT_EQ(point(1, 1), point(1, 5));
  EXPECT_EQ(point(1, 1), (NODESUNIT::TPOINT{80, 90}));
}

TEST_F(SelectTool, RubberBandSelectsThePointsInside) {
  // A band around points 2 and 3 of contour 1 only.
  drag(pixel(1, 2) + QPoint(-10, 10), pixel(1, 3) + QPoint(10, -10));
  EXPECT_FALSE(selected(1, 1));
  EXPECT_TRUE(selected(1, 2));
  EXPECT_TRUE(selected(1, 3));
  EXPECT_FALSE(selected(1, 4));
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(selected(2, k));
  EXPECT_EQ(SELPOINTS, 2);
  EXPECT_EQ(SELTYPE, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << "selecting is not an edit";
}

TEST_F(SelectTool, ZeroSizeBandSelectsNothing) {
  const QPoint empty(50, 550);
  press(empty);
  release(empty);
  EXPECT_EQ(SELPOINTS, 0);
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(selected(1, k));
}

TEST_F(SelectTool, ShiftClickTogglesPointsInAndOut) {
  drag(pixel(1, 2) + QPoint(-10, 10), pixel(1, 2) + QPoint(10, -10));  // select point 2
  ASSERT_EQ(SELPOINTS, 1);
  press(pixel(2, 1), Qt::ShiftModifier);
  release(pixel(2, 1), Qt::ShiftModifier);
  EXPECT_TRUE(selected(2, 1));
  EXPECT_TRUE(selected(1, 2));
  EXPECT_EQ(SELPOINTS, 2);
  press(pixel(1, 2), Qt::ShiftModifier);
  release(pixel(1, 2), Qt::ShiftModifier);
  EXPECT_FALSE(selected(1, 2));
  EXPECT_TRUE(selected(2, 1));
  EXPECT_EQ(SELPOINTS, 1);
}

TEST_F(SelectTool, ShiftClickAddsTheCurrentPointToo) {
  press(pixel(2, 3));
  release(pixel(2, 3));
  ASSERT_EQ(SELCONTOUR, 2);
  press(pixel(2, 1), Qt::ShiftModifier);
  release(pixel(2, 1), Qt::ShiftModifier);
  EXPECT_TRUE(selected(2, 3));
  EXPECT_TRUE(selected(2, 1));
  EXPECT_EQ(SELPOINTS, 2);
  EXPECT_EQ(SELCONTOUR, 0) << "the current point gives way to the selection";
}

TEST_F(SelectTool, DraggingTheLastPointOntoTheFirstClosesTheContour) {
  ASSERT_FALSE(NODESUNIT::CONTOURCLOSED(2));
  const QPoint last = pixel(2, 3), first = pixel(2, 1);
  press(last);
  moveTo(first + QPoint(2, -2));  // within reach, not exactly on it
  release(first + QPoint(2, -2));
  EXPECT_TRUE(NODESUNIT::CONTOURCLOSED(2));
  EXPECT_EQ(point(2, 3), point(2, 1));
  EXPECT_EQ(SELCONTOUR, 0);
  EXPECT_EQ(SELTYPE, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(SelectTool, DroppingTheLastPointAwayFromTheFirstLeavesTheContourOpen) {
  drag(pixel(2, 3), pixel(2, 3) + QPoint(40, 0));
  EXPECT_FALSE(NODESUNIT::CONTOURCLOSED(2));
}

TEST_F(SelectTool, DraggingASelectionMovesEverySelectedPoint) {
  MAG = 0.5;
  panel->doscrolls(false);
  drag(pixel(1, 2) + QPoint(-10, 10), pixel(1, 3) + QPoint(10, -10));
  ZELK3::CLEARUNDO();
  const auto p2 = point(1, 2), p3 = point(1, 3), p4 = point(1, 4);
  drag(pixel(1, 3), pixel(1, 3) + QPoint(-15, 5));
  EXPECT_EQ(point(1, 2), (NODESUNIT::TPOINT{p2.x - 30, p2.y - 10}));
  EXPECT_EQ(point(1, 3), (NODESUNIT::TPOINT{p3.x - 30, p3.y - 10}));
  EXPECT_EQ(point(1, 4), p4);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(SELPOINTS, 2) << "the selection stays";
}

// Where several points lie within reach of a press, the nearest is taken, for a pick and for a
// selection grabbed to be dragged; of two equally near, the first in contour and point order.
TEST_F(SelectTool, PressTakesThePointNearestThePointer) {
  addContour({{102, 100}, {104, 40}});  // contour 3: its first node 2 pixels right of contour 1's
  struct Case {
    int dx;       // the press, right of contour 1's first node
    int c, k;     // the point taken
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 3, 1}, {3, 3, 1}, {-1, 1, 1}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.dx);
    SELCONTOUR = SELPOINT = SELPOINTS = 0;
    NODESUNIT::ZEROFLAGS(NODES);
    press(pixel(1, 1) + QPoint(t.dx, 0));
    release(pixel(1, 1) + QPoint(t.dx, 0));
    EXPECT_EQ(SELCONTOUR, t.c);
    EXPECT_EQ(SELPOINT, t.k) << "a first node before its closing copy";
  }
  // both caught by a band, the selection grabbed at contour 3's node lands that node under the pointer
  SELCONTOUR = SELPOINT = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  drag(pixel(1, 1) + QPoint(-10, 10), pixel(1, 1) + QPoint(12, -10));
  ASSERT_EQ(SELPOINTS, 3) << "contour 1's first node, its closing copy and contour 3's first node";
  drag(pixel(3, 1), pixel(3, 1) + QPoint(20, 30));
  EXPECT_EQ(point(3, 1), (NODESUNIT::TPOINT{122, 70}));
  EXPECT_EQ(point(1, 1), (NODESUNIT::TPOINT{120, 70}));
}

TEST_F(SelectTool, OptionDragKeepsToOneAxis) {
  const auto before = point(1, 2);
  const QPoint at = pixel(1, 2);
  press(at, Qt::AltModifier | Qt::NoModifier);
  // Option-press on a point picks its contour instead; start the drag from the current point.
  release(at, Qt::AltModifier);
  NODESUNIT::ZEROFLAGS(NODES);
  SELPOINTS = 0;
  press(at);
  moveTo(at + QPoint(30, 4), Qt::AltModifier);
  release(at + QPoint(30, 4), Qt::AltModifier);
  EXPECT_EQ(point(1, 2), (NODESUNIT::TPOINT{before.x + 30, before.y}));
}

TEST_F(SelectTool, AdvanceLineDragsFromTheTopEdge) {
  const QPoint handle(XMETRIC(NODES.AdvanceX), 3);
  drag(handle, handle + QPoint(-40, 100));
  EXPECT_EQ(NODES.AdvanceX, 460);
  EXPECT_EQ(SELTYPE, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  // Dragged left past the origin, the advance takes the origin with it.
  drag(QPoint(XMETRIC(NODES.AdvanceX), 3), QPoint(XMETRIC(-50), 3));
  EXPECT_EQ(NODES.AdvanceX, -50);
  EXPECT_EQ(NODES.OriginX, -50);
}

TEST_F(SelectTool, DoubleClickSelectsTheWholeContour) {
  const QPoint at = pixel(1, 2);
  press(at);
  release(at);
  press(at);
  QTest::mouseDClick(canvas(), Qt::LeftButton, {}, at);
  release(at);
  EXPECT_EQ(SELPOINTS, 5) << "4 distinct points and the closing copy";
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(selected(1, k));
  EXPECT_FALSE(selected(2, 1));
}

TEST_F(SelectTool, ClickWithoutAMoveChangesNothing) {
  // A press and a release on the same pixel, with the move a window system may send between them
  // at that pixel: whatever the press picked stays where it was, even where the pixel's unit is not
  // the point's own (zoomed out), and no undo step is made.
  struct Case {
    const char* name;
    double mag;
    std::function<QPoint()> setup;  // the outline, selection and current point; the click pixel
  };
  const Case cases[] = {
      {"the current point", 0.3, [] {
         NODES.Points[NODESUNIT::NODEREF(2, 2)] = {101, -49};
         return pixel(2, 2);
       }},
      {"a selected point", 0.3, [] {
         NODES.Points[NODESUNIT::NODEREF(1, 3)] = {301, 251};
         NODES.PointFlags[NODESUNIT::NODEREF(1, 2)] |= 0x03;
         NODES.PointFlags[NODESUNIT::NODEREF(1, 3)] |= 0x03;
         SELPOINTS = 2;
         return pixel(1, 3);
       }},
      {"a handle lying on its node", 1.0, [] {
         const int s = NODESUNIT::NODEREF(2, 2);
         NODES.Control2[s] = {3, 0};
         NODES.PointFlags[s] = 0x80;
         SELCONTOUR = 2, SELPOINT = 2, SELNODE = true;
         return pixel(2, 2) + QPoint(3, 0);
       }},
      {"the last point of an open contour beside its first", 1.0, [] {
         NODES.Points[NODESUNIT::NODEREF(2, 3)] = {-196, -100};  // 4 pixels right of point 1
         return pixel(2, 3) + QPoint(2, 0);  // 6 pixels from point 1: the last point is picked
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    MAG = c.mag;
    panel->doscrolls(false);
    const QPoint at = c.setup();
    ZELK3::CLEARUNDO();
    const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
    press(at);
    ASSERT_NE(SELTYPE, 4) << c.name << ": the press picks something";
    moveTo(at);
    release(at);
    EXPECT_TRUE(NODES == *before) << c.name;
    EXPECT_EQ(NODES.Changed, 0) << c.name;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << c.name;
    EXPECT_TRUE(NODESUNIT::CONTOURCLOSED(1)) << c.name;
    EXPECT_FALSE(NODESUNIT::CONTOURCLOSED(2)) << c.name;
  }
}

TEST_F(SelectTool, DragBackToThePressPixelChangesNothing) {
  // Out and back before the release: the point or selection is where it was, without an undo
  // step; a drag that ends elsewhere keeps its one step.
  MAG = 0.3;
  panel->doscrolls(false);
  NODES.Points[NODESUNIT::NODEREF(2, 2)] = {101, -49};
  for (bool selection : {false, true}) {
    if (selection) {
      NODES.PointFlags[NODESUNIT::NODEREF(2, 2)] |= 0x03;
      SELPOINTS = 1;
    }
    ZELK3::CLEARUNDO();
    const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
    const QPoint at = pixel(2, 2);
    press(at);
    moveTo(at + QPoint(12, 7));
    EXPECT_NE(point(2, 2), before->Points[NODESUNIT::NODEREF(2, 2)]) << selection;
    moveTo(at);
    EXPECT_TRUE(NODES == *before) << selection;
    release(at);
    EXPECT_TRUE(NODES == *before) << selection;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << selection;
    drag(at, at + QPoint(12, 7));
    EXPECT_EQ(point(2, 2), (NODESUNIT::TPOINT{XEMU(at.x() + 12), YEMU(at.y() + 7)})) << selection;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1) << selection;
    NODES = *before;
  }
}

TEST_F(SelectTool, HandleDroppedOnItsNodeVanishes) {
  const int s = NODESUNIT::NODEREF(2, 2);
  NODES.Control1[s] = {-30, 0};
  NODES.Control2[s] = {30, 0};
  NODES.PointFlags[s] = 0x80;  // corner node with both handles
  press(pixel(2, 2));
  release(pixel(2, 2));
  ASSERT_EQ(SELPOINT, 2);
  const QPoint handle = pixel(2, 2) + QPoint(30, 0);
  press(handle);
  ASSERT_EQ(SELTYPE, 3);
  moveTo(handle + QPoint(0, -20));
  EXPECT_EQ(NODES.Control2[s], (NODESUNIT::TPOINT{30, 20}));
  EXPECT_EQ(NODES.Control1[s], (NODESUNIT::TPOINT{-30, 0})) << "a corner keeps its other handle";
  release(pixel(2, 2));
  EXPECT_EQ(NODES.Control2[s], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(SELTYPE, 1);
}

// A TrueType glyph of two contours in the nodes view, each starting at a node and ending with an
// off-curve point.
class QuadraticDrag : public EditPanel {
 protected:
  static void build() {
    zelktest::buildQuadratic(NODES, {{{100, 100}, {300, 100, false}, {300, 250}, {100, 250, false}},
                                     {{400, 100}, {500, 100, false}, {500, 300, false}, {400, 300}, {350, 200, false}}});
    NODES.AdvanceX = 600;
    NODESUNIT::ADDALLCONTROLS();
  }
  static zelktest::Contour shifted(zelktest::Contour c, const std::vector<size_t>& moved, int dx, int dy) {
    for (size_t i : moved) c[i] = {c[i].x + dx, c[i].y + dy, c[i].on};
    return c;
  }
  // A band of 40 pixels around each position, every band after the first with Shift; it starts
  // below and to the right, away from the curves there.
  void bandAround(const std::vector<NODESUNIT::TPOINT>& at) {
    bool more = false;
    for (const auto& p : at) {
      const QPoint centre(XMETRIC(p.x), YMETRIC(p.y));
      drag(centre + QPoint(20, 20), centre + QPoint(-20, -20), more ? Qt::ShiftModifier : Qt::NoModifier);
      more = true;
    }
  }
};

TEST_F(QuadraticDrag, FirstNodeTakesTheOffCurvePointsOnBothSidesWithinItsContour) {
  for (int c : {1, 2}) {
    SCOPED_TRACE(c);
    build();
    ZELK3::CLEARUNDO();
    const zelktest::Contour one = zelktest::storedPoints(NODES, 1), two = zelktest::storedPoints(NODES, 2);
    const QPoint at = pixel(c, 1);
    press(at);
    moveTo(at + QPoint(10, -5));
    moveTo(at + QPoint(20, -10));
    release(at + QPoint(20, -10));
    // stored order: node 1, its outgoing off-curve point, ..., the off-curve point back to node 1
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), c == 1 ? shifted(one, {0, 1, 3}, 20, 10) : one);
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), c == 2 ? shifted(two, {0, 1, 4}, 20, 10) : two);
    EXPECT_EQ(point(c, 1), point(c, NODES.ContourCount[c])) << "the closing copy comes along";
    ZELK3::RESTOREUNDO();
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), one) << "undo puts it all back";
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), two);
  }
}

// Points picked by rubber bands, then moved by a drag, the arrow keys' move or the Move dialog's.
// In the nodes view the off-curve points are not shown: those on both sides of every selected node
// come along, the first node taking the last point of its own contour, each point moved once. In
// the points view only the selected points move.
struct SelectionMoveCase {
  const char* what;
  int32_t view;
  std::vector<NODESUNIT::TPOINT> banded;  // font positions, each caught by its own band
  std::vector<size_t> one, two;           // stored points of contours 1 and 2 that move
};

class QuadraticSelectionMove : public QuadraticDrag, public ::testing::WithParamInterface<SelectionMoveCase> {};

void PrintTo(const SelectionMoveCase& t, std::ostream* os) { *os << t.what; }

enum class MoveBy { drag, arrows, dialog };

TEST_P(QuadraticSelectionMove, CarriesTheOffCurvePointsTheViewHides) {
  const SelectionMoveCase& t = GetParam();
  for (MoveBy by : {MoveBy::drag, MoveBy::arrows, MoveBy::dialog}) {
    SCOPED_TRACE(static_cast<int>(by));
    build();
    VIEWMODE = t.view;
    MAG = 0.5;  // the whole glyph on the canvas
    panel->doscrolls(false);
    ZELK3::CLEARUNDO();
    bandAround(t.banded);
    ASSERT_GT(SELPOINTS, 0);
    const zelktest::Contour one = zelktest::storedPoints(NODES, 1), two = zelktest::storedPoints(NODES, 2);
    if (by == MoveBy::drag) {
      const QPoint at(XMETRIC(t.banded[0].x), YMETRIC(t.banded[0].y));
      press(at);
      moveTo(at + QPoint(4, -2));
      moveTo(at + QPoint(10, -5));
      release(at + QPoint(10, -5));  // 20 units right and 10 up at half a pixel a unit
    } else if (by == MoveBy::arrows) {
      for (int i = 0; i < 2; ++i) ZELKMAIN::MOVESELECTED(10, 5);
    } else {
      ZELKMAIN::MOVESELECTED(20, 10);
    }
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), shifted(one, t.one, 20, 10));
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), shifted(two, t.two, 20, 10));
    for (int c : {1, 2}) EXPECT_EQ(point(c, 1), point(c, NODES.ContourCount[c])) << "contour " << c << " stays closed";
    ZELK3::RESTOREUNDO();
    EXPECT_EQ(zelktest::storedPoints(NODES, 1), one) << "undo puts it all back";
    EXPECT_EQ(zelktest::storedPoints(NODES, 2), two);
  }
}

// Contour 1: (100,100) (300,100 off) (300,250) (100,250 off); contour 2: (400,100) (500,100 off)
// (500,300 off) (400,300) (350,200 off).
INSTANTIATE_TEST_SUITE_P(
    Bands, QuadraticSelectionMove,
    ::testing::Values(
        SelectionMoveCase{"FirstNode", 1, {{100, 100}}, {0, 1, 3}, {}},
        SelectionMoveCase{"MiddleNode", 1, {{300, 250}}, {1, 2, 3}, {}},
        SelectionMoveCase{"NeighboursShareTheirOffCurvePoints", 1, {{100, 100}, {300, 250}}, {0, 1, 2, 3}, {}},
        SelectionMoveCase{"FirstNodeAfterTwoOffCurvePoints", 1, {{400, 100}}, {}, {0, 1, 4}},
        SelectionMoveCase{"NodeBetweenTwoOffCurvePoints", 1, {{400, 300}}, {}, {2, 3, 4}},
        SelectionMoveCase{"FirstNodesOfTwoContours", 1, {{400, 100}, {100, 100}}, {0, 1, 3}, {0, 1, 4}},
        SelectionMoveCase{"PointsViewNodeAlone", 2, {{100, 100}}, {0}, {}},
        SelectionMoveCase{"PointsViewOffCurvePointAlone", 2, {{300, 100}}, {1}, {}},
        SelectionMoveCase{"PointsViewNodeAndOneOffCurvePoint", 2, {{100, 100}, {100, 250}}, {0, 3}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// Nodes that meet a line on one side and a curve on the other, in the nodes view: whatever moves
// the node (a drag of the node itself, a drag of a band selection, the arrow keys, the Move dialog),
// the off-curve point of the curve beside it comes along and nothing else.
struct LineCurveCase {
  const char* what;
  int c, k;                 // the node moved (contour, node in its contour)
  std::vector<size_t> moved;  // stored points of contour c that move
};

class LineCurveMove : public QuadraticDrag {
 protected:
  // Contour 1: (100,100) straight to (300,100), curving through (400,100 off) to (400,300),
  // straight to (100,300) and back; contour 2: (600,100) curving through (700,100 off) to
  // (700,200), straight to (600,200) and back; contour 3: (600,300) straight to (700,300) and to
  // (700,400), curving through (600,400 off) back to (600,300).
  static void buildLinesAndCurves() {
    zelktest::buildQuadratic(NODES, {{{100, 100}, {300, 100}, {400, 100, false}, {400, 300}, {100, 300}},
                                     {{600, 100}, {700, 100, false}, {700, 200}, {600, 200}},
                                     {{600, 300}, {700, 300}, {700, 400}, {600, 400, false}}});
    NODES.AdvanceX = 800;
    NODESUNIT::ADDALLCONTROLS();
  }
};

class LineCurveNode : public LineCurveMove, public ::testing::WithParamInterface<LineCurveCase> {};

void PrintTo(const LineCurveCase& t, std::ostream* os) { *os << t.what; }

enum class Moved { node, band, arrows, dialog };

TEST_P(LineCurveNode, TakesTheOffCurvePointOfTheCurveBesideIt) {
  const LineCurveCase& t = GetParam();
  for (Moved by : {Moved::node, Moved::band, Moved::arrows, Moved::dialog}) {
    SCOPED_TRACE(static_cast<int>(by));
    buildLinesAndCurves();
    VIEWMODE = 1;
    MAG = 0.5;
    panel->doscrolls(false);
    ZELK3::CLEARUNDO();
    std::vector<zelktest::Contour> before;
    for (int c = 1; c <= 3; ++c) before.push_back(zelktest::storedPoints(NODES, c));
    const QPoint at = pixel(t.c, t.k);
    if (by != Moved::node) {
      bandAround({point(t.c, t.k)});
      ASSERT_GT(SELPOINTS, 0);
    }
    if (by == Moved::node || by == Moved::band) {
      press(at);
      moveTo(at + QPoint(4, -2));
      moveTo(at + QPoint(10, -5));
      release(at + QPoint(10, -5));  // 20 units right and 10 up
    } else if (by == Moved::arrows) {
      for (int i = 0; i < 2; ++i) ZELKMAIN::MOVESELECTED(10, 5);
    } else {
      ZELKMAIN::MOVESELECTED(20, 10);
    }
    for (int c = 1; c <= 3; ++c) {
      const zelktest::Contour want = c == t.c ? shifted(before[c - 1], t.moved, 20, 10) : before[c - 1];
      EXPECT_EQ(zelktest::storedPoints(NODES, c), want) << "contour " << c;
      EXPECT_EQ(point(c, 1), point(c, NODES.ContourCount[c])) << "contour " << c << " stays closed";
    }
    ZELK3::RESTOREUNDO();
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(zelktest::storedPoints(NODES, c), before[c - 1]) << "undo, contour " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, LineCurveNode,
    ::testing::Values(LineCurveCase{"LineBeforeCurveAfter", 1, 2, {1, 2}},
                      LineCurveCase{"CurveBeforeLineAfter", 1, 3, {2, 3}},
                      LineCurveCase{"LinesOnBothSides", 1, 4, {4}},
                      LineCurveCase{"FirstNodeAfterTheClosingLine", 2, 1, {0, 1}},
                      LineCurveCase{"NodeBeforeTheClosingLine", 2, 2, {1, 2}},
                      LineCurveCase{"FirstNodeAfterTheClosingCurve", 3, 1, {0, 3}},
                      LineCurveCase{"NodeBeforeTheClosingCurve", 3, 3, {2, 3}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace editortest

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;

// A composite glyph of a letter and an accent, built in a small font in memory and opened as the
// program opens it: glyph 4 (index 3) takes glyph index 1 at (0, 0) and glyph index 2 at (-13, 7).
class CompositeSelect : public EditPanel {
 protected:
  void SetUp() override {
    sessiontest::resetSession();
    EditPanel::SetUp();
    sessiontest::makeFont(4);
    zelktest::putSimple(1, {sessiontest::square(100, 0, 300)});
    zelktest::putSimple(2, {sessiontest::square(151, 401, 61)});
    zelktest::putComposite(3, {sessiontest::component(1, 0, 0), sessiontest::component(2, -13, 7)});
    GGG = 4;
    ASSERT_TRUE(GETGLYPH(4, 0));
    ASSERT_EQ(NODES.NumComponents, 2);
    // the entry as the program stores it, before any edit
    ASSERT_TRUE(SAVEGLYPH(4));
    ASSERT_TRUE(GETGLYPH(4, 0));
    stored = zelktest::entryBytes(3);
    CLEARUNDO();
    FONTEDITED = false;
  }
  void TearDown() override {
    EditPanel::TearDown();
    sessiontest::resetSession();
    UNISTORE::USSETBOUNDARY(0);
    TTHMOD::NUMGLYPHS = 0;
  }
  static TPOINT accentOffset() { return {NODES.Components[2].arg1(), NODES.Components[2].arg2()}; }
  static TPOINT letterOffset() { return {NODES.Components[1].arg1(), NODES.Components[1].arg2()}; }
  // The accent's first node, at a zoom: its pixel, and the accent selected by a click on it.
  QPoint selectAccent(double mag) {
    MAG = mag;
    panel->doscrolls(false);
    NODESUNIT::ZEROFLAGS(NODES);
    SELPOINTS = 0;
    const QPoint at = pixel(2, 1);
    press(at);
    release(at);
    EXPECT_GT(SELPOINTS, 0) << "a click on a node selects its component";
    EXPECT_EQ(NODES.ComponentFlags[2], 1);
    EXPECT_EQ(NODES.ComponentFlags[1], 0);
    return at;
  }
  std::vector<uint8_t> stored;
};

const double ZOOMS[] = {0.13, 0.3, 0.37, 0.45, 0.7, 1.0, 1.5};

TEST_F(CompositeSelect, ClickingASelectedComponentChangesNothing) {
  // The accent's node lies off its pixel's unit at most of these zooms: a second click on it, with
  // or without a move at the same pixel, moves nothing, makes no undo step, marks nothing changed,
  // and the glyph is stored again byte for byte.
  int offPixel = 0;
  for (double mag : ZOOMS) {
    for (bool moveEvent : {false, true}) {
      const QPoint at = selectAccent(mag);
      const TPOINT node = point(2, 1);
      offPixel += XEMU(at.x()) != node.x || YEMU(at.y()) != node.y;
      const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
      press(at);
      if (moveEvent) moveTo(at);
      release(at);
      EXPECT_EQ(accentOffset(), (TPOINT{-13, 7})) << mag << " " << moveEvent;
      EXPECT_EQ(NODES.Points, before->Points) << mag << " " << moveEvent;
      EXPECT_EQ(NODES.Changed, 0) << mag << " " << moveEvent;
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << mag << " " << moveEvent;
      EXPECT_FALSE(FONTHASCHANGES()) << mag << " " << moveEvent;
      ASSERT_TRUE(SAVEGLYPH(4));
      EXPECT_EQ(zelktest::entryBytes(3), stored) << mag << " " << moveEvent;
    }
  }
  EXPECT_GE(offPixel, 6) << "the zooms put the node off its pixel's unit";
}

TEST_F(CompositeSelect, DraggedComponentMovesByThePointerDistance) {
  // The component moves by the distance the pointer moved (in the units the status bar shows for
  // the press and release pixels), not to where the grabbed node would snap; it is one undo step
  // and marks the glyph changed, with or without moves between press and release.
  struct Case {
    QPoint by;
    bool moves;
  };
  const Case cases[] = {{{10, 0}, true}, {{-7, 3}, true}, {{1, 1}, true}, {{25, -14}, false}, {{0, 4}, false}};
  for (double mag : ZOOMS) {
    for (const Case& c : cases) {
      // start each drag from the glyph as stored
      ASSERT_TRUE(GETGLYPH(4, 0));
      CLEARUNDO();
      const QPoint at = selectAccent(mag);
      const QPoint to = at + c.by;
      const TPOINT want{-13 + XEMU(to.x()) - XEMU(at.x()), 7 + YEMU(to.y()) - YEMU(at.y())};
      press(at);
      if (c.moves) {
        moveTo(at + c.by / 2);
        moveTo(to);
        EXPECT_EQ(point(2, 1), (TPOINT{151 + want.x, 401 + want.y})) << "the live outline follows the pointer too";
      }
      release(to);
      const std::string what = std::to_string(mag) + " " + std::to_string(c.by.x()) + "," + std::to_string(c.by.y());
      EXPECT_EQ(accentOffset(), want) << what;
      EXPECT_EQ(letterOffset(), (TPOINT{0, 0})) << what;
      EXPECT_EQ(point(2, 1), (TPOINT{151 + want.x, 401 + want.y})) << what;
      EXPECT_EQ(NODES.Changed, 1) << what;
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1) << what;
      RESTOREUNDO();
      EXPECT_EQ(accentOffset(), (TPOINT{-13, 7})) << what << ": undo puts it back";
    }
  }
}

TEST_F(CompositeSelect, AComponentPlacedByPointsKeepsItsPointNumbers) {
  // Its arguments are point numbers, not an offset: a drag leaves them (and the component) alone.
  const auto matched = zelktest::component(2, 2, 0, NODESUNIT::ARG_1_AND_2_ARE_WORDS);
  zelktest::putComposite(3, {sessiontest::component(1, 0, 0), matched});
  ASSERT_TRUE(GETGLYPH(4, 0));
  const QPoint at = selectAccent(0.5);
  const TPOINT node = point(2, 1);
  press(at);
  moveTo(at + QPoint(10, 0));
  moveTo(at + QPoint(20, 5));
  release(at + QPoint(20, 5));
  EXPECT_EQ(NODES.Components[2], matched);
  EXPECT_EQ(point(2, 1), node);
}

TEST_F(CompositeSelect, DragBackToThePressPixelChangesNothing) {
  for (double mag : ZOOMS) {
    const QPoint at = selectAccent(mag);
    const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
    press(at);
    moveTo(at + QPoint(20, -9));
    moveTo(at);
    release(at);
    EXPECT_TRUE(NODES == *before) << mag;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << mag;
  }
}

}  // namespace
}  // namespace editortest
