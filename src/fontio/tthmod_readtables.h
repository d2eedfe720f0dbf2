// TTHMOD: the readers of the font-wide tables that READTTF calls in its fixed order (name, hhea,
// maxp, hmtx, head, OS/2, post header, hdmx, gasp, kern, PCLT, VDMX, vhea), the sorting of the
// name records into the name store, and the final copy of the table images into ZELK3H.METRICS.
//
// Every reader takes the open font file (the whole work copy) and reads its table through the
// directory. A reader returns false when its table is required and missing, or when a count,
// offset or length in it does not fit the table; READTTF then stops at its stage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"

namespace TTHMOD {

// The units per em a font may have (head.unitsPerEm); the head reader refuses others.
constexpr uint16_t MINUNITSPEREM = 16;
constexpr uint16_t MAXUNITSPEREM = 16384;

// A table read although it ends within its last entry (hmtx without its last left side bearing,
// loca without the end of the last glyph): the missing entry was taken as the table's format
// gives it (a side bearing of 0; the end of the glyf table).
struct TSHORTTABLE {
  TTABLETYPE tag{};
  uint32_t missing = 0;  // bytes the table lacks
  uint16_t glyph = 0;    // 0-based: the glyph whose entry was taken so
};
// The tables of the font being opened that were read so; the loader clears the list.
extern std::vector<TSHORTTABLE> SHORTTABLES;
// What the user is told about them after opening, naming each table and glyph; empty when none.
std::string SHORTTABLESNOTICE();

// Stage 1: the name header and the kept name records with their strings.
bool READNAMETABLE(zelk::ByteReader& f);
// Sorts the kept name records into ZELK3H.NTABLE (and the variation names); always true.
bool GETNAMES();
// Stage 3: hhea, maxp (6 bytes when cffOutlines), glyph and metric counts. outlineGlyphs: the
// glyphs the CFF outlines hold, or the TrueType outlines past maxp's count (LOCAGLYPHCOUNT; 0
// when unknown); when more than maxp counts, the font has that many and MAXPSHORT notes both
// counts. A refusal names what is wrong in READDAMAGE.
bool READHHEAMAXP(zelk::ByteReader& f, bool cffOutlines, uint32_t outlineGlyphs = 0);
// Stage 6: hmtx, expanded to one full pair per glyph. A table that lacks only (part of) the last
// left side bearing is read with that bearing 0 and noted in SHORTTABLES.
bool READHMTX(zelk::ByteReader& f);
// A count of glyphs as the reasons and notices write it: "1 glyph", "12 glyphs".
std::string GLYPHCOUNTWORDS(uint64_t n);
// Stage 6: head and the loca format. False (with READDAMAGE) for header values HEADVALUESDAMAGE
// refuses.
bool READHEAD(zelk::ByteReader& f);
// Why a font's header values cannot be opened, naming the field ("unitsPerEm is 32149, outside the
// range 16 to 16384."): a unitsPerEm outside MINUNITSPEREM..MAXUNITSPEREM, an indexToLocFormat
// other than 0 or 1 in a font with TrueType outlines. Empty when they can.
std::string HEADVALUESDAMAGE(uint16_t unitsPerEm, int32_t indexToLocFormat, bool trueTypeOutlines);
// Stages 70, 71: OS/2, or its values derived from hhea when the table is missing.
bool READOS2(zelk::ByteReader& f);
// Stage 72: the post header and the glyph names.
bool READPOSTHEADER(zelk::ByteReader& f);
// Stage 73: notes an hdmx table.
void READHDMX();
// Stage 8: gasp. A table shorter than its header or its numRanges ranges is left out (the font
// then has none) and GASPDAMAGE says why. A table of more ranges than
// ZELK3H.GASP holds is kept whole beside its first ranges (TGASP::asRead).
bool READGASP(zelk::ByteReader& f);
// What is wrong with the gasp table READGASP left out, in words for the user; empty when it read
// the table or the font has none.
extern std::string GASPDAMAGE;
// What the user is told after opening a font whose gasp table was left out; empty otherwise.
std::string GASPDAMAGENOTICE();
// kern: the pairs of every horizontal format-0 subtable; the other subtables of a Windows-form
// table are kept in KERNHEADER. False when the first pair subtable's nPairs does not fit the table.
bool READKERN(zelk::ByteReader& f);
// PCLT and VDMX are only noted.
void READPCLTVDMX();
// vhea and the vmtx note.
bool READVHEA(zelk::ByteReader& f);

// Last step of LOADFONT: ZELK3H.METRICS from the table images, the symbol flag, the style bits
// and missing x-height and cap-height values.
void FILLMETRICS();

}  // namespace TTHMOD
