/*
 * Carries numbers between Qt widgets and the text conversions of the model, and fills combo boxes
 * and tree lists from folders. A number to show is turned into text and stored by SETFIELDTEXT; a
 * number to read goes through textOf to the overload that takes a string, along with a callback
 * that can focus the field. The feature list depends on shared state: LOADFEATURES walks the
 * folder, asks FINDLISTITEM whether a name is there and leaves the new row to INSERTFEATURE, which
 * calls the reader last installed by SETREADINFO.
 */
#include "app/diabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <system_error>

#include "model/zelk3h_records.h"

namespace DIABASE {

QWidget* HWINDOW = nullptr;

namespace {

// The reader sits in a function-local static, so it exists from the first call on, whatever the
// order in which the globals of other files are initialised.
ReadInfoFn& readInfo() {
  static ReadInfoFn fn;
  return fn;
}

std::string textOf(const QWidget* e) { return FIELDTEXT(e).toStdString(); }

// The callback keeps the bare pointer, so it must run while the widget still exists. A null or
// disabled widget is left alone.
TFocusFn focusOn(QWidget* e) {
  return [e] {
    if (e && e->isEnabled()) e->setFocus(Qt::OtherFocusReason);
  };
}

QString trimmed(const QString& s) { return s.trimmed(); }

}  // namespace

QHBoxLayout* BUTTONROW(std::initializer_list<QWidget*> right, std::initializer_list<QWidget*> left) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : left) row->addWidget(w);
  row->addStretch(1);
  for (QWidget* w : right) row->addWidget(w);
  return row;
}

int TITLEWIDTH(const QString& title) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  // A title 200 pixels wide in the bold face gives 350.
  return QFontMetrics(bold).horizontalAdvance(title) + 150;
}

void CLOSEATFIRSTPAINT(QDialog* dialog, int32_t counter) {
  // The zero timer lets the running paint handler return before the dialog closes. With the dialog
  // as context, the call is dropped if the dialog is destroyed first.
  if (counter == 1) QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
}

// A null pointer fails every cast and gives an empty text, as does a widget of another class.
// QPlainTextEdit does not derive from QTextEdit, so both need their own test.
QString FIELDTEXT(const QWidget* e) {
  if (auto* l = qobject_cast<const QLineEdit*>(e)) return l->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(e)) return p->toPlainText();
  if (auto* t = qobject_cast<const QTextEdit*>(e)) return t->toPlainText();
  if (auto* c = qobject_cast<const QComboBox*>(e)) return c->currentText();
  if (auto* l = qobject_cast<const QLabel*>(e)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(e)) return b->text();
  return {};
}

void SETFIELDTEXT(QWidget* e, const QString& s) {
  if (auto* l = qobject_cast<QLineEdit*>(e)) {
    l->setText(s);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(e)) {
    p->setPlainText(s);
  } else if (auto* t = qobject_cast<QTextEdit*>(e)) {
    t->setPlainText(s);
  } else if (auto* c = qobject_cast<QComboBox*>(e)) {
    if (c->isEditable()) {
      c->setEditText(s);
    } else {
      // A combo box that is not editable can show just its own items: the matching one is
      // selected, and nothing changes when none matches.
      c->setCurrentText(s);
    }
  } else if (auto* l = qobject_cast<QLabel*>(e)) {
    l->setText(s);
  } else if (auto* b = qobject_cast<QAbstractButton*>(e)) {
    b->setText(s);
  }
}

char DECIMALSEPARATOR() {
  const QString p = QLocale().decimalPoint();
  // A comma is returned as it is. A separator of several characters or outside ASCII does not fit
  // the one-byte result, so the point replaces it.
  return (p.size() == 1 && p.at(0).unicode() < 128) ? static_cast<char>(p.at(0).unicode()) : '.';
}

void PUTUNUMBER(QWidget* e, uint16_t v) { SETFIELDTEXT(e, QString::fromStdString(NUMBERTEXT(v))); }
void PUTNUMBER(QWidget* e, int16_t v) { SETFIELDTEXT(e, QString::fromStdString(NUMBERTEXT(v))); }
void PUTNUMBERLONG(QWidget* e, int32_t v) { SETFIELDTEXT(e, QString::fromStdString(NUMBERTEXT(v))); }
void PUTNUMBER10(QWidget* e, int16_t v) { SETFIELDTEXT(e, QString::fromStdString(NUMBER10TEXT(v))); }
void PUTFIXED(QWidget* e, int32_t v) {
  SETFIELDTEXT(e, QString::fromStdString(FIXEDTEXT(v, DECIMALSEPARATOR())));
}

