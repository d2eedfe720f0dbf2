/*
 * Finds, adds, changes and deletes the font's alignment zones from a popup menu. GETALIGNINDEX has
 * to run before the menu is used: it leaves the zone number in BLUEINDEX for the edit and delete
 * commands and the item states in ZONEMENU, which APPLYZONEMENU copies to the actions. Add and
 * edit exchange the two edges with the dialog through ATOP and ABOTTOM, and store them only when
 * CHECKZONE finds no overlap. Zones are numbered from 1 without gaps.
 */
#include "editor/editor_zones.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_status.h"
#include "app/zelk3_command.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace PANELMAIN {

TZONEMENU ZONEMENU;

namespace {

auto& zones() { return ZELK3H::CCDSTORE; }
// Holds the stored count within the limit, so a stored 20 is read as 12 and the loops stay
// bounded.
int count() { return std::clamp<int>(zones().NUMZONES, 0, MAXZONES); }

// The zone list changed: the canvas shows the new bands.
void changed() {
  ZELK3::REPAINTEDIT();
}

// Runs the alignment-zone dialog; false when it was cancelled or its input refused.
bool runDialog() {
  TTHDIA::RUNWRAPPED([] { return TTHDIA::ALIGN_DLG(DIABASE::HWINDOW); });
  // The outcome is read from ATOP, not from the dialog's return value, so callers must fill ATOP
  // and ABOTTOM beforehand.
  return DIABASE::ATOP != DIABASE::NOZONE;
}

// Sorts the edges, so 0 and -15 are stored as top 0 and bottom -15 in either order. CHECKZONE
// relies on that order.
void setZone(int k, int16_t a, int16_t b) {
  zones().ZONETOP[k] = std::max(a, b);
  zones().ZONEBOTTOM[k] = std::min(a, b);
}

void overlapMessage() { WINDOWS2::MESSAGEBOX("Alignment zones overlap.", "Error", WINDOWS2::MB_WARNING); }

}  // namespace

void GETALIGNINDEX(int16_t y) {
  DIABASE::BLUEINDEX = 0;
  ZONEMENU = TZONEMENU{};
  const int n = count();
  if (n == 0) ZONEMENU.deleteAll = false;
  for (int i = 1; i <= n; ++i) {
    int32_t t = ZELK3::YMETRIC(zones().ZONETOP[i]);
    int32_t b = ZELK3::YMETRIC(zones().ZONEBOTTOM[i]);
    // Makes a thin zone easier to hit: one on rows 100 to 102 is tested as rows 98 to 103.
    if (b - t < 6) {
      t -= (6 - (b - t)) / 2;
      b += (6 - (b - t)) / 2;
    }
    if (t <= y && y <= b) DIABASE::BLUEINDEX = static_cast<uint16_t>(i);
  }
  if (DIABASE::BLUEINDEX == 0) {
    ZONEMENU.edit = ZONEMENU.del = false;
  } else {
    ZONEMENU.add = false;
    if (DIABASE::BLUEINDEX == 1) ZONEMENU.deleteAll = false;
  }
}

bool CHECKZONE(int16_t top, int16_t bottom, int16_t index) {
  const int16_t hi = std::max(top, bottom), lo = std::min(top, bottom);
  const int n = count();
  for (int i = 1; i <= n; ++i) {
    if (i == index) continue;
    const int16_t e = zones().ZONETOP[i], f = zones().ZONEBOTTOM[i];
    // The first test catches a new top inside the stored zone, the others a stored edge inside the
    // new one. Against a stored 500 to 510, a new 510 to 520 fails and 511 to 520 passes.
    if ((f <= hi && hi <= e) || (lo <= e && e <= hi) || (lo <= f && f <= hi)) return false;
  }
  return true;
}

void hmAdd_30Click() {
  if (!ZELK3::FOPEN) return;
  const int n = count();
  if (n >= MAXZONES) {
    WINDOWS2::MESSAGEBOX("Too many alignment zones.", "Error", WINDOWS2::MB_WARNING);
    return;
  }
  DIABASE::ATOP = DIABASE::ABOTTOM = 0;
  // If the dialog is cancelled, this number stays behind, but it lies above the count, so edit and
  // delete turn it away.
  DIABASE::BLUEINDEX = static_cast<uint16_t>(n + 1);
  if (!runDialog()) return;
  if (CHECKZONE(DIABASE::ATOP, DIABASE::ABOTTOM, static_cast<int16_t>(n + 1))) {
    zones().NUMZONES = static_cast<uint16_t>(n + 1);
    setZone(n + 1, DIABASE::ATOP, DIABASE::ABOTTOM);
    changed();
  } else {
    overlapMessage();
    ZELK3::REPAINTEDIT();
  }
}

