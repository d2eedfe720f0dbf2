// Shared set-up of the colour tests: the program's reference data and hooks, the fontTools
// checks kept beside the tests, and renderings of saved fonts by FreeType and librsvg.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "colour/colourmod.h"
#include "colour/svgraster.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace colourtest {

namespace fs = std::filesystem;

inline void initProgram() {
  static bool done = false;
  zelktest::installQuietSeams();
  COLOURMOD::FORCEREWRITE = false;
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  COLOURMOD::INSTALLCOLOURHOOKS();
  done = true;
}

// Runs one mode of colour_oracle.py; its output ("OK" when all is well).
inline std::string oracle(const std::vector<std::string>& args) {
  std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote(ZELK_SOURCE_DIR "/tests/colour/colour_oracle.py");
  for (const auto& a : args) cmd += " " + zelktest::shellQuote(a);
  std::string out;
  zelktest::runCommand(cmd + " 2>&1", &out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The font with three colour kinds (COLR/CPAL, SVG, sbix), built by make_colour_kinds.py.
inline fs::path makeKindsFont(const fs::path& dir) {
  const fs::path out = dir / "kinds.ttf";
  const std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote(ZELK_SOURCE_DIR "/tests/colour/make_colour_kinds.py") +
                          " " + zelktest::shellQuote(ZELK_FONTS_DIR) + " " + zelktest::shellQuote(out.string());
  EXPECT_EQ(zelktest::runCommand(cmd + " 2>&1"), 0);
  return out;
}

inline bool openFont(const fs::path& font) {
  initProgram();
  return TTHMOD::LOADFONT(font.string(), 0);
}
inline bool saveFont(const fs::path& out) {
  TTHMOD::OUTPUTTYPE = 0;
  return TTHMOD::SAVEFONT(0, 0, out.string(), false, false) == TTHMOD::TSAVERESULT::WRITTEN;
}

// What FreeType makes of one glyph with colour loading on.
struct Rendering {
  int error = 0;
  int width = 0, rows = 0, left = 0, top = 0, mode = 0;
  std::vector<uint8_t> pixels;
  friend bool operator==(const Rendering&, const Rendering&) = default;
};

class FreeTypeFont {
 public:
  explicit FreeTypeFont(const fs::path& p) {
    FT_Init_FreeType(&lib_);
    if (FT_New_Face(lib_, p.c_str(), 0, &face_)) face_ = nullptr;
  }
  ~FreeTypeFont() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  bool ok() const { return face_ != nullptr; }
  long glyphs() const { return face_ ? face_->num_glyphs : 0; }
  Rendering render(unsigned glyph, unsigned ppem) {
    Rendering r;
    FT_Set_Pixel_Sizes(face_, 0, ppem);
    r.error = FT_Load_Glyph(face_, glyph, FT_LOAD_COLOR);
    FT_GlyphSlot s = face_->glyph;
    if (!r.error && s->format != FT_GLYPH_FORMAT_BITMAP) r.error = FT_Render_Glyph(s, FT_RENDER_MODE_NORMAL);
    if (r.error) return r;
    const FT_Bitmap& b = s->bitmap;
    r.width = int(b.width);
    r.rows = int(b.rows);
    r.left = s->bitmap_left;
    r.top = s->bitmap_top;
    r.mode = b.pixel_mode;
    const int bytes = b.pixel_mode == FT_PIXEL_MODE_BGRA ? 4 * r.width : r.width;
    for (int y = 0; y < r.rows; ++y) {
      const uint8_t* row = b.buffer + (b.pitch >= 0 ? y * b.pitch : (r.rows - 1 - y) * -b.pitch);
      r.pixels.insert(r.pixels.end(), row, row + bytes);
    }
    return r;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

// librsvg's rendering of an SVG document at 1/10 of its size, placed below the baseline.
inline std::vector<uint8_t> renderDocument(const fs::path& file) {
  const auto data = zelk::readWholeFile(file);
  std::vector<uint8_t> px(200 * 200 * 4, 0);
  SVGRASTER::TPATHBOUNDS b;
  if (!data || SVGRASTER::LoadSVGData(*data, 1000, b) != 0) return {};
  SVGRASTER::RenderSVG(px.data(), 200, 200, 50, 150, 1000, 0);
  SVGRASTER::UnloadSVG();
  return px;
}

inline size_t painted(const std::vector<uint8_t>& px) {
  size_t n = 0;
  for (size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
  return n;
}

}  // namespace colourtest
