// Polygon and star points, freehand contours and the small geometry they use.
#pragma once

#include <cstdint>
#include <vector>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

// Freehand samples in font units, entries 1..count (entry 0 unused).
using TFREEPTS = std::vector<TPOINT>;

// Writes the polygon (star = 1: star) about centre (x1, y1) through (x2, y2) into pts[1..];
// returns the number of points: n + 1 for a polygon, 2n + 1 for a star, 0 when n < 1.
uint16_t POLYBUILD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t n, uint16_t inner,
                   uint16_t star, std::vector<TPOINT>& pts);
int32_t POLYRADIUS(const TRECT& r);
TRECT POLYBOUND(const TRECT& r);
// Appends the freehand samples pts[1..n] to NODES as a new open contour.
void MAKEFREECONTOUR(const TFREEPTS& pts, int32_t n);
bool GETPOINTSCURVE(const TPOINT& p0, const TPOINT& p1, const TPOINT& p2, const TPOINT& p3, TPOINT& c1,
                    TPOINT& c2);
bool SOLVEEQ(int32_t& x, int32_t& y, long double a, long double b, long double c, long double d,
             long double e, long double f);
uint16_t DIST(const TPOINT& a, const TPOINT& b);
// A direction in whole degrees 0..360, measured from +y toward +x when given (dx, dy).
uint16_t ATAN2(int16_t a, int16_t b);

}  // namespace NODESUNIT
