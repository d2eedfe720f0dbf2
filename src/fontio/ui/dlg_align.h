// The alignment-zone dialog: top and bottom of one zone, through DIABASE.ATOP, DIABASE.ABOTTOM
// and DIABASE.BLUEINDEX (32767 in both values means cancelled).
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace DLG_ALIGN {

class TForm_Align : public QDialog {
 public:
  explicit TForm_Align(QWidget* parent = nullptr);

  QLineEdit* d_top;
  QLineEdit* d_bottom;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_ALIGN
