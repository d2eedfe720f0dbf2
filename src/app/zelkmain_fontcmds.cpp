/*
 * Runs the font dialogs one at a time through RUNWRAPPED and then refreshes whatever display the
 * dialog may have made stale. Renaming and the composite wizard work in two stages: the dialog
 * leaves its answer in DIABASE, and the handler reads it afterwards and does the work. Without an
 * open font no dialog starts.
 */
#include "app/zelkmain_fontcmds.h"

#include <QWidget>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_compwizard.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_status.h"
#include "app/zelk3_command.h"
#include "editor/thpanelmain.h"
#include "fontwindows/thcmapwnd.h"
#include "fontio/tthmod_names.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELKMAIN {

namespace {
void repaint() {
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->update();
}
}  // namespace

void hmNames_2000Click() {
  if (ZELK3::FOPEN) {
    TTHDIA::RUNWRAPPED([] { return TTHDIA::NAME_DLG(ZELK3::GLOBAL_HWINDOW); });
    // The dialog's result is not looked at, so the title is set again after a cancelled run too.
    ZELK3::SETTITLE();
  }
  repaint();
}

void hmDescription_2001Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::DESCRIPTION_DLG(ZELK3::GLOBAL_HWINDOW); });
  ZELK3::SHOWLINKED();
  repaint();
  ZELK3::PV_REFRESH(true);
}

void hmMetrics_2002Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::METRIC_DLG(ZELK3::GLOBAL_HWINDOW); });
  ZELK3::PV_REFRESH(true);
  if (ZELK3::COLOURON && ZELK3::GLOBAL_HLAYERS) ZELK3::GLOBAL_HLAYERS->update();
  ZELK3::CMENUFONT();
  repaint();
}

void hmGasp_2003Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::GASP_DLG(ZELK3::GLOBAL_HWINDOW); });
  ZELK3::PV_REFRESH(true);
  repaint();
}

void hmRename_2009Click() {
  if (!ZELK3::FOPEN) return;
  const ZELK3::TCOMMAND command;  // marks the font when it is renamed
  TTHDIA::RUNWRAPPED([] { return TTHDIA::RENAME_DLG(ZELK3::GLOBAL_HWINDOW); });
  // A negative RENAMEFLAG ends the command without a question; zero and above ask first, and the
  // value is then passed on to RENAMEFONT.
  if (DIABASE::RENAMEFLAG >= 0) {
    const uint32_t r = WINDOWS2::MESSAGEBOX(
        "This operation cannot be reversed or undone.\nIt is recommended that you save the font as a backup "
        "first.\nDo you want to continue?",
        "Attention", 36);
    // An answer of 1 counts as consent just as IDYES does; with any other the font is not renamed.
    if (r == WINDOWS2::IDYES || r == 1) {
      TTHMOD::RENAMEFONT(DIABASE::FAMILYW, DIABASE::SUBFAMILYW, DIABASE::FULLNAMEW, DIABASE::RENAMEFLAG);
      ZELK3::SETTITLE();
    }
  }
  repaint();
}

void hmComposite_2005Click() {
  if (!ZELK3::FOPEN) return;
  const ZELK3::TCOMMAND command;  // a wizard run that builds nothing changes nothing
  // Both values must be kept before they are cleared, since a cancelled wizard puts them back
  // below.
  const int32_t selContour = ZELK3::SELCONTOUR, selPoint = ZELK3::SELPOINT;
  ZELK3::SELPOINT = 0;
  ZELK3::SELCONTOUR = 0;
  ZELK3::CMENUPOINTS();
  repaint();
  TTHDIA::RUNWRAPPED([] { return TTHDIA::CGW_DLG(ZELK3::GLOBAL_HWINDOW); });
  if (DIABASE::COMPWIZ == -1) {
    // cancelled: the current point is the one there was
    ZELK3::SELCONTOUR = selContour;
    ZELK3::SELPOINT = selPoint;
    // The point menu was last computed with nothing selected, so it is computed again once both
    // values are back.
    ZELK3::CMENUPOINTS();
    repaint();
    return;
  }
  const uint8_t kind = ZELK3H::METRICS.COLOURKIND;
  // For sbix and SVG fonts the colour display goes off before the build; with another kind
  // COLOURON and the layers window stay as they are.
  if ((kind == ZELK3H::COLOUR_SBIX || kind == ZELK3H::COLOUR_SVG) && ZELK3::COLOURON) {
    if (ZELK3::GLOBAL_HLAYERS) ZELK3::GLOBAL_HLAYERS->hide();
    ZELK3::COLOURON = false;
  }
  // Unlike update(), repaint() draws at once, before COMPWIZARD starts its work.
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->repaint();
  ZELK3::COMPWIZARD(DIABASE::COMPWIZ);
  // the map shows the new glyphs and the new mappings in every view, where the list stood
  if (auto* map = MAPWINDOW::HCMAPWND) {
    // Read before INITCMAP, because the rebuild may move the list.
    const int32_t position = map->position();
    map->INITCMAP();
    map->setPosition(position);
    map->update();
  }
  TTHDIA::RUNWRAPPED([] { return TTHDIA::COMP_DLG(ZELK3::GLOBAL_HWINDOW); });
}

void hmOptions_2007Click() {
  if (!ZELK3::FOPEN) return;
  // Comes before the dialog, so that FONTOP_DLG opens on the state UPDATEKERN leaves.
  ZELK3::UPDATEKERN();
  TTHDIA::RUNWRAPPED([] { return TTHDIA::FONTOP_DLG(ZELK3::GLOBAL_HWINDOW); });
}

void REGISTERFONTCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  // Assigning by key means that registering again replaces a handler instead of adding a second
  // one.
  handlers["hmNames_2000Click"] = hmNames_2000Click;
  handlers["hmDescription_2001Click"] = hmDescription_2001Click;
  handlers["hmMetrics_2002Click"] = hmMetrics_2002Click;
  handlers["hmGasp_2003Click"] = hmGasp_2003Click;
  handlers["hmComposite_2005Click"] = hmComposite_2005Click;
  handlers["hmRename_2009Click"] = hmRename_2009Click;
  handlers["hmOptions_2007Click"] = hmOptions_2007Click;
}

}  // namespace ZELKMAIN
