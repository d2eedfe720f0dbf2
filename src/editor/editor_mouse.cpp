// Mouse routing of the edit canvas: left-button work goes to the tool handlers, the right button
// and Ctrl-clicks to the right-button handler, drags in kerning mode change the kerning value, and
// a double click selects a whole contour or toggles the background selection.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include <QApplication>
#include <QCursor>

#include "app/osspec.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/diabase.h"
#include "editor/editor_hittests.h"
#include "editor/editor_select.h"
#include "editor/editor_state.h"
#include "editor/mousedown.h"
#include "editor/mousemove.h"
#include "editor/mouseup.h"
#include "editor/thpanelmain.h"
#include "model/kernst.h"
#include "model/zelk3h_records.h"
#include "model/pascal.h"

namespace PANELMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;

void ThPanelMain::hPanelMouseDown(Qt::MouseButton button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  // The press position is stored even when no font is open, and PanelDblClick hit-tests it because
  // a double click brings no coordinates of its own.
  XBDOWN = x;
  YBDOWN = y;
  if (!FOPEN) return;
  EMOVE = false;
  RSELPOINT = RSELCONTOUR = 0;
  OSSPEC::SETCURSOR_ARROW();
  if (button == Qt::RightButton) {
    EDITSEAMS::RIGHTMOUSEDOWN(shift, x, y);
    return;
  }
  RESETFILLTYPE();
  if (shift.CTRL) {
    EDITSEAMS::RIGHTMOUSEDOWN(shift, x, y);
    return;
  }
  if (KERNON) {
    // A kerning drag needs a partner glyph. KERNORIG and XDOWN freeze the value and pixel at the
    // press, so each move is computed from the start and rounding does not add up.
    if (GGKERN > 0) {
      KERNORIG = KERNPOS;
      KMOVE = true;
      hPanel->setCursor(Qt::SizeHorCursor);
      XOT = ORIGX;
      YOT = ORIGY;
      XDOWN = x;
      YDOWN = y;
    }
    return;
  }
  InvalidateRect(MOUSEDOWN::DOMOUSEDOWN(button, shift, x, y));
}

void ThPanelMain::hPanelMouseMove(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  if (!FOPEN) return;
  // If a release never reached the canvas, the drag flags would survive it. A move with neither
  // button held therefore drops them before the tools see it.
  if ((EMOVE || MDOWN) && !shift.LEFT && !shift.RIGHT) EMOVE = MDOWN = false;
  MLOCK = shift.SHIFT ? 1 : 0;
  if (KERNON && KMOVE) {
    // Leaving the canvas ends the drag but keeps the last KERNPOS, which the mouse-up handler can
    // still save.
    if (x > CLIENTX || y > CLIENTY || x < 1 || y < 1) {
      KMOVE = false;
      return;
    }
    // The pixel distance becomes font units: at MAG 0.5 a move from x 100 to 110 gives -10 / 0.5 =
    // -20, so KERNPOS is KERNORIG + 20.
    KERNPOS = KERNORIG - static_cast<int32_t>(zelk::pround((XDOWN - x) / MAG));
    if (GLOBAL_HKERNEDITK) DIABASE::SETFIELDTEXT(GLOBAL_HKERNEDITK, QString::number(KERNPOS));
    DISPLAY_POINT(0, 0, false);
    InvalidateRect(SELECTTOOL::CANVASRECT());
    return;
  }
  // EMOVE is read before the handler runs, so doscrolls depends on the state in which the move
  // arrived.
  const bool panning = EMOVE;
  MOUSEMOVE::DOMOUSEMOVE(hPanel, shift, x, y);
  InvalidateRect(SELECTTOOL::CANVASRECT());
  if (panning) doscrolls(false);
}

