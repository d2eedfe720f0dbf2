// Glyph-group store: names, items, ranges, "@" references, linked-metrics lists and kerning
// classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/groups.h"
#include "model/groups_linked.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

// The group store and ZELK3H::THISPATH are shared by the whole program, so each test starts with
// an empty store and the path is put back afterwards. The path must be set before names are looked
// up, or the standard list is not found.
class Groups : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    saved_ = ZELK3H::THISPATH;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";  // the standard glyph-name list
    GROUPS::CLEARGROUPS();
  }
  void TearDown() override {
    GROUPS::CLEARGROUPS();
    ZELK3H::THISPATH = saved_;
  }
  // Gives a copy of the definitions. A group without a definition list and one with an empty list
  // both come back as an empty vector.
  static std::vector<std::string> defs(int32_t g) {
    return GROUPS::GROUPLIST[g].defs ? *GROUPS::GROUPLIST[g].defs : std::vector<std::string>{};
  }
  // Makes group g's derived members as the font data model would: sorted, built.
  static void build(int32_t g, std::initializer_list<uint16_t> glyphs) {
    // Old derived members go first. The count is taken after the additions, because a glyph added
    // twice is held once, and built is set last, when the list is complete.
    GROUPS::GROUP_FREEGROUP(g, false);
    for (uint16_t gl : glyphs) GROUPS::GROUP_ADDVALIDGLYPH(g, gl);
    GROUPS::GROUPLIST[g].validcount = GROUPS::GROUPLIST[g].valid->count();
    GROUPS::GROUPLIST[g].built = 1;
  }
  std::string saved_;
};

// A name with a code in the standard list gets "$" and four hex digits in front; another name, or
// one already in that form, stays as it is. The code reads as 0 when a digit is not hex or when no
// name follows the digits.
TEST_F(Groups, GlyphStrings) {
  EXPECT_EQ(GROUPS::GROUP_GETGLYPHSTRING("A"), "$0041A");
  EXPECT_EQ(GROUPS::GROUP_GETGLYPHSTRING("A.sc"), "A.sc");
  EXPECT_EQ(GROUPS::GROUP_GETGLYPHSTRING("$0041A"), "$0041A");
  EXPECT_EQ(GROUPS::GROUP_GETNAMEFROMGLYPHSTRING("$0041A"), "A");
  EXPECT_EQ(GROUPS::GROUP_GETNAMEFROMGLYPHSTRING("A.sc"), "A.sc");
  EXPECT_EQ(GROUPS::GROUP_GETUNICODEFROMGLYPHSTRING("$00E9eacute"), 0xE9u);
  EXPECT_EQ(GROUPS::GROUP_GETUNICODEFROMGLYPHSTRING("$00G9x"), 0u);
  EXPECT_EQ(GROUPS::GROUP_GETUNICODEFROMGLYPHSTRING("$0041"), 0u);
}

TEST_F(Groups, AddFindAndDeleteGroups) {
  // GROUP_ADD gives 1 for a new group, 2 for a name already taken and 0 for a refusal. Names may
  // have 31 characters, not 32.
  EXPECT_EQ(GROUPS::GROUP_ADD("caps"), 1);
  EXPECT_EQ(GROUPS::GROUP_ADD("Caps"), 1);  // names are case-sensitive
  EXPECT_EQ(GROUPS::GROUP_ADD("caps"), 2);
  // The search ignores blanks around the name and gives the group's 1-based number, or 0.
  EXPECT_EQ(GROUPS::GROUP_FIND("  caps "), 1);
  EXPECT_EQ(GROUPS::GROUP_FIND(""), 0);
  EXPECT_EQ(GROUPS::GROUP_ADD(std::string(31, 'a')), 1);
  EXPECT_EQ(GROUPS::GROUP_ADD(std::string(32, 'a')), 0);
  EXPECT_EQ(GROUPS::GROUP_ADDGLYPH("B", 2), 0);
  // Deleting group 1 moves the later ones down: "Caps" goes from 2 to 1 and takes its glyph B
  // along, and the slot that falls free at the end loses its name. Group numbers held from before
  // a deletion are therefore out of date.
  EXPECT_EQ(GROUPS::GROUP_DELETE("caps"), 1);
  EXPECT_EQ(GROUPS::NUMGROUPS, 2);
  EXPECT_EQ(GROUPS::GROUPLIST[1].NAME(), "Caps");
  EXPECT_EQ(defs(1), (std::vector<std::string>{"$0042B"}));
  EXPECT_EQ(GROUPS::GROUPLIST[3].NAME(), "");

  zelktest::ScriptedMessageBox box;
  // A missing name gives 0 and one message box with a caption and no text.
  EXPECT_EQ(GROUPS::GROUP_DELETE("missing"), 0);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "not found");
  EXPECT_EQ(box.calls()[0].text, "");
  EXPECT_EQ(box.calls()[0].flags, 0u);
}

