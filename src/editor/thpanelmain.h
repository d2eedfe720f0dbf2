// The edit panel: the glyph canvas with its two rulers and two scroll bars, filling the main
// window's client area. It keeps the view (zoom, origin, scroll positions), paints the current
// glyph with its guides, metric lines, point marks and tool feedback, and routes the mouse to the
// tool handlers (MOUSEDOWN, MOUSEMOVE, MOUSEUP).
//
// View model: font units have y upwards, canvas pixels y downwards; ZELK3::XMETRIC/YMETRIC and
// XEMU/YEMU convert with MAG (pixels per unit), the origin offsets ORIGX/ORIGY and the margins
// XMAR/YMAR. Scroll positions are font units shifted by 32768 (the world spans -32768..32767).
#pragma once

#include <QWidget>

#include <cstdint>

#include "draw/qzdraw.h"
#include "editor/editor_seams.h"
#include "model/nodesunit_record.h"

class QScrollBar;
class QMenu;

namespace PANELMAIN {

constexpr int32_t RULERSIZE = 20;   // ruler thickness when rulers are shown
constexpr int32_t SCROLLSIZE = 13;  // scroll bar thickness

// Pixel position of the last press on the canvas (read by the double click).
extern int32_t XBDOWN, YBDOWN;

// A paint box of the edit panel: hands its paint and mouse events to the panel.
class TPaintBox : public QWidget {
 public:
  enum Kind { CANVAS, RULERX, RULERY };
  TPaintBox(QWidget* parent, Kind kind);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  Kind kind_;
};

class ThPanelMain : public QWidget {
 public:
  explicit ThPanelMain(QWidget* parent);

  // ---- geometry, zoom and scrolling ----
  // Lays out rulers, canvas and scroll bars, recomputes the canvas size, re-centres and repaints.
  void createpanel();
  // Reads the canvas size and puts the font origin at (h/2, h/2) of a canvas of height h.
  void getpanelsize();
  // Where the canvas lies on the screen with a font open (inside the rulers and the scroll bars,
  // without the zone strip at its right edge), also while no font is open and the canvas fills
  // the whole form.
  QRect fontCanvasOnScreen() const;
  // Sets ranges, pages and positions of both bars from the view; pulls the view back into the
  // world when it left it, or when recentre is asked.
  void doscrolls(bool recentre);
  // Sets the view from the scroll positions and repaints the canvas.
  void dothumbs();
  void PanelMagnify();
  void PanelReduce();
  // Chooses the ruler step and repaints both rulers.
  void adjustrulers(bool unused = false);
  // Repaints the canvas and both rulers, all the edit form shows of the font (the rectangle is
  // not used; the scroll bars repaint themselves when they move).
  void InvalidateRect(const NODESUNIT::TRECT& r);
  // '+' zooms in, '-' zooms out.
  void handlekeypress(QChar c);
  // The panel lives until the program ends.
  void free() {}

  // Names the main window calls.
  void GETPANELSIZE() { getpanelsize(); }
  void CREATEPANEL() { createpanel(); }

  // ---- painting ----
  void hPanelPaint(QZDRAW::HDC dc);
  void RulerXPaint(QZDRAW::HDC dc);
  void RulerYPaint(QZDRAW::HDC dc);

  // ---- mouse routing (x, y canvas pixels) ----
  void hPanelMouseDown(Qt::MouseButton button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);
  void hPanelMouseMove(EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);
  void hPanelMouseUp(Qt::MouseButton button, EDITSEAMS::TSHIFT shift, int32_t x, int32_t y);
  void PanelDblClick();
  void HMouseRelease();
  void MouseWheelUp();
  void MouseWheelDown();

  TPaintBox* hPanel = nullptr;
  TPaintBox* prulerx = nullptr;
  TPaintBox* prulery = nullptr;
  QScrollBar* ScrollBarH = nullptr;
  QScrollBar* ScrollBarV = nullptr;
  QMenu* hPointPopupMenu = nullptr;
  QMenu* hHintPopupMenu = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ScrollBarHChange(int v);
  void ScrollBarVChange(int v);
  void setBarsQuietly(int32_t h, int32_t v);
  void layoutNoFont();
  bool laidOutOpen_ = true;
  bool settingBars_ = false;
};

inline ThPanelMain* HPANELMAIN = nullptr;

// Ruler drawing of the two paint events.
void DORULERXH(QZDRAW::HDC dc);
void DORULERYH(QZDRAW::HDC dc);
// Colour layers of the current glyph, drawn under the outline.
void DRAWCOLOURNODES(QZDRAW::HDC dc, const NODESUNIT::TNODES& nodes, uint16_t glyph);

// The shift state of a Qt event (Alt is the Option key).
EDITSEAMS::TSHIFT SHIFTOF(Qt::KeyboardModifiers m, Qt::MouseButtons b);

}  // namespace PANELMAIN
