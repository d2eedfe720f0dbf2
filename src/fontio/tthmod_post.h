// The custom glyph names of a version 2.0 post table. The naming routines themselves live with
// the data model (model/tthmod_psnames.h).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace TTHMOD
