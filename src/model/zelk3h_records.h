// ZELK3H: the font-wide records of the open font and the globals shared around them.
//
// TMETRICS, GUIDELINES, CCDSTORE and the head of OTRECORD are stored byte for byte in glyph data
// files, so their byte layouts are fixed: the serialise/deserialise functions below write and read
// them field by field, little-endian, at the offsets noted beside each field. Arrays that the
// program counts from 1 keep slot 0 unused.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/bytes.h"

namespace ZELK3H {

// ---- include states (bytes of TMETRICS) ---------------------------------------------------
// 0 = absent; bit 1 = the source font has the table; bit 0 = write it; 3 = present and written.
enum : uint8_t {
  INC_WRITE = 1,
  INC_PRESENT = 2,
  INC_BOTH = 3,
  INC_KERNNOTLOADED = 4,  // kerning state: the first kern subtable was not format 0
};

// Colour font kinds (TMETRICS::COLOURKIND) and flags (TMETRICS::COLOURFLAGS).
enum : uint8_t { COLOUR_NONE = 0, COLOUR_COLR = 1, COLOUR_SBIX = 2, COLOUR_SVG = 3 };
enum : uint8_t { COLOURFLAG_SBIXMOVED = 32, COLOURFLAG_FONT = 64, COLOURFLAG_RECOMPILE = 128 };

// ---- TMETRICS: metrics and options of the font (264 bytes in a glyph data file) -------------
struct TMETRICS {
  uint8_t HINTSTATE = 0;      // 0   fpgm, prep, cvt and glyph instructions
  uint8_t GASPSTATE = 0;      // 1
  uint8_t BITMAPSTATE = 0;    // 2   EBDT, EBLC, EBSC
  uint8_t KERNSTATE = 0;      // 3   bit 2: kern pairs not loaded (not format 0)
  uint8_t PCLTSTATE = 0;      // 4
  uint8_t VDMXSTATE = 0;      // 5
  uint8_t VERTSTATE = 0;      // 6   vhea, vmtx
  uint8_t COLRSTATE = 0;      // 7   COLR, CPAL
  int32_t HASHDMX = 0;        // 8   -1 when the source has an hdmx table
  int32_t RESERVED12 = 0;     // 12
  int32_t GASPREAD = 0;       // 16  -1 when a gasp table was read
  int32_t GASPREAD2 = 0;      // 20  -1 when a gasp table was read
  int32_t RESERVED24 = 0;     // 24
  int32_t OPENSAVED = 0;      // 28  1 after Open and Save
  int32_t SYMBOL = 0;         // 32  -1: symbol font (codes F000-F0FF)
  int32_t FIXEDPITCH = 0;     // 36  nonzero: every advance is TTHMOD.MONOSPACE
  int32_t RESERVED40 = 0;     // 40
  // head
  int32_t fontRevision = 0;   // 44  16.16
  uint16_t headFlags = 0;     // 48
  uint16_t unitsPerEm = 0;    // 50
  int64_t created = 0;        // 52  seconds since 1904
  int64_t modified = 0;       // 60
  uint16_t macStyle = 0;      // 68
  uint16_t lowestRecPPEM = 0; // 70
  int16_t fontDirectionHint = 0;  // 72
  int16_t xMin = 0;           // 74
  int16_t yMin = 0;           // 76
  int16_t xMax = 0;           // 78
  int16_t yMax = 0;           // 80
  int16_t indexToLocFormat = 0;   // 82
  int16_t glyphDataFormat = 0;    // 84
  // hhea
  int16_t ascender = 0;       // 86
  int16_t descender = 0;      // 88
  int16_t lineGap = 0;        // 90
  int16_t caretSlopeRise = 0; // 92
  int16_t caretSlopeRun = 0;  // 94
  // OS/2
  uint16_t usWeightClass = 0;     // 96
  uint16_t usWidthClass = 0;      // 98
  uint16_t usFirstCharIndex = 0;  // 100
  uint16_t usLastCharIndex = 0;   // 102
  int16_t ySubscriptXSize = 0;    // 104
  int16_t ySubscriptYSize = 0;    // 106
  int16_t ySubscriptXOffset = 0;  // 108
  int16_t ySubscriptYOffset = 0;  // 110
  int16_t ySuperscriptXSize = 0;  // 112
  int16_t ySuperscriptYSize = 0;  // 114
  int16_t ySuperscriptXOffset = 0;  // 116
  int16_t ySuperscriptYOffset = 0;  // 118
  int16_t yStrikeoutSize = 0;     // 120
  int16_t yStrikeoutPosition = 0; // 122
  int16_t sFamilyClass = 0;       // 124
  std::array<uint8_t, 10> panose{};        // 126
  std::array<uint32_t, 4> ulUnicodeRange{};  // 136  bit b is bit b%32 of word b/32 (word 0 = Range1)
  std::array<char, 4> achVendID{};         // 152
  uint16_t fsSelection = 0;       // 156
  int16_t sTypoAscender = 0;      // 158
  int16_t sTypoDescender = 0;     // 160
  int16_t sTypoLineGap = 0;       // 162
  uint16_t usWinAscent = 0;       // 164
  uint16_t usWinDescent = 0;      // 166
  std::array<uint32_t, 2> ulCodePageRange{};  // 168  word 0 = Range1
  int16_t sxHeight = 0;           // 176
  int16_t sCapHeight = 0;         // 178
  std::array<uint8_t, 6> RESERVED180{};  // 180
  // post
  int32_t italicAngle = 0;        // 186  16.16
  int16_t underlinePosition = 0;  // 190
  int16_t underlineThickness = 0; // 192
  uint32_t isFixedPitch = 0;      // 194
  // maxp (in this order, not the table's)
  uint16_t maxPoints = 0;             // 198
  uint16_t maxContours = 0;           // 200
  uint16_t maxCompositePoints = 0;    // 202
  uint16_t maxCompositeContours = 0;  // 204
  uint16_t maxComponentDepth = 0;     // 206
  uint16_t maxComponentElements = 0;  // 208
  uint16_t maxSizeOfInstructions = 0; // 210
  uint16_t maxZones = 0;              // 212
  uint16_t maxTwilightPoints = 0;     // 214
  uint16_t maxStorage = 0;            // 216
  uint16_t maxFunctionDefs = 0;       // 218
  uint16_t maxInstructionDefs = 0;    // 220
  uint16_t maxStackElements = 0;      // 222
  int16_t caretOffset = 0;        // 224 hhea
  uint16_t fsType = 0;            // 226 OS/2
  uint8_t HDMXSTATE = 0;          // 228
  uint8_t LAYOUTSTATE = 0;        // 229 BASE, GDEF, GPOS, GSUB
  uint8_t NAMEVERSION = 0;        // 230 put the version string into the name table on save
  uint8_t RESERVED231 = 0;        // 231
  uint16_t usDefaultChar = 0;     // 232 OS/2
  uint16_t usBreakChar = 0;       // 234
  uint16_t usMaxContext = 0;      // 236
  uint8_t CFFREVERSE = 0;         // 238 reverse every contour in CFF charstrings
  uint8_t CFFSCALE = 0;           // 239 scale CFF output to 1000 units per em
  uint8_t SAVEEXT = 0;            // 240 index of the file extension last saved with
  uint8_t CFFSTATE = 0;           // 241 CFF writing state 0..3
  uint16_t RESERVED242 = 0;       // 242
  uint16_t MONOWIDTH = 0;         // 244 common advance of a fixed-pitch font
  uint8_t FEATUREFILES = 0;       // 246 build layout tables from OTRECORD on save
  uint8_t LINKEDMETRICS = 0;      // 247 bit 0: metrics-linked glyph groups applied
  uint8_t COLOURTARGET = 0;       // 248 colour kind a conversion targets
  uint8_t COLOURKIND = 0;         // 249 COLOUR_NONE .. COLOUR_SVG
  uint8_t COLOURFLAGS = 0;        // 250 COLOURFLAG_*
  uint8_t VARSTATE = 0;           // 251 fvar, gvar, avar, MVAR, STAT
  std::array<uint8_t, 12> RESERVED252{};  // 252

