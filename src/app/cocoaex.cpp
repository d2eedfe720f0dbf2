/*
 * Gathers Qt helpers for floating windows, dialog frames, table columns and the application's
 * cursor. Attachment and window level are only recorded as dynamic properties on the widgets; the
 * code that sets them does not restack anything. MAKECHILDREN applies them to the windows in the
 * global handles and counts nesting, so its true and false calls must pair up. Dialog frames are
 * applied by an event filter, which needs an existing QApplication. The cursor setters share one
 * override cursor and record which shape was asked for last.
 */
#include "app/cocoaex.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QSysInfo>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace COCOAEX {

// QPointer turns null when its widget is destroyed, so the helpers below skip windows that are
// gone.
QPointer<QWidget> HANDLE_HWINDOWXEX;
QPointer<QWidget> HANDLE_HTOOLBOXEX;
QPointer<QWidget> HANDLE_HCMAPWNDEX;
QPointer<QWidget> HANDLE_HKERNEX;
QPointer<QWidget> HANDLE_HVALIDATEEX;
QPointer<QWidget> HANDLE_HLAYERSEX;
QPointer<QWidget> HANDLE_PREVIEWFORMEX;
QPointer<QWidget> HANDLE_HVAREX;

namespace {

int32_t counter = 0;
TCURSOR currentCursor = TCURSOR::ARROW;

constexpr const char* kLevel = "zelkWindowLevel";
constexpr const char* kAttachedTo = "zelkAttachedTo";

// The floating windows in the order they are attached and detached.
void forEachFloating(const std::function<void(QWidget*)>& f) {
  for (QWidget* w : {HANDLE_HTOOLBOXEX.data(), HANDLE_HCMAPWNDEX.data(), HANDLE_HKERNEX.data(),
                     HANDLE_HVALIDATEEX.data(), HANDLE_HLAYERSEX.data(), HANDLE_PREVIEWFORMEX.data(),
                     HANDLE_HVAREX.data()})
    f(w);
}

bool validColumn(QTableView* list, int32_t column) {
  return list && list->model() && column >= 0 && column < list->model()->columnCount();
}

// Column minimum widths set by NS_SIZECOLUMNTOFIT, kept on the header.
constexpr const char* kMinWidths = "zelkColumnMinWidths";

// Resizing here emits sectionResized again, but with the minimum itself, which is not below the
// limit, so the recursion stops. With a minimum of 100, a drag to 60 is set back to 100 and the
// second call does nothing.
void keepMinimum(QHeaderView* header, int logical, int size) {
  const QVariantMap mins = header->property(kMinWidths).toMap();
  const auto it = mins.find(QString::number(logical));
  if (it != mins.end() && size < it->toInt()) header->resizeSection(logical, it->toInt());
}

}  // namespace

int32_t CHILDCOUNTER() { return counter; }

void MAKECHILDREN(bool on) {
  if (on) {
    // Attaching is repeated at each level, so a floating window that became visible since the
    // outer call is recorded too.
    counter += 1;
    forEachFloating([](QWidget* w) { ADDCHILDWINDOWNS(HANDLE_HWINDOWXEX, w); });
  } else {
    // With two nested boxes the count goes 2, 1, 0, and the windows stay attached until the outer
    // one ends.
    counter = counter > 0 ? counter - 1 : 0;
    if (counter == 0) forEachFloating([](QWidget* w) { REMOVECHILDWINDOWNS(HANDLE_HWINDOWXEX, w); });
  }
}

void ADDCHILDWINDOWNS(QWidget* main, QWidget* child) {
  if (!main || !child || !child->isVisible()) return;
  child->setProperty(kAttachedTo, QVariant::fromValue(static_cast<QObject*>(main)));
  SETWINDOWLEVEL(child, LEVEL_NORMAL);
}

