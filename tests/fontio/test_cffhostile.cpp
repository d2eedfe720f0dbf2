// Malformed CFF data: truncated and damaged tables, missing charstrings, runaway subroutines.
// Every case ends with a refusal or a glyph store that was filled from checked data, never with
// a read outside the table (the sanitizers watch these tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cff_testutil.h"
#include "fontio/cff.h"
#include "fontio/tthmod_cffread.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/windows2.h"

namespace {

class CffHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    UNISTORE::USSETBOUNDARY(1u << 20);  // a small store keeps the many reads cheap
    const auto file = cfftest::fileBytes(zelktest::fontPath("cubic-tricky.otf"));
    auto dir = cfftest::tableDirectory(file);
    table_.assign(file.begin() + dir["CFF "].offset, file.begin() + dir["CFF "].offset + dir["CFF "].length);
    glyphs_ = cfftest::numGlyphs(file);
    TTHMOD::NUMGLYPHS = glyphs_;
  }
  void TearDown() override { UNISTORE::USSETBOUNDARY(0); }

  std::vector<uint8_t> table_;
  uint16_t glyphs_ = 0;
};

TEST_F(CffHostile, EveryTruncationIsRefused) {
  ASSERT_TRUE(TTHMOD::READCFF(table_));
  for (size_t n = 0; n < table_.size(); ++n) {
    const std::vector<uint8_t> cut(table_.begin(), table_.begin() + static_cast<long>(n));
    EXPECT_FALSE(TTHMOD::READCFF(cut)) << n;
  }
}

TEST_F(CffHostile, DamagedBytesNeverReadOutsideTheTable) {
  for (size_t k = 0; k < table_.size(); ++k) {
    for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(table_[k] ^ 0x55)}) {
      std::vector<uint8_t> bad = table_;
      bad[k] = v;
      TTHMOD::READCFF(bad);  // any result; the sanitizers check the reads
    }
  }
}

TEST_F(CffHostile, FewerCharstringsThanGlyphsIsRefused) {
  TTHMOD::NUMGLYPHS = static_cast<uint16_t>(glyphs_ + 1);
  EXPECT_FALSE(TTHMOD::READCFF(table_));
}

// A CFF table of one font named "A" whose Top DICT is dict; the String and Global Subr INDEXes are
// empty.
std::vector<uint8_t> tableWithTopDict(const std::vector<uint8_t>& dict) {
  std::vector<uint8_t> t = {1, 0, 4, 1, 0, 1, 1, 1, 2, 'A', 0, 1, 1, 1, static_cast<uint8_t>(dict.size() + 1)};
  t.insert(t.end(), dict.begin(), dict.end());
  t.insert(t.end(), {0, 0, 0, 0});
  return t;
}

TEST_F(CffHostile, OffsetsOutsideTheTableAreRefused) {
  TTHMOD::NUMGLYPHS = 1;
  const std::vector<std::vector<uint8_t>> dicts = {
      {29, 0, 0x0F, 0x42, 0x40, 17},  // CharStrings at 1,000,000
      {149, 134, 18},                 // Private of 10 bytes at -5
      {149, 29, 0, 0, 0x10, 0, 18},   // Private of 10 bytes at 4096
      {32, 17},                       // CharStrings at -107
      {28, 0, 40, 15, 139 + 23, 17},  // charset at 40, beyond the end
  };
  for (const auto& d : dicts) EXPECT_FALSE(TTHMOD::READCFF(tableWithTopDict(d))) << ::testing::PrintToString(d);
}

struct GlyphRun {
  bool ok = false;
  std::string damage;
  int points = 0;
};

