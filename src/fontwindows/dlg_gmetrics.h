// The Glyph metrics dialog: the left edge of the outline, the origin and advance positions, the
// side bearings and the advance width of the glyph being edited. DIABASE.GLYPHMETRICS[1] holds the
// glyph's values, [2] the edited ones (STATE 2 when cancelled); every change recomputes the others.
#pragma once

#include <QDialog>
#include <cstdint>

#include "model/diabase_parse.h"

class QLineEdit;
class QPushButton;

namespace DLG_GMETRICS {

// Field numbers of CHANGEGLYPHMETRIC.
enum : uint16_t { F_XMIN = 1, F_P1 = 2, F_P2 = 3, F_LSB = 4, F_RSB = 5, F_AW = 6 };

// Given the values before a change and the values with one field changed, recomputes the fields
// that depend on it (LSB = XMIN - P1, RSB = P2 - XMAX, AW = P2 - P1 stay true).
void CHANGEGLYPHMETRIC(const DIABASE::TGMETRICS& old, DIABASE::TGMETRICS& edited, uint16_t field);

class Tform_gmetrics : public QDialog {
 public:
  explicit Tform_gmetrics(QWidget* parent = nullptr);

  QLineEdit* D_GMxmin;
  QLineEdit* D_GMp1;
  QLineEdit* D_GMp2;
  QLineEdit* D_GMlsb;
  QLineEdit* D_GMrsb;
  QLineEdit* D_GMaw;
  QPushButton* d_reset;
  QPushButton* IDOk;
  QPushButton* IDCancel;

  void FormCreate();
  // A field's change; `user` is false for changes the dialog makes itself.
  void FIELDCHANGE(uint16_t field, bool user);
  void d_resetClick();
  void IDOkClick();
  void IDCancelClick();
  void DISPLAYGLYPHMETRICS(const DIABASE::TGMETRICS& m);

 protected:
  void reject() override;  // the close box and Escape cancel

 private:
  QLineEdit* box(uint16_t field) const;
  bool filling_ = false;
};

}  // namespace DLG_GMETRICS
