#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/editor_select.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/editor_hittests.h"
#include "editor/editor_state.h"
#include "editor/mousedown.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace SELECTTOOL {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

namespace {

int32_t r32(double v) { return static_cast<int32_t>(zelk::pround(v)); }
int32_t sens() { return DIABASE::SENS; }
bool validPoint(int32_t c, int32_t k) {
  return NODESUNIT::validContour(NODES, c) && k >= 1 && k <= NODES.ContourCount[c];
}
bool current() { return validPoint(SELCONTOUR, SELPOINT); }
bool composite() { return NODES.NumComponents > 0; }
uint16_t glyphIndex() { return static_cast<uint16_t>(GGG - 1); }
void statusClear() { DISPLAY_POINT(0, 0, false); }
void clearCurrent() { SELCONTOUR = SELPOINT = 0; }

// The pointer at the press in font units, whether it has left the press pixel since, and the undo
// rings as they were before the press's pending snapshot could become a step. Until the pointer
// leaves the press pixel a drag has not begun: a click changes nothing.
int32_t pressFx = 0, pressFy = 0;
bool pointerLeft = false;
UNDOUNIT::TMARK pressMark;

// Press step 1: the origin and advance line handles along the top edge.
bool pressMetricLine(int32_t x, int32_t y) {
  if (y >= 2 * sens()) return false;
  const int32_t xa = XMETRIC(NODES.AdvanceX), xo = XMETRIC(NODES.OriginX);
  int32_t line = 0;
  if (std::abs(x - xa) < 2 * sens() && x >= xo) SELTYPE = 302, line = NODES.AdvanceX;
  else if (std::abs(x - xo) < 2 * sens()) SELTYPE = 301, line = NODES.OriginX;
  else return false;
  MDOWN = true;
  clearCurrent();
  CMENUPOINTS();
  ZELK3SEAMS::UPDATEGROUPMETRICS(NODES, glyphIndex(), true);
  MOFFSET = line - XEMU(x);
  BACKOFF();
  SAVEUNDOTEMP();
  statusClear();
  return true;
}

void widenToComponents() {
  NODESUNIT::POINTSTOCOMP();
  SELPOINTS = NODESUNIT::COMPTOPOINTS();
}

// Press step 2: Option picks whole contours.
bool pressContour(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  bool node = false;
  int32_t k = 0, c = 0;
  if (!shift.ALT || !EDITHIT::POINTSELECT(x, y, sens(), node, k, c)) return false;
  if (shift.SHIFT) {
    NODESUNIT::ZEROFLAGS(NODES);
    SELPOINTS = NODESUNIT::SELECTCONTOUR(c);
  } else {
    SELPOINTS = std::max<int32_t>(0, SELPOINTS + NODESUNIT::SELECTCONTOURTOGGLE(c));
  }
  if (composite()) widenToComponents();
  clearCurrent();
  CMENUPOINTS();
  statusClear();
  return true;
}

// Press step 3: Shift adds a point to the selection or takes it out.
bool pressToggle(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  if (!shift.SHIFT || !(SELPOINTS > 0 || current())) return false;
  bool node = false;
  int32_t k = 0, c = 0;
  if (!EDITHIT::POINTSELECT(x, y, sens(), node, k, c)) return false;
  if (c == SELCONTOUR && k == SELPOINT && node == SELNODE) return false;
  if (composite()) {
    NODESUNIT::SELECTCONTOUR(c);
    NODESUNIT::POINTSTOCOMP();
    SELPOINTS += NODESUNIT::COMPTOPOINTS();
  } else {
    if (current() && SELPOINTS == 0) {
      uint8_t& f = NODES.PointFlags[NODESUNIT::NODEREF(SELCONTOUR, SELPOINT)];
      const uint8_t bit = VIEWMODE == 1 ? 0x03 : (SELNODE ? 0x01 : 0x02);
      if (!(f & bit)) f |= bit;
      SELPOINTS = 1;
      NODEDRAW::CHECKSELECTCLOSEDCONTOUR(SELCONTOUR);
    }
    const uint8_t mask = VIEWMODE == 1 ? 0x03 : (node ? 0x01 : 0x02);
    const int32_t change = NODESUNIT::TOGGLESELECTPOINT(c, k, mask);
    NODEDRAW::CHECKSELECTCLOSEDCONTOUR(c);
    SELPOINTS = std::max<int32_t>(0, SELPOINTS + change);
  }
  clearCurrent();
  statusClear();
  CMENUPOINTS();
  return true;
}

// Press step 4 (nothing selected): a handle of the current node, or a point. True when the press
// ends here.
bool pressPoint(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  int32_t which = 0;
  if (EDITHIT::CONTROLSELECT(x, y, sens(), which)) {
    SELTYPE = which;
    SAVEUNDO();
    CMENUPOINTS();
    MDOWN = true;
    BACKOFF();
    statusClear();
    return true;
  }
  bool node = false;
  int32_t k = 0, c = 0;
  if (EDITHIT::POINTSELECT(x, y, sens(), node, k, c)) {
    SELCONTOUR = c, SELPOINT = k, SELNODE = node;
    if (composite()) {
      NODESUNIT::SELECTCONTOUR(c);
      widenToComponents();
      SELTYPE = 0;
      clearCurrent();
      MDOWN = false;
    } else {
      SELTYPE = 1;
      EDITHIT::SETP1P2();
      MDOWN = true;
      SAVEUNDOTEMP();
      statusClear();
      BACKOFF();
      if (VIEWMODE == 1 && shift.SHIFT) {
        const int s = NODESUNIT::NODEREF(c, k);
        SELTYPE = (NODES.IsCubic && NODEDRAW::CANEXTRACTCONTROL(NODES, s)) ? 22 : 0;
      }
    }
    CMENUPOINTS();
    return true;
  }
  NODESUNIT::ZEROFLAGS(NODES);
  SELPOINTS = 0;
  return false;
}

// Press step 6: the current point is kept only for a press near it or its handles.
void keepCurrentNearPress(int32_t x, int32_t y) {
  if (!current()) return;
  const int32_t tol = sens() + 5;
  if (EDITHIT::CURPOINTSELECT(x, y, tol, SELPOINT, SELCONTOUR, SELNODE)) return;
  const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  const TPOINT p = NODES.Points[s];
  for (const TPOINT& h : {NODES.Control1[s], NODES.Control2[s]})
    if ((h.x != 0 || h.y != 0) && EDITHIT::SPOINTSELECT(x, y, XMETRIC(p.x + h.x), YMETRIC(p.y + h.y), tol)) return;
  clearCurrent();
}

// ---- moves ----------------------------------------------------------------------------------------

void moveOriginLine(int32_t fx) {
  NODES.Changed = 1;
  const int32_t sx = SNAPX(static_cast<int16_t>(zelk::clamp16(fx)));
  int32_t origin;
  if (sx != fx) origin = sx, MOFFSET = 0;
  else origin = fx + MOFFSET;
  if (MAG < 1 && origin >= -3 && origin <= 3) origin = 0;
  NODES.OriginX = zelk::clamp16(origin);
  if (NODES.AdvanceX < NODES.OriginX) NODES.AdvanceX = NODES.OriginX;
  if (ZELK3H::METRICS.FIXEDPITCH != 0 && GGG != 2) NODES.AdvanceX = zelk::clamp16(NODES.OriginX + TTHMOD::MONOSPACE);
}

void moveAdvanceLine(int32_t fx) {
  NODES.Changed = 1;
  const int32_t sx = SNAPX(static_cast<int16_t>(zelk::clamp16(fx)));
  int32_t advance;
  if (sx != fx) advance = sx, MOFFSET = 0;
  else advance = fx + MOFFSET;
  if (MAG < 1 && std::abs(advance - NODES.OriginX) <= 4) advance = NODES.OriginX;
  NODES.AdvanceX = zelk::clamp16(advance);
  if (NODES.AdvanceX < NODES.OriginX) NODES.OriginX = NODES.AdvanceX;
}

void afterMetricMove() {
  ZELK3SEAMS::UPDATEGROUPMETRICS(NODES, glyphIndex(), false);
  ZELK3SEAMS::UPDATELINKEDMETRICS();
  PV_REFRESH(true);
  statusClear();
}

// Shift-drag of a smooth cubic node: it slides between its two handle ends, which stay put.
bool slideNode(int s, int32_t fx, int32_t fy) {
  const double ax = P1X, ay = P1Y, bx = P2X, by = P2Y;
  double nx, ny, t;
  if (std::fabs(bx - ax) <= std::fabs(by - ay)) {
    if (by == ay) return false;
    t = (fy - ay) / (by - ay);
    ny = fy;
    nx = ax + (bx - ax) / (by - ay) * (fy - ay);
  } else {
    t = (fx - ax) / (bx - ax);
    nx = fx;
    ny = ay + (by - ay) / (bx - ax) * (fx - ax);
  }
  if (!std::isfinite(nx) || !std::isfinite(ny)) return false;
  if (t > 1) nx = bx, ny = by;
  if (t < 0) nx = ax, ny = ay;
  TPOINT& p = NODES.Points[s];
  p = {r32(nx), r32(ny)};
  NODES.Control1[s] = {r32(ax) - p.x, r32(ay) - p.y};
  NODES.Control2[s] = {r32(bx) - p.x, r32(by) - p.y};
  NODES.PointFlags[s] |= 0x88;
  return true;
}

void movePoint(EDITSEAMS::TSHIFT shift, int32_t fx, int32_t fy) {
  NODES.Changed = 1;
  if (!shift.ALT) MOVELOCK = 0;
  else if (MOVELOCK == 0) MOVELOCK = std::abs(fy - YDOWN) >= std::abs(fx - XDOWN) ? 2 : 1;
  if (MOVELOCK == 1) fy = YDOWN;
  if (MOVELOCK == 2) fx = XDOWN;
  const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  // The point lands where the pointer is, in the font units the status bar shows for that pixel
  // (one rounding, half to even): a drag ends with the point under the pointer whatever the zoom.
  // An axis held by Option keeps the point's own coordinate of the press snapshot (the press pixel
  // spans several units when zoomed out).
  const TPOINT from = (VIEWMODE == 1 || SELNODE) ? NODESUNDO.Points[s] : NODESUNDO.QControl[s];
  const int32_t sx = MOVELOCK == 2 ? from.x : SNAPX(zelk::clamp16(fx));
  const int32_t sy = MOVELOCK == 1 ? from.y : SNAPY(zelk::clamp16(fy));
  if (VIEWMODE == 1 || SELNODE) {
    const int last = NODESUNIT::lastSlot(NODES, SELCONTOUR);
    const bool dragsLast = SELPOINT == 1 && last != s && NODES.Points[last] == NODES.Points[s];
    bool slid = false;
    if (shift.SHIFT && !shift.ALT && POK) {
      slid = slideNode(s, fx, fy);
      if (!slid) POK = false;
    }
    if (!slid) NODES.Points[s] = {sx, sy};
    if (dragsLast) {
      NODES.Points[last] = NODES.Points[s];
      if (slid) NODES.Control1[last] = NODES.Control1[s], NODES.Control2[last] = NODES.Control2[s];
    }
    // the off-curve point of every curve that meets the node comes along, whatever lies on its
    // other side (a line has none)
    if (VIEWMODE == 1) OFFOFF(static_cast<uint16_t>(s));
  } else {
    NODES.QControl[s] = {sx, sy};
  }
  NODESUNIT::ADDCONTROL(SELCONTOUR);
  statusClear();
}

// The handle of a drag, constrained by Shift (its press direction) or Option (an axis).
TPOINT constrainedHandle(EDITSEAMS::TSHIFT shift, const TPOINT& node, int32_t fx, int32_t fy) {
  TPOINT h{fx - node.x, fy - node.y};
  if (shift.SHIFT) {
    if (std::fabs(LX) > std::fabs(LY)) {
      const double v = (fx - node.x) * LY / LX;
      if (std::isfinite(v)) h.y = r32(v);
    } else {
      const double v = (fy - node.y) * LX / LY;
      if (std::isfinite(v)) h.x = r32(v);
    }
  } else if (shift.ALT) {
    MOVELOCK = EDITHIT::GETMOVELOCK(zelk::wrapu16(std::abs(h.x)), zelk::wrapu16(std::abs(h.y)));
    if (MOVELOCK == 1) h.y = 0;
    else if (MOVELOCK == 2) h.x = 0;
    else if (MOVELOCK == 3) h.y = EDITHIT::SIGN(h.y) * std::abs(h.x);
  }
  return h;
}

void copyToClosingPoint(int s) {
  if (SELPOINT != 1 || !NODESUNIT::CONTOURCLOSED(SELCONTOUR)) return;
  const int last = NODESUNIT::lastSlot(NODES, SELCONTOUR);
  if (last == s) return;
  NODES.Control1[last] = NODES.Control1[s];
  NODES.Control2[last] = NODES.Control2[s];
}

// The slot whose off-curve point makes the curve that ends at point k of contour c of a quadratic
// outline (the closing curve for point 1 of a closed contour), or 0.
int incomingCurveSlot(const NODESUNIT::TNODES& r, int c, int k) {
  const int s = NODESUNIT::NODEREF(c, k), first = NODESUNIT::firstSlot(r, c), last = NODESUNIT::lastSlot(r, c);
  int in = 0;
  if (k > 1) in = s - 1;
  else if (last > first && r.Points[first] == r.Points[last]) in = last - 1;
  return in && (r.PointFlags[in] & NODESUNIT::PF_CURVE) ? in : 0;
}

// A smooth node's other handle after one of its handles became h: it turns to point away from h
// and keeps the length it had at the press (NODESUNDO), so that the pointer's path does not wear
// it down rounding after rounding. On a quadratic outline the off-curve point itself turns about
// the node and keeps its distance from it, whatever the handle shown for it (two thirds of that,
// rounded) would give. A handle on the node leaves the other side as it was at the press.
void turnOtherHandle(int s, bool incoming, const TPOINT& h) {
  const auto& U = NODESUNDO;
  const TPOINT node = U.Points[s];
  int slot = 0;
  TPOINT other;
  if (NODES.IsCubic) {
    other = incoming ? U.Control2[s] : U.Control1[s];
  } else {
    slot = incoming ? ((U.PointFlags[s] & NODESUNIT::PF_CURVE) ? s : 0) : incomingCurveSlot(U, SELCONTOUR, SELPOINT);
    if (slot == 0) return;
    other = {U.QControl[slot].x - node.x, U.QControl[slot].y - node.y};
  }
  TPOINT dragged = h;
  if ((h.x != 0 || h.y != 0) && (other.x != 0 || other.y != 0)) {
    if (incoming) EDITHIT::MAKESMOOTH(dragged.x, dragged.y, other.x, other.y, false, true);
    else EDITHIT::MAKESMOOTH(other.x, other.y, dragged.x, dragged.y, true, false);
  }
  if (NODES.IsCubic) {
    (incoming ? NODES.Control2[s] : NODES.Control1[s]) = other;
    copyToClosingPoint(s);
  } else {
    NODES.QControl[slot] = {zelk::wrap16(int64_t{node.x} + other.x), zelk::wrap16(int64_t{node.y} + other.y)};
  }
}

// A handle of the current node follows the pointer, and its off-curve point on a quadratic outline
// (one and a half times the handle from the node). The other handle follows only where the node's
// kind asks for it: a symmetric node mirrors it, a smooth one turns it; a corner keeps it, and then
// nothing on its side is rebuilt from the handle shown (which is rounded).
void moveHandle(EDITSEAMS::TSHIFT shift, bool incoming, int32_t fx, int32_t fy) {
  NODES.Changed = 1;
  const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  const TPOINT h = constrainedHandle(shift, NODES.Points[s], fx, fy);
  const uint8_t f = NODES.PointFlags[s];
  bool mirrored;
  if (incoming) {
    mirrored = !(f & NODESUNIT::PF_ONCURVE);
  } else {
    // the last point of a contour whose first point is symmetric takes the smooth rule
    const bool lastOfContour = SELPOINT == NODES.ContourCount[SELCONTOUR];
    const bool firstSymmetric = !(NODES.PointFlags[NODESUNIT::NODEREF(SELCONTOUR, 1)] & NODESUNIT::PF_ONCURVE);
    mirrored = !(f & NODESUNIT::PF_ONCURVE) && !(lastOfContour && firstSymmetric);
  }
  const bool smooth = !mirrored && (f & NODESUNIT::PF_LINKED) && (incoming ? (f & NODESUNIT::PF_ONCURVE) : true);
  (incoming ? NODES.Control1[s] : NODES.Control2[s]) = h;
  if (incoming) NODESUNIT::ADJUSTCONTROL1(SELCONTOUR, SELPOINT);
  else NODESUNIT::ADJUSTCONTROL2(SELCONTOUR, SELPOINT);
  if (mirrored) {
    (incoming ? NODES.Control2[s] : NODES.Control1[s]) = {-h.x, -h.y};
    copyToClosingPoint(s);
    if (incoming) NODESUNIT::ADJUSTCONTROL2(SELCONTOUR, SELPOINT);
    else NODESUNIT::ADJUSTCONTROL1(SELCONTOUR, SELPOINT);
  } else if (smooth) {
    turnOtherHandle(s, incoming, h);
  }
  NODESUNIT::ADDCONTROL(SELCONTOUR);
  statusClear();
}

void moveSelection(EDITSEAMS::TSHIFT shift, int32_t fx, int32_t fy) {
  clearCurrent();
  CMENUPOINTS();
  NODES.Changed = 1;
  int32_t sx = fx, sy = fy, dx, dy;
  if (SNAPADD(sx, sy, OPENDOWN)) {
    dx = sx - XDOWN, dy = sy - YDOWN;
  } else {
    dx = SNAPX(zelk::clamp16(fx)) - XDOWN;
    dy = SNAPY(zelk::clamp16(fy)) - YDOWN;
  }
  // Components move by the distance the pointer moved, unsnapped, as the release places them.
  if (composite()) dx = fx - pressFx, dy = fy - pressFy;
  if (!shift.ALT) MOVELOCK = 0;
  else if (MOVELOCK == 0) MOVELOCK = std::abs(dy) >= std::abs(dx) ? 2 : 1;
  if (MOVELOCK == 1) dy = 0;
  if (MOVELOCK == 2) dx = 0;
  const auto& U = NODESUNDO;
  for (int c = 1; c <= NODES.NumContours; ++c) {
    for (int s = NODESUNIT::firstSlot(NODES, c); s <= NODESUNIT::lastSlot(NODES, c); ++s) {
      const uint8_t f = NODES.PointFlags[s];
      if (f & 0x01) NODES.Points[s] = {U.Points[s].x + dx, U.Points[s].y + dy};
      // the press snapshot tells which controls come along (the nodes view: both sides of a node)
      if (NODESUNIT::CARRIESCONTROL(U, c, s, VIEWMODE != 2))
        NODES.QControl[s] = {U.QControl[s].x + dx, U.QControl[s].y + dy};
    }
  }
  NODESUNIT::ADDALLCONTROLS();
  statusClear();
}

// ---- releases ---------------------------------------------------------------------------------------

void closeContour() {
  int32_t c = SELCONTOUR, k = SELPOINT;
  if (VIEWMODE == 2) {
    if (!SELNODE) {
      bool node = false;
      NODESUNIT::CHANGEOFFONPOINT(c, k, node, true);
      NODESUNIT::ADDCONTROL(c);
    } else {
      NODES.PointFlags[NODESUNIT::NODEREF(c, k)] &= static_cast<uint8_t>(~0x40);
    }
  }
  if (NODESUNIT::validContour(NODES, c) && NODES.ContourCount[c] > 1) {
    const int s1 = NODESUNIT::NODEREF(c, 1), sl = NODESUNIT::lastSlot(NODES, c);
    NODES.Points[sl] = NODES.Points[s1];
    if (VIEWMODE == 1) {
      NODES.Control1[s1] = NODES.Control1[sl];
      NODES.Control2[sl] = NODES.Control2[s1];
      NODES.PointFlags[sl] = NODES.PointFlags[s1];
    }
  }
  clearCurrent();
  SELTYPE = 0;
  statusClear();
}

bool insideBand(const TPOINT& p, int32_t l, int32_t r, int32_t b, int32_t t) {
  return l < p.x && p.x < r && b < p.y && p.y < t;
}

void releaseBand() {
  const int32_t l = XEMU(MRECT.Left), r = XEMU(MRECT.Right), t = YEMU(MRECT.Top), b = YEMU(MRECT.Bottom);
  int32_t count = 0;
  bool done = false;
  for (int c = 1; c <= NODES.NumContours && !done; ++c) {
    for (int s = NODESUNIT::firstSlot(NODES, c); s <= NODESUNIT::lastSlot(NODES, c) && !done; ++s) {
      uint8_t& f = NODES.PointFlags[s];
      const bool posIn = insideBand(NODES.Points[s], l, r, b, t);
      const bool ctlIn = VIEWMODE == 2 && NODESUNIT::OFFPOINT(NODES, s) && insideBand(NODES.QControl[s], l, r, b, t);
      if (M_CONTROL && (VIEWMODE == 2 ? ctlIn : posIn)) {
        SELPOINTS = count + NODESUNIT::SELECTCONTOUR(c);
        M_CONTROL = false;
        done = true;
        break;
      }
      // A point already selected (Shift kept the selection) is not counted twice.
      if (VIEWMODE == 1) {
        if (posIn) count += (f & 0x03) ? 0 : 1, f |= 0x03;
      } else {
        if (posIn) count += (f & 0x01) ? 0 : 1, f |= 0x01;
        if (ctlIn) count += (f & 0x02) ? 0 : 1, f |= 0x02;
      }
    }
  }
  if (!done) SELPOINTS += count;
  if (composite()) widenToComponents();
  if (SELPOINTS > 0) clearCurrent();
  SAVEUNDOTEMP();
  UNDOUNIT::EMPTYUNDOTEMP();
  SELTYPE = 0;
  CMENUPOINTS();
  PV_REFRESH(true);
  statusClear();
}

// A handle dropped on its own node is removed (cubic outlines).
void releaseHandle(int32_t x, int32_t y) {
  if (current() && NODES.IsCubic && EDITHIT::POINTSELECT4(x, y, sens(), SELPOINT, SELCONTOUR)) {
    const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
    const bool symmetric = NODEDRAW::ISSYMMETRIC(NODES, s);
    TPOINT& dropped = SELTYPE == 2 ? NODES.Control1[s] : NODES.Control2[s];
    TPOINT& other = SELTYPE == 2 ? NODES.Control2[s] : NODES.Control1[s];
    dropped = {0, 0};
    if (symmetric) {
      other = {0, 0};
      NODES.PointFlags[s] |= 0x80;
    }
    NODES.PointFlags[s] &= static_cast<uint8_t>(~0x08);
    copyToClosingPoint(s);
    NODESUNIT::ADJUSTCONTROL1(SELCONTOUR, SELPOINT);
    NODESUNIT::ADJUSTCONTROL2(SELCONTOUR, SELPOINT);
    NODESUNIT::ADDCONTROL(SELCONTOUR);
    CMENUPOINTS();
  }
  SELTYPE = 1;
}

// A drag of a point, a selection or a handle whose pointer left the press pixel and is back on it.
bool backAtPress(int32_t x, int32_t y) {
  return pointerLeft && (SELTYPE == 1 || SELTYPE == 5 || SELTYPE == 2 || SELTYPE == 3) && x == MOUSEDOWN::PRESSX &&
         y == MOUSEDOWN::PRESSY;
}

// The outline as it was at the press, and the undo rings as they were before it.
void putBackPress() {
  NODESUNIT::COPYNODES(NODES, NODESUNDO);
  UNDOUNIT::BACKTO(pressMark);
  CMENUUNDO();
}

}  // namespace

