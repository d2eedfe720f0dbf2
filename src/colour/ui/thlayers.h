// The colour layers window: a floating tool window that edits the colour data of the glyph open in
// the edit window, in the font's colour kind: the colour layers of a layered glyph (add, delete,
// reorder, colour), the glyph's image in every bitmap strike (insert, delete, and the strikes of
// the font), or the glyph's SVG document (insert, delete). One row per item with a thumbnail.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace COLOURGUI {

class TPaintBox;

class ThLayers : public QWidget {
 public:
  explicit ThLayers(QWidget* owner);

  QLabel* hlabel2;
  QComboBox* hcpalette;
  QLabel* hlabel1;
  QPushButton *hcb1, *hcb2, *hcb3;
  TPaintBox* hlayerlist;
  QScrollBar* hcScrollBar;
  QMenu *hmLayer, *hmSVG, *hmApple;
  QAction *hmLayer_203, *hmLayer_204, *hmLayer_205, *hmLayer_206, *hmLayer_207, *hmlayer_208;
  QAction *hmSVG_201, *hmSVG_208;
  QAction *hmApple_201, *hmApple_208, *hmApple_209, *hmApple_210, *hmApple_211;

  // Hides the window and leaves colour font mode.
  void LAYERSCLOSE();

  void hcpaletteChange();
  void hcb3Click();
  void MouseDown(int x, int y, bool context);
  void hlayerlistDblClick();
  void hmInsert201();
  void hmDelete208();
  void hmLayer_204Click();
  void hmLayer_205Click();
  void hmLayer_206Click();
  void hmLayer_207Click();
  void hmApple_209Click();
  void hmApple_210Click();
  void hmApple_211Click();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void paintList(void* dc);
};

inline ThLayers* HLAYERS = nullptr;

// The palette chosen for the thumbnails and the edit window, 1-based.
int32_t GETCURRENTPALETTE();
// Opens the window for the font's colour kind (the map window's extra cell width and height).
void CREATELAYERLIST(int32_t xadjust, int32_t yadjust);
void SETPALETTELIST();
void SSETBUTTONS();
uint16_t COLOURLISTLENGTH();
void ADJUSTSCROLL();
void DORESIZE();
void ADDLAYER(uint16_t glyph);
void COLOURSELECT();
// Layer b of the current outline's block moves to position a; the layers between move by one.
void SWAPLAYERSUP(int32_t a, int32_t b);
void SWAPLAYERSDOWN(int32_t a, int32_t b);
// An image (kind 2) or SVG document (kind 3) chosen by the user; "" when cancelled.
std::string GETIMAGEFILE(QWidget* form, uint8_t kind);

}  // namespace COLOURGUI
