// The validation window, its options dialog, the canvas marker and the links that tie the
// validator to the rest of the program.
#include "geometry/ui/thvalidate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "app/diabase.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_undo.h"
#include "editor/editor_errors.h"
#include "editor/editor_seams.h"
#include "fontwindows/mapwindow_shell.h"
#include "fontwindows/thcmapwnd.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace VALIDATEGUI {

using NODESUNIT::NODES;
namespace S = ZELK3SEAMS;

namespace {

// Row height in pixels. ErrorPaint, mousedown and ADJUSTSCROLL all compute with it, so that a
// click lands on the row as drawn.
constexpr int kRow = 30;
constexpr int kTop = 34;  // top of the list and the scroll bar

// Kinds below 100 are errors in red and the rest warnings in yellow. Kinds 50 and 60 must be
// tested before that split to get orange, and kind 0 is green only with status 3.
QColor swatchColour(int kind, int status) {
  if (kind == 0 && status == 3) return QColor(0, 194, 0);
  if (kind == 50 || kind == 60) return QColor(255, 128, 0);
  if (kind < 100) return QColor(255, 25, 25);
  return QColor(255, 215, 51);
}

void focusMain() {
  if (ZELK3::GLOBAL_HWINDOW) ZELK3::GLOBAL_HWINDOW->activateWindow();
}

void repaintWindow() {
  if (HVALIDATE) {
    HVALIDATE->update();
    HVALIDATE->herrorlist->update();
    HVALIDATE->hvstatus->update();
  }
}

// The map window and its cell list (a repaint of the window alone leaves the list as it was).
void repaintMap() {
  if (!ZELK3::CMAPON) return;
  S::REPAINTMAP();
  if (MAPWINDOW::HCMAPWND && MAPWINDOW::HCMAPWND->hclist) MAPWINDOW::HCMAPWND->hclist->update();
}

int listHeight() { return HVALIDATE ? HVALIDATE->herrorlist->height() : 0; }
int position() { return HVALIDATE ? HVALIDATE->hcScrollBar->value() : 0; }

// The glyph in the editor, 0-based.
uint16_t currentGlyph() { return static_cast<uint16_t>(ZELK3::GGG > 0 ? ZELK3::GGG - 1 : 0); }

// The outline the record in hand was made from, while its glyph stays in the editor. Validating
// leaves the glyph's changed mark to the user's edits, so an edit made after the pass, or an Undo
// back past it, shows only as a change of this outline. Opening a glyph forgets it: the stored
// record describes the outline as opened, which an edit marks changed.
struct TVALIDATED {
  // False until a pass is stored for the glyph in hand, and again after a glyph is opened; then
  // the glyph's Changed mark decides.
  bool held = false;
  // Numbered from 1 like ZELK3::GGG, whereas the error records use the 0-based number of
  // currentGlyph.
  int32_t glyph = 0;
  std::string outline;
};
TVALIDATED& validated() {
  static TVALIDATED v;
  return v;
}

// Call this after the outline has its final form and its record is stored. The second argument
// must match the one in EDITEDSINCEVALIDATION, since the two texts are compared for equality.
void holdValidated() { validated() = {true, ZELK3::GGG, ZELK3::OUTLINESTATE(NODES, false)}; }

// A child widget that leaves its painting to a function, so the window's own methods can draw the
// list and the status box. The functions capture the window, which owns the boxes as their parent.
class PaintBox : public QWidget {
 public:
  PaintBox(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p);
  }

 private:
  std::function<void(QPainter&)> paint_;
};

}  // namespace

Thvalidate::Thvalidate(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("hvalidate"));
  setWindowTitle(QStringLiteral("Glyph validation"));
  setMinimumSize(230, 170);
  setMaximumWidth(400);
  resize(263, 283);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(220, 220, 220));
  setPalette(pal);

  hvoptions = new QToolButton(this);
  hvoptions->setObjectName(QStringLiteral("hvoptions"));
  hvoptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  hvoptions->setToolTip(QStringLiteral("Validation options"));
  hvoptions->setGeometry(3, 3, 26, 26);
  hvstatus = new PaintBox(this, [this](QPainter& p) { hvstatusPaint(p); });
  hvstatus->setObjectName(QStringLiteral("hvstatus"));
  hvstatus->setGeometry(36, 8, 16, 16);
  hv1 = new QPushButton(QStringLiteral("Validate"), this);
  hv1->setObjectName(QStringLiteral("hv1"));
  hv1->setGeometry(58, 3, 82, 26);
  hv3 = new QPushButton(QStringLiteral("Repair"), this);
  hv3->setObjectName(QStringLiteral("hv3"));
  hv3->setGeometry(146, 3, 82, 26);
  hv3->setEnabled(false);
  herrorlist = new PaintBox(this, [this](QPainter& p) { ErrorPaint(p); });
  herrorlist->setObjectName(QStringLiteral("herrorlist"));
  // PaintBox handles no mouse or wheel input, so the window takes these events from it in
  // eventFilter.
  herrorlist->installEventFilter(this);
  hcScrollBar = new QScrollBar(Qt::Vertical, this);
  hcScrollBar->setObjectName(QStringLiteral("hcScrollBar"));
  hcScrollBar->setRange(0, 50);
  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  connect(hv1, &QPushButton::clicked, this, [this] { hv1Click(); });
  connect(hv3, &QPushButton::clicked, this, [this] { hv3Click(); });
  connect(hvoptions, &QToolButton::clicked, this, [this] { hvoptionsClick(); });
  connect(hcScrollBar, &QScrollBar::valueChanged, this, [this] { Scroll(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer(); });
  Timer1->start();
  FormResize();
  INSTALLVALIDATION();
}

