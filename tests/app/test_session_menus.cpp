// Menu, palette and toolbar state computed from the editing state.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_undocmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "geometry/ui/thvalidate.h"

#include <QAction>

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
namespace MI = ZELK3::MI;

// A closed quadratic contour of four on-curve points plus the closing point.
void oneContour(uint8_t flag = NODESUNIT::PF_ONCURVE) {
  NODES.NumContours = 1;
  NODES.ContourStart[1] = 1;
  NODES.ContourCount[1] = 5;
  NODES.NumPoints = 5;
  const int xs[] = {0, 0, 100, 100, 0}, ys[] = {0, 100, 100, 0, 0};
  for (int i = 1; i <= 5; ++i) {
    NODES.Points[i] = {xs[i - 1], ys[i - 1]};
    NODES.PointFlags[i] = NODESUNIT::PF_ONCURVE;
  }
  NODES.PointFlags[2] = flag;
}

void allRules() {
  ZELK3::CMENUFONT();
  ZELK3::CMENUUNDO();
  ZELK3::CMENUPOINTS();
}

// The menu-bar items the rules have enabled, among all they have touched (the pop-up menus of
// the edit window and the preview strip left out).
std::set<int32_t> enabledItems() {
  std::set<int32_t> on;
  for (const auto& [id, s] : ZELK3::MENUSTATE.items)
    if (id < MI::CON3499 && s.enabled.value_or(true)) on.insert(id);
  return on;
}

using SessionMenus = SessionTest;

TEST_F(SessionMenus, WithoutAFontOnlyTheStartItemsAreEnabled) {
  allRules();
  // Exit (1006) is a visible item on this platform and always quits
  EXPECT_EQ(enabledItems(), (std::set<int32_t>{1000, 1001, 1005, 1006, 1509, 4501, 4302, 4303, 1499, 1500}));
  EXPECT_EQ(ZELK3::ITEMCAPTION(1005), "Open (.gfs) data");
  EXPECT_EQ(ZELK3::TITLETEXT(), "Zelk 3.2");
}

TEST_F(SessionMenus, FontOpenNothingSelected) {
  makeFont(3);
  putSimple(1, {square(0, 0, 100)});
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 2;
  ZELK3::GETGLYPH(2);
  allRules();
  const std::set<int32_t> off = {1199, 1200, 1520, 1701, MI::HM1701B, 1702, 1203, 1204, 1205, 2511, 3000, 3001, 3002, 3003, 3004, 3499,
                                 MI::FIRST3499, 3500, 3501, 3502, 3503, 3504, 3505, MI::CON3499,
                                 MI::CONFIRST3499, MI::CON3500, MI::CON3501, MI::CON3502, MI::CON3503,
                                 MI::CON3504, MI::PVVARIATION};
  for (const auto& [id, s] : ZELK3::MENUSTATE.items)
    EXPECT_EQ(s.enabled.value_or(true), off.count(id) == 0) << "item " << id;
  for (int32_t id : {1000, 1002, 1003, 1201, 1202, 1502, 1503, 2500, 2505, 2506, 2509, 2510, 4305})
    EXPECT_TRUE(ZELK3::ITEMENABLED(id)) << id;
  EXPECT_EQ(ZELK3::ITEMCAPTION(1005), "Add (.gfs) data");
  EXPECT_EQ(ZELK3::ITEMCAPTION(2503), "Clear glyph");
  EXPECT_TRUE(ZELK3::ITEMCHECKED(1502));
  EXPECT_FALSE(ZELK3::ITEMCHECKED(1503));
  for (int t = 1; t <= 18; ++t) EXPECT_TRUE(ZELK3::MENUSTATE.toolEnabled[t]) << "tool " << t;
  EXPECT_EQ(ZELK3::MENUSTATE.editRestrictedIcon, "vardisXN5.icns");
}

