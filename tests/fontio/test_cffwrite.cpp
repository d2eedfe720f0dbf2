// Writing the CFF table: a font read from a shared .otf is written again and read back by the
// editor's own reader and by fontTools.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cff_testutil.h"
#include "fontio/cff.h"
#include "model/ohint.h"
#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

using cfftest::Contour;

// Opens each glyph of the shared store in turn and copies out its contours, so the result shows
// whatever READCFF or LOADFONT last put there. The loop runs to NUMGLYPHS, which must already be
// set. One node buffer and one temp glyph serve all the glyphs, so the points are copied before
// the next OPENGLYPH.
std::vector<std::vector<Contour>> allOutlines() {
  std::vector<std::vector<Contour>> all;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::OPENGLYPH(*nodes, *temp, g, false);
    std::vector<Contour> glyph;
    // Contours count from 1, and lastSlot is itself part of the contour, hence <= in both loops.
    for (int c = 1; c <= nodes->NumContours; ++c) {
      Contour k;
      for (int s = NODESUNIT::firstSlot(*nodes, c); s <= NODESUNIT::lastSlot(*nodes, c); ++s)
        k.push_back({nodes->Points[s].x, nodes->Points[s].y, nodes->Control1[s].x, nodes->Control1[s].y,
                     nodes->Control2[s].x, nodes->Control2[s].y});
      glyph.push_back(k);
    }
    // A glyph without contours still adds an empty entry, which keeps the index in the result
    // equal to the glyph number.
    all.push_back(glyph);
  }
  return all;
}

// The font state a save would have after opening the shared font: the CFF outlines in the glyph
// store, the advances, names and head values, and a directory with a 'CFF ' record.
struct OpenedFont {
  // In fontTools' glyph order with glyph 0 included, so it can be compared directly with the
  // charset of the written table.
  std::vector<std::string> glyphNames;
  // Copied from the store before anything is written; the tests use it as the expected result.
  std::vector<std::vector<Contour>> outlines;
};