void Thvalidate::hv1Click() {
  // A new pass numbers its findings afresh, so the old row number would no longer name the same
  // finding.
  ERRORSELECT = 0;
  DOVALIDATION();
  focusMain();
}

void Thvalidate::hv3Click() {
  hcScrollBar->setValue(0);
  DOREPAIR();
  focusMain();
}

void Thvalidate::hvoptionsClick() {
  // The options dialog runs its own event loop, in which the timer would go on firing and could
  // reset the record behind it.
  Timer1->stop();
  UPDATEVARVALIDATE();
  ZELK3::PREDIALOG();
  DLG_VALIDATE::VALIDATE_DLG(this, x() + 22, y() - 55);
  ZELK3::POSTDIALOG();
  Timer1->start();
}

void Thvalidate::hvstatusPaint(QPainter& p) {
  static const QColor colours[4] = {Qt::white, QColor(255, 25, 25), QColor(255, 215, 51), QColor(0, 194, 0)};
  // Status 1 is red, 2 yellow and 3 green; 0 and values past the table are white.
  const uint8_t s = VALIDATE::THISERROR.status;
  p.fillRect(hvstatus->rect(), s < 4 ? colours[s] : colours[0]);
  p.setPen(Qt::darkGray);
  // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height, so the
  // outline is drawn that much smaller to stay inside.
  p.drawRect(hvstatus->rect().adjusted(0, 0, -1, -1));
}

void Thvalidate::ErrorPaint(QPainter& p) {
  const int w = herrorlist->width(), h = herrorlist->height();
  p.fillRect(0, 0, w, h, Qt::white);
  const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
  int rows = r.count;
  const bool clean = r.status == 3 && r.count == 0;
  // a record of a pass that left checks out says which ran: under the findings, or in place of
  // "Glyph OK" when there are none
  const QStringList checks = r.status != 0 ? CHECKROWS(r) : QStringList{};
  // A clean glyph with every check run gets one row, the name of kind 0. A clean one with checks
  // left out gets no finding row, only those of CHECKROWS. Three findings and two check rows make
  // rows 1 to 5, with checks[0] at i = 4.
  if (clean && checks.isEmpty()) rows = 1;
  else if (clean) rows = 0;
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  p.setFont(f);
  const int pos = hcScrollBar->value();
  QVariantList shown;  // the rows as drawn, for the window-state probe of the tests
  for (int i = 1; i <= rows + checks.size(); ++i) {
    // Row 1 starts at 0 before scrolling. At scroll position 45 row 2 starts at 30 - 45 = -15, so
    // its lower half is still drawn.
    const int top = (i - 1) * kRow - pos;
    if (top + kRow < 0 || top >= h + kRow) continue;
    const bool finding = i <= rows;
    const bool selected = finding && !clean && i == ERRORSELECT;
    QString text;
    if (finding) {
      const int kind = clean ? 0 : r.entries[i].kind;
      text = QString::fromStdString(VALIDATE::GETERRORNAME(static_cast<uint8_t>(kind)));
      if (selected) p.fillRect(0, top, w, kRow, QColor(0, 200, 255));
      p.fillRect(QRect(QPoint(11, top + 11), QPoint(19, top + 19)), swatchColour(kind, r.status));
    } else {
      text = checks[i - rows - 1];
      // the count of checks that ran leads, with the green of a clean glyph when nothing was found
      if (i == rows + 1 && clean) p.fillRect(QRect(QPoint(11, top + 11), QPoint(19, top + 19)), swatchColour(0, 3));
    }
    // The first check row holds the counts and is drawn like a finding; the names under it are
    // grey and indented.
    p.setPen(finding || i == rows + 1 ? Qt::black : Qt::darkGray);
    p.drawText(finding || i == rows + 1 ? 25 : 35, top + 19, text);
    p.drawLine(0, top + kRow - 1, w, top + kRow - 1);
    shown.append(QVariantMap{{QStringLiteral("text"), text},
                             {QStringLiteral("selected"), selected},
                             {QStringLiteral("rect"), QRect(0, top, w, kRow)}});
  }
  if (herrorlist->property("probeRows").toList() != shown) herrorlist->setProperty("probeRows", shown);
  SETREPAIR();
}

