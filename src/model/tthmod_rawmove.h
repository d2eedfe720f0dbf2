// TTHMOD: moves in the store. A run of moves over many glyphs moves most of them without opening
// them into the outline record: their stored points are read, moved and stored back as the way
// through the record stores them.
#pragma once

#include <cstdint>

namespace TTHMOD {

// Moves glyph g (0-based) by (dx, dy) in the store without decoding it into an outline record:
// its entry becomes the type 1 entry that opening it, moving the outline and storing it
// (CLOSEGLYPH) leave, with the same records, metrics and store calls. Taken only where that is
// plain: a simple glyph held raw that moves, an empty glyph, or a composite whose components are placed by
// offsets alone (no scale) and are such glyphs or composites of them; in a font whose outlines
// are quadratic, without sbix pictures or a master for the glyph. False, with nothing changed,
// where it is not taken.
bool MOVERAWGLYPH(uint16_t g, int32_t dx, int32_t dy);

}  // namespace TTHMOD
