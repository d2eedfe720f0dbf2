#include "app/zelk3_session_seams.h"
#include "app/uiprobe.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractSlider>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPlainTextEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "app/cctoolbarcocoa.h"
#include "app/thwindow.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "model/zelk3h_records.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/thpanelmain.h"
#include "model/nodesunit_core.h"

namespace UIPROBE {

namespace {

// Qt works in device-independent pixels; the X screen (and the input sent to it) in device
// pixels: with a larger desktop font DPI Qt scales the whole interface. Everything is described in
// device pixels.
double g_scale = 1.0;

int scaled(double v) { return static_cast<int>(std::lround(v * g_scale)); }

QJsonObject rectOf(const QRect& r) {
  const int x = scaled(r.x()), y = scaled(r.y());
  return {{"x", x}, {"y", y}, {"w", scaled(r.x() + r.width()) - x}, {"h", scaled(r.y() + r.height()) - y}};
}

QRect globalRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QString textOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText();
  // a widget that paints its own rows describes them in its accessible description
  return w->accessibleDescription();
}

QString kindOf(const QWidget* w) {
  if (qobject_cast<const QMenu*>(w)) return QStringLiteral("menu");
  if (qobject_cast<const QDialog*>(w)) return QStringLiteral("dialog");
  switch (w->windowType()) {
    case Qt::Tool: return QStringLiteral("tool");
    case Qt::Dialog: return QStringLiteral("dialog");
    case Qt::Popup: return QStringLiteral("popup");
    case Qt::ToolTip: return QStringLiteral("tooltip");
    default: return QStringLiteral("window");
  }
}

QJsonObject describeWindow(const QWidget* w) {
  const Qt::WindowFlags f = w->windowFlags();
  QJsonObject o{{"name", w->objectName()},
                {"class", QString::fromLatin1(w->metaObject()->className())},
                {"kind", kindOf(w)},
                {"title", w->windowTitle()},
                {"client", rectOf(globalRect(w))},
                {"frame", rectOf(w->frameGeometry())},
                {"modal", w->isModal()},
                {"active", w->isActiveWindow()},
                {"enabled", w->isEnabled()},
                {"minimize", f.testFlag(Qt::WindowMinimizeButtonHint)},
                {"maximize", f.testFlag(Qt::WindowMaximizeButtonHint)},
                {"fixed", w->minimumSize() == w->maximumSize()},
                {"winid", QString::number(w->internalWinId())}};
  // what a window publishes about what it draws itself
  if (const QVariant extra = w->property("probe"); extra.isValid()) o.insert("probe", QJsonValue::fromVariant(extra));
  // what a message box says (its label has a Qt-internal name and is not listed as a widget)
  if (auto* box = qobject_cast<const QMessageBox*>(w)) o.insert("text", box->text());
  return o;
}

void describeWidgets(const QWidget* top, QJsonArray& out) {
  for (const QWidget* c : top->findChildren<QWidget*>()) {
    // named widgets, and every button (message boxes name none of theirs)
    const bool button = qobject_cast<const QAbstractButton*>(c) != nullptr;
    if (!c->isVisible() || (!button && (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))))
      continue;
    if (c->window() != top) continue;  // a window of its own is described as a window
    QJsonObject o{{"name", c->objectName()},
                  {"class", QString::fromLatin1(c->metaObject()->className())},
                  {"window", top->objectName()},
                  {"rect", rectOf(globalRect(c))},
                  {"enabled", c->isEnabled()}};
    const QString t = textOf(c);
    if (!t.isEmpty()) o.insert("text", t);
    if (auto* b = qobject_cast<const QAbstractButton*>(c); b && b->isCheckable()) o.insert("checked", b->isChecked());
    // the button Return presses in its dialog
    if (auto* b = qobject_cast<const QPushButton*>(c); b && b->isDefault()) o.insert("default", true);
    // a tool button's hint (the palette names its tools only there)
    if (qobject_cast<const QToolButton*>(c) && !c->toolTip().isEmpty()) o.insert("tooltip", c->toolTip());
    // a drop-down list's items (its list shows only while it is open)
    if (auto* box = qobject_cast<const QComboBox*>(c)) {
      QJsonArray items;
      for (int i = 0; i < box->count() && items.size() < 60; ++i) items.append(box->itemText(i));
      o.insert("items", items);
    }
    if (auto* sl = qobject_cast<const QAbstractSlider*>(c)) {
      o.insert("value", sl->value());
      o.insert("minimum", sl->minimum());
      o.insert("maximum", sl->maximum());
    }
    // what a widget publishes about what it draws (in its own coordinates), e.g. the cells of a grid
    if (const QVariant extra = c->property("probe"); extra.isValid()) o.insert("probe", QJsonValue::fromVariant(extra));
    // the visible rows of a list or table: their texts and where they are
    if (auto* view = qobject_cast<const QAbstractItemView*>(c); view && view->model()) {
      QJsonArray rows;
      const QAbstractItemModel* m = view->model();
      for (int r = 0; r < m->rowCount(view->rootIndex()) && rows.size() < 60; ++r) {
        const QModelIndex i = m->index(r, 0, view->rootIndex());
        const QRect vr = view->visualRect(i);
        if (!vr.isValid() || !view->viewport()->rect().intersects(vr)) continue;
        QJsonObject row{{"row", r},
                        {"text", i.data().toString()},
                        {"selected", view->selectionModel() && view->selectionModel()->isSelected(i)},
                        {"rect", rectOf(QRect(view->viewport()->mapToGlobal(vr.topLeft()), vr.size()))}};
        // a row with a check box: its state
        if (const QVariant box = i.data(Qt::CheckStateRole); box.isValid())
          row.insert("checked", box.toInt() == Qt::Checked);
        // a table's further columns
        if (m->columnCount(view->rootIndex()) > 1) {
          QJsonArray cells;
          for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
            cells.append(m->index(r, c, view->rootIndex()).data().toString());
          row.insert("cells", cells);
        }
        rows.append(row);
      }
      o.insert("rows", rows);
    } else if (const QVariant painted = c->property("probeRows"); painted.isValid()) {
      // rows a paint box draws itself: each a map of text, selected and rect (widget coordinates)
      QJsonArray rows;
      int r = 0;
      for (const QVariant& v : painted.toList()) {
        const QVariantMap m = v.toMap();
        const QRect vr = m.value(QStringLiteral("rect")).toRect();
        if (!c->rect().intersects(vr)) {
          ++r;
          continue;
        }
        QJsonObject row{{"row", r++},
                        {"text", m.value(QStringLiteral("text")).toString()},
                        {"selected", m.value(QStringLiteral("selected")).toBool()},
                        {"rect", rectOf(QRect(c->mapToGlobal(vr.topLeft()), vr.size()))}};
        // what else the row shows (numbers in font units, as the widget gives them)
        for (auto it = m.cbegin(); it != m.cend(); ++it)
          if (!row.contains(it.key())) row.insert(it.key(), QJsonValue::fromVariant(it.value()));
        rows.append(row);
      }
      o.insert("rows", rows);
    }
    out.append(o);
  }
}

