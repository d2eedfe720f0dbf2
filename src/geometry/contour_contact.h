// Where contours meet at a point the crossing search passes over: a contour running through a
// vertex of another (or of itself), two contours running along each other, a curve touching
// another. The search counts a crossing only inside two curves, so the validator asks here
// whether such a contact is a crossing or only a touch, and where to stand to tell inside from
// outside.
#pragma once

#include <vector>

#include "geometry/j_polybezier.h"

namespace CONTOURCONTACT {

using J_POINT::JPoint;
using J_POLYBEZIER::Jpolybezier;

// True when contour b, moved a tenth of a unit or less in any of eight directions, always crosses
// contour a inside their curves: the two cross where they meet (through a shared vertex, along a
// shared edge). Contours that only touch, at a point or along an edge, part when one moves away
// from the other, and contours that do not meet cross under no shift.
bool CROSSESUNDERSHIFTS(const Jpolybezier& a, const Jpolybezier& b);
// True when closed contour c passes twice through the same point at two of its vertices and
// crosses itself there: the second pass runs from one side of the first to the other.
bool CROSSESITSELFATVERTEX(const Jpolybezier& c);
// A point strictly inside closed contour b (b winds round it) that lies on the same side of
// contour a's outline as the stretch of b's outline beside it: b lies inside a when a winds round
// the point, whether or not the outlines touch elsewhere. The contours come flattened
// (J_POLYBEZIER::windingOutline). False when b encloses nothing found.
bool INSIDEPOINT(const Jpolybezier& b, const std::vector<JPoint>& outlineB, const std::vector<JPoint>& outlineA,
                 JPoint& p);

}  // namespace CONTOURCONTACT
