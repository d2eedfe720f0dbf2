// The save driver's automatic values, the name builder, the table writers and new fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tablewriters.h"
#include "geometry/nodes_builder.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
using ZELK3H::METRICS;
using ZELK3H::NTABLE;

// The font model lives in globals that outlast a test, so the tests that use it come through here
// before they make or open a font. No variation hooks are handed over, as these tests make static
// fonts or open one without changing variations.
void initProgram() { zelktest::initFontProgram(); }

// Turns degrees into 16.16 fixed point, where 1.0 is 65536. The cast cuts any remainder toward
// zero, so -12.0 becomes exactly -786432.
int32_t fixed(double degrees) { return int32_t(degrees * 65536.0); }

TEST(SaveAutos, ConfixedGivesTenthsOfADegree) {
  EXPECT_EQ(TTHMOD::CONFIXED(fixed(-12.0)), -120);
  EXPECT_EQ(TTHMOD::CONFIXED(fixed(12.5)), 126);
  EXPECT_EQ(TTHMOD::CONFIXED(0), 0);
}

TEST(SaveAutos, VerticalAndScriptValuesFollowTheEm) {
  initProgram();
  TTHMOD::NEWFONT(1000, false);
  METRICS.usWinAscent = 900;
  METRICS.usWinDescent = 300;
  // With an em of 1000 and a Windows descent of 300, the typographic ascender is 1000 - 300 = 700
  // and the descender -300, so the two span exactly one em. The line gap takes up the rest of the
  // Windows height: 900 + 300 - 1000 = 200.
  TTHMOD::DOAUTOS(true, false);
  EXPECT_EQ(METRICS.sTypoAscender, 700);
  EXPECT_EQ(METRICS.sTypoDescender, -300);
  EXPECT_EQ(METRICS.sTypoLineGap, 200);
  EXPECT_EQ(METRICS.ascender, 700);
  // The script sizes are 66 percent of the em, here 660.
  EXPECT_EQ(METRICS.ySubscriptXSize, 660);
  EXPECT_EQ(METRICS.ySuperscriptYSize, 660);
  EXPECT_EQ(METRICS.ySubscriptYOffset, 107);
  EXPECT_EQ(METRICS.ySuperscriptYOffset, 276);
}

TEST(SaveAutos, PanoseWeightFromTheWeightClass) {
  initProgram();
  TTHMOD::NEWFONT(1000, false);
  // The expected digit is the weight class divided by 100 plus one, so 400 gives 5 and 1000 gives
  // 11. A weight class of 0 is the exception and leaves the digit at 0 instead of 1.
  const std::pair<uint16_t, uint8_t> cases[] = {{400, 5}, {900, 10}, {1000, 11}, {0, 0}};
  for (auto [weight, panose] : cases) {
    METRICS.usWeightClass = weight;
    TTHMOD::DOAUTOS(false, true);
    EXPECT_EQ(METRICS.panose[2], panose) << weight;
  }
}

// A monospaced font keeps every advance (zero-width and double-width glyphs too); the glyphs at
// the end that share the last advance are written without their own, three long metrics at least.
TEST(SaveAutos, FixedPitchKeepsEveryAdvance) {
  initProgram();
  TTHMOD::NEWFONT(1000, true);
  TTHMOD::NUMGLYPHS = 98;
  METRICS.FIXEDPITCH = -1;
  TTHMOD::MONOSPACE = 600;
  // The metrics array counts from 1, so glyph g has its entry at g + 1. The three exceptions set
  // below follow the same shift.
  for (int g = 0; g < 98; ++g) TTHMOD::HMTXW()[g + 1].setAdvance(600);
  TTHMOD::HMTXW()[2].setAdvance(0);      // glyph 1
  TTHMOD::HMTXW()[51].setAdvance(1200);  // glyph 50
  TTHMOD::HMTXW()[60].setLsb(42);        // glyph 59
  TTHMOD::DOAUTOS(false, false);
  // Glyph 50 is the last whose advance differs from the final 600. Glyph 51 must still have a long
  // metric, because the glyphs after it take their advance from the last one written. That makes
  // 52 long metrics and leaves 98 - 52 = 46 glyphs with a side bearing only.
  EXPECT_EQ(TTHMOD::NUMHMETRICS, 52);  // glyphs 0..51
  EXPECT_EQ(TTHMOD::EXTRAHMETRICS, 46);
  EXPECT_EQ(TTHMOD::HMTX[2].advance(), 0);
  EXPECT_EQ(TTHMOD::HMTX[51].advance(), 1200);
  EXPECT_EQ(TTHMOD::HMTX[98].advance(), 600);
  // The list of bare side bearings also counts from 1 and begins with glyph 52, so glyph 59 is
  // entry 59 - 52 + 1 = 8.
  EXPECT_EQ(TTHMOD::LSBLIST[8], 42);  // glyph 59 is the eighth without its own advance
  // With all advances equal one long metric would be enough, but the minimum of three applies,
  // which leaves 98 - 3 = 95 glyphs without their own.
  for (int g = 0; g < 98; ++g) TTHMOD::HMTXW()[g + 1].setAdvance(600);
  TTHMOD::DOAUTOS(false, false);
  EXPECT_EQ(TTHMOD::NUMHMETRICS, 3);
  EXPECT_EQ(TTHMOD::EXTRAHMETRICS, 95);
}

