// The variation chunk of glyph data files: written and read back it gives the same model; a chunk
// cut short is refused with the model untouched; an edited model travels through a glyph data
// file into the saved font.
#include <gtest/gtest.h>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_savefont.h"
#include "var_support.h"
#include "variation/varimod_chunk.h"
#include "variation/varimod_write.h"

namespace {

using namespace vartest;

std::vector<uint8_t> chunkOf(uint16_t glyphs) {
  zelk::ByteWriter f;
  const uint32_t n = VARIMOD::WRITEVARSDATA(f, glyphs);
  EXPECT_EQ(n, f.size());
  return f.buffer();
}

TEST(VariationChunk, WithoutVariations) {
  initProgram();
  VARIMOD::CLEAR_VARS();
  const auto bytes = chunkOf(3);
  EXPECT_EQ(bytes, std::vector<uint8_t>(6 * 3 + 12, 0));
}

TEST(VariationChunk, RoundTripAndCutShort) {
  ASSERT_TRUE(openFont(zelktest::fontPath("var-2axes.ttf")));
  VARIMOD::VAR_SHAREDTUPLENAMES.at(0) = "  Bold ";
  const auto bytes = chunkOf(TTHMOD::NUMGLYPHS);
  {
    zelk::ByteReader r(bytes.data(), bytes.size());
    auto commit = VARIMOD::READVARSDATA(r, TTHMOD::NUMGLYPHS);
    ASSERT_TRUE(commit);
    VARIMOD::CLEAR_VARS();
    commit();
  }
  EXPECT_EQ(VARIMOD::VAR_SHAREDTUPLENAMES.at(0), "Bold");
  EXPECT_TRUE(chunkOf(TTHMOD::NUMGLYPHS) == bytes);
  EXPECT_TRUE(VARIMOD::VARUNCHANGED(VARIMOD::VT_GVAR));

  // Cut anywhere, the chunk is refused and the model stays as it was.
  for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
    zelk::ByteReader r(bytes.data(), cut);
    EXPECT_FALSE(VARIMOD::READVARSDATA(r, TTHMOD::NUMGLYPHS)) << "cut at " << cut;
  }
  EXPECT_TRUE(chunkOf(TTHMOD::NUMGLYPHS) == bytes);
}

// An edited master saved to a glyph data file comes back from it, and the font saved from that
// file varies with the edit.
TEST(VariationChunk, EditedModelThroughAGlyphDataFile) {
  zelktest::TempDir dir;
  const fs::path font = zelktest::fontPath("var-2axes.ttf");
  ASSERT_TRUE(openFont(font));
  const uint16_t g = 4;  // "I"
  ASSERT_GT(VARIMOD::GLYPHVAR()[g].MasterCount, 0);
  VARIMOD::GLYPHVAR()[g].MasterDeltas[0][0] = {-33, 44};
  const auto before = chunkOf(TTHMOD::NUMGLYPHS);
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "edited.gfs").string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, (dir / "edited.gfs").string()), TTHMOD::GFS_READ);
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  EXPECT_TRUE(chunkOf(TTHMOD::NUMGLYPHS) == before);
  EXPECT_EQ(VARIMOD::GLYPHVAR()[g].MasterDeltas[0][0], (VARIMOD::Tpointdelta{-33, 44}));

  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "edited.ttf").string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  const auto source = zelktest::sfntTables(font), saved = zelktest::sfntTables(dir / "edited.ttf");
  EXPECT_NE(saved.at("gvar"), source.at("gvar"));
  for (const char* tag : {"fvar", "avar", "STAT", "MVAR"}) EXPECT_EQ(saved.at(tag), source.at(tag)) << tag;
  ASSERT_TRUE(openFont(dir / "edited.ttf"));
  EXPECT_EQ(VARIMOD::GLYPHVAR()[g].MasterDeltas[0][0], (VARIMOD::Tpointdelta{-33, 44}));
}

}  // namespace
