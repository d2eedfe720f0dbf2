// Moving and mapping outlines, and their bounding boxes.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

// Maps one point about a centre; each result coordinate wraps to 16 bits.
TPOINT NTRANSPOINT(const TPOINT& p, const TTRANS& t, const TPOINT& centre);
// Maps contour c of src into the same slots of dest (handles are mapped about (0, 0)).
bool NTRANSCONTOUR(TNODES& dest, const TNODES& src, int c, const TTRANS& t, const TPOINT& centre);
// Maps the points of src that are selected in dest.
bool NTRANSSELECT(TNODES& dest, const TNODES& src, const TTRANS& t, const TPOINT& centre);
// Whether a move of the selection carries the quadratic control of slot i of contour c (the
// off-curve point of the segment leaving slot i). A selected control always moves. The nodes view
// hides off-curve points, so there the off-curve points on both sides of every selected node of a
// TrueType outline move with it, within the node's own contour: the first node of a closed contour
// takes the off-curve point of the segment into its closing copy.
bool CARRIESCONTROL(const TNODES& r, int c, int i, bool nodesView);
// Moves the selected points (or, on a composite with mode 0, the selected components); the
// quadratic controls move as CARRIESCONTROL says.
int32_t TRANSSELNODES(TNODES& r, int16_t dx, int16_t dy, int mode, bool nodesView = false);
// Moves the whole outline (or, on a composite with mode 0, every component).
int32_t TRANSALLNODES(TNODES& r, int16_t dx, int16_t dy, int mode);

// Box of all points and control points.
TBOUND BOUNDS_GLYPHN(const TNODES& r);
// Box including the extremes of the curves; dx tells how far the left edge moved outward
// because of them (left untouched when no curve reaches outside its points).
TBOUND BOUNDS_GLYPHNEXACT(const TNODES& r);
TBOUND BOUNDS_GLYPHNEXACT(const TNODES& r, int16_t& dx);
TRECT BOUNDCONTOUR(int c);
TRECT BOUNDCONTOURN(int c, const TNODES& r);
TRECT BOUNDSELECT();
TRECT BOUNDSTART(const TPOINT& p);
TRECT BOUNDADD(const TRECT& b, const TPOINT& p);
TRECT ADDRECTS(const TRECT& a, const TRECT& b);
bool BOUNDOVERLAP(const TRECT& a, const TRECT& b);
TRECT BOUNDEXTEND(const TRECT& b, int16_t n);
bool INBOUND(const TRECT& b, const TPOINT& p);

}  // namespace NODESUNIT
