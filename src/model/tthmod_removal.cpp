/*
 * Reads and clears the include states in the shared ZELK3H::METRICS record, so a notice must be
 * built before the states it reports are cleared.
 */
#include "model/tthmod_removal.h"

#include <vector>

#include "model/zelk3h_records.h"

namespace TTHMOD {

std::string GETREMOVESTRING(bool bitmapsonly) {
  const ZELK3H::TMETRICS& m = ZELK3H::METRICS;
  std::vector<const char*> items;
  if (m.BITMAPSTATE & ZELK3H::INC_PRESENT) items.push_back("Bitmaps ");
  if (!bitmapsonly) {
    // Kerning goes by another bit than the rest: INC_KERNNOTLOADED, not INC_PRESENT.
    if (m.KERNSTATE & ZELK3H::INC_KERNNOTLOADED) items.push_back("Kerning ");
    if (m.LAYOUTSTATE & ZELK3H::INC_PRESENT) items.push_back("OpenType ");
    if (m.HDMXSTATE & ZELK3H::INC_PRESENT) items.push_back("H-metrics ");
    if (m.VDMXSTATE & ZELK3H::INC_PRESENT) items.push_back("VDMX ");
  }
  if (items.empty()) return {};
  std::string s = "\r\nNOTE: These tables will be lost: ";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) s += ", ";
    s += items[i];
  }
  s += "\r\n";
  return s;
}

void REMOVETABLES(bool all) {
  ZELK3H::TMETRICS& m = ZELK3H::METRICS;
  // Zeroing drops every flag in the state, not just INC_PRESENT. KERNSTATE stays even with all, so
  // a later notice can still list kerning.
  m.BITMAPSTATE = 0;
  if (all) {
    m.LAYOUTSTATE = 0;
    m.HDMXSTATE = 0;
    m.VDMXSTATE = 0;
  }
}

// Any nonzero bit counts, unlike the single-bit tests for the notice.
bool FONTHASVARIATIONS() { return ZELK3H::METRICS.VARSTATE != 0; }

std::string DELETEGLYPHSREFUSAL() {
  if (FONTHASVARIATIONS())
    return "Glyphs cannot be deleted from a font with variations: its glyph variations refer to the glyphs by "
           "their numbers.";
  return {};
}

}  // namespace TTHMOD
