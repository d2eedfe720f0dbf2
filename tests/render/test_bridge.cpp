// The FreeType bridge: 26.6 conversions, outline conversion both ways with its limits, scaling,
// and every glyph of real fonts rendered from our outlines against FreeType's own rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "render/freetypeint.h"
#include "render_support.h"

namespace {

using FREETYPEINT::TNOUTLINE;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

TEST(Bridge, FixedPointConversionsTruncateTowardZero) {
  EXPECT_EQ(FREETYPEINT::SHORTTO26DOT6(-1), -64);
  EXPECT_EQ(FREETYPEINT::_26DOT6TOSHORT(-64), -1);
  EXPECT_EQ(FREETYPEINT::_26DOT6TOSHORT(-65), -1);
  EXPECT_EQ(FREETYPEINT::_26DOT6TOSHORT(127), 1);
  // far coordinates keep their value (no 16-bit wrap)
  EXPECT_EQ(FREETYPEINT::FT_VECTORTOPOINT(FREETYPEINT::POINTTOFT_VECTOR({40000, -40000})), (TPOINT{40000, -40000}));
  const FT_Vector v = FREETYPEINT::POINTOFFTOFT_VECTOR({10, 20}, {-3, 5});
  EXPECT_EQ(v.x, 7 * 64);
  EXPECT_EQ(v.y, 25 * 64);
  EXPECT_EQ(FREETYPEINT::FT_VECTORTOPOINTOFF(v, {10, 20}), (TPOINT{-3, 5}));
  EXPECT_FALSE(FREETYPEINT::FTVERSION().empty());
  EXPECT_NE(FREETYPEINT::FTVERSION(), "0.0.0");
}

TEST(Bridge, SegmentsAreWrittenWithBothEnds) {
  auto n = NODESUNIT::newNodes();
  rendertest::addPolygon(*n, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  n->AdvanceX = 120;
  n->IsCubic = 1;
  auto o = FREETYPEINT::newOutline();
  ASSERT_EQ(FREETYPEINT::NODESTOOUTLINE(*n, *o), 0);
  EXPECT_EQ(o->outline.n_points, 8);
  EXPECT_EQ(o->outline.n_contours, 1);
  EXPECT_EQ(o->outline.contours[0], 7);
  EXPECT_EQ(o->advance, 120);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(o->tags[size_t(i)], FREETYPEINT::TAG_ON);
  // a curve on the second segment adds two cubic controls between its ends
  n->Control2[2] = {0, 30};
  n->Control1[3] = {0, -30};
  ASSERT_EQ(FREETYPEINT::NODESTOOUTLINE(*n, *o), 0);
  ASSERT_EQ(o->outline.n_points, 10);
  EXPECT_EQ(o->tags[3], FREETYPEINT::TAG_CUBIC);
  EXPECT_EQ(o->tags[4], FREETYPEINT::TAG_CUBIC);
  EXPECT_EQ(o->points[3].y, 30 * 64);
  EXPECT_EQ(o->points[4].y, 70 * 64);
  // cubic outlines fill non-zero like quadratic ones
  EXPECT_EQ(o->outline.flags, FT_OUTLINE_NONE);
  EXPECT_EQ(o->cubic, 1);
  // a copy points at its own storage
  auto copy = FREETYPEINT::newOutline();
  *copy = *o;
  EXPECT_EQ(copy->outline.points, copy->points.data());
  EXPECT_EQ(copy->points[3].y, 30 * 64);
}

TEST(Bridge, QuadraticOutlinesKeepTheirConicControls) {
  // on (0,0), control (50,100), implied node (100,50), control (150,0), on (200,0), line back
  auto n = NODESUNIT::newNodes();
  rendertest::addPolygon(*n, {{0, 0}, {100, 50}, {200, 0}});
  n->PointFlags[1] |= NODESUNIT::PF_CURVE;
  n->QControl[1] = {50, 100};
  n->PointFlags[2] = NODESUNIT::PF_CURVE;  // implied: no on-curve bit
  n->QControl[2] = {150, 0};
  auto o = FREETYPEINT::newOutline();
  ASSERT_EQ(FREETYPEINT::NODESTOOUTLINE(*n, *o), 0);
  ASSERT_EQ(o->outline.n_points, 5);
  const char tags[] = {FREETYPEINT::TAG_ON, FREETYPEINT::TAG_CONIC, FREETYPEINT::TAG_CONIC, FREETYPEINT::TAG_ON,
                       FREETYPEINT::TAG_ON};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o->tags[size_t(i)], tags[i]) << i;
  EXPECT_EQ(o->points[2].x, 150 * 64);
  EXPECT_EQ(o->cubic, 0);
  EXPECT_EQ(o->outline.flags, FT_OUTLINE_NONE);
}

TEST(Bridge, OutlinesBeyondFreeTypeCountsAreRefused) {
  // 16,000 nodes of curves need 64,000 points: more than FreeType can count
  auto n = NODESUNIT::newNodes();
  n->NumContours = 1;
  n->ContourStart[1] = 1;
  n->ContourCount[1] = NODESUNIT::MAXPOINTS;
  n->NumPoints = NODESUNIT::MAXPOINTS;
  n->IsCubic = 1;
  for (int k = 1; k <= NODESUNIT::MAXPOINTS; ++k) {
    n->Points[size_t(k)] = {k, k % 7};
    n->Control2[size_t(k)] = {1, 1};
  }
  auto o = FREETYPEINT::newOutline();
  EXPECT_EQ(FREETYPEINT::NODESTOOUTLINE(*n, *o), 1);
  EXPECT_EQ(o->outline.n_points, 0);
  // a contour whose slots lie outside the record is skipped, not read
  n->ContourCount[1] = 3;
  n->ContourStart[1] = NODESUNIT::MAXPOINTS;
  EXPECT_EQ(FREETYPEINT::NODESTOOUTLINE(*n, *o), 0);
  EXPECT_EQ(o->outline.n_points, 0);
}

TEST(Bridge, ScaleShiftsBeforeScaling) {
  auto o = FREETYPEINT::newOutline();
  o->outline.n_points = 2;
  o->points[0] = {6400, 640};
  o->points[1] = {-640, 64};
  FREETYPEINT::FT_SCALE(o->outline, 0.5, -100);
  EXPECT_EQ(o->points[0].x, 0);
  EXPECT_EQ(o->points[0].y, 320);
  EXPECT_EQ(o->points[1].x, -3520);
  FREETYPEINT::FT_SCALE(o->outline, 2.0);
  EXPECT_EQ(o->points[0].y, 640);
}

// A FreeType outline of the given points, tags and contour ends.
struct FtOutline {
  std::vector<FT_Vector> pts;
  std::vector<char> tags;
  std::vector<short> ends;
  FT_Outline get() {
    FT_Outline o{};
    o.n_points = short(pts.size());
    o.n_contours = short(ends.size());
    o.points = pts.data();
    o.tags = tags.data();
    o.contours = ends.data();
    return o;
  }
};

TEST(Bridge, QuadraticContourStartingOffCurve) {
  // off (0,0), on (100,100), off (200,0): the first node lies between the two off-curve points
  FtOutline f{{{0, 0}, {6400, 6400}, {12800, 0}}, {0, 1, 0}, {2}};
  auto n = NODESUNIT::newNodes();
  const FT_Outline o = f.get();
  ASSERT_EQ(FREETYPEINT::OUTLINETONODES(o, *n, true), 0);
  EXPECT_EQ(n->IsCubic, 0);
  EXPECT_EQ(n->NumContours, 1);
  EXPECT_EQ(n->Points[1], (TPOINT{100, 0}));
  const int last = n->ContourStart[1] + n->ContourCount[1] - 1;
  EXPECT_EQ(n->Points[size_t(last)], n->Points[1]);
  // a malformed outline (contour end outside the points) is refused, the target untouched
  FtOutline bad{{{0, 0}}, {1}, {4}};
  n->AdvanceX = 77;
  const FT_Outline b = bad.get();
  EXPECT_EQ(FREETYPEINT::OUTLINETONODES(b, *n, true), 1);
  EXPECT_EQ(n->AdvanceX, 77);
}

TEST(Bridge, CubicContourClosesWithItsPendingControls) {
  // on (0,0), on (100,0), c (100,50), c (50,100): the closing curve returns to (0,0)
  FtOutline f{{{0, 0}, {6400, 0}, {6400, 3200}, {3200, 6400}}, {1, 1, 2, 2}, {3}};
  auto n = NODESUNIT::newNodes();
  const FT_Outline o = f.get();
  ASSERT_EQ(FREETYPEINT::OUTLINETONODES(o, *n, false), 0);
  EXPECT_EQ(n->IsCubic, 1);
  ASSERT_EQ(n->ContourCount[1], 3);
  EXPECT_EQ(n->Points[3], (TPOINT{0, 0}));
  EXPECT_EQ(n->Control2[2], (TPOINT{0, 50}));
  EXPECT_EQ(n->Control1[3], (TPOINT{50, 100}));
  EXPECT_EQ(n->Control1[1], n->Control1[3]);
}

TEST(Bridge, EmptyGlyphMetricsTakeTheAdvance) {
  ASSERT_TRUE(rendertest::openShared("LiberationSans-Regular.ttf"));
  auto o = FREETYPEINT::newOutline();
  FT_Glyph_Metrics m{};
  FREETYPEINT::GLYPHTOOUTLINE(3, *o, m);  // space
  EXPECT_EQ(o->outline.n_points, 0);
  EXPECT_EQ(m.width, m.horiAdvance);
  EXPECT_EQ(m.horiBearingX, 0);
  EXPECT_GT(m.horiAdvance, 0);
}

// ---- against FreeType's own rendering --------------------------------------------------------

// Writes a CFF font whose glyph "A" has overlapping contours (two rectangles and a curved shape,
// all in one direction) and returns its path.
std::string overlapFont(const zelktest::TempDir& dir) {
  const char* script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder([".notdef", "A"])
fb.setupCharacterMap({65: "A"})
def cs(draw, w):
    pen = T2CharStringPen(w, None); draw(pen); return pen.getCharString()
def notdef(p):
    p.moveTo((50, 0)); p.lineTo((450, 0)); p.lineTo((450, 700)); p.lineTo((50, 700)); p.closePath()
def a(p):
    p.moveTo((100, 0)); p.lineTo((400, 0)); p.lineTo((400, 600)); p.lineTo((100, 600)); p.closePath()
    p.moveTo((250, 300)); p.lineTo((550, 300)); p.lineTo((550, 700)); p.lineTo((250, 700)); p.closePath()
    p.moveTo((50, 350)); p.curveTo((50, 200), (200, 200), (200, 350)); p.curveTo((200, 500), (50, 500), (50, 350)); p.closePath()
fb.setupCFF("Overlap-Regular", {"FullName": "Overlap Regular"}, {".notdef": cs(notdef, 500), "A": cs(a, 600)}, {})
fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (600, 50)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Overlap", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(sys.argv[1])
print("OK")
)PY";
  const std::string path = (dir / "overlap.otf").string();
  bool ok = false;
  const std::string out = zelktest::runPython(script, {path}, &ok);
  EXPECT_TRUE(ok && out.find("OK") != std::string::npos) << out;
  return path;
}

