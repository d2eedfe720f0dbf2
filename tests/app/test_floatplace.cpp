// Where a floating window opens: never over the main window's menu bar, toolbar, rulers, scroll
// bars or status bar, on a small screen or a large one, with the desktop's fonts at any size.
#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/floatplace.h"

namespace {

using FLOATPLACE::COVEREDCONTROLS;
using FLOATPLACE::FITSIZE;
using FLOATPLACE::PLACE;

struct Layout {
  const char* what;
  QRect area;                // the screen's available geometry
  QRect main, canvas;        // the main window's frame and its canvas
  std::vector<QRect> others;  // frames of the other floating windows shown
  QSize frame;               // the floating window's frame
  QPoint wanted;             // where it would open by itself
  bool roomOutside;          // the screen has room beside the main window, clear of the others
};

// The main window at (40, 40) as it opens (a 30-pixel title bar, menu bar and toolbar above the
// top ruler, the status bar below the canvas) and the map window right of it.
const Layout kLayouts[] = {
    {"preview strip over the toolbar on 1280x800", {0, 0, 1280, 800}, {40, 40, 837, 652},
     {61, 175, 802, 470}, {{885, 40, 290, 700}}, {402, 146}, {86, 100}, false},
    {"preview strip at a large font size on 1280x800", {0, 0, 1280, 800}, {40, 40, 900, 720},
     {66, 215, 850, 420}, {{945, 40, 300, 700}}, {402, 170}, {86, 100}, false},
    {"validation window over the menu bar on 1600x1000", {0, 0, 1600, 1000}, {40, 40, 837, 652},
     {61, 175, 802, 470}, {{885, 40, 290, 700}}, {265, 315}, {40, 45}, true},
    {"kerning window over the status bar on 1600x1000", {0, 0, 1600, 1000}, {40, 40, 837, 652},
     {61, 175, 802, 470}, {{885, 40, 290, 700}, {1180, 40, 60, 300}}, {420, 330}, {300, 600}, true},
    {"colour layers beside a maximised main window", {0, 0, 1280, 800}, {0, 0, 1280, 800},
     {21, 135, 1240, 620}, {}, {235, 425}, {600, 100}, false},
    {"a window larger than the canvas", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {21, 135, 400, 300}, {},
     {600, 500}, {100, 100}, false},
};

TEST(FloatingPlace, CoversNoControlOfTheMainWindowWhereverItCan) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.what);
    const QPoint at = PLACE(l.frame, l.area, l.main, l.canvas, l.others, l.wanted);
    const QRect r(at, l.frame);
    EXPECT_TRUE(l.area.contains(r)) << "on the screen";
    const bool fits = l.canvas.width() >= l.frame.width() && l.canvas.height() >= l.frame.height();
    if (fits || l.roomOutside) {
      EXPECT_EQ(COVEREDCONTROLS(r, l.main, l.canvas), 0) << r.x() << "," << r.y();
    } else {
      // no place keeps every control free: the fewest control pixels of any place on the screen
      for (int y = l.area.top(); y + l.frame.height() <= l.area.bottom() + 1; y += 16)
        for (int x = l.area.left(); x + l.frame.width() <= l.area.right() + 1; x += 16)
          EXPECT_LE(COVEREDCONTROLS(r, l.main, l.canvas), COVEREDCONTROLS(QRect(QPoint(x, y), l.frame), l.main, l.canvas));
    }
    if (l.roomOutside) {
      EXPECT_FALSE(r.intersects(l.main)) << "beside the main window when the screen has room";
      for (const QRect& o : l.others) EXPECT_FALSE(r.intersects(o)) << "clear of the other floating windows";
    }
  }
}

// What a frame at `r` covers: pixels of the other floating windows, then of the canvas.
using Covered = std::pair<long long, long long>;
Covered coveredPixels(const QRect& r, const QRect& canvas, const std::vector<QRect>& others) {
  const auto area = [](const QRect& q) { return q.isEmpty() ? 0LL : static_cast<long long>(q.width()) * q.height(); };
  long long floating = 0;
  for (const QRect& o : others) floating += area(r & o);
  return {floating, area(r & canvas)};
}

