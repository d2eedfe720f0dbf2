// ZELK3H: reference data read from the installation's "enc" folder — the Unicode block list, the
// code-page list, the display fonts, the table of the block or code page shown last, the glyph-name
// list — plus glyph lookup by PostScript name, accented-name splitting and the OS/2 Unicode-range
// and code-page bits of a block or page.
//
// The files are plain text with fixed columns (see tools/gen_enc.py, which builds them). Lists are
// 1-based with slot 0 unused.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ZELK3H {

constexpr int MAXSCRIPTS = 200;      // Unicode blocks (the basic plane has more than 150)
constexpr int MAXPAGES = 50;         // code pages
constexpr int MAXGLYPHLISTS = 50;    // reference fonts of the map window's glyph-list view
constexpr int MAXRANGEBUFFER = 1300; // entries of a loaded block table
constexpr int MAXPAGEBUFFER = 260;   // entries of a loaded code-page table
constexpr int MAXUFONTS = 99;        // display fonts
constexpr uint8_t NOBIT = 255;       // a block or page without an OS/2 bit

// One Unicode block.
struct Tscript {
  std::string NAME;
  uint16_t FIRST = 0;                 // first code
  uint16_t LAST = 0;                  // last code
  uint16_t COUNT = 0;                 // LAST - FIRST + 1
  std::array<char, 3> CODE{};         // file code: the table is CODE + ".spt"
  uint8_t BIT = NOBIT;                // OS/2 Unicode-range bit
};

// One code page.
struct Tspage {
  std::string NAME;
  uint16_t COUNT = 0;                 // entries loaded by GETPAGE
  std::array<char, 3> CODE{};         // file code
  uint8_t BIT = NOBIT;                // OS/2 code-page bit (17..21: double-byte pages)
};

// One reference font of the glyph-list view (filled by the map window).
struct Tsglyphlist {
  std::string NAME;                   // file name with extension, no folder
  uint16_t COUNT = 0;                 // glyph count
  std::string PATH;                   // full file name
};

struct Tscripts {
  uint16_t NUMSCRIPTS = 0;
  uint16_t NUMPAGES = 0;
  std::array<Tscript, MAXSCRIPTS + 1> SCRIPT;
  std::array<Tspage, MAXPAGES + 1> PAGE;
  uint16_t NUMGLYPHLISTS = 0;
  std::array<Tsglyphlist, MAXGLYPHLISTS + 1> GLYPHLIST;
};

// Display fonts of the map window: a system font name and a point size.
struct Tufonts {
  int32_t COUNT = 0;
  std::array<std::string, MAXUFONTS + 1> NAME;
  std::array<std::string, MAXUFONTS + 1> NAME2;
  std::array<int32_t, MAXUFONTS + 1> VALUE{};   // default 90
};

// An accented glyph split into base and accent, or a composite request of the wizard.
struct TCOMPS {
  uint16_t BASE = 0;       // base character
  uint16_t MARK = 0;       // the accent as a combining mark
  uint16_t MARK2 = 0;      // the accent as a spacing character (0 = none)
  int32_t POSITION = 0;    // position code of the mark: 1 over the base, 2 under it
  int32_t GAP = 0;         // gap multiplier (1)
  uint16_t TARGET = 0;     // character the composite is made for (set by the caller)
  uint8_t VALID = 0;       // 1 = the name describes a composite
};

extern Tscripts SCRIPTS;
extern Tufonts UFONTS;

// Buffers of the block or code page loaded last.
extern int32_t DEFAULTFONT;
extern std::array<uint8_t, MAXRANGEBUFFER + 1> FONTBUFFER;        // 1..1300
extern std::array<std::string, MAXRANGEBUFFER + 1> RANGEBUFFER;   // 1..1300 character names
extern std::array<uint16_t, MAXPAGEBUFFER + 1> UCODEBUFFER;       // 1..260
extern std::array<uint16_t, MAXPAGEBUFFER + 1> ASCIIBUFFER;       // 1..260
extern std::array<uint16_t, MAXPAGEBUFFER> PAGEPOINTER;           // 0..259: byte -> entry, 0 = none
extern int32_t LASTRANGE;                                         // code page loaded last
// The table the buffers hold: the block GETSCRIPT loaded last, or the code page and lead byte
// GETPAGE loaded last (kind 0: none). Name look-ups load blocks into the same buffers, so a reader
// of one table's rows checks this first.
enum : int32_t { TABLE_NONE = 0, TABLE_BLOCK = 1, TABLE_PAGE = 2 };
struct TBUFFERTABLE {
  int32_t KIND = TABLE_NONE;
  int32_t RANGE = 0;  // block or code page
  int32_t LEAD = 0;   // lead byte of a double-byte page
  bool operator==(const TBUFFERTABLE&) const = default;
};
extern TBUFFERTABLE BUFFERTABLE;
// Byte 0: the map window shows each block name after its first code.
extern std::array<uint8_t, 4> UNIVALUES;

// The path of a file of the "enc" folder: THISPATH + "/enc/" + rel with doubled separators removed.
std::string ENCPATH(const std::string& rel);

void READSCRIPTS();  // "UENC.dat" -> the Unicode blocks
void READPAGES();    // "PAGE.dat" -> the code pages
void READFONTS();    // "ufonts.dat" -> UFONTS
// Loads the character names and display fonts of Unicode block `block`.
void GETSCRIPT(int32_t block);
// The name GETSCRIPT(block) leaves in RANGEBUFFER[position], found without loading the block
// (the buffers stay as they are): true with the name (empty when the block has none there);
// false when GETSCRIPT would leave that entry as it was.
bool SCRIPTNAMEAT(int32_t block, int32_t position, std::string& name);
// Loads code page `page`, or the table of one lead byte of a double-byte page.
void GETPAGE(int32_t page, int32_t lead);
// True when lead is 0 or the page has a table for that lead byte.
bool IFPEXIST(int32_t page, int32_t lead);

// Unicode value of a standard glyph name from "glyphlist.dat"; 0 when unknown.
uint16_t GLYPHNAMETOUCODE(const std::string& name);
// 0-based index of the first glyph among 1..count whose PostScript name is name; 0 when none.
uint16_t GLYPHNAMETOGLYPH(const std::string& name, uint16_t count);
// Splits an accented glyph name ("eacute") into base letter and accent.
TCOMPS CHECKCOMPOSITE(const std::string& name);

// OS/2 ulUnicodeRange bit of block `block` in METRICS; a block without a bit reads false and is
// never changed.
bool GETRANGEBIT(uint16_t block);
void SETRANGEBIT(uint16_t block, bool on);
// OS/2 ulCodePageRange bit of code page `page` in METRICS.
bool GETPAGEBIT(uint16_t page);
void SETPAGEBIT(uint16_t page, bool on);

}  // namespace ZELK3H