  friend bool operator==(const TMETRICS&, const TMETRICS&) = default;
};
constexpr size_t METRICS_SIZE = 264;

// Writes the 264-byte form.
void serialiseMetrics(const TMETRICS& m, uint8_t* out);
std::array<uint8_t, METRICS_SIZE> serialiseMetrics(const TMETRICS& m);
// Overlays the first min(n, 264) bytes of the stored form onto m (fields beyond n keep their values).
void deserialiseMetrics(TMETRICS& m, const uint8_t* in, size_t n);

// ---- guide lines of the font -----------------------------------------------------------------
constexpr int MAXGUIDES = 100;
using TGUIDELIST = std::array<int16_t, MAXGUIDES + 1>;  // entries 1..100

struct TGUIDELINES {
  uint16_t NUMX = 0;        // 0   vertical guides (x positions)
  uint16_t NUMY = 0;        // 2   horizontal guides (y positions)
  TGUIDELIST X{};           // 4   entry k at 4 + 2(k-1)
  TGUIDELIST Y{};           // 204
  uint8_t SHOWN = 0;        // 404 guides shown
  uint8_t SNAPMETRICS = 0;  // 405 snap to the metric lines
  uint8_t SNAPGUIDES = 0;   // 406 snap to the guides
  uint8_t RESERVED407 = 0;  // 407 never written to a file

