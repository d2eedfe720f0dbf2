// A composite whose component lends it its metrics (USE_MY_METRICS, maybe through a chain of
// composites) follows that glyph when the glyph's advance or origin changes after the font was
// opened: a saved .ttf or .otf gives it the glyph's advance in hmtx, as a rasterizer takes it from
// the flagged component, and an lsb that puts its origin where the glyph's is. While that glyph
// keeps its metrics, a composite only looked at keeps the hmtx pair it came with, even where it
// is not the lending glyph's, and the font keeps its head flags.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "support/master_edit.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {

namespace fs = std::filesystem;

// The program as it runs, variable fonts' masters included.
void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

// composite-boxes.ttf: c_metrics takes its metrics from lens; c_chain from c_mid, which takes
// them from lens_off (whose origin is at x = 20).
constexpr int kLens = 2, kMetrics = 6, kChain = 11, kLensOff = 12, kMid = 13;

// For each glyph of a font file (by index): its hmtx advance, the origin its hmtx puts it at (the
// xMin of its outline, the glyf header's or the charstring's box, less its lsb), and 1 when it is a
// composite with a component flagged USE_MY_METRICS.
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
    lent = 'glyf' in f and g.isComposite() and any(c.flags & 0x200 for c in g.components)
    print(adv, round(x - lsb), int(lent))
)PY";

struct TSaved {
  int advance = 0, origin = 0, lent = 0;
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
  for (int g = 0; in >> s.advance >> s.origin >> s.lent; ++g) m[g] = s;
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
  initProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
}

