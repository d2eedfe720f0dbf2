// BMPUNIT: the template picture shown behind the glyph being edited: loading it as a pale
// two-tone picture at a threshold, sizing it to the zoom and keeping its place in font units.
// IMPORTTRACE.LOAD_BW_IMAGE: the two-tone picture loader it uses.
#pragma once

#include <cstdint>
#include <string>

#include "colour/monofilter.h"

namespace IMPORTTRACE {
// The picture file as a two-tone picture (grey level 183); nullptr when it cannot be read.
MONOFILTER::PBITMAP LOAD_BW_IMAGE(const std::string& filename, uint8_t threshold);
}  // namespace IMPORTTRACE

namespace BMPUNIT {

struct tbmp {
  bool loaded = false;
  uint16_t dispwidth = 0, dispheight = 0;  // view pixels
  int16_t originx = 0, originy = 0;        // font units of the top-left corner
  uint8_t threshold = 128;
  uint16_t unitheight = 1000;              // height in font units
  MONOFILTER::PBITMAP bgrabitmap;
  uint16_t pixheight = 0, pixwidth = 0;
  int16_t offsetx = 0, offsety = 0;
  std::string filename;
  int32_t strike = 0;
};

extern tbmp BACKBMP;

void CLEAR_IMAGE(tbmp& bmp);
// Sets filename to the chosen picture (choose returns "" when cancelled); false when cancelled.
bool IMPORT_IMAGE(const std::string& chosen, tbmp& bmp);
bool LOAD_IMAGE(tbmp& bmp);
// Sizes the picture for zoom scale (view pixels per font unit), the view's top-left corner at
// font position (x, y).
bool SIZE_IMAGE(double scale, int16_t x, int16_t y, tbmp& bmp);

}  // namespace BMPUNIT
