// Reading CFF fonts: outlines against fontTools, Private DICT values, glyph names, refusals.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cff_testutil.h"
#include "fontio/cff.h"
#include "model/ohint.h"
#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace {

using cfftest::Contour;
using cfftest::Node;

// Reads the CFF table of a shared font into the glyph store.
bool loadCff(const std::string& name, std::vector<uint8_t>& file) {
  // The bytes go back through the out parameter because one test patches them and reads them
  // again. The glyph count has to be set before the name loop below, which runs over it.
  file = cfftest::fileBytes(zelktest::fontPath(name));
  auto dir = cfftest::tableDirectory(file);
  TTHMOD::NUMGLYPHS = cfftest::numGlyphs(file);
  // The store and the names are global and outlive a test, so both are emptied here. Otherwise
  // values of a font read earlier could meet the expectations for this one, and glyph 0, which is
  // expected to have no name, could show an old one.
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) ZELK3H::OTPSW().clearName(g);
  zelk::ByteReader r(file);
  return TTHMOD::READCFF(r, dir["CFF "].offset, dir["CFF "].length);
}

// Opens glyph g from the store into fresh nodes and copies it out contour by contour, each node as
// six numbers: the point, then Control1, then Control2. Contours count from 1 in the store but
// from 0 in the result. A glyph without contours gives an empty vector.
std::vector<Contour> storedOutline(int g) {
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(*nodes, *temp, g, false);
  std::vector<Contour> out;
  for (int c = 1; c <= nodes->NumContours; ++c) {
    Contour k;
    for (int s = NODESUNIT::firstSlot(*nodes, c); s <= NODESUNIT::lastSlot(*nodes, c); ++s)
      k.push_back({nodes->Points[s].x, nodes->Points[s].y, nodes->Control1[s].x, nodes->Control1[s].y,
                   nodes->Control2[s].x, nodes->Control2[s].y});
    out.push_back(k);
  }
  return out;
}

// Slot 0 of VALUE is unused, so the list starts one in; a COUNT of 0 gives an empty vector.
std::vector<int32_t> values(const ZELK3H::TDELTA& d) { return {d.VALUE.begin() + 1, d.VALUE.begin() + 1 + d.COUNT}; }
// Flattens the zones to bottom, top, bottom, top, so a COUNT of 3 gives six numbers such as -15 0
// 500 515 700 715.
std::vector<int32_t> zones(const ZELK3H::TBLUEVALUE& b) {
  std::vector<int32_t> v;
  for (int k = 1; k <= b.COUNT; ++k) {
    v.push_back(b.BOTTOM[k]);
    v.push_back(b.TOP[k]);
  }
  return v;
}

// The parameter is the font's file name, as loadCff takes it.
class CffFonts : public ::testing::TestWithParam<std::string> {};

TEST_P(CffFonts, EveryOutlineMatchesFontTools) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff(GetParam(), file));
  bool ok = false;
  const auto expected = cfftest::fontToolsGlyphs(zelktest::fontPath(GetParam()), &ok);
  // Checked before the outlines, so that a failed Python run shows as such and not as a glyph
  // mismatch.
  ASSERT_TRUE(ok);
  ASSERT_EQ(expected.size(), TTHMOD::NUMGLYPHS);
  int compared = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    const auto got = storedOutline(g);
    // The counts of contours and of nodes are asserted, not merely expected, because the loops
    // below index both sides with the same number and would run past the shorter one.
    ASSERT_EQ(got.size(), expected[g].contours.size()) << "glyph " << g;
    for (size_t c = 0; c < got.size(); ++c) {
      ASSERT_EQ(got[c].size(), expected[g].contours[c].size()) << "glyph " << g << " contour " << c;
      for (size_t k = 0; k < got[c].size(); ++k)
        ASSERT_EQ(got[c][k], expected[g].contours[c][k]) << "glyph " << g << " contour " << c << " node " << k;
    }
    ++compared;
  }
  // A font with no glyphs would pass every check above without comparing anything.
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(SharedFonts, CffFonts,
                         ::testing::Values("Cantarell-Regular.otf", "LeagueSpartan-Regular.otf",
                                           "StandardSymbolsPS.otf", "cubic-tricky.otf"),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, so the extension is cut off and dashes are replaced:
                           // "Cantarell-Regular.otf" becomes Cantarell_Regular.
                           std::string s = info.param.substr(0, info.param.find('.'));
                           for (char& ch : s) if (ch == '-') ch = '_';
                           return s;
                         });

