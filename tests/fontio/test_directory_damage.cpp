// Fonts whose table directory lists a tag more than once (a table's record carrying another
// table's tag): read from the last record of the tag, as other programs read it, the others left
// out and named; and fonts whose maxp counts fewer glyphs than their outlines hold (CFF or
// TrueType): every glyph kept, the disagreement named, maxp written with the glyphs written; and
// fonts whose file ends within or before a table: the table left out and named, or the font
// refused naming it where it cannot be read without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_load_util.h"

namespace {

namespace fs = std::filesystem;
using loadtest::FontBytes;

class DirectoryDamage : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  // ots-sanitize passes the saved font, which opens without a word.
  void expectSoundAndQuiet(const fs::path& out) {
    std::string said;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                       zelktest::shellQuote((dir_ / "ots.ttf").string()) + " 2>&1",
                                   &said),
              0)
        << said;
    ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0));
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
  }
  zelktest::TempDir dir_;
};

// The saved font SAVED against the damaged SOURCE, as other programs read SOURCE (the last record
// of a tag): ots-sanitize passes SAVED; each of GDEF, GPOS and GSUB that SAVED has holds the bytes
// of SOURCE's last record of that tag, and SAVED has no other; SAVED maps the codes fontTools
// reads from SOURCE to the same glyphs. Prints "OK" or the differences.
constexpr const char* COMPARE = R"PY(
import struct, subprocess, sys
from fontTools.ttLib import TTFont
src, saved = sys.argv[1], sys.argv[2]
problems = []
r = subprocess.run(["ots-sanitize", saved, saved + ".ots"], capture_output=True, text=True)
if r.returncode != 0:
    problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip()[-300:])
data = open(src, "rb").read()
last = {}
for i in range(struct.unpack(">H", data[4:6])[0]):
    tag, _, off, length = struct.unpack(">4sLLL", data[12 + 16 * i:28 + 16 * i])
    last[tag.decode("latin-1")] = data[off:off + length]
s, t = TTFont(src), TTFont(saved)
for tag in ("GDEF", "GPOS", "GSUB"):
    if (tag in t.reader) != (tag in last):
        problems.append("%s %s" % (tag, "written" if tag in t.reader else "left out"))
    elif tag in t.reader and t.reader[tag] != last[tag]:
        problems.append(tag + " is not the last record's table")
if s.getBestCmap() != t.getBestCmap():
    problems.append("codes %s against %s" % (sorted(s.getBestCmap().items()), sorted(t.getBestCmap().items())))
print("\n".join(problems) if problems else "OK")
)PY";

// A count as the notices give it: "1,464".
std::string grouped(uint32_t n) {
  const std::string d = std::to_string(n);
  return d.size() > 3 ? d.substr(0, d.size() - 3) + "," + d.substr(d.size() - 3) : d;
}

// The offset of the last record of tag in the file's directory.
uint32_t lastRecordOffset(const std::vector<uint8_t>& b, const std::string& tag) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < zelk::getBE16(b.data() + 4); ++i)
    if (std::string(reinterpret_cast<const char*>(b.data()) + 12 + 16 * i, 4) == tag) at = zelk::getBE32(b.data() + 20 + 16 * i);
  return at;
}

