// The right button on the canvas: the point pop-up menu and its items, guides added and removed
// from it (and snapped to), panning, Ctrl with the left button, and the transform tools' dialogs.
#include "editor_fixture.h"

#include <QAction>
#include <QMenu>

#include "dialog_script.h"
#include "editor/editor_rightbutton.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;

// Sends right-button and Ctrl-left presses to the canvas and checks the menu, guides, panning and
// transform dialogs they lead to. A hook stands in for the real pop-up: it records the items and
// triggers the one named in choice, so a test sets choice, and any whenModal script, before it
// clicks. A menu leaves E2TRACK set, which holds off panning until the left button is released.
// The tool, the guides and the hook are globals, and TearDown puts them back.
class RightButton : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    addContour({{100, 200}, {300, 200}, {300, 400}, {100, 400}}, true);  // contour 1, closed
    addContour({{-200, -100}, {-100, -50}, {0, -150}});                   // contour 2, open
    // A hold left over from an earlier test would keep a right press on empty space from panning.
    E2TRACK = false;
    BLOCK = false;
    // the pop-up records what it shows and runs the scripted choice
    PANELMAIN::POPUP = [this](QMenu* m, const QPoint&) -> QAction* {
      shown = m;
      // Recorded before an item is triggered, so the texts show the menu as it opened. An item
      // counts as usable only if it is both visible and enabled.
      for (QAction* a : m->actions()) captions[a->objectName()] = {a->text(), a->isVisible() && a->isEnabled()};
      for (QAction* a : m->actions())
        if (!choice.isEmpty() && a->objectName() == choice) {
          // trigger() runs the item's handler before it returns, so a dialog the item opens is
          // already closed when the click call comes back.
          a->trigger();
          return a;
        }
      // No choice, or a name not in the menu, acts like a menu dismissed without picking.
      return nullptr;
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be replaced before the fixture is destroyed.
    PANELMAIN::POPUP = PANELMAIN::EXECPOPUP;
    ZELK3H::GUIDELINES = {};
    EDITMODE = 1;
    EditPanel::TearDown();
  }
  // The release matters as much as the press: on empty space a press starts panning and the
  // release ends it.
  void rightClick(QPoint at, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(canvas(), Qt::RightButton, m, at);
    QTest::mouseRelease(canvas(), Qt::RightButton, m, at);
  }
  std::vector<TPOINT> outline() const {
    return std::vector<TPOINT>(NODES.Points.begin() + 1, NODES.Points.begin() + 1 + NODES.NumPoints);
  }

  QMenu* shown = nullptr;
  QString choice;
  std::map<QString, std::pair<QString, bool>> captions;  // text, usable
};

TEST_F(RightButton, APointOpensThePointMenuAboutThatPoint) {
  rightClick(pixel(1, 3));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "hPointPopupMenu");
  EXPECT_EQ(SELCONTOUR, 1);
  EXPECT_EQ(SELPOINT, 3);
  // The press position is kept in font units: point (1, 3) lies at (300, 400).
  EXPECT_EQ(XDOWN, 300);
  EXPECT_EQ(YDOWN, 400);
  EXPECT_TRUE(E2TRACK);
  EXPECT_FALSE(EMOVE);
  EXPECT_TRUE(captions["hmProperties_CON3499"].second);
  EXPECT_FALSE(captions["hmHguide_CON3507"].second) << "guide items hidden while guides are not shown";
  // no panning until the next left release
  shown = nullptr;
  rightClick(QPoint(20, 20));
  EXPECT_EQ(shown, nullptr);
  EXPECT_FALSE(EMOVE);
}

