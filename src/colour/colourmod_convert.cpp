// Conversion between colour kinds, glyph by glyph: the SVG document of a layered glyph, and the
// strike images rendered from a glyph's SVG document.
#include "colour/zelkmedia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "colour/colourmod.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/svgraster.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"

namespace COLOURMOD {

namespace {

constexpr const char* SVGNAMESPACE = "http://www.w3.org/2000/svg";

std::string hex2(uint8_t v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[v >> 4], digits[v & 15]};
}

// alpha / 255 with three decimals and a point, whatever the locale says.
std::string opacity(uint8_t alpha) {
  const int64_t t = zelk::pround(alpha * 1000.0 / 255.0);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d.%03d", int(t / 1000), int(t % 1000));
  return buf;
}

// The rendered pixels are premultiplied; an image file holds straight colours.
void unpremultiply(FIBITMAP* bmp) {
  const unsigned w = ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp), h = ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp);
  const unsigned pitch = ZELKMEDIA::MEDIA().FreeImage_GetPitch(bmp);
  uint8_t* bits = ZELKMEDIA::MEDIA().FreeImage_GetBits(bmp);
  for (unsigned y = 0; y < h; ++y) {
    uint8_t* px = bits + size_t(y) * pitch;
    for (unsigned x = 0; x < w; ++x, px += 4) {
      const unsigned a = px[FI_RGBA_ALPHA];
      for (int c : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE}) {
        const unsigned v = std::min<unsigned>(px[c], a);  // a bicubic rescale may overshoot
        px[c] = a == 0 ? 0 : uint8_t((v * 255 + a / 2) / a);
      }
    }
  }
}

}  // namespace

std::string XTRAN(int32_t value) { return std::to_string(value); }
std::string YTRAN(int32_t value) { return std::to_string(-int64_t(value)); }

bool CONVERT_LAYERSVG(const TNODES& nodes, const NODESUNIT::TCOLOURLAYERS& layers, uint16_t unitsperem,
                      uint16_t glyph) {
  const std::string name = COLOURSVG::GETSVGFILENAME(glyph);
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  std::string t;
  t += "<svg version=\"1.1\" xmlns=\"";
  t += SVGNAMESPACE;
  t += "\" viewBox=\"0 0 " + std::to_string(unitsperem) + " " + std::to_string(unitsperem);
  t += "\" id=\"glyph" + std::to_string(glyph) + "\">";
  const int count = std::min<int>(layers.layerCount, NODESUNIT::MAXLAYERS);
  // the block entry of a contour's layer (tag 1 = bottom layer = the block's last entry)
  const auto entryOf = [&](int c) { return std::clamp(count + 1 - int(nodes.ContourTag[c]), 1, std::max(count, 1)); };
  const int contours = std::min<int>(nodes.NumContours, NODESUNIT::MAXCONTOURS);
  int previous = 0;
  for (int c = 1; c <= contours; ++c) {
    const int k = entryOf(c);
    const NODESUNIT::TLAYER layer = count > 0 ? layers.layers[k] : NODESUNIT::TLAYER{0, -1};
    // a new path for each layer: two adjacent layers of one glyph may still differ in colour
    if (c == 1 || k != previous) {
      if (c > 1) t += "\" />";
      const uint16_t index = uint16_t(layer.palette);
      const TCOLORRECORD colour = GETCOLOUR(index, 1);
      if (layer.palette == -1) {
        t += "<path fill=\"context-fill\" ";
      } else {
        t += "<path fill=\"#" + hex2(colour.red) + hex2(colour.green) + hex2(colour.blue) + "\" ";
      }
      if (colour.alpha != 255) t += " fill-opacity=\"" + opacity(colour.alpha) + "\" ";
      t += " d=\"";
    }
    previous = k;
    const int s = nodes.ContourStart[c], n = nodes.ContourCount[c];
    if (s < 1 || n < 1 || s + n - 1 > NODESUNIT::MAXPOINTS) continue;
    for (int j = 1; j <= n; ++j) {
      const int pi = s + j - 1;
      const NODESUNIT::TPOINT& p = nodes.Points[pi];
      if (j == 1) {
        t += "M" + XTRAN(p.x) + "," + YTRAN(p.y);
        continue;
      }
      const NODESUNIT::TPOINT& q = nodes.Points[pi - 1];
      const NODESUNIT::TPOINT& out = nodes.Control2[pi - 1];
      const NODESUNIT::TPOINT& in = nodes.Control1[pi];
      if (ISZERO(out) && ISZERO(in)) {
        t += " l" + XTRAN(p.x - q.x) + "," + YTRAN(p.y - q.y);
      } else {
        t += " c" + XTRAN(out.x) + "," + YTRAN(out.y) + " " + XTRAN(p.x + in.x - q.x) + "," +
             YTRAN(p.y + in.y - q.y) + " " + XTRAN(p.x - q.x) + "," + YTRAN(p.y - q.y);
      }
    }
  }
  t += " \" />\n</svg>\n";
  const bool written = std::fwrite(t.data(), 1, t.size(), f) == t.size();
  if (std::fclose(f) != 0 || !written) return false;
  auto& glyphs = COLOURSVG::SVGGLYPHS();
  if (glyph < glyphs.size()) glyphs[glyph] = 1;
  return true;
}

