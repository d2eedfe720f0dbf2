// The tool palette: buttons, modes, option buttons and what each tool choice does to the
// selection.
#include "editor_fixture.h"
#include <QToolButton>

#include <set>
#include <string>
#include <vector>

#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "editor/thtoolbox.h"

// The palette's images live in the program's resources, linked from a static library.
static void initResources() { Q_INIT_RESOURCE(zelk); }

namespace editortest {
namespace {

using namespace ZELK3;

// Builds a fresh toolbox for each test and publishes it through the global HTOOLBOX, so that free
// functions such as PRESSBUTTON and the SETTUPTOOL calls work on the same palette the test then
// inspects through tools.
class Palette : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    // Q_INIT_RESOURCE must not be used inside a namespace, so it is wrapped in a function at
    // global scope. It has to run before the palette is built, or the images may not be found.
    initResources();
    tools = std::make_unique<TOOLBOX::Thtoolbox>(nullptr);
    TOOLBOX::HTOOLBOX = tools.get();
    addContour({{0, 0}, {100, 0}, {100, 100}});
  }
  void TearDown() override {
    // HTOOLBOX does not own the palette; clearing it before the reset keeps it from pointing at a
    // destroyed object.
    TOOLBOX::HTOOLBOX = nullptr;
    tools.reset();
    EditPanel::TearDown();
  }
  // QToolButton::click does nothing on a disabled button, so a test that expects a change also
  // relies on the button being enabled.
  void click(int n) { tools->button(n)->click(); }
  std::unique_ptr<TOOLBOX::Thtoolbox> tools;
};

// Pairs a button number with the edit mode PRESSBUTTON must leave. 9 becomes 7 and 11 becomes 9,
// while 1 and 13 pass through unchanged. Clicking is a different path: a click on button 13 ends
// in mode 11.
TEST_F(Palette, PressButtonConvertsTheOptionButtons) {
  const std::tuple<int, int32_t> cases[] = {{9, 7}, {11, 9}, {1, 1}, {13, 13}};
  for (auto [n, mode] : cases) {
    TOOLBOX::PRESSBUTTON(uint16_t(n));
    EXPECT_EQ(EDITMODE, mode) << n;
    EXPECT_EQ(CURRENTTOOL, n);
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(tools->button(i)->isChecked(), i == n) << n << " " << i;
  }
}

TEST_F(Palette, ButtonsChooseTheirModes) {
  // A quadratic outline is needed here because button 6 is refused on a cubic one.
  NODES.IsCubic = 0;
  for (int n = 1; n <= 18; ++n) {
    if (n == 17) continue;  // the touch-up button runs its action and returns to Select
    click(n);
    EXPECT_EQ(EDITMODE, TOOLBOX::BUTTONS[n].mode) << n;
    EXPECT_EQ(tools->pressed(), n);
    // The status text is compared only up to the first run of four spaces. If there is none, find
    // returns npos and substr takes the whole text.
    EXPECT_EQ(STATUSTEXT[3].substr(0, STATUSTEXT[3].find("    ")), tools->button(n)->toolTip().toStdString())
        << "the status bar names the pressed button's tool";
  }
  // The loop leaves button 18 pressed, whose mode is not 1, so mode 1 afterwards shows that the
  // touch-up click itself went back to Select.
  click(17);
  EXPECT_EQ(EDITMODE, 1);
}

TEST_F(Palette, OffCurveIsRefusedOnACubicGlyph) {
  NODES.IsCubic = 1;
  // Gives the refusal a tool to fall back on: button 13, in mode 11. Had button 6 been accepted,
  // VIEWMODE would be 2.
  click(13);
  click(6);
  EXPECT_EQ(EDITMODE, 11);
  EXPECT_EQ(tools->pressed(), 13);
  EXPECT_FALSE(tools->button(6)->isChecked());
  EXPECT_EQ(VIEWMODE, 1);
}