TEST_F(RightButton, PropertiesFromThePopupMovesThePoint) {
  // The item opens the properties dialog from inside the hook, so both the choice and the script
  // must be ready before the click.
  choice = "hmProperties_CON3499";
  whenModal([](QDialog* d) {
    typeInto(d, "d_x1", "333");
    typeInto(d, "d_y1", "444");
    clickButton(d, "IDOk");
  });
  rightClick(pixel(1, 3));
  EXPECT_EQ(point(1, 3), (TPOINT{333, 444}));
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

TEST_F(RightButton, ASelectedPointKeepsTheMultipleSelectionAnUnselectedOneClearsIt) {
  for (int k : {2, 3}) NODES.PointFlags[NODESUNIT::NODEREF(1, k)] |= NODESUNIT::PF_SELECTED;
  SELPOINTS = 2;
  rightClick(pixel(1, 2));
  EXPECT_EQ(SELPOINTS, 2);
  // With a multiple selection the clicked point goes into RSELCONTOUR and RSELPOINT, and there is
  // no current point.
  EXPECT_EQ(RSELCONTOUR, 1);
  EXPECT_EQ(RSELPOINT, 2);
  EXPECT_EQ(SELPOINT, 0);
  EXPECT_TRUE(captions["hm_Valign_CON3508"].second) << "align needs a selection of a cubic outline";
  // Align horizontally: every selected point takes the clicked point's y
  choice = "hm_Valign_CON3508";
  // Moved off its place so the result is plain: aligned to point 2 it goes from y = 420 to 200 and
  // keeps x = 300. The hold from the first menu does not keep a click on a point from opening
  // another.
  NODES.Points[NODESUNIT::NODEREF(1, 3)].y = 420;
  rightClick(pixel(1, 2));
  EXPECT_EQ(point(1, 3), (TPOINT{300, 200}));
  // Otherwise the next menu would run the align item again.
  choice.clear();
  rightClick(pixel(2, 1));
  EXPECT_EQ(SELPOINTS, 0);
  EXPECT_EQ(SELCONTOUR, 2);
  EXPECT_EQ(SELPOINT, 1);
}

TEST_F(RightButton, GuidesAreAddedAndRemovedFromThePopupAndSnappedTo) {
  ZELK3H::GUIDELINES.SHOWN = 1;
  rightClick(pixel(1, 3));  // y = 400
  EXPECT_EQ(captions["hmHguide_CON3507"], (std::pair<QString, bool>{"Add horizontal guide", true}));
  EXPECT_EQ(captions["hmVguide_CON3508"], (std::pair<QString, bool>{"Add vertical guide", true}));
  choice = "hmHguide_CON3507";
  rightClick(pixel(1, 3));
  ASSERT_EQ(ZELK3H::GUIDELINES.NUMY, 1);
  // Guides are numbered from 1, and the new one takes the y of the clicked point.
  EXPECT_EQ(ZELK3H::GUIDELINES.Y[1], 400);
  choice.clear();
  rightClick(pixel(1, 3));
  // One item serves both ways: where a guide already lies at the point's height it offers to
  // remove it.
  EXPECT_EQ(captions["hmHguide_CON3507"].first, "Remove horizontal guide");
  // a dragged point lands on the guide when it comes within reach
  ZELK3H::GUIDELINES.SNAPGUIDES = 1;
  release(QPoint(5, 5));  // the left release that ends the menu's hold
  // Dropped at y = 397, three units short of the guide at 400, the point must take the guide's y
  // and not the pointer's.
  drag(pixel(2, 2), QPoint(pixel(2, 2).x(), YMETRIC(397)));
  EXPECT_EQ(point(2, 2).y, 400);
  // and the guide goes again
  choice = "hmHguide_CON3507";
  rightClick(pixel(1, 3));
  EXPECT_EQ(ZELK3H::GUIDELINES.NUMY, 0);
}

TEST_F(RightButton, EmptySpacePansAndCtrlClickActsAsTheRightButton) {
  const int32_t ox = ORIGX, oy = ORIGY;
  QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(400, 300));
  EXPECT_TRUE(EMOVE);
  // Built by hand because QTest::mouseMove cannot say that a button is held. The move carries the
  // right button in its buttons state and none as its cause.
  QMouseEvent move(QEvent::MouseMove, QPointF(420, 290), canvas()->mapToGlobal(QPointF(420, 290)), Qt::NoButton,
                   Qt::RightButton, {});
  QApplication::sendEvent(canvas(), &move);
  QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(420, 290));
  EXPECT_FALSE(EMOVE);
  EXPECT_EQ(ORIGX, ox + 20);
  // The pointer went 10 pixels up, from 300 to 290, and ORIGY grows by 10: screen y runs down, the
  // origin's y runs up.
  EXPECT_EQ(ORIGY, oy + 10);
  EXPECT_EQ(shown, nullptr);
  // There is no release here: the menu must open on the press itself.
  QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, pixel(2, 3));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "hPointPopupMenu");
  EXPECT_EQ(SELCONTOUR, 2);
  EXPECT_EQ(SELPOINT, 3);
}