// Runs a charstring whose Local Subr INDEX holds the given subroutines (number -107 + k is k).
GlyphRun runGlyph(const std::vector<uint8_t>& cs, const std::vector<std::vector<uint8_t>>& subrs) {
  std::vector<uint8_t> data = cs;
  CFF::LSUBINDEX = CFF::TINDEX{};
  CFF::GSUBINDEX = CFF::TINDEX{};
  CFF::LSUBINDEX.count = static_cast<uint16_t>(subrs.size());
  CFF::LSUBINDEX.offsets = {0, 1};
  CFF::LSUBINDEX.base = static_cast<uint32_t>(data.size()) - 1;
  for (const auto& s : subrs) {
    data.insert(data.end(), s.begin(), s.end());
    CFF::LSUBINDEX.offsets.push_back(CFF::LSUBINDEX.offsets.back() + static_cast<uint32_t>(s.size()));
  }
  zelk::ByteReader r(data);
  int16_t width;
  bool haswidth;
  auto nodes = NODESUNIT::newNodes();
  GlyphRun run;
  run.ok = PSINT::READPSGLYPH(r, width, haswidth, *nodes, static_cast<uint32_t>(cs.size()));
  run.damage = PSINT::DAMAGE;
  run.points = nodes->NumPoints;
  return run;
}

bool runWithSubrs(const std::vector<uint8_t>& cs, const std::vector<std::vector<uint8_t>>& subrs) {
  return runGlyph(cs, subrs).ok;
}

TEST(CffHostileCharstrings, SubroutinesThatCallThemselvesForEverAreRefused) {
  // Subroutine 0 calls itself twice: 2^255 calls if nothing stopped it.
  const std::vector<uint8_t> subr = {32, 10, 32, 10, 11};  // -107 callsubr -107 callsubr return
  EXPECT_FALSE(runWithSubrs({32, 10, 14}, {subr}));
}

TEST(CffHostileCharstrings, SubroutineNumbersOutsideTheIndexAreRefused) {
  const std::vector<uint8_t> ok = {139, 139, 21, 11};  // 0 0 rmoveto return
  EXPECT_TRUE(runWithSubrs({32, 10, 14}, {ok}));
  EXPECT_FALSE(runWithSubrs({33, 10, 14}, {ok}));        // -106: beyond the one subroutine
  EXPECT_FALSE(runWithSubrs({31 + 1, 29, 14}, {ok}));    // a global one with no Global INDEX
  EXPECT_FALSE(runWithSubrs({28, 0x80, 0x00, 10, 14}, {ok}));  // -32768
}

