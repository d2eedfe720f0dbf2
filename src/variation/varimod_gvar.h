// VARIMOD: the gvar reader. Each tuple variation of a glyph becomes one master: its peak (shared
// or embedded), its optional intermediate region, and one delta per variation point and phantom
// point, NOTREFERENCED on every point the tuple does not list (inferred on first use).
//
// The glyph records' point counts (SETGLYPHVAR, from the glyph reader) must be set first. Every
// count, offset, point number and run is checked against the table, the font's glyph count and
// the glyph's points. A header that fails a check refuses the table whole (false); a glyph whose
// own data fail one (an offset past the table or before the glyph's start, data that begin inside
// another glyph's, points or deltas past its data) keeps no masters and is listed in GVARDAMAGED,
// and the other glyphs keep theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "variation/varimod_model.h"

namespace VARIMOD {

// A glyph whose variations could not be read, and what is wrong with its data, in words for the
// user ("its data would end at byte 120, before they start (byte 180)").
struct TGVARDAMAGE {
  uint16_t glyph = 0;  // 0-based
  std::string what;
};
// The glyphs of the last gvar table read that lost their variations, by glyph index.
extern std::vector<TGVARDAMAGE> GVARDAMAGED;

// The glyphs of the last gvar table read that had data, and that the glyph reader had kept empty
// (their records could not be read): their data were made for points they no longer have. Each
// keeps only the moves of its phantom points where its data tell how many points it had (a tuple
// variation listing every point), else no masters; the table is written anew.
extern std::vector<uint16_t> GVAREMPTIED;

// table: exactly the gvar table's bytes; numGlyphs: the font's glyph count; emptied: the glyphs
// the glyph reader kept empty (see GVAREMPTIED).
bool READGVAR(zelk::ByteReader& table, uint16_t numGlyphs, const std::vector<uint16_t>& emptied = {});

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
