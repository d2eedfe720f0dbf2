#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelk3_points.h"

#include <algorithm>

#include "app/diabase.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_command.h"
#include "editor/thpanelmain.h"
#include "model/zelk3h_records.h"

namespace ZELK3 {

using NODESUNIT::NODES;
using NODESUNIT::TPOINT;
using NODESUNIT::TRECT;
namespace S = ZELK3SEAMS;

namespace {

bool validPoint(int32_t c, int32_t k) {
  return NODESUNIT::validContour(NODES, c) && k >= 1 && k <= NODES.ContourCount[c];
}
bool zero(const TPOINT& p) { return p.x == 0 && p.y == 0; }
void addPos(TRECT& r, const TPOINT& p) { ADDRECT(r, XMETRIC(p.x), YMETRIC(p.y)); }
void repaint() { REPAINTEDIT(); }
void markChanged() { NODES.Changed = 1; }

// Half the way from the node to a neighbour's handle end, each coordinate truncated.
TPOINT halfTo(const TPOINT& node, const TPOINT& target) {
  return {(target.x - node.x) / 2, (target.y - node.y) / 2};
}
// The end of the previous point's outgoing handle and of the next point's incoming handle.
TPOINT prevHandle(int32_t c, int32_t k) {
  const int p = PREVREF(c, k);
  return {NODES.Points[p].x + NODES.Control2[p].x, NODES.Points[p].y + NODES.Control2[p].y};
}
TPOINT nextHandle(int32_t c, int32_t k) {
  const int n = NEXTREF(c, k);
  return {NODES.Points[n].x + NODES.Control1[n].x, NODES.Points[n].y + NODES.Control1[n].y};
}

// The selected single point, when there is one to change the type of.
bool nodeTarget(int32_t& c, int32_t& k, int& s) {
  if (!FOPEN || ZELK3H::EDITLEVEL >= 2) return false;
  c = SELCONTOUR, k = SELPOINT;
  if (!validPoint(c, k)) return false;
  s = NODESUNIT::NODEREF(c, k);
  return true;
}

// The kind of the node at slot s in the nodes view, as the Point menu marks it: 0 unlinked
// corner, 1 smooth, 2 symmetric. A node already of the kind a command makes is left as it is.
int nodeKind(int s) {
  const uint8_t f = NODES.PointFlags[s];
  return !(f & NODESUNIT::PF_ONCURVE) ? 2 : ((f & NODESUNIT::PF_LINKED) ? 1 : 0);
}

// On-curve / off-curve change of the TT points view.
void changeOnOff(bool toOn) {
  int32_t c = 0, k = 0;
  int s = 0;
  if (!nodeTarget(c, k, s)) return;
  bool isnode = SELNODE;
  const bool refused = toOn ? isnode  // already an on-curve point
                            : !isnode || k == 1 || (k == NODES.ContourCount[c] && NODESUNIT::CONTOURCLOSED(c));
  if (refused) {
    CMENUPOINTS();  // the menu shows the kind again (choosing the item toggled its mark)
    return;
  }
  SAVEUNDO();
  markChanged();
  int cc = c, kk = k;
  NODESUNIT::CHANGEOFFONPOINT(cc, kk, isnode, toOn);
  NODESUNIT::ADDCONTROL(cc);
  SELCONTOUR = cc, SELPOINT = kk, SELNODE = isnode;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  if (S::GLYPHHASMASTER(g)) {
    NODESUNIT::BASENODES = NODES;
    SAVEGLYPH(GGG);
    ZELK3H::EDITLEVEL = 1;
    CLEARUNDO();
  }
  CMENUPOINTS();
  repaint();
}

}  // namespace

void REPAINTEDIT() {
  S::REPAINTPANEL();
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->InvalidateRect({});
}

// ---- neighbours ------------------------------------------------------------------------------------

int32_t PREVREF(int32_t contour, int32_t point) { return NODESUNIT::PREVREF(contour, point); }
int32_t NEXTREF(int32_t contour, int32_t point) { return NODESUNIT::NEXTREF(contour, point); }

int32_t PREVREF2(int32_t contour, int32_t& point) {
  const int32_t r = NODESUNIT::PREVREF(contour, point);
  point = point > 1 ? point - 1 : NODES.ContourCount[contour] - 1;
  return r;
}

int32_t NEXTREF2(int32_t contour, int32_t& point) {
  const int32_t r = NODESUNIT::NEXTREF(contour, point);
  point = point < NODES.ContourCount[contour] - 1 ? point + 1 : 1;
  return r;
}

// ---- rectangles ------------------------------------------------------------------------------------

void ADDRECT(TRECT& r, int32_t x, int32_t y) {
  r.Left = std::min(r.Left, x - 4);
  r.Top = std::min(r.Top, y - 4);
  r.Right = std::max(r.Right, x + 4);
  r.Bottom = std::max(r.Bottom, y + 4);
}

TRECT RECTPLUS(const TRECT& r) { return {r.Left - 6, r.Top - 6, r.Right + 6, r.Bottom + 6}; }

TRECT POINTRECT(int32_t contour, int32_t point) {
  if (contour == 0 || point == 0 || !validPoint(contour, point)) return {};
  const TPOINT& p = NODES.Points[NODESUNIT::NODEREF(contour, point)];
  const int32_t x = XMETRIC(p.x), y = YMETRIC(p.y);
  return {x - 4, y - 4, x + 4, y + 4};
}

TRECT POINTSRECT(int32_t contour, int32_t point) {
  if (contour == 0 || point == 0 || !validPoint(contour, point)) return {};
  TRECT r = POINTRECT(contour, point);
  const int32_t n = NODES.ContourCount[contour];
  const int last = NODESUNIT::lastSlot(NODES, contour);
  const bool nodesView = VIEWMODE != 2;
  auto addVisited = [&](int s) {
    addPos(r, NODES.Points[s]);
    if (nodesView) {
      const TPOINT& p = NODES.Points[s];
      addPos(r, {p.x + NODES.Control1[s].x, p.y + NODES.Control1[s].y});
      if (s != last) addPos(r, {p.x + NODES.Control2[s].x, p.y + NODES.Control2[s].y});
    } else if (NODESUNIT::OFFPOINT(NODES, s)) {
      addPos(r, NODES.QControl[s]);
    }
  };
  addVisited(NODESUNIT::NODEREF(contour, point));
  // backwards to the first node reached
  int32_t k = point;
  int s = NODESUNIT::NODEREF(contour, point);
  for (int32_t step = 0; step < n && n > 1; ++step) {
    s = PREVREF2(contour, k);
    addVisited(s);
    if (NODESUNIT::ONNODE(NODES, s)) break;
  }
  {
    const int before = NODESUNIT::PREVREF(contour, k);
    if (NODESUNIT::OFFPOINT(NODES, before)) addPos(r, NODES.QControl[before]);
  }
  // forwards likewise
  k = point;
  for (int32_t step = 0; step < n && n > 1; ++step) {
    s = NEXTREF2(contour, k);
    addPos(r, NODES.Points[s]);
    if (NODESUNIT::OFFPOINT(NODES, s)) addPos(r, NODES.QControl[s]);
    if (nodesView) addPos(r, {NODES.Points[s].x + NODES.Control1[s].x, NODES.Points[s].y + NODES.Control1[s].y});
    if (NODESUNIT::ONNODE(NODES, s)) break;
  }
  {
    const int next = NODESUNIT::NEXTREF(contour, k);
    if (NODESUNIT::OFFPOINT(NODES, next)) addPos(r, NODES.QControl[next]);
    if (next < last) addPos(r, NODES.Points[next]);
  }
  // the other end of an open contour whose end moved (its fill or the kerning view changes)
  if (!NODESUNIT::CONTOURCLOSED(contour) && (point == 1 || point == n) && (DIABASE::FILLTYPE > 0 || KERNON) &&
      !ZELK3H::VALIDATEON) {
    addPos(r, NODES.Points[point == 1 ? last : NODESUNIT::firstSlot(NODES, contour)]);
  }
  return r;
}

// ---- node types ------------------------------------------------------------------------------------

void MAKESYMETRIC(int32_t& c1x, int32_t& c1y, int32_t& c2x, int32_t& c2y) {
  const int32_t dx = (c2x - c1x) / 2, dy = (c2y - c1y) / 2;
  if (dx == 0 && dy == 0) return;
  c2x = dx, c2y = dy;
  c1x = -dx, c1y = -dy;
}

void MAKESYMMETRIC() {
  const int32_t c = SELCONTOUR, k = SELPOINT;
  if (!validPoint(c, k)) return;
  const int s = NODESUNIT::NODEREF(c, k);
  TPOINT& c1 = NODES.Control1[s];
  TPOINT& c2 = NODES.Control2[s];
  if (zero(c1) || zero(c2)) return;
  MAKESYMETRIC(c1.x, c1.y, c2.x, c2.y);
  if (!(k == 1 && !NODES.IsCubic)) NODES.PointFlags[s] &= static_cast<uint8_t>(~NODESUNIT::PF_ONCURVE);
  NODESUNIT::ADJUSTCONTROL1(c, k);
  NODESUNIT::ADJUSTCONTROL2(c, k);
  NODESUNIT::ADDCONTROL(c);
}

void NODE_UNLINKED() {
  const TCOMMAND command;  // a command that leaves the outline as it was takes no step
  if (VIEWMODE == 2) {
    changeOnOff(true);
    return;
  }
  int32_t c = 0, k = 0;
  int s = 0;
  if (!nodeTarget(c, k, s)) return;
  if (nodeKind(s) == 0) {
    CMENUPOINTS();  // the menu shows the kind again (choosing the item toggled its mark)
    return;
  }
  PV_REFRESH(false);
  SAVEUNDO();
  markChanged();
  NODES.PointFlags[s] &= static_cast<uint8_t>(~NODESUNIT::PF_LINKED);
  if (NODESUNIT::ONNODE(NODES, s)) {
    NODESUNIT::ADDCONTROL(c);
    repaint();
  } else {
    NODES.PointFlags[s] |= NODESUNIT::PF_ONCURVE;
  }
  CMENUPOINTS();
}

void NODE_SMOOTH() {
  const TCOMMAND command;  // a command that leaves the outline as it was takes no step
  if (VIEWMODE == 2) {
    changeOnOff(false);
    return;
  }
  int32_t c = 0, k = 0;
  int s = 0;
  if (!nodeTarget(c, k, s)) return;
  if (nodeKind(s) == 1) {
    CMENUPOINTS();  // the menu shows the kind again (choosing the item toggled its mark)
    return;
  }
  PV_REFRESH(false);
  if (!MDOWN) SAVEUNDO();
  markChanged();
  if (!NODESUNIT::ONNODE(NODES, s)) {
    NODES.PointFlags[s] |= NODESUNIT::PF_ONCURVE | NODESUNIT::PF_LINKED;
    CMENUPOINTS();
    return;
  }
  const TPOINT node = NODES.Points[s];
  const bool had1 = !zero(NODES.Control1[s]), had2 = !zero(NODES.Control2[s]);
  TPOINT c1 = NODES.Control1[s], c2 = NODES.Control2[s];
  bool write1 = had1, write2 = had2;
  if (!had1) {
    c1 = halfTo(node, prevHandle(c, k));
    if (!NODES.IsCubic && !had2) {
      NODES.PointFlags[PREVREF(c, k)] |= NODESUNIT::PF_CURVE;
      write1 = true;
    }
  }
  if (!had2) {
    c2 = halfTo(node, nextHandle(c, k));
    if (!NODES.IsCubic && !had1) {
      NODES.PointFlags[s] |= NODESUNIT::PF_CURVE;
      write2 = true;
    }
  }
  const bool only2 = !had1 && had2, only1 = had1 && !had2;
  MAKESMOOTH(c1.x, c1.y, c2.x, c2.y, !only2, !only1);
  if (write1) {
    NODES.Control1[s] = c1;
    NODESUNIT::ADJUSTCONTROL1(c, k);
  }
  if (write2) {
    NODES.Control2[s] = c2;
    NODESUNIT::ADJUSTCONTROL2(c, k);
  }
  if (had1 && had2) NODES.PointFlags[s] |= NODESUNIT::PF_LINKED;
  NODESUNIT::ADDCONTROL(c);
  repaint();
  CMENUPOINTS();
}

void NODE_SYMMETRIC() {
  const TCOMMAND command;  // a command that leaves the outline as it was takes no step
  if (VIEWMODE == 2) return;
  int32_t c = 0, k = 0;
  int s = 0;
  if (!nodeTarget(c, k, s) || ZELK3H::EDITLEVEL != 0) return;
  if (nodeKind(s) == 2) {
    CMENUPOINTS();  // the menu shows the kind again (choosing the item toggled its mark)
    return;
  }
  if (!MDOWN) SAVEUNDO();
  markChanged();
  const TPOINT node = NODES.Points[s];
  if (zero(NODES.Control1[s])) {
    NODES.Control1[s] = halfTo(node, prevHandle(c, k));
    if (!NODES.IsCubic) {
      NODES.PointFlags[PREVREF(c, k)] |= NODESUNIT::PF_CURVE;
      NODESUNIT::ADJUSTCONTROL1(c, k);
    }
  }
  if (zero(NODES.Control2[s])) {
    NODES.Control2[s] = halfTo(node, nextHandle(c, k));
    if (!NODES.IsCubic) {
      NODES.PointFlags[s] |= NODESUNIT::PF_CURVE;
      NODESUNIT::ADJUSTCONTROL2(c, k);
    }
  }
  MAKESYMMETRIC();
  NODESUNIT::ADDCONTROL(c);
  repaint();
  CMENUPOINTS();
}

// ---- reversal --------------------------------------------------------------------------------------

void REVERSESELECTED() {
  if (REVERSEATMASTER()) return;
  // the single selected point stands for its contour; the glyph is marked with the undo step
  // below, which keeps its mark from before, so that Undo gives it back
  if (FOPEN && SELPOINT > 0 && validPoint(SELCONTOUR, SELPOINT)) {
    SELPOINTS = NODESUNIT::SELECTCONTOUR(SELCONTOUR) - 1;
    SELTYPE = 0;
    if (NODES.NumComponents > 0) {
      NODESUNIT::POINTSTOCOMP();
      SELPOINTS = NODESUNIT::COMPTOPOINTS();
    }
    SELCONTOUR = SELPOINT = 0;
  }
  if (SELPOINTS <= 0 || !FOPEN) return;
  SAVEUNDO();
  markChanged();
  SELPOINTS = 0;
  for (int c = 1; c <= NODES.NumContours; ++c) {
    if (!NODESUNIT::IFSELCONTOUR(c, VIEWMODE)) continue;
    SELPOINTS += NODESUNIT::SELECTCONTOUR(c) - 1;
    NODESUNIT::REVERSECONTOUR(c);
  }
  SELCONTOUR = SELPOINT = 0;
  CMENUPOINTS();
  PV_REFRESH(true);
  repaint();
}

}  // namespace ZELK3
