// GLYPHLIST: the reference fonts of the map window's glyph-list view. Keeps the list in
// ZELK3H.SCRIPTS (up to 50 entries: display name, glyph count, path) and loads one glyph of a
// reference font into an outline record. Glyph lists (".gfs" files) are read here directly;
// other font files go through the FreeType bridge, reached by the seams below.
//
// No Qt: the open dialog is a chooser function handed in by the window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/nodesunit_record.h"

namespace GLYPHLIST {

using NODESUNIT::TNODES;

// Folder of the last reference font chosen; the open dialog starts there.
extern std::string EXTERNDIR;

// The FreeType bridge: the glyph count of a font file's first face (0 = cannot be opened), and
// one glyph loaded at the edited font's em (0 success, 1 failure; code gets the glyph's code
// point and size the face's units per em). Empty until the bridge is installed: fonts other
// than glyph lists are then not available.
extern std::function<uint16_t(const std::string& file)> LOADFONTFT;
extern std::function<int32_t(TNODES& nodes, uint32_t& code, const std::string& file, uint16_t glyph, uint16_t& size)>
    LOADGLYPHFT;

// Asks for a file (start folder, dialog filter); returns the chosen path, empty when cancelled.
using TCHOOSER = std::function<std::string(const std::string& folder, const std::string& filter)>;
constexpr const char* OPENFILTER =
    "Fonts (*.ttf *.otf *.pfb *.pfa *.dfont)|*.ttf;*.otf;*.ttc;*.pfb;*.pfa;*.dfont;*.gfs|Glyph list (*.gfs)|*.gfs|"
    "All files (*)|*";

// Lets the user choose a file and appends it to the list; true when a reference font was added.
bool LOADGLYPHLIST(const TCHOOSER& choose);
// Removes entry k (1-based); nothing when k is outside the list.
void REMOVEGLYPHLIST(int32_t k);
// First entry whose display name equals name ignoring letter case; 0 when none.
int32_t GETGLYPHLISTINDEX(const std::string& name);

// Loads glyph `glyph` (0-based) of the file into nodes (which may carry the wanted cubic flag
// for the FreeType path). code receives the low 16 bits of the glyph's code point; the whole
// value is kept for GETLASTMAPPINGEX. 0 on success, non-zero when there is no such glyph.
int32_t LOADGLYPH2(TNODES& nodes, uint16_t& code, const std::string& file, uint16_t glyph);
// After a glyph of an ".otf" / ".ttf" file was loaded at the edited font's em (size: the file's
// units per em): the origin and advance from the file's hmtx entry, scaled and rounded; for a
// TrueType file, the outline moved so that its left edge lies where the file's glyph header puts
// it. Nothing changes when the file or a table it needs cannot be read.
void LOADGLYPH2ADJUSTMETRICSOTF(TNODES& nodes, const std::string& file, uint16_t glyph, uint16_t size);
void LOADGLYPH2ADJUSTMETRICSTTF(TNODES& nodes, const std::string& file, uint16_t glyph, uint16_t size);
// Code point of the glyph loaded by the last LOADGLYPH2; 0 when it had none.
uint32_t GETLASTMAPPINGEX();

// 2.14 fixed point to floating point.
double FDOTTOFLOAT(int16_t v);

// Forgets the glyph list file kept in memory between calls (tests, and after a file changed).
void DROPCACHE();

}  // namespace GLYPHLIST
