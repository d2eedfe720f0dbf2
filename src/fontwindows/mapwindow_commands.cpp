// The map window's behaviour: selecting rows, the row popups, opening a glyph, mapping and
// unmapping code points, copying, duplicating, taking glyphs over from a reference font,
// renaming, adding to a group, the view key and showing a glyph or character on request.
// NODESUNIT names a namespace "slots": its header comes before any Qt header.
#include "model/nodesunit_core.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "app/diabase.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_links.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_command.h"
#include "fontio/tthmod_post.h"
#include "fontwindows/dlg_dupe.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_rows.h"
#include "fontwindows/mapwindow_shell.h"
#include "fontwindows/thcmapwnd.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/groups.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace MAPWINDOW {

namespace {

// MapClick drops the codes of a run that would pass this value.
constexpr uint32_t LASTCODEPOINT = 0x10FFFF;

bool variableFont() { return ZELK3H::METRICS.VARSTATE != 0; }

void repaintList() {
  if (HCMAPWND) HCMAPWND->hclist->update();
}

// Pushes the current glyph's side bearings into its metrics-linked group and switches linked
// metrics off.
void unlinkMetrics() {
  // GGG() is the current glyph counted from 1, while glyph indices start at 0, hence the - 1 here
  // and the + 1 wherever a glyph is opened.
  const int32_t ggg = SHELL().GGG();
  if (ZELK3SEAMS::UPDATEGROUPMETRICS && ggg >= 1)
    ZELK3SEAMS::UPDATEGROUPMETRICS(NODESUNIT::NODES, static_cast<uint16_t>(ggg - 1), true);
  if (ZELK3SEAMS::UPDATELINKEDMETRICS) ZELK3SEAMS::UPDATELINKEDMETRICS();
  // Clears bit 0 only; the other bits of LINKEDMETRICS stay as they are.
  ZELK3H::METRICS.LINKEDMETRICS &= static_cast<uint8_t>(~1u);
  SHELL().SHOWLINKED();
}

// The Duplicate glyph dialog with the glyph count handed in; the number of copies, 0 = cancelled.
// (The shared launcher TTHDIA.DUPE_DLG does the same once its callers expect a real dialog.)
int32_t RUNDUPE(int32_t glyphs) { return TTHDIA::DUPE_DLG(DIABASE::HWINDOW, glyphs); }

// Rows are counted from 1, and CMAPSEL 0 means that nothing is selected.
bool hasSelection() { return ZELK3::CMAPSEL != 0 && ZELK3::CMAPSELLAST >= ZELK3::CMAPSEL; }

// Reads the rows of the shown script or code page again after a change; the glyph list view has
// nothing to reload here.
void reloadRange() {
  if (VIEW() == VIEW_SCRIPTS) ZELK3H::GETSCRIPT(DIABASE::RANGESEL);
  if (VIEW() == VIEW_PAGES) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
}

// Turns the selection, counted from 1, into the 0-based range of the batch steps: rows 5 to 8
// become 4 to 7. Callers check hasSelection() first, as CMAPSEL 0 would wrap to 65535.
void setBatchRange() {
  DIABASE::ACTIONDATA.FIRST = static_cast<uint16_t>(ZELK3::CMAPSEL - 1);
  DIABASE::ACTIONDATA.LAST = static_cast<uint16_t>(ZELK3::CMAPSELLAST - 1);
}

}  // namespace

void SETCMAPBUTTONS() {
  if (!HCMAPWND) return;
  // Map, Unmap and Edit act on a selected row of an open font (without a font the window lists the
  // code page's characters only, and the buttons would do nothing)
  const bool on = ZELK3::FOPEN && ZELK3::CMAPSEL != 0 && !ONREFERENCEFONT();
  for (QPushButton* b : {HCMAPWND->hb1, HCMAPWND->hb2, HCMAPWND->hb3}) b->setEnabled(on);
}

// ---- mouse ---------------------------------------------------------------------------------------

