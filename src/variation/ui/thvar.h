// The "Master Outlines" window: a floating tool window listing the glyph being edited as rows of
// thumbnails, the default outline first and then each master at its location. A click on a row
// makes it the outline edited on the canvas; Add, Delete and Edit create, remove and relocate
// masters; the options menu opens the axis list, the named instances, the metrics offsets and the
// variation viewer.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace VARGUI {

class Thvar : public QWidget {
 public:
  explicit Thvar(QWidget* owner);

  QToolButton* hvaroptions = nullptr;
  QMenu* hmvaroptions = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* hcb1 = nullptr;  // Add
  QPushButton* hcb2 = nullptr;  // Delete
  QPushButton* hcb3 = nullptr;  // Edit
  QWidget* hvarlist = nullptr;
  QScrollBar* hcScrollBar = nullptr;

  void PaintList(QWidget* box);
  void MouseDown(int y);
  void Wheel(bool down);
  void hcb1Click();
  void hcb2Click();
  void hcb3Click();
  void hvaroptionsClick();
  void hmAxis_301Click();
  void hmInstance_302Click();
  void hmMetrics_303Click();
  void hmViewer_304Click();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

inline Thvar* HVAR = nullptr;

// Window glyph (1-based), the cell adjustments fixed when the window was opened.
extern uint16_t WINDOWGLYPH;
extern int32_t CELLX, CELLY;
extern bool BUSY;

void CREATEVARWINDOW(int32_t xadjust, int32_t yadjust, uint16_t glyph);
void REFRESHVARWINDOW();
uint16_t GETNUMCOORDS();
void ADJUSTSCROLL();
// Stores VARDIA.TUPLEBUFFER as the location of master m (1-based) of glyph g (1-based).
void LOAD_NEW_COORD_DATA(uint16_t g, uint16_t m);
// Appends a master with zero deltas to glyph g (0-based) whose default outline has the given
// number of variation points; returns its number (0 when the glyph holds the most masters).
uint16_t ADDMASTER(uint16_t g, uint16_t points);
// Removes master m (1-based) of glyph g (0-based); later masters move down one place.
bool DELETEMASTER(uint16_t g, uint16_t m);
// The edited outline is stored as the current row's outline, when it still matches the masters.
// When it does not, asks whether to discard it: true lets the caller go on (stored, or
// discarded), false keeps the row and the edit.
bool COMMITOUTLINE();
// After the axis list: a font that gained its first axis becomes a variable font (with a default
// named instance); one that lost its last axis a static font again.
void AFTERAXISLIST();

// The Variable font mode command (View menu).
void hmVariable_1524Click();
void REGISTERVARIATIONCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace VARGUI
