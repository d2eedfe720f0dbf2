// What independent readers make of the horizontal metrics of a variable font file at a location:
// HarfBuzz with its own font functions and with FreeType's, FreeType itself, and fontTools, both
// through HVAR and through gvar's phantom points alone (an instance made without HVAR).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zelktest {

struct TReadMetrics {
  int hbOt = 0, hbFt = 0;  // hb-shape's x advance of the glyph, when the text shaped it
  bool shaped = false;
  long ft = 0;             // FreeType, unscaled
  int toolsHvar = 0;       // fontTools' glyph set width at the location
  int toolsGvar = 0;       // the hmtx advance of fontTools' instance made without HVAR
  int toolsOrigin = 0;     // that instance's glyf xMin less its lsb (its xMin taken as 0 without an outline)
  bool outlined = false;   // the glyph has contours or components
};

// By glyph index: every glyph of the font (fontTools, FreeType), and HarfBuzz's answer for the
// glyphs the text (UTF-8) shapes to. location as hb-shape takes it ("wght=700,wdth=90"); empty
// for the default.
std::map<int, TReadMetrics> readersMetrics(const std::filesystem::path& font, const std::string& text,
                                           const std::string& location);

}  // namespace zelktest
