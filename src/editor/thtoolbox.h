// The tool palette: a floating tool window beside the main window. For now it lays itself out
// horizontally (292 x 68) or vertically (68 x 292) and remembers the selected tool; its buttons
// come with the edit window's tools.
#pragma once

#include <QWidget>

#include <cstdint>

#include "app/zelk3_globals.h"

namespace TOOLBOX {

class Thtoolbox : public QWidget {
 public:
  explicit Thtoolbox(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("htoolbox"));
    setWindowTitle(QStringLiteral("Tools"));
    SETSIZE(true);
  }
  // Lays the palette out as 9 x 2 buttons (horizontal) or 2 x 9.
  void SETSIZE(bool horizontal) {
    horizontalLayout = horizontal;
    setFixedSize(horizontal ? 292 : 68, horizontal ? 68 : 292);
  }
  // Shows button n pressed and remembers it as the current tool (0 when there is no button n).
  void SELECT(int32_t n) {
    selected = (n >= 1 && n <= 18) ? n : 0;
    ZELK3::CURRENTTOOL = selected;
    if (n == 1) ZELK3::EDITMODE = 1;
  }
  // Chooses the touch-up sub-tool k (1..6).
  void SELECTTOUCHUP(int32_t k) { touchup = k; }

  bool horizontalLayout = true;
  int32_t selected = 0;
  int32_t touchup = 1;
};

inline Thtoolbox* HTOOLBOX = nullptr;

}  // namespace TOOLBOX
