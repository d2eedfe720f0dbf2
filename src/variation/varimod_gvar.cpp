// The gvar reader: shared tuples, tuple variation headers, packed point numbers and deltas.
#include "variation/varimod_gvar.h"

#include <cstring>

#include "model/pascal.h"

namespace VARIMOD {

int16_t READDELTA(zelk::ByteReader& r, uint8_t& flags, uint8_t& remaining) {
  if (remaining == 0) {
    const uint8_t control = r.u8();
    flags = control & 0xC0;
    remaining = uint8_t((control & 0x3F) + 1);
  }
  int16_t d = 0;
  if (flags & 0x80) d = 0;
  else if (flags & 0x40) d = r.s16be();
  else d = r.s8();
  --remaining;
  return d;
}

bool READSERIALISEDPOINTS(zelk::ByteReader& r, std::vector<int16_t>& counts) {
  const uint8_t c = r.u8();
  if (!r.ok()) return false;
  std::fill(counts.begin(), counts.end(), int16_t(0));
  if (c == 0) return true;  // every point
  std::fill(counts.begin(), counts.end(), int16_t(-1));
  const uint32_t count = (c & 0x80) ? (uint32_t(c & 0x7F) << 8) | r.u8() : c;
  uint32_t read = 0, p = 0;
  while (read < count && r.ok()) {
    const uint8_t control = r.u8();
    const uint32_t run = (control & 0x7F) + 1u;
    for (uint32_t k = 0; k < run; ++k) {  // a run is read whole
      p += (control & 0x80) ? r.u16be() : r.u8();
      if (!r.ok() || p >= counts.size()) return false;
      if (counts[p] < 0x7FFE) ++counts[p];
      ++read;
    }
  }
  return r.ok();
}

bool READSERIALISEDDELTAS(zelk::ByteReader& r, const std::vector<int16_t>& counts, std::vector<Tpointdelta>& deltas,
                          bool& notReferenced) {
  uint8_t flags = 0, remaining = 0;  // the run carries from the x into the y deltas
  deltas.assign(counts.size(), Tpointdelta{});
  for (int axis = 0; axis < 2; ++axis) {
    for (size_t i = 0; i < counts.size(); ++i) {
      int16_t& v = axis == 0 ? deltas[i].dx : deltas[i].dy;
      if (counts[i] < 0) {
        v = NOTREFERENCED;
        notReferenced = true;
        continue;
      }
      int32_t sum = 0;
      for (int k = 0; k <= counts[i]; ++k) sum += READDELTA(r, flags, remaining);
      v = zelk::wrap16(sum);
    }
    if (!r.ok()) return false;
  }
  return true;
}

namespace {

void readTuple(zelk::ByteReader& r, uint16_t axes, Ttuples& t) {
  t.fill(0);
  for (int a = 0; a < axes; ++a) {
    uint8_t b[2];
    r.bytes(b, 2);
    std::memcpy(&t[a], b, 2);  // kept in file order
  }
}

// One glyph's variation data (the bytes between its two offsets).
bool readGlyph(zelk::ByteReader r, Tglyphcoordset& rec, uint16_t axes, size_t sharedTuples) {
  const uint16_t tvc = r.u16be(), offsetToData = r.u16be();
  if (!r.ok()) return false;
  const uint16_t M = tvc & 0x0FFF;
  const size_t slots = size_t(rec.VarPoints) + 4;
  rec.SharedPointsFlag = (tvc & 0x8000) ? 1 : 0;
  rec.CoordSetData.assign(M, Tcoordsetdata{});
  rec.MasterTuples.assign(M, {});
  rec.MasterDeltas.assign(M, {});
  std::vector<uint16_t> sizes(M);
  for (uint32_t m = 0; m < M; ++m) {
    sizes[m] = r.u16be();
    const uint16_t ti = r.u16be();
    if (!r.ok()) return false;
    Tcoordsetdata& cs = rec.CoordSetData[m];
    cs.sharedTuple = ti & 0x0FFF;
    cs.flags = uint8_t((ti & 0xF000) >> 8);
    if (!(cs.flags & CS_EMBEDDEDPEAK) && cs.sharedTuple >= sharedTuples) return false;
    auto& tuples = rec.MasterTuples[m];
    tuples.assign((cs.flags & CS_INTERMEDIATE) ? 3 : (cs.flags & CS_EMBEDDEDPEAK) ? 1 : 0, Ttuples{});
    if (cs.flags & CS_EMBEDDEDPEAK) readTuple(r, axes, tuples[0]);
    if (cs.flags & CS_INTERMEDIATE) {
      readTuple(r, axes, tuples[1]);
      readTuple(r, axes, tuples[2]);
    }
    if (!r.ok()) return false;
  }
  if (!r.seek(offsetToData)) return false;
  std::vector<int16_t> shared(slots, 0), own(slots, 0);
  if (rec.SharedPointsFlag && !READSERIALISEDPOINTS(r, shared)) return false;
  // Each tuple's serialised data is variationDataSize bytes long.
  size_t at = r.pos();
  for (uint32_t m = 0; m < M; ++m) {
    zelk::ByteReader d = r.sub(at, sizes[m]);
    if (!r.ok()) return false;
    at += sizes[m];
    const bool priv = (rec.CoordSetData[m].flags & CS_PRIVATEPOINTS) || !rec.SharedPointsFlag;
    if (priv && !READSERIALISEDPOINTS(d, own)) return false;
    bool marked = false;
    if (!READSERIALISEDDELTAS(d, priv ? own : shared, rec.MasterDeltas[m], marked)) return false;
    if (marked) rec.CoordSetData[m].flags |= CS_NOTREFERENCED;
  }
  rec.MasterCount = M;
  return true;
}

}  // namespace

bool READGVAR(zelk::ByteReader& t, uint16_t numGlyphs) {
  VAR_SHAREDTUPLELIST.clear();
  VAR_SHAREDTUPLENAMES.clear();
  VAR_SHAREDTUPLEREFS.clear();
  if (!t.inRange(0, 20)) return false;
  std::memcpy(GVARHEADER.data(), t.data(), 20);
  const uint16_t major = t.peekU16be(0), axes = t.peekU16be(4), sharedCount = t.peekU16be(6),
                 glyphCount = t.peekU16be(12), flags = t.peekU16be(14);
  const uint32_t sharedOffset = t.peekU32be(8), dataOffset = t.peekU32be(16);
  // The tuples have one entry per fvar axis.
  if (major != 1 || axes == 0 || axes > MAXAXES || axes != VAR_NUM_AXIS_RECORDS) return false;
  if (glyphCount > numGlyphs || glyphCount > MAXGLYPHRECORDS) return false;
  if (!t.inRange(sharedOffset, size_t(sharedCount) * axes * 2)) return false;
  const bool longOffsets = flags & 1;
  if (!t.seek(20)) return false;
  std::vector<size_t> offsets(size_t(glyphCount) + 1);
  for (auto& o : offsets) {
    o = size_t(dataOffset) + (longOffsets ? size_t(t.u32be()) : size_t(t.u16be()) * 2);
    if (!t.ok() || o > t.size()) return false;
  }
  for (size_t g = 0; g < glyphCount; ++g)
    if (offsets[g + 1] < offsets[g]) return false;

  VAR_SHAREDTUPLELIST.assign(sharedCount, Ttuples{});
  VAR_SHAREDTUPLENAMES.assign(sharedCount, std::string());
  VAR_SHAREDTUPLEREFS.assign(sharedCount, 0);
  t.seek(sharedOffset);
  for (auto& tuple : VAR_SHAREDTUPLELIST) readTuple(t, axes, tuple);
  if (!t.ok()) return false;

  auto& glyphs = GLYPHVAR();
  VAR_GLYPHCOUNT = glyphCount;
  for (size_t g = 0; g < glyphCount; ++g) {
    Tglyphcoordset& rec = glyphs[g];
    rec.MasterCount = 0;
    rec.SharedPointsFlag = 0;
    rec.CoordSetData.clear();
    rec.MasterDeltas.clear();
    rec.MasterTuples.clear();
    if (offsets[g + 1] == offsets[g]) continue;
    if (!readGlyph(t.sub(offsets[g], offsets[g + 1] - offsets[g]), rec, axes, sharedCount)) return false;
  }
  return true;
}

}  // namespace VARIMOD
