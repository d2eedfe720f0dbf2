// Flips, turns, stretches and skews at a glyph with masters move every master's points as they
// move the default outline's: every instance of the saved font is the source's instance with the
// same transform of the same contours (fontTools' instancer), the intermediate master's inferred
// points included. Undo gives back the outline, the masters and the marks; Redo makes the change
// again.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/diabase.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_status.h"
#include "app/zelk3_transforms.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/editor_drawtools.h"
#include "editor/editor_state.h"
#include "test_masters_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using masterstest::glyphOf;
using masterstest::goTo;
using masterstest::kFont;
using masterstest::openFixture;
using masterstest::oracle;
using NODESUNIT::NODES;

namespace {

// Selects contour c alone, as Point > Select contour does at its clicked node.
void selectContour(ZELK3::Thwindow& window, int c) {
  window.DISPATCH("hmSelectnone_2502Click");
  ZELK3::SELCONTOUR = c;
  ZELK3::SELPOINT = 1;
  ZELK3::SELNODE = true;
  ZELK3::CMENUPOINTS();
  window.DISPATCH("hmSelectcontour_3504Click");
  ASSERT_GT(ZELK3::SELPOINTS, 0);
}

std::string number(long double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12Lg", v);
  return text;
}

// The oracle's argument for contour c of glyph `glyph` transformed by m about centre.
std::string edit(const char* glyph, int c, const NODESUNIT::TTRANS& m, long cx, long cy) {
  return std::string(glyph) + ":" + std::to_string(c) + "@" + number(m.m11) + "," + number(m.m12) + "," +
         number(m.m21) + "," + number(m.m22) + "@" + std::to_string(cx) + "," + std::to_string(cy);
}

long double radians(long double deg) { return deg * std::numbers::pi_v<long double> / 180.0L; }

// The matrix a rotate (12), stretch (13) or skew (14) applies with the values the drag left.
NODESUNIT::TTRANS matrixOf(int tool) {
  const auto& t = DIABASE::TRANINFO;
  NODESUNIT::TTRANS m;
  if (tool == 12) {
    const long double a = radians(360.0L - t.V1);
    m = {std::cos(a), -std::sin(a), std::sin(a), std::cos(a)};
  } else if (tool == 13) {
    m = {t.V1 / 100.0L, 0, 0, t.V2 / 100.0L};
  } else {
    m = {1, -std::tan(radians(360.0L - t.V1)), std::tan(radians(360.0L - t.V2)), 1};
  }
  return m;
}

// Drags the tool from (x, y) by (fx, fy) quarters of the canvas (the unit of stretch and skew);
// one undo step.
void drag(int tool, int32_t x, int32_t y, double fx, double fy) {
  const int32_t undos = UNDOUNIT::NUMBERUNDOS();
  const double qx = (ZELK3::XEMU(ZELK3::CLIENTX) - ZELK3::XEMU(0)) / 4.0;
  const double qy = (ZELK3::YEMU(0) - ZELK3::YEMU(ZELK3::CLIENTY)) / 4.0;
  ZELK3::XDOWN = x;
  ZELK3::YDOWN = y;
  DRAWTOOLS::TRANSFORMPRESS(tool, {}, ZELK3::XMETRIC(x), ZELK3::YMETRIC(y));
  ZELK3::POINTERX = ZELK3::XMETRIC(x + int32_t(std::lround(fx * qx)));
  ZELK3::POINTERY = ZELK3::YMETRIC(y + int32_t(std::lround(fy * qy)));
  DRAWTOOLS::TRANSFORMMOVE(tool, {}, ZELK3::POINTERX, ZELK3::POINTERY);
  DRAWTOOLS::TRANSFORMRELEASE(tool, {}, ZELK3::POINTERX, ZELK3::POINTERY);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), undos + 1) << tool;
}

}  // namespace

