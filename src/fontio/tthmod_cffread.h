// TTHMOD: reading the 'CFF ' table of a name-keyed font with Type 2 charstrings into the glyph
// store (one cubic entry per glyph, with its PostScript hints), the Private DICT values into
// ZELK3H::CCDSTORE and the custom glyph names into ZELK3H::OTPS. CID-keyed fonts are refused.
//
// PSINT: the Type 2 charstring interpreter that turns one charstring into a cubic outline in
// NODESUNIT::NODES and hint records in OHINT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontio/cff.h"
#include "model/bytes.h"
#include "model/nodesunit_record.h"

namespace TTHMOD {

// Custom strings of the String INDEX: entry k is string id 390 + k (slot 0 unused).
using TPOSTNAMES = std::vector<std::string>;

// Stage code set when a CID-keyed font is refused.
constexpr int32_t CFF_CIDSTAGE = 199;
// CFF::NTRACKER after a CID refusal.
constexpr int32_t CFF_CIDTRACKER = 101234;

// Reads the 'CFF ' table that lies at [offset, offset + length) of the font file and fills the
// glyph store for TTHMOD::NUMGLYPHS glyphs. False when the table is malformed or CID-keyed (then
// CFF::NTRACKER is 101234 and TTHMOD::ETRACK 199). Sets TTHMOD::HASHINT when a glyph has hints.
bool READCFF(zelk::ByteReader& file, uint32_t offset, uint32_t length);
// The same on a buffer that holds the table alone.
bool READCFF(const std::vector<uint8_t>& table);
// The stage code the last READCFF set (199 for a CID-keyed font, else 0), and whether it stored a
// hint block for some glyph.
int32_t CFFSTAGE();
bool CFFHASHINT();

// A glyph (0-based) whose charstring the last READCFF read only up to a damage, and the damage.
struct TCFFDAMAGE {
  uint16_t glyph = 0;
  std::string what;
};
const std::vector<TCFFDAMAGE>& CFFDAMAGED();
void CLEARCFFDAMAGE();
// What the user is told after opening a font with damaged charstrings (the glyphs read only in
// part and their damage); empty when there were none.
std::string CFFDAMAGENOTICE();

// The count of the CharStrings INDEX of the 'CFF ' table data[0..length) (its first font): the
// glyphs its outlines hold. Nothing when the header, the Name or Top DICT INDEX, the Top DICT's
// CharStrings offset or the INDEX's count lie outside the table. Reads only: no state changes.
std::optional<uint32_t> CFFCHARSTRINGSCOUNT(const uint8_t* data, size_t length);

// The glyph counts of a font whose outlines hold more glyphs than its maxp table counts (CFF
// outlines by their CharStrings INDEX, TrueType ones by the offsets loca lists): the font was
// opened with every glyph of its outlines. Both 0 when they agree; the loader clears it.
struct TMAXPSHORT {
  uint32_t maxp = 0;      // maxp's numGlyphs
  uint32_t outlines = 0;  // the CharStrings INDEX's count, or the glyphs loca lists
  uint32_t metricsTaken = 0;  // glyphs beyond hmtx's entries, given the last advance (and a bearing
                              // of 0 with CFF outlines, their xMin with TrueType ones)
  bool trueType = false;  // the outlines are TrueType ones (glyf and loca)
};
extern TMAXPSHORT MAXPSHORT;
// What the user is told after opening such a font (both counts, and that every glyph is kept);
// empty for any other.
std::string MAXPSHORTNOTICE();

// Reads the String INDEX just read (CFF::CURINDEX) into names; count + 1, or 65535 when empty.
uint32_t READCCFPOST(zelk::ByteReader& f, TPOSTNAMES& names);
// Reads the charset at the position and stores custom glyph names in ZELK3H::OTPS: 1 on
// success, 2 for an unknown format, 0 when the charset runs past the table.
uint32_t READCHARSET(zelk::ByteReader& f, const TPOSTNAMES& names);

}  // namespace TTHMOD

namespace PSINT {

// Interprets the charstring of len bytes at the position, appending its contours to nodes, and
// fills the OHINT records. width receives the width operand of the first operator that clears the
// stack (a stem, mask, moveto or endchar). False when the charstring is damaged: a reserved or
// unsupported operator, an operator with operands it cannot take (a count that is no whole number
// of its operands, a width after the first such operator, stems once the outline has begun,
// operands left at the end), more than 250 operands, a subroutine that does not exist, the
// charstring running past the table or the work per glyph exceeding its limit. DAMAGE then says
// which; nodes keep what was read before it.
bool READPSGLYPH(zelk::ByteReader& f, int16_t& width, bool& haswidth, NODESUNIT::TNODES& nodes, uint32_t len);
// Executes one operator (the Type 2 number; escaped operators as 100 + e).
bool SETCHST(zelk::ByteReader& f, int32_t op);
// True when both coordinates differ by at most 1.
bool COMPOINT(const NODESUNIT::TPOINT& a, const NODESUNIT::TPOINT& b);
// Closes the current contour (before every moveto and at endchar).
void CLOSECURVE();
// What stopped the last READPSGLYPH ("reserved charstring operator 2", with " in local
// subroutine 3" when it lies in one); empty when it read the whole charstring.
extern std::string DAMAGE;
// The CharStrings INDEX and each glyph's string id (from the charset) of the font being read: the
// accented-character form of endchar finds its base and accent glyphs through them. Empty, the
// form's operands are ignored.
extern CFF::TINDEX CHARSTRINGS;
extern std::vector<uint16_t> CHARSETSIDS;

}  // namespace PSINT