// The least a frame of that size can cover of the other floating windows, and then of the canvas,
// among the places on the screen that cover no control and keep the small gap beside the main
// window.
Covered leastCovered(const QSize& frame, const QRect& area, const QRect& main, const QRect& canvas,
                     const std::vector<QRect>& others) {
  Covered least{-1, -1};
  const QRect beside = main.adjusted(-4, -4, 4, 4);
  for (int y = area.top(); y + frame.height() <= area.bottom() + 1; ++y)
    for (int x = area.left(); x + frame.width() <= area.right() + 1; ++x) {
      const QRect r(QPoint(x, y), frame);
      if (r.intersects(beside) && !canvas.contains(r)) continue;
      const Covered n = coveredPixels(r, canvas, others);
      if (least.first < 0 || n < least) least = n;
    }
  return least;
}

// The canvas is the user's work: a floating window goes beside the main window where the screen
// has room for it there, clear of the other floating windows; where it has none, it covers as
// little of the other floating windows as it can, and then as little of the canvas.
TEST(FloatingPlace, KeepsOffTheCanvasWhereTheScreenHasRoomBesideIt) {
  // 1366x768 at a scale of 1.25: 1093x614 scaled pixels, the main window moved up to fit
  const QRect small(0, 0, 1093, 614), smallMain(39, 0, 837, 614), smallCanvas(60, 120, 796, 440);
  const QRect wide(0, 0, 1600, 1000), main(40, 40, 837, 652), canvas(61, 175, 802, 470);
  const Layout layouts[] = {
      {"the palette over the canvas, room right of the main window", small, smallMain, smallCanvas, {},
       {62, 330}, {80, 200}, true},
      {"the palette below the map window's place", small, smallMain, smallCanvas, {{880, 0, 150, 250}},
       {62, 330}, {80, 200}, true},
      {"the kerning window, too wide for the room beside", small, smallMain, smallCanvas, {{1028, 0, 62, 330}},
       {270, 420}, {300, 150}, false},
      {"the preview strip beside the palette and the kerning window", small, smallMain, smallCanvas,
       {{1028, 0, 62, 330}, {823, 120, 270, 420}}, {402, 146}, {86, 100}, false},
      {"the kerning window on the canvas rather than over the map window", {0, 0, 1280, 800}, main, canvas,
       {{885, 40, 290, 700}}, {270, 420}, {300, 300}, false},
      {"a window larger than the canvas and the room beside", small, smallMain, smallCanvas,
       {{880, 0, 210, 614}}, {820, 460}, {100, 100}, false},
      {"the preview strip over the canvas on a screen with room below", wide, main, canvas,
       {{885, 40, 290, 700}}, {402, 146}, {86, 300}, true},
      {"the validation window, room right of the map window", wide, main, canvas,
       {{885, 40, 290, 700}, {40, 700, 402, 146}}, {265, 315}, {100, 300}, true},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const QRect r(PLACE(l.frame, l.area, l.main, l.canvas, l.others, l.wanted), l.frame);
    EXPECT_TRUE(l.area.contains(r)) << "on the screen";
    const bool fits = l.canvas.width() >= l.frame.width() && l.canvas.height() >= l.frame.height();
    if (fits || l.roomOutside) EXPECT_EQ(COVEREDCONTROLS(r, l.main, l.canvas), 0) << r.x() << "," << r.y();
    if (!fits && !l.roomOutside) continue;
    const Covered least = leastCovered(l.frame, l.area, l.main, l.canvas, l.others);
    EXPECT_EQ(least == Covered(0, 0), l.roomOutside) << "the case has room beside the main window";
    EXPECT_EQ(coveredPixels(r, l.canvas, l.others), least) << r.x() << "," << r.y();
    if (l.roomOutside) EXPECT_FALSE(r.intersects(l.main)) << r.x() << "," << r.y();
  }
}

// A main window size stored on a larger screen: moved onto the screen's available area, then made
// smaller where it is still larger than the area.
TEST(FloatingPlace, AMainWindowFromALargerScreenFitsThisOne) {
  struct Case {
    const char* what;
    QRect frame, area, expected;
  };
  const QRect small(0, 0, 1093, 614);
  const Case cases[] = {
      {"fits as it is", {39, 10, 837, 651}, {0, 0, 1600, 1000}, {39, 10, 837, 651}},
      {"too low: moved up", {39, 40, 837, 600}, small, {39, 14, 837, 600}},
      {"taller than the screen: moved up, then lower", {39, 10, 837, 651}, small, {39, 0, 837, 614}},
      {"too wide: moved left, then narrower", {39, 10, 1300, 500}, small, {0, 10, 1093, 500}},
      {"past the right edge: moved left", {500, 10, 837, 500}, small, {256, 10, 837, 500}},
      {"off the top and left", {-50, -20, 600, 400}, small, {0, 0, 600, 400}},
      {"larger both ways", {39, 10, 2000, 1200}, small, small},
      {"a panel at the top of the screen", {39, 10, 837, 651}, {0, 24, 1093, 590}, {39, 24, 837, 590}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FLOATPLACE::FITONSCREEN(c.frame, c.area), c.expected);
  }
}