void hmEdit_31Click() {
  const int k = DIABASE::BLUEINDEX;
  if (!ZELK3::FOPEN || k < 1 || k > count()) return;
  const ZELK3::TCOMMAND command;  // a zone given its own top and bottom changes nothing
  DIABASE::ATOP = zones().ZONETOP[k];
  DIABASE::ABOTTOM = zones().ZONEBOTTOM[k];
  if (!runDialog()) return;
  // Passing k leaves the zone's own old edges out of the test, so it can be moved by less than its
  // height.
  if (CHECKZONE(DIABASE::ATOP, DIABASE::ABOTTOM, static_cast<int16_t>(k))) {
    setZone(k, DIABASE::ATOP, DIABASE::ABOTTOM);
    ZELK3::REPAINTEDIT();
  } else {
    overlapMessage();
  }
}

void hmDelete_32Click() {
  if (!ZELK3::FOPEN) return;
  if (WINDOWS2::MESSAGEBOX("Delete zone?", "Delete zone", 36) != WINDOWS2::IDYES) return;
  const int k = DIABASE::BLUEINDEX, n = count();
  // the baseline zone is never deleted on its own
  if (k < 2 || k > n) return;
  // Closes the gap: deleting zone 2 of 4 moves 3 to 2 and 4 to 3, then clears slot 4. BLUEINDEX is
  // not updated and now names the zone that followed.
  for (int i = k; i < n; ++i) {
    zones().ZONETOP[i] = zones().ZONETOP[i + 1];
    zones().ZONEBOTTOM[i] = zones().ZONEBOTTOM[i + 1];
  }
  zones().ZONETOP[n] = zones().ZONEBOTTOM[n] = 0;
  zones().NUMZONES = static_cast<uint16_t>(n - 1);
  changed();
}

void hmDeleteall_33Click() {
  if (!ZELK3::FOPEN) return;
  if (WINDOWS2::MESSAGEBOX("Delete all alignment zones?", "Delete all", 36) != WINDOWS2::IDYES) return;
  // Unlike the single delete, this removes the baseline zone too.
  zones().NUMZONES = 0;
  zones().ZONETOP.fill(0);
  zones().ZONEBOTTOM.fill(0);
  changed();
}

void hmStem_34Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::RUNWRAPPED([] { return TTHDIA::STEM_DLG(DIABASE::HWINDOW); });
}

QMenu* CREATEHINTMENU(QWidget* parent) {
  auto* m = new QMenu(parent);
  m->setObjectName(QStringLiteral("hHintPopupMenu"));
  // The object names are the keys APPLYZONEMENU searches for, so renaming one here alone would
  // leave its item's state unchanged. The menu owns its actions, and parent owns the menu.
  auto item = [m](const char* name, const char* caption, void (*handler)()) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, m, [handler] { handler(); });
  };
  item("hmAdd_30", "Add…", hmAdd_30Click);
  item("hmEdit_31", "Edit…", hmEdit_31Click);
  item("hmDelete_32", "Delete", hmDelete_32Click);
  m->addSeparator();
  item("hmDeleteall_33", "Delete all", hmDeleteall_33Click);
  m->addSeparator();
  item("hmStem_34", "Stem widths…", hmStem_34Click);
  return m;
}

void APPLYZONEMENU(QMenu* menu) {
  if (!menu) return;
  const std::pair<const char*, bool> states[] = {{"hmAdd_30", ZONEMENU.add},
                                                 {"hmEdit_31", ZONEMENU.edit},
                                                 {"hmDelete_32", ZONEMENU.del},
                                                 {"hmDeleteall_33", ZONEMENU.deleteAll}};
  // Separators and the stem item match no name and keep their state.
  for (QAction* a : menu->actions())
    for (const auto& [name, on] : states)
      if (a->objectName() == QLatin1String(name)) a->setEnabled(on);
}

}  // namespace PANELMAIN
