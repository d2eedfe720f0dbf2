// Edit panel geometry: layout of canvas, rulers and scroll bars, the view's zoom and scrolling,
// the ruler drawing, and the paint boxes that hand their events to the panel.
#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_status.h"
#include "editor/editor_hittests.h"
#include "editor/editor_rightbutton.h"
#include "editor/editor_zones.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "model/diabase_parse.h"
#include "model/pascal.h"

namespace PANELMAIN {

using namespace ZELK3;
using QZDRAW::HDC;

int32_t XBDOWN = 0, YBDOWN = 0;

namespace {
// Gives 0 while the rulers are off, so the layout sums can subtract it without a separate case. It
// reads RULER, which createpanel must therefore set before calling it.
int32_t rulerSize() { return RULER ? RULERSIZE : 0; }
int32_t r32(double v) { return static_cast<int32_t>(zelk::pround(v)); }
}  // namespace

// ---- paint boxes ---------------------------------------------------------------------------------

TPaintBox::TPaintBox(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {
  // Qt does not clear the widget before a paint, so the paint handler has to cover the whole area
  // itself; both ruler routines begin with a full background fill for that reason.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (kind == CANVAS) {
    setObjectName(QStringLiteral("hPanel"));
    setMouseTracking(true);
  } else {
    setObjectName(kind == RULERX ? QStringLiteral("prulerx") : QStringLiteral("prulery"));
  }
}

// The boxes are created before the panel's constructor sets HPANELMAIN, so a null panel has to be
// expected here and in the mouse handlers. The drawing context lives only for this one paint.
void TPaintBox::paintEvent(QPaintEvent*) {
  if (!HPANELMAIN) return;
  QPainter p(this);
  QZDRAW::TQTCONTEXT dc(&p);
  if (kind_ == CANVAS) HPANELMAIN->hPanelPaint(&dc);
  else if (kind_ == RULERX) HPANELMAIN->RulerXPaint(&dc);
  else HPANELMAIN->RulerYPaint(&dc);
}

EDITSEAMS::TSHIFT SHIFTOF(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  EDITSEAMS::TSHIFT s;
  s.SHIFT = m & Qt::ShiftModifier;
  s.ALT = m & Qt::AltModifier;
  s.CTRL = m & Qt::ControlModifier;
  s.LEFT = b & Qt::LeftButton;
  s.RIGHT = b & Qt::RightButton;
  return s;
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
  if (kind_ != CANVAS || !HPANELMAIN) return;
  const QPoint p = e->position().toPoint();
  HPANELMAIN->hPanelMouseDown(e->button(), SHIFTOF(e->modifiers(), e->buttons() | e->button()), p.x(), p.y());
}
void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (kind_ != CANVAS || !HPANELMAIN) return;
  const QPoint p = e->position().toPoint();
  HPANELMAIN->hPanelMouseMove(SHIFTOF(e->modifiers(), e->buttons()), p.x(), p.y());
}
void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (kind_ != CANVAS || !HPANELMAIN) return;
  const QPoint p = e->position().toPoint();
  // On a release Qt has already dropped the button from buttons(), so button() is added back and
  // the handler still sees which button the drag used.
  HPANELMAIN->hPanelMouseUp(e->button(), SHIFTOF(e->modifiers(), e->buttons() | e->button()), p.x(), p.y());
}
// Qt sends this event in place of the second press, so a quick second left click reaches
// PanelDblClick and not hPanelMouseDown. The release that follows still arrives as usual.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (kind_ != CANVAS || !HPANELMAIN) return;
  if (e->button() == Qt::LeftButton) HPANELMAIN->PanelDblClick();
}
// There is no test of kind_, so the wheel zooms over the rulers too. An event gives one zoom step
// whatever the size of its delta, and a purely sideways turn gives none.
void TPaintBox::wheelEvent(QWheelEvent* e) {
  if (!HPANELMAIN) return;
  const int d = e->angleDelta().y();
  if (d > 0) HPANELMAIN->MouseWheelUp();
  else if (d < 0) HPANELMAIN->MouseWheelDown();
  e->accept();
}
void TPaintBox::leaveEvent(QEvent*) {
  if (kind_ == CANVAS && HPANELMAIN) HPANELMAIN->HMouseRelease();
}

// ---- the form ----------------------------------------------------------------------------------------

