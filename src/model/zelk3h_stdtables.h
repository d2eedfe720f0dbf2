// ZELK3H: the constant tables built at start-up — the Unicode values of the Macintosh standard
// glyph order and of the Macintosh byte encoding, the CFF standard-string ids of non-ASCII
// characters, the accent records used to split accented glyph names, and the name-table
// languages with their Windows language ids and display order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ZELK3H {

// Unicode value of each glyph of the Macintosh standard order (the 'post' format 2 names 0..257).
extern std::array<uint16_t, 258> APPLE;
// Unicode value of each byte of the Macintosh byte encoding: byte b at entry b + 1.
extern std::array<uint16_t, 257> APPLEMAP;

// Characters with a CFF standard string: Unicode values and string ids in parallel, entries
// 1..NUMADOBE in ascending Unicode order.
constexpr int MAXADOBE = 170;
struct Tadb {
  std::array<uint16_t, MAXADOBE + 1> UNI{};
  std::array<uint16_t, MAXADOBE + 1> SID{};
};
extern Tadb ADB;
extern uint16_t NUMADOBE;

// Accent records: name as it ends accented glyph names, combining mark, spacing accent (0 = none),
// position (1 above, 2 below).
constexpr int MAXCMB = 20;
struct Tcmb {
  std::string NAME;
  uint16_t COMBINING = 0;
  uint16_t SPACING = 0;
  uint8_t KIND = 0;
};
extern std::array<Tcmb, MAXCMB + 1> CMB;
extern uint16_t NUMCMB;

// Builds every table above, reads the block and code-page lists, defines the 135 languages and
// clears the bookmarks and name strings.
void SETPSNAMES();
// Fills ADB and NUMADOBE.
void ADOBELIST();
// The string id paired with code among entries first..last of ADB; 0 when none.
uint16_t CHECKADOBE(uint16_t code, uint16_t first, uint16_t last);

}  // namespace ZELK3H