TEST(LentMetrics, CompositesFollowTheGlyphThatLendsThem) {
  const fs::path source = zelktest::fontPath("fixtures/composite-boxes.ttf");
  zelktest::TempDir dir;
  for (const TLentCase& k : kLentCases) {
    SCOPED_TRACE(k.what);
    initProgram();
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
    // the open font shows the composites as the file places them: opening them lends them the
    // same metrics
    for (const int g : {kMetrics, kMid, kChain}) {
      auto nodes = NODESUNIT::newNodes();
      TTHMOD::TEMPGLYPH temp{};
      TTHMOD::OPENGLYPH(*nodes, temp, g, false);
      if (TTHMOD::OUTPUTTYPE == 0) EXPECT_EQ(nodes->OriginX, m[g].origin) << "glyph " << g;
      EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, m[g].advance) << "glyph " << g;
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
      initProgram();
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
  initProgram();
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

// HarfBuzz's and FreeType's advances of the glyphs that shape text (UTF-8) in a font, at weight
// wght (0: at the default), by glyph index.
struct TReadersAdvance {
  int glyph = 0, hb = 0;
  long ft = 0;
};

std::vector<TReadersAdvance> readersAdvances(const fs::path& font, const std::string& text, int wght) {
  std::string json;
  const std::string variations = wght ? " --variations=wght=" + std::to_string(wght) : "";
  EXPECT_EQ(zelktest::runCommand("hb-shape --output-format=json --no-glyph-names" + variations + " " +
                                     zelktest::shellQuote(font.string()) + " " + zelktest::shellQuote(text),
                                 &json),
            0)
      << json;
  std::vector<TReadersAdvance> out;
  const std::regex glyph(R"re("g":(\d+).*?"ax":(-?\d+))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), glyph); it != std::sregex_iterator(); ++it)
    out.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), 0});
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0);
  if (face && wght) {
    FT_Fixed coord = FT_Fixed(wght) << 16;
    EXPECT_EQ(FT_Set_Var_Design_Coordinates(face, 1, &coord), 0);
  }
  for (TReadersAdvance& a : out)
    if (face && FT_Load_Glyph(face, FT_UInt(a.glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      a.ft = face->glyph->advance.x;
  if (face) FT_Done_Face(face);
  if (lib) FT_Done_FreeType(lib);
  return out;
}

// A change of the glyph lending composites their metrics, saved, taken back and saved again.
struct TBackCase {
  const char* what;
  const char* font;
  int grow, shift;          // L's advance grows by, its origin moves by
  const char* text;         // L and the composites taking their metrics from it
  std::vector<int> lent;    // those composites
  std::vector<int> apart;   // those among them whose advance varies apart from L's
  std::vector<int> weights; // where the readers are asked (0: the default)
};

const TBackCase kBackCases[] = {
    {"static, advance", "fixtures/lent-metrics.ttf", 40, 0, "L\u0141\u013F\u023D", {6, 7, 8}, {}, {0}},
    {"static, origin", "fixtures/lent-metrics.ttf", 0, -30, "L\u0141\u013F\u023D", {6, 7, 8}, {}, {0}},
    {"variable, advance", "fixtures/lent-metrics-var.ttf", 40, 0, "L\u0141\u013F\u023D", {6, 7, 8}, {6, 7},
     {400, 550, 700}},
    {"variable, origin", "fixtures/lent-metrics-var.ttf", 0, -30, "L\u0141\u013F\u023D", {6, 7, 8}, {6, 7},
     {400, 550, 700}},
    {"variable, deltas apart by rounding, advance", "fixtures/lent-metrics-rounded.ttf", 40, 0, "L\u013F\u0141",
     {5, 6}, {6}, {400, 475, 550, 625, 700}},
    {"variable, deltas apart by rounding, origin", "fixtures/lent-metrics-rounded.ttf", 0, -30, "L\u013F\u0141",
     {5, 6}, {6}, {400, 475, 550, 625, 700}},
    {"monospaced, composites past the long metrics, advance", "fixtures/lent-metrics-mono.ttf", 40, 0,
     "L\u0141\u013F\uA748", {6, 7, 8}, {}, {0}},
    {"monospaced, composites past the long metrics, origin", "fixtures/lent-metrics-mono.ttf", 0, -30,
     "L\u0141\u013F\uA748", {6, 7, 8}, {}, {0}},
};

// Every step of a change taken back: the composites follow L (or, varying apart from it, keep
// their own and lose the flag, saying so) once L has moved, HarfBuzz and FreeType agree on them
// at every weight, and the save after L is back where it came from writes what the unedited save
// writes, hmtx, HVAR, glyf and head flags alike; the same through a glyph data file.
TEST(LentMetrics, AChangeTakenBackSavesWhatTheUneditedSaveWrites) {
  zelktest::TempDir dir;
  constexpr int kL = 2;
  for (const bool glyphData : {false, true}) {
    for (const TBackCase& k : kBackCases) {
      SCOPED_TRACE(std::string(k.what) + (glyphData ? ", back through a glyph data file" : ""));
      initProgram();
      ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(k.font).string(), 0)) << TTHMOD::ETRACK;
      TTHMOD::OUTPUTTYPE = 0;
      const fs::path plain = dir / "plain.ttf", moved = dir / "moved.ttf", back = dir / "back.ttf";
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, plain.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      const int advance = TTHMOD::HMTX[kL + 1].advance();
      setMetrics(kL, advance + k.grow, k.shift);
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, moved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      std::map<int, TSaved> given = savedMetrics(plain, dir.path()), m = savedMetrics(moved, dir.path());
      EXPECT_EQ(m[kL].advance, given[kL].advance + k.grow);
      EXPECT_EQ(m[kL].origin, given[kL].origin + k.shift);
      std::vector<uint16_t> left(k.apart.begin(), k.apart.end());
      EXPECT_EQ(TTHMOD::LASTLENDERSLEFT, left);
      EXPECT_EQ(TTHMOD::LENDERSLEFTNOTICE().empty(), left.empty());
      for (const int c : k.lent) {
        const bool apart = std::find(k.apart.begin(), k.apart.end(), c) != k.apart.end();
        SCOPED_TRACE("glyph " + std::to_string(c) + (apart ? ", apart" : ""));
        EXPECT_EQ(m[c].lent, apart ? 0 : 1);
        EXPECT_EQ(m[c].advance, apart ? given[c].advance : m[kL].advance);
        EXPECT_EQ(m[c].origin, apart ? given[c].origin : m[kL].origin);
      }
      for (const int w : k.weights) {
        SCOPED_TRACE("at weight " + std::to_string(w));
        const std::vector<TReadersAdvance> read = readersAdvances(moved, k.text, w);
        ASSERT_EQ(read.size(), k.lent.size() + 1);
        for (const TReadersAdvance& a : read) EXPECT_LE(std::abs(a.hb - a.ft), 1) << "glyph " << a.glyph;
      }
      setMetrics(kL, advance, -k.shift);
      if (glyphData) {
        throughGlyphData(dir.path());
        if (HasFatalFailure()) return;
      }
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, back.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      EXPECT_TRUE(TTHMOD::LASTLENDERSLEFT.empty());
      const auto before = zelktest::sfntTables(plain), after = zelktest::sfntTables(back);
      for (const char* tag : {"hmtx", "glyf", "HVAR", "hhea"}) {
        ASSERT_EQ(after.count(tag), before.count(tag)) << tag;
        if (before.count(tag)) EXPECT_EQ(after.at(tag), before.at(tag)) << tag;
      }
      EXPECT_EQ(headFlags(after), headFlags(before));
    }
  }
}