// Each record tagged as another table of the font: the font opens, read from the last record of
// the tag it lists twice, names the tag, and saves a font other programs read as they read the
// damaged one (the table whose record was retagged is gone from both).
TEST_F(DirectoryDamage, RepeatedTagIsReadFromItsLastRecord) {
  struct TCase {
    const char* from;
    const char* to;  // the tag listed twice
  };
  const FontBytes sound("fixtures/dir-layout.ttf");
  const TCase cases[] = {
      {"GDEF", "GPOS"},
      {"GPOS", "GSUB"},
      {"GDEF", "GSUB"},
      {"GSUB", "cmap"},  // the table before cmap: cmap is read from its own record
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " tagged " + c.to);
    FontBytes f = sound;
    f.rename(c.from, c.to);
    const fs::path in = f.write(dir_, "in.ttf");
    ASSERT_TRUE(TTHMOD::LOADFONT(in.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    ASSERT_EQ(TTHMOD::REPEATEDTAGS.size(), 1u);
    const TTHMOD::TREPEATEDTAG& r = TTHMOD::REPEATEDTAGS[0];
    EXPECT_EQ(TTHMOD::TAGTEXT(r.tag), std::string(c.to));
    ASSERT_EQ(r.leftOut.size(), 1u);
    EXPECT_EQ(r.kept.offset(), lastRecordOffset(f.bytes, c.to));
    // one record a tag, in both directories
    EXPECT_EQ(TTHMOD::NUMTABLES, sound.tables.size() - 1);
    EXPECT_EQ(TTHMOD::SOURCENUMTABLES(), sound.tables.size() - 1);
    const TTHMOD::TTABLETYPE tag{c.to[0], c.to[1], c.to[2], c.to[3]};
    ASSERT_NE(TTHMOD::TABLEINDEX(tag), 0);
    EXPECT_EQ(TTHMOD::TABLEDIR[TTHMOD::TABLEINDEX(tag)].offset(), r.kept.offset());
    EXPECT_EQ(TTHMOD::SOURCEDIR[TTHMOD::OTABLEINDEX(tag)].offset(), r.kept.offset());
    const std::string notice = TTHMOD::OPENNOTICE();
    const std::string what = TTHMOD::TAGTEXT(tag);
    EXPECT_EQ(notice.rfind("The font's table directory is damaged: it lists " + what + " twice.\n\n" + what +
                               " is read from the last of these records (",
                           0),
              0u)
        << notice;
    const std::string leftOut = grouped(r.leftOut[0].length()) + " bytes at byte " + grouped(r.leftOut[0].offset());
    EXPECT_NE(notice.find("as other programs read it. The other (" + leftOut +
                          ") is left out: it is not read, and saving does not write it."),
              std::string::npos)
        << notice;

    TTHMOD::OUTPUTTYPE = 0;
    const fs::path out = dir_ / "out.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    const std::string report = zelktest::runPython(COMPARE, {in.string(), out.string()}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "OK\n");
    // the saved font lists every tag once and opens without a word
    ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0));
    EXPECT_TRUE(TTHMOD::REPEATEDTAGS.empty());
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
  }
}

// Several repeated tags, and a tag listed three times, are named together; a font refused for
// what it holds under a repeated tag says so beside the reason.
TEST_F(DirectoryDamage, RepeatedTagsNamedTogetherAndInRefusals) {
  const FontBytes sound("fixtures/dir-layout.ttf");
  {
    FontBytes f = sound;
    f.rename("GDEF", "GSUB");
    f.rename("GPOS", "GSUB");
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "three.ttf").string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    ASSERT_EQ(TTHMOD::REPEATEDTAGS.size(), 1u);
    EXPECT_EQ(TTHMOD::REPEATEDTAGS[0].leftOut.size(), 2u);
    const std::string notice = TTHMOD::OPENNOTICE();
    EXPECT_NE(notice.find("it lists GSUB 3 times."), std::string::npos) << notice;
    EXPECT_NE(notice.find(") are left out: they are not read, and saving does not write them."), std::string::npos)
        << notice;
    EXPECT_EQ(TTHMOD::NUMTABLES, sound.tables.size() - 2);
  }
  {
    FontBytes f = sound;
    f.rename("GDEF", "GPOS");
    f.rename("head", "hhea");
    // hhea's record comes after head's: hhea is read from its own record, and head is missing
    EXPECT_FALSE(TTHMOD::LOADFONT(f.write(dir_, "two.ttf").string(), 0));
    EXPECT_EQ(TTHMOD::REPEATEDTAGS.size(), 2u);
    EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
              "Its hmtx or head table is missing or damaged. Its table directory lists GPOS, hhea more than once: the last "
              "record of each is read, as other programs read it.");
  }
  // the last cmap record holds another table: refused, the repeated tag named with the reason
  ASSERT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/dir-cmap-twice-last-bad.ttf").string(), 0));
  EXPECT_NE(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK)
                .find("Its table directory lists cmap twice: the last of these records is read, as other programs read it."),
            std::string::npos)
      << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
  // a sound font names nothing of the kind
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/dir-layout.ttf").string(), 0));
  EXPECT_TRUE(TTHMOD::REPEATEDTAGS.empty());
  EXPECT_EQ(TTHMOD::REPEATEDTAGSREASON(), "");
  EXPECT_EQ(TTHMOD::NUMTABLES, sound.tables.size());
}