NODESUNIT::TRECT CANVASRECT() { return {0, 0, CLIENTX, CLIENTY}; }

bool BACKPRESENT() {
  return (ZELK3SEAMS::BACKLAYER == 1 && EDITSEAMS::BACKPICTURELOADED()) ||
         (ZELK3SEAMS::BACKLAYER == 2 && BACKNODES.NumContours > 0) || (COLOURON && EDITSEAMS::COLOURSTRIKE() >= 1);
}

void PRESS(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y) {
  pressFx = XEMU(x);
  pressFy = YEMU(y);
  pointerLeft = false;
  pressMark = UNDOUNIT::MARK();
  pressMark.tempFlag = false;
  if (pressMetricLine(x, y) || pressContour(shift, x, y) || pressToggle(shift, x, y)) return;
  if (SELPOINTS == 0 && pressPoint(shift, x, y)) return;
  bool node = false;
  int32_t k = 0, c = 0;
  if (EDITHIT::POINTSELECT2(x, y, sens() + 2, node, k, c)) {
    BACKOFF();
    CMENUPOINTS();
    const int s = NODESUNIT::NODEREF(c, k);
    const TPOINT p = node ? NODES.Points[s] : NODES.QControl[s];
    XDOWN = p.x;
    YDOWN = p.y;
    OPENDOWN = 0;
    if (!NODESUNIT::CONTOURCLOSED(c)) OPENDOWN = k == 1 ? 1 : (k == NODES.ContourCount[c] ? 2 : 0);
    SELTYPE = 5;
    SAVEUNDOTEMP();
    MDOWN = true;
  } else {
    if (!shift.SHIFT) {
      NODESUNIT::ZEROFLAGS(NODES);
      SELPOINTS = 0;
    }
    M_CONTROL = shift.ALT;
    SELTYPE = 4;
    MRECT = {x, y, x, y};
  }
  keepCurrentNearPress(x, y);
  CMENUPOINTS();
}