// A monospaced font whose composites lie past its long metrics, written with their left side
// bearings alone: once the glyph lending them their metrics is wider, the long metrics reach over
// them, so that hmtx gives them the advance a rasterizer takes from the lending component. The same
// font directly and through a glyph data file, as .ttf and as .otf; HarfBuzz and FreeType agree on
// every composite and on the one that takes no metrics from a component.
TEST(LentMetrics, AMonospacedFontsCompositesPastTheLongMetricsTakeTheLendersAdvance) {
  const fs::path source = zelktest::fontPath("fixtures/lent-metrics-mono.ttf");
  constexpr int kL = 2, kLring = 9, kWide = 640;
  const std::vector<int> lent{6, 7, 8};
  ASSERT_EQ(readersAdvances(source, "\u0141\u013F\uA748\u1E38", 0).size(), 4u);
  {
    const auto given = zelktest::sfntTables(source);
    ASSERT_EQ(given.at("hhea")[34] << 8 | given.at("hhea")[35], 5) << "the composites lie past the long metrics";
  }
  zelktest::TempDir dir;
  std::map<std::string, std::map<std::string, std::vector<uint8_t>>> direct;
  for (const bool glyphData : {false, true}) {
    for (const std::string ext : {".ttf", ".otf"}) {
      SCOPED_TRACE(ext + (glyphData ? " through a glyph data file" : " directly"));
      initProgram();
      ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0)) << TTHMOD::ETRACK;
      setMetrics(kL, kWide, 0);
      if (glyphData) throughGlyphData(dir.path());
      if (HasFatalFailure()) return;
      const fs::path out = dir / ((glyphData ? "gfs" : "direct") + ext);
      TTHMOD::OUTPUTTYPE = ext == ".otf" ? 1 : 0;
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      std::map<int, TSaved> m = savedMetrics(out, dir.path());
      EXPECT_EQ(m[kL].advance, kWide);
      for (const int c : lent) {
        EXPECT_EQ(m[c].advance, kWide) << "glyph " << c;
        if (ext == ".ttf") {
          EXPECT_EQ(m[c].lent, 1) << "glyph " << c;
          EXPECT_EQ(m[c].origin, m[kL].origin) << "glyph " << c;
        }
      }
      EXPECT_EQ(m[kLring].advance, 600) << "a composite without lent metrics keeps its own";
      const auto tables = zelktest::sfntTables(out);
      // long metrics reach over the composites, up to Lring, the last glyph, whose advance is theirs no more
      EXPECT_EQ(tables.at("hhea")[34] << 8 | tables.at("hhea")[35], 10);
      const std::vector<TReadersAdvance> read = readersAdvances(out, "L\u0141\u013F\uA748\u1E38", 0);
      ASSERT_EQ(read.size(), 5u);
      for (const TReadersAdvance& a : read) {
        EXPECT_EQ(a.hb, m[a.glyph].advance) << "glyph " << a.glyph;
        EXPECT_EQ(a.ft, m[a.glyph].advance) << "glyph " << a.glyph;
      }
      if (!glyphData) {
        direct[ext] = tables;
        continue;
      }
      for (const char* tag : {"hmtx", "hhea"}) EXPECT_EQ(tables.at(tag), direct[ext].at(tag)) << tag;
    }
  }
}

