/*
 * Gathers the advance widths that several font readers report for one font at one location, in a
 * map keyed by glyph index. The fontTools script runs first and creates an entry for each glyph;
 * hb-shape then fills in the glyphs the text uses, and FreeType is asked last, for the entries
 * already in the map. A failed command or library call is recorded as a test failure but does not
 * stop the function, so later steps check their handles.
 */
#include "support/readers_metrics.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <regex>
#include <sstream>
#include <vector>

#include "support/scripted.h"

namespace zelktest {

namespace {

// Prints five integers per glyph: index, glyph set width, instance advance, xMin less lsb, and the
// outline flag. The reading loop in readersMetrics depends on this order. The font is opened a
// second time and HVAR deleted before instancing, so that the second width has to come from gvar.
const char* kToolsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.misc.roundTools import otRound
from fontTools.varLib import instancer
path = sys.argv[1]
loc = {}
for part in filter(None, sys.argv[2].split(',')):
    tag, value = part.split('=')
    loc[tag] = float(value)
f = TTFont(path)
gs = f.getGlyphSet(location=loc)
order = f.getGlyphOrder()
hvar = [otRound(gs[n].width) for n in order]
f = TTFont(path)
if 'HVAR' in f:
    del f['HVAR']
i = instancer.instantiateVariableFont(f, loc) if loc else f
for g, n in enumerate(order):
    adv, lsb = i['hmtx'][n]
    gl = i['glyf'][n]
    outlined = gl.isComposite() or gl.numberOfContours > 0
    if outlined:
        gl.recalcBounds(i['glyf'])
    print(g, hvar[g], adv, (gl.xMin if outlined else 0) - lsb, int(outlined))
)PY";

// Returns one (glyph index, x advance) pair per shaped glyph in output order, so a glyph used
// twice appears twice. The advances are those after shaping, with any kerning included.
std::vector<std::pair<int, int>> shaped(const std::filesystem::path& font, const std::string& text,
                                        const std::string& location, const char* funcs) {
  std::string json;
  const std::string variations = location.empty() ? "" : " --variations=" + shellQuote(location);
  EXPECT_EQ(runCommand(std::string("hb-shape --font-funcs=") + funcs + " --output-format=json --no-glyph-names" +
                           variations + " " + shellQuote(font.string()) + " " + shellQuote(text),
                       &json),
            0)
      << json;
  std::vector<std::pair<int, int>> out;
  // The lazy gap stops at the first "ax" after each "g", so {"g":36,"cl":0,"ax":1366} gives (36,
  // 1366).
  const std::regex glyph(R"re("g":(\d+).*?"ax":(-?\d+))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), glyph); it != std::sregex_iterator(); ++it)
    out.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  return out;
}

}  // namespace

std::map<int, TReadMetrics> readersMetrics(const std::filesystem::path& font, const std::string& text,
                                           const std::string& location) {
  std::map<int, TReadMetrics> m;
  std::string out;
  EXPECT_EQ(runCommand("/usr/bin/python3 -c " + shellQuote(kToolsScript) + " " + shellQuote(font.string()) + " " +
                           shellQuote(location),
                       &out),
            0)
      << out;
  std::istringstream in(out);
  // Stops at the first row that does not yield five integers, so empty output leaves the map
  // empty.
  for (int g = 0, hvar = 0, gvar = 0, origin = 0, outlined = 0; in >> g >> hvar >> gvar >> origin >> outlined;) {
    m[g].outlined = outlined != 0;
    m[g].toolsHvar = hvar;
    m[g].toolsGvar = gvar;
    m[g].toolsOrigin = origin;
  }
  // For a glyph shaped more than once, the last advance wins.
  for (const auto& [g, ax] : shaped(font, text, location, "ot")) {
    m[g].hbOt = ax;
    m[g].shaped = true;
  }
  for (const auto& [g, ax] : shaped(font, text, location, "ft")) m[g].hbFt = ax;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0);
  if (face && !location.empty()) {
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face, &mm) == 0) {
      std::vector<FT_Fixed> coords(mm->num_axis);
      // FreeType takes coordinates for the axes in order, so axes the location does not name stay
      // at their defaults.
      for (FT_UInt a = 0; a < mm->num_axis; ++a) coords[a] = mm->axis[a].def;
      std::istringstream parts(location);
      for (std::string part; std::getline(parts, part, ',');) {
        const size_t eq = part.find('=');
        // Only four-character tags are accepted: in "wght=700" the equals sign is at index 4.
        // Other parts are skipped.
        if (eq != 4) continue;
        const FT_ULong tag = FT_MAKE_TAG(part[0], part[1], part[2], part[3]);
        for (FT_UInt a = 0; a < mm->num_axis; ++a)
          if (mm->axis[a].tag == tag) coords[a] = FT_Fixed(std::stod(part.substr(eq + 1)) * 65536.0);
      }
      EXPECT_EQ(FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data()), 0);
      FT_Done_MM_Var(lib, mm);
    }
  }
  // FT_LOAD_NO_SCALE gives advances in font units, comparable with the fontTools numbers. A glyph
  // that fails to load keeps 0.
  for (auto& [g, r] : m)
    if (face && FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      r.ft = face->glyph->advance.x;
  // The face goes first, because closing the library also destroys the faces still open in it.
  if (face) FT_Done_Face(face);
  if (lib) FT_Done_FreeType(lib);
  return m;
}

}  // namespace zelktest