TEST(SaveNames, PostScriptNamesAreMadeValid) {
  initProgram();
  TTHMOD::NEWFONT(1000, false);
  NTABLE.setName(1, 1, u"My Font");
  NTABLE.setName(1, 2, u"Bold Italic");
  TTHMOD::MAKENAMES(0);
  // Name 6 is the PostScript name. It is built from family (1) and style (2) with spaces removed
  // and a hyphen between them, and both language sets receive the same string.
  EXPECT_EQ(NTABLE.name(1, 6), u"MyFont-BoldItalic");
  EXPECT_EQ(NTABLE.name(2, 6), u"MyFont-BoldItalic");

  // 63 characters is the longest name that is kept. One more character, a space or a slash makes
  // MAKENAMES replace the name, and whichever way it goes the result must pass INVALIDPSNAME.
  const std::u16string ok63(63, u'A');
  const std::pair<std::u16string, bool> cases[] = {
      {ok63, true}, {ok63 + u"A", false}, {u"Has Space", false}, {u"Has/Slash", false}};
  for (const auto& [name, kept] : cases) {
    NTABLE.setName(1, 6, name);
    TTHMOD::MAKENAMES(0);
    EXPECT_EQ(NTABLE.name(1, 6) == name, kept);
    EXPECT_FALSE(TTHMOD::INVALIDPSNAME());
  }
  // A generated name never passes 63 characters.
  NTABLE.setName(1, 1, std::u16string(44, u'F'));
  // Joined with a hyphen these would give 44 + 1 + 44 = 89 characters, so the result has to be
  // cut.
  NTABLE.setName(1, 2, std::u16string(44, u'S'));
  // A valid name 6 is kept as it is, so the one left by the loop above must be emptied before a
  // new one is generated.
  NTABLE.setName(1, 6, u"");
  TTHMOD::MAKENAMES(0);
  EXPECT_EQ(NTABLE.name(1, 6).size(), 63u);
  EXPECT_FALSE(TTHMOD::INVALIDPSNAME());
}

TEST(SaveNames, MacintoshStringsAreOneBytePerCharacter) {
  initProgram();
  TTHMOD::NEWFONT(1000, false);
  NTABLE.setName(1, 1, u"Ab");
  TTHMOD::MAKENAMES(0);
  zelk::ByteWriter w;
  TTHMOD::WRITENAMES(w);
  // The flags make sure that both platforms were met; without them the length checks in the loop
  // could be skipped unnoticed.
  bool sawMac = false, sawWin = false;
  for (uint32_t k = 1; k <= TTHMOD::NAMECOUNT; ++k) {
    const auto& r = TTHMOD::NAMESDATA.records[k];
    if (r.nameID() != 6) continue;  // "Ab-Regular" in both languages
    if (r.platformID() == 1) {
      sawMac = true;
      // Ten characters take 10 bytes on platform 1 and 20 on platform 3, where the strings are
      // UTF-16.
      EXPECT_EQ(r.length(), 10);
    }
    if (r.platformID() == 3) {
      sawWin = true;
      EXPECT_EQ(r.length(), 20);
    }
  }
  EXPECT_TRUE(sawMac && sawWin);
}

