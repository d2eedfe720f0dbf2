// The colour layers window's own state and the small helpers its two source files share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "colour/coloursbix.h"
#include "colour/ui/colourwidgets.h"
#include "colour/ui/thlayers.h"
#include "model/nodesunit_core.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace COLOURGUI::detail {

extern int32_t currentpalette;             // 0-based palette of the thumbnails and the edit window
extern int32_t thumbwidth, thumbheight;    // thumbnail size
extern std::unique_ptr<NODESUNIT::TCOLOURLAYERS> savedlayers;  // the block before a layer is added
extern std::string imagefolder;            // folder of the last picked image or document

inline uint8_t kind() { return ZELK3H::METRICS.COLOURKIND; }
inline int rowHeight() { return thumbheight + 51; }
inline uint16_t glyphNow() { return static_cast<uint16_t>(ZELK3::GGG - 1); }
inline int layerCount() { return std::min<int>(NODESUNIT::NODES.ColourLayers.layerCount, NODESUNIT::MAXLAYERS); }
inline uint16_t baseGlyph() { return NODESUNIT::NODES.ColourLayers.baseGlyph; }

// The glyph has an image in the strike (1-based).
inline bool hasImage(uint16_t g, int32_t strike) {
  const auto& glyphs = COLOURSBIX::SBIXGLYPHS();
  return g < glyphs.size() && glyphs[g].size() == COLOURSBIX::NUMSTRIKES && strike >= 1 &&
         uint32_t(strike) <= COLOURSBIX::NUMSTRIKES && glyphs[g][size_t(strike) - 1].kind != 0;
}
inline void repaintList() {
  if (HLAYERS) HLAYERS->hlayerlist->update();
}
inline void repaintMap() {
  if (ZELK3::CMAPON) ZELK3SEAMS::REPAINTMAP();
}
inline void focusMain() {
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->activateWindow();
}
inline bool ask(const std::string& text) { return WINDOWS2::MESSAGEBOX(text, "Attention", 36) == WINDOWS2::IDYES; }

}  // namespace COLOURGUI::detail
