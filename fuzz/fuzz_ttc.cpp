// A collection's directory: the face list of the face chooser, then each of the first faces
// opened from memory. Seeds: fuzz/corpus/fuzz_ttc (tests/fonts/tt-collection.ttc).
#include <cstddef>
#include <cstdint>

#include "fontio/tthmod_loadfont.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  UNISTORE::USSETBOUNDARY(1u << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!TTHMOD::READTTCBYTES(data, size)) return 0;
  for (uint16_t face = 1; face <= ZELK3H::TTCDATA.COUNT && face <= 3; ++face) TTHMOD::LOADFONTBYTES(data, size, face);
  return 0;
}
