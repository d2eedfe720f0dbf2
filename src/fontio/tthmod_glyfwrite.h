// TTHMOD: writing the glyf table of a TrueType save from the glyph store and the per-glyph
// records, and the loca offsets the sfnt writer puts right behind it.
#pragma once

#include <cstdint>
#include <functional>

#include "model/bytes.h"

namespace TTHMOD {

// Writes glyf at the end of f and returns its length; 0 when glyf is not in the directory, when
// every glyph is empty, or when a store entry cannot be encoded (a cubic entry, or one whose
// data is shorter than its record says). LOCALONG[0..NUMGLYPHS] := the offsets (host order),
// LOCAFORMAT := 1.
uint32_t WRITEGLYPHS(zelk::ByteWriter& f);

// Answered by the variation subsystem: true when a composite's advance now varies other than its
// component's (0-based glyphs); the component then loses USE_MY_METRICS. Unset: flags stay.
extern std::function<bool(uint16_t composite, uint16_t component)> ADVANCESVARYAPART;

}  // namespace TTHMOD
