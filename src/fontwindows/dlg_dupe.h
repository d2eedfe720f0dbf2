// The Duplicate glyph dialog: the number of unmapped copies of the selected glyph. DIABASE.ONUMBER
// carries the font's glyph count in and the number of copies out (0 = cancelled).
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace DLG_DUPE {

// True when the number entered was accepted.
extern bool FLAG;

class TForm_dupe : public QDialog {
 public:
  explicit TForm_dupe(QWidget* parent = nullptr);

  QLineEdit* d_copies;
  QPushButton* IDCancel;
  QPushButton* IDOk;

  void FormCreate();
  void IDOkClick();
  void IDCancelClick();
  // The close box counts as Cancel.
  void reject() override;
};

}  // namespace DLG_DUPE
