// The validation window's Repair in an open font, pressed again and again: a repair that would
// bring back an outline the glyph's repairs already gave, one after the other, is refused with a
// message, takes no undo step and keeps the outline; after Undo the repairs start a new run.
#include "test_session_support.h"

#include <string>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_undo.h"
#include "geometry/nodes_builder.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

class ValidateRepairRun : public ::testing::Test {
 protected:
  void SetUp() override {
    openRealFont(zelktest::fontPath("LiberationSans-Regular.ttf").string());
    if (HasFatalFailure()) return;
    ZELK3H::VALIDATEON = true;  // the window counts as open: no window is made
    VALIDATE::SETVALIDATEOPTIONS();
    VALIDATE::CLEARERRORS();
  }
  void TearDown() override {
    VALIDATE::CLEARERRORS();
    VALIDATE::SETVALIDATEOPTIONS();
    VALIDATEGUI::ERRORSELECT = 0;
    resetSession();
  }
  // The row "Contour in wrong direction" on contour 1 of the glyph in hand, selected.
  static void selectDirectionRow() {
    VALIDATE::THISERROR.status = 1;
    VALIDATE::THISERROR.count = 1;
    VALIDATE::THISERROR.entries[1] = {7, 1, 1, 0, 0, 0};
    VALIDATEGUI::ERRORSELECT = 1;
  }
  // Repair pressed: whether it took an undo step, and the messages it gave.
  static std::pair<bool, std::vector<std::string>> repair() {
    const int32_t undos = UNDOUNIT::NUMBERUNDOS();
    zelktest::clearMessages();
    VALIDATEGUI::DOREPAIR();
    std::vector<std::string> texts;
    for (const auto& m : zelktest::quietMessages()) texts.push_back(m.text);
    return {UNDOUNIT::NUMBERUNDOS() == undos + 1, texts};
  }
};

// A lone square turned round by its row and turned back by the same row again.
TEST_F(ValidateRepairRun, TurningBackToWhereTheRepairsStartedIsRefused) {
  const uint8_t cubic = NODES.IsCubic;
  NODES = *NODESUNIT::newNodes();
  NODES.IsCubic = cubic;
  geomtest::addSquare(NODES, 100, 100, 500);
  NODES.Changed = 1;
  ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
  NODES.Changed = 0;
  VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(ZELK3::GGG - 1));
  const std::string start = ZELK3::POINTSSTATE(NODES);

  selectDirectionRow();
  const auto [turnStep, turnTexts] = repair();
  EXPECT_TRUE(turnStep);
  EXPECT_TRUE(turnTexts.empty());
  const std::string turned = ZELK3::POINTSSTATE(NODES);
  ASSERT_NE(turned, start);

  // the glyph was stored and validated between the two presses, as the window does
  selectDirectionRow();
  const auto [backStep, backTexts] = repair();
  EXPECT_TRUE(VALIDATE::REPAIRREFUSED);
  EXPECT_TRUE(VALIDATE::REPAIRREPEATS);
  EXPECT_FALSE(backStep);
  ASSERT_EQ(backTexts.size(), 1u);
  EXPECT_NE(backTexts[0].find("already gave"), std::string::npos) << backTexts[0];
  EXPECT_NE(backTexts[0].find("not made"), std::string::npos) << backTexts[0];
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), turned);

  // Undo takes the turn back: the repairs start anew from there
  ZELK3::RESTOREUNDO();
  ASSERT_EQ(ZELK3::POINTSSTATE(NODES), start);
  VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(ZELK3::GGG - 1));
  selectDirectionRow();
  const auto [againStep, againTexts] = repair();
  EXPECT_TRUE(againStep);
  EXPECT_TRUE(againTexts.empty());
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), turned);
}

}  // namespace