// Where a widget's caption lies in the widget (its own coordinates: the widget's height, the
// caption's width where the widget aligns it), for the texts a user reads whole: labels on one
// line, check boxes, radio buttons, push buttons and group box titles. An empty rectangle for
// other widgets and for captions the widget wraps or draws as rich text.
struct Caption {
  QString text;
  QRect rect;
};

Caption caption(const QWidget* w, const QString& text, int width, Qt::Alignment align) {
  const int x = align & Qt::AlignRight ? w->width() - width : align & Qt::AlignHCenter ? (w->width() - width) / 2 : 0;
  return {text, QRect(x, 0, width, w->height())};
}

Caption captionOf(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
      return {};
    return caption(l, l->text(), l->sizeHint().width(), l->alignment());
  }
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    const auto* b = static_cast<const QAbstractButton*>(w);
    if (b->text().isEmpty()) return {};
    return caption(b, b->text(), b->sizeHint().width(), Qt::AlignLeft);
  }
  if (auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty()) {
    // the text within the button's contents (a button narrower than it asks for still shows a
    // short caption whole)
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    QString shown = b->text();
    shown.remove(QLatin1Char('&'));
    int width = b->fontMetrics().horizontalAdvance(shown) + (b->width() - inside.width());
    if (!b->icon().isNull()) width += b->iconSize().width() + 4;
    return caption(b, b->text(), width, Qt::AlignHCenter);
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty() && !g->layout())
    return {g->title(), QRect(0, 0, g->minimumSizeHint().width(), g->fontMetrics().height())};
  return {};
}