void REMOVECHILDWINDOWNS(QWidget* /*main*/, QWidget* child) {
  if (!child || !child->isVisible()) return;
  // Setting an invalid QVariant removes the dynamic property, so ISCHILDWINDOW then reads a null
  // pointer.
  child->setProperty(kAttachedTo, QVariant());
  SETWINDOWLEVEL(child, LEVEL_FLOATING);
}

bool ISCHILDWINDOW(const QWidget* child) {
  return child && child->property(kAttachedTo).value<QObject*>() != nullptr;
}

int32_t WINDOWLEVEL(const QWidget* w) {
  if (!w) return LEVEL_NORMAL;
  const QVariant v = w->property(kLevel);
  return v.isValid() ? v.toInt() : LEVEL_NORMAL;
}

void SETWINDOWLEVEL(QWidget* w, int32_t level) {
  if (w) w->setProperty(kLevel, level);
}

void MAKEMAINDWINDOWNS(QWidget* w) {
  if (!w) return;
  QWidget* top = w->window();
  top->raise();
  top->activateWindow();
}

namespace {

class TDialogFrames : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && qobject_cast<QDialog*>(w) && !qobject_cast<QFileDialog*>(w)) MAKEDIALOGFRAME(w);
    }
    // Returning false lets the Show event go on to the dialog, which still needs it.
    return false;
  }
};

}  // namespace

void INSTALLDIALOGFRAMES() {
  // The application owns the filter. The QPointer makes repeated calls do nothing, yet allows a
  // new filter once the old one has gone with its application.
  static QPointer<TDialogFrames> filter;
  if (filter || !qApp) return;
  filter = new TDialogFrames(qApp);
  qApp->installEventFilter(filter);
}

void MAKEDIALOGFRAME(QWidget* dialog) {
  if (!dialog) return;
  // Equal minimum and maximum mean the size is already fixed; otherwise the current size is
  // frozen.
  if (dialog->minimumSize() != dialog->maximumSize()) dialog->setFixedSize(dialog->size());
  // The flags are replaced as a whole, so the stay-on-top flag has to be carried over from the
  // dialog.
  const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::MSWindowsFixedSizeDialogHint |
                                (dialog->windowFlags() & Qt::WindowStaysOnTopHint);
  // The native window already exists when the dialog is being shown: give it the frame directly
  // (a widget flag change would re-create it).
  if (QWindow* win = dialog->windowHandle()) {
    if (win->flags() != frame) win->setFlags(frame);
  } else if (!dialog->isVisible()) {
    // Changing widget flags hides a visible widget, so this path is limited to dialogs not yet
    // shown.
    dialog->setWindowFlags(frame);
  }
}

void KEEPONSCREEN(QWidget* w) {
  if (!w) return;
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  const QRect frame = w->frameGeometry();
  // the frame's offset from the client area (title bar and borders); a window not shown yet has no
  // frame: assume a common title bar
  int top = w->geometry().y() - frame.y(), left = w->geometry().x() - frame.x();
  if (!w->isVisible() || top <= 0) top = std::max(top, 30);
  if (!w->isVisible() || left < 0) left = std::max(left, 1);
  // The bottom border is taken to be as thick as the side borders.
  const int fw = w->width() + 2 * left, fh = w->height() + top + left;
  int x = frame.x(), y = frame.y();
  if (!w->isVisible()) {
    x = w->x();
    y = w->y();
  }
  // QRect::right() is the last pixel inside, hence the + 1. On an area 0 to 1919, a hidden window
  // 400 wide counts as 402 with its borders and may start at 1518 at most. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp requires; a frame too large for
  // the screen is placed at the area's left or top edge.
  x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - fw));
  y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - fh));
  w->move(x, y);
}

bool NS_ISSELECTED(QTableView* list, int32_t row) {
  if (!list || !list->selectionModel() || row < 0) return false;
  // True only when the whole row is selected, not just one of its cells.
  return list->selectionModel()->isRowSelected(row, QModelIndex());
}

void NS_SCROLLZERO(QAbstractScrollArea* view) {
  if (!view) return;
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
}

