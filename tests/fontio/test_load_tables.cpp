// Collections and the face chooser, the checksum pass, the METRICS fill and name sorting, and
// the whole-font operations on a loaded font (linked bearings, glyph lookup, glyph removal).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "test_load_util.h"

namespace {

using loadtest::FontBytes;

class LoadTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::initReferenceData(); }
  zelktest::TempDir dir_;
};

TEST_F(LoadTables, CollectionFacesAreListedAndChosen) {
  ASSERT_TRUE(TTHMOD::READTTC(zelktest::fontPath("tt-collection.ttc").string()));
  const auto list = DLG_TTC::CREATE();
  EXPECT_EQ(list.items, (std::vector<std::string>{"Fixture TTC One Regular", "Fixture TTC Two Regular"}));
  EXPECT_EQ(list.selected, 0);
  DLG_TTC::IDOKCLICK(1);
  EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, 2);
  DLG_TTC::IDOKCLICK(-1);  // nothing selected behaves like Cancel
  EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, 0);
  DLG_TTC::IDOKCLICK(0);
  DLG_TTC::IDCANCELCLICK();
  EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, 0);

  for (uint16_t face : {1, 2}) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("tt-collection.ttc").string(), face));
    EXPECT_EQ(TTHMOD::NUMGLYPHS, face == 1 ? 4 : 6);
    EXPECT_EQ(ZELK3H::NTABLE.name(1, 4), face == 1 ? u"Fixture TTC One Regular" : u"Fixture TTC Two Regular");
  }
  // A collection read as a single font: its header is no table directory.
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("tt-collection.ttc").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 0);
}

TEST_F(LoadTables, CollectionWithoutEnglishNamesListsNumbers) {
  FontBytes f("tt-collection.ttc");
  // Turn every name ID 4 of the file into ID 5 (both faces share the name layout).
  zelk::ByteReader r(f.bytes);
  const uint32_t faces = r.peekU32be(8);
  for (uint32_t k = 0; k < faces; ++k) {
    const uint32_t dir = r.peekU32be(12 + 4 * k);
    const uint16_t n = r.peekU16be(dir + 4);
    for (uint16_t i = 0; i < n; ++i) {
      const uint32_t rec = dir + 12 + 16 * i;
      if (std::memcmp(&f.bytes[rec], "name", 4) != 0) continue;
      const uint32_t name = r.peekU32be(rec + 8);
      const uint16_t count = r.peekU16be(name + 2);
      for (uint16_t j = 0; j < count; ++j)
        if (f.u16(name + 6 + 12 * j + 6) == 4) f.put16(name + 6 + 12 * j + 6, 5);
    }
  }
  ASSERT_TRUE(TTHMOD::READTTC(f.write(dir_, "c.ttc").string()));
  EXPECT_EQ(ZELK3H::TTCDATA.COUNT, 2);
  EXPECT_EQ(ZELK3H::TTCDATA.NAMES[1], "Font #1");
  EXPECT_EQ(ZELK3H::TTCDATA.NAMES[2], "Font #2");
}

// tt-collection.ttc behind a collection header of its own that lists `listed` faces, whose offsets
// name the file's two faces in turn (offsets stops after that many; further ones are cut off).
std::vector<uint8_t> collectionOf(uint32_t listed, uint32_t offsets) {
  const FontBytes ttc("tt-collection.ttc");
  const uint32_t header = 12 + 4 * offsets;
  zelk::ByteWriter w;
  w.append(ttc.bytes.data(), 8);
  w.u32be(listed);
  for (uint32_t k = 0; k < offsets; ++k) w.u32be(header + ttc.u32(12 + 4 * (k % 2)));
  std::vector<uint8_t> out = w.buffer();
  out.insert(out.end(), ttc.bytes.begin(), ttc.bytes.end());
  // the tables of both faces move with them
  for (uint32_t face = 0; face < 2; ++face) {
    const size_t dir = header + ttc.u32(12 + 4 * face);
    for (uint32_t i = 0; i < zelk::getBE16(&out[dir + 4]); ++i) {
      uint8_t* offset = &out[dir + 12 + 16 * i + 8];
      zelk::putBE32(offset, zelk::getBE32(offset) + header);
    }
  }
  return out;
}

