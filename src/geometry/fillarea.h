// The area an outline covers on screen: FreeType's anti-aliased rasteriser fills the contours
// with the non-zero winding rule at one pixel per font unit, and the coverage of every pixel is
// added up. The overlap merges compare it before and after (a merge keeps the area it covers).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "geometry/j_polybezier.h"

namespace FILLAREA {

// Area in square units of an outline whose points are in 26.6 pixels (one pixel per unit);
// negative when FreeType refuses the outline.
double RENDEREDAREA(const FT_Outline& outline);
// Area in square units that the contours fill together (non-zero winding) at one pixel per unit;
// dropped contours (Count 0) are left out. Negative when the outline is too large for FreeType.
double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours);
// The areas of two outlines filled the same way, to be compared: as FILLEDAREA while both fit in
// maxPixels units across; larger ones are scaled down together to that size and their pixel
// centres counted (much less time; a pixel is in or out as a whole, where anti-aliased coverage
// of overlapping contours would add up along the edges they share).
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
