// Alignment zones on the edit canvas: which zone lies under the pointer in the zone strip at the
// canvas's right edge, the zone menu (add, edit, delete, delete all, stem widths) and the rule
// that keeps zones apart. The zones are the font-wide list ZELK3H::CCDSTORE.NUMZONES / ZONETOP /
// ZONEBOTTOM (zone 1 the baseline zone) that the CFF writer splits into BlueValues and
// OtherBlues when the font is saved.
#pragma once

#include <cstdint>

class QMenu;
class QWidget;

namespace PANELMAIN {

constexpr int32_t MAXZONES = 12;
constexpr int32_t ZONESTRIP = 13;  // width of the zone strip in pixels

// Enabled states of the zone menu's items, as GETALIGNINDEX leaves them.
struct TZONEMENU {
  bool add = true, edit = true, del = true, deleteAll = true;
};
extern TZONEMENU ZONEMENU;

// Sets DIABASE::BLUEINDEX to the zone under canvas row y (0 = none; a zone thinner than 6 pixels
// on screen is widened; a later zone wins) and the menu's enabled states.
void GETALIGNINDEX(int16_t y);
// True when a zone with these edges (either order) overlaps no stored zone other than number
// index; touching edges overlap.
bool CHECKZONE(int16_t top, int16_t bottom, int16_t index);

// The menu's commands.
void hmAdd_30Click();
void hmEdit_31Click();
void hmDelete_32Click();
void hmDeleteall_33Click();
void hmStem_34Click();

// Builds the zone menu (object name hHintPopupMenu) as a child of parent.
QMenu* CREATEHINTMENU(QWidget* parent);
// Applies ZONEMENU to a menu built by CREATEHINTMENU.
void APPLYZONEMENU(QMenu* menu);

}  // namespace PANELMAIN
