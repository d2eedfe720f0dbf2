// Fonts whose hmtx or loca table ends within its last entry: read with the missing entry as the
// table's format gives it (a left side bearing of 0; the last glyph ending where glyf ends), the
// damage named after opening, and saved whole. Tables shorter than that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_load_util.h"

namespace {

namespace fs = std::filesystem;
using loadtest::FontBytes;

class ShortTables : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  zelktest::TempDir dir_;
};

// fontTools reads every glyph of SOURCE (its loca completed with the end of glyf, where it lacks
// its last entry) and of SAVED and compares their points and flags; the saved font must pass
// ots-sanitize and give the last glyph the advance of the glyph before it and a left side
// bearing of its xMin. Prints "OK" or the differences.
constexpr const char* COMPARE = R"PY(
import struct, subprocess, sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph
src, saved = sys.argv[1], sys.argv[2]
problems = []
r = subprocess.run(["ots-sanitize", saved, saved + ".ots"], capture_output=True, text=True)
if r.returncode != 0:
    problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip()[-300:])
s = TTFont(src)
glyf = s.reader["glyf"]
long = s["head"].indexToLocFormat == 1
raw = s.reader["loca"]
loca = [v * (1 if long else 2) for v in struct.unpack(">%d%s" % (len(raw) // (4 if long else 2), "L" if long else "H"), raw)]
n = s["maxp"].numGlyphs
if len(loca) == n:
    loca.append(len(glyf))
t = TTFont(saved)
order = t.getGlyphOrder()
for g in range(n):
    a = Glyph(glyf[loca[g]:loca[g + 1]])
    a.expand(None)
    b = t["glyf"][order[g]]
    pa = list(a.getCoordinates(None)[0]) if a.numberOfContours > 0 else []
    pb = list(b.getCoordinates(t["glyf"])[0]) if b.numberOfContours != 0 else []
    if pa != pb:
        problems.append("glyph %d: %s against %s" % (g, pa, pb))
last = order[n - 1]
adv, lsb = t["hmtx"][last]
b = t["glyf"][last]
if adv != t["hmtx"][order[n - 2]][0] or lsb != (b.xMin if b.numberOfContours else 0):
    problems.append("last glyph's metrics: %d %d" % (adv, lsb))
print("\n".join(problems) if problems else "OK")
)PY";

TEST_F(ShortTables, ReadWithTheLastEntryAsItsFormatGivesIt) {
  const fs::path font = zelktest::fontPath("fixtures/short-hmtx-loca.ttf");
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 4);
  // B, the last glyph: A's advance and the side bearing taken as 0
  EXPECT_EQ(TTHMOD::HMTX[4].advance(), 600);
  EXPECT_EQ(TTHMOD::HMTX[4].lsb(), 0);
  EXPECT_EQ(TTHMOD::HMTX[3].lsb(), 60);
  EXPECT_EQ(TTHMOD::GLYPHDATA[3].numberOfContours(), 1);
  EXPECT_EQ(TTHMOD::GLYPHDATA[3].yMin(), -100);
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_NE(notice.find("hmtx is 2 bytes short: the left side bearing of the last glyph, 'B' (3), was taken as 0."),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find("loca is 4 bytes short: the last glyph, 'B' (3), was taken to end where the glyf table ends."),
            std::string::npos)
      << notice;

  TTHMOD::OUTPUTTYPE = 0;
  const fs::path out = dir_ / "saved.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string report = zelktest::runPython(COMPARE, {font.string(), out.string()}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n");

  // The saved font is whole: it opens without a word.
  ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0));
  EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
}

// The same with the directory giving other lengths: a table shorter than its last entry is
// refused at its stage, as is one that ends within an entry before the last.
TEST_F(ShortTables, ShorterThanTheLastEntryIsRefused) {
  struct TCase {
    const char* what;
    const char* font;
    const char* tag;
    uint32_t cut;     // bytes taken from the directory's length
    int32_t stage;    // refused at this stage; 0 when the font opens
    const char* said;  // in the notice after opening
  };
  const TCase cases[] = {
      {"hmtx 1 byte shorter", "fixtures/short-hmtx-loca.ttf", "hmtx", 1, 6, nullptr},
      {"loca 1 byte shorter (long offsets)", "fixtures/short-hmtx-loca.ttf", "loca", 1, 8, nullptr},
      {"hmtx without its last long metric's bearing", "NotoSansLycian-Regular.ttf", "hmtx", 2, 0,
       "hmtx is 2 bytes short: the left side bearing of the last glyph, 'uni00A0' (33)"},
      {"hmtx ending within its last long metric's bearing", "NotoSansLycian-Regular.ttf", "hmtx", 1, 0, "hmtx is 1 byte short"},
      {"hmtx without its last long metric", "NotoSansLycian-Regular.ttf", "hmtx", 4, 6, nullptr},
      {"loca without its last entry (short offsets)", "NotoSansLycian-Regular.ttf", "loca", 2, 0,
       "loca is 2 bytes short: the last glyph, 'uni00A0' (33)"},
      {"loca without its last two entries (short offsets)", "NotoSansLycian-Regular.ttf", "loca", 4, 8, nullptr},
  };
  for (const TCase& c : cases) {
    FontBytes f(c.font);
    const uint32_t rec = f.table(c.tag).record;
    f.put32(rec + 12, f.u32(rec + 12) - c.cut);
    const fs::path in = f.write(dir_, "in.ttf");
    const bool opened = TTHMOD::LOADFONT(in.string(), 0);
    if (c.stage != 0) {
      EXPECT_FALSE(opened) << c.what;
      EXPECT_EQ(TTHMOD::ETRACK, c.stage) << c.what;
      continue;
    }
    ASSERT_TRUE(opened) << c.what << ": " << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    const std::string notice = TTHMOD::OPENNOTICE();
    EXPECT_NE(notice.find(c.said), std::string::npos) << c.what << ": " << notice;
    // the last glyph (empty) keeps an empty outline; the one before keeps its own
    EXPECT_EQ(TTHMOD::GLYPHDATA[33].numberOfContours(), 0) << c.what;
    EXPECT_EQ(TTHMOD::HMTX[34].lsb(), 0) << c.what;
    TTHMOD::OUTPUTTYPE = 0;
    const fs::path out = dir_ / "out.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << c.what;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                   zelktest::shellQuote((dir_ / "ots.ttf").string()) + " >/dev/null 2>&1"),
              0)
        << c.what;
  }
}

}  // namespace
