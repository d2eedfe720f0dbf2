// The point commands with their dialogs: "Move points" for a selection and for one point, the
// node and point properties dialogs (their refusal of bad numbers leaves the outline as it was),
// and deleting the selection.
#include "editor_fixture.h"

#include <QCheckBox>
#include <QRadioButton>

#include "dialog_script.h"
#include "editor/editor_pointcmds.h"
#include "model/test_nodes_support.h"
#include "model/windows2.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;

// Runs the move, properties and delete commands on a small two-contour outline and checks the
// points, dialog texts, message boxes and undo count they leave. Each test sets the current point
// or the selection straight in the globals, queues a script with whenModal, then calls the
// command. The script must be queued first, because the command does not return until its dialog
// has closed. Outline copies taken before the call show what a refused or cancelled command left
// alone. The editing level is a global as well, so the tests that change it set it back to 0.
class PointCommands : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    addContour({{100, 200}, {300, 200}, {300, 400}, {100, 400}}, true);  // contour 1, closed
    addContour({{-200, -100}, {-100, -50}, {0, -150}});                   // contour 2, open
    // INFOOUT is a global that outlives a test, and its CHANGED flag is checked after refused
    // input, so each test starts from a blank one.
    DIABASE::INFOOUT = {};
  }
  // Makes a point current without a mouse press. The point flags and SELPOINTS stay as they are,
  // so a test can have both a multiple selection and a current point.
  static void pick(int c, int k) {
    SELCONTOUR = c;
    SELPOINT = k;
    SELNODE = true;
  }
  // Adds the selected bit with OR, so the other flags of a point survive. SELPOINTS is overwritten
  // rather than added to: the count is right only if nothing was selected before and no point is
  // listed twice.
  static void selectPoints(std::initializer_list<std::pair<int, int>> pts) {
    for (auto [c, k] : pts) NODES.PointFlags[NODESUNIT::NODEREF(c, k)] |= NODESUNIT::PF_SELECTED;
    SELPOINTS = static_cast<int32_t>(pts.size());
  }
  // Copies the points by value, so later edits do not reach the copy. Points are numbered from 1,
  // hence the start at begin() + 1.
  static std::vector<TPOINT> outline() {
    return std::vector<TPOINT>(NODES.Points.begin() + 1, NODES.Points.begin() + 1 + NODES.NumPoints);
  }
};

// ---- Move points ------------------------------------------------------------------------------------

TEST_F(PointCommands, MoveDialogMovesAMultipleSelectionByTheRelativeDistance) {
  // One point from each contour, so the move has to cross contours; point (1, 3) stays unselected
  // as the control.
  selectPoints({{1, 2}, {2, 3}});
  const TPOINT a = point(1, 2), b = point(2, 3), c = point(1, 3);
  whenModal([](QDialog* d) {
    // Several points share no single absolute position, so the absolute field is empty and
    // disabled and the focus goes to the relative one.
    EXPECT_FALSE(child<QLineEdit>(d, "d_x1")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(d, "d_x1")->text().isEmpty());
    EXPECT_EQ(d->focusWidget(), child<QLineEdit>(d, "d_x2"));
    typeInto(d, "d_x2", "30");
    clickButton(d, "IDOk");
  });
  PANELMAIN::MOVEPOINTS();
  EXPECT_EQ(point(1, 2), (TPOINT{a.x + 30, a.y}));
  EXPECT_EQ(point(2, 3), (TPOINT{b.x + 30, b.y}));
  EXPECT_EQ(point(1, 3), c);
  // Both points moved in a single step, so one undo is enough to bring them back.
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(point(1, 2), a);
}

TEST_F(PointCommands, MoveDialogAbsoluteAndRelativeFieldsFollowEachOther) {
  pick(1, 2);  // (300, 200)
  whenModal([](QDialog* d) {
    EXPECT_EQ(child<QLineEdit>(d, "d_x1")->text(), "300");
    // The fields are tied by the start position (300, 200): an absolute x of 350 gives a relative
    // 350 - 300 = 50, and a relative y of -25 gives an absolute 200 - 25 = 175.
    typeInto(d, "d_x1", "350");
    EXPECT_EQ(child<QLineEdit>(d, "d_x2")->text(), "50");
    typeInto(d, "d_y2", "-25");
    EXPECT_EQ(child<QLineEdit>(d, "d_y1")->text(), "175");
    clickButton(d, "IDOk");
  });
  PANELMAIN::MOVEPOINTS();
  EXPECT_EQ(point(1, 2), (TPOINT{350, 175}));
}

