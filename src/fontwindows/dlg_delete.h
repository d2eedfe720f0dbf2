// The Delete glyphs dialog: a range of glyph indexes from 3 to the last glyph. DIABASE.GFIRST,
// GLAST and GMAX go in; DIABASE.SELGLYPH (-1 = cancelled) and SELGLYPH2 come back.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace DLG_DELETE {

class Tform_delete : public QDialog {
 public:
  explicit Tform_delete(QWidget* parent = nullptr);

  QLineEdit* D_from;
  QLineEdit* D_to;
  QLabel* d_text;
  QPushButton* IDCancel;
  QPushButton* IDOk;

  void Create();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_DELETE
