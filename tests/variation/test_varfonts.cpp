// Variable fonts read and interpolated against independent references: the fixture's fontTools
// reference file, fontTools' instancer on Inter, FreeType and fontTools on a peak-only tuple; and
// a variable font opened and saved keeps its variation tables byte for byte.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <sstream>

#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfread.h"
#include "model/seams.h"
#include "model/tthmod_linked.h"
#include "var_support.h"
#include "variation/varimod_tables.h"

namespace {

using namespace vartest;

// ---- the two-axis fixture ----------------------------------------------------------------------

TEST(VariableFonts, TwoAxisFixtureMatchesItsReference) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf"))) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::VARSKIPSTAGE, 0);
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  ASSERT_EQ(VARIMOD::VAR_NUM_AXIS_RECORDS, 2);
  EXPECT_EQ(VARIMOD::VAR_NUM_INSTANCES, 4);
  EXPECT_TRUE(VARIMOD::VALID_AVAR_AXES());
  EXPECT_EQ(VARIMOD::VAR_NUM_MVAR_TAGS_USED, 2);

  zelktest::TempDir dir;
  bool ok = false;
  const std::string log =
      zelktest::runPython(oracleScript(), {"expected", zelktest::fontPath("var-2axes.ttf").string(),
                                           zelktest::fontPath("var-2axes.expected.json").string(),
                                           (dir / "ref.txt").string()},
                          &ok);
  ASSERT_TRUE(ok) << log;
  const auto ref = readReference(dir / "ref.txt");
  ASSERT_EQ(ref.size(), 10u);
  const ZELK3H::TMETRICS base = ZELK3H::METRICS;
  double worst = 0;
  for (const auto& loc : ref) {
    ASSERT_EQ(loc.values.size(), 4u);
    std::vector<int16_t> norm;
    for (int a = 1; a <= 2; ++a) {
      const int16_t n = VARIMOD::NORMALISE(VARIMOD::FLOATTOFIXED(loc.values[2 + a - 1]), a, true);
      EXPECT_EQ(n, int16_t(loc.values[a - 1])) << "axis " << a << " at " << loc.values[2] << "," << loc.values[3];
      norm.push_back(n);
    }
    const auto tuple = fileTuple(norm);
    for (size_t g = 0; g < loc.glyphs.size(); ++g) {
      const double d = worstDeviation(outlineAt(uint16_t(g), tuple), loc.glyphs[g]);
      worst = std::max(worst, d);
      EXPECT_LE(d, 1.0) << "glyph " << g << " at " << loc.values[2] << "," << loc.values[3];
    }
    ZELK3H::TMETRICS m = base;
    INTERPOLATE::INTERPOLATE_METRICS(m, tuple);
    EXPECT_EQ(m.sCapHeight, std::lround(loc.metrics.at("cpht")));
    EXPECT_EQ(m.sxHeight, std::lround(loc.metrics.at("xhgt")));
  }
  std::printf("var-2axes: worst deviation %.3f units\n", worst);
}

// ---- Inter against fontTools' instancer --------------------------------------------------------

TEST(VariableFonts, InterNamedInstancesMatchTheInstancer) {
  const fs::path font = zelktest::fontPath("Inter-roman.var.ttf");
  zelktest::TempDir dir;
  // fontTools works out its instances while ours are drawn.
  bool ok = false;
  auto oracle = std::async(std::launch::async, [&] {
    return zelktest::runPython(oracleScript(), {"instances", font.string(), (dir / "inter.txt").string()}, &ok);
  });

  ASSERT_TRUE(openFont(font)) << "stage " << TTHMOD::ETRACK;
  ASSERT_EQ(VARIMOD::VAR_NUM_INSTANCES, 9);
  const auto& hooks = TTHMOD::GINSTANCEHOOKS();
  std::vector<std::vector<TOutline>> ours(9);
  for (uint16_t k = 1; k <= 9; ++k) {
    VARIMOD::Ttuples tuple{};
    ASSERT_TRUE(hooks.INSTANCETUPLE(k, tuple));
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) ours[k - 1].push_back(outlineAt(uint16_t(g), tuple));
  }

  const std::string log = oracle.get();
  ASSERT_TRUE(ok) << log;
  const auto ref = readReference(dir / "inter.txt");
  ASSERT_EQ(ref.size(), 9u);
  double worst = 0;
  size_t worstGlyph = 0, worstInstance = 0, over = 0;
  for (size_t k = 0; k < ref.size(); ++k) {
    ASSERT_EQ(ref[k].glyphs.size(), ours[k].size());
    for (size_t g = 0; g < ref[k].glyphs.size(); ++g) {
      const double d = worstDeviation(ours[k][g], ref[k].glyphs[g]);
      if (d > worst) {
        worst = d;
        worstGlyph = g;
        worstInstance = k + 1;
      }
      if (d > 1) ++over;
    }
  }
  EXPECT_EQ(over, 0u) << "worst: glyph " << worstGlyph << " of instance " << worstInstance << " off by " << worst;
  std::printf("Inter: worst deviation %.0f units (glyph %zu, instance %zu)\n", worst, worstGlyph, worstInstance);
}

