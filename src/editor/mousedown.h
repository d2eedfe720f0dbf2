// The left-button press on the edit canvas: the part shared by every tool (drag-state reset,
// press position, snapping onto a hovered first point, background-picture handles), then the
// press code of the current tool.
#pragma once

#include <cstdint>

#include "editor/editor_seams.h"
#include "model/nodesunit_record.h"

namespace MOUSEDOWN {

// A left press at canvas pixel (x, y); returns the area that changed (the panel repaints all).
NODESUNIT::TRECT DOMOUSEDOWN(int32_t button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);

// Canvas pixel of the last press, kept for the drags that measure from it.
extern int32_t PRESSX, PRESSY;

}  // namespace MOUSEDOWN
