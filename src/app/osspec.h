// OSSPEC: the platform calls the rest of the program uses for cursors, folders, the system
// version and window coordinates.
#pragma once

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

class QWidget;

namespace OSSPEC {

void SETCURSOR_HAND();
void SETCURSOR_ARROW();
void SETCURSOR_LINEOVER();
// Shows the folder in the desktop's file browser.
bool VIEWFOLDER(const std::string& path);
// " ", or the operating system's name and version (at most 255 characters) when known.
std::string GETMACVERSION();
// Nothing to do: windows repaint themselves.
void FORMINVALIDATE(QWidget* handle, const NODESUNIT::TRECT& rect);
// No conversion: x and y keep their low 16 bits, sign-extended.
void LOCALTOGLOBAL(QWidget* handle, int32_t& x, int32_t& y);

}  // namespace OSSPEC
