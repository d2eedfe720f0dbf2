#include "app/windows2_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "app/cocoaex.h"
#include "model/windows2.h"

namespace WINDOWS2 {

namespace {

uint32_t showBox(const std::string& text, const std::string& caption, uint32_t flags) {
  QMessageBox box(QApplication::activeWindow());
  box.setObjectName(QStringLiteral("messageBox"));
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

}  // namespace

uint32_t QTMESSAGEBOX(const std::string& text, const std::string& caption, uint32_t flags) {
  // The floating windows stay with the main window while the box is up.
  COCOAEX::MAKECHILDREN(true);
  const uint32_t answer = showBox(text, caption, flags);
  COCOAEX::MAKECHILDREN(false);
  return answer;
}

void INSTALLQTMESSAGEBOX() { SETMESSAGEBOXHOOK(QTMESSAGEBOX); }

bool INCONTROL(Qt::KeyboardModifiers shift) { return shift.testFlag(Qt::AltModifier); }

}  // namespace WINDOWS2
