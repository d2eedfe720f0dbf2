// The add-layer dialog: a new colour layer is a new blank glyph, a new copy of the base glyph or an
// existing glyph. The choice travels in COLOURDIA.LAYEROPTION and COLOURDIA.LAYERGLYPH.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace DLG_LAYER {

class Tform_layer : public QDialog {
 public:
  explicit Tform_layer(QWidget* parent = nullptr);

  QRadioButton *dc_nwb, *dc_nwd, *dc_ext;
  QLineEdit* dc_glyph;
  QPushButton *IDCANCEL, *IDOK;

  void Create();
  void OKClicked();
  void CloseClicked();
  void reject() override;
};

}  // namespace DLG_LAYER
