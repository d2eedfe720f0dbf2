// The File menu's commands: Open (a ".ttf", ".otf" or one face of a ".ttc"), Save as (".ttf" or
// ".otf"), Save and Add glyph data (".gfs"), New and Close. They choose the file in an open or
// save dialog, check what the chosen format can hold, run the font engine under the progress
// window, report failures in message boxes and set up or reset the editing state. Every command
// that replaces the open font first asks "Save before closing?".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZELK3 {

// ---- state --------------------------------------------------------------------------------------
extern std::string OUTFILE;   // the open font's path; its name is the save dialogs' default
extern std::string GOUTFILE;  // "MyFont.gfs" after New
extern int64_t FFTIME;        // time stamp written into the font's dates

// ---- file dialogs ---------------------------------------------------------------------------------
// What an open or save dialog is asked to show. The filter is written as "description|patterns|
// description|patterns..." with the patterns separated by ";" ("*.ttf;*.otf"); filterIndex is
// 1-based and comes back as the filter the user had selected.
struct TFILEDIALOG {
  std::string title;
  std::string filter;
  int32_t filterIndex = 1;
  std::string fileName;    // proposed name (save dialogs)
  std::string initialDir;  // folder the dialog starts in
  bool save = false;
  bool multiple = false;           // open dialogs: several files may be chosen
  std::vector<std::string> files;  // every file chosen (open dialogs)
};
// Shows the dialog and returns the chosen path, or "" when it was cancelled. The defaults are
// the program's Qt file dialogs; tests install scripted ones.
using TFILEDIALOGFN = std::function<std::string(TFILEDIALOG& dlg)>;
extern TFILEDIALOGFN OPENDIALOG;
extern TFILEDIALOGFN SAVEDIALOG;

// The modal dialogs the commands run (defaults: the face chooser, TTHDIA.SAVE_DLG and
// TTHDIA.NEW_DLG). Each returns its launcher's result; the choice travels in ZELK3H.TTCDATA or
// the DIABASE exchange globals.
extern std::function<int32_t()> FACECHOOSER;
extern std::function<int32_t()> GFSSAVEDIALOG;
extern std::function<int32_t()> NEWFONTDIALOG;

// Runs one dialog of the kinds above with the common frame: the initial folder from
// CURRENTDIRECTORY (else the process's folder), WINDOWS2.MBOX set while it shows, and afterwards
// the chosen file's folder as CURRENTDIRECTORY. "" when cancelled.
// An open dialog's choice is checked with CHOSENFILESREGULAR: "" when it was refused.
std::string RUNFILEDIALOG(TFILEDIALOG& dlg);
// Set by RUNFILEDIALOG: true when its dialog was cancelled (no file chosen), false when a file
// was chosen (even one CHOSENFILESREGULAR then refused).
extern bool FILEDIALOGCANCELLED;
// Every file chosen in an open dialog (dlg.files, else chosen) must be a regular file: a folder,
// FIFO, device or socket is refused with a message that names it and says what it is (a FIFO
// would keep the program waiting for a writer). True when every one may be opened.
bool CHOSENFILESREGULAR(const TFILEDIALOG& dlg, const std::string& chosen);
// OPENDIALOG (with WINDOWS2.MBOX set while it shows) and that check: "" when cancelled or
// refused. The open dialogs that keep their own initial folder use it.
std::string CHOOSEFILETOOPEN(TFILEDIALOG& dlg);
// The caption of every message of a save that failed or was refused.
inline constexpr const char* SAVEFAILEDCAPTION = "Could not save file";

// The common frame of a long job: dialog wrappers, the progress window titled title feeding
// TTHMOD.PROGRESSPROC, the main window, map window and tool palette disabled, DOPROGRESS set and
// the title in the status bar. A close request that arrives while the job runs is held back and
// handed to the main window once the job is over. An exception of the job leaves through here
// after everything has been put back.
void RUNLONGJOB(const std::string& title, const std::function<void()>& job);

// ---- font files -------------------------------------------------------------------------------------
// 2 when the first character after the last "." of path is "o" or "O", else 1.
int32_t GETEXT(const std::string& path);
// Chooses and loads a font; true when a font was loaded.
bool OPENTTF();
// Loads the font at path (the face chosen in ZELK3H.TTCDATA).
bool LOADFONTHERE(const std::string& path);
// Chooses a file and saves the font as ".ttf" or ".otf"; true when it was written.
bool SAVETTF();
// Saves the font to path.
bool SAVEFONTHERE(const std::string& path);
// The save of the "Save before closing?" question: the whole font through SAVETTF.
bool SAVEGLYPHSOUT();

// ---- glyph data files -------------------------------------------------------------------------------
// Chooses a ".gfs" file and adds it (a whole font without an open font, a partial one to it).
bool OPENGLYPHS();
// Chooses a ".gfs" file and writes the range DIABASE.GFIRST..GLAST in the mode DIABASE.GFLAG.
bool SAVEGLYPHS();

// Links to other units; a default that does nothing (or the least that keeps the state
// consistent) stands in until the owner installs its own at start-up (listed with HOOKLIST).
namespace FILELINKS {
extern std::function<void()> CLEARERRORS;          // VALIDATE.CLEARERRORS
extern std::function<void()> SETVALIDATEOPTIONS;   // VALIDATE.SETVALIDATEOPTIONS
extern std::function<void()> CLEARBACKIMAGE;       // BMPUNIT.CLEAR_IMAGE(BACKBMP)
extern std::function<void()> CENTERGLYPH;          // Thwindow.CENTERGLYPH
extern std::function<void()> MAPSCROLLTOP;         // the map window scrolled to the top
extern std::function<void(bool)> SETPREVIEWVARIATION;  // GPREVIEW's variation flag
// ".gfs" writer and reader (default: TTHMOD.SAVEGLYPHSEL and TTHMOD.ADDGLYPHSEL; tests script them).
extern std::function<bool(const std::string& name, int32_t first, int32_t last, bool whole)> SAVEGLYPHSEL;
extern std::function<int32_t(bool fontopen, const std::string& name)> ADDGLYPHSEL;
}  // namespace FILELINKS

}  // namespace ZELK3

namespace ZELKMAIN {

// The commands (menu items and toolbar buttons).
void OPENFONT();
bool SAVEFONT();
bool SAVE_GLYPHS();
void SAVE_GLYPHSBUTTON();
void ADD_GLYPHS();
// Handlers of the main window.
void OpenClicked();
void SaveasClicked();
void NewClicked();
void CloseClicked();
void hmSaveglyps_1004Click();
void hmAddglyps_1005Click();

// Adds the handlers above to the main window's dispatch table (by handler name) and installs the
// save of the close question.
void REGISTERFILECOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
