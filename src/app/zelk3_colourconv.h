// The colour commands of the main window: converting the font between colour kinds (the
// conversion dialog, then glyph-wide runs under the progress window) and the colour font mode
// that shows the colour layers window for the current glyph.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZELK3 {

// The per-glyph step of the glyph-wide run 31: the open glyph g (0-based, in NODES) of the source
// colour kind becomes a glyph of the target kind. True when the glyph is to be stored.
bool BATCH_COLOURCONVERSION(uint16_t g);
// The glyphs (0-based) of the run that could not be converted: no document could be written or
// drawn for them. The conversion names them once when the run has ended.
extern std::vector<uint16_t> UNCONVERTED;

}  // namespace ZELK3

namespace ZELKMAIN {

// Global > Colour font conversion: the conversion dialog, then RUNCOLOURCONVERSION.
void hmConversion_4306Click();
// Converts the open font from its colour kind to the kind the dialog left as the target (after a
// confirmation when the font has colour data); false when nothing was converted.
bool RUNCOLOURCONVERSION();
// View > Colour font mode: shows or closes the colour layers window.
void hmColour_1520Click();
// Opens the colour layers window for the current glyph (the map window's double-click too).
void OPENCOLOURWINDOW();

void REGISTERCOLOURCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