void Thcmapwnd::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
  // Control with any button counts as a right click, so this test comes before the one for the
  // left button.
  if (button == Qt::RightButton || (shift & Qt::ControlModifier)) {
    HCMAPWNDRIGHTMOUSEDOWN(shift, x, y);
    return;
  }
  if (button != Qt::LeftButton) return;
  clickX = x;
  clickY = 255;
  const int32_t pitch = ROWPITCH();
  const bool adjustable = ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::CMADJUST) != 0 && !ZELK3::KERNON;
  if (adjustable && CMDOWN == 0) {
    // Window y of the lower edge of the first selected row. With CMAPSEL 3, pitch 80 and position
    // 100 it is 140, and a press at y 136 to 154 starts the height drag. The left strip is
    // excluded, as ListDblClick gives it a meaning of its own.
    const int32_t e = ZELK3::CMAPSEL * pitch - position();
    if (ZELK3::CMAPSEL != 0 && x > 14 && e - 5 < y && y < e + 15) {
      // CMDOWN is the drag mode: 0 none, 1 column divider, 2 row height. The height and pointer
      // position at the press are kept so that MouseMove can work from the start of the drag.
      CMDOWN = 2;
      CMYADJTEMP = ZELK3::CMYADJ;
      YMTEMP = y;
      CMSCROLLTEMP = position();
      return;
    }
    if (ZELK3::CMXADJ + 45 < x && x < ZELK3::CMXADJ + 55) {
      CMDOWN = 1;
      hclist->setCursor(Qt::SizeHorCursor);
      return;
    }
  }
  hclist->update();
  // The anchor is the top row of the old selection, not the row last clicked. With rows 5 to 9
  // selected, a Shift click on 7 gives 5 to 7 and one on 3 gives 3 to 5.
  const int32_t anchor = ZELK3::CMAPSEL;
  const int32_t n = ROWAT(y, position());
  if (n < 1 || n > ROWCOUNT()) {
    // below the last row: nothing is selected
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    SETCMAPBUTTONS();
    return;
  }
  ZELK3::CMAPSEL = n;
  ZELK3::CMAPSELLAST = n;
  // Offset of the click inside its row, read later by ListDblClick: row 3 with pitch 80, position
  // 100 and y 90 gives 30.
  clickY = y - ((n - 1) * pitch - position());
  if ((shift & (Qt::ShiftModifier | Qt::AltModifier)) && anchor != 0) {
    ZELK3::CMAPSEL = std::min(anchor, n);
    ZELK3::CMAPSELLAST = std::max(anchor, n);
  }
  SETCMAPBUTTONS();
  hclist->update();
}

void Thcmapwnd::MouseMove(int32_t x, int32_t y) {
  if (ZELK3LINKS::GETNUM(ZELK3LINKS::NUM::CMADJUST) == 0 || ZELK3::KERNON) return;
  const int32_t w = listWidth(), h = listHeight();
  if (CMDOWN == 0) {
    const int32_t e = ZELK3::CMAPSEL * ROWPITCH() - position();
    if (ZELK3::CMXADJ + 45 < x && x < ZELK3::CMXADJ + 65 && 15 < y && y < h - 15) {
      hclist->setCursor(Qt::SizeHorCursor);
    } else if (ZELK3::CMAPSEL != 0 && e - 5 < y && y < e + 15 && 15 < x && x < w - 15) {
      hclist->setCursor(Qt::SizeVerCursor);
    } else {
      hclist->unsetCursor();
    }
    return;
  }
  // Leaving the list area ends the drag; the size reached so far is kept.
  if (!(0 < x && x <= w - 20 && 0 < y && y <= h)) {
    CMDOWN = 0;
    return;
  }
  if (CMDOWN == 1) {
    // The divider is drawn from CMXADJ + 50, so x - 50 keeps it under the pointer. The next line
    // holds it at least 60 pixels from the right edge: in a list 400 wide CMXADJ stops at 290. A
    // very narrow list gives 0.
    ZELK3::CMXADJ = std::max(0, x - 50);
    if (w - 60 < ZELK3::CMXADJ + 50) ZELK3::CMXADJ = std::max(0, w - 110);
  } else {
    const int32_t sel = ZELK3::CMAPSEL;
    // Scroll position relative to the top of the first selected row. Keeping it constant holds
    // that row still while the rows above it grow: at position 200 with CMYADJ 30 and row 5 it is
    // -120, so at CMYADJ 40 the new position is 240 and the row stays 120 pixels down.
    const int32_t s = position() - (ZELK3::CMYADJ + 50) * (sel - 1);
    const int32_t n = y + CMYADJTEMP - YMTEMP;
    // Heights that would need a negative scroll position are passed over.
    if (s + (n + 50) * (sel - 1) >= 0) {
      ZELK3::CMYADJ = std::clamp(n, 0, 100);
      // The range is set before the position, since a scroll bar keeps its value within its range.
      hcScrollBar->setMaximum(std::max(0, ROWCOUNT() * (ZELK3::CMYADJ + 51) - h));
      SCROLLY = s + (sel - 1) * (ZELK3::CMYADJ + 50);
      setPosition(SCROLLY);
    }
  }
  hclist->update();
}

