// The kerning window: a floating tool window of kerning mode. For now an empty window of its
// designed size; its pair list comes with the kerning window itself.
#pragma once

#include <QWidget>

#include "app/zelk3_globals.h"
#include "editor/thtoolbox.h"

namespace KERNWINDOW {

class Thkern : public QWidget {
 public:
  explicit Thkern(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("hkern"));
    setWindowTitle(QStringLiteral("Kerning"));
    resize(248, 447);
  }
  // Leaves kerning mode: hides the window and brings the palette back when it is on.
  void CLOSEKERN() {
    hide();
    if (ZELK3::TOOLSON && TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->show();
    ZELK3::KERNON = false;
  }
};

inline Thkern* HKERN = nullptr;

}  // namespace KERNWINDOW
