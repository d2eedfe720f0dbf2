// Language systems and feature links, the link step's kinds and class kerning.
#include "layout/otmod_tables.h"
#include "layout_fixture.h"

namespace {

using namespace layouttest;
using OTDRES::TYPELOOKUP;
using OTMOD::OTTABLE;

class Links : public LayoutTest {};

// Every caller here passes a four-character tag, so the space given as the second argument does
// not show in these results.
OTDRES::TSCRIPTTAG tag(const char* s) { return OTDRES::MAKETAG(s, ' '); }

// TAGORDER answers whether its first tag sorts after its second, and equal tags give false. "latn"
// comes after "DFLT" because 'l' is 0x6C and 'D' is 0x44.
TEST_F(Links, TagOrderAndSortedInsertion) {
  EXPECT_TRUE(OTMOD::TAGORDER(tag("latn"), tag("DFLT")));
  EXPECT_FALSE(OTMOD::TAGORDER(tag("DFLT"), tag("latn")));
  EXPECT_FALSE(OTMOD::TAGORDER(tag("latn"), tag("latn")));
  // Tag bytes compare as unsigned values: 0xE0 must rank above 'z' (0x7A), while a signed
  // comparison would take it as negative and put it first.
  EXPECT_TRUE(OTMOD::TAGORDER(OTDRES::TSCRIPTTAG{0xE0, 0, 0, 0}, tag("zzzz")));

  // Scripts inserted in front move the others up; language systems keep their scripts.
  auto add = [](int level, const char* t, uint16_t parent) {
    // NEWENTRY makes room at the sorted position and returns the 1-based number of the slot. The
    // record has to be filled before the next insertion, which compares against the tags already
    // stored.
    const uint16_t n = OTMOD::NEWENTRY(1, uint16_t(level), tag(t));
    OTTABLE[1].rec(level, n) = {parent, tag(t), 0};
    return n;
  };
  EXPECT_EQ(add(1, "latn", 1), 1);
  EXPECT_EQ(add(2, "dflt", 1), 1);
  // "cyrl" takes slot 1 and pushes "latn" to slot 2, so the parent number held by the language
  // system under "latn" has to change from 1 to 2.
  EXPECT_EQ(add(1, "cyrl", 1), 1);
  EXPECT_EQ(OTTABLE[1].rec(2, 1).parent, 2);  // still latn
  EXPECT_EQ(add(2, "dflt", 1), 1);            // equal tags: the new one goes in front
  EXPECT_EQ(OTTABLE[1].rec(2, 2).parent, 2);
  // The last argument limits the search to one parent. Record 1 has the same tag but belongs to
  // script 1, so script 2 finds record 2, and script 3, which has no language systems, gives 0.
  EXPECT_EQ(OTMOD::HASTAG(2, tag("dflt"), OTTABLE[1], 2), 2);
  EXPECT_EQ(OTMOD::HASTAG(2, tag("dflt"), OTTABLE[1], 3), 0);
}

// Follows lookups from three files into the links. The contextual rule makes lookup 2 for its
// substitution and chaining lookup 3; only 3 is linked, since 2 is reached through it. The first
// file names two language systems, so lookups 1 and 3 are linked to both; the second names only
// latn, so lookup 4 is linked once. Repeating a languagesystem line adds no record.
TEST_F(Links, LanguageSystemsGetTheFilesLookups) {
  writeFeature("liga", "languagesystem latn dflt;\nlanguagesystem DFLT dflt;\nfeature liga {\nsub f i by fi;\n"
                       "}\nsub x a' y by b;\n} liga;\nlanguagesystem latn dflt;\n");
  writeFeature("liga2", "languagesystem latn dflt;\nfeature liga {\nsub f f i by f_f_i;\n} liga;\n");
  writeFeature("kern", "languagesystem latn ENG;\nfeature kern {\npos A V -50;\n} kern;\n");
  select({"liga", "liga2", "kern"});
  EXPECT_EQ(compileAll(), 0) << OTMOD::OTERROR;
  // Scripts are numbered in tag order, DFLT before latn, though latn is declared first; links stay
  // in declaration order, so feature 2 (latn) leads. In the GPOS entry the third value field is
  // the advance: -50 is FFCE in 16 bits.
  EXPECT_EQ(dumpState(),
            "GSUB lookup 1 type 4 flag 0\n"
            "  u0066u0069g0014\n"
            "GSUB lookup 2 type 1 flag 0\n"
            "  u0061u0062\n"
            "GSUB lookup 3 type 6 flag 0\n"
            "  g0002g0001g0001g0001u0078u0061u0079\n"
            "GSUB lookup 4 type 4 flag 0\n"
            "  u0066u0066u0069g0015\n"
            "GSUB script 1 parent 1 'DFLT'\n"
            "GSUB script 2 parent 1 'latn'\n"
            "GSUB langsys 1 parent 1 'dflt'\n"
            "GSUB langsys 2 parent 2 'dflt'\n"
            "GSUB feature 1 parent 1 'liga'\n"
            "GSUB feature 2 parent 2 'liga'\n"
            "GSUB link 1 parent 2 lookup 1\n"
            "GSUB link 2 parent 2 lookup 3\n"
            "GSUB link 3 parent 1 lookup 1\n"
            "GSUB link 4 parent 1 lookup 3\n"
            "GSUB link 5 parent 2 lookup 4\n"
            "GPOS lookup 1 type 2 flag 0\n"
            "  u0041u0056v0000v0000vFFCEv0000v0000v0000v0000v0000\n"
            "GPOS script 1 parent 1 'latn'\n"
            "GPOS langsys 1 parent 1 'ENG '\n"
            "GPOS feature 1 parent 1 'kern'\n"
            "GPOS link 1 parent 1 lookup 1\n");
}

TEST_F(Links, KindsOfLinkedEntries) {
  // Takes group number 1, so the file's @caps becomes group 2 and shows up below as "@002".
  GROUPS::GROUP_ADD("empty");
  writeFeature("k", "@caps = [A B C];\nfeature kern {\npos a b -10;\npos a uni0416 -10;\npos @caps a -20;\n"
                    "pos @empty a -20;\npos glyph3 glyph4 5;\npos nosuch @caps 5;\ninclude (features.kerning);\n} kern;\n");
  select({"k"});
  // The result is not tested, because some of the rules name things that cannot be resolved.
  compileAll();
  const auto& lk = TYPELOOKUP[2][1];
  std::vector<int> kinds;
  for (int e = 1; e <= lk.count(); ++e) kinds.push_back(lk.entry(e).kind);
  // Entries that cannot be resolved (uni0416, the empty group, nosuch) get kind 0 but keep their
  // place, so entry numbers still follow the order of the rules. Two glyphs give 1, a class on the
  // left adds up to 16 here, and the kerning include gives 2.
  EXPECT_EQ(kinds, (std::vector<int>{1, 0, 16, 0, 1, 0, 2}));
  EXPECT_EQ(lk.entry(1).linked, "0002" "0003" "0000" "0000" "FFF6" "0000" "0000" "0000" "0000" "0000");
  EXPECT_EQ(lk.entry(3).linked.substr(0, 8), "@002" "0002");
  EXPECT_EQ(lk.entry(7).linked, "0000");
  // Fields are counted from 1 and are four characters wide. Field 1 is "@002", read as group 2;
  // the value record starts at field 3, after both sides of the pair, and its advance FFEC is -20.
  EXPECT_EQ(OTDRES::GETVALUE(lk.entry(3).linked, 1), 2);
  EXPECT_EQ(int16_t(OTDRES::GETVALUERECORD(lk.entry(3).linked, 3).XAdvance), -20);
  // Linking again gives the same result.
  TTHMOD::CREATEOT_2(2);
  // lk is a reference, so this reads the entry as the second pass left it, not a copy from before.
  EXPECT_EQ(lk.entry(3).kind, 16);
}

// The first glyph listed in a class is its leader: A stands for class 1 and V for class 2. Only
// pairs made with leaders become class records.
TEST_F(Links, ClassKerningRecords) {
  writeFeature("ck", "@cA = [\n# KERN_CLASS\nA B\n];\n@cV = [\n# KERN_CLASS\nV W\n];\n"
                     "languagesystem DFLT dflt;\nfeature kern {\ninclude (features.classkerning);\n} kern;\n");
  select({"ck"});
  const auto A = glyphOf("A"), B = glyphOf("B"), V = glyphOf("V"), T = glyphOf("T"), o = glyphOf("o");
  // The pairs have to be in the store before compileAll, because the class kerning include is
  // worked out from them.
  for (auto [l, r, v] : {std::tuple{A, V, -80}, {T, V, -30}, {B, V, -20}, {A, o, -10}, {T, o, -5}}) {
    KERNST::TKERN k{l, r, int16_t(v)};
    TTHMOD::KERNINSERT(k);
  }
  EXPECT_EQ(compileAll(), 0) << OTMOD::OTERROR;
  // Leader to leader: both classes; plain glyph to leader: the right class; a member to a leader
  // stays a glyph pair; leader to a glyph in no class: the left class.
  std::vector<std::tuple<int, int, int, int>> got;
  for (int j = 1; j <= KERNST::NUMCLASSKERNS; ++j) {
    const auto& r = KERNST::KERNCLASSDATA[j];
    got.emplace_back(r.left, r.right, r.value, r.flags);
  }
  // Flag 1 marks the left number as a class and flag 2 the right one, so 3 means both. A V -80
  // becomes {1, 2, -80, 3}, while T V -30 keeps glyph T on the left and becomes {T, 2, -30, 2}.
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int, int>>{{1, 2, -80, 3}, {1, o, -10, 1}, {T, 2, -30, 2}}));
  int flagged = 0;
  // The flags run parallel to the pair store, one for each pair. A V, A o and T V are marked as
  // taken over by class records; B V and T o remain glyph pairs.
  for (int j = 1; j <= KERNST::NUMKERNS; ++j) flagged += KERNST::KERNCLASSFLAG[j];
  EXPECT_EQ(flagged, 3);
}