void Thcmapwnd::MouseUp() {
  if (CMDOWN != 0) hclist->unsetCursor();
  CMDOWN = 0;
}

// Opens a popup only for a click inside the selection, which it leaves unchanged. Otherwise
// lastPopup stays null and no menu appears.
void HCMAPWNDRIGHTMOUSEDOWN(Qt::KeyboardModifiers, int32_t, int32_t y) {
  Thcmapwnd* w = HCMAPWND;
  if (!w) return;
  w->lastPopup = nullptr;
  const int32_t n = ROWAT(y, w->position());
  if (ZELK3::CMAPSEL == 0 || n < ZELK3::CMAPSEL || n > ZELK3::CMAPSELLAST) return;
  const bool one = ZELK3::CMAPSEL == ZELK3::CMAPSELLAST;
  QMenu* menu = nullptr;
  if (ONREFERENCEFONT()) {
    w->hmTransmap_282->setEnabled(!variableFont());
    w->hmTransmerge_283->setEnabled(!variableFont());
    w->hmCopy_280->setEnabled(one);
    menu = w->hmexternal;
  } else {
    uint32_t code = 0;
    // Only the first selected row decides which items are enabled, even when several are selected.
    const uint16_t g = GETGLYPHINCMAP(ZELK3::CMAPSEL, code);
    w->hmCopy_80->setEnabled(one && g != 0);
    w->hmDuplicate_81->setEnabled(g != 0);
    // Several rows can be renamed together only in the glyph list view; PSRENAME applies the same
    // condition.
    w->hmPSname_82->setEnabled(g != 0 && (one || VIEW() == VIEW_GLYPHS));
    w->hmAdd2group_83->setEnabled(GROUPS::NUMGROUPS > 0);
    menu = w->hmglyphs;
  }
  w->lastPopup = menu;
  if (w->POPUP) w->POPUP(menu);
}

// ---- opening a glyph -------------------------------------------------------------------------------

uint16_t EDITSELGLYPH() {
  if (ONREFERENCEFONT() || ZELK3::CMAPSEL == 0) return 0;
  TSHELL& s = SHELL();
  uint32_t c = 0;
  uint16_t g = 0;
  if (VIEW() == VIEW_GLYPHS) {
    g = static_cast<uint16_t>(ZELK3::CMAPSEL - 1);
    c = TTHMOD::GETGUCODE(g);
  } else {
    g = GETGLYPHINCMAP(ZELK3::CMAPSEL, c);
  }
  // Only a row with a code but no glyph, in a script or code page view, goes on to the question
  // below. In the glyph list view glyph 0 is opened like the others.
  if (g != 0 || c == 0 || VIEW() == VIEW_GLYPHS) {
    // The current glyph is saved before GETGLYPH puts another in its place.
    s.SAVEGLYPH(s.GGG());
    s.SETGGG(g + 1);
    s.GETGLYPH(s.GGG());
    s.SHOWGLYPHNUM(s.GGG());
    s.CLEARUNDO();
    repaintList();
    return g;
  }
  s.SAVEGLYPH(s.GGG());
  repaintList();
  if (WINDOWS2::MESSAGEBOX("No glyph is mapped to this character.\n\rCreate a new glyph mapped to this character?",
                           "New glyph", WINDOWS2::MB_OKCANCEL_QUESTION) == WINDOWS2::IDCANCEL)
    return 0;
  // at the glyph limit no glyph is added, and the code point is not given to the current glyph
  if (!s.MAKENEWGLYPH()) return 0;
  s.GETGLYPH(s.GGG());
  s.SHOWGLYPHNUM(s.GGG());
  s.CLEARUNDO();
  // MAKENEWGLYPH has made the new glyph current, so its index comes from GGG(). It is saved before
  // the code point is mapped to it.
  g = static_cast<uint16_t>(s.GGG() - 1);
  s.SAVEGLYPH(g + 1);
  TTHMOD::SETCMAP(g, static_cast<uint16_t>(c), static_cast<uint16_t>(DIABASE::RANGESEL));
  repaintList();
  return g;
}

