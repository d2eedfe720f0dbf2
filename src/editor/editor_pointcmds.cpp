#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/editor_pointcmds.h"

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "app/zelk3_command.h"
#include "editor/editor_state.h"
#include "model/pascal.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/interpolate_masters.h"
#include "variation/interpolate_walk.h"

namespace PANELMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

namespace {

bool composite() { return NODES.NumComponents > 0; }

// The single selected point names a point of the outline.
bool singlePoint() {
  return NODESUNIT::validContour(NODES, SELCONTOUR) && SELPOINT >= 1 && SELPOINT <= NODES.ContourCount[SELCONTOUR];
}

bool onCurve(int slot) { return (NODES.PointFlags[slot] & NODESUNIT::PF_ONCURVE) != 0; }

void setFlag(int slot, uint8_t bit, bool on) {
  if (on) NODES.PointFlags[slot] |= bit;
  else NODES.PointFlags[slot] &= static_cast<uint8_t>(~bit);
}

// Edit level 1 (a glyph with masters whose points are deleted one at a time through the TrueType
// points view): deletions that would break the glyph's structure are refused.
bool refusedAtLevelOne() {
  if (SELPOINTS > 0 || VIEWMODE == 1) return true;
  if (!singlePoint()) return true;
  const int c = SELCONTOUR, k = SELPOINT, n = NODES.ContourCount[c];
  const bool firstOn = onCurve(NODESUNIT::NODEREF(c, 1));
  const bool lastOn = onCurve(NODESUNIT::lastSlot(NODES, c));
  if (k == 1 && SELNODE && firstOn) return true;
  if ((k == 1 || k == n) && !firstOn) return true;
  if (k == n - 1 && !firstOn && !lastOn) return true;
  return false;
}

void deleteMultiple() {
  if (WINDOWS2::MESSAGEBOX("Delete all selected points?", "Delete", 33) == WINDOWS2::IDCANCEL) return;
  SAVEUNDO();
  NODES.Changed = 1;
  if (composite()) {
    ZELKMAIN::DELETESELECTEDCOMPONENTS();
  } else {
    if (VIEWMODE == 1) NODESUNIT::DELETESELECTPOINTS();
    else NODEDRAW::DELETETTSELECTPOINTS();
    NODESUNIT::ADDALLCONTROLS();
  }
  SELPOINTS = 0;
  PV_REFRESH(true);
  REPAINTEDIT();
}

void deleteSingle() {
  int c = SELCONTOUR, k = SELPOINT;
  // the points view deletes the point from every master of a glyph with masters too: they first
  // follow the outline as it is, or nothing is deleted
  if (VIEWMODE != 1 && !MASTERSFOLLOW(NODES)) return;
  MRECT = NODESUNIT::BOUNDCONTOUR(c);
  SAVEUNDO();
  NODES.Changed = 1;
  if (VIEWMODE == 1) {
    NODESUNIT::REMOVEPOINT(c, k);
    SELCONTOUR = c;
    SELPOINT = k;
    if (NODESUNIT::validContour(NODES, c)) NODESUNIT::ADDCONTROL(c);
    if (NODESUNIT::CLEANGLYPH()) SELCONTOUR = SELPOINT = 0;
  } else {
    const int slot = NODESUNIT::NODEREF(c, k);
    const bool wasNode = SELNODE;
    bool on = SELNODE;
    NODESUNIT::DELETEPOINT(c, k, on);
    SELCONTOUR = c;
    SELPOINT = k;
    SELNODE = on;
    const uint16_t g = static_cast<uint16_t>(GGG - 1);
    if (ZELK3SEAMS::GLYPHHASMASTER(g)) {
      if (ZELK3SEAMS::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, NODESUNDO) != 0) {
        NODES = NODESUNDO;  // the masters could not follow: the deletion is taken back
      } else {
        const uint16_t n = INTERPOLATE::GET_VAR_POINT_NUM(NODESUNDO, static_cast<uint16_t>(slot), wasNode);
        INTERPOLATE::VARREMOVEPOINT(NODES, NODESUNIT::BASENODES, g, n);
        SAVEGLYPH(GGG);
        ZELK3H::EDITLEVEL = 1;
        CLEARUNDO();
      }
    }
    if (NODESUNIT::validContour(NODES, SELCONTOUR)) NODESUNIT::ADDCONTROL(SELCONTOUR);
    if (ZELK3H::EDITLEVEL == 0 && NODESUNIT::CLEANGLYPH()) SELCONTOUR = SELPOINT = 0;
  }
  if (NODESUNIT::validContour(NODES, SELCONTOUR)) NODESUNIT::CLEANENDPOINTS(SELCONTOUR);
  if (SELPOINT < 1 || !NODESUNIT::validContour(NODES, SELCONTOUR) || SELPOINT > NODES.ContourCount[SELCONTOUR])
    SELCONTOUR = SELPOINT = 0;
  PV_REFRESH(true);
  REPAINTEDIT();
}

