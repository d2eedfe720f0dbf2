// Transforms of the selection: rotate, stretch and skew from the snapshot taken before the drag
// or dialog (NODESUNDO), the same transform applied to the components of a composite glyph
// (within the 2.14 range of the component matrix, else the user chooses between decomposing and
// undoing), and the horizontal and vertical flips of the Contour menu.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace ZELK3 {

using NODESUNIT::TTRANS;

extern TTRANS TTFORM;             // the last rotate, stretch or skew (for the components)
extern TTRANS TRFORM;             // the last flip
extern NODESUNIT::TPOINT ORIGIN;  // the centre of the last flip
extern NODESUNIT::TRECT FLIPRECT; // the bounds of the first contour of the last flip

// Apply the transform in DIABASE::TRANINFO to the selected points of NODESUNDO, writing NODES,
// about the TRANINFO centre; each returns the matrix the outline received.
TTRANS DOROTATE();   // first value: degrees, positive turns clockwise
TTRANS DOSTRETCH();  // x and y in percent
TTRANS DOSKEW();     // x and y angles, clamped to -80..80 degrees (written back)

// The matrix product a.b.
TTRANS TRANTIMES(const TTRANS& a, const TTRANS& b);
// Clamps every entry into -2..2; true when any entry was changed.
bool MAXOUT(TTRANS& m);
// Selects everything (every contour and component) when nothing is selected.
void CHECKSELECTS();
// Transforms component comp of NODES by m about centre; false (the component unchanged) when the
// matrix or the result leaves the 2.14 range.
bool ADDTRANSCOMP(int32_t comp, const TTRANS& m, const NODESUNIT::TPOINT& centre);
// Applies TTFORM to the selected components after a transform of a composite glyph.
void CHECKCOMPTRANS();

// The Contour menu's flips of the selected contours about the centre of the first one's bounds.
void FLIPSELECTED(bool horizontal);

// At a glyph with masters whose default outline is edited: the rotate, stretch or skew last
// applied to NODES from NODESUNDO (every selected point, or every selected component of a
// composite) carried to every master's deltas of the points it moved, so that every location
// shows the same transform. Nothing when no point of the default outline moved. Call it once,
// when the transform is kept (the end of a drag, a confirmed dialog), after the snapshot was taken.
void TRANSFORMMASTERS();

}  // namespace ZELK3
