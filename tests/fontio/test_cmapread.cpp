// cmap reader: the shared fonts against fontTools, the choice of subtables, and damaged tables.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/cmapex.h"
#include "model/seams.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

using zelktest::fontTable;


// Every mapped code of the store (glyph 0 left out).
std::map<uint32_t, uint32_t> storeMap() {
  std::map<uint32_t, uint32_t> out;
  uint32_t glyph = 0;
  for (uint32_t c = TTHMOD::INT_GET_FIRST_CHAR(glyph); c != 0; c = TTHMOD::INT_GET_NEXT_CHAR(c, glyph))
    if (glyph != 0) out[c] = glyph;
  return out;
}

bool storeInOrder();

struct Sub {
  uint16_t platform, encoding;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> cmapTable(const std::vector<Sub>& subs) {
  zelk::ByteWriter w;
  w.u16be(0);
  w.u16be(uint16_t(subs.size()));
  uint32_t off = 4 + 8 * uint32_t(subs.size());
  for (const Sub& s : subs) {
    w.u16be(s.platform);
    w.u16be(s.encoding);
    w.u32be(off);
    off += uint32_t(s.bytes.size());
  }
  for (const Sub& s : subs) w.append(s.bytes);
  return w.buffer();
}

// A format 4 subtable for the given segments (start, end, first glyph), built by the store.
std::vector<uint8_t> format4(const std::vector<std::tuple<int, int, int>>& segs) {
  auto& m = CMAPEX::CMAP2W();
  m.clear();
  m.Count = 1;
  for (auto [s, e, g] : segs) {
    ++m.Count;
    m.StartCode[m.Count] = uint16_t(s);
    m.EndCode[m.Count] = uint16_t(e);
    m.StartGlyph[m.Count] = uint16_t(g);
  }
  TTHMOD::CMAP2TOCMAP(m, true);
  return TTHMOD::CMAPDELTA.image();
}

std::vector<uint8_t> format12(const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>& groups, uint32_t claimed = 0) {
  zelk::ByteWriter w;
  w.u16be(12);
  w.u16be(0);
  w.u32be(16 + 12 * uint32_t(groups.size()));
  w.u32be(0);
  w.u32be(claimed ? claimed : uint32_t(groups.size()));
  for (auto [s, e, g] : groups) {
    w.u32be(s);
    w.u32be(e);
    w.u32be(g);
  }
  return w.buffer();
}

std::vector<uint8_t> format0(uint8_t fill) {
  zelk::ByteWriter w;
  w.u16be(0);
  w.u16be(262);
  w.u16be(0);
  for (int b = 0; b < 256; ++b) w.u8(uint8_t(b < 32 ? fill : b));
  return w.buffer();
}

class CmapReader : public ::testing::Test {
 protected:
  void SetUp() override {
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 65535;
    ZELK3H::NTABLE.LANGFLAG[3] = 0;
    savedApple_ = ZELK3H::APPLEMAP;
    for (int b = 0; b < 256; ++b) ZELK3H::APPLEMAP[b + 1] = uint16_t(b < 127 ? b : 0);
    ZELK3H::APPLEMAP[0xCA + 1] = 0x00A0;
  }
  void TearDown() override {
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
    ZELK3H::APPLEMAP = savedApple_;
  }
  bool read(const std::vector<uint8_t>& table, uint32_t glyphs = 0) {
    zelk::ByteReader r(table);
    return TTHMOD::READCMAPTABLE(r, glyphs);
  }
  std::array<uint16_t, 257> savedApple_{};
};

TEST_F(CmapReader, SharedFontsMatchFontTools) {
  for (const char* font : {"NotoSansLycian-Regular.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf",
                           "TwemojiMozilla.ttf", "Cantarell-Regular.otf", "StandardSymbolsPS.otf",
                           "fixtures/unicode-full.ttf", "fixtures/unicode-full-06.ttf"}) {
    SCOPED_TRACE(font);
    TTHMOD::CLEARCMAP();
    ASSERT_TRUE(read(fontTable(font, "cmap")));
    bool ok = false;
    const std::string out = zelktest::runPython(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1])\n"
        "for c, n in sorted(f.getBestCmap().items()): print(c, f.getGlyphID(n))\n",
        {zelktest::fontPath(font).string()}, &ok);
    ASSERT_TRUE(ok);
    std::map<uint32_t, uint32_t> expected;
    std::istringstream in(out);
    for (uint32_t c, g; in >> c >> g;)
      if (c != 0 && g != 0) expected[c] = g;
    auto mine = storeMap();
    EXPECT_GT(expected.size(), 0u);
    EXPECT_EQ(mine, expected);
    EXPECT_GT(TTHMOD::CMAPSOURCE, 0);
  }
}

