// The main window's commands: one dispatch by handler name for every menu and toolbar item, and
// the handlers of the window itself (quit, About, Preferences, palette and map window).
#include <QAction>
#include <QApplication>

#include "colour/ui/tracegui.h"
#include "app/thwindow.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_colourconv.h"
#include "app/zelk3_command.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_undocmds.h"
#include "app/zelk3_prefsdlg.h"
#include "app/zelkmain_actioncmds.h"
#include "app/zelkmain_fontcmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "app/zelkmain_kerncmds.h"
#include "editor/thpanelmain.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thcmapwnd.h"
#include "fontwindows/thkern.h"
#include "geometry/ui/thvalidate.h"
#include "layout/ui/dlg_opentype.h"
#include "render/ui/ffpreviewwindow.h"
#include "render/ui/preview_commands.h"
#include "variation/ui/thvar.h"

namespace ZELK3 {

using ZELK3LINKS::NUM;

// Assigning the window's own five entries replaces the whole map, so it has to stay ahead of the
// group registrations, whose entries would otherwise be lost. A map that is already filled ends
// the call at once, which lets DISPATCH call this every time.
void Thwindow::REGISTERHANDLERS() {
  if (!handlers_.empty()) return;
  handlers_ = {
        {"ExitClicked", [this] { ExitClicked(); }},
        {"AboutClicked", [this] { AboutClicked(); }},
        {"hmPref_1509Click", [this] { hmPref_1509Click(); }},
        {"hmTools_1499Click", [this] { hmTools_1499Click(); }},
        {"hmMapping_1500Click", [this] { hmMapping_1500Click(); }},
  };
  ZELKMAIN::REGISTERFILECOMMANDS(handlers_);
  ZELKMAIN::REGISTERFONTCOMMANDS(handlers_);
  ZELKMAIN::REGISTERUNDOCOMMANDS(handlers_);
  ZELKMAIN::REGISTERKERNCOMMANDS(handlers_);
  ZELKMAIN::REGISTERGLYPHCOMMANDS(handlers_);
  ZELKMAIN::REGISTERACTIONCOMMANDS(handlers_);
  DLG_OPENTYPE::REGISTEROPENTYPECOMMANDS(handlers_);
  VALIDATEGUI::REGISTERVALIDATECOMMANDS(handlers_);
  PREVIEW::REGISTERPREVIEWCOMMANDS(handlers_);
  ZELKMAIN::REGISTERCOLOURCOMMANDS(handlers_);
  FFPREVIEWWINDOW::REGISTERFFPREVIEWCOMMANDS(handlers_);
  TRACEGUI::REGISTERTRACECOMMANDS(handlers_);
  VARGUI::REGISTERVARIATIONCOMMANDS(handlers_);
}

// Gives false for every name until REGISTERHANDLERS has run; unlike DISPATCH, it does not fill the
// map itself.
bool Thwindow::HASHANDLER(const std::string& handler) const { return handlers_.count(handler) != 0; }

// Menu items, toolbar items and the opening of some menus all come through here. A name that the
// map lacks runs nothing.
void Thwindow::DISPATCH(const std::string& handler) {
  REGISTERHANDLERS();
  // A close is under way (its question is showing): commands wait.
  if (closing_) return;
  const auto it = handlers_.find(handler);
  // every menu and toolbar item is a command (inside the one the user's input opened, if any)
  const TCOMMAND command;
  if (it != handlers_.end()) it->second();
  // Items whose handler is not registered are disabled by the menu state and never get here.
}

void Thwindow::ExitClicked() { close(); }

void Thwindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) ZELKMAIN::STATECHANGE();
}

void Thwindow::AboutClicked() {
  TTHDIA::PREDIALOG();
  TTHDIA::ABOUT_DLG(this);
  TTHDIA::POSTDIALOG();
}

void Thwindow::hmPref_1509Click() {
  // Both values are read before the dialog because it may change them. Comparing them afterwards
  // limits the rebuilding of the map and of the edit panel to the setting that really changed.
  const double mapView = ZELK3LINKS::GETNUM(NUM::MAPVIEW);
  const double rulers = ZELK3LINKS::GETNUM(NUM::RULERS);
  TTHDIA::PREDIALOG();
  DLG_PREFERENCES::RUNPREFERENCES(this);
  TTHDIA::POSTDIALOG();
  if (ZELK3LINKS::GETNUM(NUM::MAPVIEW) != mapView) {
    ZELK3LINKS::SETNUM(NUM::RANGESEL, 1);
    CMAPSEL = CMAPSELLAST = 0;
    if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->INITCMAP();
  }
  if (ZELK3LINKS::GETNUM(NUM::RULERS) != rulers && PANELMAIN::HPANELMAIN) {
    PANELMAIN::HPANELMAIN->CREATEPANEL();
    // Has to follow CREATEPANEL, so that the layout is done for the panel as rebuilt.
    setPanel();
  }
  if (PANELMAIN::HPANELMAIN) PANELMAIN::HPANELMAIN->update();
  if (TOOLBOX::HTOOLBOX) {
    TOOLBOX::HTOOLBOX->SETSIZE(TOOLHORIZ);
    TOOLBOX::HTOOLBOX->update();
  }
}

void Thwindow::hmTools_1499Click() {
  auto* tools = TOOLBOX::HTOOLBOX;
  if (!tools) return;
  // Clears only the minimised bit; a toolbox that is both maximised and minimised stays maximised.
  tools->setWindowState(tools->windowState() & ~Qt::WindowMinimized);
  if (tools->isVisible()) {
    // The tick is set to match the window instead of being left to the click, so it is also right
    // when the command did not come from the menu item. setChecked does not emit triggered, so
    // this does not start the command again.
    HM1499->setChecked(false);
    tools->hide();
    TOOLSON = false;
  } else {
    // An active kerning window is closed before the toolbox appears; the pointer is tested as well
    // as the flag because it is about to be used.
    if (KERNON && KERNWINDOW::HKERN) KERNWINDOW::HKERN->CLOSEKERN();
    tools->show();
    TOOLSON = true;
    HM1499->setChecked(true);
    tools->SELECT(1);
    tools->update();
  }
}

void Thwindow::hmMapping_1500Click() {
  auto* map = MAPWINDOW::HCMAPWND;
  if (!map) return;
  map->setWindowState(map->windowState() & ~Qt::WindowMinimized);
  if (map->isVisible()) {
    HM1500->setChecked(false);
    map->hide();
    CMAPON = false;
  } else {
    map->show();
    CMAPON = true;
    HM1500->setChecked(true);
  }
  // Runs after both branches, so the main window asks for the focus back even when the map window
  // has just been shown.
  activateWindow();
}

}  // namespace ZELK3
