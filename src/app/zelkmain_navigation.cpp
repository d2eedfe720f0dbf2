// Moving between glyphs, the find command, fitting the glyph into the edit window, view switches
// and the main window's keys.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelkmain_glyphcmds.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/editor_pointcmds.h"
#include "app/zelkmain_actioncmds.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thcmapwnd.h"
#include "fontwindows/thkern.h"
#include "model/cmapex.h"
#include "model/pascal.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace ZELKMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;
namespace S = ZELK3SEAMS;

namespace {

void repaint() { REPAINTEDIT(); }

void setChecked(int32_t id, bool on) {
  MENUSTATE.items[id].checked = on;
  APPLYMENUSTATE();
}

// A checkable item toggles itself when chosen: the two view items show the view again.
void viewChecks() {
  MENUSTATE.items[1502].checked = VIEWMODE == 1;
  MENUSTATE.items[1503].checked = VIEWMODE == 2;
  APPLYMENUSTATE();
}

// Takes a 1-based glyph number, while the two calls below take 0-based ones: n = 1 passes 0. A
// number outside 1..NUMGLYPHS, or no open font, changes nothing.
void gotoGlyph(int32_t n) {
  if (!FOPEN || n < 1 || n > TTHMOD::NUMGLYPHS) return;
  MANMOVE = false;  // the next arrow move takes its own undo step
  ZELK3_GETGLYPH(static_cast<uint16_t>(n - 1));
  MAPWINDOW::FOLLOWGLYPH(static_cast<uint16_t>(n - 1));
  repaint();
}

void findError(const std::string& text) { WINDOWS2::MESSAGEBOX(text, "Error", 48); }

// Moves the selection by (dx, dy) font units: the selected points (whole components in a
// composite glyph), or the single selected point. One undo step per run of moves.
void moveSelected(int32_t dx, int32_t dy) {
  const bool comp = NODES.NumComponents > 0;
  bool moved = false;
  // The undo step has to be saved before any point changes. MANMOVE then stays true, so later
  // moves of the run, and the second branch below, skip the save.
  auto snapshot = [] {
    if (MANMOVE) return;
    SAVEUNDO();
    NODES.Changed = 1;
    MANMOVE = true;
  };
  if (SELPOINTS > 0) {
    PV_REFRESH(false);
    snapshot();
    // In a composite the point selection is first turned into a component selection, so this must
    // come before the nodes are shifted.
    if (comp) NODESUNIT::POINTSTOCOMP();
    NODESUNIT::TRANSSELNODES(NODES, static_cast<int16_t>(zelk::wrap16(dx)), static_cast<int16_t>(zelk::wrap16(dy)),
                             ZELK3H::VARSEL, VIEWMODE != 2);
    if (comp && ZELK3H::VARSEL == 0) {
      // COMPOSE builds the composite's nodes again from the moved components. The point flags are
      // kept aside and put back so that the same points stay selected for the next move.
      const auto flags = NODES.PointFlags;
      TTHMOD::COMPOSE(THISGLYPH, NODES, GGG, 0, 9999);
      NODES.PointFlags = flags;
    }
    NODES.Changed = 1;
    moved = true;
  }
  // Both numbers are 1-based and 0 means nothing is selected. The contour is validated before it
  // is used as an index into ContourCount.
  const int c = SELCONTOUR, k = SELPOINT;
  if (c != 0 && k != 0 && !comp && NODESUNIT::validContour(NODES, c) && k <= NODES.ContourCount[c]) {
    snapshot();
    NODES.Changed = 1;
    const int s = NODESUNIT::NODEREF(c, k);
    // point 1's closing copy, found before point 1 moves away from it
    const int last = NODESUNIT::lastSlot(NODES, c);
    const bool closed = k == 1 && last != s && NODES.Points[last] == NODES.Points[s];
    // Only an off-curve point picked in view 2 lives in QControl; in all other cases the
    // coordinates to change are in Points.
    if (VIEWMODE != 2 || NODESUNIT::ONNODE(NODES, s)) {
      // The sum is formed in 64 bits from the signed 16-bit value, so a large dx cannot overflow
      // before wrap16 brings the result back to 16 bits.
      NODES.Points[s] = {zelk::wrap16(int64_t{static_cast<int16_t>(NODES.Points[s].x)} + dx),
                         zelk::wrap16(int64_t{static_cast<int16_t>(NODES.Points[s].y)} + dy)};
      // Point 1 at (100, 200) moved by (10, 0) goes to (110, 200), and so does its closing copy;
      // otherwise the contour would no longer end where it starts.
      if (closed) NODES.Points[last] = NODES.Points[s];
    } else {
      NODES.QControl[s] = {zelk::wrap16(int64_t{static_cast<int16_t>(NODES.QControl[s].x)} + dx),
                           zelk::wrap16(int64_t{static_cast<int16_t>(NODES.QControl[s].y)} + dy)};
    }
    if (!NODES.IsCubic) {
      // the node's quadratic controls move with it by exactly the distance asked for
      if (VIEWMODE != 2) NODESUNIT::CARRYCONTROLS(c, k, dx, dy);
      NODESUNIT::ADDCONTROL(c);
    }
    DISPLAY_POINT(0, 0, false);
    moved = true;
  }
  if (moved) {
    PV_REFRESH(true);
    repaint();
  }
}

// The drag states that Enter and Esc end.
bool endsDrag(int32_t t) {
  return t == 5 || t == 6 || t == 102 || (t >= 203 && t <= 206) || (t >= 303 && t <= 306) ||
         (t >= 403 && t <= 406);
}

// Works in stages. With a tool above 6 active, the key only goes back to tool 1 and leaves the
// selection alone; a further press then clears the single point and the selected points.
void enterEscape() {
  if (CURRENTTOOL > 6) {
    if (TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->SELECT(1);
    CURRENTTOOL = 1;
    EDITMODE = 1;
    DISPLAYBUTTON();
    return;
  }
  if (SELPOINT > 0) {
    // The rectangle is worked out from the selected point, so it must be taken before the next
    // line sets both numbers to 0.
    RRECT = POINTSRECT(SELCONTOUR, SELPOINT);
    SELCONTOUR = SELPOINT = 0;
    CMENUPOINTS();
    if (endsDrag(SELTYPE)) SELTYPE = 0;
    DISPLAY_CLEAR();
    repaint();
  }
  if (SELPOINTS > 0) {
    SELPOINTS = 0;
    NODESUNIT::ZEROFLAGS(NODES);
    if (endsDrag(SELTYPE)) SELTYPE = 0;
    CMENUGLYPH();
    CMENUPOINTS();
    repaint();
  }
  BACKOFF();
}

void nextMapView() {
  auto* map = MAPWINDOW::HCMAPWND;
  if (!map) return;
  // Steps 1, 2, 3 and back to 1. The map's selection is reset before INITCMAP and RESETCMAP set
  // the window up for the new view.
  ZELK3H::MAPVIEW = static_cast<uint16_t>(ZELK3H::MAPVIEW >= 3 ? 1 : ZELK3H::MAPVIEW + 1);
  DIABASE::RANGESEL = 1;
  CMAPSEL = CMAPSELLAST = 0;
  map->INITCMAP();
  map->RESETCMAP();
}

void showMap() {
  auto* map = MAPWINDOW::HCMAPWND;
  if (!map) return;
  map->show();
  // STATECHANGE reads this flag to decide whether the map comes back when the main window is
  // restored.
  CMAPON = true;
  setChecked(1500, true);
  if (HM1500) HM1500->setChecked(true);
}

}  // namespace

// KEYDOWN and the menu reach these two actions through replaceable function objects. Callers test
// them first, because calling an empty std::function throws.
std::function<void(int32_t, int32_t)> MOVESELECTED = moveSelected;
std::function<void()> DELETESELECTED = PANELMAIN::DELETESELECTED;

// ---- navigation ------------------------------------------------------------------------------------

void FIRSTGLYPH() { gotoGlyph(1); }
void PREVIOUSGLYPH() {
  if (GGG > 1) gotoGlyph(GGG - 1);
}
void NEXTGLYPH() {
  if (GGG < TTHMOD::NUMGLYPHS) gotoGlyph(GGG + 1);
}
void LASTGLYPH() { gotoGlyph(TTHMOD::NUMGLYPHS); }

// The dialog leaves its answer in DIABASE: a name, a glyph index or a character code. A name is
// tried first if there is one. FINDVIEW then picks where the result appears: 1 shows the glyph in
// the map, 2 shows the character in the map, and other values open the glyph for editing.
void FINDGLYPH() {
  if (!FOPEN) return;
  TTHDIA::PREDIALOG();
  TTHDIA::CMAP_DLG(ZELK3::HWINDOW);
  TTHDIA::POSTDIALOG();
  // The current glyph is saved before the search can replace it; if saving fails, the search is
  // abandoned.
  if (!SAVEGLYPH(GGG)) return;
  // Exits that do not open another glyph set SELGLYPH back to the current glyph's 0-based index.
  auto stop = [] { DIABASE::SELGLYPH = GGG - 1; };
  if (DIABASE::SELGLYPH == -2) {
    DIABASE::SELGLYPH = 0;
    return;
  }
  const int32_t mode = DIABASE::DRANGE;
  uint32_t code = DIABASE::SELGLYPHEX;
  bool byName = false;
  if (!DIABASE::SELGLYPHNAME.empty()) {
    // A result of 0 counts as not found, so the name is then looked up as a character name, first
    // in one list and then in the other.
    DIABASE::SELGLYPH = TTHMOD::FINDDEFPSNAMES(DIABASE::SELGLYPHNAME);
    byName = DIABASE::SELGLYPH != 0;
    if (!byName) {
      code = ZELK3H::GLYPHNAMETOUCODE(DIABASE::SELGLYPHNAME);
      if (code == 0) code = TTHMOD::FINDSTDPSNAMES(DIABASE::SELGLYPHNAME);
      // The character view needs only a code, so a name that gave one is shown without looking for
      // its glyph.
      if (ZELK3H::FINDVIEW == 2 && code != 0) {
        MAPWINDOW::DISPLAYINMAP(1, code);
        stop();
        return;
      }
    }
  }
  int32_t target = 1;
  if (mode == 1 || byName) {
    // SELGLYPH is 0-based here: with 200 glyphs, 0 to 199 are accepted. The target below is
    // 1-based.
    if (DIABASE::SELGLYPH < 0 || DIABASE::SELGLYPH > TTHMOD::NUMGLYPHS - 1) {
      findError("Out of range");
      stop();
      return;
    }
    if (ZELK3H::FINDVIEW == 1) {
      MAPWINDOW::DISPLAYINMAP(0, static_cast<uint32_t>(DIABASE::SELGLYPH));
      stop();
      return;
    }
    target = DIABASE::SELGLYPH + 1;
  } else {
    target = TTHMOD::GETCMAPEX(code) + 1;
  }
  if (ZELK3H::FINDVIEW == 2) {
    // Here the code is looked up backwards from the glyph found, and 0 means that no character
    // leads to it.
    if (mode == 1 || mode == 4) code = TTHMOD::GETGUCODEEX(static_cast<uint16_t>(std::max(target - 1, 0)));
    if (code == 0) findError("Glyph not mapped to any character.");
    else MAPWINDOW::DISPLAYINMAP(1, code);
    stop();
    return;
  }
  // Target 1 is glyph 0, which is what an unmapped code gives, so a search by character that ends
  // there is reported as a failure.
  if (target == 1 && code != 0 && mode == 4 && !byName) {
    findError("No glyph mapped to that character.");
    stop();
    return;
  }
  // Asking for index 0 in mode 1 passes this test, since SELGLYPH is 0 and the mode is not 4;
  // glyph 0 can therefore still be opened by its number.
  if (target == 1 && (DIABASE::SELGLYPH != 0 || (mode == 4 && !byName))) {
    findError("Glyph not found.");
    stop();
    return;
  }
  if (ZELK3H::FINDVIEW == 1) {
    MAPWINDOW::DISPLAYINMAP(0, static_cast<uint32_t>(target - 1));
    stop();
    return;
  }
  GGG = target;
  GETGLYPH(GGG);
  SHOWGLYPHNUM(GGG);
  // The saved undo steps belong to the glyph just left and must not be applied to the new one.
  CLEARUNDO();
  CMENUGLYPH();
  repaint();
}

// Fits the glyph to 80% of the panel. For a 1000 by 800 panel, ascent 800, descent 200, origin 0
// and advance 500, the band is 1000, MAG is 0.64, ORIGX is 340 and ORIGY is 208.
void CENTERGLYPH() {
  int32_t w = 0, h = 0;
  EDITPANELSIZE(w, h);
  // A panel without a size would give a zoom of 0, so the old zoom and origin are kept.
  if (w <= 0 || h <= 0) {
    repaint();
    return;
  }
  PANELY = YMAR = h;
  PANELX = w;
  int32_t band = int32_t{ZELK3H::METRICS.usWinAscent} + ZELK3H::METRICS.usWinDescent;
  int32_t width = int32_t{NODES.AdvanceX} - NODES.OriginX;
  // a font without ascent and descent, or a glyph without width, is fitted by the em
  if (band <= 0) band = ZELK3H::METRICS.unitsPerEm > 0 ? ZELK3H::METRICS.unitsPerEm : 1000;
  // A glyph wider than the band is tall is fitted by its width instead of by the height of the
  // band.
  if (width > band) MAG = PANELX * 0.8 / width;
  else MAG = PANELY * 0.8 / band;
  // The middle between origin and advance: with 0 and 500 it is 250, which is then placed at half
  // the panel's width.
  const int32_t c = NODES.AdvanceX - static_cast<int32_t>(zelk::pround(width * 0.5));
  ORIGX = static_cast<int32_t>(zelk::pround(PANELX * 0.5 - c * MAG));
  const int32_t H = static_cast<int32_t>(zelk::pround(band * MAG));
  const int32_t D = static_cast<int32_t>(zelk::pround(ZELK3H::METRICS.usWinDescent * MAG));
  // The baseline's distance from the bottom of the panel. In the example above, H is 640 and D is
  // 128, so 800 - (80 + 640 - 128) = 208.
  ORIGY = PANELY - ((PANELY - H) / 2 + H - D);
  // The ruler step, scroll bars and rulers are updated only after the zoom and origin have their
  // new values.
  GETRULERSTEP();
  if (PANELMAIN::HPANELMAIN) {
    PANELMAIN::HPANELMAIN->doscrolls(false);
    PANELMAIN::HPANELMAIN->adjustrulers(false);
  }
  DOBACKRESIZE();
  repaint();
}

void BUTTON_MAGNIFY() {
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->PanelMagnify();
}
void BUTTON_REDUCE() {
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->PanelReduce();
}

void BUTTON_MAP() {
  auto* map = MAPWINDOW::HCMAPWND;
  if (!map) return;
  map->setWindowState(map->windowState() & ~Qt::WindowMinimized);
  if (map->isVisible()) {
    nextMapView();
  } else {
    showMap();
    // The key preview handles only keys sent to the main window, so that window is made active
    // again after the map opens.
    if (ZELK3::HWINDOW) ZELK3::HWINDOW->activateWindow();
  }
  MAPWINDOW::SETCMAPBUTTONS();
}

// ---- view switches ------------------------------------------------------------------------------------

void NODESVIEW() {
  if (!FOPEN) return;
  if (CURRENTTOOL == 6) TOOLBOX::PRESSBUTTON(1);
  SETVIEWMODE(1);
  viewChecks();
  CMENUPOINTS();
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  repaint();
}

void TTPOINTSVIEW() {
  if (!FOPEN) return;
  if (CURRENTTOOL == 2 || CURRENTTOOL == 3 || CURRENTTOOL == 4 || CURRENTTOOL == 7) TOOLBOX::PRESSBUTTON(1);
  const int c = SELCONTOUR, k = SELPOINT;
  // A selected off-curve point is not a node, so SELNODE is cleared before the view changes.
  if (c > 0 && k > 0 && NODESUNIT::validContour(NODES, c) && k <= NODES.ContourCount[c] &&
      !NODESUNIT::ONNODE(NODES, NODESUNIT::NODEREF(c, k)))
    SELNODE = false;
  SETVIEWMODE(2);
  viewChecks();
  CMENUPOINTS();
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  repaint();
}

void PREVIEWFILL() {
  BACKOFF();
  S::BACKLAYER = 0;
  // Bit 0 is toggled and the other bits are dropped: 0 and 2 become 1, while 1 and 3 become 0.
  DIABASE::FILLTYPE = (DIABASE::FILLTYPE & 1) == 0 ? 1 : 0;
  if (DIABASE::FILLTYPE == 1 && ZELK3H::VALIDATEON) {
    if (GLOBAL_HVALIDATE) GLOBAL_HVALIDATE->hide();
    ZELK3H::VALIDATEON = false;
  }
  CMENUGLYPH();
  setChecked(1507, (DIABASE::FILLTYPE & 1) != 0);
  repaint();
}

void SHOWGRID() {
  if (!FOPEN) return;
  GRIDON = !GRIDON;
  setChecked(1505, GRIDON);
  repaint();
}

void GRIDSIZE() {
  if (!FOPEN) return;
  // GRIDTRANS holds 16 bits and GRID may be larger, so the value is clamped before the dialog gets
  // it.
  DIABASE::GRIDTRANS = static_cast<int16_t>(std::clamp<int32_t>(GRID, -32768, 32767));
  {
    TTHDIA::RUNWRAPPED([] { return TTHDIA::GRID_DLG(ZELK3::HWINDOW); });
  }
  // A result of 0 leaves the grid size as it was, so GRID is never set to 0 here.
  if (DIABASE::GRIDTRANS == 0) return;
  GRID = DIABASE::GRIDTRANS;
  if (GRIDON) repaint();
}

void SETGUIDES() {
  if (!FOPEN) return;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::GUIDES_DLG(ZELK3::HWINDOW); });
  repaint();
}