// A glyph data file written after the lender moved carries the composite whose advance varies
// apart from the lender's without the flag, with its own metrics, and says so; opened and saved,
// it is a font whose readers agree on every composite.
TEST(LentMetrics, AGlyphDataFileDropsTheFlagOfACompositeVaryingApart) {
  const TBackCase& k = kBackCases[4];
  ASSERT_EQ(k.apart, std::vector<int>{6});
  zelktest::TempDir dir;
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(k.font).string(), 0)) << TTHMOD::ETRACK;
  constexpr int kL = 2;
  setMetrics(kL, TTHMOD::HMTX[kL + 1].advance() + k.grow, 0);
  const fs::path gfs = dir / "font.gfs", out = dir / "out.ttf";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  EXPECT_EQ(TTHMOD::LASTLENDERSLEFT, std::vector<uint16_t>{6});
  initProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  std::map<int, TSaved> m = savedMetrics(out, dir.path()),
                        given = savedMetrics(zelktest::fontPath(k.font), dir.path());
  EXPECT_EQ(m[5].lent, 1);
  EXPECT_EQ(m[5].advance, m[kL].advance);
  EXPECT_EQ(m[6].lent, 0);
  EXPECT_EQ(m[6].advance, given[6].advance);
  for (const int w : k.weights)
    for (const TReadersAdvance& a : readersAdvances(out, k.text, w))
      EXPECT_LE(std::abs(a.hb - a.ft), 1) << "glyph " << a.glyph << " at weight " << w;
}

// A font whose empty glyph's lsb is not its xMin keeps head flags bit 1 when saved unedited, and
// directly or through a glyph data file: only a glyph with an outline tells against it.
TEST(LentMetrics, AnEmptyGlyphsLsbLeavesTheHeadFlagsAsTheyCame) {
  const fs::path source = zelktest::fontPath("fixtures/lent-metrics-rounded.ttf");
  const uint16_t given = headFlags(zelktest::sfntTables(source));
  ASSERT_EQ(given & 2, 2);
  zelktest::TempDir dir;
  for (const bool glyphData : {false, true}) {
    SCOPED_TRACE(glyphData ? "through a glyph data file" : "directly");
    initProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0)) << TTHMOD::ETRACK;
    if (glyphData) throughGlyphData(dir.path());
    if (HasFatalFailure()) return;
    const fs::path out = dir / "out.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    EXPECT_EQ(headFlags(zelktest::sfntTables(out)), given);
  }
}


// ---- a change at a master ---------------------------------------------------------------------------

// Every glyph's advance at each weight as fontTools gives it: from HVAR where the font has one
// (its glyph set), and from gvar's phantom points alone (the instancer, HVAR taken out first).
const char* kAdvancesScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
path, weights = sys.argv[1], [int(w) for w in sys.argv[2].split(',')]
for w in weights:
    f = TTFont(path)
    gs = f.getGlyphSet(location={'wght': w})
    hvar = [otRound(gs[n].width) for n in f.getGlyphOrder()]
    f = TTFont(path)
    if 'HVAR' in f:
        del f['HVAR']
    i = instancer.instantiateVariableFont(f, {'wght': w})
    print(w, *hvar, *[i['hmtx'][n][0] for n in i.getGlyphOrder()])
)PY";

struct TToolsAdvance {
  int hvar = 0, gvar = 0;
};

// fontTools' advances by weight, then by glyph.
std::map<int, std::vector<TToolsAdvance>> toolsAdvances(const fs::path& font, const std::vector<int>& weights,
                                                        const fs::path& dir) {
  const fs::path script = dir / "advances.py";
  std::ofstream(script, std::ios::binary) << kAdvancesScript;
  std::string list, out;
  for (const int w : weights) list += (list.empty() ? "" : ",") + std::to_string(w);
  EXPECT_EQ(zelktest::runCommand("/usr/bin/python3 " + zelktest::shellQuote(script.string()) + " " +
                                     zelktest::shellQuote(font.string()) + " " + list,
                                 &out),
            0)
      << out;
  std::map<int, std::vector<TToolsAdvance>> m;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    int w = 0;
    std::vector<int> v;
    l >> w;
    for (int x = 0; l >> x;) v.push_back(x);
    std::vector<TToolsAdvance>& row = m[w];
    for (size_t g = 0; g < v.size() / 2; ++g) row.push_back({v[g], v[v.size() / 2 + g]});
  }
  return m;
}