void Thcmapwnd::ListDblClick() {
  if (ZELK3::FOPEN) {
    const uint16_t g = EDITSELGLYPH();
    // The left 14 pixels of a row hold two hot spots: the part below CMYADJ + 31 opens the
    // variation window and the top 14 pixels open the colour view. Each needs a glyph of that kind
    // and does nothing while its mode is already on.
    if (0 <= clickX && clickX < 14) {
      if (clickY > ZELK3::CMYADJ + 31 && !ZELK3H::VARON && ZELK3SEAMS::GLYPHHASMASTER &&
          ZELK3SEAMS::GLYPHHASMASTER(g))
        SHELL().OPENVARWINDOW();
      if (clickY >= 0 && clickY < 14 && !ZELK3::COLOURON && ZELK3SEAMS::ISCOLOURGLYPH &&
          ZELK3SEAMS::ISCOLOURGLYPH(g))
        SHELL().OPENCOLOURVIEW();
    }
  }
  SHELL().FOCUSMAIN();
}

void Thcmapwnd::EditClick() {
  if (!ZELK3::FOPEN) return;
  EDITSELGLYPH();
  SHELL().FOCUSMAIN();
}

// ---- mapping ----------------------------------------------------------------------------------------

void Thcmapwnd::MapClick() {
  if (!ZELK3::FOPEN || !hasSelection() || ONREFERENCEFONT()) return;
  const ZELK3::TCOMMAND command;  // the character map changes, unless mapped as it was
  TSHELL& s = SHELL();
  unlinkMetrics();
  const int32_t view = VIEW();
  const int32_t span = ZELK3::CMAPSELLAST - ZELK3::CMAPSEL;
  uint32_t u = 0;
  if (view == VIEW_GLYPHS) {
    // UCHARMAP carries data both ways. It goes in with the first glyph in the low word and the
    // last in the high word, so rows 5 to 8 give 0x00070004. It comes back as the first code
    // point, or 0 to map nothing.
    DIABASE::UCHARMAP = WINDOWS2::MAKELONG(static_cast<uint16_t>(ZELK3::CMAPSEL - 1),
                                           static_cast<uint16_t>(ZELK3::CMAPSELLAST - 1));
    TTHDIA::PREDIALOG();
    TTHDIA::MAPGLYPH_DLG(this);
    TTHDIA::POSTDIALOG();
    u = DIABASE::UCHARMAP;
    if (u == 0) return;
  }
  uint32_t a = 0;
  if (view == VIEW_SCRIPTS) {
    uint32_t code = 0;
    // Called for the code of the first row only; the glyph it returns is not used.
    GETGLYPHINCMAP(ZELK3::CMAPSEL, code);
    a = code;
  }
  s.SAVEGLYPH(s.GGG());
  LOADROWTABLE();  // the codes of a code page's rows
  // First glyph of the run: in the glyph list view the selected glyph, elsewhere the current one.
  // With glyph 10 current and three character rows selected, glyphs 10, 11 and 12 go to those rows
  // in order.
  const int32_t b = view == VIEW_GLYPHS ? ZELK3::CMAPSEL - 1 : s.GGG() - 1;
  const auto range = static_cast<uint16_t>(DIABASE::RANGESEL);
  // a code that shows its glyph already is left as it is: mapping it again would only clear the
  // glyph's stored name
  const auto map = [range](uint16_t g, uint32_t code) {
    if (code == 0 || TTHMOD::GETCMAPEX(code) != g) TTHMOD::SETCMAPEX(g, code, range);
  };
  for (int32_t k = 0; k <= span; ++k) {
    // A run that passes the last glyph of the font leaves the remaining rows unmapped.
    if (b + k >= TTHMOD::NUMGLYPHS) continue;
    const auto g = static_cast<uint16_t>(b + k);
    if (view == VIEW_SCRIPTS) {
      map(g, static_cast<uint16_t>(a + k));
    } else if (view == VIEW_PAGES) {
      const int32_t row = ZELK3::CMAPSEL + k;
      // UCODEBUFFER is indexed by row from 1, so the row is checked before it is read.
      if (row >= 1 && row <= ZELK3H::MAXPAGEBUFFER) map(g, ZELK3H::UCODEBUFFER[row]);
    } else if (u + uint32_t(k) <= LASTCODEPOINT) {
      map(g, u + uint32_t(k));
    }
  }
  repaintList();
  s.PV_REFRESH();
}