TEST_F(Groups, AFullStoreRefusesAGroup) {
  for (int i = 1; i <= 500; ++i) ASSERT_EQ(GROUPS::GROUP_ADD("g" + std::to_string(i)), 1);
  // The glyph marks the last group, so the check after the refused addition would show if slot 500
  // had been overwritten.
  GROUPS::GROUP_ADDGLYPH("A", 500);
  EXPECT_EQ(GROUPS::GROUP_ADD("another"), 0);
  EXPECT_EQ(GROUPS::NUMGROUPS, 500);
  EXPECT_EQ(defs(500), (std::vector<std::string>{"$0041A"}));
  EXPECT_EQ(GROUPS::GROUP_ADDGLYPH("A", 501), 1);
}

// Result 0 means the text was taken, 1 that an item is no valid name, 8 that a range is wrong. An
// error does not undo the rest: "a  b" adds both letters and still gives 1 for the empty item
// between the two blanks. A repeated glyph is stored once and is no error. The last range gives 1
// because its generated names are 32 characters long.
TEST_F(Groups, ItemsAndTheirResults) {
  struct Case {
    std::string text;
    int32_t result;
    std::vector<std::string> added;
  } cases[] = {
      {"A-C", 0, {"$0041A", "$0042B", "$0043C"}},
      {"a.sc-c.sc", 0, {"a.sc", "b.sc", "c.sc"}},
      {"uni0041.001-uni0041.003", 0, {"uni0041.001", "uni0041.002", "uni0041.003"}},
      {"f.001-f.012", 0, {"f.001", "f.002", "f.003", "f.004", "f.005", "f.006", "f.007", "f.008", "f.009", "f.010", "f.011", "f.012"}},
      {"a.00001-a.00003", 0, {"a.0001", "a.0002", "a.0003"}},  // at most three zeros added
      {"A A", 0, {"$0041A"}},
      {"a A", 0, {"$0061a", "$0041A"}},
      {"\\A", 0, {"$0041A"}},
      {"\\", 1, {}},
      {"a  b", 1, {"$0061a", "$0062b"}},
      {"a-Z", 8, {}},
      {"x-x", 8, {}},
      {"a.1-a.12", 8, {}},
      {"f-ligature", 8, {}},
      {"-x", 1, {}},
      {"ab", 0, {"ab"}},
      {"1abc", 1, {}},
      {"[A B]'", 0, {"$0041A", "$0042B"}},
      {"[ ]", 0, {}},
      {"\"A\" B", 0, {"$0041A", "$0042B"}},
      // generated names follow the typed-name rule, so every group written reads back
      {"1ab.001-1ab.002", 1, {}},
      {"a.b$-c.b$", 1, {}},
      {"abcdefghijklmnopqrstuvwxyz01.001-abcdefghijklmnopqrstuvwxyz01.002", 1, {}},
  };
  for (const Case& c : cases) {
    GROUPS::CLEARGROUPS();
    ASSERT_EQ(GROUPS::GROUP_ADD("t"), 1);
    EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(1, c.text), c.result) << c.text;
    EXPECT_EQ(defs(1), c.added) << c.text;
  }
}

TEST_F(Groups, RangeParsing) {
  GROUPS::TGROUPITEMLIST r;
  // 1 is a range, 0 is no range, and 2 is a numbered range that runs backwards. For letters, first
  // and last are character codes and digits is 0; for numbers, digits is the width, so f.001 gives
  // 3.
  EXPECT_EQ(GROUPS::GROUP_GETITEMLIST("A-Z", r), 1);
  EXPECT_EQ(r.first, 'A');
  EXPECT_EQ(r.last, 'Z');
  EXPECT_EQ(r.digits, 0);
  EXPECT_EQ(GROUPS::GROUP_GETITEMLIST("f.001-f.012", r), 1);
  EXPECT_EQ(r.prefix, "f");
  EXPECT_EQ(r.digits, 3);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.last, 12);
  EXPECT_EQ(GROUPS::GROUP_GETITEMLIST("f.012-f.001", r), 2);
  EXPECT_EQ(GROUPS::GROUP_GETITEMLIST("ab", r), 0);
  EXPECT_EQ(GROUPS::GROUP_GETITEMLIST("ab-", r), 0);
  // The position counts from 1 and a leading dot is passed over, so ".a.b" gives 3; 0 means there
  // is no such dot.
  EXPECT_EQ(GROUPS::FIRSTDOT(".a.b"), 3);
  EXPECT_EQ(GROUPS::FIRSTDOT("ab"), 0);
}

