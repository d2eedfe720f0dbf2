// The COLR (version 0 part) and CPAL (version 0 part) readers and writers.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "colour/colourmod.h"
#include "model/windows2.h"

namespace COLOURMOD {

namespace {

// A table whose records would expand to more than this many layers or colours is refused: the
// offsets of a hostile table may let every record share the same few bytes.
constexpr uint64_t MAXEXPANDED = uint64_t(1) << 22;

uint16_t be16(const uint8_t* p) { return zelk::getBE16(p); }

}  // namespace

bool READCOLRINFO(const uint8_t* t, size_t length) {
  if (!COLOURGLYPHLIST) COLOURGLYPHLIST = std::make_unique<std::vector<TBASEGLYPHRECORD>>();
  CLEARCOLORLIST();
  COLRGLYPHS.fill(0);
  if (!t || length < 14) return false;
  std::memcpy(COLRHEAD.data(), t, 14);
  const uint16_t version = be16(t);
  const uint32_t numBase = be16(t + 2);
  const uint64_t baseOff = zelk::getBE32(t + 4), layerOff = zelk::getBE32(t + 8);
  if (numBase > 0 && baseOff + 6ull * numBase > length) return false;
  auto& list = *COLOURGLYPHLIST;
  list.reserve(numBase);
  uint64_t expanded = 0;
  for (uint32_t i = 0; i < numBase; ++i) {
    const uint8_t* b = t + baseOff + 6ull * i;
    TBASEGLYPHRECORD r;
    std::memcpy(&r.glyph, b, 2);  // kept big-endian
    std::memcpy(&r.firstLayer, b + 2, 2);
    std::memcpy(&r.layerCount, b + 4, 2);
    const uint64_t first = be16(b + 2), n = be16(b + 4);
    expanded += n;
    if (n > 0 && (layerOff + 4 * (first + n) > length || expanded > MAXEXPANDED)) {
      list.clear();
      return false;
    }
    r.layers.resize(n);
    for (uint64_t k = 0; k < n; ++k) {
      const uint8_t* l = t + layerOff + 4 * (first + k);
      std::memcpy(&r.layers[k].glyph, l, 2);
      std::memcpy(&r.layers[k].palette, l + 2, 2);
    }
    list.push_back(std::move(r));
  }
  SOURCE.colr = true;
  SOURCE.colrVersion = version;
  SOURCE.colrEdited = false;
  UPDATECOLRLIST();
  return true;
}

uint32_t WRITECOLRINFO(zelk::ByteWriter& f, uint16_t glyphcount) {
  static const std::vector<TBASEGLYPHRECORD> none;
  const auto& list = COLOURGLYPHLIST ? *COLOURGLYPHLIST : none;
  auto written = [&](uint16_t be) {
    const uint16_t g = SWAPWORD(be);
    return g < glyphcount ? g : uint16_t(0);
  };
  std::vector<size_t> order(list.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return written(list[a].glyph) < written(list[b].glyph); });
  uint64_t layers = 0;
  for (const auto& r : list) layers += r.layers.size();
  if (list.size() > 0xFFFF || layers > 0xFFFF) {
    WINDOWS2::MESSAGEBOX("The colour layers do not fit a COLR table (at most 65,535 colour glyphs and 65,535 layers).",
                         "Colour layers", WINDOWS2::MB_OK);
    return 0;
  }
  const size_t start = f.size();
  const uint16_t numBase = uint16_t(list.size());
  f.u16be(0);
  f.u16be(numBase);
  f.u32be(14);
  f.u32be(14 + 6u * numBase);
  f.u16be(uint16_t(layers));
  uint16_t first = 0;
  for (size_t i : order) {
    f.u16be(written(list[i].glyph));
    f.u16be(first);
    f.u16be(uint16_t(list[i].layers.size()));
    first = uint16_t(first + list[i].layers.size());
  }
  for (size_t i : order)
    for (const auto& l : list[i].layers) {
      f.u16be(written(l.glyph));
      f.u16be(SWAPWORD(l.palette));
    }
  std::memcpy(COLRHEAD.data(), f.buffer().data() + start, 14);
  return uint32_t(f.size() - start);
}

bool READCPALINFO(const uint8_t* t, size_t length) {
  FOREGROUNDCOLOUR = {0, 0, 0, 255};
  CLEARPALETTELIST();
  if (!PALETTELIST) PALETTELIST = std::make_unique<std::vector<std::unique_ptr<TPALETTE>>>();
  if (!t || length < 12) return false;
  std::memcpy(CPALHEAD.data(), t, 12);
  const uint16_t version = be16(t);
  const uint32_t entries = be16(t + 2), palettes = be16(t + 4);
  const uint64_t recordsOff = zelk::getBE32(t + 8);
  if (12ull + 2ull * palettes > length || uint64_t(entries) * palettes > MAXEXPANDED) return false;
  for (uint32_t i = 0; i < palettes; ++i) {
    const uint64_t index = be16(t + 12 + 2 * i);
    if (entries > 0 && recordsOff + 4 * (index + entries) > length) {
      PALETTELIST->clear();
      return false;
    }
    auto p = std::make_unique<TPALETTE>(entries);
    if (entries > 0) std::memcpy(p->data(), t + recordsOff + 4 * index, 4ull * entries);
    PALETTELIST->push_back(std::move(p));
  }
  NUMCOLOURS = uint16_t(entries);
  SOURCE.cpal = true;
  SOURCE.cpalVersion = version;
  SOURCE.cpalEdited = false;
  return true;
}

uint32_t WRITECPALINFO(zelk::ByteWriter& f) {
  const uint32_t P = uint32_t(GETNUMPALETTES()), E = NUMCOLOURS;
  if (uint64_t(P) * E > 0xFFFF || P > 0xFFFF) {
    WINDOWS2::MESSAGEBOX("The palettes do not fit a CPAL table (at most 65,535 colours in all palettes together).",
                         "Palettes", WINDOWS2::MB_OK);
    return 0;
  }
  const size_t start = f.size();
  f.u16be(0);
  f.u16be(uint16_t(E));
  f.u16be(uint16_t(P));
  f.u16be(uint16_t(P * E));
  f.u32be(12 + 2 * P);
  for (uint32_t i = 0; i < P; ++i) f.u16be(uint16_t(i * E));
  for (uint32_t i = 0; i < P; ++i) {
    TPALETTE& p = *(*PALETTELIST)[i];
    if (p.size() < E) p.resize(E);
    f.append(p.data(), 4ull * E);
  }
  std::memcpy(CPALHEAD.data(), f.buffer().data() + start, 12);
  return uint32_t(f.size() - start);
}

}  // namespace COLOURMOD
