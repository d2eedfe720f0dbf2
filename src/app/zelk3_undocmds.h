// The Undo and Redo commands of the Edit menu and the toolbar, and the Font menu's Alignment zones
// switch.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ZELKMAIN {

// With a font open and an undo (redo) step: restores it, recomputes the menus and repaints.
void BUTTON_UNDO();
void BUTTON_REDO();

// Font > Alignment zones: shows or hides the font's alignment zones on the canvas (with a font).
void hmAlign_2004Click();

// Registers these handlers (menu and toolbar names) with the main window's dispatch.
void REGISTERUNDOCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
