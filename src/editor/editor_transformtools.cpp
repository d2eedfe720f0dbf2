// The ruler and the drag transforms: rotate, stretch, skew and stroke. The press fixes the
// centre and the selection, every move recomputes the result from the outline as it was at the
// press (NODESUNDO), and the release keeps it and returns the palette to the Select tool.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelk3_transforms.h"
#include "app/zelk3_undo.h"
#include "editor/editor_drawtools.h"
#include "editor/editor_hittests.h"
#include "editor/editor_state.h"
#include "editor/thtoolbox.h"
#include "geometry/stroke.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DRAWTOOLS {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

namespace {

int16_t w16(int64_t v) { return static_cast<int16_t>(v); }
auto& TI = DIABASE::TRANINFO;
bool committed = false;  // the running drag has made its undo step
UNDOUNIT::TMARK beforePress;  // undo and redo as they were before the running drag
bool compositeAtPress = false;  // the running drag began on a composite glyph

// The exact position of a point under the pointer (its quadratic control for an off-curve point
// of the points view).
bool pointUnder(int32_t x, int32_t y, TPOINT& at, int32_t& c, int32_t& k, bool& node) {
  if (!EDITHIT::POINTSELECT(x, y, DIABASE::SENS, node, k, c)) return false;
  const int s = NODESUNIT::NODEREF(c, k);
  at = node ? NODES.Points[s] : NODES.QControl[s];
  return true;
}

// A quarter of the canvas in font units: the unit step of stretch, skew and stroke.
int32_t quarterX() { return (XEMU(CLIENTX) - XEMU(0)) / 4; }
int32_t quarterY() { return (YEMU(0) - YEMU(CLIENTY)) / 4; }

// The outline as it was at the press, whatever is selected.
bool unmoved() { return OUTLINESTATE(NODES, false) == OUTLINESTATE(NODESUNDO, false); }

void backToSelect() {
  if (!BLOCK) TOOLBOX::PRESSBUTTON(1);
}

void rulerPress(int32_t x, int32_t y) {
  XEND = XDOWN;
  YEND = YDOWN;
  SELTYPE = 11;
  MDOWN = true;
  TPOINT at;
  int32_t c = 0, k = 0;
  bool node = true;
  if (pointUnder(x, y, at, c, k, node)) {
    SELCONTOUR = c;
    SELPOINT = k;
    SELNODE = node;
    XDOWN = at.x;
    YDOWN = at.y;
  } else {
    SELCONTOUR = SELPOINT = 0;
  }
  CMENUPOINTS();
}

void rulerMove() {
  const int32_t px = POINTERX, py = POINTERY;
  int32_t ex = XEMU(px), ey = YEMU(py);
  if (!MDOWN || SELTYPE != 11) {
    DISPLAY_POINT(w16(ex), w16(ey), LINECHECK::IFLINE(w16(px), w16(py)));
    return;
  }
  TPOINT at;
  int32_t c = 0, k = 0;
  bool node = true;
  if (pointUnder(px, py, at, c, k, node)) {
    ex = at.x;
    ey = at.y;
  }
  MRECT = {std::min(XMETRIC(XDOWN), XMETRIC(ex)), std::min(YMETRIC(YDOWN), YMETRIC(ey)),
           std::max(XMETRIC(XDOWN), XMETRIC(ex)), std::max(YMETRIC(YDOWN), YMETRIC(ey))};
  XEND = ex;
  YEND = ey;
  DISPLAY_POINT(w16(ex), w16(ey), false);
}

void transformPress(int32_t mode) {
  SELTYPE = mode;
  MDOWN = true;
  beforePress = UNDOUNIT::MARK();
  compositeAtPress = COMPOSITE();
  SAVEUNDOTEMP();
  committed = false;
  CHECKSELECTS();
  if (mode == 18 && !HASMASTERS()) STROKE::REMOVEDUPS(static_cast<int16_t>(VIEWMODE));
  NODESUNDO = NODES;
  TI.TOOL = mode;
  TI.CX = SNAPX(w16(XDOWN));
  TI.CY = SNAPY(w16(YDOWN));
  if (mode == 18) TI.V1 = TI.V2 = 0;
}

void rotateMove(bool shift, int32_t fx, int32_t fy) {
  const double dx = fx - TI.CX, dy = fy - TI.CY;
  double angle = 90;
  if (dy != 0) angle = std::atan(dx / dy) * 180.0 / std::numbers::pi;
  if (dy < 0) angle += 180;
  if (shift) angle = static_cast<double>(zelk::pround(angle / 45) * 45);
  TI.V1 = angle;
  DOROTATE();
}

void stretchMove(bool shift, int32_t fx, int32_t fy) {
  const int32_t qx = quarterX(), qy = quarterY();
  double xp = qx != 0 ? 100.0 + 100.0 * (fx - TI.CX) / qx : 100.0;
  const double yp = qy != 0 ? 100.0 + 100.0 * (fy - TI.CY) / qy : 100.0;
  if (xp > 1000) xp = -100;
  TI.V1 = xp;
  TI.V2 = shift ? xp : yp;
  DOSTRETCH();
}

void skewMove(bool shift, int32_t fx, int32_t fy) {
  const int32_t qx = quarterX(), qy = quarterY();
  TI.V1 = qx != 0 ? (fx - TI.CX) * 100.0 / qx : 0.0;
  TI.V2 = shift || qy == 0 ? 0.0 : (fy - TI.CY) * 100.0 / qy;
  DOSKEW();
}

void strokeMove(bool shift, int32_t fx) {
  const int32_t qx = quarterX();
  double width = qx != 0 ? 200.0 * (fx - TI.CX) / qx : 0.0;
  const double limit = static_cast<double>(zelk::pround(ZELK3H::METRICS.unitsPerEm / 7.0));
  width = std::clamp(width, -limit, limit);
  TI.V1 = width;
  if (!shift) TI.V2 = width;
  if ((TI.V1 < 0 && TI.V2 > 0) || (TI.V1 > 0 && TI.V2 < 0)) TI.V1 = 0;
  NODES = NODESUNDO;
  if (NODES.IsCubic) TI.V2 = TI.V1;
  if (!STROKE::STROKECONTOURS(w16(zelk::pround(TI.V1)), w16(zelk::pround(TI.V2)), static_cast<int16_t>(VIEWMODE))) {
    NODES = NODESUNDO;
    TOOMANY();
    MDOWN = false;  // no further previews of this drag
  }
  NODES.Changed = 1;
}

}  // namespace

