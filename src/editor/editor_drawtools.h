// The edit window's drawing and transform tools: the pen and point tools (edit modes 2 to 6),
// the shape tools (polygon or star 7, line 8, rectangle 9, ellipse 10, freehand 15, knife 16) and
// the ruler and drag transforms (ruler 11, rotate 12, stretch 13, skew 14, stroke 18). Their
// press, move and release code runs after the common part of the canvas mouse handlers; x and y
// are canvas pixels (the pointer of a move is ZELK3::POINTERX / POINTERY, not cut to the canvas).
#pragma once

#include <cstdint>

#include "editor/editor_seams.h"

namespace DRAWTOOLS {

using EDITSEAMS::TSHIFT;

// Pen (2), corner curve (3), smooth curve (4), on curve (5), off curve (6).
void PENPRESS(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void PENMOVE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void PENRELEASE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
// The joins of the drawing tools at a release: the current contour's new end reached point 1 of
// another open contour. True when the contours were joined (nothing else runs then).
bool OPENENDJOIN(TSHIFT shift, int32_t x, int32_t y);

// Polygon or star, line, rectangle, ellipse, freehand and knife.
void SHAPEPRESS(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void SHAPEMOVE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void SHAPERELEASE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);

// Ruler, rotate, stretch, skew and stroke.
void TRANSFORMPRESS(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void TRANSFORMMOVE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);
void TRANSFORMRELEASE(int32_t mode, TSHIFT shift, int32_t x, int32_t y);

// ---- shared by the tools -----------------------------------------------------------------------
// The working outline has room for `points` more points and `contours` more contours.
bool ROOMFOR(int32_t points, int32_t contours);
// Says that the outline cannot take what the tool was to add (the outline is left as it was).
void TOOMANY();
// The glyph being edited is a composite (the drawing tools leave it alone).
bool COMPOSITE();
// The glyph has variation masters.
bool HASMASTERS();

// The press, move and release entries of every tool, put into EDITSEAMS::TOOLDOWN/MOVE/UP.
void INSTALL();

}  // namespace DRAWTOOLS
