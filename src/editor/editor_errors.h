// The validation marks of the edit panel: the display outline of the validator drawn over the
// glyph, point findings as round markers and outline pieces as thick strokes.
#pragma once

#include <cstdint>

#include "draw/qzdraw.h"

namespace PANELMAIN {

void DRAWERRORS(QZDRAW::HDC dc);
// Display item `item` as a thick stroke, strong when its entry is `selected`.
void DRAWERRORCONTOUR(QZDRAW::HDC dc, uint16_t item, bool antialias, int32_t selected);

}  // namespace PANELMAIN
