// The New-font dialog: outline type and the names of the font about to be created.
#pragma once

#include <QDialog>

class QRadioButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace DLG_NEW {

class Tform_new : public QDialog {
 public:
  explicit Tform_new(QWidget* parent = nullptr);

  QRadioButton* d_nmps;   // "PostScript (em size=1000)"
  QRadioButton* d_nmtt;   // "TrueType (em size=2048)"
  QLineEdit* D_name1;     // family name
  QLineEdit* D_name2;     // subfamily name
  QLineEdit* D_name3;     // full name
  QPlainTextEdit* d_namecr;  // copyright
  QPushButton* IDOk;
  QLabel* Image1;

  void FormCreate();
  // Stores the choices and closes, or says "Fill Blank Fields" and stays open.
  void OKClicked();
};

}  // namespace DLG_NEW
