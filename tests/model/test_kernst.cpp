// Kerning-pair store, kerning-list text and the standard pair lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "support/scripted.h"

namespace {

using KERNST::TKERN;

// The stored pairs in table order, read through KERNGET so that tests compare plain numbers and
// not the big-endian bytes. Indexes start at 1.
std::vector<TKERN> pairs() {
  std::vector<TKERN> out;
  for (uint16_t i = 1; i <= KERNST::NUMKERNS; ++i) {
    TKERN k;
    TTHMOD::KERNGET(i, k);
    out.push_back(k);
  }
  return out;
}

// KERNINSERT writes the stored value back into its argument, so each pair goes in as a copy that
// may be changed.
void insert(std::initializer_list<TKERN> ks) {
  for (TKERN k : ks) TTHMOD::KERNINSERT(k);
}

// The pair table, the character map, the glyph names and the path are global. Each test starts
// with 200 glyphs that have neither name nor code, and a test gives codes and names to the glyphs
// it needs.
class Kerning : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ZELK3H::THISPATH;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    // Reads the script data again from the path just set; TearDown likewise restores the path
    // before it reads them.
    ZELK3H::READSCRIPTS();
    TTHMOD::KERNCLEAR();
    TTHMOD::CLEARCMAP();
    CMAPEX::CMAP2W().Count = 1;  // the code-0 segment
    TTHMOD::NUMGLYPHS = 200;
    for (int g = 0; g < 200; ++g) ZELK3H::OTPSW().clearName(g);
  }
  void TearDown() override {
    TTHMOD::KERNCLEAR();
    TTHMOD::CLEARCMAP();
    TTHMOD::NUMGLYPHS = 0;
    ZELK3H::THISPATH = saved_;
    ZELK3H::READSCRIPTS();
  }
  std::string saved_;
};

TEST_F(Kerning, InsertKeepsKeyOrderAndExistingValues) {
  insert({{5, 3, -10}, {5, 12, 20}, {7, 1, 30}});
  EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 3);
  TKERN k{5, 9, -40};
  // The result is the pair's 1-based place: {5, 9} goes between {5, 3} and {5, 12}, so it is 2,
  // and {5, 12} moves to 3.
  EXPECT_EQ(TTHMOD::KERNINSERT(k), 2);
  TKERN again{5, 12, 99};
  EXPECT_EQ(TTHMOD::KERNINSERT(again), 3);
  EXPECT_EQ(again.value, 20);  // the stored value comes back, nothing is overwritten
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{5, 3, -10}, {5, 9, -40}, {5, 12, 20}, {7, 1, 30}}));
  // Unsigned keys: 40,000 sorts after 30,000.
  insert({{40000, 1, 1}, {30000, 2, 2}});
  // As a signed 16-bit number 40000 would be -25536 and would sort before the other pairs, which
  // would break a search that relies on the order.
  EXPECT_EQ(pairs()[4].left, 30000);
  EXPECT_EQ(pairs()[5].left, 40000);
  // Stored big-endian, as in a kern format 0 table.
  EXPECT_EQ(KERNST::KERNDATA[2].raw, (std::array<uint8_t, 6>{0, 5, 0, 9, 0xFF, 0xD8}));
}

