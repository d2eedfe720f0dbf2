// The validation window's Repair in an open font: a repair that changes the glyph takes one undo
// step; one that leaves the outline as it was takes none and says so, and so does a merge that
// would move no point (refused, its row kept) and a repair that would bring back an outline the
// glyph's repairs already gave one after the other (after Undo the repairs start a new run).
#include "test_session_support.h"

#include <string>
#include <utility>
#include <vector>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_undo.h"
#include "geometry/nodes_builder.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

class ValidateRepairUndo : public ::testing::Test {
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
  // The glyph in hand given one contour, stored and validated.
  static void draw(const std::vector<geomtest::Node>& nodes) {
    const uint8_t cubic = NODES.IsCubic;
    NODES = *NODESUNIT::newNodes();
    NODES.IsCubic = cubic;
    geomtest::addContour(NODES, nodes);
    NODES.Changed = 1;
    ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
    NODES.Changed = 0;
    VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(ZELK3::GGG - 1));
  }
};

TEST_F(ValidateRepairUndo, AStepOnlyForAChange) {
  // a bow tie crossing at a node: cut into its two triangles, one undo step
  draw({{100, 0}, {100, 400}, {300, 200}, {500, 0}, {500, 400}, {300, 200}});
  int crossing = 0;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
    if (VALIDATE::THISERROR.entries[e].kind == 2) crossing = e;
  ASSERT_GT(crossing, 0);
  VALIDATEGUI::ERRORSELECT = static_cast<uint16_t>(crossing);
  const int32_t undos = UNDOUNIT::NUMBERUNDOS();
  zelktest::clearMessages();
  VALIDATEGUI::DOREPAIR();
  EXPECT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), undos + 1);
  EXPECT_TRUE(zelktest::quietMessages().empty());
  EXPECT_EQ(VALIDATE::THISERROR.status, 3);

  // a row whose repair finds nothing to change (a line "made straight"): no step, a message
  draw({{100, 0}, {100, 400}, {500, 400}, {500, 0}});
  ASSERT_EQ(VALIDATE::THISERROR.count, 0);
  VALIDATE::THISERROR.status = 2;
  VALIDATE::THISERROR.count = 1;
  VALIDATE::THISERROR.entries[1] = {104, 8, 1, 1, 2, 0};
  VALIDATEGUI::ERRORSELECT = 1;
  const int32_t before = UNDOUNIT::NUMBERUNDOS();
  zelktest::clearMessages();
  VALIDATEGUI::DOREPAIR();
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), before);
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  EXPECT_NE(zelktest::quietMessages()[0].text.find("nothing"), std::string::npos);
  EXPECT_EQ(VALIDATE::THISERROR.status, 3);  // validated again
}

TEST_F(ValidateRepairUndo, AMergeThatMovesNoPointIsRefused) {
  // an open contour crossing itself: no merge takes it, so its repair moves no point
  NODES = *NODESUNIT::newNodes();
  NODES.IsCubic = 0;
  geomtest::addContour(NODES, {{0, 0}, {500, 500}, {500, 0}, {0, 500}}, false);
  NODES.Changed = 1;
  ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
  NODES.Changed = 0;
  VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(ZELK3::GGG - 1));
  int crossing = 0;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
    if (VALIDATE::THISERROR.entries[e].kind == 2) crossing = e;
  ASSERT_GT(crossing, 0);
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  VALIDATEGUI::ERRORSELECT = static_cast<uint16_t>(crossing);
  const int32_t undos = UNDOUNIT::NUMBERUNDOS();
  zelktest::clearMessages();
  VALIDATEGUI::DOREPAIR();
  EXPECT_TRUE(VALIDATE::REPAIRREFUSED);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), undos);
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  EXPECT_NE(zelktest::quietMessages()[0].text.find("not made"), std::string::npos);
  EXPECT_EQ(NODES.NumPoints, before->NumPoints);
  for (int p = 1; p <= NODES.NumPoints; ++p) EXPECT_TRUE(NODES.Points[p] == before->Points[p]);
  bool kept = false;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e) kept = kept || VALIDATE::THISERROR.entries[e].kind == 2;
  EXPECT_TRUE(kept);
}

// The row "Contour in wrong direction" on contour 1 of the glyph in hand, selected.
void selectDirectionRow() {
  VALIDATE::THISERROR.status = 1;
  VALIDATE::THISERROR.count = 1;
  VALIDATE::THISERROR.entries[1] = {7, 1, 1, 0, 0, 0};
  VALIDATEGUI::ERRORSELECT = 1;
}

// Repair pressed: whether it took an undo step, and the messages it gave.
std::pair<bool, std::vector<std::string>> repair() {
  const int32_t undos = UNDOUNIT::NUMBERUNDOS();
  zelktest::clearMessages();
  VALIDATEGUI::DOREPAIR();
  std::vector<std::string> texts;
  for (const auto& m : zelktest::quietMessages()) texts.push_back(m.text);
  return {UNDOUNIT::NUMBERUNDOS() == undos + 1, texts};
}

// A lone square turned round by its row and turned back by the same row again.
TEST_F(ValidateRepairUndo, TurningBackToWhereTheRepairsStartedIsRefused) {
  draw({{100, 100}, {100, 600}, {600, 600}, {600, 100}});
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
