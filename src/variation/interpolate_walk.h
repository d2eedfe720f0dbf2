// INTERPOLATE: the variation point order of an outline, the order of the glyph's points in the
// font's glyf data that the masters' deltas follow.
//
// Per contour, over its nodes but the closing copy: a real on-curve node gives its position,
// then its quadratic control when one follows; an implied on-curve node gives its control only.
// A contour whose first node is implied and whose closing entry is a real node adds that entry's
// position last; so does a contour stored from the off-curve point after its first node, whose
// first node's position comes last (NODESUNIT::STOREDFROMCONTROL). After points were moved, CLOSECONTOURS puts every contour's closing copy back in
// step with its first node.
#pragma once

#include <cstdint>
#include <vector>

#include "model/nodesunit_record.h"

namespace INTERPOLATE {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

// One variation point: a node's position or the control that follows it.
struct TVARITEM {
  uint16_t node = 0;
  bool control = false;
  uint16_t contour = 0;
};

// The variation points of a simple outline in order (empty for a composite).
std::vector<TVARITEM> VARITEMS(const TNODES& nodes);
inline TPOINT& ITEMPOINT(TNODES& n, const TVARITEM& i) { return i.control ? n.QControl[i.node] : n.Points[i.node]; }
inline const TPOINT& ITEMPOINT(const TNODES& n, const TVARITEM& i) {
  return i.control ? n.QControl[i.node] : n.Points[i.node];
}
// Closing copies refreshed from real first nodes; implied first nodes take the closing entry's
// position.
void CLOSECONTOURS(TNODES& nodes);

// The number of variation points: the component count of a composite.
uint16_t COUNT_VAR_POINTS(const TNODES& nodes);
// 1-based variation point of a node's position (onNode) or of its control; 0 for a composite
// or when there is none.
uint16_t GET_VAR_POINT_NUM(const TNODES& nodes, uint16_t node, bool onNode);
// 1-based variation point of the first item of a contour; 0 for a composite or when none.
uint16_t GET_VAR_CONTOUR_NUM(const TNODES& nodes, uint16_t contour);
// The nearest slot before (after) slot in the same contour, wrapping around it, that is not
// marked; slot itself when the contour has no other unmarked slot. first..last: the contour's
// slots.
uint16_t GETPREVIOUSREF(uint16_t slot, uint16_t first, uint16_t last, const std::vector<bool>& marked);
uint16_t GETNEXTREF(uint16_t slot, uint16_t first, uint16_t last, const std::vector<bool>& marked);

}  // namespace INTERPOLATE
