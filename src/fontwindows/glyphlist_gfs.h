// GLYPHLIST, glyph-list files: finds glyph records in a ".gfs" file held in memory and decodes
// their store entries (TrueType outlines with their composites, cubic outlines) into an outline.
// Every offset, count and length is checked against the buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_record.h"

namespace GLYPHLIST {

constexpr uint32_t GFSHEADERSIZE = 848;
constexpr int MAXCOMPONENTSLOADED = 20;  // a composite with more components loads none
constexpr int MAXCOMPONENTDEPTH = 8;     // components nested deeper than this load nothing
// Component placements one glyph may need, all nesting levels together: a glyph that needs
// more (a chain of composites of many components each) is refused like a damaged one.
constexpr int MAXCOMPONENTLOADS = 64;
// Point and handle coordinates beyond this magnitude mark a damaged entry: within it, differences
// of coordinates and the outline arithmetic after them stay inside 32 bits.
constexpr int32_t MAXGFSCOORD = 1 << 24;

// Bytes 5..7 hold "VYK" and the header is complete enough to give the record count.
bool GFSSIGNATUREOK(const uint8_t* head, size_t n);
// Record count at byte 16 (n must be at least 18).
uint16_t GFSRECORDCOUNT(const uint8_t* head);

// Decodes glyph `glyph` of the file into nodes (zeroed first), with its origin and advance.
// code gets the record's low code word and full the whole code point. 0 on success; 1 when the
// file is not a glyph list, has no such glyph, the glyph's data is cut short or out of range, or
// the glyph needs more than MAXCOMPONENTLOADS component placements.
int32_t LOADGFSGLYPH(const std::vector<uint8_t>& file, NODESUNIT::TNODES& nodes, uint16_t& code, uint32_t& full,
                     uint16_t glyph);

// Rotates contour data so that it starts at its first on-curve point (points and flags are
// 1..count followed by a copy of the first); false when positions 2..count hold no on-curve point.
bool CORRECTPOINT1(std::vector<NODESUNIT::TPOINT>& points, std::vector<uint8_t>& flags);
// Places a component outline: moved by its offset (TTHMOD::COMPONENTOFFSET), then mapped about it
// by its matrix.
bool TRANSFORMCOMP(NODESUNIT::TNODES& nodes, const NODESUNIT::TCOMP& comp);
// Adds (dx, dy) to every point and quadratic control.
bool TRANSDIRECT(NODESUNIT::TNODES& nodes, int16_t dx, int16_t dy);

}  // namespace GLYPHLIST