// Expected values of one font. blue and other are flat bottom, top pairs in absolute units, as
// zones() returns them, not the deltas a DICT stores; the stem snap lists are single widths.
struct PrivateCase {
  const char* font;
  std::vector<int32_t> blue, other, stemSnapH, stemSnapV;
  int32_t stdHW, stdVW;
};

TEST(CffRead, AccentedEndcharDrawsBaseAndMovedAccent) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff("cubic-tricky.otf", file));
  bool ok = false;
  const auto expected = cfftest::fontToolsGlyphs(zelktest::fontPath("cubic-tricky.otf"), &ok);
  ASSERT_TRUE(ok);
  // "Aacute" = "A" (glyph 2) and "acute" (glyph 3) moved by (150, 0).
  ASSERT_TRUE(expected[4].composite);
  const auto base = storedOutline(2), accent = storedOutline(3), both = storedOutline(4);
  ASSERT_EQ(both.size(), base.size() + accent.size());
  for (size_t c = 0; c < base.size(); ++c) EXPECT_EQ(both[c], base[c]);
  for (size_t c = 0; c < accent.size(); ++c) {
    Contour moved = accent[c];
    // Only the point moves. The control values are relative to their point, so shifting the accent
    // leaves them as they are.
    for (Node& n : moved) n.x += 150;
    EXPECT_EQ(both[base.size() + c], moved);
  }
  EXPECT_EQ(TTHMOD::GLYPHDATA[4].instructionLength(), 0);  // no hints for the accented glyph
}

TEST(CffRead, PrivateDictValuesAreReadExactly) {
  const std::vector<PrivateCase> cases = {
      {"cubic-tricky.otf", {-15, 0, 500, 515, 700, 715}, {-250, -240}, {40, 60}, {40, 80, 120}, 60, 80},
      {"Cantarell-Regular.otf", {-10, 0, 482, 492, 694, 704, 739, 749}, {-227, -217}, {}, {}, 80, 70},
      {"LeagueSpartan-Regular.otf", {-26, 0, 821, 847, 1320, 1346, 1376, 1402}, {-442, -416}, {142}, {154}, 142, 154},
      {"StandardSymbolsPS.otf", {-250, -250, 1100, 1100}, {},
       {36, 37, 40, 44, 47, 50, 51, 53, 54, 56, 58, 88}, {43, 50, 54, 55, 56, 77, 87, 90, 96, 97, 103, 107}, 56, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    std::vector<uint8_t> file;
    ASSERT_TRUE(loadCff(c.font, file));
    const auto& s = ZELK3H::CCDSTORE;
    EXPECT_EQ(zones(s.BLUEVALUES), c.blue);
    EXPECT_EQ(zones(s.OTHERBLUES), c.other);
    EXPECT_EQ(values(s.STEMSNAPH), c.stemSnapH);
    EXPECT_EQ(values(s.STEMSNAPV), c.stemSnapV);
    EXPECT_EQ(s.STDHW, c.stdHW);
    EXPECT_EQ(s.STDVW, c.stdVW);
    // The combined list: BlueValues zones, then OtherBlues zones.
    std::vector<int32_t> combined;
    // For cubic-tricky.otf this gives four zones, three from BlueValues and one from OtherBlues:
    // -15 0 500 515 700 715 -250 -240. With no OtherBlues the list is just the BlueValues zones.
    for (int k = 1; k <= s.NUMZONES; ++k) {
      combined.push_back(s.ZONEBOTTOM[k]);
      combined.push_back(s.ZONETOP[k]);
    }
    std::vector<int32_t> want = c.blue;
    want.insert(want.end(), c.other.begin(), c.other.end());
    EXPECT_EQ(combined, want);
  }
}

TEST(CffRead, FixtureScalarsAndFamilyBlues) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff("cubic-tricky.otf", file));
  const auto& s = ZELK3H::CCDSTORE;
  EXPECT_EQ(zones(s.FAMILYBLUES), (std::vector<int32_t>{-15, 0, 500, 515, 700, 715}));
  EXPECT_EQ(zones(s.FAMILYOTHERBLUES), (std::vector<int32_t>{-250, -240}));
  // 7 and 1 are also the values the CFF format gives these two keys when a Private DICT leaves
  // them out.
  EXPECT_EQ(s.BLUESHIFT, 7);
  EXPECT_EQ(s.BLUEFUZZ, 1);
  // The widths are checked in CFF::CCD, the record the DICT reader fills, and not in the store
  // used above.
  EXPECT_EQ(CFF::CCD.DefaultWidthX, 600);
  EXPECT_EQ(CFF::CCD.NominalWidthX, 500);
}

