// Composites that fan out, each made of eight copies of the next: every glyph is measured once,
// so a font of twenty such glyphs opens at once and its save stops at once, naming the first
// composite that passes what a composite glyph can have; assembling one stops after a bounded
// number of copies. The same fan-outs four glyphs deep save as .ttf with the maxp counts and
// boxes fontTools works out, and as .otf, but for the composite too large to draw out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_flatsize.h"
#include "model/tthmod_glyphs.h"
#include "support/glyph_entries.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// composite-fanout.ttf: 2 fan01 .. 20 fan19 (each eight copies of the next), 21 fan20 (a box),
// 22 turn01 .. 41 turn20 (the same, every other copy mirrored).
constexpr uint16_t FAN01 = 2, FAN10 = 11, FAN19 = 20, FAN20 = 21, TURN01 = 22, TURN16 = 37;
// composite-fanout-fits.ttf: 2 fit1 .. 5 fit4 (a box), 6 turn1 .. 9 turn4, 10 fit0 (eight fit1).
constexpr uint16_t FIT4 = 5, FIT0 = 10;

// Makes glyph g a copy of simple glyph from (its entry and record), or empty when from < 0.
void replaceGlyph(uint16_t g, int from) {
  TTHMOD::TGLYPHDATA rec{};
  std::vector<uint8_t> entry;
  if (from >= 0) {
    rec = TTHMOD::GLYPHDATA[from];
    entry = zelktest::entryBytes(from);
  }
  TTHMOD::GLYPHDATA[g] = rec;
  zelktest::putEntry(g, entry);
}

class CompositeFanout : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  void open(const char* font) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << TTHMOD::ETRACK;
  }
  // Opens glyph g and assembles it, as the editor and the writers do.
  bool assemble(uint16_t g) {
    auto nodes = NODESUNIT::newNodes();
    auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
    TTHMOD::OPENGLYPH(*nodes, *temp, g, false);
    return TTHMOD::COMPOSE(*temp, *nodes, g + 1, 0, 9999);
  }
};

TEST_F(CompositeFanout, EachGlyphIsMeasuredOnce) {
  open("fixtures/composite-fanout.ttf");
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 42);
  const std::vector<TTHMOD::TFLATSIZE> sizes = TTHMOD::FLATSIZES();
  ASSERT_EQ(sizes.size(), 42u);
  struct Row {
    uint16_t glyph;
    uint64_t points, contours, placements;
    uint32_t depth;
  };
  const uint64_t over = TTHMOD::MAXFLATCOUNT + 1;  // where the counts stop
  for (const Row& r : {Row{FAN20, 4, 1, 0, 0}, Row{FAN19, 32, 8, 8, 1}, Row{FAN19 - 1, 256, 64, 72, 2},
                       Row{FAN19 - 4, 4 * 32768, 32768, 8 + 64 + 512 + 4096 + 32768, 5},
                       Row{FAN01, over, over, over, 19},
                       Row{TURN01, over, over, over, 19}}) {
    SCOPED_TRACE(r.glyph);
    EXPECT_EQ(sizes[r.glyph].points, std::min(r.points, over));
    EXPECT_EQ(sizes[r.glyph].contours, r.contours);
    EXPECT_EQ(sizes[r.glyph].placements, std::min(r.placements, over));
    EXPECT_EQ(sizes[r.glyph].depth, r.depth);
    EXPECT_FALSE(sizes[r.glyph].cut);
  }
}

struct Refusal {
  const char* what;
  int fan10;  // fan10 becomes a copy of this simple glyph (-1: empty), or stays (-2)
  const char* ext;
  std::string reason;
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what << r.ext; }

