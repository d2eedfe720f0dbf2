// Opening and saving unedited keeps what renderers, shapers and font checkers see: small fonts that
// each hold something a save used to lose (tests/fonts/fixtures, made by its script), saved
// directly and through a glyph data file, and checked by fontTools, ots-sanitize and hb-shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/vardia.h"
#include "variation/varimod_install.h"

namespace {

namespace fs = std::filesystem;

// as the program runs: with the variation subsystem's hooks
void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

std::string compareScript() {
  std::ifstream in(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "lossless_compare.py", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// fontTools, ots-sanitize and hb-shape on the saved font against its source: "OK\n" or the problems.
std::string compare(const fs::path& source, const fs::path& saved) {
  bool ok = false;
  const std::string report = zelktest::runPython(compareScript(), {source.string(), saved.string()}, &ok);
  EXPECT_TRUE(ok) << report;
  return report;
}

void open(const fs::path& font) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << font << " stage " << TTHMOD::ETRACK;
}

void saveAs(const fs::path& out) {
  TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << "stage " << TTHMOD::ETRACK;
}

// Saves the open font as a whole-font glyph data file and opens that file in its place.
void throughGlyphData(const fs::path& gfs) {
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
}

std::string fixture(const std::string& name) { return "fixtures/" + name; }

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

class LosslessSave : public ::testing::TestWithParam<std::string> {};

TEST_P(LosslessSave, DirectSaveKeepsWhatToolsSee) {
  const fs::path source = zelktest::fontPath(GetParam());
  zelktest::TempDir dir;
  const fs::path out = dir / ("out" + source.extension().string());
  open(source);
  saveAs(out);
  EXPECT_EQ(compare(source, out), "OK\n") << GetParam();
}

TEST_P(LosslessSave, SaveThroughGlyphDataFileKeepsWhatToolsSee) {
  const fs::path source = zelktest::fontPath(GetParam());
  zelktest::TempDir dir;
  const fs::path out = dir / ("out" + source.extension().string());
  open(source);
  throughGlyphData(dir / "font.gfs");
  saveAs(out);
  EXPECT_EQ(compare(source, out), "OK\n") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LosslessSave,
                         ::testing::Values(fixture("many-stems.otf"), fixture("symbol-bit.ttf"),
                                           fixture("mono-widths.ttf"), fixture("kern-subtables.ttf"),
                                           fixture("kern-other-subtables.ttf"), fixture("os2-style-bits.ttf"),
                                           fixture("mac-roman.ttf"), fixture("mac-null.ttf"),
                                           fixture("cmap14.ttf"), fixture("cmap-bmp12.ttf"), fixture("os2-v5.ttf"), fixture("os2-v4.ttf"),
                                           fixture("vertical.ttf"), fixture("many-components.ttf"),
                                           fixture("other-names.ttf"), fixture("ui-names.ttf"),
                                           fixture("var-names.ttf"),
                                           fixture("variant-names.otf"),
                                           fixture("short-contours.ttf"), fixture("stat-static.ttf"),
                                           fixture("graphite.ttf"), fixture("unicode-full.ttf"),
                                           fixture("unicode-full-06.ttf")),
                         testName);

// The project's own test fonts through the glyph data file (the direct saves are checked by the
// save round-trip tests).
INSTANTIATE_TEST_SUITE_P(SharedFonts, LosslessSave,
                         ::testing::Values("NotoSansLycian-Regular.ttf", "DejaVuSans.ttf", "StandardSymbolsPS.otf"),
                         testName);

// The STAT table of a static font (no fvar) names its styles by axis tags and name IDs alone: it
// stays as it came, saved unedited, through a glyph data file, and after glyphs were added or
// removed.
TEST(LosslessStat, StaticFontKeepsItsSTAT) {
  const fs::path source = zelktest::fontPath(fixture("stat-static.ttf"));
  const auto sourceTables = zelktest::sfntTables(source);
  ASSERT_TRUE(sourceTables.count("STAT") && !sourceTables.count("fvar"));
  for (const std::string edit : {"none", "through glyph data", "glyph added", "glyph removed"}) {
    zelktest::TempDir dir;
    open(source);
    if (edit == "through glyph data") throughGlyphData(dir / "font.gfs");
    if (edit == "glyph added") {
      TTHMOD::ADDNEWGLYPH();
      TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
    }
    if (edit == "glyph removed") {
      TTHMOD::DELETEGLYPHS(uint16_t(TTHMOD::NUMGLYPHS - 1));
      TTHMOD::REMOVETABLES(false);
    }
    EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), "") << edit;
    saveAs(dir / "saved.ttf");
    const auto saved = zelktest::sfntTables(dir / "saved.ttf");
    EXPECT_TRUE(saved.count("STAT") && saved.at("STAT") == sourceTables.at("STAT")) << edit;
  }
}

