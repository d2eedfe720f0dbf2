// The post table reader (glyph names) straight from bytes: the first two bytes give the glyph
// count, the rest is the table. Seeds: fuzz/corpus/fuzz_post.
#include <cstddef>
#include <cstdint>

#include "fontio/tthmod_post.h"
#include "model/bytes.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [count, table] = fuzztable::countAndRest(data, size);
  TTHMOD::NUMGLYPHS = count == 0xFFFF ? 0xFFFE : count;
  zelk::ByteReader post(table);
  TTHMOD::READPOSTTABLE(post);
  return 0;
}
