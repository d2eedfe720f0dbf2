// The layered colour model: palettes, the exchange with an outline's colour-layer block, and the
// COLR and CPAL readers and writers on small tables.
#include <gtest/gtest.h>

#include "colour_fixture.h"

namespace {

using namespace COLOURMOD;
using colourtest::initProgram;

void freshModel() {
  initProgram();
  CLEARCOLOURINFO();
}

// Layers given topmost first, as the colour-layer block holds them.
void setLayers(uint16_t glyph, std::vector<std::pair<uint16_t, int16_t>> layers) {
  auto nodes = NODESUNIT::newNodes();
  nodes->ColourLayers.layerCount = uint16_t(layers.size());
  for (size_t k = 0; k < layers.size(); ++k)
    nodes->ColourLayers.layers[k + 1] = {layers[k].first, layers[k].second};
  ASSERT_TRUE(SETCOLOURINFO(glyph, *nodes));
}

std::vector<uint8_t> colr(uint16_t glyphcount) {
  zelk::ByteWriter f;
  EXPECT_GT(WRITECOLRINFO(f, glyphcount), 0u);
  return f.buffer();
}

TEST(ColourPalettes, ColoursComeFromTheClampedPaletteOrTheForeground) {
  freshModel();
  EXPECT_EQ(GETCOLOUR(0, 1), MAKECOLOUR(0, 0, 0, 255));  // no palette: the foreground colour
  CREATEDEFAULTPALETTE();
  ADDPALETTE();
  SETCOLOUR(1, 2, MAKECOLOUR(1, 2, 3, 4));
  SETCOLOUR(9, 1, MAKECOLOUR(9, 9, 9, 9));  // beyond the entries: the foreground, kept opaque
  struct Case {
    uint16_t index, palette;
    TCOLORRECORD want;
  } cases[] = {
      {1, 1, MAKECOLOUR(255, 0, 0, 255)}, {1, 0, MAKECOLOUR(255, 0, 0, 255)}, {1, 2, MAKECOLOUR(1, 2, 3, 4)},
      {1, 7, MAKECOLOUR(1, 2, 3, 4)},     {7, 1, MAKECOLOUR(255, 255, 255, 255)},
      {0xFFFF, 1, MAKECOLOUR(9, 9, 9, 255)}, {8, 1, MAKECOLOUR(9, 9, 9, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(GETCOLOUR(c.index, c.palette), c.want) << c.index << "/" << c.palette;
  EXPECT_EQ(GETNUMPALETTES(), 2);
  DELETEPALETTE(1);
  DELETEPALETTE(1);  // the last palette stays
  EXPECT_EQ(GETNUMPALETTES(), 1);
  EXPECT_EQ(GETCOLOUR(1, 1), MAKECOLOUR(1, 2, 3, 4));
}

TEST(ColourPalettes, PremultiplyBlendsOntoWhite) {
  TCOLORRECORD clear = MAKECOLOUR(0, 0, 0, 0), half = MAKECOLOUR(0, 100, 255, 128), opaque = MAKECOLOUR(5, 6, 7, 255);
  PREMULTIPLYCOLOUR(clear);
  PREMULTIPLYCOLOUR(half);
  PREMULTIPLYCOLOUR(opaque);
  EXPECT_EQ(clear, MAKECOLOUR(255, 255, 255, 0));
  EXPECT_EQ(half, MAKECOLOUR(127, 177, 255, 128));  // 255 - round(255 x 128 / 255) = 127
  EXPECT_EQ(opaque, MAKECOLOUR(5, 6, 7, 255));
}

TEST(ColourLayers, TheBlockHoldsTheLayersTopmostFirst) {
  freshModel();
  setLayers(40, {{7, 1}, {6, -1}});
  auto nodes = NODESUNIT::newNodes();
  ASSERT_TRUE(GETCOLOURINFO(40, *nodes));
  EXPECT_EQ(nodes->ColourLayers.flags, 1);
  EXPECT_EQ(nodes->ColourLayers.layers[1], (NODESUNIT::TLAYER{7, 1}));
  EXPECT_EQ(nodes->ColourLayers.layers[2], (NODESUNIT::TLAYER{6, -1}));
  // A layer glyph opened from its colour glyph shows that glyph's layers; another glyph nothing.
  ASSERT_TRUE(GETCOLOURINFO(6, *nodes));
  EXPECT_EQ(nodes->ColourLayers.baseGlyph, 40);
  EXPECT_FALSE(GETCOLOURINFO(5, *nodes));
  EXPECT_FALSE(GETCOLOURINFO(6, *nodes));
  EXPECT_EQ(NUMCOLOURS, 0);  // a palette without entries was made
  EXPECT_EQ(GETNUMPALETTES(), 1);
}

TEST(ColourLayers, RecordsAreWrittenInGlyphOrderAndEmptyOnesGo) {
  freshModel();
  setLayers(40, {{3, 2}, {4, 1}});
  setLayers(12, {{5, 0}});
  setLayers(99, {{1, 0}});  // not below the glyph count: written as glyph 0
  setLayers(50, {{1, 0}});
  setLayers(50, {});        // removed again
  EXPECT_EQ(GETCOLOURINDEX(50), 0);
  const std::vector<uint8_t> t = colr(60);
  const std::vector<uint8_t> want = {
      0, 0, 0, 3, 0, 0, 0, 14, 0, 0, 0, 32, 0, 4,  // header: 3 records, 4 layers
      0, 0, 0, 0, 0, 1,                           // glyph 99 -> 0
      0, 12, 0, 1, 0, 1,                          // glyph 12
      0, 40, 0, 2, 0, 2,                          // glyph 40: its layers bottom first
      0, 1, 0, 0,  0, 5, 0, 0,  0, 4, 0, 1,  0, 3, 0, 2,
  };
  EXPECT_EQ(t, want);
  ASSERT_TRUE(READCOLRINFO(t.data(), t.size()));
  EXPECT_EQ(GETCOLOURINDEX(12), 2);
  EXPECT_EQ(COLRGLYPHS[40], 1);
}

TEST(ColourTables, EmptyColrAndTwoPalettes) {
  freshModel();
  CREATEDEFAULTPALETTE();
  CLEARCOLORLIST();
  const std::vector<uint8_t> t = colr(10);
  EXPECT_EQ(t, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 14, 0, 0, 0, 14, 0, 0}));
  ADDPALETTE();
  zelk::ByteWriter f;
  EXPECT_EQ(WRITECPALINFO(f), 12u + 68u);
  const auto& c = f.buffer();
  EXPECT_EQ(zelk::getBE16(c.data() + 6), 16);   // colour records
  EXPECT_EQ(zelk::getBE32(c.data() + 8), 16u);  // where they start
  EXPECT_EQ(zelk::getBE16(c.data() + 14), 8);   // the second palette's first record
  CLEARPALETTELIST();
  ASSERT_TRUE(READCPALINFO(c.data(), c.size()));
  EXPECT_EQ(GETNUMPALETTES(), 2);
  EXPECT_EQ(GETCOLOUR(5, 2), MAKECOLOUR(0, 0, 255, 255));
}

TEST(ColourTables, TablesPointingOutsideThemselvesAreRefused) {
  freshModel();
  setLayers(3, {{1, 0}, {2, 0}});
  std::vector<uint8_t> t = colr(10);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool word;
  } cases[] = {{"base records beyond the end", 4, 60, false},
               {"layers beyond the end", 8, 40, false},
               {"too many layers", 18, 9, true},
               {"too many base records", 2, 500, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = t;
    if (c.word) zelk::putBE16(bad.data() + c.at, uint16_t(c.value));
    else zelk::putBE32(bad.data() + c.at, c.value);
    EXPECT_FALSE(READCOLRINFO(bad.data(), bad.size())) << c.what;
    EXPECT_EQ(GETCOLOURINDEX(3), 0) << c.what;
  }
  EXPECT_FALSE(READCOLRINFO(t.data(), 13));
  const std::vector<uint8_t> cpal = {0, 0, 0, 4, 0, 2, 0, 8, 0, 0, 0, 16, 0, 0, 0, 4};  // no room for the colours
  EXPECT_FALSE(READCPALINFO(cpal.data(), cpal.size()));
}

// A CPAL table is refused only when the colours of its palettes do not lie in it, and the reason
// says where it goes wrong; a header whose other fields disagree with its data is still read.
TEST(ColourTables, DamagedPalettesAreRefusedWithTheirReason) {
  freshModel();
  // 3 entries, 2 palettes (records 0 and 3), 6 colour records from offset 16: 40 bytes
  std::vector<uint8_t> good = {0, 0, 0, 3, 0, 2, 0, 6, 0, 0, 0, 16, 0, 0, 0, 3};
  for (uint8_t k = 0; k < 24; ++k) good.push_back(k);
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, uint16_t>> words;  // 16-bit fields changed: offset, value
    size_t length;
    const char* reason;  // "" when the table is read
  } cases[] = {
      {"as made", {}, 40, ""},
      {"numColorRecords too small", {{6, 1}}, 40, ""},
      {"version 1", {{0, 1}}, 40, ""},
      {"numPaletteEntries, numPalettes and numColorRecords changed", {{2, 259}, {4, 4}, {6, 1036}}, 40,
       "the 259 colours of palette 0 (colour records 0 to 258 from offset 16) run past the end of the table (40 bytes)"},
      {"cut short", {}, 8, "the table is shorter than its header (8 bytes)"},
      {"too many palettes", {{4, 100}}, 40,
       "the colour record indices of its 100 palettes run past the end of the table (40 bytes)"},
      {"a palette past the records", {{14, 5}}, 40,
       "the 3 colours of palette 1 (colour records 5 to 7 from offset 16) run past the end of the table (40 bytes)"},
      {"records offset past the end", {{8, 0}, {10, 1000}}, 40,
       "the 3 colours of palette 0 (colour records 0 to 2 from offset 1000) run past the end of the table (40 bytes)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> t = good;
    for (const auto& [at, value] : c.words) zelk::putBE16(t.data() + at, value);
    t.resize(c.length);
    EXPECT_EQ(READCPALINFO(t.data(), t.size()), c.reason[0] == 0) << c.what;
    EXPECT_EQ(CPALDAMAGE, c.reason) << c.what;
    EXPECT_EQ(GETNUMPALETTES(), c.reason[0] == 0 ? 2 : 0) << c.what;
  }
}

}  // namespace