void Thcmapwnd::UnmapClick() {
  if (!ZELK3::FOPEN) return;
  TSHELL& s = SHELL();
  if (hasSelection() && !ONREFERENCEFONT()) {
    unlinkMetrics();
    const int32_t view = VIEW();
    const auto range = static_cast<uint16_t>(DIABASE::RANGESEL);
    s.SAVEGLYPH(s.GGG());
    for (int32_t k = 0; k <= ZELK3::CMAPSELLAST - ZELK3::CMAPSEL; ++k) {
      const int32_t row = ZELK3::CMAPSEL + k;
      if (view == VIEW_GLYPHS) {
        // a glyph without a code point has nothing to unmap (code 0 would unmap U+0000)
        const uint32_t code = TTHMOD::GETGUCODEEX(static_cast<uint16_t>(row - 1));
        // Mapping a code to glyph 0 is how it is unmapped.
        if (code != 0) TTHMOD::SETCMAPEX(0, code, range);
      } else {
        // a code without a glyph has nothing to unmap
        uint32_t code = 0;
        if (GETGLYPHINCMAP(row, code) != 0) TTHMOD::SETCMAP(0, static_cast<uint16_t>(code), range);
      }
    }
    repaintList();
  }
  s.PV_REFRESH();
}

// ---- clipboard, duplicate, transfer ------------------------------------------------------------------

void Thcmapwnd::hmCopy_80Click() {
  if (!ZELK3::FOPEN || !hasSelection()) return;
  TSHELL& s = SHELL();
  s.SAVEGLYPH(s.GGG());
  uint32_t code = 0;
  const uint16_t g = GETGLYPHINCMAP(ZELK3::CMAPSEL, code);
  const int32_t current = s.GGG();
  // Borrows the editing buffer: the chosen glyph is loaded into NODES, copied to the clipboard,
  // and the glyph that was open is loaded again at the end. Without the save above, its unsaved
  // changes would be lost.
  s.GETGLYPH(g + 1);
  update();
  NODESUNIT::NODESCLIP = NODESUNIT::NODES;
  s.SETCOPY(2);
  s.CMENUUNDO();
  COPYGLYPHNUM = g;
  s.GETGLYPH(current);
}

void Thcmapwnd::hmCopy_280Click() {
  if (!ZELK3::FOPEN || !ONREFERENCEFONT() || !hasSelection()) return;
  // Emptied first, so that nothing of an earlier copy mixes with the glyph being loaded.
  NODESUNIT::NODESCLIP = NODESUNIT::TNODES{};
  uint16_t code = 0;
  GLYPHLIST::LOADGLYPH2(NODESUNIT::NODESCLIP, code, REFERENCEPATH(DIABASE::RANGESEL),
                        static_cast<uint16_t>(ZELK3::CMAPSEL - 1));
  SHELL().SETCOPY(1);
  SHELL().CMENUUNDO();
}

void Thcmapwnd::hmDuplicate_81Click() {
  if (!ZELK3::FOPEN || !hasSelection()) return;
  const ZELK3::TCOMMAND command;  // copies are new glyphs; none made changes nothing
  TSHELL& s = SHELL();
  // One row asks for the number of copies; a longer selection gets one copy of each glyph after a
  // question. Cancelling either returns before ACTIONDATA is changed.
  if (ZELK3::CMAPSEL == ZELK3::CMAPSELLAST) {
    const int32_t n = RUNDUPE(TTHMOD::NUMGLYPHS);
    if (n == 0) return;
    setBatchRange();
    DIABASE::ACTIONDATA.DUPCOUNT = static_cast<uint16_t>(n);
    s.DOGLOBAL(15, "Duplicating glyph...");
  } else {
    if (WINDOWS2::MESSAGEBOX(
            "Unmapped copies of the selected glyphs will be added to the glyph list. \n\rPress Yes to continue or No "
            "to cancel.",
            "Attention", WINDOWS2::MB_YESNO_QUESTION) == WINDOWS2::IDNO)
      return;
    setBatchRange();
    DIABASE::ACTIONDATA.DUPCOUNT = 1;
    s.DOGLOBAL(15, "Duplicating glyphs...");
  }
  // The copies are added as new glyphs, which lengthens the glyph list, so that view is set up
  // again; the others only reread their range.
  if (VIEW() == VIEW_GLYPHS) {
    initcmap();
  } else {
    reloadRange();
  }
}

