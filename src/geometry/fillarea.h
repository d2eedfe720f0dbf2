// The area an outline fills (non-zero winding). FreeType's anti-aliased rasteriser gives the
// coverage of an outline handed to it; the contours of the editor are measured by sweeping their
// edges row by row, each point of the plane counted once however many contours wind round it
// (anti-aliased coverage adds up where two contours run along one another, so a contour drawn
// twice would count its curved edges twice). The overlap merges compare the area before and
// after (a merge keeps the area it covers).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "geometry/j_polybezier.h"

namespace FILLAREA {

// Area in square units of an outline whose points are in 26.6 pixels (one pixel per unit);
// negative when FreeType refuses the outline.
double RENDEREDAREA(const FT_Outline& outline);
// Area in square units that the contours fill together (non-zero winding), each point counted
// once: the curves are followed to within 1/32 unit, and where contours lie on one another the
// place is filled once. Dropped contours (Count 0) are left out; an open contour is filled as if
// closed. Negative when a point is not finite or lies a million units out.
double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours);
// The areas of two outlines filled the same way, to be compared: as FILLEDAREA while both fit in
// maxPixels units across; larger ones are scaled down together to that size and their pixel
// centres counted (much less time; a pixel is in or out as a whole).
void FILLEDAREAS(const J_POLYBEZIER::ArrayOfPolyBezier& a, const J_POLYBEZIER::ArrayOfPolyBezier& b, int maxPixels,
                 double& areaA, double& areaB);
// The area, in square units, that one outline fills (non-zero winding) and the other does not, at
// the pixel centres of a grid of one pixel per unit (the outlines scaled down together to
// maxPixels across when larger), leaving out the pixels along the edges: a pixel counts only when
// its eight neighbours differ the same way, so edges moved by rounding count nothing, and ink
// lost or gained in a wedge or a lobe does. Negative when an outline cannot be filled.
double CHANGEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& a, const J_POLYBEZIER::ArrayOfPolyBezier& b,
                   int maxPixels = 2048);

}  // namespace FILLAREA