// Fills the global font state that WRITECFF takes its values from and returns what the tests
// expect back. The metrics, names and box are fixed values, not the font's own, so that the
// expected DICT entries are known. The checks are EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
OpenedFont openFont(const std::string& name, uint16_t unitsPerEm) {
  OpenedFont o;
  const auto file = cfftest::fileBytes(zelktest::fontPath(name));
  auto dir = cfftest::tableDirectory(file);
  // Set before the rest, since the loops below and allOutlines run to this count.
  TTHMOD::NUMGLYPHS = cfftest::numGlyphs(file);
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  ZELK3H::METRICS = ZELK3H::TMETRICS{};
  ZELK3H::METRICS.unitsPerEm = unitsPerEm;
  // 16.16 fixed point: 0x00018000 / 65536 = 1.5, which the first test expects as the version
  // string '1.500'.
  ZELK3H::METRICS.fontRevision = 0x00018000;  // 1.5
  ZELK3H::METRICS.usWeightClass = 700;
  ZELK3H::METRICS.italicAngle = -12 * 65536 - 32768;  // -12.5 degrees
  ZELK3H::METRICS.underlinePosition = -100;
  ZELK3H::METRICS.underlineThickness = 50;
  // The name store is global, so names left by an earlier font are cleared first.
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) ZELK3H::OTPSW().clearName(g);
  zelk::ByteReader r(file);
  EXPECT_TRUE(TTHMOD::READCFF(r, dir["CFF "].offset, dir["CFF "].length));
  // Advances from hmtx (one long metric per glyph in the shared fonts, or the last one repeated).
  const uint16_t longMetrics = zelk::getBE16(file.data() + dir["hhea"].offset + 34);
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    // Glyphs past the long metrics share the last one: with 3 long metrics, glyph 5 takes record
    // 2.
    const int k = g < longMetrics ? g : longMetrics - 1;
    // A long metric is 4 bytes with the advance in the first two, hence 4 * k. HMTXW keeps glyph g
    // in slot g + 1.
    TTHMOD::HMTXW()[g + 1].setAdvance(zelk::getBE16(file.data() + dir["hmtx"].offset + 4 * k));
  }
  bool ok = false;
  std::istringstream in(zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nprint(' '.join(TTFont(sys.argv[1]).getGlyphOrder()))\n",
      {zelktest::fontPath(name).string()}, &ok));
  EXPECT_TRUE(ok);
  std::string n;
  while (in >> n) o.glyphNames.push_back(n);
  // Glyph 0 gets no name here, although the expected list has one for it: a CFF charset does not
  // store glyph 0, which is .notdef by definition.
  for (int g = 1; g < TTHMOD::NUMGLYPHS; ++g) ZELK3H::OTPSW().setName(g, o.glyphNames[g]);
  CMAPEX::CMAP2W().clear();
  // Slot 1 is the code-0 segment, so no character is mapped yet; a test that adds mappings starts
  // at slot 2.
  CMAPEX::CMAP2W().Count = 1;
  // Name ids 6, 4 and 1 are the PostScript, full and family names, expected back as the font name,
  // FullName and FamilyName.
  ZELK3H::NTABLE.setName(1, 6, u"Fixture-Bold");
  ZELK3H::NTABLE.setName(1, 4, u"Fixture Bold");
  ZELK3H::NTABLE.setName(1, 1, u"Fixture");
  TTHMOD::HEADTABLE.fill(0);
  // Offsets 36 to 42 of head hold xMin, yMin, xMax and yMax as signed 16-bit values; -50 is stored
  // as 0xFFCE. The first test expects these four numbers as FontBBox.
  zelk::putBE16(TTHMOD::HEADTABLE.data() + 36, static_cast<uint16_t>(-50));
  zelk::putBE16(TTHMOD::HEADTABLE.data() + 38, static_cast<uint16_t>(-300));
  zelk::putBE16(TTHMOD::HEADTABLE.data() + 40, 1200);
  zelk::putBE16(TTHMOD::HEADTABLE.data() + 42, 950);
  TTHMOD::TABLEDIR = TTHMOD::TTABLEDIR{};
  // Records count from 1. WRITECFF enters the table's offset in this one, which the first test
  // checks.
  TTHMOD::TABLEDIR[1].setTag(TTHMOD::TAG("CFF "));
  TTHMOD::NUMTABLES = 1;
  // Must come after READCFF has filled the store.
  o.outlines = allOutlines();
  return o;
}

// fontTools' view of a raw CFF table: glyph names, Top and Private DICT values, and outlines.
const char* kInspect = R"PY(
import sys, io
from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
data = open(sys.argv[1], 'rb').read()
cff = CFFFontSet()
cff.decompile(io.BytesIO(data), None)
name = cff.fontNames[0]
td = cff[name]
print('NAME', name)
print('GLYPHS', ' '.join(td.charset))
for key in ['version', 'FullName', 'FamilyName', 'Weight', 'ItalicAngle', 'FontMatrix', 'FontBBox',
            'UnderlinePosition', 'UnderlineThickness', 'isFixedPitch']:
    print('TOP', key, repr(getattr(td, key, None)))
pr = td.Private
for key in ['BlueValues', 'OtherBlues', 'FamilyBlues', 'FamilyOtherBlues', 'StdHW', 'StdVW', 'StemSnapH',
            'StemSnapV', 'BlueScale', 'BlueShift', 'BlueFuzz', 'ForceBold']:
    print('PRIV', key, repr(pr.rawDict.get(key)))
)PY";

