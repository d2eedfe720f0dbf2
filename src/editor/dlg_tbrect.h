// The rectangle tool's option dialog: the corner radius (0 for sharp corners). The slider
// writes the radius straight into the tool options as it moves.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace DLG_TBRECT {

class Tform_tbrect : public QDialog {
 public:
  explicit Tform_tbrect(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* dtb_rectradius;
  QSlider* dtb_rectslider;
  QPushButton* Button1;

  void FormCreate();
  void showrectradius();
  void SliderChanged();
  // Whole numbers 0..1000 become the radius; anything else is ignored.
  void EditChanged();
  void OKClicked();
};

}  // namespace DLG_TBRECT
