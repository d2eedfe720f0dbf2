// FREETYPETEXT: what the full-font preview draws straight into the window after the coverage
// bitmap: paragraph labels, block headings with the cell frames and captions of the grid, and the
// queued colour glyphs.
#pragma once

#include <cstdint>

#include "draw/qzdraw.h"
#include "render/freetypetext.h"

namespace FREETYPETEXT {

bool FTT_PUTPARAPREVIEWHDC(QZDRAW::HDC context, const FTTEXTFLAG& flags);
bool FTT_PUTGRIDPREVIEWHDC(QZDRAW::HDC context, const FTTEXTFLAG& flags);
// Draws the colour queue: layers and strike images into the context, SVG documents into the
// 32-bit buffer (bytes red, green, blue, alpha, rows of bufferWidth x 4 bytes).
bool FTT_PUTCOLOURGLYPHS(QZDRAW::HDC context, uint8_t* buffer, uint16_t bufferWidth, uint16_t bufferHeight,
                         int32_t ignored, int32_t palette, double size, const FTTEXTFLAG& flags);

}  // namespace FREETYPETEXT
