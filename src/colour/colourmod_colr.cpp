// The COLR (version 0 part) and CPAL (version 0 part) readers and writers.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "colour/colourmod.h"
#include "model/windows2.h"

namespace COLOURMOD {

std::vector<uint8_t> COLRV1TABLE;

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
  SOURCE.colrLost = false;
  COLRV1TABLE.clear();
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

std::string CPALDAMAGE;

bool READCPALINFO(const uint8_t* t, size_t length) {
  FOREGROUNDCOLOUR = {0, 0, 0, 255};
  CLEARPALETTELIST();
  CPALDAMAGE.clear();
  if (!PALETTELIST) PALETTELIST = std::make_unique<std::vector<std::unique_ptr<TPALETTE>>>();
  const std::string size = " (" + std::to_string(t ? length : 0) + " bytes)";
  if (!t || length < 12) {
    CPALDAMAGE = "the table is shorter than its header" + size;
    return false;
  }
  std::memcpy(CPALHEAD.data(), t, 12);
  const uint16_t version = be16(t);
  const uint32_t entries = be16(t + 2), palettes = be16(t + 4);
  const uint64_t recordsOff = zelk::getBE32(t + 8);
  if (12ull + 2ull * palettes > length) {
    CPALDAMAGE = "the colour record indices of its " + std::to_string(palettes) + " palettes run past the end of the table" + size;
    return false;
  }
  if (uint64_t(entries) * palettes > MAXEXPANDED) {
    CPALDAMAGE = std::to_string(palettes) + " palettes of " + std::to_string(entries) + " colours are more than can be kept";
    return false;
  }
  for (uint32_t i = 0; i < palettes; ++i) {
    const uint64_t index = be16(t + 12 + 2 * i);
    if (entries > 0 && recordsOff + 4 * (index + entries) > length) {
      PALETTELIST->clear();
      CPALDAMAGE = "the " + std::to_string(entries) + " colours of palette " + std::to_string(i) + " (colour records " +
                   std::to_string(index) + " to " + std::to_string(index + entries - 1) + " from offset " +
                   std::to_string(recordsOff) + ") run past the end of the table" + size;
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

// ---- COLR version 1 renumbering ------------------------------------------------------------------
namespace COLOURMOD {

namespace {

uint32_t be24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

// The glyph ids of a COLR table with version 1 data, renumbered in place after glyphs first..last
// are removed. Records of glyphs that go leave their array (the bytes behind the shortened array
// stay unused); paints only they reach stay unreached, with the ids of removed glyphs set to 0.
// False when a glyph that goes is still drawn by one that stays, or the table cannot be followed.
class TColrRenumber {
 public:
  TColrRenumber(std::vector<uint8_t>& t, uint16_t first, uint16_t last)
      : t_(t), first_(first), last_(last), seen_(t.size(), 0) {}

  bool run() {
    const size_t L = t_.size();
    if (L < 34 || be16(t_.data()) < 1) return false;
    const uint32_t numBase = be16(at(2)), numLayers = be16(at(12));
    const uint64_t baseOff = zelk::getBE32(at(4)), layerOff = zelk::getBE32(at(8));
    const uint64_t baseList = zelk::getBE32(at(14)), layerList = zelk::getBE32(at(18));
    const uint64_t clipList = zelk::getBE32(at(22));
    if (numBase > 0 && baseOff + 6ull * numBase > L) return false;
    if (numLayers > 0 && layerOff + 4ull * numLayers > L) return false;
    // Version 0 layers: those of a glyph that stays must not name a glyph that goes.
    std::vector<uint8_t> used(numLayers, 0);
    for (uint32_t i = 0; i < numBase; ++i) {
      const uint8_t* b = at(baseOff + 6ull * i);
      if (gone(be16(b))) continue;
      const uint64_t f = be16(b + 2), n = be16(b + 4);
      if (f + n > numLayers) return false;
      for (uint64_t k = f; k < f + n; ++k) used[k] = 1;
    }
    for (uint32_t k = 0; k < numLayers; ++k)
      if (!glyph(layerOff + 4ull * k, used[k] != 0)) return false;
    if (numBase > 0) zelk::putBE16(at(2), uint16_t(compact(baseOff, numBase, 6)));
    // The layer list of the paints, read before the paints that refer to it.
    if (layerList != 0) {
      if (layerList + 4 > L) return false;
      layerCount_ = zelk::getBE32(at(layerList));
      if (layerList + 4 + 4ull * layerCount_ > L) return false;
      layerList_ = layerList;
    }
    if (baseList != 0) {
      if (baseList + 4 > L) return false;
      const uint64_t n = zelk::getBE32(at(baseList));
      if (baseList + 4 + 6 * n > L) return false;
      // the paints of the glyphs that stay first, then those only the glyphs that go reach
      for (const bool kept : {true, false})
        for (uint64_t i = 0; i < n; ++i) {
          const uint8_t* r = at(baseList + 4 + 6 * i);
          if (gone(be16(r)) == kept) continue;
          if (!paint(baseList + zelk::getBE32(r + 2), kept)) return false;
        }
      for (uint64_t k = 0; k < layerCount_; ++k)
        if (!paint(layerList_ + zelk::getBE32(at(layerList_ + 4 + 4 * k)), false)) return false;
      zelk::putBE32(at(baseList), compact(baseList + 4, uint32_t(n), 6));
    } else {
      for (uint64_t k = 0; k < layerCount_; ++k)
        if (!paint(layerList_ + zelk::getBE32(at(layerList_ + 4 + 4 * k)), false)) return false;
    }
    return clipList == 0 || clips(clipList);
  }

 private:
  std::vector<uint8_t>& t_;
  const uint16_t first_, last_;
  std::vector<uint8_t> seen_;  // 1 at the offset of every paint renumbered already
  uint64_t layerList_ = 0, layerCount_ = 0;
  static constexpr size_t MAXPENDING = size_t(1) << 22;

  uint8_t* at(uint64_t off) { return t_.data() + off; }
  bool gone(uint16_t g) const { return g >= first_ && g <= last_; }
  uint16_t moved(uint16_t g) const { return g > last_ ? uint16_t(g - (last_ - first_ + 1)) : g; }

  // Renumbers the glyph id at off; a glyph that goes is refused where it would still be drawn.
  bool glyph(uint64_t off, bool reached) {
    if (off + 2 > t_.size()) return false;
    const uint16_t g = be16(at(off));
    if (gone(g) && reached) return false;
    zelk::putBE16(at(off), gone(g) ? uint16_t(0) : moved(g));
    return true;
  }

  // The sorted records (size bytes, glyph id first) at off without those of glyphs that go, the
  // others renumbered; the number kept.
  uint32_t compact(uint64_t off, uint32_t n, uint32_t size) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t* r = at(off + uint64_t(size) * i);
      const uint16_t g = be16(r);
      if (gone(g)) continue;
      zelk::putBE16(r, moved(g));
      if (kept != i) std::memmove(at(off + uint64_t(size) * kept), r, size);
      ++kept;
    }
    return kept;
  }

  // Renumbers the glyph ids of the paint at root and of every paint below it.
  bool paint(uint64_t root, bool reached) {
    std::vector<uint64_t> todo{root};
    while (!todo.empty()) {
      if (todo.size() > MAXPENDING) return false;
      const uint64_t off = todo.back();
      todo.pop_back();
      if (off >= t_.size()) return false;
      if (seen_[off]) continue;
      seen_[off] = 1;
      auto child = [&](uint64_t field) {
        if (off + field + 3 > t_.size()) return false;
        const uint32_t o = be24(at(off + field));
        if (o != 0) todo.push_back(off + o);
        return true;
      };
      switch (*at(off)) {
        case 1: {  // PaintColrLayers
          if (off + 6 > t_.size()) return false;
          const uint64_t n = *at(off + 1), f = zelk::getBE32(at(off + 2));
          if (f + n > layerCount_) return false;
          for (uint64_t k = f; k < f + n; ++k) todo.push_back(layerList_ + zelk::getBE32(at(layerList_ + 4 + 4 * k)));
          break;
        }
        case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:  // solid colours, gradients
          break;
        case 10:  // PaintGlyph
          if (!child(1) || !glyph(off + 4, reached)) return false;
          break;
        case 11:  // PaintColrGlyph
          if (!glyph(off + 1, reached)) return false;
          break;
        case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
        case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
          if (!child(1)) return false;  // transforms: their matrices name no glyph
          break;
        case 32:  // PaintComposite
          if (!child(1) || !child(5)) return false;
          break;
        default:
          return false;
      }
    }
    return true;
  }

  // The clip boxes follow their glyph ranges; a range wholly removed goes.
  bool clips(uint64_t list) {
    if (list + 5 > t_.size() || *at(list) != 1) return false;
    const uint64_t n = zelk::getBE32(at(list + 1));
    if (list + 5 + 7 * n > t_.size()) return false;
    uint64_t kept = 0;
    for (uint64_t i = 0; i < n; ++i) {
      uint8_t* r = at(list + 5 + 7 * i);
      const uint16_t s = be16(r), e = be16(r + 2);
      if (s > e) return false;
      if (gone(s) && gone(e)) continue;
      // the ids of the range that stay make one range again once renumbered
      const uint16_t lo = gone(s) ? uint16_t(last_ + 1) : s, hi = gone(e) ? uint16_t(first_ - 1) : e;
      zelk::putBE16(r, moved(lo));
      zelk::putBE16(r + 2, moved(hi));
      if (kept != i) std::memmove(at(list + 5 + 7 * kept), r, 7);
      ++kept;
    }
    zelk::putBE32(at(list + 1), uint32_t(kept));
    return true;
  }
};

}  // namespace

bool RENUMBERCOLRV1(std::vector<uint8_t>& table, uint16_t first, uint16_t last) {
  if (first > last) return true;
  std::vector<uint8_t> copy = table;
  if (!TColrRenumber(copy, first, last).run()) return false;
  table.swap(copy);
  return true;
}

}  // namespace COLOURMOD