TEST_F(PointCommands, MoveDialogRefusesBadFieldsAndCancelLeavesTheOutline) {
  pick(1, 1);
  const auto before = outline();
  // Text that is no number, a value above the 16-bit range, and -32767, which fits 16 bits but is
  // refused all the same. The last would put the point at 100 - 32767 = -32667, so it is the
  // distance itself that is refused.
  for (const char* bad : {"abc", "40000", "-32767"}) {
    // A new recorder for each value, so the count of one message belongs to this value alone.
    zelktest::ScriptedMessageBox box;
    whenModal([bad](QDialog* d) {
      typeInto(d, "d_x2", bad);
      clickButton(d, "IDOk");
      EXPECT_TRUE(d->isVisible()) << bad;
      // A refused OK keeps the dialog open, so the script has to close it or MOVEPOINTS would not
      // return.
      clickButton(d, "IDCancel");
    });
    PANELMAIN::MOVEPOINTS();
    ASSERT_EQ(box.calls().size(), 1u) << bad;
    EXPECT_EQ(box.calls()[0].text, "Number out of range");
    EXPECT_EQ(outline(), before) << bad;
  }
  // an absolute entry too far from the start shows a relative value that OK refuses
  zelktest::ScriptedMessageBox box;
  whenModal([](QDialog* d) {
    typeInto(d, "d_x1", "32767");
    // The start x is -200, so the distance is 32767 + 200 = 32967: the absolute entry fits 16
    // bits, the distance does not.
    EXPECT_EQ(child<QLineEdit>(d, "d_x2")->text(), "32967");
    clickButton(d, "IDOk");
    EXPECT_TRUE(d->isVisible());
    clickButton(d, "IDCancel");
  });
  // Picking after whenModal is in time, since the script runs only once MOVEPOINTS has opened the
  // dialog.
  pick(2, 1);  // (-200, -100)
  PANELMAIN::MOVEPOINTS();
  EXPECT_EQ(outline(), before);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

TEST_F(PointCommands, MovingPointOneOfAClosedContourTakesItsClosingCopy) {
  pick(1, 1);
  whenModal([](QDialog* d) {
    typeInto(d, "d_x1", "110");
    typeInto(d, "d_y1", "210");
    clickButton(d, "IDOk");
  });
  PANELMAIN::MOVEPOINTS();
  EXPECT_EQ(point(1, 1), (TPOINT{110, 210}));
  // Point 5 is the stored copy of point 1 that closes the contour. Left at (100, 200), it would
  // part the two ends.
  EXPECT_EQ(point(1, 5), (TPOINT{110, 210}));
}

// A glyph with masters keeps its structure under a move: the dialog opens at every editing level
// and moves the outline being edited (the default outline or a master) with one undo step.
TEST_F(PointCommands, MoveDialogActsAtEveryEditingLevel) {
  const struct {
    uint16_t level;
    uint16_t master;  // 0: the default outline
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 3}};
  const auto before = outline();
  for (const auto& c : cases) {
    ZELK3H::EDITLEVEL = c.level;
    ZELK3H::VARSEL = c.master;
    pick(1, 3);  // (300, 400)
    // Tells a dialog that did not open from one that opened and moved the point wrongly.
    bool opened = false;
    whenModal([&opened](QDialog* d) {
      opened = true;
      EXPECT_EQ(child<QLineEdit>(d, "d_x1")->text(), "300");
      typeInto(d, "d_x2", "30");
      typeInto(d, "d_y2", "-20");
      clickButton(d, "IDOk");
    });
    PANELMAIN::MOVEPOINTS();
    EXPECT_TRUE(opened) << "level " << c.level << ", master " << c.master;
    EXPECT_EQ(point(1, 3), (TPOINT{330, 380})) << "level " << c.level << ", master " << c.master;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1) << "level " << c.level << ", master " << c.master;
    // The undo gives the next case the same starting outline, and clearing the list afterwards
    // lets it expect exactly one step again.
    ZELK3::RESTOREUNDO();
    EXPECT_EQ(outline(), before) << "level " << c.level << ", master " << c.master;
    ZELK3::CLEARUNDO();
  }
  ZELK3H::EDITLEVEL = 0;
  ZELK3H::VARSEL = 0;
}

// ---- Node properties --------------------------------------------------------------------------------

