// What a save writes of font-wide tables that a font leaves out or holds beyond the program's
// records: the style values of a font without OS/2, a gasp table of more ranges than the gasp
// record holds (kept as it came, in a font and in a glyph data file).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

void open(const std::string& font) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font << " stage " << TTHMOD::ETRACK;
}

void saveAs(const fs::path& out) {
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << "stage " << TTHMOD::ETRACK;
}

std::string python(const char* script, const std::vector<std::string>& args) {
  bool ok = false;
  const std::string out = zelktest::runPython(script, args, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

// ots-sanitize's verdict on the saved font, then what fontTools reads of its style values.
const char* kStyleScript = R"PY(
import sys, subprocess, tempfile, os
from fontTools.ttLib import TTFont
out = sys.argv[1]
with tempfile.TemporaryDirectory() as d:
    r = subprocess.run(['ots-sanitize', out, os.path.join(d, 'x')], capture_output=True, text=True)
print('ots', 'ok' if r.returncode == 0 else r.stderr.strip())
f = TTFont(out)
o = f['OS/2']
print('weight', o.usWeightClass, 'width', o.usWidthClass, 'macStyle 0x%04X' % f['head'].macStyle,
      'fsSelection 0x%04X' % o.fsSelection, 'typo', o.sTypoAscender, o.sTypoDescender, 'win', o.usWinAscent, o.usWinDescent)
)PY";

// A font without OS/2 gives no weight or width: it is saved as regular (400, 5), not condensed.
TEST(FontWideTables, FontWithoutOS2SavesTheRegularWeightAndWidth) {
  ASSERT_NO_FATAL_FAILURE(open("fixtures/no-os2.ttf"));
  EXPECT_EQ(ZELK3H::METRICS.usWeightClass, 400);
  EXPECT_EQ(ZELK3H::METRICS.usWidthClass, 5);
  zelktest::TempDir dir;
  const fs::path out = dir / "saved.ttf";
  saveAs(out);
  EXPECT_EQ(python(kStyleScript, {out.string()}),
            "ots ok\nweight 400 width 5 macStyle 0x0000 fsSelection 0x0040 typo 800 -200 win 800 200\n");
}

// The saved font's gasp table: "same" when its bytes are the source's, then its ranges as
// fontTools reads them (count, first, last) and ots-sanitize's verdict.
const char* kGaspScript = R"PY(
import sys, struct, subprocess, tempfile, os
from fontTools.ttLib import TTFont
src, out = sys.argv[1], sys.argv[2]
def table(p, want):
    b = open(p, 'rb').read(); n = struct.unpack('>H', b[4:6])[0]
    for i in range(n):
        tag, cs, off, ln = struct.unpack('>4sLLL', b[12 + 16 * i: 28 + 16 * i])
        if tag == want: return b[off:off + ln]
with tempfile.TemporaryDirectory() as d:
    r = subprocess.run(['ots-sanitize', out, os.path.join(d, 'x')], capture_output=True, text=True)
g = sorted(TTFont(out)['gasp'].gaspRange.items())
print('same' if table(src, b'gasp') == table(out, b'gasp') else 'changed', len(g), g[0], g[-2], g[-1],
      'ots', 'ok' if r.returncode == 0 else r.stderr.strip())
)PY";

const char* kLongGasp = "fixtures/gasp-long.ttf";

// A gasp table of 300 ranges opens; the record holds its first 256 and the save writes the table
// byte for byte as it came.
TEST(FontWideTables, LongGaspTableOpensAndSavesAsItCame) {
  ASSERT_NO_FATAL_FAILURE(open(kLongGasp));
  EXPECT_EQ(ZELK3H::GASP.numRanges(), ZELK3H::MAXGASPRANGES);
  EXPECT_EQ(ZELK3H::GASP.rangesAsRead(), 300u);
  EXPECT_EQ(ZELK3H::GASP.rangeMaxPPEM(256), 256);
  EXPECT_EQ(ZELK3H::METRICS.GASPSTATE, 3);
  zelktest::TempDir dir;
  const fs::path out = dir / "saved.ttf";
  saveAs(out);
  const std::string src = zelktest::fontPath(kLongGasp).string();
  EXPECT_EQ(python(kGaspScript, {src, out.string()}), "same 300 (1, 0) (299, 10) (65535, 11) ots ok\n");
}

// Through a glyph data file of the whole font the long table stays as it came too.
TEST(FontWideTables, LongGaspTableGoesThroughAGlyphDataFile) {
  ASSERT_NO_FATAL_FAILURE(open(kLongGasp));
  zelk::setClock([] { return std::time_t(1700000000); });
  zelktest::TempDir dir;
  const fs::path gfs = dir / "font.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  const ZELK3H::TGASP before = ZELK3H::GASP;
  zelktest::initFontProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  zelk::setClock({});
  EXPECT_TRUE(ZELK3H::GASP == before);
  const fs::path out = dir / "saved.ttf";
  saveAs(out);
  const std::string src = zelktest::fontPath(kLongGasp).string();
  EXPECT_EQ(python(kGaspScript, {src, out.string()}), "same 300 (1, 0) (299, 10) (65535, 11) ots ok\n");
}

}  // namespace