void SNAPTOGRID() {
  if (!FOPEN) return;
  GRIDSNAP = !GRIDSNAP;
  setChecked(1506, GRIDSNAP);
  DISPLAYBUTTON();
}

void SHOWGUIDES() {
  if (!FOPEN) return;
  ZELK3H::GUIDELINES.SHOWN = ZELK3H::GUIDELINES.SHOWN ? 0 : 1;
  CMENUFONT();
  repaint();
}

void SNAPTOGUIDES() {
  if (!FOPEN) return;
  ZELK3H::GUIDELINES.SNAPGUIDES = ZELK3H::GUIDELINES.SNAPGUIDES ? 0 : 1;
  CMENUFONT();
  DISPLAYBUTTON();
  repaint();
}

void SHOW_FILL() {
  if (!FOPEN) return;
  NODESUNIT::ZEROFLAGS(NODES);
  SELPOINTS = 0;
  SELPOINT = 0;
  if (ZELK3H::VALIDATEON) {
    if (GLOBAL_HVALIDATE) GLOBAL_HVALIDATE->hide();
    ZELK3H::VALIDATEON = false;
  }
  // Toggles bit 1 and keeps bit 0: 0 becomes 2 and 1 becomes 3, then 2 goes back to 0 and 3 to 1.
  if (DIABASE::FILLTYPE < 2) DIABASE::FILLTYPE |= 2;
  else DIABASE::FILLTYPE &= 1;
  CMENUGLYPH();
  DOBACKREFRESH();
  repaint();
}

