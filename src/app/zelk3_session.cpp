#include "app/zelk3_session.h"

#include "model/nodesunit_core.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "app/diabase.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelk3_command.h"
#include "editor/editor_state.h"
#include "model/cmapex.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_removal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zeropages.h"

namespace ZELK3 {

int32_t GGG = 1;
bool DOPROGRESS = false;
int32_t LASTGLYPH = 0;
int32_t UPDATEVAR = 0;
int32_t HCOUNT = 0;
bool OPENTIDY = false;
bool OPENUSED = false;
bool OPENBARE = false;
int32_t COPY = 0;
NODESUNIT::TNODES& T1NODES = *NODESUNIT::newNodes().release();

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
namespace S = ZELK3SEAMS;

namespace {

bool inFont(int32_t n) { return n >= 1 && n <= TTHMOD::NUMGLYPHS; }

// A conversion opens the glyph without the parts it does not read (OPENBARE).
bool openBare() { return OPENBARE && !FONTHASVARIATIONS() && !ZELK3H::VARON; }

// The outline's bounds as stored: exact (curve extrema) for a cubic outline, points and controls
// for a quadratic one.
void setStoredBounds(TNODES& nodes, bool cubic) {
  nodes.Bounds = cubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(nodes) : NODESUNIT::BOUNDS_GLYPHN(nodes);
}

// The background picture of a colour glyph while the colour-layer window is shown.
void loadColourBackground() {
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  switch (COLOURKIND()) {
    case ZELK3H::COLOUR_COLR:
      COMPOSECOLOURCOMPOSITE();
      break;
    case ZELK3H::COLOUR_SBIX:
      S::BACKBMP.STRIKE = 0;
      S::BACKLAYER = 0;
      if (S::ISCOLOURGLYPH(g) && SBIX_HAS_STRIKE(g, 1)) {
        S::LOAD_BACKIMAGESBIX(g, 1, DIABASE::FILLTYPE <= 1);
        NODES.ColourLayers.currentLayer = 1;
        S::BACKLAYER = 8;
        S::SIZE_IMAGESBIX(MAG);
      }
      S::BACKMOVE = S::BACKSELECT = 0;
      break;
    case ZELK3H::COLOUR_SVG:
      S::BACKBMP.STRIKE = 0;
      S::BACKLAYER = 0;
      if (S::ISCOLOURGLYPH(g)) {
        S::LOAD_BACKIMAGESVG(g, MAG);
        NODES.ColourLayers.currentLayer = 1;
        S::BACKLAYER = 8;
        S::SIZE_IMAGESVG(DIABASE::FILLTYPE <= 1);
      }
      S::BACKMOVE = S::BACKSELECT = 0;
      break;
    default:
      break;
  }
  const uint8_t kind = COLOURKIND();
  const bool picture = (kind == ZELK3H::COLOUR_SBIX || kind == ZELK3H::COLOUR_SVG) && S::ISCOLOURGLYPH(g);
  SET_LAYER_SELECT(picture ? 2 : 1);
  S::REPAINTLAYERS();
}

// The glyph in hand as opening left it: its number (0: none) and its outline (OUTLINESTATE, the
// components selected or not). A glyph still so when it is left was only looked at: it is not
// stored again.
int32_t openedGlyph = 0;
std::string openedOutline;

void noteOpened(int32_t n, bool opened) {
  NOTEGLYPHOPENED();
  if (!opened) {
    openedGlyph = 0;
    openedOutline.clear();
    return;
  }
  openedGlyph = n;
  openedOutline = OUTLINESTATE(NODES, false);
}

// The background outline of a variable glyph: the default outline behind the master.
void setVariationBackground() {
  BACKNODES = NODESUNIT::BASENODES;
  NODESUNIT::ADDALLCONTROLS();
  BACKNODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(BACKNODES);
  const NODESUNIT::TBOUND& b = BACKNODES.Bounds;
  S::BACKBMP.LEFT = b.xMin;
  S::BACKBMP.TOP = b.yMax;
  S::BACKBMP.WIDTH = static_cast<int32_t>(zelk::pround((b.xMax - b.xMin) * MAG));
  S::BACKBMP.HEIGHT = static_cast<int32_t>(zelk::pround((b.yMax - b.yMin) * MAG));
  S::BACKLAYER = 2;
}

// Whether the glyph in hand, glyph g, ends as it came: shown at its default outline, its outline
// less what storing drops is the one its entry holds (TTHMOD::STORESASITCAME), and, with masters,
// that outline has the masters' point structure (what was added and is dropped never reached
// them). Such a glyph is not stored: its masters stay as they are too.
bool endsAsItCame(uint16_t g) {
  if (openedGlyph != GGG || THISGLYPH.NUMCOMPONENTS != 0 || NODES.NumComponents != 0) return false;
  if (ZELK3H::VARON && ZELK3H::VARSEL > 0) return false;
  // storing a colour glyph also gives its layers its metrics
  if (COLOURKIND() == ZELK3H::COLOUR_COLR && NODES.ColourLayers.layerCount > 0) return false;
  if (!TTHMOD::STORESASITCAME(NODES, g)) return false;
  if (!FONTHASVARIATIONS() || !S::GLYPHHASMASTER(g)) return true;
  auto kept = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*kept, NODES);
  TTHMOD::DROPUNSTORED(*kept);
  return S::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, *kept) == 0;
}

}  // namespace