// Runs kInspect on a raw table and turns each printed line into an entry keyed by its first two
// words, such as "TOP FontBBox". The NAME line has nothing after the name, so the font name ends
// up in the key with an empty value. Glyph names are appended to the caller's vector, which should
// be empty.
std::map<std::string, std::string> inspect(const std::filesystem::path& raw, std::vector<std::string>& glyphs,
                                           bool* ok) {
  std::map<std::string, std::string> v;
  std::istringstream in(zelktest::runPython(kInspect, {raw.string()}, ok));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string tag, key;
    l >> tag;
    // This line is a list of any length, so it is taken word by word and kept out of the map.
    if (tag == "GLYPHS") {
      std::string g;
      while (l >> g) glyphs.push_back(g);
      continue;
    }
    l >> key;
    std::string rest;
    std::getline(l, rest);
    // Reading the key stops before the space that follows it. Dropping that space leaves the value
    // exactly as Python printed it, as in "[-50, -300, 1200, 950]".
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    v[tag + " " + key] = rest;
  }
  return v;
}

// gtest builds a new fixture for each test, so each has its own directory. The global font state
// is not reset here; every test sets up what it needs.
class CffWrite : public ::testing::Test {
 protected:
  zelktest::TempDir dir_;
};

// Checks the same bytes three ways: DICT values through fontTools, outlines through fontTools,
// then outlines and hint counts through the editor's own reader.
TEST_F(CffWrite, FixtureWrittenAndReadBackGivesTheSameOutlinesAndValues) {
  const OpenedFont font = openFont("cubic-tricky.otf", 1000);
  zelk::ByteWriter w;
  w.zeros(12);  // bytes before the table, as in a font file
  const uint32_t length = TTHMOD::WRITECFF(w);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(TTHMOD::TABLEDIR[1].offset(), 12u);
  // Offsets inside a CFF table count from its own start. With the 12 leading bytes cut off, a
  // writer that counted from the start of the buffer would give a table that cannot be read.
  const std::vector<uint8_t> table(w.buffer().begin() + 12, w.buffer().end());
  ASSERT_EQ(table.size(), length);

  // fontTools reads the table.
  const auto raw = dir_ / "table.cff";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // Python opens it.
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(table.data()), table.size());
  bool ok = false;
  std::vector<std::string> glyphs;
  auto v = inspect(raw, glyphs, &ok);
  ASSERT_TRUE(ok);
  // The name is part of the key, so its presence is tested rather than a value.
  EXPECT_EQ(v.count("NAME Fixture-Bold"), 1u);
  EXPECT_EQ(glyphs, font.glyphNames);
  EXPECT_EQ(v["TOP version"], "'1.500'");
  EXPECT_EQ(v["TOP FullName"], "'Fixture Bold'");
  EXPECT_EQ(v["TOP FamilyName"], "'Fixture'");
  EXPECT_EQ(v["TOP Weight"], "'Bold'");
  EXPECT_EQ(v["TOP ItalicAngle"], "-12.5");
  EXPECT_EQ(v["TOP FontMatrix"], "[0.001, 0, 0, 0.001, 0, 0]");  // the default: none written
  EXPECT_EQ(v["TOP FontBBox"], "[-50, -300, 1200, 950]");
  EXPECT_EQ(v["TOP UnderlinePosition"], "-100");
  EXPECT_EQ(v["PRIV BlueValues"], "[-15, 0, 500, 515, 700, 715]");
  EXPECT_EQ(v["PRIV OtherBlues"], "[-250, -240]");
  EXPECT_EQ(v["PRIV FamilyBlues"], "[-15, 0, 500, 515, 700, 715]");
  EXPECT_EQ(v["PRIV StdHW"], "60");
  EXPECT_EQ(v["PRIV StdVW"], "80");
  EXPECT_EQ(v["PRIV StemSnapH"], "[40, 60]");
  EXPECT_EQ(v["PRIV StemSnapV"], "[40, 80, 120]");
  // The script reads Private values from rawDict, which holds only what is stored, so an omitted
  // entry prints None. Top values go through getattr, which supplies the default, as for
  // FontMatrix above.
  EXPECT_EQ(v["PRIV BlueShift"], "None");  // the default 7 is not written

  // fontTools draws the written charstrings as the editor holds the outlines.
  const auto drawn = cfftest::fontToolsCffGlyphs(raw, &ok);
  ASSERT_TRUE(ok);
  // Fatal, because the loop indexes both lists by the same glyph number.
  ASSERT_EQ(drawn.size(), font.outlines.size());
  for (size_t g = 0; g < drawn.size(); ++g)
    EXPECT_EQ(cfftest::closedForm(drawn[g].contours), cfftest::closedForm(font.outlines[g])) << "glyph " << g;

  // The editor's reader gives the same outlines and Private values back.
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  // The store was reset just before, so the outlines compared below can only come from the written
  // table.
  ASSERT_TRUE(TTHMOD::READCFF(table));
  const auto reread = allOutlines();
  ASSERT_EQ(reread.size(), font.outlines.size());
  for (size_t g = 0; g < reread.size(); ++g)
    EXPECT_EQ(cfftest::closedForm(reread[g]), cfftest::closedForm(font.outlines[g])) << "glyph " << g;
  // Three pairs in BlueValues and one in OtherBlues make 4 zones.
  EXPECT_EQ(ZELK3H::CCDSTORE.NUMZONES, 4);
  EXPECT_EQ(ZELK3H::CCDSTORE.STEMSNAPV.COUNT, 3);
}