void EDIT_RESTRICTED() {
  // Level 0 cannot be switched, nor can any level while VARSEL is set. Otherwise levels 1 and 2
  // alternate, and going back to 1 also forces view 2.
  if (!FOPEN || ZELK3H::VARSEL != 0 || ZELK3H::EDITLEVEL == 0) return;
  if (ZELK3H::EDITLEVEL == 1) {
    ZELK3H::EDITLEVEL = 2;
  } else {
    ZELK3H::EDITLEVEL = 1;
    SETVIEWMODE(2);
  }
  CMENUGLYPH();
  CMENUPOINTS();
}

void STATECHANGE() {
  QWidget* main = ZELK3::HWINDOW;
  if (!main) return;
  QWidget* floating[] = {GLOBAL_HTOOLBOX, GLOBAL_HCMAPWND, GLOBAL_HVALIDATE};
  // Same order as the windows above. Hiding them leaves these flags alone, so they still tell
  // which windows to show again.
  const bool flags[] = {TOOLSON, CMAPON, ZELK3H::VALIDATEON};
  if (main->isVisible() && !main->isMinimized()) {
    if (WINDOWS2::MBOX) return;
    for (int i = 0; i < 3; ++i)
      if (floating[i]) floating[i]->setVisible(flags[i]);
  } else {
    for (QWidget* w : floating)
      if (w) w->hide();
  }
}

