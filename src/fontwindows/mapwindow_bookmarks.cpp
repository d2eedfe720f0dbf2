// The options menu of the map window: bookmarks and the reference-font items.
#include "fontwindows/mapwindow_bookmarks.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <cstdlib>

#include "app/zelk3_filecmds.h"
#include "app/zelk3_globals.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/thcmapwnd.h"
#include "model/diabase_parse.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace MAPWINDOW {

namespace {

// Pixel position divided by the row height, truncated: with CMYADJ 30 a position of 250 gives row
// 3. Without a window it is row 0.
int32_t scrollRow() {
  const int32_t pos = HCMAPWND ? HCMAPWND->position() : 0;
  return pos / (ZELK3::CMYADJ + 50);
}

}  // namespace

int32_t ADDBOOKMARK() {
  if (ZELK3H::NUMBOOKMARKS >= ZELK3H::MAXBOOKMARKS) return 0;
  int32_t slot = 0;
  for (int k = 1; k <= ZELK3H::MAXBOOKMARKS; ++k)
    if (!ZELK3H::BOOKMARKS[k].USED) slot = k;
  // Reached only if NUMBOOKMARKS and the USED flags disagree; both must change together, as here
  // and in REMOVEBOOKMARK.
  if (slot == 0) return 0;
  ZELK3H::Tbookmark& b = ZELK3H::BOOKMARKS[slot];
  b.USED = true;
  ZELK3H::NUMBOOKMARKS += 1;
  const auto& s = ZELK3H::SCRIPTS;
  const int32_t r = DIABASE::RANGESEL;
  // A freed slot keeps its old fields, so the font name is cleared here and set again only for a
  // reference font.
  b.EXTFONT.clear();
  switch (VIEW()) {
    case VIEW_SCRIPTS: b.CAPTION = ">" + (r >= 1 && r <= s.NUMSCRIPTS ? s.SCRIPT[r].NAME : std::string()); break;
    case VIEW_PAGES: b.CAPTION = ">" + (r >= 1 && r <= s.NUMPAGES ? s.PAGE[r].NAME : std::string()); break;
    default:
      if (r <= 1) {
        // In this view range 1 is the open font's own glyph list and range r shows GLYPHLIST[r -
        // 1], so range 3 is the second reference font.
        b.CAPTION = ">Glyph List";
      } else {
        b.EXTFONT = r - 1 <= s.NUMGLYPHLISTS ? s.GLYPHLIST[r - 1].NAME : std::string();
        b.CAPTION = ">" + b.EXTFONT;
      }
      break;
  }
  b.VIEW = ZELK3H::MAPVIEW;
  b.RANGE = r;
  b.LEAD = (HCMAPWND && HCMAPWND->hcombo2->isVisible()) ? HCMAPWND->hcombo2->currentIndex() : 0;
  b.ROW = scrollRow();
  CCMAPMENU();
  return slot;
}

// Compares row distances within the shown view and range. The strict comparison keeps the lower
// slot on a tie: from row 10, slot 2 at row 7 wins over slot 4 at row 13.
int32_t FINDBOOKMARK() {
  if (ZELK3H::NUMBOOKMARKS <= 0) return 0;
  const int32_t row = scrollRow();
  int32_t best = 999999, slot = 0;
  for (int k = 1; k <= ZELK3H::MAXBOOKMARKS; ++k) {
    const ZELK3H::Tbookmark& b = ZELK3H::BOOKMARKS[k];
    if (!b.USED || b.VIEW != ZELK3H::MAPVIEW || b.RANGE != DIABASE::RANGESEL) continue;
    const int32_t d = std::abs(b.ROW - row);
    if (d < best) {
      best = d;
      slot = k;
    }
  }
  return slot;
}

void GOTOBOOKMARK(int32_t slot) {
  Thcmapwnd* w = HCMAPWND;
  if (slot < 1 || slot > ZELK3H::MAXBOOKMARKS || !w) return;
  // A copy, so the restore goes on with the same values after REMOVEBOOKMARK or a window call has
  // changed the slot.
  const ZELK3H::Tbookmark b = ZELK3H::BOOKMARKS[slot];
  ZELK3H::MAPVIEW = static_cast<uint16_t>(b.VIEW);
  w->initcmap();
  DIABASE::RANGESEL = b.RANGE;
  if (VIEW() == VIEW_GLYPHS && b.RANGE > 1) {
    // Reference fonts are looked up again by name, since their index may have changed after other
    // lists were removed. An unknown name gives 0, so RANGESEL becomes 1 and the font's own list
    // is shown after the message.
    const int32_t k = GLYPHLIST::GETGLYPHLISTINDEX(b.EXTFONT);
    DIABASE::RANGESEL = k + 1;
    if (k == 0) {
      WINDOWS2::MESSAGEBOX("External font not loaded. This bookmark will be removed.", "Error", WINDOWS2::MB_WARNING);
      REMOVEBOOKMARK(slot);
    }
  }
  if (DIABASE::RANGESEL < 1 || DIABASE::RANGESEL > w->hcombo->count()) DIABASE::RANGESEL = 1;
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
  w->hcombo->setCurrentIndex(DIABASE::RANGESEL - 1);
  // Combo entry i stands for range i + 1, at least 1, so 0 differs from the entry just chosen when
  // cmapselectionchange() runs.
  DIABASE::RANGESEL = 0;
  w->cmapselectionchange();
  if (b.LEAD > 0 && b.LEAD < w->hcombo2->count()) {
    w->hcombo2->setCurrentIndex(b.LEAD);
    w->Combo2Change();
  }
  // The inverse of scrollRow() with the present row height: row 3 is position 240 at CMYADJ 30 and
  // 300 at CMYADJ 50.
  w->setPosition((ZELK3::CMYADJ + 50) * b.ROW);
  SETCMAPBUTTONS();
}

