#include "app/windows2_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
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

// What a box shows of a message so that it fits the screen: a word wider than the screen allows
// is cut at its end ("…"), and lines are taken while their height leaves the box room on the
// screen. When anything was left out the message goes, as far as a reader would scroll, to the
// box's details.
struct TFITTED {
  QString shown;
  QString details;
};

TFITTED fitToScreen(const QString& text, const QFont& font, const QRect& screen) {
  constexpr qsizetype kLineChars = 2000;     // a longer line is cut before it is measured
  constexpr qsizetype kDetailChars = 20000;  // the details stop there
  const QFontMetrics fm(font);
  // room for the icon, the margins and the window's frame beside the text; room for the title
  // bar, the buttons and the details beneath it
  const int wordWidth = std::max(100, std::min(screen.width() - 240, 900));
  const int wrapWidth = std::max(100, std::min(screen.width() / 2, 500) - 60);
  const int budget = std::max(4 * fm.lineSpacing(), screen.height() / 2);
  TFITTED f;
  bool cut = false;
  int height = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.size() > kLineChars) {
      line = line.left(kLineChars);
      cut = true;
    }
    QStringList words = line.split(QLatin1Char(' '));
    for (QString& w : words) {
      if (fm.horizontalAdvance(w) <= wordWidth) continue;
      w = fm.elidedText(w, Qt::ElideRight, wordWidth);
      cut = true;
    }
    line = words.join(QLatin1Char(' '));
    const int h = line.isEmpty() ? fm.lineSpacing()
                                 : fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, line).height();
    if (height + h > budget) {
      f.shown += QStringLiteral("\u2026");
      cut = true;
      break;
    }
    height += h;
    f.shown += line;
    if (i + 1 < lines.size()) f.shown += QLatin1Char('\n');
  }
  if (cut) f.details = text.size() > kDetailChars ? text.left(kDetailChars) + QStringLiteral("\u2026") : text;
  return f;
}

uint32_t showBox(const std::string& text, const std::string& caption, uint32_t flags) {
  QWidget* parent = FRONTWINDOW();
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowTitle(QString::fromStdString(caption));
  // a message is plain text: a line quoted from a file is never read as markup
  box.setTextFormat(Qt::PlainText);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const TFITTED fitted = fitToScreen(QString::fromStdString(text), box.font(),
                                     screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
  box.setText(fitted.shown);
  if (!fitted.details.isEmpty()) box.setDetailedText(fitted.details);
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
