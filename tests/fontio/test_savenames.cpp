// The names of a saved font: each name once, a name taken again made unique.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fontio/tthmod_savenames.h"

namespace {

using TTHMOD::TNameSet;

TEST(GlyphNameSet, ClaimGivesEveryGlyphAnUnusedName) {
  struct Case {
    const char* name;
    size_t room;  // 0: the set made without room, so it grows as names come
  } cases[] = {{"sized", 20000}, {"growing", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TNameSet set = c.room ? TNameSet(c.room) : TNameSet();
    std::set<std::string> given;
    for (uint32_t g = 1; g <= 20000; ++g) {
      // every third glyph asks for a name another glyph has already
      const std::string asked = g % 3 == 0 ? "n" + std::to_string(g - 1) : "n" + std::to_string(g);
      const std::string name = set.claim(asked, g);
      EXPECT_TRUE(given.insert(name).second) << name;
      EXPECT_TRUE(set.taken(name));
      if (g % 3 != 0) EXPECT_EQ(name, asked);
    }
    EXPECT_EQ(set.claim("n2", 7), "n2.7");
    EXPECT_EQ(set.claim("n2", 7), "n2.7_1");
    EXPECT_EQ(set.claim("n2", 7), "n2.7_2");
    EXPECT_FALSE(set.taken("n20001"));
  }
}

TEST(GlyphNameSet, LongNamesAndFirstFreeCandidates) {
  TNameSet set(4);
  const std::string longName(80, 'a');
  EXPECT_EQ(set.claim(longName, 5), std::string(63, 'a'));
  EXPECT_EQ(set.claim(longName, 5), std::string(50, 'a') + ".5");
  set.reserve("A");
  EXPECT_TRUE(set.taken("A"));
  EXPECT_FALSE(set.taken(""));
  EXPECT_EQ(set.claimFirstFree({"A", "", "uni0041"}, 9), "uni0041");
  EXPECT_EQ(set.claimFirstFree({"", "A", "uni0041"}, 9), "A.9");
  EXPECT_EQ(set.claimFirstFree({"", ""}, 9), "glyph9");
  EXPECT_EQ(set.claimFirstFree({longName, "B"}, 3), "B");
}

// The glyph number follows one dot: the dots that end a name (or its first 50 characters, when a
// long one is cut) give way to it.
TEST(GlyphNameSet, SuffixNeverMakesADoubleDot) {
  TNameSet set(8);
  const std::string cutAtDot = std::string(49, 'k') + "." + std::string(20, 'z');
  const struct {
    std::string name;
    uint32_t glyph;
    std::string first, again;
  } cases[] = {
      {"c.", 8, "c.", "c.8"},
      {"d...", 9, "d...", "d.9"},
      {"...", 4, "...", ".4"},
      {cutAtDot, 5, cutAtDot.substr(0, 63), std::string(49, 'k') + ".5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set.claim(c.name, c.glyph), c.first) << c.name;
    EXPECT_EQ(set.claim(c.name, c.glyph), c.again) << c.name;
  }
}

}  // namespace