// CFF charstrings with fractional operands: every point and control point of the saved font lies
// within half a unit of the exact position in the source, each absolute position rounded once
// (rounding a control as an offset from an already rounded point drifts by up to a unit).
class FractionalCff : public ::testing::TestWithParam<bool> {};

TEST_P(FractionalCff, PointsStayWithinHalfAUnit) {
  const fs::path source = zelktest::fontPath(fixture("fractional-cff.otf"));
  zelktest::TempDir dir;
  const fs::path out = dir / "out.otf";
  open(source);
  if (GetParam()) throughGlyphData(dir / "font.gfs");
  saveAs(out);
  std::ifstream in(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "cff_points_compare.py", std::ios::binary);
  bool ok = false;
  const std::string report = zelktest::runPython(std::string(std::istreambuf_iterator<char>(in), {}),
                                                 {source.string(), out.string()}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n");
}

INSTANTIATE_TEST_SUITE_P(Saves, FractionalCff, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ThroughGlyphData" : "Direct"; });

// Every horizontal pair subtable is read, a pair met twice adding up as renderers apply it; a
// vertical subtable is skipped.
TEST(LosslessKerning, EveryPairSubtableIsRead) {
  open(zelktest::fontPath(fixture("kern-subtables.ttf")));
  EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 3);
  bool ok = false;
  const std::string expected = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); pairs = {}
for t in f['kern'].kernTables:
    if t.coverage & 7 == 1:
        for (a, b), v in t.kernTable.items():
            k = (f.getGlyphID(a), f.getGlyphID(b)); pairs[k] = pairs.get(k, 0) + v
print(len(pairs), pairs[(2, 3)])
)PY",
                                                   {zelktest::fontPath(fixture("kern-subtables.ttf")).string()}, &ok);
  ASSERT_TRUE(ok) << expected;
  EXPECT_EQ(expected, std::to_string(KERNST::NUMKERNS) + " " + std::to_string(TTHMOD::KERNPAIR(2, 3)) + "\n");
  for (uint32_t k = 2; k <= KERNST::NUMKERNS; ++k) ASSERT_LT(KERNST::KERNDATA[k - 1].key(), KERNST::KERNDATA[k].key());
}

