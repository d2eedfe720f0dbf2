// FREETYPETEXT: the layouts of the full-font preview. Paragraph mode sets a sample text in the
// open font (line breaking within the view, pair kerning); grid mode shows every glyph in cells
// grouped by Unicode block, then the glyphs no code reaches. Plain glyphs are rasterised into the
// coverage bitmap of FREETYPEMAN; colour glyphs are queued and drawn afterwards into the window.
// Layout y values are in pixels from the top of the whole layout; YSCROLL is subtracted to place
// them in the view. Layout pixels are the window's; the coverage bitmap holds pixelRatio bitmap
// pixels per layout pixel (the screen's device pixels), glyphs being rasterised at the pixel size
// of their point size times the ratio.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cstdint>
#include <string>
#include <vector>

namespace FREETYPETEXT {

// The settings the window hands to each renderer.
struct FTTEXTFLAG {
  int32_t left = 0;        // left margin in pixels
  int32_t right = 0;       // right limit in pixels
  int32_t lineExtent = 0;  // grid: height of a glyph band; paragraphs: the line spacing in pixels
  bool kerning = false;
  int32_t maxLines = 0;    // line limit of a run; 0 = none
  double gridSize = 0;     // grid point size
  bool relayout = false;   // lay out again (after a resize or a new text)
  bool gridView = false;   // frame every cell and caption it
  bool hideUnmapped = false;
  int32_t captionNames = 0;  // 1 glyph names, 0 code values
  bool colourOn = false;
  int32_t viewHeight = 0;
  double pixelRatio = 1.0;  // bitmap pixels per layout pixel
  // The ratio, 1 for an unusable one.
  double ratio() const { return pixelRatio > 0 && pixelRatio <= 16 ? pixelRatio : 1.0; }
};

// Glyph ids, -1 marking a paragraph break.
using TGLYPHARRAY = std::vector<int32_t>;

struct tparapreview {
  double size = 0;     // points
  double spacing = 0;  // points
  double top = 0;      // baseline of the first line, 0 = not laid out
  double bottom = 0;
};

struct tcolour {
  double x = 0, y = 0;  // origin in view pixels
  uint16_t glyph = 0;
};

struct tscriptpreview {
  long double top = 0;  // baseline of the group's first row
  double bottom = 0;
  int32_t block = -1;   // row of the Unicode block table, -1 none
  int32_t count = 0;
  int32_t first = 0;    // index into byCode; -1 the unmapped group; -2 the end marker
};

struct TGRIDCELL {
  int32_t x = 0, y = 0;  // top-left corner in view pixels
  uint16_t glyph = 0;
};

// ---- unit state ---------------------------------------------------------------------------------------
extern int32_t DISPLAYMODE;  // 0 glyph grid, 1 paragraphs
extern int32_t YSCROLL;
extern int32_t YMAX;
constexpr int32_t SCREENDPI = 96;

extern std::vector<tparapreview> paragraphs;
extern std::vector<tcolour> colourQueue;  // the first colourCount entries are in use
extern int32_t colourCount;

// grid state
extern int32_t cellWidth, cellHeight, columns, baselineOffset, captionBand;
extern std::vector<tscriptpreview> blockGroups;  // ends with the end marker
extern std::vector<TGRIDCELL> gridCells;          // the first gridCellCount are the cells drawn
extern int32_t gridCellCount;

// ---- paragraphs ------------------------------------------------------------------------------------------
void FTT_INIT();
// The sample text: lines joined by blanks, every empty line one paragraph mark (CR); an error text
// when the file cannot be read.
std::u16string FTT_LOADSAMPLETEXT(const std::string& file);
TGLYPHARRAY FTT_CREATEGLYPHARRAY(FT_Face face, const std::u16string& text, bool hideUnmapped);
void FTT_LOADSINGLEPARADATA(double size, double spacing);
// The bitmap pixel size of a point size: its pixels at SCREENDPI rounded, then times the ratio
// rounded.
int32_t FTT_PIXELSIZE(double points, double ratio);
bool FTT_PUTPARAPREVIEW(FT_Bitmap& bitmap, FT_Face face, TGLYPHARRAY& glyphs, FTTEXTFLAG flags);
bool FTT_PUTGLYPHARRAY(FT_Bitmap& bitmap, FT_Face face, double& x, double& y, TGLYPHARRAY& glyphs, FTTEXTFLAG flags);
// The value rounded to one decimal: 12 gives "12", 12.5 "12.5", 12.25 "12.2".
std::string FORMATPOINTSIZE(double value);
// The text of a paragraph's label, and its y in the view (drawn only when above 1).
std::string PARAGRAPHLABEL(const tparapreview& p);
int32_t PARAGRAPHLABELY(const tparapreview& p);
// Appends a colour glyph to the queue.
void QUEUECOLOURGLYPH(double x, double y, uint16_t glyph);

// ---- grid --------------------------------------------------------------------------------------------
bool FTT_PUTGRIDPREVIEW(FT_Bitmap& bitmap, FT_Face face, FTTEXTFLAG flags);
int32_t FTT_PUTGRIDARRAY(FT_Bitmap& bitmap, FT_Face face, double& x, double& y, TGLYPHARRAY& glyphs, FTTEXTFLAG& flags,
                         int32_t cellW, int32_t cellH, int32_t cols, int32_t baseline, int32_t band);
// Glyph of the drawn cell under a view point, -1 when none.
int32_t FTT_GETGRIDGLYPH(int32_t x, int32_t y);
// The glyphs of a group: the unmapped list or its entries of byCode.
TGLYPHARRAY GROUPGLYPHS(const tscriptpreview& g);
// The heading of a group: "UNMAPPED GLYPHS", the block's name in capitals, or "UNKNOWN".
std::string GROUPHEADING(const tscriptpreview& g);
// A cell's caption: the glyph's name (captionNames 1), "#" + glyph id in the unmapped group, or
// the code in at least 4 upper-case hexadecimal digits.
std::string CELLCAPTION(const tscriptpreview& g, uint16_t glyph, int32_t index, int32_t captionNames);

}  // namespace FREETYPETEXT