uint8_t COLOURKIND() { return ZELK3H::METRICS.COLOURKIND; }

namespace {

// GETGLYPH(n, kernright). copies: whether the default and base copies are taken here. GETGLYPH(n)
// takes them again once the glyph is opened; while a long job runs nothing reads them on the way
// (nothing is painted), so there it takes them only then.
bool getGlyph(int32_t n, uint16_t kernright, bool copies) {
  if (!inFont(n)) {
    // nothing to decode: an empty outline, as the codec leaves it for a glyph beyond the font
    NODESUNIT::ZERONODES(NODES);
    THISGLYPH = TTHMOD::TEMPGLYPH{};
    return false;
  }
  const uint16_t g = static_cast<uint16_t>(n - 1);
  // 1.-2. decode the store entry with its hints
  // a conversion stores no hints (the glyph it stores has changed)
  const bool bare = openBare();
  // only COMPOSECOLOURCOMPOSITE fills the colour record, which a bare run (a conversion, a run of
  // moves) without the colour window never calls: from its second glyph on, it is clear already
  if (!(bare && OPENTIDY && !COLOURON)) NODESUNIT::CLEARNODES(NODESUNIT::COLOURNODES);
  HCOUNT = 0;
  if (OPENTIDY) {
    // a bare opening: no variation code has moved the record's outline since it was opened
    if (OPENUSED && bare) {
      NODESUNIT::CLEARUSED(NODES);
      assert(zelk::allZero(&NODES, sizeof(NODES)));
    } else {
      NODESUNIT::CLEARNODES(NODES);
    }
    TTHMOD::OPENGLYPH(NODES, THISGLYPH, g, !bare, true);
  } else {
    TTHMOD::OPENGLYPH(NODES, THISGLYPH, g, !bare);
  }
  // 3., 5.-6. editing level, linked nodes, the cubic flag (the copies as opened follow the
  // components)
  ZELK3H::EDITLEVEL = S::GLYPHHASMASTER(g) ? 2 : 0;
  if (!bare) NODESUNIT::SETLINKFLAGS(NODES);
  if (NODESUNIT::FPOSTSCRIPT == 1) NODES.IsCubic = 1;
  // 7. no selection: a glyph opens with nothing selected, neither a point nor a multiple
  // selection, nor a point right-clicked inside one (the new outline's flags select nothing)
  SELPOINT = SELCONTOUR = 0;
  SELPOINTS = 0;
  RSELPOINT = RSELCONTOUR = 0;
  if (!bare) CMENUPOINTS();
  SELTYPE = 0;
  // 8. components
  if (THISGLYPH.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(THISGLYPH, NODES, n, 0, 9999);
  // a composite of a variable font has the metrics a save now writes for it (its own, where its
  // advance varies apart from the glyph lending it its metrics)
  if (THISGLYPH.NUMCOMPONENTS > 0 && FONTHASVARIATIONS()) S::METRICSAT(NODES, g, TTHMOD::TTUPLES{});
  // the copies as opened hold the outline as the editor shows it, the components' contours and
  // the cubic flag included: an edit is measured against them (whether it kept the point
  // structure of a variable glyph), and the opening with variation handling takes them after
  // composing too
  if (copies && !bare) {
    NODESUNIT::COPYNODES(NODESUNIT::DEFAULTNODES, NODES);
    NODESUNIT::COPYNODES(NODESUNIT::BASENODES, NODES);
  }
  // 9. menus
  if (!DOPROGRESS) {
    CMENUFONT();
    CMENUGLYPH();
    CMENUUNDO();
    CMENUPOINTS();
  }
  // 10. linked metrics; a conversion keeps the stored bounds here: each glyph it stores gets
  // its bounds worked out then, and the run ends on a full opening
  S::UPDATEGROUPMETRICS(NODES, g, !bare);
  S::GETGLYPHSFORGROUPS_FLAGGED(3);
  S::MG_POPULATE((ZELK3H::METRICS.LINKEDMETRICS & 3) != 0);
  // 11. kerning partner
  GETKERN(kernright);
  // 12.-16. colour layers
  NODES.ColourLayers.baseGlyph = 0;
  const uint8_t kind = COLOURKIND();
  if (kind == ZELK3H::COLOUR_COLR) {
    S::GETCOLOURINFO(g, NODES);
    EQUALISECOLOURMETRICS(NODES.OriginX, static_cast<uint16_t>(NODES.AdvanceX));
  }
  if (kind == ZELK3H::COLOUR_SBIX || kind == ZELK3H::COLOUR_SVG) NODES.ColourLayers.baseGlyph = g;
  if (COLOURON) loadColourBackground();
  if (kind == ZELK3H::COLOUR_SBIX || kind == ZELK3H::COLOUR_SVG) NODES.ColourLayers.baseGlyph = g;
  // 17.-19. preview strip and validation
  PV_REFRESH(true);
  S::LOADTHISERROR(g);
  if (ZELK3H::VALIDATEON && !DOPROGRESS) {
    S::GENERATEDISPLAYERRORS();
    S::REPAINTVALIDATE();
  }
  // the canvas shows the glyph now, whichever window asked for it
  if (!DOPROGRESS) S::REPAINTPANEL();
  return true;
}

}  // namespace

bool GETGLYPH(int32_t n, uint16_t kernright) {
  const bool result = getGlyph(n, kernright, true);
  noteOpened(n, result);
  return result;
}

bool GETGLYPH(int32_t n) {
  if (ZELK3H::VARON) {
    UPDATEVAR = n;
    S::REPAINTVAR();
  }
  const bool result = getGlyph(n, 0, !DOPROGRESS);
  if (!openBare()) {
    NODESUNIT::COPYNODES(NODESUNIT::DEFAULTNODES, NODES);
    NODESUNIT::COPYNODES(NODESUNIT::BASENODES, NODES);
  }
  if (ZELK3H::VARON && result) {
    const uint16_t g = static_cast<uint16_t>(n - 1);
    if (LASTGLYPH != n) ZELK3H::VARSEL = S::MATCH_MASTER_COORDSET(LASTGLYPH - 1, g, ZELK3H::VARSEL);
    auto tuple = std::make_unique<TTHMOD::TTUPLES>();
    S::GETTUPLE(g, static_cast<int32_t>(ZELK3H::VARSEL) - 1, *tuple);
    S::SETPREVIEWTUPLE(*tuple, ZELK3H::VARSEL == 0);
    if (THISGLYPH.NUMCOMPONENTS == 0) {
      S::INTERPOLATE_TUPLE(NODES, ZELK3H::VARSEL, g, *tuple);
      NODESUNIT::ADDALLCONTROLS();
      NODESUNIT::BASENODES = NODES;
      S::INTERPOLATE_COORDSET(NODES, ZELK3H::VARSEL, g);
    } else {
      TTHMOD::COMPOSEVAR(THISGLYPH, NODES, n, 0, 9999, 3, tuple.get());
      S::INTERPOLATE_TUPLE(NODES, ZELK3H::VARSEL, g, *tuple);
      NODESUNIT::ADDALLCONTROLS();
      NODESUNIT::BASENODES = NODES;
      S::INTERPOLATE_COMPOSITECOORDSET(NODES, ZELK3H::VARSEL, g);
    }
    // the metrics the glyph has at this master (or the default), its own or its lender's where it
    // follows it
    S::METRICSAT(NODES, g, *tuple);
    setVariationBackground();
  }
  LASTGLYPH = n;
  noteOpened(n, result);
  return result;
}

bool OUTLINEASOPENED() {
  return FOPEN && openedGlyph == GGG && NODES.Changed == 0 && OUTLINESTATE(NODES, false) == openedOutline;
}

void ZELK3_GETGLYPH(uint16_t index, uint16_t kernright) {
  if (!FOPEN) return;
  // an edit that cannot be stored keeps its glyph current (SAVEGLYPH has told the user)
  if (!SAVEGLYPH(GGG)) return;
  GGG = index + 1;
  if (ZELK3H::VARON) {
    GETGLYPH(GGG);
    UPDATEVAR = GGG;
    S::REPAINTVAR();
  } else {
    GETGLYPH(GGG, kernright);
  }
  CLEARUNDO();
  SHOWGLYPHNUM(GGG);
  CMENUGLYPH();
  S::REPAINTPANEL();
}

void ZELK3_GETGLYPH(uint16_t index) { ZELK3_GETGLYPH(index, 0); }

bool FONTEDITED = false;

bool CLIPHOLDSOUTLINE() {
  const TNODES& clip = NODESUNIT::NODESCLIP;
  return COPY != 0 && (clip.NumContours > 0 || clip.NumComponents > 0);
}

bool FONTHASCHANGES() { return FOPEN && (FONTEDITED || NODES.Changed != 0 || COMMANDCHANGEDFONT()); }

bool MATCHMASTERS(const TNODES& edited, TNODES& base, uint16_t g) {
  // points or contours added to or removed from the default outline, or contours turned round:
  // every master follows; contours whose points moved have the deltas their masters left to be
  // inferred listed. Done to the glyph's own outline, the change goes with the last undo step.
  const bool own = &base == &NODESUNIT::BASENODES && g < VARIMOD::MAXGLYPHRECORDS;
  VARIMOD::Tglyphcoordset before;
  std::unique_ptr<TNODES> baseBefore;
  if (own) {
    before = VARIMOD::GLYPHVAR()[g];
    baseBefore = NODESUNIT::newNodes();
    NODESUNIT::COPYNODES(*baseBefore, base);
  }
  S::VARMATCHSTRUCTURE(edited, base, g);
  if (own) KEEPMASTERSCHANGE(g, before, *baseBefore);
  return S::CHECK_VAR_NODES_COMPATIBLE(base, edited) == 0;
}

TKEPTEDIT KEPTEDIT() {
  const bool atDefault = !ZELK3H::VARON || ZELK3H::VARSEL == 0;
  const bool kept = FOPEN && inFont(GGG) && atDefault && NODES.Changed != 0 && UNDOUNIT::NUMBERUNDOS() > 0;
  return {kept ? GGG : 0, FONTEDITED};
}

void KEEPEDITMARK(const TKEPTEDIT& kept) {
  const bool atDefault = !ZELK3H::VARON || ZELK3H::VARSEL == 0;
  if (kept.glyph == 0 || kept.glyph != GGG || !atDefault || UNDOUNIT::NUMBERUNDOS() == 0) return;
  NODES.Changed = 1;
  FONTEDITED = kept.fontEdited;
}

bool MASTERSFOLLOW(const TNODES& before) {
  if (GGG < 1) return true;
  const uint16_t g = static_cast<uint16_t>(GGG - 1);
  if (!S::GLYPHHASMASTER(g)) return true;
  const bool master = ZELK3H::VARSEL > 0 && ZELK3H::VARON;
  bool matches = false;
  if (master) {
    matches = S::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, before) == 0;
  } else {
    // a contour turned round since the glyph was stored turns in every master now, and the
    // masters' bookkeeping of the change starts from the outline as it is
    matches = MATCHMASTERS(before, NODESUNIT::BASENODES, g);
    if (matches && before.NumComponents == 0) NODESUNIT::COPYNODES(NODESUNIT::BASENODES, before);
  }
  if (!matches)
    WINDOWS2::MESSAGEBOX(
        "This outline no longer matches the masters of the variable glyph, so no point or contour can be added or "
        "deleted.\r\nUndo the change that added or removed points or contours, then try again.",
        "Warning", WINDOWS2::MB_WARNING);
  return matches;
}

