// The Composite glyph wizard dialog (which glyph set to build: the two built-in sets or a
// ".cwz" script of the data folder's "composites" folder) and the Wizard complete report.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace DLG_CGW {

// The details of a glyph set: the "#" lines of its file, each without its "#", trimmed and ended
// by CR LF; "No info available" when there are none or the file cannot be read.
std::string GETCOMPDETAILS(const std::string& name);

class TForm_cgw : public QDialog {
 public:
  explicit TForm_cgw(QWidget* parent = nullptr);

  QComboBox* d_cgall;
  QPushButton* d_sdetails;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void d_sdetailsClick();
  void IDOkClick();
  void IDCancelClick();

 protected:
  void reject() override;
};

}  // namespace DLG_CGW

namespace DLG_COMP {

class TForm_comp : public QDialog {
 public:
  explicit TForm_comp(QWidget* parent = nullptr);

  QLabel* Image2;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* IDOk;

  void Create();
};

}  // namespace DLG_COMP