// A gasp table shorter than its header or its ranges (as when a later record tagged gasp holds
// another table) is left out and named, costing nothing else: the font opens and saves without
// gasp, and ots-sanitize passes the save.
TEST_F(DirectoryDamage, DamagedGaspIsLeftOutNamed) {
  const struct {
    const char* what;
    uint32_t length;    // the directory's length of the table, 0: as it is
    int32_t addRanges;  // added to numRanges
    const char* said;
  } cases[] = {
      {"one range more than the table holds", 0, 1, "it gives 301 ranges, which take 1208 bytes, where the table has 1204"},
      {"shorter than its header", 3, 0, "it is 3 bytes long, shorter than its 4-byte header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontBytes f("fixtures/gasp-long.ttf");
    const loadtest::Table& gasp = f.table("gasp");
    if (c.length) f.put32(gasp.record + 12, c.length);
    f.put16(gasp.offset + 2, uint16_t(f.u16(gasp.offset + 2) + c.addRanges));
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "in.ttf").string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "The font's gasp table is damaged: " + std::string(c.said) +
                                        ".\n\nThe font works without it (renderers then choose how to smooth its glyphs at "
                                        "each size): it is not read, and saving leaves it out.");
    TTHMOD::OUTPUTTYPE = 0;
    const fs::path out = dir_ / "out.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    EXPECT_EQ(zelktest::sfntTables(out).count("gasp"), 0u);
    expectSoundAndQuiet(out);
  }
}

// A table the file ends within or before: one the font can do without is left out and named, the
// font opens and saves without it (ots-sanitize passes the save, which opens without a word); one
// the font cannot be read without refuses the font naming that table.
TEST_F(DirectoryDamage, TablesPastTheFileEndAreLeftOutNamedOrRefuseTheFont) {
  const struct {
    const char* what;
    const char* table;     // the table moved past the file's end, or the last table cut short
    uint32_t offsetPast;   // how far past the file's end it is moved; 0: the file cut one byte short
    const char* said;      // what the notice or the refusal says of it
    bool opens;
  } cases[] = {
      {"last table one byte short", "GSUB", 0, "GSUB: 80 bytes at byte 1,656; the file ends 1 byte before its end", true},
      {"table past the file", "GPOS", 8, "GPOS: 160 bytes at byte 1,744; the file ends at byte 1,736, before it begins",
       true},
      {"post past the file", "post", 0x10000, "post: 62 bytes at byte 67,272; the file ends at byte 1,736, before it begins",
       true},
      {"glyf past the file", "glyf", 1,
       "Its glyf table runs past the end of the file (152 bytes at byte 1,737; the file ends at byte 1,736, before it "
       "begins), and a font cannot be read without it.",
       false},
      {"hmtx past the file", "hmtx", 4,
       "Its hmtx table runs past the end of the file (28 bytes at byte 1,740; the file ends at byte 1,736, before it "
       "begins), and a font cannot be read without it.",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontBytes f(c.offsetPast ? "fixtures/dir-layout.ttf" : "fixtures/table-cut-short.ttf");
    if (c.offsetPast) f.put32(f.table(c.table).record + 8, uint32_t(f.bytes.size()) + c.offsetPast);
    const fs::path in = f.write(dir_, "in.ttf");
    if (!c.opens) {
      EXPECT_FALSE(TTHMOD::LOADFONT(in.string(), 0));
      EXPECT_EQ(TTHMOD::ETRACK, 0);
      EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK), c.said);
      continue;
    }
    ASSERT_TRUE(TTHMOD::LOADFONT(in.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    ASSERT_EQ(TTHMOD::CUTTABLES.size(), 1u);
    EXPECT_EQ(TTHMOD::TAGTEXT(TTHMOD::CUTTABLES[0].tag()), c.table);
    EXPECT_EQ(TTHMOD::TABLEINDEX(TTHMOD::CUTTABLES[0].tag()), 0);
    EXPECT_EQ(TTHMOD::OTABLEINDEX(TTHMOD::CUTTABLES[0].tag()), 0);
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "The font's file is cut short: it ends before the end of a table.\n\n" +
                                        std::string(c.said) +
                                        "\n\nThe table is left out: it is not read, and saving does not copy it.");
    TTHMOD::OUTPUTTYPE = 0;
    const fs::path out = dir_ / "out.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    // the save copies no byte of it; post, which saving makes itself, is written anew from the
    // glyph names the font is given without it
    const auto written = zelktest::sfntTables(out);
    const auto source = zelktest::sfntTables(zelktest::fontPath("fixtures/dir-layout.ttf"));
    if (std::string(c.table) == "post") EXPECT_NE(written.at("post"), source.at("post"));
    else EXPECT_EQ(written.count(c.table), 0u);
    for (const char* kept : {"GDEF", "GPOS", "GSUB"})
      if (std::string(kept) != c.table) EXPECT_EQ(written.at(kept), source.at(kept)) << kept;
    expectSoundAndQuiet(out);
  }
}

