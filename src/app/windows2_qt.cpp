#include "app/windows2_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "model/windows2.h"

namespace WINDOWS2 {

uint32_t QTMESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  box.setWindowModality(Qt::ApplicationModal);
  switch (flags) {
    case MB_WARNING: box.setIcon(QMessageBox::Warning); box.setStandardButtons(QMessageBox::Ok); break;
    case MB_INFORMATION: box.setIcon(QMessageBox::Information); box.setStandardButtons(QMessageBox::Ok); break;
    case MB_OKCANCEL_QUESTION:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNO_QUESTION:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MB_YESNOCANCEL_QUESTION:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  box.setEscapeButton(flags == MB_YESNO_QUESTION ? QMessageBox::No
                      : (flags == MB_OKCANCEL_QUESTION || flags == MB_YESNOCANCEL_QUESTION) ? QMessageBox::Cancel
                                                                                             : QMessageBox::Ok);
  switch (box.exec()) {
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Ok: return IDOK;
    default: return IDCANCEL;
  }
}

void INSTALLQTMESSAGEBOX() { SETMESSAGEBOXHOOK(QTMESSAGEBOX); }

}  // namespace WINDOWS2