  friend bool operator==(const TGUIDELINES&, const TGUIDELINES&) = default;
};
constexpr size_t GUIDELINES_SIZE = 408;
constexpr size_t GUIDELINES_FILESIZE = 407;  // bytes 0..406 go into a glyph data file

// Writes the first 407 bytes.
void serialiseGuides(const TGUIDELINES& g, uint8_t* out);
std::array<uint8_t, GUIDELINES_FILESIZE> serialiseGuides(const TGUIDELINES& g);
// Overlays the first min(n, 407) bytes; guide counts above 100 are cut to 100.
void deserialiseGuides(TGUIDELINES& g, const uint8_t* in, size_t n);

// ---- PostScript private values of a cubic font (768 bytes) ------------------------------------
constexpr int MAXBLUES = 13;
constexpr int MAXDELTA = 50;

// A zone list: a count and the tops and bottoms of up to 13 zones (54 bytes).
struct TBLUEVALUE {
  uint16_t COUNT = 0;                         // +0
  std::array<int16_t, MAXBLUES + 1> TOP{};    // +2,  entry k at +2 + 2(k-1)
  std::array<int16_t, MAXBLUES + 1> BOTTOM{}; // +28, entry k at +28 + 2(k-1)
  friend bool operator==(const TBLUEVALUE&, const TBLUEVALUE&) = default;
};
constexpr size_t BLUEVALUE_SIZE = 54;

// A number list: a count (at most 50), 2 reserved bytes and 50 signed values (204 bytes).
struct TDELTA {
  uint16_t COUNT = 0;                         // +0
  uint16_t RESERVED = 0;                      // +2
  std::array<int32_t, MAXDELTA + 1> VALUE{};  // +4, entry k at +4 + 4(k-1)
  friend bool operator==(const TDELTA&, const TDELTA&) = default;
};
constexpr size_t DELTA_SIZE = 204;

struct TCCDSTORE {
  int32_t LENGTH = 0;                 // 0   768 when written
  TBLUEVALUE BLUEVALUES;              // 4   at most 7 zones written
  TBLUEVALUE OTHERBLUES;              // 58  at most 5 zones written
  TBLUEVALUE FAMILYBLUES;             // 112
  TBLUEVALUE FAMILYOTHERBLUES;        // 166
  uint16_t NUMZONES = 0;              // 220 combined alignment zones, at most 12
  std::array<int16_t, MAXBLUES + 1> ZONETOP{};     // 222
  std::array<int16_t, MAXBLUES + 1> ZONEBOTTOM{};  // 248
  std::array<uint8_t, 54> RESERVED274{};           // 274
  int32_t STDHW = 0;                  // 328
  int32_t STDVW = 0;                  // 332
  TDELTA STEMSNAPV;                   // 336
  TDELTA STEMSNAPH;                   // 540
  double BLUESCALE = 0;               // 744
  int32_t BLUESHIFT = 0;              // 752 default 7
  int32_t BLUEFUZZ = 0;               // 756 default 1
  int32_t FORCEBOLD = 0;              // 760 0 or 1
  int32_t RESERVED764 = 0;            // 764

  friend bool operator==(const TCCDSTORE&, const TCCDSTORE&) = default;
};
constexpr size_t CCDSTORE_SIZE = 768;

void serialiseCCDStore(const TCCDSTORE& c, uint8_t* out);
std::array<uint8_t, CCDSTORE_SIZE> serialiseCCDStore(const TCCDSTORE& c);
// Overlays the first min(n, 768) bytes; counts above the room of their lists are cut.
void deserialiseCCDStore(TCCDSTORE& c, const uint8_t* in, size_t n);
// Reads a stored chunk: a 32-bit length L (above 768 counts as 768) into LENGTH, then L - 4
// bytes into the record from offset 4. False (record unchanged beyond LENGTH) when the chunk
// holds fewer bytes than its length says.
bool readCCDStoreChunk(TCCDSTORE& c, zelk::ByteReader& r);
// Zeroes the record and sets BlueShift 7 and BlueFuzz 1 (the state after a font is loaded).
void resetCCDStore(TCCDSTORE& c);

// ---- feature files chosen for the font ---------------------------------------------------------
constexpr int MAXOTFILES = 100;
constexpr int OTNAMELEN = 64;  // zero-terminated, at most 63 characters

struct TOTRECORD {
  int32_t COUNT = 0;    // 0  files in use, 0..100
  int32_t WRITTEN = 0;  // 4  1 when the list is written to a glyph data file
  std::array<std::array<char, OTNAMELEN>, MAXOTFILES + 1> NAMES{};  // names 1..100
  std::array<uint8_t, MAXOTFILES + 1> SELECTED{};                     // 1..100

