// BMPUNIT in the edit window: the editing session's view of the background picture record, and
// the links that show the current glyph's own sbix image or SVG document behind it in colour mode.
#pragma once

namespace BMPUNIT {

// Copies the record's kind, place and display size into the editing session's view of it.
void SYNCSESSION();
// Links the editing session and the edit panel to the colour pictures (load, size, move, draw).
void INSTALLCOLOURPICTURESEAMS();

}  // namespace BMPUNIT
