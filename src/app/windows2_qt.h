// The Qt message box behind WINDOWS2.MESSAGEBOX.
#pragma once

#include <Qt>
#include <cstdint>
#include <string>

namespace WINDOWS2 {

// Shows a modal Qt message box with Windows-style flags and returns the Windows-style answer.
uint32_t QTMESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags);
// Installs QTMESSAGEBOX as the program's message box.
void INSTALLQTMESSAGEBOX();

// The program's control-key test: true when Alt (Option) is held. Ctrl alone does not count.
bool INCONTROL(Qt::KeyboardModifiers shift);

}  // namespace WINDOWS2
