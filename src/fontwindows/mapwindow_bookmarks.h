// MAPWINDOW bookmarks: up to five places in the map (view, range, lead byte, scroll row) kept in
// ZELK3H.BOOKMARKS for one run of the program, and the options menu that shows them.
#pragma once

#include <cstdint>

namespace MAPWINDOW {

// Stores the shown place in the highest free slot; the slot (1..5), or 0 when all are used.
int32_t ADDBOOKMARK();
// The bookmark of the shown view and range nearest the scroll row; 0 when there is none.
int32_t FINDBOOKMARK();
// Restores the bookmark in slot (nothing for 0).
void GOTOBOOKMARK(int32_t slot);
// Frees a used slot.
void REMOVEBOOKMARK(int32_t slot);
// Removes every bookmark of the glyph-list view (its font is gone).
void REMOVEGBOOKMARKS();
// Check marks, enabled states and bookmark items of the options menu.
void CCMAPMENU();

}  // namespace MAPWINDOW
