#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "geometry/nodesunit_bridge.h"
#include "app/zelkmain_glyphcmds.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <memory>

#include "app/diabase.h"
#include "app/thwindow.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_transforms.h"
#include "app/zelk3_undo.h"
#include "editor/thtoolbox.h"
#include "fontwindows/thcmapwnd.h"
#include "fontwindows/thkern.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_command.h"
#include "colour/colourmod.h"
#include "fontio/colourvar_seams.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"
#include "model/tthmod_compose.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELK3 {
uint16_t COPYGLYPHNUM = 0;
}  // namespace ZELK3

namespace ZELKMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;
using NODESUNIT::NODESCLIP;
using NODESUNIT::TNODES;
namespace S = ZELK3SEAMS;

namespace {

void repaint() { REPAINTEDIT(); }
// Rebuilds a composite's outline from its components (a simple glyph keeps its contours).
void recompose() {
  if (NODES.NumComponents > 0) TTHMOD::COMPOSE(THISGLYPH, NODES, GGG, 0, 9999);
}
bool composite() { return NODES.NumComponents > 0; }
// The composite being edited can be drawn out into one outline: its components nest, place
// copies and come to points and contours within what an outline holds, and none contains it.
bool drawsOut() {
  const auto nodes = std::make_unique<TNODES>(NODES);
  const auto temp = std::make_unique<TTHMOD::TEMPGLYPH>(THISGLYPH);
  return TTHMOD::COMPOSE(*temp, *nodes, GGG, 0, 9999);
}

// Selects every contour and every component (Select all, and a transform without a selection).
void selectEverything() {
  SELPOINT = SELCONTOUR = 0;
  CMENUPOINTS();
  for (int c = 1; c <= NODES.NumContours; ++c) SELPOINTS = NODESUNIT::SELECTCONTOUR(c);
  for (int k = 1; k <= NODES.NumComponents; ++k) NODES.ComponentFlags[k] = 1;
  CMENUGLYPH();
  CMENUPOINTS();
}

void clearSelection() {
  SELPOINTS = 0;
  SELPOINT = SELCONTOUR = 0;
  NODESUNIT::ZEROFLAGS(NODES);
}

// The clipboard outline fits into the current glyph.
bool clipFits(bool contours) {
  if (contours) {
    const int used = NODESUNIT::nextFreeSlot(NODES) - 1 + NODESUNIT::nextFreeSlot(NODESCLIP) - 1;
    return NODES.NumContours + NODESCLIP.NumContours <= NODESUNIT::MAXCONTOURS && used <= NODESUNIT::MAXPOINTS;
  }
  return NODES.NumComponents + NODESCLIP.NumComponents <= NODESUNIT::MAXCOMPONENTS;
}

void tooMany() {
  WINDOWS2::MESSAGEBOX("Too many points, contours or components: the clipboard does not fit into this glyph.\r\n"
                       "Nothing was pasted.",
                       "Paste", WINDOWS2::MB_WARNING);
}

}  // namespace

// ---- Edit menu ------------------------------------------------------------------------------------------

void COPYSELECTION() {
  if (SELPOINTS <= 0 || !FOPEN) return;
  if (composite()) {
    NODESCLIP = TNODES{};
    uint16_t n = 0;
    for (int k = 1; k <= NODES.NumComponents; ++k)
      if (NODES.ComponentFlags[k]) NODESCLIP.Components[++n] = NODES.Components[k];
    NODESCLIP.NumContours = 0;
    NODESCLIP.NumComponents = n;
    NODESCLIP.OriginX = NODES.OriginX;
    NODESCLIP.AdvanceX = NODES.AdvanceX;
    NODESCLIP.IsCubic = NODES.IsCubic;
    auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
    TTHMOD::COMPOSE(*temp, NODESCLIP, GGG, 0, 9999);
  } else {
    NODESUNIT::SELECTTOCLIP(NODESCLIP);
    NODESCLIP.OriginX = NODES.OriginX;
    NODESCLIP.AdvanceX = NODES.AdvanceX;
    NODESCLIP.IsCubic = NODES.IsCubic;
  }
  COPY = 1;
  CMENUUNDO();
}

