// COCOAPROGRESS: the modal progress window of long jobs (opening, saving, glyph data files,
// operations over all glyphs). The job drives it: an UPDATEPROGRESS that moves the bar also runs
// one pass of the event loop (at most one a frame), so the window repaints and the program stays
// responsive.
#pragma once

#include <cstdint>
#include <string>

class QWidget;
class QProgressBar;

namespace COCOAPROGRESS {

// Content size of the window and place and size of its bar.
constexpr int WIDTH = 370, HEIGHT = 50;
constexpr int BARX = 10, BARY = 5, BARWIDTH = 350, BARHEIGHT = 50;
constexpr int32_t LEVEL = 9;
// Results of CREATEPROGRESS.
constexpr int32_t PROGRESS_STARTED = 7;
constexpr int32_t PROGRESS_NOWINDOW = 4;

// Opens the window titled title above parent (may be null), centred on the screen, and starts
// its modal session: 7, or 4 when no window could be made.
int32_t CREATEPROGRESS(QWidget* parent, const std::string& title);
// Moves the bar to percent when that is at least 2 above the value shown, then runs one pass of
// the event loop, which paints it, when a frame's time has gone by since the last pass or percent
// is 100; does nothing without a running session.
void UPDATEPROGRESS(uint8_t percent);
// Closes the window, which ends the session.
void DESTROYPROGRESS();

// The running state (null / false when idle).
QWidget* PROGRESSWINDOW();
QProgressBar* PROGRESSBAR();
bool SESSIONRUNNING();

}  // namespace COCOAPROGRESS