// The face count is the whole 32-bit numFonts: a collection of 300 faces lists and opens each of
// them; one that lists more than a face number can reach, or more faces than the file holds, is
// refused naming the count its header gives.
TEST_F(LoadTables, CollectionFaceCountIsReadWhole) {
  struct Case {
    const char* what;
    uint32_t listed, offsets;
    const char* refusal;  // empty: listed
  };
  const std::vector<Case> cases = {
      {"300 faces", 300, 300, ""},
      {"65,536 faces", 65536, 2, "Its header lists 65,536 faces; collections of at most 65,535 faces can be opened."},
      {"4,294,967,295 faces", 0xFFFFFFFF, 2, "Its header lists 4,294,967,295 faces; collections of at most"},
      {"offsets past the end of the file", 70000 / 4, 2, "Its header lists 17,500 faces, more than the file holds"},
      {"a face past the end of the file", 3, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = collectionOf(c.listed, c.offsets);
    if (std::string(c.what) == "a face past the end of the file") zelk::putBE32(&bytes[12 + 8], uint32_t(bytes.size()));
    const bool listed = TTHMOD::READTTCBYTES(bytes.data(), bytes.size());
    if (std::string(c.what) == "a face past the end of the file") {
      EXPECT_FALSE(listed);
      EXPECT_EQ(TTHMOD::TTCREFUSAL, "Its header lists 3 faces; face 3 starts past the end of the file.");
      EXPECT_EQ(ZELK3H::TTCDATA.COUNT, 0);
      continue;
    }
    EXPECT_EQ(listed, std::string(c.refusal).empty());
    EXPECT_EQ(TTHMOD::TTCREFUSAL.rfind(c.refusal, 0), 0u) << TTHMOD::TTCREFUSAL;
    if (!listed) {
      EXPECT_EQ(ZELK3H::TTCDATA.COUNT, 0);
      continue;
    }
    ASSERT_EQ(ZELK3H::TTCDATA.COUNT, c.listed);
    const auto list = DLG_TTC::CREATE();
    ASSERT_EQ(list.items.size(), c.listed);
    EXPECT_EQ(list.items[299], "Fixture TTC Two Regular");
    // the last face opens
    ASSERT_TRUE(TTHMOD::LOADFONTBYTES(bytes.data(), bytes.size(), uint16_t(c.listed)));
    EXPECT_EQ(ZELK3H::NTABLE.name(1, 4), u"Fixture TTC Two Regular");
  }
}

// A single font named .ttc (TrueType or CFF outlines) lists no face and opens as face 0, the font it
// is; a file that is neither a collection nor a font is refused saying so, not by a count of faces
// read from its first bytes.
TEST_F(LoadTables, SingleFontNamedAsCollectionOpensAsItself) {
  for (const char* font : {"NotoSansLycian-Regular.ttf", "StandardSymbolsPS.otf"}) {
    SCOPED_TRACE(font);
    const FontBytes f(font);
    const auto path = f.write(dir_, "single.ttc");
    ASSERT_TRUE(TTHMOD::READTTC(path.string()));
    EXPECT_TRUE(TTHMOD::TTCSINGLEFONT);
    EXPECT_EQ(ZELK3H::TTCDATA.COUNT, 0);
    EXPECT_EQ(TTHMOD::TTCREFUSAL, "");
    EXPECT_NE(TTHMOD::TTCSINGLEFONTNOTICE().find("holds a single font, which is opened as it is"), std::string::npos);
    ASSERT_TRUE(TTHMOD::LOADFONT(path.string(), ZELK3H::TTCDATA.CHOSEN));
    EXPECT_GT(TTHMOD::NUMGLYPHS, 30);
  }
  ASSERT_TRUE(TTHMOD::READTTC(zelktest::fontPath("tt-collection.ttc").string()));
  EXPECT_FALSE(TTHMOD::TTCSINGLEFONT);
  EXPECT_EQ(TTHMOD::TTCSINGLEFONTNOTICE(), "");
  std::vector<uint8_t> woff = FontBytes("NotoSansLycian-Regular.ttf").bytes;
  std::memcpy(woff.data(), "wOFF", 4);
  EXPECT_FALSE(TTHMOD::READTTCBYTES(woff.data(), woff.size()));
  EXPECT_FALSE(TTHMOD::TTCSINGLEFONT);
  EXPECT_EQ(TTHMOD::TTCREFUSAL,
            "It is not a font collection, nor a single font: a collection begins with the tag 'ttcf', a font with its "
            "sfnt version, and this file with 'wOFF'.");
  const uint8_t zeros[16] = {0, 0, 1, 2};
  EXPECT_FALSE(TTHMOD::READTTCBYTES(zeros, sizeof zeros));
  EXPECT_NE(TTHMOD::TTCREFUSAL.find("this file with '\\x00\\x00\\x01\\x02'."), std::string::npos) << TTHMOD::TTCREFUSAL;
}

TEST_F(LoadTables, ChecksumPassReproducesTheFontsOwnSums) {
  FontBytes f("quad-tricky.ttf");
  const uint32_t adjustment = f.u32(f.table("head").offset + 8);
  f.put32(f.table("head").offset + 8, 0);  // as the writer leaves it before the pass
  const auto path = f.write(dir_, "q.ttf");
  ASSERT_TRUE(TTHMOD::LOADFONT(path.string(), 0));
  for (auto& rec : TTHMOD::TABLEDIR) rec.setCheckSum(0);
  ASSERT_TRUE(TTHMOD::READCHECKS(path.string()));
  for (const auto& [tag, t] : f.tables) {
    const int32_t i = TTHMOD::TABLEINDEX({tag[0], tag[1], tag[2], tag[3]});
    ASSERT_GT(i, 0) << tag;
    EXPECT_EQ(TTHMOD::TABLEDIR[i].checkSum(), f.u32(t.record + 4)) << tag;
  }
  EXPECT_EQ(zelk::getBE32(TTHMOD::HEADTABLE.data() + 8), adjustment);
}

TEST_F(LoadTables, FontWithoutOS2TakesItsValuesFromHhea) {
  FontBytes f("quad-tricky.ttf");
  f.rename("OS/2", "OSX2");
  ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "q.ttf").string(), 0));
  const uint32_t hhea = f.table("hhea").offset;
  const int16_t asc = int16_t(f.u16(hhea + 4)), desc = int16_t(f.u16(hhea + 6));
  const auto& m = ZELK3H::METRICS;
  EXPECT_EQ(m.sTypoAscender, asc);
  EXPECT_EQ(m.sTypoDescender, -std::abs(desc));
  EXPECT_EQ(m.usWinAscent, asc);
  EXPECT_EQ(m.usWinDescent, std::abs(desc));
  EXPECT_EQ(m.ulCodePageRange[0], 1u);  // Latin 1
  EXPECT_EQ(m.unitsPerEm, 1000);
}

