// A glyph whose origin is not at its xMin (its lsb moved while the outline stayed) is drawn where
// its lsb puts it, in a saved .ttf and in a saved .otf alike: a charstring places the glyph by its
// own coordinates, so the .otf carries the outline moved by the origin and an lsb equal to the
// xMin written. Checked with FreeType on the saved fonts.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cff_testutil.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/bytes.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// What FreeType makes of one glyph of a font file: the box of its outline in font units (the
// outline as drawn, its origin at x = 0), its point count and its advance.
struct TDrawn {
  FT_BBox box{};
  int points = 0;
  long advance = 0;
};

// A font file opened by FreeType.
class TFreeTypeFont {
 public:
  explicit TFreeTypeFont(const fs::path& font) {
    if (FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, font.c_str(), 0, &face_) != 0) face_ = nullptr;
  }
  ~TFreeTypeFont() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  TFreeTypeFont(const TFreeTypeFont&) = delete;
  TFreeTypeFont& operator=(const TFreeTypeFont&) = delete;

  uint16_t glyphs() const { return face_ ? uint16_t(face_->num_glyphs) : 0; }
  uint16_t glyphOf(uint32_t code) const { return face_ ? uint16_t(FT_Get_Char_Index(face_, code)) : 0; }
  std::optional<TDrawn> drawn(uint16_t g) const {
    if (!face_ || FT_Load_Glyph(face_, g, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
    TDrawn d;
    FT_Outline_Get_BBox(&face_->glyph->outline, &d.box);
    d.points = face_->glyph->outline.n_points;
    d.advance = face_->glyph->advance.x;
    return d;
  }
  std::optional<TDrawn> drawnCode(uint32_t code) const {
    const uint16_t g = glyphOf(code);
    return g == 0 ? std::nullopt : drawn(g);
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// The left side bearings of a font file's hmtx, glyph g at g.
std::vector<int16_t> hmtxBearings(const fs::path& font, uint16_t glyphs) {
  const auto file = cfftest::fileBytes(font);
  auto dir = cfftest::tableDirectory(file);
  const uint16_t longMetrics = zelk::getBE16(file.data() + dir["hhea"].offset + 34);
  std::vector<int16_t> out;
  for (uint32_t g = 0; g < glyphs; ++g) {
    const uint32_t at = g < longMetrics ? dir["hmtx"].offset + 4 * g + 2 : dir["hmtx"].offset + 4 * longMetrics + 2 * (g - longMetrics);
    out.push_back(at + 2 <= file.size() ? static_cast<int16_t>(zelk::getBE16(file.data() + at)) : INT16_MIN);
  }
  return out;
}

struct TOriginCase {
  const char* what;
  uint32_t code;      // the glyph, by the character it shows
  int16_t lsb;        // the lsb given to it (its outline stays where it is)
  int16_t expectedX;  // where a renderer draws its outline's left edge
  int16_t storedXMin = 0;  // not 0: the box the glyph record holds (a composite's, out of date)
};

struct TOriginFont {
  const char* font;
  std::vector<TOriginCase> cases;
  std::vector<uint32_t> untouched;  // glyphs left as they are: drawn where the source draws them
};

const TOriginFont kFonts[] = {
    {"DejaVuSans.ttf",
     {
         {"lsb raised by 100: origin -100", 'A', 116, 116},
         {"lsb lowered: origin 121", 'H', 80, 80},
         {"round letter", 'O', 60, 60},
         {"composite of three parts", 0xBD, 237, 237},
         // the save measures a composite again and keeps its origin (the xMin it holds less its
         // lsb, -37 here): its outline, from x = 137, is drawn from 174 as a renderer draws it
         {"composite with an out-of-date box", 0xBC, 137, 174, 100},
         // Aacute takes the metrics of its A (USE_MY_METRICS): A's origin moves it too
         {"composite lending A's metrics", 0xC1, 16, 116},
         {"empty glyph", ' ', 40, 0},
     },
     {'B', 'o', 0x110}},
    {"LeagueSpartan-Regular.otf",
     {
         {"cubic glyph, origin 54", 'H', 60, 60},
         {"cubic glyph, origin -46", 'O', 100, 100},
     },
     {'B', 'o'}},
};

void PrintTo(const TOriginFont& f, std::ostream* os) { *os << f.font; }

class CffOrigin : public ::testing::TestWithParam<TOriginFont> {};

TEST_P(CffOrigin, GlyphIsDrawnWhereItsLsbPutsIt) {
  const TOriginFont& c = GetParam();
  const fs::path source = zelktest::fontPath(c.font);
  const TFreeTypeFont src(source);
  zelktest::TempDir dir;
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  for (const TOriginCase& k : c.cases) {
    const uint16_t g = src.glyphOf(k.code);
    ASSERT_NE(g, 0) << k.what;
    TTHMOD::HMTXW()[g + 1].setLsb(k.lsb);
    if (k.storedXMin != 0) {
      NODESUNIT::TBOUND box = TTHMOD::GLYPHDATA[g].box();
      box.xMin = k.storedXMin;
      TTHMOD::GLYPHDATA[g].setBox(box);
    }
  }
  const bool quadratic = source.extension() == ".ttf";
  const fs::path otfPath = dir / "out.otf", ttfPath = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 1;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, otfPath.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  if (quadratic) {
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, ttfPath.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  }
  const TFreeTypeFont otf(otfPath), ttf(quadratic ? ttfPath : source);
  for (const TOriginCase& k : c.cases) {
    SCOPED_TRACE(k.what);
    const auto o = otf.drawnCode(k.code), s = src.drawnCode(k.code);
    ASSERT_TRUE(o && s);
    EXPECT_EQ(o->advance, s->advance);
    if (k.code == ' ') {
      EXPECT_EQ(o->points, 0);
      continue;
    }
    EXPECT_EQ(o->box.xMin, k.expectedX);
    EXPECT_EQ(o->box.xMax - o->box.xMin, s->box.xMax - s->box.xMin);
    if (quadratic) {
      const auto t = ttf.drawnCode(k.code);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->box.xMin, k.expectedX) << "the .ttf save";
    }
  }
  for (uint32_t code : c.untouched) {
    const auto o = otf.drawnCode(code), s = src.drawnCode(code);
    ASSERT_TRUE(o && s);
    EXPECT_EQ(o->box.xMin, s->box.xMin) << "U+" << std::hex << code;
  }
  // Every glyph of the .otf: its hmtx lsb is the xMin of its charstring (within FreeType's
  // rounding of the curves' extremes).
  const std::vector<int16_t> lsb = hmtxBearings(otfPath, otf.glyphs());
  int off = 0;
  for (uint16_t g = 0; g < otf.glyphs(); ++g) {
    const auto o = otf.drawn(g);
    ASSERT_TRUE(o) << "glyph " << g;
    if (o->points > 0 && std::abs(lsb[g] - o->box.xMin) > 1 && ++off <= 5)
      ADD_FAILURE() << "glyph " << g << ": lsb " << lsb[g] << ", outline from x = " << o->box.xMin;
  }
  EXPECT_EQ(off, 0) << "glyphs whose lsb is not their outline's xMin";
}

INSTANTIATE_TEST_SUITE_P(Saves, CffOrigin, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<TOriginFont>& info) {
                           return info.param.font[0] == 'D' ? std::string("QuadraticSource") : std::string("CubicSource");
                         });

// Composites whose glyf header holds the box of their curves' extremes, a few units inside the
// box of their points, and an lsb equal to that xMin: a renderer puts the origin at the xMin held
// less the lsb, so a save that measures such a composite again must keep that origin (its lsb
// moves with its xMin). Every glyph of each save is drawn by FreeType where it draws the source's
// glyph, within a unit, and the fontTools check of tools/composite_check.py agrees. (A component
// placed by matched points is flattened at its own coordinates, as assembly does not match points:
// that glyph, c_points, is left out of the checks of CFF outlines; a .ttf keeps it a composite.)
// A composite measured again takes the box of its components' points, also where a simple
// component holds the box of its curves (c_boxed keeps the box it came with): the check finds
// every glyf box that is not the box of its points.
struct THeldBoxSave {
  const char* what;
  const char* ext;  // the font saved
  bool throughGfs;  // saved as a glyph data file first, and that file opened
  bool fixedPitch = false;  // the composites' bearings written after the long metrics
};

const THeldBoxSave kHeldBoxSaves[] = {
    {".otf", ".otf", false},
    {".ttf", ".ttf", false},
    {"glyph data file, then .otf", ".otf", true},
    {"glyph data file, then .ttf", ".ttf", true},
    {"fixed pitch .ttf", ".ttf", false, true},
};

TEST(CompositeHeldBox, EverySaveDrawsEachGlyphWhereTheSourceDoes) {
  const fs::path source = zelktest::fontPath("fixtures/composite-boxes.ttf");
  const TFreeTypeFont src(source);
  ASSERT_EQ(src.glyphs(), 16);
  zelktest::TempDir dir;
  for (const THeldBoxSave& k : kHeldBoxSaves) {
    SCOPED_TRACE(k.what);
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
    if (k.throughGfs) {
      const fs::path gfs = dir / "copy.gfs";
      ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
      ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
    }
    if (k.fixedPitch) ZELK3H::METRICS.FIXEDPITCH = 1;
    std::vector<int16_t> origins;
    for (int32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) origins.push_back(TTHMOD::GETLEFTMETRIC(g));
    const fs::path out = dir / (std::string("out") + k.ext);
    TTHMOD::OUTPUTTYPE = std::string(k.ext) == ".otf" ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    // the open font keeps its origins too: the glyphs stay where the program showed them
    for (int32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) EXPECT_EQ(TTHMOD::GETLEFTMETRIC(g), origins[size_t(g)]) << "glyph " << g;
    const bool cff = TTHMOD::OUTPUTTYPE == 1;
    const uint16_t matchedPoints = 5;  // c_points
    const TFreeTypeFont saved(out);
    ASSERT_EQ(saved.glyphs(), src.glyphs());
    for (uint16_t g = 0; g < src.glyphs(); ++g) {
      if (cff && g == matchedPoints) continue;
      const auto s = src.drawn(g), o = saved.drawn(g);
      ASSERT_TRUE(s && o) << "glyph " << g;
      EXPECT_EQ(o->points > 0, s->points > 0) << "glyph " << g;
      EXPECT_EQ(o->advance, s->advance) << "glyph " << g;
      const long want[4] = {s->box.xMin, s->box.yMin, s->box.xMax, s->box.yMax};
      const long got[4] = {o->box.xMin, o->box.yMin, o->box.xMax, o->box.yMax};
      for (int side = 0; side < 4; ++side)
        EXPECT_LE(std::abs(got[side] - want[side]), 1) << "glyph " << g << " side " << side << ": drawn at "
                                                       << got[side] << ", the source at " << want[side];
    }
    std::string report;
    const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tools/composite_check.py " +
                                            zelktest::shellQuote(source.string()) + " " + zelktest::shellQuote(out.string()) +
                                            (cff ? " --skip c_points" : ""),
                                        &report);
    EXPECT_EQ(rc, 0) << report;
  }
}