TEST_F(Links, ClassKerningWithoutClassesIsReported) {
  writeFeature("ck", "feature kern {\ninclude (features.classkerning);\n} kern;\n");
  select({"ck"});
  EXPECT_EQ(compileAll(), 2);
  // This message stands alone, without the file name block that reports about a particular rule or
  // lookup carry.
  EXPECT_EQ(OTMOD::OTERROR, "Class Kerning is selected but there are no populated kerning groups\r");
}

}  // namespace

namespace {

using namespace layouttest;

class Fixtures : public LayoutTest {};

// Each fixture feature file compiles (with the test font's kerning pairs) to its expected dump.
TEST_F(Fixtures, StateDumpsMatch) {
  const auto A = glyphOf("A"), V = glyphOf("V"), B = glyphOf("B"), T = glyphOf("T"), o = glyphOf("o");
  for (const char* name : {"ligatures", "context_sub", "context_pos", "classkern", "langsys"}) {
    // Each name starts from a new setup, so the kerning pairs have to be inserted again inside the
    // loop.
    SetUp();
    for (auto [l, r, v] : {std::tuple{A, V, -80}, {T, V, -30}, {B, V, -20}, {A, o, -10}, {T, o, -5}}) {
      KERNST::TKERN k{l, r, int16_t(v)};
      TTHMOD::KERNINSERT(k);
    }
    const std::filesystem::path src = std::filesystem::path(ZELK_TEST_DATA_DIR) / "layout";
    std::filesystem::copy_file(src / (std::string(name) + ".feax"), dir / "opentype" / (std::string(name) + ".feax"),
                               std::filesystem::copy_options::overwrite_existing);
    select({name});
    // The return value is ignored because a fixture may expect errors; their text becomes part of
    // the compared dump.
    compileAll();
    std::string got = dumpState();
    // Class records are appended here in store order, left, right, value and flags, so a change in
    // any of them shows up in the comparison.
    for (int j = 1; j <= KERNST::NUMCLASSKERNS; ++j) {
      const auto& r = KERNST::KERNCLASSDATA[j];
      got += "class " + std::to_string(r.left) + " " + std::to_string(r.right) + " " + std::to_string(r.value) + " " +
             std::to_string(r.flags) + "\n";
    }
    std::string err;
    // Carriage returns become a visible \r, which keeps all error text on one line of the expected
    // dump.
    for (char ch : OTMOD::OTERROR) err += ch == '\r' ? std::string("\\r") : std::string(1, ch);
    got += "errors: " + err + "\n";
    EXPECT_EQ(got, readText(src / (std::string(name) + ".dump"))) << name;
    TearDown();
  }
}

}  // namespace