bool SAVEGLYPH(int32_t n) {
  if (!inFont(n)) return true;  // nothing to store
  // a glyph only looked at stays as its entry holds it: neither encoded again nor measured
  // against its masters (a long job's steps store what they hand over: a colour conversion
  // stores an outline it left alone for the bounds of its new images)
  if (!DOPROGRESS && n == GGG && OUTLINEASOPENED()) return true;
  const uint16_t g = static_cast<uint16_t>(n - 1);
  // so is a glyph whose outline storing would bring back to what its entry holds (an edit that
  // only added a contour the clean-up drops): the entry keeps its bytes, instructions included,
  // and the glyph is no longer changed
  if (!DOPROGRESS && n == GGG && endsAsItCame(g)) {
    NODES.Changed = 0;
    return true;
  }
  // 1. a variable glyph keeps its point structure; a master is stored as deltas
  if (FONTHASVARIATIONS() && S::GLYPHHASMASTER(g)) {
    const bool master = ZELK3H::VARSEL > 0 && ZELK3H::VARON;
    const bool matches = master ? S::CHECK_VAR_NODES_COMPATIBLE(NODESUNIT::BASENODES, NODES) == 0
                                : MATCHMASTERS(NODES, NODESUNIT::BASENODES, g);
    if (!matches) {
      WINDOWS2::MESSAGEBOX(
          "This outline no longer matches the masters of the variable glyph, so it cannot be stored.\r\n"
          "Undo the change that added or removed points or contours, then try again.",
          "Warning", WINDOWS2::MB_WARNING);
      return false;
    }
    if (master) {
      S::SAVE_DELTAS(NODESUNIT::BASENODES, NODES, ZELK3H::VARSEL, g);
      return true;
    }
  }
  // 2.-5. metrics, bounds, the store entry; the bounds, worked out once, are those the group
  // metrics would work out again (nothing after moves a point)
  setStoredBounds(NODES, NODES.IsCubic != 0);
  S::UPDATEGROUPMETRICS(NODES, g, false);
  S::UPDATELINKEDMETRICS();
  EQUALISECOLOURMETRICS(NODES.OriginX, static_cast<uint16_t>(NODES.AdvanceX));
  TTHMOD::CLOSEGLYPH(NODES, g, true);
  // 6. the map shows the new outline
  if (CMAPON) S::REPAINTMAP();
  return true;
}

