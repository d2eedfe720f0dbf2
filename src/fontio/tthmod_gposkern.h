// Kerning that the font's own GPOS table carries: applications that shape text with GPOS take a
// 'kern' feature from it and ignore the kern table, so pairs edited in the kerning window do not
// show in them while that GPOS is written back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TTHMOD {

// What the kerning window says about such a font, and what a save of edited pairs says once.
constexpr const char* GPOSKERNWINDOWNOTE =
    "This font's GPOS kerning takes precedence over these pairs in applications.";
constexpr const char* GPOSKERNSAVENOTICE =
    "This font's GPOS table has kerning of its own, which takes precedence over the kern table in "
    "applications that shape text with GPOS. The kerning pairs you edited were saved in the kern "
    "table and will not show there.\r\n\r\n"
    "To make them count, select a kern feature that includes the kerning pairs in the OpenType "
    "features dialog (Font menu): the features compiled at the next save then replace the font's "
    "GPOS, GSUB and GDEF tables.";

// True when the GPOS table image lists a 'kern' feature with at least one lookup. A table that
// is cut short or whose offsets point outside it counts as having none.
bool GPOSHASKERNFEATURE(const uint8_t* data, size_t length);

// Set when the opened font was read: its GPOS table has a 'kern' feature.
extern bool GPOSKERNFEATURE;
// A fingerprint of the kerning pairs (glyphs and values, in order).
uint64_t KERNFINGERPRINT();
// The fingerprint of the pairs as the font was opened.
extern uint64_t OPENEDKERNFINGERPRINT;
// Set once the user was told, at a save, that the GPOS kerning hides the edited pairs.
extern bool GPOSKERNTOLD;

// True when the font is saved with its GPOS table copied as it came (no feature files compile a
// new one, the glyph count is the one it came with) and that GPOS kerns: the kern table's pairs
// then take no effect in text shaped with GPOS.
bool KEPTGPOSKERNS();

}  // namespace TTHMOD
