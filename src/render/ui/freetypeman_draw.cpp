// Colour glyphs drawn into a drawing context.
#include "render/ui/freetypeman_draw.h"

#include "colour/zelkmedia.h"

#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace FREETYPEMAN {

// FreeType counts y upwards and the context's rows run downwards, hence the subtraction: with
// baseline 100, span row 12 lands on row 88. FreeType's span x values may be negative, and u->x
// shifts them into place.
void RASTERCALLBACK(int y, int count, const FT_Span* spans, void* user) {
  const auto* u = static_cast<const TRASTERUSER*>(user);
  if (!u || !spans) return;
  const QZDRAW::TQTCOLOR c{u->colour.red / 255.0, u->colour.green / 255.0, u->colour.blue / 255.0};
  const int32_t row = u->baseline - y;
  for (int i = 0; i < count; ++i) {
    const int32_t x1 = spans[i].x + u->x;
    // Coverage and alpha are each brought to 0..1 before they are multiplied: coverage 128 with
    // alpha 128 gives about 0.25.
    QZDRAW::QT_DRAWALPHALINE(u->context, x1, row, x1 + spans[i].len, row, c,
                             spans[i].coverage / 255.0 * (u->colour.alpha / 255.0));
  }
}

bool FT_RENDER_COLOUR_HDC(FT_Library library, QZDRAW::HDC context, FT_Outline& outline, int32_t x, int32_t y,
                          int32_t, TCOLORRECORD colour) {
  // Lives on the stack, which is enough because FT_Outline_Render makes its callbacks before it
  // returns.
  TRASTERUSER user{context, x, y, colour};
  FT_Raster_Params params{};
  params.source = &outline;
  // The direct flag sends the spans to gray_spans instead of a target bitmap, so params.target
  // stays null. It works only together with the anti-aliasing flag.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = RASTERCALLBACK;
  params.user = &user;
  return FT_Outline_Render(library ? library : FTLIB, &outline, &params) == 0;
}

// The answer is true even when the glyph does not load and nothing is drawn, so it says nothing
// about ink.
bool FT_RENDER_COLOUR_GLYPH(QZDRAW::HDC context, uint16_t glyph, int32_t x, int32_t y, int32_t ignored,
                            TCOLORRECORD colour, double scale) {
  FT_Outline outline{};
  if (!TT_LOADGLYPH(glyph, outline, scale)) return true;
  FT_RENDER_COLOUR_HDC(FTLIB, context, outline, x, y, ignored, colour);
  // The outline is owned here and must be released with the library that allocated its points.
  FT_Outline_Done(FTLIB, &outline);
  return true;
}

namespace {

// The strike image at its own pixel size with its bottom-left corner at (x, y).
bool drawSbixBitmap(QZDRAW::HDC context, FIBITMAP* image, int16_t x, int16_t y) {
  if (!image) return false;
  return QZDRAW::QT_RENDERFI(context, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                             static_cast<uint16_t>(ZELKMEDIA::MEDIA().FreeImage_GetWidth(image)),
                             static_cast<uint16_t>(ZELKMEDIA::MEDIA().FreeImage_GetHeight(image)), image, false);
}

}  // namespace

// The cache is keyed by glyph alone: ppem and strike choose the image only while the slot is
// empty. A load that gave null is tried again on the next call.
bool FT_RENDER_COLOUR_SBIXGLYPH(QZDRAW::HDC context, uint16_t glyph, int32_t x, int32_t y, uint16_t ppem,
                                uint16_t strike, bool useCache) {
  const TCOLOURRENDERHOOKS& h = COLOURHOOKS();
  const int32_t origin = TTHMOD::GETLEFTMETRIC(glyph);
  // The fallback of 1000 keeps the divisions below from dividing by zero.
  const int32_t upm = ZELK3H::METRICS.unitsPerEm != 0 ? ZELK3H::METRICS.unitsPerEm : 1000;
  int16_t offsetX = 0, offsetY = 0;
  FIBITMAP* image = nullptr;
  auto load = [&] { return h.FI_LOAD_SBIX ? h.FI_LOAD_SBIX(glyph, ppem, offsetX, offsetY, strike) : nullptr; };
  // The cached entry keeps the origin of the image it holds.
  static std::vector<std::pair<int16_t, int16_t>> origins(MAXGLYPHSLOTS);
  if (useCache) {
    FIBITMAP*& slot = SBIX_BUFFER()[glyph];
    if (!slot) {
      slot = load();
      origins[glyph] = {offsetX, offsetY};
    }
    image = slot;
    offsetX = origins[glyph].first;
    offsetY = origins[glyph].second;
  } else {
    image = load();
  }
  if (image) {
    // Offsets are font units scaled to ppem: with ppem 64, offsetX 100, origin 20 and upm 1000 the
    // image moves right by 5.12, rounded to 5 pixels. A positive offsetY moves it up.
    const auto px = static_cast<int16_t>(x + zelk::pround(double(ppem) * (offsetX - origin) / upm));
    const auto py = static_cast<int16_t>(y - zelk::pround(double(ppem) * offsetY / upm));
    drawSbixBitmap(context, image, px, py);
    // An uncached image belongs to this call; a cached one stays in its slot and must not be
    // unloaded here.
    if (!useCache) ZELKMEDIA::MEDIA().FreeImage_Unload(image);
    return true;
  }
  QZDRAW::QT_SETPENWIDTH(context, 1);
  QZDRAW::QT_FILLRECT(context, x, y, x + 11, y + 11, QZDRAW::QTRED);
  QZDRAW::QT_DRAWLINE(context, x, y, x + 11, y + 11, QZDRAW::QTWHITE);
  QZDRAW::QT_DRAWLINE(context, x + 11, y, x, y + 11, QZDRAW::QTWHITE);
  return false;
}

}  // namespace FREETYPEMAN
