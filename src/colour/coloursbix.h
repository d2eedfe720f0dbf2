// COLOURSBIX: the bitmap colour glyphs of an sbix table: strikes, one image record per glyph and
// strike, the image files in the image folder, loading and measuring images.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/zeropages.h"

struct FIBITMAP;

namespace COLOURSBIX {

constexpr uint32_t MAXSTRIKES = 256;

struct Tsbixglyph {
  uint8_t kind = 0;           // 0 no image in this strike, 1 PNG, 2 TIFF, 3 JPEG
  int16_t originx = 0;        // left edge of the image, font units as the editor uses it
  int16_t originy = 0;        // bottom edge of the image, font units likewise
  uint32_t offset = 0;        // position of the image data in the table read (while reading)
  uint32_t length = 0;        // its length
  uint16_t width = 0, height = 0;  // pixel size of the image file, 0 until loaded once
  // The origin offsets as the table stores them (pixels of the strike); written back as they are.
  int16_t tableoriginx = 0, tableoriginy = 0;
  // A record of a graphic type the program does not show ("mask", "pdf " ...): its type and data
  // are kept and written back unchanged.
  std::array<char, 4> keptType{};
  std::shared_ptr<const std::vector<uint8_t>> keptData;
};
using Tsbixstrikes = std::vector<Tsbixglyph>;

extern std::array<uint8_t, 8> SBIXHEADER;
extern uint32_t NUMSTRIKES;
extern std::array<uint16_t, MAXSTRIKES + 1> SBIX_PPEM;  // 1-based
extern std::array<uint16_t, MAXSTRIKES + 1> SBIX_DPI;   // 1-based
// Per glyph id: empty, or one record per strike. Holds 65,535 entries.
// One entry per glyph, built on first use; the empty entries cost no memory.
using TSBIXGLYPHLIST = std::vector<Tsbixstrikes, zelk::ZeroPageAllocator<Tsbixstrikes>>;
TSBIXGLYPHLIST& SBIXGLYPHS();
extern std::string SBIX_LOADED_NAME;
extern uint16_t SBIX_LOADED_WIDTH, SBIX_LOADED_HEIGHT;

using TPROGRESS = void (*)(uint8_t percent);

// Reads a whole sbix table (header included) for a font of glyphcount glyphs and extracts every
// image into the image folder. False for a table cut short or pointing outside itself.
bool READSBIXINFO(const uint8_t* table, size_t length, uint16_t glyphcount, bool progress);
// The two steps of READSBIXINFO: the strike tables and records, then the extraction of every
// image of the same table into its file (returns the number of files written).
bool READSBIXRECORDS(const uint8_t* table, size_t length, uint16_t glyphcount);
uint16_t WRITESBIXGRAPHICS(const uint8_t* table, size_t length, uint16_t glyphcount, bool progress);
// Appends the whole table (header included) built from the records and image files; returns its
// length, 0 when an image file is of a kind a font cannot hold and cannot be converted (a message
// names it).
uint32_t WRITESBIX(zelk::ByteWriter& f, uint16_t glyphcount, bool progress);

std::string GETSBIXFILENAME(uint16_t glyph, uint16_t ppem, uint8_t kind);
std::string GETTYPE(uint8_t kind);
bool ISTYPE(const char* tag, const std::string& s);
uint8_t GETTYPEFROMEXT(const std::string& name);

// Strike editing. Adding a strike beyond the 256th is refused (0).
uint16_t SBIX_ADD_STRIKE(uint16_t glyphcount, uint16_t ppem);
bool SBIX_CHANGE_STRIKE(uint16_t glyphcount, uint16_t strike, uint16_t ppem);
bool SBIX_DELETE_STRIKE(uint16_t glyphcount, uint16_t strike);

// The glyph's image scaled to ppem pixels per em as a 32-bit premultiplied bitmap owned by the
// caller (FreeImage_Unload), or nullptr. strike 0 chooses the strike.
FIBITMAP* FI_LOAD_SBIX(uint16_t glyph, uint16_t ppem, int16_t& originx, int16_t& originy, uint16_t strike);
bool FI_GETSIZES_SBIX(uint16_t glyph);
// The image bounds in font units, y growing upwards: left, top, right, bottom.
bool FI_GETBOUNDS_SBIX(uint16_t glyph, uint16_t upm, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

// Every record's editor origin := the glyph's xMin and yMin (after the glyphs are read).
void SETSBIXORIGINS();
// Detaches every glyph's records; with strikes, also zeroes the strike tables.
void CLEARSBIX(bool strikes);
// Deletes every file (not sub-folders) of folder; failures are ignored.
void DELETEDIRECTORY(const std::string& folder);

// True when some glyph has image records.
bool HASDATA();

}  // namespace COLOURSBIX
