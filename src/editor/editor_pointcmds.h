// The edit window's point commands outside the mouse tools: the "Move points" dialog, deleting the
// selection (Delete key, Point menu, point pop-up) and the node or point properties dialog of the
// single selected point. The arrow-key move of the selection is ZELKMAIN::MOVESELECTED.
#pragma once

namespace PANELMAIN {

// Moves the selection by the distance typed in the "Move points" dialog (a single selected
// point, or the right-clicked point of a multiple selection, fills its absolute fields). Acts at
// every editing level on the outline shown, with one undo step.
void MOVEPOINTS();
// Deletes the selected points (after a question for a multiple selection; whole components of a
// composite glyph) or the single selected point.
void DELETESELECTED();
// The "Node properties" dialog (nodes view) or "Point properties" dialog (TrueType points view)
// of the single selected point, applied with one undo step when something changed.
void NODE_PROPERTIES();

}  // namespace PANELMAIN
