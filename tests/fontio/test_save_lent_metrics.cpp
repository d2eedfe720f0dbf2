// A composite whose component lends it its metrics (USE_MY_METRICS, maybe through a chain of
// composites) follows that glyph when the glyph's advance or origin changes after the font was
// opened: a saved .ttf or .otf gives it the glyph's advance in hmtx, as a rasterizer takes it from
// the flagged component, and an lsb that puts its origin where the glyph's is. While that glyph
// keeps its metrics, a composite only looked at keeps the hmtx pair it came with, even where it
// is not the lending glyph's, and the font keeps its head flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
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
  int shift;         // the origin of lens_off moved by
  bool glyphData;    // saved through a glyph data file first, and that file opened
};

const TLentCase kLentCases[] = {
    {".ttf, advances changed", ".ttf", 0, false},
    {".otf, advances changed", ".otf", 0, false},
    {".ttf, lens_off's origin moved too", ".ttf", -10, false},
    {".otf, lens_off's origin moved too", ".otf", -10, false},
    {".ttf through a glyph data file, lens_off's origin moved too", ".ttf", -10, true},
};

void throughGlyphData(const fs::path& dir) {
  const fs::path gfs = dir / "font.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  zelktest::initFontProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
}

TEST(LentMetrics, CompositesFollowTheGlyphThatLendsThem) {
  const fs::path source = zelktest::fontPath("fixtures/composite-boxes.ttf");
  zelktest::TempDir dir;
  for (const TLentCase& k : kLentCases) {
    SCOPED_TRACE(k.what);
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
    setMetrics(kLens, 700, 0);
    setMetrics(kLensOff, 520, k.shift);
    if (k.glyphData) throughGlyphData(dir.path());
    if (HasFatalFailure()) return;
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

// Every composite opened and drawn out, as the editor shows it, and left unedited.
void viewComposites(const fs::path&) {
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    if (TTHMOD::GCOMPS(uint16_t(g)) == 0) continue;
    auto nodes = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp{};
    TTHMOD::OPENGLYPH(*nodes, temp, g, false);
    ASSERT_TRUE(TTHMOD::COMPOSE(temp, *nodes, g + 1, 0, 9999));
  }
}

void viewedThroughGlyphData(const fs::path& dir) {
  viewComposites(dir);
  if (!::testing::Test::HasFatalFailure()) throughGlyphData(dir);
  if (!::testing::Test::HasFatalFailure()) viewComposites(dir);
}

struct TKeptRoad {
  const char* what;
  void (*before)(const fs::path& dir);
};

const TKeptRoad kKeptRoads[] = {
    {"unedited", nullptr},
    {"composites looked at", viewComposites},
    {"through a glyph data file", throughGlyphData},
    {"looked at, through a glyph data file and looked at again", viewedThroughGlyphData},
};

uint16_t headFlags(const std::map<std::string, std::vector<uint8_t>>& tables) {
  const auto head = tables.find("head");
  return head == tables.end() || head->second.size() < 18 ? 0 : uint16_t(head->second[16] << 8 | head->second[17]);
}

TEST(LentMetrics, CompositesOnlyLookedAtKeepTheirOwn) {
  zelktest::TempDir dir;
  for (const char* font : {"fixtures/lent-metrics.ttf", "fixtures/lent-metrics-var.ttf"}) {
    const fs::path source = zelktest::fontPath(font);
    const auto given = zelktest::sfntTables(source);
    ASSERT_EQ(headFlags(given) & 2, 2) << "every lsb of the fixture is its glyph's xMin";
    for (const TKeptRoad& road : kKeptRoads) {
      SCOPED_TRACE(std::string(font) + ", " + road.what);
      zelktest::initFontProgram();
      ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0)) << TTHMOD::ETRACK;
      if (road.before) road.before(dir.path());
      if (HasFatalFailure()) return;
      const fs::path out = dir / "out.ttf";
      TTHMOD::OUTPUTTYPE = 0;
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      const auto saved = zelktest::sfntTables(out);
      ASSERT_TRUE(saved.count("hmtx"));
      EXPECT_EQ(saved.at("hmtx"), given.at("hmtx"));
      EXPECT_EQ(headFlags(saved), headFlags(given));
      EXPECT_EQ(saved.count("HVAR"), given.count("HVAR"));
      if (saved.count("HVAR")) EXPECT_EQ(saved.at("HVAR"), given.at("HVAR"));
    }
  }
}

// Once a composite is edited it takes the metrics of the component lending them (the encoder's
// flag rule then keeps USE_MY_METRICS on it); one left alone keeps its own.
TEST(LentMetrics, AnEditedCompositeTakesItsLendersMetrics) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/lent-metrics.ttf").string(), 0));
  constexpr int kL = 2, kLdot = 7, kLbar = 8;
  {
    auto nodes = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp{};
    TTHMOD::OPENGLYPH(*nodes, temp, kLdot, false);
    EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, 527) << "shown with the advance of L";
    EXPECT_EQ(TTHMOD::HMTX[kLdot + 1].advance(), 512) << "its own pair is left as it came";
    nodes->Components[2].setArg1(int16_t(nodes->Components[2].arg1() + 10));
    nodes->Changed = 1;
    TTHMOD::CLOSEGLYPH(*nodes, uint16_t(kLdot), true);
  }
  EXPECT_EQ(TTHMOD::HMTX[kLdot + 1].advance(), TTHMOD::HMTX[kL + 1].advance());
  EXPECT_EQ(TTHMOD::HMTX[kLdot + 1].lsb(), TTHMOD::HMTX[kL + 1].lsb());
  zelktest::TempDir dir;
  const fs::path out = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  std::map<int, TSaved> m = savedMetrics(out, dir.path());
  EXPECT_EQ(m[kLdot].advance, 527);
  EXPECT_EQ(m[kLbar].advance, 560) << "a composite left alone keeps its own advance";
}

}  // namespace
