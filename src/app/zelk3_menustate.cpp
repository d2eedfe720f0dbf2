#include "app/zelk3_menustate.h"

#include "model/nodesunit_core.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "app/cctoolbarcocoa.h"
#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "editor/thtoolbox.h"
#include "model/tthmod_removal.h"
#include "model/zelk3h_records.h"

namespace ZELK3 {

namespace {

// The tool number of palette button p (0 for none).
int32_t toolOfButton(int32_t p) { return p >= 1 && p <= TOOLBOX::NUMBUTTONS ? TOOLBOX::BUTTONS[size_t(p)].mode : 0; }

// The palette shows what the rules say of each tool: whether it can be chosen, and the image
// and hint the view gives it.
void applyPalette() {
  auto* tools = TOOLBOX::HTOOLBOX;
  if (!tools) return;
  for (int32_t p = 1; p <= TOOLBOX::NUMBUTTONS; ++p) {
    const int32_t n = toolOfButton(p);
    if (QToolButton* b = tools->button(p)) b->setEnabled(MENUSTATE.toolEnabled[size_t(n)]);
    if (MENUSTATE.toolImage[size_t(n)] > 0) tools->setButtonImage(p, MENUSTATE.toolImage[size_t(n)]);
    if (!MENUSTATE.toolHint[size_t(n)].empty()) tools->setButtonHint(p, MENUSTATE.toolHint[size_t(n)]);
  }
}

std::map<int32_t, QPointer<QAction>>& registered() {
  static std::map<int32_t, QPointer<QAction>> r;
  return r;
}

TITEMSTATE& item(int32_t id) { return MENUSTATE.items[id]; }
void en(int32_t id, bool on) { item(id).enabled = on; }
void en(std::initializer_list<int32_t> ids, bool on) {
  for (int32_t id : ids) en(id, on);
}
void enRange(int32_t first, int32_t last, bool on) {
  for (int32_t id = first; id <= last; ++id) en(id, on);
}
void chk(int32_t id, bool on) { item(id).checked = on; }
void caption(int32_t id, const std::string& s) { item(id).caption = s; }

// The point pop-up's twin of menu item n (3499..3506, or Make first node).
int32_t con(int32_t n) { return n == MI::FIRST3499 ? MI::CONFIRST3499 : MI::CON3499 + (n - 3499); }
// Menu item and its pop-up twin together.
void enBoth(int32_t n, bool on) {
  en(n, on);
  en(con(n), on);
}
void enBoth(std::initializer_list<int32_t> ids, bool on) {
  for (int32_t id : ids) enBoth(id, on);
}

bool pointSelected() { return SELCONTOUR > 0 && SELPOINT > 0; }
bool composite() { return NODESUNIT::NODES.NumComponents > 0; }
int32_t level() { return ZELK3H::EDITLEVEL; }

// Insert clipboard puts the copied outline behind the glyph: it is offered only while the
// clipboard holds contours (not after Clear clipboard, nor with components or metrics alone).
bool outlineCopied() { return COPY != 0 && NODESUNIT::NODESCLIP.NumContours > 0; }

// The slot of the selected point when the selection names one of the outline.
int selectedSlot() {
  const auto& n = NODESUNIT::NODES;
  if (SELCONTOUR < 1 || SELCONTOUR > n.NumContours || SELPOINT < 1 || SELPOINT > n.ContourCount[SELCONTOUR])
    return 0;
  const int slot = NODESUNIT::NODEREF(SELCONTOUR, SELPOINT);
  return slot >= 1 && slot <= NODESUNIT::MAXPOINTS ? slot : 0;
}

// The actions of the main window by item (none while there is no main window: its item
// globals are not cleared when it goes), then the registered ones.
std::vector<std::pair<int32_t, QAction*>> menuActions() {
  std::vector<std::pair<int32_t, QAction*>> v;
  if (GLOBAL_HWINDOW) v = {
      {1000, HM1000}, {1001, HM1001}, {1002, HM1002}, {1003, HM1003}, {1004, HM1004}, {1005, HM1005},
      {1006, HM1006}, {1199, HM1199}, {1200, HM1200}, {1201, HM1201}, {1202, HM1202}, {1203, HM1203},
      {1204, HM1204}, {1205, HM1205}, {1499, HM1499}, {1500, HM1500}, {1510, HM1510}, {1501, HM1501},
      {1520, HM1520}, {1522, HM1522}, {1524, HM1524}, {1502, HM1502}, {1503, HM1503}, {1507, HM1507},
      {1504, HM1504}, {1505, HM1505}, {1506, HM1506}, {1560, HM1560}, {1561, HM1561}, {1562, HM1562},
      {1508, HM1508}, {1700, HM1700}, {MI::HM1701B, HM1701B}, {1701, HM1701}, {1702, HM1702},
      {1509, HM1509}, {2000, HM2000}, {2001, HM2001}, {2002, HM2002}, {2003, HM2003}, {2004, HM2004},
      {970, HM970}, {2005, HM2005}, {2006, HM2006}, {2009, HM2009}, {2007, HM2007}, {2500, HM2500},
      {2501, HM2501}, {2502, HM2502}, {2503, HM2503}, {2504, HM2504}, {2511, HM2511}, {2505, HM2505},
      {2506, HM2506}, {2507, HM2507}, {2508, HM2508}, {2509, HM2509}, {MI::HM2510B, HM2510B},
      {2510, HM2510}, {3000, HM3000}, {3001, HM3001}, {3002, HM3002}, {3004, HM3004}, {3003, HM3003},
      {3499, HM3499}, {MI::FIRST3499, HMFIRST3499}, {3500, HM3500}, {3501, HM3501}, {3502, HM3502},
      {3503, HM3503}, {3504, HM3504}, {3505, HM3505}, {4300, HM4300}, {4301, HM4301}, {4306, HM4306},
      {4302, HM4302}, {4303, HM4303}, {4304, HM4304}, {4305, HM4305}, {4501, HM4501},
      {MI::PVVARIATION, HPVARIATION}};
  if (GLOBAL_HMENU) {
    if (auto* m = GLOBAL_HMENU->findChild<QMenu*>(QStringLiteral("hmGridoption"))) v.push_back({1511, m->menuAction()});
    if (auto* m = GLOBAL_HMENU->findChild<QMenu*>(QStringLiteral("hmGuidelines"))) v.push_back({1512, m->menuAction()});
  }
  for (const auto& [id, a] : registered())
    if (a) v.push_back({id, a.data()});
  return v;
}

void applyItem(QAction* a, const TITEMSTATE& s) {
  if (!a) return;
  if (s.enabled) a->setEnabled(*s.enabled);
  if (s.checked) {
    if (*s.checked && !a->isCheckable()) a->setCheckable(true);
    a->setChecked(*s.checked);
  }
  if (s.visible) a->setVisible(*s.visible);
  if (s.caption) a->setText(QString::fromStdString(*s.caption));
}

// Every item CMENUOFF and CMENUPROG share.
void disableCommon() {
  // the items in ascending order, each found from the one before (this runs for every glyph of a
  // run over many glyphs)
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> v = {1000, 1001, 1005, 1509, 4501, 4302, 4303, 1002, 1003, 1004, 1199, 1200,
                              2009, MI::HM2510B, 4300, 4301, 4304};
    for (const auto& [first, last] : {std::pair{1201, 1205}, {1501, 1508}, {2000, 2007}, {2500, 2511}, {3000, 3004},
                                      {3499, 3505}})
      for (int32_t id = first; id <= last; ++id) v.push_back(id);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  auto& items = MENUSTATE.items;
  auto at = items.lower_bound(ids.front());
  for (const int32_t id : ids) {
    at = items.try_emplace(at, id);
    at->second.enabled = false;
    ++at;
  }
}

}  // namespace

TMENUSTATE::TMENUSTATE() { toolEnabled.fill(true); }

TMENUSTATE MENUSTATE;

TITEMSTATE ITEMSTATE(int32_t id) {
  const auto it = MENUSTATE.items.find(id);
  return it == MENUSTATE.items.end() ? TITEMSTATE{} : it->second;
}
bool ITEMENABLED(int32_t id) { return ITEMSTATE(id).enabled.value_or(true); }
bool ITEMCHECKED(int32_t id) { return ITEMSTATE(id).checked.value_or(false); }
bool ITEMVISIBLE(int32_t id) { return ITEMSTATE(id).visible.value_or(true); }
std::string ITEMCAPTION(int32_t id) { return ITEMSTATE(id).caption.value_or(""); }

void RESETMENUSTATE() { MENUSTATE = TMENUSTATE{}; }

void REGISTERMENUACTION(int32_t id, QAction* action) {
  if (action)
    registered()[id] = action;
  else
    registered().erase(id);
}

namespace {
// holds taken and not yet released (a command may hold the menus around a long job, which
// holds them too)
int menuHolds = 0;
bool menuPending = false;
}  // namespace

void HOLDMENUSTATE(bool hold) {
  if (hold) {
    ++menuHolds;
    return;
  }
  if (menuHolds > 0) --menuHolds;
  if (menuHolds > 0 || !menuPending) return;
  menuPending = false;
  APPLYMENUSTATE();
}

void APPLYMENUSTATE() {
  if (menuHolds > 0) {
    menuPending = true;
    return;
  }
  // the palette's and the map's items are ticked while their windows are on, whichever rule
  // ran last: a window closed through its item or its close box shows unticked at once and stays
  // so; kerning mode hides the palette for as long as it lasts, and its item follows it there
  // and back
  for (const auto& [id, on] : {std::pair{1499, TOOLSON}, {1500, CMAPON}})
    if (const auto it = MENUSTATE.items.find(id); it != MENUSTATE.items.end() && it->second.checked)
      it->second.checked = on;
  if (const auto it = MENUSTATE.items.find(1499); it != MENUSTATE.items.end()) it->second.checked = TOOLSON && !KERNON;
  for (const auto& [id, a] : menuActions()) {
    const auto it = MENUSTATE.items.find(id);
    if (it != MENUSTATE.items.end()) applyItem(a, it->second);
  }
  DISABLEUNREGISTERED();
  applyPalette();
  if (SHOWFILLBUTTON > 0) CCTOOLBARCOCOA::CCTOOLBAR_SETBUTTON(SHOWFILLBUTTON, MENUSTATE.showFillSelected);
  if (EDITRESTRICTEDBUTTON > 0 && !MENUSTATE.editRestrictedIcon.empty())
    CCTOOLBARCOCOA::CCTOOLBAR_SETICON(EDITRESTRICTEDBUTTON, MENUSTATE.editRestrictedIcon);
}

namespace {

// The handler names of actions as last read, with the actions they were read from: an action is
// given its handler name once, when it is made, so a name found is read again only for an action
// not seen in that place before (the menus take their state many times in a command). An action
// without one is asked again each time (the toolbar's buttons are named after they are made).
struct THandlerNames {
  struct Entry {
    QPointer<QAction> action;
    std::optional<std::string> name;  // none: the action has no handler
  };
  std::vector<Entry> entries;