int32_t OVERSAMPLING(double scale) { return scale < 0.25 ? int32_t(zelk::pround(0.8 / scale)) : 1; }

bool CONVERT_SVGAPPLE(uint16_t unitsperem, uint16_t glyph, bool deletesvg) {
  using namespace COLOURSBIX;
  SVGRASTER::TPATHBOUNDS b;
  int32_t status = 1;
  try {
    status = COLOURSVG::AGG_LOAD_SVG(glyph, b);
  } catch (...) {
    status = 1;
  }
  if (status != 0 || unitsperem == 0 || NUMSTRIKES == 0 || glyph >= SBIXGLYPHS().size()) return false;
  const double U = unitsperem;
  int64_t w = std::abs(int64_t(b.x2) - b.x1), h = std::abs(int64_t(b.y2) - b.y1);
  const bool small = w < 16 || h < 16;
  if (small) w = h = zelk::pround(U * 0.5);
  // Renderers place a strike image from the glyph's left side bearing: a simple glyph's outline
  // gains the image's bounds when it is stored, so its left edge is the drawing's or the
  // outline's. A composite keeps its own, and so does a glyph of a variable font (it gains no
  // points; one without an outline keeps a side bearing of 0).
  const bool outline = glyph < TTHMOD::MAXGLYPHS && TTHMOD::GLYPHDATA[glyph].numberOfContours() != 0;
  const bool variable = TTHMOD::HASMASTERSEAM && TTHMOD::HASMASTERSEAM(glyph);
  const bool composite = outline && TTHMOD::GLYPHDATA[glyph].numberOfContours() < 0;
  int32_t lsb = variable ? 0 : b.x1;
  if (outline) {
    const int32_t xMin = TTHMOD::GLYPHDATA[glyph].xMin();
    lsb = variable || composite ? xMin : std::min<int32_t>(lsb, xMin);
  }
  auto& records = SBIXGLYPHS()[glyph];
  records.assign(NUMSTRIKES, Tsbixglyph{});
  for (uint32_t s = 1; s <= NUMSTRIKES; ++s) {
    const uint16_t P = SBIX_PPEM[s];
    Tsbixglyph& r = records[s - 1];
    r = Tsbixglyph{};
    const double scale = P / U;
    const int32_t o = OVERSAMPLING(scale);
    // the image takes in every pixel the drawing reaches: its left and bottom edges are the
    // drawing's rounded down, its right and top edges rounded up (a drawing of less than 16 units
    // either way gets an image of half an em)
    const auto down = [](double v) { return int32_t(std::floor(v + 1e-9)); };
    const auto up = [](double v) { return int32_t(std::ceil(v - 1e-9)); };
    const int32_t ox = down(b.x1 * scale), oy = down(-b.y2 * scale);
    int32_t wp = up(b.x2 * scale) - ox, hp = up(-b.y1 * scale) - oy;
    if (small) wp = hp = int32_t(zelk::pround(w * scale));
    wp = std::max(wp, 1);
    hp = std::max(hp, 1);
    FIBITMAP* bmp = ZELKMEDIA::MEDIA().FreeImage_Allocate(wp * o, hp * o, 32, 0, 0, 0);
    if (!bmp) continue;
    // transparent: rendering composites premultiplied colour over it
    std::fill_n(ZELKMEDIA::MEDIA().FreeImage_GetBits(bmp), size_t(ZELKMEDIA::MEDIA().FreeImage_GetPitch(bmp)) * ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp), uint8_t{0});
    SVGRASTER::SetMode(0);
    try {
      SVGRASTER::RenderSVG(ZELKMEDIA::MEDIA().FreeImage_GetBits(bmp), wp * o, hp * o, -ox * o, (hp + oy) * o,
                           int32_t(zelk::pround(o * 10000.0 * scale)), 1);
    } catch (...) {
    }
    if (o > 1) {
      FIBITMAP* small = ZELKMEDIA::MEDIA().FreeImage_Rescale(bmp, wp, hp, FILTER_BICUBIC);
      ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
      bmp = small;
      if (!bmp) continue;
    }
    unpremultiply(bmp);
    ZELKMEDIA::MEDIA().FreeImage_Save(FIF_PNG, bmp, GETSBIXFILENAME(glyph, P, 1).c_str(), 0);
    ZELKMEDIA::MEDIA().FreeImage_Unload(bmp);
    r.kind = 1;
    r.originx = int16_t(std::clamp<int32_t>(b.x1, INT16_MIN, INT16_MAX));
    r.originy = int16_t(std::clamp<int64_t>(-int64_t(b.y2), INT16_MIN, INT16_MAX));
    // the image stands where the drawing stood, in the strike's pixels (x from the side bearing)
    r.tableoriginx = int16_t(std::clamp<int64_t>(ox - zelk::pround(lsb * scale), INT16_MIN, INT16_MAX));
    r.tableoriginy = int16_t(std::clamp<int32_t>(oy, INT16_MIN, INT16_MAX));
  }
  SVGRASTER::UnloadSVG();
  if (deletesvg) {
    std::error_code ec;
    std::filesystem::remove(COLOURSVG::GETSVGFILENAME(glyph), ec);
  }
  return true;
}

}  // namespace COLOURMOD