bool SAVECGLYPH(TNODES& nodes, int32_t n) {
  if (!inFont(n)) return false;
  S::UPDATEGROUPMETRICS(NODES, static_cast<uint16_t>(GGG - 1), true);
  S::UPDATELINKEDMETRICS();
  setStoredBounds(nodes, NODES.IsCubic != 0);
  TTHMOD::CLOSEGLYPH(nodes, static_cast<uint16_t>(n - 1), true);
  return true;
}

bool MAKENEWGLYPH() {
  if (TTHMOD::NUMGLYPHS >= TTHMOD::MAXGLYPHS) {
    WINDOWS2::MESSAGEBOX("The font already holds 65,534 glyphs, the most it can have.\r\nNo glyph was added.",
                         "Error", WINDOWS2::MB_WARNING);
    return false;
  }
  GGG = TTHMOD::NUMGLYPHS + 1;
  noteOpened(GGG, false);  // the new glyph is stored whatever was opened under its number before
  ZELK3H::OTPSW().clearName(GGG - 1);
  NODES = TNODES{};
  NODES.AdvanceX = static_cast<int16_t>(S::ADDNEWGLYPH());
  TTHMOD::NUMGLYPHS += 1;
  CLEARUNDO();
  THISGLYPH.NUMCONTOURS = 0;
  THISGLYPH.NUMCOMPONENTS = 0;
  NODES.NumContours = 0;
  NODES.NumPoints = 0;
  if (NODESUNIT::FPOSTSCRIPT == 1) NODES.IsCubic = 1;
  SELPOINT = SELCONTOUR = SELPOINTS = 0;
  CMENUPOINTS();
  SAVEGLYPH(GGG);
  SHOWGLYPHNUM(GGG);
  CMENUGLYPH();
  CMENUPOINTS();
  S::REPAINTPANEL();
  return true;
}