// A damaged charstring stops where the damage lies: the points drawn before it stay, and the
// damage is named (with the subroutine it lies in). Small operands n are the bytes 139 + n.
TEST(CffHostileCharstrings, DamageStopsTheGlyphAndIsNamed) {
  const std::vector<uint8_t> start = {139, 139, 21, 239, 139, 5};  // 0 0 rmoveto 100 0 rlineto: 2 points
  auto after = [&](std::vector<uint8_t> rest) {
    std::vector<uint8_t> cs = start;
    cs.insert(cs.end(), rest.begin(), rest.end());
    return cs;
  };
  auto times = [](int n, uint8_t b) { return std::vector<uint8_t>(static_cast<size_t>(n), b); };
  const std::vector<uint8_t> line = {139, 239, 5};  // 0 100 rlineto
  std::vector<uint8_t> flex12 = times(12, 140), many = times(260, 139);
  flex12.insert(flex12.end(), {12, 35, 14});
  many.push_back(14);
  struct Case {
    std::vector<uint8_t> cs;
    std::vector<std::vector<uint8_t>> subrs;
    std::string damage;
    int points;
  } cases[] = {
      {after({139, 2, 139, 239, 5, 14}), {}, "reserved charstring operator 2", 2},
      {after({0, 14}), {}, "reserved charstring operator 0", 2},
      {after({12, 38, 14}), {}, "reserved charstring operator 12 38", 2},
      {after({140, 140, 12, 10, 14}), {}, "charstring operator add (12 10), which this program does not read", 2},
      {after({140, 140, 140, 140, 8, 14}), {}, "charstring operator rrcurveto (8) with 4 operands, which it cannot take", 2},
      {after({140, 5, 14}), {}, "charstring operator rlineto (5) with 1 operand, which it cannot take", 2},
      {after({140, 140, 140, 26, 14}), {}, "charstring operator vvcurveto (26) with 3 operands, which it cannot take", 2},
      {after({22, 14}), {}, "charstring operator hmoveto (22) with 0 operands, which it cannot take", 2},
      {after(flex12), {}, "charstring operator flex (12 35) with 12 operands, which it cannot take", 2},
      {after({10, 14}), {}, "charstring operator callsubr (10) with 0 operands, which it cannot take", 2},
      {after(many), {}, "more than 250 operands on the charstring's stack", 2},
      {after({33, 10, 14}), {{11}}, "call of local subroutine -106, which the font does not have", 2},
      {after({32, 29, 14}), {{11}}, "call of global subroutine -107, which the font does not have", 2},
      {after({32, 10, 14}), {{139, 239, 5, 2, 11}}, "reserved charstring operator 2 in local subroutine 0", 3},
      {after({32, 10, 2, 14}), {{139, 239, 5, 11}}, "reserved charstring operator 2", 3},
      {after({32, 10, 2, 14}), {{139, 239, 5}}, "reserved charstring operator 2", 3},  // ended without return
      {after({28, 1}), {}, "charstring cut off inside an operand", 2},
      {{139, 159, 18, 139, 139, 21, 239, 139, 5, 19}, {}, "hint mask cut off by the end of the charstring", 2},
      // a subroutine call damaged into an operand (byte 0x0A read as 0x4A, -65): what the
      // subroutine would have drawn is lost, and said so
      {after({32, 0x4A, 14}), {{139, 239, 5, 11}}, "charstring operator endchar (14) with 2 operands, which it cannot take", 2},
      {after({140, 32, 0x4A}), {{139, 239, 5, 11}}, "the charstring's end, with 3 operands that no operator takes", 2},
      // operands that fit the operator only with a width, or stems, where neither can stand:
      // the Type 2 operators take a width only when they come first, and stems only before the
      // outline; a subroutine call damaged into an operand before a mask gives its mask two
      // operands, which look like a vertical stem
      {after({32, 0x4A, 19, 0x80, 14}), {{139, 239, 5, 11}}, "charstring operator hintmask (19) with 2 operands, which it cannot take once the outline has begun", 2},
      {after({139, 149, 1, 14}), {}, "charstring operator hstem (1) with 2 operands, which it cannot take once the outline has begun", 2},
      {after({139, 149, 139, 149, 23, 14}), {}, "charstring operator vstemhm (23) with 4 operands, which it cannot take once the outline has begun", 2},
      {after({139, 20, 0x80, 14}), {}, "charstring operator cntrmask (20) with 1 operand, which it cannot take after the charstring's first operator", 2},
      {after({140, 139, 139, 21, 14}), {}, "charstring operator rmoveto (21) with 3 operands, which it cannot take after the charstring's first operator", 2},
      {after({140, 139, 22, 14}), {}, "charstring operator hmoveto (22) with 2 operands, which it cannot take after the charstring's first operator", 2},
      {after({140, 14}), {}, "charstring operator endchar (14) with 1 operand, which it cannot take after the charstring's first operator", 2},
      {after({140, 139, 139, 139, 139, 14}), {}, "charstring operator endchar (14) with 5 operands, which it cannot take after the charstring's first operator", 2},
      {after({139, 139, 139, 14}), {}, "charstring operator endchar (14) with 3 operands, which it cannot take", 2},
      {after({139, 12, 0, 14}), {}, "charstring operator dotsection (12 0) with 1 operand, which it cannot take", 2},
      {{139, 149, 1, 139, 149, 139, 3, 139, 139, 21, 14}, {}, "charstring operator vstem (3) with 3 operands, which it cannot take after the charstring's first operator", 0},
      {{139, 149, 18, 140, 139, 149, 19, 0x80, 14}, {}, "charstring operator hintmask (19) with 3 operands, which it cannot take after the charstring's first operator", 0},
      {{140, 1, 14}, {}, "charstring operator hstem (1) with 1 operand, which it cannot take", 0},
      // in a subroutine, with its caller's operands
      {after({140, 32, 10, 14}), {{139, 22, 11}}, "charstring operator hmoveto (22) with 2 operands, which it cannot take after the charstring's first operator in local subroutine 0", 2},
      {after({12, 0, 14}), {}, "", 3},  // dotsection does nothing; endchar closes the contour
      {after(line), {}, "", 3},
  };
  for (const Case& c : cases) {
    const GlyphRun run = runGlyph(c.cs, c.subrs);
    EXPECT_EQ(run.ok, c.damage.empty()) << c.damage;
    EXPECT_EQ(run.damage, c.damage);
    EXPECT_EQ(run.points, c.points) << c.damage;
  }
}

