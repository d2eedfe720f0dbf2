// The layout compiler's state: the lookups compiled from the feature files (GSUB and GPOS),
// the per-file buffer of chaining-context lookups, the script, language-system, feature and
// link records of each table, the GDEF class entries and the error text. Everything is rebuilt
// on every save that compiles layout; nothing of it is stored in a file.
//
// Compiled item strings hold 5-character item codes, a prefix and four upper-case hexadecimal
// digits:
//   "@" group number (1-based; 0000 = no group)   "g" glyph index in font order
//   "u" Unicode value, resolved through the character map when linking
//   "v" one 16-bit value of a value record        "k0000" the kerning pairs, "c0000" class kerning
// Entry formats by lookup type:
//   GSUB 1 input, replacement         GSUB 2/3 input, replacements/alternates
//   GSUB 4 components, ligature       GPOS 1 glyph, value record (4 "v" items)
//   GPOS 2 first, second, record 1, record 2; or "k0000" / "c0000" alone
//   GSUB 6 / GPOS 8 "g" replacement lookup, "g" backtrack, "g" input, "g" lookahead counts,
//          then the backtrack (nearest first), input and lookahead items
// The link step rewrites every entry into 4-character items (the prefix dropped, a group as
// "@" + 3 digits, a character as its glyph) and gives each entry a kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/otdres_tokens.h"

namespace OTDRES {

constexpr int MAXLOOKUPS = 257;      // lookup slots per table
constexpr int MAXENTRIES = 4096;     // entry slots per lookup
constexpr int RULELOOKUPLIMIT = 255; // rules open lookups while a table holds fewer
constexpr int RULEENTRYLIMIT = 4094; // rules add entries while a lookup holds fewer

// Entry kinds set by the link step.
enum : uint8_t {
  KIND_UNUSABLE = 0,
  KIND_PLAIN = 1,
  KIND_KERNPAIRS = 2,
  KIND_CLASSKERNING = 4,
  KIND_GROUP = 16,
  KIND_DROPPED = 255,  // left out by the class-pair writer
};

struct TENTRY {
  uint8_t used = 0;      // 1 for every entry the compiler stored
  uint8_t kind = 0;      // set by the link step
  std::string linked;    // 4-character items, from the link step
  std::string compiled;  // 5-character item codes, from the compiler
};

// One lookup. Entries are numbered 1..count().
struct t3lookup {
  uint16_t type = 0;     // GSUB 1, 2, 3, 4, 6; GPOS 1, 2, 8; 0 = slot not in use
  uint16_t flag = 0;     // LookupFlag bits
  int32_t filepos = 0;   // where the writer put the Lookup table
  std::string file;      // the feature file whose rules made it (set by the compile driver)
  std::vector<TENTRY> entries;

  uint16_t count() const { return uint16_t(entries.size()); }
  TENTRY& entry(int n) { return entries[size_t(n - 1)]; }
  const TENTRY& entry(int n) const { return entries[size_t(n - 1)]; }
};

// The lookups of one table, numbered 1..count() in the order they were opened.
struct t3lookuparray {
  std::vector<t3lookup> lookups;

  uint16_t count() const { return uint16_t(lookups.size()); }
  t3lookup& operator[](int n) { return lookups[size_t(n - 1)]; }
  const t3lookup& operator[](int n) const { return lookups[size_t(n - 1)]; }
  // Opens lookup count() + 1 with the given type; returns its number.
  uint16_t open(uint16_t type);
  void clear() { lookups.clear(); }
};

// The compiled lookups: 1 = GSUB, 2 = GPOS (slot 0 unused).
extern std::array<t3lookuparray, 3> TYPELOOKUP;

}  // namespace OTDRES

namespace OTMOD {

using OTDRES::t3lookuparray;
using OTDRES::TSCRIPTTAG;

constexpr int MAXRECORDS = 65535;   // records per level of a table's record tree
constexpr int MAXGDEF = 65535;      // gdef entries

// One record of a table's tree: a script (parent 1), a language system (parent: its script), a
// feature (parent: its language system) or a link (parent: its feature; extra: the lookup).
struct TTABLEREC {
  uint16_t parent = 0;
  TSCRIPTTAG tag{};
  uint16_t extra = 0;
  friend bool operator==(const TTABLEREC&, const TTABLEREC&) = default;
};

enum : int { LEVEL_SCRIPT = 1, LEVEL_LANGSYS = 2, LEVEL_FEATURE = 3, LEVEL_LINK = 4 };

// Levels 1..4; records 1..count(level). Scripts, language systems and features are kept sorted
// by tag; links in the order added.
struct TTABLE {
  std::array<std::vector<TTABLEREC>, 5> levels{};

  uint16_t count(int level) const { return uint16_t(levels[size_t(level)].size()); }
  TTABLEREC& rec(int level, int n) { return levels[size_t(level)][size_t(n - 1)]; }
  const TTABLEREC& rec(int level, int n) const { return levels[size_t(level)][size_t(n - 1)]; }
  void clear() {
    for (auto& l : levels) l.clear();
  }
};

// The per-file chaining-context lookups (GSUB type 6, GPOS type 8), appended to TYPELOOKUP at
// the end of each file.
extern std::array<t3lookuparray, 3> C_TYPELOOKUP;
// Script, language-system, feature and link records: 1 = GSUB, 2 = GPOS.
extern std::array<TTABLE, 3> OTTABLE;

// GDEF class entries 1..GNUMCLASS (slot 0 unused): the class (1 base, 2 ligature, 3 mark,
// 4 component) and the glyph or group as one 5-character item code.
extern std::vector<uint8_t> GCLASS;
extern std::vector<std::string> GGLYPHS;
extern uint16_t GNUMCLASS;
extern uint8_t GDEFAULT;  // class of glyphs no entry names; 255 = none
// The resolved class of glyph number n (glyph n - 1 of the font), 1..65535.
extern std::array<uint8_t, 65536> GLYPHCLASS;

// The error text of the group pass, the compile and the link step.
extern std::string OTERROR;

// Appends a message that belongs to a feature file to the error text, in the file's block:
// the file's name, ":", the messages and an empty line, as the compile pass writes them. A message
// that follows another of the same file joins its block; without a file name it stands alone.
void FILEMESSAGE(const std::string& file, const std::string& message);

// Clears the lookups, records, gdef entries, include counters and the table flags of the
// save (the error text stays).
void CLEARSTATE();

// What the compiler keeps for the whole compile besides the tables above.
struct TCOMPILESTATE {
  uint16_t glyphCount = 0;        // glyphs of the font being compiled
  uint8_t kernIncludes = 0;       // lookups that included the kerning pairs
  uint8_t classKernIncludes = 0;  // lookups that included class kerning
};
extern TCOMPILESTATE COMPILESTATE;

}  // namespace OTMOD
