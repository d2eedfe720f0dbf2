// The Qt message box behind WINDOWS2.MESSAGEBOX.
#pragma once

#include <cstdint>
#include <string>

namespace WINDOWS2 {

// Shows a modal Qt message box with Windows-style flags and returns the Windows-style answer.
uint32_t QTMESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags);
// Installs QTMESSAGEBOX as the program's message box.
void INSTALLQTMESSAGEBOX();

}  // namespace WINDOWS2
