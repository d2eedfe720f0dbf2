// The map window: a floating tool window that lists the open font one row per character of a
// Unicode block or code page, or one row per glyph of the font or of a reference font. Each row
// shows a small picture of the glyph, its number, code point and name. The window is created with
// the main window and lives until the program ends.
//
// The form's methods are spread over thcmapwnd.cpp (controls, views, layout, scrolling),
// mapwindow_paint.cpp (painting), mapwindow_commands.cpp (selection, mouse, keys and glyph
// commands) and mapwindow_bookmarks.cpp (options menu, bookmarks, reference fonts).
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "fontwindows/mapwindow_bookmarks.h"
#include "model/nodesunit_record.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace MAPWINDOW {

class Thcmapwnd;

// The list: a paint box whose events go to the form.
class ThcList : public QWidget {
 public:
  explicit ThcList(Thcmapwnd* form);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

 private:
  Thcmapwnd* form_;
};

class Thcmapwnd : public QWidget {
 public:
  explicit Thcmapwnd(QWidget* owner);

  // ---- controls (declared names) -------------------------------------------------------------
  QToolButton* hcoptions;
  QComboBox* hcombo;
  QComboBox* hcombo2;
  QPushButton* hb1;  // Map
  QPushButton* hb2;  // Unmap
  QPushButton* hb3;  // Edit
  QCheckBox* hcheck;  // active
  ThcList* hclist;
  QScrollBar* hcScrollBar;
  QMenu* hmCmap;
  QAction *hMap_Codepage, *hMap_Scripts, *hMap_Glyphlist, *hmAddbmk_8350, *hmDeletebmk_8351, *hmAddfont_8352,
      *hmDeletefont_8353;
  std::array<QAction*, 6> hmBmk{};  // 1..5
  QMenu* hmglyphs;
  QAction *hmCopy_80, *hmDuplicate_81, *hmPSname_82, *hmAdd2group_83;
  QMenu* hmexternal;
  QAction *hmCopy_280, *hmTrans_281, *hmTransmap_282, *hmTransmerge_283;

  // ---- views, layout, scrolling --------------------------------------------------------------
  void initcmap();
  void resetcmap();
  void cmapselectionchange();
  void getcmapbits(int32_t range);
  void SetActive();
  void ComboChange();
  void Combo2Change();
  void InvalidateRect(const NODESUNIT::TRECT& r);
  void Resize();
  void Scroll();
  void WheelUp();
  void WheelDown();
  void Close();
  void hcoptionsClick();
  void hMap_ScriptsClick();
  void hMap_CodepageClick();
  void hMap_GlyphlistClick();
  // Names the main window uses.
  void INITCMAP() { initcmap(); }
  void RESETCMAP() { resetcmap(); }

  // The list's scroll position and its height and width.
  int32_t position() const;
  void setPosition(int32_t p);
  int32_t listHeight() const;
  int32_t listWidth() const;
  // Lead byte of lead-byte box item i (0 for item 0, "00").
  int32_t leadByteOf(int32_t item) const;

  // ---- painting ------------------------------------------------------------------------------
  void Paint(QPainter& painter);

  // ---- selection, mouse, keys and commands ---------------------------------------------------
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y);
  void MouseMove(int32_t x, int32_t y);
  void MouseUp();
  void ListDblClick();
  void EditClick();
  void MapClick();
  void UnmapClick();
  void hmCopy_80Click();
  void hmDuplicate_81Click();
  void hmPSname_82Click();
  void hmAdd2group_83Click();
  void hmCopy_280Click();
  void hmTrans_281Click();
  void hmTransmap_282Click();
  void hmTransmerge_283Click();
  // Control+Y cycles the views; Page Up, Page Down, Home and End scroll the list by a page or to
  // its ends. True when the key was used.
  bool KeyDown(int key, Qt::KeyboardModifiers shift);
  // Scrolls the list as little as needed to show row r (1-based) whole.
  void ENSUREROWVISIBLE(int32_t r);

  // ---- options menu, bookmarks, reference fonts ----------------------------------------------
  void hmAddbmk_8350Click();
  void hmDeletebmk_8351Click();
  void hmBmkClick(int32_t slot);
  void hmAddfont_8352Click();
  void hmDeletefont_8353Click();

  // Where the last left press hit: its x and its y offset inside the row (255 before any press).
  int32_t clickX = 0;
  int32_t clickY = 255;
  // The popup menu the last right click showed (nullptr when none); tests read it.
  QMenu* lastPopup = nullptr;
  // Shows a popup menu at the pointer; tests replace it.
  std::function<void(QMenu* menu)> POPUP;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void buildMenus();
  void setActiveBox();   // the "active" box for the shown block or page
  void fillLeadBytes();  // the lead-byte box of a double-byte code page
  void refreshScrollRange();
  void rangeBoxWidths(int32_t gap);
  void showRow(int32_t h);  // selects row h + 1 and scrolls it near the top

  friend class ThcList;
  friend void DISPLAYINMAP(uint8_t kind, uint32_t value);
  friend void GOTOBOOKMARK(int32_t slot);

  std::array<uint8_t, 128> leadBytes_{};  // item i of the lead-byte box (item 0 = "00")
  NODESUNIT::TRECT pendingRect_{};
  bool pending_ = false;
};

inline Thcmapwnd* HCMAPWND = nullptr;

// Enables Map, Unmap and Edit exactly when a row of the font is selected.
void SETCMAPBUTTONS();
// Opens the glyph of the first selected row; returns the glyph index opened.
uint16_t EDITSELGLYPH();
// Right button or Control-click at (x, y) of the list: the row popup of the selection.
void HCMAPWNDRIGHTMOUSEDOWN(Qt::KeyboardModifiers shift, int32_t x, int32_t y);
// Renames the PostScript name of the selected glyphs through the Rename glyph dialog.
void PSRENAME();
// Shows a code point (kind 1) or a glyph index (any other kind) in the map, selected.
void DISPLAYINMAP(uint8_t kind, uint32_t value);
// The glyph being edited changed to glyph index g: the font's glyph list scrolls to show it.
void FOLLOWGLYPH(uint16_t g);

}  // namespace MAPWINDOW