  // Makes the entries those of `list`, reading the names of the actions that changed.
  template <class List>
  void follow(const List& list) {
    entries.resize(size_t(list.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      QAction* a = list[qsizetype(i)];
      Entry& e = entries[i];
      if (a && e.action.data() == a && e.name) continue;
      e.action = a;
      const QVariant h = a ? a->property("handler") : QVariant();
      e.name = h.isValid() ? std::optional<std::string>(h.toString().toStdString()) : std::nullopt;
    }
  }
};

}  // namespace

void DISABLEUNREGISTERED() {
  if (!HWINDOW || GLOBAL_HWINDOW != HWINDOW) return;
  // menu items, pop-up items and toolbar buttons all carry the name of their handler; an item that
  // opens a sub-menu needs none
  // Toolbar buttons follow the menu item that runs the same command; the others need a font.
  static const std::map<std::string, QAction**> twins = {
      {"SAVE_GLYPHSBUTTON", &HM1004}, {"ADD_GLYPHS", &HM1005},  {"BUTTON_UNDO", &HM1199},
      {"BUTTON_REDO", &HM1200},       {"NEWGLYPH", &HM2500},    {"CLEARGLYPH", &HM2503},
      {"GLYPH_METRICS", &HM2507},     {"GLYPH_INFO", &HM2508},  {"TRACE_GRAPHIC", &HM2510},
      {"RUN_ACTION", &HM4304}};
  static THandlerNames toolbar, window;
  std::vector<QAction*> items(size_t(std::max(0, CCTOOLBARCOCOA::NUMITEMS)));
  for (int32_t n = 1; n <= CCTOOLBARCOCOA::NUMITEMS; ++n) items[size_t(n - 1)] = CCTOOLBARCOCOA::ITEMACTION(n);
  toolbar.follow(items);
  for (size_t i = 0; i < items.size(); ++i) {
    QAction* a = items[i];
    if (!a) continue;
    const std::string h = toolbar.entries[i].name.value_or(std::string());
    if (h == "EDIT_RESTRICTED") {
      // the toggle works on the default outline of a glyph with masters only
      a->setEnabled(FOPEN && ZELK3H::VARSEL == 0 && ZELK3H::EDITLEVEL != 0);
      continue;
    }
    const auto twin = twins.find(h);
    a->setEnabled(twin != twins.end() && *twin->second ? (*twin->second)->isEnabled() : FOPEN);
  }
  const QList<QAction*> all = HWINDOW->findChildren<QAction*>();
  window.follow(all);
  for (qsizetype i = 0; i < all.size(); ++i) {
    QAction* a = all[i];
    const std::optional<std::string>& h = window.entries[size_t(i)].name;
    if (!h || a->menu()) continue;
    if (!HWINDOW->HASHANDLER(*h)) a->setEnabled(false);
  }
}

void CMENUUNDO() {
  en(1199, UNDOUNIT::NUMBERUNDOS() > 0);
  en(1200, UNDOUNIT::NUMBERREDOS() > 0);
  en(1203, CLIPHOLDSOUTLINE() && level() == 0);
  en(1204, COPY != 0);
  en(1205, COPY != 0);
  if (!KERNON && !ZELK3H::VARON) en(MI::HM1701B, outlineCopied());
  APPLYMENUSTATE();
}

bool REVERSEATMASTER() {
  return FOPEN && level() > 0 && ZELK3H::VARON && ZELK3H::VARSEL > 0 &&
         ZELK3SEAMS::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1));
}