ThPanelMain::ThPanelMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("hPanelMain"));
  setFocusPolicy(Qt::StrongFocus);
  // Grey 128,128,128 until a font is open.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(pal);
  hPanel = new TPaintBox(this, TPaintBox::CANVAS);
  prulerx = new TPaintBox(this, TPaintBox::RULERX);
  prulery = new TPaintBox(this, TPaintBox::RULERY);
  ScrollBarH = new QScrollBar(Qt::Horizontal, this);
  ScrollBarH->setObjectName(QStringLiteral("ScrollBarH"));
  ScrollBarV = new QScrollBar(Qt::Vertical, this);
  ScrollBarV->setObjectName(QStringLiteral("ScrollBarV"));
  // The bars span the 65536 positions of the 16-bit world, with 32768 standing for font coordinate
  // 0. doscrolls later shortens the range by one page.
  ScrollBarH->setRange(0, 65535);
  ScrollBarV->setRange(0, 65535);
  // A scroll bar that has the focus would receive the + and - keys itself, so eventFilter looks at
  // its key presses first.
  ScrollBarH->installEventFilter(this);
  ScrollBarV->installEventFilter(this);
  connect(ScrollBarH, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarHChange(v); });
  connect(ScrollBarV, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarVChange(v); });
  if (!HPANELMAIN) HPANELMAIN = this;
  hPointPopupMenu = CREATEPOINTMENU(this);
  hHintPopupMenu = CREATEHINTMENU(this);
  // The session's snapping reads the canvas size; the outline hover test asks for points.
  EDITPANELSIZE = [](int32_t& w, int32_t& h) { w = CLIENTX, h = CLIENTY; };
  // Answers only whether a point is near; the contour and point numbers found by the hit test are
  // dropped.
  LINECHECK::POINTNEAR = [](int16_t x, int16_t y) {
    bool node = false;
    int32_t p = 0, c = 0;
    return EDITHIT::POINTSELECT(x, y, DIABASE::SENS, node, p, c);
  };
  createpanel();
}

// Lays out the form for an open font: rulers at the top and left, bars at the bottom and right,
// the canvas between them. It sets laidOutOpen_, so later resizes come back here until
// layoutNoFont clears it.
void ThPanelMain::createpanel() {
  RULER = DIABASE::RULERS != 0;
  const int32_t r = rulerSize();
  const int32_t W = width(), H = height();
  prulerx->setVisible(r > 0);
  prulery->setVisible(r > 0);
  if (r > 0) {
    prulerx->setGeometry(r, 0, std::max(1, W - r), r);
    prulery->setGeometry(0, r, r, std::max(1, H - r));
  }
  // The lower bound of 1 keeps the canvas size positive when the form is smaller than its rulers
  // and bars together.
  const int32_t cw = std::max(1, W - SCROLLSIZE - r);
  const int32_t ch = std::max(1, H - SCROLLSIZE - r);
  hPanel->setGeometry(r, r, cw, ch);
  ScrollBarH->setGeometry(r, ch + r, cw, SCROLLSIZE);
  ScrollBarV->setGeometry(cw + r, r, SCROLLSIZE, ch);
  ScrollBarH->show();
  ScrollBarV->show();
  laidOutOpen_ = true;
  // The new size must be stored before the two calls below, because doscrolls works out pages and
  // origins from CLIENTX and CLIENTY.
  CLIENTX = PANELX = cw;
  CLIENTY = PANELY = ch;
  adjustrulers(false);
  doscrolls(true);
  update();
  hPanel->update();
}

// Works from the form's size and the ruler option, not from hPanel's geometry, so the answer is
// the same while the no-font layout has the canvas covering the whole form. The result is in
// screen coordinates.
QRect ThPanelMain::fontCanvasOnScreen() const {
  const int32_t r = DIABASE::RULERS != 0 ? RULERSIZE : 0;
  // the zone strip along the canvas's right edge (with alignment zones shown) is left out too
  const QRect local(r, r, std::max(1, width() - SCROLLSIZE - r - (ZONESTRIP + 1)),
                    std::max(1, height() - SCROLLSIZE - r));
  return QRect(mapToGlobal(local.topLeft()), local.size());
}

// CLIENTX, CLIENTY and the view origin keep their last values here; only the widgets change.
void ThPanelMain::layoutNoFont() {
  // Without a font the canvas covers the whole form and shows grey.
  laidOutOpen_ = false;
  ScrollBarH->hide();
  ScrollBarV->hide();
  prulerx->hide();
  prulery->hide();
  hPanel->setGeometry(0, 0, std::max(1, width()), std::max(1, height()));
}