TEST(SaveKern, SearchFieldsAndSplitSubtables) {
  initProgram();
  TTHMOD::NEWFONT(1000, true);
  // Each row lists the subtable count, then the first subtable's pair count, search range, entry
  // selector and range shift. For 5 pairs the largest power of two is 4, giving 4 * 6 = 24, log2
  // of 4 = 2 and (5 - 4) * 6 = 6. A subtable's length is a 16-bit field, so 10920 pairs are the
  // most it can hold: 14 + 6 * 10920 = 65534. The other 80 of the 11000 go into a second subtable.
  const std::pair<uint32_t, std::vector<uint16_t>> cases[] = {
      {5, {1, 5, 24, 2, 6}},
      {11000, {2, 10920, 6 * 8192, 13, 6 * (10920 - 8192)}},
  };
  for (const auto& [pairs, expect] : cases) {
    TTHMOD::NUMGLYPHS = 20000;  // every pair below names glyphs of the font
    KERNST::NUMKERNS = uint16_t(pairs);
    // Left glyph k / 100 and right glyph k % 100 give distinct pairs already in ascending order,
    // as a kern subtable needs them.
    for (uint32_t k = 1; k <= pairs; ++k)
      KERNST::KERNDATAW()[k].set({uint16_t(4 + k / 100), uint16_t(4 + k % 100), int16_t(-k % 50)});
    TTHMOD::NUMTABLES = 1;
    TTHMOD::TABLEDIR[1].setTag(TTHMOD::TAG("kern"));
    zelk::ByteWriter w;
    uint32_t length = 0;
    ASSERT_TRUE(TTHMOD::WRITEKERN(w, length));
    zelk::ByteReader r(w.buffer());
    EXPECT_EQ(r.u16be(), 0);
    EXPECT_EQ(r.u16be(), expect[0]) << pairs;
    // Skips the subtable's version; the skip after the length passes its coverage field.
    r.skip(2);
    const uint16_t len = r.u16be();
    r.skip(2);
    EXPECT_EQ(r.u16be(), expect[1]);
    EXPECT_EQ(r.u16be(), expect[2]);
    EXPECT_EQ(r.u16be(), expect[3]);
    EXPECT_EQ(r.u16be(), expect[4]);
    EXPECT_EQ(len, 14 + 6 * expect[1]);
    EXPECT_EQ(length, w.size());
    // Four bytes of table header, 14 for each subtable header and 6 for each pair.
    EXPECT_EQ(w.size(), 4 + 14 * expect[0] + 6 * pairs);
  }
  // The kerning count is global, so it is cleared to keep these pairs out of later tests.
  KERNST::NUMKERNS = 0;
}

// A new font with a square drawn in glyph 4 ("!").
void newFontWithSquare() {
  initProgram();
  TTHMOD::NEWFONT(1000, true);
  NTABLE.setName(1, 1, u"Zelk Test");
  auto nodes = NODESUNIT::newNodes();
  // The square runs from 100 to 500 across and from 0 to 400 up, which are the bounds the reopened
  // font is checked for.
  geomtest::addSquare(*nodes, 100, 0, 400);
  nodes->AdvanceX = 605;
  nodes->Bounds = NODESUNIT::BOUNDS_GLYPHN(*nodes);  // as the editor leaves it
  TTHMOD::CLOSEGLYPH(*nodes, 4);
}

TEST(SaveNewFont, DefaultsFollowTheEm) {
  initProgram();
  TTHMOD::NEWFONT(2048, false);
  // The four basic glyphs end with the space at index 3. Asking for ASCII adds the 94 characters
  // from U+0021 to U+007E at 4 to 97, hence 98 glyphs, and U+0041 lands on 0x41 - 29 = 36.
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 4);
  EXPECT_EQ(METRICS.ascender, 1972);
  EXPECT_EQ(METRICS.sTypoDescender, -492);
  EXPECT_EQ(TTHMOD::HMTX[1].advance(), 1240);
  EXPECT_EQ(TTHMOD::HMTX[4].advance(), 600);
  TTHMOD::NEWFONT(1000, true);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 98);
  EXPECT_EQ(METRICS.lowestRecPPEM, 3);
  EXPECT_EQ(METRICS.descender, -236);
  EXPECT_EQ(METRICS.sCapHeight, 710);
  EXPECT_EQ(METRICS.underlinePosition, -108);
  EXPECT_EQ(METRICS.yStrikeoutPosition, 244);
  EXPECT_EQ(TTHMOD::HMTX[98].advance(), 605);
  // Entry 4 is the space, glyph 3. Its 600 units at an em of 2048 scale to 600 * 1000 / 2048 =
  // 292.97, rounded to 293.
  EXPECT_EQ(TTHMOD::HMTX[4].advance(), 293);
  EXPECT_EQ(TTHMOD::GETCMAP(0x41), 36);
}

// A new font with no outline drawn is a font without glyph data: its glyf table is one zero byte
// behind loca offsets that are all 0, which ots-sanitize takes (a table of no bytes it refuses).
TEST(SaveNewFont, AnEmptyTrueTypeFontSavesWithAGlyphTableOfOneByte) {
  initProgram();
  TTHMOD::NEWFONT(1000, true);
  zelktest::TempDir dir;
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path out = dir / "empty.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  const auto tables = zelktest::sfntTables(out);
  EXPECT_EQ(tables.at("glyf"), std::vector<uint8_t>{0});
  const std::vector<uint8_t>& loca = tables.at("loca");
  // Long offsets take four bytes each, and there is one more offset than glyphs: 98 + 1 = 99.
  EXPECT_EQ(loca.size(), 4u * 99);
  EXPECT_TRUE(std::all_of(loca.begin(), loca.end(), [](uint8_t b) { return b == 0; }));
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir / "o").string()) + " 2>&1",
                                 &log),
            0)
      << log;
}

