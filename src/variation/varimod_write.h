// VARIMOD: the writers of fvar, avar, STAT, MVAR and gvar, and the record of what the opened
// font's variation tables held, so that a save copies every table whose data nobody changed and
// writes only the edited ones.
//
// Every writer appends the whole table, its header included, and returns the number of bytes
// written (0 = the table cannot be written; the save is abandoned).
#pragma once

#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "variation/varimod_model.h"

namespace VARIMOD {

// ---- the table writers -----------------------------------------------------------------------------
uint32_t WRITEFVAR(zelk::ByteWriter& f);
// One segment map per axis: the map slots in use, an identity map for an axis without a slot.
uint32_t WRITEAVAR(zelk::ByteWriter& f);
// Version 1.2 with one design axis record per axis and no axis values.
uint32_t WRITESTAT(zelk::ByteWriter& f);
// Value records in tag order; slot i keeps delta-set row i of the single item variation data.
uint32_t WRITEMVAR(zelk::ByteWriter& f);
// numGlyphs: the glyph count of the font being saved (VAR_GLYPHCOUNT is set to it).
uint32_t WRITEGVAR(zelk::ByteWriter& f, uint16_t numGlyphs);
// One glyph's variation data; 0 for a glyph without a master that lists any point. A glyph whose
// masters are as the opened font gave them takes its data from that font (KEPTGVARGLYPH).
uint32_t GVAR_WRITE_GLYPH(zelk::ByteWriter& f, uint16_t g);
// Packed point numbers of the referenced slots 0..last (all-points form when every slot is
// referenced); adds the bytes written to counter and returns the number of referenced slots.
uint16_t WRITEPACKEDPOINTS(zelk::ByteWriter& f, const std::vector<Tpointdelta>& slots, uint16_t last,
                           uint32_t& counter);
uint32_t WRITEPACKEDDELTAS(zelk::ByteWriter& f, const std::vector<int16_t>& values, size_t count);

// ---- what the opened font held ---------------------------------------------------------------------
enum TVARTABLE { VT_FVAR, VT_AVAR, VT_STAT, VT_MVAR, VT_GVAR, VT_HVAR, VT_COUNT };
// Notes the model as the opened font's variation tables describe it (after reading a font or a
// glyph data file); FORGETVARSOURCE forgets it (every table is then written from the model).
void NOTEVARSOURCE();
void FORGETVARSOURCE();
// The gvar data of every glyph of the opened font (the bytes between its two offsets), kept by
// the gvar reader; an empty list forgets them (FORGETVARSOURCE does too).
void NOTEGVARGLYPHS(std::vector<std::vector<uint8_t>> data);
// The opened font's gvar data of glyph g when the glyph's masters, the shared tuples and the axes
// are still what that font gave (so a glyph nobody edited is written back as it came, byte for
// byte); nullptr otherwise, and while FORCEVARREWRITE is set.
const std::vector<uint8_t>* KEPTGVARGLYPH(uint16_t g);
// True while the model's data for the table is what the opened font's table described. For
// VT_HVAR: the advance deltas of every master are unchanged (HVAR and VVAR still hold).
bool VARUNCHANGED(TVARTABLE t);

// HVAR made anew from the opened font's (source) for `glyphs` glyphs: a glyph whose masters keep
// the advance deltas the font came with keeps the deltas source gives it, any other takes its
// masters' advance deltas. Empty when source cannot be read (a damaged table, another axis count)
// or nothing was noted of the opened font.
std::vector<uint8_t> REBUILDHVAR(const std::vector<uint8_t>& source, uint16_t glyphs);
// VVAR made anew in the same way, from the advance heights of the masters (top and bottom
// phantom points); the vertical origin map is left out.
std::vector<uint8_t> REBUILDVVAR(const std::vector<uint8_t>& source, uint16_t glyphs);

// A glyph kept empty because its outline could not be read keeps of its variations only the moves
// of its four phantom points (its origin, advance, top and bottom): no delta names a point it no
// longer has, and its advance varies as before, as HVAR says. KEEPPHANTOMVARIATIONS keeps them
// from its masters as they stand (made for its old points); PHANTOMSFROMHVAR, where its old
// points are unknown, gives it a master per region in which hvar (the font's HVAR) moves its
// advance, moving its advance point by that much; false, the glyph untouched, when hvar cannot
// be read.
void KEEPPHANTOMVARIATIONS(uint16_t g);
bool PHANTOMSFROMHVAR(uint16_t g, const std::vector<uint8_t>& hvar);

// True when the advance of composite (0-based), whose masters changed since the font was opened,
// varies other than that of its component (MASTERADVANCESAPART): the component can no longer
// lend it its metrics.
bool ADVANCESVARYAPART(uint16_t composite, uint16_t component);
// True when the advances of a composite and of its component (0-based glyphs), as their masters
// vary them, come a unit or more apart at some location of the design space, however they came:
// the composite has advances of its own. Deltas spread over other regions that give the same
// advances to within a unit everywhere (rounding) are alike.
bool MASTERADVANCESAPART(uint16_t composite, uint16_t component);
// What a composite taking its metrics from lender (0-based glyphs, USE_MY_METRICS) does at the
// masters. LM_KEPT: the lender's masters move its advance and origin as they did in the opened
// font. LM_FOLLOW: they move otherwise now, and the composite, whose advance varied as the
// lender's, has a master for every region where the lender's phantom points move: LENDMASTERS
// gives it the lender's moves. LM_APART: it cannot follow, its advance having varied otherwise in
// the opened font, or its own masters changed too and now varying otherwise. LM_LACKING: it cannot
// follow, lacking a master for a region where the lender's phantom points move.
enum TLENDERMASTERS { LM_KEPT, LM_FOLLOW, LM_APART, LM_LACKING };
TLENDERMASTERS LENDERMASTERS(uint16_t composite, uint16_t lender);
// Gives the composite's horizontal phantom points, at every master, the lender's moves in that
// master's region, for the save being written: LENDMASTERSBACK puts the masters of every
// composite changed so back as they were.
void LENDMASTERS(uint16_t composite, uint16_t lender);
void LENDMASTERSBACK();
// Set by tests and tools: write fvar, avar, MVAR and gvar from the model even when unchanged
// (STAT is still copied while the axes are unchanged, HVAR kept while the advances are).
extern bool FORCEVARREWRITE;

}  // namespace VARIMOD
