// The cmap reader straight from bytes: the first two bytes give the glyph count, the rest is
// the table. Seeds: fuzz/corpus/fuzz_cmap (cmap tables of tests/fonts behind their glyph count).
#include <cstddef>
#include <cstdint>

#include "fontio/tthmod_cmapread.h"
#include "model/bytes.h"
#include "model/tthmod_glyphs.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [count, table] = fuzztable::countAndRest(data, size);
  TTHMOD::NUMGLYPHS = count == 0xFFFF ? 0xFFFE : count;
  zelk::ByteReader cmap(table);
  TTHMOD::READCMAPTABLE(cmap);
  return 0;
}
