// The pen and point tools: a press inserts a point into a segment, continues the current open
// contour at its end, closes it on its point 1 or starts a contour; a drag shapes the new node's
// handles or moves the inserted point; the release finishes the segment and joins the contour to
// another open contour whose point 1 it reached.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro

#include <cstdlib>

#include "app/osspec.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/editor_drawtools.h"
#include "editor/editor_hittests.h"
#include "editor/editor_state.h"
#include "editor/thtoolbox.h"
#include "geometry/touchup.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace DRAWTOOLS {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::NODEREF;
using NODESUNIT::TPOINT;

bool ROOMFOR(int32_t points, int32_t contours) {
  return NODES.NumPoints + points <= NODESUNIT::MAXPOINTS &&
         NODESUNIT::nextFreeSlot(NODES) - 1 + points <= NODESUNIT::MAXPOINTS &&
         NODES.NumContours + contours <= NODESUNIT::MAXCONTOURS;
}

void TOOMANY() {
  WINDOWS2::MESSAGEBOX("Too many points or contours: the outline has no room for this. Nothing was added.",
                       "Error", WINDOWS2::MB_WARNING);
}

bool COMPOSITE() { return NODES.NumComponents > 0; }

bool HASMASTERS() { return GGG >= 1 && ZELK3SEAMS::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1)); }