// Puts the view back to its starting origin. Both origins take half the canvas height, so a height
// of 600 gives 300 for each, whatever the width. The scroll bars are not touched and match again
// only after doscrolls.
void ThPanelMain::getpanelsize() {
  CLIENTX = PANELX = hPanel->width();
  CLIENTY = PANELY = hPanel->height();
  XMAR = 0;
  YMAR = hPanel->height();
  ORIGX = ORIGY = r32(hPanel->height() * 0.5);
}

void ThPanelMain::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (FOPEN || laidOutOpen_) createpanel();
  else layoutNoFont();
}

// setValue emits valueChanged at once, and without the flag the handlers would run dothumbs and
// move the origin again. The flag is cleared at the end, so a caller cannot rely on it staying set
// across this call.
void ThPanelMain::setBarsQuietly(int32_t h, int32_t v) {
  settingBars_ = true;
  ScrollBarH->setValue(h);
  ScrollBarV->setValue(v);
  settingBars_ = false;
}

// Derives the bars from the origin and zoom; dothumbs goes the other way. With a width of 800,
// ORIGX 400 and MAG 0.5, a page is 1600 units, a single step 100, maxH 63935 and HSPOS 32768 - 800
// = 31968.
void ThPanelMain::doscrolls(bool recentre) {
  const int32_t w = CLIENTX, h = CLIENTY;
  if (MAG == 0) MAG = 1;
  // Pages wider than the world are held at the world's size (they would wrap as 16-bit values).
  auto units = [](double v) { return static_cast<int32_t>(std::clamp<int64_t>(zelk::pround(v), 0, 65535)); };
  const int32_t step = units(w * 0.0625 / MAG);
  const int32_t pageH = units(w / MAG), pageV = units(h / MAG);
  const int32_t maxH = 65535 - pageH, maxV = 65535 - pageV;
  // Shortening a range can make Qt pull the value in and emit valueChanged, so the handlers are
  // silenced here as well.
  settingBars_ = true;
  ScrollBarH->setRange(0, maxH);
  ScrollBarV->setRange(0, maxV);
  ScrollBarH->setPageStep(pageH);
  ScrollBarV->setPageStep(pageV);
  ScrollBarH->setSingleStep(step);
  ScrollBarV->setSingleStep(step);
  settingBars_ = false;

  VSPOS = r32((ORIGY - h) / MAG) + 32768;
  // A position beyond the world is held at its edge, and the origin must then be recomputed or the
  // canvas would disagree with the bar. A vertical correction also leaves recentre set for the
  // horizontal part below.
  if (VSPOS < 0) VSPOS = 0, recentre = true;
  if (VSPOS > maxV) VSPOS = maxV, recentre = true;
  if (recentre) ORIGY = h - r32((32768 - VSPOS) * MAG);
  HSPOS = 32768 - r32(ORIGX / MAG);
  if (HSPOS < 0) HSPOS = 0, recentre = true;
  if (HSPOS > maxH) HSPOS = maxH, recentre = true;
  // Going back through whole font units can shift the view: at MAG 4 an ORIGX of 401 gives 100
  // units and returns as 400. Zooming passes recentre as false to avoid that.
  if (recentre) ORIGX = r32((32768 - HSPOS) * MAG);
  setBarsQuietly(HSPOS, VSPOS);
}

// Moves the view to the bar positions. Both axes are recomputed even when one bar moved, so HSPOS
// and VSPOS must both be current. For example, HSPOS 32268 at MAG 0.5 gives ORIGX 250.
void ThPanelMain::dothumbs() {
  setBarsQuietly(HSPOS, VSPOS);
  if (MAG == 0) MAG = 1;
  ORIGY = CLIENTY - r32((32768 - VSPOS) * MAG);
  ORIGX = r32((32768 - HSPOS) * MAG);
  hPanel->update();
}

void ThPanelMain::ScrollBarHChange(int v) {
  if (settingBars_) return;
  HSPOS = v;
  dothumbs();
  adjustrulers(false);
}

void ThPanelMain::ScrollBarVChange(int v) {
  if (settingBars_) return;
  VSPOS = v;
  dothumbs();
  adjustrulers(false);
}

