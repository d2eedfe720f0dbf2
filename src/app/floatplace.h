// Where the floating windows (preview strip, validation, kerning, colour layers, variation window,
// tool palette and map window) open: never over a control of the main window, and clear of each
// other and of its canvas where the screen has room; and the main window itself kept on the
// screen it opens on.
//
// A floating window goes beside the main window where the screen has room for it there, clear of
// the other floating windows. Where it has none it lies over as little of the other floating
// windows as it can, and then over as little of the canvas, but never over the main window's menu
// bar, toolbar, rulers, scroll bars or status bar: those stay reachable whatever the screen's
// size, the desktop's font size or the window manager's frames. Positions are frame positions
// (title bar included), in global screen coordinates.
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
// allows, covering no rectangle of `others` (the other floating windows) and nothing of `canvas`:
// where every place covers some of them, the one covering the fewest pixels of the others, and of
// those the fewest of the canvas; of equal places the one nearest to `wanted`. When no position
// keeps every control free, the one covering the fewest control pixels.
QPoint PLACE(const QSize& frame, const QRect& area, const QRect& mainFrame, const QRect& canvas,
             const std::vector<QRect>& others, const QPoint& wanted);

// The frame size for a floating window whose frame measures `frame` and at least `minimum`: its
// own size when PLACE finds a place for it that covers no control of the main window and no other
// floating window (no larger than the screen), else as large as the canvas allows when that covers
// fewer control pixels; a size that covers no control but another floating window wherever it
// goes is made narrower or lower (whichever leaves more) where that finds it a place clear of them.
QSize FITSIZE(const QSize& frame, const QSize& minimum, const QRect& area, const QRect& mainFrame,
              const QRect& canvas, const std::vector<QRect>& others, const QPoint& wanted);

// The frame of a main window whose frame is `frame` on a screen whose available geometry is
// `area`: moved onto the area, then made smaller where it is larger than the area.
QRect FITONSCREEN(const QRect& frame, const QRect& area);

// Keeps the main window within the available geometry of the screen it lies on (FITONSCREEN),
// with the frame the window manager gave it or, before it framed the window, a common title bar.
// Nothing happens to a maximised window. Returns whether the window moved or got smaller.
bool FITMAINWINDOW(QWidget* main);

// The client size FITMAINWINDOW last gave the main window; an invalid size when it never had to
// change it.
QSize FITTEDSIZE(const QWidget* main);

// The pixels of the main window's controls (everything of mainFrame but canvas) that a window with
// frame `r` covers.
long long COVEREDCONTROLS(const QRect& r, const QRect& mainFrame, const QRect& canvas);

// Watches the floating windows: each time one is shown (opened, or back after a mode that hid it)
// while it would cover a control of the main window, its canvas or another floating window shown,
// or reach past the screen's available area, it is moved by PLACE, made smaller by FITSIZE when it
// can be resized and is too large for any free place; once more when it first appears on the
// screen with a frame larger than the one assumed. A window that still lies over another one (the
// screen has no room) comes in front of it. `canvas` is the
// main window's canvas widget. Called once the windows exist; the windows not given are left alone.
// `canvasOnScreen`, when given, says where the canvas lies on the screen instead of the canvas
// widget's own rectangle (the canvas the main window shows with a font open). Once the window
// manager has framed the main window, the main window is kept on the screen by FITMAINWINDOW
// with its real frame.
void WATCH(QWidget* main, QWidget* canvas, const std::vector<QWidget*>& floating,
           std::function<QRect()> canvasOnScreen = {});

// Moves one floating window by PLACE now (it need not be shown yet); does nothing when the main
// window is not shown. Returns whether it moved.
bool PLACEWINDOW(QWidget* w);

}  // namespace FLOATPLACE
