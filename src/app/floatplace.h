// Where the floating windows (preview strip, validation, kerning, colour layers, variation window,
// tool palette and map window) open: never over a control of the main window, and clear of each
// other where the screen has room.
//
// A floating window may lie beside the main window or over its canvas, but never over its menu
// bar, toolbar, rulers, scroll bars or status bar: those stay reachable whatever the screen's size,
// the desktop's font size or the window manager's frames. Positions are frame positions (title
// bar included), in global screen coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

namespace FLOATPLACE {

// The frame position for a floating window whose frame measures `frame`: on `area` (the screen's
// available geometry), covering nothing of `mainFrame` but `canvas`, and, as far as the screen
// allows, covering no rectangle of `others` (the other floating windows), outside the main window,
// and nearest to `wanted`. When no position keeps every control free, the one covering the
// fewest control pixels.
QPoint PLACE(const QSize& frame, const QRect& area, const QRect& mainFrame, const QRect& canvas,
             const std::vector<QRect>& others, const QPoint& wanted);

// The frame size for a floating window whose frame measures `frame` and at least `minimum`: its
// own size when PLACE finds a place for it that covers no control of the main window and no other
// floating window (no larger than the screen), else as large as the canvas allows when that covers
// fewer control pixels; a size that covers no control but another floating window wherever it
// goes is made narrower or lower (whichever leaves more) where that finds it a place clear of them.
QSize FITSIZE(const QSize& frame, const QSize& minimum, const QRect& area, const QRect& mainFrame,
              const QRect& canvas, const std::vector<QRect>& others, const QPoint& wanted);

// The pixels of the main window's controls (everything of mainFrame but canvas) that a window with
// frame `r` covers.
long long COVEREDCONTROLS(const QRect& r, const QRect& mainFrame, const QRect& canvas);

// Watches the floating windows: each time one is shown (opened, or back after a mode that hid it)
// while it would cover a control of the main window or another floating window shown, it is moved
// by PLACE, made smaller by FITSIZE when it can be resized and is too large for any free place;
// once more when it first appears on the screen with a frame larger than the one assumed. A window
// that still lies over another one (the screen has no room) comes in front of it. `canvas` is the
// main window's canvas widget. Called once the windows exist; the windows not given are left alone.
// `canvasOnScreen`, when given, says where the canvas lies on the screen instead of the canvas
// widget's own rectangle (the canvas the main window shows with a font open).
void WATCH(QWidget* main, QWidget* canvas, const std::vector<QWidget*>& floating,
           std::function<QRect()> canvasOnScreen = {});

// Moves one floating window by PLACE now (it need not be shown yet); does nothing when the main
// window is not shown. Returns whether it moved.
bool PLACEWINDOW(QWidget* w);

}  // namespace FLOATPLACE
