// Components keep the flags that tell rasterizers how to place them (OVERLAP_COMPOUND,
// SCALED_COMPONENT_OFFSET, UNSCALED_COMPONENT_OFFSET) as the font gave them, however a save
// reaches them: unedited, stored anew from the outline record (as every edit stores a glyph, the
// flag of the component lending its metrics worked out again), or through a glyph data file. A
// font saved with CFF outlines draws each composite where FreeType draws the TrueType one, offsets
// scaled with their components included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// The placement flags and the metrics flag of every component, composite by composite.
const char* kFlagsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for n in f.getGlyphOrder():
    g = f['glyf'][n]
    if g.isComposite():
        print(n, ' '.join('%s:%#x' % (c.glyphName, c.flags & 0x1e00) for c in g.components))
)PY";

void storeEveryGlyph(const fs::path&) {
  auto nodes = NODESUNIT::newNodes();
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    TTHMOD::TEMPGLYPH temp{};
    TTHMOD::OPENGLYPH(*nodes, temp, g, false);
    nodes->Changed = 1;
    TTHMOD::CLOSEGLYPH(*nodes, uint16_t(g), true);
  }
}

void throughGlyphData(const fs::path& dir) {
  const fs::path gfs = dir / "font.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  zelktest::initFontProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
}

struct TRoad {
  const char* what;
  void (*before)(const fs::path& dir);
  const char* ext;
};

const TRoad kRoads[] = {
    {"unedited", nullptr, ".ttf"},
    {"every glyph stored anew", storeEveryGlyph, ".ttf"},
    {"through a glyph data file", throughGlyphData, ".ttf"},
    {"with CFF outlines", nullptr, ".otf"},
    {"stored anew, with CFF outlines", storeEveryGlyph, ".otf"},
};

TEST(ComponentFlags, KeptOnEveryRoadAndPlacedAsFreeTypePlacesThem) {
  const fs::path source = zelktest::fontPath("fixtures/composite-flags.ttf");
  zelktest::TempDir dir;
  bool ok = false;
  const std::string given = zelktest::runPython(kFlagsScript, {source.string()}, &ok);
  ASSERT_TRUE(ok) << given;
  ASSERT_NE(given.find("mirrored hook:0x800"), std::string::npos) << given;
  for (const TRoad& road : kRoads) {
    SCOPED_TRACE(road.what);
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0)) << TTHMOD::ETRACK;
    if (road.before) road.before(dir.path());
    if (HasFatalFailure()) return;
    const fs::path out = dir / (std::string("out") + road.ext);
    TTHMOD::OUTPUTTYPE = std::string(road.ext) == ".otf" ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    std::string report;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " 2>&1", &report), 0)
        << report;
    if (TTHMOD::OUTPUTTYPE == 0) {
      EXPECT_EQ(zelktest::runPython(kFlagsScript, {out.string()}, &ok), given);
      EXPECT_TRUE(ok);
    }
    // drawn where FreeType draws the source (the check places scaled offsets as FreeType does)
    EXPECT_EQ(zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/composite_check.py " +
                                       zelktest::shellQuote(source.string()) + " " + zelktest::shellQuote(out.string()),
                                   &report),
              0)
        << report;
  }
}

}  // namespace
