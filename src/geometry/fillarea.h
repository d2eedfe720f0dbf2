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
// Area in square units that the contours fill together (non-zero winding); dropped contours
// (Count 0) are left out. Negative when the outline is too large for FreeType. With maxPixels,
// an outline larger than that across is filled scaled down to it (less time; FreeType flattens
// curves to within a sixteenth of a pixel); otherwise at one pixel per unit.
double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours, int maxPixels = 0);

}  // namespace FILLAREA