// ---- a glyph whose gvar data cannot be read ----------------------------------------------------

// A glyph whose glyf data cannot be read is kept empty and named once, by the glyf notice: its
// variations, which have no points left to move, are not named again; the font stays variable
// and every other glyph keeps its variations.
TEST(VariableFonts, GlyphWithUnreadableGlyfDataIsNamedOnce) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf"))) << "stage " << TTHMOD::ETRACK;
  std::vector<bool> masters;
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) masters.push_back(VARIMOD::GLYPHHASMASTER(g));
  ASSERT_TRUE(masters[5]);
  ASSERT_TRUE(openFont(zelktest::fontPath("fixtures/glyf-var-damaged.ttf"))) << "stage " << TTHMOD::ETRACK;
  ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  EXPECT_EQ(VARIMOD::VAR_NUM_INSTANCES, 4);
  ASSERT_EQ(TTHMOD::GLYFDAMAGE.size(), 1u);
  EXPECT_EQ(TTHMOD::GLYFDAMAGE[0].glyph, 5);
  EXPECT_EQ(TTHMOD::VARIATIONDAMAGENOTICE(), "");
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_NE(notice.find("Glyph 'O' (5): its contour count is -2 (a composite glyph's is -1)"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("Glyph '", notice.find("Glyph 'O'") + 1), std::string::npos) << notice;
  ASSERT_EQ(TTHMOD::NUMGLYPHS, masters.size());
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g)
    EXPECT_EQ(VARIMOD::GLYPHHASMASTER(g), g != 5 && masters[g]) << "glyph " << g;
}

// A's gvar offset points into the next glyph's data: A opens without variations and is named; the
// font stays variable, every other glyph keeps its variations, and the named instances match
// fontTools' instancer, which reads no variations for A either.
TEST(VariableFonts, GlyphWithUnreadableGvarDataLosesOnlyItsOwn) {
  const fs::path font = zelktest::fontPath("fixtures/gvar-into-other.ttf");
  zelktest::TempDir dir;
  bool ok = false;
  auto oracle = std::async(std::launch::async, [&] {
    return zelktest::runPython(oracleScript(), {"instances", font.string(), (dir / "ref.txt").string()}, &ok);
  });

  ASSERT_TRUE(openFont(font)) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::VARSKIPSTAGE, 0);
  ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  ASSERT_EQ(VARIMOD::VAR_NUM_INSTANCES, 8);
  const uint16_t A = 2;
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) EXPECT_EQ(VARIMOD::GLYPHHASMASTER(g), g != A) << "glyph " << g;
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_NE(notice.find("one glyph's variations could not be read"), std::string::npos) << notice;
  EXPECT_NE(notice.find("Glyph 'A' (2): its data would end at byte"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("Glyph '", notice.find("Glyph 'A'") + 1), std::string::npos) << notice;

  const auto& hooks = TTHMOD::GINSTANCEHOOKS();
  std::vector<std::vector<TOutline>> ours(8);
  for (uint16_t k = 1; k <= 8; ++k) {
    VARIMOD::Ttuples tuple{};
    ASSERT_TRUE(hooks.INSTANCETUPLE(k, tuple));
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) ours[k - 1].push_back(outlineAt(uint16_t(g), tuple));
  }
  const std::string log = oracle.get();
  ASSERT_TRUE(ok) << log;
  const auto ref = readReference(dir / "ref.txt");
  ASSERT_EQ(ref.size(), 8u);
  // (Aacute's A lends it its advance, as renderers take it; the instancer's hmtx keeps the
  // composite's own, 40 units wider: its points are compared)
  const uint16_t Aacute = 4;
  for (size_t k = 0; k < ref.size(); ++k) {
    ASSERT_EQ(ref[k].glyphs.size(), ours[k].size());
    for (size_t g = 0; g < ref[k].glyphs.size(); ++g) {
      TOutline o = ours[k][g];
      if (g == Aacute) o.advance = int(ref[k].glyphs[g].advance);
      EXPECT_LE(worstDeviation(o, ref[k].glyphs[g]), 1.0) << "glyph " << g << " of instance " << k + 1;
    }
  }
  // The default outline at every location: A at the heaviest instance is A at the default.
  const auto a = outlineAt(A, VARIMOD::Ttuples{});
  EXPECT_EQ(ours[2][A].points, a.points);

  // Saved, gvar is written anew: A without variations, everything else kept; the font opens
  // without a word.
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "saved.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_NE(zelktest::sfntTables(dir / "saved.ttf").at("gvar"), zelktest::sfntTables(font).at("gvar"));
  ASSERT_TRUE(openFont(dir / "saved.ttf"));
  EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
  ASSERT_EQ(VARIMOD::VAR_NUM_INSTANCES, 8);
  for (uint16_t k = 1; k <= 8; ++k) {
    VARIMOD::Ttuples tuple{};
    ASSERT_TRUE(hooks.INSTANCETUPLE(k, tuple));
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g)
      EXPECT_EQ(outlineAt(uint16_t(g), tuple).points, ours[k - 1][g].points) << "glyph " << g << " of instance " << k;
  }
}

