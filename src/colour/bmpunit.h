// BMPUNIT: the picture shown behind the glyph being edited: a template picture loaded as a pale
// two-tone picture at a threshold, the glyph's own sbix image of one strike, or its SVG document
// rendered at the zoom; sizing each to the zoom and keeping its place in font units.
// IMPORTTRACE.LOAD_BW_IMAGE: the two-tone picture loader it uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "colour/monofilter.h"

namespace IMPORTTRACE {
// The picture file as a two-tone picture (grey level 183); nullptr when it cannot be read.
MONOFILTER::PBITMAP LOAD_BW_IMAGE(const std::string& filename, uint8_t threshold);
}  // namespace IMPORTTRACE

struct FIBITMAP;

namespace BMPUNIT {

// A FreeImage bitmap owned by the record (released with FreeImage_Unload).
struct TFIRELEASE {
  void operator()(FIBITMAP* b) const;
};
using PFIBITMAP = std::unique_ptr<FIBITMAP, TFIRELEASE>;

// Longest side of the bitmap an SVG document is rendered into; a larger display size is drawn
// from that bitmap stretched (toolarge).
constexpr uint16_t MAXSVGRENDER = 4096;
// Display height above which an sbix picture is drawn from its source bitmap stretched.
constexpr uint16_t MAXSBIXDISPLAY = 800;

struct tbmp {
  bool loaded = false;
  uint16_t dispwidth = 0, dispheight = 0;  // view pixels
  int16_t originx = 0, originy = 0;        // font units of the top-left corner
  uint8_t threshold = 128;
  uint16_t unitheight = 1000;              // height in font units
  MONOFILTER::PBITMAP bgrabitmap;
  uint16_t pixheight = 0, pixwidth = 0;
  // template: offset from the view origin, view pixels; sbix: left and bottom edge in font
  // units; SVG: left edge and minus the bottom edge of the document times the render scale
  int16_t offsetx = 0, offsety = 0;
  std::string filename;
  int32_t strike = 0;       // 0 template or nothing, 1..256 the sbix strike shown, -1 SVG
  PFIBITMAP fisource;       // the sbix image as loaded, or the rendered SVG document
  PFIBITMAP fiscaled;       // fisource at the display size
  bool toolarge = false;    // drawn from fisource stretched to the display size
};

extern tbmp BACKBMP;
// The sbix strike last shown (kept between glyphs).
extern uint16_t LASTSTRIKE;

void CLEAR_IMAGE(tbmp& bmp);
// Sets filename to the chosen picture (choose returns "" when cancelled); false when cancelled.
bool IMPORT_IMAGE(const std::string& chosen, tbmp& bmp);
bool LOAD_IMAGE(tbmp& bmp);
// Sizes the picture for zoom scale (view pixels per font unit), the view's top-left corner at
// font position (x, y).
bool SIZE_IMAGE(double scale, int16_t x, int16_t y, tbmp& bmp);

// The sbix image of glyph (0-based) in strike (0 = the strike last shown; out of range = the
// last strike). False, with the record cleared, when the glyph has no image there.
bool LOAD_BACKIMAGESBIX(uint16_t glyph, uint16_t strike, tbmp& bmp);
// Sizes an sbix picture for the zoom scale (view pixels per font unit).
bool SIZE_IMAGESBIX(tbmp& bmp, double scale);
// After a drag (originx, originy set to the new top-left corner): the same origin goes into
// every strike's record of glyph; the images-edited colour flag is set when one changed.
bool UPDATEOFFSET_IMAGESBIX(tbmp& bmp, uint16_t glyph);
// The SVG document of glyph rendered at scale view pixels per font unit. False, with the record
// cleared, without a document; false with a white bitmap when rendering fails.
bool LOAD_BACKIMAGESVG(uint16_t glyph, tbmp& bmp, double scale);
bool SIZE_IMAGESVG(tbmp& bmp);

}  // namespace BMPUNIT