// The first operator that clears the stack may take a width before its own operands; stems stand
// before the outline, a mask's implied vertical stems with them, and masks without operands
// anywhere.
TEST(CffHostileCharstrings, WidthsAndStemsWhereTheyMayStandAreRead) {
  const std::vector<uint8_t> moveLineEnd = {139, 139, 21, 139, 239, 5, 14};  // 0 0 rmoveto 0 100 rlineto endchar
  auto then = [&](std::vector<uint8_t> cs) {
    cs.insert(cs.end(), moveLineEnd.begin(), moveLineEnd.end());
    return cs;
  };
  const std::vector<uint8_t> valid[] = {
      then({140, 139, 149, 1}),                // width, hstem
      then({140, 139, 149, 3}),                // width, vstem
      then({140, 139, 149, 18, 139, 149, 23, 19, 0xC0}),  // width, hstemhm, vstemhm, hintmask
      then({140, 139, 149, 18, 139, 149, 19, 0xC0}),  // width, hstemhm, hintmask with its vertical stem
      then({140, 139, 149, 19, 0x80}),         // width and a vertical stem on hintmask
      then({140, 139, 149, 20, 0x80, 19, 0x80}),  // width and a vertical stem on cntrmask, then hintmask
      then({139, 149, 1, 139, 149, 3}),        // stems without a width
      {140, 139, 139, 21, 139, 239, 5, 14},    // width, rmoveto
      {140, 139, 22, 139, 239, 5, 14},         // width, hmoveto
      {140, 139, 4, 139, 239, 5, 14},          // width, vmoveto
      {140, 14},                               // width, endchar
      {140, 139, 139, 139, 139, 14},           // width and the accented-character form (codes 0: ignored)
      {139, 149, 18, 19, 0x80, 139, 139, 21, 139, 239, 5, 19, 0x80, 139, 239, 5, 14},  // masks later on
      {32, 10, 139, 239, 5, 14},               // a width and a moveto in a subroutine
  };
  for (const auto& cs : valid) {
    const GlyphRun run = runGlyph(cs, {{140, 139, 139, 21, 11}});
    EXPECT_TRUE(run.ok) << ::testing::PrintToString(cs) << ": " << run.damage;
    EXPECT_EQ(run.damage, "");
  }
}

TEST(CffHostileCharstrings, HugeCoordinatesStayWithinSixteenBits) {
  // 16.16 operands of 32767.99 added up far beyond the 16-bit range.
  std::vector<uint8_t> cs;
  for (int k = 0; k < 3; ++k) {
    cs.insert(cs.end(), {255, 0x7F, 0xFF, 0xFF, 0xFF, 255, 0x7F, 0xFF, 0xFF, 0xFF, 21});
  }
  for (int k = 0; k < 40; ++k) cs.insert(cs.end(), {255, 0x7F, 0xFF, 0xFF, 0xFF, 139, 5});
  cs.push_back(14);
  EXPECT_TRUE(runWithSubrs(cs, {}));
}

}  // namespace