// Subtables that cannot be read, whole or in part, are named after opening (with the record that
// gives them); the map comes from what can be read, from another subtable where the preferred one
// cannot be read at all, and the saved character map passes ots-sanitize: a map that holds
// nothing for a format 12 subtable is saved without one.
TEST(LosslessCmap, UnreadableSubtablesAreNamedAndLeftOut) {
  struct Case {
    const char* font;
    const char* named;     // in the notice after opening
    const char* expected;  // the saved font's map (codes from U+0020 on), as fontTools reads it
  };
  const std::string bmp = "[(32, 1), (65, 2), (66, 3), (67, 4), (68, 5), (69, 6)]";
  const std::string toC = "[(32, 1), (65, 2), (66, 3), (67, 4)]";
  const std::vector<Case> cases = {
      {"cmap-offsets-past.ttf", "platform 0, encoding 4 and platform 3, encoding 10 cannot be read: its offset (144)",
       "[]"},
      {"cmap-unknown-format.ttf",
       "platform 3, encoding 1 and platform 3, encoding 10 (format 99) cannot be read: no character map", "[]"},
      {"cmap-segcount.ttf", "platform 3, encoding 1 (format 4) cannot be read: its 32767 segments (segCountX2 65534)",
       "[]"},
      {"cmap-range-past.ttf", "(format 4): the glyph index offsets (idRangeOffset) of 1 segment point past", toC.c_str()},
      {"cmap-range-odd.ttf", "(format 4): the glyph index offsets (idRangeOffset) of 1 segment are odd", bmp.c_str()},
      {"cmap-length-short.ttf", "(format 4): its length (16 bytes) is less than", toC.c_str()},
      {"cmap-windows-past.ttf", "platform 3, encoding 1 cannot be read: its offset (4000)", bmp.c_str()},
      {"cmap-format12-cut.ttf", "platform 3, encoding 10 (format 12) cannot be read: its header is cut short",
       bmp.c_str()},
      {"cmap-groups-past.ttf", "(format 12): 1 of its 4 groups lies past the end of the table",
       "[(32, 1), (65, 2), (66, 3), (67, 4), (68, 5), (69, 6), (128512, 7)]"},
      {"cmap-no-subtables.ttf", "\n- it lists no subtables (numTables 0).", "[]"},
      {"cmap-uvs-damaged.ttf",
       "platform 0, encoding 5 (format 14): 1 sequence table lies past its end (its defaultUVSOffset or "
       "nonDefaultUVSOffset), 1 sequence table is cut short by its end and 1 sequence is out of order",
       bmp.c_str()},
  };
  zelktest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    open(zelktest::fontPath(fixture(c.font)));
    const std::string notice = TTHMOD::CMAPREPAIRNOTICE();
    EXPECT_EQ(notice.rfind("The font's character map (cmap table) is damaged:", 0), 0u) << notice;
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    const fs::path out = dir / c.font;
    saveAs(out);
    bool ok = false;
    const std::string report = zelktest::runPython(R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
r = subprocess.run(["ots-sanitize", sys.argv[1], sys.argv[1] + ".ots"], capture_output=True, text=True)
print(r.returncode, " | ".join((r.stdout + r.stderr).split("\n")) if r.returncode else "")
f = TTFont(sys.argv[1])
print([t.format for t in f["cmap"].tables if t.format == 12 and not t.cmap])
print(sorted((c, f.getGlyphID(g)) for c, g in f.getBestCmap().items() if c >= 0x20))
)PY",
                                                   {out.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "0 \n[]\n" + std::string(c.expected) + "\n");
  }
}

// The variation sequences of a damaged format 14 subtable that can be read are kept, the rest left
// out: a selector whose table lies past the subtable's end, a sequence out of order and one that
// lies past the end of a table cut short. Saved directly and through a glyph data file.
TEST(LosslessCmap, ReadableVariationSequencesOfADamagedSubtableAreKept) {
  const fs::path source = zelktest::fontPath(fixture("cmap-uvs-damaged.ttf"));
  for (const bool viaGlyphData : {false, true}) {
    SCOPED_TRACE(viaGlyphData ? "through a glyph data file" : "direct");
    zelktest::TempDir dir;
    open(source);
    if (viaGlyphData) throughGlyphData(dir / "font.gfs");
    saveAs(dir / "out.ttf");
    bool ok = false;
    const std::string report = zelktest::runPython(R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
r = subprocess.run(["ots-sanitize", sys.argv[1], sys.argv[1] + ".ots"], capture_output=True, text=True)
print(r.returncode, " | ".join((r.stdout + r.stderr).split("\n")) if r.returncode else "")
f = TTFont(sys.argv[1])
for t in f["cmap"].tables:
    if t.format == 14:
        print(t.platformID, t.platEncID, {hex(s): sorted((hex(c), g) for c, g in v) for s, v in sorted(t.uvsDict.items())})
)PY",
                                                   {(dir / "out.ttf").string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report,
              "0 \n0 5 {'0xfe00': [('0x41', None), ('0x42', None), ('0x45', None)], "
              "'0xfe01': [('0x43', 'E'), ('0x44', 'smile')]}\n");
  }
}

