// The layout tables of a variable font resolved at one location (see varimod_layout.h).
#include "variation/varimod_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "model/bytes.h"

namespace VARIMOD {

namespace {

constexpr uint16_t VARIATION_INDEX = 0x8000;  // the deltaFormat of a variation index device table

// A table being resolved: reads are bounds-checked against the table, writes go to the same
// bytes (the table is patched in place).
class TTable {
 public:
  explicit TTable(std::vector<uint8_t>& bytes) : b_(bytes) {}
  bool has(size_t off, size_t n) const { return off <= b_.size() && n <= b_.size() - off; }
  // 0 when outside the table (an offset of 0 means "none" everywhere it is used).
  uint8_t u8(size_t off) const { return has(off, 1) ? b_[off] : 0; }
  uint16_t u16(size_t off) const { return has(off, 2) ? zelk::getBE16(b_.data() + off) : 0; }
  uint32_t u32(size_t off) const { return has(off, 4) ? zelk::getBE32(b_.data() + off) : 0; }
  int16_t s16(size_t off) const { return static_cast<int16_t>(u16(off)); }
  void put16(size_t off, uint16_t v) {
    if (has(off, 2)) zelk::putBE16(b_.data() + off, v);
  }
  void put32(size_t off, uint32_t v) {
    if (has(off, 4)) zelk::putBE32(b_.data() + off, v);
  }
  size_t size() const { return b_.size(); }

 private:
  std::vector<uint8_t>& b_;
};

// GDEF's item variation store (or another table's), evaluated at one location.
class TVarStore {
 public:
  TVarStore(const std::vector<uint8_t>& gdef, const std::vector<int16_t>& coords) : coords_(coords) {
    zelk::ByteReader t(gdef);
    if (!t.seek(0)) return;
    const uint32_t version = t.u32be();
    if (!t.ok() || (version >> 16) != 1 || (version & 0xFFFF) < 3) return;
    if (!t.seek(14)) return;
    const uint32_t storeOffset = t.u32be();
    open(gdef, storeOffset);
  }
  // The store at storeOffset of table.
  TVarStore(const std::vector<uint8_t>& table, uint32_t storeOffset, const std::vector<int16_t>& coords)
      : coords_(coords) {
    open(table, storeOffset);
  }

  void open(const std::vector<uint8_t>& table, uint32_t storeOffset) {
    if (storeOffset == 0 || storeOffset >= table.size()) return;
    store_ = zelk::ByteReader(table.data() + storeOffset, table.size() - storeOffset);
    if (store_.u16be() != 1) return;
    const uint32_t regionsOffset = store_.u32be();
    dataCount_ = store_.u16be();
    if (!store_.ok() || !store_.inRange(8, size_t(dataCount_) * 4)) return;
    zelk::ByteReader regions = store_;
    if (!regions.seek(regionsOffset)) return;
    axisCount_ = regions.u16be();
    regionCount_ = regions.u16be();
    if (!regions.ok() || !regions.inRange(regionsOffset + 4, size_t(axisCount_) * 6 * regionCount_)) return;
    regionsAt_ = regionsOffset + 4;
    scalars_.assign(regionCount_, std::numeric_limits<double>::quiet_NaN());
    valid_ = true;
    // Where the store's parts lie, to tell whether it takes up the end of the table alone.
    size_t bytes = 8 + size_t(dataCount_) * 4 + 4 + size_t(axisCount_) * 6 * regionCount_;
    size_t end = std::max<size_t>(8 + size_t(dataCount_) * 4, regionsAt_ + size_t(axisCount_) * 6 * regionCount_);
    for (uint16_t k = 0; k < dataCount_; ++k) {
      zelk::ByteReader d = store_;
      const uint32_t at = zelk::getBE32(store_.data() + 8 + size_t(k) * 4);
      if (at == 0 || !d.seek(at)) return;
      const uint16_t items = d.u16be(), words = d.u16be(), regionIndexes = d.u16be();
      const size_t wide = (words & 0x8000) ? 4 : 2, narrow = wide / 2, w = words & 0x7FFF;
      if (!d.ok() || w > regionIndexes) return;
      const size_t size = 6 + size_t(regionIndexes) * 2 + (wide * w + narrow * (regionIndexes - w)) * items;
      if (!d.inRange(at, size)) return;
      bytes += size;
      end = std::max<size_t>(end, at + size);
    }
    storeAt_ = storeOffset;
    budget_ = store_.size() + 65536;
    storeIsTail_ = end == store_.size() && bytes == store_.size();
  }

