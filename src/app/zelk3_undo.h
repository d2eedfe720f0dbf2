// Undo and redo of the current glyph: whole-outline snapshots with the selected contour and
// point. UNDOUNIT keeps two rings of 10 snapshots and a temporary slot for mouse drags; at most 9
// steps can be undone, so the slot the next push overwrites is never one still retrievable.
// The ZELK3 routines wrap the rings for the working outline and keep the one-level copy NODESUNDO
// that the live transforms work from. A step that changed the glyph's masters with its outline (a
// transform of a glyph with masters) carries that change, which Undo and Redo take back and make
// again while the masters are as the step left them.
#pragma once

#include <cstdint>
#include <memory>

#include "model/nodesunit_record.h"
#include "variation/varimod_model.h"

namespace UNDOUNIT {

constexpr int32_t RINGSIZE = 10;
constexpr int32_t MAXSTEPS = 9;

int32_t INCREASE(int32_t i);  // i + 1, and 1 for i >= 10
int32_t DECREASE(int32_t i);  // i - 1, and 10 for i <= 1

// What a step changed of the masters of the glyph beside its outline (a transform of the default
// outline carried to them): the glyph's variation record and the outline its masters follow
// (BASENODES), before and after the step.
struct TMASTERSTEP {
  int32_t glyph = 0;  // 0-based
  VARIMOD::Tglyphcoordset before, after;
  std::shared_ptr<const NODESUNIT::TNODES> baseBefore, baseAfter;
};
using TMASTERSTEPREF = std::shared_ptr<const TMASTERSTEP>;

void STOREUNDO(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi);
// masters: what the step taken back changed of the masters (none for most steps).
void RETRIEVEUNDO(NODESUNIT::TNODES& nodes, uint16_t& con, uint16_t& poi, TMASTERSTEPREF* masters = nullptr);
void STOREREDO(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi);
void RETRIEVEREDO(NODESUNIT::TNODES& nodes, uint16_t& con, uint16_t& poi, TMASTERSTEPREF* masters = nullptr);
// What the last undo (redo) step changed of the masters; nothing without a step.
void ATTACHUNDOMASTERS(TMASTERSTEPREF masters);
void ATTACHREDOMASTERS(TMASTERSTEPREF masters);
// What the last undo step changed of the masters (none without a step, or for most steps).
TMASTERSTEPREF UNDOMASTERS();
void EMPTYUNDO();  // also empties redo
void EMPTYREDO();
void STOREUNDOTEMP(const NODESUNIT::TNODES& nodes, uint16_t con, uint16_t poi);
bool STOREUNDOTEMPOK();
void EMPTYUNDOTEMP();
int32_t NUMBERUNDOS();
int32_t NUMBERREDOS();
// The ring positions (tests and the glyph information report).
int32_t UNDOINDEX();
int32_t REDOINDEX();
bool TEMPFLAG();

// The positions of both rings and the temporary flag. Emptying a ring only resets its position,
// so going back to a mark taken just before one STOREUNDO (and its EMPTYREDO) gives back every
// undo and redo step there was, provided nothing else was stored in between.
struct TMARK {
  int32_t undoIndex = 0, undoCount = 0, redoIndex = 0, redoCount = 0;
  bool tempFlag = false;
};
TMARK MARK();
void BACKTO(const TMARK& mark);

}  // namespace UNDOUNIT

namespace ZELK3 {

extern NODESUNIT::TNODES& NODESUNDO;  // the outline before the last snapshot
extern int32_t UNDOCON, UNDOPOI;      // the selection kept with it

// Each of these ends a run of arrow moves (MANMOVE): the next arrow move takes a step of its own
// after any other step, an undo, a redo or the history cleared (a glyph change, a save).
void SAVEUNDO();         // snapshot before an edit; empties redo
void SAVEUNDOTEMP();     // at mouse-down
void SAVEUNDOTEMPOK();   // at the first move that really changes the outline
void CLEARUNDO();
void RESTOREUNDO();
void RESTOREREDO();
// Takes back the snapshot SAVEUNDO took after mark, for an edit that failed: the outline and
// selection as they were then, and undo and redo as they were before it (no redo step is made).
void TAKEBACKUNDO(const UNDOUNIT::TMARK& mark);
// The masters of glyph g (0-based) and the outline they follow were changed from `before` and
// `baseBefore` to what they are now outside a step of their own (the store's matching of an
// edited default outline listing the deltas a master left to be inferred): the last undo step
// takes the change with it, after any change of the masters it carried already, so that Undo
// gives the masters back as they were before it. Nothing when nothing changed or no step is there.
void KEEPMASTERSCHANGE(uint16_t g, const VARIMOD::Tglyphcoordset& before, const NODESUNIT::TNODES& baseBefore);

}  // namespace ZELK3
