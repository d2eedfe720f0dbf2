// One-shot outline repairs of the touch-up tool: smoothing nodes, straightening segments,
// connecting open contours, removing the overlap at chosen nodes and inserting extreme points,
// plus the joining of open contours shared with the drawing tools.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace TOUCHUP {

using NODESUNIT::TPOINT;

TPOINT MIDPOINT(const TPOINT& a, const TPOINT& b);
// Handle offsets for a smooth node p1 between p0 and p2: c1 incoming, c2 outgoing.
bool GETSMOOTHPOINTS(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, TPOINT& c1, TPOINT& c2);
bool TUP_SMOOTH(uint32_t tag, int16_t viewmode, bool all);
bool TUP_STRAIGHTEN(uint32_t tag, int16_t viewmode, bool all);
bool TUP_CONNECT(uint32_t tag, int16_t viewmode, int16_t d);
// Removes the overlap at one chosen node or between two nodes on two closed contours; reports
// its own errors. On success contour and point become 0.
bool TUP_REMOVEOVERLAP(uint32_t tag, int16_t viewmode, uint16_t& contour, uint16_t& point);
bool TUP_ADDEXTREMA(uint16_t selected);

// ---- joining open contours ----
bool POINTSPROX(const TPOINT& a, const TPOINT& b, uint16_t d);
// Appends contour c2 to the end of c1, or closes c1 when c2 = c1. False (nothing changed) only
// when the outline has no room for the moment the two contours are both held.
bool CONNECTCONTOURS(int c1, int c2);
bool CHECKCONNECT(int c, const TPOINT& p, uint16_t d);
uint16_t CHECKEXTENDCONTOURS(int c);
uint16_t CHECKEXTENDCONTOURSOFFCURVE(int c);

}  // namespace TOUCHUP
