// A glyph data file (".gfs") read from arbitrary bytes as a whole font and, when it opens, saved
// as a TrueType font and as a CFF font: far-off points, counts and metrics that reading accepts
// go on through the glyf and CFF writers, the box and metrics work of the save, and the outline
// codec that opens each glyph for the charstrings. A save either writes its file or stops with
// its reason. Seeds: fuzz/corpus/fuzz_gfssave (files the program saved, and damaged ones).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_install.h"

namespace {
std::string outBase;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  VARIMOD::INSTALLVARIATIONHOOKS();
  WINDOWS2::SETMESSAGEBOXHOOK([](const std::string&, const std::string&, uint32_t) { return WINDOWS2::IDOK; });
  TTHMOD::PROGRESSPROC = nullptr;
  UNISTORE::USCLEAR("");
  const char* tmp = std::getenv("TMPDIR");
  outBase = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_gfssave." + std::to_string(::getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (TTHMOD::ADDGLYPHSELBYTES(false, bytes) != TTHMOD::GFS_READ) return 0;
  for (const uint8_t cff : {uint8_t(0), uint8_t(1)}) {
    const std::string out = outBase + (cff ? ".otf" : ".ttf");
    TTHMOD::OUTPUTTYPE = cff;
    if (TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN &&
        TTHMOD::SAVEFAILUREREASON().empty())
      std::abort();  // a save that stops says why
    ::unlink(out.c_str());
  }
  return 0;
}