TEST_F(Kerning, LookupsAndRanges) {
  insert({{5, 3, -10}, {5, 12, 20}, {7, 1, 30}});
  bool found = false;
  // A pair that is not in the table also gives 0, so found is what tells it from a stored value of
  // 0.
  EXPECT_EQ(TTHMOD::KERNPAIR(5, 12, found), 20);
  EXPECT_TRUE(found);
  EXPECT_EQ(TTHMOD::KERNPAIR(6, 12, found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(TTHMOD::GETKERNINDEX(7, 1), 3);
  EXPECT_EQ(TTHMOD::GETKERNINDEX(7, 2), 0);
  uint16_t first = 99, last = 99;
  // first and last are 1-based and both included: the pairs of glyph 5 are in places 1 and 2.
  EXPECT_EQ(TTHMOD::KERNRANGE(5, first, last), 2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  // Without a pair for the glyph, the result and first are 0 but last still holds a number, 3
  // here, so a caller has to go by the result.
  EXPECT_EQ(TTHMOD::KERNRANGE(6, first, last), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 3);
  TKERN k{1, 1, 1};
  // An index past the end overwrites the argument with a zero pair instead of leaving it as it
  // was.
  TTHMOD::KERNGET(4, k);
  EXPECT_EQ(k, (TKERN{0, 0, 0}));
  // KERNSAVE replaces the pair at an index, value included, whereas KERNINSERT keeps a value
  // already stored.
  TTHMOD::KERNSAVE(2, {5, 12, -7});
  EXPECT_EQ(TTHMOD::KERNPAIR(5, 12), -7);
  TTHMOD::KERNDELETE(1);
  // An index past the end deletes nothing; two pairs are left after both calls.
  TTHMOD::KERNDELETE(9);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{5, 12, -7}, {7, 1, 30}}));
}

TEST_F(Kerning, TruncationAfterGlyphRemoval) {
  insert({{9, 15, 1}, {11, 3, 2}, {2, 12, 3}, {13, 14, 4}});
  // Glyphs 10 to 12 are taken out. The pairs {11, 3} and {2, 12} use one of them and go; glyphs
  // above 12 drop by 3, so 15 becomes 12 and {13, 14} becomes {10, 11}.
  TTHMOD::KERNTRUNCATE2(10, 12);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{9, 12, 1}, {10, 11, 4}}));
  // The argument is the first glyph number no longer allowed: 11 in {10, 11} and 12 in {9, 12}
  // both reach it, so both pairs go.
  TTHMOD::KERNTRUNCATE(11);
  EXPECT_TRUE(pairs().empty());
  TTHMOD::KERNCLEAR();
  insert({{1, 2, 3}});
  ZELK3H::METRICS.KERNSTATE = 7;  // a kern table carried as it was: its pairs go
  // Glyphs 1 and 2 lie well below 100, so it is the state 7 and not the limit that empties the
  // table here.
  TTHMOD::KERNTRUNCATE(100);
  EXPECT_EQ(KERNST::NUMKERNS, 0);
  EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 0);
}

TEST_F(Kerning, PairLineForms) {
  const char* accepted[] = {"pos A V -50;", "POS A V -50;", "position A V -50;", "Pos  A   V -50 ;",
                            "pos A V -50; # tight", "pos A V -50;\r"};
  // The keyword may be short or long and in either case. Extra blanks, a blank before the
  // semicolon, a comment after it and a trailing CR do not matter.
  for (const char* line : accepted) {
    std::string l, r;
    int16_t v = 0;
    ASSERT_EQ(KERNST::PARSEKERN(line, l, r, v), 1) << line;
    EXPECT_EQ(l, "A") << line;
    EXPECT_EQ(r, "V") << line;
    EXPECT_EQ(v, -50) << line;
  }
  std::string l, r;
  int16_t v = 5;
  // 0 means the line is not meant as a single pair: another statement, a bare keyword or a
  // comment. It is kept apart from the error results 2 and 3.
  EXPECT_EQ(KERNST::PARSEKERN("enum pos A V -50;", l, r, v), 0);
  EXPECT_EQ(KERNST::PARSEKERN("pos", l, r, v), 0);
  EXPECT_EQ(KERNST::PARSEKERN("# pos A V -50;", l, r, v), 0);
  // A name longer than 31 characters is cut to 31 and the line still counts as a pair; such a name
  // then fails later, when no glyph is found for it.
  EXPECT_EQ(KERNST::PARSEKERN("pos " + std::string(40, 'x') + " V 1;", l, r, v), 1);
  EXPECT_EQ(l.size(), 31u);
  // the edges of a 16-bit value
  EXPECT_EQ(KERNST::PARSEKERN("pos A V -32768;", l, r, v), 1);
  EXPECT_EQ(v, -32768);
  EXPECT_EQ(KERNST::PARSEKERN("pos A V +32767;", l, r, v), 1);
  EXPECT_EQ(v, 32767);
}