void GETNUMBER(QWidget* e, int16_t lo, int16_t hi, int16_t& v, bool& ok) {
  // The string argument selects the text overload, so this is no call to itself. The same holds
  // for the readers below.
  GETNUMBER(textOf(e), lo, hi, v, ok, focusOn(e));
}
void GETNUMBER(QWidget* e, uint16_t lo, uint16_t hi, uint16_t& v, bool& ok) {
  GETNUMBER(textOf(e), lo, hi, v, ok, focusOn(e));
}
void GETNUMBER(QWidget* e, int32_t lo, int32_t hi, int32_t& v, bool& ok) {
  GETNUMBER(textOf(e), lo, hi, v, ok, focusOn(e));
}
void GETNUMBERLONG(QWidget* e, uint32_t lo, uint32_t hi, uint32_t& v, bool& ok) {
  GETNUMBERLONG(textOf(e), lo, hi, v, ok, focusOn(e));
}
void GETNUMBER10(QWidget* e, int16_t lo, int16_t hi, int16_t& v, bool& ok) {
  GETNUMBER10(textOf(e), lo, hi, v, ok, focusOn(e), DECIMALSEPARATOR());
}
void GETGASPNUMBER(QWidget* e, uint16_t& v, bool& ok) { GETGASPNUMBER(textOf(e), v, ok, focusOn(e)); }
void GETFIXED(QWidget* e, int16_t lo, int16_t hi, uint32_t& v, bool& ok) {
  GETFIXED(textOf(e), lo, hi, v, ok, focusOn(e), DECIMALSEPARATOR());
}
bool NUMBERUNFINISHED(const QWidget* e) { return NUMBERUNFINISHED(textOf(e), DECIMALSEPARATOR()); }

// ---- list routines ---------------------------------------------------------------------------

int32_t LISTDIRECTORY(QComboBox* combo, const std::string& folder, const std::string& ext) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives 0 here instead of an exception.
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return 0;
  int32_t added = 0;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // The length is tested first, because the subtraction would wrap around for a name shorter
    // than ext. The comparison is case-sensitive.
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
    const std::string shown = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    combo->addItem(QString::fromStdString(shown));
    ++added;
  }
  return added;
}

// Column 1 is where INSERTFEATURE puts the name. Among duplicates the lowest index wins.
int32_t FINDLISTITEM(const QTreeWidget* list, const std::string& name) {
  const QString wanted = trimmed(QString::fromStdString(name));
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (trimmed(list->topLevelItem(i)->text(1)) == wanted) return i;
  }
  return -1;
}

void SETREADINFO(ReadInfoFn fn) { readInfo() = std::move(fn); }

int32_t INSERTFEATURE(QTreeWidget* list, const std::string& name, int32_t /*n*/) {
  TFEATUREINFO info;
  // Calling an empty std::function would throw, hence the test.
  if (readInfo()) info = readInfo()(ZELK3H::TRANSPATH, name);
  // Constructing the item with the list as parent adds it and makes the list its owner.
  auto* item = new QTreeWidgetItem(list);
  item->setText(0, QStringLiteral(" "));
  item->setText(1, QString::fromStdString(name));
  item->setText(2, QString::fromStdString(info.script));
  item->setText(3, QString::fromStdString(info.description));
  return list->topLevelItemCount() - 1;
}

int32_t LOADFEATURES(QTreeWidget* list, int32_t n) {
  namespace fs = std::filesystem;
  const std::string folder = ZELK3H::TRANSPATH + "/" + "opentype" + "/";
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return 0;
  bool any = false;
  int32_t inserted = 0;
  const std::string ext = ".feax";
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
    // Set before the duplicate test, so a folder whose files are all listed returns n and not 0.
    // With n = 3 and two files, one of them listed, the result is 4.
    any = true;
    // Cuts the five characters of the extension: "liga.feax" becomes "liga". A file called just
    // ".feax" keeps its name.
    if (name.size() > 5) name = name.substr(0, name.size() - 5);
    if (FINDLISTITEM(list, name) < 0) {
      INSERTFEATURE(list, name, n);
      ++inserted;
    }
  }
  return any ? n + inserted : 0;
}

}  // namespace DIABASE
