// INTERPOLATE: outlines and metrics at a location. The instance at any normalised location (every
// master's deltas weighted by its region scalar), one master applied for editing and the way back
// from an edited master outline to its deltas, the inference of the deltas a master does not list
// (from its neighbours in the contour), and the MVAR deltas applied to the font-wide metrics.
//
// Masters are 1-based here; glyphs are 0-based glyph indexes. Locations are in file byte order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/nodesunit_record.h"
#include "model/zelk3h_records.h"
#include "variation/varimod_model.h"

namespace INTERPOLATE {

using NODESUNIT::TNODES;
using VARIMOD::Ttuples;

// The scalar of a region (start, peak, end) at a location, all host order: the product of the
// axis factors.
double REGIONSCALAR(const Ttuples& start, const Ttuples& peak, const Ttuples& end, const Ttuples& location);
// The scalar of master m (0-based) of glyph g at a location (host order); 0 when it has no region.
double MASTERSCALAR(uint16_t g, int32_t m, const Ttuples& location);

// The delta of coordinate p between references c1 and c2 with deltas d1 and d2 (rounded, and
// as it comes).
int16_t INFERDELTA(int16_t c1, int16_t d1, int16_t p, int16_t c2, int16_t d2);
double INFERDELTAF(int16_t c1, int16_t d1, int16_t p, int16_t c2, int16_t d2);
// Master m's deltas of a simple glyph as they move its points, unrounded: one per variation point,
// the listed ones as listed, the unlisted ones inferred from their listed neighbours by the
// coordinates of nodes (the default outline). False when nodes does not have the glyph's points.
struct TDELTAF {
  double dx = 0, dy = 0;
};
bool INFERREDDELTAS(const TNODES& nodes, uint16_t m, uint16_t g, std::vector<TDELTAF>& out);
// Replaces every unlisted delta of master m's points by an inferred one (from the outline's
// coordinates) and clears the master's CS_NOTREFERENCED bit.
void COMPLETE_COORDSET(const TNODES& nodes, uint16_t m, uint16_t g);
// Before listed points of glyph g go (going[i]: slot i goes): every master that leaves points
// unlisted lists, with the deltas it inferred for them, the unlisted points that stay and took
// their deltas from a listed point that goes, so that they keep their places at every location.
// Inferred by the coordinates of nodes, the glyph's default outline before the points go (nothing
// is done when it does not have the glyph's points). The other unlisted points stay unlisted.
void KEEPINFERRED(const TNODES& nodes, uint16_t g, const std::vector<bool>& going);
// Before points of glyph g's default outline move (listed[i]: slot i is of a contour whose points
// change): every master that leaves points unlisted lists the unlisted points of those slots with
// the deltas it inferred for them by the coordinates of nodes, the default outline before the
// change (nothing is done when it does not have the glyph's points), so that the inference does
// not follow the moved points: a point the change leaves where it was stays there at every
// location, and a moved point keeps its own delta.
void LISTINFERRED(const TNODES& nodes, uint16_t g, const std::vector<bool>& listed);
// Adds master m's deltas to a simple outline (and its origin and advance). The deltas of the
// points the master leaves unlisted are inferred from the coordinates of reference (the glyph's
// default outline; nodes itself when none is given).
//
// Drawing a glyph changes nothing of its masters: the interpolation below and this one infer
// the unlisted deltas afresh on every call and leave them unlisted in the glyph's record, so a
// glyph only looked at is written back as it came.
void INTERPOLATE_COORDSET(TNODES& nodes, uint16_t m, uint16_t g, const TNODES* reference = nullptr);
// Adds master m's component deltas to an assembled composite outline.
void INTERPOLATE_COMPOSITECOORDSET(TNODES& nodes, uint16_t m, uint16_t g);
// Moves every entry of one contour (positions and quadratic controls).
bool TRANSDIRECT(TNODES& nodes, int32_t contour, int32_t dx, int32_t dy);
// Adds the weighted deltas of every master but skip (1-based, 0 = none) at the location; nodes
// is the default outline, from which the unlisted deltas of a simple glyph are inferred. True
// when more than one master contributed.
bool INTERPOLATE_TUPLE(TNODES& nodes, uint16_t skip, uint16_t g, const Ttuples& location);
// The moves of glyph g's top and bottom phantom points (vertical origin and advance) at the
// location, each the masters' weighted deltas summed, unrounded (shapers round the advance
// height, the distance of the two points, once); false (both 0) when the glyph has no masters.
bool VERTICALPHANTOMDELTAS(uint16_t g, const Ttuples& location, double& top, double& bottom);
// The delta MVAR gives the value of `tag` at the location, summed and rounded once (0 when no
// slot has the tag).
int32_t MVARTAGDELTA(const std::array<char, 4>& tag, const Ttuples& location);
// The master outline `edited` (over `base`, as SAVE_DELTAS takes them) with its origin where the
// master held it (`held`, the master's origin delta before the edit): an origin the edit moved is
// put back and the outline and the advance point move the other way, so that every side bearing
// and the advance stay as edited. Renderers that read HVAR keep a glyph's origin where the default
// has it at every location, so a master never moves it. nullptr when the edit left it in place.
std::unique_ptr<TNODES> ORIGINKEPT(const TNODES& base, const TNODES& edited, const VARIMOD::Tpointdelta& held);
// Stores edited minus base as master m's deltas, the origin kept where it was (ORIGINKEPT). A
// point the master left unlisted stays unlisted while it comes where the edit leaves it: a point of
// a simple glyph inferred from its listed neighbours by the coordinates of reference (the default
// outline; with none given, every point is listed), a component or phantom point unmoved. Every
// other point is listed with its delta as edited, so that the master draws as it was edited.
bool SAVE_DELTAS(const TNODES& base, const TNODES& edited, uint16_t m, uint16_t g, const TNODES* reference = nullptr);
// Adds the MVAR deltas at the location to a metrics record.
bool INTERPOLATE_METRICS(ZELK3H::TMETRICS& metrics, const Ttuples& location);

}  // namespace INTERPOLATE
