// The tool palette: buttons, modes, option buttons and what each tool choice does to the
// selection.
#include "editor_fixture.h"
#include <QToolButton>

#include "editor/thtoolbox.h"

// The palette's images live in the program's resources, linked from a static library.
static void initResources() { Q_INIT_RESOURCE(zelk); }

namespace editortest {
namespace {

using namespace ZELK3;

class Palette : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    initResources();
    tools = std::make_unique<TOOLBOX::Thtoolbox>(nullptr);
    TOOLBOX::HTOOLBOX = tools.get();
    addContour({{0, 0}, {100, 0}, {100, 100}});
  }
  void TearDown() override {
    TOOLBOX::HTOOLBOX = nullptr;
    tools.reset();
    EditPanel::TearDown();
  }
  void click(int n) { tools->button(n)->click(); }
  std::unique_ptr<TOOLBOX::Thtoolbox> tools;
};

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
  NODES.IsCubic = 0;
  for (int n = 1; n <= 18; ++n) {
    if (n == 17) continue;  // the touch-up button runs its action and returns to Select
    click(n);
    EXPECT_EQ(EDITMODE, TOOLBOX::BUTTONS[n].mode) << n;
    EXPECT_EQ(tools->pressed(), n);
    EXPECT_EQ(STATUSTEXT[3].substr(0, STATUSTEXT[3].find("    ")), tools->button(n)->toolTip().toStdString())
        << "the status bar names the pressed button's tool";
  }
  click(17);
  EXPECT_EQ(EDITMODE, 1);
}

TEST_F(Palette, OffCurveIsRefusedOnACubicGlyph) {
  NODES.IsCubic = 1;
  click(13);
  click(6);
  EXPECT_EQ(EDITMODE, 11);
  EXPECT_EQ(tools->pressed(), 13);
  EXPECT_FALSE(tools->button(6)->isChecked());
  EXPECT_EQ(VIEWMODE, 1);
}

TEST_F(Palette, ShapeToolsClearTheSelectionOthersKeepIt) {
  for (int n = 1; n <= 18; ++n) {
    if (n == 6 || n == 17) continue;
    NODESUNIT::SELECTCONTOUR(1);
    SELPOINTS = 3;
    click(n);
    const bool clears = n >= 7 && n <= 12;
    EXPECT_EQ(SELPOINTS == 0, clears) << n;
  }
}

TEST_F(Palette, PenKeepsTheCurrentPointOnlyAtTheContourEnd) {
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
  tools->Select(0);
  EXPECT_EQ(CURRENTTOOL, 0);
  for (int i = 1; i <= 18; ++i) EXPECT_FALSE(tools->button(i)->isChecked());
}

}  // namespace
}  // namespace editortest
