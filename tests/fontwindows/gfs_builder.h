// Builds small glyph-list files (".gfs") in memory for the reference-font tests: the 848-byte
// header, then per glyph its 32-byte record, store entry, left side bearing and advance.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_record.h"

namespace gfstest {

struct Pt {
  int32_t x, y;
  bool on;
};

struct Glyph {
  int16_t contours = 0;  // -1 for a composite
  int16_t xMin = 0;
  uint32_t code = 0;
  uint16_t components = 0;
  std::vector<uint8_t> entry;  // type byte onwards
  int16_t lsb = 0;
  uint16_t advance = 0;
};

inline void le16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
inline void be16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

// A TrueType glyph: contours of points with their on-curve flags.
inline Glyph trueType(const std::vector<std::vector<Pt>>& contours, uint32_t code = 0, int16_t lsb = 0,
                      uint16_t advance = 500) {
  Glyph g;
  g.contours = static_cast<int16_t>(contours.size());
  g.code = code;
  g.lsb = lsb;
  g.advance = advance;
  g.entry.push_back(1);
  int32_t xmin = INT32_MAX;
  for (const auto& c : contours) {
    le16(g.entry, static_cast<uint16_t>(c.size()));
    for (const Pt& p : c) g.entry.push_back(p.on ? 1 : 0);
  }
  for (const auto& c : contours)
    for (const Pt& p : c) {
      le32(g.entry, static_cast<uint32_t>(p.x));
      le32(g.entry, static_cast<uint32_t>(p.y));
      xmin = std::min(xmin, p.x);
    }
  g.xMin = static_cast<int16_t>(contours.empty() ? 0 : xmin);
  return g;
}

// A composite of one component: glyph `base` moved by (dx, dy) with the matrix (a, b, c, d) in 2.14.
inline Glyph composite(uint16_t base, int16_t dx, int16_t dy, int16_t a = 0x4000, int16_t b = 0, int16_t c = 0,
                       int16_t d = 0x4000) {
  Glyph g;
  g.contours = -1;
  g.components = 1;
  g.entry.push_back(1);
  be16(g.entry, 0x0003);
  be16(g.entry, base);
  be16(g.entry, static_cast<uint16_t>(dx));
  be16(g.entry, static_cast<uint16_t>(dy));
  be16(g.entry, 0);
  for (int16_t m : {a, b, c, d}) be16(g.entry, static_cast<uint16_t>(m));
  g.advance = 500;
  return g;
}

// A composite of several identity components, each glyph of `bases` moved by (dx, 0).
inline Glyph compositeOf(const std::vector<uint16_t>& bases, int16_t dx = 0) {
  Glyph g;
  g.contours = -1;
  g.components = static_cast<uint16_t>(bases.size());
  g.entry.push_back(1);
  for (uint16_t base : bases) {
    be16(g.entry, 0x0003);
    be16(g.entry, base);
    be16(g.entry, static_cast<uint16_t>(dx));
    be16(g.entry, 0);
    be16(g.entry, 0);
    for (int16_t m : {int16_t(0x4000), int16_t(0), int16_t(0), int16_t(0x4000)}) be16(g.entry, static_cast<uint16_t>(m));
  }
  g.advance = 500;
  return g;
}

inline std::vector<uint8_t> file(const std::vector<Glyph>& glyphs) {
  std::vector<uint8_t> f(848, 0);
  zelk::putLE32(f.data(), 848);
  const std::string sig = "VYKzelk2.0";
  f[4] = static_cast<uint8_t>(sig.size());
  for (size_t i = 0; i < sig.size(); ++i) f[5 + i] = static_cast<uint8_t>(sig[i]);
  zelk::putLE16(f.data() + 16, static_cast<uint16_t>(glyphs.size()));
  for (const Glyph& g : glyphs) {
    std::vector<uint8_t> r(32, 0);
    zelk::putBE16(r.data(), static_cast<uint16_t>(g.contours));
    zelk::putBE16(r.data() + 2, static_cast<uint16_t>(g.xMin));
    zelk::putLE16(r.data() + 12, static_cast<uint16_t>(g.code >> 16));
    zelk::putLE16(r.data() + 14, static_cast<uint16_t>(g.code & 0xFFFF));
    zelk::putLE32(r.data() + 18, static_cast<uint32_t>(g.entry.size()));
    zelk::putLE16(r.data() + 22, g.components);
    f.insert(f.end(), r.begin(), r.end());
    f.insert(f.end(), g.entry.begin(), g.entry.end());
    be16(f, static_cast<uint16_t>(g.lsb));
    be16(f, g.advance);
  }
  return f;
}

inline void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A square contour with its corner at (x, y).
inline std::vector<Pt> square(int32_t x, int32_t y, int32_t s) {
  return {{x, y, true}, {x, y + s, true}, {x + s, y + s, true}, {x + s, y, true}};
}

}  // namespace gfstest
