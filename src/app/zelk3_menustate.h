// Menu and toolbar state: the routines that recompute, from the editing session's globals, which
// menu items are enabled, checked, visible and how they are captioned, which palette tools can be
// chosen and how the two state-bearing toolbar items look. The rules write into MENUSTATE, a
// plain record that tests read; APPLYMENUSTATE hands it to the window's actions.
//
// Commands never enable or disable items themselves: after changing what the rules read they call
// CMENUUNDO (undo change), CMENUPOINTS (selection change), CMENUGLYPH (glyph, view or window
// change) or CMENUFONT (font-wide change; run it first, the others override it).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QAction;

namespace ZELK3 {

// Menu items: the command number, or one of these for items that share a number or have none.
namespace MI {
constexpr int32_t HM1701B = 11701;       // background "Insert clipboard"
constexpr int32_t HM2510B = 12510;       // "Export vectors (.svg)"
constexpr int32_t FIRST3499 = 13499;     // Point "Make first node"
constexpr int32_t CON3499 = 23499;       // point pop-up: CON3499 + (n - 3499) for items 3499..3506
constexpr int32_t CON3500 = 23500, CON3501 = 23501, CON3502 = 23502, CON3503 = 23503;
constexpr int32_t CON3504 = 23504, CON3505 = 23505, CON3506 = 23506;
constexpr int32_t CONFIRST3499 = 33499;  // point pop-up "Make first node"
constexpr int32_t PVVARIATION = 40001;   // preview-strip pop-up "Show variation"
}  // namespace MI

// What the rules have said about one item; an empty field was never set and stays as designed.
struct TITEMSTATE {
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<bool> visible;
  std::optional<std::string> caption;
  friend bool operator==(const TITEMSTATE&, const TITEMSTATE&) = default;
};

constexpr int32_t NUMTOOLS = 18;

// Palette entries are indexed by tool number (the value EDITMODE takes while the tool is active),
// not by the palette's order of buttons; APPLYMENUSTATE finds each tool's button.
struct TMENUSTATE {
  std::map<int32_t, TITEMSTATE> items;   // every item a rule has touched
  std::array<bool, NUMTOOLS + 1> toolEnabled{};       // tools 1..18 can be chosen
  std::array<std::string, NUMTOOLS + 1> toolHint{};   // hint the view gives tool 5 ("": as designed)
  std::array<int32_t, NUMTOOLS + 1> toolImage{};      // image the view gives tools 3, 4, 6 (0: as designed)
  bool showFillSelected = false;                      // the Show-fill toolbar item
  std::string editRestrictedIcon;                     // icon of the edit-restricted item

  TMENUSTATE();
};

extern TMENUSTATE MENUSTATE;
// The state of item id (all fields empty when no rule has touched it yet), and its fields with
// the designed defaults (enabled, unchecked, visible, caption "").
TITEMSTATE ITEMSTATE(int32_t id);
bool ITEMENABLED(int32_t id);
bool ITEMCHECKED(int32_t id);
bool ITEMVISIBLE(int32_t id);
std::string ITEMCAPTION(int32_t id);
// Start state: every item at its default, every palette tool enabled and as designed.
void RESETMENUSTATE();

void CMENUUNDO();
// A master of a glyph with masters is shown (Variable font mode): Reverse is not offered there,
// as turning a contour of one master round would leave the default outline and the other masters
// running the old way. At the default outline it turns every master's contour with it.
bool REVERSEATMASTER();
void CMENUPOINTS();
void CMENUGLYPH();
// After a command that may have changed what kind of glyph is edited (a composite decomposed by
// a command, a paste, a transform, a repair or the deletion of its components; components
// pasted into an empty glyph; Undo or Redo): the glyph, clipboard and point rules run as when a
// glyph opens, so that the status bar, the palette and the Glyph, Edit, Contour and Point items
// say at once what the glyph now is.
void CMENUOUTLINE();
// The font-level items; with a font open it goes on with CMENUGLYPH, CMENUUNDO and CMENUPOINTS,
// so that it leaves the whole menu state as the font, the glyph, the clipboard and the selection
// say.
void CMENUFONT();
void CMENUOFF();
void CMENUPROG();
void PRESSTOOLBUTTON(int32_t n);
void DISPLAYBUTTON();
void SETVIEWMODE(int32_t mode);
// The palette's buttons 3 to 6 as the current view shows them: curve tools and the on-curve
// tool's hint ("Straight corner") in the nodes view, point tools ("On curve") in the TT points view.
void STYLEPALETTE();
void RESETFILLTYPE();

// Hands MENUSTATE to the main window's actions, the registered pop-up items, the palette and the
// toolbar. The rules call it after each change; the window may call it after building its menus.
void APPLYMENUSTATE();
// While held (a long job runs with the main window disabled), APPLYMENUSTATE only notes that the
// record changed; releasing the hold hands the record to the actions once if it did. Holds nest:
// the record is handed over when the last one taken is released.
void HOLDMENUSTATE(bool hold);
// A hold for the length of a scope (none when on is false).
struct TMENUHOLD {
  explicit TMENUHOLD(bool on = true) : on_(on) {
    if (on_) HOLDMENUSTATE(true);
  }
  ~TMENUHOLD() {
    if (on_) HOLDMENUSTATE(false);
  }
  TMENUHOLD(const TMENUHOLD&) = delete;
  TMENUHOLD& operator=(const TMENUHOLD&) = delete;

 private:
  bool on_;
};
// Disables every main-window item (menu, pop-up, toolbar) whose handler the window does not have;
// APPLYMENUSTATE ends with it.
void DISABLEUNREGISTERED();
// Makes an action (for example an item of the edit window's point pop-up) follow item id.
void REGISTERMENUACTION(int32_t id, QAction* action);

}  // namespace ZELK3