void COPYGLYPH() {
  if (!FOPEN) return;
  NODESCLIP = NODES;
  COPY = 2;
  CMENUUNDO();
  COPYGLYPHNUM = static_cast<uint16_t>(GGG - 1);
}

void PASTE() {
  // a clipboard of nothing (separated points, an empty glyph) pastes nothing: no step, no mark
  if (!CLIPHOLDSOUTLINE() || !FOPEN || ZELK3H::EDITLEVEL != 0) return;
  const bool normal = DIABASE::NORMALPASTE != 0;
  const bool decompose = composite() && (COPY == 1 || normal);
  const bool contourPaste =
      normal || ((!composite() || decompose) && NODES.NumContours > 0) || (COPY == 1 && NODESCLIP.NumComponents == 0);
  const bool glyphAsComponent = !contourPaste && COPY == 2 && NODESCLIP.NumComponents == 0 && COPYGLYPHNUM != GGG - 1;
  const bool componentPaste = !contourPaste && !glyphAsComponent && NODESCLIP.NumComponents > 0;
  // refuse what does not fit before anything changes
  if ((contourPaste && !clipFits(true)) || (glyphAsComponent && NODES.NumComponents >= NODESUNIT::MAXCOMPONENTS) ||
      (componentPaste && !clipFits(false))) {
    tooMany();
    return;
  }
  SAVEUNDO();
  if (NODESCLIP.IsCubic && !NODES.IsCubic) {
    NODES.IsCubic = 1;
    CMENUGLYPH();
  }
  if (decompose) {
    WINDOWS2::MESSAGEBOX("Glyph will be decomposed first", "Decompose", 0);
    NODES.NumComponents = 0;
    THISGLYPH.NUMCOMPONENTS = 0;
  }
  if (contourPaste) {
    const int first = NODES.NumContours + 1;
    SELPOINTS = NODESUNIT::ADDCONTOURS(NODESCLIP);
    // contours of a simple glyph belong to no component
    if (!composite())
      for (int c = first; c <= NODES.NumContours; ++c) NODES.ContourTag[c] = 0;
    NODES.Changed = 1;
    // a composite decomposed first is a plain glyph now, and the selection counts the pasted points
    CMENUOUTLINE();
    PV_REFRESH(true);
    repaint();
  } else if (glyphAsComponent) {
    NODESUNIT::TCOMP comp;
    comp.setGlyph(COPYGLYPHNUM);
    comp.setFlags(NODESUNIT::ARG_1_AND_2_ARE_WORDS | NODESUNIT::ARGS_ARE_XY_VALUES);
    comp.setM22(0x4000);
    comp.setM11(0x4000);
    NODES.NumComponents += 1;
    NODES.Components[NODES.NumComponents] = comp;
    NODES.ComponentFlags[NODES.NumComponents] = 0;
    NODES.Changed = 1;
    recompose();
    CMENUOUTLINE();
    PV_REFRESH(true);
    repaint();
  } else if (componentPaste) {
    for (int k = 1; k <= NODESCLIP.NumComponents; ++k) {
      NODES.NumComponents += 1;
      NODES.Components[NODES.NumComponents] = NODESCLIP.Components[k];
      NODES.ComponentFlags[NODES.NumComponents] = 0;
    }
    NODES.Changed = 1;
    recompose();
    CMENUOUTLINE();
    PV_REFRESH(true);
    repaint();
  }
}

void PASTEMETRICS() {
  if (COPY == 0 || !FOPEN) return;
  const TCOMMAND command;  // the metrics the glyph already has take no step
  SAVEUNDO();  // with the glyph's mark from before, which Undo gives back
  NODES.OriginX = NODESCLIP.OriginX;
  NODES.AdvanceX = NODESCLIP.AdvanceX;
  // new metrics are an edit of the glyph like any other: stored when the glyph is left, and Close
  // and Exit ask to save them (metrics as they were give the mark back on leaving the scope)
  NODES.Changed = 1;
  PV_REFRESH(true);
  repaint();
}

