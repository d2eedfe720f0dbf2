// Conversion between the outline record and the Bezier engine's contours, and the overlap
// merges that run the engine on an outline's contours.
//
// The merges keep the outline exactly as it was when the engine fails (an error, the merge
// passes not settling, a result that is empty or does not fit the record, or one whose filled
// area departs from that of the contours merged) and then return MERGE_FAILED. A merge whose
// contours, rounded to whole units, still cross is run again, its rounded result merged once more,
// and a node left across an edge moved by a unit; the result with the fewest crossings is kept.
// Straight edges that rounding lays along each other are mended first (edges_along.h); those
// left count as crossings.
#pragma once

#include <cstdint>

#include "geometry/j_polybezier.h"
#include "model/nodesunit_record.h"

namespace NODESUNIT {

using J_BEZIER::Jbezier;
using J_POLYBEZIER::ArrayOfPolyBezier;
using J_POLYBEZIER::Jpolybezier;

constexpr int32_t MERGE_FAILED = -1;

// The segment from point i to point i + 1.
Jbezier NODETOJBEZIER(const TNODES& rec, int i);
// Contour c as curves (count - 1 of them; the closing point ends the last).
Jpolybezier CONTOURTOJPOLYBEZIER(const TNODES& rec, int c);
// Every contour, in order; the record is not changed.
ArrayOfPolyBezier GLYPHTOJPOLYBEZIERS(const TNODES& rec);
// Every closed contour, taken out of the record from the last to the first.
ArrayOfPolyBezier CONTOURSTOJPOLYBEZIERS(TNODES& rec);
// Every closed contour with a selected point, taken out of the record from the last to the first.
ArrayOfPolyBezier SELECTEDCONTOURSTOJPOLYBEZIERS(TNODES& rec, int32_t mode);
// Writes a curve back as the segment from point i to point i + 1.
void JBEZIERTONODE(TNODES& rec, int i, const Jbezier& curve);
// Appends the curves as a new closed contour; false (record unchanged) when it does not fit.
bool JPOLYBEZIERTOCONTOUR(TNODES& rec, const Jpolybezier& poly);
// Appends every non-empty entry as a contour; false (record unchanged) when they do not all fit.
bool ADDJPOLYBEZIERS(TNODES& rec, const ArrayOfPolyBezier& contours);

// Overlap removal of the selected closed contours (all closed contours when none is selected):
// 0 nothing to do, 1 done, MERGE_FAILED outline unchanged. A merge that finds nothing to merge
// (no contour crosses another or itself, none lies in another of its direction or encloses
// nothing, so that the merge would drop it) leaves the outline exactly as it was and sets
// *unchanged (when given).
int32_t BMERGEOVERLAPSELECTED(TNODES& rec, int32_t mode, bool* unchanged = nullptr);
int32_t BMERGEOVERLAPALL(TNODES& rec, int32_t mode, bool* unchanged = nullptr);
// Removes each closed contour's overlap with itself only.
int32_t BMERGETESTLEAK(TNODES& rec, int32_t mode);
// Unites contour c1 with itself (c2 = 0) or with contour c2, starting them at points k1 and k2:
// 1 merged, 0 not (only the start points changed), MERGE_FAILED when the loop traced does not
// cover the area the contours covered (only the start points changed). Engine errors pass to
// the caller.
int32_t BMERGEONPOINT(TNODES& rec, int c1, int k1, int c2, int k2);

}  // namespace NODESUNIT
