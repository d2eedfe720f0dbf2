// The main window's toolbar: a table of up to 60 items (icon file, label, tooltip, identifier,
// click handler, toggle state) behind a QToolBar. Items are added in order, then the bar is
// attached to the window; icons and toggle states can change later, and clicks can be switched
// off while a modal dialog runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMainWindow;
class QToolBar;
class QAction;

namespace CCTOOLBARCOCOA {

constexpr int MAXITEMS = 60;

struct TCITEM {
  int32_t state = 0;
  std::string icon;     // icon file name (".icns" names are looked up as ":/zelk/icons/<base>.svg")
  std::string label;    // " " when empty
  std::string tooltip;
  std::string identifier;
  std::function<void()> handler;
  bool selectable = false;
  bool selected = false;
};

extern std::array<TCITEM, MAXITEMS + 1> CITEM;  // 1..60
extern int32_t NUMITEMS;
extern bool CLICKENABLED;

// Starts an empty toolbar.
void CCTOOLBAR_INIT();
// Adds an item; returns its number (1-based), or 0 when the table is full.
int32_t CCTOOLBAR_ADD(const std::string& icon, const std::string& label, const std::string& tooltip,
                      std::function<void()> handler);
// Adds a space between groups.
void CCTOOLBAR_ADDSEPARATOR();
// Item n toggles.
void CCTOOLBAR_CANBESELECTED(int32_t n);
// Builds the bar and attaches it to the window; true.
bool CCTOOLBAR_CREATE(QMainWindow* window);
// Shows item n selected or not.
void CCTOOLBAR_SETBUTTON(int32_t n, bool on);
// Gives item n a new icon (nothing when it already has it); the item keeps its place.
void CCTOOLBAR_SETICON(int32_t n, const std::string& icon);
// Switches clicks on or off.
void CCTOOLBAR_ENABLE(bool on);

// The bar (null before CCTOOLBAR_CREATE) and the action of item n.
QToolBar* TOOLBAR();
QAction* ITEMACTION(int32_t n);
// The resource path of an icon file name.
std::string ICONPATH(const std::string& icon);
// A click on item n (what the bar's buttons call).
void HANDLETOOLBARCLICK(int32_t n);

}  // namespace CCTOOLBARCOCOA