void TRANSFORMPRESS(int32_t mode, TSHIFT, int32_t x, int32_t y) {
  BACKOFF();
  if (mode == 11) rulerPress(x, y);
  else transformPress(mode);
}

void TRANSFORMMOVE(int32_t mode, TSHIFT shift, int32_t, int32_t) {
  if (mode == 11) {
    rulerMove();
    return;
  }
  if (!MDOWN || SELTYPE != mode) return;
  SAVEUNDOTEMPOK();
  committed = true;
  NODES.Changed = 1;
  const int32_t fx = XEMU(POINTERX), fy = YEMU(POINTERY);
  switch (mode) {
    case 12: rotateMove(shift.SHIFT, fx, fy); break;
    case 13: stretchMove(shift.SHIFT, fx, fy); break;
    case 14: skewMove(shift.SHIFT, fx, fy); break;
    case 18: strokeMove(shift.SHIFT, fx); break;
    default: break;
  }
  DISPLAY_POINT(w16(fx), w16(fy), false);
}

void TRANSFORMRELEASE(int32_t mode, TSHIFT, int32_t, int32_t) {
  if (mode == 11) {
    SELTYPE = 0;
    SELCONTOUR = SELPOINT = 0;
    CMENUPOINTS();
    PV_REFRESH(true);
    return;
  }
  if (SELTYPE != mode) return;
  MDOWN = false;
  if (mode == 18) {
    if (compositeAtPress || COMPOSITE()) {
      WINDOWS2::MESSAGEBOX("Cannot stroke composite glyphs - decompose first.", "Error", WINDOWS2::MB_WARNING);
      // the outline as it was before the press, and no step to undo or redo
      if (committed) TAKEBACKUNDO(beforePress);
      else NODES = NODESUNDO;
      SELTYPE = 0;
      backToSelect();
      CMENUGLYPH();  // a tool the glyph refuses gives way now that its drag is over
      return;
    }
    SELTYPE = 0;
    DISPLAY_CLEAR();
    backToSelect();
    SHOWGLYPHNUM();
    CMENUGLYPH();
    return;
  }
  // a press and release without a move changes nothing, components included
  if (committed && COMPOSITE() && ZELK3H::VARSEL == 0) {
    TTFORM = mode == 12 ? DOROTATE() : (mode == 13 ? DOSTRETCH() : DOSKEW());
    CHECKCOMPTRANS();
  }
  // a drag that ends where it moves nothing (angle 0, 100 %, no slant) takes no step and no mark
  // (a transform the user declined has already given its step back)
  if (committed && UNDOUNIT::NUMBERREDOS() == 0 && unmoved()) {
    UNDOUNIT::BACKTO(beforePress);
    NODES.Changed = NODESUNDO.Changed;
    CMENUUNDO();
  } else if (committed) {
    // the masters turn with the default outline as the drag leaves it
    TRANSFORMMASTERS();
  }
  SELTYPE = 0;
  DISPLAY_CLEAR();
  backToSelect();
  CMENUGLYPH();
}

}  // namespace DRAWTOOLS