// The saved font against the damaged SOURCE, both with the ten glyphs of the maxp fixtures: maxp
// counts the glyphs the outlines hold (CharStrings, or loca's offsets), every glyph of SOURCE's
// outlines is kept with its name, GSUB is SOURCE's byte for byte, the ligatures' codes map to them
// with their metrics, ots-sanitize passes it. Prints "OK" or the differences.
constexpr const char* COMPAREMAXP = R"PY(
import subprocess, sys
from fontTools.ttLib import TTFont
src, saved = sys.argv[1], sys.argv[2]
problems = []
r = subprocess.run(["ots-sanitize", saved, saved + ".ots"], capture_output=True, text=True)
if r.returncode != 0:
    problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip()[-300:])
s, t = TTFont(src), TTFont(saved)
if "CFF " in t:
    outlines = len(t["CFF "].cff.topDictIndex[0].CharStrings.charStringsIndex)
else:
    outlines = len(t.reader["loca"]) // (4 if t["head"].indexToLocFormat else 2) - 1
if t["maxp"].numGlyphs != outlines:
    problems.append("maxp counts %d glyphs, the outlines %d" % (t["maxp"].numGlyphs, outlines))
order = [".notdef", "space", "A", "B", "C", "f", "i", "f_i", "f_f", "f_f_i"]
if t.getGlyphOrder() != order:
    problems.append("glyphs %s" % t.getGlyphOrder())
if t.reader["GSUB"] != s.reader["GSUB"]:
    problems.append("GSUB changed")
for code, name in ((0xFB01, "f_i"), (0xFB00, "f_f"), (0xFB03, "f_f_i")):
    if t.getBestCmap().get(code) != name:
        problems.append("U+%04X maps to %s" % (code, t.getBestCmap().get(code)))
for name in ("f_i", "f_f", "f_f_i"):
    if t["hmtx"][name] != (600, 60):
        problems.append("%s metrics %s" % (name, t["hmtx"][name]))
print("\n".join(problems) if problems else "OK")
)PY";

