// The "Preview text" dialog: edits the preview strip's text. What the user types is stored as
// ASCII with every other character as one hexadecimal character entity.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace DLG_PREVIEWTEXT {

class TForm_previewtext : public QDialog {
 public:
  explicit TForm_previewtext(QWidget* owner);

  QPlainTextEdit* PreviewString = nullptr;
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
  QLabel* Image1 = nullptr;

  void FormCreate();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_PREVIEWTEXT
