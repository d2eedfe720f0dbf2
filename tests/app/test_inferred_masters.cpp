// Points moved at a glyph whose masters leave points to be inferred from their neighbours: a point
// moved by Point > Move..., by the arrow keys, or dragged (a node, a handle, an off-curve point of
// the points view) moves at every location by as much as at the default, and every other point
// stays where the source has it at every location: the deltas the masters inferred for the points
// of the moved contour are listed with the values they had before the move. Every instance of the
// saved font (the axes' ends and points between, the corners, halfway along both) is the source's
// instance with the same points moved (fontTools' instancer). Undo after the masters were
// matched to the moved outline gives the masters back as they came.

#include <QPoint>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "editor/editor_pointcmds.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "variation/ui/thvar.h"
#include "test_masters_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using masterstest::compareInstances;
using masterstest::glyphOf;
using masterstest::goTo;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

namespace {

constexpr const char* kInferred = "fixtures/inferred-masters.ttf";

bool openInferred(ZELK3::Thwindow& window, ScriptedFiles& files, const std::filesystem::path& dir) {
  const std::filesystem::path to = dir / "inferred-masters.ttf";
  std::filesystem::copy_file(zelktest::fontPath(kInferred), to, std::filesystem::copy_options::overwrite_existing);
  files.answer(to.string());
  window.DISPATCH("OpenClicked");
  return ZELK3::FOPEN;
}

// The point of contour 1 at `at` in view mode `view`, made the current one: a node by its
// position, or (points view) an off-curve point by the control after a node.
void pick(int view, TPOINT at) {
  ZELK3::SETVIEWMODE(view);
  ZELK3::SELPOINTS = 0;
  const int c = 1;
  for (int k = 1; k <= NODES.ContourCount[size_t(c)]; ++k) {
    const size_t i = size_t(NODESUNIT::NODEREF(c, k));
    const bool node = NODES.PointFlags[i] & NODESUNIT::PF_ONCURVE;
    const bool control = view == 2 && (NODES.PointFlags[i] & NODESUNIT::PF_CURVE);
    if ((node && NODES.Points[i] == at) || (control && NODES.QControl[i] == at)) {
      ZELK3::SELCONTOUR = c;
      ZELK3::SELPOINT = k;
      ZELK3::SELNODE = node && NODES.Points[i] == at;
      ZELK3::CMENUPOINTS();
      return;
    }
  }
  FAIL() << "no point (" << at.x << ", " << at.y << ") in contour 1";
}

// A drag with the Select tool from font position `from` by (dx, dy) font units, on a canvas of
// one pixel a unit.
void dragFrom(TPOINT from, int32_t dx, int32_t dy) {
  PANELMAIN::ThPanelMain* panel = PANELMAIN::HPANELMAIN;
  ASSERT_NE(panel, nullptr);
  ZELK3::EDITMODE = 1;
  const int32_t x = ZELK3::XMETRIC(from.x), y = ZELK3::YMETRIC(from.y);
  panel->hPanelMouseDown(Qt::LeftButton, EDITSEAMS::TSHIFT{}, x, y);
  EDITSEAMS::TSHIFT held{};
  held.LEFT = true;
  panel->hPanelMouseMove(held, x + dx / 2, y - dy / 2);
  panel->hPanelMouseMove(held, x + dx, y - dy);
  panel->hPanelMouseUp(Qt::LeftButton, EDITSEAMS::TSHIFT{}, x + dx, y - dy);
}

// The place of the outgoing handle of the current node (nodes view).
TPOINT outgoingHandle() {
  const size_t s = size_t(NODESUNIT::NODEREF(ZELK3::SELCONTOUR, ZELK3::SELPOINT));
  return {NODES.Points[s].x + NODES.Control2[s].x, NODES.Points[s].y + NODES.Control2[s].y};
}

void moveDialog(int32_t dx, int32_t dy) {
  editortest::whenModal([dx, dy](QDialog* d) {
    editortest::typeInto(d, "d_x2", QString::number(dx));
    editortest::typeInto(d, "d_y2", QString::number(dy));
    editortest::clickButton(d, "IDOk");
  });
  PANELMAIN::MOVEPOINTS();
}

struct TMoveCase {
  const char* name;
  std::function<void()> edit;
};

// Each way of moving points, at points each master lists or leaves to be inferred.
const std::vector<TMoveCase>& moveCases() {
  static const std::vector<TMoveCase> cases = {
      // a node the weight master lists, the inferred points beside it
      {"Point > Move... at a node", [] { pick(1, {600, 300}); moveDialog(40, 25); }},
      // an off-curve point the corner master lists, in the points view
      {"Point > Move... at an off-curve point", [] { pick(2, {540, 520}); moveDialog(-30, 35); }},
      // arrow moves: one step for the run
      {"arrow moves",
       [] {
         pick(1, {100, 0});
         ZELK3::MANMOVE = false;
         ZELKMAIN::MOVESELECTED(10, 0);
         ZELKMAIN::MOVESELECTED(10, 0);
         ZELKMAIN::MOVESELECTED(0, 10);
       }},
      {"a node dragged", [] { pick(1, {300, 520}); dragFrom({300, 520}, 35, -25); }},
      {"a handle dragged",
       [] {
         pick(1, {600, 60});
         dragFrom(outgoingHandle(), -40, 30);
       }},
      // an off-curve point no master lists
      {"an off-curve point dragged", [] { pick(2, {60, 260}); dragFrom({60, 260}, 45, 20); }},
  };
  return cases;
}

void canvas() {
  ZELK3::MAG = 1;
  ZELK3::CLIENTX = ZELK3::CLIENTY = 900;
}

}  // namespace

