// Feeds arbitrary bytes to the glyph data file reader, as a whole-font file (no font open) and
// as a partial file added to the font the previous input left open.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    UNISTORE::USCLEAR("");
    return true;
  }();
  (void)ready;
  const std::vector<uint8_t> bytes(data, data + size);
  TTHMOD::ADDGLYPHSELBYTES(false, bytes);
  TTHMOD::ADDGLYPHSELBYTES(true, bytes);
  if (TTHMOD::NUMGLYPHS > 60000) {  // start again from an empty store now and then
    TTHMOD::NUMGLYPHS = 0;
    UNISTORE::USCLEAR("");
  }
  return 0;
}
