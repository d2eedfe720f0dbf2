// MAPWINDOW: what the rows of the map window stand for and where they lie. A row is one code
// point of a Unicode block (view 1), one character of a code page (view 2) or one glyph of the
// font or of a reference font (view 3); rows count from 1 and follow every CMYADJ + 51 pixels.
#pragma once

#include <cstdint>
#include <string>

namespace MAPWINDOW {

// Map-window state kept beside the session's: the drag state of the list (0 none, 1 cell width,
// 2 row height), the row height, pointer y and scroll position when a row-height drag started,
// and the scroll position last set by the window's own commands.
extern int32_t CMDOWN, CMYADJTEMP, YMTEMP, CMSCROLLTEMP, SCROLLY;
// Batch operation 19 merges reference contours into an existing glyph instead of replacing them.
extern bool TMERGE;
// Glyph index of a whole-glyph copy to the outline clipboard.
extern uint16_t COPYGLYPHNUM;

enum : int32_t { VIEW_SCRIPTS = 1, VIEW_PAGES = 2, VIEW_GLYPHS = 3 };

// The view, with any value other than 1, 2 or 3 read as 1.
int32_t VIEW();
// Row pitch: a cell CMYADJ + 50 high and a 1-pixel separator.
int32_t ROWPITCH();
// The row under list pixel y at scroll position `position` (not limited to existing rows).
int32_t ROWAT(int32_t y, int32_t position);

// Glyph count of range 1 (the font) or of reference font range - 1.
int32_t GETGLYPHCOUNT(int32_t range);
// Rows of range `range` in view `view`; 0 for any other view.
int32_t GETGLYPHCOUNT(int32_t range, int32_t view);
// Rows of the shown view and range.
int32_t ROWCOUNT();
// True when the glyph-list view shows a reference font.
bool ONREFERENCEFONT();
// Path of reference font `range - 1`; "" when there is none.
std::string REFERENCEPATH(int32_t range);

// Glyph (0-based) and code point of row `row` in the shown view and range. A reference font's
// row loads its glyph to learn the code point.
uint16_t GETGLYPHINCMAP(int32_t row, uint32_t& code);

// Loads the block or code page the window shows into the shared buffers (codes, names, display
// fonts of its rows) unless they hold it already: looking a glyph's name up loads other blocks
// into the same buffers. Every reader of the rows' buffers calls it first.
void LOADROWTABLE();

// The name row `row` shows under its code: glyph and code are the row's (GETGLYPHINCMAP; in the
// glyph list of a reference font, the code its glyph carries). A block or code page shows the
// character names loaded with it (ZELK3H::RANGEBUFFER). stored: the name is the glyph's own,
// drawn in blue.
std::string ROWNAME(int32_t row, uint16_t glyph, uint32_t code, bool& stored);

}  // namespace MAPWINDOW
