// A small in-memory font for the codec and composite tests: N empty glyph-store entries with a
// small memory boundary (so entries also land in the overflow file) and helpers that write store
// entries and per-glyph records the way the font reader leaves them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "support/glyph_entries.h"

namespace codectest {

using zelktest::Contour;
using zelktest::Pt;

class GlyphStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { makeFont(8); }
  void TearDown() override {
    UNISTORE::USSETBOUNDARY(0);
    TTHMOD::NUMGLYPHS = 0;
    NODESUNIT::FPOSTSCRIPT = 0;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
  }

  static void makeFont(int glyphs, uint32_t boundary = 3000) {
    UNISTORE::USSETBOUNDARY(boundary);
    UNISTORE::USCLEAR("");
    TTHMOD::GLYPHDATA.fill({});
    TTHMOD::HMTXW().fill({});
    TTHMOD::MONOSPACE = 0;
    TTHMOD::NUMGLYPHS = static_cast<uint16_t>(glyphs);
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    NODESUNIT::FPOSTSCRIPT = 0;
    for (int g = 0; g < glyphs; ++g) {
      UNISTORE::USSTARTNEW();
      UNISTORE::USENDNEW();
    }
  }

  static void putEntry(int g, const std::vector<uint8_t>& bytes) { zelktest::putEntry(g, bytes); }
  static std::vector<uint8_t> entryBytes(int g) { return zelktest::entryBytes(g); }
  static void setBox(int g, const std::vector<Contour>& cs) { zelktest::setBox(g, cs); }
  static void putSimple(int g, const std::vector<Contour>& cs, const std::vector<uint8_t>& instr = {}) {
    zelktest::putSimple(g, cs, instr);
  }
  static NODESUNIT::TCOMP component(uint16_t glyph, int16_t dx, int16_t dy,
                                    uint16_t flags = NODESUNIT::ARGS_ARE_XY_VALUES) {
    return zelktest::component(glyph, dx, dy, flags);
  }
  static void putComposite(int g, const std::vector<NODESUNIT::TCOMP>& comps) { zelktest::putComposite(g, comps); }

  // The points of a stored type 1 entry per contour, as written by the encoder.
  static std::vector<Contour> storedContours(int g) {
    const auto b = entryBytes(g);
    const auto& r = TTHMOD::GLYPHDATA[g];
    zelk::ByteReader in(b);
    in.skip(1 + r.instructionLength());
    std::vector<std::vector<uint8_t>> flags;
    for (int k = 0; k < r.numberOfContours(); ++k) flags.push_back(in.vec(in.u16le()));
    std::vector<Contour> out;
    for (const auto& f : flags) {
      Contour c;
      for (uint8_t fl : f) {
        const int32_t x = in.s32le();
        c.push_back({x, in.s32le(), (fl & 1) != 0});
      }
      out.push_back(c);
    }
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    return out;
  }
};

}  // namespace codectest
