// The transform dialogs of the rotate, stretch, skew and stroke tools: the parameters typed
// instead of dragged. Values travel in DIABASE::TRANINFO: the caller fills it, the dialog shows
// it, OK writes the entries back and sets CONFIRMED to 1 (0 again when an entry is refused, and
// the dialog stays open); Cancel leaves the record as it is. Applying the transform is the
// caller's work.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace DLG_ROTATE {

// True while the form's creation fills the edits: the centre edits' change handlers do nothing.
extern bool LOADING;

class Tform_rotate : public QDialog {
 public:
  explicit Tform_rotate(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* d_x1;
  QLineEdit* d_y1;
  QLabel* Label2;
  QLineEdit* d_x2;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  // Typing in a centre edit moves the centre at once (no message; the edit panel repaints).
  void x1Change();
  void y1Change();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_ROTATE

namespace DLG_STRETCH {

extern bool LOADING;

// Stretch (tool 13) and skew (tool 14).
class TForm_Stretch : public QDialog {
 public:
  explicit TForm_Stretch(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* d_x1;
  QLineEdit* d_y1;
  QLabel* Label2;
  QLineEdit* d_x2;
  QLineEdit* d_y2;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void x1Change();
  void y1Change();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_STRETCH

namespace DLG_STROKE {

// One width for a cubic outline (DIABASE::STROKE_PS), an x and a y width otherwise.
class TForm_Stroke : public QDialog {
 public:
  explicit TForm_Stroke(QWidget* parent = nullptr);

  QLabel* Labelx;
  QLineEdit* d_x2;
  QLabel* Labely;
  QLineEdit* d_y2;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void IDOkClick();
  void IDCancelClick();
};

}  // namespace DLG_STROKE