// The part of a widget its parents show (its own coordinates); a list or scroll area's contents
// count as shown, the user scrolls them.
QRect shownPart(const QWidget* w) {
  const QWidget* top = w->window();
  QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
      break;
    r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
  }
  return r.translated(-w->mapTo(top, QPoint(0, 0)));
}

// The captions of a window that their widgets, or the widgets around them, cut.
void describeCutTexts(const QWidget* top, QJsonArray& out) {
  for (const QWidget* c : top->findChildren<QWidget*>()) {
    if (!c->isVisible() || c->window() != top) continue;
    const Caption cap = captionOf(c);
    const QRect shown = shownPart(c);
    if (cap.rect.isEmpty() || shown.contains(cap.rect)) continue;
    out.append(QJsonObject{{"window", top->objectName()},
                           {"name", c->objectName()},
                           {"class", QString::fromLatin1(c->metaObject()->className())},
                           {"text", cap.text},
                           {"needs", rectOf(cap.rect)},
                           {"shown", rectOf(shown)},
                           {"rect", rectOf(globalRect(c))}});
  }
}

QJsonObject describeAction(const QAction* a) {
  QJsonObject o{{"name", a->objectName()},
                {"text", a->text()},
                {"enabled", a->isEnabled()},
                {"visible", a->isVisible()},
                {"checked", a->isChecked()},
                {"separator", a->isSeparator()},
                {"submenu", a->menu() != nullptr}};
  const QVariant h = a->property("handler");
  if (h.isValid()) {
    o.insert("handler", h.toString());
    // whether the main window has a command of that name (items without one stay disabled)
    if (ZELK3::HWINDOW) o.insert("registered", ZELK3::HWINDOW->HASHANDLER(h.toString().toStdString()));
  }
  if (!a->shortcut().isEmpty()) o.insert("shortcut", a->shortcut().toString(QKeySequence::PortableText));
  return o;
}

// Every item of a menu and its sub-menus, with the path of menu titles.
void describeMenuTree(const QMenu* m, const QString& path, QJsonArray& out) {
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) continue;
    QJsonObject o = describeAction(a);
    o.insert("path", path);
    out.append(o);
    if (a->menu()) describeMenuTree(a->menu(), path + ">" + a->menu()->objectName(), out);
  }
}

QJsonObject describePopup(const QMenu* m) {
  QJsonArray items;
  for (QAction* a : m->actions()) {
    QJsonObject o = describeAction(a);
    const QRect r = m->actionGeometry(a);
    o.insert("rect", rectOf(QRect(m->mapToGlobal(r.topLeft()), r.size())));
    items.append(o);
  }
  return {{"name", m->objectName()}, {"title", m->title()}, {"rect", rectOf(globalRect(m))}, {"items", items}};
}

// Counts the presses and releases of mouse buttons and keys that reach the program's windows from
// the window system, so that a reader knows its input has arrived (and, once the count is written,
// been handled or has opened a window of its own).
class InputCounter : public QObject {
 public:
  using QObject::QObject;
  qint64 count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // each event from the window system reaches exactly one window first
        if (e->spontaneous() && watched->isWindowType()) ++count;
        break;
      default:
        break;
    }
    return false;
  }
};

InputCounter* g_inputs = nullptr;

// Since when the program has waited for input: the moment its event loop last began to wait with
// nothing to do, provided no event has been handled since (the probe's own timer aside). A reader
// that times a command takes this moment as its end rather than the later one at which it reads
// the description. Handling any other event (an input, a paint, a timer, a message from the window
// system) means the program was busy after that moment; so does a description made from inside a
// command, from a pass of the event loop that does not wait (the progress window's, or one that
// lets pending paints through): then there is no such moment until the loop waits again.
class IdleWatch : public QObject {
 public:
  IdleWatch(QObject* parent, const QObject* probeTimer) : QObject(parent), probeTimer_(probeTimer) {}
  bool describing = false;  // the probe describing the program: what it sends on the way is not work

