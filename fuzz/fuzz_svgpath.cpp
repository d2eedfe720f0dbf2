// SVG path data ("d" attributes): the tokenizer, the implied repetitions, arcs, quadratics and
// smooth curves, under a transform taken from the input's first line when it has one. What was
// read is written back and must read again. Seeds: fuzz/corpus/fuzz_svgpath.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/fpvectorial.h"
#include "colour/svgextended.h"
#include "colour/svgvectorialreader.h"
#include "colour/svgvectorialwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 18)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  SVGVECTORIALREADER::TvSVGVectorialReader reader;
  const size_t nl = text.find('\n');
  if (nl != std::string::npos) {
    reader.CurrentTransform = SVGEXTENDED::GETTRANSFORMFROMSTRING(text.substr(0, nl));
    text.erase(0, nl + 1);
  }
  FPVECTORIAL::TvVectorialDocument doc;
  try {
    doc.StartPath();
    reader.ReadPathFromString(text, doc, size > 0 && (data[0] & 1));
    doc.EndPath();
  } catch (const FPVECTORIAL::EVectorialError&) {
    return 0;
  }
  doc.Width = doc.Height = 1000;
  bool modest = true;
  for (const auto& e : doc.Entities)
    for (const auto& g : static_cast<const FPVECTORIAL::TPath&>(*e).Segments)
      for (double v : {g.X, g.Y, g.X2, g.Y2, g.X3, g.Y3}) modest = modest && std::fabs(v) < 1e300;
  std::vector<std::string> lines;
  SVGVECTORIALWRITER::TvSVGVectorialWriter().WriteToStrings(lines, doc);
  // the written path data reads back (finite numbers always print as numbers)
  for (const auto& l : lines)
    if (l.rfind("    d=\"", 0) == 0) {
      const std::string d = l.substr(7, l.size() - 8);
      FPVECTORIAL::TvVectorialDocument again;
      SVGVECTORIALREADER::TvSVGVectorialReader r2;
      again.StartPath();
      try {
        r2.ReadPathFromString(d, again, false);
      } catch (const FPVECTORIAL::EVectorialError&) {
        if (modest) std::abort();
      }
    }
  return 0;
}