namespace {

using namespace layouttest;

class ClassPairs : public LayoutTest {};

// The first rule puts A in the class of @caps on the left and makes a class of its own on the
// right. The second rule then needs A alone and a together with b, so both glyphs conflict. Later
// rules use a again through @ab, yet each glyph is named once.
TEST_F(ClassPairs, AGlyphInTwoClassesOfOneSideIsReported) {
  writeFeature("k", "@caps = [A B C];\n@low = [a b];\n@ab = [a b];\nlanguagesystem DFLT dflt;\nfeature kern {\n"
                    "pos @caps a -20;\npos A @low -10;\npos @caps @ab -5;\npos @low @ab -5;\n} kern;\n");
  select({"k"});
  EXPECT_EQ(compileAll(), 2);
  EXPECT_EQ(OTMOD::OTERROR, "k:\rGlyph A already in another class\rGlyph a already in another class\r\r");
}

// With several files selected, what the link step and the table writer report about a lookup
// names the file the lookup came from, in a block as the compile pass writes them.
TEST_F(ClassPairs, LaterMessagesNameTheirFile) {
  writeFeature("liga", "languagesystem DFLT dflt;\nfeature liga {\nsub f i by fi;\nsub f i by fi;\n} liga;\n");
  writeFeature("kern", "languagesystem DFLT dflt;\nfeature kern {\npos T o -60;\n} kern;\n");
  writeFeature("dist", "@caps = [A B C];\n@low = [a b];\nlanguagesystem DFLT dflt;\nfeature dist {\n"
                       "pos @caps a -20;\npos A @low -10;\npos A V -80;\npos A V -20;\n} dist;\n");
  writeFeature("bad", "languagesystem DFLT dflt;\nfeature bad {\nfrobnicate;\n} bad;\n");
  select({"liga", "kern", "bad", "dist"});
  // The result is 3 when the compile pass (bad) and the link step (dist) both report; link
  // messages alone give 2 in the test above.
  EXPECT_EQ(compileAll(), 3);
  EXPECT_EQ(OTMOD::OTERROR, "bad:\rInvalid command: frobnicate;\r\r"
            "dist:\rGlyph A already in another class\rGlyph a already in another class\r\r");
  // Emptied so that the next comparison sees only what the table writer adds.
  OTMOD::OTERROR.clear();
  // BUILDOTTABLE returns true when it has something to report, here the repeated rule in each
  // table. GPOS lookup 2 belongs to dist because kern made lookup 1.
  EXPECT_TRUE(OTMOD::BUILDOTTABLE(1));
  EXPECT_TRUE(OTMOD::BUILDOTTABLE(2));
  EXPECT_EQ(OTMOD::OTERROR,
            "liga:\rGSUB lookup 1: Duplicate rule ignored\r\r"
            "dist:\rGPOS lookup 2: Duplicate rule ignored\r\r");
  // Lookups that no file made (compiled without the driver) are reported as before.
  OTDRES::TYPELOOKUP[1][1].file.clear();
  OTMOD::OTERROR.clear();
  EXPECT_TRUE(OTMOD::BUILDOTTABLE(1));
  EXPECT_EQ(OTMOD::OTERROR, "GSUB lookup 1: Duplicate rule ignored\r");
}

TEST_F(ClassPairs, ClassAssignment) {
  GROUPS::GROUP_ADD("g");
  GROUPS::GROUP_ADDINPUTSTRING(1, "[A B]");
  // Resolves the group's text to glyph numbers, which the '@' calls below rely on.
  TTHMOD::GETGLYPHSFORGROUP(1);
  OTDRES::TCLASSLIST list;
  OTDRES::TGROUPREF refs{};
  std::vector<uint16_t> added;
  auto add = [&](uint16_t g) { added.push_back(g); };
  const uint16_t A = glyphOf("A"), B = glyphOf("B"), x = glyphOf("x");
  // The return value is the class number, from 1 in order of first use. Asking again for the same
  // glyph or group returns the same number and does not call add a second time.
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, 'g', x, add), 1);
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, 'g', x, add), 1);
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, '@', 1, add), 2);
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, '@', 1, add), 2);
  uint16_t conflict = 0;
  // A already belongs to class 2 through the group, so it cannot also form a class alone: the
  // result is 0 and the glyph is passed back through the optional last argument.
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, 'g', A, add, &conflict), 0);
  EXPECT_EQ(conflict, A);
  // Glyph 0 is refused too, so 0 can serve as "no class".
  EXPECT_EQ(OTDRES::ADDCLASSDETAILS(list, refs, 'g', 0, add), 0);
  EXPECT_EQ(added, (std::vector<uint16_t>{x, A, B}));
  // The bounds cover every glyph accepted so far, in whatever order they were added.
  EXPECT_EQ(list.firstGlyph, x < A ? x : A);
  EXPECT_EQ(list.lastGlyph, std::max({x, A, B}));
}

}  // namespace
