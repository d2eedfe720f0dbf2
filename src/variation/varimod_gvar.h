// VARIMOD: the gvar reader. Each tuple variation of a glyph becomes one master: its peak (shared
// or embedded), its optional intermediate region, and one delta per variation point and phantom
// point, NOTREFERENCED on every point the tuple does not list (inferred on first use).
//
// The glyph records' point counts (SETGLYPHVAR, from the glyph reader) must be set first. Every
// count, offset, point number and run is checked against the table, the font's glyph count and
// the glyph's points; a table that fails a check is refused whole (false).
#pragma once

#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "variation/varimod_model.h"

namespace VARIMOD {

// table: exactly the gvar table's bytes; numGlyphs: the font's glyph count.
bool READGVAR(zelk::ByteReader& table, uint16_t numGlyphs);

// Packed point numbers at the reader's position into per-slot reference counts: every slot
// counts the times it is listed, -1 when not listed; all slots 0 for the all-points form.
// False when a point number lies past the slots or the data end early.
bool READSERIALISEDPOINTS(zelk::ByteReader& r, std::vector<int16_t>& counts);
// The packed x then y deltas for the listed slots into deltas (a slot listed twice receives the
// sum); unlisted slots get NOTREFERENCED. Sets notReferenced when any slot was unlisted.
bool READSERIALISEDDELTAS(zelk::ByteReader& r, const std::vector<int16_t>& counts, std::vector<Tpointdelta>& deltas,
                          bool& notReferenced);
// The next delta of a packed stream; flags and remaining carry the run between calls.
int16_t READDELTA(zelk::ByteReader& r, uint8_t& flags, uint8_t& remaining);

}  // namespace VARIMOD
