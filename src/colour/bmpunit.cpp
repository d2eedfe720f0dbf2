#include "colour/bmpunit.h"

#include "model/pascal.h"

namespace IMPORTTRACE {
MONOFILTER::PBITMAP LOAD_BW_IMAGE(const std::string& filename, uint8_t threshold) {
  MONOFILTER::PBITMAP pic = MONOFILTER::LOADPICTURE(filename);
  if (!pic) return nullptr;
  return MONOFILTER::FilterMono(*pic, threshold, 183, false);
}
}  // namespace IMPORTTRACE

namespace BMPUNIT {

tbmp BACKBMP;

void CLEAR_IMAGE(tbmp& bmp) {
  bmp.bgrabitmap.reset();
  bmp.loaded = false;
  if (bmp.unitheight == 0) bmp.unitheight = 1000;
  bmp.filename.clear();
}

bool IMPORT_IMAGE(const std::string& chosen, tbmp& bmp) {
  if (chosen.empty()) {
    bmp.filename.clear();
    return false;
  }
  CLEAR_IMAGE(bmp);
  bmp.filename = chosen;
  return true;
}

bool LOAD_IMAGE(tbmp& bmp) {
  MONOFILTER::PBITMAP b = IMPORTTRACE::LOAD_BW_IMAGE(bmp.filename, bmp.threshold);
  if (!b) {
    bmp.loaded = false;
    return false;
  }
  bmp.pixwidth = static_cast<uint16_t>(b->Width);
  bmp.pixheight = static_cast<uint16_t>(b->Height);
  bmp.bgrabitmap = std::move(b);
  bmp.loaded = true;
  return true;
}

bool SIZE_IMAGE(double scale, int16_t x, int16_t y, tbmp& bmp) {
  if (bmp.pixheight == 0) return true;
  bmp.dispheight = static_cast<uint16_t>(zelk::pround(bmp.unitheight * scale));
  bmp.dispwidth = static_cast<uint16_t>(zelk::pround(double(bmp.dispheight) / bmp.pixheight * bmp.pixwidth));
  bmp.offsetx = static_cast<int16_t>(zelk::pround((bmp.originx - x) * scale));
  bmp.offsety = static_cast<int16_t>(-zelk::pround((bmp.originy - y) * scale));
  return true;
}

}  // namespace BMPUNIT
