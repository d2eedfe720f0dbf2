// COLOURMOD: the layered colour model (the colour glyphs with their layers, as a COLR table
// holds them, and the palettes of a CPAL table), the exchange with an outline's colour-layer
// block, the COLR and CPAL readers and writers, clearing and renumbering of every colour kind,
// the image folder and the installation of the colour hooks of the font engine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_record.h"

namespace COLOURMOD {

using NODESUNIT::TNODES;

// One colour, 4 bytes in CPAL order.
struct TCOLORRECORD {
  uint8_t blue = 0, green = 0, red = 0, alpha = 0;
  friend bool operator==(const TCOLORRECORD&, const TCOLORRECORD&) = default;
};

// A layer as the table holds it: big-endian values.
struct TLAYERRECORD {
  uint16_t glyph = 0;    // big-endian
  uint16_t palette = 0;  // big-endian; 0xFFFF paints in the foreground colour
};
struct TBASEGLYPHRECORD {
  uint16_t glyph = 0;       // big-endian
  uint16_t firstLayer = 0;  // big-endian, as read
  uint16_t layerCount = 0;  // big-endian
  std::vector<TLAYERRECORD> layers;  // painting order, bottom first
};

// A palette holds at least NUMCOLOURS entries (entries are added through SETNUMCOLOURS, which
// grows every palette; entries beyond NUMCOLOURS are kept but not in use).
using TPALETTE = std::vector<TCOLORRECORD>;

// ---- state --------------------------------------------------------------------------------------
// The lists exist once made (reading, CREATEDEFAULTPALETTE, SETCOLOURINFO); clearing empties them.
extern std::unique_ptr<std::vector<TBASEGLYPHRECORD>> COLOURGLYPHLIST;
extern std::unique_ptr<std::vector<std::unique_ptr<TPALETTE>>> PALETTELIST;
extern std::array<uint8_t, 65535> COLRGLYPHS;  // 1 when the glyph has a base record
extern uint16_t NUMCOLOURS;                    // entries per palette
extern TCOLORRECORD FOREGROUNDCOLOUR;
extern NODESUNIT::TCOLOURLAYERS LASTCOLOURS;
extern std::array<uint8_t, 14> COLRHEAD;
extern std::array<uint8_t, 12> CPALHEAD;

// The state of the colour tables read from the open font, which decides whether a save copies
// a table as it came or writes it from the model.
struct TCOLOURSOURCE {
  bool colr = false, cpal = false, sbix = false, svg = false;  // read from the font
  uint16_t colrVersion = 0, cpalVersion = 0;
  bool colrEdited = false, cpalEdited = false;  // the model was changed since reading
  bool sbixUnknown = false;  // the sbix table holds records the program does not model
  // Glyphs were removed that the font's COLR version 1 data still draw (or the table could not be
  // followed): the table is left out of saves.
  bool colrLost = false;
};
extern TCOLOURSOURCE SOURCE;
// Tests set this to make every save write the colour tables from the model (COLR version 1
// and a CPAL table with version-1 data are still copied: the model does not hold their data).
extern bool FORCEREWRITE;

// ---- colour glyphs ----------------------------------------------------------------------------------
bool GETCOLOURINFO(uint16_t glyph, TNODES& nodes);
// Stores the layers of nodes as the glyph's layers. Refused (false, with a message) while the
// font's COLR table has version 1 data, which the model cannot write.
bool SETCOLOURINFO(uint16_t glyph, TNODES& nodes);
uint16_t GETCOLOURINDEX(uint16_t glyph);
void UPDATECOLRLIST();
bool INLASTCOLOURS(uint16_t glyph);
bool GOTCOLOUR();
// By the font's colour kind: the glyph has layers (1), image records (2) or a document (3).
bool ISCOLOURGLYPH(uint16_t glyph);
// True while layer edits are refused (the font's COLR table has version 1 data).
bool COLRLOCKED();

// ---- palettes -----------------------------------------------------------------------------------------
TCOLORRECORD MAKECOLOUR(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
int32_t GETNUMPALETTES();
TCOLORRECORD GETCOLOUR(uint16_t index, uint16_t palette);
void SETCOLOUR(uint16_t index, uint16_t palette, TCOLORRECORD colour);
// Sets the number of entries in use; every palette grows to hold them (new entries zero).
void SETNUMCOLOURS(uint16_t n);
void ADDPALETTE();
void DELETEPALETTE(int32_t n);
void CREATEDEFAULTPALETTE();
void PREMULTIPLYCOLOUR(TCOLORRECORD& colour);

// ---- clearing -------------------------------------------------------------------------------------------
void CLEARCOLORLIST();
void CLEARPALETTELIST();
void CLEARCOMPONENTLIST(std::vector<TLAYERRECORD>& list);
void CLEARCOLOURINFO();
void CLEARCOLOURINFO(uint8_t kind);
void CLEARCOLOURDIRECTORY();
// Renumbers the colour data after glyphs first..last (0-based, inclusive) of count glyphs are
// deleted. Every kind the font holds data of is renumbered (a font may carry several).
void REMOVECOLORGLYPHS(uint16_t first, uint16_t last, uint8_t kind, uint16_t count);

// The font's COLR table with version 1 data, taken from the font on the first removal of glyphs
// and renumbered by every removal since (empty before, and once colrLost is set).
extern std::vector<uint8_t> COLRV1TABLE;
// Renumbers the glyph ids of a whole COLR table with version 1 data (header included) after glyphs
// first..last are removed: the records of those glyphs leave the base glyph and clip lists, the
// ids above them move down. False, with table as it was, when a glyph that stays still draws one
// that goes or the table cannot be followed.
bool RENUMBERCOLRV1(std::vector<uint8_t>& table, uint16_t first, uint16_t last);

// ---- byte order ---------------------------------------------------------------------------------------
inline uint16_t SWAPWORD(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t SWAPLONG(uint32_t v) { return zelk::swap32(v); }

// ---- COLR and CPAL ----------------------------------------------------------------------------------
// Readers over a whole table (header included); false for a table that is cut short or whose
// offsets and counts point outside it (the model is then left empty).
bool READCOLRINFO(const uint8_t* table, size_t length);
bool READCPALINFO(const uint8_t* table, size_t length);
// Why the last READCPALINFO refused its table, in words for the user; empty after a success.
extern std::string CPALDAMAGE;
// Writers append the whole table (header included) and return its length; 0 when the data do
// not fit the table's 16-bit fields (a message says so).
uint32_t WRITECOLRINFO(zelk::ByteWriter& f, uint16_t glyphcount);
uint32_t WRITECPALINFO(zelk::ByteWriter& f);

// ---- the image folder ---------------------------------------------------------------------------------
// A private folder of this program run for the open font's images and documents: made with a
// unique name on first use, removed (with everything in it) when the next font is opened or
// made, and with the private temporary folder when the program ends.
std::filesystem::path IMAGEFOLDER();
// Removes the current image folder; the next IMAGEFOLDER() makes a new one.
void DROPIMAGEFOLDER();

// ---- conversion between colour kinds -----------------------------------------------------------------
// Writes the SVG document of a layered glyph into its document file and marks the glyph as having
// one. nodes is the composed layer outline (every contour's tag: its layer counted from the
// bottom), layers the glyph's colour-layer block. False when the file cannot be written.
bool CONVERT_LAYERSVG(const TNODES& nodes, const NODESUNIT::TCOLOURLAYERS& layers, uint16_t unitsperem,
                      uint16_t glyph);
// Renders the glyph's SVG document into one PNG image per strike and records them in the glyph's
// sbix records (each strike's origin from the drawing's bounds); deletes the document when
// deletesvg. False when there is nothing to render.
bool CONVERT_SVGAPPLE(uint16_t unitsperem, uint16_t glyph, bool deletesvg);
std::string XTRAN(int32_t value);
std::string YTRAN(int32_t value);
inline bool ISZERO(const NODESUNIT::TPOINT& p) { return p.x == 0 && p.y == 0; }
// The oversampling factor of a strike rendering at scale pixels per font unit.
int32_t OVERSAMPLING(double scale);

// ---- hooks ------------------------------------------------------------------------------------------------
// Installs the colour readers, the table writers and the codec's image-bounds seam into the
// font engine. Only the colour members of the shared hook records are set.
void INSTALLCOLOURHOOKS();

}  // namespace COLOURMOD
