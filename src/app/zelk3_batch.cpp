#include "model/nodesunit.h"  // before Qt headers: Qt defines "slots" as a macro
#include "app/zelk3_batch.h"

#include <QWidget>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <cstring>
#include <optional>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/cocoaprogress.h"
#include "app/diabase.h"
#include "app/zelk3_filecmds.h"
#include "app/zelk3_colourconv.h"
#include "app/zelk3_globals.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_points.h"
#include "app/zelk3_session.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "colour/colourmod.h"
#include "fontwindows/mapwindow_batch.h"
#include "geometry/action_run.h"
#include "geometry/validate.h"
#include "layout/otdres_tokens.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "model/nodesunit_edit.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/tthmod_psnames.h"
#include "model/tthmod_rawmove.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "variation/interpolate_masters.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_model.h"

namespace ZELK3 {

using NODESUNIT::NODES;
using NODESUNIT::TNODES;

namespace {

bool shown(QWidget* w) { return w && w->isVisible(); }

// Whether two outlines hold the same glyph as it would be stored: contours, points, controls,
// point flags and hints, components, origin, advance and colour layers (the changed mark and the
// bounds, which storing works out again, aside). A composite is stored as its components: the
// contours composed from them, which an action may have merged, are not stored.
bool sameOutline(const TNODES& a, const TNODES& b) {
  if (a.NumComponents != b.NumComponents || a.IsCubic != b.IsCubic || a.OriginX != b.OriginX ||
      a.AdvanceX != b.AdvanceX || !(a.ColourLayers == b.ColourLayers))
    return false;
  const int components = std::min<int>(a.NumComponents, NODESUNIT::MAXCOMPONENTS);
  for (int k = 0; k <= components; ++k)
    if (!(a.Components[k] == b.Components[k]) || a.ComponentFlags[k] != b.ComponentFlags[k]) return false;
  if (a.NumComponents > 0) return true;
  if (a.NumContours != b.NumContours || a.NumPoints != b.NumPoints) return false;
  const int contours = std::min<int>(a.NumContours + 1, NODESUNIT::MAXCONTOURS + 1);
  for (int c = 0; c <= contours; ++c)
    if (a.ContourStart[c] != b.ContourStart[c] || a.ContourCount[c] != b.ContourCount[c] ||
        a.ContourTag[c] != b.ContourTag[c])
      return false;
  const int used = std::min(std::max(NODESUNIT::USEDSLOTS(a), NODESUNIT::USEDSLOTS(b)), NODESUNIT::MAXPOINTS + 1);
  // a quadratic outline is stored by its points: the handles worked out from them count for nothing
  const bool handles = a.IsCubic != 0;
  for (int i = 0; i < used; ++i)
    if (a.Points[i] != b.Points[i] || a.QControl[i] != b.QControl[i] ||
        (handles && (a.Control1[i] != b.Control1[i] || a.Control2[i] != b.Control2[i])) ||
        a.PointFlags[i] != b.PointFlags[i] || a.PointHint[i] != b.PointHint[i])
      return false;
  return true;
}

// The glyph's PostScript name as the file commands of actions use it.
std::string glyphName(uint16_t g) { return TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g)); }

// An action that begins with "USELAYER n" works on layer n (drawn n-th) of a layered colour
// glyph. The base outline goes to the clipboard and the layer glyph is opened in its place.
struct TLAYERRUN {
  bool applied = false;
  int32_t base = 0;  // 1-based glyph number of the base glyph
  int16_t origin = 0;
  uint16_t advance = 0;
};

// Checks the layer rule for glyph g (1-based) whose outline (with its colour block) is in
// NODES; opens the layer glyph when allowed, else sets ACTION::ACTIONERROR.
bool enterLayer(uint16_t layer, int32_t g, TLAYERRUN& lr, const std::string& action) {
  auto& block = NODES.ColourLayers;
  if (COLOURKIND() != ZELK3H::COLOUR_COLR || block.layerCount < layer || block.baseGlyph != g - 1) {
    ACTION::ACTIONERROR = (block.layerCount > 0 && block.baseGlyph != g - 1)
                              ? "USELAYER can only be used on a base glyph: " + action
                              : "Invalid USELAYER parameter: " + action;
    return false;
  }
  const auto k = static_cast<uint16_t>(block.layerCount - layer + 1);
  DIABASE::ACTIONDATA.LAYER = k;
  NODESUNIT::NODESCLIP = NODES;
  lr.applied = true;
  lr.base = g;
  lr.origin = NODES.OriginX;
  lr.advance = static_cast<uint16_t>(NODES.AdvanceX);
  GGG = block.layers[k].glyph + 1;
  GETGLYPH(GGG);
  NODES.ColourLayers.currentLayer = k;
  return true;
}

// After an action on a layer: the layer glyph and the base share the base's metric lines.
void leaveLayer(const TLAYERRUN& lr) {
  if (!lr.applied) return;
  TTHMOD::SETLEFTMETRIC(GGG - 1, lr.origin, lr.advance);
  TTHMOD::SETLEFTMETRIC(lr.base - 1, lr.origin, lr.advance);
}

