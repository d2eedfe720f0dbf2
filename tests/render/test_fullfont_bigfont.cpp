// The full-font preview on a font of 60,000 glyphs (tools/make_big_font.py): the code lists
// against fontTools, the glyph groups beyond the old fixed limits, and the grid at sampled scroll
// positions down to the last cell.
#include <gtest/gtest.h>

#include <sstream>

#include "model/pascal.h"
#include "render/freetypeman.h"
#include "render/freetypetext.h"
#include "render_support.h"

namespace {

using FREETYPEMAN::CFONT;
namespace FTT = FREETYPETEXT;

// Takes the expected code list from fontTools, compares it with the cache, then lays out the grid
// once and walks it by scroll position. The layout and scroll state are globals, so the order of
// the steps matters.
TEST(FullFontBigFont, SixtyThousandGlyphs) {
  zelktest::TempDir dir;
  const std::string path = (dir / "big.ttf").string();
  ASSERT_EQ(zelktest::runCommand("/usr/bin/python3 " + zelktest::shellQuote(ZELK_SOURCE_DIR "/tools/make_big_font.py") +
                                 " " + zelktest::shellQuote(path) + " 60000"),
            0);
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
      "ids = {n: i for i, n in enumerate(f.getGlyphOrder())}\n"
      "print(' '.join('%d:%d' % (c, ids[n]) for c, n in sorted(f.getBestCmap().items())))\n",
      {path}, &ok);
  ASSERT_TRUE(ok);
  FREETYPEMAN::TGLYPHENCODEARRAY want;
  std::istringstream in(out);
  for (std::string item; in >> item;) {
    const size_t colon = item.find(':');
    const auto g = uint16_t(std::stoul(item.substr(colon + 1)));
    // Codes that lead to glyph 0 are dropped, so glyph 0 has to turn up among the unmapped glyphs
    // below.
    if (g != 0) want.push_back({g, uint32_t(std::stoul(item.substr(0, colon)))});
  }
  ASSERT_GT(want.size(), 50000u);

  ASSERT_TRUE(rendertest::openFont(path));
  FTT::FTT_INIT();
  // The empty path selects the font opened just above from the editor's stores, not a file.
  ASSERT_TRUE(FREETYPEMAN::CF_LOAD(""));
  ASSERT_EQ(CFONT.numGlyphs, 60000);
  EXPECT_EQ(CFONT.byCode, want);
  std::vector<bool> reached(60000);
  size_t distinct = 0;
  // The comma fixes the order: the flag is read before it is set, so a glyph with several codes
  // counts once.
  for (const auto& e : want) distinct += !reached[e.glyph], reached[e.glyph] = true;
  EXPECT_EQ(CFONT.unmapped.size(), 60000 - distinct);  // glyph 0 among them

  const int W = 1000, H = 700;
  FT_Bitmap bm;
  FT_Bitmap_Init(&bm);
  FREETYPEMAN::INITBMPBUFFER(bm, W, H);
  FTT::FTTEXTFLAG f;
  f.left = 50;
  f.right = W - 50;
  f.viewHeight = H;
  f.gridSize = 16;
  f.gridView = true;
  f.captionNames = 1;
  f.lineExtent = int32_t(zelk::pround(CFONT.heightRatio * 16)) + 2;
  f.relayout = true;
  FTT::FTT_LOADSINGLEPARADATA(12, 14);
  FTT::YSCROLL = 0;
  ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(bm, CFONT.face, f));
  EXPECT_GT(FTT::blockGroups.size(), 100u);
  EXPECT_GT(FTT::gridCellCount, 50);
  // sampled scroll positions, the last one at the end of the range
  const int32_t maxScroll = std::max(FTT::YMAX - H + 100, 0);
  // The layout made by the first call is kept; from here only the scroll position changes.
  f.relayout = false;
  for (int k = 1; k <= 8; ++k) {
    // The product is widened to 64 bits before the division. With a range of 1000, k = 1 gives 125
    // and k = 8 exactly 1000.
    FTT::YSCROLL = int32_t(int64_t(maxScroll) * k / 8);
    ASSERT_TRUE(FTT::FTT_PUTGRIDPREVIEW(bm, CFONT.face, f));
    EXPECT_GT(FTT::gridCellCount, 0) << FTT::YSCROLL;
    for (int i = 0; i < FTT::gridCellCount; ++i) {
      const FTT::TGRIDCELL& c = FTT::gridCells[size_t(i)];
      // Hit-testing the centre of a drawn cell must lead back to the glyph drawn there.
      ASSERT_EQ(FTT::FTT_GETGRIDGLYPH(c.x + FTT::cellWidth / 2, c.y + FTT::cellHeight / 2), c.glyph);
    }
  }
  // Unmapped glyphs follow the coded ones in the grid, so the last of them ends it. The cells
  // still hold the k = 8 position.
  const uint16_t last = CFONT.unmapped.empty() ? CFONT.byCode.back().glyph : CFONT.unmapped.back();
  EXPECT_EQ(FTT::gridCells[size_t(FTT::gridCellCount - 1)].glyph, last);
  FTT::YSCROLL = 0;
  FREETYPEMAN::DONEBMPBUFFER(bm);
  FREETYPEMAN::CF_RELEASE();
}

}  // namespace
