// The preview strip: bitmap, waterfall, text line and single glyphs.
#include "render/freetypeint_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "render/freetypeman.h"

namespace FREETYPEINT {

using NODESUNIT::TNODES;

namespace {

// The outline the renderers move, scale and rasterise (one for the unit).
TNOUTLINE& work() {
  // Allocated on the first call and kept until exit. Every place() overwrites it, so nothing may
  // rely on its contents after a later draw.
  static const std::unique_ptr<TNOUTLINE> w = newOutline();
  return *w;
}

TNODES& glyphNodes() {
  static const std::unique_ptr<TNODES> n = NODESUNIT::newNodes();
  return *n;
}

double emOf(const TPreview& p) { return p.unitsPerEm == 0 ? 1000.0 : p.unitsPerEm; }

int32_t roundi(double v) { return static_cast<int32_t>(zelk::pround(v)); }

// Bitmap pixels per window pixel: 1 unless the record holds a usable ratio.
double ratioOf(const TPreview& p) {
  return std::isfinite(p.pixelRatio) && p.pixelRatio > 0 && p.pixelRatio <= 16 ? p.pixelRatio : 1.0;
}

// The bitmap pixels that cover `logical` window pixels (rounded up; logical itself at ratio 1).
int32_t devicePixels(int32_t logical, double ratio) {
  // The 1e-9 absorbs floating-point excess before rounding up: 100 * 1.1 comes out a hair above
  // 110 and would otherwise become 111.
  return ratio == 1.0 ? logical : static_cast<int32_t>(std::ceil(logical * ratio - 1e-9));
}

// Rasterises the work outline anti-aliased into the preview's bitmap (nothing without one).
void render(TPreview& p, TNOUTLINE& o) {
  // FreeType draws into the bitmap it is given without clearing it, so successive calls build up a
  // line of glyphs; callers clear the bitmap first.
  if (!p.bitmap.buffer || o.outline.n_points == 0) return;
  FT_Library lib = FTLIBRARY();
  if (lib) FT_Outline_Get_Bitmap(lib, &o.outline, &p.bitmap);
}

// Copies the record's outline, moves it by dx font units, scales it and places it at (x, y),
// given in 26.6 pixels, then renders it.
void place(TPreview& p, FT_Pos dx, double scale, FT_Pos x, FT_Pos y) {
  // Works on a copy so that p.outline stays in unscaled font units; the waterfall places the same
  // outline once per size. dx is in 26.6 form too (64 per font unit) and goes in before scaling,
  // while x and y are added after it so that they are not scaled.
  TNOUTLINE& o = work();
  o = p.outline;
  FT_Outline_Translate(&o.outline, dx, 0);
  FT_SCALE(o.outline, scale);
  FT_Outline_Translate(&o.outline, x, y);
  render(p, o);
}

}  // namespace

TPreview::~TPreview() {
  if (bitmap.buffer) {
    if (FT_Library lib = FTLIBRARY()) FT_Bitmap_Done(lib, &bitmap);
  }
}

// The old bitmap is released before the size is tested, so a zero width or height returns false
// and leaves the preview without a buffer. The drawing functions then still work out positions but
// render nothing.
bool PV_CREATEBITMAP(TPreview& p) {
  p.width = p.requestedWidth;
  p.height = p.requestedHeight;
  p.rendered = 0;
  p.frame = {p.x, p.y, p.x + p.width, p.y + p.height};
  FT_Library lib = FTLIBRARY();
  if (p.bitmap.buffer && lib) FT_Bitmap_Done(lib, &p.bitmap);
  FT_Bitmap_Init(&p.bitmap);
  p.bufferSize = 0;
  if (p.width == 0 || p.height == 0 || !lib) return false;
  // The next multiple of 32 strictly above the width: 100 gives 128, and 64 gives 96.
  const int pitch = (p.width / 32 + 1) * 32;
  std::vector<unsigned char> buffer(static_cast<size_t>(pitch) * p.height, 0);
  FT_Bitmap scratch;
  FT_Bitmap_Init(&scratch);
  scratch.rows = p.height;
  scratch.width = p.width;
  scratch.pitch = pitch;
  scratch.buffer = buffer.data();
  scratch.num_grays = 256;
  scratch.pixel_mode = FT_PIXEL_MODE_GRAY;
  // The conversion gives p.bitmap a buffer allocated by FreeType, which FT_Bitmap_Done can later
  // free. The scratch header only borrows the vector's memory and must not be passed to it.
  if (FT_Bitmap_Convert(lib, &scratch, &p.bitmap, 4) != 0) {
    FT_Bitmap_Done(lib, &p.bitmap);
    FT_Bitmap_Init(&p.bitmap);
    return false;
  }
  p.bitmap.num_grays = 256;
  p.bufferSize = std::abs(p.bitmap.pitch) * static_cast<int32_t>(p.bitmap.rows);
  PV_CLEARBITMAP(p);
  return true;
}

void PV_CLEARBITMAP(TPreview& p) {
  if (p.bitmap.buffer) std::memset(p.bitmap.buffer, 0, static_cast<size_t>(std::abs(p.bitmap.pitch)) * p.bitmap.rows);
}

bool PV_CREATEPREVIEW(TPreview& p, const TNODES& outline) {
  PV_CLEARBITMAP(p);
  NODESTOOUTLINE(outline, p.outline);
  FT_BBox bb{};
  FT_Outline_Get_BBox(&p.outline.outline, &bb);
  const double ratio = ratioOf(p);
  const int32_t H = p.height, W = devicePixels(p.width, ratio);
  // baseline window rows above the bottom
  int32_t b = bb.yMax != 0 ? roundi(double(bb.yMin) / double(bb.yMax - bb.yMin + 1) * (14 - H)) : H - 10;
  b = std::max(b, 10);
  b = std::min(b, H - 10);
  // An outline with nothing above the baseline, or an empty one, gets a high baseline in place of
  // the computed one.
  if (bb.yMax < 1) b = H - 20;
  const FT_Pos baseline = FT_Pos(roundi((b + 12) * ratio)) * 64;
  const double em = emOf(p);
  const int32_t w = roundi(double(bb.xMax - bb.xMin) / 64.0);
  int32_t s = w;
  // Narrow glyphs are spaced as if 0.390625 em wide: at 1000 units per em a 200-unit glyph counts
  // as 391, so a size of 100 pixels would get a cell of 63 pixels. inkWidth still uses the true
  // width w.
  if (w / em < 0.390625) s = roundi(em * 0.390625);
  p.sizeIndex = std::clamp(p.sizeIndex, 1, LADDERSIZES);
  p.sizesDrawn = 0;
  p.cellWidth.fill(0);
  p.inkWidth.fill(0);
  p.pixelSize.fill(0);
  auto cell = [&](int i) { return roundi(1.6 * s * (SIZELADDER[static_cast<size_t>(i)] / em)); };
  auto draw = [&](int i, int32_t left) {
    const double scale = SIZELADDER[static_cast<size_t>(i)] / em;
    // Moving by -xMin puts the left edge of the ink, not the glyph's origin, at the left edge of
    // the cell.
    place(p, -bb.xMin, scale, FT_Pos(left) * 64, baseline);
    ++p.sizesDrawn;
    p.cellWidth[static_cast<size_t>(i)] = cell(i);
    p.inkWidth[static_cast<size_t>(i)] = roundi(w * scale);
    p.pixelSize[static_cast<size_t>(i)] = SIZELADDER[static_cast<size_t>(i)];
  };
  // The chosen size is centred, then higher entries go to its right and lower ones to its left.
  // With W 400 and a cell of 60 it starts at 170 and the next at 230. Entries never reached keep
  // the zeros filled in above.
  const int32_t centred = W / 2 - cell(p.sizeIndex) / 2;
  int32_t left = centred;
  for (int i = p.sizeIndex; i <= LADDERSIZES && left < W; ++i) {
    draw(i, left);
    left += cell(i);
  }
  left = centred;
  for (int i = p.sizeIndex - 1; i >= 1; --i) {
    left -= cell(i);
    if (left <= -2 * cell(i)) break;
    draw(i, left);
  }
  p.rendered = 1;
  return true;
}

bool PV_CREATEPREVIEWSTRING(TPreview& p, uint16_t current, uint16_t partner) {
  if (p.unitsPerEm == 0) p.unitsPerEm = 1000;
  PV_CLEARBITMAP(p);
  const double ratio = ratioOf(p);
  p.scale = p.textSize / emOf(p);
  p.baselineRow = roundi(p.height * 0.25 * ratio);
  const FT_Pos baseline = FT_Pos(p.baselineRow) * 64;
  p.currentSlot = 0;
  // The pen stays a double through the whole line; only the stored and drawn positions are
  // rounded, so rounding errors do not add up from slot to slot.
  double pen = 10.0 * ratio;
  const bool variable = ZELK3H::VARON;
  const int32_t count = std::clamp(p.slotCount, 0, MAXSLOTS);
  static TTHMOD::TEMPGLYPH temp;
  for (int i = 1; i <= count; ++i) {
    const size_t si = static_cast<size_t>(i);
    p.slotKerning[si] = 0;
    p.slotX[si] = roundi(pen);
    const uint16_t g = p.slotGlyph[si];
    if (g == current) {
      // The glyph being edited comes from the live records instead of being reopened, so the line
      // shows its present state.
      const TNODES& live = (variable && !p.atLocation) ? NODESUNIT::DEFAULTNODES : NODESUNIT::NODES;
      // The first occurrence is taken unless a later one is followed by partner: for the slots A B
      // A V with current A and partner V, slot 1 is replaced by slot 3.
      if (p.currentSlot == 0 || (partner != 0 && i < count && p.slotGlyph[si + 1] == partner)) p.currentSlot = i;
      NODESTOOUTLINE(live, p.outline);
    } else {
      TNODES& n = glyphNodes();
      TTHMOD::OPENGLYPH(n, temp, g, false);
      if (variable && p.atLocation) {
        if (temp.NUMCOMPONENTS == 0) {
          if (TTHMOD::INTERPOLATESEAM) TTHMOD::INTERPOLATESEAM(n, 0, g, p.location);
        } else {
          TTHMOD::COMPOSEVAR(temp, n, g + 1, 0, 9999, 1, &p.location);
        }
        NODESUNIT::ADDALLCONTROLSN(n);
      } else if (temp.NUMCOMPONENTS > 0) {
        TTHMOD::COMPOSE(temp, n, g + 1, 0, 9999);
      }
      // An outline too big for FreeType comes back empty with advance 0, so its slot draws nothing
      // and moves the pen by the kerning alone.
      NODESTOOUTLINE(n, p.outline);
    }
    int32_t k = 0;
    if (p.kerning && i > 1) {
      bool found = false;
      const int16_t v = TTHMOD::KERNPAIR(p.slotGlyph[si - 1], g, found);
      if (found) {
        k = v;
        p.slotKerning[si] = k;
      } else {
        // NOKERN marks a pair that was not found, as distinct from a pair found with value 0; k
        // stays 0 so the pen is not affected.
        p.slotKerning[si] = NOKERN;
      }
    }
    const bool colour = p.colourOn && FREETYPEMAN::ISCOLOURGLYPH(g);
    p.slotColour[si] = colour ? 1 : 0;
    // Where font x = 0 lands: with pen 10, kerning -50, origin 0 and scale 0.05 it is 7.5. An
    // advance of 600 then takes the pen to 37.5. A colour glyph is not drawn here but still
    // advances the pen.
    p.slotOrigin[si] = pen + (k - p.outline.origin) * p.scale;
    if (!colour) place(p, FT_Pos(k - p.outline.origin) * 64, p.scale, static_cast<FT_Pos>(zelk::pround(pen * 64)), baseline);
    pen += (k + p.outline.advance - p.outline.origin) * p.scale;
  }
  // The entry after the last slot holds the end of the line, so slotX needs room for MAXSLOTS + 1
  // as an index.
  p.slotX[static_cast<size_t>(count) + 1] = roundi(pen);
  p.rendered = 1;
  return true;
}

void PV_DRAWGLYPHSK(TPreview& p, const TNODES& outline, int32_t shift) {
  const double ratio = p.pixelRatio > 0 ? p.pixelRatio : 1.0;
  const double scale = 50.0 * ratio / emOf(p);
  // Centres the advance width, not the ink: at 1000 units per em and ratio 1, an advance of 600 is
  // 30 pixels, so a 200-pixel box starts it at 85. The shift plays no part in this and moves the
  // glyph off centre.
  const int32_t left = roundi(p.width - scale * (outline.AdvanceX - outline.OriginX)) / 2;
  const int32_t height = roundi(p.height / ratio);  // the box's height on the screen
  const int32_t baseline = roundi((height - (height + 43) / 2) * ratio);
  PV_CLEARBITMAP(p);
  NODESTOOUTLINE(outline, p.outline);
  place(p, FT_Pos(shift) * 64, scale, FT_Pos(left) * 64, FT_Pos(baseline) * 64);
}

void PV_DRAWGLYPH(TPreview& p, const TNODES& outline) { PV_DRAWGLYPHSK(p, outline, 0); }

TPVRECT PV_PREVIEWRECT(const TPreview& p) { return {p.x, p.y, p.x + p.width, p.y + p.height}; }

bool PV_INRECT(const TPVRECT& r, int32_t x, int32_t y) {
  // All four edges count as inside, so neighbouring rectangles that share an edge both match on
  // it.
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// The corner boxes reach one pixel outside the preview at the top and at their own side, and ten
// pixels into it.
TPVRECT PV_LEFTRECT(const TPreview& p) { return {p.x - 1, p.y - 1, p.x + 10, p.y + 10}; }

TPVRECT PV_RIGHTRECT(const TPreview& p) {
  return {p.x + p.width - 10, p.y - 1, p.x + p.width + 1, p.y + 10};
}

}  // namespace FREETYPEINT