// ---- keys -----------------------------------------------------------------------------------------------

bool KEYDOWN(int key, Qt::KeyboardModifiers mods) {
  // The result tells the key preview whether the key was used up; false lets the focused control
  // have it.
  if (!FOPEN) return false;
  const bool cmd = (mods & Qt::ControlModifier) != 0;
  const bool arrow = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Right;
  // a run of arrow moves is one undo step; any other key ends the run, but a modifier pressed
  // alone (Shift for steps of ten, Alt for single units) is part of the keys that move
  const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                        key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_Super_L ||
                        key == Qt::Key_Super_R || key == Qt::Key_CapsLock;
  if (modifier) return false;
  if (!arrow) MANMOVE = false;
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      if (DELETESELECTED) DELETESELECTED();
      return true;
    case Qt::Key_Period:
    case Qt::Key_Greater:
    case Qt::Key_Comma:
    case Qt::Key_Less:
      // the grey threshold of a selected template picture
      return ZELK3SEAMS::BACKTHRESHOLD(key == Qt::Key_Period || key == Qt::Key_Greater ? 5 : -5);
    case Qt::Key_Home: FIRSTGLYPH(); return true;
    case Qt::Key_End: LASTGLYPH(); return true;
    case Qt::Key_PageDown: NEXTGLYPH(); return true;
    case Qt::Key_PageUp: PREVIOUSGLYPH(); return true;
    case Qt::Key_F:
      if (!cmd) return false;
      FINDGLYPH();
      return true;
    case Qt::Key_Y:
      if (!cmd) return false;
      if (CMAPON) nextMapView();
      else showMap();
      return true;
    case Qt::Key_T:
      if (!cmd) return false;
      SETVIEWMODE(VIEWMODE == 1 ? 2 : 1);
      viewChecks();
      CMENUPOINTS();
      repaint();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      enterEscape();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // One step is about one screen pixel in font units: at MAG 0.25 it is 4, or 40 with Shift.
      // At MAG 4 the quotient 0.25 is raised to 1.
      int32_t s = static_cast<int32_t>(zelk::pround(MAG > 0 ? 1.0 / MAG : 1.0));
      if (s < 1) s = 1;
      if (mods & Qt::ShiftModifier) s *= 10;
      // Tested after Shift, so Alt wins when both are held and the step is a single unit.
      if (mods & Qt::AltModifier) s = 1;
      int32_t dx = 0, dy = 0;
      if (key == Qt::Key_Down) dy = -s;
      if (key == Qt::Key_Up) dy = s;
      if (key == Qt::Key_Left) dx = -s;
      if (key == Qt::Key_Right) dx = s;
      if (MOVESELECTED) MOVESELECTED(dx, dy);
      return true;
    }
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
    case Qt::Key_7:
      ACTIONKEY(key - Qt::Key_0);
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      BUTTON_MAGNIFY();
      return true;
    case Qt::Key_Minus:
      BUTTON_REDUCE();
      return true;
    default:
      return false;
  }
}

}  // namespace ZELKMAIN
