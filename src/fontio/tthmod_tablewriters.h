// TTHMOD: writers of the tables the sfnt writer generates from the data model: the glyph names
// of a version 2.0 post table, the cmap subtables, the kern table, vmtx (copied from the opened
// font, extended for added glyphs, without the entries of removed ones) and a computed hdmx table.
// Each works on the font being assembled, positioned inside its table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>
#include <string>

#include "model/bytes.h"

namespace TTHMOD {

// Pixel sizes of a computed hdmx table and their count (set by the save driver).
extern std::array<uint8_t, 11> HDPPEM;  // 1..10
extern uint8_t NUMHDPPEM;

// Most pairs one format 0 kern subtable can hold (its length is a 16-bit field).
constexpr uint32_t MAXKERNSUBTABLEPAIRS = (0xFFFF - 14) / 6;

// numGlyphs, the glyph name indices and the custom names; returns the bytes written.
uint32_t WRITEPOSTSCRIPT(zelk::ByteWriter& f);
// One subtable per encoding record of CMAPRECORDS, each record's offset filled in; returns the
// bytes written. `tableStart` is the position of the cmap table.
uint32_t WRITECMAPS(zelk::ByteWriter& f, uint32_t tableStart);
// True when the format 12 subtable WRITECMAPS writes from the map would hold a group: one
// without any is not written (a format 12 subtable holds at least one group).
bool FORMAT12HOLDSGROUPS();
// True when the basic plane's format 4 subtable holds every code of the map; a map with more
// codes than it can hold is written whole into a format 12 subtable as well.
bool FORMAT4HOLDSEVERYCODE();
// What the user is told after a save whose format 4 subtable could not hold every code of the
// basic plane: which codes only the format 12 subtable holds; empty when it held them all.
std::string CMAPLEFTOUTNOTICE();
// The variation-sequence subtable written under the (0, 5) record, as the opened font had it.
extern std::vector<uint8_t> CMAPVARIATIONS;
// The format 14 subtable of the (0, 5) record of a whole cmap table, as far as the table holds
// it; empty when it has none or its header does not fit in the table.
std::vector<uint8_t> FORMAT14SUBTABLE(const uint8_t* cmap, uint32_t length);
// True when the format 14 subtable `sub` can be read whole and kept byte for byte: nothing of it
// lies past its end, is out of order, or shows a glyph at or past `glyphs` (FORMAT14DAMAGE).
bool FORMAT14WHOLE(const std::vector<uint8_t>& sub, uint32_t glyphs);
// The format 14 subtable `sub` of the opened font with its glyphs where they are now
// (GLYPHINDEXNOW): a sequence shown by a glyph of its own follows it and goes once it is deleted, a
// default one goes once its character is mapped no more. What cannot be read (past its end, out
// of order, beyond U+10FFFF) is left out. Empty when no sequence is left.
std::vector<uint8_t> RENUMBEREDFORMAT14(const std::vector<uint8_t>& sub);
// The glyph the (1, 0) subtable gives each Macintosh byte where the opened font's own subtable
// stands (-1: derived from the Unicode map).
extern std::array<int32_t, 256> MACSOURCEGLYPHS;
// The bytes of the opened font's (1, 0) subtable that stand: those whose Unicode value (in the
// Macintosh encoding) maps to the glyph it mapped to in the opened font's Unicode subtable, while
// the (1, 0) subtable gave another glyph (an older Unicode value of the byte, such as U+2126 for
// 0xBD), and the bytes the encoding gives no Unicode value. Both subtables are read with their
// glyphs where they are now (GLYPHINDEXNOW): a byte whose glyph was deleted gives none. glyphs is
// the glyph count of the opened font.
std::array<int32_t, 256> MACSUBTABLEKEPT(const uint8_t* cmap, uint32_t length, uint32_t glyphs);
// True when the opened font's Unicode subtable (the one the reader takes, which its (1, 0) bytes
// are kept against) maps a code below U+0020; the whole cmap table is given.
bool SOURCEMAPSCONTROLS(const uint8_t* cmap, uint32_t length);
// Its answer for the font being written: the Unicode subtables then hold the control codes of
// the map, as that font's did.
extern bool CMAPSOURCECONTROLS;
// True when the kern subtables kept from the opened font are written: the font still has the
// glyphs they index.
bool KERNKEPTWRITTEN();
// What the user is told after a save of a font whose kern table came in the Apple form with
// subtables other than horizontal pairs (KERNHEADER.leftOut): which of them the save left out;
// empty when there were none.
std::string KERNLEFTOUTNOTICE();
// The whole kern table: the pairs, then the kept subtables; adds its size to length. False when
// kern is not in the directory.
bool WRITEKERN(zelk::ByteWriter& f, uint32_t& length);
// vmtx: false when the opened font's vmtx cannot be copied. Once glyphs were removed it holds the
// entries of the glyphs kept, each glyph's own (GLYPHINDEXBEFORE), those of the glyphs removed
// left out, as hmtx does.
bool WRITEVMTX(zelk::ByteWriter& f, uint32_t& length);
// numOfLongVerMetrics of the vhea table written with that vmtx.
uint16_t VMTXLONGMETRICS();
// That vmtx once glyphs were removed (a glyph data file keeps it so); empty while none was, or
// when the opened font's vmtx cannot be read.
std::vector<uint8_t> VMTXAFTERREMOVAL();
// A computed hdmx table; false (length 0) when hdmx is not in the directory.
bool WRITEHDMX(zelk::ByteWriter& f, uint32_t& length);

// The name post format 2.0 gives glyph k (0..257) of the Macintosh standard order.
const char* STANDARDGLYPHNAME(int k);

}  // namespace TTHMOD
