// INTERPOLATE: master bookkeeping. Every master holds one delta per variation point of the
// default outline (then the four phantom points), so an edit that adds or removes points or
// contours changes every master's delta array in step; an outline is checked for compatibility
// with the one the masters follow; masters are cleared, matched between glyphs and made.
//
// Glyphs are 0-based indexes, masters and point and contour numbers 1-based; slot k of a delta
// array is point k + 1.
#pragma once

#include <cstdint>
#include <vector>

#include "model/nodesunit_record.h"

namespace INTERPOLATE {

using NODESUNIT::TNODES;

// After contours were appended to the outline: the new points get zero deltas in every master.
void VARADDCONTOUR(const TNODES& nodes, TNODES& old, uint16_t g);
// After contour c of old was removed; false (nothing changed) when old has no such contour.
bool VARREMOVECONTOUR(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t c);
// After point p (its number in the new outline) was inserted: every master leaves it unlisted,
// so that its delta is inferred from its neighbours.
void VARADDPOINT(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t p);
// After point p of old was deleted.
void VARREMOVEPOINT(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t p);
// Every master sized to the outline's point count (points keep their slots, the phantom points
// stay last); the outline becomes a simple one. Returns the point count.
uint16_t RESIZE_VAR_MASTERS(TNODES& nodes, uint16_t g);
bool CLEAR_VAR_MASTERS(const TNODES& nodes, uint16_t g);
// 0 compatible; 9 cubic and quadratic; 1 contour or component counts differ; 2 a contour's
// start differs; 3 a contour's node count differs; 4 a node's on-curve or control flags differ.
uint16_t CHECK_VAR_NODES_COMPATIBLE(const TNODES& a, const TNODES& b);
// The first master of glyph b at the peak of master m of glyph a; 0 when none.
uint16_t MATCH_MASTER_COORDSET(uint16_t a, uint16_t b, uint16_t m);
// Appends to glyph t a master at the location of master m of glyph s, with zero deltas; returns
// its number (0 when t cannot take another master).
uint16_t MAKE_MASTER_COORDSET(uint16_t s, uint16_t t, uint16_t m);

// For every contour of a simple outline, what turning it round (NODESUNIT::REVERSECONTOURB) does
// to its variation points: entry c - 1 lists, for each variation point of the turned contour c in
// order, the one of the contour (counted from 0 within it) it was. The first node stays where it
// is as the turned contour's closing copy, the implied nodes stay implied, and a contour stored
// from the off-curve point after its first node runs from that node. An empty entry: turning
// the contour round would not keep its variation points (a contour of fewer than two nodes).
std::vector<std::vector<int>> REVERSEDORDERS(const TNODES& nodes);

// The editing session's store: brings the masters of glyph g in step with an edited default
// outline whose points or contours were added or removed, or whose contours were turned round,
// since base. Contours are paired in order, points within a contour by their positions; a point
// that joined a contour is left unlisted (inferred), the points of a new contour get zero deltas,
// removed ones leave. A contour of as many points as its pair is taken as turned round when its
// points' kinds run as the pair's turned round and, unless they run so only that way, its points
// lie nearer the turned pair's than the pair's own: every master's deltas of it are turned round
// with it. base becomes the edited outline when a master changed; an outline that matches base
// point for point leaves the masters and base as they are. False (nothing changed) for a
// composite or when cubic and quadratic outlines meet.
bool VARMATCHSTRUCTURE(const TNODES& edited, TNODES& base, uint16_t g);

}  // namespace INTERPOLATE
