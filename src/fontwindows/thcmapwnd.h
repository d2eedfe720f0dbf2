// The map window: a floating tool window listing the font's characters or glyphs. For now an
// empty window with its place and size; its views come with the map window itself.
#pragma once

#include <QWidget>

namespace MAPWINDOW {

class Thcmapwnd : public QWidget {
 public:
  explicit Thcmapwnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("hcmapwnd"));
    setWindowTitle(QStringLiteral("Mapping"));
    resize(360, 560);
  }
  // Rebuilds the cells for the current view and range.
  void INITCMAP() { update(); }
  // Clears the cell selection.
  void RESETCMAP() {}
};

inline Thcmapwnd* HCMAPWND = nullptr;

// Removes every used bookmark of the glyph-list view.
inline void REMOVEGBOOKMARKS() {}

}  // namespace MAPWINDOW
