// The Qt message box behind WINDOWS2.MESSAGEBOX.
#pragma once

#include <Qt>
#include <cstdint>
#include <string>

class QWidget;

namespace WINDOWS2 {

// Shows a modal Qt message box with Windows-style flags and returns the Windows-style answer.
uint32_t QTMESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags);
// Installs QTMESSAGEBOX as the program's message box.
void INSTALLQTMESSAGEBOX();
// The window a message box shown now belongs to and stands in front of: the modal dialog or wizard
// in front, else the program's active window (a floating window, a dialog), else the last one that
// was active and is still shown, else the main window.
// Never the active window alone: just after a file dialog closes no window has the keyboard until
// the window manager gives it back, and a box without a parent comes up behind a dialog that stays
// on top.
QWidget* FRONTWINDOW();

// The program's control-key test: true when Alt (Option) is held. Ctrl alone does not count.
bool INCONTROL(Qt::KeyboardModifiers shift);

}  // namespace WINDOWS2