TEST(CffRead, EveryGlyphNameGoesToThePostScriptNames) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff("cubic-tricky.otf", file));
  bool ok = false;
  // Prints a name and a 1 or 0 for each glyph in glyph order, the number telling whether the name
  // is a CFF standard string.
  const std::string names = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.cffLib import cffStandardStrings\n"
      "print(' '.join('%s %d' % (n, n in cffStandardStrings) for n in TTFont(sys.argv[1]).getGlyphOrder()))\n",
      {zelktest::fontPath("cubic-tricky.otf").string()}, &ok);
  ASSERT_TRUE(ok);
  std::istringstream in(names);
  std::string name;
  int standard = 0, custom = 0;
  for (int g = 0; in >> name >> standard; ++g) {
    // .notdef has no charset entry; standard strings are stored as names too.
    EXPECT_EQ(ZELK3H::OTPS().name(g), g == 0 ? "" : name) << g;
    // Glyph 0 is left out of the count, as its name is not expected to be stored.
    custom += g > 0 && !standard;
  }
  // This also catches empty output from the script, for which the loop above would check nothing.
  EXPECT_EQ(custom, 2);  // "curves" and "grid"
}

TEST(CffRead, StemsAndMasksAreStoredWithTheGlyph) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff("cubic-tricky.otf", file));
  EXPECT_TRUE(TTHMOD::HASHINT);
  EXPECT_EQ(ZELK3H::METRICS.HINTSTATE, 3);
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  // "E": hstemhm 0 60 260 60 260 60, vstemhm 60 80, cntrmask e0, hintmask f0.
  TTHMOD::OPENGLYPH(*nodes, *temp, 5, true);
  // The hint header holds the glyph number plus one: glyph 5 is opened and 6 is expected.
  EXPECT_EQ(OHINT::OHINTHEAD.GLYPH, 6);
  ASSERT_EQ(OHINT::OHINTHEAD.HSTEMS, 3);
  ASSERT_EQ(OHINT::OHINTHEAD.VSTEMS, 1);
  // Stems are stored as absolute edge and width, horizontal ones first. In the charstring each
  // edge counts from the end of the stem before it: 0 + 60 + 260 = 320, then 320 + 60 + 260 = 640.
  // The vertical stem starts again from 0.
  const std::vector<OHINT::TOSTEM> stems = {{0, 60}, {320, 60}, {640, 60}, {60, 80}};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(OHINT::OSTEMS[k], stems[k - 1]) << k;
  ASSERT_EQ(OHINT::OHINTHEAD.MASKS, 2);
  EXPECT_EQ(OHINT::OHINTHEAD.MASKBYTES, 1);
  // Mask bits run from the highest down in stem order: E0 sets the three horizontal stems, F0
  // those and the vertical one.
  EXPECT_EQ(OHINT::OMASKDATA[1], 0xE0);
  EXPECT_EQ(OHINT::OMASKDATA[2], 0xF0);
  // "grid": 10 stems give 2-byte masks; two cntrmasks and two hintmasks.
  TTHMOD::OPENGLYPH(*nodes, *temp, 9, true);
  EXPECT_EQ(OHINT::OHINTHEAD.HSTEMS, 5);
  EXPECT_EQ(OHINT::OHINTHEAD.VSTEMS, 5);
  EXPECT_EQ(OHINT::OHINTHEAD.MASKS, 4);
  EXPECT_EQ(OHINT::OHINTHEAD.MASKBYTES, 2);
  // The masks lie back to back, two bytes each, so the third starts at slot 5. F8 00 sets the
  // first five of the ten stems and 07 C0 the last five.
  const std::vector<uint8_t> masks = {0xF8, 0x00, 0x07, 0xC0, 0xF8, 0x00, 0x07, 0xC0};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(OHINT::OMASKDATA[k], masks[k - 1]) << k;
  // "O": four flex records and no stems.
  TTHMOD::OPENGLYPH(*nodes, *temp, 7, true);
  EXPECT_EQ(OHINT::OHINTHEAD.FLEXCOUNT, 4);
  // Zero here also shows that opening a glyph drops the ten stems left by "grid".
  EXPECT_EQ(OHINT::OHINTHEAD.HSTEMS + OHINT::OHINTHEAD.VSTEMS, 0);
}

