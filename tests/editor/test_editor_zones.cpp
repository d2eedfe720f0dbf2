// Alignment zones on the canvas: which zone a row of the zone strip hits and how the zone menu is
// enabled, the overlap rule, and the zone menu's commands with their dialog and questions.
#include "editor_fixture.h"

#include <QMenu>

#include "app/tthdia.h"
#include "app/zelk3_command.h"
#include "dialog_script.h"
#include "editor/editor_rightbutton.h"
#include "editor/editor_zones.h"
#include "model/windows2.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using PANELMAIN::ZONEMENU;

// Tests of the canvas's alignment zones, run against global state: the zone store CCDSTORE, the
// picked zone BLUEINDEX and the menu flags ZONEMENU. A test fills the store with setZones, calls a
// PANELMAIN function or sends a mouse press, then reads the result back through zones().
// GETALIGNINDEX sets BLUEINDEX and the flags from a canvas row, and the edit and delete commands
// act on the zone BLUEINDEX names, so some tests set it by hand. Commands that open a dialog go
// through withDialog, which fills it in and closes it.
class Zones : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    ZELK3H::CCDSTORE = {};
    HINTON = true;
  }
  void TearDown() override {
    // The last test puts a lambda here that refers to its own local variables, so the real
    // function must be back before another test runs.
    PANELMAIN::POPUP = PANELMAIN::EXECPOPUP;
    HINTON = false;
    EditPanel::TearDown();
  }
  // Zones are stored as given, neither sorted nor checked, so a test can set up a zone without
  // height such as 300..300.
  static void setZones(std::initializer_list<std::pair<int, int>> z) {
    auto& c = ZELK3H::CCDSTORE;
    c.NUMZONES = 0;
    for (auto [top, bottom] : z) {
      // The count goes up before it is used as the index: zones are numbered from 1, and BLUEINDEX
      // 0 can mean that no zone was hit.
      ++c.NUMZONES;
      c.ZONETOP[c.NUMZONES] = int16_t(top);
      c.ZONEBOTTOM[c.NUMZONES] = int16_t(bottom);
    }
  }
  static std::vector<std::pair<int, int>> zones() {
    std::vector<std::pair<int, int>> v;
    for (int i = 1; i <= ZELK3H::CCDSTORE.NUMZONES; ++i)
      v.emplace_back(ZELK3H::CCDSTORE.ZONETOP[i], ZELK3H::CCDSTORE.ZONEBOTTOM[i]);
    return v;
  }
  // Runs a zone-menu command whose dialog gets top and bottom typed (or is cancelled).
  static void withDialog(void (*command)(), const QString& top, const QString& bottom, bool ok = true) {
    // The script has to be in place before command() runs, because a modal dialog holds the
    // command until it is closed.
    whenModal([=](QDialog* d) {
      typeInto(d, "d_top", top);
      typeInto(d, "d_bottom", bottom);
      clickButton(d, ok ? "IDOk" : "IDCancel");
      if (d->isVisible()) clickButton(d, "IDCancel");  // a refused entry keeps the dialog open
    });
    const ZELK3::TCOMMAND scope;  // as the user's press gives it
    command();
  }
};

