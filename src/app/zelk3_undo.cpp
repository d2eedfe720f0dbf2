/*
 * Keeps whole-outline snapshots in two rings, one for undo and one for redo, each step with its
 * point selection and, where attached, the change it made to the glyph's masters. An edit first
 * copies NODES into NODESUNDO and the undo ring, which empties redo; undoing stores the present
 * outline in the redo ring before taking the newest undo step, and redoing does the reverse. A
 * provisional snapshot can wait outside the rings until the edit is confirmed. Master changes are
 * attached to a step after it is stored, because storing clears that place.
 */
#include "app/zelk3_undo.h"

#include "app/zelk3_command.h"

#include "model/nodesunit_core.h"

#include <array>
#include <memory>

#include "app/zelk3_globals.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session.h"
#include "editor/editor_state.h"

namespace UNDOUNIT {

namespace {

struct TSELECTION {
  uint16_t con = 0, poi = 0;
};

// One ring of snapshots, slots 1..10, allocated once on first use.
struct TRING {
  // Slot 0 stays unallocated: an empty ring has index 0, and INCREASE(0) gives 1, the first real
  // slot.
  std::array<std::unique_ptr<NODESUNIT::TNODES>, RINGSIZE + 1> slot;
  std::array<TSELECTION, RINGSIZE + 1> sel{};
  std::array<TMASTERSTEPREF, RINGSIZE + 1> masters{};
  int32_t index = 0;
  int32_t count = 0;