namespace {
// One zoom step about the canvas centre.
void zoomBy(double factor) {
  const int32_t mx = r32(PANELX * 0.5), my = r32(PANELY * 0.5);
  // The font point at the canvas centre has to be read before MAG changes, since the conversion
  // depends on it.
  const int32_t cy = YEMU(my), cx = XEMU(mx);
  MAG = MAG * factor;
  // Takes back the drift of that point. With ORIGX 300, MAG 1 and the centre at pixel 400, cx is
  // 100; after a step of 1.25 it would land at 425, so ORIGX becomes 275. ORIGY has the opposite
  // sign because a larger ORIGY moves the outline up.
  ORIGX = ORIGX - (XMETRIC(cx) - mx);
  ORIGY = ORIGY + (YMETRIC(cy) - my);
}
}  // namespace

void ThPanelMain::PanelMagnify() {
  // The limit is tested before the step, so the last step may pass it: from 3.9 the zoom still
  // goes to 4.875.
  if (!FOPEN || !(MAG < 4)) return;
  zoomBy(1.25);
  DOBACKRESIZE();
  adjustrulers(false);
  doscrolls(false);
  hPanel->update();
}

void ThPanelMain::PanelReduce() {
  if (!FOPEN || !(MAG > 1.0 / 24)) return;
  // The exact inverse of the magnifying step, so one step in and one step out return to the same
  // zoom, apart from rounding.
  zoomBy(1 / 1.25);
  DOBACKRESIZE();
  adjustrulers(false);
  doscrolls(false);
  hPanel->update();
}

// Picks a new tick step and queues a repaint of both rulers. The argument is not used, and nothing
// happens without a font or with the rulers off.
void ThPanelMain::adjustrulers(bool) {
  if (!FOPEN || !RULER) return;
  GETRULERSTEP();
  prulerx->update();
  prulery->update();
}

// The rectangle is ignored and the three boxes are repainted whole; Qt merges repeated update
// calls into one paint.
void ThPanelMain::InvalidateRect(const NODESUNIT::TRECT&) {
  hPanel->update();
  prulerx->update();
  prulery->update();
}

void ThPanelMain::handlekeypress(QChar c) {
  if (c == QLatin1Char('+')) PanelMagnify();
  else if (c == QLatin1Char('-')) PanelReduce();
}

void ThPanelMain::keyPressEvent(QKeyEvent* e) {
  if (!e->text().isEmpty()) handlekeypress(e->text().at(0));
  // The base class leaves the key unaccepted, so it travels on to the parent widget even after it
  // has zoomed.
  QWidget::keyPressEvent(e);
}

