// The colour-layer window: a floating tool window listing the layers of a colour glyph. For now
// an empty window of its designed size; its lists come with the colour-layer window itself.
#pragma once

#include <QWidget>

namespace COLOURGUI {

class ThLayers : public QWidget {
 public:
  explicit ThLayers(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("hlayers"));
    setWindowTitle(QStringLiteral("Colour layers"));
    setGeometry(600, 100, 233, 393);
  }
};

inline ThLayers* HLAYERS = nullptr;

}  // namespace COLOURGUI