void CLEARCLIPBOARD() {
  COPY = 0;
  CMENUUNDO();
}

// ---- Glyph menu ------------------------------------------------------------------------------------------

void NEWGLYPH() {
  if (!FOPEN) return;
  if (!SAVEGLYPH(GGG)) return;
  if (!MAKENEWGLYPH()) return;
  GETGLYPH(GGG);
  SHOWGLYPHNUM(GGG);
  CLEARUNDO();
  if (ZELK3H::MAPVIEW == 3 && DIABASE::RANGESEL == 1 && MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->INITCMAP();
  repaint();
}

void SELECTALL() {
  if (!FOPEN) return;
  selectEverything();
  DISPLAY_CLEAR();  // the single point it replaces takes its position text along
  repaint();
}

void SELECTNONE() {
  if (!FOPEN) return;
  SELPOINTS = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  CMENUGLYPH();
  CMENUPOINTS();
  repaint();
}

void CLEARGLYPH() {
  if (!FOPEN) return;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  if (S::GLYPHHASMASTER(g)) {
    if (ZELK3H::VARSEL > 0) {
      // the master shown goes back to the default outline
      if (WINDOWS2::MESSAGEBOX("Set this Master Outline to default?", "Clear", 33) == 2) return;
      const TCOMMAND command;  // a master already at the default outline takes no step
      SAVEUNDO();
      NODES = NODESUNIT::BASENODES;
    } else {
      // the default outline shown: every master of the glyph goes, the default outline stays
      if (WINDOWS2::MESSAGEBOX("Erase all Master Outlines from this variable glyph?\n\r"
                               "Note: Default outline will remain untouched.\n\r"
                               "This operation cannot be reversed or undone.",
                               "Clear glyph", 33) == 2)
        return;
      if (!SAVEGLYPH(GGG)) return;  // an edit that cannot be stored keeps the masters (the user was told)
      S::CLEAR_VAR_MASTERS(g);
      ZELK3H::VARSEL = 0;
      // the glyph opens again without masters: editing is no longer restricted, and no undo step
      // may bring back an outline that belonged to a master
      GETGLYPH(GGG);
      CLEARUNDO();
      SELPOINTS = SELPOINT = SELCONTOUR = 0;
      CMENUGLYPH();
      CMENUPOINTS();
      PV_REFRESH(true);
    }
    repaint();
    if (CMAPON) S::REPAINTMAP();
    if (ZELK3H::VARON) S::REPAINTVAR();
    return;
  }
  if (WINDOWS2::MESSAGEBOX("Erase all contours?", "Clear glyph", 33) == 2) return;
  const TCOMMAND command;  // an empty glyph stays as it was: no step, no mark
  SAVEUNDO();
  SELCONTOUR = SELPOINT = 0;
  CMENUPOINTS();
  NODES.Changed = 1;
  NODES.NumComponents = 0;
  NODES.NumContours = 0;
  NODES.NumPoints = 0;
  SELPOINTS = 0;
  CMENUGLYPH();
  CMENUPOINTS();
  PV_REFRESH(true);
  repaint();
}

void RESTOREGLYPH() {
  if (!FOPEN) return;
  if (WINDOWS2::MESSAGEBOX("Restore Glyph?", "Restore", 33) == 2) return;
  const TCOMMAND command;  // a glyph not edited comes back as it is: no step
  SAVEUNDO();
  SELPOINT = SELCONTOUR = SELPOINTS = 0;
  CMENUPOINTS();
  CMENUUNDO();
  GETGLYPH(GGG);
  repaint();
}

void DECOMPOSE_GLYPH() {
  if (!FOPEN || !composite()) return;
  if (!drawsOut()) {
    WINDOWS2::MESSAGEBOX("This composite glyph cannot be decomposed: drawn out, its components would pass what one "
                         "outline can hold (" + std::to_string(NODESUNIT::MAXPOINTS) + " points, " +
                         std::to_string(NODESUNIT::MAXCONTOURS) + " contours, " +
                         std::to_string(TTHMOD::MAXCOMPOSEDEPTH) + " levels of nesting) or contain the glyph "
                         "itself.\r\nThe glyph is left as it was.",
                         "Decompose", WINDOWS2::MB_WARNING);
    return;
  }
  if (WINDOWS2::MESSAGEBOX("Decompose composite glyph?", "Decompose", 33) == 2) return;
  if (S::GLYPHHASMASTER(static_cast<uint16_t>(GGG - 1))) {
    DECOMPOSEVARGLYPH();
  } else {
    SAVEUNDO();
  }
  THISGLYPH.NUMCOMPONENTS = 0;
  NODES.NumComponents = 0;
  NODES.Changed = 1;
  CMENUOUTLINE();
  repaint();
}

void TOPOSTSCRIPT() {
  if (FOPEN && ZELK3H::EDITLEVEL == 0) {
    SAVEUNDO();
    NODES.Changed = 1;
    NODES.IsCubic = 1;
  }
  SETVIEWMODE(1);
  TOOLBOX::PRESSBUTTON(1);
  CMENUGLYPH();
  repaint();
}

// ---- Contour menu ----------------------------------------------------------------------------------------

void REVERSE() {
  if (composite()) return;
  REVERSESELECTED();
}

void HFLIP() {
  if (!FOPEN || composite()) return;
  FLIPSELECTED(true);
}

void VFLIP() {
  if (!FOPEN || composite()) return;
  FLIPSELECTED(false);
}

void REMOVEOVERLAP() {
  if (!FOPEN) return;
  const TCOMMAND command;  // contours with nothing to merge take no step
  SAVEUNDO();
  bool unchanged = false;
  const int32_t merged = NODESUNIT::BMERGEOVERLAPSELECTED(NODES, VIEWMODE, &unchanged);
  if (merged == NODESUNIT::MERGE_FAILED) {
    // the outline is exactly as it was: nothing to mark or to rebuild
    WINDOWS2::MESSAGEBOX("The overlaps of these contours could not be removed. The outline is unchanged.", "Error",
                         48);
  } else if (!unchanged) {
    NODES.Changed = 1;
    NODESUNIT::ADDALLCONTROLS();
  }
  // nothing to merge: the glyph keeps its points, instructions and hints, as if not edited
  clearSelection();
  CMENUPOINTS();
  PV_REFRESH(true);
  repaint();
}

namespace {

// Delete contour in a glyph with masters (the edit restriction lifted): only the first selected
// contour or component goes, from the outline and from every master at once; the glyph is stored
// and undo cleared, since the masters cannot be undone. An outline that no longer matched the
// masters before the deletion keeps the contour.
void DELETEVARCONTOUR(uint16_t g) {
  const bool comp = composite();
  int found = 0;
  if (!comp) {
    for (int c = 1; c <= NODES.NumContours && !found; ++c)
      if (NODESUNIT::IFSELCONTOUR(c, VIEWMODE)) found = c;
  } else {
    for (int k = 1; k <= NODES.NumComponents && !found; ++k)
      if (NODES.ComponentFlags[k]) found = k;
  }
  if (!found) return;
  if (S::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, NODESUNDO) != 0) {
    NODES = NODESUNDO;
    return;
  }
  if (!comp) {
    NODESUNIT::DELETECONTOUR(found);
    if (SELCONTOUR == found) {
      SELCONTOUR = 0;
      CMENUPOINTS();
    } else if (SELCONTOUR > found) {
      --SELCONTOUR;
    }
    S::VARREMOVECONTOUR(NODES, NODESUNIT::BASENODES, g, static_cast<uint16_t>(found));
    SAVEGLYPH(GGG);
  } else {
    NODESUNIT::DELETECOMPONENT(found);
    S::VARREMOVEPOINT(NODES, NODESUNIT::BASENODES, g, static_cast<uint16_t>(found));
    if (NODES.NumComponents == 0) NODES.NumContours = NODESUNIT::BASENODES.NumContours = 0;
    recompose();
    SAVEGLYPH(GGG);
    GETGLYPH(GGG);
  }
  ZELK3H::EDITLEVEL = 1;
  CLEARUNDO();
}

}  // namespace