void MOVE(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y, int32_t fx, int32_t fy) {
  if (MDOWN && !pointerLeft) {
    if (x == MOUSEDOWN::PRESSX && y == MOUSEDOWN::PRESSY) return;
    pointerLeft = true;
  }
  // A point, a selection or a handle brought back to the press pixel is where it was at the press.
  if (MDOWN && backAtPress(x, y)) {
    NODESUNIT::COPYNODES(NODES, NODESUNDO);
    return;
  }
  if (SELTYPE != 4) SAVEUNDOTEMPOK();
  if (SELTYPE == 22 && MDOWN && current()) {
    const int64_t dx = x - MOUSEDOWN::PRESSX, dy = y - MOUSEDOWN::PRESSY;
    if (dx * dx + dy * dy >= 26) {
      SELTYPE = NODEDRAW::EXTRACTCONTROL(NODES, SELCONTOUR, SELPOINT, fx, fy);
      SELPOINTS = 0;
      uint8_t& f = NODES.PointFlags[NODESUNIT::NODEREF(SELCONTOUR, SELPOINT)];
      f &= static_cast<uint8_t>(~0x08);
      f |= 0x80;
    }
  }
  const bool simple = !composite();
  if (SELTYPE == 301 && MDOWN) {
    moveOriginLine(fx);
    afterMetricMove();
  } else if (SELTYPE == 302 && MDOWN) {
    moveAdvanceLine(fx);
    afterMetricMove();
  } else if (SELTYPE == 1 && MDOWN && current() && simple) {
    movePoint(shift, fx, fy);
  } else if ((SELTYPE == 2 || SELTYPE == 3) && MDOWN && current() && simple && VIEWMODE == 1) {
    moveHandle(shift, SELTYPE == 2, fx, fy);
  } else if (MDOWN && SELPOINTS > 0 && SELTYPE == 5) {
    moveSelection(shift, fx, fy);
  } else if (SELTYPE == 4) {
    const int32_t ax = MOUSEDOWN::PRESSX, ay = MOUSEDOWN::PRESSY;
    MRECT = {std::min(ax, x), std::min(ay, y), std::max(ax, x), std::max(ay, y)};
  }
}

