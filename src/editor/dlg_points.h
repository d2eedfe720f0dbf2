// The point dialogs of the edit window: "Move points" (a distance, or for a single point a target
// position), "Node properties" (a node's position and its two control offsets, nodes view) and
// "Point properties" (a point's position and whether it lies on the curve, TrueType points view).
// Values travel in DIABASE::PMOVE and DIABASE::INFOIN / INFOOUT; the commands that apply them
// are in editor_pointcmds.h.
#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_PMOVE {

// Set while the form fills its fields: the change handlers do nothing.
extern bool FLOCK;

class Tform_move : public QDialog {
 public:
  explicit Tform_move(QWidget* parent = nullptr);

  QLineEdit* d_x1;  // "Absolute (x,y)"
  QLineEdit* d_y1;
  QLineEdit* d_x2;  // "Relative (x,y)"
  QLineEdit* d_y2;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void FormCreate();
  // A field typed in: absolute and relative values follow each other when a single point gives
  // the dialog a position.
  void FieldChange(QLineEdit* field);
  void IDOkClick();
  void IDCancelClick();

 private:
  void showAll(QLineEdit* except);
};

}  // namespace DLG_PMOVE

namespace DLG_NODE {

class Tform_node : public QDialog {
 public:
  explicit Tform_node(QWidget* parent = nullptr);

  QLineEdit* d_x1;  // "Point (x,y)"
  QLineEdit* d_y1;
  QLineEdit* d_x2;  // "Control point 1" (incoming offset)
  QLineEdit* d_y2;
  QLineEdit* d_x3;  // "Control point 2" (outgoing offset)
  QLineEdit* d_y3;
  QCheckBox* D_b1;
  QCheckBox* D_b2;
  QPushButton* d_restore;
  QPushButton* IDOk;

  void FormCreate();
  void D_b1Click();
  void D_b2Click();
  void d_restoreClick();
  void IDOkClick();

 private:
  void fill();
  void enableControls();
  bool filling_ = false;
};

}  // namespace DLG_NODE

namespace DLG_POINT {

class Tform_point : public QDialog {
 public:
  explicit Tform_point(QWidget* parent = nullptr);

  QLineEdit* d_x1;  // "Point (x,y)"
  QLineEdit* d_y1;
  QRadioButton* D_b1;  // "On curve"
  QRadioButton* D_b2;  // "Off curve"
  QPushButton* d_restore;
  QPushButton* IDOk;

  void FormCreate();
  void d_restoreClick();
  void IDOkClick();

 private:
  void fill();
};

}  // namespace DLG_POINT
