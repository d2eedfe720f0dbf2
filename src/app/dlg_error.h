// The feature-error dialog: the compiler's error text, "Ignore" (result 0) or "Cancel" (result 1).
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace DLG_ERROR {

// The error text handed to the dialog.
extern std::string EDETAILS2;

class TForm_error : public QDialog {
 public:
  explicit TForm_error(QWidget* parent = nullptr);

  QPlainTextEdit* d_details;
  QPushButton* IDIgnore;
  QPushButton* IDCancel;
  int32_t RESULT = 1;  // closing the window counts as Cancel

  void FormCreate();
  void IgnoreClick();
  void CancelClick();
};

}  // namespace DLG_ERROR
