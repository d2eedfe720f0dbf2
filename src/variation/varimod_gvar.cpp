// The gvar reader: shared tuples, tuple variation headers, packed point numbers and deltas.
#include "variation/varimod_gvar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/pascal.h"
#include "variation/varimod_write.h"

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

// One glyph's variation data (the bytes between its two offsets). Empty when it was read, else
// what is wrong with it; `used` receives how many bytes its headers and tuples take.
std::string readGlyph(zelk::ByteReader r, Tglyphcoordset& rec, uint16_t axes, size_t sharedTuples, size_t& used) {
  const std::string cut = "its data end before its tuple variations do";
  const uint16_t tvc = r.u16be(), offsetToData = r.u16be();
  if (!r.ok()) return cut;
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
    if (!r.ok()) return cut;
    Tcoordsetdata& cs = rec.CoordSetData[m];
    cs.sharedTuple = ti & 0x0FFF;
    cs.flags = uint8_t((ti & 0xF000) >> 8);
    if (!(cs.flags & CS_EMBEDDEDPEAK) && cs.sharedTuple >= sharedTuples)
      return "a tuple variation names shared tuple " + std::to_string(cs.sharedTuple) + " of the " +
             std::to_string(sharedTuples) + " the table has";
    auto& tuples = rec.MasterTuples[m];
    tuples.assign((cs.flags & CS_INTERMEDIATE) ? 3 : (cs.flags & CS_EMBEDDEDPEAK) ? 1 : 0, Ttuples{});
    if (cs.flags & CS_EMBEDDEDPEAK) readTuple(r, axes, tuples[0]);
    if (cs.flags & CS_INTERMEDIATE) {
      readTuple(r, axes, tuples[1]);
      readTuple(r, axes, tuples[2]);
    }
    if (!r.ok()) return cut;
  }
  used = r.pos();
  if (!r.seek(offsetToData)) return cut;
  const std::string points = "its point numbers name a point the glyph does not have, or end before their count";
  std::vector<int16_t> shared(slots, 0), own(slots, 0);
  if (rec.SharedPointsFlag && !READSERIALISEDPOINTS(r, shared)) return points;
  // Each tuple's serialised data is variationDataSize bytes long.
  size_t at = r.pos();
  for (uint32_t m = 0; m < M; ++m) {
    zelk::ByteReader d = r.sub(at, sizes[m]);
    if (!r.ok()) return cut;
    at += sizes[m];
    const bool priv = (rec.CoordSetData[m].flags & CS_PRIVATEPOINTS) || !rec.SharedPointsFlag;
    if (priv && !READSERIALISEDPOINTS(d, own)) return points;
    bool marked = false;
    if (!READSERIALISEDDELTAS(d, priv ? own : shared, rec.MasterDeltas[m], marked))
      return "the deltas of a tuple variation run past its data";
    if (marked) rec.CoordSetData[m].flags |= CS_NOTREFERENCED;
  }
  used = std::max(used, at);
  rec.MasterCount = M;
  return {};
}

// The point count a glyph's data (the bytes between its two offsets) were made for, as far as they
// tell it: a tuple variation that lists every point gives as many deltas as the glyph had points,
// phantom points included. 0 when no tuple does, or they disagree.
uint32_t pointsOfData(zelk::ByteReader r) {
  const uint16_t tvc = r.u16be(), offsetToData = r.u16be();
  const uint16_t M = tvc & 0x0FFF;
  std::vector<uint16_t> sizes(M);
  std::vector<bool> privatePoints(M);
  const uint16_t axes = VAR_NUM_AXIS_RECORDS;
  for (uint32_t m = 0; m < M; ++m) {
    sizes[m] = r.u16be();
    const uint16_t ti = r.u16be();
    privatePoints[m] = (ti & 0x2000) != 0;
    r.skip(size_t(axes) * 2 * (((ti & 0x8000) ? 1 : 0) + ((ti & 0x4000) ? 2 : 0)));
  }
  if (!r.ok() || !r.seek(offsetToData)) return 0;
  // every point listed: the count byte 0
  const auto allPoints = [](zelk::ByteReader& d) {
    if (d.u8() == 0) return d.ok();
    return false;
  };
  bool sharedAll = false;
  if (tvc & 0x8000) {
    zelk::ByteReader d = r.sub(r.pos(), r.size() - r.pos());
    std::vector<int16_t> any(0x10004);
    zelk::ByteReader probe = d;
    sharedAll = allPoints(probe);
    if (!READSERIALISEDPOINTS(d, any)) return 0;
    r.skip(d.pos());
  }
  uint32_t points = 0;
  size_t at = r.pos();
  for (uint32_t m = 0; m < M; ++m) {
    zelk::ByteReader d = r.sub(at, sizes[m]);
    at += sizes[m];
    if (!r.ok()) return 0;
    bool all = sharedAll;
    if (privatePoints[m] || !(tvc & 0x8000)) {
      zelk::ByteReader probe = d;
      all = allPoints(probe);
      std::vector<int16_t> any(0x10004);
      if (!READSERIALISEDPOINTS(d, any)) return 0;
    }
    if (!all) continue;
    // the deltas' runs, x and y, up to the end of the tuple's data
    uint32_t deltas = 0;
    while (d.pos() < d.size()) {
      const uint8_t control = d.u8();
      const uint32_t run = (control & 0x3F) + 1u;
      deltas += run;
      if (!(control & 0x80)) d.skip(run * ((control & 0x40) ? 2u : 1u));
      if (!d.ok()) return 0;
    }
    if (deltas % 2 != 0 || deltas < 8 || (points != 0 && points != deltas / 2)) return 0;
    points = deltas / 2;
  }
  return points;
}