void CMENUPOINTS() {
  const bool sel = pointSelected();
  const bool comp = composite();
  const bool any = SELPOINTS > 0;
  // 1. the single selected point
  if (sel) {
    enBoth({3499, MI::FIRST3499, 3500, 3501, 3502, 3503, 3504, 3505}, true);
  } else {
    enBoth({3499, MI::FIRST3499}, false);
    if (!any) enBoth(3500, false);
    enBoth({3501, 3502, 3503, 3504, 3505}, false);
  }
  // 2. contour commands
  enRange(3000, 3004, any);
  // 3.-5. composites and glyphs with masters
  if (comp || level() > 0) {
    enBoth({3499, MI::FIRST3499, 3500, 3501, 3502, 3503}, false);
    en(3004, false);
    if (any) enBoth(3500, true);
  }
  if (comp) en({3000, 3001, 3002}, false);
  if (any && !comp) enBoth({3500, 3505}, true);
  // 6.-7. the point type marks
  for (int32_t n : {3501, 3502, 3503}) {
    chk(n, false);
    chk(con(n), false);
  }
  const int slot = selectedSlot();
  if (sel && !comp && slot) {
    if (SELPOINT == 1 || !NODESUNIT::CONTOURCLOSED(SELCONTOUR)) enBoth(MI::FIRST3499, false);
    int kind;
    if (VIEWMODE == 1) {
      const uint8_t f = NODESUNIT::NODES.PointFlags[slot];
      kind = !(f & NODESUNIT::PF_ONCURVE) ? 2 : ((f & NODESUNIT::PF_LINKED) ? 1 : 0);
      chk(con(3501 + kind), true);
    } else {
      kind = SELNODE ? 0 : 1;
      chk(con(3501 + kind), true);
      if (kind == 1) enBoth(MI::FIRST3499, false);
    }
    chk(3501 + kind, true);
    const bool lastClosed =
        SELPOINT == NODESUNIT::NODES.ContourCount[SELCONTOUR] && NODESUNIT::CONTOURCLOSED(SELCONTOUR);
    if ((lastClosed || SELPOINT == 1) && SELNODE && kind == 1) en(MI::CON3502, false);
  }
  // 8. the pop-up's own items
  en({MI::CON3506, MI::CON3505}, true);
  if (comp) {
    en(MI::CON3506, false);
    en(MI::CON3505, any);
  }
  // 9.-11. editing levels
  if (level() > 0) enBoth({3500, 3501, 3502, 3503}, false);
  if (level() == 2) en(3003, false);
  if (level() == 1 && !any && SELPOINT > 0 && (SELPOINT > 1 || !SELNODE)) enBoth({3500, 3501, 3502}, true);
  // 12. a master of a glyph with masters is shown: a contour turned round there would leave the
  // default outline and the other masters running the old way, so Reverse waits for the default
  if (REVERSEATMASTER()) en({3000, MI::CON3506}, false);
  APPLYMENUSTATE();
}

