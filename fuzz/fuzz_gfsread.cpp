// Feeds arbitrary bytes to the glyph data file reader, as a whole-font file (no font open) and
// as a partial file added to the font the previous input left open. A file that opens leaves no
// glyph whose record holds a box turned over (a font saved with it would be refused). A whole
// file that opens maps codes of the planes of Unicode only, hands a later save no table without a
// tag, nor one a character off from the program's private chunks' (which are no tables of a font),
// and one that opens without naming damage hands it only chunks whose checksums hold, no tag
// twice, and a character map whose segments are sound (the code-0 segment first, then each
// starting past the one before, no later than it ends, showing glyphs of the font).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    UNISTORE::USCLEAR("");
    return true;
  }();
  (void)ready;
  const std::vector<uint8_t> bytes(data, data + size);
  for (const bool partial : {false, true}) {
    const uint32_t before = partial ? TTHMOD::NUMGLYPHS : 0;
    if (TTHMOD::ADDGLYPHSELBYTES(partial, bytes) != TTHMOD::GFS_READ) continue;
    for (uint32_t g = before; g < TTHMOD::NUMGLYPHS; ++g) {
      const TTHMOD::TGLYPHDATA& r = TTHMOD::GLYPHDATA[g];
      if (r.components() == 0 && r.numberOfContours() > 0 && r.points() > 0 && (r.xMin() > r.xMax() || r.yMin() > r.yMax()))
        std::abort();
    }
    if (partial) continue;
    // the supplementary-plane map holds planes of Unicode only (1 to 16 past the basic one)
    for (uint32_t k = 1; k <= CMAPEX::CMAP2EX.Count; ++k)
      if (CMAPEX::CMAP2EX.Plane[k] < 1 || CMAPEX::CMAP2EX.Plane[k] > 16) std::abort();
    const bool silent = TTHMOD::GFSDAMAGENOTICE().empty();
    if (silent) {
      const CMAPEX::TCMAP2& m = CMAPEX::CMAP2;
      for (uint32_t k = 2; k <= m.Count; ++k)
        if (m.StartCode[k] > m.EndCode[k] || (k > 2 && m.StartCode[k] <= m.EndCode[k - 1]) ||
            uint32_t(m.StartGlyph[k]) + (m.EndCode[k] - m.StartCode[k]) >= TTHMOD::NUMGLYPHS)
          std::abort();
      for (int i = 1; i <= TTHMOD::SOURCENUMTABLES() && i <= TTHMOD::MAXTABLES; ++i)
        for (int j = i + 1; j <= TTHMOD::SOURCENUMTABLES() && j <= TTHMOD::MAXTABLES; ++j)
          if (TTHMOD::SOURCEDIR[i].tag() == TTHMOD::SOURCEDIR[j].tag()) std::abort();
    }
    for (int i = 1; i <= TTHMOD::SOURCENUMTABLES() && i <= TTHMOD::MAXTABLES; ++i) {
      const TTHMOD::TTableRecord& r = TTHMOD::SOURCEDIR[i];
      if (!TTHMOD::VALIDTABLETAG(r.tag())) std::abort();
      if (r.tag() != TTHMOD::TAG("VYKg") && r.tag() != TTHMOD::TAG("VYKh"))
        for (const char* k : {"VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf", "VYKg", "VYKh", "VYKv"}) {
          int off = 0;
          for (int c = 0; c < 4; ++c) off += r.tag()[size_t(c)] != k[c];
          if (off <= 1) std::abort();
        }
      // (the name table is made anew behind the file's bytes in the work copy)
      if (!silent || r.tag() == TTHMOD::TAG("name")) continue;
      if (uint64_t(r.offset()) + r.length() > size || TTHMOD::GCHUNKSUM(data + r.offset(), r.length()) != r.checkSum())
        std::abort();
    }
  }
  if (TTHMOD::NUMGLYPHS > 60000) {  // start again from an empty store now and then
    TTHMOD::NUMGLYPHS = 0;
    UNISTORE::USCLEAR("");
  }
  return 0;
}
