#include "app/floatplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <tuple>

namespace FLOATPLACE {

namespace {

constexpr int kStep = 8;  // grid of candidate positions, in pixels
constexpr int kGap = 4;   // room left between a floating window and the main window's frame
constexpr const char* kOpened = "zelkFloatingOpened";

long long areaOf(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

// Candidate coordinates along one axis for a window of length `len` within [lo, hi]: a grid, the
// wanted coordinate and the edges of the main window and its canvas (beside and just inside).
std::vector<int> candidates(int lo, int hi, int len, int wanted, std::initializer_list<int> edges) {
  std::vector<int> v;
  const int last = hi - len + 1;
  if (last <= lo) return {lo};
  for (int c = lo; c < last; c += kStep) v.push_back(c);
  v.push_back(last);
  v.push_back(std::clamp(wanted, lo, last));
  for (int e : edges) v.push_back(std::clamp(e, lo, last));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

QMargins marginsOf(const QWidget* w) {
  const QRect g = w->geometry(), f = w->frameGeometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The frame margins of a window: its own once the window manager framed it, else the main
// window's, else a common title bar.
QMargins framing(const QWidget* w, const QWidget* main) {
  if (w->isVisible() || w->testAttribute(Qt::WA_WState_Created)) {
    const QMargins m = marginsOf(w);
    if (m.top() > 0) return m;
  }
  if (main) {
    const QMargins m = marginsOf(main);
    if (m.top() > 0) return m;
  }
  return {1, 30, 1, 1};
}

// The frame rectangle of a window, framed or not yet (then its client area with the frame it
// will get).
QRect frameOf(const QWidget* w, const QWidget* main) {
  if (w->isVisible() && marginsOf(w).top() > 0) return w->frameGeometry();
  const QMargins m = framing(w, main);
  return QRect(w->geometry().topLeft() - QPoint(m.left(), m.top()), w->size().grownBy(m));
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

struct Watch {
  QPointer<QWidget> main, canvas;
  std::vector<QPointer<QWidget>> floating;
};

Watch& watch() {
  static Watch w;
  return w;
}

bool covers(const QWidget* w, bool first) {
  const Watch& s = watch();
  if (!s.main || !s.canvas || !s.main->isVisible()) return false;
  const QRect r = frameOf(w, s.main);
  if (COVEREDCONTROLS(r, frameOf(s.main, nullptr), globalRect(s.canvas)) > 0) return true;
  if (!first) return false;
  for (const auto& o : s.floating)
    if (o && o != w && o->isVisible() && o->isWindow() && r.intersects(frameOf(o, s.main))) return true;
  return false;
}

class Watcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // a Show the window system sends (a window brought back from the task bar) is not an opening
    if (e->type() == QEvent::Show && !e->spontaneous()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow()) {
        const bool first = !w->property(kOpened).toBool();
        if (covers(w, first)) PLACEWINDOW(w);
        if (watch().main && watch().main->isVisible()) w->setProperty(kOpened, true);
      }
    }
    return false;
  }
};

}  // namespace

long long COVEREDCONTROLS(const QRect& r, const QRect& mainFrame, const QRect& canvas) {
  const QRect over = r & mainFrame;
  if (over.isEmpty()) return 0;
  return areaOf(over) - areaOf(over & canvas);
}

QPoint PLACE(const QSize& frame, const QRect& area, const QRect& mainFrame, const QRect& canvas,
             const std::vector<QRect>& others, const QPoint& wanted) {
  const int w = frame.width(), h = frame.height();
  const std::vector<int> xs =
      candidates(area.left(), area.right(), w, wanted.x(),
                 {mainFrame.right() + 1 + kGap, mainFrame.left() - w - kGap, canvas.left(), canvas.right() + 1 - w});
  const std::vector<int> ys =
      candidates(area.top(), area.bottom(), h, wanted.y(),
                 {mainFrame.bottom() + 1 + kGap, mainFrame.top() - h - kGap, canvas.top(), canvas.bottom() + 1 - h});
  // ordered by: control pixels covered, floating-window pixels covered, over the main window at
  // all, distance from the wanted place
  using Key = std::tuple<long long, long long, bool, long long>;
  Key best{std::numeric_limits<long long>::max(), 0, true, 0};
  QPoint at = wanted;
  for (int y : ys) {
    for (int x : xs) {
      const QRect r(x, y, w, h);
      const long long controls = COVEREDCONTROLS(r, mainFrame, canvas);
      long long floating = 0;
      for (const QRect& o : others) floating += areaOf(r & o);
      const long long dx = x - wanted.x(), dy = y - wanted.y();
      const Key key{controls, floating, r.intersects(mainFrame), dx * dx + dy * dy};
      if (key < best) {
        best = key;
        at = QPoint(x, y);
      }
    }
  }
  return at;
}

bool PLACEWINDOW(QWidget* w) {
  const Watch& s = watch();
  if (!w || !w->isWindow() || !s.main || !s.canvas || !s.main->isVisible()) return false;
  const QScreen* screen = s.main->screen() ? s.main->screen() : QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QMargins m = framing(w, s.main);
  std::vector<QRect> others;
  for (const auto& o : s.floating)
    if (o && o != w && o->isVisible() && o->isWindow()) others.push_back(frameOf(o, s.main));
  const QRect frame = frameOf(w, s.main);
  const QPoint at = PLACE(w->size().grownBy(m), screen->availableGeometry(), frameOf(s.main, nullptr),
                          globalRect(s.canvas), others, frame.topLeft());
  if (at == frame.topLeft()) return false;
  // the client area goes inside the frame: a window not shown before has no frame yet, and a move
  // would put its client area, not its frame, at the place
  w->setGeometry(QRect(at + QPoint(m.left(), m.top()), w->size()));
  return true;
}

void WATCH(QWidget* main, QWidget* canvas, const std::vector<QWidget*>& floating) {
  Watch& s = watch();
  s.main = main;
  s.canvas = canvas;
  static QPointer<Watcher> watcher;
  if (!watcher) watcher = new Watcher(main);
  for (QWidget* w : floating) {
    if (!w) continue;
    if (std::find(s.floating.begin(), s.floating.end(), w) == s.floating.end()) s.floating.emplace_back(w);
    w->installEventFilter(watcher);
  }
}

}  // namespace FLOATPLACE
