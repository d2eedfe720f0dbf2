// Every composite of a real font rotated, stretched or skewed with all its components selected,
// as the transform tools do it, then the font saved: every component of every composite written
// (directly, or through a whole glyph data file read back) must read with fontTools
// (composite_places.py) and FreeType, and both must place its points
// where the program shows them after the transforms, within a unit for each level of components
// (a composite among the components was transformed too, and each level rounds its points). A
// transform that moves nothing leaves every component record as the font gave it.
#include "test_session_support.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/zelk3_transforms.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_compcuts.h"
#include "support/quad_outline.h"

namespace {

namespace fs = std::filesystem;
using NODESUNIT::NODES;
using sessiontest::resetSession;
using zelktest::Contour;

struct TTransform {
  const char* name;
  int tool;        // 12 rotate, 13 stretch, 14 skew
  int cx, cy;      // the centre
  double v1, v2;   // as the dialogs give them
  bool movesNothing;
};

const TTransform kTransforms[] = {
    {"Rotate0", 12, 0, 0, 0, 0, true},
    {"Stretch100", 13, 0, 0, 100, 100, true},
    {"Skew0", 14, 0, 0, 0, 0, true},
    {"Rotate5", 12, 0, 0, 5, 0, false},
    {"Rotate30AboutAPoint", 12, 300, 200, 30, 0, false},
    {"Stretch110", 13, 0, 0, 110, 110, false},
    {"Stretch90Across", 13, 0, 0, 90, 100, false},
    {"MirrorAboutAPoint", 13, 250, 0, -100, 100, false},
    {"Skew12", 14, 0, 0, 12, 0, false},
};

const char* kFonts[] = {"DejaVuSans.ttf", "fixtures/composite-flags.ttf"};

struct TCase {
  const char* font;
  TTransform t;
  bool throughGfs;  // the edited font written to a whole glyph data file, read back, then saved
};

// ZELK_COMPOSITE_FONTS=FILE:FILE... (whole paths) runs the table on those fonts instead, for a try
// on real fonts beyond the project's own.
std::vector<TCase> cases() {
  static std::vector<std::string> given;
  if (const char* list = std::getenv("ZELK_COMPOSITE_FONTS")) {
    std::stringstream in(list);
    for (std::string f; std::getline(in, f, ':');)
      if (!f.empty()) given.push_back(f);
  }
  std::vector<const char*> fonts;
  for (const std::string& f : given) fonts.push_back(f.c_str());
  if (fonts.empty()) fonts.assign(std::begin(kFonts), std::end(kFonts));
  std::vector<TCase> v;
  for (const char* f : fonts)
    for (const TTransform& t : kTransforms) {
      v.push_back({f, t, false});
      if (t.tool == 14) v.push_back({f, t, true});
    }
  return v;
}

std::string caseName(const ::testing::TestParamInfo<TCase>& info) {
  const std::string font = fs::path(info.param.font).stem().string();
  std::string name;
  for (char c : font)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name + "_" + info.param.t.name + (info.param.throughGfs ? "_ThroughAGlyphDataFile" : "");
}

// The points of every contour of the outline in hand, as a font stores them.
std::vector<Contour> shownContours() {
  std::vector<Contour> v;
  for (int c = 1; c <= NODES.NumContours; ++c) v.push_back(zelktest::storedPoints(NODES, c));
  return v;
}

// FreeType's unhinted outline of a glyph in font units, contour by contour; false when it cannot
// load the glyph.
bool freetypeContours(FT_Face face, unsigned gid, std::vector<Contour>& out) {
  out.clear();
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Outline& o = face->glyph->outline;
  int start = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    Contour k;
    for (int i = start; i <= o.contours[c]; ++i)
      k.push_back({int32_t(o.points[i].x), int32_t(o.points[i].y), FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON});
    out.push_back(k);
    start = o.contours[c] + 1;
  }
  return true;
}

// How deep glyph g's components nest: 0 for a simple glyph, 1 for a composite of simple glyphs.
int depth(const TTHMOD::TCOMPONENTTABLE& t, uint16_t g, int limit = 8) {
  if (g + 1u >= t.first.size() || t.first[g] == t.first[g + 1] || limit == 0) return 0;
  int d = 0;
  for (uint32_t k = t.first[g]; k < t.first[g + 1]; ++k) d = std::max(d, depth(t, t.parts[k], limit - 1));
  return d + 1;
}

// Where two outlines differ by more than `units` ("" when they do not).
std::string difference(const std::vector<Contour>& a, const std::vector<Contour>& b, int units) {
  if (a.size() != b.size()) return std::to_string(a.size()) + " contours, not " + std::to_string(b.size());
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return "contour " + std::to_string(c) + " has other points";
    for (size_t k = 0; k < a[c].size(); ++k)
      if (std::abs(a[c][k].x - b[c][k].x) > units || std::abs(a[c][k].y - b[c][k].y) > units || a[c][k].on != b[c][k].on)
        return "contour " + std::to_string(c) + " point " + std::to_string(k) + ": (" + std::to_string(a[c][k].x) +
               ", " + std::to_string(a[c][k].y) + ") != (" + std::to_string(b[c][k].x) + ", " +
               std::to_string(b[c][k].y) + ")";
  }
  return "";
}

