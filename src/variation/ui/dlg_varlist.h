// The frame the variation list dialogs share (axis list, named instances, metrics offsets): a
// report-style list filling the form and a row of buttons under it, Add, Edit, Delete (and any
// further ones) at the left and OK at the right. The list has no Cancel: every change reaches the
// model at once.
#pragma once

#include <QDialog>
#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/zelk3_command.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace VARDIA {

// A change reached the variation model of the open font: closing will ask to save it.
inline void MARKEDITED() { ZELK3::FONTCHANGEDBESIDE(); }

// The model keeps the names of IDs 256 and up as the name table's 8-bit text (Latin-1).
inline QString NAMETEXT(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
inline std::string NAMEBYTES(const QString& s) { return s.toLatin1().toStdString(); }

class TVarListForm : public QDialog {
 public:
  TVarListForm(QWidget* owner, const char* objectName, const char* caption);

  QTreeWidget* list = nullptr;
  QPushButton* d_vadd = nullptr;
  QPushButton* d_vedit = nullptr;
  QPushButton* d_vdelete = nullptr;
  QPushButton* IDOk = nullptr;

  // Selected row (0-based), -1 when none.
  int selectedRow() const;
  void selectRow(int row);
  void setColumns(const std::vector<std::pair<std::string, int>>& columns);
  QTreeWidgetItem* appendRow(const std::vector<std::string>& texts);
  // Adds a button after Delete (disabled; the caller connects it).
  QPushButton* addButton(const char* objectName, const char* text);

  virtual void Select() {}
  virtual void AddClick() {}
  virtual void EditClick() {}
  virtual void DeleteClick() {}
};

}  // namespace VARDIA
