// Opening a font from arbitrary bytes: the loader must refuse or read it without a crash or a
// read past a buffer. The font is read from memory (LOADFONTBYTES: the same readers and checks
// as opening a file, without the work copy). A collection ("ttcf") is also listed and its first
// face opened. The first glyphs of a font read are opened as the editor opens them (simple glyphs
// straight from their glyf bytes, composites with their parts), then moved in the store as a run
// of moves moves them, the last first. Seeds: fuzz/corpus/fuzz_loadfont (small fonts of
// tests/fonts).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fontio/tthmod_loadfont.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_rawmove.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  UNISTORE::USSETBOUNDARY(1u << 22);  // a small store: clearing it is part of every run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool collection = size >= 4 && std::memcmp(data, "ttcf", 4) == 0;
  bool read = false;
  if (collection) {
    if (TTHMOD::READTTCBYTES(data, size) && ZELK3H::TTCDATA.COUNT > 0) read = TTHMOD::LOADFONTBYTES(data, size, 1);
  } else {
    read = TTHMOD::LOADFONTBYTES(data, size, 0);
  }
  if (read) {
    static const auto nodes = NODESUNIT::newNodes();
    static TTHMOD::TEMPGLYPH temp;
    const int count = TTHMOD::NUMGLYPHS < 64 ? TTHMOD::NUMGLYPHS : 64;
    for (int g = 0; g < count; ++g) {
      TTHMOD::OPENGLYPH(*nodes, temp, g, true);
      if (nodes->NumComponents > 0) TTHMOD::COMPOSE(temp, *nodes, g + 1, 0, 9999);
    }
    const TTHMOD::ComponentOutlines keep;
    for (int g = count - 1; g >= 0; --g) TTHMOD::MOVERAWGLYPH(uint16_t(g), 10, -3);
  }
  return 0;
}
