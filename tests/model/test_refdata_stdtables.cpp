// The standard glyph-name, byte-encoding and language tables built at start-up.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <sstream>

#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

// Checks the tables that SETPSNAMES builds: Macintosh glyph order and byte encoding, CFF string
// ids, accents and languages. The fixture points THISPATH at the shipped data before the call,
// because the byte encoding and the block list come from that folder. The tables are global and
// rebuilt for each test. Two tests compare them with Python's codec and with fontTools, so these
// need a Python that has both.
class StdTables : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ZELK3H::THISPATH;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
  void TearDown() override { ZELK3H::THISPATH = saved_; }
  std::string saved_;
};

TEST_F(StdTables, MacintoshStandardOrder) {
  struct { int index; uint16_t code; } cases[] = {
      {0, 0x0000}, {1, 0x0008}, {2, 0x0009}, {3, 0x0020}, {36, 0x0041},
      {159, 0x03A9} /* Omega */, {168, 0x2206} /* Delta */, {151, 0x00B5} /* mu */,
      {210, 0xF8FF} /* apple */, {215, 0x0131} /* dotlessi */, {257, 0x0111} /* dcroat */,
  };
  // Indexed from 0 by glyph number in the standard order, unlike APPLEMAP, which is shifted by
  // one.
  for (auto c : cases) EXPECT_EQ(ZELK3H::APPLE[c.index], c.code) << c.index;
}

TEST_F(StdTables, MacintoshByteEncodingMatchesMacRoman) {
  // Python's mac_roman codec is an independent source for the upper half.
  bool ok = false;
  std::string out = zelktest::runPython(
      "import sys\n"
      "print(' '.join(str(ord(bytes([b]).decode('mac_roman'))) for b in range(128, 256)))\n",
      {}, &ok);
  ASSERT_TRUE(ok);
  std::istringstream in(out);
  for (int b = 128; b <= 255; ++b) {
    // If the output runs out early, u stays -1, so a missing value cannot pass for code 0.
    int u = -1;
    in >> u;
    EXPECT_EQ(ZELK3H::APPLEMAP[b + 1], u) << b;
  }
  for (int b = 0; b <= 126; ++b) EXPECT_EQ(ZELK3H::APPLEMAP[b + 1], b);
  EXPECT_EQ(ZELK3H::APPLEMAP[127 + 1], 0);  // DEL is not in the code page
}

TEST_F(StdTables, ByteEncodingWithoutCodePagesKeepsAsciiOnly) {
  zelktest::TempDir dir;
  ZELK3H::THISPATH = dir.path().string();
  // SetUp has already filled the tables from the shipped data. The zeros below therefore show that
  // a second call replaces the earlier contents even when the folder has no files.
  ZELK3H::SETPSNAMES();
  EXPECT_EQ(ZELK3H::APPLEMAP[65 + 1], 65);
  EXPECT_EQ(ZELK3H::APPLEMAP[0x80 + 1], 0);
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMSCRIPTS, 0);
}

TEST_F(StdTables, CffStandardStrings) {
  EXPECT_EQ(ZELK3H::NUMADOBE, 166);
  // A search covers only records first to last: 0x00E9 is found in 1 to 105 but gives 0 in 106 to
  // 113. Ids need not rise with the codes, as 0x2024 has 238 and 0x2025 has 237.
  struct { uint16_t code, first, last, sid; } cases[] = {
      {0x00E9, 1, 105, 207},   {0x00E9, 106, 113, 0},   {0x00B5, 1, 105, 152},
      {0x2212, 114, 161, 166}, {0x2024, 114, 161, 238}, {0x2025, 114, 161, 237},
      {0xFB00, 162, 166, 266}, {0xFB03, 162, 166, 267}, {0xFB04, 162, 166, 268},
      {0x02C6, 106, 113, 126}, {0x00AD, 1, 166, 0},
  };
  for (auto c : cases) EXPECT_EQ(ZELK3H::CHECKADOBE(c.code, c.first, c.last), c.sid) << std::hex << c.code;
  // The CFF writer searches by these ranges of Unicode values.
  for (int k = 1; k <= 166; ++k) {
    uint16_t u = ZELK3H::ADB.UNI[k];
    if (k > 1) {
      // Strictly rising codes also rule out duplicates.
      EXPECT_LT(ZELK3H::ADB.UNI[k - 1], u) << k;
    }
    // The record number decides which code range applies. The last group has five records for the
    // five codes FB00 to FB04, so together with the rising order it must hold each of them once.
    auto [lo, hi] = k <= 105 ? std::pair(161, 0x0192)
                  : k <= 113 ? std::pair(710, 733)
                  : k <= 161 ? std::pair(8210, 8722)
                             : std::pair(0xFB00, 0xFB04);
    EXPECT_TRUE(u >= lo && u <= hi) << k;
  }
}

