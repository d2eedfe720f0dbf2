// A plain paint box of the colour windows: painting and mouse presses go to the owner's handlers.
#pragma once

#include <QMouseEvent>
#include <QVariant>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <functional>

#include "draw/qzdraw.h"

namespace COLOURGUI {

class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(QZDRAW::HDC)> onPaint;
  std::function<void(QMouseEvent*)> onPress;
  std::function<void()> onDoubleClick;
  std::function<void(int)> onWheel;  // +1 down, -1 up

  // The rows the box draws (for the window-state probe of the tests): text, selection, place.
  void setRows(const QVariantList& rows) {
    if (property("probeRows").toList() != rows) setProperty("probeRows", rows);
  }
  static QVariantMap row(const QString& text, bool selected, const QRect& rect) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("selected"), selected}, {QStringLiteral("rect"), rect}};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!onPaint) return;
    QPainter p(this);
    QZDRAW::TQTCONTEXT dc(&p);
    onPaint(&dc);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (onPress) onPress(e);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (onDoubleClick) onDoubleClick();
  }
  void wheelEvent(QWheelEvent* e) override {
    if (onWheel && e->angleDelta().y() != 0) onWheel(e->angleDelta().y() < 0 ? 1 : -1);
  }
};

}  // namespace COLOURGUI
