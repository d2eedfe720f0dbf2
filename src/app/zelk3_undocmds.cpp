/*
 * Restores a snapshot through ZELK3 first and only then runs one shared refresh, so the menus, the
 * status and the canvas are worked out from the outline the step brought back.
 */
#include "app/zelk3_undocmds.h"

#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"

namespace ZELKMAIN {

namespace {

void afterStep() {
  ZELK3::CMENUOUTLINE();  // the step may bring back a composite, or take it away
  ZELK3::PV_REFRESH(true);
  ZELK3SEAMS::REPAINTPANEL();
}

}  // namespace

void BUTTON_UNDO() {
  // The count is tested here as well, so a call with no step left changes neither the outline nor
  // the display.
  if (!ZELK3::FOPEN || UNDOUNIT::NUMBERUNDOS() <= 0) return;
  ZELK3::RESTOREUNDO();
  afterStep();
}

void BUTTON_REDO() {
  if (!ZELK3::FOPEN || UNDOUNIT::NUMBERREDOS() <= 0) return;
  ZELK3::RESTOREREDO();
  afterStep();
}

void hmAlign_2004Click() {
  if (!ZELK3::FOPEN) return;
  ZELK3::HINTON = !ZELK3::HINTON;
  ZELK3::CMENUFONT();
  ZELK3SEAMS::REPAINTPANEL();
}

void REGISTERUNDOCOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmUndo_1199Click"] = BUTTON_UNDO;
  handlers["hmRedo_1200Click"] = BUTTON_REDO;
  handlers["BUTTON_UNDO"] = BUTTON_UNDO;
  handlers["BUTTON_REDO"] = BUTTON_REDO;
  handlers["hmAlign_2004Click"] = hmAlign_2004Click;
}

}  // namespace ZELKMAIN
