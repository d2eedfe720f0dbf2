// fvar, avar and MVAR readers, the MVAR slots and the shared-tuple names and links.
#include "variation/varimod_tables.h"

#include <algorithm>
#include <cstring>

#include "model/pascal.h"
#include "variation/varimod_coords.h"

namespace VARIMOD {

namespace {

// The readers peek at fixed header offsets without further checks, so each of them calls this
// first and stops when it fails: success proves that N bytes are there.
template <size_t N>
bool copyHeader(zelk::ByteReader& t, std::array<uint8_t, N>& image) {
  if (!t.inRange(0, N)) return false;
  std::memcpy(image.data(), t.data(), N);
  return true;
}

// Strips spaces only, at both ends; a string of nothing but spaces becomes empty, which the caller
// takes as having no name.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

// ---- fvar ------------------------------------------------------------------------------------------

bool READFVAR(zelk::ByteReader& t) {
  VAR_AXIS_RECORDS.fill(TAxisRecord{});
  VAR_INSTANCE_RECORDS.fill(TInstanceRecord{});
  // The counts stay 0 until every check has passed, so a damaged table leaves a model without axes
  // or instances.
  VAR_NUM_AXIS_RECORDS = VAR_NUM_INSTANCES = 0;
  if (!copyHeader(t, FVARHEADER)) return false;
  const uint16_t major = t.peekU16be(0), axesOffset = t.peekU16be(4), axisCount = t.peekU16be(8),
                 axisSize = t.peekU16be(10), instanceCount = t.peekU16be(12), instanceSize = t.peekU16be(14);
  if (major != 1 || axisCount > MAXAXES || instanceCount > MAXINSTANCES) return false;
  if (axisCount > 0 && axisSize < 20) return false;
  // An instance holds two 16-bit fields and 4 bytes per axis: 12 bytes for two axes, or 14 with
  // the optional PostScript name ID.
  const size_t coordBytes = size_t(axisCount) * 4 + 4;
  if (instanceCount > 0 && instanceSize < coordBytes) return false;
  // The instances follow directly after the axis array. Both arrays are stepped by the record
  // sizes the table gives, so longer records are accepted and their extra bytes skipped.
  const size_t axes = axesOffset, instances = axes + size_t(axisSize) * axisCount;
  if (!t.inRange(axes, size_t(axisSize) * axisCount) || !t.inRange(instances, size_t(instanceSize) * instanceCount))
    return false;

  for (int i = 1; i <= axisCount; ++i)
    std::memcpy(VAR_AXIS_RECORDS[i].raw.data(), t.data() + axes + size_t(i - 1) * axisSize, 20);
  for (int j = 1; j <= instanceCount; ++j) {
    const uint8_t* p = t.data() + instances + size_t(j - 1) * instanceSize;
    TInstanceRecord& r = VAR_INSTANCE_RECORDS[j];
    // Fields are copied as raw bytes because the model keeps them in file order.
    std::memcpy(&r.subfamilyNameID, p, 2);
    std::memcpy(&r.flags, p + 2, 2);
    for (int a = 0; a < axisCount; ++a) std::memcpy(&r.coordinates[a], p + 4 + 4 * a, 4);
    // The name ID is present only when the record has room for it; the substitute 0xFFFF is the
    // same in both byte orders.
    if (instanceSize >= coordBytes + 2) std::memcpy(&r.postScriptNameID, p + coordBytes, 2);
    else r.postScriptNameID = 0xFFFF;
  }
  VAR_NUM_AXIS_RECORDS = axisCount;
  VAR_NUM_INSTANCES = instanceCount;
  return true;
}

// ---- avar ------------------------------------------------------------------------------------------

bool READAVAR(zelk::ByteReader& t) {
  VAR_AXIS_VALUE_MAP.clear();
  if (!copyHeader(t, AVARHEADER)) return false;
  const uint16_t major = t.peekU16be(0), axisCount = t.peekU16be(6);
  if (major != 1 || axisCount > MAXAXES) return false;
  // The maps are built aside and moved into the model at the end, so a table that breaks off
  // halfway leaves no maps at all.
  std::vector<std::vector<TAxisMapRecord>> maps(axisCount);
  if (!t.seek(8)) return false;
  for (auto& map : maps) {
    const uint16_t n = t.u16be();
    // The length is checked before the resize, so a damaged pair count cannot cause a large
    // allocation.
    if (!t.ok() || !t.has(size_t(n) * 4)) return false;
    map.resize(n);
    for (auto& pair : map) {
      pair.fromCoordinate = t.s16be();
      pair.toCoordinate = t.s16be();
    }
  }
  if (!t.ok()) return false;
  VAR_AXIS_VALUE_MAP = std::move(maps);
  return true;
}

// Tells whether avar bends an axis at all, judged by pair counts alone. A regular map needs pairs
// for -1, 0 and 1, so a fourth pair is the sign of a real mapping; the values are not looked at.
// Maps beyond the fvar axis count are ignored.
bool VALID_AVAR_AXES() {
  if (VAR_AXIS_VALUE_MAP.empty()) return false;
  for (int a = 1; a <= VAR_NUM_AXIS_RECORDS && size_t(a) <= VAR_AXIS_VALUE_MAP.size(); ++a)
    if (VAR_AXIS_VALUE_MAP[a - 1].size() > 3) return true;
  return false;
}

// ---- shared tuples and instances ---------------------------------------------------------------------

void CHECKFORSHAREDINSTANCES() {
  const size_t S = VAR_SHAREDTUPLELIST.size();
  // Resizing keeps the names already there and gives added tuples an empty name and no link.
  VAR_SHAREDTUPLENAMES.resize(S);
  VAR_SHAREDTUPLEREFS.resize(S);
  if (S == 0 || VAR_NUM_INSTANCES == 0) return;
  {
    for (size_t m = 0; m < S; ++m)
      if (trimmed(VAR_SHAREDTUPLENAMES[m]).empty())
        VAR_SHAREDTUPLENAMES[m] = trimmed(GENERATENORMALISEDTUPLESTRING(VAR_SHAREDTUPLELIST[m], 0));
    for (size_t m = 0; m < S; ++m) {
      // A linked tuple's name goes together with its link, so that an instance's name does not
      // outlive the match it came from. Names of unlinked tuples stay.
      if (VAR_SHAREDTUPLEREFS[m] != 0) VAR_SHAREDTUPLENAMES[m].clear();
      VAR_SHAREDTUPLEREFS[m] = 0;
    }
    for (int k = 1; k <= VAR_NUM_INSTANCES; ++k) {
      Ttuples loc{};
      NORMALISECOORDINATES(VAR_INSTANCE_RECORDS[k].coordinates, loc, true);
      // The loop does not stop at a match, so equal tuples all get the link. When two instances
      // share a location, the later one overwrites the link and name of the earlier.
      for (size_t m = 0; m < S; ++m) {
        if (!COMPARETUPLES(VAR_SHAREDTUPLELIST[m], loc)) continue;
        VAR_SHAREDTUPLEREFS[m] = uint16_t(k);
        VAR_SHAREDTUPLENAMES[m] = GETNAMESTRING(VAR_INSTANCE_RECORDS[k].subfamilyNameIDHost());
        if (ISDEFAULTTUPLES(loc)) VAR_SHAREDTUPLENAMES[m] += " (Default)";
      }
    }
  }
  if (MVAR_REGIONLIST.empty()) return;
  MVAR_REGIONLISTREFS.assign(MVAR_REGIONLIST.size(), 0);
  for (size_t l = 0; l < MVAR_REGIONLIST.size(); ++l) {
    const Ttuples& peak = MVAR_REGIONLIST[l][1];
    // Peaks are in host order and shared tuples in file order, hence the swapping comparison. The
    // last equal tuple wins.
    for (size_t m = 0; m < S; ++m)
      if (COMPARETUPLESSWAP(peak, VAR_SHAREDTUPLELIST[m])) MVAR_REGIONLISTREFS[l] = uint16_t(m + 1);
    // Instances are tried only for a peak that no shared tuple matched, and the first match ends
    // the search. Instance 3 is stored as 0x8003, which keeps it apart from tuple numbers.
    for (int k = 1; k <= VAR_NUM_INSTANCES && MVAR_REGIONLISTREFS[l] == 0; ++k) {
      Ttuples loc{};
      NORMALISECOORDINATES(VAR_INSTANCE_RECORDS[k].coordinates, loc, true);
      if (COMPARETUPLESSWAP(peak, loc)) MVAR_REGIONLISTREFS[l] = uint16_t(0x8000 + k);
    }
  }
}

// ---- MVAR ------------------------------------------------------------------------------------------

bool READMVAR(zelk::ByteReader& t) {
  for (auto& s : MVAR_DELTAS) s = Tmvar_deltas{};
  VAR_NUM_MVAR_TAGS_USED = 0;
  MVAR_REGIONLIST.clear();
  MVAR_REGIONLISTREFS.clear();
  if (!copyHeader(t, MVARHEADER)) return false;
  const uint16_t major = t.peekU16be(0), recordSize = t.peekU16be(6), recordCount = t.peekU16be(8),
                 storeOffset = t.peekU16be(10);
  if (major != 1 || recordCount > MAXMVARSLOTS) return false;
  // Eight bytes hold the tag and the two indexes; a longer record is accepted and stepped over by
  // its stated size.
  if (recordCount > 0 && (recordSize < 8 || !t.inRange(12, size_t(recordSize) * recordCount))) return false;

  // The item variation store: its region list and data subtable offsets.
  std::vector<uint32_t> dataOffsets;
  std::vector<std::array<Ttuples, 3>> regions;
  const size_t store = storeOffset;
  // Without a store the offset list stays empty, so a record that names a real delta set makes the
  // read fail below.
  if (store != 0) {
    if (!t.seek(store)) return false;
    const uint16_t format = t.u16be();
    const uint32_t regionListOffset = t.u32be();
    const uint16_t dataCount = t.u16be();
    if (!t.ok() || format != 1 || !t.has(size_t(dataCount) * 4)) return false;
    for (uint32_t k = 0; k < dataCount; ++k) dataOffsets.push_back(t.u32be());
    if (regionListOffset != 0) {
      if (!t.seek(store + size_t(regionListOffset))) return false;
      // Each region takes 6 bytes per axis, a start, peak and end of 2 bytes each: 10 regions over
      // 2 axes need 120 bytes.
      const uint16_t axes = t.u16be(), count = t.u16be();
      // Regions need axes; every region holds three full tuples in the model.
      if (!t.ok() || axes > MAXAXES || (count > 0 && axes == 0) || !t.has(size_t(count) * axes * 6)) return false;
      regions.resize(count);
      for (auto& r : regions) {
        // Axes the table does not cover keep start, peak and end at 0, which in a variation region
        // means that the axis has no influence.
        for (auto& tuple : r) tuple.fill(0);
        for (int a = 0; a < axes; ++a)
          for (int k = 0; k < 3; ++k) r[k][a] = t.s16be();
      }
    }
  }

  for (int j = 1; j <= recordCount; ++j) {
    const size_t at = 12 + size_t(j - 1) * recordSize;
    Tmvar_deltas& slot = MVAR_DELTAS[j];
    const uint8_t* p = t.data() + at;
    slot.ValueTag = {char(p[0]), char(p[1]), char(p[2]), char(p[3])};
    std::memcpy(&slot.OuterIndex, p + 4, 2);
    std::memcpy(&slot.InnerIndex, p + 6, 2);
    const uint16_t outer = zelk::getBE16(p + 4), inner = zelk::getBE16(p + 6);
    if (outer == 0xFFFF && inner == 0xFFFF) continue;  // a value without variation
    if (outer >= dataOffsets.size()) return false;
    // Data offsets count from the start of the store, not of the table.
    const size_t data = store + size_t(dataOffsets[outer]);
    if (!t.seek(data)) return false;
    const uint16_t itemCount = t.u16be(), wordCount = t.u16be(), N = t.u16be();
    // 32-bit deltas (bit 0x8000 of the word count) do not fit the model's 16-bit deltas.
    if (!t.ok() || (wordCount & 0x8000) || wordCount > N || inner >= itemCount || !t.has(size_t(N) * 2)) return false;
    slot.RegionRefs.resize(N);
    // Each region index is checked against the region list in host order, then stored in file
    // order as the slot keeps it.
    for (auto& ref : slot.RegionRefs) {
      const uint16_t r = t.u16be();
      if (r >= regions.size()) return false;
      ref = zelk::swap16(r);
    }
    // A row holds wordCount 16-bit deltas followed by 8-bit ones. With 5 regions and 2 words a row
    // is 2 * 2 + 3 = 7 bytes, so inner index 3 skips 21 bytes.
    const size_t rowSize = size_t(wordCount) * 2 + (N - wordCount);
    if (!t.skip(rowSize * inner) || !t.has(rowSize)) return false;
    slot.RegionDeltas.resize(N);
    // The narrow columns are sign-extended, so every delta ends up as 16 bits in host order.
    for (uint32_t c = 0; c < N; ++c) slot.RegionDeltas[c] = c < wordCount ? t.s16be() : int16_t(t.s8());
    if (!t.ok()) return false;
  }
  // The slots were filled in place, but the count is set only here: after a failure it is still 0
  // and GETMVARTAGINDEX finds none of them.
  VAR_NUM_MVAR_TAGS_USED = recordCount;
  MVAR_REGIONLIST = std::move(regions);
  MVAR_REGIONLISTREFS.assign(MVAR_REGIONLIST.size(), 0);
  return true;
}

// Each tag here needs its field in metricOf, because VAR_SAVE_METRICS uses the returned pointer
// without testing it.
const char* const MVARTAGS[22] = {"cpht", "hasc", "hcla", "hcld", "hcof", "hcrn", "hcrs", "hdsc",
                                  "hlgp", "sbxo", "sbxs", "sbyo", "sbys", "spxo", "spxs", "spyo",
                                  "spys", "stro", "strs", "undo", "unds", "xhgt"};

// Slots are numbered from 1, which frees 0 to mean that the tag has no slot.
uint16_t GETMVARTAGINDEX(const TVTAG& tag) {
  for (int k = 1; k <= VAR_NUM_MVAR_TAGS_USED && k <= MAXMVARSLOTS; ++k)
    if (MVAR_DELTAS[k].ValueTag == tag) return uint16_t(k);
  return 0;
}

// A tag without a slot and a region the slot does not list both give 0, the same as a stored delta
// of 0.
int16_t GETMVARDELTA(const std::string& tag, uint16_t region) {
  const uint16_t k = GETMVARTAGINDEX(STRINGTOTAG(tag));
  if (k == 0) return 0;
  const Tmvar_deltas& s = MVAR_DELTAS[k];
  int16_t d = 0;
  for (size_t i = 0; i < s.RegionRefs.size() && i < s.RegionDeltas.size(); ++i)
    if (zelk::swap16(s.RegionRefs[i]) == region) d = s.RegionDeltas[i];
  return d;
}

// Fails only when a new tag is needed and all 38 slots are taken.
bool SETMVARDELTA(const std::string& tag, uint16_t region, int16_t delta) {
  const TVTAG t = STRINGTOTAG(tag);
  const uint16_t k = GETMVARTAGINDEX(t);
  if (k != 0) {
    Tmvar_deltas& s = MVAR_DELTAS[k];
    for (size_t i = 0; i < s.RegionRefs.size() && i < s.RegionDeltas.size(); ++i) {
      // A listed region is overwritten even with 0 and stays listed; only an unlisted region with
      // delta 0 is left out.
      if (zelk::swap16(s.RegionRefs[i]) == region) {
        s.RegionDeltas[i] = delta;
        return true;
      }
    }
    if (delta != 0) {
      // RegionRefs and RegionDeltas run in parallel, so both must grow together.
      s.RegionRefs.push_back(zelk::swap16(region));
      s.RegionDeltas.push_back(delta);
    }
    return true;
  }
  if (delta == 0) return true;
  if (VAR_NUM_MVAR_TAGS_USED >= MAXMVARSLOTS) return false;
  Tmvar_deltas& s = MVAR_DELTAS[++VAR_NUM_MVAR_TAGS_USED];
  // A slot past the count may still hold data from a read that failed, so it is emptied before
  // use.
  s = Tmvar_deltas{};
  s.ValueTag = t;
  s.RegionRefs.push_back(zelk::swap16(region));
  s.RegionDeltas.push_back(delta);
  return true;
}

namespace {

// The metrics field a tag varies; nullptr for a tag outside the table.
int16_t* metricOf(ZELK3H::TMETRICS& m, const TVTAG& tag) {
  const std::string s = TAGTOSTRING(tag);
  if (s == "cpht") return &m.sCapHeight;
  if (s == "hasc") return &m.sTypoAscender;
  // The two unsigned fields are edited through a signed pointer. The 16 bits stay right: 40000
  // reads as -25536, adding 100 gives -25436, and that is 40100 when read unsigned again.
  if (s == "hcla") return reinterpret_cast<int16_t*>(&m.usWinAscent);
  if (s == "hcld") return reinterpret_cast<int16_t*>(&m.usWinDescent);
  if (s == "hcof") return &m.caretOffset;
  if (s == "hcrn") return &m.caretSlopeRun;
  if (s == "hcrs") return &m.caretSlopeRise;
  if (s == "hdsc") return &m.sTypoDescender;
  if (s == "hlgp") return &m.sTypoLineGap;
  if (s == "sbxo") return &m.ySubscriptXOffset;
  if (s == "sbxs") return &m.ySubscriptXSize;
  if (s == "sbyo") return &m.ySubscriptYOffset;
  if (s == "sbys") return &m.ySubscriptYSize;
  if (s == "spxo") return &m.ySuperscriptXOffset;
  if (s == "spxs") return &m.ySuperscriptXSize;
  if (s == "spyo") return &m.ySuperscriptYOffset;
  if (s == "spys") return &m.ySuperscriptYSize;
  if (s == "stro") return &m.yStrikeoutPosition;
  if (s == "strs") return &m.yStrikeoutSize;
  if (s == "undo") return &m.underlinePosition;
  if (s == "unds") return &m.underlineThickness;
  if (s == "xhgt") return &m.sxHeight;
  return nullptr;
}

}  // namespace

void VAR_MODIFY_METRIC(ZELK3H::TMETRICS& m, const TVTAG& tag, int32_t delta) {
  if (int16_t* v = metricOf(m, tag)) *v = zelk::wrap16(int32_t(*v) + delta);
}

// Applies one region's deltas to a full set of metrics. Tags without a delta there add 0, so their
// fields stay as they are.
void VAR_MODIFY_METRICS(ZELK3H::TMETRICS& m, uint16_t region) {
  for (const char* tag : MVARTAGS) VAR_MODIFY_METRIC(m, STRINGTOTAG(tag), GETMVARDELTA(tag, region));
}

// The reverse of VAR_MODIFY_METRICS: stores edited minus base for each tag, so applying the region
// to base gives edited back. A cap height of 700 edited to 720 stores 20.
void VAR_SAVE_METRICS(const ZELK3H::TMETRICS& edited, const ZELK3H::TMETRICS& base, uint16_t region) {
  // Copies are taken because metricOf needs metrics it may hand out a writable pointer to.
  ZELK3H::TMETRICS e = edited, b = base;
  for (const char* tag : MVARTAGS) {
    const TVTAG t = STRINGTOTAG(tag);
    SETMVARDELTA(tag, region, zelk::wrap16(int32_t(*metricOf(e, t)) - *metricOf(b, t)));
  }
}

// Collects the name IDs in table order: the elided fallback name, the axes, then the axis values.
// Repeated IDs are kept, and damage ends or thins the list without discarding what was found.
std::vector<uint16_t> STATNAMEIDS(const std::vector<uint8_t>& stat) {
  std::vector<uint16_t> ids;
  zelk::ByteReader t(stat);
  const uint16_t major = t.u16be(), minor = t.u16be(), axisSize = t.u16be(), axisCount = t.u16be();
  const uint32_t axesOffset = t.u32be();
  const uint16_t valueCount = t.u16be();
  const uint32_t valuesOffset = t.u32be();
  if (!t.ok() || major != 1) return ids;
  // The fallback name ID was added to the header in minor version 1; reading it from a 1.0 table
  // would take other data for it.
  if (minor >= 1) {
    const uint16_t elided = t.u16be();
    if (t.ok()) ids.push_back(elided);
  }
  for (uint32_t a = 0; a < axisCount; ++a) {
    // Each record is read through a copy of the reader, so a failed seek does not carry over to
    // the next one.
    zelk::ByteReader r = t;
    // The name ID follows the 4-byte axis tag.
    if (axisSize < 8 || !r.seek(size_t(axesOffset) + size_t(a) * axisSize + 4)) break;
    const uint16_t id = r.u16be();
    if (!r.ok()) break;
    ids.push_back(id);
  }
  for (uint32_t v = 0; v < valueCount; ++v) {
    zelk::ByteReader r = t;
    // Value offsets count from the start of the offset array itself. Running out of that array
    // ends the loop, while one bad offset skips only its own value.
    if (!r.seek(size_t(valuesOffset) + size_t(v) * 2)) break;
    const uint16_t offset = r.u16be();
    // every format holds its value's name ID at the same place
    if (!r.ok() || !r.seek(size_t(valuesOffset) + offset + 6)) continue;
    const uint16_t id = r.u16be();
    if (r.ok()) ids.push_back(id);
  }
  return ids;
}

}  // namespace VARIMOD
