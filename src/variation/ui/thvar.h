// The variation window: a floating tool window listing the masters of the current glyph. For now
// an empty window of its designed size; its lists come with the variation window itself.
#pragma once

#include <QWidget>

namespace VARGUI {

class Thvar : public QWidget {
 public:
  explicit Thvar(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("hvar"));
    setWindowTitle(QStringLiteral("Variable font"));
    setGeometry(600, 100, 249, 446);
  }
};

inline Thvar* HVAR = nullptr;

}  // namespace VARGUI
