// TTHMOD: composite assembly. Builds the real outline of a composite glyph from its component
// records: every component glyph is decoded, its contours appended and placed by the
// component's offsets and matrix, optionally at a variation location.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/nodesunit_record.h"
#include "model/tthmod_glyphs.h"

namespace TTHMOD {

// A normalised location: one F2Dot14 per axis (file byte order), entry 0 = axis 1.
using TTUPLES = std::array<int16_t, 256>;

// Nesting deeper than this stops the assembly with an error.
constexpr int MAXCOMPOSEDEPTH = 16;

// Seam to the variation subsystem: moves the default outline of glyph g (0-based) in nodes to
// the location, leaving out master skip (0: none). Empty: outlines stay at the default.
extern std::function<bool(NODESUNIT::TNODES& nodes, uint16_t skip, uint16_t g, const TTUPLES& tuple)>
    INTERPOLATESEAM;

// Assembles components first..last (1-based; 0 and 9999 for all) of glyph (1-based) into nodes,
// which holds the component records on entry. vary 1 also moves the composite itself to tuple;
// any nonzero vary moves simple components. Components a CutComponentsOut scope leaves out add
// nothing. False when a component refers back to a glyph being assembled, nesting passes
// MAXCOMPOSEDEPTH, more than MAXFLATCOUNT components would be placed (counted at every level),
// the outline would pass the limits of TNODES, or the final interpolation fails.
bool COMPOSEVAR(TEMPGLYPH& temp, NODESUNIT::TNODES& nodes, int32_t glyph, int32_t first, int32_t last,
                uint16_t vary, const TTUPLES* tuple);
bool COMPOSE(TEMPGLYPH& temp, NODESUNIT::TNODES& nodes, int32_t glyph, int32_t first, int32_t last);
// While one lives, the outline of every simple glyph opened as a component (not moved to a
// variation location) is kept, and composites assembled later copy it instead of opening the
// glyph again: for a run over many composites in which no glyph changes, such as a save. Scopes
// nest; the outlines are dropped when the outermost one ends. One thread's assembly only. While
// one lives, the records composites are assembled into must hold nothing beyond the slots their
// outlines reach (as after OPENGLYPH into a cleared record): flags are cleared only there.
// A glyph stored while one lives (CLOSEGLYPH) has its kept outline dropped, so that a run that
// stores glyphs, such as a conversion, assembles its composites from the outlines as stored.
class ComponentOutlines {
 public:
  ComponentOutlines();
  ~ComponentOutlines();
  ComponentOutlines(const ComponentOutlines&) = delete;
  ComponentOutlines& operator=(const ComponentOutlines&) = delete;

 private:
  bool owner_ = false;
};

// Drops the kept outline of glyph g (0-based) when a ComponentOutlines scope lives: the glyph's
// entry is being stored anew.
void FORGETKEPTOUTLINE(uint16_t g);

// The points of a simple glyph held raw as a move in the store takes them (MOVERAWGLYPH): per
// contour that storing keeps its point count, flag bytes, positions and box; the room (slots)
// the outline record would take at most. usable false: the glyph takes the way through the
// record.
struct TRawOutline {
  std::vector<uint8_t> head;
  std::vector<NODESUNIT::TPOINT> points;
  std::vector<NODESUNIT::TRECT> boxes;
  int opened = 0;  // the contours opening makes
  int kept = 0;    // those in head
  size_t room = 0;
  bool usable = false;
};
// The raw outline of glyph g (0-based) as read gives it, kept while a ComponentOutlines scope
// lives (dropped with the glyph's kept outline); without a scope, read again on each call.
const TRawOutline& KEPTRAWOUTLINE(uint16_t g, void (*read)(uint16_t g, TRawOutline& out));

// Where a component placed by x/y values puts the origin of its glyph: its arguments or, for a
// scaled component flagged SCALED_COMPONENT_OFFSET, each scaled by the length of its row of the
// matrix (x by that of (m11, m12), y by that of (m21, m22)), rounded halves away from zero, as
// FreeType places it. A mirrored component's offset keeps its sign. (0, 0) for a component placed
// by point numbers.
NODESUNIT::TPOINT COMPONENTOFFSET(const NODESUNIT::TCOMP& comp);
// Places one appended contour by its component's record. The glyph argument is not used.
bool TRANSFORM(const TEMPGLYPH& temp, NODESUNIT::TNODES& nodes, int32_t glyph, int32_t contour);
// Adds (dx, dy) to the positions and quadratic controls of the contour's slots.
bool TRANSDIRECT(NODESUNIT::TNODES& nodes, int32_t contour, int16_t dx, int16_t dy);

}  // namespace TTHMOD
