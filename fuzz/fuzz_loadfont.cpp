// Opening a font from arbitrary bytes: LOADFONT must refuse or read it without a crash or a read
// past a buffer. A collection ("ttcf") is also listed and its first face opened.
//
// Seed corpus: the shared test fonts, e.g.
//   mkdir -p corpus && cp tests/fonts/*.ttf tests/fonts/*.otf tests/fonts/*.ttc corpus/
//   ./build-fuzz/fuzz/fuzz_loadfont -max_len=2000000 -max_total_time=60 corpus/
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "model/seams.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    return zelk::privateTempFile("fuzzfont").string();
  }();
  if (!zelk::writeFileAtomic(path, data, size)) return 0;
  const bool collection = size >= 4 && std::memcmp(data, "ttcf", 4) == 0;
  if (collection) {
    if (TTHMOD::READTTC(path) && ZELK3H::TTCDATA.COUNT > 0) TTHMOD::LOADFONT(path, 1);
  } else {
    TTHMOD::LOADFONT(path, 0);
  }
  return 0;
}
