// The variation viewer renders at the screen's resolution: at a pixel ratio r its coverage covers
// the 170-pixel box with QT_DEVICEPIXELS(170, r) pixels, and the glyph in it is r times as large
// and as high above the box's bottom as at ratio 1.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <vector>

#include "draw/qzdraw.h"
#include "render/render_support.h"
#include "variation/ui/dlg_selectcoords.h"
#include "variation/varimod_model.h"

namespace {

struct Ink {
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive, pixels from the top-left
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Ink inkOf(const std::vector<uint8_t>& coverage, int side) {
  Ink k;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      if (coverage[size_t(y) * size_t(side) + size_t(x)] < 128) continue;
      if (k.left < 0 || x < k.left) k.left = x;
      if (k.top < 0) k.top = y;
      k.right = std::max(k.right, x);
      k.bottom = y;
    }
  return k;
}

struct RatioCase {
  double ratio;
  int side;
};

void PrintTo(const RatioCase& c, std::ostream* os) { *os << "ratio " << c.ratio; }

class ViewerRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ViewerRatio, GlyphAtTheScreensResolution) {
  const RatioCase c = GetParam();
  ASSERT_TRUE(rendertest::openShared("Inter-roman.var.ttf"));
  const uint16_t glyph = 2;  // A
  std::array<int16_t, 256> heavy{};
  heavy[0] = 16384;  // the heaviest weight
  for (const auto& tuple : {std::array<int16_t, 256>{}, heavy}) {
    const std::vector<uint8_t> base = DLG_SELECTCOORDS::RENDERLOCATION(glyph, tuple);
    const std::vector<uint8_t> scaled = DLG_SELECTCOORDS::RENDERLOCATION(glyph, tuple, c.ratio);
    ASSERT_EQ(base.size(), size_t(170 * 170));
    ASSERT_EQ(scaled.size(), size_t(c.side) * size_t(c.side));
    const Ink a = inkOf(base, 170), b = inkOf(scaled, c.side);
    ASSERT_GE(a.left, 0);
    ASSERT_GE(b.left, 0);
    // each side within two pixels of the ratio's; the ink's bottom (the baseline) likewise
    EXPECT_NEAR(b.width(), a.width() * c.ratio, 2.0);
    EXPECT_NEAR(b.height(), a.height() * c.ratio, 2.0);
    EXPECT_NEAR(c.side - b.bottom, (170 - a.bottom) * c.ratio, 2.0);
    EXPECT_NEAR(b.left, a.left * c.ratio, 2.0);
  }
  VARIMOD::CLEAR_VARS();
}

INSTANTIATE_TEST_SUITE_P(Ratios, ViewerRatio,
                         ::testing::Values(RatioCase{1.0, 170}, RatioCase{1.25, 213}, RatioCase{1.5, 255},
                                           RatioCase{2.0, 340}));

}  // namespace