// A damaged charstring does not refuse the font: its glyph keeps what was read before the damage
// (the open contour closed as endchar would close it) and is listed with the damage.
TEST(CffRead, DamagedGlyphsKeepWhatPrecedesTheirDamageAndAreListed) {
  std::vector<uint8_t> file;
  ASSERT_TRUE(loadCff("fixtures/cff-damaged.otf", file));
  const std::string reserved = "reserved charstring operator 2";
  const std::vector<std::pair<uint16_t, std::string>> expected = {
      {2, reserved},
      {3, "charstring operator rrcurveto (8) with 4 operands, which it cannot take"},
      {4, "more than 250 operands on the charstring's stack"},
      {5, "call of local subroutine 500, which the font does not have"},
      {6, reserved + " in local subroutine 0"},
      {7, reserved + " in local subroutine 0"},
      {8, "hint mask cut off by the end of the charstring"},
      {9, "charstring operator add (12 10), which this program does not read"},
  };
  std::vector<std::pair<uint16_t, std::string>> listed;
  for (const auto& d : TTHMOD::CFFDAMAGED()) listed.emplace_back(d.glyph, d.what);
  // Comparing whole vectors checks the order as well, which is by glyph number, and that no other
  // glyph is listed.
  EXPECT_EQ(listed, expected);

  using Points = std::vector<std::vector<std::pair<int32_t, int32_t>>>;
  auto points = [](int g) {
    Points p;
    for (const Contour& c : storedOutline(g)) {
      p.emplace_back();
      for (const Node& n : c) p.back().emplace_back(n.x, n.y);
    }
    return p;
  };
  const std::vector<std::pair<int32_t, int32_t>> square = {{100, 0}, {500, 0}, {500, 400}, {100, 400}, {100, 0}};
  // The damage comes after the first line of a second contour, so that contour holds its start,
  // the line's end and the closing return to the start.
  const Points begun = {square, {{250, 450}, {350, 450}, {250, 450}}};
  for (int g : {0, 1, 10, 11}) EXPECT_EQ(points(g), Points{square}) << "glyph " << g;
  for (int g : {2, 3, 4, 5, 8, 9}) EXPECT_EQ(points(g), begun) << "glyph " << g;
  // the subroutine's line before its damage is kept
  EXPECT_EQ(points(6), (Points{square, {{250, 450}, {350, 450}, {350, 550}, {250, 450}}}));
  // Here the subroutine is called while the first contour is still open: its line goes 100 up from
  // (100, 400) to (100, 500), and only then is the contour closed.
  EXPECT_EQ(points(7), (Points{{{100, 0}, {500, 0}, {500, 400}, {100, 400}, {100, 500}, {100, 0}}}));

  // a whole font lists nothing
  ASSERT_TRUE(loadCff("cubic-tricky.otf", file));
  // The second read must empty the list that the damaged font filled.
  EXPECT_TRUE(TTHMOD::CFFDAMAGED().empty());
  EXPECT_EQ(TTHMOD::CFFDAMAGENOTICE(), "");
}

