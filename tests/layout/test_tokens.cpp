// The line tokenizer, the token tests and the readers of linked items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "layout/otdres_tokens.h"
#include "support/scripted.h"

namespace {

using namespace OTDRES;

// Items are numbered from 1, so the copy runs from 1 to n. The returned count and the one kept in
// the items must agree, which checks both for each line passed through here.
std::vector<std::string> tokens(const std::string& line) {
  TITEMS items;
  const int n = READITEMS(line, items);
  EXPECT_EQ(n, items.count);
  std::vector<std::string> out;
  for (int k = 1; k <= n; ++k) out.push_back(items[k]);
  return out;
}

using V = std::vector<std::string>;

// A semicolon glued to a word is dropped, but one standing after a blank leaves an empty token:
// "sub a by b ;" gives five tokens, the last "". Blanks inside square brackets stay, and an open
// bracket gets its closing one. A # after a blank is a token like the others, and letter case is
// kept.
TEST(Tokenizer, LinesCutIntoTokens) {
  const struct {
    const char* line;
    V want;
  } cases[] = {
      {"sub a by b;", {"sub", "a", "by", "b"}},
      {"sub a by b ;", {"sub", "a", "by", "b", ""}},
      {"  \t\r", {}},
      {"", {}},
      {"sub [a  b]' by c", {"sub", "[a  b]'", "by", "c"}},
      {"sub x [a b", {"sub", "x", "[a b]"}},
      {"sub [a b];# note", {"sub", "[a b]"}},
      {"sub [a b]c", {"sub", "[a b]"}},  // the glued character is lost
      {"sub a by b # say why", {"sub", "a", "by", "b", "#", "say", "why"}},
      {"say \"two words\" then more", {"say", "two words", "then", "more"}},
      {"sub a by b;;", {"sub", "a", "by", "b"}},
      {"x ;y", {"x", "y"}},
      {"x ;", {"x", ""}},
      {"SUB A BY B", {"SUB", "A", "BY", "B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.line), c.want) << c.line;
}

// The 46 characters of the word past 254 are skipped and do not become a token of their own. Of
// the 70 words w0 to w69 the first 64 are held, so the last is w63.
TEST(Tokenizer, LongWordsAndLongLinesAreCut) {
  const std::string word(300, 'w');
  const V t = tokens(word + " next");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], std::string(254, 'w'));
  EXPECT_EQ(t[1], "next");

  std::string line;
  for (int k = 0; k < 70; ++k) line += "w" + std::to_string(k) + " ";
  const V many = tokens(line);
  ASSERT_EQ(many.size(), 64u);
  EXPECT_EQ(many.back(), "w63");
}

// The same TITEMS serves both calls: item 2 was "b" after the first line and must not show through
// after the shorter one.
TEST(Tokenizer, TokensBeyondTheCountReadEmpty) {
  TITEMS items;
  READITEMS("a b c d e f g", items);
  READITEMS("x", items);
  EXPECT_EQ(items.count, 1);
  EXPECT_EQ(items[2], "");
}

TEST(TokenTests, KeywordsValuesAndTags) {
  EXPECT_TRUE(ISITEM("SUB", "sub"));
  EXPECT_TRUE(ISITEM("Sub", " sub "));
  EXPECT_FALSE(ISITEM("subs", "sub"));
  EXPECT_TRUE(ISSTARTITEM("@caps", "@"));
  EXPECT_FALSE(ISSTARTITEM("caps", "@"));

  // An empty token and ";" pass ISVALUE yet give no flags, so only ISVALUE2 tells them from a
  // number. "<10" gives 1 + 2, a lone "<" gives 2 + 4.
  const struct {
    const char* t;
    bool value;
    uint16_t flags;
  } values[] = {{"-20", true, 1}, {"+5", true, 1}, {"7", true, 1}, {"<10", true, 3}, {"<", true, 6},
                {">", true, 4},   {"40>", true, 1}, {"", true, 0},  {"a", false, 0}, {";", true, 0}};
  for (const auto& v : values) {
    EXPECT_EQ(ISVALUE(v.t), v.value) << v.t;
    EXPECT_EQ(ISVALUE2(v.t), v.flags) << v.t;
  }
  // The second argument fills the bytes a short name leaves: "kr" ends in two zeros, "ENG" in a
  // blank.
  EXPECT_EQ(MAKETAG("liga", 0), (TSCRIPTTAG{'l', 'i', 'g', 'a'}));
  EXPECT_EQ(MAKETAG("kr", 0), (TSCRIPTTAG{'k', 'r', 0, 0}));
  EXPECT_EQ(MAKETAG("ENG", ' '), (TSCRIPTTAG{'E', 'N', 'G', ' '}));
  // Only four characters make a tag, so "latnx" equals "latn".
  EXPECT_TRUE(ISTAG(MAKETAG("latn", ' '), MAKETAG("latnx", 0)));
}

TEST(TokenTests, HexCodesAndLinkedItems) {
  // A code needs exactly four hexadecimal digits in either case, blanks around them aside;
  // otherwise the result is 0.
  EXPECT_EQ(ISUCODE("00e9"), 0xE9);
  EXPECT_EQ(ISUCODE(" 00E9 "), 0xE9);
  EXPECT_EQ(ISUCODE("e9"), 0);
  EXPECT_EQ(ISUCODE("00e9x"), 0);
  EXPECT_EQ(ISUCODE("00g9"), 0);

  // Each linked item is four characters, counted from 1. The @ is a prefix and not part of the
  // number: "@012" reads 0x012 = 18. FFCE is -50 once taken as signed.
  const std::string linked = "@012" "0041" "FFCE" "zz12";
  EXPECT_EQ(GETVALUE(linked, 1), 18);
  EXPECT_EQ(GETVALUE(linked, 2), 0x41);
  EXPECT_EQ(int16_t(GETVALUE(linked, 3)), -50);
  EXPECT_EQ(GETVALUE(linked, 4), 0);  // not hexadecimal
  EXPECT_EQ(GETVALUE(linked, 5), 0);  // past the end
  EXPECT_EQ(GETPREFIX(linked, 1), '@');
  EXPECT_EQ(GETPREFIX(linked, 2), '0');
  EXPECT_EQ(GETPREFIX(linked, 5), '\0');
  const TVALREC v = GETVALUERECORD("000A0014FFCE0000", 1);
  EXPECT_EQ(v, (TVALREC{10, 20, -50, 0}));
}

// The bare # line has no text, so the description comes from the next comment, without its
// carriage return and blanks. The tag is that of the first feature, not of dlig.
TEST(FeatureInfo, DescriptionAndTag) {
  zelktest::TempDir dir;
  std::filesystem::create_directories(dir / "opentype");
  std::ofstream(dir / "opentype" / "liga.feax") << "#\r\n# Standard ligatures \r\nlanguagesystem DFLT dflt;\r\n"
                                                   "# second comment\nfeature liga {\n} liga;\nfeature dlig {\n";
  TSCRIPTTAG tag{};
  EXPECT_EQ(READINFO(dir.path().string(), "liga", tag), "Standard ligatures");
  EXPECT_EQ(tag, (TSCRIPTTAG{'l', 'i', 'g', 'a'}));
  // The tag still holds liga from the call before, so the zeros show that a missing file clears
  // it.
  EXPECT_EQ(READINFO(dir.path().string() + "/", "gone", tag), "*** gone.feax not found ***");
  EXPECT_EQ(tag, (TSCRIPTTAG{0, 0, 0, 0}));
}

}  // namespace
