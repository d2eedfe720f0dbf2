// The picture behind the glyph being edited: the glyph's own strike image (strike choice, size at
// a zoom, moving it for every strike) and its rendered SVG document (place, orientation, a zoom
// too large for one bitmap).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include "colour/bmpunit.h"
#include "colour/coloursbix.h"
#include "colour_fixture.h"

namespace {

using BMPUNIT::tbmp;

// Red, green, blue of pixel (x, y) of a FreeImage bitmap, y counted from the top.
struct TRGB {
  int r, g, b;
};
TRGB pixel(FIBITMAP* b, unsigned x, unsigned yFromTop) {
  const BYTE* row = FreeImage_GetScanLine(b, FreeImage_GetHeight(b) - 1 - yFromTop);
  return {row[x * 4 + FI_RGBA_RED], row[x * 4 + FI_RGBA_GREEN], row[x * 4 + FI_RGBA_BLUE]};
}
bool white(TRGB c) { return c.r > 240 && c.g > 240 && c.b > 240; }

TEST(Background, ClearingKeepsAHeightAndGivesAMissingOne) {
  tbmp b;
  b.unitheight = 500;
  b.loaded = true;
  BMPUNIT::CLEAR_IMAGE(b);
  EXPECT_EQ(b.unitheight, 500);
  EXPECT_FALSE(b.loaded);
  b.unitheight = 0;
  BMPUNIT::CLEAR_IMAGE(b);
  EXPECT_EQ(b.unitheight, 1000);
}

TEST(Background, TemplateOffsetsFollowTheView) {
  tbmp b;
  b.pixwidth = 200;
  b.pixheight = 100;
  b.unitheight = 1000;
  b.originx = -50;
  b.originy = 900;
  BMPUNIT::SIZE_IMAGE(0.5, -50, 900, b);
  EXPECT_EQ(b.offsetx, 0);
  EXPECT_EQ(b.offsety, 0);
  EXPECT_EQ(b.dispheight, 500);
  EXPECT_EQ(b.dispwidth, 1000);  // the picture's proportions
  BMPUNIT::SIZE_IMAGE(0.5, -150, 1100, b);
  EXPECT_EQ(b.offsetx, 50);
  EXPECT_EQ(b.offsety, 100);
}

TEST(Background, StrikeImagesAreChosenSizedAndRemembered) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  ASSERT_EQ(COLOURSBIX::NUMSTRIKES, 2u);  // 32 and 64 ppem; the font has 1000 units per em
  tbmp b;
  struct {
    uint16_t strike, lastBefore, shown;
  } const cases[] = {
      {0, 0, 2},  // nothing shown yet: the last strike
      {0, 1, 1},  // the strike last shown
      {7, 1, 2},  // beyond the strikes: the last one
      {1, 2, 1},
  };
  for (const auto& c : cases) {
    BMPUNIT::LASTSTRIKE = c.lastBefore;
    ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESBIX(2, c.strike, b)) << c.strike;
    EXPECT_EQ(b.strike, c.shown) << c.strike;
    EXPECT_EQ(BMPUNIT::LASTSTRIKE, c.shown) << c.strike;
    EXPECT_EQ(b.pixheight, COLOURSBIX::SBIX_PPEM[c.shown]);
    EXPECT_EQ(b.unitheight, 1000);  // an image one em high at its strike's ppem
  }

  // at zoom 1 the picture is 1000 pixels high: drawn from the source stretched, no copy made
  BMPUNIT::LOAD_BACKIMAGESBIX(2, 2, b);
  const auto& rec = COLOURSBIX::SBIXGLYPHS()[2][1];
  EXPECT_EQ(b.offsetx, rec.originx);
  EXPECT_EQ(b.offsety, rec.originy);
  BMPUNIT::SIZE_IMAGESBIX(b, 1.0);
  EXPECT_EQ(b.dispheight, 1000);
  EXPECT_TRUE(b.toolarge);
  EXPECT_EQ(b.fiscaled, nullptr);
  EXPECT_EQ(b.originy, 1000 + rec.originy);
  EXPECT_EQ(b.originx, rec.originx);
  BMPUNIT::SIZE_IMAGESBIX(b, 0.3);
  EXPECT_FALSE(b.toolarge);
  EXPECT_EQ(b.dispheight, 300);
  EXPECT_EQ(b.dispwidth, 300);
  ASSERT_NE(b.fiscaled, nullptr);
  EXPECT_EQ(FreeImage_GetHeight(b.fiscaled.get()), 300u);

  // .notdef has no image: false and the record cleared
  EXPECT_FALSE(BMPUNIT::LOAD_BACKIMAGESBIX(0, 1, b));
  EXPECT_FALSE(b.loaded);
  EXPECT_EQ(b.fisource, nullptr);
  EXPECT_EQ(b.strike, 0);
}

