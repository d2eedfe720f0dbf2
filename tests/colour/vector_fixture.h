// Shared helpers of the SVG and tracing tests: outlines drawn by librsvg (through the program's
// SVG rasteriser) and compared pixel by pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "colour/svgraster.h"
#include "colour/vectorimport.h"
#include "model/nodesunit.h"
#include "model/seams.h"

namespace vectortest {

namespace fs = std::filesystem;

// A grey coverage picture, one byte a pixel, top row first.
struct Coverage {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x]; }
};

// librsvg's rendering of an SVG document with every path filled black and not stroked: document
// point (x, y) lands on pixel (x * s + dx, y * s + dy).
inline Coverage renderFilled(std::string text, int em, int w, int h, double s, int dx, int dy, double tx = 0,
                             double ty = 0) {
  // The exported contours are separate stroked paths: they are joined into one filled path (each
  // path's opening relative move is absolute) so that counters stay open under the nonzero rule.
  if (text.find("fill:none;stroke:#000000") != std::string::npos) {
    std::string all;
    for (size_t p = text.find(" d=\""); p != std::string::npos; p = text.find(" d=\"", p + 1)) {
      const size_t a = p + 4, b = text.find('"', a);
      std::string d = text.substr(a, b - a);
      if (d.rfind("m ", 0) == 0) d[0] = 'M';
      all += d + " ";
    }
    const size_t svgEnd = text.find('>', text.find("<svg"));
    text = text.substr(0, svgEnd + 1) + "<path transform=\"translate(" + std::to_string(tx) + " " + std::to_string(ty) +
           ")\" style=\"fill:#000000;stroke:none\" d=\"" + all + "\"/></svg>";
  }
  Coverage c;
  c.w = w;
  c.h = h;
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
  SVGRASTER::TPATHBOUNDS b;
  const std::vector<uint8_t> data(text.begin(), text.end());
  if (SVGRASTER::LoadSVGData(data, em, b) != 0) return c;
  SVGRASTER::RenderSVG(rgba.data(), w, h, dx, dy, static_cast<int32_t>(s * 10000 + 0.5), 0);
  SVGRASTER::UnloadSVG();
  c.px.resize(size_t(w) * h);
  for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = rgba[i * 4 + 3];
  return c;
}

inline std::string readText(const fs::path& p) {
  const auto d = zelk::readWholeFile(p);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

// The working outline written as SVG (page `em`) and drawn filled.
inline Coverage renderNodes(const fs::path& dir, int em, int w, int h, double s, int dx, int dy, double tx = 0,
                            double ty = 0) {
  VECTORIMPORT::EXPORTVECTOR(nullptr, static_cast<uint16_t>(em), "outline", dir.string() + "/");
  return renderFilled(readText(dir / "outline.svg"), em, w, h, s, dx, dy, tx, ty);
}

struct Difference {
  double ink = 0;  // coverage of the first picture
  double xorArea = 0;
  double ratio() const { return ink > 0 ? xorArea / ink : (xorArea > 0 ? 1 : 0); }
};

// Coverage-weighted centre of a picture.
inline std::pair<double, double> centre(const Coverage& c) {
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const double v = c.px[size_t(y) * c.w + x];
      sx += v * (x + 0.5);
      sy += v * (y + 0.5);
      n += v;
    }
  return n > 0 ? std::pair<double, double>{sx / n, sy / n} : std::pair<double, double>{0, 0};
}

inline Difference compare(const Coverage& a, const Coverage& b) {
  Difference d;
  for (int y = 0; y < std::max(a.h, b.h); ++y)
    for (int x = 0; x < std::max(a.w, b.w); ++x) {
      d.ink += a.at(x, y) / 255.0;
      d.xorArea += std::abs(int(a.at(x, y)) - int(b.at(x, y))) / 255.0;
    }
  return d;
}

}  // namespace vectortest