// Glyph g's advance at master m (1-based) grown by `grow`, as the Glyph metrics dialog stores it
// with that master's outline shown.
void growAtMaster(int g, uint16_t m, int grow) {
  zelktest::editAtMaster(g, m, [grow](NODESUNIT::TNODES& n) { n.AdvanceX = int16_t(n.AdvanceX + grow); });
}

struct TMasterCase {
  const char* what;
  const char* font;
  uint16_t master;          // L's master whose advance grows
  int grow, growDefault;    // by; and L's default advance grows by
  std::vector<int> lent;    // the composites taking their metrics from L
  std::vector<int> apart;   // those among them that keep their own, and lose the flag
  std::vector<int> weights; // where the advances are compared
  std::vector<int> lacking; // those among the last that lack a master L's moves need
};

const TMasterCase kMasterCases[] = {
    {"bold master", "fixtures/lent-metrics-var.ttf", 1, 40, 0, {6, 7, 8}, {6, 7}, {400, 475, 550, 625, 700}, {}},
    {"bold master and default", "fixtures/lent-metrics-var.ttf", 1, 40, 25, {6, 7, 8}, {6, 7},
     {400, 475, 550, 625, 700}, {}},
    {"bold master made narrower", "fixtures/lent-metrics-var.ttf", 1, -20, 0, {6, 7, 8}, {6, 7}, {400, 550, 700},
     {}},
    // Ldot varies as L within rounding but has no master at 550, where L's phantom points move
    {"master at 700 of three", "fixtures/lent-metrics-rounded.ttf", 2, 40, 0, {5, 6}, {5, 6},
     {400, 475, 550, 625, 700}, {5}},
};