// ---- node and point dialogs ---------------------------------------------------------------------------

TPOINT half(const TPOINT& from, const TPOINT& to) { return {(to.x - from.x) / 2, (to.y - from.y) / 2}; }

void nodeDialog() {
  const int c = SELCONTOUR, k = SELPOINT, s = NODESUNIT::NODEREF(c, k);
  const int prev = PREVREF(c, k), next = NEXTREF(c, k);
  const TPOINT p = NODES.Points[s];
  auto& in = DIABASE::INFOIN;
  in = DIABASE::TINFO{};
  in.PX = p.x, in.PY = p.y;
  in.C1X = NODES.Control1[s].x, in.C1Y = NODES.Control1[s].y;
  in.C2X = NODES.Control2[s].x, in.C2Y = NODES.Control2[s].y;
  in.VIEWMODE = static_cast<uint16_t>(VIEWMODE);
  in.ONCURVE = SELNODE;
  in.POINTNUMBER = static_cast<uint16_t>(k);
  if (NODES.IsCubic) {
    in.C1PRESENT = in.C1X != 0 || in.C1Y != 0;
    in.C2PRESENT = in.C2X != 0 || in.C2Y != 0;
  } else {
    in.C2PRESENT = TTHMOD::OFFPOINT(NODES, s);
    in.C1PRESENT = TTHMOD::OFFPOINT(NODES, prev);
  }
  if (!in.C2PRESENT) {
    const TPOINT h = half(p, NODES.Points[next]);
    in.C2X = h.x, in.C2Y = h.y;
  }
  if (!in.C1PRESENT) {
    const TPOINT h = half(p, NODES.Points[prev]);
    in.C1X = h.x, in.C1Y = h.y;
  }
  TTHDIA::RUNWRAPPED([] { return TTHDIA::NODE_DLG(DIABASE::HWINDOW); });
  ISNODEPROP = false;
  const auto& out = DIABASE::INFOOUT;
  if (!out.CHANGED) return;
  SAVEUNDO();
  NODES.Changed = 1;
  const int last = NODESUNIT::lastSlot(NODES, c);
  const bool closingCopy = k == 1 && last != s && NODES.Points[last] == p;
  NODES.Points[s] = {zelk::wrap16(out.PX), zelk::wrap16(out.PY)};
  NODES.Control1[s] = {zelk::wrap16(out.C1X), zelk::wrap16(out.C1Y)};
  NODES.Control2[s] = {zelk::wrap16(out.C2X), zelk::wrap16(out.C2Y)};
  setFlag(s, NODESUNIT::PF_ONCURVE, true);
  setFlag(s, NODESUNIT::PF_CURVE, out.C2PRESENT);
  setFlag(prev, NODESUNIT::PF_ONCURVE, true);
  setFlag(prev, NODESUNIT::PF_CURVE, out.C1PRESENT);
  if (closingCopy) {
    NODES.Points[last] = NODES.Points[s];
    NODES.Control1[last] = NODES.Control1[s];
    NODES.Control2[last] = NODES.Control2[s];
  }
  // handles left as they were: the quadratic controls move with the node by exactly its distance
  const bool handlesKept = out.C1X == in.C1X && out.C1Y == in.C1Y && out.C2X == in.C2X && out.C2Y == in.C2Y &&
                           out.C1PRESENT == in.C1PRESENT && out.C2PRESENT == in.C2PRESENT;
  if (handlesKept && !NODES.IsCubic) {
    NODESUNIT::CARRYCONTROLS(c, k, NODES.Points[s].x - p.x, NODES.Points[s].y - p.y);
  } else {
    NODESUNIT::ADJUSTCONTROL1(c, k);
    NODESUNIT::ADJUSTCONTROL2(c, k);
  }
  NODESUNIT::ADDCONTROL(c);
}

