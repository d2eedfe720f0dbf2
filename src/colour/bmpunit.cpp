/*
 * Fills and sizes the record of the picture drawn behind the glyph, which can be a template file,
 * an sbix image or an SVG document. Each source has a loading step that stores pixel sizes and a
 * sizing step that relies on them, so loading comes first. Template and sbix pictures are loaded
 * once and sized again for a new zoom, while an SVG document is rendered at the zoom and has to be
 * loaded again. An sbix picture's moved origin is written back to the glyph's records. LASTSTRIKE
 * carries the chosen strike from one glyph to the next.
 */
#include "colour/bmpunit.h"

#include "colour/zelkmedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"

namespace IMPORTTRACE {
MONOFILTER::PBITMAP LOAD_BW_IMAGE(const std::string& filename, uint8_t threshold) {
  MONOFILTER::PBITMAP pic = MONOFILTER::LOADPICTURE(filename);
  if (!pic) return nullptr;
  return MONOFILTER::FilterMono(*pic, threshold, 183, false);
}
}  // namespace IMPORTTRACE

namespace BMPUNIT {

void TFIRELEASE::operator()(FIBITMAP* b) const {
  if (b) ZELKMEDIA::MEDIA().FreeImage_Unload(b);
}

tbmp BACKBMP;
uint16_t LASTSTRIKE = 0;

namespace {

// Every field zero and the bitmaps released (a template picture held before goes with it).
void zeroRecord(tbmp& bmp) {
  // A fresh record starts with threshold 128 and unitheight 1000, so those two are set to 0
  // separately.
  bmp = tbmp{};
  bmp.threshold = 0;
  bmp.unitheight = 0;
}

// A display size in view pixels: at least 1, at most what a view coordinate holds.
uint16_t displaySize(double v) {
  // Written as a negated test so that NaN also gives 1. A size of 0.4 gives 1 and 40000 gives
  // 32767.
  if (!(v >= 1)) return 1;
  return static_cast<uint16_t>(std::min<double>(zelk::pround(v), 32767));
}

// fisource at the display size (bilinear), or nothing while the picture is drawn stretched.
void rescale(tbmp& bmp) {
  // Dropped before the early return, so a copy made for an earlier zoom is not left behind.
  bmp.fiscaled.reset();
  if (bmp.toolarge || !bmp.fisource) return;
  bmp.fiscaled.reset(ZELKMEDIA::MEDIA().FreeImage_Rescale(bmp.fisource.get(), bmp.dispwidth, bmp.dispheight, FILTER_BILINEAR));
}

}  // namespace

void CLEAR_IMAGE(tbmp& bmp) {
  bmp.fiscaled.reset();
  bmp.fisource.reset();
  bmp.bgrabitmap.reset();
  bmp.loaded = false;
  // zeroRecord leaves 0 here, which would make SIZE_IMAGE compute a display height of 0.
  if (bmp.unitheight == 0) bmp.unitheight = 1000;
  bmp.filename.clear();
}

bool IMPORT_IMAGE(const std::string& chosen, tbmp& bmp) {
  if (chosen.empty()) {
    bmp.filename.clear();
    return false;
  }
  // CLEAR_IMAGE empties filename, so the new name is stored after it.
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
  // The sizes are read before the bitmap is moved into the record, because b is null afterwards.
  bmp.pixwidth = static_cast<uint16_t>(b->Width);
  bmp.pixheight = static_cast<uint16_t>(b->Height);
  bmp.bgrabitmap = std::move(b);
  bmp.loaded = true;
  return true;
}

bool SIZE_IMAGE(double scale, int16_t x, int16_t y, tbmp& bmp) {
  if (bmp.pixheight == 0) return true;
  bmp.dispheight = static_cast<uint16_t>(zelk::pround(bmp.unitheight * scale));
  // Taken from the rounded height to keep the proportions: 400 by 200 pixels shown 500 high become
  // 1000 wide.
  bmp.dispwidth = static_cast<uint16_t>(zelk::pround(double(bmp.dispheight) / bmp.pixheight * bmp.pixwidth));
  bmp.offsetx = static_cast<int16_t>(zelk::pround((bmp.originx - x) * scale));
  // Font units count upwards and view pixels downwards, hence the minus sign.
  bmp.offsety = static_cast<int16_t>(-zelk::pround((bmp.originy - y) * scale));
  return true;
}

bool LOAD_BACKIMAGESBIX(uint16_t glyph, uint16_t strike, tbmp& bmp) {
  uint32_t s = strike == 0 ? LASTSTRIKE : strike;
  if (s < 1 || s > COLOURSBIX::NUMSTRIKES) s = COLOURSBIX::NUMSTRIKES;
  // Stored before the image is looked for, so a glyph without one does not lose the chosen strike.
  // Without strikes it becomes 0.
  LASTSTRIKE = static_cast<uint16_t>(s);
  zeroRecord(bmp);
  if (s == 0) return false;
  const uint16_t ppem = COLOURSBIX::SBIX_PPEM[s];
  int16_t ox = 0, oy = 0;
  PFIBITMAP image;
  try {
    image.reset(COLOURSBIX::FI_LOAD_SBIX(glyph, ppem, ox, oy, static_cast<uint16_t>(s)));
  } catch (...) {
    return false;
  }
  if (!image || ppem == 0) return false;
  bmp.toolarge = false;
  bmp.offsetx = ox;
  bmp.offsety = oy;
  bmp.pixwidth = COLOURSBIX::SBIX_LOADED_WIDTH;
  bmp.pixheight = COLOURSBIX::SBIX_LOADED_HEIGHT;
  bmp.fisource = std::move(image);
  // Converts pixels to font units: 64 pixels at ppem 32 in a font of 1000 units per em are 2000
  // units high.
  bmp.unitheight = zelk::wrapu16(zelk::pround(double(ZELK3H::METRICS.unitsPerEm) * bmp.pixheight / ppem));
  bmp.strike = static_cast<int32_t>(s);
  bmp.loaded = true;
  return true;
}

bool SIZE_IMAGESBIX(tbmp& bmp, double scale) {
  if (bmp.pixheight == 0) return true;
  if (!std::isfinite(scale) || scale <= 0) return true;
  bmp.dispheight = displaySize(bmp.unitheight * scale);
  bmp.toolarge = bmp.dispheight > MAXSBIXDISPLAY;
  bmp.dispwidth = displaySize(double(bmp.dispheight) / bmp.pixheight * bmp.pixwidth);
  // Top edge = bottom edge + height: -200 + 1000 = 800. UPDATEOFFSET_IMAGESBIX undoes this after a
  // drag.
  bmp.originy = zelk::wrap16(int64_t{bmp.unitheight} + bmp.offsety);
  bmp.originx = bmp.offsetx;
  rescale(bmp);
  return true;
}

bool UPDATEOFFSET_IMAGESBIX(tbmp& bmp, uint16_t glyph) {
  bmp.offsety = zelk::wrap16(int64_t{bmp.originy} - bmp.unitheight);
  bmp.offsetx = bmp.originx;
  auto& glyphs = COLOURSBIX::SBIXGLYPHS();
  if (glyph >= glyphs.size()) return true;
  auto& recs = glyphs[glyph];
  for (uint32_t s = 1; s <= COLOURSBIX::NUMSTRIKES && s <= recs.size(); ++s) {
    COLOURSBIX::Tsbixglyph& r = recs[s - 1];
    // Compared before the record is overwritten, so an unchanged origin does not raise the flag.
    if (r.originx != bmp.offsetx || r.originy != bmp.offsety)
      ZELK3H::METRICS.COLOURFLAGS |= ZELK3H::COLOURFLAG_SBIXMOVED;
    r.originx = bmp.offsetx;
    r.originy = bmp.offsety;
  }
  return true;
}

bool LOAD_BACKIMAGESVG(uint16_t glyph, tbmp& bmp, double scale) {
  zeroRecord(bmp);
  if (!std::isfinite(scale) || scale <= 0) return false;
  COLOURSVG::TPATHBOUNDS b;
  try {
    if (COLOURSVG::AGG_LOAD_SVG(glyph, b) != 0) return false;
  } catch (...) {
    return false;
  }
  bmp.toolarge = false;
  const double w = std::fabs(double(b.x2) - b.x1) * scale, h = std::fabs(double(b.y2) - b.y1) * scale;
  // A document larger than the render limit at this zoom is rendered smaller and drawn stretched.
  double render = scale;
  const double longest = std::max(w, h);
  if (longest > MAXSVGRENDER) {
    // The longest side becomes MAXSVGRENDER: 8192 pixels at scale 2 are rendered at scale 1.
    render = scale * MAXSVGRENDER / longest;
    bmp.toolarge = true;
  }
  bmp.pixwidth = displaySize(std::fabs(double(b.x2) - b.x1) * render);
  bmp.pixheight = displaySize(std::fabs(double(b.y2) - b.y1) * render);
  // y pointing up: the document's top edge is -y1
  const double top = -double(b.y1), bottom = -double(b.y2);
  bmp.offsetx = zelk::clamp16(zelk::pround(b.x1 * render));
  bmp.offsety = zelk::clamp16(zelk::pround(bottom * render));
  bmp.originx = zelk::wrap16(b.x1);
  bmp.originy = zelk::wrap16(zelk::pround(top));
  bmp.dispwidth = bmp.toolarge ? displaySize(w) : bmp.pixwidth;
  bmp.dispheight = bmp.toolarge ? displaySize(h) : bmp.pixheight;
  bmp.fisource.reset(ZELKMEDIA::MEDIA().FreeImage_Allocate(bmp.pixwidth, bmp.pixheight, 32, 0, 0, 0));
  bmp.strike = -1;
  if (!bmp.fisource) {
    // The loaded document is released on this exit too, as it is after rendering.
    SVGRASTER::UnloadSVG();
    return false;
  }
  uint8_t* bits = ZELKMEDIA::MEDIA().FreeImage_GetBits(bmp.fisource.get());
  // Rows may be padded, so the size to fill comes from the pitch and not from the width.
  std::memset(bits, 255, size_t(ZELKMEDIA::MEDIA().FreeImage_GetPitch(bmp.fisource.get())) * bmp.pixheight);
  SVGRASTER::SetMode(1);
  // The bitmap's first row is its bottom one: the rows are written upside down.
  const bool ok = SVGRASTER::RenderSVG(bits, bmp.pixwidth, bmp.pixheight, -int32_t{bmp.offsetx} - 1,
                                       int32_t{bmp.pixheight} + bmp.offsety - 1,
                                       static_cast<int32_t>(zelk::pround(10000 * render)), 1);
  SVGRASTER::UnloadSVG();
  bmp.loaded = true;
  if (!ok) return false;
  bmp.unitheight = 1;
  return true;
}

bool SIZE_IMAGESVG(tbmp& bmp) {
  // A stretched picture keeps the larger display size set when it was loaded, and rescale makes no
  // copy for it.
  if (!bmp.toolarge) {
    bmp.dispheight = bmp.pixheight;
    bmp.dispwidth = bmp.pixwidth;
  }
  rescale(bmp);
  return true;
}

}  // namespace BMPUNIT
