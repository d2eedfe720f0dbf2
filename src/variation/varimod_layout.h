// VARIMOD: the layout tables of a variable font made static at one location. GPOS values and
// anchors, and GDEF caret positions, that a variation index device table moves get the delta of
// GDEF's item variation store at the location added and lose the reference to the device table;
// GDEF loses its variation store and falls back to version 1.2 (mark glyph sets) or 1.0. The
// tables keep their layout byte for byte otherwise: the device tables no longer referred to stay
// in place as unused bytes, so that every offset of the tables stays valid.
// Everything read is bounds-checked: a record that lies outside its table is left as it is.
#pragma once

#include <cstdint>
#include <vector>

namespace VARIMOD {

// Resolves gdef and gpos (whole tables as stored in the font; gpos may be empty) at the
// normalised location coords (F2Dot14, host order, one value per fvar axis, avar applied).
// Returns false, leaving both tables unchanged, when GDEF has no variation store to resolve.
bool INSTANCELAYOUT(std::vector<uint8_t>& gdef, std::vector<uint8_t>& gpos, const std::vector<int16_t>& coords);

// The delta that GDEF's item variation store gives (outer, inner) at coords, unrounded; 0 when
// the table has no store or the index lies outside it.
double LAYOUTDELTA(const std::vector<uint8_t>& gdef, uint16_t outer, uint16_t inner, const std::vector<int16_t>& coords);

// The advance-width deltas that HVAR (the whole table as stored in the font) gives glyphs
// 0..glyphs-1 at coords, rounded as the font's values are (halves up). False, leaving deltas
// empty, when the table or its store is damaged or of a version this program does not read.
bool HVARADVANCEDELTAS(const std::vector<uint8_t>& hvar, uint16_t glyphs, const std::vector<int16_t>& coords,
                       std::vector<int32_t>& deltas);

// The deltas that HVAR or VVAR (the whole table as stored in the font) gives glyphs 0..glyphs-1 at
// coords through one of its maps: 0 the advances (glyph g is inner index g of the first item
// data when the table has no advance map), 1 the left or top side bearings, 2 the right or bottom
// side bearings, 3 (VVAR) the vertical origins; rounded as the font's values are (halves up).
// False, leaving deltas empty, when the table has no such map, or the table or its store is
// damaged or of a version this program does not read.
bool METRICSVARDELTAS(const std::vector<uint8_t>& table, uint8_t map, uint16_t glyphs, const std::vector<int16_t>& coords,
                      std::vector<int32_t>& deltas);

// Resolves the feature variations of a GSUB or GPOS table (version 1.1) at the normalised
// location coords: the first record whose conditions all hold replaces the features it names by
// their alternates, and the table becomes version 1.0 without feature variations. The table is
// rebuilt as its header, its script and feature lists, then its bytes from the lookup list on,
// which keep their offsets. Returns false, leaving the table unchanged, when it has no feature
// variations or is damaged (a structure outside it, lists too long for 16-bit offsets).
bool RESOLVEFEATUREVARIATIONS(std::vector<uint8_t>& table, const std::vector<int16_t>& coords);

}  // namespace VARIMOD