void Thvalidate::mousedown(int32_t y) {
  focusMain();
  const int count = VALIDATE::THISERROR.count;
  // Two rows' worth of space below the findings also takes clicks: with 3 findings, rows 4 and 5
  // clear the selection, while a click further down leaves it.
  const int n = count > 0 ? count + 2 : 0;
  // Adding a half and rounding gives the 1-based row: at scroll position 0, y = 40 gives 1.33 +
  // 0.5 = 1.83, so row 2.
  const int row = static_cast<int>(std::nearbyint(static_cast<double>(position() + y) / kRow + 0.5));
  if (n > 0 && row <= n) {
    ERRORSELECT = static_cast<uint16_t>(row > count ? 0 : row);
    herrorlist->update();
    S::REPAINTPANEL();
  }
  SETREPAIR();
}

// Works on ERRORSELECT rather than on a position, because Qt sends an ordinary press before a
// double click and mousedown has then chosen the row.
void Thvalidate::DoubleClick() {
  if (ERRORSELECT != 0) {
    if (ERRORSELECT > VALIDATE::THISERROR.count) ERRORSELECT = 0;
    SELECTERRORPOINTS(ERRORSELECT);
    herrorlist->update();
    S::REPAINTPANEL();
  }
  SETREPAIR();
}

void Thvalidate::WheelUp() {
  hcScrollBar->setValue(std::max(0, hcScrollBar->value() - listHeight() / 4));
  repaintWindow();
}

void Thvalidate::WheelDown() {
  hcScrollBar->setValue(std::min(hcScrollBar->maximum(), hcScrollBar->value() + listHeight() / 4));
  repaintWindow();
}

void Thvalidate::Scroll() { repaintWindow(); }

// No layout manages these children, so each resize must place them again. The scroll range depends
// on the list's height and is therefore set last.
void Thvalidate::FormResize() {
  const int sb = hcScrollBar->sizeHint().width();
  hcScrollBar->setGeometry(width() - sb, kTop, sb, std::max(0, height() - kTop));
  herrorlist->setGeometry(3, kTop, std::max(0, width() - sb - 3), std::max(0, height() - kTop - 3));
  ADJUSTSCROLL();
}

void Thvalidate::Timer() {
  if (!ZELK3H::VALIDATEON || !ZELK3::FOPEN) return;
  const uint16_t g = currentGlyph();
  // Setting the status to 0 makes this test fail on the next tick, so an edit costs one repaint
  // rather than one every 300 ms. The findings stay listed, but SETREPAIR disables Repair while
  // the status is 0.
  if (VALIDATE::STATUSOF(g) != 0 && EDITEDSINCEVALIDATION()) {
    // Both copies change: the stored one, whose status the map asks for, and the one in hand,
    // which the list shows.
    VALIDATE::FONTERRORS(g).status = 0;
    VALIDATE::THISERROR.status = 0;
    repaintMap();
    repaintWindow();
    SETREPAIR();
  }
}

void Thvalidate::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FormResize();
}

void Thvalidate::closeEvent(QCloseEvent* e) {
  // Closing drops the error records, unlike the menu command, which only hides the window.
  // VALIDATEON goes off before the menu, map and panel are refreshed, so that they see the new
  // state.
  VALIDATE::CLEARERRORS();
  ZELK3H::VALIDATEON = false;
  ZELK3::CMENUFONT();
  focusMain();
  repaintMap();
  S::REPAINTPANEL();
  QWidget::closeEvent(e);
}

void Thvalidate::wheelEvent(QWheelEvent* e) {
  if (e->angleDelta().y() > 0) WheelUp();
  e->accept();
}

bool Thvalidate::eventFilter(QObject* o, QEvent* e) {
  // Positions arrive relative to the list, which is what mousedown expects. Returning true ends
  // the event here, so it does not travel on to the window's own handlers.
  if (o == herrorlist) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        mousedown(static_cast<int32_t>(static_cast<QMouseEvent*>(e)->position().y()));
        return true;
      case QEvent::MouseButtonDblClick:
        DoubleClick();
        return true;
      case QEvent::Wheel:
        if (static_cast<QWheelEvent*>(e)->angleDelta().y() > 0)
          WheelUp();
        else
          WheelDown();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(o, e);
}