std::string REMOVECOMPS(uint16_t n) {
  // every glyph from n on goes: the same repair as for a range, read from the store (nothing is
  // opened in the editor)
  if (n >= TTHMOD::NUMGLYPHS) return {};
  return TTHMOD::UNCOMPOSEREMOVED(n, uint16_t(TTHMOD::NUMGLYPHS - 1));
}

std::string REMOVECOMPS2(uint16_t first, uint16_t last) { return TTHMOD::UNCOMPOSEREMOVED(first, last); }

void DECOMPOSEVARGLYPH() {
  auto d = NODESUNIT::newNodes();
  // 1. the decomposed default outline
  ZELK3H::VARSEL = 0;
  GETGLYPH(GGG);
  NODES.NumComponents = 0;
  *d = NODES;
  // 2. master 1, resized to the decomposed point count
  ZELK3H::VARSEL = 1;
  GETGLYPH(GGG);
  NODES.NumComponents = 0;
  NODESUNIT::BASENODES.NumComponents = 0;
  NODESUNIT::DEFAULTNODES.NumComponents = 0;
  S::RESIZE_VAR_MASTERS(NODES, static_cast<uint16_t>(GGG - 1));
  // 3. master 1 against the decomposed default
  NODESUNIT::BASENODES = *d;
  SAVEGLYPH(GGG);
  // 4. the default outline
  ZELK3H::VARSEL = 0;
  NODES = *d;
  NODES.NumComponents = 0;
  NODESUNIT::BASENODES.NumComponents = 0;
  SAVEGLYPH(GGG);
}

