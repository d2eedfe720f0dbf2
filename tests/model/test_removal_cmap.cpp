// Deleting glyphs removes exactly their codes from the character map, whatever their number and
// value (code 0 included), and leaves every other code on the glyph it showed, renumbered: in the
// middle of the font (REMOVEGLYPHS) and at its end (DELETEGLYPHS), in both planes' tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fontio/tthmod_newfont.h"
#include "glyphstore_fixture.h"
#include "model/cmapex.h"
#include "model/tthmod_linked.h"

namespace {

using Seg = std::tuple<int, int, int>;  // start, end, start glyph

void setSegs(CMAPEX::TCMAP2& m, const std::vector<Seg>& v, uint16_t plane = 0) {
  m.clear();
  for (const auto& [s, e, g] : v) {
    ++m.Count;
    m.StartCode[m.Count] = uint16_t(s);
    m.EndCode[m.Count] = uint16_t(e);
    m.StartGlyph[m.Count] = uint16_t(g);
    m.Plane[m.Count] = plane;
  }
}

// Every code point the two tables map to a glyph (the first segment holding a code gives it), as
// the lookups and the subtable writers read them.
std::map<uint32_t, int> fullMap() {
  std::map<uint32_t, int> out;
  for (const CMAPEX::TCMAP2* m : {&CMAPEX::CMAP2, &CMAPEX::CMAP2EX})
    for (uint32_t s = 1; s <= m->Count; ++s)
      for (uint32_t c = m->StartCode[s]; c <= m->EndCode[s]; ++c) {
        const int g = uint16_t(m->StartGlyph[s] + (c - m->StartCode[s]));
        if (g != 0) out.emplace(uint32_t(m->Plane[s]) * 65536u + c, g);
      }
  return out;
}

std::vector<Seg> oneCodeEach(int first, int last, int glyph) {
  std::vector<Seg> v;
  for (int c = first; c <= last; ++c) v.emplace_back(c, c, glyph);
  return v;
}

std::vector<Seg> join(std::vector<Seg> a, const std::vector<Seg>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* what;
  int glyphs;
  std::vector<Seg> basic, plane1;
  int first, last;
};

using RemovalCmap = codectest::GlyphStoreTest;

TEST_F(RemovalCmap, DeletingGlyphsUnmapsTheirCodesAndKeepsEveryOther) {
  const std::vector<Case> cases = {
      {"the glyph of code 0 last in the font, mapped from control codes too", 10,
       {{0, 0, 9}, {0x08, 0x08, 9}, {0x0D, 0x0D, 1}, {0x1D, 0x1D, 9}, {0x20, 0x20, 1}, {0x41, 0x46, 3}}, {}, 9, 9},
      {"the glyph of code 0 in the middle, mapped from control codes too", 10,
       {{0, 0, 4}, {0x08, 0x08, 4}, {0x1D, 0x1D, 4}, {0x20, 0x20, 1}, {0x41, 0x42, 2}, {0x43, 0x43, 3},
        {0x44, 0x48, 5}},
       {}, 4, 4},
      {"the glyph of code 0 mapped only there, next to the letters", 8, {{0, 0, 5}, {0x20, 0x7E, 6}}, {}, 5, 5},
      {"a glyph of 200 codes, some in ranges through it, in both planes", 12,
       join(join({{0, 0, 0}, {0x20, 0x20, 1}}, oneCodeEach(0xE000, 0xE0C7, 6)), {{0xE300, 0xE302, 5}, {0xE400, 0xE400, 7}}),
       {{0xF600, 0xF602, 5}, {0xF700, 0xF700, 6}}, 6, 6},
      {"a glyph of 200 codes last in the font", 8,
       join({{0, 0, 0}, {0x20, 0x22, 5}}, oneCodeEach(0xE000, 0xE0C7, 7)), {{0xF600, 0xF600, 7}}, 7, 7},
      {"several glyphs out of one long range", 14, {{0, 0, 0}, {0x41, 0x4A, 2}, {0x61, 0x61, 4}}, {{0, 9, 3}}, 3, 5},
      {"several glyphs to the end out of one long range", 14, {{0, 0, 12}, {0x41, 0x4C, 2}}, {{0, 9, 3}}, 9, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeFont(c.glyphs);
    setSegs(CMAPEX::CMAP2W(), c.basic);
    setSegs(CMAPEX::CMAP2EXW(), c.plane1, 1);
    const int k = c.last - c.first + 1;
    std::map<uint32_t, int> want;
    for (const auto& [code, g] : fullMap())
      if (g < c.first || g > c.last) want[code] = g < c.first ? g : g - k;
    if (c.last == c.glyphs - 1) {
      TTHMOD::DELETEGLYPHS(uint16_t(c.first));  // the range to the end
    } else {
      TTHMOD::REMOVEGLYPHS(uint16_t(c.first), uint16_t(c.last));
    }
    EXPECT_EQ(fullMap(), want);
    // code 0 stays in the code-0 segment, the one the subtables take it from
    ASSERT_GE(CMAPEX::CMAP2.Count, 1);
    EXPECT_EQ(CMAPEX::CMAP2.StartCode[1], 0);
    EXPECT_EQ(CMAPEX::CMAP2.EndCode[1], 0);
    for (const auto& [code, g] : want) {
      if (code == 0) continue;  // the lookups answer no glyph for code 0
      EXPECT_EQ(TTHMOD::GETCMAPEX(code), g) << std::hex << code;
    }
  }
}

}  // namespace
