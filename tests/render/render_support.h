// Helpers of the rendering tests: opening a shared font in the editor's stores, rasterising a
// FreeType outline into a grey raster, and small outline builders.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "model/nodesunit_record.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "render/freetypeint.h"
#include "support/scripted.h"

namespace rendertest {

inline void initReferenceData() {
  static bool done = false;
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  done = true;
}

// Opens a font file (face 0) in the editor's stores.
inline bool openFont(const std::string& path) {
  initReferenceData();
  return TTHMOD::LOADFONT(path, 0);
}

inline bool openShared(const std::string& name) { return openFont(zelktest::fontPath(name).string()); }

// A grey raster of w x h pixels, rows from the top.
struct Raster {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Raster(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
  uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Renders an outline anti-aliased into the raster after moving it by (dx, dy) in 26.6.
inline void rasterise(FT_Outline& outline, Raster& r, FT_Pos dx, FT_Pos dy) {
  FT_Bitmap bm;
  FT_Bitmap_Init(&bm);
  bm.rows = unsigned(r.h);
  bm.width = unsigned(r.w);
  bm.pitch = r.w;
  bm.buffer = r.px.data();
  bm.num_grays = 256;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Translate(&outline, dx, dy);
  FT_Outline_Get_Bitmap(FREETYPEINT::FTLIBRARY(), &outline, &bm);
  FT_Outline_Translate(&outline, -dx, -dy);
}

// Largest per-pixel difference of two rasters of one size.
inline int maxDifference(const Raster& a, const Raster& b) {
  int m = 0;
  for (size_t i = 0; i < a.px.size(); ++i) m = std::max(m, std::abs(int(a.px[i]) - int(b.px[i])));
  return m;
}

// A closed contour through the given corners (straight segments) appended to nodes.
inline void addPolygon(NODESUNIT::TNODES& n, const std::vector<NODESUNIT::TPOINT>& corners) {
  const int s = n.NumPoints + 1;
  n.NumContours += 1;
  n.ContourStart[n.NumContours] = uint16_t(s);
  int k = s;
  for (const auto& p : corners) {
    n.Points[size_t(k)] = p;
    n.PointFlags[size_t(k++)] = NODESUNIT::PF_ONCURVE;
  }
  n.Points[size_t(k)] = corners.front();
  n.PointFlags[size_t(k++)] = NODESUNIT::PF_ONCURVE;
  n.ContourCount[n.NumContours] = uint16_t(k - s);
  n.NumPoints = uint16_t(k - 1);
}

}  // namespace rendertest
