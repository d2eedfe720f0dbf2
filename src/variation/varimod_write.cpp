// fvar, avar, STAT, MVAR and gvar writers; the record of the opened font's variation data.
#include "variation/varimod_write.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace VARIMOD {

bool FORCEVARREWRITE = false;

namespace {

// A tuple entry as held (file order) appended as it stands.
void putHeld(zelk::ByteWriter& f, int16_t v) { f.append(&v, 2); }

void putTuple(zelk::ByteWriter& f, const Ttuples& t, int axes) {
  for (int a = 0; a < axes; ++a) putHeld(f, t[a]);
}

bool referenced(const Tpointdelta& d) { return d.dx != NOTREFERENCED && d.dy != NOTREFERENCED; }

}  // namespace

// ---- fvar, avar, STAT --------------------------------------------------------------------------------

uint32_t WRITEFVAR(zelk::ByteWriter& f) {
  const size_t start = f.size();
  const uint16_t a = VAR_NUM_AXIS_RECORDS, n = VAR_NUM_INSTANCES;
  f.u16be(1);
  f.u16be(0);
  f.u16be(16);
  f.u16be(2);
  f.u16be(a);
  f.u16be(20);
  f.u16be(n);
  f.u16be(uint16_t(a * 4 + 6));
  std::memcpy(FVARHEADER.data(), f.buffer().data() + start, 16);
  for (int i = 1; i <= a; ++i) f.append(VAR_AXIS_RECORDS[i].raw.data(), 20);
  for (int j = 1; j <= n; ++j) {
    const TInstanceRecord& r = VAR_INSTANCE_RECORDS[j];
    f.append(&r.subfamilyNameID, 2);
    f.append(&r.flags, 2);
    f.append(r.coordinates.data(), size_t(a) * 4);
    f.append(&r.postScriptNameID, 2);
  }
  return uint32_t(f.size() - start);
}

uint32_t WRITEAVAR(zelk::ByteWriter& f) {
  const size_t start = f.size();
  const uint16_t a = VAR_NUM_AXIS_RECORDS;
  f.u16be(1);
  f.u16be(0);
  f.u16be(0);
  f.u16be(a);
  std::memcpy(AVARHEADER.data(), f.buffer().data() + start, 8);
  // The table must give every fvar axis a map: a slot beyond the axes is left out, an axis
  // without a slot gets the identity map.
  static const std::vector<TAxisMapRecord> identity = {{FDOT_NEGONE, FDOT_NEGONE}, {0, 0}, {FDOT_ONE, FDOT_ONE}};
  for (int i = 0; i < a; ++i) {
    const auto& map = size_t(i) < VAR_AXIS_VALUE_MAP.size() ? VAR_AXIS_VALUE_MAP[i] : identity;
    f.u16be(uint16_t(map.size()));
    for (const auto& p : map) {
      f.u16be(uint16_t(p.fromCoordinate));
      f.u16be(uint16_t(p.toCoordinate));
    }
  }
  return uint32_t(f.size() - start);
}

uint32_t WRITESTAT(zelk::ByteWriter& f) {
  const size_t start = f.size();
  const uint16_t a = VAR_NUM_AXIS_RECORDS;
  f.u16be(1);
  f.u16be(2);
  std::memcpy(STATHEADERTOP.data(), f.buffer().data() + start, 4);
  f.u16be(8);
  f.u16be(a);
  f.u32be(20);
  f.u16be(0);
  f.u32be(0);
  f.u16be(2);
  for (int i = 1; i <= a; ++i) {
    f.append(VAR_AXIS_RECORDS[i].raw.data(), 4);
    f.u16be(VAR_AXIS_RECORDS[i].nameID());
    f.u16be(uint16_t(i - 1));
  }
  return uint32_t(f.size() - start);
}

// ---- MVAR ------------------------------------------------------------------------------------------