TEST_F(CmapReader, WindowsSubtableIsPreferred) {
  const auto uni = format4({{0x41, 0x41, 5}});
  const auto win = format4({{0x41, 0x41, 9}});
  ASSERT_TRUE(read(cmapTable({{0, 3, uni}, {3, 1, win}})));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 9);
  EXPECT_EQ(TTHMOD::CMAPSOURCE, 2);
  EXPECT_EQ(TTHMOD::CMAPNUMTABLES(), 2);
  EXPECT_EQ(TTHMOD::CMAPRECORDS[1].platformID(), 0);  // the ignored record is kept for the writer
  EXPECT_EQ(ZELK3H::NTABLE.LANGFLAG[3], 1);
  EXPECT_EQ(CMAPEX::CMAP2.StartCode[1], 0);  // the code-0 segment leads
  EXPECT_EQ(CMAPEX::CMAP2.EndCode[1], 0);
}

TEST_F(CmapReader, MacintoshOnlyFontTakesItsWholeMapFromTheByteEncoding) {
  ASSERT_TRUE(read(cmapTable({{1, 0, format0(3)}})));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 0x41);
  EXPECT_EQ(TTHMOD::GETCMAP(0x0D), 3);
  EXPECT_EQ(TTHMOD::GETCMAP(0xA0), 0xCA);  // byte 0xCA is U+00A0 in the Macintosh encoding
  EXPECT_EQ(TTHMOD::CMAPSOURCE, 0);
  // code 0 is byte 0's: byte 0x7F, which the encoding gives no Unicode value, maps no code
  EXPECT_EQ(CMAPEX::CMAP2.StartGlyph[1], 3);
}

// The Macintosh subtable keeps its own bytes when the font is saved: the map is the one the
// Windows subtable gives, control codes too.
TEST_F(CmapReader, WindowsFontKeepsTheMapOfItsUnicodeSubtable) {
  const auto win = format4({{0x09, 0x09, 7}, {0x41, 0x42, 20}});
  ASSERT_TRUE(read(cmapTable({{1, 0, format0(3)}, {3, 1, win}})));
  EXPECT_EQ(TTHMOD::GETCMAP(0x0D), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x09), 7);
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 20);
  EXPECT_EQ(TTHMOD::GETCMAP(0x43), 0);
  EXPECT_EQ(CMAPEX::CMAP2.StartGlyph[1], 0);
}

TEST_F(CmapReader, Format6TakesAtMost256Entries) {
  zelk::ByteWriter w;
  w.u16be(6);
  w.u16be(10 + 2 * 300);
  w.u16be(0);
  w.u16be(0);    // firstCode
  w.u16be(300);  // entryCount
  for (int k = 0; k < 300; ++k) w.u16be(uint16_t(k == 0x41 ? 77 : (k < 32 ? 2 : 0)));
  ASSERT_TRUE(read(cmapTable({{1, 0, w.buffer()}})));
  EXPECT_EQ(zelk::getBE16(&TTHMOD::BYTEENCODE6[8]), 300);
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 77);
  EXPECT_EQ(TTHMOD::GETCMAP(0x0D), 2);
  // Fewer glyph ids than claimed: no read past the table.
  auto cut = cmapTable({{1, 0, w.buffer()}});
  cut.resize(cut.size() - 400);
  TTHMOD::CLEARCMAP();
  EXPECT_TRUE(read(cut));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 77);
}

