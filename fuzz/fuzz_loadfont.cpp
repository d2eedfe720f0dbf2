// Opening a font from arbitrary bytes: the loader must refuse or read it without a crash or a
// read past a buffer. The font is read from memory (LOADFONTBYTES: the same readers and checks
// as opening a file, without the work copy). A collection ("ttcf") is also listed and its first
// face opened. Seeds: fuzz/corpus/fuzz_loadfont (small fonts of tests/fonts).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fontio/tthmod_loadfont.h"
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
  if (collection) {
    if (TTHMOD::READTTCBYTES(data, size) && ZELK3H::TTCDATA.COUNT > 0) TTHMOD::LOADFONTBYTES(data, size, 1);
  } else {
    TTHMOD::LOADFONTBYTES(data, size, 0);
  }
  return 0;
}
