// The editing session's point routines: the hit tests of the edit window (in view pixels), the
// neighbours of a point, the rectangles to repaint after a point moved, the node types of the
// Point menu and the point pop-up (corner, smooth, symmetric; on-curve and off-curve in the TT
// points view) and the reversal of the selected contours. They work on NODESUNIT::NODES and the
// selection SELCONTOUR / SELPOINT.
#pragma once

#include <cstdint>

#include "editor/editor_hittests.h"
#include "model/nodesunit_record.h"

namespace ZELK3 {

// The hit tests, the handle record of a press, the drag axis and the smooth-handle math are the
// edit window's own (editor/editor_hittests.h); the session reaches them by these names.
using EDITHIT::CONTROLSELECT;
using EDITHIT::CURPOINTSELECT;
using EDITHIT::GETMOVELOCK;
using EDITHIT::ISOVERAFIRSTPOINT;
using EDITHIT::LINKCON1;
using EDITHIT::LINKCON2;
using EDITHIT::MAKESMOOTH;
using EDITHIT::POINTSELECT;
using EDITHIT::POINTSELECT2;
using EDITHIT::POINTSELECT4;
using EDITHIT::POINTSELECT5;
using EDITHIT::SETP1P2;
using EDITHIT::SIGN;
using EDITHIT::SPOINTSELECT;

// ---- neighbours (slots of NODESUNIT::NODES) ---------------------------------------------------------
// The point before point `point` (point 1: the last real point, n - 1).
int32_t PREVREF(int32_t contour, int32_t point);
// The point after `point` (from n - 1 or n: point 1).
int32_t NEXTREF(int32_t contour, int32_t point);
// The same, stepping `point` along.
int32_t PREVREF2(int32_t contour, int32_t& point);
int32_t NEXTREF2(int32_t contour, int32_t& point);

// ---- repaint rectangles (view pixels, Left/Top/Right/Bottom) ------------------------------------------
// Grows r to hold the 4-pixel square around (x, y).
void ADDRECT(NODESUNIT::TRECT& r, int32_t x, int32_t y);
NODESUNIT::TRECT RECTPLUS(const NODESUNIT::TRECT& r);
// The 4-pixel square around the point; all zero for contour or point 0.
NODESUNIT::TRECT POINTRECT(int32_t contour, int32_t point);
// What to repaint after the point moved: the point, its handles and its neighbours up to the
// next nodes on either side.
NODESUNIT::TRECT POINTSRECT(int32_t contour, int32_t point);

// ---- node types ----------------------------------------------------------------------------------
// Equal and opposite handles (c1 incoming, c2 outgoing offsets).
void MAKESYMETRIC(int32_t& c1x, int32_t& c1y, int32_t& c2x, int32_t& c2y);
// Makes the selected node symmetric when both its handles exist.
void MAKESYMMETRIC();
// The Point menu's node types: unlinked (on curve), smooth (off curve), symmetric.
void NODE_UNLINKED();
void NODE_SMOOTH();
void NODE_SYMMETRIC();

// Repaints the edit window: the canvas and its rulers.
void REPAINTEDIT();

// Reverses the selected contours (the contour of a single selected point).
void REVERSESELECTED();

}  // namespace ZELK3
