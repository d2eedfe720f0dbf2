// The editing state and the floating windows keep each other in step here: the wrapper pair
// around modal dialogs, the validation and variation windows (each closes the others and kerning
// mode), the kerning partner loaded with every glyph, sbix strikes and the colour-layer row, the
// background picture, and the callbacks of the colour-layer and variation windows.
#pragma once

#include <cstdint>
#include <string>

#include "model/kernst.h"
#include "model/nodesunit_record.h"
#include "model/tablewrites.h"
#include "model/tthmod_glyphs.h"

namespace ZELK3 {

// ---- kerning partner -------------------------------------------------------------------------------
extern KERNST::TKERN KERND;        // the pair being edited
extern uint16_t KERNFIRST, KERNLAST;  // pair numbers of the current glyph
extern int32_t KERNSELECT;         // selected row, 1-based, 0 = none
extern NODESUNIT::TNODES& KERNNODES;  // the partner's outline
extern TTHMOD::TEMPGLYPH KERNTHISGLYPH;
extern bool DOINITKERN;            // the kerning window must rebuild its list
extern int32_t KSCROLLY;           // list scroll position
extern int32_t LAYERSEL;           // row of the colour-layer list: 1 composed, 2 base, 3.. layers

void PREDIALOG();
void POSTDIALOG();
// The font-wide data that the font dialogs and their commands edit, as one byte string: metrics
// and options, names, PostScript glyph names, gasp ranges, guides, hint values, the feature-file
// list, glyph groups, kerning pairs, the character map, the glyph count and the horizontal
// metrics. Equal strings mean equal data (a request that changes nothing a save writes, such as
// recompiling the colour images of a font that has none, is left out, and so is the common
// advance of a font that is not fixed-pitch; so are name slots beyond the last that holds a name).
// It is FONTRECORDSTATE followed by the TABLESTATE of each large table over TABLECOUNT entries.
std::string FONTSTATE();
// The font-wide records of FONTSTATE: all but its large tables (the horizontal metrics, kerning
// pairs, character map and glyph names), with the glyph count and the count of kerning pairs. Its
// size does not grow with the font's glyphs.
std::string FONTRECORDSTATE();
// One large table of FONTSTATE over its first `count` entries (the horizontal metrics over the
// glyph count, the kerning pairs over their count; the character map's segment tables and the
// glyph names hold their own counts and take none).
std::string TABLESTATE(TABLEWRITES::TTABLE table, uint32_t count);
// The entries of the table TABLESTATE takes now.
uint32_t TABLECOUNT(TABLEWRITES::TTABLE table);

// Installs PREDIALOG/POSTDIALOG as the wrappers of the dialog launchers.
void INSTALLDIALOGWRAPPERS();

void OPENVALIDATEWINDOW();
void OPENVARWINDOW();
void CLOSEVARWINDOW();

void GETKERN(uint16_t right);
bool SBIX_HAS_STRIKE(uint16_t glyph, int16_t strike);
void SET_LAYER_SELECT(uint16_t n);
void BACKOFF();
void DOBACKRESIZE();
void UPDATECOLOURGLYPH(uint16_t sel);

// Callbacks of the colour-layer and variation windows.
void UPDATEGLYPH_966(uint32_t v);
void MAKELAYER_967(uint32_t copybase);
void COMPOSECOLOUR_973();
void RELOADGLYPH_997();
void UPDATESTUFF_996();

}  // namespace ZELK3
