// The glyph preview strip's window: a small tool window that the main window creates at start-up.
// For now an empty window of the strip's size (400 x 100 plus the 15-pixel scroll bar); the strip's
// painting comes with the previews.
#pragma once

#include <QWidget>

#include <cstdint>

namespace PREVIEW {

class TPreviewPanel : public QWidget {
 public:
  explicit TPreviewPanel(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("PreviewPanel"));
    setWindowTitle(QStringLiteral("Glyph preview"));
    setMinimumSize(200, 50);
    resize(400, 100 + 15);
  }
  int32_t mode = 0;  // 0 waterfall, 1 text
};

inline TPreviewPanel* PREVIEWPANEL = nullptr;

// Creates the panel, owned by the main window.
inline TPreviewPanel* CREATEPREVIEWPANEL(QWidget* main) {
  PREVIEWPANEL = new TPreviewPanel(main);
  return PREVIEWPANEL;
}
// 0 waterfall, 1 text.
inline void SETPREVIEWMODE(int32_t mode) {
  if (PREVIEWPANEL) PREVIEWPANEL->mode = mode;
}

}  // namespace PREVIEW
