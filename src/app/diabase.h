// DIABASE on Qt: the routines that put numbers into edit fields and read them back with range
// checks, and the list routines of the action, composite and feature dialogs. The exchange
// globals and the plain text conversions live in model/diabase_parse.h.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "model/diabase_parse.h"

class QWidget;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QTreeWidget;
class QString;

namespace DIABASE {

// Main window used by modal routines.
extern QWidget* HWINDOW;

// The frame of the program's modal dialogs: a dialog border, on top of the other windows.
constexpr Qt::WindowFlags DIALOGFLAGS = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint;
// A row of buttons: `left` at the left end, `right` at the right end in order.
QHBoxLayout* BUTTONROW(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left = {});
// The width a dialog needs for the window manager to show its whole title (the title text in a
// bold face, the window's icon and its buttons).
int TITLEWIDTH(const QString& title);
// The self-closing first showing of a dialog shown twice: at its paint, a show counter that reads 1
// closes the dialog.
void CLOSEATFIRSTPAINT(QDialog* dialog, int32_t counter);

// An edit field is any text control: QLineEdit, QPlainTextEdit, QTextEdit, an editable
// QComboBox, QLabel or QAbstractButton.
QString FIELDTEXT(const QWidget* e);
void SETFIELDTEXT(QWidget* e, const QString& s);
// The locale's decimal separator (one character).
char DECIMALSEPARATOR();

void PUTUNUMBER(QWidget* e, uint16_t v);
void PUTNUMBER(QWidget* e, int16_t v);
void PUTNUMBERLONG(QWidget* e, int32_t v);
void PUTNUMBER10(QWidget* e, int16_t v);
void PUTFIXED(QWidget* e, int32_t v);

// Readers: see model/diabase_parse.h. A bad field takes the focus when it is enabled.
void GETNUMBER(QWidget* e, int16_t lo, int16_t hi, int16_t& v, bool& ok);
void GETNUMBER(QWidget* e, uint16_t lo, uint16_t hi, uint16_t& v, bool& ok);
void GETNUMBER(QWidget* e, int32_t lo, int32_t hi, int32_t& v, bool& ok);
void GETNUMBERLONG(QWidget* e, uint32_t lo, uint32_t hi, uint32_t& v, bool& ok);
void GETNUMBER10(QWidget* e, int16_t lo, int16_t hi, int16_t& v, bool& ok);
void GETGASPNUMBER(QWidget* e, uint16_t& v, bool& ok);
void GETFIXED(QWidget* e, int16_t lo, int16_t hi, uint32_t& v, bool& ok);

// The field's text is a number not yet typed (model/diabase_parse.h), with the locale's decimal
// separator: the handlers that follow the typing do nothing yet.
bool NUMBERUNFINISHED(const QWidget* e);

// Adds to the combo box the names of the files folder/*ext (names beginning with "." skipped,
// the last four characters cut from names longer than four); returns the number added.
int32_t LISTDIRECTORY(QComboBox* combo, const std::string& folder, const std::string& ext);
// Index (0-based) of the first item whose first sub-item (column 1), trimmed, equals the trimmed
// name, or -1.
int32_t FINDLISTITEM(const QTreeWidget* list, const std::string& name);

// The script tag and description of a feature file, read by the layout compiler's resource
// reader. Until that reader is installed the two texts are empty.
struct TFEATUREINFO {
  std::string script;
  std::string description;
};
using ReadInfoFn = std::function<TFEATUREINFO(const std::string& folder, const std::string& name)>;
void SETREADINFO(ReadInfoFn fn);

// Appends an item: caption " " (the check column), then the name, its script tag and description.
int32_t INSERTFEATURE(QTreeWidget* list, const std::string& name, int32_t n);
// Inserts every "*.feax" file of the data folder's "opentype" folder not yet listed; returns n plus
// the number inserted, or 0 when the folder holds no such file.
int32_t LOADFEATURES(QTreeWidget* list, int32_t n);

}  // namespace DIABASE
