/*
 * Holds a numbered table of toolbar items and an ordered list of their identifiers, and builds one
 * QToolBar from the two. Items, separators and toggle marks have to be registered before
 * CCTOOLBAR_CREATE, which reads them once. Later changes of icon or toggle state go to the table
 * and to the live action together. A click travels from the action's signal through
 * HANDLETOOLBARCLICK to the stored handler, and CLICKENABLED can stop it there.
 */
#include "app/cctoolbarcocoa.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <cstdio>

namespace CCTOOLBARCOCOA {

std::array<TCITEM, MAXITEMS + 1> CITEM;
int32_t NUMITEMS = 0;
bool CLICKENABLED = true;

namespace {

const char* const PREFIX = "org.zelk.toolbar.item";

struct TSTATE {
  QPointer<QToolBar> bar;
  std::vector<std::string> defaults;  // identifiers in order; "" is a space between groups
  std::vector<std::string> selectables;
  std::array<QPointer<QAction>, MAXITEMS + 1> actions{};  // cleared when the bar goes
};

TSTATE& st() {
  static TSTATE s;
  return s;
}

}  // namespace

std::string ICONPATH(const std::string& icon) {
  std::string base = icon;
  const auto dot = base.rfind('.');
  // Only the last extension is cut: "open.icns" gives ":/zelk/icons/open.svg", and a name without
  // a dot is kept whole.
  if (dot != std::string::npos) base.resize(dot);
  return ":/zelk/icons/" + base + ".svg";
}

void CCTOOLBAR_INIT() {
  for (auto& it : CITEM) it = TCITEM{};
  NUMITEMS = 0;
  CLICKENABLED = true;
  st().defaults.clear();
  st().selectables.clear();
  st().actions.fill(nullptr);
}

int32_t CCTOOLBAR_ADD(const std::string& icon, const std::string& label, const std::string& tooltip,
                      std::function<void()> handler) {
  // The check comes before any change, so a refused item leaves no identifier behind and the list
  // stays in step with NUMITEMS.
  if (NUMITEMS >= MAXITEMS) return 0;
  ++NUMITEMS;
  TCITEM& it = CITEM[NUMITEMS];
  it = TCITEM{};
  it.icon = icon;
  it.label = label.empty() ? " " : label;
  it.tooltip = tooltip;
  it.identifier = PREFIX + std::to_string(NUMITEMS);
  it.handler = std::move(handler);
  st().defaults.push_back(it.identifier);
  return NUMITEMS;
}

void CCTOOLBAR_ADDSEPARATOR() { st().defaults.emplace_back(); }

void CCTOOLBAR_CANBESELECTED(int32_t n) {
  if (n < 1 || n > NUMITEMS) return;
  CITEM[n].selectable = true;
  st().selectables.push_back(CITEM[n].identifier);
}

namespace {

// The icon with a pale picture for its disabled state (the drawings' own disabled rendering is
// hard to tell from the enabled one).
QIcon toolIcon(const std::string& icon) {
  const QIcon base(QString::fromStdString(ICONPATH(icon)));
  if (base.isNull() || !QApplication::style()) return base;
  QIcon out;
  for (const int side : {24, 48}) {
    const QPixmap pm = base.pixmap(QSize(side, side));
    if (pm.isNull()) continue;
    QPixmap pale(pm.size());
    // With a ratio of 2, a 48-pixel picture draws as 24 units; without the same ratio here it
    // would fill only a quarter of pale.
    pale.setDevicePixelRatio(pm.devicePixelRatio());
    pale.fill(Qt::transparent);
    QPainter p(&pale);
    p.setOpacity(0.3);
    p.drawPixmap(0, 0, pm);
    p.end();
    out.addPixmap(pm, QIcon::Normal);
    out.addPixmap(pale, QIcon::Disabled);
  }
  return out.isNull() ? base : out;
}

}  // namespace

bool CCTOOLBAR_CREATE(QMainWindow* window) {
  auto& s = st();
  auto* bar = new QToolBar(QStringLiteral("Toolbar"), window);
  bar->setObjectName(QStringLiteral("hToolbar"));
  bar->setMovable(false);
  bar->setIconSize(QSize(24, 24));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  int n = 0;
  for (const auto& id : s.defaults) {
    if (id.empty()) {
      bar->addSeparator();
      continue;
    }
    // Separators don't advance n, so the count matches the item numbers: item, separator, item
    // gives 1 and 2. This relies on CCTOOLBAR_ADD appending identifiers in number order.
    ++n;
    const TCITEM& it = CITEM[n];
    auto* a = bar->addAction(toolIcon(it.icon), QString::fromStdString(it.label));
    a->setObjectName(QString::fromStdString(it.identifier));
    a->setToolTip(QString::fromStdString(it.tooltip));
    a->setCheckable(it.selectable);
    a->setChecked(it.selected);
    // Qt flips a checkable action before it emits triggered, so the stored state is put back
    // first, even when clicks are switched off. The handler may then change it through
    // CCTOOLBAR_SETBUTTON.
    QObject::connect(a, &QAction::triggered, bar, [n, a](bool) {
      // A toggle item shows the state the program gives it, not the click's.
      if (CITEM[n].selectable) a->setChecked(CITEM[n].selected);
      HANDLETOOLBARCLICK(n);
    });
    s.actions[n] = a;
  }
  window->addToolBar(Qt::TopToolBarArea, bar);
  s.bar = bar;
  return true;
}

void HANDLETOOLBARCLICK(int32_t n) {
  if (!CLICKENABLED || n < 1 || n > NUMITEMS) return;
  if (CITEM[n].handler) CITEM[n].handler();
}

// Before the bar exists only the table changes, and CCTOOLBAR_CREATE applies the stored state.
void CCTOOLBAR_SETBUTTON(int32_t n, bool on) {
  if (n < 1 || n > NUMITEMS) return;
  CITEM[n].selected = on;
  if (QAction* a = st().actions[n]) a->setChecked(on);
}

void CCTOOLBAR_SETICON(int32_t n, const std::string& icon) {
  if (n < 1 || n > NUMITEMS || CITEM[n].icon == icon) return;
  CITEM[n].icon = icon;
  if (QAction* a = st().actions[n]) a->setIcon(toolIcon(icon));
}

void CCTOOLBAR_ENABLE(bool on) { CLICKENABLED = on; }

QToolBar* TOOLBAR() { return st().bar; }

QAction* ITEMACTION(int32_t n) { return (n >= 1 && n <= NUMITEMS) ? st().actions[n] : nullptr; }

}  // namespace CCTOOLBARCOCOA