// A value outside -32768..32767 (3) and a malformed pair line (2) are told apart from a pair
// line (1); none of them gives a value.
TEST_F(Kerning, PairLinesThatAreNotAdded) {
  // The range check also holds for a number of twenty digits, which does not fit in 64 bits. A
  // line without its closing semicolon is malformed even if the value is good.
  const struct {
    const char* line;
    int32_t result;
  } cases[] = {
      {"pos C T 99999999;", 3},  {"pos C Y -40000;", 3},   {"pos D K -32769;", 3},
      {"pos A V 32768;", 3},     {"pos A V 70000;", 3},     {"pos A V 99999999999999999999;", 3},
      {"pos C V -1x5;", 2},      {"pos C W ;", 2},          {"pos C X 12 34;", 2},
      {"pos A V <-50>;", 2},     {"pos A V;", 2},           {"pos A", 2},
      {"pos A V -50", 2},        {"pos A V -", 2},          {"pos A V 1.5;", 2},
      {"position A V ;", 2},
  };
  for (const auto& c : cases) {
    std::string l, r;
    // 77 is a marker: it must still be there after a refused line, so a caller's value is not
    // changed.
    int16_t v = 77;
    EXPECT_EQ(KERNST::PARSEKERN(c.line, l, r, v), c.result) << c.line;
    EXPECT_EQ(v, 77) << c.line;
  }
}

TEST_F(Kerning, ReadingAddsPairsWithResolvableNames) {
  TTHMOD::SETCMAP(36, 'A', 0);
  TTHMOD::SETCMAP(57, 'V', 0);
  // This pair is in the table before reading, so the later "POS A A 99;" is accepted but leaves
  // the value at 11.
  insert({{36, 36, 11}});
  std::istringstream in(
      "# comment\r\nlanguagesystem DFLT dflt;\r\nfeature kern {\r\n"
      "pos A V -50;\r\n  position V A 20;\r\nPOS A A 99;\r\npos @caps V -30;\r\n}\r\n");
  TTHMOD::TKERNREADREPORT report;
  EXPECT_EQ(TTHMOD::READKERNINGPAIRS(in, &report), 1);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{36, 36, 11}, {36, 57, -50}, {57, 36, 20}}));
  ASSERT_EQ(report.lines.size(), 1u);
  // Lines count from 1 and include comments and other statements, which makes "pos @caps V -30;"
  // the seventh. The comment, the languagesystem line and the feature block's own lines are not
  // reported.
  EXPECT_EQ(report.lines[0].line, 7u);
  EXPECT_EQ(report.lines[0].reason, TTHMOD::TKERNREADREPORT::UNKNOWNNAME);
  EXPECT_FALSE(report.truncated);
}

