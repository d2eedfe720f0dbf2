// The Edit Actions dialog: a plain text editor for the action files of the data folder. Switching
// to another action, New and OK save the text shown under its own name; closing the window any
// other way does not save.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace DLG_ACTION {

class TForm_action : public QDialog {
 public:
  explicit TForm_action(QWidget* parent = nullptr);

  QComboBox* d_Aactions;
  QPlainTextEdit* d_Ascript;
  QPushButton *d_Afiles, *d_Anew, *d_Adelete, *IDOk;

  void Create();
  void d_AactionsChange();
  void d_AnewClick();
  void d_AdeleteClick();
  void d_AfilesClick();
  void IDOkClick();

  void LOADACTIONS();
  void SHOWSCRIPT();
  void SAVESCRIPT();
  // Delete acts on the chosen action and the text is kept under the action it shows: both are
  // offered only while there is one.
  void UPDATEBUTTONS();

  std::string currentName;  // the action whose text the editor shows
  bool loading = false;     // keeps the list's change handler quiet while the form fills itself

 private:
  void loadScript();
};

}  // namespace DLG_ACTION