namespace {
// Operation 18 appends the glyphs, and 19 puts each onto the glyph its code is mapped to, if there
// is one. TMERGE is read during the run, so it is set before DOGLOBAL; it then decides whether
// contours are added or replaced.
void transfer(int32_t op, bool merge, const char* status) {
  if (!ZELK3::FOPEN || !ONREFERENCEFONT() || !hasSelection()) return;
  if (op == 19 && variableFont()) return;
  TMERGE = merge;
  setBatchRange();
  SHELL().DOGLOBAL(op, status);
}
}  // namespace

void Thcmapwnd::hmTrans_281Click() { transfer(18, false, "Transferring glyphs..."); }
void Thcmapwnd::hmTransmap_282Click() { transfer(19, false, "Transferring glyphs..."); }
void Thcmapwnd::hmTransmerge_283Click() { transfer(19, true, "Merging glyphs..."); }

// ---- names and groups -----------------------------------------------------------------------------------

void Thcmapwnd::hmPSname_82Click() {
  if (ZELK3::FOPEN) PSRENAME();
}

void PSRENAME() {
  if (!hasSelection()) return;
  const ZELK3::TCOMMAND command;  // a name given again as it was changes nothing
  uint32_t code = 0;
  uint16_t first = GETGLYPHINCMAP(ZELK3::CMAPSEL, code);
  uint16_t last = first;
  if (ZELK3::CMAPSELLAST != ZELK3::CMAPSEL) {
    if (VIEW() != VIEW_GLYPHS) return;
    first = static_cast<uint16_t>(ZELK3::CMAPSEL - 1);
    last = static_cast<uint16_t>(ZELK3::CMAPSELLAST - 1);
  }
  const uint16_t c16 = TTHMOD::GETGUCODE(first);
  const uint32_t c = TTHMOD::GETGUCODEEX(first);
  DIABASE::PSFLAG = 0;
  std::string d;
  // d is the default name: the one found for the code, or "uni" with the hex code. A glyph other
  // than 0 without a code gets "glyph" and its index, such as "glyph12".
  if (c != 0 || first == 0) {
    d = TTHMOD::GETPSNAME0(c16);
    if (d.empty()) d = "uni" + TTHMOD::UCHARTOHEX(c);
    DIABASE::TPSNAME = TTHMOD::GETPSNAMEEX(first, c);
    DIABASE::DPSNAME = DIABASE::TPSNAME;
    DIABASE::PSFLAG = TTHMOD::PSLAST;
  } else {
    d = "glyph" + std::to_string(first);
    DIABASE::DPSNAME = d;
    const std::string stored = ZELK3H::OTPS().name(first);
    DIABASE::TPSNAME = stored.empty() ? d : stored;
    // Without a code, 1 says that the default name is offered and 2 that a stored one is.
    DIABASE::PSFLAG = stored.empty() ? 1 : 2;
  }
  reloadRange();
  TTHDIA::PREDIALOG();
  TTHDIA::PSNAME_DLG(HCMAPWND);
  TTHDIA::POSTDIALOG();
  // A name equal to the default is turned into an empty one, so the glyph falls back to its
  // default name. It also stops the loop below, leaving the later glyphs of a range alone.
  if (DIABASE::TPSNAME == d) DIABASE::TPSNAME.clear();
  // Nothing is stored when PSFLAG is 0 after the dialog.
  if (DIABASE::PSFLAG != 0) {
    ZELK3H::OTPSW().setName(first, DIABASE::TPSNAME);
    // Each later glyph gets its name from the one before: for glyphs 4 to 7 the entered name goes
    // to 4, and INCPSNAME is called for 5, 6 and 7 until it returns an empty name.
    for (int32_t g = first + 1; g <= last && !DIABASE::TPSNAME.empty(); ++g)
      DIABASE::TPSNAME = SHELL().INCPSNAME(DIABASE::TPSNAME, g);
  }
  repaintList();
}

void Thcmapwnd::hmAdd2group_83Click() {
  if (!ZELK3::FOPEN) return;
  TTHDIA::PREDIALOG();
  const int32_t group = TTHDIA::SELGROUP_DLG(this);
  TTHDIA::POSTDIALOG();
  // The batch step reads the group from here; 0 means that none was chosen.
  DIABASE::ACTIONDATA.GROUP = group;
  if (group == 0 || !hasSelection()) return;
  setBatchRange();
  SHELL().DOGLOBAL(21, "Adding glyphs...");
}

