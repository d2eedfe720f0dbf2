// The variation chunk of glyph data files.
#include "variation/varimod_chunk.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "variation/varimod_model.h"
#include "variation/varimod_write.h"

namespace VARIMOD {

namespace {

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

void putTuple(zelk::ByteWriter& f, const Ttuples& t, uint16_t axes) { f.append(t.data(), size_t(axes) * 2); }

// Entries past the axes in use are set to zero rather than left over from an earlier tuple.
bool getTuple(zelk::ByteReader& r, Ttuples& t, uint16_t axes) {
  t.fill(0);
  return r.bytes(t.data(), size_t(axes) * 2);
}

// A tuple in host order, little-endian in the chunk.
void putHostTuple(zelk::ByteWriter& f, const Ttuples& t, uint16_t axes) {
  for (int a = 0; a < axes; ++a) f.u16le(uint16_t(t[a]));
}

}  // namespace

// The sections carry no markers, so readStaged must consume them in exactly this order and with
// these widths; a change here needs the same change there.
uint32_t WRITEVARSDATA(zelk::ByteWriter& f, uint16_t numGlyphs) {
  const size_t start = f.size();
  const uint16_t A = VAR_NUM_AXIS_RECORDS;
  VAR_GLYPHCOUNT = numGlyphs;
  f.u16le(A);
  for (int i = 1; i <= A; ++i) f.append(VAR_AXIS_RECORDS[i].raw.data(), 20);
  f.u16le(VAR_NUM_INSTANCES);
  for (int j = 1; j <= VAR_NUM_INSTANCES; ++j) {
    const TInstanceRecord& r = VAR_INSTANCE_RECORDS[j];
    f.append(&r.subfamilyNameID, 2);
    f.append(&r.flags, 2);
    // The whole coordinate array is written, not just the axes in use, which gives each instance
    // record a fixed size.
    f.append(r.coordinates.data(), 4 * r.coordinates.size());
    f.append(&r.postScriptNameID, 2);
  }
  f.u16le(uint16_t(VAR_SHAREDTUPLELIST.size()));
  for (const auto& t : VAR_SHAREDTUPLELIST) putTuple(f, t, A);
  const auto& glyphs = GLYPHVAR();
  for (uint32_t g = 0; g < numGlyphs; ++g) {
    const Tglyphcoordset& r = glyphs[g];
    // The master count and the three per-master lists may differ in length; the smallest keeps the
    // indexing below within all of them.
    const uint16_t M = uint16_t(std::min<size_t>({r.MasterCount, r.CoordSetData.size(), r.MasterDeltas.size(),
                                                   r.MasterTuples.size()}));
    f.u16le(r.VarPoints);
    f.u16le(M);
    f.u8(r.SharedPointsFlag);
    f.u8(r.CompositeFlag);
    for (int m = 0; m < M; ++m) {
      f.u16le(r.CoordSetData[m].sharedTuple);
      f.u8(r.CoordSetData[m].flags);
    }
    for (int m = 0; m < M; ++m) {
      // Written per master, though readStaged accepts only VarPoints + 4 here.
      f.u16le(uint16_t(r.MasterDeltas[m].size()));
      for (const auto& d : r.MasterDeltas[m]) {
        f.u16le(uint16_t(d.dx));
        f.u16le(uint16_t(d.dy));
      }
    }
    for (int m = 0; m < M; ++m) {
      f.u16le(uint16_t(r.MasterTuples[m].size()));
      for (const auto& t : r.MasterTuples[m]) putTuple(f, t, A);
    }
  }
  f.u16le(VAR_NUM_MVAR_TAGS_USED);
  for (int i = 1; i <= VAR_NUM_MVAR_TAGS_USED; ++i) {
    const Tmvar_deltas& s = MVAR_DELTAS[i];
    f.append(s.ValueTag.data(), 4);
    f.append(&s.OuterIndex, 2);
    f.append(&s.InnerIndex, 2);
    // Deltas and region references belong together by position, so both are cut to the shorter
    // list and share one count.
    const size_t n = std::min(s.RegionDeltas.size(), s.RegionRefs.size());
    f.u16le(uint16_t(n));
    for (size_t e = 0; e < n; ++e) f.u16le(uint16_t(s.RegionDeltas[e]));
    for (size_t e = 0; e < n; ++e) f.append(&s.RegionRefs[e], 2);
  }
  f.u16le(uint16_t(MVAR_REGIONLIST.size()));
  // Regions are held in host order, unlike the shared and master tuples, so they go out value by
  // value instead of as raw bytes.
  for (const auto& region : MVAR_REGIONLIST)
    for (const auto& t : region) putHostTuple(f, t, A);
  if (VAR_AXIS_VALUE_MAP.empty()) {
    // A zero here means no avar data at all and no per-axis maps follow.
    f.u16le(0);
  } else {
    f.u16le(A);
    for (int a = 0; a < A; ++a) {
      static const std::vector<TAxisMapRecord> none;
      // The reader expects one map for each axis, so an axis beyond the end of the list is written
      // as an empty map.
      const auto& map = size_t(a) < VAR_AXIS_VALUE_MAP.size() ? VAR_AXIS_VALUE_MAP[a] : none;
      f.u16le(uint16_t(map.size()));
      for (const auto& p : map) {
        f.u16le(uint16_t(p.fromCoordinate));
        f.u16le(uint16_t(p.toCoordinate));
      }
    }
  }
  // No count precedes the names: the reader takes one per shared location, so this list must be as
  // long as VAR_SHAREDTUPLELIST.
  for (const auto& name : VAR_SHAREDTUPLENAMES) {
    // Cut to what the 16-bit length can express, so that length and bytes agree.
    const std::string t = trimmed(name).substr(0, 0xFFFF);
    f.u16le(uint16_t(t.size()));
    f.append(t.data(), t.size());
  }
  return uint32_t(f.size() - start);
}

namespace {

// Holds a complete chunk while it is being checked. Its lists are 0-based, whereas the model's
// axis, instance and MVAR slot arrays start at 1.
struct TStagedVars {
  uint16_t axes = 0;
  std::vector<TAxisRecord> axisRecords;
  std::vector<TInstanceRecord> instances;
  std::vector<Ttuples> shared;
  std::vector<std::string> sharedNames;
  std::vector<Tglyphcoordset> glyphs;
  std::vector<Tmvar_deltas> slots;
  std::vector<std::array<Ttuples, 3>> regions;
  std::vector<std::vector<TAxisMapRecord>> maps;
};

// Reads one count or value; false when fewer than two bytes are left.
bool u16(zelk::ByteReader& r, uint16_t& v) {
  if (!r.has(2)) return false;
  v = r.u16le();
  return r.ok();
}

// Fills s alone and never the model, so a false return at any point needs no undoing. Byte needs
// are tested before lists such as axes, deltas and tuples are sized, which makes a wrong count end
// the read instead of reserving room for absent data.
bool readStaged(zelk::ByteReader& r, uint16_t G, TStagedVars& s) {
  uint16_t A = 0, I = 0, S = 0;
  if (!u16(r, A) || A > MAXAXES || !r.has(20u * A)) return false;
  s.axes = A;
  s.axisRecords.resize(A);
  for (auto& a : s.axisRecords) r.bytes(a.raw.data(), 20);
  // An instance takes 1030 bytes: three 2-byte fields and 1024 bytes of coordinates.
  if (!u16(r, I) || I > MAXINSTANCES || !r.has(1030u * I)) return false;
  s.instances.resize(I);
  for (auto& in : s.instances) {
    r.bytes(&in.subfamilyNameID, 2);
    r.bytes(&in.flags, 2);
    r.bytes(in.coordinates.data(), 4 * in.coordinates.size());
    r.bytes(&in.postScriptNameID, 2);
  }
  if (!u16(r, S) || !r.has(size_t(S) * A * 2)) return false;
  s.shared.resize(S);
  for (auto& t : s.shared) getTuple(r, t, A);
  if (G > MAXGLYPHRECORDS) return false;
  s.glyphs.resize(G);
  for (auto& g : s.glyphs) {
    uint16_t M = 0;
    // Two flag bytes for the glyph, then three bytes per master: 4 masters need 14.
    if (!u16(r, g.VarPoints) || !u16(r, M) || M > MAXMASTERS || !r.has(2 + 3u * M)) return false;
    g.MasterCount = M;
    g.SharedPointsFlag = r.u8();
    g.CompositeFlag = r.u8();
    g.CoordSetData.resize(M);
    for (auto& c : g.CoordSetData) {
      c.sharedTuple = r.u16le();
      c.flags = r.u8();
    }
    g.MasterDeltas.resize(M);
    for (auto& d : g.MasterDeltas) {
      uint16_t n = 0;
      // Every master holds one delta per point and four phantom points.
      if (!u16(r, n) || n != uint32_t(g.VarPoints) + 4 || !r.has(4u * n)) return false;
      d.resize(n);
      for (auto& p : d) {
        p.dx = int16_t(r.u16le());
        p.dy = int16_t(r.u16le());
      }
    }
    g.MasterTuples.resize(M);
    for (auto& t : g.MasterTuples) {
      uint16_t n = 0;
      // A master has no tuple of its own, a peak alone, or peak, start and end in that order.
      // GETTUPLEREGION relies on these sizes when it indexes the list.
      if (!u16(r, n) || (n != 0 && n != 1 && n != 3) || !r.has(size_t(n) * A * 2)) return false;
      t.resize(n);
      for (auto& tuple : t) getTuple(r, tuple, A);
    }
  }
  uint16_t T = 0, R = 0;
  if (!u16(r, T) || T > MAXMVARSLOTS) return false;
  s.slots.resize(T);
  for (auto& slot : s.slots) {
    uint16_t n = 0;
    if (!r.bytes(slot.ValueTag.data(), 4) || !r.bytes(&slot.OuterIndex, 2) || !r.bytes(&slot.InnerIndex, 2)) return false;
    // Each entry takes four bytes: a 2-byte delta and a 2-byte region reference.
    if (!u16(r, n) || !r.has(4u * n)) return false;
    slot.RegionDeltas.resize(n);
    slot.RegionRefs.resize(n);
    for (auto& d : slot.RegionDeltas) d = int16_t(r.u16le());
    for (auto& ref : slot.RegionRefs) r.bytes(&ref, 2);
  }
  if (!u16(r, R) || !r.has(size_t(R) * 3 * A * 2)) return false;
  s.regions.resize(R);
  for (auto& region : s.regions)
    for (auto& t : region) {
      t.fill(0);
      for (int a = 0; a < A; ++a) t[a] = int16_t(r.u16le());
    }
  uint16_t avar = 0;
  if (!u16(r, avar)) return false;
  // Only zero or nonzero matters here; the number of maps follows from the chunk's axis count.
  if (avar != 0) {
    s.maps.resize(A);
    for (auto& map : s.maps) {
      uint16_t n = 0;
      if (!u16(r, n) || !r.has(4u * n)) return false;
      map.resize(n);
      for (auto& p : map) {
        p.fromCoordinate = int16_t(r.u16le());
        p.toCoordinate = int16_t(r.u16le());
      }
    }
  }
  s.sharedNames.resize(S);
  for (auto& name : s.sharedNames) {
    uint16_t n = 0;
    if (!u16(r, n) || !r.has(n)) return false;
    name.resize(n);
    r.bytes(name.data(), n);
  }
  // Catches a failed read whose own result was not tested above.
  return r.ok();
}

}  // namespace

// Reading and replacing are separate so that the caller can finish its other checks before the
// model changes. The staged data sits in a shared pointer because std::function needs a copyable
// callable. The returned step moves the data out, so it must be run no more than once.
std::function<void()> READVARSDATA(zelk::ByteReader& r, uint16_t numGlyphs) {
  auto s = std::make_shared<TStagedVars>();
  if (!readStaged(r, numGlyphs, *s)) return {};
  return [s, numGlyphs] {
    // the names of IDs 256 and up come from the file's name table, read before this chunk
    std::vector<std::string> names;
    // Collected before CLEAR_VARS and set again after it, as the chunk itself holds no such
    // strings. A VAR_MAX_NAMES of 2 covers IDs 256 and 257.
    for (uint32_t id = 256; id <= 255u + VAR_MAX_NAMES && id < VAR_NAMES.size(); ++id) names.push_back(VAR_NAMES[id]);
    CLEAR_VARS();
    for (size_t k = 0; k < names.size(); ++k) SETVARNAME(uint16_t(256 + k), names[k]);
    VAR_NUM_AXIS_RECORDS = s->axes;
    // From here on, 0-based staged entries move to 1-based model slots.
    for (size_t i = 0; i < s->axisRecords.size(); ++i) VAR_AXIS_RECORDS[i + 1] = s->axisRecords[i];
    VAR_NUM_INSTANCES = uint16_t(s->instances.size());
    for (size_t j = 0; j < s->instances.size(); ++j) VAR_INSTANCE_RECORDS[j + 1] = s->instances[j];
    VAR_SHAREDTUPLELIST = std::move(s->shared);
    VAR_SHAREDTUPLENAMES = std::move(s->sharedNames);
    // The chunk does not store this list; it is rebuilt with one zero per shared location.
    VAR_SHAREDTUPLEREFS.assign(VAR_SHAREDTUPLELIST.size(), 0);
    auto& glyphs = GLYPHVAR();
    for (size_t g = 0; g < s->glyphs.size(); ++g) glyphs[g] = std::move(s->glyphs[g]);
    VAR_GLYPHCOUNT = numGlyphs;
    VAR_NUM_MVAR_TAGS_USED = uint16_t(s->slots.size());
    for (size_t i = 0; i < s->slots.size(); ++i) MVAR_DELTAS[i + 1] = std::move(s->slots[i]);
    MVAR_REGIONLIST = std::move(s->regions);
    MVAR_REGIONLISTREFS.assign(MVAR_REGIONLIST.size(), 0);
    VAR_AXIS_VALUE_MAP = std::move(s->maps);
    // The file's copied variation tables are the ones the model held unchanged when it was written.
    NOTEGVARGLYPHS({});
    NOTEVARSOURCE();
  };
}

}  // namespace VARIMOD
