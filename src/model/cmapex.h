// The character map of the open font: code-range-to-glyph segment tables for the basic plane
// (CMAPEX.CMAP2) and the supplementary planes (CMAPEX.CMAP2EX), every lookup and edit of a
// mapping, the format 4/0/6 subtable images and the format 12 writer.
//
// Segment arrays count from 1 (slot 0 unused). Code c of segment s shows glyph
// (StartGlyph[s] + c - StartCode[s]) mod 65536; its full code point is Plane[s] * 65536 + c.
// Segment 1 of CMAP2 is the code-0 segment. The basic-plane operations are routines of TTHMOD,
// the supplementary-plane ones and the format 12 writer of CMAPEX.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/bytes.h"

namespace CMAPEX {

constexpr uint32_t MAXSEGMENTS = 65535;

struct TCMAP2 {
  uint16_t Count = 0;
  std::array<uint16_t, MAXSEGMENTS + 1> StartCode{};
  std::array<uint16_t, MAXSEGMENTS + 1> EndCode{};
  std::array<uint16_t, MAXSEGMENTS + 1> StartGlyph{};
  std::array<uint16_t, MAXSEGMENTS + 1> Plane{};

  void clear();  // all zeros
};

// A zeroed table on the heap (each table is about 512 KB), allocated zeroed: its pages take memory
// only where segments are written.
struct TCMAP2FREE {
  void operator()(TCMAP2* p) const;
};
using TCMAP2PTR = std::unique_ptr<TCMAP2, TCMAP2FREE>;
TCMAP2PTR newCmap();

// The two tables of the open font; read-only: written through CMAP2W and CMAP2EXW alone
// (model/tablewrites.h).
extern const TCMAP2& CMAP2;
extern const TCMAP2& CMAP2EX;
TCMAP2& CMAP2W();
TCMAP2& CMAP2EXW();

// Supplementary planes.
void SETCMAPEX2(uint16_t glyph, uint32_t code);
uint16_t DELCMAPEX(uint32_t code);
uint16_t GETCMAPEX2(uint32_t code);
uint32_t GETGUCODEEX2(uint16_t glyph);
uint32_t INT_GET_FIRST_CHAREX(uint32_t& glyph);
uint32_t INT_GET_NEXT_CHAREX(uint32_t code, uint32_t& glyph);

// Copies of src with the codes of glyphs up to limit (LIMITCMAP), or without the codes of glyphs
// first..last and with the glyphs after last renumbered down (LIMITCMAP2). A segment whose glyphs
// reach past limit or into first..last is cut there, so every code kept shows the glyph it showed.
// With basic (a basic-plane table), segment 1 stays the code-0 segment, showing glyph 0 once its
// glyph goes.
void LIMITCMAP(TCMAP2& dest, const TCMAP2& src, uint16_t limit, bool basic = false);
void LIMITCMAP2(TCMAP2& dest, const TCMAP2& src, uint16_t first, uint16_t last, bool basic = false);
// Both tables of the open font cut down so: to glyphs up to limit, or without glyphs first..last.
void TRUNCATECMAPEX(uint16_t limit);
void TRUNCATECMAPEX2(uint16_t first, uint16_t last);
// Every code point of both tables (code 0 included) that shows one of the glyphs first..last
// (glyph 0 never counted), in table order.
std::vector<uint32_t> CODESOFGLYPHS(uint16_t first, uint16_t last);

// Copies segments 1..from-1 of src into dest as they are and segments from..Count in ascending
// order of code point, each code held once: where segments overlap, the one earlier in the table
// keeps the codes, the other is cut (or dropped when nothing of it is left); segments that end
// before they start are dropped. With basic, the codes are those of the basic plane (Plane is not
// read). dest may be src. Returns the number of segments cut or dropped (0: copied unchanged).
uint32_t ORDERCMAP(TCMAP2& dest, const TCMAP2& src, uint32_t from, bool basic);
// True when segments from..Count of m already are in that order.
bool CMAPORDERED(const TCMAP2& m, uint32_t from, bool basic);

// The codes of segment s of a basic-plane table that the Unicode subtables hold, from `start` to
// its end code: none of a segment that starts at glyph 0 or lies beyond the basic plane, control
// codes (below U+0020) only with includeControls; of the code-0 segment (segment 1) code 0 alone,
// while no segment of its own maps code 0. False when none.
// The format 4 and format 12 subtables both keep to it, so that they map every code alike.
bool UNICODECODES(const TCMAP2& m, uint32_t s, bool includeControls, uint32_t& start);

// Appends a format 12 subtable holding both tables (limit 0: the whole map; otherwise only the
// mappings to glyphs below limit), the basic plane as UNICODECODES gives it; returns the number of
// bytes written.
uint32_t WRITECMAPEX(zelk::ByteWriter& f, uint16_t limit, bool includeControls);

bool CM_DELENTRYEX(uint16_t i);
bool CM_ADDENTRYEX(uint16_t i);
void CM_COMPRESSEX(uint16_t i);

inline uint16_t SWAPWORD(uint16_t v) { return zelk::swap16(v); }
inline uint32_t SWAPLONG(uint32_t v) { return zelk::swap32(v); }

}  // namespace CMAPEX