TEST_F(FileCommands, PointsMovedAtAGlyphWithInferredDeltasMoveNoOtherPoint) {
  const std::string src = zelktest::fontPath(kInferred).string();
  int n = 0;
  for (const TMoveCase& c : moveCases()) {
    SCOPED_TRACE(c.name);
    ScriptedFiles files;
    const std::filesystem::path dir = tmp.path() / std::to_string(++n);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(openInferred(*window, files, dir));
    goTo(glyphOf('a'));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ZELK3SEAMS::GLYPHHASMASTER(glyphOf('a')));
    canvas();
    const std::string outline = ZELK3::POINTSSTATE(NODES);
    c.edit();
    if (HasFatalFailure()) return;
    EXPECT_NE(ZELK3::POINTSSTATE(NODES), outline) << "the edit moved a point";
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    const std::string out = (dir / "moved.ttf").string();
    files.answer(out);
    ASSERT_TRUE(ZELKMAIN::SAVEFONT());
    std::string log;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out) + " 2>&1", &log), 0) << log;
    EXPECT_EQ(compareInstances("instances_edit_compare.py", src, out, {"a"}), "ok\n");
    ZELKMAIN::CloseClicked();
    ASSERT_FALSE(ZELK3::FOPEN);
  }
}

// A point moved, a master's row chosen in the Master Outlines window and the default outline's
// again (the masters are matched to the moved outline on the way), then Undo: the outline and the
// masters as they came, and a save writes the source's instances; Redo lists the deltas again.
TEST_F(FileCommands, PointMovedAndStoredTakenBackGivesTheMastersBack) {
  ScriptedFiles files;
  ASSERT_TRUE(openInferred(*window, files, tmp.path()));
  const std::string src = zelktest::fontPath(kInferred).string();
  ZELK3::OPENVARWINDOW();
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  canvas();
  const std::string outline = ZELK3::POINTSSTATE(NODES), masters = ZELK3::MASTERSSTATE();
  pick(1, {600, 300});
  moveDialog(40, 25);
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(ZELK3::MASTERSSTATE(), masters) << "a move alone leaves the masters";
  auto* hvar = dynamic_cast<VARGUI::Thvar*>(ZELK3::GLOBAL_HVAR);
  ASSERT_NE(hvar, nullptr);
  hvar->hvarlist->grab();  // the window shows the glyph's rows
  for (const uint16_t row : {2, 1}) {
    hvar->MouseDown((row - 1) * (VARGUI::CELLY + 51) + 10);
    ASSERT_EQ(ZELK3H::VARSEL, row - 1);
  }
  const std::string listed = ZELK3::MASTERSSTATE();
  EXPECT_NE(listed, masters) << "storing the moved outline lists the inferred deltas";
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(ZELK3::MASTERSSTATE(), masters);
  window->DISPATCH("hmRedo_1200Click");
  EXPECT_EQ(ZELK3::MASTERSSTATE(), listed);
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::MASTERSSTATE(), masters);
  EXPECT_EQ(NODES.Changed, 0);
  const std::string out = (tmp.path() / "back.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  EXPECT_EQ(compareInstances("instances_edit_compare.py", src, out, {"a"}), "ok\n");
  ZELK3::CLOSEVARWINDOW();
}