TEST_F(Groups, ReferencesCopyTheOtherGroupAsItIsNow) {
  GROUPS::GROUP_ADD("lc");
  GROUPS::GROUP_ADD("all");
  GROUPS::GROUP_ADD("empty");
  // Leaves the group with no definition list at all, which the last check below needs.
  GROUPS::GROUPLIST[3].defs.reset();
  GROUPS::GROUP_ADDINPUTSTRING(1, "a b c.sc");
  // The members of "lc" are copied at this moment, so the "d" added to it later does not reach
  // group 2.
  EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(2, "@lc Z"), 0);
  EXPECT_EQ(defs(2), (std::vector<std::string>{"$0061a", "$0062b", "c.sc", "$005AZ"}));
  GROUPS::GROUP_ADDINPUTSTRING(1, "d");
  EXPECT_EQ(defs(2).size(), 4u);  // resolved once
  // Result 4 covers a group that names itself, a group that does not exist and a group without a
  // definition list.
  EXPECT_EQ(GROUPS::GROUP_ADDGLYPHEX("@all", 2), 4);
  EXPECT_EQ(GROUPS::GROUP_ADDGLYPHEX("@nothing", 2), 4);
  EXPECT_EQ(GROUPS::GROUP_ADDGLYPHEX("@empty", 2), 4);
}

TEST_F(Groups, WalkingAndRemovingDefinitions) {
  GROUPS::GROUP_ADD("t");
  GROUPS::GROUP_ADDINPUTSTRING(1, "A B");
  // 0 stands before the first definition. Each call moves on by one, and past the end the walk
  // keeps giving an empty string instead of starting over.
  GROUPS::GROUPLIST[1].cursor = 0;
  EXPECT_EQ(GROUPS::GROUP_NEXTGLYPHSTRING(1), "$0041A");
  EXPECT_EQ(GROUPS::GROUP_NEXTGLYPHSTRING(1), "$0042B");
  EXPECT_EQ(GROUPS::GROUP_NEXTGLYPHSTRING(1), "");
  EXPECT_EQ(GROUPS::GROUP_NEXTGLYPHSTRING(1), "");
  EXPECT_EQ(GROUPS::GROUP_GETNUMGLYPHS(1), 2);
  EXPECT_EQ(GROUPS::GROUP_GETNUMGLYPHS(2), 0);
  EXPECT_EQ(GROUPS::GROUP_DELGLYPH(GROUPS::GROUP_GETGLYPHSTRING("A"), 1), 0);
  // A glyph that is not in the list is no error; 1 is kept for a group that has no list.
  EXPECT_EQ(GROUPS::GROUP_DELGLYPH("missing", 1), 0);
  EXPECT_EQ(GROUPS::GROUP_DELGLYPH("A", 2), 1);  // no definition list
  EXPECT_EQ(defs(1), (std::vector<std::string>{"$0042B"}));
}

TEST_F(Groups, ValidListIsSortedAndFreedWithDerivedData) {
  GROUPS::GROUP_ADD("t");
  // Four additions leave three members, in the order 0x5, 0x12, 0x120. Members are read from index
  // 0, and an index past the end gives glyph 0.
  build(1, {0x120, 0x12, 0x120, 0x5});
  EXPECT_EQ(GROUPS::GROUPLIST[1].validcount, 3);
  EXPECT_EQ(GROUPS::GROUP_GETVALIDGLYPH(1, 0), 0x5);
  EXPECT_EQ(GROUPS::GROUP_GETVALIDGLYPH(1, 2), 0x120);
  EXPECT_EQ(GROUPS::GROUP_GETVALIDGLYPH(1, 3), 0);
  GROUPS::GROUPLIST[1].firstglyph = 0x12;
  // Clears what was derived from the font (members, first glyph, built mark) and keeps the
  // definitions, so the group can be built again.
  GROUPS::GROUP_CLEARGLYPHS();
  EXPECT_EQ(GROUPS::GROUPLIST[1].built, 0);
  EXPECT_EQ(GROUPS::GROUPLIST[1].firstglyph, 0);
  EXPECT_EQ(GROUPS::GROUPLIST[1].valid->count(), 0);
  EXPECT_TRUE(GROUPS::GROUPLIST[1].defs.has_value());
}

TEST_F(Groups, ExternalGroupsAreRemovedAgain) {
  GROUPS::GROUP_ADD("own");
  // The groups numbered above this count are the external ones: here group 1 stays and groups 2
  // and 3 are removed.
  GROUPS::NUMINTERNALGROUPS = 1;
  GROUPS::GROUP_ADD("ext1");
  GROUPS::GROUP_ADD("ext2");
  GROUPS::GROUP_CLEAREXTERNALGROUPS();
  EXPECT_EQ(GROUPS::NUMGROUPS, 1);
  EXPECT_EQ(GROUPS::GROUP_FIND("ext1"), 0);
  // A result of 1 and not 2 shows that the old name is really gone.
  EXPECT_EQ(GROUPS::GROUP_ADD("ext1"), 1);
  GROUPS::NUMINTERNALGROUPS = 0;
}