bool RELEASECOMPONENTS(int32_t x, int32_t y) {
  if (!composite() || !MDOWN || SELPOINTS <= 0) return false;
  MDOWN = false;
  clearCurrent();
  CMENUPOINTS();
  // The distance the pointer moved between press and release, in font units: a release at the
  // press pixel moves nothing, however far the grabbed node lies from the pixel's unit.
  int32_t dx = XEMU(x) - pressFx, dy = YEMU(y) - pressFy;
  if (MOVELOCK == 1) dy = 0;
  if (MOVELOCK == 2) dx = 0;
  if (dx == 0 && dy == 0) {
    // A drag that ends where it began leaves the glyph as it was, without an undo step.
    if (SELTYPE == 5 && pointerLeft) putBackPress();
    return true;
  }
  if (ZELK3H::VARSEL == 0) {
    // Without a move the pending snapshot of the press was dropped: the release makes the step.
    if (!pointerLeft) {
      UNDOUNIT::STOREUNDO(NODESUNDO, static_cast<uint16_t>(UNDOCON), static_cast<uint16_t>(UNDOPOI));
      UNDOUNIT::EMPTYREDO();
      CMENUUNDO();
    }
    // A component placed by matching points has no offset to move.
    for (int k = 1; k <= std::min<int>(NODES.NumComponents, NODESUNIT::MAXCOMPONENTS); ++k) {
      NODESUNIT::TCOMP& comp = NODES.Components[k];
      if (NODES.ComponentFlags[k] == 0 || !(comp.flags() & NODESUNIT::ARGS_ARE_XY_VALUES)) continue;
      comp.setArg1(zelk::wrap16(comp.arg1() + dx));
      comp.setArg2(zelk::wrap16(comp.arg2() + dy));
    }
    TTHMOD::COMPOSE(ZELK3::THISGLYPH, NODES, glyphIndex(), 0, 9999);
    NODES.ComponentFlags = NODESUNDO.ComponentFlags;
    NODES.PointFlags = NODESUNDO.PointFlags;
    NODES.Changed = 1;
  }
  return true;
}

void RELEASE(EDITSEAMS::TSHIFT, int32_t x, int32_t y) {
  // Only a drag closes a contour or removes a handle; a click changes nothing.
  switch (SELTYPE) {
    case 1:
      if (pointerLeft && current() && SELPOINT == NODES.ContourCount[SELCONTOUR] && SELPOINT > 1 &&
          EDITHIT::POINTSELECT4(x, y, sens() + 2, 1, SELCONTOUR))
        closeContour();
      else if (backAtPress(x, y))
        putBackPress();
      break;
    case 5:
      if (backAtPress(x, y)) putBackPress();
      break;
    case 4:
      releaseBand();
      break;
    case 2:
    case 3:
      if (backAtPress(x, y)) {
        putBackPress();
        SELTYPE = 1;
      } else if (pointerLeft) {
        releaseHandle(x, y);
      } else {
        UNDOUNIT::BACKTO(pressMark);  // the press's snapshot of an outline that did not change
        CMENUUNDO();
        SELTYPE = 1;
      }
      break;
    default:
      break;
  }
}

}  // namespace SELECTTOOL
