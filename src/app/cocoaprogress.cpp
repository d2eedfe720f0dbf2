#include "app/cocoaprogress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <functional>

#include "app/cocoaex.h"

namespace COCOAPROGRESS {

namespace {

// The window ends the modal session when it closes (its close delegate). It has no close
// control: close requests from the window manager are ignored.
class TProgressWindow : public QWidget {
 public:
  TProgressWindow(QWidget* parent, std::function<void()> onClose)
      : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
        onClose_(std::move(onClose)) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (e->spontaneous()) {
      e->ignore();
      return;
    }
    QWidget::closeEvent(e);
    if (onClose_) onClose_();
  }

 private:
  std::function<void()> onClose_;
};

using Clock = std::chrono::steady_clock;
// The least time between two passes a moving bar runs: one frame of the screen.
constexpr Clock::duration FRAME = std::chrono::milliseconds(16);

struct State {
  QPointer<QWidget> window;
  QPointer<QProgressBar> bar;
  bool session = false;
  Clock::time_point lastPass{};  // when the session last ran a pass
};
State state;

// Ends the modal session and forgets window and bar. The window keeps the modality it was shown
// with: Qt takes a window off its list of modal windows only when it is hidden as it was shown, so
// switching a visible window to non-modal would leave every other window blocked for good.
void windowWillClose() {
  state.session = false;
  state.window = nullptr;
  state.bar = nullptr;
}

void onePass() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  state.lastPass = Clock::now();
}

}  // namespace

int32_t CREATEPROGRESS(QWidget* parent, const std::string& title) {
  // A window left open by an earlier job would keep the program blocked: close it first.
  DESTROYPROGRESS();
  state = State{};
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return PROGRESS_NOWINDOW;
  QWidget* top = parent ? parent->window() : nullptr;
  auto* w = new TProgressWindow(top, windowWillClose);
  w->setObjectName(QStringLiteral("progressWindow"));
  w->setWindowTitle(QString::fromStdString(title));
  w->setFixedSize(WIDTH, HEIGHT);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* bar = new QProgressBar(w);
  bar->setObjectName(QStringLiteral("progressBar"));
  bar->setGeometry(BARX, BARY, BARWIDTH, BARHEIGHT);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  COCOAEX::SETWINDOWLEVEL(w, LEVEL);
  if (const QScreen* s = top ? top->screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    w->move(r.center() - QPoint(WIDTH / 2, HEIGHT / 2));
  }
  w->setWindowModality(Qt::ApplicationModal);
  state.window = w;
  state.bar = bar;
  state.session = true;
  w->show();
  w->raise();
  w->activateWindow();
  onePass();
  return PROGRESS_STARTED;
}

void UPDATEPROGRESS(uint8_t percent) {
  if (!state.session || !state.window || !state.bar) return;
  const int d = static_cast<int>(percent) - state.bar->value();
  if (d >= 2) {
    // The bar takes the value at once and is painted by the next pass. A pass runs when a frame
    // has gone by since the last one (and at 100): a job that moves the bar fifty times within a
    // few frames paints it a few times rather than fifty, each paint made while the job waits.
    state.bar->setUpdatesEnabled(false);
    state.bar->setValue(percent);
    state.bar->setUpdatesEnabled(true);  // asks for the paint
    if (percent >= 100 || Clock::now() - state.lastPass >= FRAME) onePass();
  }
}

void DESTROYPROGRESS() {
  if (!state.session || !state.window) return;
  QWidget* w = state.window;
  w->close();  // hides the window as it was shown; the close delegate ends the session
  if (w->isVisible()) w->hide();
  delete w;
}

QWidget* PROGRESSWINDOW() { return state.window; }
QProgressBar* PROGRESSBAR() { return state.bar; }
bool SESSIONRUNNING() { return state.session; }

}  // namespace COCOAPROGRESS