TEST_F(CmapReader, Format12BeforeFormat4WinsAndFillsTheSupplementaryPlanes) {
  const auto f12 = format12({{0x20, 0x7E, 3}, {0x1F600, 0x1F64F, 200}});
  const auto f4 = format4({{0x41, 0x41, 9}});
  ASSERT_TRUE(read(cmapTable({{3, 10, f12}, {3, 1, f4}})));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 0x21 + 3);  // from format 12; the format 4 subtable is not read
  EXPECT_EQ(TTHMOD::CMAPSOURCE, 1);
  ASSERT_EQ(CMAPEX::CMAP2EX.Count, 1);
  EXPECT_EQ(CMAPEX::CMAP2EX.StartCode[1], 0xF600);
  EXPECT_EQ(CMAPEX::CMAP2EX.EndCode[1], 0xF64F);
  EXPECT_EQ(CMAPEX::CMAP2EX.Plane[1], 1);
  EXPECT_EQ(CMAPEX::CMAP2EX.StartGlyph[1], 200);
}

// A format 13 subtable: every code of a group shows one glyph.
std::vector<uint8_t> format13(const std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>& groups) {
  auto t = format12(groups);
  zelk::putBE16(t.data(), 13);
  return t;
}

// The map is the fullest one the font holds, as text engines take it: the first format 12 or 13
// subtable of (3, 10), else (0, 6), else (0, 4), whatever the order of the records, its glyphs
// standing where the basic-plane subtables beside it map a code otherwise; without one, the
// format 4 subtable of the preferred platform.
TEST_F(CmapReader, FullestUnicodeMapIsRead) {
  const auto bmp = format4({{0x41, 0x41, 9}});
  const auto full = format12({{0x41, 0x41, 3}, {0x1F600, 0x1F601, 4}});
  const auto other = format12({{0x41, 0x41, 5}, {0x1F600, 0x1F600, 6}});
  struct Case {
    const char* what;
    std::vector<Sub> subs;
    std::map<uint32_t, uint32_t> expected;
    int32_t source;
  };
  const std::vector<Case> cases = {
      {"(0,4) format 12 beside a basic-plane (3,1) format 4", {{0, 4, full}, {3, 1, bmp}},
       {{0x41, 3}, {0x1F600, 4}, {0x1F601, 5}}, 1},
      {"(0,6) before (0,4)", {{0, 3, bmp}, {0, 4, other}, {0, 6, full}, {3, 1, bmp}},
       {{0x41, 3}, {0x1F600, 4}, {0x1F601, 5}}, 3},
      {"(3,10) before (0,6)", {{0, 6, other}, {3, 1, bmp}, {3, 10, full}}, {{0x41, 3}, {0x1F600, 4}, {0x1F601, 5}},
       3},
      {"(3,10) format 12 after (3,1) format 4: the basic plane from format 12 too",
       {{3, 1, bmp}, {3, 10, full}}, {{0x41, 3}, {0x1F600, 4}, {0x1F601, 5}}, 2},
      {"(0,6) format 13", {{0, 6, format13({{0x41, 0x42, 7}, {0x1F600, 0x1F602, 8}})}, {3, 1, bmp}},
       {{0x41, 7}, {0x42, 7}, {0x1F600, 8}, {0x1F601, 8}, {0x1F602, 8}}, 1},
      {"(0,4) format 4: the preferred platform's", {{0, 4, format4({{0x41, 0x41, 5}})}, {3, 1, bmp}}, {{0x41, 9}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::CLEARCMAP();
    ASSERT_TRUE(read(cmapTable(c.subs)));
    EXPECT_EQ(storeMap(), c.expected);
    EXPECT_EQ(TTHMOD::CMAPSOURCE, c.source);
    EXPECT_EQ(TTHMOD::CMAPREPAIRS, 0u);
  }
}

// A format 13 group of more codes than the segment tables hold (a segment per code) is cut where
// they are full: no damage, a limit the notice after opening names with the codes left out. The
// codes of the basic-plane subtable beside it are kept.
TEST_F(CmapReader, Format13GroupBeyondTheTablesIsCutAsALimit) {
  ASSERT_TRUE(read(cmapTable({{3, 10, format13({{0x20, 0x10FFFF, 3}})}})));
  EXPECT_EQ(CMAPEX::CMAP2.Count, 1 + 0xFFFF - 0x20 + 1);  // the code-0 segment and a segment per code
  EXPECT_EQ(CMAPEX::CMAP2EX.Count, CMAPEX::MAXSEGMENTS);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0xFFFF), 3);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x10000 + CMAPEX::MAXSEGMENTS - 1), 3);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x10000 + CMAPEX::MAXSEGMENTS), 0);
  EXPECT_EQ(TTHMOD::CMAPREPAIRS, 0u);
  EXPECT_TRUE(TTHMOD::CMAPDAMAGE.empty());
  EXPECT_EQ(TTHMOD::CMAPCODESLEFTOUT, 0x10FFFFu - 0x1FFFF + 1);
  EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE().rfind("The font's character map holds more than Zelk can: 983,041 codes "
                                            "between U+1FFFF and U+10FFFF were left out.",
                                            0),
            0u)
      << TTHMOD::CMAPREPAIRNOTICE();

  // a last-resort map of the supplementary planes beside a format 4 subtable of its own codes
  TTHMOD::CLEARCMAP();
  ASSERT_TRUE(read(cmapTable({{3, 1, format4({{0x41, 0x41, 2}})}, {3, 10, format13({{0x10000, 0x10FFFF, 7}})}}),
                   8));
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 2);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x10000), 7);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1FFFE), 7);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1FFFF), 0);
  EXPECT_EQ(TTHMOD::CMAPSOURCE, 2);
  EXPECT_EQ(TTHMOD::CMAPREPAIRS, 0u);
  EXPECT_EQ(TTHMOD::CMAPCODESLEFTOUT, 0x10FFFFu - 0x1FFFF + 1);
  EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE().find("damaged"), std::string::npos) << TTHMOD::CMAPREPAIRNOTICE();

  // a map that fits says nothing
  TTHMOD::CLEARCMAP();
  ASSERT_TRUE(read(cmapTable({{3, 1, format4({{0x41, 0x41, 2}})}, {3, 10, format13({{0x10000, 0x1FFFE, 7}})}}), 8));
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1FFFE), 7);
  EXPECT_EQ(TTHMOD::CMAPCODESLEFTOUT, 0u);
  EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE(), "");
}