// A kerning list with good lines, values out of range, malformed lines and a name the font lacks:
// only the good lines are added, the others are reported by line; a list that stops inside its
// feature block is reported as cut short.
TEST_F(Kerning, ReadingReportsLinesItLeavesOut) {
  for (auto [g, c] : {std::pair{36, 'A'}, {37, 'B'}, {38, 'C'}, {39, 'D'}, {46, 'K'}, {55, 'T'}, {57, 'V'},
                      {58, 'W'}, {59, 'X'}, {60, 'Y'}})
    TTHMOD::SETCMAP(uint16_t(g), uint16_t(c), 0);
  using R = TTHMOD::TKERNREADREPORT;
  // reason matters for the rows with added false; in the other rows it is a filler that no check
  // reads.
  const struct {
    const char* line;
    bool added;
    int16_t value;
    R::TREASON reason;
  } cases[] = {
      {"pos A V -50;", true, -50, R::MALFORMED},
      {"pos C T 99999999;", false, 0, R::OUTOFRANGE},
      {"pos C Y -40000;", false, 0, R::OUTOFRANGE},
      {"pos D K -32769;", false, 0, R::OUTOFRANGE},
      {"pos D V -32768;", true, -32768, R::MALFORMED},
      {"pos C V -1x5;", false, 0, R::MALFORMED},
      {"pos C W ;", false, 0, R::MALFORMED},
      {"pos C X 12 34;", false, 0, R::MALFORMED},
      {"pos B A 15;", true, 15, R::MALFORMED},
      {"pos A Zeta -20;", false, 0, R::UNKNOWNNAME},
  };
  std::string text = "languagesystem DFLT dflt;\nfeature kern {\n";
  for (const auto& c : cases) text += std::string(c.line) + "\n";

  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut short" : "whole");
    TTHMOD::KERNCLEAR();
    // cut short: the list stops in the middle of its last pair line
    std::istringstream in(cut ? text + "pos A B -4" : text + "}\n");
    // A fresh report for each of the two readings, so lines of the first cannot appear in the
    // second.
    R report;
    EXPECT_EQ(TTHMOD::READKERNINGPAIRS(in, &report), 1);
    std::vector<TKERN> expected;
    std::vector<std::pair<uint32_t, R::TREASON>> left;
    uint32_t number = 3;
    for (const auto& c : cases) {
      const std::string s = c.line;
      std::string l, r;
      int16_t v = 0;
      // Used here for the two names; the value expected comes from the table, so a wrongly read
      // value would show.
      KERNST::PARSEKERN(s, l, r, v);
      if (c.added) expected.push_back({TTHMOD::GETGLYPHFROMPSNAME(l), TTHMOD::GETGLYPHFROMPSNAME(r), c.value});
      else left.push_back({number, c.reason});
      ++number;
    }
    // The last line has neither a semicolon nor a line end, so it is listed as malformed, besides
    // the report being marked as truncated.
    if (cut) left.push_back({number, R::MALFORMED});
    // The store keeps its pairs by left, then right glyph, while the cases are in the order of the
    // text.
    std::sort(expected.begin(), expected.end(),
              [](const TKERN& a, const TKERN& b) { return std::pair(a.left, a.right) < std::pair(b.left, b.right); });
    EXPECT_EQ(pairs(), expected);
    std::vector<std::pair<uint32_t, R::TREASON>> got;
    for (const auto& l : report.lines) got.push_back({l.line, l.reason});
    EXPECT_EQ(got, left);
    EXPECT_EQ(report.truncated, cut);

    // At most three lines are quoted here and the others are counted: seven lines are left out of
    // the whole list, so it ends with "and 4 more.", and the cut one with "and 5 more."
    const std::string m = TTHMOD::KERNREADMESSAGE("pairs.feax", report, 3);
    EXPECT_NE(m.find("line 4: pos C T 99999999;  (the value is outside -32768..32767)"), std::string::npos) << m;
    EXPECT_NE(m.find("and " + std::to_string(left.size() - 3) + " more."), std::string::npos) << m;
    EXPECT_EQ(m.find("cut short") != std::string::npos, cut) << m;
  }
  // A report with nothing in it gives no message, so a caller can test for an empty string.
  EXPECT_EQ(TTHMOD::KERNREADMESSAGE("pairs.feax", R{}), "");
}

