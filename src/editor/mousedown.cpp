#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/mousedown.h"

#include "app/osspec.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "editor/editor_hittests.h"
#include "editor/editor_select.h"
#include "editor/editor_state.h"
#include "model/diabase_parse.h"

namespace MOUSEDOWN {

using namespace ZELK3;
int32_t PRESSX = 0, PRESSY = 0;

namespace {
// Press test of the background picture's handles: 1 the centre (move), 2..5 the corners of a
// plain picture; 0 none.
int32_t backHandle(int32_t x, int32_t y) {
  const auto& R = EDITSEAMS::BKRECT;
  const int32_t tol = DIABASE::SENS;
  if (EDITHIT::SPOINTSELECT(x, y, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, tol)) return 1;
  if (ZELK3SEAMS::BACKLAYER != 1) return 0;
  if (EDITHIT::SPOINTSELECT(x, y, R.Left, R.Top, tol)) return 2;
  if (EDITHIT::SPOINTSELECT(x, y, R.Right, R.Top, tol)) return 3;
  if (EDITHIT::SPOINTSELECT(x, y, R.Right, R.Bottom, tol)) return 4;
  if (EDITHIT::SPOINTSELECT(x, y, R.Left, R.Bottom, tol)) return 5;
  return 0;
}
}  // namespace

NODESUNIT::TRECT DOMOUSEDOWN(int32_t /*button*/, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  ZELK3::PRESSFORGET();  // a press whose release never came says nothing about this one
  MOVELOCK = 0;
  E2TRACK = false;
  MANMOVE = false;
  if (LINEHOVER) {
    OSSPEC::SETCURSOR_ARROW();
    LINEHOVER = false;
  }
  XDOWN = XEMU(x);
  YDOWN = YEMU(y);
  // A press over point 1 of another open contour, while its mark is shown, starts exactly there.
  if (HOVER == 2) {
    const int32_t c = EDITHIT::ISOVERAFIRSTPOINT(x, y, DIABASE::SENS + 2);
    if (c != 0) {
      const NODESUNIT::TPOINT p = NODESUNIT::NODES.Points[NODESUNIT::NODEREF(c, 1)];
      x = XMETRIC(p.x);
      y = YMETRIC(p.y);
    } else {
      HOVER = 0;
    }
  }
  PRESSX = x;
  PRESSY = y;
  if (ZELK3SEAMS::BACKSELECT && SELECTTOOL::BACKPRESENT()) {
    if (const int32_t h = backHandle(x, y)) {
      XDOWN = x;
      YDOWN = y;
      ZELK3SEAMS::BACKMOVE = h;
      EDITSEAMS::TBKRECT = EDITSEAMS::BKRECT;
      return SELECTTOOL::CANVASRECT();
    }
  }
  if (FOPEN && EDITMODE >= 1 && EDITMODE <= 18) {
    LINEHOVER = false;
    XDOWN = XEMU(x);
    YDOWN = YEMU(y);
    if (EDITMODE == 1) {
      SELECTTOOL::PRESS(shift, x, y);
    } else if (EDITMODE != 17 && EDITSEAMS::TOOLDOWN[EDITMODE]) {
      // the tool takes its undo step now; the release gives it back if nothing changed
      ZELK3::PRESSBEGIN();
      EDITSEAMS::TOOLDOWN[EDITMODE](shift, x, y);
    }
  }
  return SELECTTOOL::CANVASRECT();
}

}  // namespace MOUSEDOWN
