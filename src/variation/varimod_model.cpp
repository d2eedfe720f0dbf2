// The variation model's storage and its small operations.
#include "variation/varimod_model.h"

#include <algorithm>

#include "model/bytes.h"
#include "model/zelk3h_records.h"
#include "model/zerountouched.h"

namespace VARIMOD {

std::array<TAxisRecord, MAXAXES + 1> VAR_AXIS_RECORDS{};
uint16_t VAR_NUM_AXIS_RECORDS = 0;
std::array<TInstanceRecord, MAXINSTANCES + 1> VAR_INSTANCE_RECORDS{};
uint16_t VAR_NUM_INSTANCES = 0;
std::vector<std::string> VAR_NAMES;  // grows to the highest ID named
uint16_t VAR_MAX_NAMES = 0;
std::vector<Ttuples> VAR_SHAREDTUPLELIST;
std::vector<std::string> VAR_SHAREDTUPLENAMES;
std::vector<uint16_t> VAR_SHAREDTUPLEREFS;
std::vector<std::vector<TAxisMapRecord>> VAR_AXIS_VALUE_MAP;
std::array<Tmvar_deltas, MAXMVARSLOTS + 1> MVAR_DELTAS{};
uint16_t VAR_NUM_MVAR_TAGS_USED = 0;
std::vector<std::array<Ttuples, 3>> MVAR_REGIONLIST;
std::vector<uint16_t> MVAR_REGIONLISTREFS;
uint16_t VAR_GLYPHCOUNT = 0;

std::array<uint8_t, 16> FVARHEADER{};
std::array<uint8_t, 20> GVARHEADER{};
std::array<uint8_t, 8> AVARHEADER{};
std::array<uint8_t, 12> MVARHEADER{};
std::array<uint8_t, 4> STATHEADERTOP{};

namespace {
// One past the highest glyph record the readers filled: clearing need not visit the rest.
uint32_t usedRecords = 0;
}  // namespace

// Kept for the whole run: the empty records are never visited at exit.
TGLYPHVARLIST& GLYPHVAR() {
  static TGLYPHVARLIST* records = new TGLYPHVARLIST(MAXGLYPHRECORDS);
  return *records;
}

// The range test comes first because a uint16_t also reaches 65534 and 65535, which have no
// record.
bool GLYPHHASMASTER(uint16_t glyph) { return glyph < MAXGLYPHRECORDS && GLYPHVAR()[glyph].MasterCount > 0; }

uint16_t NUM_SHAREDTUPLES() { return uint16_t(VAR_SHAREDTUPLELIST.size()); }

uint16_t NUM_AVAR_AXES() { return uint16_t(VAR_AXIS_VALUE_MAP.size()); }

// The link value 0 means no instance, so passing 0 finds the first unlinked tuple instead.
uint16_t ISSHAREDTUPLE(uint16_t instance) {
  for (size_t k = 0; k < VAR_SHAREDTUPLEREFS.size(); ++k)
    if (VAR_SHAREDTUPLEREFS[k] == instance) return uint16_t(k + 1);
  return 0;
}

std::string GETNAMESTRING(uint16_t id) {
  if (id >= 1 && id <= 22) return zelk::utf8(ZELK3H::NTABLE.name(1, id));
  // VAR_MAX_NAMES counts from ID 256: with 3 names, 258 passes (258 - 255 = 3) and 259 gives a
  // single space. An ID inside the range that was never named gives an empty string.
  if (id == 0xFFFF || id < 256 || int32_t(id) - 255 > int32_t(VAR_MAX_NAMES) || id > MAXNAMEID) return " ";
  return id < VAR_NAMES.size() ? VAR_NAMES[id] : std::string();
}

void CLEAR_VARS() {
  // (pages of the two tables a font never used are left untouched)
  zelk::zeroFillUntouched(VAR_AXIS_RECORDS);
  VAR_NUM_AXIS_RECORDS = 0;
  zelk::zeroFillUntouched(VAR_INSTANCE_RECORDS);
  VAR_NUM_INSTANCES = 0;
  VAR_SHAREDTUPLENAMES.clear();
  VAR_SHAREDTUPLELIST.clear();
  VAR_SHAREDTUPLEREFS.clear();
  VAR_AXIS_VALUE_MAP.clear();
  MVAR_REGIONLIST.clear();
  MVAR_REGIONLISTREFS.clear();
  for (auto& s : MVAR_DELTAS) s = Tmvar_deltas{};
  VAR_NUM_MVAR_TAGS_USED = 0;
  auto& glyphs = GLYPHVAR();
  // SETGLYPHVAR raises usedRecords, while VAR_GLYPHCOUNT can be set on its own; the larger of the
  // two covers both ways of filling records.
  const uint32_t used = std::min<uint32_t>(std::max<uint32_t>(usedRecords, VAR_GLYPHCOUNT), MAXGLYPHRECORDS);
  for (uint32_t k = 0; k < used; ++k) {
    Tglyphcoordset& g = glyphs[k];
    // An empty record is only read, since assigning to it would write to its memory page and make
    // it cost real memory.
    if (g.MasterCount == 0 && g.VarPoints == 0 && g.CompositeFlag == 0 && g.CoordSetData.empty() &&
        g.MasterDeltas.empty() && g.MasterTuples.empty())
      continue;
    g = Tglyphcoordset{};
  }
  usedRecords = 0;
  VAR_GLYPHCOUNT = 0;
  // This must run before VAR_MAX_NAMES is reset, as that count bounds the loop. The strings are
  // emptied but the list keeps its length.
  for (uint32_t id = 256; id <= 255u + VAR_MAX_NAMES && id < VAR_NAMES.size(); ++id) VAR_NAMES[id].clear();
  VAR_MAX_NAMES = 0;
}

bool VAR_ADD_AXIS_RECORD() {
  if (VAR_NUM_AXIS_RECORDS >= MAXAXES) return false;
  ++VAR_NUM_AXIS_RECORDS;
  const int a = VAR_NUM_AXIS_RECORDS;
  // Gives the new axis an empty segment map, keeping one map per axis.
  VAR_AXIS_VALUE_MAP.resize(a);
  // Existing instances sit at the new axis's default. The accessor returns host order, so the
  // value is swapped back to the file order of the coordinates.
  const int32_t def = int32_t(zelk::swap32(uint32_t(VAR_AXIS_RECORDS[a].defaultValue())));
  for (int k = 1; k <= VAR_NUM_INSTANCES; ++k) VAR_INSTANCE_RECORDS[k].coordinates[a - 1] = def;
  return true;
}

void REMOVE_LAST_AXIS() {
  const int a = VAR_NUM_AXIS_RECORDS;
  if (a == 0) return;
  // Zero reads the same in either byte order, so host-order regions and file-order tuples are
  // cleared alike. An axis added later at this index then starts from 0 in them instead of
  // inheriting old values.
  for (auto& r : MVAR_REGIONLIST)
    for (auto& t : r) t[a - 1] = 0;
  for (auto& t : VAR_SHAREDTUPLELIST) t[a - 1] = 0;
  auto& glyphs = GLYPHVAR();
  for (uint32_t g = 0; g < VAR_GLYPHCOUNT && g < glyphs.size(); ++g)
    for (auto& tuples : glyphs[g].MasterTuples)
      for (auto& t : tuples) t[a - 1] = 0;
  --VAR_NUM_AXIS_RECORDS;
  // avar must give exactly as many axes as fvar: the removed axis takes its segment map along.
  if (VAR_AXIS_VALUE_MAP.size() > VAR_NUM_AXIS_RECORDS) VAR_AXIS_VALUE_MAP.resize(VAR_NUM_AXIS_RECORDS);
}

void SETGLYPHVAR(uint16_t glyph, uint16_t points, bool composite) {
  if (glyph >= MAXGLYPHRECORDS) return;
  Tglyphcoordset& r = GLYPHVAR()[glyph];
  // Kept as one past the highest index, so that CLEAR_VARS can use it directly as its loop limit.
  usedRecords = std::max<uint32_t>(usedRecords, uint32_t(glyph) + 1);
  r.VarPoints = points;
  r.CompositeFlag = composite ? 1 : 0;
}

void SETVARNAME(uint16_t id, const std::string& text) {
  if (id < 256 || id > MAXNAMEID) return;
  if (VAR_NAMES.size() <= id) VAR_NAMES.resize(size_t(id) + 1);
  VAR_NAMES[id] = text;
  // Naming ID 300 first makes the count 45, which takes in 256 to 299 as well; those read as empty
  // strings until they are named. Naming a lower ID never shrinks the count.
  if (id - 255 > VAR_MAX_NAMES) VAR_MAX_NAMES = uint16_t(id - 255);
}

}  // namespace VARIMOD
