// VARIMOD: the variation model of the open font. Axes, named instances, the names of name IDs
// 256 and up, the shared tuples with their names and instance links, the avar segment maps, the
// MVAR value slots and regions, and one record per glyph holding its masters as deltas against
// the default outline. Everything lives for the whole run and is emptied (CLEAR_VARS) when a
// font is opened, created or closed.
//
// Byte orders: axis and instance records, shared tuples, master tuples, the heads and region
// references of the MVAR slots are kept as they stand in the font file (big-endian); master
// deltas, MVAR deltas and regions, avar maps and every count are kept in host order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/zeropages.h"
#include "model/tthmod_compose.h"

namespace VARIMOD {

constexpr int MAXAXES = 256;
constexpr int MAXINSTANCES = 256;
constexpr int MAXMVARSLOTS = 38;
constexpr int MAXGLYPHRECORDS = 65534;
constexpr int MAXMASTERS = 4095;
constexpr int MAXNAMEID = 32767;

// One normalised location: an F2Dot14 per axis, entry 0 = axis 1. Whether the entries are in
// file or host byte order depends on the structure that holds the tuple.
using Ttuples = TTHMOD::TTUPLES;
// One user coordinate per axis (16.16).
using TCOORDINATES = std::array<int32_t, MAXAXES>;
// An OpenType tag, four characters in file order.
using TVTAG = std::array<char, 4>;

constexpr int16_t FDOT_ONE = 0x4000;
constexpr int16_t FDOT_NEGONE = int16_t(0xC000);
constexpr int16_t FDOT_ZERO = 0;
// The not-referenced mark of a delta slot: inferred from the neighbours on first use.
constexpr int16_t NOTREFERENCED = 0x7FFF;

// An fvar axis record exactly as in the file (20 bytes); the accessors give host values.
struct TAxisRecord {
  std::array<uint8_t, 20> raw{};
  TVTAG tag() const { return {char(raw[0]), char(raw[1]), char(raw[2]), char(raw[3])}; }
  int32_t minValue() const { return int32_t(zelk::getBE32(raw.data() + 4)); }
  int32_t defaultValue() const { return int32_t(zelk::getBE32(raw.data() + 8)); }
  int32_t maxValue() const { return int32_t(zelk::getBE32(raw.data() + 12)); }
  uint16_t flags() const { return zelk::getBE16(raw.data() + 16); }
  uint16_t nameID() const { return zelk::getBE16(raw.data() + 18); }
};

// An fvar instance record; every field in file byte order (coordinates[i] = axis i + 1).
struct TInstanceRecord {
  uint16_t subfamilyNameID = 0;
  uint16_t flags = 0;
  std::array<int32_t, MAXAXES> coordinates{};
  uint16_t postScriptNameID = 0;