void DOVALIDATION() {
  if (!ZELK3::FOPEN) return;
  UPDATEVARVALIDATE();
  // the pass reads the outline in hand and stores nothing: the glyph keeps its changed mark and
  // the font its own, so an Undo after it takes an edit back as any Undo does
  VALIDATE::CLEARTHISERROR();
  if (!ZELK3H::VALIDATEON) ZELK3::OPENVALIDATEWINDOW();
  ZELK3::CMENUFONT();
  const uint16_t g = currentGlyph();
  try {
    VALIDATE::VALIDATETHISGLYPH(g);
  } catch (const std::exception& ex) {
    // The pass may have stopped halfway, so its partial record is dropped; the empty one is then
    // stored below like any result.
    VALIDATE::CLEARTHISERROR();
    WINDOWS2::MESSAGEBOX(std::string("The outline could not be validated: ") + ex.what(), "Glyph validation", 0);
  }
  VALIDATE::FONTERRORS(g) = VALIDATE::THISERROR;
  holdValidated();
  repaintMap();
  UPDATEERRORLIST();
  VALIDATE::GENERATEDISPLAYERRORS();
  repaintWindow();
  S::REPAINTPANEL();
}

bool EDITEDSINCEVALIDATION() {
  const TVALIDATED& v = validated();
  // While the snapshot belongs to this glyph, the outlines themselves are compared, so an edit
  // that is undone compares as unedited. Changed would not do here, since it can be set before the
  // pass and stay set.
  if (v.held && v.glyph == ZELK3::GGG) return ZELK3::OUTLINESTATE(NODES, false) != v.outline;
  return NODES.Changed != 0;
}

void DOREPAIR() {
  if (!ZELK3::FOPEN) return;
  // Marks the undo list before the step is added, so that TAKEBACKUNDO can remove just this step
  // if nothing comes of the repair.
  const UNDOUNIT::TMARK mark = UNDOUNIT::MARK();
  ZELK3::SAVEUNDO();  // with the glyph's mark as it was: Undo gives back both
  ZELK3::SELPOINTS = 0;
  ZELK3::SELPOINT = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  const uint16_t components = NODES.NumComponents;
  // Taken after the point flags are cleared, so that later comparisons show the repair's work and
  // not the lost selection.
  const std::string was = ZELK3::OUTLINESTATE(NODES);
  int32_t r = 0;
  try {
    r = VALIDATE::REPAIRERROR(ERRORSELECT, ZELK3::VIEWMODE);
  } catch (const std::exception&) {
    r = 0;  // the new pass below shows what is left
  }
  if (VALIDATE::REPAIRREFUSED) {
    // nothing was changed: no undo step, and the user is told why
    ZELK3::TAKEBACKUNDO(mark);
    // The first flag set picks the message, so the order of these tests counts; the last text
    // covers a refusal with none of them set.
    if (VALIDATE::REPAIRREPEATS)
      WINDOWS2::MESSAGEBOX("This repair would bring back an outline that the repairs of this glyph already gave "
                           "(repeated, they would go round without end), so it was not made.",
                           "Glyph validation", 0);
    else if (VALIDATE::REPAIRUNMOVED)
      WINDOWS2::MESSAGEBOX("No merge this repair can make moves a point: the contours would come back as they are, "
                           "starting at other nodes or joined where they meet at a node, so it was not made.",
                           "Glyph validation", 0);
    else if (VALIDATE::REPAIRNOMERGE)
      WINDOWS2::MESSAGEBOX("No merge of these contours could be made that keeps what the glyph fills, so it was "
                           "not made.",
                           "Glyph validation", 0);
    else if (VALIDATE::REPAIRNOGAIN)
      WINDOWS2::MESSAGEBOX("Turning this contour round would leave as many contours in the wrong direction "
                           "(the way most outer contours run would change with it), so it was not made.",
                           "Glyph validation", 0);
    else
      WINDOWS2::MESSAGEBOX("This repair would change the area the glyph fills, or the glyph beyond the place it "
                           "names, so it was not made.",
                           "Glyph validation", 0);
  } else if (ZELK3::OUTLINESTATE(NODES) == was) {
    // a repair that found nothing to change takes no undo step either, and says so
    ZELK3::TAKEBACKUNDO(mark);
    WINDOWS2::MESSAGEBOX("This repair found nothing it could change in the outline, so the glyph is as it was.",
                         "Glyph validation", 0);
  }
  // The number of components changed and some are left, so the glyph is composed again; with none
  // left there is nothing to compose.
  if (NODES.NumComponents != components && NODES.NumComponents > 0)
    TTHMOD::COMPOSE(ZELK3::THISGLYPH, NODES, ZELK3::GGG, 0, 9999);
  // a repair made is an edit like any other: the glyph is marked changed, and stored (marking the
  // font) when it is left or the font saved, so closing asks to save it
  if (ZELK3::OUTLINESTATE(NODES) != was) NODES.Changed = 1;
  // a repair that took a composite's components leaves a plain glyph
  ZELK3::CMENUOUTLINE();
  // A nonzero result with findings left means the record in hand can be stored and shown as it is.
  // Otherwise, as after an exception, which sets r to 0, a full new pass is made.
  if (r != 0 && VALIDATE::THISERROR.count > 0) {
    VALIDATE::FONTERRORS(currentGlyph()) = VALIDATE::THISERROR;
    holdValidated();
    repaintMap();
    UPDATEERRORLIST();
    VALIDATE::GENERATEDISPLAYERRORS();
    S::REPAINTPANEL();
  } else {
    DOVALIDATION();
  }
  // The list may have become shorter. With row 4 selected and 3 findings left, row 3 is selected,
  // and with none left 0.
  if (ERRORSELECT > VALIDATE::THISERROR.count) ERRORSELECT = VALIDATE::THISERROR.count;
  repaintWindow();
}