// The symbol-font rules of the METRICS fill, on images and maps set up by hand.
TEST_F(LoadTables, SymbolFlagFollowsCodePageAndMappedCodes) {
  struct Row {
    const char* what;
    uint32_t codePage1;
    uint16_t first, last;
    std::vector<uint16_t> codes;
    int32_t symbol;
    bool bit31;
  };
  const std::vector<Row> rows = {
      {"flagged, maps the symbol area", 0x80000000u, 0x20, 0xF0FF, {0xF041}, -1, true},
      {"char range inside F000-F0FF", 1, 0xF020, 0xF0FF, {0xF041}, -1, true},
      {"char range starting below F000", 1, 0xE000, 0xF0FF, {0xF041}, 0, false},
      {"flagged, maps only ASCII", 0x80000001u, 0x20, 0x7F, {0x41}, 0, false},
  };
  for (const Row& r : rows) {
    TTHMOD::OS2TABLE.fill(0);
    zelk::putBE16(TTHMOD::OS2TABLE.data(), 3);
    zelk::putBE32(TTHMOD::OS2TABLE.data() + 78, r.codePage1);
    zelk::putBE16(TTHMOD::OS2TABLE.data() + 64, r.first);
    zelk::putBE16(TTHMOD::OS2TABLE.data() + 66, r.last);
    TTHMOD::CLEARCMAP();
    CMAPEX::CMAP2W().Count = 1;
    TTHMOD::NUMGLYPHS = 10;
    for (uint16_t c : r.codes) TTHMOD::SETCMAP(3, c, 0);
    TTHMOD::FILLMETRICS();
    EXPECT_EQ(ZELK3H::METRICS.SYMBOL, r.symbol) << r.what;
    EXPECT_EQ((ZELK3H::METRICS.ulCodePageRange[0] & 0x80000000u) != 0, r.bit31) << r.what;
  }
}