  uint16_t subfamilyNameIDHost() const { return zelk::swap16(subfamilyNameID); }
  uint16_t postScriptNameIDHost() const { return zelk::swap16(postScriptNameID); }
  int32_t coordinateHost(int axis) const { return int32_t(zelk::swap32(uint32_t(coordinates[axis - 1]))); }
};

// One avar pair, host order.
struct TAxisMapRecord {
  int16_t fromCoordinate = 0;
  int16_t toCoordinate = 0;
  bool operator==(const TAxisMapRecord&) const = default;
};

// One point of one master, host order; NOTREFERENCED in either field marks an unreferenced point.
struct Tpointdelta {
  int16_t dx = 0;
  int16_t dy = 0;
  friend bool operator==(const Tpointdelta&, const Tpointdelta&) = default;
};

// Flag byte of a master.
enum : uint8_t {
  CS_EMBEDDEDPEAK = 0x80,
  CS_INTERMEDIATE = 0x40,
  CS_PRIVATEPOINTS = 0x20,
  CS_UNKNOWN = 0x10,
  CS_NOTREFERENCED = 0x01,
};

struct Tcoordsetdata {
  uint16_t sharedTuple = 0;  // 0-based into VAR_SHAREDTUPLELIST (used without CS_EMBEDDEDPEAK)
  uint8_t flags = 0;
};

// One glyph's variation record.
struct Tglyphcoordset {
  uint16_t VarPoints = 0;     // variation points (or components of a composite)
  uint16_t MasterCount = 0;
  uint8_t SharedPointsFlag = 0;
  uint8_t CompositeFlag = 0;
  std::vector<Tcoordsetdata> CoordSetData;
  std::vector<std::vector<Tpointdelta>> MasterDeltas;  // VarPoints + 4 each, phantoms last
  std::vector<std::vector<Ttuples>> MasterTuples;      // 0, 1 or 3 tuples, file order
};

// One MVAR value slot.
struct Tmvar_deltas {
  TVTAG ValueTag{};
  uint16_t OuterIndex = 0;  // file order
  uint16_t InnerIndex = 0;  // file order
  std::vector<int16_t> RegionDeltas;  // host order
  std::vector<uint16_t> RegionRefs;   // 0-based region indexes, file order
  bool operator==(const Tmvar_deltas&) const = default;
};

// ---- the model ---------------------------------------------------------------------------------
extern std::array<TAxisRecord, MAXAXES + 1> VAR_AXIS_RECORDS;  // 1..256
extern uint16_t VAR_NUM_AXIS_RECORDS;
extern std::array<TInstanceRecord, MAXINSTANCES + 1> VAR_INSTANCE_RECORDS;  // 1..256
extern uint16_t VAR_NUM_INSTANCES;
// Name strings of name IDs 256..255 + VAR_MAX_NAMES (indexed by the ID; the list reaches only as
// far as the highest ID named).
extern std::vector<std::string> VAR_NAMES;
extern uint16_t VAR_MAX_NAMES;
extern std::vector<Ttuples> VAR_SHAREDTUPLELIST;  // file order
extern std::vector<std::string> VAR_SHAREDTUPLENAMES;
extern std::vector<uint16_t> VAR_SHAREDTUPLEREFS;  // 1-based instance, 0 = none
extern std::vector<std::vector<TAxisMapRecord>> VAR_AXIS_VALUE_MAP;
extern std::array<Tmvar_deltas, MAXMVARSLOTS + 1> MVAR_DELTAS;  // 1..38
extern uint16_t VAR_NUM_MVAR_TAGS_USED;
// Each region: [0] start, [1] peak, [2] end, host order.
extern std::vector<std::array<Ttuples, 3>> MVAR_REGIONLIST;
// 0 unlinked; 1..n the shared tuple at the region's peak; 0x8000 + k the named instance k.
extern std::vector<uint16_t> MVAR_REGIONLISTREFS;
// One record per glyph index 0..65533.
// Built on first use with an empty record for every glyph; the empty records cost no memory.
using TGLYPHVARLIST = std::vector<Tglyphcoordset, zelk::ZeroPageAllocator<Tglyphcoordset>>;
extern TGLYPHVARLIST& GLYPHVAR();
extern uint16_t VAR_GLYPHCOUNT;

// Header images in file order, filled before each table reader runs.
extern std::array<uint8_t, 16> FVARHEADER;
extern std::array<uint8_t, 20> GVARHEADER;
extern std::array<uint8_t, 8> AVARHEADER;
extern std::array<uint8_t, 12> MVARHEADER;
extern std::array<uint8_t, 4> STATHEADERTOP;

// ---- operations --------------------------------------------------------------------------------
bool GLYPHHASMASTER(uint16_t glyph);
uint16_t NUM_SHAREDTUPLES();
uint16_t NUM_AVAR_AXES();
// 1-based index of the first shared tuple linked to instance (1-based); 0 when none.
uint16_t ISSHAREDTUPLE(uint16_t instance);
// The name string of an ID: 1..22 from the font's names, 256 and up from VAR_NAMES, " " for
// 0xFFFF, for an ID past the names in use, and for the IDs the model holds nowhere (0, 23..255).
std::string GETNAMESTRING(uint16_t id);
void CLEAR_VARS();
// Appends the axis record the caller wrote at index axis count + 1; false (nothing changed) when
// the model already holds 256 axes.
bool VAR_ADD_AXIS_RECORD();
// Zeroes the last axis in every location and removes it with its avar segment map.
void REMOVE_LAST_AXIS();

// Filled by the font reader: a glyph's point (or component) count and composite flag, and the
// name strings of IDs 256 and up.
void SETGLYPHVAR(uint16_t glyph, uint16_t points, bool composite);
void SETVARNAME(uint16_t id, const std::string& text);

}  // namespace VARIMOD
