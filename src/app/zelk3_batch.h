// Operations over many glyphs under the progress window: each glyph is opened into
// NODESUNIT::NODES, changed and stored. The outline conversions, action runs over a range or a
// group, and the map window's duplicate, transfer and add-to-group commands run here; so do the
// action runs on the current glyph (RUNACTIONSINGLE, INACTION).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/nodesunit_record.h"

namespace ZELK3 {

// Runs operation op with status text status; true when the run reached its end. The range and
// the other settings come from DIABASE::ACTIONDATA. Operations:
//   0  the font's outlines to cubic curves (the caller has set NODESUNIT::FPOSTSCRIPT to 1)
//   1  cubic glyphs without components to quadratic curves
//   3  every contour of glyphs without components reversed
//   4  outlines moved so that every origin is 0
//   5  components dropped (their contours stay)
//   11 glyphs with a component in the run's range decomposed
//   12 the action ACTIONDATA.LASTACTION over the range (or, in mode 3, the group)
//   15 ACTIONDATA.DUPCOUNT copies of the glyph of each map cell of the range appended
//   18 glyphs of the reference font appended; 19 the same onto the code they map, or merged
//   21 the glyphs of the map cells of the range added to group ACTIONDATA.GROUP
//   31 the colour glyphs to the colour kind a conversion targets (BATCH_COLOURCONVERSION)
// Any other operation runs nothing (false).
bool DOGLOBAL(int32_t op, const std::string& status);
// Whether some glyph of the font is not yet held as a cubic outline of its own (a quadratic
// glyph or a composite): what Convert to PS curves would change. The glyph in hand counts as
// stored.
bool ANYGLYPHNOTCUBIC();
// Whether some glyph of the font is held as a cubic outline of its own (not a composite): what
// Convert to TT curves would change. The glyph in hand counts as stored.
bool ANYGLYPHCUBIC();

// The glyphs of an action run (1-based numbers) in the order they run: a composite's outline is
// composed from its components as they are stored when it is opened, so every composite runs
// before the glyphs it is made of; otherwise the order stays.
std::vector<int32_t> ACTIONORDER(const std::vector<int32_t>& glyphs);

// Runs the action on nodes (NODESUNIT::NODES) for the current glyph, with the colour-layer rule
// of an action that begins with "USELAYER n"; the interpreter's result, or 10 for a misplaced
// "USELAYER" (the message in ACTION::ACTIONERROR). stored: the glyph as stored holds exactly what
// nodes holds (just stored, or not edited since it was opened); an action of overlap removals
// that then leaves the outline as it was leaves the glyph as stored, with its instructions or hints.
int32_t RUNACTIONSINGLE(NODESUNIT::TNODES& nodes, const std::string& action, uint16_t mode, const std::string& name,
                        uint16_t glyph, bool stored = false);
// Runs the action bound to number key 1..7 on the current glyph.
void INACTION(uint16_t key);

}  // namespace ZELK3
