// The New Action dialog: creates an empty action file of the name typed. FFLAG is 1 when a file
// was created; DIABASE::ACTIONDATA.EDITNAME then holds its name.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace DLG_NEWACTION {

extern uint8_t FFLAG;

class TForm_newaction : public QDialog {
 public:
  explicit TForm_newaction(QWidget* parent = nullptr);

  QLineEdit* d_Aname;
  QPushButton *IDOk, *IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_NEWACTION
