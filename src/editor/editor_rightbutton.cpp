/*
 * Answers a right press on the edit canvas by trying its uses in a fixed order: zone strip, dialog
 * of the current transform or stroke tool, point menu, and last panning. XDOWN and YDOWN carry the
 * place between these steps: font units for the dialogs, the clicked point's own coordinates for
 * the menu items, view pixels once panning starts. Menu commands run while POPUP is open and work
 * on the selection globals, with RSELPOINT, RSELCONTOUR and RSELNODE naming the clicked point when
 * it belongs to a multiple selection.
 */
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "editor/editor_rightbutton.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include <map>
#include <vector>

#include "app/diabase.h"
#include "app/osspec.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_transforms.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "app/zelk3_command.h"
#include "editor/editor_hittests.h"
#include "editor/editor_pointcmds.h"
#include "editor/editor_state.h"
#include "editor/editor_zones.h"
#include "editor/thpanelmain.h"
#include "editor/thtoolbox.h"
#include "geometry/stroke.h"
#include "model/pascal.h"
#include "model/zelk3h_guides.h"
#include "model/zelk3h_records.h"

namespace PANELMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;

QAction* EXECPOPUP(QMenu* menu, const QPoint& at) { return menu->exec(at); }
std::function<QAction*(QMenu*, const QPoint&)> POPUP = EXECPOPUP;

namespace {

// The pop-up's align and guide items and the separator before them.
QPointer<QAction> SPACER, HGUIDE, VGUIDE, HALIGN, VALIGN;

void repaint() { REPAINTEDIT(); }

// ---- transform tools ------------------------------------------------------------------------------

void afterTransform() {
  // With BLOCK set no button is pressed here, so the tool stays chosen for the next right press.
  if (!BLOCK) TOOLBOX::PRESSBUTTON(1);
}

void clearSelections() {
  NODESUNIT::ZEROFLAGS(NODES);
  SELPOINTS = 0;
  CMENUPOINTS();
  repaint();
}

// Rotate (12), stretch (13) or skew (14) about the pressed position, through its dialog.
void transformDialog(int32_t tool) {
  const ZELK3::TCOMMAND command;  // a transformation that moves nothing changes nothing
  CHECKSELECTS();
  SAVEUNDO();  // with the glyph's mark from before, which Undo gives back
  NODES.Changed = 1;
  auto& t = DIABASE::TRANINFO;
  t.CONFIRMED = 0;
  t.TOOL = tool;
  t.CX = XDOWN;
  t.CY = YDOWN;
  // Stretch starts at 100 in both values and skew at 0 in both; a rotation sets only V1 and leaves
  // V2 as it was.
  t.V1 = tool == 13 ? 100 : 0;
  if (tool != 12) t.V2 = tool == 13 ? 100 : 0;
  MDOWN = false;
  // True just while the dialog runs, and set before the repaint so that painting already sees it.
  DIABASE::MANTRAN = true;
  repaint();
  TTHDIA::RUNWRAPPED([tool] {
    return tool == 12 ? TTHDIA::ROTATE_DLG(DIABASE::HWINDOW) : TTHDIA::STRETCH_DLG(DIABASE::HWINDOW);
  });
  DIABASE::MANTRAN = false;
  // CONFIRMED was zeroed above, so a dismissed dialog skips the change but still ends the tool and
  // clears the selection.
  if (t.CONFIRMED == 1) {
    TTFORM = tool == 12 ? DOROTATE() : (tool == 13 ? DOSTRETCH() : DOSKEW());
    if (NODES.NumComponents > 0) CHECKCOMPTRANS();
    TRANSFORMMASTERS();
    PV_REFRESH(true);
  }
  afterTransform();
  clearSelections();
}

void strokeDialog() {
  const ZELK3::TCOMMAND command;  // a stroke that leaves the outline as it was changes nothing
  CHECKSELECTS();
  const auto before = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*before, NODES);
  SAVEUNDO();  // with the glyph's mark from before, which Undo gives back
  NODES.Changed = 1;
  // The whole record is replaced, so no value from an earlier tool's dialog reaches this one.
  DIABASE::TRANINFO = DIABASE::TTRANINFO{0, 18, 0, 0, 0, 0};
  MDOWN = false;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::STROKE_DLG(DIABASE::HWINDOW, NODES.IsCubic != 0); });
  const auto& t = DIABASE::TRANINFO;
  if (t.CONFIRMED == 1) {
    const auto mode = static_cast<int16_t>(VIEWMODE);
    // GGG counts glyphs from 1 and the master lookup from 0: GGG 5 asks about index 4.
    if (!ZELK3SEAMS::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1))) STROKE::REMOVEDUPS(mode);
    STROKE::STROKECONTOURS(zelk::wrap16(zelk::pround(t.V1)), zelk::wrap16(zelk::pround(t.V2)), mode);
    // a stroke of nothing works a quadratic outline's handles out again and moves no point: the
    // outline as it was, so that the scopes above give back the step and the marks
    ZELK3::POINTSASTHEYWERE(*before);
    PV_REFRESH(true);
  }
  afterTransform();
  SHOWGLYPHNUM(GGG);
  CMENUGLYPH();
  clearSelections();
}

