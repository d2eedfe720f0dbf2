// TTHMOD: the notice about tables a save cannot keep, dropping them from the include states, and
// whether glyphs can be deleted from the open font at all.
#pragma once

#include <string>

namespace TTHMOD {

// "\r\nNOTE: These tables will be lost: " followed by the tables the open font has but the save
// cannot write, and "\r\n"; empty when there are none. With bitmapsonly only the bitmaps count.
std::string GETREMOVESTRING(bool bitmapsonly);
// Clears the bitmaps include state and, with all, the layout, hdmx and VDMX states. The vertical
// metrics stay: the save writes them for the glyphs kept.
void REMOVETABLES(bool all);

// Before glyphs first..last are removed: every other composite that uses one of them becomes a
// simple glyph drawing what it drew (its components placed through every level of nesting), with
// the box of its points; one that uses none of them but a glyph after them has its components
// renumbered to where they go (a component naming no glyph of the font keeps its number). Each
// glyph's outline is worked out once. When a composite cannot be made simple (its outline would
// not fit an outline record, its components nest too deep or contain it), nothing is changed and
// the text that refuses the deletion, naming the glyph, is returned; empty when done.
std::string UNCOMPOSEREMOVED(uint16_t first, uint16_t last);

// The open font has variations (axes with glyph, metric or font-wide variations).
bool FONTHASVARIATIONS();
// Why no glyph can be deleted from the open font, as the user is told; empty when glyphs can be.
// Deleting glyphs is not offered for a font with variations: its glyph variations follow the
// glyphs by their numbers, which a deletion changes.
std::string DELETEGLYPHSREFUSAL();

}  // namespace TTHMOD
