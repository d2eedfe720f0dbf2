/*
 * Switches the kerning window on and off and runs the glyph groups dialog with the metrics linking
 * that it can turn on. Both commands work on shared state: KERNON decides whether the first one
 * opens or closes, and the low bits of LINKEDMETRICS carry the choice made in the second. Each
 * saves the edited glyph before it changes mode or relinks the font, and the dispatch table
 * reaches both by name.
 */
#include "app/zelkmain_kerncmds.h"

#include <QAction>
#include <QLineEdit>
#include <QWidget>

#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_command.h"
#include "editor/editor_state.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thkern.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_linked.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELKMAIN {

namespace S = ZELK3SEAMS;

void hmKern_1501Click() {
  if (!ZELK3::FOPEN) return;
  ZELK3::BACKOFF();
  if (ZELK3H::METRICS.KERNSTATE & 4) {
    WINDOWS2::MESSAGEBOX("This font contains a kern table in an unsupported Apple-only format. Cannot edit kerning.",
                         "Unsupported kern table", WINDOWS2::MB_WARNING);
    // Qt toggles a checkable action before its handler runs, so the refused command has to put the
    // check mark back to the real state.
    if (ZELK3::HM1501) ZELK3::HM1501->setChecked(ZELK3::KERNON);
    return;
  }
  if (ZELK3::GLOBAL_HVALIDATE) ZELK3::GLOBAL_HVALIDATE->hide();
  ZELK3H::VALIDATEON = false;
  if (ZELK3H::VARON) ZELK3::CLOSEVARWINDOW();
  KERNWINDOW::Thkern* kern = KERNWINDOW::HKERN;
  if (ZELK3::KERNON) {
    if (kern) kern->CLOSEKERN();
  } else if (kern) {
    ZELK3::SAVEGLYPH(ZELK3::GGG);
    ZELK3::KERNALL = true;
    ZELK3::KERNSELECT = 0;
    kern->INITKERN();
    // Read after INITKERN; with no pairs KERNFIRST keeps its value.
    if (KERNST::NUMKERNS > 0) ZELK3::KERNFIRST = 1;
    kern->show();
    kern->raise();
    ZELK3::KMOVE = false;
    if (ZELK3::HM1501) ZELK3::HM1501->setChecked(true);
    ZELK3::KERNON = true;
    if (ZELK3::GLOBAL_HLAYERS) ZELK3::GLOBAL_HLAYERS->hide();
    ZELK3::COLOURON = false;
    ZELK3::CMENUGLYPH();
    // the edited glyph's first pair, so that the canvas, the list and the value show one pair
    kern->STARTSELECTION();
    if (ZELK3::TOOLSON && TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->hide();
    kern->update();
  }
  if (QWidget* w = ZELK3::GLOBAL_HWINDOW) w->activateWindow();
  // Reached after opening and closing alike, and also when no kerning window exists.
  TOOLBOX::PRESSBUTTON(1);
  ZELK3::DISPLAY_POINT(0, 0, false);
  S::REPAINTPANEL();
}

void hmGroups_4305Click() {
  // the groups, their flags and the metrics they link: the font is marked when any of them changed
  const ZELK3::TCOMMAND command;
  auto& linked = ZELK3H::METRICS.LINKEDMETRICS;
  // Cleared before wasOn is read, so with VARON set a value of 3 becomes 2, and choosing linking
  // in the dialog asks the question again.
  if (ZELK3H::VARON) linked &= uint8_t(~1);
  if (ZELK3::FOPEN) {
    TTHMOD::UPDATEGROUPMETRICS(NODESUNIT::NODES, uint16_t(ZELK3::GGG - 1), true);
    TTHMOD::UPDATELINKEDMETRICS();
  }
  const bool wasOn = linked & 1;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::GROUPS_DLG(ZELK3::GLOBAL_HWINDOW); });
  if (!wasOn && (linked & 1)) {
    const uint32_t r = WINDOWS2::MESSAGEBOX(
        "Glyph metrics will be linked. This cannot be undone.\nIt is recommended that you save the font as a backup "
        "first.\nDo you want to continue?",
        "Attention", 36);
    if ((r == WINDOWS2::IDYES || r == 1) && ZELK3::FOPEN) {
      // The order matters: the edited glyph is stored before all metrics are relinked, then loaded
      // again so that the editor does not go on with the old copy. The undo steps are dropped
      // because they belong to the state before linking.
      ZELK3::SAVEGLYPH(ZELK3::GGG);
      TTHMOD::UPDATEALLLINKEDMETRICS();
      ZELK3::GETGLYPH(ZELK3::GGG);
      TTHMOD::UPDATEGROUPMETRICS(NODESUNIT::NODES, uint16_t(ZELK3::GGG - 1), true);
      TTHMOD::UPDATELINKEDMETRICS();
      ZELK3::CLEARUNDO();
      S::REPAINTPANEL();
      ZELK3::PV_REFRESH(true);
    } else if (!(r == WINDOWS2::IDYES || r == 1)) {
      // Refusing clears the two lowest bits and keeps the others, so 7 becomes 4.
      linked &= uint8_t(~3);
    }
  }
  ZELK3::SHOWLINKED();
}

void REGISTERKERNCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmKern_1501Click"] = hmKern_1501Click;
  handlers["hmGroups_4305Click"] = hmGroups_4305Click;
}

}  // namespace ZELKMAIN