void DELETECONTOUR() {
  if (SELPOINTS <= 0 || !FOPEN || ZELK3H::EDITLEVEL >= 2) return;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  const bool masters = S::GLYPHHASMASTER(g);
  // the contour goes from every master too: they first follow the outline as it is, or nothing goes
  if (masters && !MASTERSFOLLOW(NODES)) return;
  SAVEUNDO();
  NODES.Changed = 1;
  if (masters) {
    DELETEVARCONTOUR(g);
  } else if (!composite()) {
    int c = 1;
    while (c <= NODES.NumContours) {
      if (NODESUNIT::IFSELCONTOUR(c, VIEWMODE)) {
        NODESUNIT::DELETECONTOUR(c);
        if (SELCONTOUR == c) {
          SELCONTOUR = 0;
          CMENUPOINTS();
        } else if (SELCONTOUR > c) {
          --SELCONTOUR;
        }
      } else {
        ++c;
      }
    }
  } else {
    DELETESELECTEDCOMPONENTS();
  }
  SELPOINTS = 0;
  SELPOINT = 0;
  NODESUNIT::ZEROFLAGS(NODES);
  SELCONTOUR = 0;
  // a composite whose last component went is an empty plain glyph now
  CMENUOUTLINE();
  PV_REFRESH(true);
  repaint();
}