// Kerning lists written by other programs: a tab is a blank, lines end in LF or CR LF; a line that
// ends like a statement but is no statement of the feature-file syntax, and a line holding more
// than one statement, are listed with the other lines left out; a file that gives no pair at all
// (empty, not text, only statements of other kinds) says so with its name.
TEST_F(Kerning, ListsFromOtherPrograms) {
  for (auto [g, c] : {std::pair{43, 'H'}, {50, 'O'}, {59, 'X'}, {61, 'Z'}})
    TTHMOD::SETCMAP(uint16_t(g), uint16_t(c), 0);
  using R = TTHMOD::TKERNREADREPORT;
  std::string noise(4096, ' ');
  uint32_t seed = 12345;
  // Simple generated bytes from a fixed seed, so the noise is the same on each run.
  for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 23);
  const struct {
    const char* what;
    std::string text;
    std::vector<TKERN> added;
    std::vector<std::pair<uint32_t, R::TREASON>> left;  // by line; empty for the random bytes
    bool nopair;
  } cases[] = {
      {"tab-separated", "pos\tH\tO\t9;\n", {{43, 50, 9}}, {}, false},
      {"tabs and CR LF", "feature\tkern\t{\r\n\tpos\tH\tO\t9;\r\n\tPOSITION\tO  H\t-4\t;\r\n}\tkern;\r\n",
       {{43, 50, 9}, {50, 43, -4}}, {}, false},
      {"posx", "posx X Z 5;\npos X Z 5;\nposition;\n", {{59, 61, 5}}, {{1, R::MALFORMED}, {3, R::MALFORMED}}, false},
      {"several statements", "feature kern { pos X Z -80; pos H O -40; } kern;\npos X Z -80; pos H O -40;\n", {},
       {{1, R::SEVERAL}, {2, R::SEVERAL}}, true},
      {"other statements",
       "languagesystem DFLT dflt;\nlookupflag IgnoreMarks;\n@caps = [H\n  O X];\nenum pos @caps Z -5;\n"
       "include(other.fea);\nsubtable;\nlookup K { } K;\nlookup L { pos H O 5; } L;\n",
       {}, {{9, R::SEVERAL}}, true},
      {"empty", "", {}, {}, true},
      {"NUL bytes", std::string(300, '\0'), {}, {}, true},
      {"NUL bytes around a pair line", std::string("\0\0pos H O 9;\0\n", 15), {{43, 50, 9}}, {}, false},
      {"random bytes", noise, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::KERNCLEAR();
    std::istringstream in(c.text);
    R report;
    EXPECT_EQ(TTHMOD::READKERNINGPAIRS(in, &report), 1);
    EXPECT_EQ(pairs(), c.added);
    std::vector<std::pair<uint32_t, R::TREASON>> got;
    for (const auto& l : report.lines) got.push_back({l.line, l.reason});
    // Which lines of the noise get reported depends on the bytes, so for it the check is limited
    // to the pairs, the nopair mark and the message.
    if (c.text != noise) {
      EXPECT_EQ(got, c.left);
    }
    EXPECT_EQ(report.nopair, c.nopair);
    const std::string m = TTHMOD::KERNREADMESSAGE("other.fea", report);
    // The sentence about no pair has to open the message exactly when nopair is set; any list of
    // lines follows it.
    EXPECT_EQ(m.rfind("No kerning pair for this font was found in other.fea.", 0) == 0, c.nopair) << m;
    EXPECT_EQ(m.empty(), !c.nopair && c.left.empty()) << m;
    // A quoted line may hold NUL or other control bytes, and none may reach the message apart from
    // its own line breaks. The ch >= 0 test lets bytes from 0x80 up pass where char is signed, as
    // UTF-8 text needs.
    EXPECT_TRUE(std::none_of(m.begin(), m.end(), [](char ch) { return ch != '\n' && ch >= 0 && ch < ' '; })) << m;
  }
  TTHMOD::KERNCLEAR();
  std::istringstream in("posx X Z 5;\n");
  R report;
  TTHMOD::READKERNINGPAIRS(in, &report);
  // The whole message word for word: the sentence, the count in its singular form, then the line
  // with its reason.
  EXPECT_EQ(TTHMOD::KERNREADMESSAGE("other.fea", report),
            "No kerning pair for this font was found in other.fea.\n1 line of other.fea was not added:\n"
            "line 1: posx X Z 5;  (not a pair line: pos left right value;)");
}

