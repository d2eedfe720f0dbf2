// Operations over every glyph of the font under the progress window: each glyph is opened into
// NODESUNIT::NODES, changed and stored. The outline conversions of the Global menu run here.
#pragma once

#include <cstdint>
#include <string>

namespace ZELK3 {

// Runs operation op over glyphs 1..NUMGLYPHS with status text status; true when the run reached
// its end. Operations: 0 the font's outlines to cubic curves (the caller has set
// NODESUNIT::FPOSTSCRIPT to 1), 1 cubic glyphs to quadratic curves, 31 the colour glyphs to the
// colour kind a conversion targets (BATCH_COLOURCONVERSION). Other operations belong to
// commands not built here and run nothing (false).
bool DOGLOBAL(int32_t op, const std::string& status);

}  // namespace ZELK3
