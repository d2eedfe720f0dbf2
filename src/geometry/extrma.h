// Extreme points: finding the outermost curve extremes of an outline and inserting on-curve
// nodes at the horizontal and vertical extremes of curve segments.
#pragma once

#include <cstdint>

#include "model/nodesunit_record.h"

namespace EXTRMA {

using NODESUNIT::TBOUND;
using NODESUNIT::TNODES;

struct EPoint {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t node = 0;  // node that starts the segment holding the extreme
  double t = 0;       // parameter within that segment
};

// The outermost curve extremes beyond the box of the outline's points; the result holds the
// contour numbers of the top, bottom, right and left extremes (0: that extreme lies on a point).
TBOUND FINDEXTREMA(TNODES& n, EPoint& left, EPoint& bottom, EPoint& right, EPoint& top);
// Inserts extreme nodes into every run of NODESUNIT::SEGMENTS, keeping later runs in step.
int32_t ADDEXTREMATOSEGMENTS(TNODES& n);
// Inserts extreme nodes into the run of segments from node first to node last; returns the
// number inserted (0 when none, or when they would not fit in the record).
int32_t ADDEXTREMATOSEGMENT(TNODES& n, int first, int last);
// Writes segment i of src, cut at those of t1..t4 above 0, into dst from node j; returns the end node.
uint16_t ADDEXTREMAAT(TNODES& src, int i, TNODES& dst, int j, double t1, double t2, double t3, double t4);
// Cuts working piece k at t.
int32_t SPLIT(double t, int k);
// Inserts a node into segment i at t; returns the contour number, 0 when nothing was inserted.
int32_t ADDNODET(TNODES& n, int i, double t);
// Merges point k of contour c into point k - 1; returns 1, or 0 for k = 1.
int32_t REMOVEDUPENODE(TNODES& n, int c, int k);

}  // namespace EXTRMA