void CMENUGLYPH() {
  const int32_t lvl = level();
  const bool comp = composite();
  const bool master = ZELK3H::VARSEL > 0;
  // 1. Clear glyph
  caption(2503, lvl == 0 ? "Clear glyph" : (master ? "Clear master to default" : "Clear all master outlines"));
  // 2.-3. palette buttons
  auto& t = MENUSTATE.toolEnabled;
  for (int n = 2; n <= 8; ++n) t[n] = lvl == 0 && !comp;
  for (int n = 9; n <= 10; ++n) t[n] = lvl < 2 && !comp;
  for (int n = 15; n <= 18; ++n) t[n] = lvl == 0 && !comp;
  t[18] = !comp;
  for (int n = 12; n <= 14; ++n) t[n] = !((lvl == 1 || lvl == 2) && comp && master);
  for (int n = 5; n <= 6; ++n) t[n] = lvl <= 1 && !comp;
  // off-curve points are those of quadratic outlines: a cubic glyph has none to add
  if (NODESUNIT::NODES.IsCubic) t[6] = false;
  t[1] = t[11] = true;
  // the pressed button is numbered in palette order; a tool is not taken away in the middle of
  // its drag (the release would go to another tool): it gives way at the next refresh after it
  const int32_t active = toolOfButton(CURRENTTOOL);
  // the off-curve tool given up for a cubic glyph still takes the view back to nodes (below)
  const bool offCurveTool = EDITMODE == 6;
  if (active > 0 && !t[size_t(active)] && !(MDOWN && SELTYPE == EDITMODE)) PRESSTOOLBUTTON(1);
  // 4. previews and the glyph number
  const int32_t backSelect = ZELK3SEAMS::BACKSELECT;
  PV_REFRESHTEXT();
  SHOWGLYPHNUM(GGG);
  // 5.-6. toolbar items
  MENUSTATE.showFillSelected = (DIABASE::FILLTYPE & 2) != 0;
  if (!FOPEN || !ZELK3SEAMS::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1)))
    MENUSTATE.editRestrictedIcon = "vardisXN5.icns";
  else
    MENUSTATE.editRestrictedIcon = lvl == 1 ? "varonXN5.icns" : "varXN5.icns";
  // 7. background items
  const auto& back = ZELK3SEAMS::BACKBMP;
  const int32_t backLayer = ZELK3SEAMS::BACKLAYER;
  if (KERNON) {
    // kerning mode shows the pair, not a background: none of the items acts there
    for (const int32_t item : {1700, 1701, 1702}) en(item, false);
    en(MI::HM1701B, false);
  } else {
    // the variable font mode shows the default outline as the background and gives the user's
    // picture or outline back when it ends: nothing can be inserted meanwhile
    en(1700, !ZELK3H::VARON);
    en(MI::HM1701B, !ZELK3H::VARON && outlineCopied());
    en(1701, back.LOADED || BACKNODES.NumContours > 0);
    en(1702, (backLayer == 1 && back.LOADED) || (backLayer == 2 && BACKNODES.NumContours > 0));
  }
  // 8. check marks
  chk(1507, (DIABASE::FILLTYPE & 1) != 0);
  chk(1522, ZELK3H::VALIDATEON);
  chk(1510, PREVIEWSHOWN());
  chk(1701, backLayer > 0);
  chk(1702, backLayer > 0 && ZELK3SEAMS::BACKSELECT != 0);
  chk(1501, KERNON);
  chk(1524, ZELK3H::VARON);
  // 9.-10. outline kind and view
  if (!NODESUNIT::NODES.IsCubic) {
    en(2506, lvl == 0 && FOPEN);
    en(1503, FOPEN);
    chk(1502, VIEWMODE == 1);
    chk(1503, VIEWMODE != 1);
  } else {
    en(2506, false);
    en(2507, FOPEN);
    en(1503, false);
    chk(1502, FOPEN);
    chk(1503, false);
    if (VIEWMODE == 2) {
      if (offCurveTool || EDITMODE == 6) SETVIEWMODE(1);
      CMENUPOINTS();
      SELPOINTS = 0;
      NODESUNIT::ZEROFLAGS(NODESUNIT::NODES);
    }
  }
  // 11.-13.
  if (lvl == 1 || lvl == 2) {
    en({2509, 2510, 2511}, false);
  } else {
    en({2509, 2510}, FOPEN);
    // Decompose follows the outline being edited: a composite decomposed by a command, a
    // transform, a paste or a trace, or brought back by Undo, shows it at once
    en(2511, FOPEN && comp);
  }
  if (!FOPEN) en({2506, 1503, 1502}, false);
  chk(1520, COLOURON);
  // 14.
  ZELK3SEAMS::BACKSELECT = backSelect;
  APPLYMENUSTATE();
}