void ThPanelMain::hPanelMouseUp(Qt::MouseButton button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  if (!FOPEN) return;
  POK = false;
  PV_REFRESH(MDOWN);
  // This test comes before the kerning one, so ending a pan in kerning mode saves no kerning
  // value.
  if (EMOVE || button == Qt::RightButton) {
    EMOVE = false;
    hPanel->unsetCursor();
    OSSPEC::SETCURSOR_ARROW();
    adjustrulers(false);
    EDITSEAMS::RIGHTMOUSEUP(shift, x, y);
  } else if (KERNON) {
    hPanel->unsetCursor();
    OSSPEC::SETCURSOR_ARROW();
    KMOVE = false;
    MDOWN = false;
    if (KERNSELECT != 0) {
      // KERNSELECT counts from 1 and 0 means no pair: KERNFIRST 40 with KERNSELECT 3 is record 42.
      // The record is read back and compared with the displayed pair, so a stale selection cannot
      // overwrite another pair.
      const uint16_t n = static_cast<uint16_t>(KERNFIRST + KERNSELECT - 1);
      TTHMOD::KERNGET(n, KERND);
      if (KERND.left + 1 == GGG && KERND.right == GGKERN) {
        KERND.value = static_cast<int16_t>(zelk::clamp16(KERNPOS));
        TTHMOD::KERNSAVE(n, KERND);
      }
    }
    PV_REFRESH(true);
    ZELK3SEAMS::REPAINTKERN();
  } else {
    EMOVE = E2TRACK = LINEHOVER = false;
    UNDOUNIT::EMPTYUNDOTEMP();
    // Types 301 and 302 are drags of the left and right metric line markers; they end here without
    // passing through the tool handler.
    if (SELTYPE == 301 || SELTYPE == 302) SELTYPE = 0;
    else MOUSEUP::DOMOUSEUP(button, shift, x, y);
    // MDOWN is cleared only after DOMOUSEUP, which thus still runs with the press state in place.
    MDOWN = false;
    DISPLAY_POINT(0, 0, false);
  }
  InvalidateRect(SELECTTOOL::CANVASRECT());
}

void ThPanelMain::PanelDblClick() {
  if (!FOPEN) return;
  bool node = false;
  int32_t k = 0, c = 0;
  if (EDITMODE == 1 && EDITHIT::POINTSELECT(XBDOWN, YBDOWN, DIABASE::SENS, node, k, c)) {
    SELPOINTS = NODESUNIT::SELECTCONTOUR(c);
    // In a composite the selection goes to components and back to points, so SELPOINTS must be
    // taken again from the result.
    if (NODES.NumComponents > 0) {
      NODESUNIT::POINTSTOCOMP();
      SELPOINTS = NODESUNIT::COMPTOPOINTS();
    }
    SELPOINT = SELCONTOUR = SELTYPE = 0;
    CMENUPOINTS();
    InvalidateRect(SELECTTOOL::CANVASRECT());
    return;
  }
  const bool picture = ZELK3SEAMS::BACKLAYER == 1 && EDITSEAMS::BACKPICTURELOADED();
  const bool outline = ZELK3SEAMS::BACKLAYER == 2 && BACKNODES.NumContours > 0;
  if (!((EDITMODE == 1 && (picture || outline)) || (COLOURON && EDITSEAMS::COLOURSTRIKE() >= 1))) return;
  auto& B = ZELK3SEAMS::BACKBMP;
  if (ZELK3SEAMS::BACKLAYER == 2) {
    // BACKBMP holds its corner in font units but its size in pixels, so an outline's size must
    // follow the current zoom: 500 units at MAG 0.5 are 250 pixels.
    B.WIDTH = static_cast<int32_t>(zelk::pround((BACKNODES.Bounds.xMax - BACKNODES.Bounds.xMin) * MAG));
    B.HEIGHT = static_cast<int32_t>(zelk::pround((BACKNODES.Bounds.yMax - BACKNODES.Bounds.yMin) * MAG));
  }
  if (ZELK3H::VARON) return;
  const int32_t l = XMETRIC(B.LEFT), t = YMETRIC(B.TOP);
  if (XBDOWN > l && XBDOWN < l + B.WIDTH && YBDOWN > t && YBDOWN < t + B.HEIGHT) {
    ZELK3SEAMS::BACKSELECT = ZELK3SEAMS::BACKSELECT ? 0 : 1;
    CMENUGLYPH();
    DISPLAY_CLEAR();
    InvalidateRect(SELECTTOOL::CANVASRECT());
  }
}

void ThPanelMain::HMouseRelease() {
  hPanel->unsetCursor();
  OSSPEC::SETCURSOR_ARROW();
  EMOVE = false;
}

}  // namespace PANELMAIN
