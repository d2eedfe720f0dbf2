// TTHMOD: creating a font from nothing and changing the number of glyphs.
#pragma once

#include <cstdint>

namespace TTHMOD {

// Empties every font store and sets up a small TrueType font with default metrics: four glyphs
// (.notdef, .null, carriage return, space), plus one per printable ASCII character with ascii.
bool NEWFONT(uint16_t unitsPerEm, bool ascii);
// v of the 2048-unit design grid scaled to the font's unitsPerEm (single precision).
int16_t PSCALE(int16_t v);
// Appends an empty glyph NUMGLYPHS with glyph 0's metrics and returns its advance; the caller
// then adds 1 to NUMGLYPHS.
uint16_t ADDNEWGLYPH();
// Keeps glyphs 0..n-1.
void DELETEGLYPHS(uint16_t n);

}  // namespace TTHMOD