void CMENUOUTLINE() {
  const TMENUHOLD once;  // the actions take the state once, when every rule has run
  CMENUGLYPH();
  CMENUUNDO();
  CMENUPOINTS();
}

void CMENUFONT() {
  const TMENUHOLD once;  // the actions take the state once, when every rule has run
  // 1. the preview strip
  if (GLOBAL_PREVIEWFORM) GLOBAL_PREVIEWFORM->setVisible(FOPEN && PREVIEWSHOWN());
  PV_REFRESHTEXT();
  // 2.-4. (Exit is a visible item on this platform: it always quits)
  en({1000, 1001, 1005, 1006, 1509, 4501, 4302, 4303, 1499, 1500}, true);
  en(1520, FOPEN && COLOURKIND() != 0);
  SETTITLE();
  chk(1499, TOOLSON && !KERNON);
  chk(1500, CMAPON);
  chk(1501, KERNON);
  // 5. items that need a font
  en({1002, 1003, 1004, 970, 1510, 1522, 1511, 1512, 1524, 2009, MI::HM2510B, MI::FIRST3499, 4300,
      4301, 4304, 4305, 4306},
     FOPEN);
  enRange(1201, 1205, FOPEN);
  // Undo and Redo need a font and a step to undo or redo: a font-wide refresh (after validation,
  // a dialog, ...) must not offer a redo that is not there.
  en(1199, FOPEN && UNDOUNIT::NUMBERUNDOS() > 0);
  en(1200, FOPEN && UNDOUNIT::NUMBERREDOS() > 0);
  enRange(1501, 1508, FOPEN);
  enRange(1560, 1562, FOPEN);
  enRange(2000, 2007, FOPEN);
  enRange(2500, 2510, FOPEN);
  enRange(3000, 3004, FOPEN);
  enRange(3499, 3505, FOPEN);
  // 6.-7.
  en(2511, FOPEN && composite());
  chk(2004, HINTON);
  chk(1561, ZELK3H::GUIDELINES.SHOWN != 0);
  chk(1562, ZELK3H::GUIDELINES.SNAPGUIDES != 0);
  // 8.
  if (FOPEN) {
    CMENUGLYPH();
    caption(1005, "Add (.gfs) data");
  } else {
    caption(1005, "Open (.gfs) data");
    // no glyph, nothing to refuse: the palette is as at start-up until a glyph shows
    MENUSTATE.toolEnabled.fill(true);
    // nothing to put behind a glyph: the background items (and their keys, Ctrl+I and
    // Ctrl+Shift+I) wait for a font, as the sub-menu that holds them does
    en({1700, 1701, 1702, MI::HM1701B}, false);
  }
  // 9.-10. variations
  en(MI::PVVARIATION, ZELK3H::VARON && FONTHASVARIATIONS());
  if (!TTHMOD::DELETEGLYPHSREFUSAL().empty()) en(2505, false);
  // 11. a font-wide refresh (a check mark toggled, a window closed, a glyph validated, a job
  // ended) ends with the clipboard and point rules: the items enabled above for any open font
  // then follow the clipboard and the selection, so that none is offered that would do nothing
  if (FOPEN) {
    CMENUUNDO();
    CMENUPOINTS();
  }
  APPLYMENUSTATE();
}