// A file of one line of megabytes: the message quotes the start of the line, marked as going on,
// and stays short, whatever the line holds.
TEST_F(Kerning, AVeryLongLineIsQuotedByItsStart) {
  for (auto [g, c] : {std::pair{43, 'H'}, {50, 'O'}}) TTHMOD::SETCMAP(uint16_t(g), uint16_t(c), 0);
  constexpr size_t kSize = 5'000'000;
  // Joins whole units until kSize is reached, so the text never ends inside a unit. The reserve
  // leaves room for the last one, which may go past kSize.
  auto repeated = [](const std::string& unit) {
    std::string s;
    s.reserve(kSize + unit.size());
    while (s.size() < kSize) s += unit;
    return s;
  };
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"pair lines", repeated("pos H O -60; ")},
      {"one long name", "pos H " + std::string(kSize, 'O') + " -60;"},
      {"one long value", "pos H O " + std::string(kSize, '9') + ";"},
      {"words", repeated("lorem ipsum ") + ";"},
      {"no blank", std::string(kSize, 'x') + ";"},
  };
  zelktest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTHMOD::KERNCLEAR();
    std::ofstream(dir / "long.feax", std::ios::binary) << c.line;
    // None of these lines adds a pair: they hold several statements, a name no glyph has, a value
    // far out of range, or no pair statement at all.
    TTHMOD::TKERNREADREPORT report;
    ASSERT_EQ(TTHMOD::READKERNINGPAIRSFILE(dir / "long.feax", &report), 1);
    const std::string m = TTHMOD::KERNREADMESSAGE("long.feax", report);
    // Failure texts are cut to 400 characters as well, since a message that had grown with the
    // line would fill the log with megabytes.
    EXPECT_LT(m.size(), 400u) << m.substr(0, 400);
    // At least the first 60 characters are quoted unchanged, and the ellipsis must stand right
    // before the reason.
    EXPECT_NE(m.find("line 1: " + c.line.substr(0, 60)), std::string::npos) << m.substr(0, 400);
    EXPECT_NE(m.find("\u2026  ("), std::string::npos) << m.substr(0, 400);
    EXPECT_EQ(KERNST::NUMKERNS, 0);
  }
}