// ---- a tuple with a peak of 0.5 and no intermediate region -------------------------------------

// Point 0's x at a location of the peak fixture, through FreeType (font units).
double freetypeX(const fs::path& font, double location) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib)) return NAN;
  double x = NAN;
  if (FT_New_Face(lib, font.c_str(), 0, &face) == 0) {
    FT_Fixed coord = FT_Fixed(std::lround(location * 65536));
    if (FT_Set_Var_Blend_Coordinates(face, 1, &coord) == 0 && FT_Load_Glyph(face, 1, FT_LOAD_NO_SCALE) == 0)
      x = double(face->glyph->outline.points[0].x);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return x;
}

TEST(VariableFonts, PeakOnlyTupleScalesLikeFreeTypeAndFontTools) {
  zelktest::TempDir dir;
  const fs::path font = dir / "peak.ttf";
  bool ok = false;
  const std::string out = zelktest::runPython(oracleScript(), {"peakfont", font.string()}, &ok);
  ASSERT_TRUE(ok) << out;
  ASSERT_TRUE(openFont(font)) << "stage " << TTHMOD::ETRACK;
  ASSERT_TRUE(VARIMOD::GLYPHHASMASTER(1));
  EXPECT_EQ(VARIMOD::GLYPHVAR()[1].MasterTuples[0].size(), 1u) << "the fixture's tuple has an embedded peak only";

  const struct {
    double location, scalar;
  } cases[] = {{0.25, 0.5}, {0.5, 1.0}, {0.75, 0.0}, {1.0, 0.0}};
  // fontTools' scalars as the script printed them: "scalar <location> <scalar>".
  std::map<double, double> fontTools;
  {
    std::istringstream lines(out);
    std::string word;
    while (lines >> word) {
      if (word != "scalar") continue;
      double l = 0, v = 0;
      lines >> l >> v;
      fontTools[l] = v;
    }
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(fontTools.count(c.location)) << out;
    EXPECT_DOUBLE_EQ(fontTools[c.location], c.scalar) << "fontTools at " << c.location;
    EXPECT_DOUBLE_EQ((freetypeX(font, c.location) - 100) / 1000, c.scalar) << "FreeType at " << c.location;

    const int16_t loc = int16_t(std::lround(c.location * 16384));
    VARIMOD::Ttuples host{};
    host[0] = loc;
    EXPECT_DOUBLE_EQ(INTERPOLATE::MASTERSCALAR(1, 0, host), c.scalar) << "at " << c.location;
    const TOutline o = outlineAt(1, fileTuple({loc}));
    EXPECT_EQ(o.points[0].first, 100 + std::lround(1000 * c.scalar)) << "at " << c.location;
    EXPECT_EQ(o.advance, 500 + std::lround(1000 * c.scalar)) << "at " << c.location;
  }
}

// ---- opened and saved: the variation tables stay as they came ----------------------------------

class VariationTablesKept : public ::testing::TestWithParam<const char*> {};