class SaveNewFontKinds : public ::testing::TestWithParam<const char*> {};

TEST_P(SaveNewFontKinds, SavesASanitaryFontThatOpensAgain) {
  newFontWithSquare();
  zelktest::TempDir dir;
  const fs::path out = dir / GetParam();
  // The extension in the test parameter picks the outline format, so one test body covers both
  // TrueType and CFF output.
  TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  if (zelktest::runCommand("command -v ots-sanitize >/dev/null") == 0) {
    std::string log;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                       zelktest::shellQuote((dir / "o").string()) + " 2>&1",
                                   &log),
              0)
        << log;
  }
  // Loading replaces the model in memory, so the checks below see what was written to the file and
  // not what newFontWithSquare left behind.
  ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0)) << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 98);
  EXPECT_EQ(TTHMOD::GETCMAP(0x21), 4);
  const auto box = TTHMOD::GLYPHDATA[4].box();
  EXPECT_EQ(box.xMin, 100);
  EXPECT_EQ(box.xMax, 500);
  EXPECT_EQ(box.yMax, 400);
  EXPECT_EQ(TTHMOD::HMTX[5].advance(), 605);
  // The side bearing has to agree with the square's left edge at 100.
  EXPECT_EQ(TTHMOD::HMTX[5].lsb(), 100);
}

INSTANTIATE_TEST_SUITE_P(Outlines, SaveNewFontKinds, ::testing::Values("new.ttf", "new.otf"));

TEST(SaveGlyphs, ComponentOffsetsOutsideAByteTakeTheWordForm) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  // Glyph 9 is a composite whose offsets are stored as bytes; move its first component.
  const auto& rec = TTHMOD::GLYPHDATA[9];
  ASSERT_GT(rec.components(), 0);
  // The glyph store counts from 1, so glyph 9 is record 10.
  UNISTORE::USSELECT(10);
  // Moves past one leading byte, the instructions and four more bytes of the first component, to
  // where its x offset begins.
  UNISTORE::USFORWARD(1 + rec.instructionLength() + 4);
  // The offset is stored high byte first: 1 * 256 + 44 = 300. A signed byte ends at 127, so the
  // saved component must switch to 16-bit arguments. Only x is overwritten; y stays -20, as the
  // last check confirms.
  const uint8_t arg[2] = {0x01, 0x2C};  // 300
  ASSERT_TRUE(UNISTORE::USWRITE(arg, 2));
  zelktest::TempDir dir;
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "q.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\ng=f['glyf'][f.getGlyphOrder()[9]]\n"
      "c=g.components[0]\nprint(c.x, c.y)\n",
      {(dir / "q.ttf").string()}, &ok);
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "300 -20\n");
}

TEST(SaveGlyphs, GeneratedGlyphNamesAreUnique) {
  newFontWithSquare();
  // Two glyphs share a name on purpose, and the save has to tell them apart in the post table.
  ZELK3H::OTPSW().setName(60, "twin");
  ZELK3H::OTPSW().setName(61, "twin");
  ZELK3H::OTPSW().setName(70, "A");  // also the standard name the glyph of U+0041 gets
  zelktest::TempDir dir;
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "n.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  // The names as the post table stores them (fontTools would rename duplicates itself).
  const std::string out = zelktest::runPython(
      "import sys, struct\nfrom fontTools.ttLib import TTFont\n"
      "from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder\n"
      "d = TTFont(sys.argv[1]).reader['post']\n"
      "n = struct.unpack('>H', d[32:34])[0]\nidx = struct.unpack('>%dH' % n, d[34:34 + 2 * n])\n"
      "p = 34 + 2 * n\nextra = []\n"
      "while p < len(d):\n    l = d[p]; extra.append(d[p + 1:p + 1 + l].decode()); p += 1 + l\n"
      "names = [standardGlyphOrder[i] if i < 258 else extra[i - 258] for i in idx]\n"
      "print(len(names), len(set(names)), max(map(len, names)) <= 63)\n",
      {(dir / "n.ttf").string()}, &ok);
  EXPECT_TRUE(ok) << out;
  // 98 names of which 98 are distinct, and none is longer than 63 characters.
  EXPECT_EQ(out, "98 98 True\n");
}

}  // namespace