TEST(Background, AMovedStrikeImageMovesInEveryStrike) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  tbmp b;
  ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESBIX(2, 1, b));
  BMPUNIT::SIZE_IMAGESBIX(b, 0.3);
  ZELK3H::METRICS.COLOURFLAGS = 0;
  // not moved: nothing marked
  BMPUNIT::UPDATEOFFSET_IMAGESBIX(b, 2);
  EXPECT_EQ(ZELK3H::METRICS.COLOURFLAGS & ZELK3H::COLOURFLAG_SBIXMOVED, 0);
  b.originx = static_cast<int16_t>(b.originx + 120);
  b.originy = static_cast<int16_t>(b.originy - 40);
  BMPUNIT::UPDATEOFFSET_IMAGESBIX(b, 2);
  EXPECT_NE(ZELK3H::METRICS.COLOURFLAGS & ZELK3H::COLOURFLAG_SBIXMOVED, 0);
  EXPECT_EQ(b.offsety, b.originy - b.unitheight);
  for (const auto& r : COLOURSBIX::SBIXGLYPHS()[2]) {
    EXPECT_EQ(r.originx, b.offsetx);
    EXPECT_EQ(r.originy, b.offsety);
  }
  // the other strike shows at the new place too
  tbmp other;
  ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESBIX(2, 2, other));
  BMPUNIT::SIZE_IMAGESBIX(other, 0.3);
  EXPECT_EQ(other.originx, b.originx);
  EXPECT_EQ(other.originy, b.originy);
}

TEST(Background, SvgDocumentsAreRenderedUprightAtTheirPlace) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  tbmp b;
  // a glyph without a document of its own
  EXPECT_FALSE(BMPUNIT::LOAD_BACKIMAGESVG(0, b, 0.5));
  EXPECT_FALSE(b.loaded);
  EXPECT_EQ(b.fisource, nullptr);

  // glyph 2: a triangle from (100, 0) to (900, 0) with its apex at (500, 800)
  ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESVG(2, b, 0.25));
  BMPUNIT::SIZE_IMAGESVG(b);
  EXPECT_EQ(b.strike, -1);
  EXPECT_EQ(b.originx, 100);
  EXPECT_EQ(b.originy, 800);
  EXPECT_EQ(b.dispwidth, 200);
  EXPECT_EQ(b.dispheight, 200);
  ASSERT_NE(b.fiscaled, nullptr);
  FIBITMAP* p = b.fiscaled.get();
  EXPECT_TRUE(white(pixel(p, 5, 5)));       // above the triangle's left side
  EXPECT_FALSE(white(pixel(p, 100, 10)));   // its apex
  EXPECT_FALSE(white(pixel(p, 5, 196)));    // its base
  EXPECT_FALSE(white(pixel(p, 194, 196)));

  // glyph 1: an orange square with a white disc in its middle
  ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESVG(1, b, 0.25));
  BMPUNIT::SIZE_IMAGESVG(b);
  const TRGB corner = pixel(b.fiscaled.get(), 10, 10);
  EXPECT_EQ(corner.r, 255);
  EXPECT_NEAR(corner.g, 128, 2);
  EXPECT_EQ(corner.b, 0);
  EXPECT_TRUE(white(pixel(b.fiscaled.get(), 100, 100)));
}

TEST(Background, AZoomTooLargeForOneBitmapIsDrawnStretched) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  tbmp b;
  ASSERT_TRUE(BMPUNIT::LOAD_BACKIMAGESVG(1, b, 40.0));  // 32,000 pixels square at this zoom
  BMPUNIT::SIZE_IMAGESVG(b);
  EXPECT_TRUE(b.toolarge);
  EXPECT_EQ(b.pixwidth, BMPUNIT::MAXSVGRENDER);
  EXPECT_EQ(b.dispwidth, 32000);
  EXPECT_EQ(b.dispheight, 32000);
  EXPECT_EQ(b.fiscaled, nullptr);
  ASSERT_NE(b.fisource, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(b.fisource.get()), BMPUNIT::MAXSVGRENDER);
  EXPECT_EQ(b.originx, 100);
  EXPECT_EQ(b.originy, 800);
}

}  // namespace
