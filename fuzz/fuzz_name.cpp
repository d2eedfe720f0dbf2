// The name table reader and the names taken from it, straight from the table's bytes.
// Seeds: fuzz/corpus/fuzz_name (name tables of tests/fonts).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto font = fuzztable::sfnt({{"name", std::vector<uint8_t>(data, data + size)}});
  zelk::ByteReader f(font);
  if (TTHMOD::READDIRECTORY(f) && TTHMOD::READNAMETABLE(f)) TTHMOD::GETNAMES();
  return 0;
}