TEST_F(Kerning, AWrittenListReadsBackToTheSamePairs) {
  // The first line of a written list holds the local date and time, so both the time zone and the
  // clock are fixed to compare it exactly.
  setenv("TZ", "UTC", 1);
  tzset();
  zelk::setClock([] { return std::time_t(1700000000); });  // 14 Nov 2023 22:13:20 UTC
  ZELK3H::NTABLE.setName(1, 1, u"Test Sans");
  ZELK3H::NTABLE.setName(1, 2, u"Regular");
  TTHMOD::SETCMAP(36, 'A', 0);
  TTHMOD::SETCMAP(57, 'V', 0);
  // This code does not fit in 16 bits, hence SETCMAPEX. With glyph 80, which has a name but no
  // code, and glyph 12, which has neither, each way of writing a glyph occurs: A, A.sc, uni1F600
  // and glyph12.
  TTHMOD::SETCMAPEX(150, 0x1F600, 0);
  ZELK3H::OTPSW().setName(80, "A.sc");
  insert({{36, 57, -50}, {57, 36, -40}, {80, 57, -30}, {36, 12, 5}, {150, 36, 7}, {12, 150, -3}});
  // Taken from the store, so it is already in key order, unlike the list inserted above.
  const auto before = pairs();

  std::ostringstream out;
  EXPECT_EQ(TTHMOD::WRITEKERNINGPAIRS(out), 0);
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')), "# Kerning Pairs: Test Sans Regular (14/Nov/2023 22:13:20)");
  EXPECT_NE(text.find("\n\nlanguagesystem DFLT dflt;\nlanguagesystem latn dflt;\n\nfeature kern {\n\n"), std::string::npos);
  EXPECT_NE(text.find("pos A V -50;\n"), std::string::npos);
  EXPECT_NE(text.find("pos A.sc V -30;\n"), std::string::npos);
  EXPECT_NE(text.find("pos A glyph12 5;\n"), std::string::npos);
  EXPECT_NE(text.find("pos uni1F600 A 7;\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");

  TTHMOD::KERNCLEAR();
  // The text has -40 for this pair; reading must keep the 1, so the expected list is changed in
  // that one place.
  insert({{57, 36, 1}});  // an existing pair keeps its value
  std::istringstream in(text);
  EXPECT_EQ(TTHMOD::READKERNINGPAIRS(in), 1);
  auto expected = before;
  for (auto& k : expected)
    if (k.left == 57 && k.right == 36) k.value = 1;
  EXPECT_EQ(pairs(), expected);
  zelk::setClock({});

  // Through a file.
  zelktest::TempDir dir;
  // The store now holds 1 for that pair and the file gets it too, which is why the same expected
  // list fits although the table is empty before the file is read.
  ASSERT_TRUE(TTHMOD::WRITEKERNINGPAIRSFILE(dir / "pairs.feax"));
  TTHMOD::KERNCLEAR();
  EXPECT_EQ(TTHMOD::READKERNINGPAIRSFILE(dir / "pairs.feax"), 1);
  EXPECT_EQ(pairs(), expected);
  // A file that cannot be opened gives 0, unlike a list that was read, which gives 1 even if it
  // held no pair.
  EXPECT_EQ(TTHMOD::READKERNINGPAIRSFILE(dir / "missing.feax"), 0);
}

TEST_F(Kerning, StandardPairLists) {
  zelktest::TempDir dir;
  std::filesystem::create_directories(dir / "kerning");
  // Both sides of a line are four characters wide, either a hex code or a name filled up with
  // blanks. "0041:0056." and "A   :V   ." are thus the same pair, which is stored once, and the
  // line with code 0000 adds nothing.
  std::ofstream(dir / "kerning/good.dat", std::ios::binary) << "0041:0056.\nA   :V   .\nA   :T   .\nT   :A   .\n0041:0000.\n";
  std::ofstream(dir / "kerning/bad.dat", std::ios::binary) << "0041:0056.\n0041-0056.\nT   :A   .\n";
  std::ofstream(dir / "kerning/badhex.dat", std::ios::binary) << "00G1:0056.\n";
  ZELK3H::THISPATH = dir.path().string();
  TTHMOD::SETCMAP(36, 'A', 0);
  TTHMOD::SETCMAP(57, 'V', 0);
  TTHMOD::SETCMAP(55, 'T', 0);

  // A glyph number loads just the pairs with that glyph on the left, so T with A is missing until
  // 0 asks for the whole list. The pairs come in with the value 0.
  EXPECT_EQ(TTHMOD::KERNLOAD(36, "good.dat"), 0);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{36, 55, 0}, {36, 57, 0}}));
  EXPECT_EQ(TTHMOD::KERNLOAD(0, "good.dat"), 0);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{36, 55, 0}, {36, 57, 0}, {55, 36, 0}}));
  TTHMOD::KERNCLEAR();
  // Reading stops at the first bad line with result 2: the pair before it stays, and the good T
  // line after it is not reached. A missing file gives 1.
  EXPECT_EQ(TTHMOD::KERNLOAD(0, "bad.dat"), 2);
  EXPECT_EQ(pairs(), (std::vector<TKERN>{{36, 57, 0}}));
  EXPECT_EQ(TTHMOD::KERNLOAD(0, "badhex.dat"), 2);
  EXPECT_EQ(TTHMOD::KERNLOAD(0, "missing.dat"), 1);
}

