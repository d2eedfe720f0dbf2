// TTHMOD: the notice about tables a save cannot keep, dropping them from the include states, and
// whether glyphs can be deleted from the open font at all.
#pragma once

#include <string>

namespace TTHMOD {

// "\r\nNOTE: These tables will be lost: " followed by the tables the open font has but the save
// cannot write, and "\r\n"; empty when there are none. With bitmapsonly only the bitmaps count.
std::string GETREMOVESTRING(bool bitmapsonly);
// Clears the bitmaps include state and, with all, the layout, vertical, hdmx and VDMX states.
void REMOVETABLES(bool all);

// The open font has variations (axes with glyph, metric or font-wide variations).
bool FONTHASVARIATIONS();
// Why no glyph can be deleted from the open font, as the user is told; empty when glyphs can be.
// Deleting glyphs is not offered for a font with variations: its glyph variations follow the
// glyphs by their numbers, which a deletion changes.
std::string DELETEGLYPHSREFUSAL();

}  // namespace TTHMOD