TEST_F(RightButton, RotateToolTurnsTheOutlineAboutThePressThroughItsDialog) {
  EDITMODE = 12;
  const QPoint at(300, 300);
  // The dialog works in font units, so the pressed pixel is converted to give the centre it should
  // show.
  const TPOINT c{XEMU(at.x()), YEMU(at.y())};
  const auto before = outline();
  whenModal([c](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Rotate");
    EXPECT_EQ(child<QLineEdit>(d, "d_x1")->text(), QString::number(c.x));
    EXPECT_TRUE(DIABASE::MANTRAN) << "the canvas shows the centre";
    typeInto(d, "d_x2", "180");
    clickButton(d, "IDOk");
  });
  rightClick(at);
  const auto after = outline();
  for (size_t i = 0; i < before.size(); ++i) {
    // Half a turn sends x to 2 * c.x - x: about a centre at 150, 100 goes to 200. The direction of
    // the turn makes no difference, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(after[i].x, 2 * c.x - before[i].x, 1) << i;
    EXPECT_NEAR(after[i].y, 2 * c.y - before[i].y, 1) << i;
  }
  EXPECT_EQ(EDITMODE, 1) << "back to the Select tool";
  EXPECT_FALSE(DIABASE::MANTRAN);
  EXPECT_EQ(SELPOINTS, 0);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(outline(), before);
}

TEST_F(RightButton, CancelledTransformDialogsLeaveTheOutline) {
  const struct {
    int32_t tool;
    const char* title;
  } tools[] = {{12, "Rotate"}, {13, "Stretch"}, {14, "Skew"}, {18, "Stroke"}};
  for (const auto& t : tools) {
    EDITMODE = t.tool;
    ZELK3::CLEARUNDO();
    const auto before = outline();
    // Stays empty if no dialog opens, so the title check after the click fails in that case too.
    QString title;
    whenModal([&title](QDialog* d) {
      title = d->windowTitle();
      clickButton(d, "IDCancel");
    });
    rightClick(QPoint(200, 200));
    EXPECT_EQ(title, t.title);
    EXPECT_EQ(outline(), before) << t.title;
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0) << "a cancelled dialog takes no undo step";
    // The tool falls back to Select even after a cancel, which is why each pass sets EDITMODE
    // again.
    EXPECT_EQ(EDITMODE, 1);
  }
}

TEST_F(RightButton, StrokeToolStrokesTheOutlineWithTheTypedWidth) {
  EDITMODE = 18;
  const auto before = outline();
  whenModal([](QDialog* d) {
    EXPECT_FALSE(child<QLineEdit>(d, "d_y2")->isVisible()) << "a cubic outline takes one width";
    typeInto(d, "d_x2", "20");
    clickButton(d, "IDOk");
  });
  rightClick(QPoint(200, 200));
  // The single typed width fills both values.
  EXPECT_EQ(DIABASE::TRANINFO.V1, 20);
  EXPECT_EQ(DIABASE::TRANINFO.V2, 20);
  EXPECT_NE(outline(), before) << "the stroked outline";
  EXPECT_EQ(EDITMODE, 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(outline(), before);
}

}  // namespace
}  // namespace editortest