// A last-resort map, a format 13 subtable mapping every code of U+10000 to U+10FFFF to one glyph
// beside a format 4 subtable of U+0041, is whole: the notice after opening names no damage but
// the codes beyond what the program holds; the save passes ots-sanitize, keeps U+0041 in every
// Unicode subtable, and maps every code it writes to the glyph the font gave it.
TEST(LosslessCmap, LastResortMapIsKeptAsFarAsTheProgramHoldsIt) {
  const fs::path source = zelktest::fontPath(fixture("cmap-lastresort.ttf"));
  for (const bool viaGlyphData : {false, true}) {
    SCOPED_TRACE(viaGlyphData ? "through a glyph data file" : "direct");
    zelktest::TempDir dir;
    open(source);
    const std::string notice = TTHMOD::CMAPREPAIRNOTICE();
    EXPECT_EQ(notice.rfind("The font's character map holds more than Zelk can: 983,041 codes between U+1FFFF and "
                           "U+10FFFF were left out.",
                           0),
              0u)
        << notice;
    EXPECT_EQ(notice.find("damaged"), std::string::npos) << notice;
    if (viaGlyphData) throughGlyphData(dir / "font.gfs");
    saveAs(dir / "out.ttf");
    bool ok = false;
    const std::string report = zelktest::runPython(R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
r = subprocess.run(["ots-sanitize", sys.argv[1], sys.argv[1] + ".ots"], capture_output=True, text=True)
print(r.returncode, " | ".join((r.stdout + r.stderr).split("\n")) if r.returncode else "")
f, src = TTFont(sys.argv[1]), TTFont(sys.argv[2])
given = {}
for t in src["cmap"].tables:
    for c, g in t.cmap.items():
        given.setdefault(c, g)
for t in f["cmap"].tables:
    if t.isUnicode():
        print(t.platformID, t.platEncID, t.format, len(t.cmap), sum(given.get(c) != g for c, g in t.cmap.items()))
best = f.getBestCmap()
print(best[0x41], len(best), min(c for c in best if c > 0xFFFF), max(best), sorted(set(best.values())))
)PY",
                                                   {(dir / "out.ttf").string(), source.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "0 \n3 1 4 1 0\n3 10 12 65536 0\nA 65536 65536 131070 ['A', 'smile']\n");
  }
}

// More pairs than one subtable holds are written as several subtables and all read back.
TEST(LosslessKerning, PairsSavedInSeveralSubtablesReadBack) {
  open(zelktest::fontPath("LiberationSans-Regular.ttf"));
  uint32_t n = 0;
  for (uint16_t l = 10; l < 200 && n < 25000; ++l)
    for (uint16_t r = 10; r < 160 && n < 25000; ++r) KERNST::KERNDATAW()[++n].set({l, r, int16_t(-(int(n) % 90) - 1)});
  KERNST::NUMKERNS = uint16_t(n);
  ZELK3H::METRICS.KERNSTATE = 3;
  std::vector<KERNST::TKERNBE> before(KERNST::KERNDATA.begin() + 1, KERNST::KERNDATA.begin() + n + 1);
  zelktest::TempDir dir;
  saveAs(dir / "many.ttf");
  open(dir / "many.ttf");
  ASSERT_EQ(KERNST::NUMKERNS, n);
  for (uint32_t k = 1; k <= n; ++k) ASSERT_EQ(KERNST::KERNDATA[k].raw, before[k - 1].raw) << k;
}

