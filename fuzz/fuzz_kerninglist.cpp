// Kerning files against a small open font: the same bytes as a kerning list (pairs of glyph
// names and values) and as a standard pair list of the "kerning" folder (KERNLOAD: code pairs).
// Seeds: fuzz/corpus/fuzz_kerninglist.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fontio/tthmod_loadfont.h"
#include "model/kernst.h"
#include "model/seams.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace {
std::string listPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  UNISTORE::USSETBOUNDARY(1u << 22);
  const auto font = zelk::readWholeFile(ZELK_SOURCE_DIR "/tests/fonts/NotoSansLycian-Regular.ttf");
  if (!font || !TTHMOD::LOADFONTBYTES(font->data(), font->size(), 0)) __builtin_trap();
  listPath = zelk::privateTempFile("kernlist").string();  // KERNLOAD takes a path of the kerning folder
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TTHMOD::KERNCLEAR();
  std::istringstream in(text);
  TTHMOD::READKERNINGPAIRS(in);
  TTHMOD::KERNCLEAR();
  if (zelk::writeFileAtomic(listPath, data, size)) {
    TTHMOD::KERNLOAD(0, listPath);
    TTHMOD::KERNLOAD(2, listPath);
  }
  return 0;
}
