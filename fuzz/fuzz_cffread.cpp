// libFuzzer target for the CFF reader: the first two bytes give the glyph count (at most 1024),
// the rest is read as a 'CFF ' table, after its CharStrings count is read alone (as the loader
// reads it to check maxp's count). Seed with the CFF tables of the shared .otf fonts, each
// behind its big-endian glyph count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontio/tthmod_cffread.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/windows2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  UNISTORE::USSETBOUNDARY(1u << 22);  // a small store: clearing it is part of every run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TTHMOD::NUMGLYPHS = static_cast<uint16_t>(((data[0] << 8) | data[1]) % 1025);
  const std::vector<uint8_t> table(data + 2, data + size);
  // the glyph count the loader takes from CharStrings where maxp counts fewer
  const auto count = TTHMOD::CFFCHARSTRINGSCOUNT(table.data(), table.size());
  (void)count;
  TTHMOD::READCFF(table);
  return 0;
}