bool ThPanelMain::eventFilter(QObject* o, QEvent* e) {
  if ((o == ScrollBarH || o == ScrollBarV) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->text() == QLatin1String("+") || k->text() == QLatin1String("-")) {
      handlekeypress(k->text().at(0));
      // Consumes the key so that the scroll bar does not see it as well.
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void ThPanelMain::MouseWheelUp() {
  try {
    // Moving the focus is optional: an exception from it is swallowed and the zoom below still
    // takes place.
    if (GLOBAL_HWINDOW) GLOBAL_HWINDOW->setFocus();
  } catch (...) {
  }
  PanelMagnify();
}

void ThPanelMain::MouseWheelDown() {
  try {
    if (GLOBAL_HWINDOW) GLOBAL_HWINDOW->setFocus();
  } catch (...) {
  }
  PanelReduce();
}

// ---- rulers ----------------------------------------------------------------------------------------

void ThPanelMain::RulerXPaint(HDC dc) {
  if (!FOPEN || rulerSize() <= 0) return;
  DORULERXH(dc);
}
void ThPanelMain::RulerYPaint(HDC dc) {
  if (!FOPEN || rulerSize() <= 0) return;
  DORULERYH(dc);
}

namespace {
// Tick range in font units: from lo to hi (both from a pixel extent), steps of S, two extra steps
// each side, kept inside the world -32768..32767.
void tickRange(int32_t lo, int32_t hi, int32_t S, int32_t& start, int32_t& end) {
  // Division truncates towards zero, which can lose up to a step at either end; the two extra
  // steps make up for it. With S 100, lo -250 gives -400 and hi 730 gives 900.
  start = S * (lo / S - 2);
  end = S * (hi / S + 2);
  // The world's limits are cut to multiples of S so that ticks stay on round values. The added 1
  // is there because the drawing loops stop before end: with S 100 the bound is 32701 and the tick
  // at 32700 is still drawn.
  start = std::max(start, S * (-32768 / S));
  end = std::min(end, S * (32767 / S) + 1);
}

void rulerSetup(HDC dc, bool vertical) {
  if (vertical) QZDRAW::QT_SETFONT90(dc, "Arial", 9);
  else QZDRAW::QT_SETFONT(dc, "Arial", 9);
  QZDRAW::QT_SETFILL(dc, QZDRAW::QTBLACK);
  // Replaces the value 22 with the measured width of the longest label, so the font must be set
  // before this line. A value other than 22 is kept.
  if (RULERMIN == 22) RULERMIN = QZDRAW::QT_TEXTEXTENT(dc, "-32768");
}

// A pixel value that can be handed to the 16-bit text routines (labels far outside are skipped).
bool drawable(int32_t p, int32_t extent) { return p > -200 && p < extent + 200; }
}  // namespace

void DORULERXH(HDC dc) {
  auto* panel = HPANELMAIN;
  const int32_t width = panel->prulerx->width(), H = panel->prulerx->height();
  QZDRAW::QT_FILLRECT(dc, 0, 0, width, H, QZDRAW::QTRULERBACK);
  rulerSetup(dc, false);
  QZDRAW::QT_DRAWNALINE(dc, 0, 0, width, 0, QZDRAW::QTBLACK);
  QZDRAW::QT_DRAWNALINE(dc, 0, 0, 0, H, QZDRAW::QTBLACK);
  QZDRAW::QT_DRAWNALINE(dc, 0, H, width, H, QZDRAW::QTBLACK);
  // A step of 0 would divide by zero in tickRange and never advance the loop below.
  const int32_t S = std::max<int32_t>(1, RULERSTEP);
  int32_t start = 0, end = 0;
  tickRange(XEMU(0), XEMU(panel->width()), S, start, end);
  QZDRAW::QT_DRAWNALINE(dc, POINTERX, 1, POINTERX, H, QZDRAW::QTNEWBLUEBRUSH);
  for (int32_t u = start; u < end; u += S) {
    const int32_t p = XMETRIC(u);
    // Ticks are drawn after the pointer line, so one on the same pixel has to be blue or it would
    // hide the pointer mark.
    QZDRAW::QT_DRAWNALINE(dc, p, 1, p, H, p == POINTERX ? QZDRAW::QTNEWBLUEBRUSH : QZDRAW::QTBLACK);
    if (drawable(p, width)) QZDRAW::QT_DRAWTEXTNA(dc, static_cast<int16_t>(p + 2), 10, std::to_string(u));
    for (int i = 1; i <= 9; ++i) {
      // Nine small ticks split the step into tenths, the fifth one longer. The sum is made in
      // floating point, so a step that is no multiple of ten is rounded tick by tick and errors do
      // not add up.
      const int32_t q = XMETRIC(r32(u + S / 10.0 * i));
      QZDRAW::QT_DRAWNALINE(dc, q, H, q, H - (i == 5 ? 7 : 4), QZDRAW::QTBLACK);
    }
  }
}

void DORULERYH(HDC dc) {
  auto* panel = HPANELMAIN;
  const int32_t height = panel->prulery->height(), W = panel->prulery->width() - 1;
  QZDRAW::QT_FILLRECT(dc, 0, 0, W + 1, height, QZDRAW::QTRULERBACK);
  rulerSetup(dc, true);
  QZDRAW::QT_DRAWNALINE(dc, W, 0, W, height, QZDRAW::QTBLACK);
  QZDRAW::QT_DRAWNALINE(dc, 0, 1, W, 1, QZDRAW::QTBLACK);
  const int32_t S = std::max<int32_t>(1, RULERSTEP);
  int32_t start = 0, end = 0;
  // Font y grows upwards while pixel rows grow downwards, so the bottom edge supplies the low end
  // of the range.
  tickRange(YEMU(panel->height()), YEMU(0), S, start, end);
  QZDRAW::QT_DRAWNALINE(dc, 0, POINTERY, W, POINTERY, QZDRAW::QTNEWBLUEBRUSH);
  for (int32_t u = start; u < end; u += S) {
    const int32_t p = YMETRIC(u);
    QZDRAW::QT_DRAWNALINE(dc, 0, p, W, p, p == POINTERY ? QZDRAW::QTNEWBLUEBRUSH : QZDRAW::QTBLACK);
    if (drawable(p, height)) QZDRAW::QT_DRAWTEXTNA(dc, 9, static_cast<int16_t>(p - 2), std::to_string(u));
    for (int i = 1; i <= 9; ++i) {
      const int32_t q = YMETRIC(r32(u + S / 10.0 * i));
      QZDRAW::QT_DRAWNALINE(dc, W, q, W - (i == 5 ? 6 : 3), q, QZDRAW::QTBLACK);
    }
  }
}

}  // namespace PANELMAIN