// An em other than 1000 units needs a FontMatrix of its own. Nothing precedes the table in this
// buffer, so the whole buffer is the raw table.
TEST_F(CffWrite, LargeFontGetsItsFontMatrixAndEveryOutline) {
  const OpenedFont font = openFont("Cantarell-Regular.otf", 2048);
  zelk::ByteWriter w;
  ASSERT_GT(TTHMOD::WRITECFF(w), 0u);
  const auto raw = dir_ / "table.cff";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(w.buffer().data()), w.size());
  bool ok = false;
  std::vector<std::string> glyphs;
  auto v = inspect(raw, glyphs, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(v["TOP FontMatrix"], "[0.00048828125, 0, 0, 0.00048828125, 0, 0]");  // 1/2048 exactly
  EXPECT_EQ(glyphs, font.glyphNames);
  const auto drawn = cfftest::fontToolsCffGlyphs(raw, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(drawn.size(), font.outlines.size());
  for (size_t g = 0; g < drawn.size(); ++g)
    ASSERT_EQ(cfftest::closedForm(drawn[g].contours), cfftest::closedForm(font.outlines[g])) << "glyph " << g;
}

// openFont is called only for the state it sets up. A glyph's own name comes first, then the
// standard string for its mapped character, then a name made from its number.
TEST_F(CffWrite, OwnNamesThenStandardStringsForMappedCharactersAndMadeUpNames) {
  openFont("cubic-tricky.otf", 1000);
  // Glyph 2 mapped to U+0041, glyph 1 to U+0027, both without names of their own; glyph 5 loses
  // its name. The others keep theirs, a standard string ("acute") through its id.
  CMAPEX::CMAP2W().Count = 3;
  // The segments are entered in ascending order of code, each covering a single character.
  CMAPEX::CMAP2W().StartCode[2] = CMAPEX::CMAP2W().EndCode[2] = 0x27;
  CMAPEX::CMAP2W().StartGlyph[2] = 1;
  CMAPEX::CMAP2W().StartCode[3] = CMAPEX::CMAP2W().EndCode[3] = 0x41;
  CMAPEX::CMAP2W().StartGlyph[3] = 2;
  // Done after openFont, which gave these glyphs names that would otherwise be used.
  for (int g : {1, 2, 5}) ZELK3H::OTPSW().clearName(g);
  ZELK3H::SCRIPTS.NUMSCRIPTS = 1;
  ZELK3H::SCRIPTS.SCRIPT[1].FIRST = 0;
  ZELK3H::SCRIPTS.SCRIPT[1].LAST = 0x7F;
  // The number of codes in the range: 0x7F - 0 + 1 = 0x80. Both mapped characters lie inside it.
  ZELK3H::SCRIPTS.SCRIPT[1].COUNT = 0x80;
  TTHMOD::TPOSTNAMES names;
  TTHMOD::TPSARRAY sids;
  // 395 is the first id for names that are not standard strings. The list of names counts from 1,
  // so id 395 is names[1], hence the 394 subtracted below.
  const uint32_t n = TTHMOD::WRITECCFPOST(395, names, sids);
  EXPECT_EQ(sids[1], 104);
  EXPECT_EQ(sids[2], 34);
  EXPECT_EQ(sids[3], 125);  // acute
  EXPECT_EQ(n, 3u);          // curves, grid and glyph5
  EXPECT_EQ(names[sids[8] - 394], "curves");
  EXPECT_EQ(names[sids[5] - 394], "glyph5");
  // SCRIPTS is global and outlives this test.
  ZELK3H::SCRIPTS.NUMSCRIPTS = 0;
}

// The save path from an opened font: every outline, advance and name as fontTools reads them.
const char* kCompare = R"PY(
import sys, io
from fontTools.ttLib import TTFont
from fontTools.cffLib import CFFFontSet
from fontTools.pens.recordingPen import RecordingPen
font = TTFont(sys.argv[1])
cff = CFFFontSet()
cff.decompile(io.BytesIO(open(sys.argv[2], 'rb').read()), None)
td = cff[cff.fontNames[0]]
names = list(td.charset)
order = font.getGlyphOrder()
hmtx = font['hmtx']
bad = []
if len(names) != len(order):
    bad.append('count %d %d' % (len(names), len(order)))
for g, (name, orig) in enumerate(zip(names, order)):
    cs = td.CharStrings[name]
    pen = RecordingPen()
    cs.draw(pen)
    if cs.width != hmtx[orig][0]:
        bad.append('width %s %s %s' % (orig, cs.width, hmtx[orig][0]))
print('FONTMATRIX', td.FontMatrix)
print('BBOX', td.FontBBox, [font['head'].xMin, font['head'].yMin, font['head'].xMax, font['head'].yMax])
print('BAD', len(bad), bad[:5])
)PY";