void pointDialog() {
  int c = SELCONTOUR, k = SELPOINT;
  const int s = NODESUNIT::NODEREF(c, k);
  const bool node = SELNODE;
  const TPOINT p = node ? NODES.Points[s] : NODES.QControl[s];
  auto& in = DIABASE::INFOIN;
  in = DIABASE::TINFO{};
  in.PX = p.x, in.PY = p.y;
  in.VIEWMODE = static_cast<uint16_t>(VIEWMODE);
  in.ONCURVE = node;
  in.POINTNUMBER = static_cast<uint16_t>(k);
  const bool closed = NODESUNIT::CONTOURCLOSED(c);
  in.FIXED = (closed && k == NODES.ContourCount[c]) || (k == 1 && node);
  TTHDIA::RUNWRAPPED([] { return TTHDIA::POINT_DLG(DIABASE::HWINDOW); });
  ISNODEPROP = false;
  const auto& out = DIABASE::INFOOUT;
  if (!out.CHANGED) return;
  SAVEUNDO();
  NODES.Changed = 1;
  const TPOINT moved{zelk::wrap16(out.PX), zelk::wrap16(out.PY)};
  if (node) {
    const int last = NODESUNIT::lastSlot(NODES, c);
    const bool closingCopy = k == 1 && last != s && NODES.Points[last] == p;
    NODES.Points[s] = moved;
    if (closingCopy) NODES.Points[last] = moved;
  } else {
    NODES.QControl[s] = moved;
  }
  if (out.ONCURVE != node) {
    bool flag = node;
    NODESUNIT::CHANGEOFFONPOINT(c, k, flag, out.ONCURVE);
    SELCONTOUR = c;
    SELPOINT = k;
    SELNODE = flag;
  }
  if (NODESUNIT::validContour(NODES, c)) NODESUNIT::ADDCONTROL(c);
}

}  // namespace

void MOVEPOINTS() {
  // a move keeps the outline's structure: it acts at every editing level, on the outline being
  // edited (the default outline or a master of a glyph with masters), as the arrow keys do
  if (!FOPEN) return;
  if (SELPOINTS <= 0 && !singlePoint()) return;
  const ZELK3::TCOMMAND command;  // a move by nothing changes nothing
  DIABASE::PMOVE = DIABASE::TPMOVE{};
  bool borrowed = false;
  if (RSELCONTOUR != 0 && RSELPOINT != 0 && SELPOINT == 0) {
    SELCONTOUR = RSELCONTOUR;
    SELPOINT = RSELPOINT;
    SELNODE = RSELNODE;
    borrowed = true;
  } else {
    RSELCONTOUR = RSELPOINT = 0;
  }
  if (singlePoint()) {
    const int s = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
    const TPOINT p = (VIEWMODE != 2 || SELNODE) ? NODES.Points[s] : NODES.QControl[s];
    DIABASE::PMOVE.STARTX = zelk::wrap16(p.x);
    DIABASE::PMOVE.STARTY = zelk::wrap16(p.y);
    DIABASE::PMOVE.HASPOSITION = true;
  }
  if (borrowed) {
    SELCONTOUR = SELPOINT = 0;
    RSELCONTOUR = RSELPOINT = 0;
  }
  TTHDIA::RUNWRAPPED([] { return TTHDIA::PMOVE_DLG(DIABASE::HWINDOW); });
  // confirmed with a move of nothing (the dialog opens at 0, 0): no point moves, so no step is
  // taken and nothing is marked, at the default outline and at a master alike
  const bool moves = DIABASE::PMOVE.RELX != 0 || DIABASE::PMOVE.RELY != 0;
  if (DIABASE::PMOVE.CONFIRMED && moves) {
    const ZELK3::TCOMMAND command;  // a move that moves no point (a composite's single point) takes none
    // the step keeps the glyph's mark from before the move, so that Undo gives it back
    SAVEUNDO();
    NODES.Changed = 1;
    MANMOVE = true;
    if (ZELKMAIN::MOVESELECTED) ZELKMAIN::MOVESELECTED(DIABASE::PMOVE.RELX, DIABASE::PMOVE.RELY);
    MANMOVE = false;
    PV_REFRESH(true);
    REPAINTEDIT();
  }
  DIABASE::PMOVE = DIABASE::TPMOVE{};
  CMENUPOINTS();
}

void DELETESELECTED() {
  if (!FOPEN || ZELK3H::EDITLEVEL > 1) return;
  if (ZELK3H::EDITLEVEL == 1 && refusedAtLevelOne()) return;
  if (SELPOINTS > 0 && (VIEWMODE == 1 || VIEWMODE == 2)) deleteMultiple();
  if (singlePoint()) deleteSingle();
  CMENUOUTLINE();
}

void NODE_PROPERTIES() {
  if (!FOPEN || !singlePoint()) return;
  const ZELK3::TCOMMAND command;  // a point given its own position changes nothing
  ISNODEPROP = true;
  REPAINTEDIT();
  if (VIEWMODE == 2) pointDialog();
  else nodeDialog();
  ISNODEPROP = false;
  PV_REFRESH(true);
  CMENUPOINTS();
  REPAINTEDIT();
}

}  // namespace PANELMAIN