// A format 12 subtable whose groups are damaged (reversed, out of order and overlapping, running
// to 0xFFFFFFFF or past the glyph count) opens with what can stand, tells so, and saves a map that
// ots-sanitize takes, through a glyph data file too.
TEST(LosslessCmap, DamagedGroupsAreLeftOutOrCut) {
  for (const bool viaGlyphData : {false, true}) {
    SCOPED_TRACE(viaGlyphData ? "through a glyph data file" : "direct");
    open(zelktest::fontPath(fixture("cmap-damaged.ttf")));
    EXPECT_GT(TTHMOD::CMAPREPAIRS, 0u);
    EXPECT_NE(TTHMOD::CMAPREPAIRNOTICE(), "");
    zelktest::TempDir dir;
    if (viaGlyphData) throughGlyphData(dir / "font.gfs");
    saveAs(dir / "out.ttf");
    bool ok = false;
    const std::string report = zelktest::runPython(R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
r = subprocess.run(["ots-sanitize", sys.argv[1], sys.argv[1] + ".ots"], capture_output=True, text=True)
print(r.returncode, " | ".join((r.stdout + r.stderr).split("\n")) if r.returncode else "")
f = TTFont(sys.argv[1])
for t in f["cmap"].tables:
    print(t.platformID, t.platEncID, t.format, sorted((hex(c), f.getGlyphID(g)) for c, g in t.cmap.items() if c >= 0x20))
)PY",
                                                   {(dir / "out.ttf").string()}, &ok);
    ASSERT_TRUE(ok) << report;
    // (the writer adds the Macintosh and the Windows basic-plane subtables)
    EXPECT_EQ(report,
              "0 \n"
              "1 0 0 [('0x20', 1), ('0x41', 2), ('0x42', 3), ('0x43', 4), ('0x44', 5)]\n"
              "3 1 4 [('0x20', 1), ('0x41', 2), ('0x42', 3), ('0x43', 4), ('0x44', 5)]\n"
              "3 10 12 [('0x1f600', 6), ('0x1f601', 7), ('0x1f700', 6), ('0x1f701', 7), ('0x20', 1), ('0x41', 2), "
              "('0x42', 3), ('0x43', 4), ('0x44', 5)]\n");
  }
}

// Every subtable of the character map, control codes included, as the font had it, and every
// Unicode subtable mapping each code alike (cmap_compare.py): Unicode subtables that map U+0000 or
// leave it unmapped, U+000D and U+007F, beside a Macintosh subtable that gives byte 0, control
// bytes and byte 0x7F (which the encoding gives no Unicode value) glyphs of their own.
TEST(LosslessCmap, EverySubtableKeepsItsCodesControlsIncluded) {
  for (const std::string& font : {fixture("mac-controls.ttf"), fixture("mac-null.ttf"), fixture("mac-roman.ttf"),
                                 fixture("cmap-kept.ttf"), fixture("unicode-full.ttf"),
                                 fixture("unicode-full-06.ttf"), std::string("NotoSansLycian-Regular.ttf")}) {
    SCOPED_TRACE(font);
    const fs::path source = zelktest::fontPath(font);
    zelktest::TempDir dir;
    open(source);
    saveAs(dir / "out.ttf");
    std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "cmap_compare.py", std::ios::binary);
    bool ok = false;
    const std::string report = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                   {source.string(), (dir / "out.ttf").string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "OK\n");
  }
}

// A full map that only a Unicode-platform format 12 subtable holds, beside a Windows format 4
// subtable of the basic plane alone, comes back whole as fontTools' best map; byte 0 (NUL) of the
// Macintosh subtable the save adds shows glyph 1 where that is an empty .null glyph, and no glyph
// where glyph 1 is the letter A.
TEST(LosslessCmap, FullUnicodeMapIsKeptAndNulShowsNoLetter) {
  for (const auto& [font, nul] :
       {std::pair{"unicode-full.ttf", ".notdef"}, std::pair{"unicode-full-06.ttf", ".null"}}) {
    SCOPED_TRACE(font);
    const fs::path source = zelktest::fontPath(fixture(font));
    zelktest::TempDir dir;
    open(source);
    saveAs(dir / "out.ttf");
    bool ok = false;
    const std::string report = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
source, saved = TTFont(sys.argv[1]), TTFont(sys.argv[2])
best = saved.getBestCmap()
mac = saved["cmap"].getcmap(1, 0).cmap
print(best == source.getBestCmap(), sorted(hex(c) for c in best if c > 0xFFFF), mac.get(0, ".notdef"))
)PY",
                                                   {source.string(), (dir / "out.ttf").string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, std::string("True ['0x1f600', '0x1f641'] ") + nul + "\n");
  }
}

