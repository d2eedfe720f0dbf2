// The Grid and Guidelines dialogs: the guide-list text both ways, what the dialogs accept and
// refuse, and the View menu commands that open them.
#include "editor_fixture.h"

#include <QCheckBox>

#include "app/zelkmain_glyphcmds.h"
#include "dialog_script.h"
#include "editor/dlg_gridguides.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using ZELK3H::TGUIDELIST;

// Guide lists hold their values from index 1, so the copy skips slot 0, and n counts values rather
// than giving a last index: n = 3 copies l[1] to l[3].
std::vector<int> entries(uint16_t n, const TGUIDELIST& l) { return std::vector<int>(l.begin() + 1, l.begin() + 1 + n); }

TEST(GuideText, ListsReadAndWrittenAsText) {
  TGUIDELIST l{};
  l[1] = 0, l[2] = -20, l[3] = 700;
  EXPECT_EQ(DLG_GUIDES::GUIDESTEXT(3, l), "0 -20 700");
  EXPECT_EQ(DLG_GUIDES::GUIDESTEXT(0, l), "");
  std::string hundred, hundredOne;
  for (int i = 1; i <= 100; ++i) hundred += (i > 1 ? " " : "") + std::to_string(i);
  hundredOne = hundred + " 101";
  struct Case {
    std::string text;
    int32_t result;
    std::vector<int> list;  // when accepted
  } cases[] = {
      {"  10   20  -30 ", 1, {10, 20, -30}},
      {"", 1, {}},
      {" \t ", 1, {}},
      {"5 5", 1, {5, 5}},
      {"-32767 32766", 1, {-32767, 32766}},
      {"-32768", 0, {}},
      {"32767", 0, {}},
      {"1,2", 0, {}},
      {"12a", 0, {}},
      {"1.5", 0, {}},
      {hundredOne, 0, {}},
  };
  for (const Case& c : cases) {
    // The count starts at a wrong value so that accepted empty text has to set it to 0; left at
    // 99, entries would return 99 zeros and not match the empty list.
    uint16_t n = 99;
    TGUIDELIST list{};
    EXPECT_EQ(DLG_GUIDES::GUIDESFROMTEXT(c.text, n, list), c.result) << c.text;
    // A refused text is checked by its result alone; what it leaves in n and list is not pinned
    // down here.
    if (c.result) EXPECT_EQ(entries(n, list), c.list) << c.text;
  }
  uint16_t n = 0;
  TGUIDELIST list{};
  // One hundred values are the most accepted: the same text with " 101" added is refused in the
  // table above.
  EXPECT_EQ(DLG_GUIDES::GUIDESFROMTEXT(hundred, n, list), 1);
  EXPECT_EQ(n, 100);
  EXPECT_EQ(list[100], 100);
}

class GridGuides : public EditPanel {
 protected:
  void SetUp() override {
    EditPanel::SetUp();
    // The em size is the upper bound for the grid cases below: 1000 is accepted and 1001 refused.
    ZELK3H::METRICS.unitsPerEm = 1000;
    FONTEDITED = false;
    GRID = 100;
    GRIDON = true;
    auto& g = ZELK3H::GUIDELINES;
    g.NUMY = 3, g.Y[1] = 0, g.Y[2] = -20, g.Y[3] = 700;
    g.NUMX = 1, g.X[1] = 50;
    g.SNAPMETRICS = 1;
  }
  void TearDown() override {
    // The guidelines are global, so they are cleared to keep this fixture's values out of later
    // tests.
    ZELK3H::GUIDELINES = {};
    EditPanel::TearDown();
  }
};

TEST_F(GridGuides, GridSizeIsBoundByTheEmSquare) {
  struct Case {
    const char* text;
    int32_t grid;  // after OK (and Cancel when refused)
    bool refused;
  } cases[] = {{"1000", 1000, false}, {"25", 25, false}, {"0", 100, true}, {"1001", 100, true}, {"ten", 100, true}};
  for (const Case& c : cases) {
    // An accepted case leaves its own size behind, and each dialog is expected to open showing
    // 100.
    GRID = 100;
    zelktest::ScriptedMessageBox box;
    // The steps are handed over before GRIDSIZE is called, because they have to run while its
    // dialog is open; c is still alive then, so capturing it by reference holds.
    whenModal([&c](QDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Grid");
      EXPECT_EQ(child<QLineEdit>(d, "D_grid")->text(), "100");
      typeInto(d, "D_grid", c.text);
      clickButton(d, "IDOk");
      EXPECT_EQ(d->isVisible(), c.refused);
      if (c.refused) {
        EXPECT_EQ(DIABASE::GRIDTRANS, 0);
        // A refused OK leaves the dialog open, so the script has to cancel it for GRIDSIZE to
        // return.
        clickButton(d, "IDCancel");
      }
    });
    ZELKMAIN::GRIDSIZE();
    EXPECT_EQ(GRID, c.grid) << c.text;
    ASSERT_EQ(box.calls().size(), c.refused ? 1u : 0u) << c.text;
    if (c.refused) EXPECT_EQ(box.calls()[0].text, "Number out of range");
  }
  EXPECT_FALSE(FONTEDITED) << "the grid is not part of the font";
}

TEST_F(GridGuides, GuidesDialogShowsStoresAndRefusesAsAWhole) {
  const auto before = ZELK3H::GUIDELINES;
  {
    zelktest::ScriptedMessageBox box;
    whenModal([](QDialog* d) {
      EXPECT_EQ(child<QLineEdit>(d, "d_hguides")->text(), "0 -20 700");
      EXPECT_EQ(child<QLineEdit>(d, "d_vguides")->text(), "50");
      EXPECT_TRUE(child<QCheckBox>(d, "d_includeguides")->isChecked());
      typeInto(d, "d_hguides", "1 2 3");
      // Only the vertical text is bad. The horizontal field and the check box hold acceptable
      // changes, so the comparison with before shows that none of the three is stored.
      typeInto(d, "d_vguides", "4 x");
      child<QCheckBox>(d, "d_includeguides")->setChecked(false);
      clickButton(d, "IDOk");
      EXPECT_TRUE(d->isVisible());
      EXPECT_EQ(child<QLineEdit>(d, "d_vguides")->text(), "4 x") << "the text stays for correction";
      clickButton(d, "IDCancel");
    });
    ZELKMAIN::SETGUIDES();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Invalid entry.");
    EXPECT_EQ(box.calls()[0].caption, "Error");
    EXPECT_EQ(box.calls()[0].flags, 48u);
    EXPECT_EQ(ZELK3H::GUIDELINES, before) << "a valid horizontal field is not kept either";
  }
  whenModal([](QDialog* d) {
    typeInto(d, "d_hguides", "  500   600 ");
    typeInto(d, "d_vguides", "");
    child<QCheckBox>(d, "d_includeguides")->setChecked(false);
    clickButton(d, "IDOk");
  });
  ZELKMAIN::SETGUIDES();
  const auto& g = ZELK3H::GUIDELINES;
  // NUMY falls from 3 to 2 and only that many values are compared, so whatever remains in Y[3]
  // does not matter.
  EXPECT_EQ(entries(g.NUMY, g.Y), (std::vector<int>{500, 600}));
  EXPECT_EQ(g.NUMX, 0);
  EXPECT_EQ(g.SNAPMETRICS, 0);
  EXPECT_EQ(g.SHOWN, before.SHOWN) << "the show and snap flags belong to the menu";
}

}  // namespace
}  // namespace editortest
