// The Glyph information dialog: shows the text in DIABASE.SINFO. With the show counter
// WINDOWS2.SDIALOGCOUNT at 1 after its creation, the dialog closes itself at its first paint
// (callers that show it twice get one visible showing).
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace DLG_INFO {

class Tform_info : public QDialog {
 public:
  explicit Tform_info(QWidget* parent = nullptr);

  QPlainTextEdit* D_info;
  QPushButton* IDOk;
  QPushButton* hview;
  QTimer* Timer1;

  void Create();
  void Paint();
  void Timer1Timer();
  void hviewClick();
  void IDOkClick();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace DLG_INFO
