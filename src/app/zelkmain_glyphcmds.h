// The main window's glyph commands: the outline clipboard of the Edit menu; new, cleared,
// restored and decomposed glyphs, selection and curve kind of the Glyph menu; reversal, flips,
// overlap removal and deletion of the Contour menu; first node, node types and contour
// selection of the Point menu; moving between glyphs, fitting the glyph into the window, view
// switches and the main window's keys; the glyph information report; the Help items.
// Menu items, toolbar buttons and keys reach them through the main window's dispatch table,
// which REGISTERGLYPHCOMMANDS fills.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QtCore/qnamespace.h>

class QObject;

namespace NODESUNIT {
struct TNODES;
}  // namespace NODESUNIT

namespace ZELK3 {
extern uint16_t COPYGLYPHNUM;  // glyph index (0-based) of the last Copy glyph
}  // namespace ZELK3

namespace ZELKMAIN {

// ---- Edit menu --------------------------------------------------------------------------------------
void COPYSELECTION();  // Copy: the selected contours or components
void COPYGLYPH();      // Copy glyph: the whole outline
void PASTE();
void PASTEMETRICS();
void CLEARCLIPBOARD();

// ---- Glyph menu ---------------------------------------------------------------------------------------
void NEWGLYPH();
void SELECTALL();
void SELECTNONE();
void CLEARGLYPH();
void RESTOREGLYPH();
void DECOMPOSE_GLYPH();
void DELETEGLYPHS();  // a range of glyphs after the first three
void TOPOSTSCRIPT();
// The Glyph metrics command: the glyph's side bearings, advance and origin in their dialog.
void GLYPH_METRICS();
// At a master shown (View > Variable) the origin stays where the font puts it, as renderers keep
// it: a glyph outline `nodes` whose origin was set to a new place gets `origin` back, its advance
// line moves the other way, and the result is how far the outline must move the other way too
// (the amount the origin was moved); elsewhere nothing changes and the result is 0.
int16_t ORIGINKEPTATMASTER(NODESUNIT::TNODES& nodes, int16_t origin);
// The glyph information report of the current glyph in the information dialog.
void GLYPH_INFO();
// The report's text (CR LF line ends) for the current glyph, as GLYPH_INFO shows it.
std::string GLYPHINFOTEXT();
// Master and point counts of glyph g's variation masters (the variation subsystem installs it at
// start-up; the placeholder counts none).
extern std::function<void(uint16_t g, int32_t& masters, int32_t& points)> GLYPHVARCOUNTS;

// ---- Global menu ----------------------------------------------------------------------------------------
void CONVERTTOTT();  // every cubic glyph to quadratic curves
void CONVERTTOPS();  // every glyph to cubic curves

// ---- Contour and Point menus ----------------------------------------------------------------------------
void REVERSE();
void HFLIP();
void VFLIP();
void REMOVEOVERLAP();
void DELETECONTOUR();
// Deletes the selected components of the composite being edited and composes it again; when none
// is left it is an empty plain glyph.
void DELETESELECTEDCOMPONENTS();
void MAKEFIRSTNODE();
void SELECTCONTOUR();

// ---- navigation and view ----------------------------------------------------------------------------------
void FIRSTGLYPH();
void PREVIOUSGLYPH();
void NEXTGLYPH();
void LASTGLYPH();
void FINDGLYPH();
void CENTERGLYPH();
void BUTTON_MAGNIFY();
void BUTTON_REDUCE();
void BUTTON_MAP();
void NODESVIEW();
void TTPOINTSVIEW();
void PREVIEWFILL();
void SHOWGRID();
// The grid size and the guide lists in their dialogs.
void GRIDSIZE();
void SETGUIDES();
void SNAPTOGRID();
void SHOWGUIDES();
void SNAPTOGUIDES();
void SHOW_FILL();
void EDIT_RESTRICTED();
// The main window was minimised, hidden or restored: the palette, the map window and the
// validation window follow it (shown again only when their flags say so).
void STATECHANGE();

// ---- keys --------------------------------------------------------------------------------------------------
// The main window's key handling (keys the menus' shortcuts did not take); true when the key
// was used. key is a Qt::Key, modifiers the keyboard modifiers of the event.
bool KEYDOWN(int key, Qt::KeyboardModifiers modifiers);

// ---- Help ----------------------------------------------------------------------------------------------------
void MANUAL();
void FORUM();
// The move of the selection by the arrow keys (the edit window installs it); empty: no move.
extern std::function<void(int32_t dx, int32_t dy)> MOVESELECTED;
// The deletion of the selection by Backspace and Delete (the edit window's); empty: nothing.
extern std::function<void()> DELETESELECTED;

// Sends the main window's key presses to KEYDOWN first (once per program run).
void INSTALLKEYPREVIEW(QObject* owner);

// Adds the commands above to the main window's dispatch table by handler name.
void REGISTERGLYPHCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
