// OTMOD: the script, language-system, feature and link records of a table, kept sorted by tag,
// and the pass that links a feature file's lookups to the language systems it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout/otmod_state.h"

namespace OTMOD {

// The first record 1..count of the level with this tag and parent; 0 when none.
int32_t HASTAG(int32_t level, const TSCRIPTTAG& tag, const TTABLE& table, uint16_t parent);
// Inserts an empty record at the tag's sorted place in the level of OTTABLE[table] (in front of
// equal tags), renumbers the parents of the level below; returns its number.
uint16_t NEWENTRY(uint16_t table, uint16_t level, const TSCRIPTTAG& tag);
// True when existing sorts before new (bytes compared as unsigned numbers).
bool TAGORDER(const TSCRIPTTAG& newTag, const TSCRIPTTAG& existing);

// What the linking pass needs of one compiled file.
struct TFILELINKS {
  TSCRIPTTAG feature{};                      // the file's feature tag
  std::array<uint16_t, 3> start{};           // lookup counts of both tables before the file
  std::array<std::vector<uint8_t>, 3> contextual;  // lookup n of table t holds a replacement
};

// Links the file's lookups for every "languagesystem" line of lines. Appends a message to
// errors (ended by a carriage return) when a level is full, and one for each line that gives the
// DFLT script a language system other than dflt (that line links nothing).
void LINKFEATURES(const std::vector<std::string>& lines, const TFILELINKS& file, std::string& errors);

}  // namespace OTMOD
