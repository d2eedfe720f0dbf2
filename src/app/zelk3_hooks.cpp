#include "app/zelk3_hooks.h"

#include "model/nodesunit_core.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>

#include "app/cctoolbarcocoa.h"
#include "app/cocoaex.h"
#include "app/diabase.h"
#include "app/osspec.h"
#include "app/tthdia.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "fontio/tthmod_names.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace ZELK3 {

KERNST::TKERN KERND;
uint16_t KERNFIRST = 0, KERNLAST = 0;
int32_t KERNSELECT = 0;
NODESUNIT::TNODES& KERNNODES = *NODESUNIT::newNodes().release();
TTHMOD::TEMPGLYPH KERNTHISGLYPH;
bool DOINITKERN = false;
int32_t KSCROLLY = 0;
int32_t LAYERSEL = 1;

namespace S = ZELK3SEAMS;
using NODESUNIT::NODES;

namespace {

double previousZoom = 0;  // the zoom the background picture was last fitted to

// The main window's own controls: its menu bar and client area. The window itself stays enabled
// so that dialogs it owns keep their controls; the application-modal dialog blocks its input.
void setMainEnabled(bool on) {
  if (auto* w = qobject_cast<QMainWindow*>(GLOBAL_HWINDOW)) {
    if (w->menuBar()) w->menuBar()->setEnabled(on);
    if (w->centralWidget()) w->centralWidget()->setEnabled(on);
  }
  if (GLOBAL_HPANELMAIN) GLOBAL_HPANELMAIN->setEnabled(on);
}

void focusMain() {
  if (GLOBAL_HWINDOW) GLOBAL_HWINDOW->activateWindow();
}

void setShown(QWidget* w, bool on) {
  if (w) w->setVisible(on);
}

// Leaves kerning mode: the kerning window goes, the palette comes back as its flag says.
void endKerningMode() {
  if (!KERNON) return;
  setShown(GLOBAL_HKERN, false);
  setShown(GLOBAL_HTOOLBOX, TOOLSON);
  KERNON = false;
  CMENUGLYPH();
  S::REPAINTPANEL();
}

void closeColourWindow() {
  setShown(GLOBAL_HLAYERS, false);
  COLOURON = false;
}

// The background the user had when the variable font mode began (a picture, an outline from the
// clipboard, or none): the mode shows each glyph's default outline in its place, and the user's
// background comes back, where it was, when the mode ends.
struct TUSERBACKGROUND {
  std::unique_ptr<NODESUNIT::TNODES> outline = NODESUNIT::newNodes();
  S::TBACKIMAGE picture;
  int32_t layer = 0, select = 0, move = 0;
  bool kept = false;
};
TUSERBACKGROUND& userBackground() {
  static TUSERBACKGROUND b;
  return b;
}

void keepUserBackground() {
  TUSERBACKGROUND& b = userBackground();
  *b.outline = BACKNODES;
  b.picture = S::BACKBMP;
  b.layer = S::BACKLAYER;
  b.select = S::BACKSELECT;
  b.move = S::BACKMOVE;
  b.kept = true;
}

void restoreUserBackground() {
  TUSERBACKGROUND& b = userBackground();
  if (!b.kept) return;
  b.kept = false;
  BACKNODES = *b.outline;
  S::BACKBMP = b.picture;
  S::BACKLAYER = b.layer;
  S::BACKSELECT = b.select;
  S::BACKMOVE = b.move;
  // the picture fitted to the zoom of now, from its own corner
  if (S::BACKLAYER == 1 && S::BACKBMP.LOADED && !COLOURON && S::SIZE_IMAGE) {
    S::SIZE_IMAGE(MAG, XEMU(0), YEMU(0));
    previousZoom = MAG;
  }
}

}  // namespace

void PREDIALOG() {
  COCOAEX::MAKEMAINDWINDOWNS(GLOBAL_HWINDOW);
  COCOAEX::MAKECHILDREN(true);
  setMainEnabled(false);
  CCTOOLBARCOCOA::CCTOOLBAR_ENABLE(false);
  CMENUOFF();
}