  TRING() {
    for (int i = 1; i <= RINGSIZE; ++i) slot[i] = NODESUNIT::newNodes();
  }
  void store(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi) {
    // The count stops at MAXSTEPS while the index keeps circling, so in a full ring new steps go
    // over the oldest slots: after slot 10 comes slot 1.
    if (count < MAXSTEPS) ++count;
    index = INCREASE(index);
    NODESUNIT::COPYNODES(*slot[index], nodes);
    sel[index] = {con, poi};
    // The slot may still hold the masters of an earlier step; left there, they would be applied
    // with an outline they don't belong to.
    masters[index] = nullptr;
  }
  // The caller must have checked that count is at least 1. Index 3 with count 3 hands out slot 3
  // and leaves index 2, count 2; the slot keeps its contents.
  void retrieve(NODESUNIT::TNODES& nodes, uint16_t& con, uint16_t& poi, TMASTERSTEPREF* m) {
    nodes = *slot[index];
    con = sel[index].con;
    poi = sel[index].poi;
    if (m) *m = masters[index];
    index = DECREASE(index);
    --count;
  }
  // Only the counters go back to zero. The snapshots stay in their slots, which lets BACKTO bring
  // emptied steps back by restoring the counters.
  void empty() { index = count = 0; }
};

struct TUNDOSTATE {
  TRING undo, redo;
  std::unique_ptr<NODESUNIT::TNODES> temp = NODESUNIT::newNodes();
  TSELECTION tempSel;
  bool tempFlag = false;
};

TUNDOSTATE& state() {
  static TUNDOSTATE s;
  return s;
}

}  // namespace

int32_t INCREASE(int32_t i) { return i >= RINGSIZE ? 1 : i + 1; }
int32_t DECREASE(int32_t i) { return i <= 1 ? RINGSIZE : i - 1; }

void STOREUNDO(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi) {
  // Any store or retrieval in either ring drops a waiting provisional snapshot, so it can't be
  // confirmed later out of order.
  state().tempFlag = false;
  state().undo.store(nodes, con, poi);
}

// With no step left the arguments stay untouched, so callers fill them beforehand with the values
// to fall back on.
void RETRIEVEUNDO(NODESUNIT::TNODES& nodes, uint16_t& con, uint16_t& poi, TMASTERSTEPREF* masters) {
  if (state().undo.count < 1) return;
  state().tempFlag = false;
  state().undo.retrieve(nodes, con, poi, masters);
}

void STOREREDO(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi) {
  state().tempFlag = false;
  state().redo.store(nodes, con, poi);
}

void RETRIEVEREDO(NODESUNIT::TNODES& nodes, uint16_t& con, uint16_t& poi, TMASTERSTEPREF* masters) {
  if (state().redo.count < 1) return;
  state().tempFlag = false;
  state().redo.retrieve(nodes, con, poi, masters);
}

// Goes to the newest undo step, replacing what was attached there; with no step stored it is
// dropped.
void ATTACHUNDOMASTERS(TMASTERSTEPREF masters) {
  if (state().undo.count > 0) state().undo.masters[state().undo.index] = std::move(masters);
}

TMASTERSTEPREF UNDOMASTERS() { return state().undo.count > 0 ? state().undo.masters[state().undo.index] : nullptr; }

void ATTACHREDOMASTERS(TMASTERSTEPREF masters) {
  if (state().redo.count > 0) state().redo.masters[state().redo.index] = std::move(masters);
}

void EMPTYUNDO() {
  state().undo.empty();
  state().tempFlag = false;
  EMPTYREDO();
}

void EMPTYREDO() {
  state().redo.empty();
  state().tempFlag = false;
}

void STOREUNDOTEMP(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi) {
  NODESUNIT::COPYNODES(*state().temp, nodes);
  state().tempSel = {con, poi};
  state().tempFlag = true;
}

// Turns the provisional snapshot into a real undo step once; a second call finds the flag cleared
// and returns false.
bool STOREUNDOTEMPOK() {
  if (!state().tempFlag) return false;
  STOREUNDO(*state().temp, state().tempSel.con, state().tempSel.poi);
  state().tempFlag = false;
  return true;
}

void EMPTYUNDOTEMP() { state().tempFlag = false; }
int32_t NUMBERUNDOS() { return state().undo.count; }
int32_t NUMBERREDOS() { return state().redo.count; }
int32_t UNDOINDEX() { return state().undo.index; }
int32_t REDOINDEX() { return state().redo.index; }
bool TEMPFLAG() { return state().tempFlag; }

TMARK MARK() {
  const TUNDOSTATE& s = state();
  return {s.undo.index, s.undo.count, s.redo.index, s.redo.count, s.tempFlag};
}

// Restores counters and flag only. Slots written since the mark keep their newer contents.
void BACKTO(const TMARK& mark) {
  TUNDOSTATE& s = state();
  s.undo.index = mark.undoIndex;
  s.undo.count = mark.undoCount;
  s.redo.index = mark.redoIndex;
  s.redo.count = mark.redoCount;
  s.tempFlag = mark.tempFlag;
}

}  // namespace UNDOUNIT

