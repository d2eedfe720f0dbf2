// The Select Group dialog: picks one of the font's glyph groups. DIABASE.SELGROUP comes back
// with the group (1-based, 0 = cancelled); DIABASE.LASTSELGROUP is offered first and kept.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace DLG_SELGROUP {

class Tform_selgroup : public QDialog {
 public:
  explicit Tform_selgroup(QWidget* parent = nullptr);

  QComboBox* d_selgroup;
  QPushButton* IDOk;
  QPushButton* Button1;  // Cancel

  void Create();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_SELGROUP