// Pairs inserted in any order, some of them again, end in key order, each key once with the
// value it was first inserted with; every insertion returns the pair's place at that moment, as
// a walk from the first pair finds it. A list of 60,000 pairs in order is built in a moment.
TEST_F(Kerning, InsertionsKeepKeyOrderAndTheFirstValue) {
  // Left glyph in the high half and right glyph in the low half: the map then sorts its keys as
  // unsigned numbers, in the order the store has to keep.
  std::map<uint32_t, int16_t> expected;
  uint32_t seed = 12345;
  // The comma first moves the seed on, then takes 16 of its middle bits. The seed is fixed, so a
  // failure comes back at the same step i.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int i = 0; i < 4000; ++i) {
    // few left glyphs and a wide unsigned range of right glyphs: many equal keys and equal lefts
    TKERN k{uint16_t(next() % 40 * 1700), uint16_t(next() % 300 * 211), int16_t(int(next() % 200) - 100)};
    const uint32_t key = uint32_t(k.left) << 16 | k.right;
    // emplace leaves an existing key alone, the same rule as KERNINSERT; added tells whether the
    // pair was new.
    const auto [slot, added] = expected.emplace(key, k.value);
    // Kept aside, because KERNINSERT may replace k.value with the value already stored.
    const int16_t asked = k.value;
    const uint16_t at = TTHMOD::KERNINSERT(k);
    ASSERT_EQ(at, uint16_t(std::distance(expected.begin(), slot) + 1)) << i;
    ASSERT_EQ(k.value, added ? asked : slot->second) << i;
  }
  std::vector<TKERN> want;
  for (const auto& [key, value] : expected) want.push_back({uint16_t(key >> 16), uint16_t(key & 0xFFFF), value});
  EXPECT_EQ(pairs(), want);

  TTHMOD::KERNCLEAR();
  // 240 left glyphs with 250 right glyphs each, in rising order, so each pair goes to the end and
  // its place is i + 1.
  for (uint32_t i = 0; i < 60000; ++i) {
    TKERN k{uint16_t(i / 250), uint16_t(i % 250), -1};
    ASSERT_EQ(TTHMOD::KERNINSERT(k), i + 1);
  }
  TKERN again{10, 10, 5};
  // Left 10 and right 10 is the pair with i = 2510, so its place is 2511; its value stays -1.
  EXPECT_EQ(TTHMOD::KERNINSERT(again), 10 * 250 + 10 + 1);
  EXPECT_EQ(again.value, -1);
}

TEST_F(Kerning, AFullTableRefusesAPair) {
  // The slots are filled directly, without KERNINSERT, so the count has to be set by hand
  // afterwards. The keys rise with i, which keeps the table in the order the insertion expects.
  for (uint32_t i = 0; i < KERNST::MAXKERNS; ++i) {
    TKERN k{uint16_t(i >> 8), uint16_t(i & 0xFF), 1};
    KERNST::KERNDATAW()[i + 1].set(k);
  }
  KERNST::NUMKERNS = uint16_t(KERNST::MAXKERNS);
  // A key above the others, so the refusal comes from the full table and not from a pair already
  // there.
  TKERN k{0xFFFF, 0xFFFF, 1};
  EXPECT_EQ(TTHMOD::KERNINSERT(k), 0);
  EXPECT_EQ(KERNST::NUMKERNS, KERNST::MAXKERNS);
}

}  // namespace

// Kerning lists and glyph groups resolve names through one routine: a glyph without name and
// code, written as "glyph" + its number, is found by both.
TEST_F(Kerning, ListsAndGroupsResolveGlyphNamesAlike) {
  TTHMOD::SETCMAP(36, 'A', 0);
  TTHMOD::SETCMAPEX(150, 0x1F600, 0);
  ZELK3H::OTPSW().setName(80, "A.sc");
  // 0 means that no glyph was found. "glyph36" works although that glyph also has a code;
  // "glyph200" is one past the last of the 200 glyphs, and "glyph1x" does not end in a plain
  // number.
  const struct { const char* name; uint16_t glyph; } cases[] = {
      {"glyph12", 12}, {"glyph36", 36}, {"glyph0", 0}, {"glyph200", 0}, {"glyph1x", 0}, {"A.sc", 80},
      {"uni1F600", 150}, {"$0041A", 36}, {"nothing", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TTHMOD::GETGLYPHFROMGLYPHSTRING(c.name), c.glyph) << c.name;
    EXPECT_EQ(TTHMOD::GETGLYPHFROMPSNAME(c.name), c.glyph) << c.name;
  }
}
