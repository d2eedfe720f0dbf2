// The layout table writers: the sorted work list, Coverage and ClassDef ranges, pair records in
// unsigned glyph order, duplicate rules, counts equal to what is written, subtables split and
// lookups moved behind Extension subtables when offsets would not fit, GDEF classes.
#include <gtest/gtest.h>

#include <set>

#include "layout/otdres_coverage.h"
#include "layout/otdres_subtables.h"
#include "layout/otmod_state.h"
#include "layout/otmod_tables.h"
#include "model/bytes.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"

namespace {

using namespace OTDRES;

// The bounds check is made on the second byte, then the pointer steps back to the first. With at =
// 4, index 5 is checked and bytes 4 and 5 are read, so a wrong offset throws instead of reading
// past the table.
uint16_t be16(const std::vector<uint8_t>& b, size_t at) { return zelk::getBE16(&b.at(at + 1) - 1); }

// Upper-case digits, four to a field, match the form of the linked strings the writers take.
std::string hex4(uint32_t v) {
  char s[8];
  std::snprintf(s, sizeof s, "%04X", v & 0xFFFF);
  return s;
}

// Coverage glyphs from a Coverage at `at`.
std::vector<uint16_t> coverage(const std::vector<uint8_t>& b, size_t at) {
  std::vector<uint16_t> g;
  // Only format 2, the range form, is expected from these writers.
  EXPECT_EQ(be16(b, at), 2);
  for (uint16_t i = 0; i < be16(b, at + 2); ++i) {
    const size_t r = at + 4 + 6 * size_t(i);
    // The start index of a range must equal the number of glyphs in the ranges before it, so a gap
    // or overlap in the numbering fails here.
    EXPECT_EQ(be16(b, r + 4), g.size());
    // The counter is wider than 16 bits so that a range ending at 65535 still ends.
    for (uint32_t x = be16(b, r); x <= be16(b, r + 2); ++x) g.push_back(uint16_t(x));
  }
  return g;
}

// Returns the raw triples. Coverage and ClassDef in format 2 share this layout, the third value
// being a start index in one and a class in the other, so both kinds are read with it.
std::vector<uint16_t> ranges(const std::vector<uint8_t>& b, size_t at) {
  std::vector<uint16_t> r;
  for (uint16_t i = 0; i < be16(b, at + 2); ++i)
    for (int k = 0; k < 3; ++k) r.push_back(be16(b, at + 4 + 6 * size_t(i) + 2 * size_t(k)));
  return r;
}

TEST(CoverageWorkList, SortedByGlyphThenCodeUnsigned) {
  TCOVWORK w;
  w.ADDCOVERAGE(5, 9, TVALREC{}, 0, 0);
  w.ADDCOVERAGE(5, 3, TVALREC{}, 0, 0);
  w.ADDCOVERAGE(4, 7, TVALREC{}, 0, 0);
  // Taken as a signed 16-bit number 40000 would be -25536 and sort to the front; it has to come
  // last.
  w.ADDCOVERAGE(40000, 1, TVALREC{}, 0, 0);
  w.ADDCOVERAGE(100, 40000, TVALREC{}, 0, 0);
  w.ADDCOVERAGE(100, 7, TVALREC{}, 0, 0);
  std::vector<std::pair<uint16_t, uint16_t>> got;
  for (const auto& e : w.list) got.emplace_back(e.glyph, e.code);
  EXPECT_EQ(got, (std::vector<std::pair<uint16_t, uint16_t>>{{4, 7}, {5, 3}, {5, 9}, {100, 7}, {100, 40000}, {40000, 1}}));
  TVALREC x;
  x.XAdvance = -5;
  w.ADDCOVERAGE(1, 0, x, 0, 0);
  // Bit 4 stands for XAdvance. The all-zero records added before set no bits, so the format holds
  // only the fields that some rule uses.
  EXPECT_EQ(w.valType, 4);
  EXPECT_EQ(w.valType2, 0);
}

// The fourth argument is the rule's place in the file. Sorting puts code 3 before code 9, so
// UNIQUE has to go by that place and not by list order to find the first rule.
TEST(CoverageWorkList, FirstRuleOfAKeyIsKept) {
  TCOVWORK w;
  w.ADDCOVERAGE(5, 9, TVALREC{}, 1, 0);
  w.ADDCOVERAGE(5, 3, TVALREC{}, 2, 0);
  w.ADDCOVERAGE(5, 9, TVALREC{}, 3, 0);
  // UNIQUE changes the list in place, so the second case needs its own copy.
  TCOVWORK byGlyph = w;
  // With true the key is glyph and code, and only the second (5, 9) goes. With false the key is
  // the glyph alone, so two of the three entries go.
  EXPECT_EQ(w.UNIQUE(true), 1u);
  ASSERT_EQ(w.list.size(), 2u);
  EXPECT_EQ(w.list[1].index, 1);
  EXPECT_EQ(byGlyph.UNIQUE(false), 2u);
  EXPECT_EQ(byGlyph.list[0].index, 1);  // the rule first in the file, not the smallest code
}

TEST(CoverageWriters, RangesAndCounts) {
  TBLOB f;
  WRITEGLYPHCOVERAGE(f, {5, 6, 7, 9});
  // 5 to 7 form one range from index 0; 9 starts a new one at index 3, after three glyphs.
  EXPECT_EQ(ranges(f.buffer(), 0), (std::vector<uint16_t>{5, 7, 0, 9, 9, 3}));
  TBLOB e;
  WRITEGLYPHCOVERAGE(e, {});
  EXPECT_EQ(e.buffer(), (std::vector<uint8_t>{0, 2, 0, 0}));
  TCOVWORK w;
  for (uint16_t g : {5, 5, 6}) w.ADDCOVERAGE(g, 0, TVALREC{}, 0, 0);
  TBLOB u;
  // The result counts different glyphs, not entries: 5, 5, 6 gives 2.
  EXPECT_EQ(WRITEUNIQUECOVERAGE(u, w, 0, w.list.size()), 2);
  EXPECT_EQ(ranges(u.buffer(), 0), (std::vector<uint16_t>{5, 6, 0}));
  TCLASSLIST list;
  ADDTOCLASSLIST(list, 3, 1);
  ADDTOCLASSLIST(list, 4, 1);
  ADDTOCLASSLIST(list, 5, 2);
  EXPECT_FALSE(ADDTOCLASSLIST(list, 0, 1));
  TBLOB c;
  WRITEREFCLASS(c, list);
  // 4 and 5 are neighbours but differ in class, so the range has to break between them.
  EXPECT_EQ(ranges(c.buffer(), 0), (std::vector<uint16_t>{3, 4, 1, 5, 5, 2}));
}

// Builds entries in their linked form, so the writers are tested without compiling or linking
// first.
t3lookup lookupOf(uint16_t type, const std::vector<std::pair<uint8_t, std::string>>& entries) {
  t3lookup lk;
  lk.type = type;
  for (const auto& [kind, linked] : entries) lk.entries.push_back(TENTRY{1, kind, linked, std::string()});
  return lk;
}

TEST(PairWriters, PairSetsInUnsignedOrderWithoutDuplicates) {
  // A linked pair is two glyphs followed by two value records of four fields each. The third field
  // is XAdvance, and FFD8 is -40.
  const std::string v0 = "0000000000000000", adv = "00000000FFD80000";  // XAdvance -40
  const t3lookup lk = lookupOf(2, {{KIND_PLAIN, hex4(40000) + hex4(33000) + adv + v0},
                                   {KIND_PLAIN, hex4(40000) + hex4(7) + adv + v0},
                                   {KIND_PLAIN, hex4(12) + hex4(40001) + adv + v0},
                                   {KIND_PLAIN, hex4(12) + hex4(40001) + "00000000FFF60000" + v0},
                                   {KIND_UNUSABLE, hex4(0) + hex4(3) + adv + v0}});
  const TSUBTABLES r = WRITEPAIRPOS(lk);
  EXPECT_EQ(r.duplicates, 1u);
  ASSERT_EQ(r.tables.size(), 1u);
  const auto& b = r.tables[0];
  EXPECT_EQ(be16(b, 4), 4);  // valueFormat1: XAdvance
  EXPECT_EQ(be16(b, 6), 0);
  // Glyph 0 from the unusable entry is absent, and 12 comes before 40000 as unsigned order
  // requires.
  EXPECT_EQ(coverage(b, be16(b, 2)), (std::vector<uint16_t>{12, 40000}));
  ASSERT_EQ(be16(b, 8), 2);
  const size_t s1 = be16(b, 10), s2 = be16(b, 12);
  ASSERT_EQ(be16(b, s1), 1);
  EXPECT_EQ(be16(b, s1 + 2), 40001);
  EXPECT_EQ(int16_t(be16(b, s1 + 4)), -40);  // the first rule's value
  ASSERT_EQ(be16(b, s2), 2);
  EXPECT_EQ(be16(b, s2 + 2), 7);
  // With one value field a record takes 4 bytes: the second glyph and its advance. The set's count
  // takes 2, so the second record starts at 6.
  EXPECT_EQ(be16(b, s2 + 6), 33000);
}

TEST(SubstitutionWriters, CountsEqualWhatIsWritten) {
  // The last field is the ligature and those before it its components. 7 8 appears twice, giving
  // 0x14 and then 0x16; the second is dropped, and the set's count must be 2, not 3.
  const t3lookup lig = lookupOf(4, {{KIND_PLAIN, "0007000700080015"}, {KIND_PLAIN, "000700080014"},
                                    {KIND_PLAIN, "000700080016"}});
  const TSUBTABLES l = WRITELIGATURESUB(lig);
  EXPECT_EQ(l.duplicates, 1u);
  ASSERT_EQ(l.tables.size(), 1u);
  const auto& b = l.tables[0];
  EXPECT_EQ(be16(b, 4), 1);
  const size_t set = be16(b, 6);
  ASSERT_EQ(be16(b, set), 2);
  // Offsets in a ligature set are counted from the start of the set, not of the subtable.
  const size_t first = set + be16(b, set + 2), second = set + be16(b, set + 4);
  EXPECT_EQ(be16(b, first), 0x15);  // rule order: the three-component ligature first
  EXPECT_EQ(be16(b, first + 2), 3);
  EXPECT_EQ(be16(b, second), 0x14);
  // A multiple substitution with no glyph to write is dropped, not written with a zero count.
  const t3lookup mult = lookupOf(2, {{KIND_PLAIN, "0003"}, {KIND_PLAIN, "000400050006"}});
  const TSUBTABLES m = WRITEMULTIPLESUB(mult);
  ASSERT_EQ(m.tables.size(), 1u);
  EXPECT_EQ(coverage(m.tables[0], be16(m.tables[0], 2)), (std::vector<uint16_t>{4}));
  const size_t seq = be16(m.tables[0], 6);
  EXPECT_EQ(be16(m.tables[0], seq), 2);
}

class LargeTables : public ::testing::Test {
 protected:
  // Lookups and links are global, so they are cleared on both sides of each test; the kerning
  // store is emptied separately afterwards.
  void SetUp() override { OTMOD::CLEARSTATE(); }
  void TearDown() override {
    OTMOD::CLEARSTATE();
    KERNST::NUMKERNS = 0;
    KERNST::KERNCLASSFLAG.fill(0);
  }
  // One script, language system and feature linked to every lookup of the table.
  static void link(int table) {
    auto& t = OTMOD::OTTABLE[size_t(table)];
    // Each level names its parent by 1-based number, so with one record on each level every parent
    // is 1. Links carry no tag, only a lookup number.
    t.levels[OTMOD::LEVEL_SCRIPT].push_back({1, MAKETAG("DFLT", ' '), 0});
    t.levels[OTMOD::LEVEL_LANGSYS].push_back({1, MAKETAG("dflt", ' '), 0});
    t.levels[OTMOD::LEVEL_FEATURE].push_back({1, MAKETAG("kern", ' '), 0});
    for (uint16_t k = 1; k <= OTDRES::TYPELOOKUP[size_t(table)].count(); ++k)
      t.levels[OTMOD::LEVEL_LINK].push_back({1, {0, 0, 0, 0}, k});
  }
};

TEST_F(LargeTables, PairsBeyondOneSubtableAreSplitAndMovedBehindExtensions) {
  // 40,000 kerning pairs, first glyphs spread up to 59,999: about 240 KB of pair records.
  KERNST::NUMKERNS = 0;
  KERNST::KERNLIMIT = 60000;
  for (uint32_t j = 0; j < 40000; ++j) {
    // The factors scatter the pairs, and adding 1 keeps glyph 0 out. The 40,000 left glyphs are
    // all different, so each pair needs a set of its own. The largest product, 39,999 * 104,729,
    // still fits in 32 bits.
    const uint16_t left = uint16_t(1 + (j * 7919) % 59999), right = uint16_t(1 + (j * 104729) % 59999);
    KERNST::KERNDATAW()[++KERNST::NUMKERNS].set({left, right, int16_t(-1 - int(j % 100))});
  }
  // The store is sorted by pair.
  std::sort(KERNST::KERNDATAW().begin() + 1, KERNST::KERNDATAW().begin() + 1 + KERNST::NUMKERNS,
            [](const KERNST::TKERNBE& a, const KERNST::TKERNBE& b) { return a.key() < b.key(); });
  auto& tl = OTDRES::TYPELOOKUP[2];
  tl.open(2);
  // This single entry stands for the whole kerning store; the writer fetches the pairs from there.
  tl[1].entries.push_back(TENTRY{1, KIND_KERNPAIRS, "0000", "k0000"});
  tl.open(1);  // a small lookup after the large one
  tl[2].entries.push_back(TENTRY{1, KIND_PLAIN, "0005000000000014", ""});
  link(2);
  EXPECT_FALSE(OTMOD::BUILDOTTABLE(2)) << OTMOD::OTERROR;
  const auto& img = OTMOD::OTIMAGE[2];
  const size_t list = be16(img, 8);
  ASSERT_EQ(be16(img, list), 2);
  const size_t lk = list + be16(img, list + 2);
  // Type 9 is the GPOS Extension type; the real type, 2, is held in each extension subtable.
  EXPECT_EQ(be16(img, lk), 9);
  ASSERT_GT(be16(img, lk + 4), 1);  // split
  std::set<uint32_t> pairs;
  uint32_t previousLast = 0;
  for (uint16_t j = 0; j < be16(img, lk + 4); ++j) {
    const size_t ext = lk + be16(img, lk + 6 + 2 * size_t(j));
    EXPECT_EQ(be16(img, ext + 2), 2);
    // The extension offset is 32 bits wide and counts from the extension subtable itself, which
    // lets pair data lie beyond the reach of 16-bit offsets.
    const size_t st = ext + (uint32_t(be16(img, ext + 4)) << 16 | be16(img, ext + 6));
    const auto sub = std::vector<uint8_t>(img.begin() + long(st), img.end());
    const std::vector<uint16_t> cov = coverage(sub, be16(sub, 2));
    ASSERT_FALSE(cov.empty());
    // No first glyph may appear in two subtables: a shaper stops at the first subtable that covers
    // the glyph and has its pair, so ascending ranges keep each glyph's pairs together.
    EXPECT_GT(cov.front(), previousLast);  // first-glyph ranges, ascending
    previousLast = cov.back();
    for (size_t k = 0; k < cov.size(); ++k) {
      const size_t set = be16(sub, 10 + 2 * k);
      for (uint16_t i = 0; i < be16(sub, set); ++i) pairs.insert(uint32_t(cov[k]) << 16 | be16(sub, set + 2 + 4 * size_t(i)));
    }
  }
  std::set<uint32_t> expected;
  for (uint32_t j = 1; j <= KERNST::NUMKERNS; ++j) expected.insert(KERNST::KERNDATA[j].key());
  // Comparing sets shows that splitting neither lost a pair nor made one up; the keys hold the
  // left glyph in the high 16 bits.
  EXPECT_EQ(pairs, expected);
}

TEST(TableWriter, EmptyTableAndGdef) {
  OTMOD::CLEARSTATE();
  ASSERT_FALSE(OTMOD::BUILDOTTABLE(1));
  // A 10-byte header, then script, feature and lookup lists at 10, 12 and 14, each just a zero
  // count: 16 bytes.
  EXPECT_EQ(OTMOD::OTIMAGE[1], (std::vector<uint8_t>{0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0, 0, 0}));
  zelk::ByteWriter f;
  uint32_t length = 0;
  ASSERT_TRUE(OTMOD::WRITEGDEF(f, length, 10));
  EXPECT_EQ(length, 16u);
  OTMOD::GDEFAULT = 1;
  OTMOD::GNUMCLASS = 3;
  // Slot 0 is a filler, because entries count from 1 up to GNUMCLASS.
  OTMOD::GGLYPHS = {"", "g0005", "g0007", "g0007"};
  OTMOD::GCLASS = {0, 3, 4, 1};  // a later entry overrides
  // Works out the classes from the entries and has to run before WRITEGDEF.
  TTHMOD::CREATEOT_GDEF(10);
  zelk::ByteWriter g;
  ASSERT_TRUE(OTMOD::WRITEGDEF(g, length, 10));
  // Glyphs without an entry get the default class 1. Glyph 7 is set to 4 and then to 1, so it
  // merges into the range 6 to 9, which ends at the last of the 10 glyphs.
  EXPECT_EQ(ranges(g.buffer(), 12), (std::vector<uint16_t>{0, 4, 1, 5, 5, 3, 6, 9, 1}));
  OTMOD::CLEARSTATE();
}

}  // namespace
