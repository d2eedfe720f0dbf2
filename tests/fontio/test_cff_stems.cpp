// Stem hints of CFF glyphs with fractional values: the charstring reader rounds each edge where it
// stands, so a whole edge keeps its place and a fractional one moves by at most half a unit, and an
// unedited .otf save writes the stems back by those edges, checked with fontTools
// (tests/fontio/cff_stems_compare.py) and ots-sanitize.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_core.h"
#include "model/ohint.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// The stems of glyph g as its store entry holds them: (lower edge, upper edge), horizontal first.
std::vector<std::pair<int, int>> stemEdges(int32_t g) {
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(*nodes, *temp, g, true);
  std::vector<std::pair<int, int>> out;
  const auto& head = OHINT::OHINTHEAD;
  for (int k = 1; k <= head.HSTEMS + head.VSTEMS; ++k)
    out.emplace_back(OHINT::OSTEMS[k].EDGE, OHINT::OSTEMS[k].EDGE + OHINT::OSTEMS[k].WIDTH);
  return out;
}

// Each edge is the sum of the operator's values up to it, rounded halves to even as the outline's
// points are: 334.5 and 565.5 stand at 334 and 566, and 572 stays at 572 (rounding each value on its
// own gave 226 and 6, and a third stem at 571/611 beside outline edges at 572 and 612). An edge
// hint keeps its width of -21 or -20, which says which edge it marks.
TEST(CffStems, EdgesAreRoundedWhereTheyStand) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/cff-stems.otf").string(), 0));
  using E = std::vector<std::pair<int, int>>;
  const struct {
    int32_t glyph;
    const char* what;
    E edges;
  } cases[] = {
      {1, "Z: vstem 74 34 226.5 231 6.5 40", {{0, 50}, {699, 750}, {74, 108}, {334, 566}, {572, 612}}},
      {2, "I: four stems half a unit on each", {{0, 700}, {10, 20}, {31, 41}, {52, 62}, {72, 82}}},
      {3, "H: hstemhm and vstemhm with quarters and halves",
       {{0, 51}, {350, 401}, {650, 700}, {50, 110}, {490, 550}}},
      {4, "M: vertical stems declared by the hintmask", {{0, 50}, {650, 700}, {40, 100}, {480, 540}}},
      {5, "E: edge hints after a width operand (a bottom edge stays -21)", {{0, -21}, {700, 680}, {30, 81}}},
  };
  for (const auto& c : cases) EXPECT_EQ(stemEdges(c.glyph), c.edges) << c.what;
}

// Saved unedited as .otf, every stem of every glyph stands within half a unit of its source edges
// (whole edges exactly where they were), and ots-sanitize accepts the font.
TEST(CffStems, UneditedOtfSaveKeepsEveryEdge) {
  const fs::path source = zelktest::fontPath("fixtures/cff-stems.otf");
  zelktest::TempDir dir;
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  const fs::path out = dir / "out.otf";
  TTHMOD::OUTPUTTYPE = 1;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  std::string report;
  const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tests/fontio/cff_stems_compare.py " +
                                          zelktest::shellQuote(source.string()) + " " + zelktest::shellQuote(out.string()),
                                      &report);
  EXPECT_EQ(rc, 0) << report;
  EXPECT_NE(report.find("6 glyphs, 22 stems in the source, 22 in the saved font, 13 with a fractional edge, 0 glyphs differ"),
            std::string::npos)
      << report;
  std::string ots;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir / "ots.otf").string()) + " 2>&1",
                                 &ots),
            0)
      << ots;
}

}  // namespace