  std::string name(int k) const;                  // name k as text ("" outside 1..100)
  void setName(int k, const std::string& s);      // stores at most 63 characters
  friend bool operator==(const TOTRECORD&, const TOTRECORD&) = default;
};
constexpr size_t OTRECORD_HEADSIZE = 8;
void serialiseOTHead(const TOTRECORD& o, uint8_t* out);
// Reads the 8-byte head; a count outside 0..100 is cut into that range.
void deserialiseOTHead(TOTRECORD& o, const uint8_t* in);

// ---- gasp table in its file form (big-endian) ---------------------------------------------------
constexpr int MAXGASPRANGES = 256;
struct TGASP {
  std::array<uint8_t, 4 + 4 * MAXGASPRANGES> raw{};
  // A font's table of more ranges than raw holds, byte for byte as the font has it (raw then holds
  // its first MAXGASPRANGES ranges): saved in the table's place until the ranges are edited.
  std::vector<uint8_t> asRead;

  uint16_t version() const { return zelk::getBE16(raw.data()); }
  void setVersion(uint16_t v) { zelk::putBE16(raw.data(), v); }
  uint16_t numRanges() const { return zelk::getBE16(raw.data() + 2); }
  void setNumRanges(uint16_t v) { zelk::putBE16(raw.data() + 2, v); }
  // Range k, 1..256.
  uint16_t rangeMaxPPEM(int k) const { return zelk::getBE16(raw.data() + 4 * k); }
  uint16_t rangeGaspBehavior(int k) const { return zelk::getBE16(raw.data() + 4 * k + 2); }
  void setRange(int k, uint16_t maxPPEM, uint16_t behavior) {
    zelk::putBE16(raw.data() + 4 * k, maxPPEM);
    zelk::putBE16(raw.data() + 4 * k + 2, behavior);
  }
  // The ranges of the table as the font has it (those of raw while no longer table is kept).
  uint32_t rangesAsRead() const { return asRead.size() >= 4 ? zelk::getBE16(asRead.data() + 2) : numRanges(); }
  friend bool operator==(const TGASP&, const TGASP&) = default;
};

// ---- name strings per language --------------------------------------------------------------------
constexpr int MAXLANG = 135;
constexpr int NUMNAMEIDS = 23;  // name IDs 0..22

// One language block: NAMES[j + 1] holds name ID j; COPYFLAG[j + 1] set = this language takes
// name ID j from the first language.
struct lname {
  std::array<std::u16string, NUMNAMEIDS + 1> NAMES;
  std::array<uint8_t, NUMNAMEIDS + 1> COPYFLAG{};
};

struct tntable {
  std::array<lname, MAXLANG + 1> LNAME;            // languages 1..135
  std::array<uint8_t, MAXLANG + 1> LANGFLAG{};     // language in use
  std::array<uint16_t, MAXLANG + 1> LCID{};        // Windows language ids
  std::array<std::string, MAXLANG + 1> LANGNAME;   // names as shown
  std::array<uint16_t, MAXLANG + 2> ORDER{};       // display order, positions 1..136

  // Name ID id (0..22) of language lang (1..135); empty outside the ranges.
  const std::u16string& name(int lang, int id) const;
  void setName(int lang, int id, const std::u16string& s);
};

// ---- PostScript glyph names (about 4 MB, allocated on first use) ----------------------------------
constexpr int MAXPSGLYPHS = 65535;
// Zero-terminated, at most 63 characters: the longest name the post and CFF writers keep.
constexpr int PSNAMELEN = 64;
struct TOTPS {
  uint32_t VALUE = 0;
  std::array<uint16_t, MAXPSGLYPHS + 1> IDS{};                          // glyph g at g + 1
  std::array<std::array<char, PSNAMELEN>, MAXPSGLYPHS + 1> NAMES{};     // glyph g at g + 1
  // Slots 0..USED - 1 of IDS and NAMES may hold something: every writer of a slot beyond goes
  // through setName or `use`, so that clearing stops there.
  uint32_t USED = MAXPSGLYPHS + 1;
  void use(int g) { USED = std::max(USED, uint32_t(std::clamp(g + 2, 0, MAXPSGLYPHS + 1))); }

