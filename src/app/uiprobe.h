// A read-only view of what the program shows, for tests that drive the real program through the
// window system. When ZELK_UI_PROBE names a file, the program rewrites that file (as one JSON
// object, replaced atomically) whenever what it describes changes: the visible windows with their
// frames and flags, named widgets, the captions their widgets (or the widgets around them) cut,
// the menu bar, open menus with their items, every main-window command with its state, the
// toolbar, the status bar, and the current glyph's points with their screen positions. Nothing
// here changes the program's state or handles input.
#pragma once

#include <QByteArray>

namespace UIPROBE {

// Starts the probe when ZELK_UI_PROBE is set; does nothing otherwise.
void START();
// The current description (what START writes).
QByteArray DESCRIBE();

}  // namespace UIPROBE