// The USED test keeps a second removal of the same slot from lowering NUMBOOKMARKS again.
void REMOVEBOOKMARK(int32_t slot) {
  if (slot < 1 || slot > ZELK3H::MAXBOOKMARKS || !ZELK3H::BOOKMARKS[slot].USED) return;
  ZELK3H::BOOKMARKS[slot].USED = false;
  ZELK3H::NUMBOOKMARKS -= 1;
}

void REMOVEGBOOKMARKS() {
  if (ZELK3H::NUMBOOKMARKS <= 0) return;
  for (int k = 1; k <= ZELK3H::MAXBOOKMARKS; ++k)
    if (ZELK3H::BOOKMARKS[k].USED && ZELK3H::BOOKMARKS[k].VIEW == VIEW_GLYPHS) REMOVEBOOKMARK(k);
}

void CCMAPMENU() {
  Thcmapwnd* w = HCMAPWND;
  if (!w) return;
  w->hMap_Scripts->setChecked(ZELK3H::MAPVIEW == VIEW_SCRIPTS);
  w->hMap_Codepage->setChecked(ZELK3H::MAPVIEW == VIEW_PAGES);
  w->hMap_Glyphlist->setChecked(ZELK3H::MAPVIEW == VIEW_GLYPHS);
  w->hmAddbmk_8350->setEnabled(ZELK3H::NUMBOOKMARKS < ZELK3H::MAXBOOKMARKS);
  // Enabled only where FINDBOOKMARK() finds something, because the delete item removes that
  // nearest bookmark.
  w->hmDeletebmk_8351->setEnabled(FINDBOOKMARK() > 0);
  w->hmDeletefont_8353->setEnabled(ZELK3H::SCRIPTS.NUMGLYPHLISTS > 0 && ONREFERENCEFONT());
  w->hmAddfont_8352->setEnabled(true);
  for (int k = 1; k <= ZELK3H::MAXBOOKMARKS; ++k) {
    const ZELK3H::Tbookmark& b = ZELK3H::BOOKMARKS[k];
    w->hmBmk[k]->setVisible(b.USED);
    // A freed slot keeps its caption, but its item is hidden by the line above.
    if (!b.CAPTION.empty()) w->hmBmk[k]->setText(QString::fromStdString(b.CAPTION));
  }
}

// ---- menu handlers -----------------------------------------------------------------------------

void Thcmapwnd::hmAddbmk_8350Click() {
  if (ZELK3::FOPEN) ADDBOOKMARK();
}

void Thcmapwnd::hmDeletebmk_8351Click() {
  const int32_t slot = FINDBOOKMARK();
  if (slot > 0 && ZELK3::FOPEN) REMOVEBOOKMARK(slot);
}

void Thcmapwnd::hmBmkClick(int32_t slot) {
  if (ZELK3::FOPEN) GOTOBOOKMARK(slot);
}

void Thcmapwnd::hmAddfont_8352Click() {
  if (!ZELK3::FOPEN) return;
  const auto choose = [](const std::string& folder, const std::string& filter) {
    ZELK3::TFILEDIALOG d;
    d.title = "Open";
    d.filter = filter;
    d.filterIndex = 1;
    d.initialDir = folder;
    return ZELK3::CHOOSEFILETOOPEN(d);
  };
  if (!GLYPHLIST::LOADGLYPHLIST(choose)) return;
  ZELK3H::MAPVIEW = VIEW_GLYPHS;
  initcmap();
  // The new list is taken as the last one. Combo index 0 is the font's own list, so with two lists
  // loaded the new one has index 2 and range 3.
  DIABASE::RANGESEL = ZELK3H::SCRIPTS.NUMGLYPHLISTS + 1;
  hcombo->setCurrentIndex(ZELK3H::SCRIPTS.NUMGLYPHLISTS);
  DIABASE::RANGESEL = 0;
  cmapselectionchange();
}

void Thcmapwnd::hmDeletefont_8353Click() {
  if (!ZELK3::FOPEN || !ONREFERENCEFONT()) return;
  GLYPHLIST::REMOVEGLYPHLIST(DIABASE::RANGESEL - 1);
  initcmap();
}

}  // namespace MAPWINDOW
