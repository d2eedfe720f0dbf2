// fvar, avar, STAT, MVAR and gvar writers; the record of the opened font's variation data.
#include "variation/varimod_write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "model/pascal.h"
#include "variation/interpolate.h"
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
  if (const std::vector<uint8_t>* kept = KEPTGVARGLYPH(g)) {
    f.append(kept->data(), kept->size());
    return uint32_t(kept->size());
  }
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
  std::vector<std::vector<uint8_t>> advances;  // each glyph's part of the VT_HVAR image
  std::vector<std::vector<uint8_t>> glyphs;    // each glyph's part of the VT_GVAR image
  std::vector<Ttuples> shared;                 // the shared tuples
  uint16_t axes = 0;
  std::vector<std::vector<uint8_t>> gvarData;  // each glyph's data in the opened font's gvar
};


TVarSource& varSource() {
  static TVarSource s;
  return s;
}

void glyphImage(zelk::ByteWriter& f, bool advancesOnly, uint32_t only = UINT32_MAX) {
  const auto& glyphs = GLYPHVAR();
  for (uint32_t g = only == UINT32_MAX ? 0 : only; g < VAR_GLYPHCOUNT && g < glyphs.size(); ++g) {
    if (only != UINT32_MAX && g != only) break;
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

std::vector<uint8_t> advanceImage(uint32_t g) {
  zelk::ByteWriter f;
  glyphImage(f, true, g);
  return std::move(f.buffer());
}

std::vector<uint8_t> glyphVariationImage(uint32_t g) {
  zelk::ByteWriter f;
  glyphImage(f, false, g);
  return std::move(f.buffer());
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

namespace {
// Notes (or forgets) every glyph's advance deltas as the opened font gives them (see below).
void noteOpenedAdvances(bool forget);
}  // namespace

void NOTEVARSOURCE() {
  TVarSource& s = varSource();
  noteOpenedAdvances(false);
  for (int t = 0; t < VT_COUNT; ++t) s.images[t] = image(TVARTABLE(t));
  s.advances.assign(std::min<size_t>(VAR_GLYPHCOUNT, GLYPHVAR().size()), {});
  for (uint32_t g = 0; g < s.advances.size(); ++g) s.advances[g] = advanceImage(g);
  s.glyphs.assign(std::min<size_t>(s.gvarData.size(), s.advances.size()), {});
  for (uint32_t g = 0; g < s.glyphs.size(); ++g) s.glyphs[g] = glyphVariationImage(g);
  s.shared = VAR_SHAREDTUPLELIST;
  s.axes = VAR_NUM_AXIS_RECORDS;
  s.noted = true;
}

void FORGETVARSOURCE() {
  TVarSource& s = varSource();
  noteOpenedAdvances(true);
  s.noted = false;
  for (auto& i : s.images) i.clear();
  s.advances.clear();
  s.glyphs.clear();
  s.shared.clear();
  s.axes = 0;
  s.gvarData.clear();
}

void NOTEGVARGLYPHS(std::vector<std::vector<uint8_t>> data) {
  TVarSource& s = varSource();
  s.gvarData = std::move(data);
  s.glyphs.clear();
}

const std::vector<uint8_t>* KEPTGVARGLYPH(uint16_t g) {
  const TVarSource& s = varSource();
  if (FORCEVARREWRITE || !s.noted || g >= s.glyphs.size() || g >= s.gvarData.size() || g >= GLYPHVAR().size())
    return nullptr;
  // the data name the shared tuples by number and hold one coordinate per axis
  if (s.axes != VAR_NUM_AXIS_RECORDS || s.shared != VAR_SHAREDTUPLELIST) return nullptr;
  if (glyphVariationImage(g) != s.glyphs[g]) return nullptr;
  // (a glyph whose data were not kept is written from its masters)
  if (s.gvarData[g].empty()) return nullptr;
  return &s.gvarData[g];
}

bool VARUNCHANGED(TVARTABLE t) {
  const TVarSource& s = varSource();
  if (!s.noted || t < 0 || t >= VT_COUNT) return false;
  // STAT and HVAR are not written from the model: forcing the rewrite leaves their test alone.
  if (FORCEVARREWRITE && t != VT_STAT && t != VT_HVAR) return false;
  return image(t) == s.images[t];
}

// ---- HVAR rebuilt -------------------------------------------------------------------------------------

namespace {

// A variation region: (start, peak, end) on every axis, host order.
using TRegion = std::vector<std::array<int16_t, 3>>;

// The opened font's HVAR: its regions and each glyph's advance deltas over them (empty for a glyph
// the table gives no deltas). False when the table is damaged.
bool readHvar(const std::vector<uint8_t>& hvar, uint16_t glyphs, uint16_t axes, std::vector<TRegion>& regions,
              std::vector<std::vector<int32_t>>& deltas) {
  zelk::ByteReader t(hvar);
  if (t.u16be() != 1) return false;
  t.u16be();
  const uint32_t storeAt = t.u32be(), mapAt = t.u32be();
  if (!t.ok() || storeAt == 0) return false;
  zelk::ByteReader st = t;
  if (!st.seek(storeAt) || st.u16be() != 1) return false;
  const uint32_t regionsAt = st.u32be();
  const uint16_t dataCount = st.u16be();
  std::vector<uint32_t> dataAt(dataCount);
  for (auto& d : dataAt) d = st.u32be();
  zelk::ByteReader rl = t;
  if (!st.ok() || !rl.seek(size_t(storeAt) + regionsAt)) return false;
  const uint16_t regionAxes = rl.u16be(), regionCount = rl.u16be();
  if (!rl.ok() || regionAxes != axes) return false;
  regions.assign(regionCount, TRegion(axes));
  for (auto& r : regions)
    for (auto& a : r)
      for (auto& v : a) v = rl.s16be();
  if (!rl.ok()) return false;
  // The delta-set index of each glyph: the map's entry (the last one for glyphs past it), or
  // the glyph itself in the first item variation data.
  const auto index = [&](uint16_t g, uint16_t& outer, uint16_t& inner) {
    outer = 0;
    inner = g;
    if (mapAt == 0) return true;
    zelk::ByteReader m = t;
    if (!m.seek(mapAt)) return false;
    const uint8_t format = m.u8(), entry = m.u8();
    const uint32_t count = format == 0 ? m.u16be() : format == 1 ? m.u32be() : 0;
    if (!m.ok() || count == 0) return false;
    const size_t size = ((entry >> 4) & 3) + 1, innerBits = (entry & 0x0F) + 1;
    if (!m.skip(size * std::min<uint32_t>(g, count - 1))) return false;
    uint32_t e = 0;
    for (size_t k = 0; k < size; ++k) e = (e << 8) | m.u8();
    if (!m.ok()) return false;
    outer = uint16_t(e >> innerBits);
    inner = uint16_t(e & ((1u << innerBits) - 1));
    return true;
  };
  deltas.assign(glyphs, {});
  for (uint16_t g = 0; g < glyphs; ++g) {
    uint16_t outer = 0, inner = 0;
    if (!index(g, outer, inner)) return false;
    if (outer == 0xFFFF && inner == 0xFFFF) continue;  // no variation
    if (outer >= dataCount) return false;
    zelk::ByteReader d = t;
    if (!d.seek(size_t(storeAt) + dataAt[outer])) return false;
    const uint16_t items = d.u16be(), words = d.u16be(), count = d.u16be();
    const bool longWords = (words & 0x8000) != 0;
    const uint16_t wordCount = words & 0x7FFF;
    if (!d.ok() || wordCount > count || inner >= items) return false;
    std::vector<uint16_t> refs(count);
    for (auto& r : refs) r = d.u16be();
    const size_t rowSize = size_t(wordCount) * (longWords ? 4 : 2) + size_t(count - wordCount) * (longWords ? 2 : 1);
    if (!d.skip(rowSize * inner)) return false;
    std::vector<int32_t> row(regionCount, 0);
    for (uint16_t k = 0; k < count; ++k) {
      int32_t v = 0;
      if (k < wordCount) v = longWords ? int32_t(d.u32be()) : d.s16be();
      else v = longWords ? d.s16be() : int8_t(d.u8());
      if (refs[k] >= regionCount) return false;
      row[refs[k]] += v;
    }
    if (!d.ok()) return false;
    deltas[g] = std::move(row);
  }
  return true;
}

// The region of glyph g's master m, host order; false when it has none.
bool regionOf(uint16_t g, int32_t m, uint16_t axes, TRegion& region) {
  Ttuples peak{}, start{}, end{};
  if (GETTUPLEREGION(g, m, peak, start, end) == 0) return false;
  region.assign(axes, {});
  for (uint16_t a = 0; a < axes; ++a) region[a] = {SWAPWORDSN(start[a]), SWAPWORDSN(peak[a]), SWAPWORDSN(end[a])};
  return true;
}

// The advance deltas of glyph g's masters over `regions` (a region a master needs is added):
// horizontal ones from the left and right phantom points, vertical ones (the advance height)
// from the top and bottom phantom points.
std::vector<int32_t> masterAdvances(uint16_t g, uint16_t axes, std::vector<TRegion>& regions, bool vertical = false) {
  std::vector<int32_t> row(regions.size(), 0);
  const Tglyphcoordset& r = GLYPHVAR()[g];
  for (int32_t m = 0; m < int32_t(r.MasterDeltas.size()); ++m) {
    const auto& d = r.MasterDeltas[size_t(m)];
    if (d.size() < 4) continue;
    int32_t delta = 0;
    if (vertical) {
      const Tpointdelta& top = d[d.size() - 2];
      const Tpointdelta& bottom = d[d.size() - 1];
      delta = (referenced(top) ? top.dy : 0) - (referenced(bottom) ? bottom.dy : 0);
    } else {
      const Tpointdelta& origin = d[d.size() - 4];
      const Tpointdelta& advance = d[d.size() - 3];
      delta = (referenced(advance) ? advance.dx : 0) - (referenced(origin) ? origin.dx : 0);
    }
    if (delta == 0) continue;
    TRegion region;
    if (!regionOf(g, m, axes, region)) continue;
    size_t i = size_t(std::find(regions.begin(), regions.end(), region) - regions.begin());
    if (i == regions.size()) {
      regions.push_back(region);
      row.push_back(0);
    }
    row[i] += delta;
  }
  return row;
}

}  // namespace

namespace {

// HVAR or VVAR made anew (see REBUILDHVAR): their headers differ only in VVAR's vertical origin
// map, which a TrueType font does without.
std::vector<uint8_t> rebuildMetricVariations(const std::vector<uint8_t>& source, uint16_t glyphs, bool vertical) {
  const TVarSource& s = varSource();
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  std::vector<TRegion> regions;
  std::vector<std::vector<int32_t>> rows;
  if (!s.noted || axes == 0 || !readHvar(source, glyphs, axes, regions, rows)) return {};
  // A glyph whose masters keep the advance deltas the font came with keeps what HVAR gave it;
  // the others take their masters' advances, as gvar moves them.
  for (uint16_t g = 0; g < glyphs; ++g) {
    const bool same = g < s.advances.size() && advanceImage(g) == s.advances[g];
    if (!same) rows[g] = masterAdvances(g, axes, regions, vertical);
  }
  for (auto& row : rows) row.resize(regions.size(), 0);
  // One item per distinct row; glyphs with the same deltas share it.
  std::map<std::vector<int32_t>, uint16_t> itemOf;
  std::vector<const std::vector<int32_t>*> items;
  std::vector<uint16_t> map(glyphs);
  for (uint16_t g = 0; g < glyphs; ++g) {
    const auto [it, added] = itemOf.try_emplace(rows[g], uint16_t(items.size()));
    if (added) {
      if (items.size() == 0xFFFF) return {};
      items.push_back(&it->first);
    }
    map[g] = it->second;
  }
  // The regions some item moves, in their order.
  std::vector<uint16_t> used;
  for (size_t k = 0; k < regions.size(); ++k)
    if (std::any_of(items.begin(), items.end(), [k](const auto* row) { return (*row)[k] != 0; }))
      used.push_back(uint16_t(k));
  bool longWords = false;
  for (const auto* row : items)
    for (uint16_t k : used) longWords = longWords || (*row)[k] < INT16_MIN || (*row)[k] > INT16_MAX;

  zelk::ByteWriter f;
  const uint32_t header = vertical ? 24 : 20;
  f.u16be(1);
  f.u16be(0);
  f.u32be(header);  // the item variation store follows the header
  f.u32be(0);       // advance map, patched below
  f.u32be(0);       // no side-bearing variations: they follow from gvar's phantom points
  f.u32be(0);
  if (vertical) f.u32be(0);  // no vertical origin variations
  const size_t store = f.size();
  f.u16be(1);
  f.u32be(12);  // region list after the store's header
  f.u16be(1);
  f.u32be(0);  // item variation data, patched below
  f.u16be(axes);
  f.u16be(uint16_t(regions.size()));
  for (const auto& r : regions)
    for (const auto& a : r)
      for (int16_t v : a) f.u16be(uint16_t(v));
  f.patchBE32(store + 8, uint32_t(f.size() - store));
  f.u16be(uint16_t(items.size()));
  f.u16be(uint16_t((longWords ? 0x8000 : 0) | used.size()));
  f.u16be(uint16_t(used.size()));
  for (uint16_t k : used) f.u16be(k);
  for (const auto* row : items)
    for (uint16_t k : used) {
      if (longWords) f.u32be(uint32_t((*row)[k]));
      else f.u16be(uint16_t(int16_t((*row)[k])));
    }
  f.patchBE32(8, uint32_t(f.size()));
  const uint32_t last = items.empty() ? 0 : uint32_t(items.size() - 1);
  uint8_t innerBits = 1;
  while (innerBits < 16 && (last >> innerBits) != 0) ++innerBits;
  const uint8_t size = innerBits <= 8 ? 1 : 2;
  f.u8(0);
  f.u8(uint8_t(((size - 1) << 4) | (innerBits - 1)));
  f.u16be(glyphs);
  for (uint16_t g = 0; g < glyphs; ++g) {
    if (size == 2) f.u16be(map[g]);
    else f.u8(uint8_t(map[g]));
  }
  return std::move(f.buffer());
}

}  // namespace

std::vector<uint8_t> REBUILDHVAR(const std::vector<uint8_t>& source, uint16_t glyphs) {
  return rebuildMetricVariations(source, glyphs, false);
}

std::vector<uint8_t> REBUILDVVAR(const std::vector<uint8_t>& source, uint16_t glyphs) {
  return rebuildMetricVariations(source, glyphs, true);
}

// ---- glyphs kept empty --------------------------------------------------------------------------------

void KEEPPHANTOMVARIATIONS(uint16_t g) {
  if (g >= MAXGLYPHRECORDS) return;
  Tglyphcoordset& r = GLYPHVAR()[g];
  for (size_t m = 0; m < r.MasterDeltas.size(); ++m) {
    auto& d = r.MasterDeltas[m];
    std::vector<Tpointdelta> phantoms(4, Tpointdelta{NOTREFERENCED, NOTREFERENCED});
    if (d.size() >= 4) std::copy(d.end() - 4, d.end(), phantoms.begin());
    d = std::move(phantoms);
    if (m < r.CoordSetData.size()) {
      auto& flags = r.CoordSetData[m].flags;
      flags = uint8_t(flags & ~CS_NOTREFERENCED);
      if (!std::all_of(d.begin(), d.end(), referenced)) flags |= CS_NOTREFERENCED;
    }
  }
  r.VarPoints = 0;
  r.CompositeFlag = 0;
}

bool PHANTOMSFROMHVAR(uint16_t g, const std::vector<uint8_t>& hvar) {
  if (g >= MAXGLYPHRECORDS) return false;
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  std::vector<TRegion> regions;
  std::vector<std::vector<int32_t>> rows;
  if (axes == 0 || hvar.empty() || !readHvar(hvar, uint16_t(g + 1), axes, regions, rows)) return false;
  Tglyphcoordset& r = GLYPHVAR()[g];
  r = Tglyphcoordset{};
  for (size_t k = 0; k < regions.size() && k < rows[g].size(); ++k) {
    if (rows[g][k] == 0 || r.MasterCount >= MAXMASTERS) continue;
    Ttuples peak{}, start{}, end{};
    for (uint16_t a = 0; a < axes; ++a) {
      start[a] = SWAPWORDSN(regions[k][a][0]);
      peak[a] = SWAPWORDSN(regions[k][a][1]);
      end[a] = SWAPWORDSN(regions[k][a][2]);
    }
    Tcoordsetdata cs;
    cs.flags = CS_EMBEDDEDPEAK | CS_INTERMEDIATE;
    r.CoordSetData.push_back(cs);
    r.MasterTuples.push_back({peak, start, end});
    const int16_t advance = zelk::clamp16(rows[g][k]);
    r.MasterDeltas.push_back({Tpointdelta{0, 0}, Tpointdelta{advance, 0}, Tpointdelta{0, 0}, Tpointdelta{0, 0}});
    ++r.MasterCount;
  }
  return true;
}

bool ADVANCESVARYAPART(uint16_t composite, uint16_t component) {
  const TVarSource& s = varSource();
  if (!s.noted || composite >= GLYPHVAR().size()) return false;
  if (composite < s.advances.size() && advanceImage(composite) == s.advances[composite]) return false;
  return MASTERADVANCESAPART(composite, component);
}

namespace {

// Whether two glyphs' advances, given by their deltas over the same regions (diff: the first
// glyph's less the second's), come a unit or more apart somewhere in the design space. Each
// region scales its delta by a product of tents, linear on each axis between the region's start,
// peak and end: the difference is multilinear within the grid those values (and the axis ends
// and default) make, so it is largest at a point of that grid, and every point is tried. A grid
// too large to try stands for apart.
bool comeApart(const std::vector<int32_t>& diff, const std::vector<TRegion>& regions, uint16_t axes) {
  constexpr size_t MAXGRID = size_t(1) << 16;
  std::vector<std::vector<int16_t>> stops(axes, std::vector<int16_t>{0});
  for (size_t k = 0; k < regions.size(); ++k) {
    if (diff[k] == 0) continue;
    for (uint16_t i = 0; i < axes; ++i) {
      const auto& [start, peak, end] = regions[k][i];
      if (peak == 0) continue;
      for (const int16_t v : {int16_t(-16384), int16_t(16384), start, peak, end}) stops[i].push_back(v);
    }
  }
  size_t points = 1;
  for (auto& axis : stops) {
    std::sort(axis.begin(), axis.end());
    axis.erase(std::unique(axis.begin(), axis.end()), axis.end());
    points *= axis.size();
    if (points > MAXGRID) return true;
  }
  std::vector<std::array<Ttuples, 3>> tents(regions.size());
  for (size_t k = 0; k < regions.size(); ++k)
    for (uint16_t i = 0; i < axes; ++i)
      for (int j = 0; j < 3; ++j) tents[k][size_t(j)][i] = regions[k][i][size_t(j)];
  std::vector<size_t> at(axes, 0);
  Ttuples location{};
  for (size_t n = 0; n < points; ++n) {
    for (uint16_t i = 0; i < axes; ++i) location[i] = stops[i][at[i]];
    double sum = 0;
    for (size_t k = 0; k < regions.size(); ++k)
      if (diff[k] != 0) sum += diff[k] * INTERPOLATE::REGIONSCALAR(tents[k][0], tents[k][1], tents[k][2], location);
    if (std::fabs(sum) >= 1.0) return true;
    for (uint16_t i = 0; i < axes && ++at[i] == stops[i].size(); ++i) at[i] = 0;
  }
  return false;
}

}  // namespace

bool MASTERADVANCESAPART(uint16_t composite, uint16_t component) {
  const TVarSource& s = varSource();
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  if (!s.noted || axes == 0 || composite >= GLYPHVAR().size() || component >= GLYPHVAR().size()) return false;
  std::vector<TRegion> regions;
  std::vector<int32_t> a = masterAdvances(composite, axes, regions);
  std::vector<int32_t> b = masterAdvances(component, axes, regions);
  a.resize(regions.size(), 0);
  b.resize(regions.size(), 0);
  if (a == b) return false;
  for (size_t k = 0; k < a.size(); ++k) a[k] -= b[k];
  return comeApart(a, regions, axes);
}

// ---- composites following the glyph lending them their metrics, at the masters ------------------------

namespace {

// Every glyph's advance deltas as the opened font gives them, over the regions its masters name:
// whether a composite's advance varied as its lender's is judged from these once the lender's
// masters changed.
struct TOpenedAdvances {
  std::vector<TRegion> regions;
  std::vector<std::vector<int32_t>> rows;
};

TOpenedAdvances& openedAdvances() {
  static TOpenedAdvances a;
  return a;
}

void noteOpenedAdvances(bool forget) {
  TOpenedAdvances& a = openedAdvances();
  a.regions.clear();
  a.rows.clear();
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  if (forget || axes == 0) return;
  const size_t n = std::min<size_t>(VAR_GLYPHCOUNT, GLYPHVAR().size());
  a.rows.resize(n);
  for (size_t g = 0; g < n; ++g)
    if (GLYPHVAR()[g].MasterCount > 0) a.rows[g] = masterAdvances(uint16_t(g), axes, a.regions);
}

// Whether glyph g's masters move its advance or origin otherwise than they did in the opened font.
bool advancesMoved(uint16_t g) {
  const TVarSource& s = varSource();
  return s.noted && g < s.advances.size() && g < GLYPHVAR().size() && advanceImage(g) != s.advances[g];
}

// The horizontal phantom points' moves (origin, advance) of glyph g's masters, summed by region.
std::vector<std::pair<TRegion, std::array<int32_t, 2>>> phantomMoves(uint16_t g, uint16_t axes) {
  std::vector<std::pair<TRegion, std::array<int32_t, 2>>> moves;
  const Tglyphcoordset& r = GLYPHVAR()[g];
  for (int32_t m = 0; m < int32_t(r.MasterDeltas.size()); ++m) {
    const auto& d = r.MasterDeltas[size_t(m)];
    if (d.size() < 4) continue;
    const int32_t origin = referenced(d[d.size() - 4]) ? d[d.size() - 4].dx : 0;
    const int32_t advance = referenced(d[d.size() - 3]) ? d[d.size() - 3].dx : 0;
    TRegion region;
    if ((origin == 0 && advance == 0) || !regionOf(g, m, axes, region)) continue;
    auto it = std::find_if(moves.begin(), moves.end(), [&](const auto& e) { return e.first == region; });
    if (it == moves.end()) it = moves.insert(moves.end(), {region, {0, 0}});
    it->second[0] += origin;
    it->second[1] += advance;
  }
  return moves;
}

// The composites LENDMASTERS changed, each with its masters as they were (first change first).
std::vector<std::pair<uint16_t, Tglyphcoordset>>& lentMasters() {
  static std::vector<std::pair<uint16_t, Tglyphcoordset>> kept;
  return kept;
}

}  // namespace

TLENDERMASTERS LENDERMASTERS(uint16_t composite, uint16_t lender) {
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  if (axes == 0 || composite >= GLYPHVAR().size() || lender >= GLYPHVAR().size() || !advancesMoved(lender))
    return LM_KEPT;
  // The composite's own masters changed too: judged as they stand.
  if (advancesMoved(composite)) return MASTERADVANCESAPART(composite, lender) ? LM_APART : LM_FOLLOW;
  // A composite whose advance varied otherwise than its lender's in the opened font keeps its own.
  const TOpenedAdvances& a = openedAdvances();
  if (composite < a.rows.size() && lender < a.rows.size()) {
    std::vector<int32_t> diff = a.rows[composite];
    diff.resize(a.regions.size(), 0);
    for (size_t k = 0; k < a.rows[lender].size(); ++k) diff[k] -= a.rows[lender][k];
    if (std::any_of(diff.begin(), diff.end(), [](int32_t v) { return v != 0; }) && comeApart(diff, a.regions, axes))
      return LM_APART;
  }
  // Every region where the lender's phantom points move needs a master of the composite's to
  // carry the move.
  const Tglyphcoordset& c = GLYPHVAR()[composite];
  const size_t slots = size_t(c.VarPoints) + 4;
  for (const auto& [region, move] : phantomMoves(lender, axes)) {
    bool held = false;
    for (int32_t m = 0; m < int32_t(c.MasterDeltas.size()) && !held; ++m) {
      TRegion own;
      held = c.MasterDeltas[size_t(m)].size() == slots && regionOf(composite, m, axes, own) && own == region;
    }
    if (!held) return LM_LACKING;
  }
  return LM_FOLLOW;
}

void LENDMASTERS(uint16_t composite, uint16_t lender) {
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  if (axes == 0 || composite >= GLYPHVAR().size() || lender >= GLYPHVAR().size()) return;
  const auto moves = phantomMoves(lender, axes);
  Tglyphcoordset& c = GLYPHVAR()[composite];
  // each region's move goes to the first of the composite's masters of that region
  std::vector<TRegion> done;
  bool kept = false;
  for (int32_t m = 0; m < int32_t(c.MasterDeltas.size()); ++m) {
    auto& d = c.MasterDeltas[size_t(m)];
    TRegion region;
    if (d.size() != size_t(c.VarPoints) + 4 || !regionOf(composite, m, axes, region)) continue;
    std::array<int32_t, 2> move{0, 0};
    if (std::find(done.begin(), done.end(), region) == done.end()) {
      done.push_back(region);
      for (const auto& [r, v] : moves)
        if (r == region) move = v;
    }
    for (size_t k = 0; k < 2; ++k) {
      Tpointdelta& p = d[d.size() - 4 + k];
      if ((referenced(p) ? p.dx : 0) == move[k]) continue;
      if (!kept) {
        lentMasters().emplace_back(composite, c);
        kept = true;
      }
      const int16_t dy = referenced(p) ? p.dy : 0;
      p = Tpointdelta{int16_t(std::clamp<int32_t>(move[k], INT16_MIN, NOTREFERENCED - 1)), dy};
    }
  }
}

void LENDMASTERSBACK() {
  auto& kept = lentMasters();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it)
    if (it->first < GLYPHVAR().size()) GLYPHVAR()[it->first] = it->second;
  kept.clear();
}

}  // namespace VARIMOD
