// OTMOD: the GSUB and GPOS table writer and the GDEF builder and writer.
//
// A layout table is built in memory once the link step has resolved its lookups: the header,
// the ScriptList, the FeatureList and the LookupList with every subtable. Every 16-bit offset is
// checked: a subtable too large for its offsets is split, lookups move behind Extension
// subtables (GSUB 7, GPOS 9) when a subtable lies too far from its Lookup table, and what still
// cannot be expressed is left out with a message in the error text. Rules left out as
// duplicates are reported once per lookup.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "layout/otdres_coverage.h"
#include "model/bytes.h"

namespace OTMOD {

// The images built for table 1 (GSUB) and 2 (GPOS), and whether they are current.
extern std::array<std::vector<uint8_t>, 3> OTIMAGE;
extern std::array<bool, 3> OTIMAGEBUILT;

// Builds the image of table 1 or 2 from the linked lookups; true when it added messages to the
// error text.
bool BUILDOTTABLE(int32_t table);
// Appends the table image (built now when it is not current); length := its size.
bool WRITEOTTABLE(zelk::ByteWriter& f, int32_t table, uint32_t& length);
// One LangSys table: the 0-based indices of the features of language system `langsys`.
void WRITELANGSYSTABLE(OTDRES::TBLOB& f, int32_t table, uint16_t langsys);
// The LookupList with every Lookup table and subtable, at the end of f.
void WRITELOOKUPLIST(OTDRES::TBLOB& f, int32_t table);

// The GDEF table (a GlyphClassDef from GLYPHCLASS) for glyphs 0..glyphcount-1.
bool WRITEGDEF(zelk::ByteWriter& f, uint32_t& length, uint16_t glyphcount);

}  // namespace OTMOD

namespace TTHMOD {
// Fills OTMOD::GLYPHCLASS for glyph numbers 1..glyphcount from the gdef entries; 0.
int32_t CREATEOT_GDEF(uint16_t glyphcount);
}  // namespace TTHMOD
