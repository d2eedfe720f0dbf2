// The map window's glyph-list reader: arbitrary bytes as a ".gfs" reference font, each
// of its first four glyphs decoded (composites followed through the same file).
// Seeds: fuzz/corpus/fuzz_glyphlist.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "fontwindows/glyphlist_gfs.h"
#include "model/nodesunit_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto nodes = NODESUNIT::newNodes();
  const std::vector<uint8_t> file(data, data + size);
  if (!GLYPHLIST::GFSSIGNATUREOK(file.data(), file.size())) return 0;
  // Only the first glyphs: later ones add no new code, and each load moves several outline
  // records of 570 KB.
  const int count = std::min<int>(GLYPHLIST::GFSRECORDCOUNT(file.data()), 4);
  for (int g = 0; g < count; ++g) {
    uint16_t code = 0;
    uint32_t full = 0;
    GLYPHLIST::LOADGFSGLYPH(file, *nodes, code, full, uint16_t(g));
  }
  return 0;
}
