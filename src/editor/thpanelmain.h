// The edit panel: the glyph canvas inside the main window. For now an empty area that fills the
// main window's client space; its painting and mouse handling come with the edit window.
#pragma once

#include <QWidget>

namespace PANELMAIN {

class ThPanelMain : public QWidget {
 public:
  explicit ThPanelMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hPanelMain"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  // Reads the size of the paint area into the view state.
  void GETPANELSIZE() { panelWidth = width(), panelHeight = height(); }
  // Rebuilds the panel's controls (with or without rulers).
  void CREATEPANEL() {}

  int panelWidth = 0, panelHeight = 0;
};

inline ThPanelMain* HPANELMAIN = nullptr;

}  // namespace PANELMAIN