namespace ZELK3 {

// The object is released from its owner and never freed, so the reference stays valid until the
// program ends.
NODESUNIT::TNODES& NODESUNDO = *NODESUNIT::newNodes().release();
int32_t UNDOCON = 0, UNDOPOI = 0;

namespace {

uint16_t sel16(int32_t v) { return static_cast<uint16_t>(v); }

bool sameRecord(const VARIMOD::Tglyphcoordset& a, const VARIMOD::Tglyphcoordset& b) {
  // The sizes are compared before the loop, which indexes both lists with the same m.
  if (a.VarPoints != b.VarPoints || a.MasterCount != b.MasterCount || a.SharedPointsFlag != b.SharedPointsFlag ||
      a.CompositeFlag != b.CompositeFlag || a.CoordSetData.size() != b.CoordSetData.size() ||
      a.MasterDeltas != b.MasterDeltas || a.MasterTuples != b.MasterTuples)
    return false;
  for (size_t m = 0; m < a.CoordSetData.size(); ++m)
    if (a.CoordSetData[m].sharedTuple != b.CoordSetData[m].sharedTuple || a.CoordSetData[m].flags != b.CoordSetData[m].flags)
      return false;
  return true;
}

// Whether two outlines the masters follow are the same: the same points in the same places (an
// outline stored and opened again has other selection marks and handles than the edited one).
bool sameBase(const NODESUNIT::TNODES& a, const NODESUNIT::TNODES& b) {
  return NODESUNIT::SAMENODES(a, b) || POINTSSTATE(a) == POINTSSTATE(b);
}

// Takes a step's change of the masters back (or makes it again), when the masters are still as
// the step left them (as they were before it): a change made since by other means stays.
void stepMasters(const UNDOUNIT::TMASTERSTEPREF& step, bool back) {
  // GGG counts glyphs from 1 and the step's glyph from 0: with GGG at 5, only a step for record 4
  // is carried out.
  if (!step || !step->baseBefore || !step->baseAfter || step->glyph != GGG - 1 ||
      step->glyph >= VARIMOD::MAXGLYPHRECORDS)
    return;
  VARIMOD::Tglyphcoordset& r = VARIMOD::GLYPHVAR()[size_t(step->glyph)];
  const VARIMOD::Tglyphcoordset& from = back ? step->after : step->before;
  const NODESUNIT::TNODES& fromBase = back ? *step->baseAfter : *step->baseBefore;
  if (!sameRecord(r, from) || !sameBase(NODESUNIT::BASENODES, fromBase)) return;
  r = back ? step->before : step->after;
  NODESUNIT::COPYNODES(NODESUNIT::BASENODES, back ? *step->baseBefore : *step->baseAfter);
}

}  // namespace

// Adds a change of the masters to the newest undo step, so that one Undo reverts outline and
// masters together. If that step already took the masters from A to B and they now went from B to
// C, the step becomes A to C; if the states don't join up, the new change replaces the attached
// one.
void KEEPMASTERSCHANGE(uint16_t g, const VARIMOD::Tglyphcoordset& before, const NODESUNIT::TNODES& baseBefore) {
  if (g >= VARIMOD::MAXGLYPHRECORDS || UNDOUNIT::NUMBERUNDOS() < 1) return;
  const VARIMOD::Tglyphcoordset& now = VARIMOD::GLYPHVAR()[g];
  if (sameRecord(now, before) && sameBase(NODESUNIT::BASENODES, baseBefore)) return;
  auto step = std::make_shared<UNDOUNIT::TMASTERSTEP>();
  step->glyph = g;
  const UNDOUNIT::TMASTERSTEPREF kept = UNDOUNIT::UNDOMASTERS();
  // the step's own change of the masters, when they are still as it left them, comes first
  if (kept && kept->glyph == g && kept->baseBefore && kept->baseAfter && sameRecord(before, kept->after) &&
      sameBase(baseBefore, *kept->baseAfter)) {
    step->before = kept->before;
    step->baseBefore = kept->baseBefore;
  } else {
    step->before = before;
    auto base = NODESUNIT::newNodes();
    NODESUNIT::COPYNODES(*base, baseBefore);
    step->baseBefore = std::move(base);
  }
  step->after = now;
  auto base = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*base, NODESUNIT::BASENODES);
  step->baseAfter = std::move(base);
  UNDOUNIT::ATTACHUNDOMASTERS(std::move(step));
}

namespace {

// The outline's state after an undo or a redo: selection counts and menus.
void afterRestore() {
  // SELPOINTS is counted anew from the restored outline, as the rings don't store it. When points
  // are marked there, the single-point selection just restored is cleared.
  CMENUUNDO();
  SELPOINTS = NODESUNIT::COUNTSELECTPOINTS();
  if (SELPOINTS > 0) SELCONTOUR = SELPOINT = 0;
  CMENUGLYPH();
  CMENUPOINTS();
}

}  // namespace

// Call before changing NODES: the copy in NODESUNDO is also what transforms read their starting
// points from.
void SAVEUNDO() {
  MANMOVE = false;  // another step ends a run of arrow moves (the run's own sets it again)
  NODESUNIT::COPYNODES(NODESUNDO, NODESUNIT::NODES);
  UNDOCON = SELCONTOUR;
  UNDOPOI = SELPOINT;
  UNDOUNIT::STOREUNDO(NODESUNIT::NODES, sel16(SELCONTOUR), sel16(SELPOINT));
  UNDOUNIT::EMPTYREDO();
  CMENUUNDO();
}