class FanoutSave : public CompositeFanout, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FanoutSave, IsRefusedNamingTheGlyph) {
  const Refusal& c = GetParam();
  open("fixtures/composite-fanout.ttf");
  if (c.fan10 != -2) replaceGlyph(FAN10, c.fan10);
  EXPECT_EQ(TTHMOD::FLATLIMITREASON(), c.reason);
  zelktest::TempDir dir;
  const fs::path out = dir / (std::string("saved") + c.ext);
  TTHMOD::OUTPUTTYPE = std::string(c.ext) == ".otf" ? 1 : 0;
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::FAILED);
  TTHMOD::OUTPUTTYPE = 0;
  EXPECT_EQ(TTHMOD::SAVEFAILURETEXT(out.string()), "Could not save file: " + c.reason + ".\n" + out.string());
  EXPECT_FALSE(fs::exists(out));
  // and the glyph itself does not assemble, whatever its copies are
  EXPECT_FALSE(assemble(FAN01));
}

const std::string kDeep = "glyph #2 (A) nests composites 19 levels deep; a composite glyph can nest at most 16";
const std::string kPoints =
    "glyph #2 (A) comes to more than 65535 points with its components drawn in; a composite glyph can have at "
    "most 65535";
const std::string kCopies =
    "glyph #2 (A) draws in more than 65535 copies of components; a composite glyph can draw in at most 65535";

INSTANTIATE_TEST_SUITE_P(Limits, FanoutSave,
                         ::testing::Values(Refusal{"too deep", -2, ".ttf", kDeep},
                                           Refusal{"too deep", -2, ".otf", kDeep},
                                           Refusal{"too many points", FAN20, ".ttf", kPoints},
                                           Refusal{"too many points", FAN20, ".otf", kPoints},
                                           Refusal{"too many empty copies", -1, ".ttf", kCopies},
                                           Refusal{"too many empty copies", -1, ".otf", kCopies}),
                         [](const auto& info) {
                           std::string n = std::string(info.param.what) + info.param.ext;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The reason names the first composite past a limit, by its number and name, with the limit it
// passes (nesting, then points, contours and copies): a composite within every limit before it,
// and a simple glyph whatever its counts, are passed over; a later one past a limit is not named.
TEST_F(CompositeFanout, TheFirstCompositePastALimitIsNamedWithTheLimitItPasses) {
  open("fixtures/composite-fanout.ttf");
  const uint64_t over = TTHMOD::MAXFLATCOUNT + 1, most = TTHMOD::MAXFLATCOUNT;
  const TTHMOD::TFLATSIZE within{most, most, most, uint32_t(TTHMOD::MAXCOMPOSEDEPTH), false};
  struct Row {
    const char* what;
    uint16_t glyph;
    TTHMOD::TFLATSIZE size;
    std::string reason;
  };
  const std::string fan10 = "glyph #11 (fan10)";
  const Row rows[] = {
      {"too deep", FAN10, {4, 1, 17, uint32_t(TTHMOD::MAXCOMPOSEDEPTH) + 1, false},
       fan10 + " nests composites 17 levels deep; a composite glyph can nest at most 16"},
      {"too many points", FAN10, {over, over, over, 3, false},
       fan10 + " comes to more than 65535 points with its components drawn in; a composite glyph can have at "
               "most 65535"},
      {"too many contours", FAN10, {most, over, over, 3, true},
       fan10 + " comes to more than 65535 contours with its components drawn in; a composite glyph can have at "
               "most 65535"},
      {"too many copies", FAN10, {0, 0, over, 9, false},
       fan10 + " draws in more than 65535 copies of components; a composite glyph can draw in at most 65535"},
      {"named by its code", FAN01, {over, 1, 1, 1, false},
       "glyph #2 (A) comes to more than 65535 points with its components drawn in; a composite glyph can have "
       "at most 65535"},
      {"a simple glyph", FAN10, {over, over, over, 0, false}, ""},
      {"every limit reached", FAN10, within, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<TTHMOD::TFLATSIZE> sizes(TTHMOD::NUMGLYPHS);
    for (uint16_t g = FAN01; g < r.glyph; ++g) sizes[g] = within;
    sizes[r.glyph] = r.size;
    // a later composite past a limit is not the one named
    if (r.reason.empty()) EXPECT_EQ(TTHMOD::FLATLIMITREASON(sizes), "");
    sizes[TURN01] = {over, over, over, 20, false};
    if (!r.reason.empty()) EXPECT_EQ(TTHMOD::FLATLIMITREASON(sizes), r.reason);
  }
}

TEST_F(CompositeFanout, AssemblyStopsAfterABoundedNumberOfCopies) {
  open("fixtures/composite-fanout.ttf");
  EXPECT_FALSE(assemble(TURN01));  // nested too deep
  EXPECT_TRUE(assemble(FAN19));
  EXPECT_FALSE(assemble(TURN16));  // 8^4 boxes: more contours than an outline holds
  // fan01 to fan09 over empty copies: nothing to draw, 8^9 copies to place
  replaceGlyph(FAN10, -1);
  EXPECT_FALSE(assemble(FAN01));
  EXPECT_TRUE(assemble(FAN10 - 4));  // 8^4 copies
}

// Every glyph's glyf box against the one fontTools works out from the points, then the maxp
// counts of composites as fontTools works them out against those written.
const char* kFitsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
g = f['glyf']
for n in f.getGlyphOrder():
    held = (g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax) if g[n].numberOfContours else None
    g[n].recalcBounds(g)
    if g[n].numberOfContours and held != (g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax):
        print(n, 'box', held, 'outline', (g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax))
m = f['maxp']
written = (m.maxCompositePoints, m.maxCompositeContours, m.maxComponentDepth, m.maxComponentElements)
m.recalc(f)
print('maxp', written, (m.maxCompositePoints, m.maxCompositeContours, m.maxComponentDepth, m.maxComponentElements))
)PY";

// The boxes of the charstrings of an .otf.
const char* kCffScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
for n in ['fit1', 'fit4', 'turn1', 'turn2']:
    p = BoundsPen(gs)
    gs[n].draw(p)
    print(n, p.bounds)
)PY";

std::string run(const char* script, const fs::path& font) {
  std::string out;
  EXPECT_EQ(zelktest::runCommand("/usr/bin/python3 -c " + zelktest::shellQuote(script) + " " +
                                     zelktest::shellQuote(font.string()) + " 2>&1",
                                 &out),
            0)
      << out;
  return out;
}

void expectSanitized(const fs::path& font, const zelktest::TempDir& dir) {
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(font.string()) + " " +
                                     zelktest::shellQuote((dir / "o.bin").string()) + " 2>&1",
                                 &log),
            0)
      << log.substr(0, 2000);
}

