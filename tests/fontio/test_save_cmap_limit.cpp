// A character map edited past what one format 4 subtable holds: the save keeps every code (a format
// 12 subtable holds them all beside the format 4 that holds what fits) and says which codes only
// the format 12 subtable holds; mapped back under the limit, the font is written as it came.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// The Unicode subtables of the saved font as fontTools reads them: each code the source maps and
// each of the added codes (argv[3..]: first code, count, step, first glyph, glyphs cycled) must be
// on its glyph in the union of the subtables, no subtable may map a code otherwise, and a format 4
// subtable that leaves codes out must hold every code below the first it leaves out. Prints the
// records and "short" when the format 4 subtable leaves codes out.
const char* kCodesScript = R"PY(
import sys, subprocess
from fontTools.ttLib import TTFont
src, out = sys.argv[1], sys.argv[2]
first, count, step, glyph0, cycle = map(int, sys.argv[3:8])
s, o = TTFont(src), TTFont(out)
order_s, order_o = s.getGlyphOrder(), o.getGlyphOrder()
want = {c: order_s.index(g) for c, g in s.getBestCmap().items() if order_s.index(g) != 0}
for i in range(count):
    want[first + step * i] = glyph0 + i % cycle
problems = []
subs = [t for t in o["cmap"].tables if t.platformID in (0, 3) and t.format in (4, 12)]
union = {}
for t in subs:
    m = {c: order_o.index(g) for c, g in t.cmap.items()}
    union.update(m)
    bad = [c for c, g in m.items() if want.get(c) != g and not (c < 0x20 and g == 0)]
    if bad:
        problems.append("(%d, %d, %d) maps U+%04X wrongly" % (t.platformID, t.platEncID, t.format, bad[0]))
lost = sorted(c for c in want if c not in union)
if lost:
    problems.append("%d codes lost, from U+%04X" % (len(lost), lost[0]))
four = [t for t in subs if t.format == 4][0].cmap
short = sorted(c for c in want if c <= 0xFFFF and c not in four)
if short and any(c < short[0] and c not in four for c in want):
    problems.append("the format 4 subtable leaves out a code below U+%04X" % short[0])
r = subprocess.run(["ots-sanitize", out, "/dev/null"], capture_output=True, text=True)
if r.returncode != 0:
    problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip()[-200:])
print(" ".join(sorted("(%d,%d,%d)" % (t.platformID, t.platEncID, t.format) for t in o["cmap"].tables)))
print("short" if short else "whole")
print("\n".join(problems) if problems else "OK")
)PY";

TEST(SaveCmapLimit, AMapEditedPastTheFormat4LimitKeepsEveryCodeAndSaysSo) {
  const struct {
    const char* font;
    const char* records;  // the saved font's subtables once the map fills the format 4 subtable
  } cases[] = {
      {"LiberationSans-Regular.ttf", "(0,3,4) (0,4,12) (1,0,6) (3,1,4) (3,10,12)"},
      {"Cantarell-Regular.otf", "(0,3,4) (0,4,12) (1,0,6) (3,1,4) (3,10,12)"},
  };
  zelktest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path source = zelktest::copyFont(c.font, dir.path());
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0)) << TTHMOD::ETRACK;
    const fs::path out = dir / (std::string("out") + source.extension().string());
    TTHMOD::OUTPUTTYPE = source.extension() == ".otf" ? 1 : 0;
    // 9,000 codes, every other one, each on its own glyph: one segment apiece, more than fit
    const uint32_t first = 0x4E00, count = 9000, step = 2, glyph0 = 3, cycle = TTHMOD::NUMGLYPHS - 3;
    for (uint32_t i = 0; i < count; ++i) TTHMOD::SETCMAP(uint16_t(glyph0 + i % cycle), uint16_t(first + step * i), 0);
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    const std::string notice = TTHMOD::CMAPLEFTOUTNOTICE();
    EXPECT_NE(notice.find("the format 12 subtable every code"), std::string::npos) << notice;
    bool ok = false;
    std::string said = zelktest::runPython(
        kCodesScript,
        {source.string(), out.string(), std::to_string(first), std::to_string(count), std::to_string(step),
         std::to_string(glyph0), std::to_string(cycle)},
        &ok);
    ASSERT_TRUE(ok) << said;
    EXPECT_EQ(said, std::string(c.records) + "\nshort\nOK\n");

    // The added codes unmapped again: the map fits, nothing is said and no format 12 subtable is
    // added to a font that had none.
    for (uint32_t i = 0; i < count; ++i) TTHMOD::DELCMAP(uint16_t(first + step * i));
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    EXPECT_EQ(TTHMOD::CMAPLEFTOUTNOTICE(), "");
    said = zelktest::runPython(kCodesScript,
                               {source.string(), out.string(), std::to_string(first), "0", "1", "1", "1"}, &ok);
    ASSERT_TRUE(ok) << said;
    EXPECT_EQ(said.substr(said.find('\n') + 1), "whole\nOK\n");
    EXPECT_EQ(said.find("12)"), std::string::npos) << said;
  }
}

}  // namespace