uint32_t WRITEMVAR(zelk::ByteWriter& f) {
  const size_t start = f.size();
  const uint16_t T = VAR_NUM_MVAR_TAGS_USED, A = VAR_NUM_AXIS_RECORDS;
  const uint16_t R = uint16_t(MVAR_REGIONLIST.size());
  f.u16be(1);
  f.u16be(0);
  f.u16be(0);
  f.u16be(8);
  f.u16be(T);
  f.u16be(uint16_t(8 * T + 12));
  std::memcpy(MVARHEADER.data(), f.buffer().data() + start, 12);
  // Each slot's inner index is its row; the records themselves go out in tag order.
  std::vector<int> order;
  for (int i = 1; i <= T; ++i) {
    MVAR_DELTAS[i].OuterIndex = 0;
    MVAR_DELTAS[i].InnerIndex = zelk::swap16(uint16_t(i - 1));
    order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [](int x, int y) {
    return std::memcmp(MVAR_DELTAS[x].ValueTag.data(), MVAR_DELTAS[y].ValueTag.data(), 4) < 0;
  });
  for (int i : order) {
    f.append(MVAR_DELTAS[i].ValueTag.data(), 4);
    f.u16be(0);
    f.u16be(uint16_t(i - 1));
  }
  // The item variation store.
  f.u16be(1);
  f.u32be(12);
  f.u16be(1);
  f.u32be(uint32_t(R) * A * 6 + 16);
  f.u16be(A);
  f.u16be(R);
  for (const auto& region : MVAR_REGIONLIST)
    for (int a = 0; a < A; ++a)
      for (int k = 0; k < 3; ++k) f.u16be(uint16_t(region[k][a]));
  f.u16be(T);
  f.u16be(R);
  f.u16be(R);
  for (uint16_t r = 0; r < R; ++r) f.u16be(r);
  std::vector<int16_t> row(R);
  for (int i = 1; i <= T; ++i) {
    std::fill(row.begin(), row.end(), 0);
    const Tmvar_deltas& s = MVAR_DELTAS[i];
    for (size_t e = 0; e < s.RegionDeltas.size() && e < s.RegionRefs.size(); ++e) {
      const uint16_t ref = zelk::swap16(s.RegionRefs[e]);
      if (ref < R) row[ref] = s.RegionDeltas[e];
    }
    for (int16_t d : row) f.u16be(uint16_t(d));
  }
  return uint32_t(f.size() - start);
}

// ---- gvar ------------------------------------------------------------------------------------------

uint16_t WRITEPACKEDPOINTS(zelk::ByteWriter& f, const std::vector<Tpointdelta>& slots, uint16_t last,
                           uint32_t& counter) {
  const size_t start = f.size();
  std::vector<uint16_t> list;
  for (uint32_t i = 0; i <= last && i < slots.size(); ++i)
    if (referenced(slots[i])) list.push_back(uint16_t(i));
  if (list.size() == size_t(last) + 1) {
    f.u8(0);
    counter += 1;
    return uint16_t(list.size());
  }
  const uint16_t count = uint16_t(list.size());
  if (count > 127) f.u16be(uint16_t(0x8000 | count));
  else f.u8(uint8_t(count));
  uint16_t previous = 0;
  size_t k = 0;
  while (k < list.size()) {
    const size_t control = f.size();
    f.u8(0);
    const bool words = list[k] - previous > 255;
    int run = 0;
    while (k < list.size() && run < 128) {
      const int step = list[k] - previous;
      if (!words && step > 255) break;
      if (words) f.u16be(uint16_t(step));
      else f.u8(uint8_t(step));
      previous = list[k];
      ++k;
      ++run;
    }
    f.buffer()[control] = uint8_t((run - 1) | (words ? 0x80 : 0));
  }
  counter += uint32_t(f.size() - start);
  return count;
}

namespace {

bool small(int16_t v) { return v >= -128 && v <= 127; }

}  // namespace

uint32_t WRITEPACKEDDELTAS(zelk::ByteWriter& f, const std::vector<int16_t>& v, size_t n) {
  const size_t start = f.size();
  size_t p = 0;
  n = std::min(n, v.size());
  while (p < n) {
    size_t q = p;
    if (v[p] == 0) {
      while (q < n && q - p < 64 && v[q] == 0) ++q;
      f.u8(uint8_t(0x80 | (q - p - 1)));
    } else if (!small(v[p])) {
      while (q < n && q - p < 64) {
        if (v[q] == 0) break;
        if (small(v[q]) && q + 1 < n && small(v[q + 1])) break;
        ++q;
      }
      f.u8(uint8_t(0x40 | (q - p - 1)));
      for (size_t i = p; i < q; ++i) f.u16be(uint16_t(v[i]));
    } else {
      while (q < n && q - p < 64) {
        if (!small(v[q])) break;
        if (v[q] == 0 && q + 1 < n && v[q + 1] == 0) break;
        ++q;
      }
      f.u8(uint8_t(q - p - 1));
      for (size_t i = p; i < q; ++i) f.u8(uint8_t(v[i]));
    }
    p = q;
  }
  return uint32_t(f.size() - start);
}

