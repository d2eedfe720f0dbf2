// PREVIEW: the glyph preview strip's window. A small tool window beside the main window (or
// docked inside it) that paints the strip's bitmap with its labels, lets the user choose the
// waterfall size or the text size with a scroll bar, opens the main window's preview menu, and
// opens a glyph of the text line for editing on a double click.
#pragma once

#include <QWidget>

#include <cstdint>

#include "render/freetypeint_preview.h"

class QScrollBar;
class QToolButton;

namespace ZELK3 {
// The strip's state and the map preview's (whose requested bitmap size bounds the strip).
extern FREETYPEINT::TPreview& GPREVIEW;
extern FREETYPEINT::TPreview& CMPREVIEW;
}  // namespace ZELK3

namespace PREVIEW {

class TPreviewPanel : public QWidget {
 public:
  explicit TPreviewPanel(QWidget* main);

  QToolButton* bResize = nullptr;  // hidden
  QToolButton* bMenu = nullptr;    // opens the main window's preview menu
  QScrollBar* sHoriz = nullptr;    // waterfall size (1..26) or text size (4..160)
  int32_t borderWidth = 2;

  void MenuClick();
  void Hscroll(int position);
  bool docked() const { return !isWindow(); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QPoint lastPoint_;  // where the mouse was last pressed
};

extern TPreviewPanel* PREVIEWPANEL;
extern int32_t LASTMODE;     // the strip's mode before the last switch
extern int32_t MARKEDSLOT;   // text slot whose metrics are shown (0 = the strip's current slot)
extern uint16_t KERNPARTNER; // glyph expected after the edited one in the text line (0 = none)

// Creates the panel (and the two preview records) and installs the reference-font loaders of the
// map window.
TPreviewPanel* CREATEPREVIEWPANEL(QWidget* main);
// Docked panels float, floating ones dock into the main window.
void DOCKUNDOCKPREVIEW();
// 0 waterfall, 1 text.
void SETPREVIEWMODE(int32_t mode);
void SETKERNGLYPH(uint16_t partner);
// The text slot whose span holds bitmap column x (bitmap pixels: a window's x times the ratio) (the last one when two touch), its glyph and the
// glyph after it (0 for the last slot); 0 when none.
int32_t SLOTAT(int32_t x, uint16_t& glyph, uint16_t& partner);

}  // namespace PREVIEW
