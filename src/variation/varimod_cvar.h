// VARIMOD: the control values of a hinted variable font at one location. cvar's tuple variations
// (each with its own peak, an optional intermediate region, and deltas for the control values it
// lists) are weighted by their scalars at the location, summed per control value and rounded once
// (halves up), and added to the cvt values.
// Everything read is bounds-checked; a damaged cvar leaves the cvt as it is (false).
#pragma once

#include <cstdint>
#include <vector>

namespace VARIMOD {

// cvt: the cvt table's bytes, changed in place (an odd last byte stays as it is); cvar: the cvar
// table's bytes; coords: the normalised location (F2Dot14, host order, one value per fvar axis,
// avar applied). False, leaving cvt unchanged, when cvar cannot be read or its tuples do not
// have one value per axis.
bool INSTANCECVT(std::vector<uint8_t>& cvt, const std::vector<uint8_t>& cvar, const std::vector<int16_t>& coords);

}  // namespace VARIMOD
