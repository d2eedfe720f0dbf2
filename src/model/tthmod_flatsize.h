// TTHMOD: what the font's composites come to when flattened: per glyph the points, contours and
// component placements of its outline with every component drawn in, and how deep its
// composites nest. Worked out once per glyph, so that a font whose composites fan out (each made
// of many copies of the next) is measured in time in proportion to its glyphs, never by walking
// every copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TTHMOD {

// The most points, contours or component placements a flattened glyph may have: maxp counts the
// points and contours of a composite in 16 bits, and no walk over a composite places more
// components than it may have points.
constexpr uint64_t MAXFLATCOUNT = 0xFFFF;

struct TFLATSIZE {
  uint64_t points = 0;      // of the simple glyphs drawn in, each copy counted (saturates)
  uint64_t contours = 0;    // the same for contours
  uint64_t placements = 0;  // components placed at every level, each copy counted (saturates)
  uint32_t depth = 0;       // 0 for a simple glyph, 1 for a composite of simple glyphs, ...
  bool cut = false;         // some component, at any depth, is left out (see below)
};

// The flattened sizes of every glyph (0-based), from the component records the store holds. A
// component that names a glyph past the font's last, or that closes a loop of composites (the
// one a save leaves out, see COMPONENTCUTS), adds nothing.
std::vector<TFLATSIZE> FLATSIZES();

// Why a glyph of the font cannot be flattened, in words that name it ("glyph #2 (fan01) ..."),
// for the first composite whose nesting passes MAXCOMPOSEDEPTH or whose flattened points,
// contours or placements pass MAXFLATCOUNT; empty when every composite fits.
std::string FLATLIMITREASON(const std::vector<TFLATSIZE>& sizes);
std::string FLATLIMITREASON();

// Why glyph g (0-based) cannot be drawn out into `into` ("a charstring"): with its components
// drawn in it needs more points or contours than an outline record holds.
std::string DRAWNOUTLIMITREASON(uint16_t g, const std::string& into);

// "glyph #g (name)": how a message names glyph g (0-based).
std::string GLYPHWORDS(uint16_t g);

}  // namespace TTHMOD
