// The validation window's list and Repair button, and the options dialog.
#include "model/nodesunit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <vector>

#include "../nodes_builder.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/zelk3h_records.h"

namespace {

using NODESUNIT::NODES;

// The glyph, the metrics, the options and the findings are globals, set up before the window is
// built and put back afterwards. The tests drive the window by calling its handlers directly. Rows
// of the list are 30 pixels high, so y 15 is the middle of the first row and 45 of the second.
class ValidateWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The new record is copied into the global and its temporary owner frees it at the end of the
    // statement; NODES itself stays the same object.
    NODES = *NODESUNIT::newNodes();
    NODES.IsCubic = 1;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    ZELK3H::METRICS.usWinAscent = 1000;
    ZELK3H::METRICS.usWinDescent = 300;
    VALIDATE::SETVALIDATEOPTIONS();
    VALIDATE::CLEARERRORS();
    window = std::make_unique<VALIDATEGUI::Thvalidate>(nullptr);
    // A plain pointer that owns nothing; the unique_ptr keeps the window alive.
    VALIDATEGUI::HVALIDATE = window.get();
    VALIDATEGUI::ERRORSELECT = 0;
    window->show();
  }
  void TearDown() override {
    // Cleared before the window is destroyed, so the global does not point at a dead window.
    VALIDATEGUI::HVALIDATE = nullptr;
    window.reset();
    VALIDATE::CLEARERRORS();
    VALIDATE::SETVALIDATEOPTIONS();
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
  }
  std::unique_ptr<VALIDATEGUI::Thvalidate> window;
};

TEST_F(ValidateWindow, RowsSelectAndRepairFollowsTheKind) {
  geomtest::addContour(NODES, {{0, 0}, {0, 500}, {500, 500}}, false);  // open: not repairable
  geomtest::addSquare(NODES, 600, 0, 300);
  geomtest::addSquare(NODES, 700, 100, 100);  // inner, same direction: repairable
  // The open contour keeps the direction check from running, so the two nested squares add no
  // finding of their own and the count is 2.
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(VALIDATE::THISERROR.count, 2);  // open contour and "cannot check direction"
  window->mousedown(15);
  EXPECT_EQ(VALIDATEGUI::ERRORSELECT, 1);
  EXPECT_FALSE(window->hv3->isEnabled());

  // Without the open contour the direction check can run, and the inner square is the single
  // finding, one that Repair can handle.
  NODES = *NODESUNIT::newNodes();
  NODES.IsCubic = 1;
  geomtest::addSquare(NODES, 0, 0, 600);
  geomtest::addSquare(NODES, 100, 100, 200);
  VALIDATE::VALIDATETHISGLYPH(0);
  ASSERT_EQ(VALIDATE::THISERROR.count, 1);
  window->mousedown(15);
  EXPECT_EQ(VALIDATEGUI::ERRORSELECT, 1);
  EXPECT_TRUE(window->hv3->isEnabled());
  window->mousedown(45);  // the first blank row under the list deselects
  EXPECT_EQ(VALIDATEGUI::ERRORSELECT, 0);
  EXPECT_FALSE(window->hv3->isEnabled());
  window->mousedown(15);
  // y 200 falls in the seventh row, well below the one finding. Only the blank row directly under
  // the list clears the selection.
  window->mousedown(200);  // further down: the selection stays
  EXPECT_EQ(VALIDATEGUI::ERRORSELECT, 1);
}

TEST_F(ValidateWindow, TimerForgetsTheResultOfAnEditedGlyph) {
  geomtest::addSquare(NODES, 0, 0, 300);
  VALIDATE::VALIDATETHISGLYPH(0);
  // The result is held twice, as the current findings and as the font's entry for the glyph. The
  // timer has to forget both.
  VALIDATE::FONTERRORS(0) = VALIDATE::THISERROR;
  ZELK3H::VALIDATEON = true;
  ZELK3::FOPEN = true;
  // GGG counts glyphs from 1 while the validator counts from 0, so 1 here belongs to entry 0.
  ZELK3::GGG = 1;
  NODES.Changed = 1;
  // Called directly, so the test does not wait for a real timer to fire.
  window->Timer();
  EXPECT_EQ(VALIDATE::STATUSOF(0), 0);
  EXPECT_EQ(VALIDATE::THISERROR.status, 0);
  // TearDown does not reset these two flags, so the test does it itself.
  ZELK3H::VALIDATEON = false;
  ZELK3::FOPEN = false;
}

