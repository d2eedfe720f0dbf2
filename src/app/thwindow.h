// The main window: menu bar, toolbar and status bar.
#pragma once

#include <QMainWindow>

namespace ZELK3 {

class Thwindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit Thwindow(QWidget* parent = nullptr);
};

}  // namespace ZELK3