TEST_F(SessionMenus, CompositeGlyphKeepsDeleteAndMoveButNotReverseFlipsOrOverlap) {
  ZELK3::DOFOPEN(true);
  oneContour();
  NODES.NumComponents = 1;
  ZELK3::SELPOINTS = 4;
  ZELK3::SELCONTOUR = ZELK3::SELPOINT = 1;
  allRules();
  for (int32_t id : {3000, 3001, 3002, 3004, MI::CON3506}) EXPECT_FALSE(ZELK3::ITEMENABLED(id)) << id;
  for (int32_t id : {3500, MI::CON3500, 3505, MI::CON3505, 3003}) EXPECT_TRUE(ZELK3::ITEMENABLED(id)) << id;
  for (int t : {2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18}) EXPECT_FALSE(ZELK3::MENUSTATE.toolEnabled[t]) << t;
  EXPECT_TRUE(ZELK3::MENUSTATE.toolEnabled[12]);
}

// Insert clipboard is offered while the outline clipboard holds contours: not before a copy, not
// with components or metrics alone, not after Clear clipboard.
TEST_F(SessionMenus, InsertClipboardWaitsForCopiedContours) {
  makeFont(3);
  putSimple(1, {square(0, 0, 100)});
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 2;
  ZELK3::GETGLYPH(2);
  allRules();
  EXPECT_FALSE(ZELK3::ITEMENABLED(MI::HM1701B));
  EXPECT_TRUE(ZELK3::ITEMENABLED(1700));
  ZELKMAIN::COPYGLYPH();
  EXPECT_TRUE(ZELK3::ITEMENABLED(MI::HM1701B));
  ZELK3::CMENUFONT();  // as after a dialog
  EXPECT_TRUE(ZELK3::ITEMENABLED(MI::HM1701B));
  NODESUNIT::NODESCLIP.NumContours = 0;  // a composite's components copied
  NODESUNIT::NODESCLIP.NumComponents = 1;
  allRules();
  EXPECT_FALSE(ZELK3::ITEMENABLED(MI::HM1701B));
  ZELKMAIN::COPYGLYPH();
  ZELKMAIN::CLEARCLIPBOARD();
  EXPECT_FALSE(ZELK3::ITEMENABLED(MI::HM1701B));
  NODESUNIT::NODESCLIP = NODESUNIT::TNODES{};
}

// The off-curve tool adds the off-curve points of quadratic outlines: a cubic glyph, which has
// none, does not offer it; the on-curve tool stays.
TEST_F(SessionMenus, OffCurveToolOnlyOnQuadraticGlyphs) {
  ZELK3::DOFOPEN(true);
  oneContour();
  for (const uint8_t cubic : {0, 1}) {
    NODES.IsCubic = cubic;
    ZELK3::CMENUGLYPH();
    EXPECT_EQ(ZELK3::MENUSTATE.toolEnabled[6], cubic == 0);
    EXPECT_TRUE(ZELK3::MENUSTATE.toolEnabled[5]);
  }
}

TEST_F(SessionMenus, NodeKindMarksFollowTheFlagByte) {
  ZELK3::DOFOPEN(true);
  struct Case {
    uint8_t flag;
    int32_t checked;
  };
  for (const Case c : {Case{0x88, 3502}, Case{0x80, 3501}, Case{0x00, 3503}, Case{0x48, 3503}}) {
    NODES = NODESUNIT::TNODES{};
    oneContour(c.flag);
    ZELK3::SELCONTOUR = 1;
    ZELK3::SELPOINT = 2;
    ZELK3::CMENUPOINTS();
    for (int32_t n : {3501, 3502, 3503}) {
      EXPECT_EQ(ZELK3::ITEMCHECKED(n), n == c.checked) << int(c.flag) << " item " << n;
      EXPECT_EQ(ZELK3::ITEMCHECKED(MI::CON3499 + (n - 3499)), n == c.checked) << int(c.flag) << " pop-up " << n;
    }
    EXPECT_TRUE(ZELK3::ITEMENABLED(MI::FIRST3499));  // point 2 of a closed contour
  }
  ZELK3::SELPOINT = 1;
  ZELK3::CMENUPOINTS();
  EXPECT_FALSE(ZELK3::ITEMENABLED(MI::FIRST3499));
}