  bool valid() const { return valid_; }
  // The store's offset in GDEF when its parts fill the rest of the table without a gap (and so
  // no other data lies there); 0 otherwise.
  size_t tailOffset() const { return storeIsTail_ ? storeAt_ : 0; }

  // The delta of (outer, inner), rounded as the font's values are (halves up).
  int32_t rounded(uint16_t outer, uint16_t inner) {
    const uint32_t key = (uint32_t(outer) << 16) | inner;
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    const double d = delta(outer, inner);
    const int32_t r = std::isfinite(d) ? int32_t(std::floor(d + 0.5)) : 0;
    cache_[key] = r;
    return r;
  }

  double delta(uint16_t outer, uint16_t inner) {
    if (!valid_ || outer >= dataCount_) return 0;
    zelk::ByteReader s = store_;
    if (!s.seek(8 + size_t(outer) * 4)) return 0;
    const uint32_t dataOffset = s.u32be();
    if (!s.ok() || dataOffset == 0 || !s.seek(dataOffset)) return 0;
    const uint16_t itemCount = s.u16be(), wordDeltaCount = s.u16be(), regionIndexCount = s.u16be();
    if (!s.ok() || inner >= itemCount) return 0;
    // A damaged store may point many indexes at long rows: the rows read stay within a budget
    // that a sound store (each row read once) never reaches.
    work_ += regionIndexCount;
    if (work_ > budget_) return 0;
    const bool longWords = (wordDeltaCount & 0x8000) != 0;
    const uint16_t wordCount = wordDeltaCount & 0x7FFF;
    if (wordCount > regionIndexCount) return 0;
    const size_t indexesAt = s.pos();
    const size_t wide = longWords ? 4 : 2, narrow = longWords ? 2 : 1;
    const size_t rowSize = wide * wordCount + narrow * (regionIndexCount - wordCount);
    const size_t rowAt = indexesAt + size_t(regionIndexCount) * 2 + rowSize * inner;
    if (!s.inRange(indexesAt, size_t(regionIndexCount) * 2) || !s.inRange(rowAt, rowSize)) return 0;
    double sum = 0;
    size_t at = rowAt;
    for (uint16_t k = 0; k < regionIndexCount; ++k) {
      const uint8_t* p = s.data() + at;
      int32_t d;
      if (k < wordCount) {
        d = longWords ? int32_t(zelk::getBE32(p)) : int16_t(zelk::getBE16(p));
        at += wide;
      } else {
        d = longWords ? int16_t(zelk::getBE16(p)) : int8_t(p[0]);
        at += narrow;
      }
      const uint16_t region = zelk::getBE16(s.data() + indexesAt + size_t(k) * 2);
      if (d != 0) sum += double(d) * scalar(region);
    }
    return sum;
  }

 private:
  // The share of a region at the location: the product of its axes' shares.
  double scalar(uint16_t region) {
    if (region >= regionCount_) return 0;
    double& cached = scalars_[region];
    if (!std::isnan(cached)) return cached;
    double v = 1;
    const uint8_t* p = store_.data() + regionsAt_ + size_t(region) * axisCount_ * 6;
    for (uint16_t a = 0; a < axisCount_ && v != 0; ++a, p += 6) {
      const int32_t start = int16_t(zelk::getBE16(p)), peak = int16_t(zelk::getBE16(p + 2)),
                    end = int16_t(zelk::getBE16(p + 4));
      const int32_t c = a < coords_.size() ? coords_[a] : 0;
      // Ill-formed ranges and ranges across the default do not restrict the region.
      if (start > peak || peak > end) continue;
      if (start < 0 && end > 0 && peak != 0) continue;
      if (peak == 0 || c == peak) continue;
      if (c <= start || c >= end) {
        v = 0;
        break;
      }
      v *= c < peak ? double(c - start) / double(peak - start) : double(end - c) / double(end - peak);
    }
    cached = v;
    return v;
  }

