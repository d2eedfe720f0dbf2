// VARIMOD: the numeric layer of the variation model. Byte-order helpers, Fixed 16.16 and
// F2Dot14 conversions with their exact rounding, normalisation of user coordinates through the
// avar maps and back to user units for display, tuple comparison, master regions and the
// location texts of the variation windows.
#pragma once

#include <cstdint>
#include <string>

#include "variation/varimod_model.h"

namespace VARIMOD {

// ---- byte order ---------------------------------------------------------------------------------
inline uint16_t SWAPWORD(uint16_t v) { return zelk::swap16(v); }
inline int16_t SWAPWORDSN(int16_t v) { return int16_t(zelk::swap16(uint16_t(v))); }
inline int16_t SNSWAPWORD(int16_t v) { return SWAPWORDSN(v); }
inline uint32_t SWAPLONG(uint32_t v) { return zelk::swap32(v); }
inline int32_t SWAPFIXED(int32_t v) { return int32_t(zelk::swap32(uint32_t(v))); }

// ---- conversions ----------------------------------------------------------------------------------
// floor(x + 0.5): halves round up.
int32_t OTROUND(long double x);
long double FIXEDTOFLOAT(int32_t v);
int32_t FLOATTOFIXED(long double x);
long double FDOTTOFLOAT(int16_t v);
// (v + 2) >> 2 (arithmetic), low 16 bits; for inputs from -2.0 to just below 2.0.
int16_t FIXEDTOFDOT(int32_t v);
int16_t FLOATTOFDOT(long double x);
inline int32_t FIXEDTOLONG(int32_t v) { return v; }
inline int32_t LONGTOFIXED(int32_t v) { return v; }
inline bool EQFIXED(int32_t a, int32_t b) { return a == b; }
// (a * 65536) / b in 64-bit arithmetic, truncated toward zero; 0 when b is 0.
int32_t FIXED_DIV_16(int32_t a, int32_t b);
// round(x * 10^d) / 10^d, ties to even.
long double ROUND2(int d, long double x);

// ---- normalisation ----------------------------------------------------------------------------------
// A user value (16.16, host order) of axis (1-based) on the -1..+1 scale, F2Dot14 host order.
int16_t NORMALISE(int32_t value, int axis, bool useAvar);
// Back to user units for display (the avar map is not inverted).
double DENORMALISE(int16_t n, int axis, bool unused = false);
// Every axis: tuple[i] := NORMALISE(coordinate[i], i + 1, true). With swap both are in file order,
// otherwise both in host order.
void NORMALISECOORDINATES(const TCOORDINATES& coords, Ttuples& tuple, bool swap);
void GENERATENORMALISEDTUPLE(Ttuples& tuple, const TCOORDINATES& coords);
void GETDEFAULTCOORDINATES(TCOORDINATES& coords);
// True when avar maps are in effect for the axis (at least as many map slots as axes, and more
// than 3 pairs in the axis's map).
bool AVARINEFFECT(int axis);

// ---- tuples -------------------------------------------------------------------------------------------
bool COMPARETUPLES(const Ttuples& a, const Ttuples& b);
bool COMPARETUPLESSWAP(const Ttuples& host, const Ttuples& file);
bool ISDEFAULTTUPLES(const Ttuples& t);
void SWAPTUPLE(Ttuples& t);
// The peak of master m (0-based) of glyph g in file order; the 1-based shared tuple index when the
// peak is a shared tuple, else 0.
uint16_t GETTUPLE(uint16_t g, int32_t m, Ttuples& tuple);
// The region of master m in file order: 0 no region, 1 implied region, 3 explicit region. The
// implied region of a peak runs from the default to the peak on every axis.
uint16_t GETTUPLEREGION(uint16_t g, int32_t m, Ttuples& peak, Ttuples& start, Ttuples& end);
// True when (start, end) differ from the implied region of the peak on some axis (host order).
bool HASINTERMEDIATEREGION(const Ttuples& peak, const Ttuples& start, const Ttuples& end);
// The implied region of a peak: min(0, peak) .. max(0, peak) on every axis (host order).
void GENERATENOINTERMEDIATEREGION(const Ttuples& peak, Ttuples& start, Ttuples& end);

// ---- texts and tags ----------------------------------------------------------------------------------
// Mode bit 0x02: the tuple is in host order. " wght=700 wdth=75", or "default".
std::string GENERATENORMALISEDTUPLESTRING(const Ttuples& tuple, uint8_t mode);
std::string GENERATESINGLENORMALISEDTUPLESTRING(const Ttuples& tuple, int axis);
std::string GENERATESINGLENORMALISEDINTERMEDIATETUPLESTRING(const Ttuples& start, const Ttuples& end, int axis);
std::string TAGTOSTRING(const TVTAG& tag);
TVTAG STRINGTOTAG(const std::string& s);
bool ISTAG(const TVTAG& tag, const std::string& s);

}  // namespace VARIMOD
