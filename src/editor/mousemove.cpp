/*
 * DOMOUSEMOVE tries its cases in a fixed order: a background drag, then a pan while EMOVE is set,
 * both returning before a tool sees the move. What is left goes to SELECTTOOL::MOVE in mode 1 or
 * through the TOOLMOVE table. XDOWN and YDOWN must already hold the press position, since both
 * drags measure from it.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/mousemove.h"

#include <QWidget>

#include "app/zelk3_globals.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "editor/editor_hittests.h"
#include "editor/editor_select.h"
#include "editor/editor_state.h"
#include "model/diabase_parse.h"

namespace MOUSEMOVE {

using namespace ZELK3;

namespace {
// The background picture follows the pointer; a rectangle under 8 pixels is refused.
void dragBackground(int32_t x, int32_t y) {
  // The offset runs from the press and is added to TBKRECT, not to the last BKRECT, so successive
  // moves do not add up.
  const int32_t dx = x - XDOWN, dy = y - YDOWN;
  NODESUNIT::TRECT r = EDITSEAMS::TBKRECT;
  // Case 1 shifts the whole rectangle; 2 to 5 drag one corner and leave the opposite one fixed.
  switch (ZELK3SEAMS::BACKMOVE) {
    case 1: r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy; break;
    case 2: r.Left += dx, r.Top += dy; break;
    case 3: r.Right += dx, r.Top += dy; break;
    case 4: r.Right += dx, r.Bottom += dy; break;
    case 5: r.Left += dx, r.Bottom += dy; break;
    default: break;
  }
  if (r.Right < r.Left + 8 || r.Bottom < r.Top + 8) return;
  EDITSEAMS::BKRECT = r;
}
bool drawingTool() { return EDITMODE >= 2 && EDITMODE <= 8 && EDITMODE != 7; }
}  // namespace

NODESUNIT::TRECT DOMOUSEMOVE(QWidget* panel, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  if (ZELK3SEAMS::BACKMOVE > 0 && SELECTTOOL::BACKPRESENT()) {
    dragBackground(x, y);
    return SELECTTOOL::CANVASRECT();
  }
  POINTERX = x;
  POINTERY = y;
  // Taken before the clamp below, so fx and fy still follow a pointer outside the canvas.
  const int32_t fx = XEMU(x), fy = YEMU(y);
  // A position out of range becomes 0, which the x < 1 and y < 1 tests below take as leaving the
  // canvas and so ending a pan.
  if (x < 1 || x > 32767) x = 0;
  if (y < 1 || y > 32767) y = 0;
  if (EMOVE) {
    ORIGX = x + XOT - XDOWN;
    ORIGY = YDOWN + YOT - y;
    const int32_t w = panel ? panel->width() : CLIENTX, h = panel ? panel->height() : CLIENTY;
    if (x > w || y > h || x < 1 || y < 1) EMOVE = false;
    return SELECTTOOL::CANVASRECT();
  }
  const bool current = SELCONTOUR != 0 && SELPOINT != 0;
  if (current && drawingTool() && EDITHIT::ISOVERAFIRSTPOINT(x, y, DIABASE::SENS + 2) != 0) return SELECTTOOL::CANVASRECT();
  if (SELTYPE == 0 && drawingTool()) {
    const int32_t c = EDITHIT::POINTSELECT5(x, y, DIABASE::SENS + 1);
    if (c != 0) HOVER2 = c;
    else if (HOVER2 != -1) HOVER2 = 0;
  }
  if (EDITMODE == 1) SELECTTOOL::MOVE(shift, x, y, fx, fy);
  else if (EDITMODE >= 2 && EDITMODE <= 18 && EDITMODE != 17 && EDITSEAMS::TOOLMOVE[EDITMODE])
    EDITSEAMS::TOOLMOVE[EDITMODE](shift, x, y);
  return SELECTTOOL::CANVASRECT();
}

}  // namespace MOUSEMOVE
