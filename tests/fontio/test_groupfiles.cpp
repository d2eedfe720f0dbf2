// Glyph groups in their outside forms: the binary groups table and the group text.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/groups_files.h"
#include "model/bytes.h"
#include "model/groups.h"
#include "model/zelk3h_records.h"
#include "support/scripted.h"

namespace {

using GROUPS::GROUPLIST;

class GroupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    saved_ = ZELK3H::THISPATH;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";  // the standard glyph-name list
    GROUPS::CLEARGROUPS();
    GROUPS::NUMINTERNALGROUPS = 0;
  }
  void TearDown() override {
    GROUPS::CLEARGROUPS();
    ZELK3H::THISPATH = saved_;
  }
  static std::vector<std::string> defs(int32_t g) {
    return GROUPLIST[g].defs ? *GROUPLIST[g].defs : std::vector<std::string>{};
  }
  static int32_t make(const std::string& name, uint32_t flags, const std::string& members) {
    EXPECT_EQ(GROUPS::GROUP_ADD(name), 1);
    const int32_t g = GROUPS::NUMGROUPS;
    GROUPLIST[g].flags = flags;
    if (!members.empty()) {
      EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(g, members), 0);
    }
    return g;
  }
  static std::string readText(const std::string& text, bool overwrite = true) {
    std::istringstream in(text);
    return GROUPS::READGROUPSTEXT(in, overwrite);
  }
  std::string saved_;
};

struct GroupSnapshot {
  std::string name;
  uint32_t flags, reserved;
  std::vector<std::string> defs;
  bool operator==(const GroupSnapshot&) const = default;
};
std::vector<GroupSnapshot> snapshot() {
  std::vector<GroupSnapshot> out;
  for (int32_t i = 1; i <= GROUPS::NUMGROUPS; ++i)
    out.push_back({GROUPLIST[i].NAME(), GROUPLIST[i].flags, GROUPLIST[i].reserved,
                   GROUPLIST[i].defs ? *GROUPLIST[i].defs : std::vector<std::string>{}});
  return out;
}

TEST_F(GroupFiles, BinaryTableLayoutAndRoundTrip) {
  make("caps", GROUPS::KERN_CLASS, "A-C");
  make("smallcaps", GROUPS::LINK_LSB, "a.sc-c.sc");
  make("empty", 0, "");
  const int32_t g4 = make("nums", GROUPS::KERN_1ST | GROUPS::KERN_2ND, "f.001-f.003");
  GROUPLIST[g4].reserved = 0xDEADBEEF;  // travels unchanged
  const auto before = snapshot();

  zelk::ByteWriter w;
  const uint32_t n = GROUPS::WRITEGROUPSDATA(w);
  ASSERT_EQ(n, w.size());
  const auto& b = w.buffer();
  EXPECT_EQ(zelk::getLE32(b.data()), 67u);
  EXPECT_EQ(zelk::getLE32(b.data() + 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8)), "caps");
  EXPECT_EQ(zelk::getLE32(b.data() + 8 + 32), uint32_t(GROUPS::KERN_CLASS));
  EXPECT_EQ(zelk::getLE32(b.data() + 8 + 48), 3u);  // definition count
  EXPECT_EQ(b[8 + 67], 6);                          // "$0041A"
  EXPECT_EQ(std::string(b.begin() + 8 + 68, b.begin() + 8 + 74), "$0041A");

  GROUPS::CLEARGROUPS();
  zelk::ByteReader r(b);
  ASSERT_TRUE(GROUPS::READGROUPSDATA(r));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(GROUPLIST[1].built, 0);
  EXPECT_EQ(GROUPLIST[1].validcount, 0);
  EXPECT_TRUE(GROUPLIST[1].valid && GROUPLIST[1].valid->count() == 0);
  EXPECT_TRUE(GROUPLIST[1].glyphs.empty());
}

