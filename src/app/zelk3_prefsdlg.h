// The Preferences dialog: point sensitivity, rulers, horizontal markers, anti-aliasing, paste
// mode, map row resizing and the palette's orientation. OK copies the controls into their
// settings; Cancel changes nothing. The values reach the store when the program closes.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSlider;

namespace DLG_PREFERENCES {

class Tform_preferences : public QDialog {
 public:
  explicit Tform_preferences(QWidget* parent = nullptr);
  void OKClicked();

  QSlider* d_sens = nullptr;
  QCheckBox* d_rulers = nullptr;
  QCheckBox* d_lines = nullptr;
  QCheckBox* d_antialias = nullptr;
  QCheckBox* d_pastemode = nullptr;
  QCheckBox* d_enresize = nullptr;
  QCheckBox* d_enhoriz = nullptr;
  QPushButton* IDOk = nullptr;
  QPushButton* IDCancel = nullptr;
};

// Creates the dialog, shows it modally and releases it; true when OK was pressed.
bool RUNPREFERENCES(QWidget* parent);

}  // namespace DLG_PREFERENCES
