#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelkmain_actioncmds.h"

#include <QWidget>

#include "app/tthdia.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_command.h"
#include "fontwindows/glyphlist.h"
#include "geometry/action_run.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/diabase_parse.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_psnames.h"
#include "model/cmapex.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "variation/varimod_model.h"

namespace ZELKMAIN {

using namespace ZELK3;
using NODESUNIT::NODES;
namespace S = ZELK3SEAMS;

namespace {

bool shown(QWidget* w) { return w && w->isVisible(); }
uint16_t glyphIndex() { return static_cast<uint16_t>(GGG - 1); }

void updateMetrics() {
  S::UPDATEGROUPMETRICS(NODES, glyphIndex(), true);
  S::UPDATELINKEDMETRICS();
}

void afterValidation() {
  if (VALIDATE::HASVALIDATED == 0) return;
  OPENVALIDATEWINDOW();
  if (shown(GLOBAL_HCMAPWND)) S::REPAINTMAP();
}

// Mode 0: the action on the current glyph.
void runOnCurrent() {
  auto& a = DIABASE::ACTIONDATA;
  if (ZELK3H::VARSEL == 0 && VARIMOD::GLYPHHASMASTER(glyphIndex()) &&
      WINDOWS2::MESSAGEBOX("This is a Default Outline of a variable font.\n\rAssociated Master Outlines will also be "
                           "affected.\n\rRun Action?",
                           "Warning", WINDOWS2::MB_YESNO_QUESTION) == WINDOWS2::IDNO)
    return;
  SAVEGLYPH(GGG);
  const UNDOUNIT::TMARK undoBefore = UNDOUNIT::MARK();
  SAVEUNDO();
  ACTION::ATHISPATH = ZELK3H::TRANSPATH;
  a.FIRST = a.LAST = glyphIndex();
  NODES.Changed = 1;
  ZELK3H::METRICS.MONOWIDTH = TTHMOD::MONOSPACE;
  VALIDATE::HASVALIDATED = 0;
  VALIDATE::CLEARERROR(glyphIndex());
  const uint16_t g = glyphIndex();
  const int32_t result =
      RUNACTIONSINGLE(NODES, a.LASTACTION, 1, TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g)), g, true);
  if (result != 0) {
    WINDOWS2::MESSAGEBOX(ACTION::ACTIONERROR, "Error", WINDOWS2::MB_WARNING);
    // the glyph as it was, stored so again (the run stored what it had done), and undo and
    // redo as they were: a failed action is no step to redo
    TAKEBACKUNDO(undoBefore);
    SAVEGLYPH(GGG);
  }
  if (VALIDATE::HASVALIDATED != 0) {
    NODES.Changed = 0;
    afterValidation();
  }
  COPY = ACTION::ACTIONCLIP;
  SELPOINTS = NODESUNIT::COUNTSELECTPOINTS();
  CMENUUNDO();
  CMENUPOINTS();
  CMENUGLYPH();
  updateMetrics();
  if (shown(GLOBAL_HLAYERS)) GLOBAL_HLAYERS->update();
  if (shown(GLOBAL_HCMAPWND)) S::REPAINTMAP();
  PV_REFRESH(true);
  S::REPAINTPANEL();
}

// Modes 1 to 3: a batch run over all glyphs, a range or a group.
void runOverGlyphs() {
  auto& a = DIABASE::ACTIONDATA;
  if (a.MODE == 1) {
    a.FIRST = 0;
    a.LAST = static_cast<uint16_t>(TTHMOD::NUMGLYPHS - 1);
  }
  if (a.MODE == 3 || a.FIRST != a.LAST) {
    const bool variable = FONTHASVARIATIONS() && ZELK3H::VARSEL == 0;
    const std::string question =
        variable ? "If the Default Outlines of a variable font are altered\n\rthen associated Master Outlines will "
                   "also be affected.\n\rThis operation cannot be reversed or undone.\r\nDo you want to continue?"
                 : "This operation cannot be reversed or undone.\r\nIt is recommended that you save the entire font "
                   "as a .gfs file first.\r\nDo you want to continue?";
    if (WINDOWS2::MESSAGEBOX(question, "Attention", WINDOWS2::MB_YESNO_QUESTION) == WINDOWS2::IDNO) return;
  }
  SAVEGLYPH(GGG);
  SAVEUNDO();
  VALIDATE::HASVALIDATED = 0;
  ZELK3H::METRICS.LINKEDMETRICS &= uint8_t(~1u);
  SHOWLINKED();
  SS = "Running " + a.LASTACTION + "....";
  ACTION::VIEWMODE2 = 1;
  DOGLOBAL(12, SS);
  if (shown(GLOBAL_HLAYERS)) GLOBAL_HLAYERS->update();
  afterValidation();
  CMENUPOINTS();
  CMENUGLYPH();
}

}  // namespace

