// FREETYPEMAN: colour glyphs drawn straight into a drawing context: one outline in one colour
// through FreeType's span callback, one layer glyph of the open font, and a glyph's strike image.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>

#include "draw/qzdraw.h"
#include "render/freetypeman.h"

namespace FREETYPEMAN {

// What the span callback draws with.
struct TRASTERUSER {
  QZDRAW::HDC context = nullptr;
  int32_t x = 0;         // added to every span's x
  int32_t baseline = 0;  // span row y lands at baseline - y
  TCOLORRECORD colour;
};

// One horizontal line per span, opacity coverage x alpha.
void RASTERCALLBACK(int y, int count, const FT_Span* spans, void* user);
// Fills the outline (26.6 pixels, y up) into the context with its origin at (x, y).
bool FT_RENDER_COLOUR_HDC(FT_Library library, QZDRAW::HDC context, FT_Outline& outline, int32_t x, int32_t y,
                          int32_t ignored, TCOLORRECORD colour);
// One glyph of the open font, uncached, at scale pixels per font unit.
bool FT_RENDER_COLOUR_GLYPH(QZDRAW::HDC context, uint16_t glyph, int32_t x, int32_t y, int32_t ignored,
                            TCOLORRECORD colour, double scale);
// The glyph's strike image with its origin at (x, y); without an image a red square with a white
// cross (answer false). With useCache the image is kept in SBIX_BUFFER for the next call.
bool FT_RENDER_COLOUR_SBIXGLYPH(QZDRAW::HDC context, uint16_t glyph, int32_t x, int32_t y, uint16_t ppem,
                                uint16_t strike, bool useCache);

}  // namespace FREETYPEMAN
