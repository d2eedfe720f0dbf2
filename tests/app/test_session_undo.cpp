// Undo and redo rings of the current glyph.
#include "app/test_session_support.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

// Marks the outline with a value so that snapshots can be told apart.
void mark(int32_t v) { NODES.Points[1].x = v; }
int32_t marked() { return NODES.Points[1].x; }

// One edit: the snapshot, then the change.
void edit(int32_t v) {
  ZELK3::SAVEUNDO();
  mark(v);
}

using SessionUndo = SessionTest;

TEST_F(SessionUndo, TenEditsGiveNineUndoSteps) {
  mark(0);
  for (int i = 1; i <= 10; ++i) edit(i);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 9);
  EXPECT_TRUE(ZELK3::ITEMENABLED(1199));
  for (int step = 1; step <= 9; ++step) {
    ZELK3::RESTOREUNDO();
    EXPECT_EQ(marked(), 10 - step) << "step " << step;
  }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_FALSE(ZELK3::ITEMENABLED(1199));
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 9);
  // everything undone can be redone, in order
  for (int step = 1; step <= 9; ++step) {
    ZELK3::RESTOREREDO();
    EXPECT_EQ(marked(), step + 1) << "redo " << step;
  }
}

TEST_F(SessionUndo, RingWrapsAroundAfterTwelvePushes) {
  for (int i = 1; i <= 12; ++i) {
    mark(i);
    UNDOUNIT::STOREUNDO(NODES, 0, static_cast<uint16_t>(i));
  }
  EXPECT_EQ(UNDOUNIT::UNDOINDEX(), 2);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 9);
  // slots 2, 1, 10, 9, ..., 4 hold pushes 12, 11, 10, ..., 4
  for (int expected = 12; expected >= 4; --expected) {
    uint16_t con = 0, poi = 0;
    UNDOUNIT::RETRIEVEUNDO(NODES, con, poi);
    EXPECT_EQ(marked(), expected);
    EXPECT_EQ(poi, expected);
  }
  mark(-1);
  uint16_t con = 0, poi = 0;
  UNDOUNIT::RETRIEVEUNDO(NODES, con, poi);  // empty: nothing happens
  EXPECT_EQ(marked(), -1);
  EXPECT_EQ(UNDOUNIT::INCREASE(10), 1);
  EXPECT_EQ(UNDOUNIT::DECREASE(1), 10);
}

TEST_F(SessionUndo, ClickWithoutDragLeavesNoStepAndADragCommitsOnce) {
  edit(1);
  ZELK3::SAVEUNDOTEMP();  // mouse-down
  UNDOUNIT::EMPTYUNDOTEMP();  // mouse-up without a move
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::SAVEUNDOTEMP();
  mark(2);
  ZELK3::SAVEUNDOTEMPOK();  // first real move
  mark(3);
  ZELK3::SAVEUNDOTEMPOK();  // later moves push nothing
  UNDOUNIT::EMPTYUNDOTEMP();
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 2);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(marked(), 1);  // the outline of the mouse-down
}

TEST_F(SessionUndo, ANewEditEmptiesRedoButRedoingDoesNot) {
  edit(1);
  edit(2);
  ZELK3::RESTOREUNDO();
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 2);
  ZELK3::RESTOREREDO();
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 1);
  edit(5);
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 0);
  EXPECT_FALSE(ZELK3::ITEMENABLED(1200));
}

TEST_F(SessionUndo, RestoreWithEmptyRingPutsBackTheMouseDownOutline) {
  mark(4);
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  ZELK3::SAVEUNDOTEMP();
  UNDOUNIT::EMPTYUNDOTEMP();
  mark(9);
  ZELK3::SELPOINT = 3;
  ZELK3::RESTOREUNDO();  // a drag cancelled before its first real move
  EXPECT_EQ(marked(), 4);
  EXPECT_EQ(ZELK3::SELPOINT, 2);
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 1);
  ZELK3::RESTOREREDO();
  EXPECT_EQ(marked(), 9);
  EXPECT_EQ(ZELK3::SELPOINT, 3);
}

TEST_F(SessionUndo, RestoreClearsTheSingleSelectionWhilePointsAreFlagged) {
  NODES.NumContours = 1;
  NODES.ContourStart[1] = 1;
  NODES.ContourCount[1] = 2;
  NODES.NumPoints = 2;
  NODES.PointFlags[2] = NODESUNIT::PF_ONCURVE | NODESUNIT::PF_SELECTED;
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 1;
  edit(3);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(ZELK3::SELPOINTS, 1);
  EXPECT_EQ(ZELK3::SELCONTOUR, 0);
  EXPECT_EQ(ZELK3::SELPOINT, 0);
}

}  // namespace
