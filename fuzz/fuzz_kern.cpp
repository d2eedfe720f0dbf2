// The kern table reader (the Windows and the Apple form) straight from bytes: the first two
// bytes give the glyph count, the rest is the table. Seeds: fuzz/corpus/fuzz_kern.
#include <cstddef>
#include <cstdint>

#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_glyphs.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [count, table] = fuzztable::countAndRest(data, size);
  TTHMOD::NUMGLYPHS = count == 0xFFFF ? 0xFFFE : count;
  const auto font = fuzztable::sfnt({{"kern", table}});
  zelk::ByteReader f(font);
  if (TTHMOD::READDIRECTORY(f)) TTHMOD::READKERN(f);
  return 0;
}