// A change of the advance of the glyph lending composites their metrics at a master, saved
// directly and through a glyph data file: every composite following it takes its advance at every
// weight (its phantom points take the lender's moves), one that cannot keeps its own and loses
// the flag, named with the reason that holds (its advance varies otherwise, or it lacks a
// master); HarfBuzz, FreeType, fontTools through HVAR and fontTools through gvar alone agree on
// every glyph at every weight; the two roads write the same font; the change taken back
// saves what the unedited save writes.
TEST(LentMetrics, CompositesFollowAChangeAtAMaster) {
  zelktest::TempDir dir;
  constexpr int kL = 2;
  for (const TMasterCase& k : kMasterCases) {
    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> direct;
    const auto given = toolsAdvances(zelktest::fontPath(k.font), k.weights, dir.path());
    for (const bool glyphData : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (glyphData ? ", through a glyph data file" : ", directly"));
      initProgram();
      ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(k.font).string(), 0)) << TTHMOD::ETRACK;
      TTHMOD::OUTPUTTYPE = 0;
      const fs::path plain = dir / "plain.ttf", back = dir / "back.ttf";
      const fs::path moved = dir / (glyphData ? "moved-gfs.ttf" : "moved-direct.ttf");
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, plain.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      const auto deltas = [] {
        std::vector<std::vector<std::vector<VARIMOD::Tpointdelta>>> v;
        for (uint32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(VARIMOD::GLYPHVAR()[g].MasterDeltas);
        return v;
      };
      const int advance = TTHMOD::HMTX[kL + 1].advance();
      growAtMaster(kL, k.master, k.grow);
      if (k.growDefault) setMetrics(kL, advance + k.growDefault, 0);
      if (HasFatalFailure()) return;
      const auto written = deltas();
      std::vector<uint16_t> left, lacking;
      if (glyphData) {
        const fs::path gfs = dir / "font.gfs";
        ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
        left = TTHMOD::LASTLENDERSLEFT;
        lacking = TTHMOD::LASTLENDERSLACKING;
        EXPECT_EQ(deltas(), written) << "the masters are left as they were";
        initProgram();
        ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
      }
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, moved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      if (!glyphData) {
        left = TTHMOD::LASTLENDERSLEFT;
        lacking = TTHMOD::LASTLENDERSLACKING;
      }
      EXPECT_EQ(left, std::vector<uint16_t>(k.apart.begin(), k.apart.end()));
      EXPECT_EQ(lacking, std::vector<uint16_t>(k.lacking.begin(), k.lacking.end()));
      const auto tools = toolsAdvances(moved, k.weights, dir.path());
      std::map<int, TSaved> m = savedMetrics(moved, dir.path());
      for (const int c : k.lent) {
        const bool apart = std::find(k.apart.begin(), k.apart.end(), c) != k.apart.end();
        EXPECT_EQ(m[c].lent, apart ? 0 : 1) << "glyph " << c;
      }
      for (const int w : k.weights) {
        SCOPED_TRACE("at weight " + std::to_string(w));
        const std::vector<TToolsAdvance>& t = tools.at(w);
        ASSERT_EQ(t.size(), m.size());
        // (both fonts have their bold master at 700)
        if (w == 400 || w == 700) EXPECT_EQ(t[kL].hvar, given.at(w)[kL].hvar + k.growDefault + (w == 700 ? k.grow : 0));
        for (size_t g = 0; g < t.size(); ++g) EXPECT_EQ(t[g].hvar, t[g].gvar) << "HVAR and gvar, glyph " << g;
        for (const int c : k.lent) {
          const bool apart = std::find(k.apart.begin(), k.apart.end(), c) != k.apart.end();
          EXPECT_EQ(t[c].hvar, apart ? given.at(w)[c].hvar : t[kL].hvar) << "glyph " << c;
        }
        for (const TReadersAdvance& a : readersAdvances(moved, k.font == std::string("fixtures/lent-metrics-var.ttf")
                                                                   ? "L\u0141\u013F\u023D\u1E38"
                                                                   : "L\u013F\u0141",
                                                       w)) {
          EXPECT_LE(std::abs(a.hb - t[size_t(a.glyph)].hvar), 1) << "HarfBuzz, glyph " << a.glyph;
          EXPECT_LE(std::abs(a.ft - t[size_t(a.glyph)].hvar), 1) << "FreeType, glyph " << a.glyph;
        }
      }
      const auto tables = zelktest::sfntTables(moved);
      if (!glyphData) {
        direct[k.what] = tables;
      } else {
        for (const char* tag : {"hmtx", "glyf", "HVAR", "hhea"}) {
          ASSERT_EQ(tables.count(tag), direct[k.what].count(tag)) << tag;
          if (tables.count(tag)) EXPECT_EQ(tables.at(tag), direct[k.what].at(tag)) << tag;
        }
        EXPECT_EQ(zelktest::decodedGvar(moved), zelktest::decodedGvar(dir / "moved-direct.ttf")) << "gvar";
      }
      // taken back
      growAtMaster(kL, k.master, -k.grow);
      if (k.growDefault) setMetrics(kL, advance, 0);
      if (HasFatalFailure()) return;
      ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, back.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
      if (glyphData) continue;  // (the file opened holds the change as it came)
      EXPECT_TRUE(TTHMOD::LASTLENDERSLEFT.empty());
      const auto before = zelktest::sfntTables(plain), after = zelktest::sfntTables(back);
      for (const char* tag : {"hmtx", "glyf", "HVAR", "hhea", "gvar"}) {
        ASSERT_EQ(after.count(tag), before.count(tag)) << tag;
        if (before.count(tag)) EXPECT_EQ(after.at(tag), before.at(tag)) << tag;
      }
    }
  }
}


// A .otf holds no masters: a change of the lending glyph's advance at a master leaves the composites'
// metrics as the unedited .otf save writes them.
TEST(LentMetrics, AChangeAtAMasterLeavesAnOtfAsItWas) {
  zelktest::TempDir dir;
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/lent-metrics-var.ttf").string(), 0)) << TTHMOD::ETRACK;
  TTHMOD::OUTPUTTYPE = 1;
  const fs::path plain = dir / "plain.otf", moved = dir / "moved.otf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, plain.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  growAtMaster(2, 1, 40);
  if (HasFatalFailure()) return;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, moved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_TRUE(TTHMOD::LASTLENDERSLEFT.empty());
  EXPECT_EQ(zelktest::sfntTables(moved).at("hmtx"), zelktest::sfntTables(plain).at("hmtx"));
}

}  // namespace
