// FFPREVIEWWINDOW: the full-font preview, a modal window showing the open font as a grid of all
// its glyphs grouped by Unicode block or as a sample text in paragraphs, with a vertical scroll
// bar and a corner button for its options. A double click on a grid cell opens that glyph.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "render/freetypetext.h"

class QScrollBar;
class QToolButton;

namespace FFPREVIEWWINDOW {

class Tffpreview_form;

// The panel the layout is painted into.
class TPreviewPanel : public QWidget {
 public:
  explicit TPreviewPanel(Tffpreview_form* form);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  Tffpreview_form* form_;
};

class Tffpreview_form : public QDialog {
 public:
  explicit Tffpreview_form(QWidget* owner);
  ~Tffpreview_form() override;

  TPreviewPanel* hffpreviewpanel;
  QScrollBar* hffpreviewScroll;
  QToolButton* boptions;

  void FormCreate();
  void CloseForm();
  void hffpreviewpanelPaint(QPainter& painter);
  void hffpreviewpanelMouseDown(int x, int y);
  void hffpreviewpanelDblClick();
  void hffpreviewScrollChange();
  void MouseWheelDown();
  void MouseWheelUp();
  void boptionsClick();
  // The glyph the last double click opened (0-based), -1 for none.
  int32_t openedGlyph = -1;
  void placeControls();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void done(int r) override;
};

extern Tffpreview_form* HFFPREVIEW;
extern uint16_t lastGlyphCount;

void INIT_FFPREVIEW();
void SET_FFMODE(int32_t mode);
// Prepares, creates and shows the window modally.
void FFPREVIEWLAUNCH(QWidget* mainForm);
// Lays out and rasterises the current view (resize: a new bitmap of the panel's size; reload: the
// sample text read again).
void CREATEDISPLAY(bool resize, bool reload);

// The coverage bitmap and the settings of the current layout (for tests and the benchmark).
FT_Bitmap& PREVIEWBITMAP();
FREETYPETEXT::FTTEXTFLAG& PREVIEWFLAGS();

// The main window's commands: the Font menu's "Full-font preview…" and the toolbar's "Grid
// preview" and "Paragraph preview".
void REGISTERFFPREVIEWCOMMANDS(std::map<std::string, std::function<void()>>& handlers);
void FFPREVIEW();
void FFPREVIEW_GRID();
void FFPREVIEW_PARA();

}  // namespace FFPREVIEWWINDOW