TEST(FloatingPlace, AWindowTooLargeForAnyFreePlaceFitsTheCanvas) {
  struct Case {
    const char* what;
    QRect area, main, canvas;
    QSize frame, minimum;
    QSize expected;
  };
  const Case cases[] = {
      {"map window beside a main window that leaves room", {0, 0, 1280, 800}, {40, 40, 837, 652},
       {61, 175, 802, 470}, {302, 591}, {232, 261}, {302, 591}},
      // QT_FONT_DPI=120 on 1280x800: 1024x640 scaled pixels, the main window maximised
      {"map window over a maximised main window with large fonts", {0, 0, 1024, 640}, {0, 0, 1024, 640},
       {21, 96, 990, 510}, {302, 583}, {232, 252}, {302, 510}},
      {"a window taller than the screen, room beside the main window", {0, 0, 1600, 1000}, {40, 40, 837, 652},
       {61, 175, 802, 470}, {302, 1100}, {232, 261}, {302, 1000}},
      {"no smaller than its minimum size", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {21, 135, 400, 300},
       {302, 591}, {302, 400}, {302, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QSize got = FITSIZE(c.frame, c.minimum, c.area, c.main, c.canvas, {}, {600, 100});
    EXPECT_EQ(got, c.expected) << got.width() << "x" << got.height();
    const QRect r(PLACE(got, c.area, c.main, c.canvas, {}, {600, 100}), got);
    EXPECT_TRUE(c.area.contains(r)) << "on the screen";
    if (c.minimum.height() <= c.canvas.height()) EXPECT_EQ(COVEREDCONTROLS(r, c.main, c.canvas), 0);
  }
}

TEST(FloatingPlace, AResizableWindowWithoutAClearPlaceGetsNarrowerOrLower) {
  struct Case {
    const char* what;
    QRect area, main, canvas;
    std::vector<QRect> others;
    QSize frame, minimum;
    QSize expected;
  };
  // QT_FONT_DPI=120 on 1280x800: 1024x640 scaled pixels, the main window maximised, the kerning
  // window and the map window over the canvas
  const QRect area(0, 0, 1024, 640), main(0, 0, 1024, 640), canvas(21, 96, 990, 510);
  const Case cases[] = {
      {"the glyph preview beside the kerning window and the map", area, main, canvas,
       {{375, 96, 250, 468}, {694, 96, 302, 510}}, {402, 135}, {200, 50}, {354, 135}},
      {"lower where that leaves more of it", area, main, canvas, {{21, 96, 990, 400}}, {402, 135}, {200, 50},
       {402, 110}},
      {"as it is where it has a clear place", area, main, canvas, {{694, 96, 302, 510}}, {402, 135}, {200, 50},
       {402, 135}},
      {"no smaller than its minimum: it stays as large as it is", area, main, canvas,
       {{21, 96, 990, 400}}, {402, 135}, {200, 120}, {402, 135}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QSize got = FITSIZE(c.frame, c.minimum, c.area, c.main, c.canvas, c.others, {100, 400});
    EXPECT_EQ(got, c.expected) << got.width() << "x" << got.height();
    const QRect r(PLACE(got, c.area, c.main, c.canvas, c.others, {100, 400}), got);
    EXPECT_EQ(COVEREDCONTROLS(r, c.main, c.canvas), 0) << r.x() << "," << r.y();
    if (got != c.frame)
      for (const QRect& o : c.others) EXPECT_FALSE(r.intersects(o)) << "clear of the other floating windows";
  }
}

TEST(FloatingPlace, CoveredControlsCountOnlyWhatLiesOutsideTheCanvas) {
  const QRect main(40, 40, 800, 600), canvas(60, 170, 760, 440);
  EXPECT_EQ(COVEREDCONTROLS(QRect(900, 40, 100, 100), main, canvas), 0);  // beside
  EXPECT_EQ(COVEREDCONTROLS(QRect(100, 200, 100, 100), main, canvas), 0);  // on the canvas
  EXPECT_EQ(COVEREDCONTROLS(QRect(100, 160, 100, 100), main, canvas), 100 * 10);  // 10 rows of the ruler band
  EXPECT_EQ(COVEREDCONTROLS(QRect(0, 0, 100, 100), main, canvas), 60 * 60);  // the window's corner
}

// The real main window with its canvas, shown on the offscreen screen.
struct MainWindow {
  std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
  QWidget* canvas = new QWidget(main.get());
  MainWindow() {
    main->setGeometry(40, 40, 700, 500);
    canvas->setGeometry(20, 100, 660, 360);
    main->show();
  }
};

TEST(FloatingPlace, AWindowShownOverTheToolbarMovesOffIt) {
  // a floating window whose own position lies over the main window's top band
  const MainWindow w;
  QWidget* main = w.main.get();
  QWidget* canvas = w.canvas;
  auto* floating = new QWidget(main, Qt::Tool);
  floating->resize(300, 100);
  floating->move(60, 60);
  FLOATPLACE::WATCH(main, canvas, {floating});
  floating->show();
  const QRect canvasOnScreen(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
  EXPECT_EQ(COVEREDCONTROLS(QRect(floating->pos(), floating->size()), main->frameGeometry(), canvasOnScreen), 0)
      << floating->pos().x() << "," << floating->pos().y();
  // hidden and shown again where it does not cover a control: it stays
  floating->hide();
  const QPoint kept = floating->pos();
  floating->show();
  EXPECT_EQ(floating->pos(), kept);
}

TEST(FloatingPlace, AWindowShownOverTheCanvasMovesBesideTheMainWindowWhereTheScreenHasRoom) {
  // the palette, the preview strip and the validation window open at their own places, over the
  // canvas, and one more past the screen's edge; the screen has room below the main window
  const MainWindow w;
  const QRect screen = w.main->screen()->availableGeometry();
  w.main->setGeometry(screen.left() + 40, screen.top() + 40, screen.width() - 80, screen.height() - 340);
  w.canvas->setGeometry(20, 100, w.main->width() - 40, w.main->height() - 140);
  const QPoint overCanvas = w.canvas->mapToGlobal(QPoint(30, 30)), pastEdge = screen.bottomRight() - QPoint(50, 20);
  const std::pair<QSize, QPoint> opened[] = {
      {{60, 200}, overCanvas}, {{300, 100}, overCanvas}, {{200, 150}, overCanvas}, {{150, 80}, pastEdge}};
  std::vector<QWidget*> floating;
  for (const auto& [size, at] : opened) {
    auto* f = new QWidget(w.main.get(), Qt::Tool);
    f->setFixedSize(size);
    f->move(at);
    floating.push_back(f);
  }
  FLOATPLACE::WATCH(w.main.get(), w.canvas, floating);
  for (QWidget* f : floating) f->show();
  const QRect mainFrame = w.main->frameGeometry();
  for (size_t i = 0; i < floating.size(); ++i) {
    const QRect a = floating[i]->frameGeometry();
    EXPECT_TRUE(screen.contains(a)) << i;
    EXPECT_FALSE(a.intersects(mainFrame)) << i << ": " << a.x() << "," << a.y();
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(a.intersects(floating[j]->frameGeometry())) << i << " and " << j;
  }
}

TEST(FloatingPlace, AWindowBackAfterAModeMovesOffTheWindowOpenedMeanwhile) {
  // the palette hidden (kerning mode), the preview opened where it was, the palette shown again;
  // the main window takes the whole screen, so that the canvas is the only place for them
  const MainWindow w;
  const QRect screen = w.main->screen()->availableGeometry();
  w.main->setGeometry(screen.adjusted(1, 30, -1, -1));
  w.canvas->setGeometry(20, 100, w.main->width() - 40, w.main->height() - 140);
  auto* palette = new QWidget(w.main.get(), Qt::Tool);
  auto* preview = new QWidget(w.main.get(), Qt::Tool);
  palette->setFixedSize(300, 100);
  preview->setFixedSize(400, 140);
  FLOATPLACE::WATCH(w.main.get(), w.canvas, {palette, preview});
  const QPoint over = w.canvas->mapToGlobal(QPoint(100, 150));
  palette->move(over);
  palette->show();
  EXPECT_EQ(palette->pos(), over) << "a place clear of everything is kept";
  palette->hide();
  preview->move(over);
  preview->show();
  EXPECT_EQ(preview->pos(), over) << "the hidden palette does not count";
  palette->show();
  // the frames as placed
  const QRect a = palette->frameGeometry(), b = preview->frameGeometry();
  EXPECT_FALSE(a.intersects(b)) << a.x() << "," << a.y() << " " << b.x() << "," << b.y();
  EXPECT_EQ(preview->pos(), over) << "the window shown first stays";
}

}  // namespace