TEST_F(Palette, ShapeToolsClearTheSelectionOthersKeepIt) {
  for (int n = 1; n <= 18; ++n) {
    // Button 6 depends on the kind of outline and button 17 does not stay chosen, so neither fits
    // the rule below.
    if (n == 6 || n == 17) continue;
    // The selection is made anew on each pass, since buttons 7 to 12 wipe it. For example, after
    // button 11 SELPOINTS is 0, after button 13 it is still 3.
    NODESUNIT::SELECTCONTOUR(1);
    SELPOINTS = 3;
    click(n);
    const bool clears = n >= 7 && n <= 12;
    EXPECT_EQ(SELPOINTS == 0, clears) << n;
  }
}

TEST_F(Palette, PenKeepsTheCurrentPointOnlyAtTheContourEnd) {
  // Point 3 is the last of the three points added in SetUp, so the pen can continue from it. Point
  // 2, used further down, lies inside the contour and is dropped along with its contour.
  SELCONTOUR = 1, SELPOINT = 3;
  click(2);
  EXPECT_EQ(SELTYPE, 303);
  EXPECT_EQ(SELPOINT, 3);
  click(1);
  SELCONTOUR = 1, SELPOINT = 2;
  click(4);
  EXPECT_EQ(SELTYPE, 0);
  EXPECT_EQ(SELPOINT, 0);
  EXPECT_EQ(SELCONTOUR, 0);
}

// Image numbers are separate from button numbers: button 11 shows image 11 or 3 depending on the
// radius, and button 9 shows image 18 for a star. The edit mode still belongs to the button, 9 and
// 7.
TEST_F(Palette, OptionButtonsFollowTheirOptions) {
  ZELK3H::TTOOLBOX.RectRadius = 0;
  TOOLBOX::SETTUPTOOL_RECT();
  EXPECT_EQ(tools->image(11), 11);
  EXPECT_EQ(tools->button(11)->toolTip(), QStringLiteral("Rectangle"));
  EXPECT_EQ(EDITMODE, 9);
  ZELK3H::TTOOLBOX.RectRadius = 40;
  TOOLBOX::SETTUPTOOL_RECT();
  EXPECT_EQ(tools->image(11), 3);
  EXPECT_EQ(tools->button(11)->toolTip(), QStringLiteral("Rounded rectangle"));
  ZELK3H::TTOOLBOX.PolyMode = 1;
  TOOLBOX::SETTUPTOOL_POLYSTAR();
  EXPECT_EQ(tools->image(9), 18);
  EXPECT_EQ(tools->button(9)->toolTip(), QStringLiteral("Star"));
  EXPECT_EQ(EDITMODE, 7);
}

TEST_F(Palette, TouchupSubToolsSetImageHintAndOption) {
  tools->Select(13);
  tools->SelectTouchup(4);
  EXPECT_EQ(tools->image(17), 26);
  EXPECT_EQ(tools->button(17)->toolTip(), QStringLiteral("Touch-up: simplify remove overlap"));
  EXPECT_EQ(ZELK3H::TTOOLBOX.TouchupTool, 4);
  EXPECT_TRUE(tools->touchupItems[4]->isChecked());
  EXPECT_FALSE(tools->touchupItems[1]->isChecked());
  EXPECT_EQ(tools->pressed(), 13) << "choosing a sub-tool keeps the pressed button";
  // There is no sub-tool 9 to take over: the stored option stays 4, but item 4 loses its check
  // mark.
  tools->SelectTouchup(9);
  EXPECT_EQ(ZELK3H::TTOOLBOX.TouchupTool, 4);
  EXPECT_FALSE(tools->touchupItems[4]->isChecked());
}

TEST_F(Palette, SizeFollowsTheOrientation) {
  tools->setsize(true);
  EXPECT_EQ(tools->size(), QSize(292, 68));
  tools->setsize(false);
  EXPECT_EQ(tools->size(), QSize(68, 292));
}

TEST_F(Palette, SelectOutsideTheButtonsLeavesAllUp) {
  // Buttons count from 1, so 0 stands for no tool at all.
  tools->Select(0);
  EXPECT_EQ(CURRENTTOOL, 0);
  for (int i = 1; i <= 18; ++i) EXPECT_FALSE(tools->button(i)->isChecked());
}

