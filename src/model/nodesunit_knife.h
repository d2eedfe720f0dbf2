// The knife: finds where a line crosses the contours of NODES, inserts a node at each crossing
// (splitting the curve so that its shape stays) and, when asked, cuts the contours open there.
#pragma once

#include <array>
#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

// One mark per point slot; kept aligned with the points as nodes are inserted and contours cut.
using TCREF = std::array<uint8_t, MAXPOINTS + 2>;

int32_t CUTCONTOURS(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut);
int32_t CUTCONTOURSQUAD(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut);
// Cuts contour c open at point k; afterwards (c, k) designate the first point of the cut end.
bool CUTONPOINT(int& c, int& k, TCREF& marks);
// Whether p lies within 2 pixels of point k (or of point k+1, then k grows by 1).
bool POINTALREADY(int& c, int& k, const TPOINT& p, long double mag);
bool INTERSECTNEW2(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d, TPOINT& r);
bool INTERSECTIOND(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                   double y3, double x4, double y4);
bool SAME_SIGNSD(double a, double b);

}  // namespace NODESUNIT