// Outlines of 10 glyphs under a maxp counting fewer: CFF ones under 7 (with hmtx whole, and with
// hmtx holding only maxp's 7), TrueType ones whose loca lists 10 under 5 (fewer than hhea's 7
// advance widths) or 7 (hmtx holding only maxp's 7): every glyph opens and saves, the disagreement
// named, TrueType glyphs past hmtx's entries where glyf places them. A maxp counting more glyphs
// than the outlines hold is refused naming both counts, and a loca padded by a zero entry is no
// glyph more.
TEST_F(DirectoryDamage, GlyphsPastMaxpAreKept) {
  const std::string cffTaken =
      " The hmtx table ends before the metrics of the last 3 glyphs: they take the last advance width given and a left "
      "side bearing of 0.";
  const std::string ttTaken =
      " The hmtx table ends before the metrics of the last 3 glyphs: they take the last advance width given, and stay "
      "where the glyf table places them.";
  const struct {
    const char* font;
    uint32_t maxp;
    bool trueType;
    std::string said;
  } cases[] = {
      {"fixtures/cff-maxp-short.otf", 7, false, ""},
      {"fixtures/cff-maxp-short-hmtx.otf", 7, false, cffTaken},
      {"fixtures/tt-maxp-short.ttf", 5, true, ""},
      {"fixtures/tt-maxp-short-hmtx.ttf", 7, true, ttTaken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path in = zelktest::fontPath(c.font);
    ASSERT_TRUE(TTHMOD::LOADFONT(in.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    EXPECT_EQ(TTHMOD::NUMGLYPHS, 10);
    EXPECT_EQ(TTHMOD::SOURCEGLYPHCOUNT, 10);
    EXPECT_EQ(TTHMOD::MAXPSHORT.maxp, c.maxp);
    EXPECT_EQ(TTHMOD::MAXPSHORT.outlines, 10u);
    for (uint16_t g = 7; g < 10; ++g) {
      EXPECT_EQ(TTHMOD::GLYPHDATA[g].numberOfContours(), 1) << g;
      EXPECT_EQ(TTHMOD::HMTX[g + 1].advance(), 600) << g;
      if (c.trueType) EXPECT_EQ(TTHMOD::GLYPHDATA[g].xMin() - TTHMOD::HMTX[g + 1].lsb(), 0) << g;
    }
    EXPECT_EQ(TTHMOD::GETPSNAMEEX(9, 0), "f_f_i");
    EXPECT_EQ(TTHMOD::GETGUCODEEX(9), 0xFB03u);
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "The font's maxp table is damaged: it counts " + std::to_string(c.maxp) +
                                        " glyphs where its " +
                                        (c.trueType ? "TrueType outlines (loca table)" : "CFF outlines") +
                                        " hold 10.\n\nAll 10 glyphs of the outlines are kept, the " +
                                        std::to_string(10 - c.maxp) +
                                        " past maxp's count included, and saving writes maxp with 10." + c.said);
    std::vector<std::string> outs{"out.otf"};
    if (c.trueType) outs.push_back("out.ttf");
    for (const std::string& out : outs) {
      SCOPED_TRACE(out);
      TTHMOD::OUTPUTTYPE = fs::path(out).extension() == ".otf" ? 1 : 0;
      const fs::path saved = dir_ / out;
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      bool ok = false;
      const std::string report = zelktest::runPython(COMPAREMAXP, {in.string(), saved.string()}, &ok);
      ASSERT_TRUE(ok) << report;
      EXPECT_EQ(report, "OK\n");
    }
    ASSERT_TRUE(TTHMOD::LOADFONT((dir_ / outs.back()).string(), 0));
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
  }
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/cff-maxp-long.otf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 3);
  EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
            "Its maxp table counts 12 glyphs where its CFF outlines hold 10: the glyphs past the outlines' last have none.");
  EXPECT_FALSE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/tt-maxp-long.ttf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 8);
  EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
            "Its loca table holds the offsets of 10 glyphs where its maxp table counts 12 glyphs: the glyphs past "
            "loca's last would have no outlines.");
  // the same without the bearings of the two glyphs past the outlines: hmtx lacks them first
  FontBytes noBearings("fixtures/tt-maxp-long.ttf");
  noBearings.put32(noBearings.table("hmtx").record + 12, noBearings.table("hmtx").length - 4);
  EXPECT_FALSE(TTHMOD::LOADFONT(noBearings.write(dir_, "hmtx.ttf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 6);
  EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
            "Its hmtx table holds the metrics of 10 glyphs where its maxp table counts 12 glyphs (and its hhea table 7 "
            "advance widths): the glyphs past hmtx's last would have no metrics.");
  // and a maxp counting fewer glyphs than hhea gives advance widths, with loca no longer than
  // maxp's count: refused naming both counts
  FontBytes fewer("fixtures/tt-maxp-short.ttf");
  fewer.put32(fewer.table("loca").record + 12, 6 * 2);
  EXPECT_FALSE(TTHMOD::LOADFONT(fewer.write(dir_, "fewer.ttf").string(), 0));
  EXPECT_EQ(TTHMOD::ETRACK, 3);
  EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK),
            "Its hhea table gives 7 advance widths (numberOfHMetrics) where its maxp table counts 5 glyphs: a font has "
            "one for each glyph at most.");
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/tt-loca-padded.ttf").string(), 0))
      << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 10);
  EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
}

// The count of the CharStrings INDEX, read without the CFF reader: the glyphs of whole tables; a
// table cut anywhere gives nothing or the same count, never a read past it.
TEST_F(DirectoryDamage, CharStringsCountOfWholeAndCutTables) {
  const struct {
    const char* font;
    uint32_t glyphs;
  } cases[] = {
      {"fixtures/cff-maxp-short.otf", 10},
      {"StandardSymbolsPS.otf", 191},
      {"LeagueSpartan-Regular.otf", 645},
      {"Cantarell-Regular.otf", 1322},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> cff = zelktest::fontTable(c.font, "CFF ");
    ASSERT_FALSE(cff.empty()) << c.font;
    EXPECT_EQ(TTHMOD::CFFCHARSTRINGSCOUNT(cff.data(), cff.size()), std::optional<uint32_t>(c.glyphs)) << c.font;
    for (size_t cut = 0; cut < cff.size(); cut += 1 + cut / 16) {
      const std::vector<uint8_t> part(cff.begin(), cff.begin() + std::ptrdiff_t(cut));
      const auto n = TTHMOD::CFFCHARSTRINGSCOUNT(part.data(), part.size());
      EXPECT_TRUE(!n || *n == c.glyphs) << c.font << " cut at " << cut;
    }
  }
  const std::vector<uint8_t> glyf = zelktest::fontTable("NotoSansLycian-Regular.ttf", "glyf");
  EXPECT_FALSE(TTHMOD::CFFCHARSTRINGSCOUNT(glyf.data(), glyf.size()));
}

}  // namespace