void CMENUOFF() {
  disableCommon();
  en({1006, 1520, 1499, 1500, 970, 1510, 1522, 1511, 1512, 4305, 4306}, false);
  enRange(1560, 1562, false);
  APPLYMENUSTATE();
}

void CMENUPROG() {
  disableCommon();
  APPLYMENUSTATE();
}

void PRESSTOOLBUTTON(int32_t n) {
  CURRENTTOOL = 0;
  if (TOOLBOX::HTOOLBOX) TOOLBOX::HTOOLBOX->SELECT(n);
  CURRENTTOOL = (n >= 1 && n <= NUMTOOLS) ? n : 0;
  if (n == 1) EDITMODE = 1;
  DISPLAYBUTTON();
  DISPLAY_CLEAR();
}

void DISPLAYBUTTON() {
  RESETFILLTYPE();
  std::string letters;
  if (EDITMODE == 1 || (EDITMODE >= 8 && EDITMODE <= 10)) {
    if (GRIDSNAP) letters += "G";
    if (ZELK3H::GUIDELINES.SNAPGUIDES) letters += "L";
  }
  const std::string snap = letters.empty() ? "" : "Snap:" + letters;
  LINEHOVER = false;
  std::string text;
  // the pressed button's hint (the palette numbers its buttons in another order than the modes)
  if (EDITMODE > 0 && CURRENTTOOL >= 1 && CURRENTTOOL <= NUMTOOLS) {
    const QToolButton* b = TOOLBOX::HTOOLBOX ? TOOLBOX::HTOOLBOX->button(CURRENTTOOL) : nullptr;
    const std::string& viewHint = MENUSTATE.toolHint[size_t(toolOfButton(CURRENTTOOL))];
    const std::string hint = b ? b->toolTip().toStdString()
                               : (viewHint.empty() ? std::string(TOOLBOX::BUTTONS[size_t(CURRENTTOOL)].hint) : viewHint);
    text = hint + "    " + snap;
  }
  if (KERNON) text = "Kerning mode";
  SETSTATUSPANEL(3, text);
}

