// The right button (and Ctrl with the left button) on the edit canvas: the zone menu in the zone
// strip, the dialogs of the rotate, stretch, skew and stroke tools, the point pop-up menu for the
// point under the pointer, and panning where nothing else applies.
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>

#include "editor/editor_seams.h"

class QAction;
class QMenu;
class QWidget;

namespace PANELMAIN {

// Shows a pop-up menu at a screen position until an item is chosen (and run) or the menu is
// dismissed; returns the chosen item or null. Tests replace it with a scripted choice.
extern std::function<QAction*(QMenu* menu, const QPoint& at)> POPUP;
// The default: the menu's own modal loop.
QAction* EXECPOPUP(QMenu* menu, const QPoint& at);

void hPanelRightMouseDown(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);
void hPanelRightMouseUp(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);

// Builds the point pop-up menu (object name hPointPopupMenu) as a child of parent and publishes
// its items to the menu-state rules.
QMenu* CREATEPOINTMENU(QWidget* parent);

// The pop-up's own items: all selected points aligned to the right-clicked point's y
// (horizontally) or x (vertically); a guide added at, or removed from, its y (horizontal) or x.
void hmAlignClick(bool horizontally);
void hmGuideClick(bool horizontal);

}  // namespace PANELMAIN
