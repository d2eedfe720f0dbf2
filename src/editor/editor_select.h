// The Select tool (edit mode 1): picking and moving points, off-curve controls and cubic
// handles, the rubber band, the origin and advance lines, selection drags, closing an open
// contour on its first point and moving the components of a composite glyph. Called by the
// shared press, move and release code after its common part.
#pragma once

#include <cstdint>

#include "editor/editor_seams.h"
#include "model/nodesunit_record.h"

namespace SELECTTOOL {

// x, y are canvas pixels; fx, fy the pointer in font units.
void PRESS(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);
void MOVE(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y, int32_t fx, int32_t fy);
// True when the release was a component move of a composite glyph (nothing else runs then).
bool RELEASECOMPONENTS(int32_t x, int32_t y);
void RELEASE(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);

// A background picture (or outline, or colour picture) is there to be selected.
bool BACKPRESENT();
// The whole canvas in pixels.
NODESUNIT::TRECT CANVASRECT();

}  // namespace SELECTTOOL
