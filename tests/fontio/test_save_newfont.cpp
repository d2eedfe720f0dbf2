// A new font made after another font was opened keeps nothing of it: its save gives the same
// bytes as a new font made with nothing opened before, with or without an outline drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/nodes_builder.h"
#include "model/nodesunit_transform.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/varimod_install.h"

namespace {

namespace fs = std::filesystem;

void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

std::vector<char> bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens font (none when empty), makes a new font with the ASCII glyphs and saves it as out,
// with a square drawn into glyph 3 when square is set.
TTHMOD::TSAVERESULT newAfter(const std::string& font, bool square, const fs::path& out) {
  initProgram();
  if (!font.empty()) EXPECT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
  EXPECT_TRUE(TTHMOD::NEWFONT(1000, true));
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 98);
  ZELK3H::NTABLE.setName(1, 1, u"Zelk Test");
  if (square) {
    auto nodes = NODESUNIT::newNodes();
    geomtest::addSquare(*nodes, 100, 0, 400);
    nodes->AdvanceX = 605;
    nodes->Bounds = NODESUNIT::BOUNDS_GLYPHN(*nodes);  // as the editor leaves it
    TTHMOD::CLOSEGLYPH(*nodes, 4);
  }
  TTHMOD::OUTPUTTYPE = 0;
  return TTHMOD::SAVEFONT(0, 0, out.string(), false, false);
}

TEST(SaveNewFont, AfterAnOpenedFontSavesAsAFreshOne) {
  zelktest::TempDir dir;
  ASSERT_EQ(newAfter("", true, dir / "fresh.ttf"), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  const std::vector<char> fresh = bytes(dir / "fresh.ttf");
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(newAfter("", false, dir / "fresh-empty.ttf"), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  const std::vector<char> freshEmpty = bytes(dir / "fresh-empty.ttf");
  for (const char* font : {"DejaVuSans.ttf", "marks-fixture.ttf", "NotoSansLycian-Regular.ttf", "quad-tricky.ttf"}) {
    // no outline drawn: a font without glyph data
    EXPECT_EQ(newAfter(font, false, dir / "empty.ttf"), TTHMOD::TSAVERESULT::WRITTEN) << font << " " << TTHMOD::ETRACK;
    EXPECT_EQ(bytes(dir / "empty.ttf"), freshEmpty) << font;
    const fs::path out = dir / (std::string("new-") + font);
    ASSERT_EQ(newAfter(font, true, out), TTHMOD::TSAVERESULT::WRITTEN) << font << " " << TTHMOD::ETRACK;
    EXPECT_EQ(bytes(out), fresh) << font;
  }
}

}  // namespace
