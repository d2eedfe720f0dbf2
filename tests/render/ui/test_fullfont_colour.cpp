// Colour glyphs drawn straight into a drawing context: one outline in one colour through the span
// callback, layer glyphs of a real COLR font, strike images decoded once per glyph, and the
// missing-image mark.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "colour/colourmod.h"
#include "draw/qzdraw.h"
#include "render/freetypeman.h"
#include "render/ui/freetypeman_draw.h"
#include "render/render_support.h"

namespace {

QImage white(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::white);
  return img;
}

TEST(FullFontColourDraw, OutlineInOneColourLandsAboveTheBaseline) {
  FREETYPEMAN::FTLIB = FREETYPEINT::FTINIT();
  // a 20 x 10 pixel rectangle from the origin upwards, in 26.6
  FT_Vector pts[4] = {{0, 0}, {20 * 64, 0}, {20 * 64, 10 * 64}, {0, 10 * 64}};
  char tags[4] = {1, 1, 1, 1};
  short ends[1] = {3};
  FT_Outline o{};
  o.n_points = 4;
  o.n_contours = 1;
  o.points = pts;
  o.tags = tags;
  o.contours = ends;
  QImage img = white(60, 60);
  {
    QPainter p(&img);
    QZDRAW::TQTCONTEXT dc(&p);
    const COLOURMOD::TCOLORRECORD red{0, 0, 255, 255}, halfBlue{255, 0, 0, 128};
    ASSERT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_HDC(FREETYPEMAN::FTLIB, &dc, o, 10, 40, 0, red));
    ASSERT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_HDC(FREETYPEMAN::FTLIB, &dc, o, 20, 40, 0, halfBlue));
  }
  EXPECT_EQ(img.pixelColor(12, 35), QColor(255, 0, 0));   // red alone
  EXPECT_EQ(img.pixelColor(12, 45), QColor(255, 255, 255));  // below the baseline: nothing
  EXPECT_EQ(img.pixelColor(12, 25), QColor(255, 255, 255));  // above the top
  const QColor mixed = img.pixelColor(25, 35);              // half blue over red
  EXPECT_NEAR(mixed.red(), 127, 3);
  EXPECT_NEAR(mixed.blue(), 128, 3);
  const QColor overWhite = img.pixelColor(35, 35);
  EXPECT_NEAR(overWhite.red(), 127, 3);
  EXPECT_EQ(overWhite.blue(), 255);
}

TEST(FullFontColourDraw, LayerGlyphsOfAColrFont) {
  COLOURMOD::INSTALLCOLOURHOOKS();
  ASSERT_TRUE(rendertest::openShared("colr-v0.ttf"));
  QImage img = white(200, 200);
  {
    QPainter p(&img);
    QZDRAW::TQTCONTEXT dc(&p);
    const COLOURMOD::TCOLORRECORD green{0, 200, 0, 255};
    // glyph 4 is the back layer of A
    ASSERT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_GLYPH(&dc, 4, 20, 150, 0, green, 100.0 / ZELK3H::METRICS.unitsPerEm));
  }
  int greenPixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (img.pixelColor(x, y) == QColor(0, 200, 0)) ++greenPixels;
  EXPECT_GT(greenPixels, 100);
}

TEST(FullFontColourDraw, StrikeImagesAreDecodedOncePerGlyph) {
  COLOURMOD::INSTALLCOLOURHOOKS();
  ASSERT_TRUE(rendertest::openShared("sbix-2strikes.ttf"));
  FREETYPEMAN::TCOLOURRENDERHOOKS& h = FREETYPEMAN::COLOURHOOKS();
  const auto real = h.FI_LOAD_SBIX;
  int loads = 0;
  h.FI_LOAD_SBIX = [&](uint16_t g, uint16_t ppem, int16_t& ox, int16_t& oy, uint16_t strike) {
    ++loads;
    return real(g, ppem, ox, oy, strike);
  };
  uint16_t glyph = 0;
  for (uint16_t g = 1; g < 10 && glyph == 0; ++g)
    if (FREETYPEMAN::ISCOLOURGLYPH(g)) glyph = g;
  ASSERT_NE(glyph, 0);
  QImage img = white(200, 200);
  {
    QPainter p(&img);
    QZDRAW::TQTCONTEXT dc(&p);
    FREETYPEMAN::CLEAR_SBIX_BUFFER();
    EXPECT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(&dc, glyph, 20, 150, 64, 0, true));
    EXPECT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(&dc, glyph, 20, 150, 128, 0, true));
    EXPECT_EQ(loads, 1);
    EXPECT_NE(FREETYPEMAN::SBIX_BUFFER()[glyph], nullptr);
    EXPECT_TRUE(FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(&dc, glyph, 20, 150, 64, 0, false));
    EXPECT_EQ(loads, 2);
    FREETYPEMAN::CLEAR_SBIX_BUFFER();
    EXPECT_EQ(FREETYPEMAN::SBIX_BUFFER()[glyph], nullptr);
    // a glyph without an image: the red mark with its white cross
    EXPECT_FALSE(FREETYPEMAN::FT_RENDER_COLOUR_SBIXGLYPH(&dc, 0, 100, 20, 64, 0, true));
  }
  h.FI_LOAD_SBIX = real;
  int changed = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 100; ++x)
      if (img.pixelColor(x, y) != QColor(Qt::white)) ++changed;
  EXPECT_GT(changed, 50);
  EXPECT_EQ(img.pixelColor(102, 24), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(105, 25), QColor(255, 255, 255));  // on the diagonal
}

}  // namespace
