// Straight edges of the rounded merged outline that run along each other over a length.
//
// Rounding to whole units can lay two straight edges of the merged outline onto one line over a
// length. Run in opposite directions they are a slit that encloses nothing: both edges go and
// the contours on either side are joined across it (a slit within one contour parts it in two).
// Run in the same direction, by one contour that touches itself, they bound a part the contour
// covers twice: the contour is parted in two loops where the edges meet (which changes no
// winding). The smaller loop goes when it lies inside the larger with the same direction (the
// filled area stays the same); otherwise both stay, and the merge takes their edges along each
// other for crossings, to be merged again.
#pragma once

#include "geometry/j_polybezier.h"

namespace NODESUNIT {

// Pairs of straight edges of the contours that run along each other over a length (the validator
// takes them for contours that touch).
int EDGESALONG(const J_POLYBEZIER::ArrayOfPolyBezier& contours);

// Mends the straight edges of the contours (rounded to whole units) that run along each other,
// as above; true when it changed them (segments may be left to tidy: spikes, zero lengths).
bool MENDEDGESALONG(J_POLYBEZIER::ArrayOfPolyBezier& contours);

}  // namespace NODESUNIT
