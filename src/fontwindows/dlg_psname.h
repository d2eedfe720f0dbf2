// The Rename glyph dialog: edits a glyph's PostScript name. DIABASE.TPSNAME carries the present
// name in and the chosen one out (empty = the default name; the name on entry = cancelled);
// DIABASE.DPSNAME is the default name and DIABASE.PSFLAG 0 when the name cannot be changed.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace DLG_PSNAME {

// 1 to 31 characters from A-Z, a-z, 0-9, "." and "_", the first a letter.
bool CHECKPS(const std::string& name);

class TForm_PSname : public QDialog {
 public:
  explicit TForm_PSname(QWidget* parent = nullptr);

  QLineEdit* d_psrename;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  QPushButton* d_psdefault;

  void Create();
  void IDOkClick();
  void IDCancelClick();
  void d_psdefaultClick();
  // The close box counts as Cancel.
  void reject() override;
};

}  // namespace DLG_PSNAME