// What the callers do before a top-level run on the current glyph.
void prepareRun() {
  ACTION::ATHISPATH = ZELK3H::TRANSPATH;
  ZELK3H::METRICS.MONOWIDTH = TTHMOD::MONOSPACE;
}

// A glyph of a run of plain moves that is neither the run's last nor opened again moved in the
// store without its outline being opened (TTHMOD::MOVERAWGLYPH), with what its opening, run and
// storing leave that the glyphs after it do not set again: the glyph's stored validation errors
// cleared, the font marked as edited. The editor's validation record is cleared when clearThis
// says so (only an opened glyph sets it again), and the map asked to repaint once the run ends
// (see DOGLOBAL). False (nothing done) when the glyph takes the way through the outline record.
bool movedInStore(int32_t g, const ACTION::TPLAINMOVES& plan, uint16_t varsel, bool clearThis) {
  int32_t dx = 0, dy = 0;
  for (const NODESUNIT::TPOINT& m : plan.moves) {
    dx += int16_t(m.x);
    dy += int16_t(m.y);
  }
  const auto n = uint16_t(g - 1);
  if (!TTHMOD::MOVERAWGLYPH(n, dx, dy)) return false;
  LASTGLYPH = g;
  ZELK3H::VARSEL = varsel;
  prepareRun();
  if (clearThis) VALIDATE::CLEARERROR(n);
  else VALIDATE::clearStoredError(n);
  return true;
}

