// Reverse at a glyph with masters turns every master's contour with the default outline: from the
// point pop-up at a clicked node and from the Contour menu, for a contour that starts on a real
// node, one stored from the off-curve point after its first node, one whose first node is implied
// and contours of on-curve points only. Every instance of the saved font is the source's instance
// with those contours turned round (fontTools' instancer). Undo before the save gives the outline
// and the marks back and the masters stay as they came; at a master shown in Variable font mode
// Reverse is not offered. A change of structure after a Reverse in the same visit (Delete contour,
// Point > Delete) carries the turn to every master first, or is refused with a word and no undo
// step; a deleted point's neighbours keep their places where a master infers them from it; Undo
// after a visit to a master's row gives back the outline and the marks.

#include <filesystem>
#include <string>

#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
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
#include "variation/interpolate_walk.h"
#include "variation/ui/thvar.h"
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
using masterstest::compareInstances;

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

namespace {

// Selects the point of contour c at (x, y) in the TrueType points view: a node's position or the
// control after it.
void selectPointAt(int c, NODESUNIT::TPOINT at) {
  ZELK3::SETVIEWMODE(2);
  const int s = NODES.ContourStart[size_t(c)];
  for (int k = 1; k < NODES.ContourCount[size_t(c)]; ++k) {
    const size_t i = size_t(s + k - 1);
    const bool node = NODES.PointFlags[i] & NODESUNIT::PF_ONCURVE, control = NODES.PointFlags[i] & NODESUNIT::PF_CURVE;
    if ((node && NODES.Points[i] == at) || (control && NODES.QControl[i] == at)) {
      ZELK3::SELCONTOUR = c;
      ZELK3::SELPOINT = k;
      ZELK3::SELNODE = node && NODES.Points[i] == at;
      ZELK3::SELPOINTS = 0;
      ZELK3::CMENUPOINTS();
      return;
    }
  }
  FAIL() << "no point (" << at.x << ", " << at.y << ") in contour " << c;
}

// Selects contour c by its first point in the TrueType points view.
void selectContour(Thwindow& window, int c) {
  ZELK3::SETVIEWMODE(2);
  ZELK3::SELCONTOUR = c;
  ZELK3::SELPOINT = 1;
  ZELK3::SELNODE = true;
  ZELK3::CMENUPOINTS();
  window.DISPATCH("hmSelectcontour_3504Click");
  ASSERT_GT(ZELK3::SELPOINTS, 0);
}

}  // namespace

// A contour turned round, then in the same visit (Edit restricted opened) a contour deleted with
// Delete contour or a point deleted with Point > Delete in the TrueType points view; or a point
// deleted whose neighbours take their deltas at a master from it. Every instance of the saved font
// is the source's instance with the same edits (fontTools' instancer): the turn is carried to
// every master before the structure changes, and the points left behind stay where they were at
// every location.
TEST_F(FileCommands, ReverseThenAChangeOfStructureAtAGlyphWithMasters) {
  const struct {
    uint32_t glyph;
    int reverse;            // the contour turned round from the pop-up (0: none)
    int contour;            // the contour deleted, or the contour of the point deleted
    NODESUNIT::TPOINT point;  // the point deleted ({-1, -1}: the contour goes)
    std::vector<std::string> edits;
  } cases[] = {
      // the turned contour's points' kinds no longer run as its masters' do
      {'a', 1, 2, {-1, -1}, {"a:reverse:1", "a:delcontour:2"}},
      {'a', 1, 2, {350, 220}, {"a:reverse:1", "a:delpoint:2:3"}},
      {'a', 3, 1, {-1, -1}, {"a:reverse:3", "a:delcontour:1"}},
      // the turned contour's points' kinds run as before
      {'o', 2, 1, {600, 600}, {"o:reverse:2", "o:delpoint:1:3"}},
      {'o', 1, 2, {-1, -1}, {"o:reverse:1", "o:delcontour:2"}},
      // an off-curve point listed by the middle master, whose neighbours it lists not
      {'a', 0, 1, {520, 500}, {"a:delpoint:1:4"}},
      {'a', 0, 3, {700, 100}, {"a:delpoint:3:2"}},
  };
  const std::string src = zelktest::fontPath(kFont).string();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.edits));
    ScriptedFiles files;
    zelktest::ScriptedMessageBox box;
    const std::filesystem::path dir = tmp.path() / std::to_string(++n);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(openFixture(*window, files, dir));
    goTo(glyphOf(c.glyph));
    if (HasFatalFailure()) return;
    if (c.reverse > 0) {
      choosePopupItemAt(c.reverse, 2, "hmReverse_CON3506");
      ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    }
    ZELKMAIN::EDIT_RESTRICTED();
    ASSERT_EQ(ZELK3H::EDITLEVEL, 1);
    const int contours = NODES.NumContours;
    if (c.point.x < 0) {
      selectContour(*window, c.contour);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(ZELK3::ITEMENABLED(3003));
      window->DISPATCH("hmDeletecontour_3003Click");
      EXPECT_EQ(NODES.NumContours, contours - 1);
    } else {
      selectPointAt(c.contour, c.point);
      if (HasFatalFailure()) return;
      const int points = INTERPOLATE::COUNT_VAR_POINTS(NODES);
      window->DISPATCH("hmDelete_3500Click");
      EXPECT_EQ(INTERPOLATE::COUNT_VAR_POINTS(NODES), points - 1);
    }
    for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
    const std::string out = (dir / "edited.ttf").string();
    files.answer(out);
    ASSERT_TRUE(ZELKMAIN::SAVEFONT());
    std::string log;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out) + " 2>&1", &log), 0) << log;
    EXPECT_EQ(compareInstances("instances_edited_compare.py", src, out, c.edits), "ok\n");
    ZELKMAIN::CloseClicked();
    ASSERT_FALSE(ZELK3::FOPEN);
  }
}

