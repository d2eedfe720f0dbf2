// TTHMOD: writing the glyf table of a TrueType save from the glyph store and the per-glyph
// records, and the loca offsets the sfnt writer puts right behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/tthmod_compcuts.h"

namespace TTHMOD {

// Takes the glyf bytes written so far (a multiple of 4 bytes, glyphs whole; the one byte of a
// table without glyph data); false stops the write.
using TGLYFSINK = std::function<bool(const uint8_t* data, size_t size)>;

// Writes glyf at the end of f and returns its length; 0 when glyf is not in the directory, when
// a store entry cannot be encoded (a cubic entry, or one whose data is shorter than its record
// says) or when the sink refuses bytes. A font whose glyphs are all empty gets a table of one zero
// byte, every loca offset 0 (a table of no bytes is taken for a missing one by readers and
// sanitizers, as fontTools writes it too). LOCALONG[0..NUMGLYPHS] := the
// offsets (host order), LOCAFORMAT := 1. With a sink, the table's bytes go to it in runs of
// about GLYFRUN bytes as they are written and f keeps none of them: f ends where the table
// starts, and the table's offset is f's size at the start.
uint32_t WRITEGLYPHS(zelk::ByteWriter& f, const TGLYFSINK& sink = {});
constexpr size_t GLYFRUN = size_t(1) << 18;

// The components the last WRITEGLYPHS left out (COMPONENTCUTS of the font it wrote); emptied
// by every save of a font file before it writes.
extern std::vector<TCOMPONENTCUT> LASTCOMPONENTCUTS;
// What the user is told after a save that left components out, naming the composites by their
// glyph numbers (0-based), loops first: "These composite glyphs contained themselves through
// their components; ...: glyphs 5, 8\r\n". Empty when the save left none out.
std::string COMPONENTCUTSNOTICE();

// The composites (0-based, ascending) that the last save of a font file or glyph data file wrote
// without USE_MY_METRICS: the glyph lending them their metrics, or the composite itself, had
// moved while their advances vary apart across the masters, or while they lack a master the
// glyph lending them their metrics needs at the masters (MOVEDLENDER), so they keep their own.
// LASTLENDERSLACKING: those among them that lack a master (ascending). Emptied by every such save
// before it writes.
extern std::vector<uint16_t> LASTLENDERSLEFT;
extern std::vector<uint16_t> LASTLENDERSLACKING;
// What the user is told after a save that took USE_MY_METRICS from composites (LASTLENDERSLEFT),
// naming them by their glyph numbers, with the reason that holds for each (their advance varies
// otherwise, or they lack a master); empty when it took it from none.
std::string LENDERSLEFTNOTICE();

// Answered by the variation subsystem: true when a composite's advance now varies other than its
// component's (0-based glyphs); the component then loses USE_MY_METRICS. Unset: flags stay.
extern std::function<bool(uint16_t composite, uint16_t component)> ADVANCESVARYAPART;
// Answered by the variation subsystem: true when a composite's advance varies other than its
// component's, by a unit or more somewhere, also as the font came (0-based glyphs). Unset: never.
extern std::function<bool(uint16_t composite, uint16_t component)> MASTERADVANCESAPART;
// Answered by the variation subsystem (0-based glyphs): 0 while the masters of the glyph lending
// a composite its metrics move that glyph's advance and origin as they did in the opened font; 1
// once they move them otherwise and the composite can follow at every master (LENDMASTERS then
// gives its phantom points the lender's moves for the save being written, LENDMASTERSBACK takes
// them back after it); 2 when it cannot, and keeps metrics of its own; 3 the same, where it
// cannot for want of a master the lender's moves need. Unset: 0.
extern std::function<int(uint16_t composite, uint16_t lender)> LENDERMASTERS;
extern std::function<void(uint16_t composite, uint16_t lender)> LENDMASTERS;
extern std::function<void()> LENDMASTERSBACK;

}  // namespace TTHMOD