// Beside the fullest map, the codes of the basic-plane subtable that it does not map keep the
// glyphs that subtable gives them; where both map a code, the fullest map's glyph stands. Neither
// is damage.
TEST_F(CmapReader, BasicPlaneCodesTheFullestMapLacksAreKept) {
  const auto bmp = format4({{0x30, 0x30, 11}, {0x41, 0x44, 9}, {0x50, 0x50, 20}});
  const auto full = format12({{0x30, 0x30, 4}, {0x42, 0x43, 3}, {0x1F600, 0x1F600, 5}});
  for (const bool fullFirst : {false, true}) {
    SCOPED_TRACE(fullFirst ? "the full map's record first" : "the basic-plane record first");
    TTHMOD::CLEARCMAP();
    ASSERT_TRUE(read(fullFirst ? cmapTable({{3, 10, full}, {3, 1, bmp}}) : cmapTable({{3, 1, bmp}, {3, 10, full}})));
    const std::map<uint32_t, uint32_t> expected = {{0x30, 4},  {0x41, 9},  {0x42, 3},      {0x43, 4},
                                                   {0x44, 12}, {0x50, 20}, {0x1F600, 5}};
    EXPECT_EQ(storeMap(), expected);
    EXPECT_TRUE(storeInOrder());
    EXPECT_EQ(TTHMOD::CMAPREPAIRS, 0u);
    EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE(), "");
  }
}