uint32_t GVAR_WRITE_GLYPH(zelk::ByteWriter& f, uint16_t g) {
  if (g >= MAXGLYPHRECORDS) return 0;
  const Tglyphcoordset& r = GLYPHVAR()[g];
  const uint16_t A = VAR_NUM_AXIS_RECORDS;
  const size_t slots = size_t(r.VarPoints) + 4;
  // A master that lists no point would read back as one that lists them all: it is left out.
  std::vector<int> masters;
  for (int m = 0; m < r.MasterCount && m < int(r.MasterDeltas.size()) && m < MAXMASTERS; ++m) {
    const auto& d = r.MasterDeltas[m];
    if (d.size() != slots) continue;
    if (std::any_of(d.begin(), d.end(), referenced)) masters.push_back(m);
  }
  if (masters.empty()) return 0;
  const size_t start = f.size();
  f.u16be(uint16_t(masters.size()));
  f.u16be(0);
  std::vector<size_t> sizeAt;
  for (int m : masters) {
    const Tcoordsetdata cs = m < int(r.CoordSetData.size()) ? r.CoordSetData[m] : Tcoordsetdata{};
    const auto& tuples = r.MasterTuples[m];
    // A peak of its own, or one on a shared tuple the index can name.
    const bool embedded = (!tuples.empty() && (cs.flags & CS_EMBEDDEDPEAK)) || cs.sharedTuple > 0x0FFF ||
                          cs.sharedTuple >= VAR_SHAREDTUPLELIST.size();
    const bool region = tuples.size() == 3;
    uint16_t index = 0x2000;
    if (embedded) index |= 0x8000;
    else index |= cs.sharedTuple;
    if (region) index |= 0x4000;
    sizeAt.push_back(f.size());
    f.u16be(0);
    f.u16be(index);
    if (embedded) {
      if (!tuples.empty() && (cs.flags & CS_EMBEDDEDPEAK)) putTuple(f, tuples[0], A);
      else if (cs.sharedTuple < VAR_SHAREDTUPLELIST.size()) putTuple(f, VAR_SHAREDTUPLELIST[cs.sharedTuple], A);
      else f.zeros(size_t(A) * 2);
    }
    if (region) {
      putTuple(f, tuples[1], A);
      putTuple(f, tuples[2], A);
    }
  }
  f.patchBE16(start + 2, uint16_t(f.size() - start));
  std::vector<int16_t> xs, ys;
  for (size_t k = 0; k < masters.size(); ++k) {
    const auto& d = r.MasterDeltas[masters[k]];
    const size_t at = f.size();
    uint32_t counter = 0;
    WRITEPACKEDPOINTS(f, d, uint16_t(slots - 1), counter);
    xs.clear();
    ys.clear();
    for (const auto& p : d)
      if (referenced(p)) {
        xs.push_back(p.dx);
        ys.push_back(p.dy);
      }
    WRITEPACKEDDELTAS(f, xs, xs.size());
    WRITEPACKEDDELTAS(f, ys, ys.size());
    f.patchBE16(sizeAt[k], uint16_t(std::min<size_t>(f.size() - at, 0xFFFF)));
  }
  return uint32_t(f.size() - start);
}

uint32_t WRITEGVAR(zelk::ByteWriter& f, uint16_t numGlyphs) {
  const size_t start = f.size();
  const uint16_t A = VAR_NUM_AXIS_RECORDS, N = numGlyphs;
  const uint16_t S = uint16_t(std::min<size_t>(VAR_SHAREDTUPLELIST.size(), 0x0FFF + 1));
  const uint32_t tuples = 4u * N + 24;
  f.u16be(1);
  f.u16be(0);
  f.u16be(A);
  f.u16be(S);
  f.u32be(tuples);
  f.u16be(N);
  f.u16be(1);
  f.u32be(tuples + uint32_t(S) * A * 2);
  std::memcpy(GVARHEADER.data(), f.buffer().data() + start, 20);
  const size_t offsets = f.size();
  f.zeros(4 * (size_t(N) + 1));
  for (uint16_t s = 0; s < S; ++s) putTuple(f, VAR_SHAREDTUPLELIST[s], A);
  const size_t data = f.size();
  // Records beyond the font's glyphs hold nothing from now on.
  VAR_GLYPHCOUNT = N;
  for (uint32_t g = 0; g < N; ++g) {
    f.patchBE32(offsets + 4 * g, uint32_t(f.size() - data));
    GVAR_WRITE_GLYPH(f, uint16_t(g));
  }
  f.patchBE32(offsets + 4 * size_t(N), uint32_t(f.size() - data));
  return uint32_t(f.size() - start);
}

// ---- what the opened font held ---------------------------------------------------------------------