// The palette as the glyph rules leave it: the tools (edit modes) whose buttons can be pressed.
class PaletteRules : public Palette {
 protected:
  void SetUp() override {
    Palette::SetUp();
    // The menu state is global and could otherwise carry over from an earlier test.
    RESETMENUSTATE();
    NODES.IsCubic = 0;  // a quadratic glyph: every tool of the palette has its points
  }
  // Puts the globals changed by glyph() back while the palette still exists, and only then lets
  // the base class destroy it.
  void TearDown() override {
    ZELK3H::EDITLEVEL = 0;
    ZELK3H::VARSEL = 0;
    NODES.NumComponents = 0;
    ZELK3SEAMS::RESETSEAMS();
    RESETMENUSTATE();
    Palette::TearDown();
  }
  // The glyph shown: composite or not, its editing level, a master shown or the default outline.
  static void glyph(bool composite, uint16_t level, bool master) {
    NODES.NumComponents = composite ? 2 : 0;
    ZELK3H::EDITLEVEL = level;
    ZELK3H::VARSEL = master ? 1 : 0;
    // The hook outlives this call, so it captures level by value. It reports a master for any
    // glyph once the level is above 0.
    ZELK3SEAMS::GLYPHHASMASTER = [level](uint16_t) { return level > 0; };
    // Has to come last: it applies the values set above to the buttons.
    CMENUGLYPH();
  }
  // Collects edit modes, not button numbers, so an enabled button 11 adds 9 to the set.
  std::set<int32_t> offered() const {
    std::set<int32_t> on;
    for (int n = 1; n <= 18; ++n)
      if (tools->button(n)->isEnabled()) on.insert(TOOLBOX::BUTTONS[n].mode);
    return on;
  }
  // A set drops duplicates, so 18 buttons can only match this one if each has its own mode from 1
  // to 18.
  static std::set<int32_t> allTools() {
    std::set<int32_t> v;
    for (int32_t n = 1; n <= 18; ++n) v.insert(n);
    return v;
  }
};

TEST_F(PaletteRules, ButtonsOfferExactlyTheToolsTheGlyphAllows) {
  struct Case {
    const char* name;
    bool composite;
    uint16_t level;
    bool master;
    std::set<int32_t> tools;  // edit modes
  };
  // Read the sets as modes: at level 1 the polygon (button 9, mode 7) is missing while the
  // rectangle (button 11, mode 9) remains. A composite showing a master keeps only Select and the
  // ruler, modes 1 and 11.
  const std::vector<Case> cases = {
      {"simple glyph", false, 0, false, allTools()},
      {"simple glyph with masters, unrestricted", false, 1, false, {1, 5, 6, 9, 10, 11, 12, 13, 14, 18}},
      {"simple glyph with masters, restricted", false, 2, false, {1, 11, 12, 13, 14, 18}},
      {"simple glyph, a master shown", false, 2, true, {1, 11, 12, 13, 14, 18}},
      {"composite", true, 0, false, {1, 11, 12, 13, 14}},
      {"composite with masters, default shown", true, 2, false, {1, 11, 12, 13, 14}},
      {"composite with masters, a master shown", true, 2, true, {1, 11}},
  };
  // each case after every other: the buttons follow each change, both ways
  for (const Case& from : cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(from.name) + " -> " + c.name);
      glyph(from.composite, from.level, from.master);
      glyph(c.composite, c.level, c.master);
      EXPECT_EQ(offered(), c.tools);
      // toolEnabled is indexed by mode, so the button number must be converted first. The menu
      // state and the widgets must agree.
      for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(MENUSTATE.toolEnabled[size_t(TOOLBOX::BUTTONS[n].mode)], tools->button(n)->isEnabled()) << n;
    }
  }
  // a closed font leaves no glyph to refuse anything
  glyph(true, 2, true);
  // Starts from the strictest case, where two tools were left, so all 18 coming back is a real
  // change.
  FOPEN = false;
  CMENUFONT();
  EXPECT_EQ(offered(), allTools());
}