// The regular bit and the Latin 1 code page are the font's own while what they follow stands as
// the font had it; once the user changes the weight or the Basic Latin range, the next save
// derives them again.
TEST(LosslessOS2, StyleBitsAreDerivedOnceTheirSourceChanges) {
  open(zelktest::fontPath(fixture("os2-style-bits.ttf")));
  zelktest::TempDir dir;
  auto& m = ZELK3H::METRICS;
  auto saved = [&](const char* name) {
    saveAs(dir / name);
    return std::pair{ZELK3H::METRICS.fsSelection, zelk::getBE32(TTHMOD::OS2TABLE.data() + 78)};
  };
  EXPECT_EQ(saved("same.ttf"), (std::pair<uint16_t, uint32_t>{0x0080, 0x00000002}));
  m.usWeightClass = 500;
  m.ulUnicodeRange[0] &= ~1u;
  EXPECT_EQ(saved("changed.ttf"), (std::pair<uint16_t, uint32_t>{0x0080, 0x00000002}));
  m.usWeightClass = 400;
  m.ulUnicodeRange[0] |= 1u;
  EXPECT_EQ(saved("back.ttf"), (std::pair<uint16_t, uint32_t>{0x00C0, 0x00000003}));
}

// Subtables other than horizontal pairs index glyphs: they go once a glyph is added.
TEST(LosslessKerning, OtherSubtablesGoWhenTheGlyphSetChanges) {
  open(zelktest::fontPath(fixture("kern-other-subtables.ttf")));
  EXPECT_EQ(KERNST::NUMKERNS, 2);
  EXPECT_EQ(TTHMOD::KERNHEADER.keptCount, 4);
  zelktest::TempDir dir;
  saveAs(dir / "same.ttf");
  TTHMOD::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
  saveAs(dir / "more.ttf");
  bool ok = false;
  const std::string counts = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
print([len(TTFont(p)['kern'].kernTables) for p in sys.argv[1:]])
)PY",
                                                 {(dir / "same.ttf").string(), (dir / "more.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << counts;
  EXPECT_EQ(counts, "[5, 1]\n");
}

// Of a kern table in the Apple form only the horizontal pairs are kept: the save names the
// subtables it leaves out. A table in the Windows form keeps its other subtables: not a word.
TEST(LosslessKerning, AppleFormSubtablesLeftOutAreNamed) {
  const struct {
    const char* font;
    const char* notice;
  } cases[] = {
      {"kern-apple-classes.ttf",
       "This kern subtable was left out: format 2 (class kerning).\nOf a kern table in the Apple form (version 1) the "
       "program keeps the horizontal pairs (format 0) only; the kerning the other subtables held is lost."},
      {"kern-other-subtables.ttf", ""},
      {"kern-subtables.ttf", ""},
  };
  for (const auto& c : cases) {
    open(zelktest::fontPath(fixture(c.font)));
    zelktest::TempDir dir;
    saveAs(dir / "out.ttf");
    EXPECT_EQ(TTHMOD::KERNLEFTOUTNOTICE(), c.notice) << c.font;
  }
  // the pairs of the Apple-form table, in a sound font
  open(zelktest::fontPath(fixture("kern-apple-classes.ttf")));
  zelktest::TempDir dir;
  saveAs(dir / "out.ttf");
  bool ok = false;
  const std::string kern = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
print([(t.format, sorted(t.kernTable.items())) for t in TTFont(sys.argv[1])['kern'].kernTables])
)PY",
                                               {(dir / "out.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << kern;
  EXPECT_EQ(kern, "[(0, [(('g000', 'g001'), -40), (('g002', 'g003'), -20)])]\n");
  std::string ots;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote((dir / "out.ttf").string()) + " 2>&1", &ots), 0)
      << ots;
}

