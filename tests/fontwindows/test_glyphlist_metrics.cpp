// Glyphs taken from reference font files get the side bearing and advance of the file's own
// metrics, scaled to the edited font's em and rounded (not cut): a 1000-unit font's glyph keeps
// its width in a 2048-unit font; a TrueType glyph's left edge lies where its glyph header says.
#include <gtest/gtest.h>

#include <cmath>

#include "fontwindows/glyphlist.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/zelk3h_records.h"
#include "render/freetypeint.h"
#include "render/freetypeint_import.h"
#include "support/scripted.h"
#include "../fontio/test_load_util.h"

namespace {

class ReferenceMetrics : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GLYPHLIST::LOADGLYPHFT;
    GLYPHLIST::LOADGLYPHFT = [](NODESUNIT::TNODES& n, uint32_t& code, const std::string& file, uint16_t g,
                                uint16_t& size) { return FREETYPEINT::LOADGLYPHFT(n, code, file, g, size); };
    FREETYPEINT::FTINIT();
    em_ = ZELK3H::METRICS.unitsPerEm;
  }
  void TearDown() override {
    GLYPHLIST::LOADGLYPHFT = saved_;
    ZELK3H::METRICS.unitsPerEm = em_;
  }
  int32_t load(const std::string& file, uint16_t glyph, uint16_t em) {
    ZELK3H::METRICS.unitsPerEm = em;
    *nodes = NODESUNIT::TNODES{};
    nodes->IsCubic = 1;
    uint16_t code = 0;
    return GLYPHLIST::LOADGLYPH2(*nodes, code, file, glyph);
  }
  decltype(GLYPHLIST::LOADGLYPHFT) saved_;
  uint16_t em_ = 0;
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes();
  zelktest::TempDir dir_;
};

// hmtx advance and side bearing of glyph g (the glyph's own entry).
std::pair<uint16_t, int16_t> hmtxOf(const loadtest::FontBytes& f, uint16_t g) {
  const uint32_t at = f.table("hmtx").offset + 4u * g;
  return {f.u16(at), static_cast<int16_t>(f.u16(at + 2))};
}

int64_t halfEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

TEST_F(ReferenceMetrics, AdvancesFromAThousandUnitFontAreRoundedIntoA2048UnitFont) {
  struct Case {
    const char* font;
    uint16_t glyph;
  };
  // advances whose scaled value has a fraction of one half or more
  for (const Case& c : {Case{"Cantarell-Regular.otf", 30}, Case{"cubic-tricky.otf", 2}, Case{"cubic-tricky.otf", 5},
                        Case{"StandardSymbolsPS.otf", 6}, Case{"quad-tricky.ttf", 5}}) {
    const loadtest::FontBytes f(c.font);
    const auto [advance, lsb] = hmtxOf(f, c.glyph);
    ASSERT_EQ(load(zelktest::fontPath(c.font).string(), c.glyph, 2048), 0) << c.font;
    EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, halfEven(advance * 2.048)) << c.font << " glyph " << c.glyph;
    EXPECT_EQ(nodes->OriginX, 0) << c.font << ": side bearing and left edge agree";
  }
}

TEST_F(ReferenceMetrics, ASideBearingApartFromTheLeftEdgeMovesTheOrigin) {
  // the hmtx side bearing of an OpenType glyph says where its origin lies, whatever its outline
  loadtest::FontBytes f("cubic-tricky.otf");
  const uint16_t g = 2;
  const auto [advance, lsb] = hmtxOf(f, g);
  f.put16(f.table("hmtx").offset + 4u * g + 2, static_cast<uint16_t>(lsb + 40));
  const std::string path = f.write(dir_, "bearing.otf").string();
  struct Case {
    uint16_t em;
    int origin, width;
  };
  for (const Case& c : {Case{1000, -40, advance}, Case{2048, static_cast<int>(halfEven(-40 * 2.048)), 0}}) {
    ASSERT_EQ(load(path, g, c.em), 0);
    EXPECT_EQ(nodes->OriginX, c.origin) << "em " << c.em;
    if (c.width) EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, c.width) << "em " << c.em;
  }
}

TEST_F(ReferenceMetrics, ATrueTypeGlyphIsLinedUpWithItsGlyphHeader) {
  // the glyph header's xMin moved right by 30 units: the outline's left edge follows, the width stays
  loadtest::FontBytes f("quad-tricky.ttf");
  const uint16_t g = 5;
  const uint32_t header = f.glyphOffset(g);
  const int16_t xMin = static_cast<int16_t>(f.u16(header + 2));
  const std::string plain = f.write(dir_, "plain.ttf").string();
  f.put16(header + 2, static_cast<uint16_t>(xMin + 30));
  const std::string moved = f.write(dir_, "moved.ttf").string();
  ASSERT_EQ(load(plain, g, 1000), 0);
  const int16_t plainLeft = NODESUNIT::BOUNDS_GLYPHN(*nodes).xMin;
  const int16_t plainWidth = int16_t(nodes->AdvanceX - nodes->OriginX);
  ASSERT_EQ(load(moved, g, 1000), 0);
  EXPECT_EQ(NODESUNIT::BOUNDS_GLYPHN(*nodes).xMin, plainLeft + 30);
  EXPECT_EQ(nodes->AdvanceX - nodes->OriginX, plainWidth);
}

}  // namespace