TEST_F(LoadTables, MacintoshNamesFillTheFirstLanguage) {
  TTHMOD::NAMECOUNT = 2;
  auto setRecord = [](int k, uint16_t id, const std::u16string& s) {
    auto& rec = TTHMOD::NAMESDATA.records[k];
    rec.raw.fill(0);
    zelk::putBE16(rec.raw.data(), 1);  // Macintosh, Roman, English
    zelk::putBE16(rec.raw.data() + 6, id);
    TTHMOD::NAMESDATA.strings[k] = s;
  };
  setRecord(1, 1, u"Caf\u00e9");
  setRecord(2, 4, u"Caf\u00e9 Bold");
  TTHMOD::GETNAMES();
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 1), u"Caf\u00e9");
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 4), u"Caf\u00e9 Bold");
  // The Macintosh language keeps no copy of what equals the first language.
  EXPECT_EQ(ZELK3H::NTABLE.name(2, 1), u"");
  EXPECT_EQ(ZELK3H::NTABLE.LNAME[2].COPYFLAG[2], 1);
  EXPECT_EQ(ZELK3H::NTABLE.LANGFLAG[1], 1);
}

TEST_F(LoadTables, MacintoshStringsAreTakenByteForByte) {
  // A name table of one Macintosh record whose string is the byte E9.
  zelk::ByteWriter w;
  w.u16be(0);
  w.u16be(1);
  w.u16be(18);
  for (uint16_t v : {1, 0, 0, 1, 1, 0}) w.u16be(v);
  w.u8(0xE9);
  const std::vector<uint8_t> file = w.buffer();
  TTHMOD::NUMTABLES = 1;
  TTHMOD::TABLEDIR[1].setTag(TTHMOD::TAG("name"));
  TTHMOD::TABLEDIR[1].setOffset(0);
  TTHMOD::TABLEDIR[1].setLength(uint32_t(file.size()));
  zelk::ByteReader r(file);
  ASSERT_TRUE(TTHMOD::READNAMETABLE(r));
  EXPECT_EQ(TTHMOD::NAMECOUNT, 1);
  EXPECT_EQ(TTHMOD::NAMESDATA.strings[1], u"\u00e9");
}