// The list says which checks ran when the options left some out: in place of "Glyph OK" when
// nothing was found, under the findings otherwise, the shorter of the lists of those that ran and
// those that did not; from the options of the pass, not those set afterwards.
TEST_F(ValidateWindow, ListSaysWhichChecksRan) {
  // A check without a name would leave a bare "checked:" row in the list.
  for (const uint8_t kind : VALIDATE::CHECKKINDS) EXPECT_FALSE(DLG_VALIDATE::CHECKNAME(kind).isEmpty()) << int(kind);
  struct Case {
    const char* name;
    std::function<void()> options;
    bool crossing;  // the glyph: a contour crossing itself and an open one that almost levels, or a square
    QStringList rows;  // the last rows of the list
  };
  // The numbers follow from what depends on what. Unticking self-intersection also stops Contour
  // direction, which needs it, so 20 becomes 18; unticking intersections and duplicates stops
  // three and leaves 17. The shorter list is shown: with 18 run, the 2 left out are named; with 3
  // run, those 3 are.
  const std::vector<Case> cases = {
      {"every check on, clean", [] {}, false, {QStringLiteral("Glyph OK - no errors, no warnings")}},
      {"variable font, clean",
       [] {
         ZELK3H::METRICS.VARSTATE = 3;
         // Cuts the options down to the three checks a variable font keeps; it has to follow the
         // change of VARSTATE it depends on.
         VALIDATEGUI::UPDATEVARVALIDATE();
       },
       false,
       {QStringLiteral("No errors, no warnings in 3 of 20 checks"), QStringLiteral("checked: Line almost horizontal/vertical"),
        QStringLiteral("checked: Nodes outside clipping area"), QStringLiteral("checked: Contours far away")}},
      {"variable font, a contour crossing itself",
       [] {
         ZELK3H::METRICS.VARSTATE = 3;
         VALIDATEGUI::UPDATEVARVALIDATE();
       },
       true,
       {QStringLiteral("3 of 20 checks ran"), QStringLiteral("checked: Line almost horizontal/vertical"),
        QStringLiteral("checked: Nodes outside clipping area"), QStringLiteral("checked: Contours far away")}},
      {"self-intersection switched off", [] { VALIDATE::VALIDATE_OPTIONS[2] = 0; }, true,
       {QStringLiteral("18 of 20 checks ran"), QStringLiteral("not checked: Self-intersecting contour"),
        QStringLiteral("not checked: Contour direction, it needs:"),
        QStringLiteral("    Self-intersecting contour (unticked)")}},
      {"open contours switched off, clean", [] { VALIDATE::VALIDATE_OPTIONS[3] = 0; }, false,
       {QStringLiteral("No errors, no warnings in 18 of 20 checks"), QStringLiteral("not checked: Open contours"),
        QStringLiteral("not checked: Contour direction, it needs:"), QStringLiteral("    Open contours (unticked)")}},
      {"intersections and duplicates switched off, clean",
       [] {
         VALIDATE::VALIDATE_OPTIONS[4] = 0;
         VALIDATE::VALIDATE_OPTIONS[5] = 0;
       },
       false,
       {QStringLiteral("No errors, no warnings in 17 of 20 checks"), QStringLiteral("not checked: Intersecting contours"),
        QStringLiteral("not checked: Duplicate contours"),
        QStringLiteral("not checked: Contour direction, it needs:"),
        QStringLiteral("    Intersecting contours (unticked)"), QStringLiteral("    Duplicate contours (unticked)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new glyph, default options and VARSTATE 0, so what one case switched
    // off cannot reach the next.
    NODES = *NODESUNIT::newNodes();
    NODES.IsCubic = 1;
    VALIDATE::SETVALIDATEOPTIONS();
    ZELK3H::METRICS.VARSTATE = 0;
    if (c.crossing) {
      // The side going up from (100, 100) to (100, 400) crosses the one from (0, 300) to (300,
      // 300) at (100, 300).
      geomtest::addContour(NODES, {{0, 0}, {0, 300}, {300, 300}, {300, 100}, {100, 100}, {100, 400}, {400, 400},
                                   {400, 0}});
      // The last side rises 5 units over 300. This gives the variable font case a finding, since
      // self-intersection is not among its three checks.
      geomtest::addContour(NODES, {{600, 0}, {600, 500}, {900, 505}}, false);
    } else {
      geomtest::addSquare(NODES, 0, 0, 300);
    }
    // Has to come before the validation, because the pass records which checks it ran with.
    c.options();
    VALIDATE::VALIDATETHISGLYPH(0);
    VALIDATE::SETVALIDATEOPTIONS();  // options changed after the pass leave its record as it was
    window->resize(400, 400);
    QPixmap list(window->herrorlist->size());
    {
      QPainter p(&list);
      // Painting fills the probeRows property with the rows drawn, so the list can be read as text
      // from an off-screen pixmap.
      window->ErrorPaint(p);
    }
    QStringList shown;
    for (const QVariant& v : window->herrorlist->property("probeRows").toList())
      shown << v.toMap().value(QStringLiteral("text")).toString();
    // Taken before the findings are cut off below, because the click needs the position in the
    // full list: with 4 rows the last one is at 30 * 4 - 15 = 105.
    const int all = static_cast<int>(shown.size());
    if (c.crossing) {
      ASSERT_GT(shown.size(), c.rows.size()) << "the findings come first";
      EXPECT_NE(shown.front(), QStringLiteral("Glyph OK - no errors, no warnings"));
      // Keeps the tail only; which findings come before it is not compared.
      shown = shown.mid(shown.size() - c.rows.size());
    }
    EXPECT_EQ(shown, c.rows);
    // Rows that tell about checks are not findings, so a click on one must select nothing.
    window->mousedown(30 * all - 15);  // the last row: a check, or "Glyph OK"
    EXPECT_EQ(VALIDATEGUI::ERRORSELECT, 0);
  }
  ZELK3H::METRICS.VARSTATE = 0;
}

// reject() has to store the boxes just as OK does. Slot 100 holds the direction choice, 1 for
// automatic and 2 for clockwise. Box numbers are not slot numbers for the warnings: far away is
// box 9 but slot 111.
TEST(ValidateOptions, EveryWayOutKeepsTheBoxes) {
  VALIDATE::SETVALIDATEOPTIONS();
  {
    DLG_VALIDATE::TForm_validate dlg(nullptr);
    dlg.d_ve[2]->setChecked(false);  // self-intersection off
    dlg.d_vw[9]->setChecked(false);  // far away off
    dlg.d_vd_CW->setChecked(true);
    dlg.reject();  // the close box
  }
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[2], 0);
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[111], 0);
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[100], 2);
  {
    DLG_VALIDATE::TForm_validate dlg(nullptr);
    EXPECT_FALSE(dlg.d_ve[2]->isChecked());
    EXPECT_TRUE(dlg.d_vd_CW->isChecked());
    // setChecked gives a known starting point, whatever state the box opened in. click() then
    // turns it on the way a user would and sends the clicked signal, which setChecked does not.
    dlg.d_ve[6]->setChecked(false);
    dlg.d_ve[6]->click();  // direction on again: the checks it needs come back
    EXPECT_TRUE(dlg.d_ve[2]->isChecked());
    EXPECT_TRUE(dlg.d_vd_Auto->isEnabled());
    // Box 9 was stored as off by the first dialog, so this click finds a mixed set and checks the
    // lot; the next one finds them all checked and clears them.
    dlg.d_warn_all->click();  // not all checked: all become checked
    for (int i = 1; i <= 9; ++i) EXPECT_TRUE(dlg.d_vw[i]->isChecked()) << i;
    dlg.d_warn_all->click();  // all checked: all cleared
    for (int i = 1; i <= 9; ++i) EXPECT_FALSE(dlg.d_vw[i]->isChecked()) << i;
    dlg.d_vd_Auto->setChecked(true);
    dlg.IDOk->click();
  }
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[2], 1);
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[105], 0);
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[100], 1);
  // There is no fixture here to restore the global options.
  VALIDATE::SETVALIDATEOPTIONS();
}

