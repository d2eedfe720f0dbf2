// post table names and glyph naming.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fontio/tthmod_post.h"
#include "model/cmapex.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "support/scripted.h"

namespace {

using zelktest::fontTable;


// Builds post tables in memory, or takes one from a font, passes them to READPOSTTABLE and
// compares the names then held in ZELK3H::OTPS() with the expected ones. The remaining tests set
// character codes and names by hand, to check which source a glyph's name is taken from and how a
// name leads back to a glyph or code. Names, character map, glyph count and script lists are
// global state, so the fixture sets them up before a test and resets them after it. A test that
// reads several tables calls clearNames between them, so that an earlier table's names cannot pass
// for new ones.
void clearNames() {
  for (int g = 0; g < ZELK3H::MAXPSGLYPHS; ++g) ZELK3H::OTPSW().clearName(g);
}

// A version 2.0 post table: the 32-byte header, the name indexes and the strings.
std::vector<uint8_t> post2(const std::vector<uint16_t>& index, const std::vector<std::string>& strings) {
  zelk::ByteWriter w;
  w.u32be(0x00020000);
  // Only the version matters here; 28 zero bytes fill the header up to the 32 bytes after which
  // the glyph count starts.
  w.zeros(28);
  w.u16be(uint16_t(index.size()));
  // Indexes below 258 stand for the standard Macintosh names (36 is "A", 37 is "B"); 258 and up
  // count through the strings, so 258 is strings[0] and 259 is strings[1].
  for (uint16_t i : index) w.u16be(i);
  for (const auto& s : strings) {
    // The length is a single byte, so a string passed here must not be longer than 255 characters.
    w.u8(uint8_t(s.size()));
    w.append(s.data(), s.size());
  }
  return w.buffer();
}

class PostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ZELK3H::THISPATH;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    // The lists are read from THISPATH, so the path has to be set first; TearDown keeps the same
    // order when it puts the old path back.
    ZELK3H::READSCRIPTS();
    clearNames();
    TTHMOD::CLEARCMAP();
    CMAPEX::CMAP2W().Count = 1;
    // The expected values below depend on this number: a table with a broken header loses 999
    // names (glyph 0 is not counted), and "glyph999" is the last default name that leads to a
    // glyph.
    TTHMOD::NUMGLYPHS = 1000;
  }
  void TearDown() override {
    clearNames();
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
    ZELK3H::THISPATH = saved_;
    ZELK3H::READSCRIPTS();
  }
  std::string saved_;
};

TEST_F(PostNames, LiberationSansNamesMatchTheGlyphOrder) {
  const auto post = fontTable("LiberationSans-Regular.ttf", "post");
  ASSERT_FALSE(post.empty());
  zelk::ByteReader r(post);
  EXPECT_TRUE(TTHMOD::READPOSTTABLE(r));
  bool ok = false;
  // fontTools reads the same font independently and prints one line per glyph: its name, and 1 if
  // the name is in the standard order, else 0.
  const std::string out = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder\n"
      "f = TTFont(sys.argv[1])\n"
      "for n in f.getGlyphOrder(): print(n, int(n in standardGlyphOrder))\n",
      {zelktest::fontPath("LiberationSans-Regular.ttf").string()}, &ok);
  ASSERT_TRUE(ok);
  std::istringstream in(out);
  std::string name;
  int standard = 0, g = 0, custom = 0;
  for (; in >> name >> standard; ++g) {
    // Every glyph but the first keeps its name, standard and "uni" forms included.
    EXPECT_EQ(ZELK3H::OTPS().name(g), g == 0 ? "" : name) << g;
    custom += g > 0 && !standard;
  }
  // Without the exact count, empty or short Python output would pass, as the loop would compare
  // few names or none. The font has more glyphs than the 1000 set in SetUp, so names past
  // NUMGLYPHS must be stored too.
  EXPECT_EQ(g, 2620);
  EXPECT_GT(custom, 100);
}

TEST_F(PostNames, EveryGlyphButTheFirstKeepsItsName) {
  const std::string longName(40, 'n');
  // Glyph 0 refers to a custom string too: it never gets one. Every other glyph keeps its name.
  const auto post = post2({258, 259, 260, 261, 262, 36, 263}, {"zero", "uni0041", "glyph12", "uni1F600", longName, "A.sc"});
  zelk::ByteReader r(post);
  TTHMOD::READPOSTTABLE(r);
  const std::string want[] = {"", "uni0041", "glyph12", "uni1F600", longName, "A", "A.sc"};
  for (int g = 0; g < 7; ++g) EXPECT_EQ(ZELK3H::OTPS().name(g), want[g]) << g;
}

