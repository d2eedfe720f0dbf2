// FFOPTIONS: the settings of the full-font preview and the small options panel its corner button
// opens: one page per display mode, colour switches and the variation location.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "variation/varimod_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace FFOPTIONS {

struct TRECTL {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The chosen variation location.
struct Tcoordinatebuffer {
  VARIMOD::TCOORDINATES coordinates{};  // user coordinates (16.16)
  VARIMOD::Ttuples tuple{};             // normalised location, host order
  int32_t instance = 0;                 // named instance, 0 custom
  bool accepted = false;
  std::string name;
  bool viewer = false;
};

struct TFFpreviewparams {
  double gridSize = 26.0;
  bool gridView = true;
  std::string sampleFolder = "/build/preview/";
  std::string sampleName;
  double paragraphSize = 12.0;
  double lineSpacing = 14.0;
  bool kerning = true;
  int32_t captionNames = 1;
  bool hideUnmapped = false;
  int32_t palette = 1;
  TRECTL windowRect;
  bool colourOn = true;
  bool classKerning = false;
  bool variation = false;
  Tcoordinatebuffer location;
};

extern TFFpreviewparams TFFPARAMS;
extern bool CLASSKERNINIT;

// The stored preferences (kept by the main window's settings) into TFFPARAMS, and back.
void LOADSTOREDPARAMS();
void STORESTOREDPARAMS();

// The location selector of the variation window; while it is not set, "Select" stays disabled.
// It receives the current location and answers true when a new one was accepted.
extern std::function<bool(QWidget* owner, Tcoordinatebuffer& location)> SELECTLOCATION;

// Size fields: at most one decimal shown; read with "." or "," as separator, rounded to tenths and
// kept within 3..120 (text that is no number keeps the stored value).
void PUTDECNUMBER(QLineEdit* edit, double value);
void GETDECNUMBER(QLineEdit* edit, double& value);
// One arrow step: snapped to halves, direction < 0 adds 1, > 0 subtracts 1, kept within 3..560.
void CHANGEDECNUMBER(QLineEdit* edit, int32_t direction);
// Lists the names (without extension) of the folder's files with that extension.
int32_t LISTDIRECTORY(QComboBox* combo, const std::string& folder, const std::string& extension);
// Builds the class-leader table when paragraph mode uses class kerning and it is not built yet.
void PREPARECLASSKERNING(bool paragraphMode);

class Tdlg_ffpreview : public QDialog {
 public:
  explicit Tdlg_ffpreview(QWidget* owner);

  QTabWidget* D_FFmode;
  QLineEdit* D_size;
  QSpinBox* D_size_I;
  QCheckBox* D_gridmode;
  QRadioButton* D_GMuni;
  QRadioButton* D_GMps;
  QComboBox* D_PMsample;
  QPushButton* D_PMfiles;
  QLineEdit* D_Size2;
  QSpinBox* D_Size2_I;
  QLineEdit* D_Linespace;
  QSpinBox* D_Linespace_I;
  QCheckBox* D_PMkerning;
  QCheckBox* D_PMClassKerning;
  QCheckBox* D_Hideunmapped;
  QCheckBox* D_TTvariation;
  QLineEdit* D_TTinstance;
  QPushButton* D_TTselinstance;
  QCheckBox* D_TTcolouron;
  QComboBox* D_FFPal;
  QLabel* d_PaletteLabel;
  QPushButton* IDOk;

  void SETVARIATIONINFO();
  void IDOkClick();

 private:
  void arrow(QLineEdit* edit, QSpinBox* spin);
  void D_TTvariationClick();
  void D_variationSelect();
};

}  // namespace FFOPTIONS