  // the event loop begins to wait
  void waiting() {
    if (!since_) since_ = now();
    if (!quiet_) quiet_ = now();
  }
  std::optional<double> since() const { return since_; }
  // the same, when a timer's event does not count: it changes nothing the probe describes unless
  // its work sends events of its own (a repaint, a button enabled, a window shown)
  std::optional<double> quiet() const { return quiet_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != probeTimer_ && !describing) {
      since_.reset();
      if (e->type() != QEvent::Timer) quiet_.reset();
    }
    return false;
  }

 private:
  // seconds on the monotonic clock (CLOCK_MONOTONIC, as a timing tool reads it)
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
  const QObject* probeTimer_;
  std::optional<double> since_;
  std::optional<double> quiet_;
};

QJsonObject describeEditor() {
  QJsonObject o{{"fopen", ZELK3::FOPEN},
                {"glyph", ZELK3::GGG},
                {"mag", ZELK3::MAG},
                {"undos", UNDOUNIT::NUMBERUNDOS()},
                {"redos", UNDOUNIT::NUMBERREDOS()},
                {"selpoints", ZELK3::SELPOINTS},
                {"current", QJsonArray{ZELK3::SELCONTOUR, ZELK3::SELPOINT}},
                {"fontedited", ZELK3::FONTEDITED},
                {"glyphchanged", NODESUNIT::NODES.Changed != 0},
                {"contours", NODESUNIT::NODES.NumContours},
                {"numpoints", NODESUNIT::NODES.NumPoints},
                {"backlayer", ZELK3SEAMS::BACKLAYER},
                {"editlevel", ZELK3H::EDITLEVEL},
                {"viewmode", ZELK3::VIEWMODE},
                {"editmode", ZELK3::EDITMODE}};
  auto* panel = PANELMAIN::HPANELMAIN;
  if (!panel || !panel->hPanel || !ZELK3::FOPEN) return o;
  const QPoint origin = panel->hPanel->mapToGlobal(QPoint(0, 0));
  const auto& n = NODESUNIT::NODES;
  QJsonArray points;
  for (int c = 1; c <= n.NumContours && c <= NODESUNIT::MAXCONTOURS; ++c) {
    for (int k = 1; k <= n.ContourCount[c]; ++k) {
      const int slot = NODESUNIT::NODEREF(c, k);
      if (slot < 1 || slot > NODESUNIT::MAXPOINTS) continue;
      const auto& p = n.Points[slot];
      QJsonObject point{{"c", c},
                        {"k", k},
                        {"x", p.x},
                        {"y", p.y},
                        {"on", (n.PointFlags[slot] & NODESUNIT::PF_ONCURVE) != 0},
                        {"sx", scaled(origin.x() + ZELK3::XMETRIC(p.x))},
                        {"sy", scaled(origin.y() + ZELK3::YMETRIC(p.y))}};
      // the handles the nodes view draws (incoming, outgoing): font units and screen pixels
      const std::pair<const char*, NODESUNIT::TPOINT> handles[] = {{"h1", n.Control1[slot]}, {"h2", n.Control2[slot]}};
      for (const auto& [key, h] : handles) {
        if (h.x == 0 && h.y == 0) continue;
        const int32_t hx = p.x + h.x, hy = p.y + h.y;
        point.insert(key, QJsonObject{{"x", hx},
                                      {"y", hy},
                                      {"sx", scaled(origin.x() + ZELK3::XMETRIC(hx))},
                                      {"sy", scaled(origin.y() + ZELK3::YMETRIC(hy))}});
      }
      // the off-curve point of the TrueType curve that leaves the point
      if (!n.IsCubic && (n.PointFlags[slot] & NODESUNIT::PF_CURVE)) {
        point.insert("qx", n.QControl[slot].x);
        point.insert("qy", n.QControl[slot].y);
      }
      // a first node the font stores last, after that off-curve point
      if (k == 1 && NODESUNIT::STOREDFROMCONTROL(n, c)) point.insert("storedlast", true);
      points.append(point);
      if (points.size() >= 400) break;
    }
  }
  o.insert("points", points);
  o.insert("canvas", rectOf(globalRect(panel->hPanel)));
  // where font unit (0, 0) lies in the canvas's window, in device-independent pixels: a press at
  // (px, py) of that X window (device pixels) reaches the program at (qRound(px / scale),
  // qRound(py / scale)), the font position (round((x' - x) / mag), round((y - y') / mag)), rounded
  // half to even, as the status bar shows it
  const QWidget* top = panel->hPanel->window();
  const QPoint inWindow = panel->hPanel->mapTo(top, QPoint(0, 0));
  o.insert("origin", QJsonObject{{"x", inWindow.x() + ZELK3::XMAR + ZELK3::ORIGX},
                                 {"y", inWindow.y() + ZELK3::YMAR - ZELK3::ORIGY},
                                 {"window", QString::number(top->internalWinId())}});
  // the background picture: its kind (strike, -1 SVG), selection and place on the screen
  const auto& b = ZELK3SEAMS::BACKBMP;
  o.insert("background", QJsonObject{{"strike", b.STRIKE},
                                     {"loaded", b.LOADED},
                                     {"selected", ZELK3SEAMS::BACKSELECT != 0},
                                     {"threshold", b.THRESHOLD},
                                     {"outline", ZELK3::BACKNODES.NumContours},
                                     {"x", b.LEFT},
                                     {"y", b.TOP},
                                     {"rect", rectOf(QRect(origin.x() + ZELK3::XMETRIC(b.LEFT),
                                                           origin.y() + ZELK3::YMETRIC(b.TOP), b.WIDTH, b.HEIGHT))}});
  return o;
}

}  // namespace