void DELETESELECTEDCOMPONENTS() {
  int k = 1;
  while (k <= NODES.NumComponents) {
    if (NODES.ComponentFlags[k]) NODESUNIT::DELETECOMPONENT(k);
    else ++k;
  }
  if (composite()) {
    recompose();
  } else {
    // the last component went: its contours, drawn from it, go with it
    NODES.NumContours = 0;
    NODES.NumPoints = 0;
  }
}

// ---- Point menu ------------------------------------------------------------------------------------------

void MAKEFIRSTNODE() {
  if (!FOPEN) return;
  const int c = SELCONTOUR, k = SELPOINT;
  if (!NODESUNIT::validContour(NODES, c) || k <= 1 || k > NODES.ContourCount[c]) return;
  if (!NODESUNIT::CONTOURCLOSED(c) || k == NODES.ContourCount[c]) return;
  if (VIEWMODE == 2 && !NODESUNIT::ONNODE(NODES, NODESUNIT::NODEREF(c, k))) return;
  SAVEUNDO();
  NODES.Changed = 1;
  NODESUNIT::SETFIRSTNODEB(NODES, k, c);
  SELPOINT = 1;
  CMENUPOINTS();
  repaint();
}

void SELECTCONTOUR() {
  if (!FOPEN || SELPOINT == 0 || !NODESUNIT::validContour(NODES, SELCONTOUR)) return;
  // a selection leaves the outline as it is: the glyph is not marked changed
  SELPOINTS = NODESUNIT::SELECTCONTOUR(SELCONTOUR) - 1;
  SELTYPE = 0;
  if (composite()) {
    NODESUNIT::POINTSTOCOMP();
    SELPOINTS = NODESUNIT::COMPTOPOINTS();
  }
  CMENUPOINTS();
  SELPOINT = SELCONTOUR = 0;
  CMENUPOINTS();
  PV_REFRESH(true);
  repaint();
}

}  // namespace ZELKMAIN