// A cmap table that lists no subtables, or whose records run past its end, is named.
TEST_F(CmapReader, TableWithoutSubtablesIsNamed) {
  ASSERT_TRUE(read(cmapTable({})));
  EXPECT_EQ(CMAPEX::CMAP2.Count, 1);
  EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE(),
            "The font's character map (cmap table) is damaged:\n- it lists no subtables (numTables 0).\n\nSaving "
            "writes the character map as it was read, without what could not be read.");

  // numTables 3, and the table ends after the first record (whose subtable lies past its end)
  auto past = cmapTable({});
  zelk::putBE16(past.data() + 2, 3);
  for (uint8_t b : {0, 3, 0, 1, 0, 0, 0x10, 0}) past.push_back(b);
  TTHMOD::CLEARCMAP();
  ASSERT_TRUE(read(past));
  EXPECT_EQ(TTHMOD::CMAPNUMTABLES(), 1);
  const std::string notice = TTHMOD::CMAPREPAIRNOTICE();
  EXPECT_NE(notice.find("damaged:\n- 2 of its 3 encoding records lie past the end of the table;\n"), std::string::npos)
      << notice;
}

// A format 14 subtable is looked into for what cannot be read: each kind of damage is named.
TEST_F(CmapReader, DamagedVariationSequencesAreNamed) {
  // a format 14 subtable of the given selector records (selector, default offset, non-default
  // offset) followed by `tail`
  auto uvs = [](const std::vector<std::array<uint32_t, 3>>& records, const std::vector<uint8_t>& tail,
                uint32_t length = 0) {
    zelk::ByteWriter w;
    w.u16be(14);
    w.u32be(length ? length : uint32_t(10 + 11 * records.size() + tail.size()));
    w.u32be(uint32_t(records.size()));
    for (const auto& [sel, d, n] : records) {
      w.u8(uint8_t(sel >> 16));
      w.u16be(uint16_t(sel));
      w.u32be(d);
      w.u32be(n);
    }
    w.append(tail);
    return w.buffer();
  };
  // after one record: a default table of two ranges (A-B, E) at 21 and a non-default one of two
  // sequences (C -> 5, D -> 6) at 33
  const std::vector<uint8_t> tables = {0, 0, 0, 2, 0, 0, 0x41, 1, 0, 0, 0x45, 0,
                                       0, 0, 0, 2, 0, 0, 0x43, 0, 5, 0, 0, 0x44, 0, 6};
  auto claiming = [&](size_t at, uint8_t n) {
    auto t = tables;
    t[at + 3] = n;
    return t;
  };
  auto outOfOrder = tables;
  outOfOrder[10] = 0x42;  // the second range starts inside the first
  struct Case {
    const char* what;
    std::vector<uint8_t> sub;
    const char* named;  // empty: none
  };
  const std::vector<Case> cases = {
      {"whole", uvs({{0xFE00, 21, 33}}, tables), ""},
      {"a non-default table past the end", uvs({{0xFE00, 21, 400}}, tables),
       "1 sequence table lies past its end (its defaultUVSOffset or nonDefaultUVSOffset)"},
      {"a table cut short", uvs({{0xFE00, 21, 33}}, claiming(12, 5)), "1 sequence table is cut short by its end"},
      {"ranges out of order", uvs({{0xFE00, 21, 33}}, outOfOrder),
       "1 sequence is out of order, beyond U+10FFFF or past the glyphs of the font"},
      {"selectors out of order", uvs({{0xFE01, 0, 0}, {0xFE00, 0, 0}}, {}),
       "1 selector record is out of order or beyond U+10FFFF"},
      {"records past the end", uvs({{0xFE00, 21, 33}}, tables, 15), "1 of its 1 selector record lies past its end"},
      {"longer than the table", uvs({{0xFE00, 21, 33}}, tables, 400),
       "it runs past the end of the table (its length is 400 bytes, 47 are left)"},
      {"a glyph past the font's", uvs({{0xFE00, 21, 33}}, tables), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::CLEARCMAP();
    const uint32_t glyphs = c.named == nullptr ? 6 : 10;  // glyph 6 is past a font of 6 glyphs
    ASSERT_TRUE(read(cmapTable({{0, 3, format4({{0x41, 0x45, 2}})}, {0, 5, c.sub}}), glyphs));
    const std::string notice = TTHMOD::CMAPREPAIRNOTICE();
    const std::string named = c.named ? c.named : "1 sequence is out of order, beyond U+10FFFF or past the glyphs";
    if (named.empty()) {
      EXPECT_EQ(notice, "");
      continue;
    }
    EXPECT_NE(notice.find("the subtable of platform 0, encoding 5 (format 14): " + named), std::string::npos)
        << notice;
    EXPECT_EQ(TTHMOD::GETCMAP(0x41), 2);  // the map is read as before
  }
}

TEST_F(CmapReader, Format12GroupsAcrossPlanesAreSplit) {
  ASSERT_TRUE(read(cmapTable({{3, 10, format12({{0xFFF0, 0x1000F, 10}, {0x1FFFE, 0x20001, 100}})}})));
  EXPECT_EQ(TTHMOD::GETCMAPEX(0xFFFF), 25);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x10000), 26);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1000F), 41);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x1FFFF), 101);
  EXPECT_EQ(TTHMOD::GETCMAPEX(0x20001), 103);
}