TEST_F(LoadTables, LoadedNamesAndMetrics) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  EXPECT_EQ(ZELK3H::NTABLE.name(1, 1), u"Liberation Sans");
  const auto& m = ZELK3H::METRICS;
  EXPECT_EQ(m.unitsPerEm, 2048);
  EXPECT_EQ(m.HINTSTATE, 3);
  EXPECT_EQ(m.LAYOUTSTATE, 3);
  EXPECT_EQ(m.GASPSTATE, 3);
  EXPECT_EQ(m.CFFSTATE, 3);
  EXPECT_EQ(m.FIXEDPITCH, 0);
  EXPECT_EQ(TTHMOD::NUMHMETRICS, TTHMOD::NUMGLYPHS);
  EXPECT_EQ(zelk::getBE32(TTHMOD::HEADTABLE.data() + 8), 0u);
  // the work copy is named in the private folder and held in memory, not written
  EXPECT_FALSE(std::filesystem::exists(TTHMOD::SOURCEFILE));
  EXPECT_EQ(std::filesystem::path(TTHMOD::SOURCEFILE).parent_path(), zelk::privateTempDir());
}

TEST_F(LoadTables, CffFontsGoToTheCffReader) {
  const std::vector<std::pair<const char*, int>> fonts = {
      {"cubic-tricky.otf", 11}, {"StandardSymbolsPS.otf", 191}, {"LeagueSpartan-Regular.otf", 645},
      {"Cantarell-Regular.otf", 1322}};
  for (const auto& [font, glyphs] : fonts) {
    EXPECT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font << " stage " << TTHMOD::ETRACK;
    EXPECT_EQ(TTHMOD::NUMGLYPHS, glyphs) << font;
    EXPECT_TRUE(TTHMOD::CONTAINSPS()) << font;
    EXPECT_EQ(ZELK3H::METRICS.maxPoints, 0) << font;  // only version and numGlyphs of maxp
  }
}

// ---- whole-font operations on a loaded font ------------------------------------------------------

TEST_F(LoadTables, UpdateBearingsKeepsTheOtherSide) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  auto setGlyph = [] {
    TTHMOD::GLYPHDATA[3].setBox({700, 0, 450, 50});
    TTHMOD::HMTXW()[4].setAdvance(500);
    TTHMOD::HMTXW()[4].setLsb(50);
  };
  setGlyph();
  TTHMOD::UPDATEBEARINGS(3, 80, 0, 1);
  EXPECT_EQ(TTHMOD::HMTX[4].lsb(), 80);
  EXPECT_EQ(TTHMOD::HMTX[4].advance(), 530);
  setGlyph();
  TTHMOD::UPDATEBEARINGS(3, 0, 20, 2);
  EXPECT_EQ(TTHMOD::HMTX[4].lsb(), 50);
  EXPECT_EQ(TTHMOD::HMTX[4].advance(), 470);
}

TEST_F(LoadTables, GlyphStringsResolve) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  const std::vector<std::pair<std::string, uint16_t>> rows = {
      {"uni0041", 2},               // by code, whatever the glyph's name
      {"big_contour", 5},           // by name
      {"$0042start_offcurve", 3},   // code prefix
      {"$0000big_contour", 5},      // an unmapped code falls back on the name
      {"glyph7", 7},                // glyph 7 has a code (F)
      {"glyph0", 0},                // .notdef has none
      {"nosuchglyph", 0},
  };
  for (const auto& [s, g] : rows) EXPECT_EQ(TTHMOD::GETGLYPHFROMGLYPHSTRING(s), g) << s;

  GROUPS::CLEARGROUPS();
  const int32_t grp = GROUPS::GROUP_ADD("pair");
  ASSERT_GT(grp, 0);
  GROUPS::GROUPLIST[grp].defs = std::vector<std::string>{"missing", "big_contour", "uni0041"};
  EXPECT_EQ(TTHMOD::GETGLYPHSFORGROUP(grp), 2);
  EXPECT_EQ(GROUPS::GROUPLIST[grp].firstglyph, 5);
  GROUPS::GROUPLIST[grp].defs->push_back("tri");
  EXPECT_EQ(TTHMOD::GETGLYPHSFORGROUP(grp), 2);  // still built: the cached count
}

