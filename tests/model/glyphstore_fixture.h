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

namespace codectest {

struct Pt {
  int32_t x, y;
  bool on;
  friend bool operator==(const Pt&, const Pt&) = default;
};
using Contour = std::vector<Pt>;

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
    TTHMOD::HMTX.fill({});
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

  static void putEntry(int g, const std::vector<uint8_t>& bytes) {
    UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
    UNISTORE::USRESIZE(static_cast<uint32_t>(bytes.size()));
    UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
    UNISTORE::USWRITE(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TTHMOD::GLYPHDATA[g].setStoreLength(static_cast<uint32_t>(bytes.size()));
  }

  static std::vector<uint8_t> entryBytes(int g) {
    UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
    std::vector<uint8_t> b(UNISTORE::USLENGTH());
    UNISTORE::USREAD(b.data(), static_cast<uint32_t>(b.size()));
    return b;
  }

  static void setBox(int g, const std::vector<Contour>& cs) {
    NODESUNIT::TBOUND b{-32768, 32767, -32768, 32767};
    bool any = false;
    for (const auto& c : cs)
      for (const auto& p : c) {
        any = true;
        b.xMin = std::min<int16_t>(b.xMin, p.x); b.xMax = std::max<int16_t>(b.xMax, p.x);
        b.yMin = std::min<int16_t>(b.yMin, p.y); b.yMax = std::max<int16_t>(b.yMax, p.y);
      }
    TTHMOD::GLYPHDATA[g].setBox(any ? b : NODESUNIT::TBOUND{});
  }

  // A TrueType glyph in decoded (type 1) form, as the font reader stores it.
  static void putSimple(int g, const std::vector<Contour>& cs, const std::vector<uint8_t>& instr = {}) {
    zelk::ByteWriter w;
    w.u8(1);
    w.append(instr);
    uint16_t points = 0;
    for (const auto& c : cs) {
      w.u16le(static_cast<uint16_t>(c.size()));
      for (const auto& p : c) w.u8(p.on ? 1 : 0);
      points = static_cast<uint16_t>(points + c.size());
    }
    for (const auto& c : cs)
      for (const auto& p : c) { w.u32le(static_cast<uint32_t>(p.x)); w.u32le(static_cast<uint32_t>(p.y)); }
    auto& r = TTHMOD::GLYPHDATA[g];
    r.setNumberOfContours(static_cast<int16_t>(cs.size()));
    r.setInstructionLength(static_cast<uint16_t>(instr.size()));
    r.setPoints(points);
    r.setComponents(0);
    setBox(g, cs);
    putEntry(g, w.buffer());
  }

  static NODESUNIT::TCOMP component(uint16_t glyph, int16_t dx, int16_t dy, uint16_t flags = NODESUNIT::ARGS_ARE_XY_VALUES) {
    NODESUNIT::TCOMP c;
    c.setFlags(flags);
    c.setGlyph(glyph);
    c.setArg1(dx);
    c.setArg2(dy);
    c.setM11(0x4000);
    c.setM22(0x4000);
    return c;
  }

  static void putComposite(int g, const std::vector<NODESUNIT::TCOMP>& comps) {
    zelk::ByteWriter w;
    w.u8(1);
    for (const auto& c : comps) w.append(c.raw.data(), 18);
    auto& r = TTHMOD::GLYPHDATA[g];
    r.setNumberOfContours(-1);
    r.setInstructionLength(0);
    r.setComponents(static_cast<uint16_t>(comps.size()));
    putEntry(g, w.buffer());
  }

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