// ---- point menu -------------------------------------------------------------------------------------

// Captions, visibility and enabling of the align and guide items for the point at (XDOWN, YDOWN).
void prepareGuideItems() {
  const auto& g = ZELK3H::GUIDELINES;
  // hmAlignClick repeats the test on outline kind and view; change both together.
  const bool align = SELPOINTS > 0 && (NODES.IsCubic || VIEWMODE == 2);
  if (HALIGN) HALIGN->setEnabled(align);
  if (VALIGN) VALIGN->setEnabled(align);
  const bool shown = g.SHOWN != 0;
  if (SPACER && shown) SPACER->setVisible(true);
  if (HGUIDE) {
    HGUIDE->setVisible(shown);
    // Clamped just as in hmGuideClick, so the caption matches what the click will do.
    const bool has = ZELK3H::HASGUIDE(zelk::clamp16(YDOWN), g.Y, g.NUMY) != 0;
    HGUIDE->setText(has ? QStringLiteral("Remove horizontal guide") : QStringLiteral("Add horizontal guide"));
  }
  if (VGUIDE) {
    VGUIDE->setVisible(shown);
    const bool has = ZELK3H::HASGUIDE(zelk::clamp16(XDOWN), g.X, g.NUMX) != 0;
    VGUIDE->setText(has ? QStringLiteral("Remove vertical guide") : QStringLiteral("Add vertical guide"));
  }
}

// Opens the point menu for the point under (x, y); false when no point lies there.
bool pointMenu(int32_t x, int32_t y) {
  // Kept because the hit overwrites SELPOINT; 0 means there was no single selected point before
  // the press.
  const int32_t before = SELPOINT;
  bool node = false;
  int32_t k = 0, c = 0;
  if (!EDITHIT::POINTSELECT(x, y, DIABASE::SENS, node, k, c)) return false;
  SELNODE = node;
  SELPOINT = k;
  SELCONTOUR = c;
  SELTYPE = 1;
  MDOWN = false;
  const int s = NODESUNIT::NODEREF(c, k);
  const NODESUNIT::TPOINT p = SELNODE ? NODES.Points[s] : NODES.QControl[s];
  // The point's position replaces the pointer's: a press at x 103 that hits a point at x 100
  // leaves XDOWN 100, and a guide goes to 100. This must precede prepareGuideItems, which looks
  // the guides up at XDOWN and YDOWN.
  XDOWN = p.x;
  YDOWN = p.y;
  prepareGuideItems();
  if (before == 0 && SELPOINTS > 0) {
    // A slot holds an on-curve and an off-curve point, each with its own flag, so the test uses
    // the bit of the one that was hit. With points 2, 3 and 5 selected, a click on 3 keeps the
    // selection and sets RSELPOINT to 3 and SELPOINT to 0; a click on 4 drops the selection and
    // leaves 4 as the single point.
    const uint8_t mask = SELNODE ? NODESUNIT::PF_SELECTED : NODESUNIT::PF_QSELECTED;
    if (NODES.PointFlags[s] & mask) {
      RSELPOINT = k;
      RSELCONTOUR = c;
      RSELNODE = SELNODE;
      SELPOINT = SELCONTOUR = 0;
    } else {
      NODESUNIT::ZEROFLAGS(NODES);
      SELPOINTS = 0;
    }
  }
  CMENUPOINTS();
  DISPLAY_POINT(0, 0, false);
  repaint();
  if (HPANELMAIN && HPANELMAIN->hPointPopupMenu) POPUP(HPANELMAIN->hPointPopupMenu, QCursor::pos());
  // Reached only after the menu has closed and its command has run. While E2TRACK is set, a right
  // press that finds no other use does not start a pan.
  E2TRACK = true;
  EMOVE = false;
  return true;
}

