// Statement codes, value records, the contextual rewrite and the item codes of glyph tokens.
#include "layout_fixture.h"

namespace {

using namespace layouttest;
using OTDRES::TVALREC;

// Runs single feature-file lines through the statement parser and checks what comes out.
// classify() chains the parser's steps as a rule would meet them: READITEMS splits the line into
// tokens, CHECKCONTEXTUAL strips the context from them in place, and GETINFOCODE then derives the
// statement code and value records from what is left. Every result lands in one plain record, so
// each table-driven test can look at only the fields it cares about. The last test works on single
// tokens instead and needs a group registered first.
struct Classified {
  uint16_t code = 0;
  uint16_t records = 0;
  TVALREC first, second;
  bool contextual = false;
  int32_t backtrack = 0, input = 0, lookahead = 0, values = 0;
  std::string rule;     // the tokens after the rewrite, blank-separated
  std::string context;  // context tokens 2.. of a contextual rule
};

// CHECKCONTEXTUAL has to run before GETINFOCODE, because it rewrites items: "sub x a' y by b"
// becomes "sub a by b", and only that shape has code 101. Token lists count from 1. In context the
// glyphs start at 2, so one backtrack, one input and one lookahead token are read from places 2 to
// 4.
Classified classify(const std::string& line) {
  OTDRES::TITEMS items, context;
  OTDRES::READITEMS(line, items);
  Classified c;
  c.contextual = OTMOD::CHECKCONTEXTUAL(items, context, c.backtrack, c.input, c.lookahead, c.values);
  c.code = OTMOD::GETINFOCODE(items, c.first, c.second, c.records);
  for (int k = 1; k <= items.count; ++k) c.rule += (k > 1 ? " " : "") + items[k];
  if (c.contextual)
    for (int k = 2; k <= c.backtrack + c.input + c.lookahead + 1; ++k) c.context += (k > 2 ? " " : "") + context[k];
  return c;
}

TEST(Classify, StatementCodes) {
  // The hundreds follow the keyword: 1xx for sub, 2xx for pos, 3xx for include, 4xx for
  // lookupflag. A sub or pos that cannot be completed gives 901 or 902, such as "pos a b" without
  // a value. Lines that are no rule but are accepted give 0, and the rest 999, including a
  // lookupflag line with two flags.
  const struct {
    const char* line;
    uint16_t code;
  } cases[] = {
      {"sub a by b", 101},
      {"sub a by b ;", 101},
      {"substitute a by b c", 102},
      {"sub a from b c", 103},
      {"sub a from b", 103},
      {"sub f f i by ffi", 104},
      {"sub a by", 901},
      {"sub a b", 901},
      {"pos a 50", 201},
      {"pos a <10 20 30 40>", 201},
      {"pos a < 10 20 30 40 >", 201},
      {"pos a b -30", 202},
      {"position a b <0 0 -30 0> <0 0 10 0>", 202},
      {"pos a b", 902},
      {"pos a 1 2", 902},
      {"lookupflag IgnoreMarks", 404},
      {"lookupflag RightToLeft", 401},
      {"lookupflag ignorebaseglyphs", 402},
      {"lookupflag IgnoreLigatures", 403},
      {"lookupflag IgnoreMarks RightToLeft", 999},
      {"include (features.kerning)", 302},
      {"include (kern)", 302},
      {"include (features.classkerning)", 303},
      {"include (kerning)", 999},
      {"# sub a by b", 0},
      {"} liga;", 0},
      {"}liga;", 0},
      {"languagesystem DFLT dflt", 0},
      {"feature liga {", 0},
      {"marks acutecomb", 0},
      {"ignore marks", 0},
      {"@caps = [A B C];", 999},
      {"table GDEF {", 999},
  };
  // The line is streamed into the message since all cases share this one expectation.
  for (const auto& c : cases) EXPECT_EQ(classify(c.line).code, c.code) << c.line;
}

// A bare number fills the third field only, so -30 reads as {0, 0, -30, 0}, while a bracketed
// record fills all four in order. The numbers are kept in 16 bits: 70000 - 65536 = 4464.
TEST(Classify, ValueRecords) {
  const struct {
    const char* line;
    TVALREC first, second;
    uint16_t records;
  } cases[] = {
      {"pos a 50", {0, 0, 50, 0}, {}, 1},
      {"pos a <10 20 30 40>", {10, 20, 30, 40}, {}, 1},
      {"pos a b -30", {0, 0, -30, 0}, {}, 1},
      {"pos a b <0 0 -30 0> <0 0 10 0>", {0, 0, -30, 0}, {0, 0, 10, 0}, 2},
      {"pos a b -30 <1 2 3 4>", {0, 0, -30, 0}, {1, 2, 3, 4}, 2},
      {"pos a b -30 12", {0, 0, -30, 0}, {0, 0, 12, 0}, 2},
      {"pos a b 70000", {0, 0, 4464, 0}, {}, 1},
  };
  for (const auto& c : cases) {
    const Classified r = classify(c.line);
    EXPECT_EQ(r.first, c.first) << c.line;
    EXPECT_EQ(r.second, c.second) << c.line;
    EXPECT_EQ(r.records, c.records) << c.line;
  }
  // A value written before the glyphs is moved behind them.
  EXPECT_EQ(classify("pos 20 a b").rule, "pos a b 20");
  // Each value is written as v and four hex digits of its 16-bit two's complement: -50 is 65536 -
  // 50 = 65486, which is FFCE.
  EXPECT_EQ(OTMOD::GETVALUES({0, 0, -50, 0}), "v0000v0000vFFCEv0000");
  // A record cut short reads its missing values as 0, also at the end of the longest line (the
  // line's 64 tokens: the record's missing values lie beyond the token list).
  const Classified cut = classify("pos a <10 20");
  EXPECT_EQ(cut.first, (TVALREC{10, 20, 0, 0}));
  EXPECT_EQ(cut.records, 1);
  std::string longest = "pos";
  // The keyword and MAXITEMS - 2 glyphs leave room for exactly one more token, which "<5" takes.
  for (int k = 0; k < OTDRES::MAXITEMS - 2; ++k) longest += " a";
  const Classified full = classify(longest + " <5");
  EXPECT_EQ(full.first, (TVALREC{5, 0, 0, 0}));
  EXPECT_EQ(full.records, 1);
}

TEST(Classify, ContextualRules) {
  // Backtrack glyphs are stored nearest first: "c x a' b'" gives "x c a b". A value after the
  // marked glyph stays in the context and counts as lookahead, hence 2 for "a' 20 y". A mark
  // behind "by" makes no contextual rule but is still removed, whereas a line that is no rule
  // keeps its mark.
  const struct {
    const char* line;
    bool contextual;
    int backtrack, input, lookahead;
    const char* rule;
    const char* context;
  } cases[] = {
      {"sub x a' y by b", true, 1, 1, 1, "sub a by b", "x a y"},
      {"sub a' by b", true, 0, 1, 0, "sub a by b", "a"},
      {"sub a by b'", false, 0, 0, 0, "sub a by b", ""},
      {"sub c x a' b' y d by f", true, 2, 2, 2, "sub a b by f", "x c a b y d"},
      {"pos x a' 20 y", true, 1, 1, 2, "pos a 20", "x a 20 y"},
      {"pos a b -30", false, 0, 0, 0, "pos a b -30", ""},
      {"feature liga'", false, 0, 0, 0, "feature liga'", ""},
  };
  for (const auto& c : cases) {
    const Classified r = classify(c.line);
    EXPECT_EQ(r.contextual, c.contextual) << c.line;
    EXPECT_EQ(r.rule, c.rule) << c.line;
    // For a plain rule the counts and the context are not compared.
    if (!c.contextual) continue;
    EXPECT_EQ(r.backtrack, c.backtrack) << c.line;
    EXPECT_EQ(r.input, c.input) << c.line;
    EXPECT_EQ(r.lookahead, c.lookahead) << c.line;
    EXPECT_EQ(r.context, c.context) << c.line;
  }
  EXPECT_EQ(classify("sub x a' y by b").code, 101);
  EXPECT_EQ(classify("pos x a' 20 y").code, 201);
  EXPECT_EQ(classify("sub a by b # comment here").rule, "sub a by b");
  // The 5 is counted as a value even though the rule is a substitution.
  EXPECT_EQ(classify("sub a by b c 5").values, 1);
}

class GlyphCodes : public LayoutTest {};

TEST_F(GlyphCodes, TokensToItemCodes) {
  // The first group gets number 1, which is the @0001 expected below.
  GROUPS::GROUP_ADD("caps");
  // A code is u with a Unicode value or g with a glyph id, both in four hex digits: glyph12 gives
  // g000C. The uni prefix must be lower case and take four digits, though the digits may be in
  // either case. Faults fall back to g0000 or @0000, except that uni0416 keeps its u0416 while
  // still being reported.
  const struct {
    const char* token;
    const char* code;
    OTMOD::TCODEFAULT fault;
  } cases[] = {
      {"", "g0000", OTMOD::TCODEFAULT::NONE},
      {"uni00E9", "u00E9", OTMOD::TCODEFAULT::NONE},
      {"uni00e9", "u00E9", OTMOD::TCODEFAULT::NONE},
      {"uni0416", "u0416", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},  // not in the font's map
      {"Uni00E9", "g0000", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},
      {"uni1F600", "g0000", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},
      {"glyph12", "g000C", OTMOD::TCODEFAULT::NONE},
      {"glyph", "g0000", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},
      {"glyph900", "g0000", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},  // beyond the font
      {"eacute", "u00E9", OTMOD::TCODEFAULT::NONE},
      {"a", "u0061", OTMOD::TCODEFAULT::NONE},
      {"a.alt", "g0016", OTMOD::TCODEFAULT::NONE},
      {"fi", "g0014", OTMOD::TCODEFAULT::NONE},  // a standard name the font keeps unencoded
      {"nosuchglyph", "g0000", OTMOD::TCODEFAULT::UNKNOWN_GLYPH},
      {"@caps", "@0001", OTMOD::TCODEFAULT::NONE},
      {"@ caps", "@0001", OTMOD::TCODEFAULT::NONE},
      {"@lower", "@0000", OTMOD::TCODEFAULT::UNKNOWN_GROUP},
  };
  for (const auto& c : cases) {
    std::string t = c.token;
    OTMOD::TCODEFAULT fault{};
    EXPECT_EQ(OTMOD::GETCODE(t, &fault), c.code) << c.token;
    EXPECT_EQ(fault, c.fault) << c.token;
  }
}

}  // namespace
