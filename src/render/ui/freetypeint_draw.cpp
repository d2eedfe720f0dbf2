// FreeType bitmaps through the drawing layer.
#include "render/ui/freetypeint_draw.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "model/windows2.h"
#include "render/freetypeint.h"

namespace FREETYPEINT {

namespace {

// A message box from inside a paint event would paint again before it returns: the report waits
// for the event loop, and each kind of failure is reported once per run.
void reportLater(const std::string& text, const std::string& caption, bool& reported) {
  if (reported) return;
  reported = true;
  QTimer::singleShot(0, [text, caption] { WINDOWS2::MESSAGEBOX(text, caption, 0); });
}

}  // namespace

void FT_DRAW_BITMAP(QZDRAW::HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, bool multiply,
                    const FT_Bitmap& bitmap, double ratio) {
  static bool convertReported = false, contextReported = false;
  static FT_Bitmap scratch = [] {
    FT_Bitmap b;
    FT_Bitmap_Init(&b);
    return b;
  }();
  FT_Library lib = FTLIBRARY();
  if (!lib) return;
  if (!bitmap.buffer) return;  // nothing rendered yet
  const FT_Error err = FT_Bitmap_Convert(lib, &bitmap, &scratch, 4);
  if (err != 0) {
    char caption[8];
    std::snprintf(caption, sizeof caption, "%04X", unsigned(err) & 0xFFFF);
    reportLater("glyph convert err", caption, convertReported);
    return;
  }
  const int32_t w = std::min<int32_t>(QZDRAW::QT_DEVICEPIXELS(width, ratio), int32_t(scratch.width));
  const int32_t h = std::min<int32_t>(QZDRAW::QT_DEVICEPIXELS(height, ratio), int32_t(scratch.rows));
  if (w <= 0 || h <= 0 || scratch.pitch <= 0) {
    reportLater("context err", std::to_string(width), contextReported);
    return;
  }
  const uint8_t* firstRow = scratch.buffer + size_t(scratch.rows - unsigned(h)) * size_t(scratch.pitch);
  QZDRAW::QT_DRAWCOVERAGE(dc, firstRow, w, h, scratch.pitch, x, y, multiply, ratio);
}

}  // namespace FREETYPEINT