// Goes through LOADFONT instead of openFont, so the advances, box and em size come from the font
// file itself.
TEST_F(CffWrite, OpenedFontWrittenAgainKeepsOutlinesAdvancesAndBox) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  const std::string name = "LeagueSpartan-Regular.otf";
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(name).string(), 0));
  // Taken before WRITECFF, as the loaded state to compare with.
  const auto outlines = allOutlines();
  zelk::ByteWriter w;
  ASSERT_GT(TTHMOD::WRITECFF(w), 0u);
  const auto raw = dir_ / "table.cff";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(w.buffer().data()), w.size());
  bool ok = false;
  // The script pairs glyphs by index and compares advances. Pairing stops at the shorter list, so
  // a differing glyph count is reported separately.
  const std::string out = zelktest::runPython(kCompare, {zelktest::fontPath(name).string(), raw.string()}, &ok);
  ASSERT_TRUE(ok) << out;
  // 1 / 0.0005 = 2000 units per em.
  EXPECT_NE(out.find("FONTMATRIX [0.0005, 0, 0, 0.0005, 0, 0]"), std::string::npos) << out;
  // The first box is the written FontBBox, the second the one in the source font's head table;
  // they must agree.
  EXPECT_NE(out.find("BBOX [-256, -476, 2257, 2111] [-256, -476, 2257, 2111]"), std::string::npos) << out;
  EXPECT_NE(out.find("BAD 0 []"), std::string::npos) << out;
  const auto drawn = cfftest::fontToolsCffGlyphs(raw, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(drawn.size(), outlines.size());
  for (size_t g = 0; g < drawn.size(); ++g)
    ASSERT_EQ(cfftest::closedForm(drawn[g].contours), cfftest::closedForm(outlines[g])) << "glyph " << g;
}

}  // namespace