// The point the pop-up's commands act on: the right-clicked point of a multiple selection
// stands in for the single selected point.
template <class F>
void onClickedPoint(F f) {
  const bool borrowed = SELPOINT == 0 && RSELPOINT != 0 && RSELCONTOUR != 0;
  if (borrowed) {
    SELCONTOUR = RSELCONTOUR;
    SELPOINT = RSELPOINT;
    SELNODE = RSELNODE;
  }
  f();
  // The loan ends only if a selection still stands; when the command emptied it, the clicked point
  // stays as the single selected one.
  if (borrowed && SELPOINTS > 0) SELCONTOUR = SELPOINT = 0;
  CMENUPOINTS();
}

}  // namespace

void hmAlignClick(bool horizontally) {
  if (!FOPEN || !(NODES.IsCubic || VIEWMODE == 2)) return;
  SAVEUNDO();
  NODES.Changed = 1;
  // For hmAlignClick(true) the two flags are false and true: the points take the clicked y and
  // keep their x.
  NODESUNIT::ALIGNSELECTED(zelk::clamp16(XDOWN), zelk::clamp16(YDOWN), !horizontally, horizontally, VIEWMODE);
  PV_REFRESH(true);
  repaint();
}

void hmGuideClick(bool horizontal) {
  if (!FOPEN) return;
  auto& g = ZELK3H::GUIDELINES;
  const int16_t at = zelk::clamp16(horizontal ? YDOWN : XDOWN);
  // References, so that adding or deleting works on the live list and its count.
  auto& list = horizontal ? g.Y : g.X;
  auto& count = horizontal ? g.NUMY : g.NUMX;
  if (ZELK3H::HASGUIDE(at, list, count) == 0) ZELK3H::ADDGUIDE(at, list, count);
  else ZELK3H::DELGUIDE(at, list, count);
  repaint();
}

void hPanelRightMouseDown(EDITSEAMS::TSHIFT, int32_t x, int32_t y) {
  // Cleared at every press, or onClickedPoint could borrow a point clicked for an earlier menu.
  RSELPOINT = RSELCONTOUR = 0;
  MANMOVE = false;
  x = zelk::wrap16(x);
  y = zelk::wrap16(y);
  XDOWN = XEMU(x);
  YDOWN = YEMU(y);
  if (GLOBAL_HWINDOW) GLOBAL_HWINDOW->activateWindow();
  // the zone strip at the canvas's right edge
  if (FOPEN && HINTON && x > CLIENTX - (ZONESTRIP + 1)) {
    // With CLIENTX 800 and ZONESTRIP 20 the strip begins at x 780.
    GETALIGNINDEX(static_cast<int16_t>(y));
    if (HPANELMAIN && HPANELMAIN->hHintPopupMenu) {
      APPLYZONEMENU(HPANELMAIN->hHintPopupMenu);
      POPUP(HPANELMAIN->hHintPopupMenu, QCursor::pos());
    }
    // A press in the strip ends here even without a menu, so it neither opens the point menu nor
    // pans.
    return;
  }
  if (FOPEN) {
    if (EDITMODE >= 12 && EDITMODE <= 14) {
      transformDialog(EDITMODE);
      return;
    }
    if (EDITMODE == 18) {
      strokeDialog();
      return;
    }
  }
  if (FOPEN && !KERNON && !HOTON && pointMenu(x, y)) return;
  // panning
  if (E2TRACK) return;
  OSSPEC::SETCURSOR_HAND();
  if (HPANELMAIN) HPANELMAIN->hPanel->setCursor(Qt::ClosedHandCursor);
  EMOVE = true;
  XOT = ORIGX;
  YOT = ORIGY;
  // From here XDOWN and YDOWN are view pixels, no longer font units; XOT and YOT keep the view
  // origin the pan started from.
  XDOWN = x;
  YDOWN = y;
}

