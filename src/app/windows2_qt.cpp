#include "app/windows2_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QWindow>
#include <vector>

#include "app/cocoaex.h"
#include "model/windows2.h"

namespace WINDOWS2 {

namespace {

// The width a window needs for the window manager to draw its whole title: the window manager
// shortens a title its frame is too narrow for. The title in a bold face of the program's font
// (window managers commonly draw titles in a bold face no larger) and room for the window's icon
// and three buttons, each about as wide as the title bar is high, with the space around them. The
// title bar's height is that of `framed`, a window the window manager has framed, when there is
// one.
int titleWidth(const QWidget* w, const QWidget* framed) {
  QFont bold = w->font();
  bold.setBold(true);
  const int bar = framed ? framed->geometry().top() - framed->frameGeometry().top() : 0;
  return QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 6 * (bar > 0 ? bar : 24);
}

// The program's windows that had the keyboard, the latest last (tracked once the box is
// installed; a few are enough to step back over dialogs that closed since).
std::vector<QPointer<QWidget>> activeBefore;

void noteActive(QWidget* w) {
  std::erase_if(activeBefore, [w](const QPointer<QWidget>& p) { return !p || p == w; });
  if (activeBefore.size() >= 8) activeBefore.erase(activeBefore.begin());
  activeBefore.emplace_back(w);
}

uint32_t showBox(const std::string& text, const std::string& caption, uint32_t flags) {
  QWidget* parent = FRONTWINDOW();
  QMessageBox box(parent);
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
  // a short message in a box wide enough for its title (the box sizes itself to its layout, which
  // the icon and the buttons set up anew)
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titleWidth(&box, parent), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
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

QWidget* FRONTWINDOW() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active->window();
  // no window has the keyboard (a file dialog has just closed, and the window manager has not yet
  // given the keyboard back): the last one that had it and is still shown
  for (auto it = activeBefore.rbegin(); it != activeBefore.rend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return COCOAEX::HANDLE_HWINDOWXEX;
}

void INSTALLQTMESSAGEBOX() {
  SETMESSAGEBOXHOOK(QTMESSAGEBOX);
  static bool tracking = false;
  if (tracking) return;
  tracking = true;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focus) {
    if (!focus) return;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == focus) noteActive(w);
  });
}

bool INCONTROL(Qt::KeyboardModifiers shift) { return shift.testFlag(Qt::AltModifier); }

}  // namespace WINDOWS2