// Leaves both rings alone, so an edit that is given up costs no undo step and keeps redo.
void SAVEUNDOTEMP() {
  NODESUNIT::COPYNODES(NODESUNDO, NODESUNIT::NODES);
  UNDOCON = SELCONTOUR;
  UNDOPOI = SELPOINT;
  UNDOUNIT::STOREUNDOTEMP(NODESUNIT::NODES, sel16(SELCONTOUR), sel16(SELPOINT));
}

void SAVEUNDOTEMPOK() {
  // Redo is emptied only when a snapshot was really waiting; otherwise nothing was added and the
  // redo steps still apply.
  if (UNDOUNIT::STOREUNDOTEMPOK()) {
    UNDOUNIT::EMPTYREDO();
    CMENUUNDO();
  }
}

void CLEARUNDO() {
  MANMOVE = false;  // the next arrow move takes a step of its own
  UNDOUNIT::EMPTYUNDO();
  CMENUUNDO();
}

void RESTOREUNDO() {
  MANMOVE = false;
  NOTEUNDORETRIEVAL();
  // Must come before NODES is overwritten, or Redo would have no outline to return to.
  UNDOUNIT::STOREREDO(NODESUNIT::NODES, sel16(SELCONTOUR), sel16(SELPOINT));
  // The fallback for an empty undo ring: RETRIEVEUNDO then changes nothing, and the outline and
  // selection of the last snapshot remain.
  NODESUNIT::NODES = NODESUNDO;
  uint16_t con = sel16(UNDOCON), poi = sel16(UNDOPOI);
  UNDOUNIT::TMASTERSTEPREF masters;
  UNDOUNIT::RETRIEVEUNDO(NODESUNIT::NODES, con, poi, &masters);
  stepMasters(masters, true);
  UNDOUNIT::ATTACHREDOMASTERS(masters);  // Redo makes the change again
  SELCONTOUR = con;
  SELPOINT = poi;
  afterRestore();
}

// Undoes the newest step without offering it for Redo, then sets both rings' counters back to the
// mark. Redo steps that SAVEUNDO emptied after the mark become available again this way.
void TAKEBACKUNDO(const UNDOUNIT::TMARK& mark) {
  MANMOVE = false;
  NODESUNIT::NODES = NODESUNDO;
  uint16_t con = sel16(UNDOCON), poi = sel16(UNDOPOI);
  UNDOUNIT::TMASTERSTEPREF masters;
  UNDOUNIT::RETRIEVEUNDO(NODESUNIT::NODES, con, poi, &masters);
  stepMasters(masters, true);
  SELCONTOUR = con;
  SELPOINT = poi;
  // Has to follow the retrieval, which itself moves the undo counters and clears the provisional
  // flag.
  UNDOUNIT::BACKTO(mark);
  afterRestore();
}

void RESTOREREDO() {
  MANMOVE = false;
  NOTEUNDORETRIEVAL();
  // Stores directly rather than through SAVEUNDO, which would empty the redo ring just before it
  // is read.
  UNDOUNIT::STOREUNDO(NODESUNIT::NODES, sel16(SELCONTOUR), sel16(SELPOINT));
  uint16_t con = sel16(SELCONTOUR), poi = sel16(SELPOINT);
  UNDOUNIT::TMASTERSTEPREF masters;
  UNDOUNIT::RETRIEVEREDO(NODESUNIT::NODES, con, poi, &masters);
  stepMasters(masters, false);
  UNDOUNIT::ATTACHUNDOMASTERS(masters);  // Undo takes the change back again
  SELCONTOUR = con;
  SELPOINT = poi;
  afterRestore();
}

}  // namespace ZELK3