// One byte of a charstring damaged so that an operator is given operands it cannot take, wherever
// in the charstring that happens: the glyph is listed with it, keeping what precedes it, and
// every other glyph reads as in the whole font.
TEST(CffRead, OperandsAnOperatorCannotTakeNameTheirGlyphOnly) {
  std::vector<uint8_t> whole;
  ASSERT_TRUE(loadCff("cubic-tricky.otf", whole));
  std::vector<std::vector<Contour>> clean;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) clean.push_back(storedOutline(g));
  // A copy, taken while the whole font is the one last read, so that the positions computed below
  // do not depend on what later reads leave in PSINT::CHARSTRINGS.
  const CFF::TINDEX charStrings = PSINT::CHARSTRINGS;
  const size_t table = cfftest::tableDirectory(whole)["CFF "].offset;
  struct Case {
    int glyph;
    size_t byte;  // in the glyph's charstring
    uint8_t value;
    std::string damage;
  } cases[] = {
      // "-104 callsubr hintmask" read as "-104 -65 hintmask": a vertical stem after the outline
      {9, 55, 0x4A, "charstring operator hintmask (19) with 2 operands, which it cannot take once the outline has begun"},
      // vstemhm read as an operand: its one pair and the operand go to cntrmask
      {5, 12, 139, "charstring operator cntrmask (20) with 3 operands, which it cannot take after the charstring's first operator"},
      // the last vhcurveto read as an operand: a width and four operands at endchar
      {7, 90, 140, "charstring operator endchar (14) with 5 operands, which it cannot take after the charstring's first operator"},
      // a subroutine call read as an operand, and the vstem operator: too many for rmoveto
      {6, 14, 0x4A, "charstring operator rmoveto (21) with 4 operands, which it cannot take"},
      {6, 9, 139, "charstring operator rmoveto (21) with 7 operands, which it cannot take"},
  };
  for (const Case& c : cases) {
    // Each case starts from the whole font, so only one byte is ever damaged.
    std::vector<uint8_t> file = whole;
    // offsets is filled from slot 1, so glyph g starts at offsets[g + 1], counted from base, which
    // itself counts from the start of the CFF table.
    const size_t at = table + charStrings.base + charStrings.offsets[static_cast<size_t>(c.glyph) + 1] + c.byte;
    ASSERT_LT(at, file.size());
    // One byte replaces one byte, so no offset in the font changes. A byte in this range stands
    // for the operand byte - 139: 139 is 0, 140 is 1 and 0x4A (74) is -65.
    file[at] = c.value;
    auto dir = cfftest::tableDirectory(file);
    // Read directly and not through loadCff, which would fetch the undamaged file again. The glyph
    // count set by the first load still holds.
    zelk::ByteReader r(file);
    ASSERT_TRUE(TTHMOD::READCFF(r, dir["CFF "].offset, dir["CFF "].length)) << c.damage;
    std::vector<std::pair<uint16_t, std::string>> listed;
    for (const auto& d : TTHMOD::CFFDAMAGED()) listed.emplace_back(d.glyph, d.what);
    EXPECT_EQ(listed, (std::vector<std::pair<uint16_t, std::string>>{{static_cast<uint16_t>(c.glyph), c.damage}}));
    // The damaged glyph is left out, since its outline may stop early.
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g)
      if (g != c.glyph) EXPECT_EQ(storedOutline(g), clean[g]) << "glyph " << g << " with " << c.damage;
  }
}

TEST(CffRead, CidKeyedFontIsRefused) {
  std::vector<uint8_t> file;
  EXPECT_FALSE(loadCff("cid-keyed.otf", file));
  // A false result alone would fit other failures too, so both error values are checked with it.
  EXPECT_EQ(CFF::NTRACKER, 101234);
  EXPECT_EQ(TTHMOD::ETRACK, 199);
}

}  // namespace
