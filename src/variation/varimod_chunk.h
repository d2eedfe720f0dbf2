// VARIMOD: the variation chunk of whole-font glyph data files ("VYKv"): a raw image of the whole
// variation model, markers and flags included. Counts and host-order values are little-endian;
// what the model keeps in file order (axis and instance records, shared and master tuples, MVAR
// slot heads and region references) is copied as held.
#pragma once

#include <cstdint>
#include <functional>

#include "model/bytes.h"

namespace VARIMOD {

// Writes the chunk body for glyphs 0..numGlyphs - 1 (VAR_GLYPHCOUNT := numGlyphs); returns the
// bytes written.
uint32_t WRITEVARSDATA(zelk::ByteWriter& f, uint16_t numGlyphs);
// Reads a chunk body into a staged model, checking every count against the model's limits and
// the chunk; returns the step that replaces the model with it (the record of the opened font's
// tables included), or an empty function when the chunk cannot be taken whole (the model is
// then untouched).
std::function<void()> READVARSDATA(zelk::ByteReader& r, uint16_t numGlyphs);

}  // namespace VARIMOD
