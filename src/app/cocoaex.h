// COCOAEX: the floating windows around modal boxes, table-column helpers, the desktop's opener
// (documents, web addresses and folders), cursors and the system version.
//
// The floating windows are Qt::Tool windows parented to the main window, so they already move and
// minimise with it. Attaching and detaching them around modal boxes records which ones are
// children of the main window and their window level (0 normal while attached, 9 floating).
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QCursor;
class QTableView;
class QAbstractScrollArea;
class QPixmap;

namespace COCOAEX {

constexpr int32_t LEVEL_NORMAL = 0;
constexpr int32_t LEVEL_FLOATING = 9;

// The windows, filled by the main window at the end of start-up.
extern QPointer<QWidget> HANDLE_HWINDOWXEX;     // main window
extern QPointer<QWidget> HANDLE_HTOOLBOXEX;     // tool palette
extern QPointer<QWidget> HANDLE_HCMAPWNDEX;     // map window
extern QPointer<QWidget> HANDLE_HKERNEX;        // kerning window
extern QPointer<QWidget> HANDLE_HVALIDATEEX;    // validation window
extern QPointer<QWidget> HANDLE_HLAYERSEX;      // colour-layer window
extern QPointer<QWidget> HANDLE_PREVIEWFORMEX;  // preview strip
extern QPointer<QWidget> HANDLE_HVAREX;         // variation window

// Nesting depth of MAKECHILDREN(true) calls.
int32_t CHILDCOUNTER();

// on: one level deeper, and every visible floating window becomes a child of the main window.
// off: one level up (not below 0); at 0 the floating windows are detached again.
void MAKECHILDREN(bool on);
// When child is visible: records it as a child of main at window level 0.
void ADDCHILDWINDOWNS(QWidget* main, QWidget* child);
// When child is visible: removes it from main's children, window level 9.
void REMOVECHILDWINDOWNS(QWidget* main, QWidget* child);
// Whether child is recorded as attached to a main window, and its recorded window level.
bool ISCHILDWINDOW(const QWidget* child);
int32_t WINDOWLEVEL(const QWidget* w);
void SETWINDOWLEVEL(QWidget* w, int32_t level);
// Makes the window the active one.
void MAKEMAINDWINDOWNS(QWidget* w);

// Every dialog of the program (file dialogs aside) opens as a fixed-size dialog window: title and
// close button, no minimise or maximise button. Installed once on the application.
void INSTALLDIALOGFRAMES();
// Makes one dialog window so (what the installed filter does when a dialog is shown).
void MAKEDIALOGFRAME(QWidget* dialog);
// Moves a top-level window so that its whole frame, title bar included, lies on its screen's
// available area (as far as the frame fits).
void KEEPONSCREEN(QWidget* w);

// Table helpers (columns and rows 0-based).
bool NS_ISSELECTED(QTableView* list, int32_t row);
void NS_SCROLLZERO(QAbstractScrollArea* view);
void NS_SETCOLUMNNAME(QTableView* list, int32_t column, const std::string& name);
void NS_SETCOLUMNWIDTH(QTableView* list, int32_t column, int32_t width);
// Width 135 and, for this column, never narrower than 100.
void NS_SIZECOLUMNTOFIT(QTableView* list, int32_t column);
// Widens the column to width when it is narrower.
void NS_SETMINCOLUMNWIDTH(QTableView* list, int32_t column, int32_t width);

// The operating system's name and version; empty when unknown.
std::string MACVERSION();

// The desktop's opener (xdg-open) started on target, a local path or a web address, as a child
// process the event loop does not wait for. done comes from the event loop once the opener has
// ended, however long it runs (one that waits for the viewer it started ends with the viewer):
// false when it cannot be started or ends with a status other than 0 (xdg-open's "no method
// available"), true when it ends with 0. A local path is handed over as a file: URL.
using OpenerDone = std::function<void(bool ok)>;
void OPENEXTERNAL(const std::string& target, OpenerDone done);
// OPENEXTERNAL, and the message "Unable to open " + target (caption "Error") when it fails.
void OPENEXTERNAL_OR_SAY(const std::string& target);
// The opener (tests replace it; empty = xdg-open).
using OpenerFn = std::function<void(const std::string& target, OpenerDone done)>;
void SETOPENERHOOK(OpenerFn fn);

// Shows a folder in the desktop's file browser; false, with the message "Unable to open " + path,
// when path is not an existing folder; the browser's failure is reported by OPENEXTERNAL_OR_SAY.
bool OPENFINDER(const std::string& path);

// The arrow image with a small square at its bottom-right corner, and its cursor.
QPixmap MAKELINECURSORIMAGE();
QCursor MAKELINECURSOR();

// Cursors shown over the program's windows.
enum class TCURSOR { ARROW, HAND, LINEOVER };
void OSXSETCURSOR_HAND();
void OSXSETCURSOR_ARROW();
void OSXSETCURSOR_LINEOVER();
TCURSOR CURRENTCURSOR();

}  // namespace COCOAEX
