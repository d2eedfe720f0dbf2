// Hooks into the variation and colour subsystems; empty hooks are skipped.
#include "fontio/colourvar_seams.h"

namespace TTHMOD {

// Keeps one program-wide set of hooks and passes each call on to its hook, doing nothing where
// that hook is empty. The set is built on first use, so installing hooks during static
// initialisation works in any order.
TCOLOURVARHOOKS& COLOURVARHOOKS() {
  static TCOLOURVARHOOKS hooks;
  return hooks;
}

// The returned object is stateless: each call looks its hook up afresh.
TCOLOURVARCALLS COLOURVAR() { return {}; }

void TCOLOURVARCALLS::CLEAR_VARS() const {
  if (auto& h = COLOURVARHOOKS().CLEAR_VARS) h();
}
void TCOLOURVARCALLS::CLEARCOLOURINFO() const {
  if (auto& h = COLOURVARHOOKS().CLEARCOLOURINFO) h();
}
void TCOLOURVARCALLS::SETSBIXORIGINS() const {
  if (auto& h = COLOURVARHOOKS().SETSBIXORIGINS) h();
}
void TCOLOURVARCALLS::CHECKFORSHAREDINSTANCES() const {
  if (auto& h = COLOURVARHOOKS().CHECKFORSHAREDINSTANCES) h();
}
void TCOLOURVARCALLS::SETGLYPHVAR(uint16_t glyph, uint16_t points, bool composite) const {
  if (auto& h = COLOURVARHOOKS().SETGLYPHVAR) h(glyph, points, composite);
}
void TCOLOURVARCALLS::SETVARNAME(uint16_t nameID, const std::string& text) const {
  if (auto& h = COLOURVARHOOKS().SETVARNAME) h(nameID, text);
}

}  // namespace TTHMOD
