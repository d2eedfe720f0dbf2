// Reading the character map of an opened font: the cmap header and encoding records are kept
// for the writer, and the subtables the program understands (formats 0 and 6 of the Macintosh
// Roman encoding; the fullest Unicode map, a format 12 or 13 subtable of (3, 10), (0, 6) or
// (0, 4), with the format 4 subtable of the preferred platform, else formats 4 and 12 of that
// platform) fill the character map store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/bytes.h"

namespace TTHMOD {

constexpr int MAXCMAPRECORDS = 100;

// One encoding record as read, big-endian: platformID, encodingID, subtable offset.
struct TCMAPRECORD {
  std::array<uint8_t, 8> raw{};
  uint16_t platformID() const { return zelk::getBE16(raw.data()); }
  uint16_t encodingID() const { return zelk::getBE16(raw.data() + 2); }
  uint32_t offset() const { return zelk::getBE32(raw.data() + 4); }
};

// The cmap header (version, numTables), big-endian. numTables counts the records kept.
extern std::array<uint8_t, 4> CMAPHEADER;
extern std::array<TCMAPRECORD, MAXCMAPRECORDS + 1> CMAPRECORDS;  // 1..numTables
// Number of the encoding record whose format 4, 12 or 13 subtable was read last; 0 = none.
extern int32_t CMAPSOURCE;

// Number of ranges of codes that reading the character map dropped or cut because the font's
// subtables could not hold them so: out of order or overlapping, beyond U+10FFFF or beyond the
// glyphs of the font.
extern uint32_t CMAPREPAIRS;

// A subtable of the character map that could not be read, or only in part: the encoding records
// that give it (platformID, encodingID), the format it gives (-1: none can be read), whether
// nothing of it was read, and why.
struct TCMAPDAMAGE {
  std::vector<std::pair<uint16_t, uint16_t>> records;
  int32_t format = -1;
  bool unreadable = false;
  std::string why;
};
// The damaged subtables of the font read last, one entry for each subtable; an entry without
// records is the table's own damage (it lists no subtables, or records past its end).
extern std::vector<TCMAPDAMAGE> CMAPDAMAGE;

// Codes of the font's Unicode subtables that the segment tables had no room for (each holds
// 65,535 ranges of codes, and a format 13 group takes one range per code, all codes showing one
// glyph), and the lowest and highest of them. No damage: a limit of the store.
extern uint64_t CMAPCODESLEFTOUT;
extern uint32_t CMAPFIRSTLEFTOUT, CMAPLASTLEFTOUT;

// What keeps the format 14 subtable at `at` of the table r from being read whole (empty:
// nothing); unreadable when nothing of it can be read. The subtable reaches to its length, or to
// the end of r when that comes first. Selector records out of order or beyond U+10FFFF, sequence
// tables (defaultUVSOffset, nonDefaultUVSOffset) past its end or cut short by it, and sequences
// out of order, overlapping, beyond U+10FFFF or showing glyphs at or past `glyphs` (0: not known)
// are damage; RENUMBEREDFORMAT14 leaves out exactly those.
std::string FORMAT14DAMAGE(zelk::ByteReader& r, size_t at, uint32_t glyphs, bool& unreadable);

inline uint16_t CMAPNUMTABLES() { return zelk::getBE16(CMAPHEADER.data() + 2); }

// Reads the header and encoding records of the cmap table `cmap` (the whole table), then the
// subtables (READCMAPS). False when the table is too short to hold its header. A cmap with more
// than 100 encoding records keeps the first 100. glyphs is the font's glyph count (0: not known);
// mappings to glyphs at or past it are dropped or cut.
bool READCMAPTABLE(zelk::ByteReader& cmap, uint32_t glyphs = 0);
// Fills the character map from the kept encoding records: from the font's fullest Unicode map
// when that is a format 12 or 13 subtable of (3, 10), (0, 6) or (0, 4) (the first of these the
// font has), as text engines take it, with the codes of the preferred platform's format 4
// subtable that it does not map. What cannot stand is dropped or cut
// and counted in CMAPREPAIRS; the segments are put in order of code, each code held by the
// segment read first (the code-0 segment stays segment 1).
void READCMAPS(zelk::ByteReader& cmap, uint32_t glyphs = 0);
// What the user is told after opening a font whose character map was repaired or had subtables
// that could not be read whole; empty when neither.
std::string CMAPREPAIRNOTICE();
// Adds the mappings of the Macintosh byte-encoding images to the map of a font without a Unicode
// subtable (maconly); bytes the encoding gives no Unicode value map nothing. A font with one
// keeps the map that subtable gives.
void BYTEENCODETOCMAP(bool maconly);

}  // namespace TTHMOD
