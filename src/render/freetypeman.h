// FREETYPEMAN: one font drawn many times at one pixel size: the full-font preview and the
// location viewer of the variation window. CFONT holds the font's character map in glyph and in
// code order, the glyphs no code reaches, ratios for laying out cells and lines, and per glyph a
// FreeType outline cached at the pixel size last asked for with its metrics, name and colour
// index. The unit also answers pair kerning (with kerning-class leaders), keeps the 8-bit coverage
// bitmap plain glyphs are rasterised into and holds the Unicode block table of the glyph grid.
//
// The source is the open font (outlines through the bridge, kerning from the kerning store) or a
// font file opened with FreeType. FTLIB must be set (FREETYPETEXT::FTT_INIT, or FTLIB :=
// FREETYPEINT::FTINIT()) before anything here runs.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colour/colourmod.h"
#include "model/nodesunit_record.h"

struct FIBITMAP;

namespace FREETYPEMAN {

using COLOURMOD::TCOLORRECORD;

struct TGLYPHENCODE {
  uint16_t glyph = 0;
  uint32_t code = 0;
  friend bool operator==(const TGLYPHENCODE&, const TGLYPHENCODE&) = default;
};
using TGLYPHENCODEARRAY = std::vector<TGLYPHENCODE>;

// The per-glyph cache entry.
struct TGLYPHDATA {
  uint32_t code = 0;          // the highest code mapping to the glyph; 0 = unmapped
  FT_Outline outline{};       // 26.6 pixels at outlineSize; no points = nothing cached
  int32_t outlineSize = 0;
  FT_Glyph_Metrics metrics{};  // 26.6 pixels, with the outline
  std::string name;           // "" = not yet known
  uint32_t colourIndex = 0;   // 1-based colour base record, 0 = none
};

constexpr int MAXGLYPHSLOTS = 65536;

struct Tcurrentfont {
  std::string fileName;
  FT_Face face = nullptr;
  TGLYPHENCODEARRAY byGlyph;
  TGLYPHENCODEARRAY byCode;
  std::vector<TGLYPHDATA> glyphs;  // 65,536 entries once CF_CLEAR has run
  std::vector<uint16_t> unmapped;
  int32_t numCodes = 0;
  int32_t numGlyphs = 0;
  double heightRatio = 0;
  double advanceRatio = 0;
  double ascentRatio = 0;
  int32_t unitsPerEm = 0;
  int32_t isOpenFont = 0;
  int32_t pixelSize = 0;
  int32_t spaceGlyph = 0;
  bool hasColour = false;
  int32_t numPalettes = 0;
};

extern Tcurrentfont CFONT;
extern FT_Library FTLIB;

// ---- colour seam ---------------------------------------------------------------------------------
// What the previews need of the colour subsystem. Empty members answer "no colour"; the colour
// subsystem fills them (COLOURMOD::INSTALLCOLOURHOOKS).
struct TCOLOURRENDERHOOKS {
  std::function<uint8_t()> COLOURKIND;  // 0 none, 1 layers, 2 strike images, 3 SVG documents
  std::function<bool()> GOTCOLOUR;
  std::function<int32_t()> GETNUMPALETTES;
  std::function<uint16_t(uint16_t glyph)> GETCOLOURINDEX;
  std::function<bool(uint16_t glyph)> ISCOLOURGLYPH;
  // The glyph's layers into nodes.ColourLayers, topmost first.
  std::function<bool(uint16_t glyph, NODESUNIT::TNODES& nodes)> GETCOLOURINFO;
  std::function<TCOLORRECORD(uint16_t index, uint16_t palette)> GETCOLOUR;
  // The glyph's strike image at ppem (32-bit, premultiplied, owned by the caller) with its origin
  // in font units; strike 0 chooses one.
  std::function<FIBITMAP*(uint16_t glyph, uint16_t ppem, int16_t& originX, int16_t& originY, uint16_t strike)>
      FI_LOAD_SBIX;
  // Loads the glyph's document into the SVG rasteriser: 0 loaded, 2 no document, else failed.
  std::function<int32_t(uint16_t glyph)> LOAD_SVG;
  // Renders the loaded document (see SVGRASTER::RenderSVG).
  std::function<bool(uint8_t* target, int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t scale)>
      RENDER_SVG;
};
TCOLOURRENDERHOOKS& COLOURHOOKS();
// The open font's colour kind as the hooks report it (0 without them).
uint8_t COLOURKIND();

// ---- the font ----------------------------------------------------------------------------------------
void CF_CLEAR();
// Loads the source: "" = the open font, else a font file (face 0). False when FreeType cannot
// open the file (CFONT is then empty).
bool CF_LOAD(const std::string& file);
uint16_t CF_GET_CHAR_INDEX(FT_Face face, uint32_t code);
// The glyph's outline at CFONT.pixelSize, from the cache or made and cached. outline receives a
// shallow copy (do not release it); the metrics are in CFONT.glyphs[glyph].metrics.
bool CF_LOADGLYPH(FT_Face face, uint32_t glyph, FT_Outline& outline);
// An uncached outline of the open font's glyph at scale pixels per font unit; the caller releases
// it with FT_Outline_Done(FTLIB, ...).
bool TT_LOADGLYPH(uint32_t glyph, FT_Outline& outline, double scale);
std::string CF_GETGLYPHNAME(uint16_t glyph, uint32_t code);
// Pair kerning in pixels at CFONT.pixelSize.
double CT_GET_KERNING(FT_Face face, uint32_t left, uint32_t right);
void CF_CLEAR_GLYPH(uint16_t glyph);
void CF_CLEAR_ARRAY();
// Releases every cached outline, the code lists and the face of a font file.
void CF_RELEASE();
void ORDERARRAY(TGLYPHENCODEARRAY& list, bool byGlyph);

// ---- coverage bitmap -------------------------------------------------------------------------------
// A zeroed 8-bit grey bitmap of width x height (pitch: width rounded up to a multiple of 4).
void INITBMPBUFFER(FT_Bitmap& bitmap, int32_t width, int32_t height);
void CLEARBMPBUFFER(FT_Bitmap& bitmap);
// Renders the outline anti-aliased with its origin x pixels from the left and y from the top.
bool BMPBUFFER_PUTGLYPH(FT_Bitmap& bitmap, const FT_Outline& outline, double x, double y);
// Releases the bitmap's buffer (the record becomes empty).
void DONEBMPBUFFER(FT_Bitmap& bitmap);

inline int32_t SHORTTO26DOT6(int32_t v) { return v * 64; }

// ---- Unicode blocks -----------------------------------------------------------------------------------
struct Tsc {
  uint32_t start = 0, end = 0;  // inclusive
  std::string name;
};
constexpr int NUMSCRIPTS = 241;
extern std::vector<Tsc> SC;
void POPULATESCRIPTS();
// Row (from 0) of the first block holding code; -1 for none.
int32_t GETSCRIPTFM(uint32_t code);
bool INSCRIPT(int32_t index, uint32_t code);

// ---- colour glyphs ----------------------------------------------------------------------------------
bool ISCOLOURGLYPH(uint16_t glyph);
// The glyph's SVG document rendered into a 32-bit buffer (bytes red, green, blue, alpha; rows
// from the top) with its origin at (x, y); a missing document leaves a red square with a white
// cross and answers false.
bool FT_RENDER_COLOUR_SVGGLYPH(uint8_t* buffer, int32_t width, int32_t height, uint16_t glyph, int32_t x, int32_t y,
                               uint16_t ppem);
// The strike images cached per glyph while a preview is open.
std::vector<FIBITMAP*>& SBIX_BUFFER();
void CLEAR_SBIX_BUFFER();

}  // namespace FREETYPEMAN
