// FREETYPEINT: a FreeType coverage bitmap drawn through the drawing layer.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cstdint>

#include "draw/qzdraw.h"

namespace FREETYPEINT {

// Draws the bottom-left of the bitmap (where the preview strip renders) that covers width x height
// pixels of the context as dark ink on white with its top-left corner at (x, y). ratio is the
// bitmap's pixels per pixel of the context: QT_DEVICEPIXELS of each side are drawn, unscaled on a
// screen of that ratio. multiply blends it with what is drawn already. A bitmap that cannot be
// converted, or an empty area, is reported once (after the paint, never from inside it) and not
// drawn.
void FT_DRAW_BITMAP(QZDRAW::HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, bool multiply,
                    const FT_Bitmap& bitmap, double ratio = 1.0);

}  // namespace FREETYPEINT