// What the open font holds, asked for by a reader through the request file beside the probe's
// file (its text is the request's id): digests of the font-wide data, of every glyph, of the
// outline in hand (as the record holds them and by their points) and of the variation masters. Worked out only when asked (reading every glyph is dear), never in the middle
// of a long job; the last answer stays in the description.
namespace {
QJsonObject g_holds;

QString digestOf(const std::string& bytes) {
  return QString::number(qHashBits(bytes.data(), bytes.size(), 0x5a17), 16);
}

void answerHoldsRequest(const QString& requestFile) {
  if (ZELK3::DOPROGRESS) return;
  QFile f(requestFile);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QString id = QString::fromUtf8(f.readAll()).trimmed();
  f.close();
  QFile::remove(requestFile);
  QJsonObject o{{"id", id}, {"fopen", ZELK3::FOPEN}};
  if (ZELK3::FOPEN) {
    o.insert("font", digestOf(ZELK3::FONTSTATE()));
    o.insert("glyphs", digestOf(ZELK3::GLYPHSTATE()));
    o.insert("outline", digestOf(ZELK3::OUTLINESTATE(NODESUNIT::NODES)));
    // the same by what a font stores of them: a change of the record that moves no point
    // (handles worked out again, a node's kind) leaves these as they were
    o.insert("points", digestOf(ZELK3::POINTSSTATE(NODESUNIT::NODES)));
    o.insert("glyphpoints", digestOf(ZELK3::GLYPHSTATE(true)));
    o.insert("masters", digestOf(ZELK3::MASTERSSTATE()));
    // the glyph in hand at its masters, as storing it now would make them, and its default
    // outline's points, each sorted (both "" for a glyph without masters or a master in hand)
    const ZELK3::TMASTERPOINTS mp = ZELK3::MASTERPOINTS();
    o.insert("masteroutline", mp.outline.empty() ? QString() : digestOf(mp.outline));
    o.insert("masterpoints", mp.masters.empty() ? QString() : digestOf(mp.masters));
  }
  g_holds = o;
}
}  // namespace