TEST_F(Zones, RowsOfTheStripFindTheZoneAndEnableTheMenu) {
  setZones({{0, -20}, {500, 480}, {720, 700}});
  struct Case {
    int32_t unit;  // font units of the pressed row
    uint16_t zone;
    bool add, edit, del, all;
  } cases[] = {
      {-10, 1, false, true, true, false},  // the baseline zone cannot be deleted with "Delete all"
      {490, 2, false, true, true, true},
      {700, 3, false, true, true, true},
      {600, 0, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // YMETRIC turns the font unit into a canvas row. Unit 700 is the lower edge of 720..700 and
    // still hits zone 3, while 600 lies between zones and gives 0.
    PANELMAIN::GETALIGNINDEX(int16_t(YMETRIC(c.unit)));
    EXPECT_EQ(DIABASE::BLUEINDEX, c.zone);
    EXPECT_EQ(ZONEMENU.add, c.add);
    EXPECT_EQ(ZONEMENU.edit, c.edit);
    EXPECT_EQ(ZONEMENU.del, c.del);
    EXPECT_EQ(ZONEMENU.deleteAll, c.all);
  }
  setZones({});
  PANELMAIN::GETALIGNINDEX(int16_t(YMETRIC(0)));
  EXPECT_EQ(DIABASE::BLUEINDEX, 0);
  EXPECT_FALSE(ZONEMENU.deleteAll) << "nothing to delete";
  EXPECT_TRUE(ZONEMENU.add);
}

TEST_F(Zones, AThinZoneIsWidenedOnScreenAndALaterZoneWins) {
  setZones({{0, -20}, {300, 300}});
  const int32_t t = YMETRIC(300);
  // The zone has no height, yet the five rows from t - 3 to t + 1 find it. The loop also tries
  // three rows beyond each end, which must find nothing.
  for (int32_t row = t - 6; row <= t + 4; ++row) {
    PANELMAIN::GETALIGNINDEX(int16_t(row));
    EXPECT_EQ(DIABASE::BLUEINDEX, (row >= t - 3 && row <= t + 1) ? 2 : 0) << "row offset " << row - t;
  }
  // zoomed out, two zones share rows: the later one is found
  setZones({{0, -20}, {10, 5}});
  MAG = 0.05;
  panel->doscrolls(false);
  // Unit 0 is the top edge of zone 1 and lies outside 10..5, but at this scale the widened zone 2
  // covers the row too and wins.
  PANELMAIN::GETALIGNINDEX(int16_t(YMETRIC(0)));
  EXPECT_EQ(DIABASE::BLUEINDEX, 2);
}

// Index 3 is the slot a new zone would take after the two stored ones, so both are compared. Index
// 2 leaves 520..500 out of the comparison, which is why 530..510 is free there.
TEST_F(Zones, OverlapRuleCountsTouchingEdgesAndIgnoresTheEditedZone) {
  setZones({{0, -20}, {520, 500}});
  struct Case {
    int16_t top, bottom, index;
    bool free;
  } cases[] = {
      {540, 520, 3, false},   // touches the top edge
      {540, 521, 3, true},
      {521, 540, 3, true},    // either order
      {499, 480, 3, true},
      {500, 480, 3, false},   // touches the bottom edge
      {600, 400, 3, false},   // encloses a zone
      {510, 505, 3, false},   // inside a zone
      {530, 510, 2, true},    // overlaps only the zone being edited
      {10, -30, 2, false},    // overlaps the baseline zone
  };
  for (const Case& c : cases)
    EXPECT_EQ(PANELMAIN::CHECKZONE(c.top, c.bottom, c.index), c.free) << c.top << ".." << c.bottom;
  setZones({});
  EXPECT_TRUE(PANELMAIN::CHECKZONE(5, 5, 1));
}

TEST_F(Zones, AddStoresTheEdgesSortedAndRefusesOverlapsAndAThirteenth) {
  setZones({{0, -20}});
  {
    zelktest::ScriptedMessageBox box;
    withDialog(PANELMAIN::hmAdd_30Click, "480", "500");  // typed bottom first
    EXPECT_TRUE(box.calls().empty());
  }
  EXPECT_EQ(zones(), (std::vector<std::pair<int, int>>{{0, -20}, {500, 480}}));
  EXPECT_TRUE(FONTEDITED);
  {
    zelktest::ScriptedMessageBox box;
    // The existing zone is 500..480, so the shared edge at 500 is enough for a refusal.
    withDialog(PANELMAIN::hmAdd_30Click, "520", "500");
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Alignment zones overlap.");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
  }
  // These edges would be free, so only the Cancel keeps the zone out.
  withDialog(PANELMAIN::hmAdd_30Click, "700", "720", false);  // Cancel
  {
    zelktest::ScriptedMessageBox box;
    withDialog(PANELMAIN::hmAdd_30Click, "700", "99999");  // refused by the dialog, then closed
    EXPECT_EQ(box.calls().size(), 1u);
  }
  // Still two zones: the overlap, the cancelled entry and the refused number each left the store
  // alone.
  EXPECT_EQ(zones().size(), 2u);
  std::initializer_list<std::pair<int, int>> twelve = {{0, -20},   {100, 90},  {200, 190}, {300, 290},
                                                       {400, 390}, {500, 490}, {600, 590}, {700, 690},
                                                       {800, 790}, {900, 890}, {-100, -110}, {-200, -210}};
  setZones(twelve);
  zelktest::ScriptedMessageBox box;
  PANELMAIN::hmAdd_30Click();  // no dialog
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Too many alignment zones.");
  EXPECT_EQ(zones().size(), 12u);
}

TEST_F(Zones, EditAcceptsOverlapWithItselfOnly) {
  setZones({{0, -20}, {520, 500}, {720, 700}});
  DIABASE::BLUEINDEX = 2;
  // 530..510 overlaps the zone's own old range 520..500, which is allowed, and the edges are
  // stored larger first. The second edit, 710..690, runs into zone 3 at 720..700 and must leave
  // zone 2 unchanged.
  withDialog(PANELMAIN::hmEdit_31Click, "510", "530");
  EXPECT_EQ(zones()[1], (std::pair<int, int>{530, 510}));
  zelktest::ScriptedMessageBox box;
  withDialog(PANELMAIN::hmEdit_31Click, "690", "710");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Alignment zones overlap.");
  EXPECT_EQ(zones()[1], (std::pair<int, int>{530, 510}));
}

TEST_F(Zones, DeleteMovesLaterZonesDownAndNeverDeletesTheBaselineZone) {
  setZones({{0, -20}, {520, 500}, {720, 700}});
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDNO);
  DIABASE::BLUEINDEX = 2;
  PANELMAIN::hmDelete_32Click();
  EXPECT_EQ(zones().size(), 3u);
  box.answer(WINDOWS2::IDYES);
  PANELMAIN::hmDelete_32Click();
  // Zone 3 has moved into slot 2, so the numbering stays without gaps.
  EXPECT_EQ(zones(), (std::vector<std::pair<int, int>>{{0, -20}, {720, 700}}));
  box.answer(WINDOWS2::IDYES);
  DIABASE::BLUEINDEX = 1;
  // The question is still asked for zone 1, but even a Yes leaves it in place.
  PANELMAIN::hmDelete_32Click();
  EXPECT_EQ(zones().size(), 2u) << "asked, then nothing";
  ASSERT_EQ(box.calls().size(), 3u);
  EXPECT_EQ(box.calls()[0].text, "Delete zone?");
  EXPECT_EQ(box.calls()[0].caption, "Delete zone");
  EXPECT_EQ(box.calls()[0].flags, 36u);
  box.answer(WINDOWS2::IDYES);
  // Unlike the single delete, this command removes the baseline zone as well.
  PANELMAIN::hmDeleteall_33Click();
  EXPECT_EQ(box.calls().back().text, "Delete all alignment zones?");
  EXPECT_TRUE(zones().empty());
}