TEST(ValidateOptions, VariableFontOffersThreeWarnings) {
  VALIDATE::SETVALIDATEOPTIONS();
  // Set before the dialog is built, since the constructor decides which boxes are enabled.
  ZELK3H::METRICS.VARSTATE = 1;
  {
    DLG_VALIDATE::TForm_validate dlg(nullptr);
    // The 11 error boxes and 9 warning boxes make up the 20 checks the list counts. A variable
    // font keeps none of the errors and three of the warnings.
    for (int i = 1; i <= 11; ++i) EXPECT_FALSE(dlg.d_ve[i]->isEnabled()) << i;
    int usable = 0;
    for (int i = 1; i <= 9; ++i) usable += dlg.d_vw[i]->isEnabled() ? 1 : 0;
    EXPECT_EQ(usable, 3);
    EXPECT_TRUE(dlg.d_vw[4]->isEnabled());  // line almost horizontal/vertical
    EXPECT_FALSE(dlg.d_vd_CW->isEnabled());
    dlg.accept();
  }
  // Disabled boxes alone are not the point: the options themselves must also have the error checks
  // off and keep the warnings that remain.
  VALIDATEGUI::UPDATEVARVALIDATE();
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[2], 0);
  EXPECT_EQ(VALIDATE::VALIDATE_OPTIONS[105], 1);
  ZELK3H::METRICS.VARSTATE = 0;
  VALIDATE::SETVALIDATEOPTIONS();
}

}  // namespace