void UPDATEERRORLIST() {
  // The range comes first, because narrowing it can move the scroll position that painting reads.
  ADJUSTSCROLL();
  repaintWindow();
}

QStringList CHECKROWS(const VALIDATE::TGlyphErrorRecord& r) {
  const int total = static_cast<int>(VALIDATE::CHECKKINDS.size());
  int off = 0;
  // Bit i of skipped belongs to CHECKKINDS[i], so the bits follow positions in that table, not
  // kind numbers.
  for (int i = 0; i < total; ++i) off += (r.skipped >> i) & 1;
  if (off == 0) return {};
  const int ran = total - off;
  QStringList rows;
  if (r.status == 3 && r.count == 0)
    rows << QStringLiteral("No errors, no warnings in %1 of %2 checks").arg(ran).arg(total);
  else
    rows << QStringLiteral("%1 of %2 checks ran").arg(ran).arg(total);
  // the shorter list: the checks that ran, or those left out; a check that was on but could not
  // run without others says which
  const bool listRan = ran <= off;
  QStringList waiting;
  for (int i = 0; i < total; ++i) {
    const int kind = VALIDATE::CHECKKINDS[static_cast<size_t>(i)];
    const QString name = DLG_VALIDATE::CHECKNAME(kind);
    // A check held back by others is listed whichever list was chosen, and its rows are collected
    // apart so that they come last.
    if ((r.notRun >> i) & 1) {
      // the reason on rows of its own, one a check, short enough for the narrow window
      waiting << QStringLiteral("not checked: %1, it needs:").arg(name);
      for (const QString& need : NEEDEDCHECKS(r, kind)) waiting << QStringLiteral("    %1 (unticked)").arg(need);
    } else if ((((r.skipped >> i) & 1) == 0) == listRan)
      rows << (listRan ? QStringLiteral("checked: ") : QStringLiteral("not checked: ")) + name;
  }
  return rows + waiting;
}

QStringList NEEDEDCHECKS(const VALIDATE::TGlyphErrorRecord& r, int kind) {
  QStringList names;
  // Only the direction check, kind 7, depends on others. CHECKBIT turns a kind into its bit in
  // skipped.
  if (kind == 7)
    for (const uint8_t k : VALIDATE::DIRECTIONNEEDS)
      if ((r.skipped & VALIDATE::CHECKBIT(k)) != 0) names << DLG_VALIDATE::CHECKNAME(k);
  return names;
}

void ADJUSTSCROLL() {
  if (!HVALIDATE) return;
  int maximum = 50;
  const int count = VALIDATE::THISERROR.count;
  int n = count > 0 ? count + 2 : 0;
  if (VALIDATE::THISERROR.status != 0) n += static_cast<int>(CHECKROWS(VALIDATE::THISERROR).size());
  // Five findings and no check rows give n = 7, so 8 * 30 = 240 pixels of content; in a list 140
  // high the maximum is 100. When all of it fits, the range stays at 0 to 50.
  if ((n + 1) * kRow - listHeight() > 0) maximum = (n + 1) * kRow - listHeight();
  HVALIDATE->hcScrollBar->setRange(0, maximum);
}

