// TTHMOD: operations over all glyphs through the per-glyph records and horizontal metrics:
// side bearings shared by metrics-linked glyph groups, resolving a group's glyph strings, glyph
// lookup by a name or code string, removal of a range of glyphs with everything indexed by
// glyph, and a few whole-font routines (widest glyph, cubic test, clearing the PostScript names,
// creating and reporting the glyph store, file copy).
#pragma once

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

namespace TTHMOD {

// numGlyphs of the opened font as read from maxp (before the 65,534 cap); the writer compares
// it with NUMGLYPHS before copying glyph-indexed tables.
extern uint16_t SOURCEGLYPHCOUNT;
// The first glyph index that no longer holds the glyph it held when the font was opened: the
// first glyph of the earliest range removed since (0xFFFF while none was). Glyphs appended and
// removed again move nothing of the font's own.
extern uint16_t FIRSTMOVEDGLYPH;
// Records that glyphs first..last were removed (numbered as they were at that moment; last 0xFFFF:
// every glyph from first on) and sets FIRSTMOVEDGLYPH: every removal of glyphs goes through here.
void NOTEREMOVEDGLYPHS(uint16_t first, uint16_t last);
// A font is being opened: none of its glyphs has moved, and no glyph's metrics are known as
// opened until NOTEOPENEDMETRICS.
void FORGETREMOVEDGLYPHS();
// The glyphs of the font just opened (a font file or a whole-font glyph data file) have been
// read: their advances and origins (xMin less lsb) are kept as they came.
void NOTEOPENEDMETRICS();
// True when glyph g (0-based, numbered now) has the advance and origin it came with when the font
// was opened; false for a glyph added since, and in a new font.
bool METRICSASOPENED(uint16_t g, uint16_t advance, int32_t origin);
// The index that glyph g of the font as it was opened has now, after the removals recorded since;
// -1 once it is removed itself. The subtables kept from the opened font follow their glyphs so.
int32_t GLYPHINDEXNOW(uint16_t g);
// The other way round: the index glyph g of the font now had when the font was opened, after the
// removals recorded since (g itself while none was). A glyph appended since has an index at or
// beyond the opened font's glyph count.
uint32_t GLYPHINDEXBEFORE(uint16_t g);

// flags bit 0: lsb := lsb; bit 1: rsb := rsb (else each keeps its value). The advance follows:
// (xMax - xMin) + lsb + rsb. Glyph g is 0-based; the outline is not moved.
void UPDATEBEARINGS(uint16_t glyph, int16_t lsb, int16_t rsb, uint8_t flags);
// Hands GROUPS.MG_LSB to every glyph of MG_LEFT and MG_RSB to every glyph of MG_RIGHT (nothing
// for a fixed-pitch font or when linked metrics are off).
void UPDATELINKEDMETRICS();
// After glyph's outline changed: the common advance of a fixed-pitch font, or (with recalc the
// bounds recomputed first) the glyph's bearings handed to the groups.
void UPDATEGROUPMETRICS(NODESUNIT::TNODES& nodes, uint16_t glyph, bool recalc);
// Resolves every linked group again and hands its first glyph's bearings to the others.
void UPDATEALLLINKEDMETRICS();
// Resolves group i's glyph strings into glyph indices (cached while the group's built flag is
// 1); the number of glyphs found.
int32_t GETGLYPHSFORGROUP(int32_t group, bool sorted = true);
void GETGLYPHSFORGROUPS_FLAGGED(uint32_t mask);
// The glyph named by a glyph string ("$" + 4 hex digits + name, a PostScript name, "uni" + hex,
// "glyph" + number); 0 when unknown.
uint16_t GETGLYPHFROMGLYPHSTRING(const std::string& s);
int32_t GETMAXGLYPHWIDTH();
// Deletes glyphs first..last (0-based) with their codes, store entries, records, metrics, names
// and kerning pairs; 0. A range outside the font changes nothing.
int32_t REMOVEGLYPHS(uint16_t first, uint16_t last);
bool CLEARPSDATA();
bool CONTAINSPS();
int32_t MEMINIT();
std::string GETMEMORY();
bool FILECOPY(const std::string& source, const std::string& destination);

}  // namespace TTHMOD