// A table cut short keeps every name read before its end: the glyphs whose index or string lies
// past it have none (and are named by default), and they are counted for the notice after opening.
TEST_F(PostNames, ATableCutShortKeepsTheNamesReadBeforeItsEnd) {
  // The table is 55 bytes: indexes at 34 to 43, "alpha" with its length byte at 44 to 49, "beta"
  // at 50 to 54. Cutting 3 bytes leaves "beta" its length and one letter; cutting 11 leaves no
  // strings. The first 40 bytes hold the indexes of glyphs 0 to 2 only, so glyph 1 lacks its
  // string and glyphs 3 and 4 their index: 3 lost.
  const auto post = post2({0, 258, 36, 259, 37}, {"alpha", "beta"});
  auto v3 = post;
  // The version is big-endian, so byte 1 holds the major number. A version 3.0 table carries no
  // names by design, hence nothing counts as lost.
  v3[1] = 3;  // version 3.0
  const struct {
    const char* what;
    std::vector<uint8_t> table;
    std::vector<std::string> names;  // of glyphs 1 to 4
    uint32_t lost;
  } cases[] = {
      {"whole", post, {"alpha", "A", "beta", "B"}, 0},
      {"the last string cut short", {post.begin(), post.end() - 3}, {"alpha", "A", "", "B"}, 1},
      {"both strings cut off", {post.begin(), post.end() - 11}, {"", "A", "", "B"}, 2},
      {"the index list cut short", {post.begin(), post.begin() + 40}, {"", "A", "", ""}, 3},
      {"the header cut short", {post.begin(), post.begin() + 10}, {"", "", "", ""}, 999},
      {"empty", {}, {"", "", "", ""}, 0},
      {"version 3.0", v3, {"", "", "", ""}, 0},
  };
  for (const auto& c : cases) {
    clearNames();
    zelk::ByteReader r(c.table);
    // Damage is not a failure: the reader still returns true and reports the loss through
    // POSTNAMESLOST alone.
    EXPECT_TRUE(TTHMOD::READPOSTTABLE(r)) << c.what;
    for (int g = 1; g <= 4; ++g) EXPECT_EQ(ZELK3H::OTPS().name(g), c.names[size_t(g - 1)]) << c.what << ", glyph " << g;
    EXPECT_EQ(TTHMOD::POSTNAMESLOST, c.lost) << c.what;
    const std::string notice = TTHMOD::POSTDAMAGENOTICE();
    EXPECT_EQ(notice.empty(), c.lost == 0) << c.what;
  }
  // The last case lost nothing, so the counts of the damaged tables before it must have been reset
  // by the later reads.
  EXPECT_EQ(TTHMOD::POSTDAMAGENOTICE(), "");
  clearNames();
  zelk::ByteReader r(cases[1].table);
  TTHMOD::READPOSTTABLE(r);
  EXPECT_EQ(TTHMOD::POSTDAMAGENOTICE(),
            "The font's glyph names (post table) are damaged: the table ends before the name of one glyph.\n\nThe names "
            "read before the damage are kept; that glyph is named after its character or number (such as uni0122 or "
            "glyph12), and saving writes these names.");
}

TEST_F(PostNames, DefaultNames) {
  TTHMOD::SETCMAP(36, 0x41, 0);
  TTHMOD::SETCMAP(40, 0xE000, 0);
  TTHMOD::SETCMAPEX(150, 0x1F600, 0);
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(5, 0), "glyph5");
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(0, 0), ".notdef");
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(36, 0x41), "A");
  // PSLAST tells where the last name came from: here 0 for a block's name, 1 for a name made from
  // the code, and 2 further down for the glyph's stored name.
  EXPECT_EQ(TTHMOD::PSLAST, 0);
  EXPECT_GT(TTHMOD::RANGEFOUND, 0);
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(40, 0xE000), "uniE000");
  EXPECT_EQ(TTHMOD::PSLAST, 1);
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(150, 0x1F600), "uni1F600");
  EXPECT_EQ(TTHMOD::PSLAST, 1);
  ZELK3H::OTPSW().setName(40, "private");
  ZELK3H::OTPSW().setName(150, "grin");
  ZELK3H::OTPSW().setName(36, "Alpha");
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(40, 0xE000), "private");
  EXPECT_EQ(TTHMOD::PSLAST, 2);
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(150, 0x1F600), "grin");
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(36, 0x41), "A");  // the block's name comes first
  // With code 0 there is no character to look up in the blocks, so the stored name shows.
  EXPECT_EQ(TTHMOD::GETPSNAMEEX(36, 0), "Alpha");
  EXPECT_EQ(TTHMOD::GETPSNAMEEXT(0x1F600), "uni1F600");
  EXPECT_EQ(TTHMOD::GETPSNAMEEXT(0x41), "A");
  EXPECT_EQ(TTHMOD::PSLAST, 1);
  EXPECT_EQ(TTHMOD::UCHARTOHEX(0x1F600), "1F600");
  EXPECT_EQ(TTHMOD::UCHARTOHEX(0x41), "0041");
  // At least four digits, padded with zeros, and more only when the code needs them.
  EXPECT_EQ(TTHMOD::UCHARTOHEX(0x10FFFF), "10FFFF");
}

// Both lookups return 0 for a name they can't resolve, which is also why "glyph0" can't be told
// from a failure.
TEST_F(PostNames, NamesBackToGlyphsAndCodes) {
  struct {
    const char* name;
    uint32_t code;
  } std_[] = {{"uni00E9", 233}, {"uni00e9", 0}, {"uni1234567", 0}, {"uni1F600", 0x1F600}, {"uni00G9", 0}, {"u00E9", 0}};
  // Only upper-case hex digits after "uni" count, so "uni00E9" gives 14 * 16 + 9 = 233 while
  // "uni00e9" gives 0.
  for (auto c : std_) EXPECT_EQ(TTHMOD::FINDSTDPSNAMES(c.name), c.code) << c.name;
  ZELK3H::OTPSW().setName(12, "A.sc");
  // The name is given twice on purpose: the lookup must return the lower glyph, 12.
  ZELK3H::OTPSW().setName(13, "A.sc");
  struct {
    const char* name;
    uint16_t glyph;
  } def[] = {{"A.sc", 12}, {"a.sc", 0}, {"glyph0", 0}, {"glyph70000", 0}, {"glyph999", 999}, {"glyph1000", 0}, {"glyph", 0},
             {"glyph5x", 0}};
  for (auto c : def) EXPECT_EQ(TTHMOD::FINDDEFPSNAMES(c.name), c.glyph) << c.name;
}

}  // namespace