TEST_F(PointCommands, NodeDialogMovesTheNodeWithOneUndoStep) {
  pick(1, 1);
  whenModal([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Node properties");
    EXPECT_EQ(child<QLineEdit>(d, "d_x1")->text(), "100");
    typeInto(d, "d_x1", "120");
    typeInto(d, "d_y1", "-40");
    clickButton(d, "IDOk");
  });
  PANELMAIN::NODE_PROPERTIES();
  EXPECT_EQ(point(1, 1), (TPOINT{120, -40}));
  EXPECT_EQ(point(1, 5), (TPOINT{120, -40})) << "the closing copy follows";
  EXPECT_FALSE(ISNODEPROP);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

// A node of a quadratic outline given a new position with its handles as they were: its two
// quadratic controls move by exactly the same distance (they are what the glyph holds).
TEST_F(PointCommands, NodeDialogCarriesTheQuadraticControlsOfAMovedNode) {
  // Replaces the outline from SetUp, so the quadratic contour added next is contour 1.
  NODES = *NODESUNIT::newNodes();
  using nodestest::QPt;
  nodestest::addQuad(NODES,
                     {{627, 991, true, true, 479, 991}, {0, 0, false, true, 307, 760}, {307, 559, true, true, 307, 358},
                      {0, 0, false, true, 478, 127}, {627, 127, true, true, 774, 127}, {0, 0, false, true, 946, 359}},
                     true);
  for (int k : {2, 3}) {  // an implied node, a real one
    SCOPED_TRACE(k);
    // Taken anew for each node: the control between nodes 2 and 3 belongs to both, so the first
    // pass has already moved it by 7 when the second begins.
    const auto before = std::make_unique<NODESUNIT::TNODES>(NODES);
    const int s = NODESUNIT::NODEREF(1, k);
    const TPOINT p = point(1, k);
    pick(1, k);
    whenModal([p](QDialog* d) {
      typeInto(d, "d_x1", QString::number(p.x + 7));
      clickButton(d, "IDOk");
    });
    PANELMAIN::NODE_PROPERTIES();
    EXPECT_EQ(point(1, k), (TPOINT{p.x + 7, p.y}));
    // Slot s - 1 holds the control before the node and slot s the one after it. Only x was typed,
    // so both move by (7, 0).
    EXPECT_EQ(NODES.QControl[s - 1], (TPOINT{before->QControl[s - 1].x + 7, before->QControl[s - 1].y}));
    EXPECT_EQ(NODES.QControl[s], (TPOINT{before->QControl[s].x + 7, before->QControl[s].y}));
  }
}

TEST_F(PointCommands, NodeDialogRefusesBadNumbersAndTheCloseBoxAppliesNothing) {
  pick(1, 2);
  const auto before = outline();
  // One above the 16-bit maximum, a value near the minimum, exponent notation and an empty field;
  // each must be refused.
  const struct {
    const char* field;
    const char* text;
  } bad[] = {{"d_x1", "32768"}, {"d_y1", "-32767"}, {"d_y1", "1e3"}, {"d_x1", ""}};
  for (const auto& b : bad) {
    zelktest::ScriptedMessageBox box;
    whenModal([b](QDialog* d) {
      typeInto(d, b.field, b.text);
      clickButton(d, "IDOk");
      EXPECT_TRUE(d->isVisible()) << b.text;
      d->reject();  // the window's close box
    });
    PANELMAIN::NODE_PROPERTIES();
    ASSERT_EQ(box.calls().size(), 1u) << b.text;
    EXPECT_EQ(box.calls()[0].text, "Number out of range");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
    EXPECT_FALSE(DIABASE::INFOOUT.CHANGED);
    EXPECT_EQ(outline(), before) << b.text;
  }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

TEST_F(PointCommands, TickingAControlProposesHalfTheWayToTheNeighbour) {
  pick(1, 2);  // (300, 200), no controls; previous point (100, 200), next (300, 400)
  whenModal([](QDialog* d) {
    auto* b1 = child<QCheckBox>(d, "D_b1");
    EXPECT_FALSE(b1->isChecked());
    EXPECT_FALSE(child<QLineEdit>(d, "d_x2")->isEnabled());
    b1->click();
    // The proposal is an offset from the node, half the distance to the neighbour: towards (100,
    // 200) it is ((100 - 300) / 2, 0) = (-100, 0), and towards (300, 400) it is (0, (400 - 200) /
    // 2) = (0, 100).
    EXPECT_EQ(child<QLineEdit>(d, "d_x2")->text(), "-100");
    EXPECT_EQ(child<QLineEdit>(d, "d_y2")->text(), "0");
    EXPECT_TRUE(child<QLineEdit>(d, "d_x2")->isEnabled());
    child<QCheckBox>(d, "D_b2")->click();
    EXPECT_EQ(child<QLineEdit>(d, "d_y3")->text(), "100");
    // Restore drops both ticks. Only the first is set again, so Control2 must end as (0, 0).
    clickButton(d, "d_restore");
    EXPECT_FALSE(b1->isChecked());
    EXPECT_EQ(child<QLineEdit>(d, "d_x2")->text(), "0");
    b1->click();
    clickButton(d, "IDOk");
  });
  PANELMAIN::NODE_PROPERTIES();
  const int s = NODESUNIT::NODEREF(1, 2);
  EXPECT_EQ(NODES.Control1[s], (TPOINT{-100, 0}));
  EXPECT_EQ(NODES.Control2[s], (TPOINT{0, 0}));
  // The curve flag is looked up on the previous point's slot, because the new control bends the
  // segment that runs from that point into point 2.
  EXPECT_TRUE(NODES.PointFlags[s - 1] & NODESUNIT::PF_CURVE);
}

// ---- Point properties -------------------------------------------------------------------------------

TEST_F(PointCommands, PointDialogKeepsPointOneOnTheCurveAndRefusesBadNumbers) {
  // The view decides which dialog NODE_PROPERTIES opens: here it is the point dialog, not the node
  // one.
  VIEWMODE = 2;
  pick(1, 1);
  zelktest::ScriptedMessageBox box;
  whenModal([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Point properties");
    EXPECT_TRUE(child<QRadioButton>(d, "D_b1")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "D_b2")->isEnabled());
    typeInto(d, "d_x1", "x1");
    clickButton(d, "IDOk");
    EXPECT_TRUE(d->isVisible());
    // The refused entry is corrected in the same dialog. One recorded message in all means that
    // the second OK was accepted without complaint.
    typeInto(d, "d_x1", "150");
    clickButton(d, "IDOk");
  });
  PANELMAIN::NODE_PROPERTIES();
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(point(1, 1), (TPOINT{150, 200}));
  EXPECT_EQ(point(1, 5), (TPOINT{150, 200}));
}

// ---- Delete -----------------------------------------------------------------------------------------

TEST_F(PointCommands, DeletingASelectionAsksFirst) {
  // Neither is point 1 or its closing copy, so the point count must drop by exactly two.
  selectPoints({{1, 2}, {1, 3}});
  const int before = NODES.NumPoints;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDCANCEL);
  PANELMAIN::DELETESELECTED();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Delete all selected points?");
  EXPECT_EQ(box.calls()[0].caption, "Delete");
  EXPECT_EQ(box.calls()[0].flags, 33u);
  EXPECT_EQ(NODES.NumPoints, before);
  box.answer(WINDOWS2::IDOK);
  PANELMAIN::DELETESELECTED();
  EXPECT_EQ(NODES.NumPoints, before - 2);
  EXPECT_EQ(SELPOINTS, 0);
  // Two points deleted make one step, and the cancelled attempt before made none.
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(PointCommands, DeletingTheSinglePointRemovesIt) {
  pick(2, 2);
  PANELMAIN::DELETESELECTED();
  EXPECT_EQ(NODES.ContourCount[2], 2);
  // The old third point moves down into the place of the deleted second one.
  EXPECT_EQ(point(2, 2), (TPOINT{0, -150}));
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(PointCommands, GlyphsWithMastersRefuseDeletionsThatBreakTheirStructure) {
  const auto before = outline();
  struct Case {
    uint16_t level;
    int32_t view;
    bool multiple;
    int c, k;
  } cases[] = {
      {2, 2, false, 2, 2},  // fully restricted
      {1, 2, true, 2, 2},   // a multiple selection
      {1, 1, false, 2, 2},  // the nodes view
      {1, 2, false, 1, 1},  // point 1, on the curve
  };
  // Declared outside the loop so that it covers all the cases: a refusal is silent and comes
  // before the question about deleting.
  zelktest::ScriptedMessageBox box;
  for (const Case& c : cases) {
    ZELK3H::EDITLEVEL = c.level;
    VIEWMODE = c.view;
    // Flags and count are cleared together before each case; otherwise the multiple selection of
    // the second case would carry over into the later ones.
    NODESUNIT::ZEROFLAGS(NODES);
    SELPOINTS = 0;
    if (c.multiple) selectPoints({{1, 2}});
    pick(c.c, c.k);
    PANELMAIN::DELETESELECTED();
    EXPECT_EQ(outline(), before) << c.level << " " << c.view;
  }
  ZELK3H::EDITLEVEL = 0;
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

}  // namespace
}  // namespace editortest