TEST_F(SessionMenus, CubicGlyphInTheTTPointsView) {
  ZELK3::DOFOPEN(true);
  oneContour();
  NODES.IsCubic = 1;
  NODES.PointFlags[3] |= NODESUNIT::PF_SELECTED;
  ZELK3::SELPOINTS = 1;
  ZELK3::VIEWMODE = 2;
  ZELK3::EDITMODE = 5;
  ZELK3::CMENUGLYPH();
  EXPECT_FALSE(ZELK3::ITEMENABLED(1503));
  EXPECT_FALSE(ZELK3::ITEMCHECKED(1503));
  EXPECT_EQ(ZELK3::SELPOINTS, 0);
  EXPECT_EQ(NODES.PointFlags[3] & NODESUNIT::PF_SELECTED, 0);
  EXPECT_EQ(ZELK3::VIEWMODE, 2);  // only the Off-curve tool switches the view
  ZELK3::EDITMODE = 6;
  ZELK3::CMENUGLYPH();
  EXPECT_EQ(ZELK3::VIEWMODE, 1);
  EXPECT_EQ(ZELK3::ITEMCAPTION(MI::FIRST3499), "Make first node");
}

TEST_F(SessionMenus, EditingLevelsLimitStructureChanges) {
  ZELK3::DOFOPEN(true);
  oneContour();
  ZELK3::COPY = 1;  // the contour copied
  NODESUNIT::NODESCLIP = NODES;
  ZELK3::SELPOINTS = 4;  // after Select all
  for (int lvl : {0, 1, 2}) {
    ZELK3H::EDITLEVEL = static_cast<uint16_t>(lvl);
    allRules();
    EXPECT_EQ(ZELK3::ITEMENABLED(1203), lvl == 0) << lvl;  // Paste
    EXPECT_TRUE(ZELK3::ITEMENABLED(1204)) << lvl;           // Paste metrics
    EXPECT_EQ(ZELK3::ITEMENABLED(3003), lvl != 2) << lvl;  // Delete contour
    EXPECT_EQ(ZELK3::ITEMENABLED(3500), lvl == 0) << lvl;
  }
  ZELK3H::VARSEL = 1;
  ZELK3::CMENUGLYPH();
  EXPECT_EQ(ZELK3::ITEMCAPTION(2503), "Clear master to default");
  ZELK3H::METRICS.VARSTATE = 1;
  ZELK3::CMENUFONT();
  EXPECT_FALSE(ZELK3::ITEMENABLED(2505));  // never Delete glyphs in a variable font
  NODESUNIT::NODESCLIP.NumContours = 0;
  ZELK3::COPY = 0;
}

TEST_F(SessionMenus, DialogWrappersDisableEverythingAndRestoreTheWholeState) {
  ZELK3::DOFOPEN(true);
  oneContour();
  ZELK3::SAVEUNDO();
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  allRules();
  ZELK3::PREDIALOG();
  for (int32_t id : {1000, 1001, 1006, 1199, 3499, 4501}) EXPECT_FALSE(ZELK3::ITEMENABLED(id)) << id;
  ZELK3::POSTDIALOG();
  EXPECT_TRUE(ZELK3::ITEMENABLED(1000));
  EXPECT_TRUE(ZELK3::ITEMENABLED(1199));   // one undo step
  EXPECT_FALSE(ZELK3::ITEMENABLED(1200));  // nothing to redo
  EXPECT_FALSE(ZELK3::ITEMENABLED(1203));  // empty clipboard
  EXPECT_TRUE(ZELK3::ITEMENABLED(3499));   // a point is selected
}

TEST_F(SessionMenus, FontWideRefreshOffersOnlyTheStepsThatExist) {
  ZELK3::DOFOPEN(true);
  oneContour();
  struct Case {
    int undos, redos;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{2, 1}}) {
    UNDOUNIT::EMPTYUNDO();
    UNDOUNIT::EMPTYREDO();
    for (int k = 0; k < c.undos; ++k) UNDOUNIT::STOREUNDO(NODES, 0, 0);
    for (int k = 0; k < c.redos; ++k) UNDOUNIT::STOREREDO(NODES, 0, 0);
    ZELK3::CMENUFONT();
    EXPECT_EQ(ZELK3::ITEMENABLED(1199), c.undos > 0) << c.undos << "/" << c.redos;
    EXPECT_EQ(ZELK3::ITEMENABLED(1200), c.redos > 0) << c.undos << "/" << c.redos;
  }
  UNDOUNIT::EMPTYUNDO();
  UNDOUNIT::EMPTYREDO();
}

