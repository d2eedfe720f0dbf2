// Feeds arbitrary text to the layout compiler as a feature file: the group pass, the compile and
// the link step of both tables and the GSUB, GPOS and GDEF writers, over a small font with names,
// a character map and kerning pairs. A feature record whose tag is not printable stops the run.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/groups_files.h"
#include "layout/otmod_classify.h"
#include "layout/otmod_compile.h"
#include "layout/otmod_state.h"
#include "layout/otmod_tables.h"
#include "layout/tthmod_otlink.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace {

const char* const kNames[] = {".notdef", "space", "a", "b", "c", "f", "i", "x", "y", "A", "B", "V", "W", "T",
                              "o", "fi", "f_f_i", "a.alt", "eacute", "acutecomb"};
const uint16_t kCodes[] = {0, 0x20, 0x61, 0x62, 0x63, 0x66, 0x69, 0x78, 0x79, 0x41,
                           0x42, 0x56, 0x57, 0x54, 0x6F, 0, 0, 0, 0xE9, 0x301};

void setUpFont() {
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  TTHMOD::CLEARCMAP();
  auto& m = CMAPEX::CMAP2W();
  m.clear();
  m.Count = 1;
  m.StartCode[1] = m.EndCode[1] = m.StartGlyph[1] = 0;
  m.Plane[1] = 0;
  const uint16_t n = uint16_t(sizeof kNames / sizeof kNames[0]);
  TTHMOD::NUMGLYPHS = n;
  for (uint16_t g = 0; g < n; ++g) {
    ZELK3H::OTPSW().setName(g, kNames[g]);
    if (kCodes[g] != 0) TTHMOD::SETCMAP(g, kCodes[g], 0);
  }
  for (uint16_t l = 9; l < 14; ++l)
    for (uint16_t r = 9; r < 15; ++r) {
      KERNST::TKERN k{l, r, int16_t(-10 * r)};
      TTHMOD::KERNINSERT(k);
    }
  OTMOD::COMPILESTATE.glyphCount = n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setUpFont();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  GROUPS::CLEARGROUPS();
  GROUPS::NUMINTERNALGROUPS = 0;
  OTMOD::CLEARSTATE();
  OTMOD::RESETNAMEINDEX();
  KERNST::KERNCLASSFLAG.fill(0);
  KERNST::NUMCLASSKERNS = 0;
  std::istringstream groupText(text);
  GROUPS::READGROUPSTEXT(groupText, false);
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  OTMOD::COMPILEFEATURE(lines);
  // every feature record carries a tag a font may hold: printable characters, never a zero byte
  for (int t = 1; t <= 2; ++t)
    for (const auto& rec : OTMOD::OTTABLE[size_t(t)].levels[OTMOD::LEVEL_FEATURE])
      for (uint8_t b : rec.tag)
        if (b < 0x20 || b > 0x7E) __builtin_trap();
  TTHMOD::CREATEOT_2(1);
  TTHMOD::CREATEOT_2(2);
  OTMOD::BUILDOTTABLE(1);
  OTMOD::BUILDOTTABLE(2);
  TTHMOD::CREATEOT_GDEF(TTHMOD::NUMGLYPHS);
  zelk::ByteWriter gdef;
  uint32_t length = 0;
  OTMOD::WRITEGDEF(gdef, length, TTHMOD::NUMGLYPHS);
  return 0;
}
