// The validation window: a floating tool window listing the outline errors of the current glyph.
// For now an empty window of its start size; its lists come with the validator's window.
#pragma once

#include <QWidget>

namespace VALIDATEGUI {

class Thvalidate : public QWidget {
 public:
  explicit Thvalidate(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("hvalidate"));
    setWindowTitle(QStringLiteral("Glyph validation"));
    resize(263, 283);
  }
};

inline Thvalidate* HVALIDATE = nullptr;
inline bool ERRORHIGHLIGHT = false;  // errors highlighted in the edit window

}  // namespace VALIDATEGUI