void SELECTERRORPOINTS(int32_t row) {
  if (!ZELK3::FOPEN) return;
  ZELK3::SELTYPE = 0;
  ZELK3::SELPOINTS = 0;
  ZELK3::SELNODE = false;
  ZELK3::SELCONTOUR = 0;
  ZELK3::SELPOINT = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
  if (row >= 1 && row <= r.count) {
    const VALIDATE::TGlyphErrorEntry& e = r.entries[row];
    // The marker tells how to read the entry: 1 is contour a, 9 contours a and b, 8 a segment
    // given by all three numbers, and 5 point b of contour a. Others select nothing.
    switch (e.marker) {
      case 1: ZELK3::SELPOINTS = NODESUNIT::SELECTCONTOUR(e.a); break;
      case 9: ZELK3::SELPOINTS = NODESUNIT::SELECTCONTOUR(e.a) + NODESUNIT::SELECTCONTOUR(e.b); break;
      case 8: NODESUNIT::SELECTCONTOURSEGMENT(e.a, e.b, e.c); break;
      case 5:
        ZELK3::SELCONTOUR = e.a;
        ZELK3::SELPOINT = e.b;
        break;
      default: break;
    }
  }
  ZELK3::CMENUPOINTS();
}

void SETREPAIR() {
  if (!HVALIDATE) return;
  const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
  // Status 0 means no record or an outdated one, and 3 has nothing to repair. The range tests come
  // before entries is indexed.
  const bool on = ERRORSELECT != 0 && ERRORSELECT <= r.count && (r.status == 1 || r.status == 2) &&
                  VALIDATE::CANREPAIR(r.entries[ERRORSELECT].kind);
  HVALIDATE->hv3->setEnabled(on);
}

void UPDATEVARVALIDATE() {
  if (!VALIDATE::VARIABLEFONT()) return;
  // These checks are off for a variable font, and the options themselves are overwritten. The
  // warning kinds 105, 110 and 111 keep their setting; they are the boxes Create leaves enabled.
  for (int k = 1; k <= 15; ++k) VALIDATE::VALIDATE_OPTIONS[k] = 0;
  for (int k : {101, 102, 103, 104, 106, 107, 108, 109}) VALIDATE::VALIDATE_OPTIONS[k] = 0;
}

void MARK_POINT(QZDRAW::HDC dc, int16_t x, int16_t y, bool isError, bool selected) {
  using namespace QZDRAW;
  const TQTCOLOR c = isError ? (selected ? QTERRORCOLOURH : QTERRORCOLOUR) : (selected ? QTWARNCOLOURH : QTWARNCOLOUR);
  // The far edges are one unit larger, making boxes 21 and 3 wide with the point in the middle
  // unit. The white dot is drawn second, or the disc would cover it.
  QT_FILLELLIPSE(dc, x - 10, y - 10, x + 11, y + 11, c);
  QT_FILLELLIPSE(dc, x - 1, y - 1, x + 2, y + 2, QTWHITE);
}

void INSTALLVALIDATION() {
  // The editor, the file commands and the map window reach the validator through the hooks set
  // here, which the window's constructor installs.
  VALIDATE::SETVALIDATEOPTIONS();
  EDITSEAMS::DRAWERRORS = PANELMAIN::DRAWERRORS;
  S::LOADTHISERROR = [](uint16_t g) {
    // The snapshot must go with the glyph it describes. The record then comes from the store or,
    // with no records, is emptied, so that no findings of the glyph before remain.
    validated().held = false;
    if (VALIDATE::HASRECORDS()) {
      VALIDATE::THISERROR = VALIDATE::FONTERRORS(g);
    } else {
      VALIDATE::CLEARTHISERROR();
    }
  };
  S::GENERATEDISPLAYERRORS = [] { VALIDATE::GENERATEDISPLAYERRORS(); };
  ZELK3::FILELINKS::CLEARERRORS = VALIDATE::CLEARERRORS;
  ZELK3::FILELINKS::SETVALIDATEOPTIONS = VALIDATE::SETVALIDATEOPTIONS;
  MAPWINDOW::SHELL().VALIDATIONSTATUS = VALIDATE::STATUSOF;
}

void hmValidate_1522Click() {
  auto* w = HVALIDATE;
  if (!w) return;
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  // hide sends no close event, so closeEvent does not run and the error records are kept.
  if (w->isVisible()) {
    w->hide();
    ZELK3H::VALIDATEON = false;
  } else {
    ZELK3::OPENVALIDATEWINDOW();  // closes kerning mode, the variation and colour-layer windows
  }
  if (ZELK3::HM1522) ZELK3::HM1522->setChecked(ZELK3H::VALIDATEON);
  repaintMap();
  UPDATEERRORLIST();
  focusMain();
  ZELK3::CMENUGLYPH();
  S::REPAINTPANEL();
}