// Every item's enabled state as the rules left it.
std::map<int32_t, bool> enabledStates() {
  std::map<int32_t, bool> m;
  for (const auto& [id, s] : ZELK3::MENUSTATE.items) m[id] = s.enabled.value_or(true);
  return m;
}

// Commands that refresh the font-level items (a check mark toggled, a glyph validated) leave the
// clipboard and point items as the clipboard and the selection say: with nothing selected and
// nothing copied none of them is offered, and with a point selected and contours copied they are
// exactly what the whole set of rules gives.
TEST_F(SessionMenus, FontWideCommandsKeepTheClipboardAndPointItems) {
  makeFont(3);
  putSimple(1, {square(0, 0, 100)});
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 2;
  ZELK3::GETGLYPH(2);
  const std::vector<int32_t> selectionItems = {1203, 1204, 1205, 3000, 3001, 3002, 3003, 3004, 3499,
                                               MI::FIRST3499, 3500, 3501, 3502, 3503, 3504, 3505};
  const struct {
    const char* name;
    void (*run)();
  } commands[] = {
      {"Show guidelines", ZELKMAIN::SHOWGUIDES},
      {"Snap to guidelines", ZELKMAIN::SNAPTOGUIDES},
      {"Alignment zones", ZELKMAIN::hmAlign_2004Click},
      {"Validate glyph", VALIDATEGUI::DOVALIDATION},
      {"a font-wide refresh", ZELK3::CMENUFONT},
  };
  for (const bool selected : {false, true}) {
    ZELK3::SELCONTOUR = ZELK3::SELPOINT = selected ? 1 : 0;
    ZELK3::SELNODE = selected;
    ZELK3::COPY = selected ? 1 : 0;
    allRules();
    const auto expected = enabledStates();
    for (const auto& c : commands) {
      c.run();
      EXPECT_EQ(enabledStates(), expected) << c.name << (selected ? ", a point selected" : "");
      if (!selected) {
        for (int32_t id : selectionItems) EXPECT_FALSE(ZELK3::ITEMENABLED(id)) << c.name << ": item " << id;
      }
    }
    ZELK3::SELCONTOUR = ZELK3::SELPOINT = 0;
    ZELK3::SELNODE = false;
    ZELK3::COPY = 0;
  }
  ZELK3H::VALIDATEON = false;
}

TEST_F(SessionMenus, StateReachesTheActions) {
  QAction undo, popup;
  ZELK3::REGISTERMENUACTION(1199, &undo);
  ZELK3::REGISTERMENUACTION(MI::CON3502, &popup);
  ZELK3::DOFOPEN(true);
  oneContour(0x88);
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 2;
  ZELK3::CMENUUNDO();
  ZELK3::CMENUPOINTS();
  EXPECT_FALSE(undo.isEnabled());
  EXPECT_TRUE(popup.isChecked());
  ZELK3::REGISTERMENUACTION(1199, nullptr);
  ZELK3::REGISTERMENUACTION(MI::CON3502, nullptr);
}

// Holds nest: the actions take the state once, when the last hold taken is released, and only
// if the state changed while held.
TEST_F(SessionMenus, NestedHoldsHandTheStateOverOnceAtTheLastRelease) {
  QAction undo;
  ZELK3::REGISTERMENUACTION(1199, &undo);
  struct TStep {
    const char* what;
    bool hold;          // taken (true) or released
    bool change;        // the undo item is switched before the step
    bool enabledAfter;  // the action's state after the step
  };
  const TStep steps[] = {
      {"outer hold", true, false, true},
      {"inner hold, changed", true, true, true},
      {"inner release", false, false, true},
      {"outer release", false, false, false},
      {"release without a hold", false, false, false},
      {"hold again", true, false, false},
      {"release, unchanged", false, false, false},
  };
  bool on = true;
  ZELK3::MENUSTATE.items[1199].enabled = on;
  ZELK3::APPLYMENUSTATE();
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.change) {
      on = !on;
      ZELK3::MENUSTATE.items[1199].enabled = on;
      ZELK3::APPLYMENUSTATE();
    }
    ZELK3::HOLDMENUSTATE(step.hold);
    EXPECT_EQ(undo.isEnabled(), step.enabledAfter);
  }
  ZELK3::REGISTERMENUACTION(1199, nullptr);
}

