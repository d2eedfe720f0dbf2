// The custom glyph names of a version 2.0 post table. The naming routines themselves live with
// the data model (model/tthmod_psnames.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/bytes.h"
#include "model/tthmod_psnames.h"

namespace TTHMOD {

// Reads the glyph names of a version 2.0 post table into ZELK3H.OTPS. `post` covers the whole
// table (its 32-byte header first). Always true; a table cut short keeps the names read before
// its end and counts the glyphs after it in POSTNAMESLOST.
bool READPOSTTABLE(zelk::ByteReader& post);

// The glyphs (glyph 0 aside) whose names the opened font's post table should hold but ends
// before: their index or their string lies past its end. 0 for a sound table or one of another
// version.
extern uint32_t POSTNAMESLOST;
// What the user is told after opening a font whose post table ends before some of its names;
// empty when it has them all.
std::string POSTDAMAGENOTICE();

// A glyph renamed as the font was opened, and why: its name repeats the name an earlier glyph has
// (the glyph numbered `other`), or is longer than the 63 characters a glyph name keeps here (cut,
// and then perhaps repeating one), or it is glyph 0, named otherwise than .notdef, or the font
// gives it an empty name (it is then named after its character, or its number without one).
struct TGLYPHRENAME {
  uint16_t glyph = 0;
  std::string was;  // the name the font gives it, whole
  std::string now;  // the name it has in the program, which saving writes
  bool cut = false;
  bool repeated = false;
  uint16_t other = 0;
  bool empty = false;
};
extern std::vector<TGLYPHRENAME> GLYPHRENAMES;

// What the readers of the post table and the CFF charset tell the renaming below: glyph 0's name
// (other than .notdef; empty for none), every name longer than 63 characters, whole, and every
// glyph whose name is empty.
extern std::string FIRSTGLYPHNAME;
void NOTEGLYPHNAME(uint32_t glyph, std::string_view name);
// Forgets what was noted and renamed for the font read before.
void CLEARGLYPHRENAMES();
// After the glyph names are read: gives every glyph whose name another glyph has before it (glyph
// 0 holding .notdef) the name saving would give it (TNameSet::claim), and every glyph the font
// names with an empty name the name of its character (or "glyph" and its number) that no other
// glyph has, so that the names shown are the names saved; lists every renamed glyph in
// GLYPHRENAMES, in glyph order. `table` names where the names
// came from ("post", "CFF").
void RENAMEGLYPHSASREAD(const std::string& table);
// What the user is told after opening a font whose glyphs were renamed; empty when none was.
std::string GLYPHRENAMENOTICE();

}  // namespace TTHMOD
