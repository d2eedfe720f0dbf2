// The tool palette: a floating tool window of 18 buttons that chooses the edit window's current
// tool (ZELK3::EDITMODE). The rectangle, polygon and touch-up buttons carry options, opened with
// the right button or a Ctrl-click; the touch-up button runs its chosen one-shot action.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QAction;
class QMenu;
class QToolButton;
class QGridLayout;

namespace TOOLBOX {

constexpr int32_t NUMBUTTONS = 18;

// Button n (1-based, palette order): control name, hint, designed image and the edit mode its
// click chooses.
struct TBUTTONDEF {
  const char* name;
  const char* hint;
  int32_t image;
  int32_t mode;
};
extern const std::array<TBUTTONDEF, NUMBUTTONS + 1> BUTTONS;

// Resource path of image i of the palette's image list (1..28).
QString IMAGEPATH(int32_t i);

class Thtoolbox : public QWidget {
 public:
  explicit Thtoolbox(QWidget* owner);

  // Shows button n pressed (all others up) and makes it the current tool; n = 1 also chooses
  // the Select mode. Any other n leaves every button up.
  void Select(int32_t n);
  // Chooses touch-up sub-tool k (1..6): button image and hint, checked menu item, TouchupTool.
  void SelectTouchup(int32_t k);
  // 9 x 2 buttons (horizontal) or 2 x 9.
  void setsize(bool horizontal);
  // The image and hint of button n (used by the view-mode switch and the option buttons).
  void setButtonImage(int32_t n, int32_t image);
  void setButtonHint(int32_t n, const std::string& hint);

  // Names the main window calls.
  void SELECT(int32_t n) { Select(n); }
  void SELECTTOUCHUP(int32_t k) { SelectTouchup(k); }
  void SETSIZE(bool horizontal) { setsize(horizontal); }

  QToolButton* button(int32_t n) const { return (n >= 1 && n <= NUMBUTTONS) ? buttons_[n] : nullptr; }
  int32_t image(int32_t n) const { return (n >= 1 && n <= NUMBUTTONS) ? images_[n] : 0; }
  int32_t pressed() const { return selected_; }
  QMenu* hmTup = nullptr;
  std::array<QAction*, 7> touchupItems{};  // TUsmooth .. TUinsertextrema, 1..6

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void clicked(int32_t n);
  std::array<QToolButton*, NUMBUTTONS + 1> buttons_{};
  std::array<int32_t, NUMBUTTONS + 1> images_{};
  QWidget* ToolBoxBar = nullptr;
  QGridLayout* grid_ = nullptr;
  int32_t selected_ = 0;
};

inline Thtoolbox* HTOOLBOX = nullptr;

// Presses button n and sets the edit mode: n, except 9 gives 7 (polygon or star) and 11 gives 9
// (rectangle).
void PRESSBUTTON(uint16_t n);
// The pen and point tools continue a contour only from its last point: keeps seltype then, else
// drops the current point.
void CHECKMODE(uint16_t seltype);
// Clears every selection of the outline.
void CLEARSELECT();
// Rectangle and polygon buttons follow their options, then become the current tool.
void SETTUPTOOL_RECT();
void SETTUPTOOL_POLYSTAR();
// The touch-up button: runs the chosen touch-up sub-tool once and returns to the Select tool.
void TOUCHUPACTION();
// Simplify curves: the selected runs (selected != 0, the number of selected points) or every
// contour, through the simplify dialog.
bool TUP_SIMPLIFY(uint16_t selected);

}  // namespace TOOLBOX
