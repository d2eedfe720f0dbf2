// SVG files imported as glyph outlines: the XML, the root's page size, groups and transforms, the
// basic shapes and the path data, then page fitting and the contours appended to an outline, and
// the outline written back as SVG. Seeds: fuzz/corpus/fuzz_svgread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/fpvectorial.h"
#include "colour/svgvectorialreader.h"
#include "colour/svgvectorialwriter.h"
#include "colour/vectorimport.h"
#include "model/nodesunit.h"
#include "model/windows2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  FPVECTORIAL::TvVectorialDocument doc;
  try {
    SVGVECTORIALREADER::TvSVGVectorialReader reader;
    reader.ReadFromBytes(text, doc);
  } catch (const FPVECTORIAL::EVectorialError&) {
    return 0;
  }
  static auto nodes = NODESUNIT::newNodes();
  NODESUNIT::NODES = *nodes;
  const uint16_t target = size > 0 ? uint16_t(500 + data[0] * 8) : 1000;
  VECTORIMPORT::IMPORTDOCUMENT(doc, target, false);
  FPVECTORIAL::TvVectorialDocument out;
  out.Width = out.Height = target;
  VECTORIMPORT::EXPORTVECTORS(out);
  std::vector<std::string> lines;
  SVGVECTORIALWRITER::TvSVGVectorialWriter().WriteToStrings(lines, out);
  return 0;
}
