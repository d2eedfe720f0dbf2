// TTHMOD: reading the TrueType outlines of an opened font (loca and glyf) into the glyph store,
// one entry per glyph (a simple glyph raw, as its glyf bytes; a composite with its component
// records in type 1), with each glyph's per-glyph record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_glyphs.h"

namespace TTHMOD {

constexpr size_t MAXGLYFCOMPONENTS = 0xFFFF;  // components read per composite glyph (the count is 16-bit)
constexpr int MAXCOMPOSITEINSTR = 4000;    // instruction bytes kept in a composite glyph

// Work record of the simple-glyph reader.
struct TGLYPHDATAT {
  std::array<uint16_t, NODESUNIT::MAXCONTOURS + 1> ENDPOINTS{};  // 1..contours, host order
};

// Result of reading one simple glyph.
enum class TGLYFRESULT { OK, REFUSED, MALFORMED };

// The glyph count of TrueType outlines whose loca table lists offsets for more glyphs than
// `counted` (maxp's numGlyphs) and whose offsets past the counted glyphs' run on in order within
// glyf: the glyphs up to the last such offset (at most 65,534). 0 when loca lists no more, when
// the next offset turns back (as a zero entry that pads the table does) or lies past glyf, when
// those glyphs are all empty at the table's start, or when head, loca or glyf cannot be read.
uint32_t LOCAGLYPHCOUNT(zelk::ByteReader& f, uint32_t counted);
// Stage 8: loca, NUMGLYPHS + 1 entries in the format of head. False when the table is listed
// but shorter than that by more than its last entry (READDAMAGE names the glyphs it holds and the
// glyphs maxp counts); a table that ends within its last entry is read with the last glyph ending
// where glyf ends, and noted in SHORTTABLES.
bool READLOCA(zelk::ByteReader& f);
// Stage 9: every glyph into the glyph store. False when loca is out of order or points outside
// glyf, or when the file no longer gives glyf's bytes. A glyph whose record cannot be read (its
// header, end points, instructions, flags, coordinates or components run past its loca range, its
// end points decrease, its contour count is below -1, a component names a glyph beyond the font or
// glyph 0xFFFE or 0xFFFF) or that holds more contours, points, components or composite
// instructions than the program keeps is kept empty and noted in GLYFDAMAGE. A box apart from the
// glyph's points is no damage: icon fonts place their glyphs so, and it is kept as it came.
bool READGLYPHS(zelk::ByteReader& f);
// A glyph READGLYPHS kept empty because its record could not be read, and why (in words that
// follow "Glyph 'name' (n): ").
struct TGLYFDAMAGE {
  uint16_t glyph = 0;  // 0-based, numbered as the font was opened
  std::string what;
};
// The glyphs of the font opened last that were kept so, in glyph order.
extern std::vector<TGLYFDAMAGE> GLYFDAMAGE;
// What the user is told after opening such a font: the first twelve glyphs named with what is
// wrong, the rest counted. Empty when every record was read.
std::string GLYFDAMAGENOTICE();
// What the user is told after a save that wrote such glyphs empty because they are still as they
// were read (not drawn again since): named as after opening. Empty when none was.
std::string GLYFDAMAGESAVENOTICE();
// Checks the flags and coordinates of a simple glyph of `points` points at the reader's position
// (walking the flags and summing the coordinate sizes, building no coordinates) and appends
// exactly those bytes, as they are, to the open store entry. REFUSED when the glyph has more than
// 16,000 points (nothing written); MALFORMED when a flag repeats past the last point or the flags
// or coordinates run past the data.
TGLYFRESULT READGLYPHDATA(zelk::ByteReader& data, uint32_t points);
// Value of a 2.14 fixed-point number.
double FDOTTOFLOAT(int16_t v);

}  // namespace TTHMOD