namespace {

template <class T>
void putValue(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void putBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
template <class S>
void putText(std::string& out, const S& s) {
  putValue(out, uint32_t(s.size()));
  putBytes(out, s.data(), s.size() * sizeof(typename S::value_type));
}
// Entries 0..count of a segment table, each array in turn.
void putCmap(std::string& out, const CMAPEX::TCMAP2& c) {
  const size_t n = size_t(std::min<uint32_t>(c.Count, CMAPEX::MAXSEGMENTS)) + 1;
  putValue(out, c.Count);
  for (const auto* a : {&c.StartCode, &c.EndCode, &c.StartGlyph, &c.Plane}) putBytes(out, a->data(), n * 2);
}

}  // namespace

std::string FONTRECORDSTATE() {
  std::string out;
  ZELK3H::TMETRICS metrics = ZELK3H::METRICS;
  // Font options always ask for the colour images to be recompiled; a font without colour data
  // has none to recompile, so the request changes nothing that is saved
  if (metrics.COLOURKIND == ZELK3H::COLOUR_NONE) metrics.COLOURFLAGS &= uint8_t(~ZELK3H::COLOURFLAG_RECOMPILE);
  // the common advance is kept up to date as glyphs are stored (the last advance stored); only a
  // fixed-pitch font gives it to its glyphs (below). The fixed-advance word of the metrics is the
  // copy of it that actions read, taken before each run and written from it with a glyph data
  // file: it holds nothing of its own
  const bool fixedPitch = metrics.FIXEDPITCH != 0;
  metrics.MONOWIDTH = 0;
  putBytes(out, ZELK3H::serialiseMetrics(metrics).data(), ZELK3H::METRICS_SIZE);
  putBytes(out, ZELK3H::serialiseGuides(ZELK3H::GUIDELINES).data(), ZELK3H::GUIDELINES_FILESIZE);
  putBytes(out, ZELK3H::serialiseCCDStore(ZELK3H::CCDSTORE).data(), ZELK3H::CCDSTORE_SIZE);
  const ZELK3H::TOTRECORD& ot = ZELK3H::OTRECORD;
  putValue(out, ot.COUNT);  // (WRITTEN only records that a glyph data file was written)
  putBytes(out, ot.NAMES.data(), sizeof ot.NAMES);
  putBytes(out, ot.SELECTED.data(), sizeof ot.SELECTED);
  putBytes(out, ZELK3H::GASP.raw.data(), ZELK3H::GASP.raw.size());
  putText(out, ZELK3H::GASP.asRead);
  const ZELK3H::tntable& names = ZELK3H::NTABLE;
  putBytes(out, names.LANGFLAG.data(), sizeof names.LANGFLAG);
  putBytes(out, names.LCID.data(), sizeof names.LCID);
  putBytes(out, names.ORDER.data(), sizeof names.ORDER);
  for (const ZELK3H::lname& l : names.LNAME) {
    for (const std::u16string& s : l.NAMES) putText(out, s);
    putBytes(out, l.COPYFLAG.data(), sizeof l.COPYFLAG);
  }
  putValue(out, uint8_t(TTHMOD::OTHERNAMESKEPT));
  putValue(out, KERNST::NUMKERNS);
  const int32_t groups = std::clamp(GROUPS::NUMGROUPS, 0, GROUPS::MAXGROUPS);
  putValue(out, GROUPS::NUMGROUPS);
  putValue(out, GROUPS::NUMINTERNALGROUPS);
  for (int32_t i = 1; i <= groups; ++i) {
    const GROUPS::TGROUP& g = GROUPS::GROUPLIST[size_t(i)];
    putBytes(out, g.name.data(), g.name.size());
    putValue(out, g.flags);
    putValue(out, g.reserved);
    putValue(out, uint8_t(g.defs.has_value()));
    if (g.defs)
      for (const std::string& d : *g.defs) putText(out, d);
  }
  putValue(out, TTHMOD::NUMGLYPHS);
  putValue(out, fixedPitch ? TTHMOD::MONOSPACE : uint16_t(0));
  return out;
}

uint32_t TABLECOUNT(TABLEWRITES::TTABLE table) {
  switch (table) {
    case TABLEWRITES::METRICS:
      return std::min<uint32_t>(TTHMOD::NUMGLYPHS, TTHMOD::MAXGLYPHS);
    case TABLEWRITES::KERNS:
      return std::min<uint32_t>(KERNST::NUMKERNS, KERNST::MAXKERNS);
    default:
      return 0;
  }
}

std::string TABLESTATE(TABLEWRITES::TTABLE table, uint32_t count) {
  std::string out;
  switch (table) {
    case TABLEWRITES::METRICS:
      putBytes(out, TTHMOD::HMTX.data() + 1, std::min<size_t>(count, TTHMOD::MAXGLYPHS) * sizeof TTHMOD::HMTX[0]);
      break;
    case TABLEWRITES::KERNS:
      putBytes(out, KERNST::KERNDATA.data() + 1, std::min<size_t>(count, KERNST::MAXKERNS) * sizeof KERNST::KERNDATA[0]);
      break;
    case TABLEWRITES::CMAP:
      putCmap(out, CMAPEX::CMAP2);
      break;
    case TABLEWRITES::CMAPEX:
      putCmap(out, CMAPEX::CMAP2EX);
      break;
    case TABLEWRITES::PSNAMES: {
      const ZELK3H::TOTPS& ps = ZELK3H::OTPS();
      // the slots up to the last that holds something: slots made ready for names (USED) but
      // holding none write nothing
      size_t used = std::min<size_t>(ps.USED, ZELK3H::MAXPSGLYPHS + 1);
      const std::array<char, ZELK3H::PSNAMELEN> none{};
      while (used > 0 && ps.IDS[used - 1] == 0 && ps.NAMES[used - 1] == none) --used;
      putValue(out, ps.VALUE);
      putValue(out, uint32_t(used));
      putBytes(out, ps.IDS.data(), used * sizeof ps.IDS[0]);
      putBytes(out, ps.NAMES.data(), used * sizeof ps.NAMES[0]);
      break;
    }
    default:
      break;
  }
  return out;
}

std::string FONTSTATE() {
  std::string out = FONTRECORDSTATE();
  for (uint8_t t = 0; t < TABLEWRITES::TABLES; ++t) {
    const auto table = TABLEWRITES::TTABLE(t);
    out += TABLESTATE(table, TABLECOUNT(table));
  }
  return out;
}

void POSTDIALOG() {
  COCOAEX::MAKECHILDREN(false);
  setMainEnabled(true);
  CCTOOLBARCOCOA::CCTOOLBAR_ENABLE(true);
  COCOAEX::MAKEMAINDWINDOWNS(GLOBAL_HWINDOW);
  // the whole menu state: font items, then the undo, clipboard and point items
  CMENUFONT();
  CMENUUNDO();
  CMENUPOINTS();
  OSSPEC::SETCURSOR_ARROW();
}

void INSTALLDIALOGWRAPPERS() { TTHDIA::SETDIALOGWRAPPERS(PREDIALOG, POSTDIALOG); }

void OPENVALIDATEWINDOW() {
  if (ZELK3H::VARON) CLOSEVARWINDOW();
  endKerningMode();
  BACKOFF();
  closeColourWindow();
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  setShown(GLOBAL_HVALIDATE, true);
  ZELK3H::VALIDATEON = true;
  if (CMAPON) S::REPAINTMAP();
  focusMain();
  S::REPAINTVALIDATE();
}

void OPENVARWINDOW() {
  endKerningMode();
  setShown(GLOBAL_HVALIDATE, false);
  ZELK3H::VALIDATEON = false;
  BACKOFF();
  closeColourWindow();
  DIABASE::FILLTYPE = 0;
  CMENUGLYPH();
  if (!ZELK3H::VARON) {
    const TKEPTEDIT kept = KEPTEDIT();
    if (!SAVEGLYPH(GGG)) return;  // the edit could not be stored: it stays, the window stays closed
    keepUserBackground();
    ZELK3H::VARON = true;
    GETGLYPH(GGG);
    KEEPEDITMARK(kept);
    setShown(GLOBAL_HVAR, true);
  }
  if (CMAPON) S::REPAINTMAP();
  S::REPAINTVALIDATE();
}

void CLOSEVARWINDOW() {
  if (!ZELK3H::VARON) return;
  // the master being edited is stored before the default outline comes back
  const TKEPTEDIT kept = KEPTEDIT();
  if (!SAVEGLYPH(GGG)) return;
  BACKOFF();
  DIABASE::FILLTYPE = 0;
  ZELK3H::VARON = false;
  setShown(GLOBAL_HVAR, false);
  ZELK3H::VARSEL = 0;
  RELOADGLYPH_997();
  KEEPEDITMARK(kept);
  restoreUserBackground();
  CMENUGLYPH();
  focusMain();
  S::REPAINTPANEL();
}

void GETKERN(uint16_t right) {
  // the kerning window's controls (their globals outlive the window)
  QWidget* const valueField = GLOBAL_HKERN ? GLOBAL_HKERNEDITK : nullptr;
  QWidget* const scroll = GLOBAL_HKERN ? GLOBAL_HKERNSCROLL : nullptr;
  QWidget* const list = GLOBAL_HKERN ? GLOBAL_HCLISTK : nullptr;
  if (KERNON) {
    // the value dragged for the selected pair goes back into it
    if (KERNSELECT > 0) {
      const uint16_t n = static_cast<uint16_t>(KERNFIRST + KERNSELECT - 1);
      TTHMOD::KERNGET(n, KERND);
      if (KERND.left + 1 == GGG && KERND.right == GGKERN) {
        KERND.value = static_cast<int16_t>(KERNPOS);
        TTHMOD::KERNSAVE(n, KERND);
      }
    }
    const uint16_t g = static_cast<uint16_t>(GGG - 1);
    TTHMOD::KERNRANGE(g, KERNFIRST, KERNLAST);
    uint16_t pair = right != 0 ? TTHMOD::GETKERNINDEX(g, right) : KERNFIRST;
    if (pair == 0) pair = KERNFIRST;
    if (KERNALL) {
      KERNFIRST = 1;
      KERNLAST = KERNST::NUMKERNS;
    }
    KERNSELECT = pair - KERNFIRST + 1;
    TTHMOD::KERNGET(pair, KERND);
    GGKERN = KERND.right;
    KERNPOS = KERND.value;
    DISPLAY_POINT(0, 0, false);
    TTHMOD::OPENGLYPH(KERNNODES, KERNTHISGLYPH, GGKERN, false);
    if (KERNTHISGLYPH.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(KERNTHISGLYPH, KERNNODES, GGKERN + 1, 0, 9999);
    // keep the selected row in view
    if (auto* bar = qobject_cast<QAbstractSlider*>(scroll)) {
      const int32_t row = CMYADJ + 51;
      const int32_t p = (KERNSELECT - 1) * row - 20;
      const int32_t pos = bar->value();
      const int32_t h = list ? list->height() : 0;
      if (KERNSELECT > 0 && (p < pos - 20 || p > pos + h - row)) {
        bar->setValue(std::max(p, 0));
        KSCROLLY = std::max(p, 0);
      }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(valueField)) {
      const QSignalBlocker quiet(edit);
      edit->setText(KERNSELECT > 0 ? QString::number(KERNPOS) : QString());
    }
    if (valueField) valueField->setEnabled(KERNSELECT > 0);
  } else if (valueField) {
    valueField->setEnabled(false);
  }
  DOINITKERN = true;
  S::REPAINTKERN();
}

bool SBIX_HAS_STRIKE(uint16_t glyph, int16_t strike) {
  return COLOURKIND() == ZELK3H::COLOUR_SBIX && strike >= 1 && strike <= S::SBIXNUMSTRIKES() &&
         S::SBIXGLYPHSTRIKES(glyph) >= strike && S::SBIXGRAPHICTYPE(glyph, strike) != 0;
}

void SET_LAYER_SELECT(uint16_t n) { LAYERSEL = n; }

void BACKOFF() {
  if (!S::BACKSELECT || (S::BACKLAYER != 1 && S::BACKLAYER != 2)) return;
  S::BACKSELECT = 0;
  CMENUGLYPH();
  DISPLAY_POINT(0, 0, false);
  S::REPAINTPANEL();
}

void DOBACKRESIZE() {
  const bool zoomChanged = MAG != previousZoom;
  if (S::BACKLAYER == 1 && S::BACKBMP.LOADED && !COLOURON) S::SIZE_IMAGE(MAG, XEMU(0), YEMU(0));
  if (S::BACKBMP.STRIKE > 0 && COLOURON && zoomChanged) S::SIZE_IMAGESBIX(MAG);
  if (S::BACKBMP.STRIKE == -1 && COLOURON && zoomChanged) {
    S::LOAD_BACKIMAGESVG(static_cast<uint16_t>(GGG - 1), MAG);
    S::SIZE_IMAGESVG(DIABASE::FILLTYPE < 2);
  }
  previousZoom = MAG;
}

void UPDATECOLOURGLYPH(uint16_t sel) {
  NODES.ColourLayers.currentLayer = 0;
  S::BACKBMP.STRIKE = 0;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  if (sel != 0) {
    switch (COLOURKIND()) {
      case ZELK3H::COLOUR_SBIX:
        S::BACKLAYER = 0;
        if (SBIX_HAS_STRIKE(g, static_cast<int16_t>(sel - 1)) &&
            S::LOAD_BACKIMAGESBIX(g, sel - 1, DIABASE::FILLTYPE < 2)) {
          S::BACKBMP.STRIKE = sel - 1;
          S::SIZE_IMAGESBIX(MAG);
          NODES.ColourLayers.currentLayer = static_cast<uint16_t>(sel - 1);
        }
        S::BACKMOVE = S::BACKSELECT = 0;
        break;
      case ZELK3H::COLOUR_SVG:
        S::BACKLAYER = 0;
        if (sel > 1) {
          S::BACKBMP.STRIKE = -1;
          NODES.ColourLayers.currentLayer = 1;
          S::LOAD_BACKIMAGESVG(g, MAG);
          S::SIZE_IMAGESVG(DIABASE::FILLTYPE < 2);
        }
        S::BACKMOVE = S::BACKSELECT = 0;
        break;
      case ZELK3H::COLOUR_COLR: {
        const NODESUNIT::TCOLOURLAYERS c = NODES.ColourLayers;
        int32_t glyph = c.baseGlyph != 0 ? c.baseGlyph : g;
        if (sel >= 3) {
          const int entry = sel - 2;
          if (entry > std::min<int>(c.layerCount, NODESUNIT::MAXLAYERS)) break;  // no such layer
          glyph = c.layers[entry].glyph;
        }
        if (!SAVEGLYPH(GGG)) break;
        GGG = glyph + 1;
        GETGLYPH(GGG);
        NODES.ColourLayers.flags = sel == 1 ? 1 : (sel == 2 ? 4 : 3);
        NODES.ColourLayers.currentLayer = static_cast<uint16_t>(sel - 1);
        COMPOSECOLOURCOMPOSITE();
        SET_LAYER_SELECT(sel);
        S::REPAINTLAYERS();
        SELPOINT = SELCONTOUR = 0;
        CMENUPOINTS();
        NODES.Changed = 1;
        SAVEGLYPH(GGG);
        break;
      }
      default:
        break;
    }
  }
  SHOWGLYPHNUM(GGG);
  CMENUGLYPH();
  CMENUPOINTS();
  S::REPAINTPANEL();
}

void UPDATEGLYPH_966(uint32_t v) {
  if (!FOPEN) return;
  if (!SAVEGLYPH(GGG)) return;
  UPDATECOLOURGLYPH(WINDOWS2::LOWORD(v));
}

void MAKELAYER_967(uint32_t copybase) {
  if (!FOPEN || !COLOURON) return;
  if (!SAVEGLYPH(GGG)) return;
  const uint16_t base = NODES.ColourLayers.baseGlyph != 0 ? NODES.ColourLayers.baseGlyph : static_cast<uint16_t>(GGG - 1);
  GGG = base + 1;
  GETGLYPH(GGG);
  T1NODES = NODES;
  if (!MAKENEWGLYPH()) return;
  GETGLYPH(GGG);
  CLEARUNDO();
  if (copybase != 0) NODES = T1NODES;
  NODES.OriginX = T1NODES.OriginX;
  NODES.AdvanceX = T1NODES.AdvanceX;
  SAVEGLYPH(GGG);
}

void COMPOSECOLOUR_973() {
  S::BACKSELECT = 0;
  if (COLOURKIND() == ZELK3H::COLOUR_COLR) COMPOSECOLOURCOMPOSITE();
  S::REPAINTPANEL();
}

void RELOADGLYPH_997() {
  if (!ZELK3H::VARON) S::BACKLAYER = 0;
  GETGLYPH(GGG);
  S::REPAINTPANEL();
  CMENUGLYPH();
  CMENUPOINTS();
}

void UPDATESTUFF_996() {
  if (!ZELK3H::VARON) S::BACKLAYER = 0;
  S::REPAINTPANEL();
  CMENUFONT();
  CMENUGLYPH();
  CMENUPOINTS();
}

}  // namespace ZELK3
