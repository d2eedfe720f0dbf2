// The palette dialog: browse and edit the palettes of a layered colour font, pick the entry of the
// selected layer. The exchange globals of the add-layer dialog live here too.
#pragma once

#include <QDialog>
#include <QWidget>

#include <cstdint>

#include "colour/colourmod.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;

namespace COLOURDIA {

extern int32_t COLSEL;       // selected entry + 1, 0 none; NUMCOLOURS + 1 is the "Foreground" row
extern int32_t LAYEROPTION;  // add-layer result: 0 cancelled, 1 blank, 2 copy of the base, 3 existing
extern uint16_t LAYERGLYPH;  // the existing glyph (0-based) of choice 3

// Hue, saturation and lightness on a 0..255 scale to red, green and blue (alpha left 0).
COLOURMOD::TCOLORRECORD HSLTORGB2(int32_t hue, int32_t saturation, int32_t lightness);

class Tform_palette;
extern Tform_palette* FORM_PALETTE;

// Shows the palette dialog on palette (1-based); returns the palette shown at the end, 0-based.
int32_t PALETTE_DLG(QWidget* owner, int32_t palette);

class Tform_palette : public QDialog {
 public:
  explicit Tform_palette(QWidget* parent = nullptr);
  ~Tform_palette() override;

  QLabel* Label1;
  QComboBox* hcpalette;
  QWidget* h_palettelist;
  QScrollBar* hScrollBar;
  QWidget* h_colsample;
  QWidget* hSwatch;
  QSlider *dc_sred, *dc_sgreen, *dc_sblue, *dc_salpha;
  QLineEdit *dc_ered, *dc_egreen, *dc_eblue, *dc_ealpha;
  QPushButton *dc_newcol, *dc_newpal, *dc_delpal, *IDOK, *IDCANCEL;

  void CREATETABS();
  void DISPLAY_SAMPLER(bool sliders, bool edits);
  void SHOWSELECTED();
  void ENABLECOLOUR(bool on);
  void GETCOLOURFROMSLIDERS();
  void GETCOLOURFROMTEXT();

  void h_palettelistMouseDown(int y);
  void h_palettelistDblClick();
  void hcpaletteChange();
  void SwatchMouseDown(int x, int y);
  void AddColClick();
  void AddPalClick();
  void DeleteClick();
  void SelectClick();
  void CloseClick();
  void reject() override;

  int32_t scrollMaximum() const;

 private:
  bool updating_ = false;  // controls being filled by DISPLAY_SAMPLER
};

}  // namespace COLOURDIA
