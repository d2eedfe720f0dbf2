// A composite whose component lends it its metrics (USE_MY_METRICS, maybe through a chain of
// composites) follows that glyph when the glyph's advance or origin changes after the composite
// was last opened: a saved .ttf or .otf gives it the glyph's advance in hmtx, as a rasterizer
// takes it from the flagged component, and an lsb that puts its origin where the glyph's is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// composite-boxes.ttf: c_metrics takes its metrics from lens; c_chain from c_mid, which takes
// them from lens_off (whose origin is at x = 20).
constexpr int kLens = 2, kMetrics = 6, kChain = 11, kLensOff = 12, kMid = 13;

// For each glyph of a font file (by index): its hmtx advance and the origin its hmtx puts it at,
// the xMin of its outline (the glyf header's, or the charstring's box) less its lsb.
const char* kMetricsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
for n in f.getGlyphOrder():
    adv, lsb = f['hmtx'][n]
    if 'glyf' in f:
        g = f['glyf'][n]
        x = g.xMin if g.numberOfContours else 0
    else:
        p = BoundsPen(gs)
        gs[n].draw(p)
        x = p.bounds[0] if p.bounds else 0
    print(adv, round(x - lsb))
)PY";

struct TSaved {
  int advance = 0, origin = 0;
};

std::map<int, TSaved> savedMetrics(const fs::path& font, const fs::path& dir) {
  const fs::path script = dir / "metrics.py";
  std::ofstream(script, std::ios::binary) << kMetricsScript;
  std::string out;
  EXPECT_EQ(zelktest::runCommand("/usr/bin/python3 " + zelktest::shellQuote(script.string()) + " " +
                                     zelktest::shellQuote(font.string()),
                                 &out),
            0)
      << out;
  std::map<int, TSaved> m;
  std::istringstream in(out);
  TSaved s;
  for (int g = 0; in >> s.advance >> s.origin; ++g) m[g] = s;
  return m;
}

// Glyph g given advance width `advance` and its origin moved by `shift`, as the Glyph metrics
// dialog stores it.
void setMetrics(int g, int advance, int shift) {
  auto nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp{};
  TTHMOD::OPENGLYPH(*nodes, temp, g, false);
  nodes->OriginX = int16_t(nodes->OriginX + shift);
  nodes->AdvanceX = int16_t(nodes->OriginX + advance);
  nodes->Changed = 1;
  TTHMOD::CLOSEGLYPH(*nodes, uint16_t(g), true);
}

struct TLentCase {
  const char* what;
  const char* ext;
  int shift;  // the origin of lens_off moved by
};

const TLentCase kLentCases[] = {
    {".ttf, advances changed", ".ttf", 0},
    {".otf, advances changed", ".otf", 0},
    {".ttf, lens_off's origin moved too", ".ttf", -10},
    {".otf, lens_off's origin moved too", ".otf", -10},
};

TEST(LentMetrics, CompositesFollowTheGlyphThatLendsThem) {
  const fs::path source = zelktest::fontPath("fixtures/composite-boxes.ttf");
  zelktest::TempDir dir;
  for (const TLentCase& k : kLentCases) {
    SCOPED_TRACE(k.what);
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
    setMetrics(kLens, 700, 0);
    setMetrics(kLensOff, 520, k.shift);
    const fs::path out = dir / (std::string("out") + k.ext);
    TTHMOD::OUTPUTTYPE = std::string(k.ext) == ".otf" ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    std::map<int, TSaved> m = savedMetrics(out, dir.path());
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(m[kLens].advance, 700);
    EXPECT_EQ(m[kMetrics].advance, 700);
    for (const int g : {kLensOff, kMid, kChain}) EXPECT_EQ(m[g].advance, 520) << "glyph " << g;
    EXPECT_EQ(m[3].advance, 600) << "a composite without lent metrics keeps its own";
    if (TTHMOD::OUTPUTTYPE == 0) {
      // where the hmtx puts the composite is where a rasterizer puts it: at the lender's origin
      EXPECT_EQ(m[kMetrics].origin, m[kLens].origin);
      EXPECT_EQ(m[kLensOff].origin, 20 + k.shift);
      for (const int g : {kMid, kChain}) EXPECT_EQ(m[g].origin, 20 + k.shift) << "glyph " << g;
    }
    // the open font agrees with the file: opening the composites lends them the same metrics
    for (const int g : {kMetrics, kMid, kChain}) {
      const int32_t origin = TTHMOD::GETLEFTMETRIC(g);
      const int advance = TTHMOD::HMTX[g + 1].advance();
      auto nodes = NODESUNIT::newNodes();
      TTHMOD::TEMPGLYPH temp{};
      TTHMOD::OPENGLYPH(*nodes, temp, g, false);
      EXPECT_EQ(nodes->OriginX, origin) << "glyph " << g;
      EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, advance) << "glyph " << g;
    }
    if (k.shift == 0) {
      // every glyph is drawn where the source draws it (the lsb of a charstring is its xMin)
      std::string report;
      const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/composite_check.py " +
                                              zelktest::shellQuote(source.string()) + " " +
                                              zelktest::shellQuote(out.string()) +
                                              (TTHMOD::OUTPUTTYPE == 1 ? " --skip c_points" : ""),
                                          &report);
      EXPECT_EQ(rc, 0) << report;
    }
  }
}

}  // namespace
