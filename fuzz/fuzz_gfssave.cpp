// A glyph data file (".gfs") read from arbitrary bytes as a whole font and, when it opens, saved
// as a TrueType font and as a CFF font: far-off points, counts and metrics that reading accepts
// go on through the glyf and CFF writers, the box and metrics work of the save, and the outline
// codec that opens each glyph for the charstrings. A save either writes its file or stops with
// its reason. A save that tells nothing (no notice after opening, before or after saving) loses
// nothing: the font it wrote, opened again, maps every code and lists every named instance the
// font read from the file had. Seeds: fuzz/corpus/fuzz_gfssave (files the program saved, and
// damaged ones).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"

namespace {
std::string outBase;

// The character codes the open font maps to one of its glyphs (glyph 0 and control codes aside,
// and codes no Unicode subtable holds).
std::set<uint32_t> mappedCodes() {
  std::set<uint32_t> codes;
  auto add = [&](const CMAPEX::TCMAP2& m, bool basic) {
    for (uint32_t s = basic ? 2 : 1; s <= m.Count; ++s) {
      const uint32_t plane = basic ? 0 : m.Plane[s];
      if (plane > 16 || m.StartCode[s] > m.EndCode[s]) continue;
      for (uint32_t c = m.StartCode[s]; c <= m.EndCode[s]; ++c) {
        const uint32_t g = (uint32_t(m.StartGlyph[s]) + c - m.StartCode[s]) & 0xFFFF;
        const uint32_t code = plane * 65536 + c;
        if (g == 0 || g >= TTHMOD::NUMGLYPHS || code < 0x20 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFF)
          continue;
        codes.insert(code);
      }
    }
  };
  add(CMAPEX::CMAP2, true);
  add(CMAPEX::CMAP2EX, false);
  return codes;
}
}  // namespace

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
  for (const uint8_t cff : {uint8_t(0), uint8_t(1)}) {
    // (read again for each save: the oracle opens the font each one wrote)
    if (TTHMOD::ADDGLYPHSELBYTES(false, bytes) != TTHMOD::GFS_READ) return 0;
    const bool toldOpening = !TTHMOD::GFSMENDNOTICE().empty() || !TTHMOD::GFSDAMAGENOTICE().empty();
    const std::string out = outBase + (cff ? ".otf" : ".ttf");
    TTHMOD::OUTPUTTYPE = cff;
    const bool toldBefore = !TTHMOD::LOSTTABLESNOTICE().empty() || !TTHMOD::OTFVARIATIONNOTICE().empty();
    const std::set<uint32_t> codes = mappedCodes();
    const uint16_t instances = VARIMOD::VAR_NUM_INSTANCES;
    if (TTHMOD::SAVEFONT(0, 0, out, false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
      if (TTHMOD::SAVEFAILUREREASON().empty()) std::abort();  // a save that stops says why
      ::unlink(out.c_str());
      continue;
    }
    const bool toldAfter = !TTHMOD::DAMAGEDSAVENOTICE().empty() || !TTHMOD::COMPONENTCUTSNOTICE().empty() ||
                           !TTHMOD::KERNLEFTOUTNOTICE().empty();
    if (!toldOpening && !toldBefore && !toldAfter) {
      // a silent save keeps every code and named instance (a CFF font has no variations)
      if (!TTHMOD::LOADFONT(out, 0)) std::abort();
      const std::set<uint32_t> kept = mappedCodes();
      for (const uint32_t c : codes)
        if (!kept.count(c)) std::abort();
      if (!cff && VARIMOD::VAR_NUM_INSTANCES < instances) std::abort();
    }
    ::unlink(out.c_str());
  }
  return 0;
}
