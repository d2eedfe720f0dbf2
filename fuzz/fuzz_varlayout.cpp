// The layout tables of a variable font resolved at a location, as an instance file writes them,
// on arbitrary bytes. Input: the GDEF length (2 bytes, big-endian), the location's first axis
// value (2 bytes, F2Dot14), then GDEF, then the rest as GPOS. Nothing may crash or read past a
// buffer; GPOS keeps its size and GDEF never grows.
//
// Seed corpus: Inter's GDEF and GPOS put together that way (fuzz/make_corpus.py).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "variation/varimod_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t gdefLength = std::min<size_t>(zelk::getBE16(data), size - 4);
  const int16_t at = int16_t(zelk::getBE16(data + 2));
  std::vector<uint8_t> gdef(data + 4, data + 4 + gdefLength), gpos(data + 4 + gdefLength, data + size);
  const size_t gdefSize = gdef.size(), gposSize = gpos.size();
  VARIMOD::INSTANCELAYOUT(gdef, gpos, {at, int16_t(-at)});
  if (gpos.size() != gposSize || gdef.size() > gdefSize) __builtin_trap();
  return 0;
}