uint16_t GETGLYPHINCMAP(int32_t cell, uint32_t& code) {
  code = 0;
  switch (ZELK3H::MAPVIEW) {
    case 1: {
      const int32_t block = DIABASE::RANGESEL;
      if (block < 1 || block > ZELK3H::SCRIPTS.NUMSCRIPTS || block > ZELK3H::MAXSCRIPTS) return 0;
      code = static_cast<uint32_t>(ZELK3H::SCRIPTS.SCRIPT[block].FIRST + cell - 1) & 0xFFFFu;
      return TTHMOD::GETCMAP(static_cast<uint16_t>(code));
    }
    case 2:
      if (cell < 1 || cell > ZELK3H::MAXPAGEBUFFER) return 0;
      code = ZELK3H::UCODEBUFFER[cell];
      return TTHMOD::GETCMAP(static_cast<uint16_t>(code));
    case 3:
      if (cell < 1) return 0;
      code = TTHMOD::GETGUCODEEX(static_cast<uint16_t>(cell - 1));
      return static_cast<uint16_t>(cell - 1);
    default:
      return 0;
  }
}

void DOFOPEN(bool open) { FOPEN = open; }

bool EQUALISECOLOURMETRICS(int16_t origin, uint16_t advance) {
  NODESUNIT::TCOLOURLAYERS& c = NODES.ColourLayers;
  if (COLOURKIND() != ZELK3H::COLOUR_COLR || c.layerCount == 0) return false;
  NODES.OriginX = origin;
  NODES.AdvanceX = static_cast<int16_t>(advance);
  TTHMOD::SETLEFTMETRIC(c.baseGlyph, origin, advance);
  const int layers = std::min<int>(c.layerCount, NODESUNIT::MAXLAYERS);
  for (int l = 1; l <= layers; ++l) TTHMOD::SETLEFTMETRIC(c.layers[l].glyph, origin, advance);
  return true;
}