namespace {

struct TVarSource {
  bool noted = false;
  std::array<std::vector<uint8_t>, VT_COUNT> images;
};

TVarSource& varSource() {
  static TVarSource s;
  return s;
}

void glyphImage(zelk::ByteWriter& f, bool advancesOnly) {
  const auto& glyphs = GLYPHVAR();
  for (uint32_t g = 0; g < VAR_GLYPHCOUNT && g < glyphs.size(); ++g) {
    const Tglyphcoordset& r = glyphs[g];
    if (r.MasterCount == 0) continue;
    f.u16le(uint16_t(g));
    f.u16le(r.MasterCount);
    if (!advancesOnly) f.u16le(r.VarPoints);
    for (size_t m = 0; m < r.MasterDeltas.size(); ++m) {
      if (m < r.CoordSetData.size()) {
        f.u16le(r.CoordSetData[m].sharedTuple);
        f.u8(r.CoordSetData[m].flags & 0xC0);
      }
      if (m < r.MasterTuples.size())
        for (const auto& t : r.MasterTuples[m]) f.append(t.data(), size_t(VAR_NUM_AXIS_RECORDS) * 2);
      const auto& d = r.MasterDeltas[m];
      const size_t from = advancesOnly && d.size() >= 4 ? d.size() - 4 : 0;
      for (size_t k = from; k < d.size(); ++k) {
        // An unlisted phantom point does not move.
        const bool none = advancesOnly && !referenced(d[k]);
        f.u16le(uint16_t(none ? 0 : d[k].dx));
        f.u16le(uint16_t(none ? 0 : d[k].dy));
      }
    }
  }
}

std::vector<uint8_t> image(TVARTABLE t) {
  zelk::ByteWriter f;
  switch (t) {
    case VT_FVAR: {
      const auto header = FVARHEADER;
      WRITEFVAR(f);
      FVARHEADER = header;
      break;
    }
    case VT_AVAR: {
      const auto header = AVARHEADER;
      f.u8(VALID_AVAR_AXES() ? 1 : 0);
      WRITEAVAR(f);
      AVARHEADER = header;
      break;
    }
    case VT_STAT:
      f.u16le(VAR_NUM_AXIS_RECORDS);
      for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) {
        f.append(VAR_AXIS_RECORDS[i].raw.data(), 4);
        f.u16le(VAR_AXIS_RECORDS[i].nameID());
      }
      break;
    case VT_MVAR: {
      const auto header = MVARHEADER;
      std::vector<std::pair<uint16_t, uint16_t>> indexes;
      for (int i = 1; i <= VAR_NUM_MVAR_TAGS_USED; ++i)
        indexes.push_back({MVAR_DELTAS[i].OuterIndex, MVAR_DELTAS[i].InnerIndex});
      WRITEMVAR(f);
      for (int i = 1; i <= VAR_NUM_MVAR_TAGS_USED; ++i) {
        MVAR_DELTAS[i].OuterIndex = indexes[i - 1].first;
        MVAR_DELTAS[i].InnerIndex = indexes[i - 1].second;
      }
      MVARHEADER = header;
      break;
    }
    case VT_GVAR:
      f.u16le(VAR_NUM_AXIS_RECORDS);
      f.u16le(uint16_t(VAR_SHAREDTUPLELIST.size()));
      for (const auto& t : VAR_SHAREDTUPLELIST) f.append(t.data(), size_t(VAR_NUM_AXIS_RECORDS) * 2);
      glyphImage(f, false);
      break;
    case VT_HVAR:
      f.u16le(VAR_NUM_AXIS_RECORDS);
      for (const auto& t : VAR_SHAREDTUPLELIST) f.append(t.data(), size_t(VAR_NUM_AXIS_RECORDS) * 2);
      glyphImage(f, true);
      break;
    case VT_COUNT:
      break;
  }
  return std::move(f.buffer());
}

}  // namespace

void NOTEVARSOURCE() {
  TVarSource& s = varSource();
  for (int t = 0; t < VT_COUNT; ++t) s.images[t] = image(TVARTABLE(t));
  s.noted = true;
}

void FORGETVARSOURCE() {
  TVarSource& s = varSource();
  s.noted = false;
  for (auto& i : s.images) i.clear();
}

bool VARUNCHANGED(TVARTABLE t) {
  const TVarSource& s = varSource();
  if (!s.noted || t < 0 || t >= VT_COUNT) return false;
  // STAT and HVAR are not written from the model: forcing the rewrite leaves their test alone.
  if (FORCEVARREWRITE && t != VT_STAT && t != VT_HVAR) return false;
  return image(t) == s.images[t];
}

}  // namespace VARIMOD
