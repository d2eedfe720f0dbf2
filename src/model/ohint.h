// OHINT: the PostScript hints of one cubic glyph (stems, hint masks, and the places where hint
// replacement and flex occur), held while the glyph is read, opened or written, and stored as the
// hint block at the front of a cubic glyph-store entry. Also the font-wide alignment zones:
// conversion between CFF blue arrays and zone lists, and the combined list the user edits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "model/zelk3h_records.h"

namespace OHINT {

constexpr int MAXSTEMS = 1000;
constexpr int MAXMASKBYTES = 998;
constexpr int MAXHINTS = 1000;
constexpr int HEADSIZE = 16;
constexpr int STEMSIZE = 4;
constexpr int HINTSIZE = 12;

// Hint record kinds (a merged record holds the OR of two kinds).
enum : uint16_t { K_FLEX1 = 1, K_HFLEX1 = 2, K_HFLEX = 3, K_FLEX = 4, K_HINTMASK = 5, K_CNTRMASK = 9 };

// The 16-byte head of the hint block (little-endian in the block).
struct TOHINTHEAD {
  uint16_t HSTEMS = 0;     // 0  horizontal stems
  uint16_t VSTEMS = 0;     // 2  vertical stems
  uint16_t MASKS = 0;      // 4  hint masks
  uint16_t MASKBYTES = 0;  // 6  bytes per mask (set by the first mask)
  uint16_t RECORDS = 0;    // 8  hint records
  uint16_t GLYPH = 0;      // 10 glyph entry number when the block was made by the CFF reader
  uint16_t FLEXCOUNT = 0;  // 12 records of kinds 1 to 4
  uint16_t WORK = 0;       // 14 work word of the point linking
  friend bool operator==(const TOHINTHEAD&, const TOHINTHEAD&) = default;
};

// One stem: its lower or left edge (absolute) and its width as in the charstring.
struct TOSTEM {
  int16_t EDGE = 0;
  int16_t WIDTH = 0;
  friend bool operator==(const TOSTEM&, const TOSTEM&) = default;
};

// One hint record (12 bytes).
struct TOHINT {
  uint16_t CONTOUR = 0;   // 1-based
  uint16_t POINT = 0;     // 1-based: the segment ending here is the first drawn after the hint
  uint16_t KIND = 0;      // K_*
  uint16_t VALUE = 0;     // flex depth (kinds 1-4) or mask number (kinds 5 and 9)
  uint16_t HINTMASK = 0;  // hintmask number of a merged record
  uint16_t CNTRMASK = 0;  // cntrmask number of a merged record
  friend bool operator==(const TOHINT&, const TOHINT&) = default;
};

extern TOHINTHEAD OHINTHEAD;
extern std::array<TOSTEM, MAXSTEMS + 1> OSTEMS;            // horizontal 1..h, then vertical
extern std::array<uint8_t, MAXMASKBYTES + 1> OMASKDATA;    // mask k at (k-1) x bytes-per-mask + 1
extern std::array<TOHINT, MAXHINTS + 1> OHINTS;            // records 1..RECORDS
extern int16_t HEDGE, VEDGE;                               // running stem edges

bool OH_CLEAR();
// Adds one stem given as in a charstring: the edge relative to the end of the previous stem of the
// same direction, or absolute when first. False when 1000 stems are held.
bool OH_ADDHSTEM(int16_t edge, int16_t width, bool first);
bool OH_ADDVSTEM(int16_t edge, int16_t width, bool first);
// Adds a mask of n bytes; the first mask fixes the bytes per mask. False beyond 998 bytes.
bool OH_ADDMASK(const uint8_t* p, uint16_t n);
// Appends a record; false when 1000 are held.
bool OH_ADDHINT(const TOHINT& r);
// Notes that records up to n were written outside OH_ADDHINT (the merged records of the point
// linking): OH_CLEAR clears the records written since it last ran.
void OH_NOTERECORDS(int n);
// Hint block length: 16 + 4(h + v) + masks x bytes-per-mask + 12 x records, 0 when no hints.
uint16_t OH_GETLENGTH();
// Reads a hint block at the glyph-store cursor. limit bounds the bytes the block may take (the
// length its entry records); a block whose counts do not fit leaves the records cleared and
// gives false.
bool OH_READ(uint32_t limit = 0xFFFF);
// Writes the hint block at the glyph-store cursor (nothing when OH_GETLENGTH is 0).
bool OH_WRITE();

// The block as bytes, and the same checked reading from bytes (used by OH_READ and OH_WRITE).
std::vector<uint8_t> OH_TOBYTES();
bool OH_FROMBYTES(zelk::ByteReader& r);

}  // namespace OHINT

namespace TTHMOD {

// Zone list from a CFF blue array: pairs (bottom, top); an unpaired last value is ignored; at
// most 13 zones are kept.
void DELTATOBLUE(ZELK3H::TBLUEVALUE& b, const ZELK3H::TDELTA& d);
// CFF blue array from a zone list: bottom, top per zone.
void BLUETODELTA(const ZELK3H::TBLUEVALUE& b, ZELK3H::TDELTA& d);
// Combined list of ZELK3H::CCDSTORE := BlueValues followed by OtherBlues (at most 13 zones).
void COMBINEBLUES();
// Splits the combined list into BlueValues (at most 7 zones) and OtherBlues (at most 5).
void SPLITBLUES();

}  // namespace TTHMOD