namespace TTHMOD {

using CMAPEX::TCMAP2;

// The format 4 subtable image. Values are held as numbers; image() gives the subtable's bytes
// in file order (big-endian): the header, endCode[1..segCount], reservedPad, startCode,
// idDelta, idRangeOffset [1..segCount], then glyphArrayBytes bytes of glyphIdArray.
struct TCMAPDELTA {
  uint16_t format = 0, length = 0, language = 0;
  uint16_t segCountX2 = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
  std::array<uint16_t, 65535> endCode{};        // [1..65534]
  uint16_t reservedPad = 0;
  std::array<uint16_t, 65535> startCode{};      // [1..65534]
  std::array<uint16_t, 65535> idDelta{};        // [1..65534]
  std::array<uint16_t, 65535> idRangeOffset{};  // [1..65534]
  std::array<uint16_t, 65534> glyphIdArray{};   // [0..65533]
  uint16_t glyphArrayBytes = 0;                 // bytes of glyphIdArray in use

  void clear();
  uint16_t segCount() const { return static_cast<uint16_t>(segCountX2 / 2); }
  std::vector<uint8_t> image() const;
};

extern TCMAPDELTA CMAPDELTA;
// Format 0 image: format, length, language, then 256 glyph bytes. Format 6 image: format, length,
// language, firstCode, entryCount, then 256 big-endian glyph indices. Both big-endian.
extern std::array<uint8_t, 262> BYTEENCODE;
extern std::array<uint8_t, 522> BYTEENCODE6;
extern bool BYTEENCODESINGLE;

void CLEARCMAP();
void SETCMAP(uint16_t glyph, uint16_t code, uint16_t third);
void DELCMAP(uint16_t code);
uint16_t GETCMAP(uint16_t code);
uint16_t GETCMAP2(uint16_t code);
uint16_t GETGUCODE(uint16_t glyph);
uint16_t GETCMAPEX(uint32_t code);
uint32_t GETGUCODEEX(uint16_t glyph);
// GETGUCODEEX of every glyph below count (at most 65,536), worked out in one pass over the maps.
std::vector<uint32_t> GETGUCODESEX(uint32_t count);
uint32_t GETGUCODEALL(uint16_t glyph, int32_t& cursor, int32_t& phase);
void SETCMAPEX(uint16_t glyph, uint32_t code, uint16_t third);
void TRUNCATECMAP(uint16_t limit);
uint32_t INT_GET_FIRST_CHAR(uint32_t& glyph);
uint32_t INT_GET_NEXT_CHAR(uint32_t code, uint32_t& glyph);
bool CHECKRANGE(uint16_t first, uint16_t last);
// True when the map holds codes a symbol font's map cannot: a code of U+0100..U+EFFF or
// U+F100..U+FFFD, or a supplementary-plane code. Such a font keeps its Unicode character map
// whatever its symbol code-page bit says.
bool MAPSUNICODETEXT();
bool CHECKCONTROLS();

void CMAPTOCMAP2(const TCMAPDELTA& image);
// Builds the format 4 image as small as the map allows: idDelta for each run of codes whose glyphs
// run on, the glyph array where codes that follow each other share a segment for fewer bytes.
bool CMAP2TOCMAP(TCMAP2& map, bool includeControls);
// Set by CMAP2TOCMAP: how many mapped codes the image could not hold (a format 4 subtable's length
// is a 16-bit field) and the first of them, the image holding the codes below it; 0 when it holds
// them all.
extern uint32_t CMAPDELTALEFTOUT;
extern uint16_t CMAPDELTAFIRSTLEFTOUT;
void SYMBOLTOCMAP();
// Builds the byte-encoding images from the map: byte 0 (NUL) shows the glyph of U+0000, else glyph
// 1 where that is an empty glyph (a .null glyph), else no glyph.
void CMAP2TOBENCODE();

bool CM_DELENTRY(uint16_t i);
bool CM_ADDENTRY(uint16_t i);
void CM_COMPRESS(uint16_t i);
void CMAP2DELETEROW(uint16_t i);

}  // namespace TTHMOD
