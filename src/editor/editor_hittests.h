// Point hit tests and handle helpers of the edit window: which point, quadratic control, handle
// or contour end lies under the pointer (square boxes of +-tol view pixels, inclusive, first match
// in contour and point order), the handle ends recorded at a press, the axis of a constrained drag
// and the re-alignment of a smooth node's second handle. They work on NODESUNIT::NODES, the view
// mode ZELK3::VIEWMODE and the current point ZELK3::SELCONTOUR / ZELK3::SELPOINT.
// The editing session's own point routines are to take these over; until then the edit window
// keeps them here.
#pragma once

#include <cstdint>

namespace EDITHIT {

// (px, py) lies within tol of (x, y) in x and in y.
bool SPOINTSELECT(int32_t x, int32_t y, int32_t px, int32_t py, int32_t tol);
// Point `point` of contour `contour` lies in the box.
bool POINTSELECT4(int32_t x, int32_t y, int32_t tol, int32_t point, int32_t contour);
// The first contour whose point 1 lies in the box; 0 = none.
int32_t ISOVERAFIRSTPOINT(int32_t x, int32_t y, int32_t tol);
// That point (its quadratic control when it is not a node in the points view) lies in the box.
bool CURPOINTSELECT(int32_t x, int32_t y, int32_t tol, int32_t point, int32_t contour, bool node);
// The first open contour whose last point (in the points view its control when off-curve) lies in
// the box; 0 = none.
int32_t POINTSELECT5(int32_t x, int32_t y, int32_t tol);
// The point within the box nearest (x, y): by position (nodes view, or on-curve nodes), isnode
// true; in the points view also by quadratic control, isnode false. Of points equally near the
// first in contour and point order wins. Outputs are written only on a hit.
bool POINTSELECT(int32_t x, int32_t y, int32_t tol, bool& isnode, int32_t& point, int32_t& contour);
// The same among selected items only.
bool POINTSELECT2(int32_t x, int32_t y, int32_t tol, bool& isnode, int32_t& point, int32_t& contour);
// Nodes view with a current point: its incoming handle end (which = 2, tested first) or outgoing
// handle end (which = 3), non-zero handles only; sets ZELK3::LX, LY to the handle's direction.
bool CONTROLSELECT(int32_t x, int32_t y, int32_t tol, int32_t& which);

// Records the current node's handle ends in ZELK3::P1X..P2Y and sets ZELK3::POK.
bool SETP1P2();
// Axis of a constrained drag: 2 vertical, 1 horizontal, 3 diagonal.
int32_t GETMOVELOCK(uint16_t dx, uint16_t dy);
int32_t SIGN(int32_t v);

// Turns the handles of a node opposite and collinear (c1 incoming, c2 outgoing offsets).
void MAKESMOOTH(int32_t& c1x, int32_t& c1y, int32_t& c2x, int32_t& c2y, bool fix1, bool fix2);
// After the outgoing (LINKCON1) or incoming (LINKCON2) handle of the current node k (a slot) moved,
// turns the other handle to keep the node smooth.
void LINKCON1(int32_t k);
void LINKCON2(int32_t k);

}  // namespace EDITHIT
