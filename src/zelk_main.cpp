// Zelk: a font editor.
#include <QApplication>

#include "app/thwindow.h"
#include "app/windows2_qt.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelk"));
  WINDOWS2::INSTALLQTMESSAGEBOX();
  ZELK3::Thwindow window;
  window.show();
  return QApplication::exec();
}