TEST_F(GroupFiles, DamagedBinaryTablesAreRefused) {
  make("one", 0, "A B");
  make("two", 0, "C");
  zelk::ByteWriter w;
  GROUPS::WRITEGROUPSDATA(w);
  const std::vector<uint8_t> good = w.buffer();
  const size_t second = 8 + 67 + 2 + 6 + 6;  // the second group's record
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t kept;  // groups read completely before the damage
  };
  const std::vector<Case> cases = {
      {"record size 66", [](auto& b) { zelk::putLE32(b.data(), 66); }, 0},
      {"501 groups", [](auto& b) { zelk::putLE32(b.data() + 4, 501); }, 0},
      {"negative count", [](auto& b) { zelk::putLE32(b.data() + 4, uint32_t(-1)); }, 0},
      {"name without terminator", [=](auto& b) { std::fill_n(b.begin() + second, 32, 'x'); }, 1},
      {"empty name", [=](auto& b) { std::fill_n(b.begin() + second, 32, 0); }, 1},
      {"negative definition count", [=](auto& b) { zelk::putLE32(b.data() + second + 48, uint32_t(-5)); }, 1},
      {"huge definition count", [=](auto& b) { zelk::putLE32(b.data() + second + 48, 1u << 30); }, 1},
      {"string past the end", [](auto& b) { b.back() = 0; b[b.size() - 7] = 200; }, 1},
      {"cut short", [](auto& b) { b.resize(b.size() - 3); }, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    GROUPS::CLEARGROUPS();
    make("old", 0, "Z");
    zelk::ByteReader r(bad);
    std::vector<GROUPS::TGROUP> staged;
    EXPECT_FALSE(GROUPS::PARSEGROUPSDATA(r, staged)) << c.what;
    EXPECT_EQ(GROUPS::NUMGROUPS, 1) << c.what << ": parsing alone changes nothing";
    zelk::ByteReader r2(bad);
    EXPECT_FALSE(GROUPS::READGROUPSDATA(r2)) << c.what;
    EXPECT_EQ(GROUPS::NUMGROUPS, c.kept) << c.what;
  }
}

TEST_F(GroupFiles, LongDefinitionsReadBack) {
  const int32_t g = make("long", 0, "");
  const std::string name40(40, 'a');
  GROUPLIST[g].defs->push_back(name40);  // longer than the 31 bytes of a typed name
  zelk::ByteWriter w;
  GROUPS::WRITEGROUPSDATA(w);
  GROUPS::CLEARGROUPS();
  zelk::ByteReader r(w.buffer());
  ASSERT_TRUE(GROUPS::READGROUPSDATA(r));
  EXPECT_EQ(defs(1), std::vector<std::string>{name40});
}

TEST_F(GroupFiles, TextWriterFormat) {
  const int32_t k = make("kc", GROUPS::KERN_CLASS, "A B.sc C");
  const int32_t e = make("none", GROUPS::LINK_LSB | GROUPS::LINK_RSB, "");
  std::ostringstream t;
  EXPECT_EQ(GROUPS::WRITEGROUPSTEXT(t, k), 0);
  EXPECT_EQ(GROUPS::WRITEGROUPSTEXT(t, e), 0);
  EXPECT_EQ(t.str(),
            "@kc = [\n# KERN_CLASS\nA\nB.sc\nC\n];\n\n"
            "@none = [\n# LINK_LSB\n# LINK_RSB\n];\n\n");
}