void RUN_ACTION() {
  if (!FOPEN) return;
  const TCOMMAND command;  // an action that leaves every glyph as it was changes nothing
  // 1. the dialog writes nothing into the font: the glyph's group and linked metrics and the
  // common advance of a fixed-pitch font are brought up to date once the run is confirmed
  PV_REFRESH(false);
  // 2.
  auto& a = DIABASE::ACTIONDATA;
  a.CONFIRMED = 0;
  a.HIGHEST = static_cast<uint16_t>(TTHMOD::NUMGLYPHS > 0 ? TTHMOD::NUMGLYPHS - 1 : 0);
  if (ZELK3H::MAPVIEW == 3 && CMAPSEL != 0) {
    a.FIRST = static_cast<uint16_t>(CMAPSEL - 1);
    a.LAST = static_cast<uint16_t>((CMAPSELLAST != 0 ? CMAPSELLAST : CMAPSEL) - 1);
  }
  if (a.LAST > a.HIGHEST) a.LAST = a.HIGHEST;
  if (a.FIRST > a.LAST) a.FIRST = a.LAST;
  // 3.
  ACTION::VIEWMODE2 = VIEWMODE;
  ACTION::ATHISPATH = ZELK3H::TRANSPATH;
  // 4.
  TTHDIA::PREDIALOG();
  TTHDIA::RUNACTION_DLG(GLOBAL_HWINDOW);
  TTHDIA::POSTDIALOG();
  if (a.CONFIRMED == 0) return;
  updateMetrics();
  ZELK3H::METRICS.MONOWIDTH = TTHMOD::MONOSPACE;
  if (a.MODE == 0)
    runOnCurrent();
  else
    runOverGlyphs();
}

void EDIT_ACTIONS() {
  const TCOMMAND command;  // the actions are kept with the program, not in the font
  TTHDIA::PREDIALOG();
  TTHDIA::ACTION_DLG(GLOBAL_HWINDOW);
  TTHDIA::POSTDIALOG();
}

void ACTION_SHORTCUTS() {
  const TCOMMAND command;  // the keys are kept with the program, not in the font
  TTHDIA::PREDIALOG();
  TTHDIA::AKEYS_DLG(GLOBAL_HWINDOW);
  TTHDIA::POSTDIALOG();
}

void UPDATEVALIDATE() {
  if (VALIDATE::HASVALIDATED == 0) return;
  OPENVALIDATEWINDOW();
  VALIDATEGUI::UPDATEERRORLIST();
  VALIDATE::GENERATEDISPLAYERRORS();
  if (shown(GLOBAL_HCMAPWND)) S::REPAINTMAP();
}

void ACTIONKEY(int key) {
  const TCOMMAND command;  // an action that fails gives the glyph its outline back
  INACTION(static_cast<uint16_t>(key));
  UPDATEVALIDATE();
}

void REGISTERACTIONCOMMANDS(std::map<std::string, std::function<void()>>& h) {
  h["hmRun_4304Click"] = RUN_ACTION;
  h["hmEditaction_4302Click"] = EDIT_ACTIONS;
  h["hmShortcuts_4303Click"] = ACTION_SHORTCUTS;
  h["RUN_ACTION"] = RUN_ACTION;
  // "load" reads glyphs of other fonts and glyph data files through the glyph list's reader
  ACTION::HOOKS().LOADGLYPH = [](NODESUNIT::TNODES& buffer, uint16_t& code, const std::string& file, uint16_t glyph) {
    return GLYPHLIST::LOADGLYPH2(buffer, code, file, glyph);
  };
}

}  // namespace ZELKMAIN