// ---- linked metrics and kerning classes -------------------------------------------------------------

TEST_F(Groups, LinkedListsComeFromTheFirstGroupHoldingTheGlyphWithOthers) {
  // Glyph 20 is in all four groups. For the right side "solo" is passed over, as it holds no other
  // glyph, and "right1" wins over "right2" because it comes first. The lists leave out glyph 20
  // itself, so the left one is 10 and 30, the right one 40, and the result is their sum, 3.
  GROUPS::GROUP_ADD("solo");
  GROUPS::GROUP_ADD("left");
  GROUPS::GROUP_ADD("right1");
  GROUPS::GROUP_ADD("right2");
  GROUPS::GROUPLIST[1].flags = GROUPS::LINK_RSB;
  GROUPS::GROUPLIST[2].flags = GROUPS::LINK_LSB;
  GROUPS::GROUPLIST[3].flags = GROUPS::LINK_RSB;
  GROUPS::GROUPLIST[4].flags = GROUPS::LINK_RSB;
  build(1, {20});
  build(2, {10, 20, 30});
  build(3, {20, 40});
  build(4, {20, 50});
  GROUPS::MG_UPDATEMETRICS(20, 40, -5);
  EXPECT_EQ(GROUPS::GET_MG_LSB(), 40);
  EXPECT_EQ(GROUPS::GET_MG_RSB(), -5);
  EXPECT_EQ(GROUPS::MG_POPULATE(true), 3);
  ASSERT_EQ(GROUPS::MG_NUMLEFT, 2);
  EXPECT_EQ(GROUPS::MG_LEFT[1], 10);
  EXPECT_EQ(GROUPS::MG_LEFT[2], 30);
  ASSERT_EQ(GROUPS::MG_NUMRIGHT, 1);
  EXPECT_EQ(GROUPS::MG_RIGHT[1], 40);

  // With false the lists are emptied and not filled again.
  EXPECT_EQ(GROUPS::MG_POPULATE(false), 0);
  EXPECT_EQ(GROUPS::MG_NUMLEFT, 0);
  GROUPS::GROUPLIST[2].built = 0;  // unbuilt groups are not used
  // Glyph 10 is in group 2 alone, which now counts as unbuilt, so nothing is linked.
  GROUPS::MG_UPDATEMETRICS(10, 0, 0);
  EXPECT_EQ(GROUPS::MG_POPULATE(true), 0);
}

TEST_F(Groups, KerningClassesAndTheClassMap) {
  GROUPS::GROUP_ADD("single");
  GROUPS::GROUP_ADD("cls");
  GROUPS::GROUP_ADD("big");
  GROUPS::GROUP_ADD("plain");
  for (int g : {1, 2, 3}) GROUPS::GROUPLIST[g].flags = GROUPS::KERN_CLASS;
  build(1, {5});
  build(2, {70, 12, 95});
  build(3, {300, 700});
  build(4, {1, 2});
  // GETKERNINGCLASS answers for the first member of a class, the lowest glyph number: 12 in group
  // 2. For 70, a later member, it gives 0, while CHECKKERNINGCLASS finds the group from either.
  EXPECT_EQ(GROUPS::GETKERNINGCLASS(12), 2);
  EXPECT_EQ(GROUPS::GETKERNINGCLASS(70), 0);
  EXPECT_EQ(GROUPS::CHECKKERNINGCLASS(70), 2);
  EXPECT_EQ(GROUPS::CHECKKERNINGCLASS(12), 2);
  EXPECT_EQ(GROUPS::GETKERNINGCLASS(5), 0);   // one member is no class
  EXPECT_EQ(GROUPS::CHECKKERNINGCLASS(5), 0);
  EXPECT_EQ(GROUPS::GETKERNINGCLASS(1), 0);   // not flagged
  // Cleared beforehand, so that an entry still 0 afterwards is known to be unmapped.
  GROUPS::KERNCLASS_TT.fill(0);
  EXPECT_EQ(GROUPS::CREATEKERNCLASSTT(), 3);
  // Each later member maps to the first glyph of its class: 70 and 95 to 12, 700 to 300. The first
  // glyph keeps 0, and so does a glyph of a group that is not a kerning class.
  EXPECT_EQ(GROUPS::KERNCLASS_TT[70], 12);
  EXPECT_EQ(GROUPS::KERNCLASS_TT[95], 12);
  EXPECT_EQ(GROUPS::KERNCLASS_TT[12], 0);
  EXPECT_EQ(GROUPS::KERNCLASS_TT[700], 300);
  EXPECT_EQ(GROUPS::KERNCLASS_TT[2], 0);
}

}  // namespace