TEST_F(CmapReader, DamagedTablesAreCutNotOverread) {
  // A claimed group count far beyond the table.
  ASSERT_TRUE(read(cmapTable({{3, 10, format12({{0x41, 0x42, 5}}, 0x7FFFFFFF)}})));
  EXPECT_EQ(TTHMOD::GETCMAP(0x42), 6);

  // 150 encoding records: the first 100 are kept.
  std::vector<Sub> many(150, Sub{3, 1, format4({{0x41, 0x41, 9}})});
  ASSERT_TRUE(read(cmapTable(many)));
  EXPECT_EQ(TTHMOD::CMAPNUMTABLES(), 100);

  // A format 4 subtable whose arrays do not fit is skipped; one whose length is smaller than its
  // arrays has no glyph index array.
  auto big = format4({{0x41, 0x41, 9}});
  zelk::putBE16(big.data() + 6, 0xFFFE);  // segCountX2
  auto shortLen = format4({{0x41, 0x41, 7}, {0x42, 0x42, 3}});  // glyphs that do not run on: an array
  zelk::putBE16(shortLen.data() + 2, 20);  // length
  TTHMOD::CLEARCMAP();
  ASSERT_TRUE(read(cmapTable({{3, 1, big}, {3, 1, shortLen}})));
  EXPECT_EQ(TTHMOD::CMAPSOURCE, 2);
  EXPECT_EQ(TTHMOD::CMAPDELTA.glyphArrayBytes, 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x42), 0);

  auto withBadOffset = cmapTable({{3, 1, format4({{0x41, 0x41, 9}})}});
  zelk::putBE32(withBadOffset.data() + 8, 0xFFFFFFF0);
  TTHMOD::CLEARCMAP();
  ASSERT_TRUE(read(withBadOffset));
  EXPECT_EQ(CMAPEX::CMAP2.Count, 1);
  EXPECT_FALSE(read({0, 0}));
}

// A format 4 subtable written as given (start, end, idDelta; no glyph index array), however
// disordered, with the 0xFFFF terminator after them.
std::vector<uint8_t> rawFormat4(const std::vector<std::tuple<int, int, int>>& segs) {
  const uint16_t n = uint16_t(segs.size() + 1);
  zelk::ByteWriter w;
  for (uint16_t v : {uint16_t(4), uint16_t(16 + 8 * n), uint16_t(0), uint16_t(2 * n), uint16_t(0), uint16_t(0),
                     uint16_t(0)})
    w.u16be(v);
  for (auto [s, e, d] : segs) w.u16be(uint16_t(e));
  w.u16be(0xFFFF);
  w.u16be(0);
  for (auto [s, e, d] : segs) w.u16be(uint16_t(s));
  w.u16be(0xFFFF);
  for (auto [s, e, d] : segs) w.u16be(uint16_t(d));
  w.u16be(1);
  for (size_t k = 0; k < n; ++k) w.u16be(0);
  return w.buffer();
}

// True when the segments of both tables ascend without overlapping (the code-0 segment aside).
bool storeInOrder() {
  for (const auto* m : {&CMAPEX::CMAP2, &CMAPEX::CMAP2EX}) {
    const uint32_t from = m == &CMAPEX::CMAP2 ? 2 : 1;
    int64_t lastEnd = -1;
    for (uint32_t s = from; s <= m->Count; ++s) {
      const int64_t high = int64_t(m->Plane[s]) << 16;
      if (m->EndCode[s] < m->StartCode[s] || high + m->StartCode[s] <= lastEnd) return false;
      lastEnd = high + m->EndCode[s];
    }
  }
  return true;
}

