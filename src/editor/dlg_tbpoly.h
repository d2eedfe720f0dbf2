// The polygon tool's option dialog: polygon or star, the number of sides or points and the star's
// inner radius in percent of the outer radius. The choices reach the tool options at once.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace DLG_TBPOLY {

class Tform_tbpoly : public QDialog {
 public:
  explicit Tform_tbpoly(QWidget* parent = nullptr);

  QRadioButton* dtb_polygon;
  QRadioButton* dtb_star;
  QLabel* dtb_sidespoints;
  QSlider* dtb_sidesslider;
  QLineEdit* dtb_sides;
  QLabel* dtb_innerradius;
  QSlider* dtb_innerslider;
  QLineEdit* dtb_inner;
  QPushButton* IDOK;

  void FormCreate();
  void PolygonSelected();
  void StarSelected();
  void SidesChanged();
  void InnerChanged();
  void OKClicked();
};

// Shows the two values (taking them from the sliders first when fromsliders).
void SHOWPOLY(bool fromsliders);
// Shows the inner-radius controls for a star, hides them for a polygon.
void SETMODE();

}  // namespace DLG_TBPOLY