void STYLEPALETTE() {
  const bool nodes = VIEWMODE != 2;
  MENUSTATE.toolImage[3] = nodes ? 4 : 23;
  MENUSTATE.toolImage[4] = nodes ? 5 : 24;
  MENUSTATE.toolImage[6] = nodes ? 25 : 8;
  MENUSTATE.toolHint[5] = nodes ? "Straight corner" : "On curve";
  auto* tools = TOOLBOX::HTOOLBOX;
  if (!tools) return;
  // the tool values 3 to 6 are the palette's buttons 3 to 6
  for (int32_t n : {3, 4, 6}) tools->setButtonImage(n, MENUSTATE.toolImage[size_t(n)]);
  tools->setButtonHint(5, MENUSTATE.toolHint[5]);
}

void SETVIEWMODE(int32_t mode) {
  if (!FOPEN) return;
  if (mode == 1 && ZELK3H::EDITLEVEL == 1) {
    ZELK3H::EDITLEVEL = 2;
    CMENUGLYPH();
  }
  if (mode == 1 && VIEWMODE != 1) {
    chk(1502, true);
    chk(1503, false);
    VIEWMODE = 1;
  }
  if (mode == 2 && VIEWMODE != 2) {
    chk(1502, false);
    chk(1503, true);
    VIEWMODE = 2;
    const int slot = selectedSlot();
    if (slot && !NODESUNIT::ONNODE(NODESUNIT::NODES, slot)) SELNODE = false;
  }
  const bool nodes = VIEWMODE == 1;
  for (int32_t id : {int32_t(MI::FIRST3499), int32_t(MI::CONFIRST3499)})
    caption(id, nodes ? "Make first node" : "Make first point");
  for (int32_t id : {3501, int32_t(MI::CON3501)}) caption(id, nodes ? "Unlinked corner curve" : "On curve");
  for (int32_t id : {3502, int32_t(MI::CON3502)}) caption(id, nodes ? "Smooth curve" : "Off curve");
  for (int32_t id : {3503, int32_t(MI::CON3503)}) item(id).visible = nodes;
  STYLEPALETTE();
  DISPLAYBUTTON();
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODESUNIT::NODES);
  ZELK3SEAMS::REPAINTPANEL();
  APPLYMENUSTATE();
}

void RESETFILLTYPE() {
  if (DIABASE::FILLTYPE < 2) return;
  DIABASE::FILLTYPE &= 1;
  MENUSTATE.showFillSelected = false;
  if (SHOWFILLBUTTON > 0) CCTOOLBARCOCOA::CCTOOLBAR_SETBUTTON(SHOWFILLBUTTON, false);
  CMENUGLYPH();
  DOBACKREFRESH();
  ZELK3SEAMS::REPAINTPANEL();
}

}  // namespace ZELK3