namespace {

constexpr uint8_t PLAIN = 0x80, CURVENODE = 0xC0, SYMCURVE = 0x40;

int16_t w16(int32_t v) { return static_cast<int16_t>(v); }
bool current() { return NODESUNIT::validContour(NODES, SELCONTOUR) && SELPOINT >= 1 && SELPOINT <= NODES.ContourCount[SELCONTOUR]; }
int curSlot() { return NODEREF(SELCONTOUR, SELPOINT); }
void changed() { NODES.Changed = 1; }
bool option(TSHIFT s) { return s.ALT; }
int32_t pointerX() { return XEMU(POINTERX); }
int32_t pointerY() { return YEMU(POINTERY); }

// Point 1 of the current contour lies under the press (tolerance in pixels).
bool onFirstOfCurrent(int32_t x, int32_t y, int32_t tol) {
  return current() && EDITHIT::POINTSELECT4(x, y, tol, 1, SELCONTOUR);
}

// The last point (number 2 or more) of some contour under the press: its contour and kind.
bool onLastPoint(int32_t x, int32_t y, int32_t tol, int32_t& c, bool& node) {
  int32_t k = 0, cc = 0;
  bool n = false;
  if (!EDITHIT::POINTSELECT(x, y, tol, n, k, cc)) return false;
  if (k < 2 || k != NODES.ContourCount[cc]) return false;
  c = cc;
  node = n;
  return true;
}

// Closes the current contour by appending a copy of its point 1; false when there is no room.
bool closeCurrent(bool pen) {
  if (!ROOMFOR(1, 0)) {
    TOOMANY();
    return false;
  }
  const int c = SELCONTOUR;
  const int first = NODESUNIT::firstSlot(NODES, c), last = NODESUNIT::lastSlot(NODES, c);
  if (pen && NODES.Control2[last] == TPOINT{}) NODES.PointFlags[last] &= static_cast<uint8_t>(~NODESUNIT::PF_CURVE);
  const TPOINT p = NODES.Points[first];
  NODESUNIT::ADDPOINT(c, w16(p.x), w16(p.y), w16(NODES.Control1[first].x), w16(NODES.Control1[first].y), 0, 0);
  const int s = NODESUNIT::lastSlot(NODES, c);
  NODES.PointFlags[s] = NODES.PointFlags[first];
  NODES.QControl[s] = NODES.QControl[first];
  NODESUNIT::MAKEQUAD(c, NODES.ContourCount[c]);
  NODESUNIT::ADDCONTROL(c);
  changed();
  SELTYPE = 0;
  SELCONTOUR = SELPOINT = 0;
  CMENUPOINTS();
  return true;
}

// Appends a node at the press to the current contour (continue) or starts a new contour.
bool appendOrStart(bool continuing, uint8_t newFlags) {
  if (!ROOMFOR(1, continuing ? 0 : 1)) {
    TOOMANY();
    return false;
  }
  if (continuing) {
    NODESUNIT::ADDPOINT(SELCONTOUR, w16(XDOWN), w16(YDOWN), 0, 0, 0, 0);
    SELPOINT = NODES.ContourCount[SELCONTOUR];
  } else {
    NODESUNIT::ADDPOINT(NODES.NumContours + 1, w16(XDOWN), w16(YDOWN), 0, 0, 0, 0);
    SELCONTOUR = NODES.NumContours;
    SELPOINT = 1;
    NODES.PointFlags[curSlot()] = newFlags;
  }
  SELNODE = true;
  changed();
  CMENUPOINTS();
  return true;
}

// The press lies on a segment of the outline: its start point and the split of the segment at
// the hit (XDOWN, YDOWN move onto the curve).
bool onSegment(int32_t x, int32_t y, int& c, int& k, NBEZIER::CNOUT& cn) {
  if (!LINECHECK::IFLINE(static_cast<int16_t>(x), static_cast<int16_t>(y))) return false;
  int32_t fx = XDOWN, fy = YDOWN;
  bool half = false;
  if (!NODESUNIT::CHECKCURVES(fx, fy, MAG, 0, c, k, half, cn)) return false;
  XDOWN = fx;
  YDOWN = fy;
  return true;
}

// Inserts a node after point k of contour c at the press; the node becomes current.
bool insertNode(int c, int k) {
  if (!ROOMFOR(1, 0)) {
    TOOMANY();
    return false;
  }
  SELCONTOUR = c;
  SELPOINT = k;
  const int s = NODEREF(c, k);
  NODES.PointFlags[s] |= PLAIN;
  if (k < NODES.ContourCount[c]) NODES.PointFlags[s + 1] |= PLAIN;
  int cc = c, kk = k;
  bool on = true;
  NODESUNIT::ADDNEWONPOINTINSIDE(cc, kk, on, w16(XDOWN), w16(YDOWN));
  SELCONTOUR = cc;
  SELPOINT = kk;
  SELNODE = true;
  changed();
  return true;
}

// Corner and smooth curve tools on a segment: the split gives the handles of the new node.
void insertCurveNode(int32_t mode, int c, int k, const NBEZIER::CNOUT& cn) {
  if (!insertNode(c, k)) return;
  const int s = curSlot();
  if (NODES.IsCubic) {
    NODESUNIT::SCONTROL1(s, cn[1]);
    NODESUNIT::SCONTROL2(s, cn[2]);
    NODESUNIT::SCONTROL1(s + 1, cn[3]);
    NODESUNIT::SCONTROL2(s - 1, cn[0]);
    NODES.PointFlags[s] = CURVENODE;
    if (mode == 4) NODES.PointFlags[s] |= NODESUNIT::PF_LINKED;
  } else {
    NODES.QControl[s] = cn[2];
    NODES.PointFlags[s] |= CURVENODE;
    NODES.PointFlags[s + 1] |= PLAIN;
    NODES.QControl[s - 1] = cn[1];
    NODES.PointFlags[s - 1] |= CURVENODE;
  }
  NODESUNIT::ADDCONTROL(SELCONTOUR);
  SELTYPE = mode == 3 ? 203 : 204;
  MDOWN = true;
  // mode 3 makes the new node a corner, mode 4 a smooth node (the press's undo step covers it)
  if (mode == 3) NODES.PointFlags[s] &= static_cast<uint8_t>(~NODESUNIT::PF_LINKED);
}

// On-curve tool in the nodes view on a segment: handles only where the segment had them.
void insertOnCurveNode(int c, int k, const NBEZIER::CNOUT& cn) {
  const int before = NODEREF(c, k);
  const bool hadControl = NODES.PointFlags[before] & NODESUNIT::PF_CURVE;
  const bool nextIn = k < NODES.ContourCount[c] && NODES.Control1[before + 1] != TPOINT{};
  const bool prevOut = NODES.Control2[before] != TPOINT{};
  if (!insertNode(c, k)) return;
  const int s = curSlot();
  if (NODES.IsCubic) {
    NODES.PointFlags[s] = CURVENODE;
    if (nextIn) {
      NODESUNIT::SCONTROL1(s + 1, cn[3]);
      NODESUNIT::SCONTROL2(s, cn[2]);
    } else {
      NODES.Control2[s] = {};
    }
    if (prevOut) {
      NODESUNIT::SCONTROL2(s - 1, cn[0]);
      NODESUNIT::SCONTROL1(s, cn[1]);
    } else {
      NODES.Control1[s] = {};
      NODES.PointFlags[s] = 0;
    }
    if (!nextIn && !prevOut) NODES.PointFlags[s] = PLAIN;
  } else {
    NODES.QControl[s] = cn[2];
    NODES.PointFlags[s] |= CURVENODE;
    NODES.PointFlags[s + 1] |= PLAIN;
    NODES.QControl[s - 1] = cn[1];
    NODES.PointFlags[s - 1] |= CURVENODE;
    if (!hadControl) NODES.PointFlags[s] = NODES.PointFlags[s - 1] = PLAIN;
  }
  NODESUNIT::ADDCONTROL(SELCONTOUR);
  SELTYPE = 203;
  MDOWN = true;
}

// The undo steps as they were before the press that is being handled took its own.
UNDOUNIT::TMARK beforePress;

// Variable glyphs: a points-view insertion goes into every master, which first follow the outline
// as it was before it (a contour turned round turns in them); when they cannot, the insertion and
// its undo step are withdrawn.
void variableInsertion() {
  if (!HASMASTERS()) return;
  if (!MASTERSFOLLOW(NODESUNDO)) {
    TAKEBACKUNDO(beforePress);
    SELTYPE = 0;
    SELCONTOUR = SELPOINT = 0;
    MDOWN = false;
    return;
  }
  // the new point goes into every master
  const uint16_t p = ZELK3SEAMS::GET_VAR_POINT_NUM(NODES, curSlot(), SELNODE);
  ZELK3SEAMS::VARADDPOINT(NODES, NODESUNIT::BASENODES, static_cast<uint16_t>(GGG - 1), p);
  SAVEGLYPH(GGG);
  ZELK3H::EDITLEVEL = 1;
  CLEARUNDO();
}

// Points view insertion of an off-curve point (off-curve tool) or an on-curve point (on-curve
// tool) into the segment that starts at point k of contour c.
void insertPointsView(bool oncurve, int c, int k) {
  if (!ROOMFOR(1, 0)) {
    TOOMANY();
    return;
  }
  int cc = c, kk = k;
  bool on = true;
  NODESUNIT::ADDNEWOFFPOINTINSIDE(cc, kk, on, w16(XDOWN), w16(YDOWN));
  if (oncurve) {
    on = false;
    // the new control is the one after point kk (or kk itself when it was the segment's control)
    NODESUNIT::CHANGEOFFONPOINT(cc, kk, on, true);
    NODESUNIT::ADDCONTROL(cc);
  }
  SELCONTOUR = cc;
  SELPOINT = kk;
  SELNODE = oncurve;
  changed();
  variableInsertion();
  if (SELCONTOUR != 0) {
    SELTYPE = 206;
    MDOWN = true;
  }
}

void penPress(TSHIFT, int32_t x, int32_t y) {
  MDOWN = true;
  const int32_t tol = DIABASE::SENS + 2;
  if (onFirstOfCurrent(x, y, tol)) {
    closeCurrent(true);
    return;
  }
  int32_t c = 0;
  bool node = true;
  if (SELTYPE != 102 && SELTYPE != 3 && onLastPoint(x, y, tol, c, node)) {
    SELCONTOUR = c;
    SELPOINT = NODES.ContourCount[c];
    SELNODE = node;
    SELTYPE = 102;
    CMENUPOINTS();
    return;
  }
  if (!appendOrStart(SELCONTOUR != 0 || SELPOINT != 0, CURVENODE)) {
    MDOWN = false;
    return;
  }
  SELTYPE = 3;
}

void curvePress(int32_t mode, TSHIFT, int32_t x, int32_t y) {
  int c = 0, k = 0;
  NBEZIER::CNOUT cn{};
  if (onSegment(x, y, c, k, cn)) {
    insertCurveNode(mode, c, k, cn);
    return;
  }
  if (ZELK3H::EDITLEVEL != 0) return;
  const bool continuing = mode == 3 ? (SELTYPE == 303 || SELTYPE == 403) : (SELTYPE == 304 || SELTYPE == 404);
  const int32_t tol = DIABASE::SENS + 2;
  if (continuing && onFirstOfCurrent(x, y, tol) && NODESUNIT::ONNODE(NODES, NODESUNIT::firstSlot(NODES, SELCONTOUR))) {
    closeCurrent(false);
    return;
  }
  int32_t hit = 0;
  bool node = true;
  if (!continuing && onLastPoint(x, y, tol, hit, node)) {
    SELCONTOUR = hit;
    SELPOINT = NODES.ContourCount[hit];
    SELNODE = node;
    SELTYPE = mode == 3 ? 303 : 304;
    CMENUPOINTS();
    return;
  }
  if (continuing && current()) {
    NODESUNIT::ADJUSTCONTROL2(SELCONTOUR, SELPOINT);
    const int prev = curSlot();
    if (!appendOrStart(true, PLAIN)) return;
    if (mode == 3) {
      NODES.Control2[prev] = {};
      NODES.PointFlags[prev] &= static_cast<uint8_t>(~NODESUNIT::PF_CURVE);
    } else {
      NODES.PointFlags[prev] |= NODESUNIT::PF_CURVE;
    }
  } else if (!appendOrStart(false, mode == 4 ? CURVENODE : PLAIN)) {
    return;
  }
  MDOWN = true;
  SELTYPE = mode == 3 ? 403 : 404;
}

void onCurvePress(TSHIFT, int32_t x, int32_t y) {
  int c = 0, k = 0;
  NBEZIER::CNOUT cn{};
  if (onSegment(x, y, c, k, cn)) {
    if (VIEWMODE == 2) insertPointsView(true, c, k);
    else if (ZELK3H::EDITLEVEL == 0) insertOnCurveNode(c, k, cn);
    return;
  }
  if (ZELK3H::EDITLEVEL != 0) return;
  const int32_t tol = DIABASE::SENS + 2;
  if (SELTYPE == 5 && onFirstOfCurrent(x, y, tol) && NODESUNIT::ONNODE(NODES, NODESUNIT::firstSlot(NODES, SELCONTOUR))) {
    closeCurrent(false);
    return;
  }
  int32_t hit = 0;
  bool node = true;
  if (SELTYPE != 5 && onLastPoint(x, y, tol, hit, node)) {
    SELCONTOUR = hit;
    SELPOINT = NODES.ContourCount[hit];
    SELNODE = node;
    SELTYPE = 5;
    CMENUPOINTS();
    return;
  }
  if (!appendOrStart(SELTYPE == 5 && current(), PLAIN)) return;
  SELTYPE = 5;
}

void offCurvePress(TSHIFT, int32_t x, int32_t y) {
  int c = 0, k = 0;
  NBEZIER::CNOUT cn{};
  if (onSegment(x, y, c, k, cn)) {
    insertPointsView(false, c, k);
    return;
  }
  if (ZELK3H::EDITLEVEL != 0) return;
  const int32_t tol = DIABASE::SENS;
  if (SELTYPE == 6 && onFirstOfCurrent(x, y, tol) && NODESUNIT::ONNODE(NODES, NODESUNIT::firstSlot(NODES, SELCONTOUR))) {
    closeCurrent(false);
    return;
  }
  int32_t hit = 0;
  bool node = true;
  if (SELTYPE != 6 && onLastPoint(x, y, tol, hit, node)) {
    SELCONTOUR = hit;
    SELPOINT = NODES.ContourCount[hit];
    SELNODE = node;
    SELTYPE = 6;
    CMENUPOINTS();
    return;
  }
  if (SELTYPE == 6 && current()) {
    if (!ROOMFOR(1, 0)) {
      TOOMANY();
      return;
    }
    NODESUNIT::ADDNEWOFFPOINT(SELCONTOUR, w16(XDOWN), w16(YDOWN));
    SELPOINT = NODES.ContourCount[SELCONTOUR];
    SELNODE = false;
    changed();
  } else if (!appendOrStart(false, PLAIN)) {
    return;
  }
  SELTYPE = 6;
}

// A handle drawn by dragging: Option keeps it horizontal or vertical.
TPOINT dragHandle(TSHIFT shift) {
  const TPOINT node = NODES.Points[curSlot()];
  TPOINT h{pointerX() - node.x, pointerY() - node.y};
  if (option(shift)) {
    if (std::abs(h.y) >= std::abs(h.x)) h.x = 0;
    else h.y = 0;
  }
  return h;
}

void showPointer(int32_t x, int32_t y) {
  DISPLAY_POINT(static_cast<int16_t>(XEMU(POINTERX)), static_cast<int16_t>(YEMU(POINTERY)),
                LINECHECK::IFLINE(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

}  // namespace

void PENPRESS(int32_t mode, TSHIFT shift, int32_t x, int32_t y) {
  BACKOFF();
  if (COMPOSITE()) return;
  beforePress = UNDOUNIT::MARK();
  SAVEUNDO();
  XEND = XDOWN;
  YEND = YDOWN;
  switch (mode) {
    case 2: penPress(shift, x, y); break;
    case 3: case 4: curvePress(mode, shift, x, y); break;
    case 5: onCurvePress(shift, x, y); break;
    case 6: offCurvePress(shift, x, y); break;
    default: break;
  }
  if (SELTYPE == 203 || SELTYPE == 204 || SELTYPE == 206) SAVEUNDOTEMP();
}

void PENMOVE(int32_t mode, TSHIFT shift, int32_t x, int32_t y) {
  if (!MDOWN || !current()) {
    showPointer(x, y);
    return;
  }
  const int c = SELCONTOUR, k = SELPOINT, s = curSlot();
  switch (mode) {
    case 2:
      if (SELTYPE != 3) return;
      NODES.Control2[s] = dragHandle(shift);
      NODESUNIT::ADJUSTCONTROL2(c, k);
      if (shift.SHIFT) {
        NODES.PointFlags[s] = CURVENODE;
      } else {
        NODES.Control1[s] = {-NODES.Control2[s].x, -NODES.Control2[s].y};
        NODES.PointFlags[s] = SYMCURVE;
      }
      NODESUNIT::ADJUSTCONTROL1(c, k);
      changed();
      break;
    case 3: case 4:
      if ((SELTYPE == 203 && k >= 2) || SELTYPE == 204) {
        NODES.Points[s] = {pointerX(), pointerY()};
        NODESUNIT::ADJUSTCONTROL1(c, k);
        NODESUNIT::ADJUSTCONTROL2(c, k);
        NODESUNIT::ADDCONTROL(c);
        changed();
      } else if ((SELTYPE == 403 || SELTYPE == 404) && k >= 2) {
        NODES.Control2[s] = dragHandle(shift);
        NODESUNIT::ADJUSTCONTROL2(c, k);
        NODES.Control1[s] = {-NODES.Control2[s].x, -NODES.Control2[s].y};
        NODESUNIT::ADJUSTCONTROL1(c, k);
        if (SELTYPE == 403) {
          NODES.PointFlags[s - 1] |= NODESUNIT::PF_CURVE;
          NODES.PointFlags[s] = CURVENODE;
        } else {
          NODES.PointFlags[s] = SYMCURVE;
        }
        NODESUNIT::ADDCONTROL(c);
        changed();
      }
      showPointer(x, y);
      break;
    case 5: case 6:
      if (SELTYPE != 203 && SELTYPE != 206 && SELTYPE != 5 && SELTYPE != 6) return;
      if (mode == 6 && !SELNODE) NODES.QControl[s] = {pointerX(), pointerY()};
      else NODES.Points[s] = {pointerX(), pointerY()};
      if (SELTYPE == 203) {
        NODESUNIT::ADJUSTCONTROL1(c, k);
        NODESUNIT::ADJUSTCONTROL2(c, k);
      }
      NODESUNIT::ADDCONTROL(c);
      changed();
      break;
    default:
      break;
  }
}

void PENRELEASE(int32_t mode, TSHIFT, int32_t, int32_t) {
  if (mode != 2 || SELTYPE != 3) return;
  SELTYPE = 0;
  if (!current() || SELPOINT < 2) return;
  const int c = SELCONTOUR;
  const int s = curSlot();
  if (NODES.Control2[s] != TPOINT{} || NODES.Control2[s - 1] != TPOINT{}) {
    const TPOINT out = NODES.Control2[s];
    NODESUNIT::MAKEQUAD(c, SELPOINT);
    NODESUNIT::ADDCONTROL(c);
    SELPOINT = NODES.ContourCount[c];
    NODES.Control2[curSlot()] = out;
  } else {
    NODES.PointFlags[s] = CURVENODE;
    NODES.PointFlags[s - 1] = PLAIN;
  }
  if (SELPOINT >= 3) {
    const int t = NODEREF(c, SELPOINT - 2);
    const TPOINT a = NODES.Control1[t], b = NODES.Control2[t];
    if (a.x == -b.x && a.y == -b.y && a.x != 0 && a.y != 0) NODES.PointFlags[t] = SYMCURVE;
  }
  if (TOUCHUP::CHECKEXTENDCONTOURS(c) != 0) {
    SELCONTOUR = SELPOINT = 0;
    SELTYPE = 0;
  } else if (!NODES.IsCubic && current() && SELPOINT == NODES.ContourCount[SELCONTOUR]) {
    // the open end of a quadratic contour has no control after it until the next segment
    NODESUNIT::ADJUSTCONTROL2(SELCONTOUR, SELPOINT);
  }
  CMENUPOINTS();
}

bool OPENENDJOIN(TSHIFT, int32_t, int32_t) {
  const int32_t mode = EDITMODE;
  if (!current()) return false;
  const bool pen = mode == 2 && SELTYPE == 1;
  if (mode == 3 || mode == 4 || mode == 5 || pen) {
    const int32_t c = SELCONTOUR, k = SELPOINT;
    if (k != NODES.ContourCount[c]) return false;
    const int joined = TOUCHUP::CHECKEXTENDCONTOURS(c);
    if (joined == 0) return false;
    if (mode == 4) {
      const int s = NODEREF(joined, k);
      if (NODES.IsCubic) {
        NODES.Control2[s] = {-NODES.Control1[s].x, -NODES.Control1[s].y};
        NODES.PointFlags[s] &= static_cast<uint8_t>(~NODESUNIT::PF_ONCURVE);
      } else {
        SELCONTOUR = joined;
        MAKESYMMETRIC();
      }
    }
  } else if (mode == 6) {
    const int32_t c = SELCONTOUR, k = SELPOINT;
    if (k != NODES.ContourCount[c]) return false;
    const int joined = TOUCHUP::CHECKEXTENDCONTOURSOFFCURVE(c);
    if (joined == 0) return false;
    int cc = joined, kk = k;
    bool on = true;
    NODESUNIT::CHANGEOFFONPOINT(cc, kk, on, false);
    NODESUNIT::ADDCONTROL(joined);
  } else {
    return false;
  }
  NODES.Changed = 1;
  SELCONTOUR = SELPOINT = 0;
  SELTYPE = 0;
  MDOWN = false;
  CMENUPOINTS();
  return true;
}

void INSTALL() {
  for (int32_t m = 2; m <= 18; ++m) {
    if (m == 17) continue;
    if (m <= 6) {
      EDITSEAMS::TOOLDOWN[m] = [m](TSHIFT s, int32_t x, int32_t y) { PENPRESS(m, s, x, y); };
      EDITSEAMS::TOOLMOVE[m] = [m](TSHIFT s, int32_t x, int32_t y) { PENMOVE(m, s, x, y); };
      EDITSEAMS::TOOLUP[m] = [m](TSHIFT s, int32_t x, int32_t y) { PENRELEASE(m, s, x, y); };
    } else if (m == 11 || m == 12 || m == 13 || m == 14 || m == 18) {
      EDITSEAMS::TOOLDOWN[m] = [m](TSHIFT s, int32_t x, int32_t y) { TRANSFORMPRESS(m, s, x, y); };
      EDITSEAMS::TOOLMOVE[m] = [m](TSHIFT s, int32_t x, int32_t y) { TRANSFORMMOVE(m, s, x, y); };
      EDITSEAMS::TOOLUP[m] = [m](TSHIFT s, int32_t x, int32_t y) { TRANSFORMRELEASE(m, s, x, y); };
    } else {
      EDITSEAMS::TOOLDOWN[m] = [m](TSHIFT s, int32_t x, int32_t y) { SHAPEPRESS(m, s, x, y); };
      EDITSEAMS::TOOLMOVE[m] = [m](TSHIFT s, int32_t x, int32_t y) { SHAPEMOVE(m, s, x, y); };
      EDITSEAMS::TOOLUP[m] = [m](TSHIFT s, int32_t x, int32_t y) { SHAPERELEASE(m, s, x, y); };
    }
  }
  EDITSEAMS::OPENENDJOIN = OPENENDJOIN;
}

}  // namespace DRAWTOOLS
