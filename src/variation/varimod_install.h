// VARIMOD: installs the variation subsystem into the font engine: the readers the font loader
// calls (avar, MVAR, fvar, gvar, the glyph point counts and the names of IDs 256 and up), the
// composer's interpolation, the codec's master test, the instance export and the variation chunk
// of glyph data files, and the writers of fvar, avar, STAT, MVAR and gvar (each table copied
// from the opened font while its data are unchanged).
// Only the variation members of the loader's hook record are set (the colour members belong to
// the colour subsystem). Called once at program start-up, and by tools and tests that open fonts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/bytes.h"
#include "model/zelk3h_records.h"

namespace VARIMOD {

void INSTALLVARIATIONHOOKS();

// The reader over one table of the font being opened (from the loader's directory), cut to the
// file; false when the font lists no such table.
bool TABLEBYTES(zelk::ByteReader& file, const char (&tag)[5], zelk::ByteReader& table);

// The style fields of an instance's metrics: usWeightClass from the wght coordinate (1..1000),
// usWidthClass from the wdth percentage (the nearest class in proportion between two), and the
// bold, italic and regular bits (fsSelection, macStyle) from its style name (a style that names
// Bold is bold, one that names Italic italic), post's italicAngle from the slnt coordinate. `axis` gives the
// instance's user coordinate of an axis by tag; false when the font has no such axis, whose field
// then stays as it is.
void INSTANCESTYLE(const std::string& style, ZELK3H::TMETRICS& m,
                   const std::function<bool(const char (&tag)[5], double& value)>& axis);

}  // namespace VARIMOD
