// Program start-up and the folders the program works with: the installed resource folder, the
// private temporary folder and the user's data folder "ZelkScripts" with its sub-folders.
#pragma once

#include <cstdint>
#include <string>

namespace ZELK3 {
class Thwindow;
}

namespace OSSPEC {

// The installed resource folder: <program folder>/resources (the build tree), else
// <program folder>/../share/zelk, else the source tree's resources.
std::string GETINSTALLDIR(int32_t flag);
// The process's private temporary folder.
std::string GETTEMPDIR();
// The user's data folder: the Documents folder (else the XDG data folder) + "/ZelkScripts";
// created when missing and flag is 0.
std::string GETMYDOC(int32_t flag);

}  // namespace OSSPEC

namespace ZELKCROSS {

// The sub-folders of the data folder, in the order they are made.
extern const char* const SUBFOLDERS[7];
// Makes the missing sub-folders of folder; failures are not reported.
void MAKEFOLDERS(const std::string& folder);
// Copies the installation's data files (composite sets, example scripts) the data folder lacks.
void COPYDATAFILES(const std::string& from, const std::string& to);

// Start-up before the application object exists: image library, folders, reference data, glyph
// store, standard name tables.
void PREPARE();
// With the application object: creates the main window (hidden), then shows the palette and the
// map window as the preferences say. The caller shows the main window.
ZELK3::Thwindow* CREATEMAINWINDOW();
// With the application object, after PREPARE: the message boxes and dialog frames of the
// windowing system, then CREATEMAINWINDOW. Every hook of the program is installed afterwards.
ZELK3::Thwindow* START();
// The whole run: start-up, the event loop, the end.
int RUN(int argc, char** argv);

}  // namespace ZELKCROSS