bool COMPOSECOLOURCOMPOSITE() {
  TNODES& out = NODESUNIT::COLOURNODES;
  NODESUNIT::ZERONODES(out);
  out.ColourLayers = NODES.ColourLayers;
  const int layers = std::min<int>(NODES.ColourLayers.layerCount, NODESUNIT::MAXLAYERS);
  out.NumComponents = static_cast<uint16_t>(layers);
  auto layer = NODESUNIT::newNodes();
  auto record = std::make_unique<TTHMOD::TEMPGLYPH>();
  int running = 1, contours = 0;
  for (int k = 1; k <= layers; ++k) {
    const uint16_t glyph = NODES.ColourLayers.layers[layers - k + 1].glyph;
    TTHMOD::OPENGLYPH(*layer, *record, glyph, false);
    // a layer glyph made of components draws their outlines, at the default location
    if (record->NUMCOMPONENTS > 0) TTHMOD::COMPOSE(*record, *layer, glyph + 1, 0, 9999);
    if (layer->IsCubic) out.IsCubic = 1;
    for (int c = 1; c <= std::min<int>(layer->NumContours, NODESUNIT::MAXCONTOURS); ++c) {
      const int s = layer->ContourStart[c], cnt = layer->ContourCount[c];
      // layers beyond the record's room are left out
      if (contours >= NODESUNIT::MAXCONTOURS || running + cnt - 1 > NODESUNIT::MAXPOINTS || s < 1 ||
          s + cnt - 1 > NODESUNIT::MAXPOINTS)
        continue;
      ++contours;
      out.ContourStart[contours] = static_cast<uint16_t>(running);
      out.ContourCount[contours] = static_cast<uint16_t>(cnt);
      out.ContourTag[contours] = static_cast<uint16_t>(k);
      for (int t = 0; t < cnt; ++t) {
        out.Points[running + t] = layer->Points[s + t];
        out.Control1[running + t] = layer->Control1[s + t];
        out.Control2[running + t] = layer->Control2[s + t];
        out.QControl[running + t] = layer->QControl[s + t];
        out.PointFlags[running + t] = layer->PointFlags[s + t];
      }
      running += cnt;
    }
  }
  out.NumPoints = static_cast<uint16_t>(running - 1);
  out.NumContours = static_cast<uint16_t>(contours);
  return true;
}

}  // namespace ZELK3