TEST_F(FileCommands, TransformsAtAGlyphWithMastersMoveEveryMaster) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  const std::string src = zelktest::fontPath(kFont).string();
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  ASSERT_EQ(ZELK3H::EDITLEVEL, 2);
  ZELK3::SETVIEWMODE(1);
  ZELK3::MAG = 1;
  std::vector<std::string> edits;
  // the flips of the Contour menu: contour 1 about its own centre, contour 3 (its first node
  // implied) likewise
  for (const auto& [c, item] : {std::pair{1, "hm_Hflip_3001Click"}, {3, "hm_Vflip_3002Click"}}) {
    SCOPED_TRACE(item);
    selectContour(*window, c);
    if (HasFatalFailure()) return;
    window->DISPATCH(item);
    edits.push_back(edit("a", c, ZELK3::TRFORM, ZELK3::ORIGIN.x, ZELK3::ORIGIN.y));
  }
  // the drag tools: contour 2 of a (stored from the off-curve point after its last node) turned;
  // at o, the square stretched to 150% and 80%, the diamond skewed by 20 and -10 degrees
  struct Case {
    const char* glyph;
    int tool, contour;
    int32_t x, y;
    double fx, fy;
  };
  for (const Case& k : {Case{"a", 12, 2, 300, 160, 0.4, 0.15}, Case{"o", 13, 1, 300, 250, 0.5, -0.2},
                        Case{"o", 14, 2, 350, 300, 0.2, -0.1}}) {
    SCOPED_TRACE(k.tool);
    if (k.glyph[0] == 'o' && ZELK3::GGG != glyphOf('o') + 1) {
      goTo(glyphOf('o'));
      if (HasFatalFailure()) return;
    }
    selectContour(*window, k.contour);
    if (HasFatalFailure()) return;
    drag(k.tool, k.x, k.y, k.fx, k.fy);
    edits.push_back(edit(k.glyph, k.contour, matrixOf(k.tool), DIABASE::TRANINFO.CX, DIABASE::TRANINFO.CY));
  }
  EXPECT_EQ(NODES.Changed, 1);
  const std::string out = (tmp.path() / "transformed.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out) + " 2>&1", &log), 0) << log;
  EXPECT_EQ(oracle(src, out, edits), "ok\n");
}

// A flip and a turn taken back by Undo: the outline, the masters and the marks as they were; Redo
// makes them again and Undo takes them back again; the saved font is the source.
TEST_F(FileCommands, TransformsAtAGlyphWithMastersTakenBack) {
  ScriptedFiles files;
  ASSERT_TRUE(openFixture(*window, files, tmp.path()));
  const std::string src = zelktest::fontPath(kFont).string();
  goTo(glyphOf('a'));
  if (HasFatalFailure()) return;
  ZELK3::SETVIEWMODE(1);
  ZELK3::MAG = 1;
  ZELK3::FONTEDITED = false;
  const std::string outline = ZELK3::POINTSSTATE(NODES), masters = ZELK3::MASTERSSTATE();
  selectContour(*window, 2);
  if (HasFatalFailure()) return;
  window->DISPATCH("hm_Hflip_3001Click");
  drag(12, 300, 160, 0.4, 0);
  ASSERT_GE(UNDOUNIT::NUMBERUNDOS(), 2);
  const std::string turned = ZELK3::POINTSSTATE(NODES), turnedMasters = ZELK3::MASTERSSTATE();
  ASSERT_NE(turnedMasters, masters) << "the masters turn with the outline";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    while (UNDOUNIT::NUMBERUNDOS() > 0) window->DISPATCH("hmUndo_1199Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(ZELK3::MASTERSSTATE(), masters);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    if (round == 1) break;
    while (UNDOUNIT::NUMBERREDOS() > 0) window->DISPATCH("hmRedo_1200Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), turned);
    EXPECT_EQ(ZELK3::MASTERSSTATE(), turnedMasters);
    EXPECT_EQ(NODES.Changed, 1);
  }
  const std::string out = (tmp.path() / "back.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  EXPECT_EQ(oracle(src, out, {}), "ok\n");
}
