#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/mouseup.h"

#include "app/osspec.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "editor/editor_select.h"
#include "editor/editor_state.h"
#include "model/pascal.h"

namespace MOUSEUP {

using namespace ZELK3;

namespace {
// The dragged background picture keeps its new place (and, after a corner drag, its new height).
void commitBackground() {
  MDOWN = false;
  auto& B = ZELK3SEAMS::BACKBMP;
  const auto& R = EDITSEAMS::BKRECT;
  B.LEFT = XEMU(R.Left);
  B.TOP = YEMU(R.Top);
  if (COLOURON && B.STRIKE > 0) ZELK3SEAMS::UPDATEOFFSET_IMAGESBIX(static_cast<uint16_t>(GGG - 1));
  else if (ZELK3SEAMS::BACKLAYER == 1 && ZELK3SEAMS::BACKMOVE > 1 && MAG > 0)
    ZELK3SEAMS::SIZE_IMAGE(MAG, XEMU(0), YEMU(0));
  ZELK3SEAMS::BACKMOVE = 0;
}
}  // namespace

NODESUNIT::TRECT DOMOUSEUP(int32_t /*button*/, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  OSSPEC::SETCURSOR_ARROW();
  LINEHOVER = false;
  if (SELECTTOOL::BACKPRESENT() && ZELK3SEAMS::BACKMOVE > 0) {
    commitBackground();
    return SELECTTOOL::CANVASRECT();
  }
  if (EDITMODE >= 2 && EDITSEAMS::OPENENDJOIN(shift, x, y)) return SELECTTOOL::CANVASRECT();
  if (EDITMODE == 1) {
    if (!SELECTTOOL::RELEASECOMPONENTS(x, y)) {
      MDOWN = false;
      SELECTTOOL::RELEASE(shift, x, y);
    }
  } else {
    MDOWN = false;
    if (EDITMODE >= 2 && EDITMODE <= 18 && EDITMODE != 17 && EDITSEAMS::TOOLUP[EDITMODE])
      EDITSEAMS::TOOLUP[EDITMODE](shift, x, y);
  }
  // a tool's press and drag that leave every point where it was take no step and no mark
  ZELK3::PRESSEND();
  return SELECTTOOL::CANVASRECT();
}

}  // namespace MOUSEUP