namespace ZELKMAIN {

namespace {
// The tables the next save leaves out once the range is gone, by their tags; the kinds of data
// the removal clears when the font has none of those tables.
std::string removalNotice(int32_t first, int32_t last, bool toEnd) {
  const std::string tables = TTHMOD::TABLESNOTICE(TTHMOD::DROPPEDBYREMOVAL(uint16_t(first), uint16_t(last), !toEnd));
  return tables.empty() ? TTHMOD::GETREMOVESTRING(toEnd) : tables;
}

// What the deletion takes, with the numbers of the dialog: "6,236 glyphs, 36 to 6,271".
std::string rangeText(int32_t first, int32_t last) {
  const QLocale grouped(QLocale::English, QLocale::UnitedStates);
  const int32_t n = last - first + 1;
  if (n == 1) return "1 glyph, " + grouped.toString(first).toStdString();
  return (grouped.toString(n) + QStringLiteral(" glyphs, ") + grouped.toString(first) + QStringLiteral(" to ") +
          grouped.toString(last))
      .toStdString();
}
}  // namespace

void DELETEGLYPHS() {
  if (!FOPEN || !TTHMOD::DELETEGLYPHSREFUSAL().empty()) return;
  const TCOMMAND command;  // a deletion answered No deletes nothing
  const int32_t count = TTHMOD::NUMGLYPHS;
  // 1. the offered range
  DIABASE::GMAX = count - 1;
  if (ZELK3H::MAPVIEW == 3 && DIABASE::RANGESEL == 1 && CMAPSEL > 0) {
    DIABASE::GFIRST = CMAPSEL - 1;
    DIABASE::GLAST = (CMAPSELLAST > 0 ? CMAPSELLAST : CMAPSEL) - 1;
  } else {
    DIABASE::GFIRST = GGG - 1 < 4 ? count - 1 : GGG - 1;
    DIABASE::GLAST = count - 1;
  }
  // 2.-3. the dialog; the first three glyphs stay
  TTHDIA::PREDIALOG();
  TTHDIA::DEL_DLG(ZELK3::HWINDOW);
  TTHDIA::POSTDIALOG();
  const int32_t first = DIABASE::SELGLYPH;
  const int32_t last = std::min(DIABASE::SELGLYPH2, count - 1);
  if (first == -1 || first <= 2 || first > count - 1 || last < first) return;
  const bool toEnd = last == count - 1;
  const uint8_t kind = COLOURKIND();
  // 4. the question, naming the glyphs that go and the tables step 8 drops
  const uint32_t a = WINDOWS2::MESSAGEBOX(
      "This deletes " + rangeText(first, last) +
          ".\r\nThis operation cannot be reversed or undone.\r\nIt is recommended that you save the entire font as\r\n"
      "a .gfs file first.\r\n" +
          removalNotice(first, last, toEnd) + "\r\nDo you want to continue?",
      "Attention", 36);
  if (a != 6 && a != 1) return;
  // 5. store the glyph in hand
  if (!SAVEGLYPH(GGG)) return;
  if (GLOBAL_HLAYERS) GLOBAL_HLAYERS->hide();
  COLOURON = false;
  DISPLAYSTATUS("Deleting . . .");
  // the question box goes and the status shows before the work (no user input is taken here)
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // 6.-7. the composites that use the glyphs, first (the glyph in hand, just stored, may be one of
  // them): one too large to become a simple glyph is named, and nothing is deleted; then the
  // glyphs, their colour data and their kerning pairs
  const std::string refusal = toEnd ? REMOVECOMPS(uint16_t(first)) : REMOVECOMPS2(uint16_t(first), uint16_t(last));
  if (!refusal.empty()) {
    DISPLAYSTATUS(" ");
    WINDOWS2::MESSAGEBOX(refusal, "Error", 48);
    return;
  }
  try {
    COLOURMOD::REMOVECOLORGLYPHS(uint16_t(first), uint16_t(last), kind, uint16_t(count));
  } catch (...) {
    // the colour data of the deleted glyphs stay; the deletion goes on
  }
  if (toEnd) {
    TTHMOD::KERNTRUNCATE(uint16_t(first));
    TTHMOD::DELETEGLYPHS(uint16_t(first));
    TTHMOD::NUMGLYPHS = uint16_t(first);
  } else {
    TTHMOD::REMOVEGLYPHS(uint16_t(first), uint16_t(last));
  }
  // 8. tables that no longer match, groups, the map and the glyph before the range; what these
  // steps write in the status bar is painted with the rest when the command has ended
  const TSTATUSHOLD statusHold;
  TTHMOD::REMOVETABLES(!toEnd);
  GROUPS::GROUP_CLEARGLYPHS();
  CMAPSEL = CMAPSELLAST = 0;
  GGG = first;
  GETGLYPH(GGG);
  SHOWGLYPHNUM(GGG);
  CLEARUNDO();
  DISPLAY_POINT(0, 0, false);
  if (KERNON && KERNWINDOW::HKERN) KERNWINDOW::HKERN->CLOSEKERN();
  if (GLOBAL_HVALIDATE) GLOBAL_HVALIDATE->hide();
  ZELK3H::VALIDATEON = false;
  if (FILELINKS::CLEARERRORS) FILELINKS::CLEARERRORS();
  if (MAPWINDOW::HCMAPWND) MAPWINDOW::HCMAPWND->INITCMAP();
  DISPLAYSTATUS(" ");
  CMENUGLYPH();
  repaint();
}

}  // namespace ZELKMAIN