// A contour turned round that the masters cannot follow (the store's matching made to fail):
// Delete contour and Point > Delete say so, delete nothing and take no undo step.
TEST_F(FileCommands, AChangeOfStructureTheMastersCannotFollowIsRefusedWithAWord) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  choosePopupItemAt(1, 2, "hmReverse_CON3506");
  ZELKMAIN::EDIT_RESTRICTED();
  const auto match = ZELK3SEAMS::VARMATCHSTRUCTURE;
  ZELK3SEAMS::VARMATCHSTRUCTURE = [](const NODESUNIT::TNODES&, NODESUNIT::TNODES&, uint16_t) { return false; };
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  for (const bool contour : {true, false}) {
    SCOPED_TRACE(contour ? "Delete contour" : "Point > Delete");
    zelktest::ScriptedMessageBox box;
    if (contour) selectContour(*window, 2);
    else selectPointAt(2, {350, 220});
    if (HasFatalFailure()) break;
    window->DISPATCH(contour ? "hmDeletecontour_3003Click" : "hmDelete_3500Click");
    EXPECT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    EXPECT_EQ(NODES.Changed, 1);
  }
  ZELK3SEAMS::VARMATCHSTRUCTURE = match;
}

// Reverse at the default outline, the Master Outlines window opened (before or after it), a
// master's row chosen and the default outline's again, then Undo: the outline, the masters and
// the marks as they were before the Reverse; a save writes every instance as the source has it.
TEST_F(FileCommands, ReverseTakenBackAfterAVisitToAMaster) {
  for (const bool windowFirst : {true, false}) {
    SCOPED_TRACE(windowFirst ? "window opened before Reverse" : "window opened after Reverse");
    ScriptedFiles files;
    const std::filesystem::path dir = tmp.path() / (windowFirst ? "first" : "after");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(openFixture(*window, files, dir));
    if (windowFirst) ZELK3::OPENVARWINDOW();
    goTo(glyphOf('a'));
    if (HasFatalFailure()) return;
    const std::string outline = ZELK3::POINTSSTATE(NODES);
    const std::string masters = ZELK3::MASTERPOINTS().masters;
    ASSERT_FALSE(windowFirst && masters.empty());
    choosePopupItemAt(1, 2, "hmReverse_CON3506");
    if (!windowFirst) ZELK3::OPENVARWINDOW();
    EXPECT_EQ(NODES.Changed, 1);
    EXPECT_TRUE(ZELK3::FONTHASCHANGES());
    auto* hvar = dynamic_cast<VARGUI::Thvar*>(ZELK3::GLOBAL_HVAR);
    ASSERT_NE(hvar, nullptr);
    hvar->hvarlist->grab();  // the window shows the glyph's rows
    for (const uint16_t row : {2, 1}) {
      hvar->MouseDown((row - 1) * (VARGUI::CELLY + 51) + 10);
      ASSERT_EQ(ZELK3H::VARSEL, row - 1);
    }
    EXPECT_NE(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(NODES.Changed, 1);
    ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    window->DISPATCH("hmUndo_1199Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    if (windowFirst) EXPECT_EQ(ZELK3::MASTERPOINTS().masters, masters);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    const std::string out = (dir / "back.ttf").string();
    files.answer(out);
    ASSERT_TRUE(ZELKMAIN::SAVEFONT());
    EXPECT_EQ(oracle(zelktest::fontPath(kFont).string(), out, {}), "ok\n");
    ZELK3::CLOSEVARWINDOW();
    ZELKMAIN::CloseClicked();
    ASSERT_FALSE(ZELK3::FOPEN);
  }
}