// ---- keys and requests from other windows -------------------------------------------------------------

bool Thcmapwnd::KeyDown(int key, Qt::KeyboardModifiers shift) {
  // A page is the list height, but at least one row, so the page keys still move in a very low
  // window.
  const int32_t page = std::max(ROWPITCH(), listHeight());
  switch (key) {
    case Qt::Key_PageDown: setPosition(std::min(position() + page, hcScrollBar->maximum())); return true;
    case Qt::Key_PageUp: setPosition(std::max(position() - page, 0)); return true;
    case Qt::Key_Home: setPosition(0); return true;
    case Qt::Key_End: setPosition(hcScrollBar->maximum()); return true;
    default: break;
  }
  if (key != Qt::Key_Y || !(shift & Qt::ControlModifier)) return false;
  if (ZELK3::CMAPON) {
    // Steps through the views 1, 2, 3 and back to 1. The selection is cleared because its row
    // numbers belong to the old view. If the map is hidden, the key only shows it.
    ZELK3H::MAPVIEW = static_cast<uint16_t>(VIEW() % 3 + 1);
    DIABASE::RANGESEL = 1;
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    initcmap();
    resetcmap();
  } else {
    show();
    ZELK3::CMAPON = true;
    SHELL().CHECKMAPPINGITEM();
  }
  return true;
}

// Shows and selects the row with 0-based index h. MAPVIEW and RANGESEL must be set and initcmap()
// called before; the selection is set after cmapselectionchange(), once the range is loaded.
void Thcmapwnd::showRow(int32_t h) {
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
  hcombo->setCurrentIndex(DIABASE::RANGESEL - 1);
  DIABASE::RANGESEL = 0;
  cmapselectionchange();
  ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = h + 1;
  // Leaves one row of context above: h 10 with pitch 80 scrolls to 720, while the selected row 11
  // starts at 800. For h 0 the result is negative and is raised to 0.
  SCROLLY = (h - 1) * ROWPITCH();
  setPosition(std::max(0, SCROLLY));
  SETCMAPBUTTONS();
  hclist->update();
}

// Scrolls no further than needed. With pitch 80, height 400 and position 0, row 7 ends at 560, so
// the position becomes 160; a row already in full view moves nothing.
void Thcmapwnd::ENSUREROWVISIBLE(int32_t r) {
  if (r < 1) return;
  const int32_t top = (r - 1) * ROWPITCH(), bottom = top + ROWPITCH();
  if (top < position()) setPosition(top);
  else if (bottom > position() + listHeight()) setPosition(std::min(bottom - listHeight(), hcScrollBar->maximum()));
  hclist->update();
}

void FOLLOWGLYPH(uint16_t g) {
  Thcmapwnd* w = HCMAPWND;
  // Only the open font's own glyph list follows, where glyph g is in row g + 1. The selection is
  // not changed.
  if (!w || !ZELK3::CMAPON || VIEW() != VIEW_GLYPHS || DIABASE::RANGESEL != 1) return;
  w->ENSUREROWVISIBLE(int32_t(g) + 1);
}

void DISPLAYINMAP(uint8_t kind, uint32_t value) {
  Thcmapwnd* w = HCMAPWND;
  if (!w) return;
  int32_t h = 0;
  if (kind == 1) {
    // Called for RANGEFOUND, the script block of the character; the name is dropped. If no listed
    // block is found, the function returns before the view is changed.
    TTHMOD::GETPSNAME0(value);
    const uint16_t block = TTHMOD::RANGEFOUND;
    if (block == 0 || block > ZELK3H::SCRIPTS.NUMSCRIPTS) return;
    ZELK3H::MAPVIEW = VIEW_SCRIPTS;
    // Rows of a script follow its codes: character 0x416 in a block starting at 0x400 gives 22,
    // which showRow selects as row 23.
    h = static_cast<int32_t>(value) - ZELK3H::SCRIPTS.SCRIPT[block].FIRST;
    w->initcmap();
    DIABASE::RANGESEL = block;
  } else {
    ZELK3H::MAPVIEW = VIEW_GLYPHS;
    DIABASE::RANGESEL = 1;
    w->initcmap();
    h = static_cast<int32_t>(value);
  }
  w->showRow(h);
}

}  // namespace MAPWINDOW
