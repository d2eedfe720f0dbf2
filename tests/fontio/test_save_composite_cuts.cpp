// Composites a font must not have: a glyph that contains itself, a loop of composites and a
// component naming a glyph the font does not have. The save leaves out the component that
// closes each loop and every component past the last glyph, and keeps deep composites and
// shared components as they are; ots-sanitize and fontTools judge the saved font.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_glyphs.h"
#include "support/glyph_entries.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
using TTHMOD::TCOMPONENTCUT;

// The components of every composite of a font, by name: "glyph: part part" per line, with the
// box of its glyf header when that is not the box of its outline.
const char* kComponentsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
g = f['glyf']
for n in f.getGlyphOrder():
    if g[n].isComposite():
        header = (g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax)
        g[n].recalcBounds(g)
        outline = (g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax)
        print(n + ': ' + ' '.join(c.glyphName for c in g[n].components) +
              ('' if header == outline else ' box %r, outline %r' % (header, outline)))
    elif g[n].numberOfContours == 0:
        print(n + ': empty')
)PY";

// composite-loops.ttf: 4 withtail (base, tail = glyph 13), 5 self (base, self), 6 loopa (loopb,
// mark), 7 loopb (loopc), 8 loopc (loopa, base), 9 accent, 10 deep1, 11 deep2, 12 twice.
constexpr uint16_t WITHTAIL = 4;

struct Case {
  const char* what;
  int32_t tailComponent;  // the glyph withtail's second component is set to (-1: as the font has it)
  std::vector<TCOMPONENTCUT> cuts;
  std::string notice;
  std::string withtail;  // its components in the saved font
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SaveCompositeCuts : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
};

TEST_P(SaveCompositeCuts, LoopsAndMissingGlyphsLeaveTheSavedFont) {
  const Case& c = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/composite-loops.ttf").string(), 0)) << TTHMOD::ETRACK;
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 14);
  if (c.tailComponent >= 0) {
    // the store holds a component past the last glyph, whatever put it there
    std::vector<uint8_t> e = zelktest::entryBytes(WITHTAIL);
    const size_t at = 1 + TTHMOD::GLYPHDATA[WITHTAIL].instructionLength() + 18 + 2;
    ASSERT_GE(e.size(), at + 2);
    zelk::putBE16(e.data() + at, uint16_t(c.tailComponent));
    zelktest::putEntry(WITHTAIL, e);
  }
  EXPECT_EQ(TTHMOD::COMPONENTCUTS(), c.cuts);

  zelktest::TempDir dir;
  const fs::path out = dir / "saved.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::COMPONENTCUTSNOTICE(), c.notice);

  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir / "o.ttf").string()) + " 2>&1",
                                 &log),
            0)
      << log.substr(0, 2000);
  std::string parts;
  ASSERT_EQ(zelktest::runCommand("/usr/bin/python3 -c " + zelktest::shellQuote(kComponentsScript) + " " +
                                     zelktest::shellQuote(out.string()) + " 2>&1",
                                 &parts),
            0)
      << parts;
  const std::string expected = "space: empty\nwithtail: " + c.withtail +
                               "\nself: base\nloopa: loopb mark\nloopb: loopc\nloopc: base\naccent: base mark\n"
                               "deep1: deep2 mark\ndeep2: accent\ntwice: accent accent\n";
  EXPECT_EQ(parts, expected);
}

const std::string kLoops =
    "These composite glyphs contained themselves through their components; the component that closed the loop "
    "was left out of the saved font: glyphs 5, 8\r\n";
const std::string kOutside =
    "These composite glyphs named components beyond the last glyph of the font; those components were left "
    "out of the saved font: glyphs 4\r\n";

INSTANTIATE_TEST_SUITE_P(
    Fonts, SaveCompositeCuts,
    ::testing::Values(Case{"loops", -1, {{5, 2, true}, {8, 1, true}}, kLoops, "base tail"},
                      Case{"one past the last glyph", 14, {{4, 2, false}, {5, 2, true}, {8, 1, true}},
                           kLoops + kOutside, "base"},
                      Case{"glyph 65535", 0xFFFF, {{4, 2, false}, {5, 2, true}, {8, 1, true}}, kLoops + kOutside,
                           "base"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Every glyph of a font drawn out (components drawn in), one line a glyph: its contours, each the
// sorted set of its on-curve points, sorted; the same for glyf and CFF outlines of one drawing.
const char* kDrawnScript = R"PY(
import sys
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyphs = f.getGlyphSet()
for n in f.getGlyphOrder():
    pen = DecomposingRecordingPen(glyphs)
    glyphs[n].draw(pen)
    contours, current = [], set()
    for op, args in pen.value:
        if op in ('closePath', 'endPath'):
            contours.append(tuple(sorted(current)))
            current = set()
        elif args:
            current.add(tuple(int(v) for v in args[-1]))
    print(n + ': ' + ' '.join(str(list(c)).replace(' ', '') for c in sorted(contours)))
)PY";

// composite-selfuse.ttf: 4 self (base, self), 5 user (self moved up, mark), 6 paira (pairb, mark),
// 7 pairb (paira, base), 8 pairuser (pairb moved right).
TEST(SaveSelfUsingComposites, DrawTheSameInBothOutlineFormatsAndNameTheCutLoops) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/composite-selfuse.ttf").string(), 0)) << TTHMOD::ETRACK;
  zelktest::TempDir dir;
  const std::string notice =
      "These composite glyphs contained themselves through their components; the component that closed the loop "
      "was left out of the saved font: glyphs 4, 7\r\n";
  std::string drawn[2];
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    const fs::path out = dir / (type == 0 ? "saved.ttf" : "saved.otf");
    TTHMOD::OUTPUTTYPE = type;
    const TTHMOD::TSAVERESULT result = TTHMOD::SAVEFONT(0, 0, out.string(), false, false);
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(result, TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    EXPECT_EQ(TTHMOD::COMPONENTCUTSNOTICE(), notice);
    std::string log;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                       zelktest::shellQuote((dir / "o.bin").string()) + " 2>&1",
                                   &log),
              0)
        << log.substr(0, 2000);
    ASSERT_EQ(zelktest::runCommand("/usr/bin/python3 -c " + zelktest::shellQuote(kDrawnScript) + " " +
                                       zelktest::shellQuote(out.string()) + " 2>&1",
                                   &drawn[type]),
              0)
        << drawn[type];
  }
  // the glyph using the one that contains itself keeps that glyph's outline, moved, in both
  const std::string base = "[(100,0),(100,600),(500,0),(500,600)]";
  EXPECT_NE(drawn[0].find("\nself: " + base + "\n"), std::string::npos) << drawn[0];
  EXPECT_NE(drawn[0].find("\nuser: [(100,50),(100,650),(500,50),(500,650)] [(250,700),(250,800),(350,700),(350,800)]\n"),
            std::string::npos)
      << drawn[0];
  EXPECT_NE(drawn[0].find("\npairuser: [(130,0),(130,600),(530,0),(530,600)]\n"), std::string::npos) << drawn[0];
  EXPECT_EQ(drawn[1], drawn[0]);
}

}  // namespace
