// The Font metrics dialog (units per em, Windows ascent and descent, caps and x height, underline,
// italic angle) and its advanced dialog (hhea and typo line spacing, sub- and superscript,
// strikeout, lowest size, caret, direction hint). Both edit a copy of ZELK3H.METRICS and write it
// back only when every field reads as a number in its range. With DIABASE.VAR_METRICS_INDEX set
// they edit one variation region's metrics (region mode).
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace DLG_METRICS {

class Tform_metrics : public QDialog {
 public:
  explicit Tform_metrics(QWidget* parent = nullptr);

  QLineEdit* d_emu;
  QLineEdit* d_as1;
  QLineEdit* d_des1;
  QLineEdit* d_caps;
  QLineEdit* d_x;
  QLineEdit* d_ulpos;
  QLineEdit* d_ulwidth;
  QLineEdit* d_iangle;
  QPushButton* IDOk;
  QPushButton* IDCancel;
  QPushButton* d_advanced;
  QPushButton* d_reset;

  void Create();
  void FILLBOXES();
  void OKClicked();
  void CancelClicked();
  void AdvancedClicked();
  void ResetClicked();
  void Paint();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace DLG_METRICS

namespace DLG_ADVM {

// Caret angle in tenths of a degree from the hhea caret slope.
int16_t CARETANGLE(int16_t rise, int16_t run);

class Tform_advm : public QDialog {
 public:
  explicit Tform_advm(QWidget* parent = nullptr);

  QLineEdit* d_as2;
  QLineEdit* d_des2;
  QLineEdit* d_gap1;
  QLineEdit* d_as3;
  QLineEdit* d_des3;
  QLineEdit* d_gap2;
  QLineEdit* d_spXsize;
  QLineEdit* d_spYsize;
  QLineEdit* d_spXoff;
  QLineEdit* d_spYoff;
  QLineEdit* d_sbXsize;
  QLineEdit* d_sbYsize;
  QLineEdit* d_sbXoff;
  QLineEdit* d_sbYoff;
  QLineEdit* d_nstrksize;
  QLineEdit* d_nstrkpos;
  QLineEdit* d_nlowppem;
  QLineEdit* d_carangle;
  QLineEdit* d_ncaroff;
  QComboBox* d_nfdirect;
  QCheckBox* d_auto;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void Create();
  void ADGREY();
  void d_autoChange();
  void IDOkClick();
  void IDCancelClick();
  void FormPaint();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool creating_ = false;
};

}  // namespace DLG_ADVM