TEST_F(SessionMenus, ToolTextAndViewCaptions) {
  ZELK3::DOFOPEN(true);
  ZELK3::GRIDSNAP = true;
  ZELK3H::GUIDELINES.SNAPGUIDES = 1;
  ZELK3::PRESSTOOLBUTTON(1);
  EXPECT_EQ(ZELK3::STATUSTEXT[3], "Select    Snap:GL");
  ZELK3::EDITMODE = 2;
  ZELK3::CURRENTTOOL = 2;
  ZELK3::DISPLAYBUTTON();
  EXPECT_EQ(ZELK3::STATUSTEXT[3], "Pen    ");
  ZELK3::KERNON = true;
  ZELK3::DISPLAYBUTTON();
  EXPECT_EQ(ZELK3::STATUSTEXT[3], "Kerning mode");
  ZELK3::KERNON = false;
  ZELK3::SETVIEWMODE(2);
  EXPECT_EQ(ZELK3::VIEWMODE, 2);
  EXPECT_EQ(ZELK3::ITEMCAPTION(MI::CONFIRST3499), "Make first point");
  EXPECT_EQ(ZELK3::ITEMCAPTION(3501), "On curve");
  EXPECT_FALSE(ZELK3::ITEMVISIBLE(3503));
  EXPECT_EQ(ZELK3::MENUSTATE.toolHint[5], "On curve");
  EXPECT_EQ(ZELK3::MENUSTATE.toolImage[6], 8);
  // a show-fill state is turned off by the tool text
  DIABASE::FILLTYPE = 3;
  ZELK3::DISPLAYBUTTON();
  EXPECT_EQ(DIABASE::FILLTYPE, 1);
  EXPECT_FALSE(ZELK3::MENUSTATE.showFillSelected);
}

}  // namespace

namespace {

// While a long job runs, the items that need an idle program are disabled, whether a rule had
// touched them before or not; what else the rules set stays.
TEST_F(SessionMenus, ALongJobDisablesTheCommonItemsOnly) {
  std::set<int32_t> common = {1000, 1001, 1002, 1003, 1004, 1005, 1199, 1200, 1509, 2009, MI::HM2510B,
                              4300, 4301, 4302, 4303, 4304, 4501};
  for (const auto& [first, last] : {std::pair{1201, 1205}, {1501, 1508}, {2000, 2007}, {2500, 2511}, {3000, 3004},
                                    {3499, 3505}})
    for (int32_t id = first; id <= last; ++id) common.insert(id);
  struct Case { const char* what; std::vector<int32_t> touched; };
  const Case cases[] = {
      {"no item touched before", {}},
      {"some touched before", {999, 1000, 1003, 1006, 2008, 3003, 3506, 5000}},
      {"every item touched before", {common.begin(), common.end()}},
  };
  for (const Case& c : cases) {
    ZELK3::MENUSTATE.items.clear();
    for (const int32_t id : c.touched) {
      ZELK3::MENUSTATE.items[id].enabled = true;
      ZELK3::MENUSTATE.items[id].caption = "item " + std::to_string(id);
    }
    ZELK3::CMENUPROG();
    std::set<int32_t> all(common);
    all.insert(c.touched.begin(), c.touched.end());
    std::set<int32_t> listed;
    for (const auto& [id, s] : ZELK3::MENUSTATE.items) {
      listed.insert(id);
      EXPECT_EQ(s.enabled, std::optional<bool>(common.count(id) == 0)) << c.what << ", item " << id;
      const bool touched = std::find(c.touched.begin(), c.touched.end(), id) != c.touched.end();
      EXPECT_EQ(s.caption, touched ? std::optional<std::string>("item " + std::to_string(id)) : std::nullopt)
          << c.what << ", item " << id;
    }
    EXPECT_EQ(listed, all) << c.what;
  }
}

}  // namespace