class CompositeTransforms : public ::testing::TestWithParam<TCase> {
 protected:
  void SetUp() override { resetSession(); }
  void TearDown() override { resetSession(); }
  zelktest::TempDir dir;
};

TEST_P(CompositeTransforms, EveryComponentReadsAndDrawsWhereTheProgramShowsIt) {
  const TCase& k = GetParam();
  const fs::path font = fs::path(k.font).is_absolute() ? fs::path(k.font) : zelktest::fontPath(k.font);
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0));
  ZELK3::DOFOPEN(true);
  // a transform past the range of a component's matrix decomposes the glyph (the quiet message
  // box answers Yes): it is then no composite
  std::map<uint16_t, std::vector<Contour>> shown;
  std::map<uint16_t, int> levels, origins;
  const uint16_t n = TTHMOD::NUMGLYPHS;
  for (uint16_t g = 0; g < n; ++g) {
    if (TTHMOD::GLYPHDATA[g].components() == 0) continue;
    ZELK3::GGG = g + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    const auto before = NODES.Components;
    ZELK3::CHECKSELECTS();
    ZELK3::SAVEUNDO();
    NODES.Changed = 1;
    DIABASE::TRANINFO = {1, k.t.tool, k.t.cx, k.t.cy, k.t.v1, k.t.v2};
    ZELK3::TTFORM = k.t.tool == 12 ? ZELK3::DOROTATE() : (k.t.tool == 13 ? ZELK3::DOSTRETCH() : ZELK3::DOSKEW());
    ZELK3::CHECKCOMPTRANS();
    if (k.t.movesNothing) EXPECT_TRUE(NODES.Components == before) << "glyph " << g;
    ZELK3::SAVEGLYPH(ZELK3::GGG);
  }
  if (k.throughGfs) {
    const fs::path gfs = dir / "edited.gfs";
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(n - 1), true));
    ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
    ZELK3::DOFOPEN(true);
    ASSERT_EQ(TTHMOD::NUMGLYPHS, n);
  }
  // each composite as the program shows it now, its components (composites among them) transformed
  const TTHMOD::TCOMPONENTTABLE table = TTHMOD::COMPONENTTABLE();
  for (uint16_t g = 0; g < n; ++g) {
    if (TTHMOD::GLYPHDATA[g].components() == 0) continue;
    ZELK3::GGG = g + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    shown[g] = shownContours();
    levels[g] = depth(table, g);
    origins[g] = NODES.OriginX;
  }
  ASSERT_FALSE(shown.empty());
  const fs::path out = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  // ZELK_COMPOSITE_KEEP=FOLDER keeps each saved font there, by the case's name, for a look by hand
  if (const char* keep = std::getenv("ZELK_COMPOSITE_KEEP"))
    fs::copy_file(out, fs::path(keep) / (caseName({k, 0}) + ".ttf"), fs::copy_options::overwrite_existing);

  // fontTools
  {
    std::ofstream f(dir / "shown.txt");
    for (const auto& [g, contours] : shown) {
      f << g << " " << levels[g] << " ";
      for (size_t c = 0; c < contours.size(); ++c) {
        if (c > 0) f << " | ";
        for (size_t p = 0; p < contours[c].size(); ++p)
          f << (p > 0 ? " " : "") << contours[c][p].x << "," << contours[c][p].y << "," << (contours[c][p].on ? 1 : 0);
      }
      f << "\n";
    }
  }
  bool ok = false;
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "app" / "composite_places.py");
  const std::string faults = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                 {out.string(), (dir / "shown.txt").string()}, &ok);
  ASSERT_TRUE(ok) << faults;
  EXPECT_EQ(faults, "");

  // FreeType
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, out.string().c_str(), 0, &face), 0);
  int unlike = 0;
  for (const auto& [g, contours] : shown) {
    std::vector<Contour> drawn;
    // FreeType draws from the glyph's origin, where its left side bearing puts it
    std::vector<Contour> fromOrigin = contours;
    for (Contour& c : fromOrigin)
      for (zelktest::Pt& p : c) p.x -= origins[g];
    if (!freetypeContours(face, g, drawn)) {
      ADD_FAILURE() << "FreeType cannot load glyph " << g;
      ++unlike;
    } else if (const std::string d = difference(drawn, fromOrigin, levels[g]); !d.empty()) {
      ADD_FAILURE() << "glyph " << g << ": " << d;
      ++unlike;
    }
    if (unlike > 10) break;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(Fonts, CompositeTransforms, ::testing::ValuesIn(cases()), caseName);

}  // namespace