void REGISTERVALIDATECOMMANDS(std::map<std::string, std::function<void()>>& handlers) {
  handlers["hmValidate_1522Click"] = hmValidate_1522Click;
  handlers["VALIDATE_GLYPH"] = DOVALIDATION;  // the toolbar's Validate glyph
}

}  // namespace VALIDATEGUI

namespace DLG_VALIDATE {

namespace {
// Captions, check boxes and ERRORKINDS share one index from 1 to 11, so they must be reordered
// together. The index is not the kind: the direction check is box 6 but kind 7.
const char* const kErrorCaptions[12] = {"",
                                        "Too many nodes",
                                        "Self-intersecting contour",
                                        "Open contours",
                                        "Intersecting contours",
                                        "Duplicate contours",
                                        "Contour direction:",
                                        "Duplicate components",
                                        "Contours with one or two nodes",
                                        "Contour too small",
                                        "Adjacent nodes in same place",
                                        "Missing nodes at extrema"};
const char* const kWarnCaptions[10] = {"",
                                       "Missing extrema (node nearby)",
                                       "Nodes very close together",
                                       "Curve almost a straight line",
                                       "Line almost horizontal/vertical",
                                       "Almost a smooth curve",
                                       "Line with redundant nodes",
                                       "Intersecting components",
                                       "Nodes outside clipping area",
                                       "Contours far away"};
}  // namespace

TForm_validate::TForm_validate(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form_validate"));
  setWindowTitle(QStringLiteral("Validation options"));
  setWindowFlags(DIABASE::DIALOGFLAGS);
  auto* grid = new QGridLayout(this);
  auto* errors = new QLabel(QStringLiteral("ERRORS"), this);
  errors->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  auto* warnings = new QLabel(QStringLiteral("WARNINGS"), this);
  warnings->setStyleSheet(QStringLiteral("color: rgb(252, 215, 3); font-weight: bold;"));
  grid->addWidget(errors, 0, 0);
  grid->addWidget(warnings, 0, 1);
  auto* errCol = new QVBoxLayout;
  auto* warnCol = new QVBoxLayout;
  d_ve[0] = nullptr;
  d_vw[0] = nullptr;
  for (int i = 1; i <= 11; ++i) {
    d_ve[i] = new QCheckBox(QString::fromUtf8(kErrorCaptions[i]), this);
    d_ve[i]->setObjectName(QStringLiteral("d_ve_%1").arg(i));
    errCol->addWidget(d_ve[i]);
    if (i == 6) {
      auto* dirRow = new QHBoxLayout;
      dirRow->setContentsMargins(20, 0, 0, 0);
      d_vd_CW = new QRadioButton(QStringLiteral("CW"), this);
      d_vd_CW->setObjectName(QStringLiteral("d_vd_CW"));
      d_vd_CCW = new QRadioButton(QStringLiteral("CCW"), this);
      d_vd_CCW->setObjectName(QStringLiteral("d_vd_CCW"));
      d_vd_Auto = new QRadioButton(QStringLiteral("Auto"), this);
      d_vd_Auto->setObjectName(QStringLiteral("d_vd_Auto"));
      dirRow->addWidget(d_vd_CW);
      dirRow->addWidget(d_vd_CCW);
      dirRow->addWidget(d_vd_Auto);
      errCol->addLayout(dirRow);
    }
  }
  for (int i = 1; i <= 9; ++i) {
    d_vw[i] = new QCheckBox(QString::fromUtf8(kWarnCaptions[i]), this);
    d_vw[i]->setObjectName(QStringLiteral("d_vw_%1").arg(i));
    warnCol->addWidget(d_vw[i]);
  }
  errCol->addStretch();
  warnCol->addStretch();
  grid->addLayout(errCol, 1, 0);
  grid->addLayout(warnCol, 1, 1);
  d_error_all = new QPushButton(QStringLiteral("select all"), this);
  d_error_all->setObjectName(QStringLiteral("d_error_all"));
  d_warn_all = new QPushButton(QStringLiteral("select all"), this);
  d_warn_all->setObjectName(QStringLiteral("d_warn_all"));
  grid->addWidget(d_error_all, 2, 0);
  grid->addWidget(d_warn_all, 2, 1);
  IDOk = new QPushButton(QStringLiteral("OK"), this);
  IDOk->setObjectName(QStringLiteral("IDOk"));
  IDOk->setDefault(true);
  grid->addLayout(DIABASE::BUTTONROW({IDOk}), 3, 0, 1, 2);

  // clicked does not fire for setChecked. Create and d_error_all_Click therefore set the radio
  // buttons' enabled state themselves.
  connect(d_ve[6], &QCheckBox::clicked, this, [this] { directionClick(); });
  connect(d_error_all, &QPushButton::clicked, this, [this] { d_error_all_Click(); });
  connect(d_warn_all, &QPushButton::clicked, this, [this] { d_warn_all_Click(); });
  connect(IDOk, &QPushButton::clicked, this, [this] { IDOkClick(); });
  Create();
}

void TForm_validate::Create() {
  const bool var = VALIDATE::VARIABLEFONT();
  const auto& o = VALIDATE::VALIDATE_OPTIONS;
  for (int i = 1; i <= 11; ++i) d_ve[i]->setChecked(o[ERRORKINDS[i]] != 0);
  for (int i = 1; i <= 9; ++i) d_vw[i]->setChecked(o[WARNKINDS[i]] != 0);
  const bool dirOn = o[7] != 0 && !var;
  // Option 100 is 2 for CW and 3 for CCW. Another value shows as Auto, which CloseDialog stores as
  // 1.
  for (QRadioButton* r : {d_vd_CW, d_vd_CCW, d_vd_Auto}) r->setEnabled(dirOn);
  (o[100] == 2 ? d_vd_CW : o[100] == 3 ? d_vd_CCW : d_vd_Auto)->setChecked(true);
  if (var) {
    // Disabled boxes keep their ticks, so CloseDialog writes back what they showed.
    for (int i = 1; i <= 11; ++i) d_ve[i]->setEnabled(false);
    d_error_all->setEnabled(false);
    d_warn_all->setEnabled(false);
    for (int i = 1; i <= 9; ++i)
      if (WARNKINDS[i] != 105 && WARNKINDS[i] != 110 && WARNKINDS[i] != 111) d_vw[i]->setEnabled(false);
  }
}

QString CHECKNAME(int kind) {
  for (int i = 1; i <= 11; ++i)
    if (ERRORKINDS[i] == kind) {
      QString name = QString::fromUtf8(kErrorCaptions[i]);
      if (name.endsWith(QLatin1Char(':'))) name.chop(1);  // "Contour direction:" heads its choices
      return name;
    }
  for (int i = 1; i <= 9; ++i)
    if (WARNKINDS[i] == kind) return QString::fromUtf8(kWarnCaptions[i]);
  return {};
}

void TForm_validate::directionClick() {
  const bool on = d_ve[6]->isChecked();
  if (on)
    for (int i = 2; i <= 5; ++i) d_ve[i]->setChecked(true);  // the direction check needs them
  const bool radios = on && !VALIDATE::VARIABLEFONT();
  for (QRadioButton* r : {d_vd_CW, d_vd_CCW, d_vd_Auto}) r->setEnabled(radios);
}

void TForm_validate::d_error_all_Click() {
  bool all = true;
  for (int i = 1; i <= 11; ++i) all = all && d_ve[i]->isChecked();
  // Clears the boxes only if each was ticked: with 10 of 11 ticked, all become ticked. Box 6 ends
  // at !all, which the radio buttons follow.
  for (int i = 1; i <= 11; ++i) d_ve[i]->setChecked(!all);
  const bool radios = !all && !VALIDATE::VARIABLEFONT();
  for (QRadioButton* r : {d_vd_CW, d_vd_CCW, d_vd_Auto}) r->setEnabled(radios);
}

void TForm_validate::d_warn_all_Click() {
  bool all = true;
  for (int i = 1; i <= 9; ++i) all = all && d_vw[i]->isChecked();
  for (int i = 1; i <= 9; ++i) d_vw[i]->setChecked(!all);
}

void TForm_validate::IDOkClick() { accept(); }

void TForm_validate::CloseDialog() {
  auto& o = VALIDATE::VALIDATE_OPTIONS;
  for (int i = 1; i <= 11; ++i) o[ERRORKINDS[i]] = d_ve[i]->isChecked() ? 1 : 0;
  for (int i = 1; i <= 9; ++i) o[WARNKINDS[i]] = d_vw[i]->isChecked() ? 1 : 0;
  o[100] = 1;
  if (d_vd_CW->isChecked()) o[100] = 2;
  if (d_vd_CCW->isChecked()) o[100] = 3;
}

// Every way out (OK, the close box, Escape) keeps what the boxes show.
void TForm_validate::done(int r) {
  CloseDialog();
  QDialog::done(r);
}

int32_t VALIDATE_DLG(QWidget* owner, int32_t left, int32_t top) {
  TForm_validate dlg(owner);
  dlg.setWindowModality(Qt::ApplicationModal);
  // The options button places the dialog above its own window, so top may be negative: -15 becomes
  // 0 and the title bar stays reachable.
  dlg.move(left, std::max(0, top));
  dlg.exec();
  // The same result for OK and Escape, because both keep the choices.
  return 1;
}

}  // namespace DLG_VALIDATE