namespace ZELKMAIN {

namespace {

const char* const CANNOTUNDO =
    "This operation cannot be reversed or undone.\r\nIt is recommended that you save the entire font as a .gfs file "
    "first. Do you want to continue?";

bool yes(uint32_t a) { return a == 6 || a == 1; }

const char* const NOTHINGTOCONVERT_TT =
    "Every glyph of this font has TrueType curves already: there is nothing to convert.";
const char* const NOTHINGTOCONVERT_PS =
    "Every glyph of this font has PostScript curves already: there is nothing to convert.";

void hideValidation() {
  if (GLOBAL_HVALIDATE) GLOBAL_HVALIDATE->hide();
  ZELK3H::VALIDATEON = false;
  if (ZELK3H::VARON) CLOSEVARWINDOW();
}

}  // namespace

void CONVERTTOTT() {
  if (!FOPEN) return;
  // a TrueType font whose glyphs are all quadratic already (or composites) keeps its glyphs and
  // its hinting as they are, and stays unmarked
  if (NODESUNIT::FPOSTSCRIPT == 0 && !ANYGLYPHCUBIC()) {
    WINDOWS2::MESSAGEBOX(NOTHINGTOCONVERT_TT, "Convert to TT curves", 64);
    return;
  }
  if (!yes(WINDOWS2::MESSAGEBOX(CANNOTUNDO, "Attention", 36))) return;
  hideValidation();
  if (FILELINKS::CLEARERRORS) FILELINKS::CLEARERRORS();
  NODESUNIT::FPOSTSCRIPT = 0;
  const TMENUHOLD hold;
  DOGLOBAL(1, "Converting...");
  const TSTATUSHOLD statusHold;  // the texts below are painted when the command has ended
  ZELK3H::METRICS.HINTSTATE = 0;
  SETVIEWMODE(2);
  TOOLBOX::PRESSBUTTON(1);
  CMENUGLYPH();
}

void CONVERTTOPS() {
  if (!FOPEN) return;
  const bool variable = FONTHASVARIATIONS();
  // the variation data go with the conversion; their removal belongs to the variation subsystem
  if (variable && !TTHMOD::COLOURVARHOOKS().CLEAR_VARS) {
    WINDOWS2::MESSAGEBOX("A variable font cannot be converted to PostScript curves yet.", "Attention", 48);
    return;
  }
  const std::string question =
      variable ? "All Variable glyphs will be removed\r\n(variable fonts must be TrueType).\r\nThis operation cannot be "
                 "reversed or undone.\r\nDo you want to continue?"
               : CANNOTUNDO;
  // a PostScript font whose glyphs are all cubic already keeps its glyphs and its hints as they
  // are, and stays unmarked
  if (!variable && NODESUNIT::FPOSTSCRIPT != 0 && !ANYGLYPHNOTCUBIC()) {
    WINDOWS2::MESSAGEBOX(NOTHINGTOCONVERT_PS, "Convert to PS curves", 64);
    return;
  }
  if (!yes(WINDOWS2::MESSAGEBOX(question, "Attention", 36))) return;
  hideValidation();
  if (variable) {
    TTHMOD::COLOURVARHOOKS().CLEAR_VARS();
    ZELK3H::METRICS.VARSTATE = 0;
  }
  if (FILELINKS::CLEARERRORS) FILELINKS::CLEARERRORS();
  NODESUNIT::FPOSTSCRIPT = 1;
  const TMENUHOLD hold;
  DOGLOBAL(0, "Converting...");
  const TSTATUSHOLD statusHold;  // the texts below are painted when the command has ended
  ZELK3H::METRICS.HINTSTATE = 0;
  TOOLBOX::PRESSBUTTON(1);
  CMENUGLYPH();
}

}  // namespace ZELKMAIN

