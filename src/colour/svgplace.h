// SVGPLACE: an SVG glyph document laid into its em inside an outer document that covers a given
// area, as the rasteriser hands it to librsvg.
//
// librsvg draws a group with an opacity (or a mask, a filter) on a surface of its own the size of
// the viewport it is given, and keeps only what falls inside that viewport. A glyph document's
// viewport is its em, from the origin down, while a glyph mostly draws above the baseline, at
// negative y: drawn in the em, such a part of the glyph would be lost. So the document becomes an
// inner svg element of one em (x = 0, y = 0, width and height the em, nothing clipped), with its
// own viewBox and other attributes, inside an outer svg whose viewBox is the area to draw, in
// the document's units: the outer viewport is then that whole area.
#pragma once

#include <string>

namespace SVGPLACE {

struct TAREA {
  double x = 0, y = 0, width = 0, height = 0;
};

// The document placed so; empty when no root element is found. The root's x, y, width, height
// and overflow attributes give way to those of the em; a prolog (declaration, doctype, comments)
// stays in front of the outer element.
std::string PLACEINEM(const std::string& document, double em, const TAREA& area);

}  // namespace SVGPLACE
