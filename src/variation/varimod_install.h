// VARIMOD: installs the variation subsystem into the font engine: the readers the font loader
// calls (avar, MVAR, fvar, gvar, the glyph point counts and the names of IDs 256 and up), the
// composer's interpolation, the codec's master test and the instance export of glyph data files.
// Only the variation members of the loader's hook record are set (the colour members belong to
// the colour subsystem). Called once at program start-up, and by tools and tests that open fonts.
#pragma once

#include <cstdint>

#include "model/bytes.h"

namespace VARIMOD {

void INSTALLVARIATIONHOOKS();

// The reader over one table of the font being opened (from the loader's directory), cut to the
// file; false when the font lists no such table.
bool TABLEBYTES(zelk::ByteReader& file, const char (&tag)[5], zelk::ByteReader& table);

}  // namespace VARIMOD
