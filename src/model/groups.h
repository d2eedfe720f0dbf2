// GROUPS: the glyph groups of the open font. Up to 500 named lists of glyph references (glyph
// strings) with flags; a group serves as a layout class, a kerning class, a set of glyphs whose
// side bearings are linked, and the target of group-wise commands. The glyph indexes of the
// members are derived on demand into the fields after `defs`.
//
// A glyph string is "$" + 4 upper-case hexadecimal digits of the name's Unicode value + the name
// when the standard glyph-name list gives the name a value from 1 to 0xFFFF ("$0041A"), else
// the name itself ("A.sc").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace GROUPS {

constexpr int32_t MAXGROUPS = 500;
// Definitions one group may hold: no font has more glyphs than this.
constexpr int32_t MAXGROUPMEMBERS = 65535;

// Group flags.
enum : uint32_t {
  LINK_LSB = 1,     // members share the left side bearing
  LINK_RSB = 2,     // members share the right side bearing
  KERN_1ST = 4,
  KERN_2ND = 8,
  KERN_CLASS = 16,  // the group is a kerning class
};

// Result bits of the adding operations.
enum : int32_t { GR_OK = 0, GR_BADNAME = 1, GR_NOGROUP = 4, GR_BADRANGE = 8 };

using Tglist = std::vector<uint16_t>;

// The member glyphs present in the font, each "$" + 4 upper-case hexadecimal digits of the glyph
// index. Sorted (ascending, duplicates ignored) unless built for a glyph-data-file save.
struct TVALIDLIST {
  bool sorted = true;
  std::vector<std::string> items;

  void add(const std::string& s);
  bool contains(const std::string& s) const;
  int32_t count() const { return int32_t(items.size()); }
};

struct TGROUP {
  std::array<char, 32> name{};             // 1..31 characters, zero-filled
  uint32_t flags = 0;
  uint32_t reserved = 0;                   // carried unchanged through the groups table
  std::optional<std::vector<std::string>> defs;  // glyph strings, insertion order, no duplicates
  // The strings of defs for the duplicate check of GROUP_ADDGLYPH, built for `indexed`
  // definitions; rebuilt there whenever defs has another size.
  std::unordered_set<std::string> defindex;
  size_t indexed = 0;
  int32_t cursor = 0;                      // next definition for GROUP_NEXTGLYPHSTRING
  int32_t defcount = 0;                    // definitions as last written to or read from a file
  Tglist glyphs;                           // one glyph index per definition, 0 = not in the font
  uint8_t built = 0;                       // 1 while the derived fields describe the font
  int32_t validcount = 0;
  std::optional<TVALIDLIST> valid;
  uint16_t firstglyph = 0;                 // first definition that names a glyph of the font

  std::string NAME() const;                // the name as text
};

extern std::array<TGROUP, MAXGROUPS + 1> GROUPLIST;  // groups 1..NUMGROUPS
extern int32_t NUMGROUPS;
extern int32_t NUMINTERNALGROUPS;

// Parse of one range item.
struct TGROUPITEMLIST {
  uint16_t first = 0;
  uint16_t last = 0;
  std::string suffix;
  std::string prefix;
  uint16_t digits = 0;  // 0 for a letter range
};

int32_t GROUP_ADD(const std::string& name);
int32_t GROUP_FIND(const std::string& name);
int32_t GROUP_DELETE(const std::string& name);
void GROUP_FREEGROUP(int32_t index, bool all);
void CLEARGROUPS();
void GROUP_CLEARGLYPHS();
void GROUP_CLEAREXTERNALGROUPS();
int32_t GROUP_ADDGLYPH(const std::string& nameOrString, int32_t index);
int32_t GROUP_DELGLYPH(const std::string& glyphString, int32_t index);
int32_t GROUP_ADDGLYPHEX(const std::string& item, int32_t group);
int32_t GROUP_ADDINPUTSTRING(int32_t group, const std::string& text);
int32_t GROUP_GETITEMLIST(const std::string& item, TGROUPITEMLIST& out);
void GROUP_SPLIT(const std::string& text, std::vector<std::string>& list);
bool GRCHECKPS(const std::string& name);
// The sort key of group `index` for a column of the groups dialog (0 name, 1 "L", 2 "R",
// 3 "K", 4 first kerning class, 5 second): larger keys sort first.
int32_t COMPVALUE(int32_t index, int32_t column);
int32_t FIRSTDOT(const std::string& text);
std::string GROUP_GETGLYPHSTRING(const std::string& name);
std::string GROUP_GETNAMEFROMGLYPHSTRING(const std::string& glyphString);
uint32_t GROUP_GETUNICODEFROMGLYPHSTRING(const std::string& glyphString);
int32_t GROUP_GETNUMGLYPHS(int32_t index);
std::string GROUP_NEXTGLYPHSTRING(int32_t index);
void GROUP_ADDVALIDGLYPH(int32_t index, uint16_t glyph);
uint16_t GROUP_GETVALIDGLYPH(int32_t index, int32_t n);

}  // namespace GROUPS