void NS_SETCOLUMNNAME(QTableView* list, int32_t column, const std::string& name) {
  if (!validColumn(list, column)) return;
  list->model()->setHeaderData(column, Qt::Horizontal, QString::fromStdString(name));
}

void NS_SETCOLUMNWIDTH(QTableView* list, int32_t column, int32_t width) {
  if (!validColumn(list, column)) return;
  list->setColumnWidth(column, width);
}

void NS_SIZECOLUMNTOFIT(QTableView* list, int32_t column) {
  if (!validColumn(list, column)) return;
  QHeaderView* header = list->horizontalHeader();
  QVariantMap mins = header->property(kMinWidths).toMap();
  // An empty map means this header has no handler yet. One connection serves all its columns,
  // because keepMinimum reads the map afresh on each resize.
  if (mins.isEmpty())
    QObject::connect(header, &QHeaderView::sectionResized, header,
                     [header](int logical, int, int size) { keepMinimum(header, logical, size); });
  mins.insert(QString::number(column), 100);
  header->setProperty(kMinWidths, mins);
  list->setColumnWidth(column, 135);
}

void NS_SETMINCOLUMNWIDTH(QTableView* list, int32_t column, int32_t width) {
  if (!validColumn(list, column)) return;
  // Unlike NS_SIZECOLUMNTOFIT, this widens once and records no minimum, so the column can be
  // narrowed again later.
  if (list->columnWidth(column) < width) list->setColumnWidth(column, width);
}

std::string MACVERSION() {
  return QSysInfo::prettyProductName().toStdString();
}

QPixmap MAKELINECURSORIMAGE() {
  // The arrow: 16 x 24 pixels, black with a white rim, hot spot at (1, 1).
  const int w = 16, h = 24;
  QPixmap pm(w, h);
  pm.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is returned.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(10, 19);
    arrow.lineTo(7, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    // The square at the bottom-right corner: with y counted upward from the bottom row, a white
    // square at (w - e - 2, 0) of side e + 2 and a black one at (w - e - 1, 1) of side e.
    const int e = static_cast<int>(std::nearbyint(w * 0.25));
    p.setPen(Qt::NoPen);
    // With w = 16, e is 4: the white square starts at (10, 18) with side 6 and the black one at
    // (11, 19) with side 4, which leaves a white rim of one pixel.
    p.fillRect(QRect(w - e - 2, h - (e + 2), e + 2, e + 2), Qt::white);
    p.fillRect(QRect(w - e - 1, h - 1 - e, e, e), Qt::black);
  }
  return pm;
}

QCursor MAKELINECURSOR() { return QCursor(MAKELINECURSORIMAGE(), 1, 1); }

namespace {
void showCursor(const QCursor& c) {
  if (!qApp) return;
  // Override cursors form a stack. Changing the top entry instead of pushing another keeps
  // repeated calls from piling up.
  if (QGuiApplication::overrideCursor())
    QGuiApplication::changeOverrideCursor(c);
  else
    QGuiApplication::setOverrideCursor(c);
}
}  // namespace

void OSXSETCURSOR_HAND() {
  currentCursor = TCURSOR::HAND;
  showCursor(QCursor(Qt::ClosedHandCursor));
}

// Empties the whole override stack, including entries pushed by other code, so each widget's own
// cursor shows again.
void OSXSETCURSOR_ARROW() {
  currentCursor = TCURSOR::ARROW;
  if (!qApp) return;
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void OSXSETCURSOR_LINEOVER() {
  static const QCursor* line = nullptr;  // made on first use and kept
  currentCursor = TCURSOR::LINEOVER;
  if (!qApp) return;
  // Built only after the qApp check, since a QPixmap needs the application object. It is never
  // deleted, so no cursor destructor runs after the application has gone.
  if (!line) line = new QCursor(MAKELINECURSOR());
  showCursor(*line);
}

TCURSOR CURRENTCURSOR() { return currentCursor; }

}  // namespace COCOAEX
