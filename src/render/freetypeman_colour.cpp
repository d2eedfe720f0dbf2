// Colour glyphs in the previews, the parts that need no drawing context: the colour seam, the
// colour-glyph test, SVG documents rendered into a pixel buffer and the cache of strike images.
#include "colour/zelkmedia.h"

#include <algorithm>
#include <cmath>

#include "model/hooklist.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "render/freetypeman.h"

namespace FREETYPEMAN {

TCOLOURRENDERHOOKS& COLOURHOOKS() {
  static TCOLOURRENDERHOOKS hooks;
  // every member stays empty until its subsystem installs it
  static const bool listed = [] {
    HOOKLIST::AWAITED(hooks.COLOURKIND, "FREETYPEMAN::COLOURHOOKS().COLOURKIND");
    HOOKLIST::AWAITED(hooks.GOTCOLOUR, "FREETYPEMAN::COLOURHOOKS().GOTCOLOUR");
    HOOKLIST::AWAITED(hooks.GETNUMPALETTES, "FREETYPEMAN::COLOURHOOKS().GETNUMPALETTES");
    HOOKLIST::AWAITED(hooks.GETCOLOURINDEX, "FREETYPEMAN::COLOURHOOKS().GETCOLOURINDEX");
    HOOKLIST::AWAITED(hooks.ISCOLOURGLYPH, "FREETYPEMAN::COLOURHOOKS().ISCOLOURGLYPH");
    HOOKLIST::AWAITED(hooks.GETCOLOURINFO, "FREETYPEMAN::COLOURHOOKS().GETCOLOURINFO");
    HOOKLIST::AWAITED(hooks.GETCOLOUR, "FREETYPEMAN::COLOURHOOKS().GETCOLOUR");
    HOOKLIST::AWAITED(hooks.FI_LOAD_SBIX, "FREETYPEMAN::COLOURHOOKS().FI_LOAD_SBIX");
    HOOKLIST::AWAITED(hooks.LOAD_SVG, "FREETYPEMAN::COLOURHOOKS().LOAD_SVG");
    HOOKLIST::AWAITED(hooks.RENDER_SVG, "FREETYPEMAN::COLOURHOOKS().RENDER_SVG");
    return true;
  }();
  (void)listed;
  return hooks;
}

uint8_t COLOURKIND() {
  const TCOLOURRENDERHOOKS& h = COLOURHOOKS();
  return h.COLOURKIND ? h.COLOURKIND() : 0;
}

bool ISCOLOURGLYPH(uint16_t glyph) {
  const TCOLOURRENDERHOOKS& h = COLOURHOOKS();
  return h.ISCOLOURGLYPH && h.ISCOLOURGLYPH(glyph);
}

std::vector<FIBITMAP*>& SBIX_BUFFER() {
  static std::vector<FIBITMAP*> buffer(MAXGLYPHSLOTS, nullptr);
  return buffer;
}

void CLEAR_SBIX_BUFFER() {
  for (FIBITMAP*& b : SBIX_BUFFER()) {
    if (b) ZELKMEDIA::MEDIA().FreeImage_Unload(b);
    b = nullptr;
  }
}

namespace {

// The missing-document mark: an 11 x 11 red square with a white cross whose top-left corner lies
// 4 rows above the baseline at x. Pixels outside the buffer are left alone.
void missingMark(uint8_t* buffer, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (!(x < width - 10 && y < height - 10)) return;
  for (int32_t i = 0; i <= 10; ++i) {
    const int32_t row = y - 4 + i;
    if (row < 0 || row >= height) continue;
    for (int32_t j = 0; j <= 10; ++j) {
      const int32_t col = x + j;
      if (col < 0 || col >= width) continue;
      uint8_t* p = buffer + (size_t(row) * size_t(width) + size_t(col)) * 4;
      const uint8_t gb = (i == j || i + j == 10) ? 255 : 0;
      p[0] = 255;
      p[1] = gb;
      p[2] = gb;
      p[3] = 255;
    }
  }
}

}  // namespace

bool FT_RENDER_COLOUR_SVGGLYPH(uint8_t* buffer, int32_t width, int32_t height, uint16_t glyph, int32_t x, int32_t y,
                               uint16_t ppem) {
  if (!buffer || width <= 0 || height <= 0) return false;
  const TCOLOURRENDERHOOKS& h = COLOURHOOKS();
  const int32_t origin = TTHMOD::GETLEFTMETRIC(glyph);
  const int32_t upm = ZELK3H::METRICS.unitsPerEm != 0 ? ZELK3H::METRICS.unitsPerEm : 1000;
  const int32_t status = h.LOAD_SVG ? h.LOAD_SVG(glyph) : 2;
  // The scale in ten-thousandths, computed in single precision.
  const float s = float(ppem) * 10000.0f / float(upm);
  const auto render = [&] {
    if (h.RENDER_SVG)
      h.RENDER_SVG(buffer, width, height, x - int32_t(zelk::pround(double(ppem) * origin / upm)), y,
                   int32_t(zelk::pround(s)));
  };
  if (status == 0) {
    render();
    return true;
  }
  if (status != 2) render();
  missingMark(buffer, width, height, x, y);
  return false;
}

}  // namespace FREETYPEMAN