TEST_P(VariationTablesKept, ByteForByte) {
  const fs::path font = zelktest::fontPath(GetParam());
  zelktest::TempDir dir;
  ASSERT_TRUE(openFont(font));
  ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  ASSERT_GT(VARIMOD::VAR_NUM_AXIS_RECORDS, 0);
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "saved.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  // Through a whole-font glyph data file and back.
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "copy.gfs").string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, (dir / "copy.gfs").string()), TTHMOD::GFS_READ);
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "again.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);

  const auto source = zelktest::sfntTables(font);
  for (const char* name : {"saved.ttf", "again.ttf"}) {
    const auto saved = zelktest::sfntTables(dir / name);
    for (const char* tag : {"fvar", "gvar", "avar", "STAT", "MVAR", "HVAR", "VVAR", "cvar"}) {
      const auto it = source.find(tag);
      if (it == source.end()) {
        EXPECT_EQ(saved.count(tag), 0u) << tag << " in " << name;
        continue;
      }
      ASSERT_EQ(saved.count(tag), 1u) << tag << " lost in " << name;
      EXPECT_TRUE(saved.at(tag) == it->second) << tag << " changed in " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, VariationTablesKept, ::testing::Values("Inter-roman.var.ttf", "var-2axes.ttf"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

// ---- damaged tables -----------------------------------------------------------------------------

// The fixture with one patch; the font opens with its default outlines and no variation data.
struct TDamage {
  const char* what;
  const char* table;
  size_t offset;  // into the table
  uint16_t value;
  int32_t stage;
};

class DamagedVariationTable : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedVariationTable, OpensWithoutVariations) {
  const TDamage& d = GetParam();
  zelktest::TempDir dir;
  auto bytes = *zelk::readWholeFile(zelktest::fontPath("var-2axes.ttf"));
  const auto tables = zelktest::sfntTables(zelktest::fontPath("var-2axes.ttf"));
  // The table's offset from the directory.
  const uint16_t n = zelk::getBE16(bytes.data() + 4);
  size_t at = 0;
  for (uint16_t i = 0; i < n; ++i)
    if (std::memcmp(bytes.data() + 12 + 16 * i, d.table, 4) == 0) at = zelk::getBE32(bytes.data() + 12 + 16 * i + 8);
  ASSERT_NE(at, 0u);
  zelk::putBE16(bytes.data() + at + d.offset, d.value);
  const fs::path font = dir / "damaged.ttf";
  ASSERT_TRUE(zelk::writeFileAtomic(font.string(), bytes.data(), bytes.size()));

  ASSERT_TRUE(openFont(font)) << d.what << ": stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::VARSKIPSTAGE, d.stage) << d.what;
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 0) << d.what;
  EXPECT_EQ(VARIMOD::VAR_NUM_AXIS_RECORDS, 0) << d.what;
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) EXPECT_FALSE(VARIMOD::GLYPHHASMASTER(g)) << d.what;
  // Saved, the tables the program did not take stay as they came.
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "saved.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  const auto saved = zelktest::sfntTables(dir / "saved.ttf"), source = zelktest::sfntTables(font);
  for (const char* tag : {"fvar", "gvar", "avar", "MVAR"}) EXPECT_TRUE(saved.at(tag) == source.at(tag)) << tag;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedVariationTable,
    ::testing::Values(TDamage{"avar of 300 axes", "avar", 6, 300, 8},
                      TDamage{"avar maps past the table", "avar", 8, 0x7FFF, 8},
                      TDamage{"MVAR outer index past the store", "MVAR", 16, 7, 9},
                      TDamage{"fvar of 257 axes", "fvar", 8, 257, 9},
                      TDamage{"fvar instances past the table", "fvar", 12, 200, 9},
                      TDamage{"gvar glyph count above the font's", "gvar", 12, 11, 9},
                      TDamage{"gvar axis count unlike fvar's", "gvar", 4, 3, 9},
                      TDamage{"gvar shared tuples past the table", "gvar", 6, 0x4000, 9}),
    [](const auto& info) {
      std::string s = info.param.what;
      for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

}  // namespace

namespace {

// An instance file of the fixture holds its outlines and metrics at the named instance.
TEST(VariableFonts, AnInstanceFileHoldsTheInstance) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf")));
  VARIMOD::Ttuples bold{};
  ASSERT_TRUE(TTHMOD::GINSTANCEHOOKS().INSTANCETUPLE(3, bold));  // Bold: wght 700, wdth 100
  std::vector<TOutline> expected;
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) expected.push_back(outlineAt(g, bold));
  zelktest::TempDir dir;
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "bold.gfs").string(), 3, 0, true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, (dir / "bold.gfs").string()), TTHMOD::GFS_READ);
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 0);
  EXPECT_EQ(ZELK3H::METRICS.sxHeight, 505);  // 500 + 0.44 of 12
  EXPECT_EQ(ZELK3H::METRICS.sCapHeight, 704);
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    const TOutline o = outlineAt(g, VARIMOD::Ttuples{});
    // The file's outlines start every contour on the curve: an implied first point is written
    // out, the others stay in order.
    size_t k = 0;
    for (const auto& p : o.points)
      if (k < expected[g].points.size() && p == expected[g].points[k]) ++k;
    EXPECT_EQ(k, expected[g].points.size()) << "glyph " << g;
    EXPECT_LE(o.points.size(), expected[g].points.size() + 1) << "glyph " << g;
    EXPECT_EQ(o.advance, expected[g].advance) << "glyph " << g;
  }
}

}  // namespace
