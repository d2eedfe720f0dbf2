// Builds glyph-store entries and per-glyph records the way the font reader leaves them, for tests
// that set up a small font in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"

namespace zelktest {

struct Pt {
  int32_t x, y;
  bool on = true;
  friend bool operator==(const Pt&, const Pt&) = default;
};
using Contour = std::vector<Pt>;

// Replaces the store entry of glyph g (0-based) and records its length.
inline void putEntry(int g, const std::vector<uint8_t>& bytes) {
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  UNISTORE::USRESIZE(static_cast<uint32_t>(bytes.size()));
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  UNISTORE::USWRITE(bytes.data(), static_cast<uint32_t>(bytes.size()));
  TTHMOD::GLYPHDATA[g].setStoreLength(static_cast<uint32_t>(bytes.size()));
}

inline std::vector<uint8_t> entryBytes(int g) {
  UNISTORE::USSELECT(static_cast<uint16_t>(g + 1));
  std::vector<uint8_t> b(UNISTORE::USLENGTH());
  if (!b.empty()) UNISTORE::USREAD(b.data(), static_cast<uint32_t>(b.size()));
  return b;
}

// Glyph g's entry in decoded form: a raw entry (a simple glyph as the font reader keeps it) in
// the type 1 form it decodes to, any other entry as it is.
inline std::vector<uint8_t> decodedEntryBytes(int g) {
  std::vector<uint8_t> b = entryBytes(g), decoded;
  if (!b.empty() && b[0] == TTHMOD::ENTRY_RAW &&
      TTHMOD::RAWTODECODED(b.data(), b.size(), TTHMOD::GLYPHDATA[g], decoded))
    return decoded;
  return b;
}

// The record's box of the points (an empty box for no points).
inline void setBox(int g, const std::vector<Contour>& cs) {
  NODESUNIT::TBOUND b{-32768, 32767, -32768, 32767};
  bool any = false;
  for (const auto& c : cs)
    for (const auto& p : c) {
      any = true;
      b.xMin = std::min<int16_t>(b.xMin, static_cast<int16_t>(p.x));
      b.xMax = std::max<int16_t>(b.xMax, static_cast<int16_t>(p.x));
      b.yMin = std::min<int16_t>(b.yMin, static_cast<int16_t>(p.y));
      b.yMax = std::max<int16_t>(b.yMax, static_cast<int16_t>(p.y));
    }
  TTHMOD::GLYPHDATA[g].setBox(any ? b : NODESUNIT::TBOUND{});
}

// A TrueType glyph in decoded (type 1) form with its record and box.
inline void putSimple(int g, const std::vector<Contour>& cs, const std::vector<uint8_t>& instr = {}) {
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
    for (const auto& p : c) {
      w.u32le(static_cast<uint32_t>(p.x));
      w.u32le(static_cast<uint32_t>(p.y));
    }
  auto& r = TTHMOD::GLYPHDATA[g];
  r.setNumberOfContours(static_cast<int16_t>(cs.size()));
  r.setInstructionLength(static_cast<uint16_t>(instr.size()));
  r.setPoints(points);
  r.setComponents(0);
  setBox(g, cs);
  putEntry(g, w.buffer());
}

inline NODESUNIT::TCOMP component(uint16_t glyph, int16_t dx, int16_t dy,
                                  uint16_t flags = NODESUNIT::ARGS_ARE_XY_VALUES) {
  NODESUNIT::TCOMP c;
  c.setFlags(flags);
  c.setGlyph(glyph);
  c.setArg1(dx);
  c.setArg2(dy);
  c.setM11(0x4000);
  c.setM22(0x4000);
  return c;
}

inline void putComposite(int g, const std::vector<NODESUNIT::TCOMP>& comps) {
  zelk::ByteWriter w;
  w.u8(1);
  for (const auto& c : comps) w.append(c.raw.data(), 18);
  auto& r = TTHMOD::GLYPHDATA[g];
  r.setNumberOfContours(-1);
  r.setInstructionLength(0);
  r.setComponents(static_cast<uint16_t>(comps.size()));
  putEntry(g, w.buffer());
}

}  // namespace zelktest