  const std::vector<int16_t>& coords_;
  zelk::ByteReader store_;
  uint16_t dataCount_ = 0, axisCount_ = 0, regionCount_ = 0;
  size_t regionsAt_ = 0, storeAt_ = 0, work_ = 0, budget_ = 65536;
  bool storeIsTail_ = false;
  std::vector<double> scalars_;
  std::unordered_map<uint32_t, int32_t> cache_;
  bool valid_ = false;
};

int16_t clamp16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Walks the positioning lookups (or GDEF's carets) and resolves what their device tables move.
class TResolver {
 public:
  TResolver(std::vector<uint8_t>& table, TVarStore& store) : t_(table), store_(store), budget_(table.size() + 65536) {}

  // The delta of the device table at `device` when it is a variation index; clears the
  // reference at `ref` for every device table read (a static font has no use for them, and the
  // hinting formats are kept).
  int32_t deviceDelta(size_t ref, size_t device) {
    if (!t_.has(device, 6) || t_.u16(device + 4) != VARIATION_INDEX) return 0;
    t_.put16(ref, 0);
    return store_.rounded(t_.u16(device), t_.u16(device + 2));
  }

  // A value record at rec whose device offsets count from parent (the subtable, or the pair set
  // of a pair adjustment by glyph).
  void valueRecord(size_t parent, size_t rec, uint16_t format) {
    // A record without device tables has nothing to resolve (and, holding no bytes, shares its
    // position with the record after it).
    if ((format & 0xF0) == 0 || !seen_.insert(rec).second) return;
    size_t at = rec;
    std::array<size_t, 4> value{};  // positions of the four value fields; 0 when absent
    for (int bit = 0; bit < 4; ++bit)
      if (format & (1u << bit)) {
        value[bit] = at;
        at += 2;
      }
    for (int bit = 4; bit < 8; ++bit) {
      if (!(format & (1u << bit))) continue;
      const uint16_t off = t_.u16(at);
      if (off != 0) {
        const int32_t d = deviceDelta(at, parent + off);
        const size_t v = value[bit - 4];
        if (d != 0 && v != 0) t_.put16(v, uint16_t(clamp16(int64_t(t_.s16(v)) + d)));
      }
      at += 2;
    }
  }

  void anchor(size_t at) {
    if (!t_.has(at, 6) || !seen_.insert(at).second) return;
    if (t_.u16(at) != 3 || !t_.has(at, 10)) return;
    for (int k = 0; k < 2; ++k) {
      const size_t coord = at + 2 + 2 * size_t(k), ref = at + 6 + 2 * size_t(k);
      const uint16_t off = t_.u16(ref);
      if (off == 0) continue;
      const int32_t d = deviceDelta(ref, at + off);
      if (d != 0) t_.put16(coord, uint16_t(clamp16(int64_t(t_.s16(coord)) + d)));
    }
  }

  // The GPOS table: every subtable of every lookup.
  void gpos() {
    if (!t_.has(0, 10) || t_.u16(0) != 1) return;
    const size_t list = t_.u16(8);
    if (list == 0) return;
    const uint16_t count = t_.u16(list);
    if (!t_.has(list + 2, size_t(count) * 2) || !spend(count)) return;
    for (uint16_t l = 0; l < count; ++l) {
      const size_t lookup = list + t_.u16(list + 2 + size_t(l) * 2);
      if (!t_.has(lookup, 6) || !structures_.insert(lookup).second) continue;
      const uint16_t type = t_.u16(lookup), subCount = t_.u16(lookup + 4);
      if (!t_.has(lookup + 6, size_t(subCount) * 2)) continue;
      if (!spend(subCount)) return;
      for (uint16_t s = 0; s < subCount; ++s) {
        size_t sub = lookup + t_.u16(lookup + 6 + size_t(s) * 2);
        uint16_t subType = type;
        if (type == 9) {
          if (!t_.has(sub, 8) || t_.u16(sub) != 1) continue;
          subType = t_.u16(sub + 2);
          sub += t_.u32(sub + 4);
        }
        subtable(subType, sub);
      }
    }
  }

  // GDEF's ligature carets of format 3: those whose device table is a variation index become
  // format 1 at the resolved coordinate.
  void carets() {
    const size_t list = t_.u16(8);
    if (list == 0) return;
    const uint16_t ligCount = t_.u16(list + 2);
    if (!t_.has(list + 4, size_t(ligCount) * 2) || !spend(ligCount)) return;
    for (uint16_t k = 0; k < ligCount; ++k) {
      const size_t lig = list + t_.u16(list + 4 + size_t(k) * 2);
      const uint16_t caretCount = t_.u16(lig);
      if (!t_.has(lig + 2, size_t(caretCount) * 2)) continue;
      if (!spend(caretCount)) return;
      for (uint16_t c = 0; c < caretCount; ++c) {
        const size_t caret = lig + t_.u16(lig + 2 + size_t(c) * 2);
        if (!t_.has(caret, 6) || t_.u16(caret) != 3 || !seen_.insert(caret).second) continue;
        const uint16_t off = t_.u16(caret + 4);
        if (off == 0) continue;
        const int32_t d = deviceDelta(caret + 4, caret + off);
        if (d != 0) t_.put16(caret + 2, uint16_t(clamp16(int64_t(t_.s16(caret + 2)) + d)));
        // A caret of format 3 must name a device table: once its variation is resolved it is a
        // plain coordinate (format 1, whose bytes are the first four of format 3).
        if (t_.u16(caret + 4) == 0) t_.put16(caret, 1);
      }
    }
  }

 private:
  static size_t valueSize(uint16_t format) {
    size_t n = 0;
    for (int bit = 0; bit < 8; ++bit) n += (format >> bit) & 1u;
    return n * 2;
  }

  void subtable(uint16_t type, size_t sub) {
    if (!t_.has(sub, 2) || !subtables_.insert(sub).second) return;
    const uint16_t format = t_.u16(sub);
    switch (type) {
      case 1: {  // single adjustment
        const uint16_t vf = t_.u16(sub + 4);
        if (format == 1) {
          if (t_.has(sub + 6, valueSize(vf))) valueRecord(sub, sub + 6, vf);
        } else if (format == 2) {
          const uint16_t n = t_.u16(sub + 6);
          const size_t size = valueSize(vf);
          if (size == 0 || !t_.has(sub + 8, size * n) || !spend(n)) return;
          for (uint16_t k = 0; k < n; ++k) valueRecord(sub, sub + 8 + size * k, vf);
        }
        return;
      }
      case 2: {  // pair adjustment
        const uint16_t vf1 = t_.u16(sub + 4), vf2 = t_.u16(sub + 6);
        const size_t s1 = valueSize(vf1), s2 = valueSize(vf2);
        if (format == 1) {
          const uint16_t sets = t_.u16(sub + 8);
          if (!t_.has(sub + 10, size_t(sets) * 2) || !spend(sets)) return;
          for (uint16_t k = 0; k < sets; ++k) {
            const size_t set = sub + t_.u16(sub + 10 + size_t(k) * 2);
            if (!structures_.insert(set).second) continue;  // a pair set shared by several glyphs
            const uint16_t n = t_.u16(set);
            const size_t rec = 2 + s1 + s2;
            if (!t_.has(set + 2, rec * n)) continue;
            if (!spend(n)) return;
            for (uint16_t p = 0; p < n; ++p) {
              const size_t at = set + 2 + rec * p + 2;
              valueRecord(set, at, vf1);  // device offsets count from the pair set here
              valueRecord(set, at + s1, vf2);
            }
          }
        } else if (format == 2) {
          const uint16_t c1 = t_.u16(sub + 12), c2 = t_.u16(sub + 14);
          const size_t rec = s1 + s2;
          if (rec == 0 || !t_.has(sub + 16, rec * c1 * c2) || !spend(size_t(c1) * c2)) return;
          for (size_t k = 0; k < size_t(c1) * c2; ++k) {
            valueRecord(sub, sub + 16 + rec * k, vf1);
            valueRecord(sub, sub + 16 + rec * k + s1, vf2);
          }
        }
        return;
      }
      case 3: {  // cursive attachment
        if (format != 1) return;
        const uint16_t n = t_.u16(sub + 4);
        if (!t_.has(sub + 6, size_t(n) * 4) || !spend(n)) return;
        for (size_t k = 0; k < size_t(n) * 2; ++k) {
          const uint16_t off = t_.u16(sub + 6 + k * 2);
          if (off != 0) anchor(sub + off);
        }
        return;
      }
      case 4: case 5: case 6: {  // mark to base, ligature and mark
        if (format != 1 || !t_.has(sub, 12)) return;
        const uint16_t classes = t_.u16(sub + 6);
        const size_t marks = sub + t_.u16(sub + 8), bases = sub + t_.u16(sub + 10);
        if (t_.u16(sub + 8) != 0 && structures_.insert(marks).second) {
          const uint16_t n = t_.u16(marks);
          if (t_.has(marks + 2, size_t(n) * 4) && spend(n))
            for (uint16_t k = 0; k < n; ++k) {
              const uint16_t off = t_.u16(marks + 2 + size_t(k) * 4 + 2);
              if (off != 0) anchor(marks + off);
            }
        }
        if (t_.u16(sub + 10) == 0) return;
        if (type == 5) {
          const uint16_t n = t_.u16(bases);
          if (!t_.has(bases + 2, size_t(n) * 2) || !spend(n)) return;
          for (uint16_t k = 0; k < n; ++k) {
            const uint16_t attachOff = t_.u16(bases + 2 + size_t(k) * 2);
            if (attachOff != 0) anchorMatrix(bases + attachOff, classes);
          }
        } else {
          anchorMatrix(bases, classes);
        }
        return;
      }
      default:
        return;  // contextual lookups carry no values of their own
    }
  }

  // A count followed by count rows of `classes` anchor offsets, relative to the count.
  void anchorMatrix(size_t at, uint16_t classes) {
    if (!structures_.insert(at).second) return;
    const uint16_t n = t_.u16(at);
    const size_t cells = size_t(n) * classes;
    if (!t_.has(at + 2, cells * 2) || !spend(cells)) return;
    for (size_t k = 0; k < cells; ++k) {
      const uint16_t off = t_.u16(at + 2 + k * 2);
      if (off != 0) anchor(at + off);
    }
  }

  // Counts the records about to be visited; false once a damaged table (structures pointing at
  // each other over and over) has used up the budget that a sound one, whose records are each
  // visited once, never reaches.
  bool spend(size_t n) {
    work_ += n;
    return work_ <= budget_;
  }

  TTable t_;
  TVarStore& store_;
  std::unordered_set<size_t> seen_, subtables_, structures_;
  size_t work_ = 0, budget_;
};

}  // namespace

bool METRICSVARDELTAS(const std::vector<uint8_t>& table, uint8_t map, uint16_t glyphs, const std::vector<int16_t>& coords,
                      std::vector<int32_t>& deltas) {
  deltas.clear();
  zelk::ByteReader t(table);
  const uint32_t version = t.u32be(), storeOffset = t.u32be();
  if (!t.ok() || (version >> 16) != 1 || map > 3 || !t.seek(8 + 4 * size_t(map))) return false;
  const uint32_t mapOffset = t.u32be();
  // Only the advances have a default mapping; the other maps are there or not at all.
  if (!t.ok() || (map > 0 && mapOffset == 0)) return false;
  TVarStore store(table, storeOffset, coords);
  if (!store.valid()) return false;
  // The map (a delta-set index map, format 0 or 1): entry g, or the last entry for the glyphs
  // past it; without one, glyph g is inner index g of the first item data.
  uint32_t mapCount = 0;
  size_t entriesAt = 0, entrySize = 0;
  uint16_t innerBits = 0;
  if (mapOffset != 0) {
    zelk::ByteReader m(table);
    if (!m.seek(mapOffset)) return false;
    const uint8_t format = m.u8(), entryFormat = m.u8();
    mapCount = format == 1 ? m.u32be() : format == 0 ? m.u16be() : 0;
    entriesAt = m.pos();
    entrySize = ((entryFormat >> 4) & 3) + 1;
    innerBits = uint16_t((entryFormat & 0x0F) + 1);
    if (!m.ok() || format > 1 || mapCount == 0 || !m.inRange(entriesAt, size_t(mapCount) * entrySize)) return false;
  }
  deltas.resize(glyphs);
  for (uint32_t g = 0; g < glyphs; ++g) {
    uint16_t outer = 0, inner = uint16_t(g);
    if (mapCount > 0) {
      const uint8_t* p = table.data() + entriesAt + size_t(std::min(g, mapCount - 1)) * entrySize;
      uint32_t entry = 0;
      for (size_t k = 0; k < entrySize; ++k) entry = (entry << 8) | p[k];
      outer = uint16_t(entry >> innerBits);
      inner = uint16_t(entry & ((1u << innerBits) - 1));
    }
    deltas[g] = store.rounded(outer, inner);
  }
  return true;
}

bool HVARADVANCEDELTAS(const std::vector<uint8_t>& hvar, uint16_t glyphs, const std::vector<int16_t>& coords,
                       std::vector<int32_t>& deltas) {
  return METRICSVARDELTAS(hvar, 0, glyphs, coords, deltas);
}

double LAYOUTDELTA(const std::vector<uint8_t>& gdef, uint16_t outer, uint16_t inner, const std::vector<int16_t>& coords) {
  TVarStore store(gdef, coords);
  return store.delta(outer, inner);
}

bool INSTANCELAYOUT(std::vector<uint8_t>& gdef, std::vector<uint8_t>& gpos, const std::vector<int16_t>& coords) {
  const std::vector<uint8_t> original = gdef;  // the store is read from the unchanged bytes
  TVarStore store(original, coords);
  if (!store.valid()) return false;
  TResolver(gpos, store).gpos();
  TResolver(gdef, store).carets();
  // No variation store any more: version 1.2 while mark glyph sets are defined, else 1.0.
  TTable t(gdef);
  t.put32(14, 0);
  t.put16(2, t.u16(12) != 0 ? 2 : 0);
  // The store's bytes go too when they end the table and nothing the header points to lies in
  // them.
  const size_t tail = store.tailOffset();
  bool below = tail >= 18;
  for (size_t field = 4; field <= 12; field += 2) below = below && t.u16(field) < tail;
  if (below) gdef.resize(tail);
  return true;
}

namespace {

// Appends big-endian values.
void add16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The length of a feature's parameters at `at` by the feature's tag ('size', 'ssNN', 'cvNN');
// 0 for tags that have none, or when they run past the table.
size_t featureParamsLength(const TTable& t, uint32_t tag, size_t at) {
  const auto is = [&](const char* p, int n) {
    for (int k = 0; k < n; ++k)
      if (char(tag >> (24 - 8 * k)) != p[k]) return false;
    return true;
  };
  size_t n = 0;
  if (tag == 0x73697A65u) n = 10;  // 'size'
  else if (is("ss", 2)) n = 4;
  else if (is("cv", 2)) n = t.has(at, 14) ? 14 + size_t(t.u16(at + 12)) * 3 : 0;
  return t.has(at, n) ? n : 0;
}

// The feature table at `at` appended to out (its parameters right after it); false when it lies
// outside the table.
bool copyFeature(const TTable& t, uint32_t tag, size_t at, std::vector<uint8_t>& out) {
  if (!t.has(at, 4)) return false;
  const uint16_t count = t.u16(at + 2);
  if (!t.has(at + 4, size_t(count) * 2)) return false;
  const uint16_t paramsOffset = t.u16(at);
  const size_t params = paramsOffset == 0 ? 0 : featureParamsLength(t, tag, at + paramsOffset);
  add16(out, params == 0 ? 0 : uint16_t(4 + size_t(count) * 2));
  add16(out, count);
  for (uint16_t k = 0; k < count; ++k) add16(out, t.u16(at + 4 + size_t(k) * 2));
  for (size_t k = 0; k < params; ++k) out.push_back(t.u8(at + paramsOffset + k));
  return true;
}

// The script list at `at` rebuilt; false when a part of it lies outside the table.
bool copyScriptList(const TTable& t, size_t at, std::vector<uint8_t>& out) {
  const auto langSys = [&](size_t ls, std::vector<uint8_t>& o) {
    if (!t.has(ls, 6)) return false;
    const uint16_t n = t.u16(ls + 4);
    if (!t.has(ls + 6, size_t(n) * 2)) return false;
    add16(o, 0);
    add16(o, t.u16(ls + 2));
    add16(o, n);
    for (uint16_t k = 0; k < n; ++k) add16(o, t.u16(ls + 6 + size_t(k) * 2));
    return true;
  };
  const uint16_t scripts = t.u16(at);
  if (!t.has(at, 2) || !t.has(at + 2, size_t(scripts) * 6)) return false;
  std::vector<uint8_t> body;
  const size_t headLength = 2 + size_t(scripts) * 6;
  add16(out, scripts);
  for (uint16_t s = 0; s < scripts; ++s) {
    const size_t rec = at + 2 + size_t(s) * 6;
    const size_t script = at + t.u16(rec + 4);
    if (!t.has(script, 4)) return false;
    const uint16_t langs = t.u16(script + 2);
    if (!t.has(script + 4, size_t(langs) * 6)) return false;
    add16(out, t.u16(rec));
    add16(out, t.u16(rec + 2));
    const size_t scriptAt = headLength + body.size();
    if (scriptAt > 0xFFFF) return false;
    add16(out, uint16_t(scriptAt));
    std::vector<uint8_t> s2;
    const size_t scriptHead = 4 + size_t(langs) * 6;
    std::vector<uint8_t> langBodies;
    const uint16_t defaultOffset = t.u16(script);
    if (defaultOffset != 0) {
      add16(s2, uint16_t(scriptHead));
      if (!langSys(script + defaultOffset, langBodies)) return false;
    } else {
      add16(s2, 0);
    }
    add16(s2, langs);
    for (uint16_t l = 0; l < langs; ++l) {
      const size_t lrec = script + 4 + size_t(l) * 6;
      add16(s2, t.u16(lrec));
      add16(s2, t.u16(lrec + 2));
      const size_t langAt = scriptHead + langBodies.size();
      if (langAt > 0xFFFF) return false;
      add16(s2, uint16_t(langAt));
      if (!langSys(script + t.u16(lrec + 4), langBodies)) return false;
    }
    body.insert(body.end(), s2.begin(), s2.end());
    body.insert(body.end(), langBodies.begin(), langBodies.end());
  }
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

}  // namespace

bool RESOLVEFEATUREVARIATIONS(std::vector<uint8_t>& table, const std::vector<int16_t>& coords) {
  std::vector<uint8_t> source = table;
  const TTable t(source);
  if (!t.has(0, 14) || t.u16(0) != 1 || t.u16(2) != 1) return false;
  const size_t scriptList = t.u16(4), featureList = t.u16(6), lookupList = t.u16(8);
  const size_t variations = t.u32(10);
  if (variations == 0 || !t.has(variations, 8) || featureList == 0 || !t.has(featureList, 2)) return false;

  // The first record whose condition set holds: every condition of format 1 on an axis whose
  // coordinate lies in its range (an axis the font does not have stands at 0); a condition of
  // another format fails its set.
  const uint32_t records = t.u32(variations + 4);
  if (!t.has(variations + 8, size_t(records) * 8)) return false;
  size_t substitution = 0;
  for (uint32_t r = 0; r < records && substitution == 0; ++r) {
    const size_t rec = variations + 8 + size_t(r) * 8;
    const uint32_t setOffset = t.u32(rec), subOffset = t.u32(rec + 4);
    bool holds = true;
    if (setOffset != 0) {
      const size_t set = variations + setOffset;
      const uint16_t n = t.u16(set);
      if (!t.has(set, 2) || !t.has(set + 2, size_t(n) * 4)) return false;
      for (uint16_t c = 0; c < n && holds; ++c) {
        const size_t cond = set + t.u32(set + 2 + size_t(c) * 4);
        if (!t.has(cond, 8) || t.u16(cond) != 1) {
          holds = false;
          break;
        }
        const uint16_t axis = t.u16(cond + 2);
        const int16_t at = axis < coords.size() ? coords[axis] : 0;
        holds = t.s16(cond + 4) <= at && at <= t.s16(cond + 6);
      }
    }
    if (holds) substitution = subOffset == 0 ? 0 : variations + subOffset;
    if (holds && substitution == 0) break;  // the record holds and changes nothing
  }

  // Feature i's table, by default its own, or the alternate the record names.
  const uint16_t features = t.u16(featureList);
  if (!t.has(featureList + 2, size_t(features) * 6)) return false;
  std::vector<size_t> featureAt(features);
  for (uint16_t f = 0; f < features; ++f) featureAt[f] = featureList + t.u16(featureList + 2 + size_t(f) * 6 + 4);
  if (substitution != 0) {
    if (!t.has(substitution, 6) || t.u16(substitution) != 1) return false;
    const uint16_t n = t.u16(substitution + 4);
    if (!t.has(substitution + 6, size_t(n) * 6)) return false;
    for (uint16_t k = 0; k < n; ++k) {
      const size_t rec = substitution + 6 + size_t(k) * 6;
      const uint16_t index = t.u16(rec);
      if (index >= features) return false;
      featureAt[index] = substitution + t.u32(rec + 2);
    }
  }

  // Header, script list, feature list, then the lookup list and everything after it.
  std::vector<uint8_t> out(10, 0);
  zelk::putBE16(out.data(), 1);
  if (scriptList != 0) {
    zelk::putBE16(out.data() + 4, uint16_t(out.size()));
    if (!copyScriptList(t, scriptList, out)) return false;
  }
  const size_t newFeatureList = out.size();
  if (newFeatureList > 0xFFFF) return false;
  zelk::putBE16(out.data() + 6, uint16_t(newFeatureList));
  add16(out, features);
  std::vector<uint8_t> bodies;
  const size_t listHead = 2 + size_t(features) * 6;
  for (uint16_t f = 0; f < features; ++f) {
    const size_t rec = featureList + 2 + size_t(f) * 6;
    const uint32_t tag = t.u32(rec);
    const size_t at = listHead + bodies.size();
    if (at > 0xFFFF) return false;
    add16(out, uint16_t(tag >> 16));
    add16(out, uint16_t(tag));
    add16(out, uint16_t(at));
    if (!copyFeature(t, tag, featureAt[f], bodies)) return false;
  }
  out.insert(out.end(), bodies.begin(), bodies.end());
  if (lookupList != 0) {
    if (out.size() > 0xFFFF || lookupList > source.size()) return false;
    zelk::putBE16(out.data() + 8, uint16_t(out.size()));
    out.insert(out.end(), source.begin() + std::ptrdiff_t(lookupList), source.end());
  }
  table = std::move(out);
  return true;
}

}  // namespace VARIMOD
