// The feature compiler: rule outcomes, block states, messages, contextual rules, and the driver's
// error text.
#include "layout_fixture.h"

namespace {

using namespace layouttest;
using OTDRES::TYPELOOKUP;

class Compile : public LayoutTest {
 protected:
  // Compiles one block of the given rules; the file's messages.
  std::string block(const std::string& rules) {
    return compileOne("languagesystem DFLT dflt;\nfeature test {\n" + rules + "\n} test;\n");
  }
  static std::vector<std::string> entries(int table, int lookup) {
    std::vector<std::string> out;
    const auto& lk = TYPELOOKUP[size_t(table)][lookup];
    for (int e = 1; e <= lk.count(); ++e) out.push_back(lk.entry(e).compiled);
    return out;
  }
};

using V = std::vector<std::string>;

TEST_F(Compile, RuleLinesAndTheirOutcome) {
  const struct {
    const char* rule;
    const char* message;  // empty: accepted
    uint16_t type;        // lookup type of the first GSUB lookup when accepted
  } cases[] = {
      {"sub a by [b c];", "Invalid use of Glyph Group in Single Substitution\r", 0},
      {"sub [a b] by [c d];", "", 1},
      {"sub [a b] by c;", "", 1},
      {"sub a from [b c d];", "", 3},
      {"sub a from [b c] d;", "Invalid use of Glyph Group in Alternate Substitution\r", 0},
      {"sub [a b] from c d;", "Invalid use of Glyph Group in Alternate Substitution\r", 0},
      {"sub a by b [c d];", "Invalid use of Glyph Group in Multiple Substitution\r", 0},
      {"sub [f a] i by fi;", "Invalid use of Glyph Group in Ligature Substitution\r", 0},
      {"sub f i by fi;", "", 4},
      {"sub a by b c;", "", 2},
      {"sub a by b 20;", "Unknown glyph in line 3: 20\rInvalid use of an Adjustment Value in Substitution\r", 2},
      {"blah;", "Invalid command: blah;\r", 0},
      {"sub a;", "Invalid SUB command: sub a;\r", 0},
      {"pos a;", "Invalid POS command: pos a;\r", 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(block(c.rule), c.message) << c.rule;
    EXPECT_EQ(TYPELOOKUP[1].count() > 0 ? TYPELOOKUP[1][1].type : 0, c.type) << c.rule;
    TearDown();
  }
}

TEST_F(Compile, EntriesHoldItemCodes) {
  EXPECT_EQ(block("sub f f i by f_f_i;\nsub f i by fi;"), "");
  EXPECT_EQ(entries(1, 1), (V{"u0066u0066u0069g0015", "u0066u0069g0014"}));
  SetUp();
  EXPECT_EQ(block("pos A V <10 0 -50 0> 5;\npos T o -80;"), "");
  EXPECT_EQ(entries(2, 1), (V{"u0041u0056v000Av0000vFFCEv0000v0000v0000v0005v0000",
                              "u0054u006Fv0000v0000vFFB0v0000v0000v0000v0000v0000"}));
  SetUp();
  EXPECT_EQ(block("sub a from [b c d];"), "");
  EXPECT_EQ(entries(1, 1), (V{"u0061@0001"}));
  EXPECT_EQ(GROUPS::GROUPLIST[1].NAME(), ".t_1");
}

TEST_F(Compile, BlocksAndStates) {
  // Rules before the first block are not compiled; a glued "}" leaves the lookup open.
  EXPECT_EQ(compileOne("sub a by b;\nfeature test {\nsub c by d;\n}test;\nsub e by f;\n} test;\n"), "");
  ASSERT_EQ(TYPELOOKUP[1].count(), 1);
  EXPECT_EQ(entries(1, 1), (V{"u0063u0064", "u0065u0066"}));

  // Two blocks with the same tag: two lookups; a second tag is reported, its rules compiled.
  SetUp();
  EXPECT_EQ(compileOne("feature test {\nsub a by b;\n} test;\nfeature test {\nsub c by d;\n} test;\n"), "");
  EXPECT_EQ(TYPELOOKUP[1].count(), 2);
  SetUp();
  EXPECT_EQ(compileOne("feature test {\nsub a by b;\n} test;\nfeature smcp {\nsub c by d;\n} smcp;\n"),
            "More than one type of feature tag in .feax file\r");
  EXPECT_EQ(TYPELOOKUP[1].count(), 2);

  // One lookup type per block: the ligature is dropped; after "}" it opens its own lookup.
  SetUp();
  EXPECT_EQ(block("sub a by b;\nsub f i by fi;\nsub f f i by f_f_i;\n}\nsub f i by fi;"),
            "Only one lookup type per feature block allowed\r");
  ASSERT_EQ(TYPELOOKUP[1].count(), 2);
  EXPECT_EQ(TYPELOOKUP[1][1].count(), 1);
  EXPECT_EQ(TYPELOOKUP[1][2].type, 4);

  // Positioning after substitution under one feature line.
  SetUp();
  EXPECT_EQ(block("sub a by b;\n}\npos a 10;"), "Cannot mix POS and SUB in same lookup.\r");
  EXPECT_EQ(TYPELOOKUP[2].count(), 1);

  // A file of comments and groups only.
  SetUp();
  EXPECT_EQ(compileOne("# groups\n@caps = [A B\n C];\n"), "");
  EXPECT_EQ(TYPELOOKUP[1].count() + TYPELOOKUP[2].count(), 0);
}

TEST_F(Compile, LookupFlags) {
  EXPECT_EQ(block("lookupflag IgnoreMarks;\nsub f i by fi;\nlookupflag RightToLeft;"), "");
  EXPECT_EQ(TYPELOOKUP[1][1].flag, 8 | 1);
  SetUp();
  EXPECT_EQ(block("lookupflag IgnoreMarks;\n}\nsub f i by fi;"), "");
  EXPECT_EQ(TYPELOOKUP[1][1].flag, 0);  // a block end forgets the flag
}

TEST_F(Compile, GroupDefinitionInsideABlock) {
  EXPECT_EQ(block("@low = [a b\nc];\npos @low A -20;\n@up = [A B];\npos a @up -10;"), "");
  ASSERT_EQ(TYPELOOKUP[2].count(), 1);
  EXPECT_EQ(TYPELOOKUP[2][1].count(), 2);
  EXPECT_EQ(GROUPS::NUMGROUPS, 2);  // no temporary group for a definition's own list
}

TEST_F(Compile, ContextualSubstitution) {
  EXPECT_EQ(block("sub x a' y by b;"), "");
  ASSERT_EQ(TYPELOOKUP[1].count(), 2);
  EXPECT_EQ(TYPELOOKUP[1][1].type, 1);
  EXPECT_EQ(entries(1, 1), (V{"u0061u0062"}));
  EXPECT_EQ(TYPELOOKUP[1][2].type, 6);
  EXPECT_EQ(entries(1, 2), (V{"g0001g0001g0001g0001u0078u0061u0079"}));

  // A second contextual rule: a second chaining entry and replacement lookup; a plain rule then
  // joins the last replacement lookup.
  SetUp();
  EXPECT_EQ(block("sub x a' y by b;\nsub c' d by e;\nsub f by i;"), "");
  ASSERT_EQ(TYPELOOKUP[1].count(), 3);
  EXPECT_EQ(entries(1, 2), (V{"u0063u0065", "u0066u0069"}));
  EXPECT_EQ(entries(1, 3), (V{"g0001g0001g0001g0001u0078u0061u0079", "g0002g0000g0001g0001u0063u0064"}));

  // A contextual rule after a plain one gets a chaining lookup of its own.
  SetUp();
  EXPECT_EQ(block("sub a by b;\nsub x c' by d;"), "");
  ASSERT_EQ(TYPELOOKUP[1].count(), 3);
  EXPECT_EQ(entries(1, 2), (V{"u0063u0064"}));
  EXPECT_EQ(entries(1, 3), (V{"g0002g0001g0001g0000u0078u0063"}));
}

TEST_F(Compile, ContextualPositioning) {
  EXPECT_EQ(block("pos x a' -20 y;"), "");
  ASSERT_EQ(TYPELOOKUP[2].count(), 2);
  EXPECT_EQ(TYPELOOKUP[2][1].type, 1);
  EXPECT_EQ(entries(2, 1), (V{"u0061v0000v0000vFFECv0000"}));
  EXPECT_EQ(TYPELOOKUP[2][2].type, 8);
  EXPECT_EQ(entries(2, 2), (V{"g0001g0001g0001g0001u0078u0061u0079"}));
}

// A value record holds 16-bit numbers: a number beyond them is reported with its line and the rule
// is not stored (it would be stored wrapped round); the limits themselves compile.
TEST_F(Compile, ValuesBeyondSixteenBitsAreReportedWithTheirLine) {
  const struct {
    const char* rule;      // line 3 of the file
    const char* message;   // empty: accepted
    const char* compiled;  // the entry stored, empty for none
  } cases[] = {
      {"pos A V 99999;", "Invalid value in line 3: pos A V 99999; (values lie between -32768 and 32767)\r", ""},
      {"pos A V -32769;", "Invalid value in line 3: pos A V -32769; (values lie between -32768 and 32767)\r", ""},
      {"pos A V 4294967296;",
       "Invalid value in line 3: pos A V 4294967296; (values lie between -32768 and 32767)\r", ""},
      {"pos A <0 0 70000 0>;",
       "Invalid value in line 3: pos A <0 0 70000 0>; (values lie between -32768 and 32767)\r", ""},
      {"pos A V <10 0 -50 0> 65536;",
       "Invalid value in line 3: pos A V <10 0 -50 0> 65536; (values lie between -32768 and 32767)\r", ""},
      {"pos x a' 40000 y;",
       "Invalid value in line 3: pos x a' 40000 y; (values lie between -32768 and 32767)\r", ""},
      {"pos A V 32767;", "", "u0041u0056v0000v0000v7FFFv0000v0000v0000v0000v0000"},
      {"pos A V -32768;", "", "u0041u0056v0000v0000v8000v0000v0000v0000v0000v0000"},
      {"pos A +20;", "", "u0041v0000v0000v0014v0000"},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(block(c.rule), c.message) << c.rule;
    if (*c.compiled == 0) EXPECT_EQ(TYPELOOKUP[2].count(), 0) << c.rule;
    else if (TYPELOOKUP[2].count() == 0) ADD_FAILURE() << c.rule;
    else EXPECT_EQ(entries(2, 1), (V{c.compiled})) << c.rule;
    TearDown();
  }
  // The rules around a bad one still compile.
  SetUp();
  EXPECT_EQ(block("pos T o -80;\npos A V 99999;\npos A W -30;"),
            "Invalid value in line 4: pos A V 99999; (values lie between -32768 and 32767)\r");
  ASSERT_EQ(TYPELOOKUP[2].count(), 1);
  EXPECT_EQ(TYPELOOKUP[2][1].count(), 2);
}

// A feature gets the tag its feature line names wherever a gdef block or a group definition
// stands; a feature line without a readable tag is refused with its line, and so are rules that
// would belong to no feature: no feature record ever has a tag of zero bytes.
TEST_F(Compile, FeatureTagsWhateverStandsBefore) {
  const std::string gdef = "gdef {\nmarks acutecomb;\n}\n";
  const struct {
    std::string text;
    const char* message;  // the file's messages
    const char* feature;  // the GPOS feature records' tags, "" for none
    int gposLookups;
  } cases[] = {
      {"languagesystem DFLT dflt;\n" + gdef + "feature kern {\npos A V -80;\n} kern;\n", "", "kern", 1},
      {"languagesystem DFLT dflt;\n@caps = [A V];\n" + gdef + "feature kern {\npos A V -80;\n} kern;\n", "",
       "kern", 1},
      {"languagesystem DFLT dflt;\nfeature kern {\npos A V -80;\n} kern;\n" + gdef, "", "kern", 1},
      {"languagesystem DFLT dflt;\nfeature kern{\npos A V -80;\n} kern;\n", "", "kern", 1},
      {"languagesystem DFLT dflt;\nfeature ss1 {\npos A V -80;\n} ss1;\n", "", "ss1 ", 1},
      {"languagesystem DFLT dflt;\n" + gdef + "pos A V -80;\nfeature kern {\npos T o -60;\n} kern;\n",
       "Rule outside a feature block in line 5: pos A V -80; (rules stand inside feature tag { ... } tag;)\r", "kern",
       1},
      {"languagesystem DFLT dflt;\n" + gdef + "pos A V -80;\n",
       "Rule outside a feature block in line 5: pos A V -80; (rules stand inside feature tag { ... } tag;)\r", "", 0},
      {"languagesystem DFLT dflt;\nfeature {\npos A V -80;\n}\n",
       "Invalid feature line in line 2: feature { (a feature line names a tag of one to four letters, digits or "
       "signs: feature liga {)\r",
       "", 0},
      {"languagesystem DFLT dflt;\n" + gdef + "feature kerning {\npos A V -80;\n} kerning;\n",
       "Invalid feature line in line 5: feature kerning { (a feature line names a tag of one to four letters, digits "
       "or signs: feature liga {)\r"
       "Rule outside a feature block in line 6: pos A V -80; (rules stand inside feature tag { ... } tag;)\r",
       "", 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(compileOne(c.text), c.message) << c.text;
    EXPECT_EQ(TYPELOOKUP[2].count(), c.gposLookups) << c.text;
    std::string tags;
    const auto& tab = OTMOD::OTTABLE[2];
    for (int r = 1; r <= tab.count(OTMOD::LEVEL_FEATURE); ++r) tags += tagText(tab.rec(OTMOD::LEVEL_FEATURE, r).tag);
    EXPECT_EQ(tags, c.feature) << c.text;
    TearDown();
  }
}

// A feature or gdef block that the file does not close is reported as an error of the file; its
// rules compile as before.
TEST_F(Compile, BlocksLeftOpenAtTheEndAreReported) {
  const struct {
    const char* text;
    const char* message;
    int gsubLookups;
  } cases[] = {
      {"languagesystem DFLT dflt;\nfeature test {\nsub a by b;\n",
       "Missing } at the end of the file: the block of line 2 (feature test {) is not closed\r", 1},
      {"feature test {\nsub a by b;\n} test;\nfeature test {\nsub c by d;\n# the end\n",
       "Missing } at the end of the file: the block of line 4 (feature test {) is not closed\r", 2},
      {"gdef {\nmarks acutecomb;\n",
       "Missing } at the end of the file: the block of line 1 (gdef {) is not closed\r", 0},
      {"feature test {\nsub a by b;\n}test;\n",
       "Missing } at the end of the file: the block of line 1 (feature test {) is not closed\r", 1},
      {"feature test {\n@low = [a b\nc];\nsub a by b;\n",
       "Missing } at the end of the file: the block of line 1 (feature test {) is not closed\r", 1},
      {"feature test {\nsub a by b;\n} test;\n", "", 1},
      {"@low = [a b];\ngdef {\nmarks acutecomb;\n}\nfeature test {\nsub a by b;\n}\n", "", 1},
      {"sub a by b;\n", "", 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(compileOne(c.text), c.message) << c.text;
    EXPECT_EQ(TYPELOOKUP[1].count(), c.gsubLookups) << c.text;
    TearDown();
  }
}

// Statements are read one per line: a line holding more, in a block or outside one, is reported
// with its number and not compiled; a block whose "}" stands on such a line is not reported as
// left open.
TEST_F(Compile, SeveralStatementsOnOneLineAreReportedWithTheirLine) {
  auto several = [](int line, const std::string& text) {
    return "More than one statement in line " + std::to_string(line) + ": " + text +
           " (a feature file holds one statement per line: put each on a line of its own)\r";
  };
  const struct {
    std::string text;
    std::string message;
    int entries;  // pair entries compiled into the one GPOS lookup, -1 for no lookup
  } cases[] = {
      {"languagesystem DFLT dflt;\nfeature kern { pos A V -80; pos T o -40; } kern;\n",
       several(2, "feature kern { pos A V -80; pos T o -40; } kern;"), -1},
      {"feature kern {pos A V -80;} kern;", several(1, "feature kern {pos A V -80;} kern;"), -1},
      {"feature kern {\r\npos A V -80;\r\npos T o -40; pos A W -30;\r\npos T a -20;\r\n} kern;\r\n",
       several(3, "pos T o -40; pos A W -30;"), 2},
      {"feature kern {\n\tpos A V -80;\tpos T o -40;\n} kern;\n", several(2, "pos A V -80; pos T o -40;"), -1},  // the tab quoted as a blank
      {"pos A V -80; pos T o -40;\nfeature kern {\npos T a -20;\n} kern;\n",
       several(1, "pos A V -80; pos T o -40;"), 1},
      {"feature kern {\npos A V -80;\npos T o -40; }\n", several(3, "pos T o -40; }"), 1},
      {"feature kern {\npos A V -80;\n} kern; feature kern {\n", several(3, "} kern; feature kern {"), 1},
      {"feature kern {\npos A V -80; # tight; or looser\npos T o -40 ;;\n} kern;\n", "", 2},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(compileOne(c.text), c.message) << c.text;
    if (c.entries < 0) EXPECT_EQ(TYPELOOKUP[2].count(), 0) << c.text;
    else if (TYPELOOKUP[2].count() != 1) ADD_FAILURE() << c.text;
    else EXPECT_EQ(TYPELOOKUP[2][1].count(), c.entries) << c.text;
    TearDown();
  }
}

// A line of megabytes is reported by its start, marked as going on: the message stays short.
TEST_F(Compile, AVeryLongLineIsQuotedByItsStart) {
  constexpr size_t kSize = 5'000'000;
  auto repeated = [](const std::string& unit) {
    std::string s;
    while (s.size() < kSize) s += unit;
    return s;
  };
  const std::string pairs = repeated("pos A V -80; ");
  const std::string blah = "blah" + std::string(kSize, 'x') + ";";
  const std::string open = "feature kern { # " + std::string(kSize, 'c');
  const struct {
    std::string text;
    std::string start;  // what the message quotes, before the mark
  } cases[] = {
      {"feature kern {\n" + pairs + "\n} kern;\n", "line 2: " + pairs.substr(0, 80)},
      {"feature kern {\n" + blah + "\n} kern;\n", "Invalid command: " + blah.substr(0, 80)},
      {"languagesystem DFLT dflt;\n" + open + "\npos A V -80;\n", "(" + open.substr(0, 80)},
  };
  for (const auto& c : cases) {
    SetUp();
    const std::string m = compileOne(c.text);
    EXPECT_LT(m.size(), 400u) << m.substr(0, 400);
    EXPECT_NE(m.find(c.start + "\u2026"), std::string::npos) << m.substr(0, 400);
    TearDown();
  }
}

TEST_F(Compile, UnknownNamesAreReportedOncePerFile) {
  EXPECT_EQ(block("sub a by nosuch;\nsub b by nosuch;\nsub c by uni0416;\n}\nsub @none by a;"),
            "Unknown glyph in line 3: nosuch\rUnknown glyph in line 5: uni0416\rUnknown glyph group in line 7: @none\r");
  EXPECT_EQ(entries(1, 1), (V{"u0061g0000", "u0062g0000", "u0063u0416"}));
}

TEST_F(Compile, GdefLines) {
  EXPECT_EQ(compileOne("gdef {\nmarks acutecomb @accents;\nbaseglyphs default;\nligatures fi;\n"
                       "components default;\n}\n"),
            "Unknown glyph group in line 2: @accents\r");
  EXPECT_EQ(ZELK3H::GOTGDEF, 1);
  EXPECT_EQ(OTMOD::GNUMCLASS, 3);
  EXPECT_EQ(OTMOD::GDEFAULT, 1);
  EXPECT_EQ(OTMOD::GGLYPHS[1], "u0301");
  EXPECT_EQ(OTMOD::GCLASS[1], 3);
  EXPECT_EQ(OTMOD::GGLYPHS[3], "g0014");
  EXPECT_EQ(OTMOD::GCLASS[3], 2);
}

TEST_F(Compile, DriverErrorTextAndCounts) {
  writeFeature("one", "languagesystem DFLT dflt;\nfeature test {\n  blah blah;  \n} test;\n");
  writeFeature("kern1", "languagesystem DFLT dflt;\nfeature kern {\ninclude (features.kerning);\n} kern;\n");
  writeFeature("kern2", "languagesystem DFLT dflt;\nfeature kern {\ninclude (kern);\n} kern;\n");
  select({"one"});
  EXPECT_EQ(compileAll(), 1);
  EXPECT_EQ(OTMOD::OTERROR, "one:\rInvalid command: blah blah;\r\r");
  EXPECT_EQ(OTMOD::OTERROR + "\r" + "Ignore and continue saving?",
            "one:\rInvalid command: blah blah;\r\r\rIgnore and continue saving?");

  select({"kern1", "gone", "kern2"});
  EXPECT_EQ(compileAll(), 3);
  EXPECT_EQ(OTMOD::OTERROR,
            "gone:\rOpen Error\r"
            "gone:\rCould not open\r"
            "kern2:\r(features.kerning) has already been included\r\r");
  EXPECT_EQ(TYPELOOKUP[2].count(), 2);  // the missing file leaves the others intact
  EXPECT_EQ(ZELK3H::NUMGPOS, 1);
  EXPECT_EQ(ZELK3H::NUMGSUB, 0);
}

}  // namespace
