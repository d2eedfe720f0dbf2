#include "model/tthmod_removal.h"

#include <algorithm>
#include <vector>

#include "model/nodesunit_record.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

std::string GETREMOVESTRING(bool bitmapsonly) {
  const ZELK3H::TMETRICS& m = ZELK3H::METRICS;
  std::vector<const char*> items;
  if (m.BITMAPSTATE & ZELK3H::INC_PRESENT) items.push_back("Bitmaps ");
  if (!bitmapsonly) {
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
  m.BITMAPSTATE = 0;
  if (all) {
    m.LAYOUTSTATE = 0;
    m.HDMXSTATE = 0;
    m.VDMXSTATE = 0;
  }
}

void UNCOMPOSEREMOVED(uint16_t first, uint16_t last) {
  if (last < first) return;
  const uint16_t removed = uint16_t(last - first + 1);
  auto nodes = NODESUNIT::newNodes();
  TEMPGLYPH temp{};
  for (uint32_t i = 0; i < NUMGLYPHS; ++i) {
    if ((i >= first && i <= last) || !ISCOMPOSITE(uint16_t(i))) continue;
    // a composite whose components all come before the range stays as it is stored
    const std::vector<NODESUNIT::TCOMP> stored = GLYPHCOMPONENTS(int32_t(i));
    if (std::none_of(stored.begin(), stored.end(), [first](const NODESUNIT::TCOMP& c) { return c.glyph() >= first; }))
      continue;
    // one that uses none of the glyphs that go has its components renumbered where it is stored:
    // it keeps its flags (the component that lends it its metrics among them) and instructions
    if (RENUMBERSTOREDCOMPONENTS(uint16_t(i), stored, first, last)) continue;
    OPENGLYPH(*nodes, temp, int32_t(i), true);
    if (temp.NUMCOMPONENTS > 0) COMPOSE(temp, *nodes, int32_t(i + 1), 0, 9999);
    bool decompose = false, changed = false;
    const int comps = std::min<int>(nodes->NumComponents, NODESUNIT::MAXCOMPONENTS);
    for (int k = 1; k <= comps; ++k) {
      const uint16_t c = nodes->Components[k].glyph();
      if (c >= first && c <= last) {
        decompose = true;
      } else if (c > last) {
        nodes->Components[k].setGlyph(uint16_t(c - removed));
        changed = true;
      }
    }
    if (decompose) {
      // the composed contours stay as a simple outline, boxed as its points are: the composite's
      // own box may differ from them (a component offset rounded otherwise, a box set by hand)
      nodes->NumComponents = 0;
      nodes->Bounds = nodes->IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(*nodes) : NODESUNIT::BOUNDS_GLYPHN(*nodes);
    }
    if (decompose || changed) CLOSEGLYPH(*nodes, uint16_t(i), true);
  }
}

bool FONTHASVARIATIONS() { return ZELK3H::METRICS.VARSTATE != 0; }

std::string DELETEGLYPHSREFUSAL() {
  if (FONTHASVARIATIONS())
    return "Glyphs cannot be deleted from a font with variations: its glyph variations refer to the glyphs by "
           "their numbers.";
  return {};
}

}  // namespace TTHMOD