TEST_F(CompositeFanout, FourDeepSavesAsTrueTypeWithTheCountsAndBoxesOfItsPoints) {
  open("fixtures/composite-fanout-fits.ttf");
  EXPECT_EQ(TTHMOD::FLATLIMITREASON(), "");
  zelktest::TempDir dir;
  const fs::path out = dir / "saved.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << TTHMOD::SAVEFAILUREREASON();
  expectSanitized(out, dir);
  EXPECT_EQ(run(kFitsScript, out), "maxp (16384, 4096, 4, 8) (16384, 4096, 4, 8)\n");
}

TEST_F(CompositeFanout, FourDeepSavesAsOpenTypeButForTheCompositeTooLargeToDrawOut) {
  open("fixtures/composite-fanout-fits.ttf");
  zelktest::TempDir dir;
  const fs::path out = dir / "saved.otf";
  TTHMOD::OUTPUTTYPE = 1;
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::FAILED);
  EXPECT_EQ(TTHMOD::SAVEFAILUREREASON(),
            "glyph #10 (fit0) cannot be drawn out into a charstring: with its components it needs more than the 16000 "
            "points (implied ones counted) or 1000 contours an outline can have");
  EXPECT_FALSE(fs::exists(out));

  replaceGlyph(FIT0, FIT4);
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << TTHMOD::SAVEFAILUREREASON();
  TTHMOD::OUTPUTTYPE = 0;
  expectSanitized(out, dir);
  EXPECT_EQ(run(kCffScript, out),
            "fit1 (0, 0, 1360, 220)\nfit4 (0, 0, 100, 100)\nturn1 (-780, 0, 1400, 220)\nturn2 (-360, 0, 980, 180)\n");
}

}  // namespace