TEST_F(Zones, ARightPressInTheStripOpensTheZoneMenuEvenOverAPoint) {
  setZones({{0, -20}, {520, 500}});
  // a point lying under the strip
  addContour({{0, 0}, {10, 10}});
  const int32_t sx = CLIENTX - 5;
  // XEMU converts the screen column back to font units, so the point sits exactly where the press
  // lands, at a height inside zone 520..500.
  NODES.Points[1] = {XEMU(sx), 510};
  QMenu* shown = nullptr;
  // Records the menu and returns null, as a menu closed without a choice does, so the test does
  // not wait for a user.
  PANELMAIN::POPUP = [&](QMenu* m, const QPoint&) {
    shown = m;
    return static_cast<QAction*>(nullptr);
  };
  QTest::mousePress(canvas(), Qt::RightButton, {}, QPoint(sx, YMETRIC(510)));
  QTest::mouseRelease(canvas(), Qt::RightButton, {}, QPoint(sx, YMETRIC(510)));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "hHintPopupMenu");
  EXPECT_EQ(DIABASE::BLUEINDEX, 2);
  // The press hit an existing zone, so adding one there must be disabled in the menu itself, not
  // just in the ZONEMENU flags.
  for (QAction* a : shown->actions())
    if (a->objectName() == "hmAdd_30") EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(EMOVE);
}

}  // namespace
}  // namespace editortest