QByteArray DESCRIBE() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  g_scale = screen ? screen->devicePixelRatio() : 1.0;
  QJsonObject root;
  root.insert("scale", g_scale);
  QJsonArray windows, widgets, popups, cut;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* m = qobject_cast<QMenu*>(w)) {
      popups.append(describePopup(m));
      continue;
    }
    windows.append(describeWindow(w));
    describeWidgets(w, widgets);
    describeCutTexts(w, cut);
  }
  root.insert("windows", windows);
  root.insert("widgets", widgets);
  root.insert("cut", cut);
  root.insert("popups", popups);
  if (const QWidget* modal = QApplication::activeModalWidget()) root.insert("modal", modal->objectName());
  if (const QWidget* f = QApplication::focusWidget()) root.insert("focus", f->objectName());

  if (auto* win = ZELK3::HWINDOW) {
    root.insert("title", win->windowTitle());
    QJsonArray bar, actions;
    if (QMenuBar* mb = win->menuBar()) {
      for (QAction* a : mb->actions()) {
        if (!a->menu()) continue;
        const QRect r = mb->actionGeometry(a);
        bar.append(QJsonObject{{"name", a->menu()->objectName()},
                               {"title", a->text()},
                               {"enabled", a->isEnabled()},
                               {"rect", rectOf(QRect(mb->mapToGlobal(r.topLeft()), r.size()))}});
        describeMenuTree(a->menu(), a->menu()->objectName(), actions);
      }
    }
    root.insert("menubar", bar);
    root.insert("actions", actions);
    QJsonArray status;
    for (const QLabel* l : win->statusPanels) status.append(l ? l->text() : QString());
    root.insert("status", status);
  }
  QJsonArray tools;
  if (QToolBar* tb = CCTOOLBARCOCOA::TOOLBAR(); tb && tb->isVisible()) {
    for (int32_t n = 1; n <= CCTOOLBARCOCOA::NUMITEMS; ++n) {
      QAction* a = CCTOOLBARCOCOA::ITEMACTION(n);
      if (!a) continue;
      QJsonObject o = describeAction(a);
      o.insert("tooltip", a->toolTip());
      if (QWidget* b = tb->widgetForAction(a); b && b->isVisible()) o.insert("rect", rectOf(globalRect(b)));
      tools.append(o);
    }
  }
  root.insert("toolbar", tools);
  root.insert("editor", describeEditor());
  if (g_inputs) root.insert("inputs", g_inputs->count);
  if (!g_holds.isEmpty()) root.insert("holds", g_holds);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void START() {
  const QByteArray path = qgetenv("ZELK_UI_PROBE");
  if (path.isEmpty()) return;
  g_inputs = new InputCounter(qApp);
  qApp->installEventFilter(g_inputs);
  auto* timer = new QTimer(qApp);
  auto* idle = new IdleWatch(qApp, timer);
  qApp->installEventFilter(idle);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, idle,
                   &IdleWatch::waiting);
  auto last = std::make_shared<QByteArray>();
  auto serial = std::make_shared<int>(0);
  auto stamped = std::make_shared<bool>(false);  // the file written last carries an idle time
  // every 100 ms; ZELK_UI_PROBE_MS asks for another interval between descriptions of an idle
  // program, so that a timing tool sees the end of a command sooner. While the program is busy (a
  // job under the progress window, a command that lets pending events through, the paints a
  // command left) the description stays at every 100 ms, so that it costs the work no more.
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("ZELK_UI_PROBE_MS", &ok);
  const int interval = ok && ms > 0 ? ms : 100;
  auto lastDescribed = std::make_shared<QElapsedTimer>();
  // the quiet time the last description was made in (none: made while events came)
  auto describedQuiet = std::make_shared<std::optional<double>>();
  const QString file = QString::fromLocal8Bit(path);
  QObject::connect(timer, &QTimer::timeout, qApp, [file, last, serial, stamped, lastDescribed, describedQuiet,
                                                   interval, idle] {
    if (!ZELK3::HWINDOW) return;
    const std::optional<double> since = idle->since();
    if (interval < 100 && !since && lastDescribed->isValid() && lastDescribed->elapsed() < 100) return;
    const QString request = file + QStringLiteral(".holds");
    const bool asked = QFile::exists(request);
    // Quiet since before the last description: nothing runs beside the event loop, so the
    // description is the last one (describing costs an idle program more than anything else it
    // does).
    const std::optional<double> quiet = idle->quiet();
    const bool same = !asked && quiet && *describedQuiet == quiet;
    if (same && (*stamped || !since)) return;
    QByteArray now = *last;
    if (!same) {
      lastDescribed->start();
      idle->describing = true;
      if (asked) answerHoldsRequest(request);
      now = DESCRIBE();
      idle->describing = false;
      *describedQuiet = quiet;
    }
    // a changed description is written; an unchanged one once more when it can now say since
    // when the program has been idle
    if (now == *last && (*stamped || !since)) return;
    if (now != *last) ++*serial;
    *last = now;
    *stamped = since.has_value();
    // the serial goes in front so that a reader sees every change
    QByteArray text = "{\"serial\": " + QByteArray::number(*serial);
    if (since) text += ",\n \"idle_since\": " + QByteArray::number(*since, 'f', 6);
    text += ",\n \"state\": " + now + "}\n";
    // written beside the file and renamed over it, so that a reader never sees a part; not
    // synced to the disk (a reader on this machine reads it from the page cache), which would
    // keep the program waiting
    const QString part = file + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) return;
    f.close();
    std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData());
  });
  timer->start(interval);
}

}  // namespace UIPROBE
