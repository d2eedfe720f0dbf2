// The location selector ("Select Location"): picks a point of the design space, a named instance
// or a custom location set per axis with a number field and a slider, and shows the current glyph
// rendered there as it changes. The Master Outlines window opens it as the read-only "Variation
// viewer". The chosen location is kept in VARDIA.COORDINATEBUFFER.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace VARDIA {
class TAxisRows;
}

namespace DLG_SELECTCOORDS {

class TForm_selectcoords : public QDialog {
 public:
  explicit TForm_selectcoords(QWidget* owner);

  VARDIA::TAxisRows* rows = nullptr;
  std::vector<QSlider*> sliders;       // per axis
  std::vector<std::string> baseLabels;  // per axis
  QComboBox* d_vselinstance = nullptr;
  QWidget* view = nullptr;  // the glyph, 170 x 170
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
  bool avarLabels = false, slidersLive = false, fieldsLive = false;
  int32_t result = 0;

  QLineEdit* field(int axis) const;  // 1-based
  void POPULATECOORDINATEBUFFER();
  void POPULATESLIDERS();
  void POPULATETUPLESELECT();
  void UPDATESLIDER(int axis);
  void SliderChange(int axis);
  void EditChange();
  void ComboChange(int k);
  // In the viewer, the instance box names the instance at the location shown, or "Custom".
  void followLocation();
  void OKClick();
  void CancelClick();
  // Renders the current glyph at the buffer's location into a 170 x 170 picture.
  void PaintView(QWidget* box);

 private:
  void refreshLabel(int axis);
};

int32_t SELECT_TUPLE_DLG(QWidget* owner);

// The first named instance (1-based) whose coordinates on every axis are the location's; 0 none.
uint16_t NAMEDINSTANCEAT(const std::array<int32_t, 256>& coordinates);

// The coverage (rows from the top, 0 = white) of glyph g (0-based) of the open font at the
// normalised location (host order), drawn at 100 pixels per em with its advance centred in the
// 170 x 170 box. ratio is the screen's device pixels per pixel: the coverage is then
// QT_DEVICEPIXELS(170, ratio) pixels square and the glyph rasterised at 100 x ratio pixels per em.
std::vector<uint8_t> RENDERLOCATION(uint16_t g, const std::array<int16_t, 256>& tuple, double ratio = 1.0);

}  // namespace DLG_SELECTCOORDS