namespace ZELKMAIN {

void LOADGLYPHMETRICS(TNODES& nodes, const DIABASE::TGMETRICS& m) {
  nodes.OriginX = m.P1;
  nodes.AdvanceX = m.P2;
}

int16_t ORIGINKEPTATMASTER(TNODES& nodes, int16_t origin) {
  // (a master is shown and stored as SAVEGLYPH stores it: as deltas)
  if (ZELK3H::VARSEL == 0 || !ZELK3H::VARON || GGG < 1 || !FONTHASVARIATIONS() ||
      !S::GLYPHHASMASTER(uint16_t(GGG - 1)))
    return 0;
  const int16_t shift = zelk::clamp16(int32_t(nodes.OriginX) - origin);
  nodes.OriginX = origin;
  nodes.AdvanceX = zelk::clamp16(int32_t(nodes.AdvanceX) - shift);
  return shift;
}

void GLYPH_METRICS() {
  if (!FOPEN) return;
  const TCOMMAND command;  // metrics confirmed as they were change nothing
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  // 1.-2. the glyph's metrics as they are
  S::UPDATEGROUPMETRICS(NODES, g, true);
  S::UPDATELINKEDMETRICS();
  NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
  DIABASE::TGMETRICS& now = DIABASE::GLYPHMETRICS[1];
  now = {};
  now.XMIN = NODES.Bounds.xMin;
  now.XMAX = NODES.Bounds.xMax;
  now.P1 = NODES.OriginX;
  now.P2 = NODES.AdvanceX;
  now.LSB = static_cast<int16_t>(now.XMIN - now.P1);
  now.RSB = static_cast<int16_t>(now.P2 - now.XMAX);
  now.AW = static_cast<int16_t>(now.P2 - now.P1);
  now.STATE = 0;
  // 3. the dialog edits the second record
  TTHDIA::PREDIALOG();
  TTHDIA::GLYPHMETRICS_DLG(ZELK3::HWINDOW);
  TTHDIA::POSTDIALOG();
  const DIABASE::TGMETRICS old = DIABASE::GLYPHMETRICS[1];
  const DIABASE::TGMETRICS edited = DIABASE::GLYPHMETRICS[2];
  if (edited.STATE == 2) return;
  // confirmed as shown: the glyph keeps its metrics, and nothing is stored or undoable
  if (edited.P1 == old.P1 && edited.P2 == old.P2 && edited.XMIN == old.XMIN) return;
  // 4.-6. the new metric lines, the common advance of a fixed-pitch font, the outline moved
  SAVEUNDO();  // a step that ends as it began is given back when the command ends
  NODES.Changed = 1;
  LOADGLYPHMETRICS(NODES, edited);
  if (ZELK3H::METRICS.FIXEDPITCH != 0 && edited.AW != old.AW) {
    const uint32_t a = WINDOWS2::MESSAGEBOX(
        "This is a monospaced font. Do you want to alter the Advance Width for the entire font?", "Attention", 36);
    if (a != 6 && a != 1) NODES.AdvanceX = static_cast<int16_t>(TTHMOD::MONOSPACE + NODES.OriginX);
  }
  // at a master the origin stays: the outline moves the other way
  const int32_t move = int32_t(edited.XMIN) - old.XMIN - ORIGINKEPTATMASTER(NODES, old.P1);
  if (move != 0) {
    NODESUNIT::TRANSALLNODES(NODES, zelk::clamp16(move), 0, ZELK3H::VARSEL);
    if (composite() && ZELK3H::VARSEL == 0) recompose();
  }
  // 7. linked metrics follow
  if (ZELK3H::METRICS.LINKEDMETRICS & 1) {
    SAVEGLYPH(GGG);
    S::UPDATEGROUPMETRICS(NODES, g, true);
    S::UPDATELINKEDMETRICS();
  }
  PV_REFRESH(true);
  repaint();
}

}  // namespace ZELKMAIN