struct RenderCase {
  const char* font;  // shared font, or "" for the overlapping-contour fixture
  int ppem;
};

class AgainstFreeType : public ::testing::TestWithParam<RenderCase> {};

TEST_P(AgainstFreeType, EveryGlyphWithinEightLevels) {
  const RenderCase c = GetParam();
  zelktest::TempDir dir;
  const std::string path = *c.font ? zelktest::fontPath(c.font).string() : overlapFont(dir);
  ASSERT_TRUE(rendertest::openFont(path));
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(FREETYPEINT::FTLIBRARY(), path.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(c.ppem)), 0);
  const double scale = double(c.ppem) / ZELK3H::METRICS.unitsPerEm;
  auto ours = FREETYPEINT::newOutline();
  int step = 1;
#if defined(__SANITIZE_ADDRESS__)
  step = TTHMOD::NUMGLYPHS > 200 ? 13 : 1;  // a sample under the sanitizers
#endif
  int compared = 0, inked = 0, pointMatched = 0;
  auto probe = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH probeTemp;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += step) {
    ASSERT_EQ(FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0) << g;
    FT_Outline& theirs = face->glyph->outline;
    FT_Glyph_Metrics m{};
    const int32_t origin = FREETYPEINT::GLYPHTOOUTLINE(uint16_t(g), *ours, m);
    FREETYPEINT::FT_SCALE(ours->outline, scale, -origin);
    // Composites are assembled at whole font units (a transformed component's points are
    // rounded), and a component placed by point numbers is not matched by the assembly: those
    // are left out. FreeType places a composite that takes a component's metrics by that
    // component's origin: compare the shapes with their boxes aligned.
    int tolerance = 8;
    TTHMOD::OPENGLYPH(*probe, probeTemp, g, false);
    if (probeTemp.NUMCOMPONENTS > 0) {
      bool matched = false, transformed = false;
      for (int k = 1; k <= probeTemp.NUMCOMPONENTS; ++k) {
        const uint16_t fl = probeTemp.COMPONENTS[size_t(k)].flags();
        matched = matched || !(fl & NODESUNIT::ARGS_ARE_XY_VALUES);
        transformed = transformed || (fl & (NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE |
                                            NODESUNIT::WE_HAVE_A_TWO_BY_TWO));
      }
      if (matched) {
        ++pointMatched;
        continue;
      }
      if (transformed) tolerance += int(std::ceil(255 * scale));
      FT_BBox tb{}, ob{};
      FT_Outline_Get_BBox(&theirs, &tb);
      FT_Outline_Get_BBox(&ours->outline, &ob);
      if (theirs.n_points > 0 && ours->outline.n_points > 0) FT_Outline_Translate(&ours->outline, tb.xMin - ob.xMin, 0);
    }
    FT_BBox box{};
    FT_Outline_Get_CBox(&theirs, &box);
    FT_BBox box2{};
    FT_Outline_Get_CBox(&ours->outline, &box2);
    if (theirs.n_points > 0 && ours->outline.n_points > 0) {
      box.xMin = std::min(box.xMin, box2.xMin);
      box.yMin = std::min(box.yMin, box2.yMin);
      box.xMax = std::max(box.xMax, box2.xMax);
      box.yMax = std::max(box.yMax, box2.yMax);
    } else if (theirs.n_points == 0) {
      box = box2;
    }
    const FT_Pos x0 = (box.xMin >> 6) - 2, y0 = (box.yMin >> 6) - 2;
    const int w = int((box.xMax >> 6) - x0 + 3), h = int((box.yMax >> 6) - y0 + 3);
    if (theirs.n_points == 0 && ours->outline.n_points == 0) {
      ++compared;
      continue;
    }
    ASSERT_LT(w * h, 4000000) << "glyph " << g;
    rendertest::Raster a(w, h), b(w, h);
    rendertest::rasterise(theirs, a, -x0 * 64, -y0 * 64);
    rendertest::rasterise(ours->outline, b, -x0 * 64, -y0 * 64);
    EXPECT_LE(rendertest::maxDifference(a, b), tolerance) << "glyph " << g << " of " << path;
    ++compared;
    for (uint8_t v : a.px) inked += v > 0;
  }
  FT_Done_Face(face);
  EXPECT_GT(compared, 0);
  EXPECT_GT(inked, 0);
  EXPECT_LE(pointMatched, 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, AgainstFreeType,
                         ::testing::Values(RenderCase{"quad-tricky.ttf", 96}, RenderCase{"cubic-tricky.otf", 96},
                                           RenderCase{"LiberationSans-Regular.ttf", 48},
                                           RenderCase{"", 120}));

}  // namespace
