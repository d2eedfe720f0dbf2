// The Run Action dialog: the action to run and the glyphs to run it on (the current glyph, all
// glyphs, a glyph range or a glyph group). Values travel in DIABASE::ACTIONDATA; run confirmed is
// 1 when the dialog was closed with Run.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_RUN {

class TForm_run : public QDialog {
 public:
  explicit TForm_run(QWidget* parent = nullptr);

  QComboBox* d_Aactions;
  QPushButton* d_edit;
  QRadioButton *d_Rcurrent, *d_Rall, *d_Rrange, *d_Rgroup;
  QLineEdit *D_from, *D_to;
  QComboBox* d_Rgroups;
  QCheckBox* d_makemaster;
  QPushButton *IDOk, *IDCancel;

  void Create();
  void d_RcurrentChange();
  void d_RallChange();
  void d_RrangeChange();
  void d_RgroupChange();
  void d_editClick();
  void IDOkClick();
  void IDCancelClick();
  // Run acts on the chosen action: it is offered only while one is chosen.
  void UPDATERUN();

 private:
  void setMode(uint16_t mode);
};

// Clears the action list and fills it with the action files of the data folder.
void LOADACTIONS(QComboBox* list);
// Selects the entry whose text is name (trimmed); false when there is none.
bool SELECTACTION(QComboBox* list, const std::string& name);

}  // namespace DLG_RUN
