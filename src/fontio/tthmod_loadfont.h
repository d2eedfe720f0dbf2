// TTHMOD: opening a font. LOADFONT empties every font-wide store, keeps the chosen file's bytes
// in memory as the private work copy, reads its directory and every modelled table (READTTF) and fills
// ZELK3H.METRICS. READTTC lists the faces of a collection for the face chooser.
//
// Stage codes left in ETRACK (the open command shows them when opening fails):
//   0 start, directory    1 name        2 cmap          3 hhea, maxp     4 instruction tables
//   6 hmtx, head          70 locating OS/2              71 OS/2          72 post
//   73 hdmx               8 gasp, loca, colour, layout, kern, PCLT, VDMX, vhea, vmtx, avar
//   777 COLR  778 CPAL    9 glyf, MVAR, fvar, gvar      10 CFF (also: a font with neither
//   glyf nor CFF outlines)  11 the CFF reader refused the font    199 a CID-keyed font
//   14 an exception in the CFF reader                   12 the whole font was read
//   9999 the file could not be read for the work copy   stage + 1000 an exception escaped
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TTHMOD {

constexpr int32_t STAGE_DONE = 12;

// The stage code (8 avar, 9 MVAR, fvar, gvar) at which a damaged variation table was skipped
// while the last font was opened, 0 when none was: the font then opened without variations.
extern int32_t VARSKIPSTAGE;
// The tag of that table.
extern std::array<char, 4> VARSKIPTABLE;
// What the user is told after opening about damaged variation data: a variation table skipped
// whole, or the glyphs whose variations gvar could not give (named, with what is wrong). Empty
// when neither happened.
std::string VARIATIONDAMAGENOTICE();
constexpr int32_t STAGE_NOCOPY = 9999;
// The private temporary folder for the work copy could not be made: nothing was opened and the
// open font (if any) stays as it was.
constexpr int32_t STAGE_NOTEMPFOLDER = 9998;
constexpr int32_t STAGE_EXCEPTION = 1000;
// Reading the colour palette table (CPAL): TABLEREFUSAL says what is wrong with it.
constexpr int32_t STAGE_CPAL = 778;

// Why opening stopped at the stage code left in ETRACK, in words for the user: the reader's own
// words (READDAMAGE) when it left some for that stage.
std::string OPENFAILUREREASON(int32_t stage);
// What the user is told after a font opened although some of its data is damaged (a character
// map that had to be repaired, glyphs read only in part, glyph names the post table ends before,
// damaged tables copied as they came or left out): one text, empty when nothing was.
std::string OPENNOTICE();

// Opens a font: face 0 for a single font, 1..n for face n of a collection. True when every
// table was read; METRICS is filled in either case.
bool LOADFONT(const std::string& fileName, uint16_t face);
// LOADFONT on a font held in memory (a fuzzer's input): the same stores emptied and the same
// readers and checks, but no work copy is made, so SOURCEFILE stays empty and the font cannot
// be saved. data must stay valid while the call runs.
bool LOADFONTBYTES(const uint8_t* data, size_t size, uint16_t face);
// Reads the directory and every modelled table of the named file (the work copy); without
// `fresh`, bytes kept for that file (unchanged on disk) are not read again.
bool READTTF(const std::string& fileName, uint16_t face, bool fresh = true);
// Fills ZELK3H.TTCDATA with the face count and one display name per face. A collection whose
// header lists more than 65,535 faces (a face is opened by its 16-bit number), or a face that
// cannot be read, or a file that is neither a collection nor a single font, is not listed: false,
// and TTCREFUSAL says why. A single font: true with no face listed (TTCSINGLEFONT).
bool READTTC(const std::string& fileName);
// Why the last READTTC or READTTCBYTES did not list the collection, naming the count of faces
// its header gives, or saying that the file is no collection; empty after one that did.
extern std::string TTCREFUSAL;
// True when the last READTTC or READTTCBYTES found a single font where a collection was looked
// for (the file begins with a font's sfnt version, not "ttcf"): it lists no face (count 0) and
// returns true, so that the font is opened as face 0, as the single font it is.
extern bool TTCSINGLEFONT;
// What the user is told after opening such a file as a single font.
std::string TTCSINGLEFONTNOTICE();
// The most faces a collection that is listed may have: a face is opened by its 16-bit number.
constexpr uint32_t MAXTTCLISTED = 65535;
// The display name of every face the last READTTC listed, 1..ZELK3H.TTCDATA.COUNT (slot 0
// unused); the names of ZELK3H.TTCDATA are the first 100 of them.
extern std::vector<std::string> TTCFACENAMES;
// READTTC on a collection held in memory.
bool READTTCBYTES(const uint8_t* data, size_t size);

}  // namespace TTHMOD

// The face chooser's logic (its window lives in the user interface).
namespace DLG_TTC {

// The list the chooser shows (face names 1..count of TTCDATA) and the item selected at the
// start: 0 when there is one, -1 for an empty list.
struct TTCLIST {
  std::vector<std::string> items;
  int32_t selected = -1;
};
TTCLIST CREATE();
// OK: the chosen face := selected index + 1 (0 when nothing is selected).
void IDOKCLICK(int32_t selectedIndex);
// Cancel: the chosen face := 0.
void IDCANCELCLICK();

}  // namespace DLG_TTC
