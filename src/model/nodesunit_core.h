// The global outlines and the small routines that navigate and test an outline record.
// Routines without a record argument work on the working outline NODES.
// Contour numbers (c) and point numbers within a contour (k) count from 1; a "slot" is an index
// into the point arrays of the record.
#pragma once

#include <array>
#include <cstdint>

#include "model/nodesunit_record.h"

namespace NODESUNIT {

// ---- global records (static storage, never on the stack) ----------------------------------------
extern TNODES NODES;         // the outline being edited
extern TNODES NODESCLIP;     // the outline clipboard
extern TNODES COLOURNODES;   // a colour layer drawn with the edited glyph
extern TNODES DEFAULTNODES;  // the default-master outline of a variable glyph
extern TNODES BASENODES;     // the glyph as loaded
extern int32_t FPOSTSCRIPT;  // non-zero while the open font has cubic outlines

// Contour and point number of the first three selected points: [1],[2] first; [3],[4]; [5],[6].
using SELECTARRAY = std::array<uint16_t, 7>;

// ---- index arithmetic ------------------------------------------------------------------------
int NODEREF(int c, int k);
int NODEREFB(const TNODES& r, int c, int k);
int PREVREF(int c, int k);
int PREVREFB(const TNODES& r, int c, int k);
int NEXTREF(int c, int k);
int NEXTREFB(const TNODES& r, int c, int k);
int NEXTREFCLOSED(int c, int k);

// ---- flag and geometry tests -------------------------------------------------------------------
bool ONNODE(const TNODES& r, int slot);
bool OFFPOINT(const TNODES& r, int slot);
bool LINKEDSYM(const TNODES& r, int slot);
bool CONTOURCLOSED(int c);
bool NCONTOURCLOSED(const TNODES& r, int c);
// Contour c of a quadratic outline is stored as the font had it, starting at the off-curve point
// of the curve that leaves its first node, with that node's point last: the first node is a real
// node marked so, a curve follows it, and the contour is closed.
bool STOREDFROMCONTROL(const TNODES& r, int c);
bool COMPPOINT(const TPOINT& a, const TPOINT& b);
bool IFSELCONTOUR(int c, int mode);
bool NIFSELCONTOUR(const TNODES& r, int c, int mode);
bool IFANYSEL(int mode);

// ---- counters and accessors ------------------------------------------------------------------
int32_t COUNTNODES();
uint16_t COUNTSELECTPOINTS();
SELECTARRAY GETSELECTEDARRAY();
TPOINT PCONTROL1(int slot);
TPOINT PCONTROL2(int slot);
void SCONTROL1(int slot, const TPOINT& p);
void SCONTROL2(int slot, const TPOINT& p);
void CALCNODE1(TNODES& r, int slot);
void CALCNODE2(TNODES& r, int slot);
void CLEANENDPOINTS(int c);
void ZEROFLAGS(TNODES& r);
uint16_t SWAPWORD(uint16_t v);

// First and last slot of contour c (last = first + count - 1).
inline int firstSlot(const TNODES& r, int c) { return r.ContourStart[c]; }
inline int lastSlot(const TNODES& r, int c) { return r.ContourStart[c] + r.ContourCount[c] - 1; }
// The slot after the last contour (1 for an empty record).
inline int nextFreeSlot(const TNODES& r) {
  if (r.NumContours == 0) return 1;
  return r.ContourStart[r.NumContours] + r.ContourCount[r.NumContours];
}
// True when c names an existing contour of r.
inline bool validContour(const TNODES& r, int c) { return c >= 1 && c <= r.NumContours; }

}  // namespace NODESUNIT

// Slot moves shared by the editing routines: the five per-point arrays that travel together
// (positions, quadratic controls, both cubic handles and flags).
namespace NODESUNIT::slotops {
// Moves count slots starting at from to start at to (overlapping ranges allowed).
void move(TNODES& r, int from, int to, int count);
// Copies one slot's five entries.
void copy(TNODES& dst, int dslot, const TNODES& src, int sslot);
// Zeroes count slots starting at from in every point array (slots an outline no longer uses).
void clear(TNODES& r, int from, int count);
}  // namespace NODESUNIT::slotops