void clearGlyph(Tglyphcoordset& rec) {
  rec.MasterCount = 0;
  rec.SharedPointsFlag = 0;
  rec.CoordSetData.clear();
  rec.MasterDeltas.clear();
  rec.MasterTuples.clear();
}

}  // namespace

std::vector<TGVARDAMAGE> GVARDAMAGED;
std::vector<uint16_t> GVAREMPTIED;

bool READGVAR(zelk::ByteReader& t, uint16_t numGlyphs, const std::vector<uint16_t>& emptied) {
  VAR_SHAREDTUPLELIST.clear();
  VAR_SHAREDTUPLENAMES.clear();
  VAR_SHAREDTUPLEREFS.clear();
  GVARDAMAGED.clear();
  GVAREMPTIED.clear();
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
  // The offsets as they stand; one that leads outside the table, or before the glyph's own
  // start, costs only that glyph its variations (below).
  std::vector<uint64_t> offsets(size_t(glyphCount) + 1);
  for (auto& o : offsets) o = uint64_t(dataOffset) + (longOffsets ? uint64_t(t.u32be()) : uint64_t(t.u16be()) * 2);
  if (!t.ok()) return false;

  VAR_SHAREDTUPLELIST.assign(sharedCount, Ttuples{});
  VAR_SHAREDTUPLENAMES.assign(sharedCount, std::string());
  VAR_SHAREDTUPLEREFS.assign(sharedCount, 0);
  t.seek(sharedOffset);
  for (auto& tuple : VAR_SHAREDTUPLELIST) readTuple(t, axes, tuple);
  if (!t.ok()) return false;

  auto& glyphs = GLYPHVAR();
  VAR_GLYPHCOUNT = glyphCount;
  NOTEGVARGLYPHS({});
  // each glyph's data as it came, for the glyphs written back unedited
  std::vector<std::vector<uint8_t>> data(glyphCount);
  const uint64_t size = t.size();
  // The bytes each glyph read takes, [start, start + used), to find a glyph whose data begin
  // inside another one's.
  struct TSpan {
    uint64_t start, end;
    uint16_t glyph;
  };
  std::vector<TSpan> spans;
  const auto damaged = [&](size_t g, std::string what) {
    clearGlyph(glyphs[g]);
    GVARDAMAGED.push_back({uint16_t(g), std::move(what)});
  };
  std::vector<bool> kept(glyphCount, false);
  for (uint16_t g : emptied)
    if (g < glyphCount) kept[g] = true;
  for (size_t g = 0; g < glyphCount; ++g) {
    Tglyphcoordset& rec = glyphs[g];
    clearGlyph(rec);
    const uint64_t start = offsets[g], next = offsets[g + 1];
    if (next == start) continue;
    // (data made for the points of a glyph kept empty are not read for points it no longer has)
    // Where they tell how many points it had, it keeps the moves of its phantom points.
    if (kept[g]) {
      GVAREMPTIED.push_back(uint16_t(g));
      if (start > size || next < start) continue;
      const zelk::ByteReader d = t.sub(size_t(start), size_t(std::min(next, size) - start));
      const uint32_t points = pointsOfData(d);
      if (points < 4) continue;
      size_t used = 0;
      rec.VarPoints = uint16_t(std::min<uint32_t>(points - 4, 0xFFFF));
      if (readGlyph(d, rec, axes, sharedCount, used).empty()) KEEPPHANTOMVARIATIONS(uint16_t(g));
      else clearGlyph(rec);
      rec.VarPoints = 0;
      continue;
    }
    if (start > size) {
      damaged(g, "its data would start at byte " + std::to_string(start) + ", past the end of the table (" +
                     std::to_string(size) + " bytes)");
      continue;
    }
    if (next < start) {
      damaged(g, "its data would end at byte " + std::to_string(next) + ", before they start (byte " +
                     std::to_string(start) + ")");
      continue;
    }
    // (data that run past the table's end are read as far as it goes)
    size_t used = 0;
    std::string what = readGlyph(t.sub(size_t(start), size_t(std::min(next, size) - start)), rec, axes, sharedCount, used);
    if (!what.empty()) {
      damaged(g, std::move(what));
    } else {
      spans.push_back({start, start + used, uint16_t(g)});
      data[g].assign(t.data() + start, t.data() + std::min(next, size));
    }
  }
  // A glyph whose data begin inside the data another glyph read takes has an offset into that
  // glyph's data: what it read there is not its own. (Two glyphs may share the same data.)
  std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.start < b.start; });
  std::vector<uint16_t> inside;
  uint64_t reach = 0, ownerStart = 0;
  uint16_t owner = 0;
  for (const TSpan& s : spans) {
    if (s.start < reach && s.start != ownerStart) {
      inside.push_back(s.glyph);
      GVARDAMAGED.push_back({s.glyph, "its data begin inside the data of glyph " + std::to_string(owner)});
      continue;
    }
    if (s.end > reach) {
      reach = s.end;
      ownerStart = s.start;
      owner = s.glyph;
    }
  }
  for (uint16_t g : inside) {
    clearGlyph(glyphs[g]);
    data[g].clear();
  }
  NOTEGVARGLYPHS(std::move(data));
  std::sort(GVARDAMAGED.begin(), GVARDAMAGED.end(),
            [](const TGVARDAMAGE& a, const TGVARDAMAGE& b) { return a.glyph < b.glyph; });
  return true;
}

}  // namespace VARIMOD