// The groups of a format 12 subtable written by the store, as (start, end, glyph).
std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> writtenGroups() {
  zelk::ByteWriter w;
  CMAPEX::WRITECMAPEX(w, 0, true);
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> out;
  const auto& b = w.buffer();
  for (size_t at = 16; at + 12 <= b.size(); at += 12)
    out.emplace_back(zelk::getBE32(&b[at]), zelk::getBE32(&b[at + 4]), zelk::getBE32(&b[at + 8]));
  return out;
}

// Damaged subtables: what cannot stand is dropped or cut on reading (and counted for the notice
// after opening), so that the map and the subtables written from it hold every code once, in
// ascending order, within the glyph count and the last code point.
TEST_F(CmapReader, DamagedSubtablesAreLeftOutOrCut) {
  using Groups = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
  struct Case {
    const char* what;
    std::vector<uint8_t> table;
    uint32_t glyphs;
    std::map<uint32_t, uint32_t> expected;
    uint32_t repairs;
  };
  const std::vector<Case> cases = {
      {"a reversed group", cmapTable({{3, 10, format12({{0x41, 0x41, 2}, {0x10FFFF, 0, 3}})}}), 10, {{0x41, 2}}, 1},
      {"a reversed basic-plane group", cmapTable({{3, 10, format12({{0x42, 0x41, 3}, {0x43, 0x43, 4}})}}), 10,
       {{0x43, 4}}, 1},
      {"a group that ends at 0xFFFFFFFF",
       cmapTable({{3, 10, format12({{0x41, 0x41, 2}, {0x10FFFE, 0xFFFFFFFF, 3}})}}), 10,
       {{0x41, 2}, {0x10FFFE, 3}, {0x10FFFF, 4}}, 1},
      {"a group beyond the last code point", cmapTable({{3, 10, format12({{0x41, 0x41, 2}, {0x110000, 0x110001, 3}})}}),
       10, {{0x41, 2}}, 1},
      {"groups out of order", cmapTable({{3, 10, format12({{0x1F600, 0x1F601, 5}, {0x41, 0x42, 2}, {0x20, 0x20, 1}})}}),
       10, {{0x20, 1}, {0x41, 2}, {0x42, 3}, {0x1F600, 5}, {0x1F601, 6}}, 0},
      {"overlapping groups: the earlier keeps its codes",
       cmapTable({{3, 10, format12({{0x41, 0x43, 2}, {0x42, 0x45, 7}, {0x1F600, 0x1F60F, 1}, {0x1F605, 0x1F605, 9}})}}),
       30,
       {{0x41, 2}, {0x42, 3}, {0x43, 4}, {0x44, 9}, {0x45, 10}, {0x1F600, 1}, {0x1F601, 2}, {0x1F602, 3},
        {0x1F603, 4}, {0x1F604, 5}, {0x1F605, 6}, {0x1F606, 7}, {0x1F607, 8}, {0x1F608, 9}, {0x1F609, 10},
        {0x1F60A, 11}, {0x1F60B, 12}, {0x1F60C, 13}, {0x1F60D, 14}, {0x1F60E, 15}, {0x1F60F, 16}},
       2},
      {"groups past the glyph count: their codes go to later groups",
       cmapTable({{3, 10, format12({{0x41, 0x44, 7}, {0x50, 0x50, 12}, {0x1F600, 0x1F6FF, 9}, {0x1F601, 0x1F601, 3}})}}),
       10, {{0x41, 7}, {0x42, 8}, {0x43, 9}, {0x1F600, 9}, {0x1F601, 3}}, 3},
      {"glyphs beyond 65,535", cmapTable({{3, 10, format12({{0x41, 0x43, 0xFFFE}, {0x44, 0x44, 0x10000}})}}), 65535,
       {{0x41, 0xFFFE}}, 3},
      {"format 4 segments out of order and overlapping",
       cmapTable({{3, 1, rawFormat4({{0x50, 0x52, 10}, {0x41, 0x43, 1}, {0x42, 0x44, 20}, {0x60, 0x5F, 0}})}}), 100,
       {{0x41, 0x42}, {0x42, 0x43}, {0x43, 0x44}, {0x44, 0x58}, {0x50, 0x5A}, {0x51, 0x5B}, {0x52, 0x5C}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = uint16_t(c.glyphs);
    ASSERT_TRUE(read(c.table, c.glyphs));
    ASSERT_TRUE(storeInOrder());
    EXPECT_EQ(storeMap(), c.expected);
    EXPECT_EQ(TTHMOD::CMAPREPAIRS, c.repairs);
    EXPECT_EQ(TTHMOD::CMAPREPAIRNOTICE().empty(), c.repairs == 0);
    // the format 12 subtable written from it
    const Groups groups = writtenGroups();
    std::map<uint32_t, uint32_t> written;
    int64_t lastEnd = -1;
    for (auto [start, end, glyph] : groups) {
      EXPECT_LE(start, end);
      EXPECT_GT(int64_t(start), lastEnd);
      EXPECT_LE(end, 0x10FFFFu);
      EXPECT_LT(glyph + (end - start), c.glyphs);
      lastEnd = end;
      for (uint32_t k = start; k <= end && k - start < 70000; ++k)
        if (k != 0 && glyph + (k - start) != 0) written[k] = glyph + (k - start);
    }
    EXPECT_EQ(written, c.expected);
  }
  TTHMOD::NUMGLYPHS = 65535;
}

// Variation sequences damaged at random: whatever the reader names, the subtable the writer makes
// again from them is whole (nothing past its end, out of order, beyond U+10FFFF or past the glyph
// count), as ots-sanitize wants it.
TEST_F(CmapReader, RandomDamageToVariationSequencesIsWrittenWhole) {
  const auto good = fontTable("fixtures/cmap-kept.ttf", "cmap");
  ASSERT_FALSE(good.empty());
  const auto sub = TTHMOD::FORMAT14SUBTABLE(good.data(), uint32_t(good.size()));
  ASSERT_FALSE(sub.empty());
  ASSERT_TRUE(TTHMOD::FORMAT14WHOLE(sub, 34));
  const size_t at = size_t(std::search(good.begin(), good.end(), sub.begin(), sub.end()) - good.begin());
  TTHMOD::FORGETREMOVEDGLYPHS();
  TTHMOD::NUMGLYPHS = 34;
  std::mt19937 rng(14);
  uint32_t damaged = 0;
  for (int round = 0; round < 400; ++round) {
    auto t = good;
    const int hits = 1 + rng() % 6;
    for (int h = 0; h < hits; ++h) t[at + rng() % sub.size()] = uint8_t(rng() % 4 == 0 ? 0xFF : rng());
    if (round % 4 == 0) t.resize(at + 10 + rng() % (t.size() - at - 10));
    TTHMOD::CLEARCMAP();
    read(t, 34);
    const auto kept = TTHMOD::FORMAT14SUBTABLE(t.data(), uint32_t(t.size()));
    if (kept.empty()) continue;
    damaged += !TTHMOD::FORMAT14WHOLE(kept, 34);
    const auto written = TTHMOD::RENUMBEREDFORMAT14(kept);
    ASSERT_TRUE(written.empty() || TTHMOD::FORMAT14WHOLE(written, 34)) << "round " << round;
  }
  EXPECT_GT(damaged, 100u);
}

TEST_F(CmapReader, RandomDamageNeverReadsPastTheTable) {
  const auto good = fontTable("NotoSansLycian-Regular.ttf", "cmap");
  ASSERT_FALSE(good.empty());
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    auto t = good;
    const int hits = 1 + rng() % 8;
    for (int h = 0; h < hits; ++h) t[rng() % t.size()] = uint8_t(rng());
    if (round % 3 == 0) t.resize(rng() % t.size());
    TTHMOD::CLEARCMAP();
    read(t);
    ASSERT_LE(CMAPEX::CMAP2.Count, CMAPEX::MAXSEGMENTS);
  }
}

}  // namespace