void hPanelRightMouseUp(EDITSEAMS::TSHIFT, int32_t, int32_t) {
  OSSPEC::SETCURSOR_ARROW();
  if (HPANELMAIN) {
    HPANELMAIN->hPanel->unsetCursor();
    HPANELMAIN->doscrolls(false);
  }
  DOBACKRESIZE();
  if (ZELK3SEAMS::BACKLAYER == 1 || ZELK3SEAMS::BACKLAYER == 2) repaint();
}

QMenu* CREATEPOINTMENU(QWidget* parent) {
  auto* m = new QMenu(parent);
  m->setObjectName(QStringLiteral("hPointPopupMenu"));
  auto item = [m](const char* name, const char* caption, int32_t id, std::function<void()> handler) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, m, [handler] { handler(); });
    // Items with id 0 stay out of the menu-state rules; prepareGuideItems sets their state
    // instead.
    if (id != 0) REGISTERMENUACTION(id, a);
    return a;
  };
  auto withFont = [](void (*f)()) {
    // FOPEN is tested when the item is chosen, not when the menu is built.
    return [f] {
      if (FOPEN) onClickedPoint(f);
    };
  };
  item("hmProperties_CON3499", "Properties…", MI::CON3499, withFont(NODE_PROPERTIES));
  item("hmMakeFirst", "Make first node", MI::CONFIRST3499, withFont(ZELKMAIN::MAKEFIRSTNODE));
  // Not wrapped in onClickedPoint, since a multiple selection is deleted as a whole and not just
  // at the clicked point.
  item("hmDelete_CON3500", "Delete", MI::CON3500, [] {
    if (FOPEN) DELETESELECTED();
  });
  m->addSeparator();
  item("hmUnlinked_CON3501", "Unlinked corner curve", MI::CON3501, withFont(NODE_UNLINKED));
  item("hmSmooth_CON3502", "Smooth curve", MI::CON3502, withFont(NODE_SMOOTH));
  item("hmSymmetric_CON3503", "Symmetric curve", MI::CON3503, withFont(NODE_SYMMETRIC));
  m->addSeparator();
  item("hmSelectcontour_CON3504", "Select contour", MI::CON3504, withFont(ZELKMAIN::SELECTCONTOUR));
  item("hmMove_CON3505", "Move…", MI::CON3505, [] {
    if (FOPEN) MOVEPOINTS();
  });
  item("hmReverse_CON3506", "Reverse", MI::CON3506, withFont(ZELKMAIN::REVERSE));
  // These are QPointers and turn null when the menu deletes its actions, hence the tests in
  // prepareGuideItems.
  SPACER = m->addSeparator();
  SPACER->setObjectName(QStringLiteral("MenuItem2"));
  // The names run crosswise to the captions: VALIGN aligns horizontally, by changing y.
  VALIGN = item("hm_Valign_CON3508", "Align horizontally", 0, [] { hmAlignClick(true); });
  HALIGN = item("hm_Halign_CON3507", "Align vertically", 0, [] { hmAlignClick(false); });
  HGUIDE = item("hmHguide_CON3507", "Add horizontal guide", 0, [] { hmGuideClick(true); });
  VGUIDE = item("hmVguide_CON3508", "Add vertical guide", 0, [] { hmGuideClick(false); });
  HGUIDE->setVisible(false);
  VGUIDE->setVisible(false);
  return m;
}

}  // namespace PANELMAIN
