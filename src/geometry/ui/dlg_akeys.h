// The Action shortcuts dialog: binds actions to the shortcut keys 1 to 7 of the edit window
// (DIABASE::ACTIONDATA.KEYS[1..7]).
#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QPushButton;

namespace DLG_AKEYS {

class TForm_akeys : public QDialog {
 public:
  explicit TForm_akeys(QWidget* parent = nullptr);

  QComboBox *d_ak1, *d_ak2, *d_ak3, *d_ak4, *d_ak5, *d_ak6, *d_ak7;
  QPushButton* IDOk;

  // The combo box of row k + 1, k from 0 to 6.
  QComboBox* COMBOINDEX(int k) const;
  void Create();
  void IDOkClick();
};

}  // namespace DLG_AKEYS