TEST_F(StdTables, StringIdsNameTheirCharacters) {
  // Every pair checked against fontTools' standard strings and glyph list.
  std::ostringstream pairs;
  // The pairs travel as one argument of "code:id" words. The script prints only those whose name
  // does not lead back to the code, so blank output means that all agree.
  for (int k = 1; k <= ZELK3H::NUMADOBE; ++k) pairs << ZELK3H::ADB.UNI[k] << ":" << ZELK3H::ADB.SID[k] << " ";
  bool ok = false;
  std::string out = zelktest::runPython(
      "import sys\n"
      "from fontTools.cffLib import cffStandardStrings as S\n"
      "from fontTools import agl\n"
      "bad = []\n"
      "for p in sys.argv[1].split():\n"
      "    u, s = map(int, p.split(':'))\n"
      "    n = S[s]\n"
      "    if u not in agl.LEGACY_AGL2UV.get(n, []) and agl.AGL2UV.get(n) != u: bad.append(p + '=' + n)\n"
      "print(' '.join(bad))\n",
      {pairs.str()}, &ok);
  ASSERT_TRUE(ok);
  // Strips the final newline. If nothing else was printed, find_last_not_of gives npos, and npos +
  // 1 wraps to 0, which yields an empty string.
  EXPECT_EQ(out.substr(0, out.find_last_not_of("\n") + 1), "");
}

TEST_F(StdTables, AccentRecords) {
  ASSERT_EQ(ZELK3H::NUMCMB, 17);
  EXPECT_EQ(ZELK3H::CMB[1].NAME, "grave");
  EXPECT_EQ(ZELK3H::CMB[10].NAME, "dblacute");
  EXPECT_EQ(ZELK3H::CMB[10].SPACING, 0x02DD);
  EXPECT_EQ(ZELK3H::CMB[12].SPACING, 0);
  EXPECT_EQ(ZELK3H::CMB[17].NAME, "ogonek");
  EXPECT_EQ(ZELK3H::CMB[17].KIND, 2);
}

TEST_F(StdTables, LanguagesAndDisplayOrder) {
  ASSERT_EQ(ZELK3H::NUMLCID, 135);
  const auto& nt = ZELK3H::NTABLE;
  EXPECT_EQ(nt.LANGNAME[1], "English (US)");
  EXPECT_EQ(nt.LANGNAME[37], "Lithuanian ");
  EXPECT_EQ(nt.LANGNAME[57], "Afrikaans");
  EXPECT_EQ(nt.LCID[57], 0x0436);
  EXPECT_EQ(nt.LANGNAME[135], "Yoruba");
  EXPECT_EQ(ZELK3H::GETLANGUAGE(0x0409), 1);
  EXPECT_EQ(ZELK3H::GETLANGUAGE(0x041D), 50);
  EXPECT_EQ(ZELK3H::GETLANGUAGE(0x041D), 50);  // never the second "Swedish"

  // Apple Unicode, Macintosh (Roman), then every other language once, by id.
  EXPECT_EQ(nt.ORDER[1], 3);
  EXPECT_EQ(nt.ORDER[2], 2);
  std::set<int> seen;
  int swedish1 = 0, swedish2 = 0;
  for (int p = 1; p <= 135; ++p) {
    int lang = nt.ORDER[p];
    ASSERT_TRUE(lang >= 1 && lang <= 135) << p;
    seen.insert(lang);
    // The first places are fixed and not sorted by id, so comparing neighbours starts with places
    // 3 and 4.
    if (p > 3) {
      EXPECT_LE(nt.LCID[nt.ORDER[p - 1]], nt.LCID[lang]) << p;
    }
    // The conditional picks the variable to assign: the first Swedish met in display order goes to
    // swedish1, the next to swedish2.
    if (nt.LANGNAME[lang] == "Swedish") (swedish1 ? swedish2 : swedish1) = lang;
  }
  // 135 different values, all within 1 to 135, mean that no language is missing or repeated.
  EXPECT_EQ(seen.size(), 135u);
  EXPECT_EQ(swedish1, 50);  // equal ids keep their order of definition
  EXPECT_GT(swedish2, 56);
}

TEST_F(StdTables, RepeatedSetUpClearsState) {
  // Leaves traces of use in several tables, then builds them again. A language count still at 135
  // shows that the second call does not append to the first set.
  ZELK3H::BOOKMARKS[2].USED = true;
  ZELK3H::NUMBOOKMARKS = 1;
  ZELK3H::SCRIPTS.NUMGLYPHLISTS = 3;
  ZELK3H::NTABLE.LNAME[1].NAMES[2] = u"Family";
  ZELK3H::SETPSNAMES();
  EXPECT_EQ(ZELK3H::NUMLCID, 135);
  EXPECT_FALSE(ZELK3H::BOOKMARKS[2].USED);
  EXPECT_EQ(ZELK3H::NUMBOOKMARKS, 0);
  EXPECT_EQ(ZELK3H::SCRIPTS.NUMGLYPHLISTS, 0);
  EXPECT_TRUE(ZELK3H::NTABLE.LNAME[1].NAMES[2].empty());
  EXPECT_EQ(ZELK3H::UNIVALUES[0], 1);
  EXPECT_GT(ZELK3H::SCRIPTS.NUMSCRIPTS, 150);
}

}  // namespace