  // Name of glyph g (0-based) as text; "" when none or out of range.
  std::string name(int g) const;
  // Stores at most 63 characters as the name of glyph g (0-based); ignored out of range.
  void setName(int g, std::string_view s);
  void clearName(int g);
};
// The one name record of the program; read-only: written through OTPSW alone
// (model/tablewrites.h).
const TOTPS& OTPS();
TOTPS& OTPSW();

// ---- faces of a font collection -------------------------------------------------------------------
constexpr int MAXTTCFACES = 100;
struct Tttcdata {
  uint16_t COUNT = 0;
  std::array<std::string, MAXTTCFACES + 1> NAMES;  // 1..100
  uint16_t CHOSEN = 0;                             // 1-based, 0 = chooser cancelled
};

// ---- options of the drawing tools -----------------------------------------------------------------
struct TTOOLOPTIONS {
  int32_t TouchupTool = 0;      // 1..6
  int32_t RectRadius = 0;       // 0..1000
  int32_t PolyPoints = 0;       // 3..50
  int32_t PolyRadius = 0;       // 0..100 %
  int32_t PolyMode = 0;         // 0 polygon, 1 star
  int32_t SimplifyLimit = 0;    // 20..100 tenths
  int32_t SimplifyMaxError = 0; // 10..200
  bool SimplifyAuto = false;
  int32_t DialogLeft = 0;
  int32_t DialogTop = 0;
};

// ---- character-map bookmarks ------------------------------------------------------------------------
constexpr int MAXBOOKMARKS = 5;
struct Tbookmark {
  int32_t VIEW = 0;     // MAPVIEW value
  int32_t RANGE = 0;
  int32_t LEAD = 0;     // lead-byte item
  int32_t ROW = 0;
  std::string CAPTION;
  std::string EXTFONT;  // reference font name (glyph-list view)
  bool USED = false;
};

// ---- the globals ------------------------------------------------------------------------------------
extern TMETRICS METRICS;
extern TMETRICS TEMPMETRICS;  // kept by the metrics dialogs for Reset
extern TGUIDELINES GUIDELINES;
extern TCCDSTORE CCDSTORE;
extern TOTRECORD OTRECORD;
extern TGASP GASP;
extern tntable NTABLE;
extern Tttcdata TTCDATA;
extern TTOOLOPTIONS TTOOLBOX;
extern std::array<Tbookmark, MAXBOOKMARKS + 1> BOOKMARKS;  // 1..5

extern std::string THISPATH;   // installation folder; "enc" holds the reference data
extern std::string TRANSPATH;  // the user's data folder
extern std::string TEMPORY;    // folder for temporary copies of opened fonts
extern uint16_t VARSEL;        // variation master being edited, 0 = default outline
extern uint16_t EDITLEVEL;     // 0 ordinary glyph; 1 or 2 with variation masters
extern uint16_t MAPVIEW;       // 1 Unicode blocks, 2 code pages, 3 glyph lists
extern uint16_t NUMGSUB, NUMGPOS;
extern int32_t GOTGDEF;
extern bool VARON, VALIDATEON;
extern int32_t FINDVIEW;       // 0 edit window, 1 glyph list, 2 Unicode blocks
extern int64_t C;              // scratch loop counter
extern int32_t NUMRANGES;      // gasp ranges kept by the gasp dialog
extern int32_t NUMLCID;        // languages defined
extern std::array<uint8_t, MAXLANG + 1> HAVELANG;  // languages the open font has names for
extern int32_t NUMBOOKMARKS;
extern bool DELETING;          // a batch run proceeds with the colour-layer window closed

// ---- name-table routines ----------------------------------------------------------------------------
// Clears every name string of every defined language, the language blocks, the per-language
// flags and HAVELANG; ids, names and display order stay.
void ZERONAMES();
// Maps a name record's language id to a language number (never 2); 0 when unknown.
uint16_t GETLANGUAGE(uint16_t lcid);
// Defines the next language; id is decimal text, or hexadecimal after "$".
void ADDLANG(const std::string& name, const std::string& id);
// Places language n into the display order.
void ADDORD(int32_t n);

}  // namespace ZELK3H