TEST_F(GroupFiles, TextRoundTrip) {
  make("caps", GROUPS::KERN_CLASS, "A-C");
  make("alts", GROUPS::LINK_RSB, "a.alt f.001-f.003 uni0041");
  make("empty", GROUPS::KERN_2ND, "");
  const auto before = snapshot();
  zelktest::TempDir dir;
  ASSERT_TRUE(GROUPS::WRITEGROUPSFILE(dir / "g.feax", {1, 2, 3}));
  GROUPS::CLEARGROUPS();
  std::string messages;
  ASSERT_TRUE(GROUPS::READGROUPSFILE(dir / "g.feax", true, messages));
  EXPECT_EQ(messages, "");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(GroupFiles, TextReaderTokensAndFlags) {
  // Header without blanks, flags in any case, a flag line with a second word, and a last token
  // that runs to the final byte.
  EXPECT_EQ(readText("@one=[\n# link_lsb\n# KERN_CLASS extra\nA B ];\n@two = [ C # kern_1st\n D]"), "");
  ASSERT_EQ(GROUPS::NUMGROUPS, 2);
  EXPECT_EQ(GROUPLIST[1].NAME(), "one");
  EXPECT_EQ(GROUPLIST[1].flags, uint32_t(GROUPS::LINK_LSB));
  EXPECT_EQ(defs(1), (std::vector<std::string>{"$0041A", "$0042B"}));
  EXPECT_EQ(GROUPLIST[2].flags, uint32_t(GROUPS::KERN_1ST));
  EXPECT_EQ(defs(2), (std::vector<std::string>{"$0043C", "$0044D"}));

  // Text outside blocks (feature statements) is ignored.
  GROUPS::CLEARGROUPS();
  EXPECT_EQ(readText("feature kern { pos A B -50; } kern;\n@cls = [x y];\nlookup foo;"), "");
  ASSERT_EQ(GROUPS::NUMGROUPS, 1);
  EXPECT_EQ(defs(1), (std::vector<std::string>{"$0078x", "$0079y"}));
}

TEST_F(GroupFiles, TextReaderMessages) {
  const int32_t g = make("old", GROUPS::KERN_1ST, "A B");
  // Overwrite keeps the old flags, adds the block's and replaces the members.
  std::string m = readText("@old = [\n# LINK_RSB\nC\n];\n");
  EXPECT_EQ(m, "Group @old overwritten.\r");
  EXPECT_EQ(GROUPLIST[g].flags, uint32_t(GROUPS::LINK_RSB));  // linking clears the kerning flags
  EXPECT_EQ(defs(g), std::vector<std::string>{"$0043C"});

  // Invalid names: the block is skipped, the next one read.
  const std::string name31(31, 'n');
  m = readText("@9lives = [ A ];\n@" + name31 + " = [ B ];\n@good = [ C bad$ D ];\n");
  EXPECT_EQ(m, "Invalid group name: 9lives\rInvalid group name: " + name31 +
                   "\rGroup @good contained invalid glyph name(s).\r");
  ASSERT_EQ(GROUPS::NUMGROUPS, 2);
  EXPECT_EQ(defs(2), (std::vector<std::string>{"$0043C", "$0044D"}));

  // A name of megabytes is quoted by its start.
  const std::string huge(5'000'000, 'h');
  m = readText("@" + huge + " = [ A ];\n");
  EXPECT_EQ(m, "Invalid group name: " + huge.substr(0, 80) + "\u2026\r");

  // Without overwrite the font's own group wins; a group of another feature file too.
  GROUPS::NUMINTERNALGROUPS = 1;
  m = readText("@old = [ Z ];\n@good = [ Z ];\n", false);
  EXPECT_EQ(m, "Group @old overridden by a loaded group.\rGroup @good already defined in another feature.\r");
  EXPECT_EQ(defs(g), std::vector<std::string>{"$0043C"});
}

TEST_F(GroupFiles, RangeMembersFollowTheNameRule) {
  // A numbered range whose names would start with a digit adds nothing and marks the group, so
  // that no group ever holds a name its own text could not bring back.
  const std::string m = readText("@r = [ 9x.01-9x.03 A-C ];\n");
  EXPECT_EQ(m, "Group @r contained invalid glyph name(s).\r");
  EXPECT_EQ(defs(1), (std::vector<std::string>{"$0041A", "$0042B", "$0043C"}));

  // Every group read from text writes and reads back the same.
  const auto before = snapshot();
  std::ostringstream t;
  GROUPS::WRITEGROUPSTEXT(t, 1);
  GROUPS::CLEARGROUPS();
  EXPECT_EQ(readText(t.str()), "");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(GroupFiles, RangeOfMoreNamesThanAGroupHoldsIsRefused) {
  // 26 bytes that name 65,536 members, one more than any font has glyphs: refused at once.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readText("@g = [ a.00000-a.65535 ];\n"), "Group @g contained invalid glyph name(s).\r");
  EXPECT_TRUE(defs(1).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(GroupFiles, LargeGroupsCheckDuplicatesQuicklyAndStopAtTheMemberLimit) {
  // Adding a range twice finds every member present.
  EXPECT_EQ(readText("@h = [ a.00001-a.05000 a.00001-a.05000 ];\n"), "");
  EXPECT_EQ(defs(1).size(), 5000u);
  EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(1, "[ a.04999 a.0001 ]"), GROUPS::GR_OK);
  EXPECT_EQ(defs(1).size(), 5000u);
  // A full group takes no new member, with the range result; a present one is still fine.
  auto& full = *GROUPLIST[1].defs;
  for (size_t k = full.size(); k < size_t(GROUPS::MAXGROUPMEMBERS); ++k) full.push_back("x" + std::to_string(k));
  EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(1, "b.01-b.02"), GROUPS::GR_BADRANGE);
  // Large ranges into the full group stop at once instead of generating every name.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(1, "c.00001-c.60000 d.00001-d.60000 e.00001-e.60000"), GROUPS::GR_BADRANGE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(GROUPS::GROUP_ADDINPUTSTRING(1, "a.0001"), GROUPS::GR_OK);
  EXPECT_EQ(defs(1).size(), size_t(GROUPS::MAXGROUPMEMBERS));
}

TEST_F(GroupFiles, Tokeniser) {
  std::istringstream in("  ab#c\t[x]=;  tail");
  std::vector<std::string> toks;
  for (std::string t = GROUPS::READNEXTSTRING(in); !t.empty(); t = GROUPS::READNEXTSTRING(in)) toks.push_back(t);
  EXPECT_EQ(toks, (std::vector<std::string>{"ab", "#", "c", "[", "x", "]", "=", ";", "tail"}));
  std::istringstream line("#  a comment  \r\nnext");
  EXPECT_EQ(GROUPS::READNEXTSTRING(line), "#");
  EXPECT_EQ(GROUPS::READTOENDLINE(line), "a comment");
  EXPECT_EQ(GROUPS::READNEXTSTRING(line), "next");
}

}  // namespace
