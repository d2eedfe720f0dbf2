#include "app/floatplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace FLOATPLACE {

namespace {

constexpr int kStep = 8;  // grid of candidate positions, in pixels
constexpr int kGap = 4;   // room left between a floating window and the main window's frame
constexpr const char* kOpened = "zelkFloatingOpened";
constexpr const char* kFramed = "zelkFloatingFramed";    // the window manager's frame was checked
constexpr const char* kWatched = "zelkFloatingWatched";  // on the native window: its Expose is watched
constexpr const char* kFitted = "zelkFittedSize";        // on the main window: the size FITMAINWINDOW gave

long long areaOf(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

// Candidate coordinates along one axis for a window of length `len` within [lo, hi]: a grid, the
// wanted coordinate and the given edges.
std::vector<int> candidates(int lo, int hi, int len, int wanted, const std::vector<int>& edges) {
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

// Whether the interface is scaled by a fraction (the desktop's font DPI at 120 gives 1.25): the
// window manager's frame and the widgets' screen rectangles are then rounded to whole scaled pixels
// and may be up to one scaled pixel larger on the screen than they are reported.
bool fractionalScale(const QWidget* w) {
  const qreal r = w->devicePixelRatioF();
  return r != static_cast<int>(r);
}

// The window manager's frame around a window (none before it framed the window). The native
// window's own margins are read: they are current as soon as the frame exists, before the widget
// hears of it.
QMargins marginsOf(const QWidget* w) {
  QMargins m;
  if (const QWindow* win = w->windowHandle(); win && win->handle()) {
    m = win->frameMargins();
  } else {
    const QRect g = w->geometry(), f = w->frameGeometry();
    m = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  }
  if (fractionalScale(w)) {
    // each part of the frame rounded up, not to the nearest scaled pixel
    const auto up = [](int v) { return v > 0 ? v + 1 : v; };
    m = QMargins(up(m.left()), up(m.top()), up(m.right()), up(m.bottom()));
  }
  return m;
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
  const QMargins m = framing(w, main);
  return QRect(w->geometry().topLeft() - QPoint(m.left(), m.top()), w->size().grownBy(m));
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

struct Watch {
  QPointer<QWidget> main, canvas;
  std::function<QRect()> canvasOnScreen;
  std::vector<QPointer<QWidget>> floating;
};

Watch& watch() {
  static Watch w;
  return w;
}

// The canvas on the screen; at a fractional scale one scaled pixel less on each side, so that a
// window over it stays off the rulers and the scroll bars around it.
QRect canvasRect(const QWidget* canvas) {
  const QRect r = watch().canvasOnScreen ? watch().canvasOnScreen() : globalRect(canvas);
  return fractionalScale(canvas) ? r.adjusted(1, 1, -1, -1) : r;
}

QRect screenArea(const QWidget* main) {
  const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The available geometry of the screen a frame lands on: the one under its middle, else the
// window's own, else the primary one.
QRect screenAreaAt(const QWidget* w, const QRect& frame) {
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The frames of the floating windows shown other than `w`.
std::vector<QRect> othersThan(const QWidget* w) {
  const Watch& s = watch();
  std::vector<QRect> others;
  for (const auto& o : s.floating)
    if (o && o != w && o->isVisible() && o->isWindow()) others.push_back(frameOf(o, s.main));
  return others;
}

// Whether a floating window lies over another one shown.
bool overlapsOthers(const QWidget* w) {
  const QRect r = frameOf(w, watch().main);
  const std::vector<QRect> others = othersThan(w);
  return std::any_of(others.begin(), others.end(), [&](const QRect& o) { return r.intersects(o); });
}

// Whether a floating window lies over the main window (a control or the canvas), over another
// floating window or past the screen's available area.
bool covers(const QWidget* w) {
  const Watch& s = watch();
  if (!s.main || !s.canvas || !s.main->isVisible()) return false;
  const QRect r = frameOf(w, s.main);
  return r.intersects(frameOf(s.main, nullptr)) || overlapsOthers(w) || !screenArea(s.main).contains(r);
}

// Whether a window the window manager has framed is on the screen: its frame is known.
bool framedOnScreen(const QWidget* w) {
  const QWindow* win = w->windowHandle();
  return win && win->isExposed() && marginsOf(w).top() > 0;
}

// A floating window placed by its assumed frame and the main window's size before the window
// manager placed them is placed again when its real frame reaches over a control of the main
// window or past the screen's edge.
void placeAgain(QWidget* w) {
  const Watch& s = watch();
  if (!s.main || !s.main->isVisible() || !w->isVisible() || !w->property(kOpened).toBool()) return;
  if (covers(w)) PLACEWINDOW(w);
}

class Watcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // a Show the window system sends (a window brought back from the task bar) is not an opening
    if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && w != watch().main) {
        // opened or back after a mode that hid it: placed clear of the controls and of the
        // other floating windows; where the screen has no room for that it comes in front of
        // them, once the window manager shows it
        if (covers(w)) PLACEWINDOW(w);
        if (watch().main && watch().main->isVisible()) {
          w->setProperty(kOpened, true);
          if (overlapsOthers(w)) QTimer::singleShot(0, w, [w] { w->raise(); });
        }
      }
      // the frame the window manager gives a window is known once it is on the screen
      if (w->isWindow() && !w->property(kFramed).toBool()) watchNative(w);
    } else if (e->type() == QEvent::Expose && o->isWindowType()) {
      QWidget* w = widgetOf(static_cast<QWindow*>(o));
      if (w && !w->property(kFramed).toBool() && framedOnScreen(w)) {
        w->setProperty(kFramed, true);
        if (w == watch().main) {
          // the main window's real frame is known: it is kept on the screen with it
          FITMAINWINDOW(w);
          // the main window's final size (maximised, say) is known: the floating windows already
          // on the screen are checked again; the others are when they appear
          for (const auto& f : watch().floating)
            if (f && f->property(kFramed).toBool()) placeAgain(f);
        } else if (watch().main && watch().main->property(kFramed).toBool()) {
          placeAgain(w);
        }
      }
    }
    return false;
  }

 private:
  void watchNative(QWidget* w) {
    QWindow* win = w->windowHandle();
    if (!win || win->property(kWatched).toBool()) return;
    win->setProperty(kWatched, true);
    win->installEventFilter(this);
  }

  static QWidget* widgetOf(const QWindow* win) {
    if (watch().main && watch().main->windowHandle() == win) return watch().main;
    for (const auto& w : watch().floating)
      if (w && w->windowHandle() == win) return w;
    return nullptr;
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
  // the edges of the main window, its canvas and the other floating windows, beside and just inside
  std::vector<int> xEdges{mainFrame.right() + 1 + kGap, mainFrame.left() - w - kGap, canvas.left(),
                          canvas.right() + 1 - w};
  std::vector<int> yEdges{mainFrame.bottom() + 1 + kGap, mainFrame.top() - h - kGap, canvas.top(),
                          canvas.bottom() + 1 - h};
  for (const QRect& o : others) {
    xEdges.insert(xEdges.end(), {o.left() - w, o.right() + 1});
    yEdges.insert(yEdges.end(), {o.top() - h, o.bottom() + 1});
  }
  const std::vector<int> xs = candidates(area.left(), area.right(), w, wanted.x(), xEdges);
  const std::vector<int> ys = candidates(area.top(), area.bottom(), h, wanted.y(), yEdges);
  // ordered by: control pixels covered, floating-window pixels covered, canvas pixels covered,
  // distance from the wanted place
  using Key = std::tuple<long long, long long, long long, long long>;
  Key best{std::numeric_limits<long long>::max(), 0, 0, 0};
  QPoint at = wanted;
  for (int y : ys) {
    for (int x : xs) {
      const QRect r(x, y, w, h);
      const long long controls = COVEREDCONTROLS(r, mainFrame, canvas);
      long long floating = 0;
      for (const QRect& o : others) floating += areaOf(r & o);
      const long long dx = x - wanted.x(), dy = y - wanted.y();
      const Key key{controls, floating, areaOf(r & canvas & mainFrame), dx * dx + dy * dy};
      if (key < best) {
        best = key;
        at = QPoint(x, y);
      }
    }
  }
  return at;
}

QSize FITSIZE(const QSize& frame, const QSize& minimum, const QRect& area, const QRect& mainFrame,
                const QRect& canvas, const std::vector<QRect>& others, const QPoint& wanted) {
  // control pixels, then floating-window pixels covered at the place PLACE finds
  using Cost = std::pair<long long, long long>;
  const auto cost = [&](const QSize& f) {
    const QRect r(PLACE(f, area, mainFrame, canvas, others, wanted), f);
    long long floating = 0;
    for (const QRect& o : others) floating += areaOf(r & o);
    return Cost{COVEREDCONTROLS(r, mainFrame, canvas), floating};
  };
  // never larger than the screen
  const QSize onScreen = frame.boundedTo(area.size()).expandedTo(minimum);
  Cost best = cost(onScreen);
  QSize size = onScreen;
  if (best == Cost{0, 0}) return size;
  // too large for the room beside the main window: as large as the canvas allows
  const QSize onCanvas = onScreen.boundedTo(canvas.size()).expandedTo(minimum);
  if (onCanvas != onScreen) {
    if (const Cost c = cost(onCanvas); c.first < best.first) {
      size = onCanvas;
      best = c;
    }
  }
  if (best == Cost{0, 0} || best.first > 0) return size;
  // over another floating window wherever it goes: narrower or lower, whichever leaves it larger,
  // when that gives it a place clear of them (the longest side found by halving)
  QSize fit;
  for (const bool narrower : {true, false}) {
    const auto with = [&](int len) { return narrower ? QSize(len, size.height()) : QSize(size.width(), len); };
    int lo = narrower ? minimum.width() : minimum.height(), hi = narrower ? size.width() : size.height();
    if (lo >= hi || cost(with(lo)) != Cost{0, 0}) continue;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (cost(with(mid)) == Cost{0, 0} ? lo : hi) = mid;
    }
    if (areaOf(QRect(QPoint(), with(lo))) > areaOf(QRect(QPoint(), fit))) fit = with(lo);
  }
  return fit.isEmpty() ? size : fit;
}

QRect FITONSCREEN(const QRect& frame, const QRect& area) {
  if (area.isEmpty()) return frame;
  const QSize size = frame.size().boundedTo(area.size());
  const int x = std::clamp(frame.x(), area.left(), area.right() + 1 - size.width());
  const int y = std::clamp(frame.y(), area.top(), area.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

bool FITMAINWINDOW(QWidget* main) {
  if (!main || !main->isWindow() || (main->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return false;
  // before the window manager framed it, a common title bar
  QMargins m = main->isVisible() ? marginsOf(main) : QMargins();
  if (m.top() <= 0) m = QMargins(1, 30, 1, 1);
  const QRect frame(main->geometry().topLeft() - QPoint(m.left(), m.top()), main->size().grownBy(m));
  const QRect fitted = FITONSCREEN(frame, screenAreaAt(main, frame));
  if (fitted == frame) return false;
  const QSize client = fitted.size().shrunkBy(m).expandedTo(main->minimumSize());
  main->setGeometry(QRect(fitted.topLeft() + QPoint(m.left(), m.top()), client));
  main->setProperty(kFitted, client);
  return true;
}

QSize FITTEDSIZE(const QWidget* main) {
  const QVariant v = main ? main->property(kFitted) : QVariant();
  return v.isValid() ? v.toSize() : QSize();
}

bool PLACEWINDOW(QWidget* w) {
  const Watch& s = watch();
  if (!w || !w->isWindow() || !s.main || !s.canvas || !s.main->isVisible()) return false;
  const QRect area = screenArea(s.main);
  if (area.isEmpty()) return false;
  const QMargins m = framing(w, s.main);
  const std::vector<QRect> others = othersThan(w);
  const QRect frame = frameOf(w, s.main), mainFrame = frameOf(s.main, nullptr), canvas = canvasRect(s.canvas);
  // a window the user can resize is made smaller when no place for it keeps every control free,
  // once the main window is on the screen at its final size
  QSize size = w->size();
  if (w->minimumSize() != w->maximumSize() && s.main->property(kFramed).toBool()) {
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    size = FITSIZE(frame.size(), w->minimumSize() + margins, area, mainFrame, canvas, others, frame.topLeft()) -
           margins;
    size = size.boundedTo(w->maximumSize());
  }
  const QPoint at = PLACE(size.grownBy(m), area, mainFrame, canvas, others, frame.topLeft());
  if (at == frame.topLeft() && size == w->size()) return false;
  // the client area goes inside the frame: a window not shown before has no frame yet, and a move
  // would put its client area, not its frame, at the place
  w->setGeometry(QRect(at + QPoint(m.left(), m.top()), size));
  return true;
}

void WATCH(QWidget* main, QWidget* canvas, const std::vector<QWidget*>& floating,
           std::function<QRect()> canvasOnScreen) {
  Watch& s = watch();
  s.main = main;
  s.canvas = canvas;
  s.canvasOnScreen = std::move(canvasOnScreen);
  static QPointer<Watcher> watcher;
  if (!watcher) watcher = new Watcher(main);
  main->installEventFilter(watcher);
  for (QWidget* w : floating) {
    if (!w) continue;
    if (std::find(s.floating.begin(), s.floating.end(), w) == s.floating.end()) s.floating.emplace_back(w);
    w->installEventFilter(watcher);
  }
}

}  // namespace FLOATPLACE