TEST_F(PaletteRules, ACurrentToolTheGlyphRefusesGivesWayToSelect) {
  struct Case {
    const char* name;
    int button;  // pressed on a simple glyph
    bool composite;
    uint16_t level;
    bool master;
    bool stays;
  };
  // Unlike the sets in the test above, this table names button numbers. Polygon is button 9 with
  // mode 7, which level 1 does not allow, so Select takes over; rectangle is button 11 with mode
  // 9, which it does, so it stays.
  const Case cases[] = {
      {"stroke on a composite", 18, true, 0, false, false},
      {"knife on a composite", 8, true, 0, false, false},
      {"skew on a composite", 16, true, 0, false, true},
      {"ruler everywhere", 13, true, 2, true, true},
      {"rotate on a composite's default outline", 14, true, 2, false, true},
      {"stretch on a composite's master", 15, true, 2, true, false},
      {"polygon at the unrestricted level", 9, false, 1, false, false},
      {"rectangle at the unrestricted level", 11, false, 1, false, true},
      {"ellipse at the restricted level", 12, false, 2, false, false},
      {"off curve at the unrestricted level", 6, false, 1, false, true},
  };
  NODES.IsCubic = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns to a simple glyph first, because the previous case may have disabled the button
    // about to be pressed.
    glyph(false, 0, false);
    click(1);
    click(c.button);
    // Without the tool really pressed, the checks after the glyph change would prove nothing, so
    // the test stops here.
    ASSERT_EQ(tools->pressed(), c.button);
    const int32_t mode = EDITMODE;
    glyph(c.composite, c.level, c.master);
    EXPECT_EQ(tools->pressed(), c.stays ? c.button : 1);
    EXPECT_EQ(EDITMODE, c.stays ? mode : 1);
    EXPECT_EQ(CURRENTTOOL, c.stays ? c.button : 1);
  }
}

// A cubic outline has no off-curve points: its glyph greys the Off curve tool, and a current
// Off curve tool gives way to Select in the nodes view; a quadratic glyph offers it again.
TEST_F(PaletteRules, OffCurveGivesWayAtACubicGlyph) {
  NODES.IsCubic = 0;
  glyph(false, 0, false);
  click(6);
  ASSERT_EQ(tools->pressed(), 6);
  ASSERT_EQ(VIEWMODE, 2);
  NODES.IsCubic = 1;
  // Changing IsCubic is followed by this call so that the buttons are brought in line with the
  // outline.
  CMENUGLYPH();
  EXPECT_FALSE(tools->button(6)->isEnabled());
  EXPECT_TRUE(tools->button(5)->isEnabled());
  EXPECT_EQ(tools->pressed(), 1);
  EXPECT_EQ(EDITMODE, 1);
  EXPECT_EQ(VIEWMODE, 1);
  NODES.IsCubic = 0;
  CMENUGLYPH();
  EXPECT_TRUE(tools->button(6)->isEnabled());
}

TEST_F(PaletteRules, ARefusedToolCannotBeChosen) {
  glyph(true, 0, false);
  // Rotate is allowed on a composite, so it can stay current, as button 14 in mode 12, while the
  // refused ones are tried.
  click(14);  // rotate
  for (int n = 1; n <= 18; ++n) {
    if (tools->button(n)->isEnabled()) continue;
    SCOPED_TRACE(n);
    // Sends real mouse events with both buttons, with and without Ctrl, besides the plain click()
    // below, so that no route to a refused tool is left untried.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
      QTest::mouseClick(tools->button(n), b);
      QTest::mouseClick(tools->button(n), b, Qt::ControlModifier);
    }
    tools->button(n)->click();
    EXPECT_EQ(tools->pressed(), 14);
    EXPECT_EQ(EDITMODE, 12);
    // The single contour from SetUp must survive, which shows that no refused tool ran an action
    // on the outline.
    EXPECT_EQ(NODES.NumContours, 1);
  }
}

}  // namespace
}  // namespace editortest
