#include "app/thwindow.h"

namespace ZELK3 {

Thwindow::Thwindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Zelk 3.2"));
  resize(900, 640);
}

}  // namespace ZELK3