// The stems of the glyph that shows a character, as absolute edges and widths: "H" and the
// horizontal stems, then "V" and the vertical ones. Arguments: font, code.
const char* kStems = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cs = f['CFF '].cff.topDictIndex[0].CharStrings[f.getBestCmap()[int(sys.argv[2])]]
cs.decompile()
kinds = {'hstem': 'H', 'hstemhm': 'H', 'vstem': 'V', 'vstemhm': 'V', 'hintmask': 'V', 'cntrmask': 'V'}
stems, args, first = {'H': [], 'V': []}, [], True
for t in cs.program:
    if isinstance(t, bytes):
        continue
    if not isinstance(t, str):
        args.append(t)
        continue
    if t in kinds:
        if first and len(args) % 2:
            args = args[1:]  # the width
        pos = 0
        for i in range(0, len(args) - 1, 2):
            pos += args[i]
            stems[kinds[t]].append((pos, args[i + 1]))
            pos += args[i + 1]
    first = first and t not in kinds and not t.endswith('moveto')
    args = []
print('H', *['%g:%g' % s for s in stems['H']])
print('V', *['%g:%g' % s for s in stems['V']])
)PY";

// The vertical stems of a hinted glyph move with its outline; the horizontal ones stay.
TEST(CffOriginHints, VerticalStemsMoveWithTheOutline) {
  const fs::path source = zelktest::fontPath("cubic-tricky.otf");
  zelktest::TempDir dir;
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  const uint16_t g = TFreeTypeFont(source).glyphOf('H');
  ASSERT_NE(g, 0);
  ASSERT_EQ(TTHMOD::HMTX[g + 1].lsb(), 60);
  TTHMOD::HMTXW()[g + 1].setLsb(20);  // the origin moves to x = 40
  const fs::path out = dir / "out.otf";
  TTHMOD::OUTPUTTYPE = 1;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  EXPECT_EQ(zelktest::runPython(kStems, {source.string(), "72"}, &ok), "H 320:60\nV 60:80 460:80\n");
  EXPECT_EQ(zelktest::runPython(kStems, {out.string(), "72"}, &ok), "H 320:60\nV 20:80 420:80\n");
  EXPECT_TRUE(ok);
  const auto o = TFreeTypeFont(out).drawnCode('H');
  ASSERT_TRUE(o);
  EXPECT_EQ(o->box.xMin, 20);
}


// A charstring places its glyph by its own coordinates: every glyph of a CFF font opens with its
// origin at x = 0, also where hmtx rounds the xMin of a curve otherwise than the points are rounded
// (fractional-cff.otf: lsb 48 for a glyph drawn from x = 48.65).
TEST(CffOriginOpen, EveryGlyphOpensWithItsOriginAtZero) {
  for (const char* font : {"fixtures/fractional-cff.otf", "LeagueSpartan-Regular.otf", "cubic-tricky.otf"}) {
    zelktest::initFontProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
    int off = 0;
    for (int32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g)
      if (TTHMOD::GLYPHDATA[g].numberOfContours() > 0 && TTHMOD::GETLEFTMETRIC(g) != 0 && ++off <= 3)
        ADD_FAILURE() << font << " glyph " << g << ": origin " << TTHMOD::GETLEFTMETRIC(g);
    EXPECT_EQ(off, 0) << font;
  }
}

}  // namespace
