// Reverse at a glyph with masters turns every master's contour with the default outline: from the
// point pop-up at a clicked node and from the Contour menu, for a contour that starts on a real
// node, one stored from the off-curve point after its first node, one whose first node is implied
// and contours of on-curve points only. Every instance of the saved font is the source's instance
// with those contours turned round (fontTools' instancer). Undo before the save gives the outline
// and the marks back and the masters stay as they came; at a master shown in Variable font mode
// Reverse is not offered.

#include "app/zelk3_filecmds.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/editor_rightbutton.h"
#include "editor/thpanelmain.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/zelk3h_records.h"
#include "test_masters_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using filecmdtest::choosePopupItemAt;
using NODESUNIT::NODES;
using ZELK3::Thwindow;
using masterstest::glyphOf;
using masterstest::goTo;
using masterstest::kFont;
using masterstest::openFixture;
using masterstest::oracle;

TEST_F(FileCommands, ReverseAtAGlyphWithMastersTurnsEveryMaster) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  const std::string src = zelktest::fontPath(kFont).string();
  const uint16_t a = glyphOf('a'), o = glyphOf('o');
  ASSERT_TRUE(ZELK3SEAMS::GLYPHHASMASTER(a));
  // a: every contour from the pop-up, each at a node of its own
  goTo(a);
  if (HasFatalFailure()) return;
  ASSERT_EQ(NODES.NumContours, 3);
  ASSERT_EQ(ZELK3H::EDITLEVEL, 2);
  EXPECT_TRUE(NODESUNIT::STOREDFROMCONTROL(NODES, 2)) << "contour 2 runs from its last point";
  EXPECT_FALSE(NODES.PointFlags[size_t(NODES.ContourStart[3])] & NODESUNIT::PF_ONCURVE) << "an implied first node";
  for (const auto& [c, k] : {std::pair{1, 3}, {2, 2}, {3, 2}}) {
    SCOPED_TRACE(c);
    choosePopupItemAt(c, k, "hmReverse_CON3506");
  }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 3);
  EXPECT_EQ(NODES.Changed, 1);
  // o: the diamond, from the Contour menu with its contour selected (its points' kinds run the
  // same way either way round)
  goTo(o);
  if (HasFatalFailure()) return;
  ZELK3::SELCONTOUR = 2;
  ZELK3::SELPOINT = 1;
  ZELK3::SELNODE = true;
  ZELK3::CMENUPOINTS();
  window->DISPATCH("hmSelectcontour_3504Click");
  ASSERT_GT(ZELK3::SELPOINTS, 0);
  ASSERT_TRUE(ZELK3::ITEMENABLED(3000));
  window->DISPATCH("hmReverse_3000Click");
  EXPECT_EQ(NODES.Changed, 1);
  const std::string out = (tmp.path() / "turned.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out) + " 2>&1", &log), 0) << log;
  EXPECT_EQ(oracle(src, out, {"a:1,2,3", "o:2"}), "ok\n");
}

// Reverse from the pop-up taken back by Undo: the outline, the glyph's mark and the font's as they
// were, and a save writes every instance as the source has it.
TEST_F(FileCommands, ReverseAtAGlyphWithMastersTakenBack) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  const std::string src = zelktest::fontPath(kFont).string();
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  ZELK3::FONTEDITED = false;
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  choosePopupItemAt(2, 3, "hmReverse_CON3506");
  ASSERT_NE(ZELK3::POINTSSTATE(NODES), outline);
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  const std::string out = (tmp.path() / "back.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  EXPECT_EQ(oracle(src, out, {}), "ok\n");
}

// A master shown in Variable font mode: Reverse is offered neither in the Contour menu nor in the
// pop-up, and the command reached anyway changes nothing; at the default outline it is offered.
TEST_F(FileCommands, ReverseIsNotOfferedAtAMaster) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  window->DISPATCH("hmSelectall_2501Click");
  for (const uint16_t master : {uint16_t(1), uint16_t(0)}) {
    SCOPED_TRACE(master);
    ZELK3H::VARON = true;
    ZELK3H::VARSEL = master;
    ZELK3::CMENUPOINTS();
    EXPECT_EQ(ZELK3::ITEMENABLED(3000), master == 0);
    EXPECT_EQ(ZELK3::ITEMENABLED(ZELK3::MI::CON3506), master == 0);
    if (master > 0) {
      const std::string outline = ZELK3::POINTSSTATE(NODES);
      ZELKMAIN::REVERSE();
      EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
      EXPECT_EQ(NODES.Changed, 0);
    }
  }
  ZELK3H::VARON = false;
  ZELK3H::VARSEL = 0;
  ZELK3::CMENUPOINTS();
}
