// COLOURSVG: the SVG colour glyphs: the document records of an SVG table, the document files of
// the image folder, the root-id rewrite of a copied document and loading a glyph's document
// into the SVG rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "colour/svgraster.h"
#include "model/bytes.h"
#include "model/zeropages.h"

namespace COLOURSVG {

using SVGRASTER::TPATHBOUNDS;

struct TSVGFILE {
  uint16_t start = 0, end = 0;  // glyph range
  uint32_t offset = 0;          // position of the document in the table read
  uint32_t length = 0;
};

extern std::array<uint8_t, 10> SVGHEADER;
extern uint16_t NUMSVGENTRIES;
extern uint32_t SVGDOCOFFSET;
extern std::vector<TSVGFILE> SVGFILES;  // the records read (1-based numbers: element i - 1)
// Per-glyph tables of 65,535 entries, all zero for a font without SVG documents; their pages take
// memory only once written.
template <class T>
using TSVGLIST = std::vector<T, zelk::ZeroPageAllocator<T>>;
// Per glyph id (65,535 entries): 0 without document, else non-zero.
TSVGLIST<uint16_t>& SVGGLYPHS();
// Per glyph id: 1 when the font stored the glyph's document gzip-compressed (written so again).
TSVGLIST<uint8_t>& SVGCOMPRESSED();

// Reads a whole SVG table (header included) and extracts every document, gzip-compressed ones
// unpacked. False for a table cut short or pointing outside itself.
bool READSVGINFO(const uint8_t* table, size_t length, uint16_t glyphcount, bool progress);
// The two steps of READSVGINFO: the records, then the extraction (returns the documents written).
bool READSVGRECORDS(const uint8_t* table, size_t length, uint16_t glyphcount);
uint16_t WRITESVGGRAPHICS(const uint8_t* table, size_t length, bool progress);
// Appends the whole table (header included): one record per document with its glyph range
// (glyphs with their own document file, and runs of glyphs sharing a document read from the
// font); a document shared by several records is stored once, compressed when the font had it so.
uint32_t WRITESVG(zelk::ByteWriter& f, uint16_t glyphcount, bool progress);

// The document file of a glyph (start and end equal to the glyph id), and of a range.
std::string GETSVGFILENAME(uint16_t glyph);
std::string GETSVGRANGENAME(uint16_t start, uint16_t end);
// Copies a document so that its root element has the id "glyph" + glyph: the root's own id is
// replaced and other ids of the form glyph<number> are removed. False when the source cannot be
// read or parsed or the destination cannot be written.
bool FILECOPYSVG(const std::string& source, const std::string& destination, uint16_t glyph);
// Copies a document that covers several glyphs, renaming the ids glyph<old> to glyph<new> by
// the map (and the references "#glyph<old>" to them).
bool FILERENUMBERSVG(const std::string& source, const std::string& destination,
                     const std::map<uint16_t, uint16_t>& ids);
// Loads the glyph's document into the rasteriser: its status (0 loaded), 2 without a document.
int32_t AGG_LOAD_SVG(uint16_t glyph, TPATHBOUNDS& bounds);

// True when some glyph has a document.
bool HASDATA();
void CLEARSVG();
// Renumbers documents and records after glyphs first..last of count glyphs are deleted.
void REMOVESVGGLYPHS(uint16_t first, uint16_t last, uint16_t count);

}  // namespace COLOURSVG
