// TTHMOD: writing the 'CFF ' table of a font saved with cubic outlines: one name-keyed font, its
// names and metrics, a custom glyph name for every glyph without a standard one, one Type 2
// charstring per glyph (composites flattened, TrueType outlines with their cubic controls, the
// PostScript hints when the font keeps them) and the Private DICT from ZELK3H::CCDSTORE. No
// subroutines are written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fontio/cff.h"
#include "fontio/tthmod_glyfwrite.h"
#include "model/bytes.h"
#include "model/nodesunit_record.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

using TPOSTNAMES = std::vector<std::string>;  // custom strings, slot 0 unused
using TPSARRAY = std::vector<uint16_t>;       // string id per glyph index

// Appends the table to f (the font file being written) and records its offset in the 'CFF '
// record of TABLEDIR. Returns the table length; 0 when TABLEDIR has no 'CFF ' record or the glyph
// names need more strings than CFFMAXSTRINGS. Each glyph
// is written moved by its origin; bearings (glyph g at g), when given, gets the left side bearing
// of every glyph with contours as written: the xMin of its charstring. With a sink, the
// charstrings' bytes go to it in runs of about CHARSTRINGRUN bytes (multiples of 4, starting a
// multiple of 4 bytes into the table) as they are written, and f keeps the rest of the table: the
// bytes handed on lie between what f holds before them and after them.
uint32_t WRITECFF(zelk::ByteWriter& f, std::vector<int16_t>* bearings = nullptr, const TGLYFSINK& sink = {});
constexpr size_t CHARSTRINGRUN = size_t(1) << 18;
// Fills CFF::CCD from the font's names and metrics; result 0.
uint32_t MAKECCD();
// Chooses every glyph's string id (standard ids for characters that have one, first + n for the
// n-th custom name) and collects the custom names; returns their number.
uint32_t WRITECCFPOST(uint16_t first, TPOSTNAMES& names, TPSARRAY& sids);
// A CFF table's string ids run to 64999, the 391 standard strings first: its String INDEX holds
// at most 64609 strings (readers such as ots-sanitize refuse the table beyond).
constexpr uint32_t CFFMAXSTRINGS = 65000 - 391;
// The number of strings the String INDEX of the font's CFF table holds: its full name, family
// name, weight and version, and the custom glyph names of WRITECCFPOST.
uint32_t CFFSTRINGCOUNT();
// Empty when the glyph names fit a CFF table (CFFSTRINGCOUNT at most CFFMAXSTRINGS); otherwise
// what the user is told when a save with CFF outlines is refused before anything is written.
// (WRITECFF writes no table for such a font: the save fails and the old file stays.)
std::string CFFNAMESREFUSAL();
// The bytes of one charstring while it is written: written through a pointer into a buffer kept
// from glyph to glyph, and appended to the font file at once.
class TCHARSTRING {
 public:
  // Room for n more bytes at the end; advance(k) keeps the k of them written.
  uint8_t* room(size_t n) {
    if (buf_.size() - size_ < n) buf_.resize(std::max(buf_.size() * 2, size_ + n));
    return buf_.data() + size_;
  }
  void advance(size_t n) { size_ += n; }
  void u8(uint8_t v) {
    *room(1) = v;
    ++size_;
  }
  void append(const uint8_t* p, size_t n) {
    if (n == 0) return;
    std::memcpy(room(n), p, n);
    size_ += n;
  }
  const uint8_t* data() const { return buf_.data(); }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  std::vector<uint8_t> buf_;
  size_t size_ = 0;
};

// Writes one charstring after its width operand; adds the bytes to count.
uint32_t WRITEPSGLYPH(zelk::ByteWriter& f, uint32_t& count, NODESUNIT::TNODES& nodes);
// Writes the operands of stems first .. last of OHINT.
uint32_t WRITESTEMS(TCHARSTRING& f, uint32_t& count, uint16_t first, uint16_t last);
// Writes the mask operators attached to point slot; returns the flex depth of a flex record
// there, else 0.
uint16_t CHECKMASK(TCHARSTRING& f, uint32_t& count, uint16_t point, uint8_t& pending, NODESUNIT::TNODES& nodes);
// Writes the pending operator and resets the pending state.
void WRITECEND(TCHARSTRING& f, uint32_t& count, uint8_t& pending);
// The operand bytes of a 16-bit value (those CFF::WRITEVALUE writes, at most 3) at out; returns
// their number.
inline uint8_t OPERAND16(uint8_t* out, int16_t v) { return CFF::OPERANDBYTES(out, v); }
// Writes a number list as operands: the first value, then each difference to the one before.
void WRITEDELTA(zelk::ByteWriter& f, const ZELK3H::TDELTA& d, uint32_t& count);

}  // namespace TTHMOD
