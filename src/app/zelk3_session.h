// The editing session: which glyph is being edited, opening a glyph from the glyph store into the
// working outline NODESUNIT.NODES (with its components, variation master, kerning partner and
// colour layers) and storing the outline back, new glyphs, composite repair before glyphs are
// deleted, and the glyph shown in a cell of the map window.
//
// A glyph change is always: SAVEGLYPH(GGG), set GGG, GETGLYPH, CLEARUNDO, SHOWGLYPHNUM,
// CMENUGLYPH, repaint the edit panel (ZELK3_GETGLYPH does all of it).
#pragma once

#include <cstdint>
#include <string>

#include "app/zelk3_globals.h"
#include "model/nodesunit_record.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_removal.h"

namespace ZELK3 {

// ---- session state -----------------------------------------------------------------------------
extern int32_t GGG;          // glyph being edited, 1-based (its index is GGG - 1)
extern bool DOPROGRESS;      // a long job runs under the progress window
extern int32_t LASTGLYPH;    // glyph last opened with variation handling
extern int32_t UPDATEVAR;    // glyph handed to the variation window when it must refresh
extern int32_t HCOUNT;       // mouse-tool counter
// True while NODES holds nothing beyond its used point slots (a run of whole-font conversions or of
// tidy actions, whose steps leave no stale points behind): GETGLYPH then clears only those slots
// before opening.
extern bool OPENTIDY;
// True while, with OPENTIDY, NODES holds nothing beyond its used parts at all: no stale contour
// entries or components either (a run of whole-font conversions, whose steps are opening, the
// conversion and storing, or of plain moves, whose components are cleared after each glyph).
// GETGLYPH then clears only those parts (CLEARUSED) when it opens bare (see OPENBARE: in a font
// without variations).
extern bool OPENUSED;
// True while a whole-font conversion opens its glyphs one after another (DOGLOBAL, operations 0
// and 1): neither conversion reads the hints, the link flags, the copies as opened (DEFAULTNODES,
// BASENODES, used only by the variation code) or the menu state of the glyphs it passes, and the
// glyph opened when the run ends sets them all; GETGLYPH then leaves them out in a font without
// variations.
extern bool OPENBARE;
extern int32_t COPY;         // outline clipboard state 0, 1 or 2
// The outline clipboard holds something to paste: contours or components. A copy of separated
// points (no run of two) or of an empty glyph holds neither: Paste is not offered then, although
// Paste metrics still has the copied glyph's metrics.
bool CLIPHOLDSOUTLINE();
extern NODESUNIT::TNODES& T1NODES;  // scratch copy of the colour base glyph

// ---- opening and storing ---------------------------------------------------------------------------
// Opens glyph n (1-based) without variation handling; kernright is the glyph index of the kerning
// partner to select (0 = the first). False when n is outside the font (nothing is opened then).
bool GETGLYPH(int32_t n, uint16_t kernright);
// Opens glyph n with variation handling.
bool GETGLYPH(int32_t n);
// The glyph change of the previews: index is 0-based. Nothing without an open font.
void ZELK3_GETGLYPH(uint16_t index, uint16_t kernright);
void ZELK3_GETGLYPH(uint16_t index);

// The glyph in hand (GGG) is as its last opening left it: not marked changed and with the same
// outline, metric lines, components and colour layers, whatever is selected. False with no font
// open.
bool OUTLINEASOPENED();
// Brings the masters of glyph g (0-based) in step with `edited`, an edit of its default outline,
// as storing it does: points or contours added or removed, contours turned round; base, the
// outline the masters followed, follows too when they changed. True when the outline then matches
// the masters (it can be stored).
bool MATCHMASTERS(const NODESUNIT::TNODES& edited, NODESUNIT::TNODES& base, uint16_t g);
// An edit of the default outline in hand that is stored without the glyph being left (the Master
// Outlines window opened or closed, another of its rows chosen) while Undo can still take it
// back: its glyph (1-based; 0 when there is none such) and the font's mark from before the store.
// KEPTEDIT, taken before the store; KEEPEDITMARK, after the glyph's default outline was opened
// again, gives the mark back to the glyph and the font its mark from before, so that Undo gives
// back the marks with the outline.
struct TKEPTEDIT {
  int32_t glyph = 0;
  bool fontEdited = false;
};
TKEPTEDIT KEPTEDIT();
void KEEPEDITMARK(const TKEPTEDIT& kept);
// Before a command adds or deletes points or contours of the glyph in hand when it has masters:
// the masters follow `before`, the outline in hand before the command (at the default outline a
// contour turned round since the glyph was stored turns in every master; the outline the masters
// follow becomes `before`). False, after telling the user, when the outline no longer matches the
// masters: the command then changes nothing. True for a glyph without masters.
bool MASTERSFOLLOW(const NODESUNIT::TNODES& before);
// Stores NODESUNIT.NODES as glyph n (1-based). The glyph in hand left as it was opened
// (OUTLINEASOPENED) is not stored again, except by the steps of a long job (DOPROGRESS): its
// entry stays as it is, byte for byte. False when
// nothing was stored: n is outside the font, or the outline of a variable glyph no longer matches
// its masters (the user is told, and the edit stays in NODESUNIT.NODES).
bool SAVEGLYPH(int32_t n);
// The open font differs from its file: what it holds changed since it was opened, made or saved
// (FONTEDITED, decided around each command: zelk3_command.h), the current outline has an edit not
// stored yet, or the command under way changed it so far. Closing and quitting ask "Save before
// closing?" only then.
extern bool FONTEDITED;
bool FONTHASCHANGES();
// Stores any outline as glyph n (1-based); no colour or variation handling.
bool SAVECGLYPH(NODESUNIT::TNODES& nodes, int32_t n);

// Appends an empty glyph and makes it current. At the glyph limit the user is told and nothing
// changes; false then.
bool MAKENEWGLYPH();

// Composite repair before glyphs from index n on are removed (TTHMOD::UNCOMPOSEREMOVED): the
// composites that use them become simple glyphs drawing what they drew. The text that refuses the
// deletion when one cannot, with nothing changed; empty when done.
std::string REMOVECOMPS(uint16_t n);
// Composite repair before glyph indices first..last are removed, as REMOVECOMPS.
std::string REMOVECOMPS2(uint16_t first, uint16_t last);
// Decomposes the current glyph, a composite with variation masters, in the default and master 1.
void DECOMPOSEVARGLYPH();

// The glyph (0-based) and character code shown in cell `cell` (1-based) of the map window.
uint16_t GETGLYPHINCMAP(int32_t cell, uint32_t& code);

void DOFOPEN(bool open);

// Colour layers: gives the base glyph and every layer glyph of a layered colour glyph the same
// origin and advance (false when the outline has no layers), and composes the layers into
// NODESUNIT.COLOURNODES for display.
bool EQUALISECOLOURMETRICS(int16_t origin, uint16_t advance);
bool COMPOSECOLOURCOMPOSITE();

// The colour kind of the open font (0 none, 1 layers, 2 sbix, 3 SVG).
uint8_t COLOURKIND();
// The font has variations.
using TTHMOD::FONTHASVARIATIONS;

}  // namespace ZELK3