// The names from ID 256 on that a font's layout features refer to stay with a renamed font: in
// every language while it keeps its other languages, in English alone once they are dropped.
TEST(LosslessNames, UiNamesOfARenamedFont) {
  const struct {
    int32_t keep;
    const char* records;
  } cases[] = {
      {1, "[(1, 0, 0, 256), (3, 1, 1031, 259), (3, 1, 1033, 256), (3, 1, 1033, 257), (3, 1, 1033, 258), (3, 1, 1049, 256)]\n"},
      {0, "[(1, 0, 0, 256), (3, 1, 1033, 256), (3, 1, 1033, 257), (3, 1, 1033, 258)]\n"},
  };
  for (const auto& c : cases) {
    open(zelktest::fontPath(fixture("ui-names.ttf")));
    TTHMOD::RENAMEFONT(u"Renamed", u"Regular", u"Renamed Regular", c.keep);
    zelktest::TempDir dir;
    saveAs(dir / "renamed.ttf");
    bool ok = false;
    const std::string records = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
print(sorted((n.platformID, n.platEncID, n.langID, n.nameID) for n in TTFont(sys.argv[1])['name'].names if n.nameID >= 256))
)PY",
                                                    {(dir / "renamed.ttf").string()}, &ok);
    ASSERT_TRUE(ok) << records;
    EXPECT_EQ(records, c.records) << "keep " << c.keep;
  }
}

// A variable font's axis and instance names as the variation dialogs edit them (8-bit texts): an
// edited name takes its new text in every record of it the font has in English, UTF-16 in the
// Windows and Unicode records and Mac Roman bytes in the Macintosh one, where the Macintosh
// record stays as it was when a character has no Mac Roman byte; its French record stays, and so
// do the names nobody edited. A new name gets a Windows English record, and a Macintosh one
// when Mac Roman holds it. Saved directly and through a glyph data file.
class EditedVariationNames : public ::testing::TestWithParam<bool> {};

TEST_P(EditedVariationNames, WrittenInEachPlatformsEncoding) {
  open(zelktest::fontPath(fixture("var-names.ttf")));
  ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  EXPECT_EQ(VARDIA::SETNAMESTRING(256, "St\xE4rke \xDC"), 256);         // the axis: Mac Roman has both
  EXPECT_EQ(VARDIA::SETNAMESTRING(258, "Fett \xBD"), 258);               // an instance: no Mac Roman byte for 1/2
  EXPECT_EQ(VARDIA::SETNAMESTRING(0xFFFF, "Breit \xE9"), 260);           // new names
  EXPECT_EQ(VARDIA::SETNAMESTRING(0xFFFF, "Schmal \xBE"), 261);
  zelktest::TempDir dir;
  if (GetParam()) throughGlyphData(dir / "font.gfs");
  saveAs(dir / "edited.ttf");
  bool ok = false;
  const std::string records = zelktest::runPython(R"PY(
import sys
from fontTools.ttLib import TTFont
for n in sorted(TTFont(sys.argv[1])['name'].names, key=lambda n: (n.nameID, n.platformID, n.platEncID, n.langID)):
    if n.nameID >= 256:
        print(n.platformID, n.platEncID, hex(n.langID), n.nameID, ascii(n.toUnicode()))
)PY",
                                                  {(dir / "edited.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << records;
  EXPECT_EQ(records,
            "0 3 0x0 256 'St\\xe4rke \\xdc'\n"
            "1 0 0x0 256 'St\\xe4rke \\xdc'\n"
            "3 1 0x409 256 'St\\xe4rke \\xdc'\n"
            "3 1 0x40c 256 'Poids'\n"
            "1 0 0x0 257 'Regular'\n"
            "3 1 0x409 257 'Regular'\n"
            "3 1 0x40c 257 'Normal'\n"
            "1 0 0x0 258 'Halbfett \\u03a9'\n"
            "3 1 0x409 258 'Fett \\xbd'\n"
            "3 1 0x40c 258 'Demi-gras'\n"
            "3 1 0x409 259 'FixtureVarNames-Halbfett'\n"
            "1 0 0x0 260 'Breit \\xe9'\n"
            "3 1 0x409 260 'Breit \\xe9'\n"
            "3 1 0x409 261 'Schmal \\xbe'\n");
}

INSTANTIATE_TEST_SUITE_P(Saves, EditedVariationNames, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ThroughGlyphData" : "Direct"; });

}  // namespace
