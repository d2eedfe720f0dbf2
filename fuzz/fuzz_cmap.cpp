// The cmap reader straight from bytes: the first two bytes give the glyph count, the rest is
// the table. Seeds: fuzz/corpus/fuzz_cmap (cmap tables of tests/fonts behind their glyph count).
// Oracle: the variation sequences the writer would write again from a (0, 5) subtable are whole
// (nothing past their end, out of order, beyond U+10FFFF or past the glyph count).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/bytes.h"
#include "model/tthmod_glyphs.h"
#include "table_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [count, table] = fuzztable::countAndRest(data, size);
  TTHMOD::NUMGLYPHS = count == 0xFFFF ? 0xFFFE : count;
  zelk::ByteReader cmap(table);
  TTHMOD::READCMAPTABLE(cmap, TTHMOD::NUMGLYPHS);
  if (!table.empty()) {
    const auto kept = TTHMOD::FORMAT14SUBTABLE(table.data(), uint32_t(table.size()));
    if (!kept.empty()) {
      const auto written = TTHMOD::RENUMBEREDFORMAT14(kept);
      if (!written.empty() && !TTHMOD::FORMAT14WHOLE(written, TTHMOD::NUMGLYPHS)) std::abort();
    }
  }
  return 0;
}
