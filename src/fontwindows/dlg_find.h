// The Find glyph dialog: what to look for (glyph index, character, hexadecimal code point or
// glyph name) and where to show it. Results: DIABASE.SELGLYPH (-2 cancelled or nothing entered,
// -1 not a readable number, -3 a negative number, else the index or code), SELGLYPHEX,
// SELGLYPHNAME, the mode DIABASE.DRANGE and the place ZELK3H.FINDVIEW.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_FIND {

enum : int32_t { MODE_INDEX = 1, MODE_ASCII = 2, MODE_HEX = 3, MODE_NAME = 4 };

class Tform_find : public QDialog {
 public:
  explicit Tform_find(QWidget* parent = nullptr);

  QLineEdit* d_add;
  QComboBox* D_encoding;
  QRadioButton* d_find_edit;
  QRadioButton* d_find_glyphs;
  QRadioButton* d_find_scripts;
  QPushButton* IDCancel;
  QPushButton* IDOk;

  void Create();
  void Change();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_FIND