// The per-glyph work of the operations other than 12; true when the glyph is to be stored.
bool applyOp(int32_t op) {
  switch (op) {
    case 0:
      NODES.Changed = 1;
      // storing works the bounds out again, except for a master of a variable glyph
      if (FONTHASVARIATIONS()) NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
      return true;
    case 1:
      if (!NODES.IsCubic || NODES.NumComponents != 0) return false;
      NODESUNIT::PSTOTT(NODES, OPENTIDY);
      NODESUNIT::ADDALLCONTROLS();
      NODES.Changed = 1;
      return true;
    case 3:
      if (NODES.NumComponents == 0) {
        NODESUNIT::ZEROFLAGS(NODES);
        SELPOINTS = 0;
        for (int c = 1; c <= NODES.NumContours; ++c) {
          SELPOINTS += NODESUNIT::SELECTCONTOUR(c);
          NODESUNIT::REVERSECONTOUR(c);
        }
        if (!NODES.IsCubic) NODES.Changed = 1;
      }
      return true;
    case 4:
      // only a glyph that moves is stored again (a composite or a variable glyph left as it is
      // keeps everything it had)
      NODESUNIT::ZEROFLAGS(NODES);
      if (NODES.NumComponents == 0 && NODES.OriginX != 0) {
        const int16_t origin = NODES.OriginX;
        NODESUNIT::TRANSALLNODES(NODES, zelk::wrap16(-int32_t(origin)), 0, ZELK3H::VARSEL);
        NODES.AdvanceX = zelk::wrap16(int32_t(NODES.AdvanceX) - origin);
        NODES.OriginX = 0;
        NODES.Changed = 1;
        return true;
      }
      return false;
    case 5:
      NODESUNIT::ZEROFLAGS(NODES);
      NODES.NumComponents = 0;
      return true;
    case 31:
      return BATCH_COLOURCONVERSION(static_cast<uint16_t>(GGG - 1));
    case 11: {
      const auto& a = DIABASE::ACTIONDATA;
      for (int k = 1; k <= NODES.NumComponents; ++k) {
        const uint16_t cg = NODES.Components[k].glyph();
        if (cg >= a.FIRST && cg <= a.LAST) {
          NODES.Changed = 1;
          NODES.NumComponents = 0;
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

// Whether the conversion to quadratic curves (operation 1) stores glyph g (0-based): only a
// cubic outline without components is converted.
bool quadStoresGlyph(uint16_t g) {
  if (TTHMOD::GCOMPS(g) != 0) return false;
  UNISTORE::USSELECT(uint16_t(g + 1));
  uint8_t type = 0;
  if (UNISTORE::USLENGTH() > 0) UNISTORE::USREAD(&type, 1);
  return type == TTHMOD::ENTRY_CUBIC;
}

// Opening a glyph marks its record as decoded; a glyph whose record has the mark already
// (every glyph read from a font file) is left as it was by that.
bool openedBefore(uint16_t g) { return TTHMOD::GLYPHDATA[g].decodedMark() != 0; }

// Opening a composite marks every composite of its tree as decoded: the composite, then each
// component in turn as the assembly opens it. This does the same without assembling the outline:
// the composites of the tree are read (GLYPHCOMPONENTS opens them as the assembly does), the
// simple glyphs not even that. points counts the slots the assembled outline would need, read the
// composites read; false when the assembly would stop early (a cycle, too deep a nesting), which
// the caller leaves to a real opening, as it does an outline that may not fit.
bool openTree(int32_t g, std::vector<int32_t>& active, int32_t& points, size_t& read) {
  if (static_cast<int>(active.size()) >= TTHMOD::MAXCOMPOSEDEPTH) return false;
  // a tree of many copies of composites is left to the real opening, which stops it
  if (read >= size_t(NODESUNIT::MAXPOINTS) || points >= NODESUNIT::MAXPOINTS) return false;
  active.push_back(g + 1);
  ++read;
  const std::vector<NODESUNIT::TCOMP> comps = TTHMOD::GLYPHCOMPONENTS(g);
  for (const NODESUNIT::TCOMP& comp : comps) {
    const uint16_t c = comp.glyph();
    if (c < TTHMOD::NUMGLYPHS && TTHMOD::GCOMPS(c) != 0) {
      if (std::find(active.begin(), active.end(), c + 1) != active.end()) return false;
      if (!openTree(c, active, points, read)) return false;
    } else if (c < TTHMOD::NUMGLYPHS) {
      const TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[c];
      if (!openedBefore(c)) return false;
      points += rec.points() + 2 * std::max<int32_t>(rec.numberOfContours(), 0) + 2;
    }
  }
  active.pop_back();
  return true;
}

// Without colour layers, variations, the kerning window or the colour window opening a glyph
// reads and fills nothing but its own outline record.
bool plainFont() {
  return COLOURKIND() == 0 && !FONTHASVARIATIONS() && !ZELK3H::VARON && !KERNON && !COLOURON;
}

// Whether glyph g (0-based), which operation 1 does not store, can be passed without opening it
// when such an opening changes nothing the run leaves behind but the decoded marks above, which
// are set here. Without colour layers, variations, the kerning window or the colour window the
// glyph opened when the run ends sets the session state again.
bool passUnopened(uint16_t g) {
  if (!plainFont()) return false;
  if (TTHMOD::GCOMPS(g) == 0) return openedBefore(g);
  std::vector<int32_t> active;
  int32_t points = 0;
  size_t read = 0;
  return openTree(g, active, points, read) && points < NODESUNIT::MAXPOINTS / 2;
}

// What the message of a run over many glyphs adds when the action fails on one of them: the
// glyph the run stopped at (numbered as the map numbers it), which the run leaves as it was, and
// how many glyphs of the run came after it and were not reached.
std::string stoppedAt(uint16_t glyph, int32_t notReached) {
  const std::string count = notReached == 1 ? "1 glyph after it was" : std::to_string(notReached) + " glyphs after it were";
  return "\r\n\r\nThe run stopped at glyph #" + std::to_string(glyph) + " (" + glyphName(glyph) +
         "), which is left as it was; " + count + " not reached.";
}

// Ends a run over many glyphs after a failed action: the message, the failing glyph restored.
void failedRun(const std::string& message) {
  WINDOWS2::MESSAGEBOX(message, "Error", WINDOWS2::MB_WARNING);
  RESTOREUNDO();
}

}  // namespace

namespace {

// The (composite, component) pairs among the glyphs of a run, by place: the components of the
// glyph at place i are at the places after[firstAfter[i] .. firstAfter[i + 1]), in the order they
// are listed; before[j] counts the pairs whose component is at place j. duplicates: a glyph is
// listed more than once. (Places are counted in 32 bits: a run lists far fewer glyphs.)
struct TORDERGRAPH {
  std::vector<uint32_t> firstAfter, after, before;
  bool duplicates = false;
  bool closed = true;  // every component of the glyphs is among them
};

TORDERGRAPH orderGraph(const std::vector<int32_t>& glyphs) {
  const size_t n = glyphs.size();
  TORDERGRAPH graph;
  // the place of each glyph (its first, when it is listed twice); glyphs are 1-based
  // (a component is glyph 1 to 65,536; no other number can be one)
  constexpr uint32_t NONE = UINT32_MAX;
  // glyphs listed one after another, as a range lists them, are at their number less the first's
  const bool consecutive =
      n > 0 && glyphs[0] >= 1 && glyphs[n - 1] == glyphs[0] + int32_t(n - 1) &&
      std::adjacent_find(glyphs.begin(), glyphs.end(), [](int32_t a, int32_t b) { return b != a + 1; }) == glyphs.end();
  std::vector<uint32_t> at;
  if (!consecutive) {
    int32_t top = 0;
    for (const int32_t g : glyphs) top = std::max(top, std::min<int32_t>(g, 65536));
    at.assign(size_t(top) + 1, NONE);
    for (size_t i = 0; i < n; ++i) {
      if (glyphs[i] < 1 || size_t(glyphs[i]) >= at.size()) continue;
      if (at[size_t(glyphs[i])] == NONE) at[size_t(glyphs[i])] = uint32_t(i);
      else graph.duplicates = true;
    }
  }
  const auto placeOf = [&](size_t g) -> uint32_t {
    if (consecutive) return g >= size_t(glyphs[0]) && g - size_t(glyphs[0]) < n ? uint32_t(g - size_t(glyphs[0])) : NONE;
    return g < at.size() ? at[g] : NONE;
  };
  // the components of each glyph in turn, in the order they are listed
  graph.firstAfter.assign(n + 1, 0);
  graph.before.assign(n, 0);
  graph.after.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    graph.firstAfter[i] = uint32_t(graph.after.size());
    for (const NODESUNIT::TCOMP& comp : TTHMOD::GLYPHCOMPONENTS(glyphs[i] - 1)) {
      const uint32_t j = placeOf(size_t(comp.glyph()) + 1);
      if (j == NONE) graph.closed = false;
      if (j == NONE || j == i) continue;
      graph.after.push_back(j);
      ++graph.before[j];
    }
  }
  graph.firstAfter[n] = uint32_t(graph.after.size());
  return graph;
}

// The glyphs with every composite before its components, each time the first place among the
// glyphs that may come next. The places are walked in turn; a glyph passed while a composite made
// of it was still to come waits in a small queue once that composite is placed, and goes first:
// its place is before the walk's.
std::vector<int32_t> composedFirst(const std::vector<int32_t>& glyphs, const TORDERGRAPH& graph) {
  if (graph.after.empty()) return glyphs;
  const size_t n = glyphs.size();
  std::vector<uint32_t> before = graph.before;
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> passed;
  std::vector<int32_t> order;
  order.reserve(n);
  std::vector<bool> placed(n, false);
  size_t walk = 0;
  for (;;) {
    size_t i = 0;
    if (!passed.empty()) {
      i = passed.top();
      passed.pop();
    } else {
      while (walk < n && before[walk] != 0) ++walk;
      if (walk == n) break;
      i = walk++;
    }
    order.push_back(glyphs[i]);
    placed[i] = true;
    for (size_t e = graph.firstAfter[i]; e < graph.firstAfter[i + 1]; ++e) {
      const size_t j = graph.after[e];
      if (--before[j] == 0 && j < walk) passed.push(j);
    }
  }
  // components that refer to each other (a malformed font) keep their place
  for (size_t i = 0; i < n; ++i)
    if (!placed[i]) order.push_back(glyphs[i]);
  return order;
}

// Another order with every composite before its components, which walks the glyph store: passes
// over the places in turn, each taking every glyph whose composites are all taken; the glyph at
// place end comes last. Empty when there is no such order (components that refer to each other,
// or components of that glyph among the glyphs). When every component of the glyphs is among them,
// the first pass goes backwards (composites mostly follow their components in a font, so that it
// takes nearly all) and each next one the other way, from where the one before ended. Otherwise
// they all go forwards, which keeps a composite after a glyph listed before it that it is made of
// through a composite not listed, as in the order above.
std::vector<int32_t> sweptOrder(const std::vector<int32_t>& glyphs, const TORDERGRAPH& graph, size_t end) {
  const size_t n = glyphs.size();
  if (end >= n || graph.firstAfter[end] != graph.firstAfter[end + 1]) return {};
  std::vector<uint32_t> before = graph.before;
  std::vector<int32_t> order;
  order.reserve(n);
  const auto take = [&](size_t i) {
    order.push_back(glyphs[i]);
    for (size_t e = graph.firstAfter[i]; e < graph.firstAfter[i + 1]; ++e) --before[graph.after[e]];
  };
  // the first pass goes over every place; the next ones over the places passed before, in turn
  std::vector<uint32_t> waiting;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = graph.closed ? n - 1 - k : k;
    if (i == end) continue;
    if (before[i] != 0) waiting.push_back(uint32_t(i));
    else take(i);
  }
  for (size_t passed = waiting.size() + 1; waiting.size() < passed;) {
    passed = waiting.size();
    if (graph.closed) std::reverse(waiting.begin(), waiting.end());
    size_t kept = 0;
    for (size_t k = 0; k < passed; ++k) {
      if (before[waiting[k]] != 0) waiting[kept++] = waiting[k];
      else take(waiting[k]);
    }
    waiting.resize(kept);
  }
  if (before[end] != 0 || order.size() + 1 != n) return {};
  order.push_back(glyphs[end]);
  return order;
}

}  // namespace

std::vector<int32_t> ACTIONORDER(const std::vector<int32_t>& glyphs) { return composedFirst(glyphs, orderGraph(glyphs)); }

bool ANYGLYPHNOTCUBIC() {
  const int32_t hand = FOPEN ? GGG - 1 : -1;
  for (int32_t g = 0; g < int32_t(TTHMOD::NUMGLYPHS); ++g) {
    if (g == hand) {
      if (!NODES.IsCubic || NODES.NumComponents != 0) return true;
      continue;
    }
    if (!quadStoresGlyph(uint16_t(g))) return true;
  }
  return false;
}

bool ANYGLYPHCUBIC() {
  const int32_t hand = FOPEN ? GGG - 1 : -1;
  for (int32_t g = 0; g < int32_t(TTHMOD::NUMGLYPHS); ++g) {
    if (g == hand) {
      if (NODES.IsCubic && NODES.NumComponents == 0) return true;
      continue;
    }
    if (quadStoresGlyph(uint16_t(g))) return true;
  }
  return false;
}

bool DOGLOBAL(int32_t op, const std::string& status) {
  // unknown operations run nothing
  switch (op) {
    case 0: case 1: case 3: case 4: case 5: case 11: case 12: case 15: case 18: case 19: case 21: case 31: break;
    default: return false;
  }
  if (!FOPEN) return false;
  auto& a = DIABASE::ACTIONDATA;
  // 1.
  const bool colourOn = COLOURON;
  const uint16_t varsel = ZELK3H::VARSEL;
  const int32_t start = GGG;
  bool closedLayers = false;
  if (shown(GLOBAL_HLAYERS) && (COLOURKIND() == ZELK3H::COLOUR_SBIX || COLOURKIND() == ZELK3H::COLOUR_SVG)) {
    if (op != 12) {
      GLOBAL_HLAYERS->hide();
      closedLayers = true;
    }
    COLOURON = false;
    ZELK3H::DELETING = true;
  }
  // 2.
  SAVEGLYPH(GGG);
  // 3.
  const char* title = "Running Action . . .";
  if (op == 0 || op == 1) title = "Converting . . .";
  if (op == 18 || op == 19) title = "Transferring . . .";
  ACTION::ATHISPATH = ZELK3H::TRANSPATH;
  // 5.
  int32_t first = 1, last = TTHMOD::NUMGLYPHS;
  const bool group = op == 12 && a.MODE == 3;
  if (op == 12 || op == 15 || op == 21 || op == 18 || op == 19) {
    first = a.FIRST + 1;
    last = a.LAST + 1;
  }
  if (group) {
    if (a.GROUP < 1 || a.GROUP > GROUPS::NUMGROUPS) return false;
    GROUPS::GROUPLIST[size_t(a.GROUP)].cursor = 0;
    first = 1;
    last = GROUPS::GROUP_GETNUMGLYPHS(a.GROUP);
  }
  if (op == 18 || op == 19) CLEARUNDO();
  bool done = false;
  bool multiple = first != last;  // an action run over more than one glyph
  std::string failure;  // message of a failed action run
  int32_t lastOpened = GGG;
  bool movedAny = false;    // a glyph moved in the store (movedInStore)
  bool thisCleared = false;  // the editor's validation record cleared by such a glyph, none opened since
  // The menus take their state once, when the command has ended: RUNLONGJOB holds them while
  // the job runs, and this hold keeps them through the steps after it (each of which sets some
  // of them). A failed run shows its message with the menus as they stand: the hold ends first.
  std::optional<TMENUHOLD> menuHold(std::in_place);
  RUNLONGJOB(title, [&] {
    CMENUPROG();
    DISPLAYSTATUS(status);
    TTHMOD::PROG = 0;
    a.LAYER = 0;
    const uint16_t layer = op == 12 ? ACTION::READACTIONLAYER(a.LASTACTION) : 0;
    // the action's files are read once for the whole run
    const ACTION::KEEPACTIONFILES keepFiles;
    // an action whose commands leave no stale points behind, on plain outlines: from the second
    // glyph on, opening clears only the part of the record the glyph before used
    const bool tidyAction = op == 12 && layer == 0 && varsel == 0 && !ZELK3H::VARON &&
                            ACTION::LEAVESNOSTALESLOTS(a.LASTACTION);
    // a glyph an action on outlines alone leaves as it was opened is not stored again: it keeps
    // its entry as it came (instructions or hints included), and the run changes nothing there
    const bool outlineOnly = op == 12 && ACTION::ONLYOUTLINE(a.LASTACTION);
    std::unique_ptr<TNODES> opened = outlineOnly ? NODESUNIT::newNodes() : nullptr;
    // such an action reads no naming state: the glyph names are found without loading each
    // glyph's Unicode block, and that state is left at the end as the names would have left it
    TTHMOD::TRUNNAMES names;
    // nor do they change the character map: each glyph's code is looked up once for the run
    const std::vector<uint32_t> codes = tidyAction ? TTHMOD::GETGUCODESEX(TTHMOD::NUMGLYPHS) : std::vector<uint32_t>{};
    struct TidyEnd {
      ~TidyEnd() { OPENTIDY = OPENUSED = OPENBARE = false; }
    } tidyEnd;
    // the conversions open their glyphs without what they do not read; the menus keep the
    // state CMENUPROG gave them above until the run ends
    const bool conversion = op == 0 || op == 1;
    OPENBARE = conversion;
    // a conversion's composites copy the outlines of their simple components as opened before,
    // until the component itself is stored; the records they are assembled into hold nothing
    // beyond their outlines, as the conversions leave them (see OPENTIDY below)
    std::optional<TTHMOD::ComponentOutlines> keptComponents;
    if (conversion && plainFont()) keptComponents.emplace();
    if (first != last) CLEARUNDO();
    // op 12: the glyphs of the range or the group, composites before their components
    std::vector<int32_t> listed, glyphs;
    TORDERGRAPH graph;
    if (op == 12) {
      for (int32_t i = first; i <= last; ++i) {
        int32_t g = i;
        if (group) {
          const uint16_t found = TTHMOD::GETGLYPHFROMGLYPHSTRING(GROUPS::GROUP_NEXTGLYPHSTRING(a.GROUP));
          if (found == 0) continue;
          g = 1 + found;
        }
        if (g >= 1 && g <= TTHMOD::NUMGLYPHS) listed.push_back(g);
      }
      graph = orderGraph(listed);
      glyphs = composedFirst(listed, graph);
      first = 1;
      last = int32_t(glyphs.size());
      multiple = glyphs.size() > 1;
    }
    // an action of "move" commands over many glyphs of a font without colour or variations: the
    // moves read none of what a bare opening leaves out, nor the glyph names or the menus, and
    // what the glyph the run ends on (a failed glyph, or the last one) leaves is set for it alone.
    // That glyph takes every step; the others open bare, take no undo snapshot (the run clears
    // the undo at its end) and keep the menus as CMENUPROG left them.
    const bool moves = tidyAction && multiple && COLOURKIND() == 0 && !FONTHASVARIATIONS() && !COLOURON &&
                       ACTION::ONLYMOVES(a.LASTACTION);
    // Moves by whole numbers, which cannot fail, move every glyph alike whichever ran before, so
    // long as each composite runs before its components (it is composed from them as stored) and
    // no glyph runs twice; what a run leaves beyond the glyphs is what its last glyph leaves,
    // and the glyph names are counted in the order above. Without the kerning window (it takes
    // the glyph opened before) and linked metrics (a stored glyph changes others), the glyphs
    // then run in an order that walks the glyph store forward, the last one last: the store
    // moves no more than that walk does.
    std::vector<int32_t> visit;
    ACTION::TPLAINMOVES plan;
    const bool linkedMetrics = ZELK3H::METRICS.FIXEDPITCH == 0 && (ZELK3H::METRICS.LINKEDMETRICS & 1) != 0;
    if (moves && !KERNON && !linkedMetrics && !graph.duplicates && ACTION::PLAINMOVES(a.LASTACTION, &plan)) {
      const auto end = size_t(std::find(listed.begin(), listed.end(), glyphs.back()) - listed.begin());
      visit = sweptOrder(listed, graph, end);
    }
    const bool swept = !visit.empty();
    // then no glyph is stored before every composite made of it has run: a component's outline
    // is decoded once for all of them
    std::optional<TTHMOD::ComponentOutlines> keepComponents;
    if (swept) {
      keepComponents.emplace();
      for (size_t k = 0; k + 1 < glyphs.size(); ++k) {
        const auto n = uint16_t(glyphs[k] - 1);
        names.note(n, codes[n]);
      }
    } else {
      visit = glyphs;
    }
    for (int32_t i = first; i <= last; ++i) {
      // 6.1
      const double share = last <= first ? 100.0 : 100.0 * (i - first) / (last - first);
      if (!conversion && (!moves || i == last)) CMENUPROG();
      COCOAPROGRESS::UPDATEPROGRESS(static_cast<uint8_t>(zelk::pround(share)));
      // 6.2 - the map window's operations work on their rows and store their own glyphs
      if (op == 15 || op == 18 || op == 19 || op == 21) {
        const uint16_t before = TTHMOD::NUMGLYPHS;
        if (!MAPWINDOW::BATCHSTEP(op, i - 1)) break;
        if (TTHMOD::NUMGLYPHS != before) lastOpened = TTHMOD::NUMGLYPHS;
        continue;
      }
      const int32_t g = op == 12 ? visit[size_t(i - 1)] : i;
      if (op == 1 && !quadStoresGlyph(uint16_t(g - 1)) && passUnopened(uint16_t(g - 1))) {
        LASTGLYPH = GGG = lastOpened = g;
        continue;
      }
      // a glyph already cubic has nothing to convert: it keeps its entry as it is (storing it
      // again would round its points)
      const bool cubicAlready = op == 0 && quadStoresGlyph(uint16_t(g - 1));
      if (cubicAlready && passUnopened(uint16_t(g - 1))) {
        LASTGLYPH = GGG = lastOpened = g;
        continue;
      }
      // 6.3
      if (swept && i != last && movedInStore(g, plan, varsel, !thisCleared)) {
        movedAny = thisCleared = true;
        GGG = lastOpened = g;
        continue;
      }
      thisCleared = false;
      if (moves) OPENBARE = i != last;
      const int32_t before = GGG;
      LASTGLYPH = start;
      ZELK3H::VARSEL = varsel;
      GETGLYPH(g);
      GGG = g;
      lastOpened = g;
      if (op != 12) {
        if (!cubicAlready && applyOp(op)) SAVEGLYPH(GGG);
        // the conversions leave no stale points, contour entries or components behind: from the
        // second glyph on, opening clears only the part of the record the glyph before used
        OPENTIDY = OPENUSED = op == 0 || op == 1;
        continue;
      }
      if (varsel > 0 && ZELK3H::VARSEL == 0 && VARIMOD::GLYPHHASMASTER(uint16_t(g - 1))) {
        // no master at the same coordinates in this glyph
        if (a.MAKEMASTER == 0) continue;
        ZELK3H::VARSEL = INTERPOLATE::MAKE_MASTER_COORDSET(uint16_t(start - 1), uint16_t(g - 1), varsel);
      }
      TLAYERRUN lr;
      if (layer > 0 && COLOURKIND() == ZELK3H::COLOUR_COLR) {
        COLOURMOD::GETCOLOURINFO(uint16_t(g - 1), NODES);
        COMPOSECOLOURCOMPOSITE();
      }
      // running the action on glyph g
      if (!moves || i == last) SAVEUNDO();
      if (layer > 0 && !enterLayer(layer, g, lr, a.LASTACTION)) {
        failure = ACTION::ACTIONERROR;
        if (multiple) failure += stoppedAt(uint16_t(g - 1), last - i);
        return;
      }
      ACTION::VIEWMODE2 = VIEWMODE;
      prepareRun();
      VALIDATE::CLEARERROR(uint16_t(GGG - 1));
      const auto n = uint16_t(GGG - 1);
      // a cheap glyph was opened bare and took no undo snapshot; the moves do not read its name
      const bool cheap = moves && i != last;
      std::string name;
      if (cheap) {
        if (!swept) names.note(n, codes[n]);
      } else {
        name = tidyAction ? names.name(n, codes[n]) : glyphName(n);
      }
      // such moves need not be read again for each glyph; the glyph is stored with its bounds
      // worked out then, and the next glyph's run reads its variables afresh
      const int components = std::min<int>(NODES.NumComponents, NODESUNIT::MAXCOMPONENTS);
      // (a run on a colour layer stores the layer)
      const bool unedited = outlineOnly && !lr.applied && NODES.Changed == 0;
      if (unedited) NODESUNIT::COPYNODES(*opened, NODES);
      const int32_t result = cheap && swept ? ACTION::RUNPLAINMOVES(NODES, plan, n, false)
                                            : ACTION::RUNACTION(NODES, a.LASTACTION, 1, name, n);
      if (result != 0 && cheap) {
        // the run ends on this glyph: it is opened again with every step for the undo snapshot
        // the failure restores (the outline the failed run left is not read)
        const std::string error = ACTION::ACTIONERROR;
        OPENBARE = false;
        CMENUPROG();
        GGG = before;
        LASTGLYPH = start;
        GETGLYPH(g);
        GGG = g;
        SAVEUNDO();
        ACTION::ACTIONERROR = error;
      }
      if (result != 0) {
        failure = ACTION::ACTIONERROR;
        if (multiple) failure += stoppedAt(n, last - i);
        return;
      }
      if (unedited && sameOutline(*opened, NODES))
        NODES.Changed = 0;
      else
        SAVEGLYPH(GGG);
      leaveLayer(lr);
      if (lr.applied) GGG = lr.base;
      OPENTIDY = tidyAction;
      if (cheap && swept) {
        // a move leaves the outline's slots, contour entries and fields, and sets the component
        // count to 0: with the components cleared, the next bare opening clears only the used parts
        std::memset(static_cast<void*>(NODES.Components.data()), 0, size_t(components + 1) * sizeof(NODESUNIT::TCOMP));
        std::memset(NODES.ComponentFlags.data(), 0, size_t(components + 1));
        OPENUSED = true;
      }
    }
    done = true;
  });
  // what the run leaves in the status bar is painted with the rest when the command has ended
  const TSTATUSHOLD statusHold;
  if (movedAny && CMAPON) ZELK3SEAMS::REPAINTMAP();
  // 7., 8.
  if (op == 12) GGG = lastOpened;
  else if (op == 21) GGG = start;
  else if (op != 0 && op != 1) GGG = std::min<int32_t>(lastOpened, TTHMOD::NUMGLYPHS);
  // the undo snapshot belongs to the glyph the run started on
  if (op != 12 && GGG != start && first == last) CLEARUNDO();
  DISPLAYSTATUS(" ");
  CMENUFONT();
  if (!failure.empty()) {
    menuHold.reset();
    failedRun(failure);
  }
  // each glyph of an action run took an undo snapshot; over many glyphs the run cannot be undone,
  // and a later Undo must not put another glyph's outline into the current one
  if (op == 12 && multiple) CLEARUNDO();
  COLOURON = closedLayers ? false : colourOn;
  ZELK3H::DELETING = false;
  GETGLYPH(GGG);
  SHOWGLYPHNUM();
  if (ZELK3H::MAPVIEW == 2) ZELK3H::GETPAGE(DIABASE::RANGESEL, DIABASE::BYTESEL);
  REPAINTEDIT();
  CMENUGLYPH();
  return done;
}

int32_t RUNACTIONSINGLE(TNODES& nodes, const std::string& action, uint16_t mode, const std::string& name, uint16_t,
                        bool stored) {
  // 1.
  const bool colourOn = COLOURON;
  if (shown(GLOBAL_HLAYERS) && (COLOURKIND() == ZELK3H::COLOUR_SBIX || COLOURKIND() == ZELK3H::COLOUR_SVG)) {
    COLOURON = false;
    ZELK3H::DELETING = true;
  }
  auto restore = [&] {
    COLOURON = colourOn;
    ZELK3H::DELETING = false;
  };
  // 2.
  const uint16_t layer = ACTION::READACTIONLAYER(action);
  const auto layersBefore = nodes.ColourLayers.layerCount;
  const uint16_t glyphsBefore = TTHMOD::NUMGLYPHS;
  // 3.
  TLAYERRUN lr;
  if (layer > 0) {
    if (COLOURKIND() == ZELK3H::COLOUR_COLR) {
      COLOURMOD::GETCOLOURINFO(uint16_t(GGG - 1), nodes);
      COMPOSECOLOURCOMPOSITE();
    }
    if (&nodes != &NODES) NODES = nodes;
    if (!enterLayer(layer, GGG, lr, action)) {
      restore();
      return 10;
    }
    if (&nodes != &NODES) nodes = NODES;
  }
  // 4. (an outline that an action on outlines alone leaves as it was is not stored again: the
  // glyph keeps its entry as it came, instructions or hints included)
  std::unique_ptr<TNODES> opened;
  if (stored && !lr.applied && ACTION::ONLYOUTLINE(action)) {
    opened = NODESUNIT::newNodes();
    NODESUNIT::COPYNODES(*opened, nodes);
  }
  const int32_t result = ACTION::RUNACTION(nodes, action, mode, name, uint16_t(GGG - 1));
  // 5.
  if (shown(GLOBAL_HCMAPWND) && TTHMOD::NUMGLYPHS != glyphsBefore) GLOBAL_HCMAPWND->update();
  if (shown(GLOBAL_HLAYERS) && COLOURKIND() == ZELK3H::COLOUR_COLR && nodes.ColourLayers.layerCount != layersBefore)
    SET_LAYER_SELECT(1);
  // 6.
  if (&nodes != &NODES) NODES = nodes;
  if (opened && sameOutline(*opened, NODES))
    NODES.Changed = 0;
  else
    SAVEGLYPH(GGG);
  // 7.
  if (lr.applied) {
    leaveLayer(lr);
    GGG = lr.base;
  }
  // 8.
  GETGLYPH(GGG);
  if (&nodes != &NODES) nodes = NODES;
  restore();
  if (shown(GLOBAL_HLAYERS)) GLOBAL_HLAYERS->update();
  return result;
}

void INACTION(uint16_t key) {
  // 1.
  if (!FOPEN || key < 1 || key > 7) return;
  const std::string action = OTDRES::TRIM(DIABASE::ACTIONDATA.KEYS[key]);
  if (action.empty()) return;
  // 2.
  if (ZELK3H::VARSEL == 0 && VARIMOD::GLYPHHASMASTER(uint16_t(GGG - 1)) &&
      WINDOWS2::MESSAGEBOX("This is a Default Outline of a variable font. \rAssociated Master Outlines will also be "
                           "affected. \rRun Action?",
                           "Warning", WINDOWS2::MB_YESNO_QUESTION) == WINDOWS2::IDNO)
    return;
  // 3.
  ACTION::ATHISPATH = ZELK3H::TRANSPATH;
  const UNDOUNIT::TMARK undoBefore = UNDOUNIT::MARK();
  SAVEUNDO();
  DIABASE::ACTIONDATA.FIRST = DIABASE::ACTIONDATA.LAST = uint16_t(GGG - 1);
  const bool stored = NODES.Changed == 0;  // not edited since it was opened
  NODES.Changed = 1;
  prepareRun();
  VALIDATE::HASVALIDATED = 0;
  ACTION::VIEWMODE2 = VIEWMODE;
  // 4.
  const auto g = uint16_t(GGG - 1);
  const int32_t result = RUNACTIONSINGLE(NODES, action, 1, glyphName(g), g, stored);
  if (result != 0) {
    WINDOWS2::MESSAGEBOX(ACTION::ACTIONERROR, "Error", WINDOWS2::MB_WARNING);
    // the glyph as it was, stored so again, with undo and redo as they were
    TAKEBACKUNDO(undoBefore);
    SAVEGLYPH(GGG);
  }
  // 5.
  SELPOINTS = NODESUNIT::COUNTSELECTPOINTS();
  if (SELPOINTS > 0) SELPOINT = SELCONTOUR = 0;
  if (VALIDATE::HASVALIDATED != 0) NODES.Changed = 0;
  COPY = ACTION::ACTIONCLIP;
  // 6.
  CMENUUNDO();
  CMENUPOINTS();
  CMENUGLYPH();
  for (QWidget* w : {GLOBAL_HLAYERS, GLOBAL_HCMAPWND})
    if (shown(w)) w->update();
  ZELK3SEAMS::REPAINTPANEL();
}

}  // namespace ZELK3