TEST_F(LoadTables, RemovingGlyphsMovesEverythingDown) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 18);
  for (auto [l, r] : {std::pair{3, 5}, {5, 6}, {4, 7}}) {
    KERNST::TKERN p{uint16_t(l), uint16_t(r), -20};
    TTHMOD::KERNINSERT(p);
  }
  const TTHMOD::TGLYPHDATA rec5 = TTHMOD::GLYPHDATA[5];
  const TTHMOD::THMETRIC hm5 = TTHMOD::HMTX[6];
  const auto entry5 = loadtest::storeEntry(5);
  const uint16_t glyphOfD = TTHMOD::GETCMAPEX('D');
  ASSERT_EQ(glyphOfD, 5);

  EXPECT_EQ(TTHMOD::REMOVEGLYPHS(3, 4), 0);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 16);
  EXPECT_EQ(TTHMOD::SOURCEGLYPHCOUNT, 16);
  EXPECT_EQ(TTHMOD::GLYPHDATA[3], rec5);
  EXPECT_EQ(TTHMOD::HMTX[4], hm5);
  EXPECT_EQ(ZELK3H::OTPS().name(3), "big_contour");
  EXPECT_EQ(loadtest::storeEntry(3), entry5);
  EXPECT_EQ(TTHMOD::GETCMAPEX('B'), 0);  // start_offcurve's code went with it
  EXPECT_EQ(TTHMOD::GLYPHDATA[16], TTHMOD::TGLYPHDATA{});
  ASSERT_EQ(KERNST::NUMKERNS, 1);
  EXPECT_EQ(KERNST::KERNDATA[1].get(), (KERNST::TKERN{3, 4, -20}));
}

TEST_F(LoadTables, MemoryReportAndCubicTest) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  EXPECT_FALSE(TTHMOD::CONTAINSPS());
  const std::string mem = TTHMOD::GETMEMORY();
  EXPECT_FALSE(mem.empty());
  EXPECT_NE(mem.back(), '.');
  EXPECT_GT(std::stoul(mem), 0u);
}

// Pairs of the kern table's horizontal subtables come in any order: a pair met again adds its
// value to the one before, or replaces it when its subtable has the override bit; the pairs are
// kept sorted.
TEST_F(LoadTables, KernPairsMergeInTableOrder) {
  struct Case {
    const char* name;
    uint16_t secondCoverage;
    std::vector<KERNST::TKERN> expected;
  } cases[] = {
      {"adding", 0x0001, {{1, 2, 3}, {1, 3, 13}, {2, 3, -7}}},
      {"override", 0x0009, {{1, 2, 3}, {1, 3, -1}, {2, 3, -7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontBytes f("fixtures/kern-subtables.ttf");
    std::vector<uint8_t> kern;
    auto u16 = [&](int v) {
      kern.push_back(uint8_t(uint16_t(v) >> 8));
      kern.push_back(uint8_t(v));
    };
    auto subtable = [&](uint16_t coverage, std::vector<KERNST::TKERN> pairs) {
      u16(0);
      u16(int(14 + 6 * pairs.size()));
      u16(coverage);
      u16(int(pairs.size()));
      u16(0), u16(0), u16(0);
      for (const auto& p : pairs) u16(p.left), u16(p.right), u16(p.value);
    };
    u16(0);
    u16(2);
    subtable(0x0001, {{1, 3, 10}, {2, 3, -7}, {1, 3, 4}});  // unsorted, a pair twice
    subtable(c.secondCoverage, {{1, 3, -1}, {1, 2, 3}});
    const auto& t = f.table("kern");
    ASSERT_GE(t.length, kern.size());
    std::copy(kern.begin(), kern.end(), f.bytes.begin() + t.offset);
    f.put32(t.record + 12, uint32_t(kern.size()));
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "kern.ttf").string(), 0));
    ASSERT_EQ(KERNST::NUMKERNS, c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(KERNST::KERNDATA[k + 1].get(), c.expected[k]) << k;
  }
}

}  // namespace
