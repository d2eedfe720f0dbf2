// OTDRES: the sorted work list that the subtable writers collect their entries in, and the
// Coverage and ClassDef writers built on it. Every Coverage and ClassDef is written in format 2
// (range records). Tables are built in memory; a 16-bit offset that does not fit is never
// written: the writer throws TOFFSETOVERFLOW and the table writer splits or refuses.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "layout/otdres_classes.h"
#include "layout/otdres_tokens.h"
#include "model/bytes.h"

namespace OTDRES {

// A 16-bit offset or count would not hold its value.
struct TOFFSETOVERFLOW : std::runtime_error {
  TOFFSETOVERFLOW() : std::runtime_error("offset overflow") {}
};

// A subtable or table being built in memory, with checked 16-bit patches.
class TBLOB : public zelk::ByteWriter {
 public:
  // Writes at `at` the distance from `base` to the current end.
  void offset16(size_t at, size_t base) { patch16(at, size() - base); }
  void patch16(size_t at, size_t value) {
    if (value > 0xFFFF) throw TOFFSETOVERFLOW();
    patchBE16(at, uint16_t(value));
  }
  void count16(size_t value) {
    if (value > 0xFFFF) throw TOFFSETOVERFLOW();
    u16be(uint16_t(value));
  }
};

// ValueFormat bits of a value record's non-zero fields.
uint16_t VALUEFORMAT(const TVALREC& v);

// One entry of the work list.
struct TCOVENTRY {
  uint16_t glyph = 0;  // the covered glyph
  uint16_t code = 0;   // second key: substitute, second glyph of a pair, or 0
  TVALREC value1, value2;
  uint16_t index = 0;  // the lookup entry that made it (0 = none)
  uint16_t len = 0;    // a count carried for the writer
  uint32_t seq = 0;    // order of insertion
};

// The work list, kept in ascending order of glyph, then code (both unsigned); entries equal in
// both keys stay in the order they were added.
struct TCOVWORK {
  std::vector<TCOVENTRY> list;
  uint16_t valType = 0;   // union of the ValueFormats of the first value records
  uint16_t valType2 = 0;  // the same for the second value records

  void clear();
  void ADDCOVERAGE(uint16_t glyph, uint16_t code, const TVALREC& value1, const TVALREC& value2, uint16_t index,
                   uint16_t len);
  void ADDCOVERAGE(uint16_t glyph, uint16_t code, const TVALREC& value1, uint16_t index, uint16_t len) {
    ADDCOVERAGE(glyph, code, value1, TVALREC{}, index, len);
  }
  // Keeps the first entry (in insertion order) of each glyph (byCode false) or of each glyph
  // and code; the number of entries removed.
  size_t UNIQUE(bool byCode);
  // The number of distinct glyphs.
  uint16_t DISTINCT() const;
};

// Coverage format 2 of the glyphs (ascending, distinct) at the end of f.
void WRITEGLYPHCOVERAGE(TBLOB& f, const std::vector<uint16_t>& glyphs);
// The distinct glyphs of entries [first, last) of the work list as Coverage format 2; coverage
// index k is the k-th distinct glyph. Returns their number.
uint16_t WRITEUNIQUECOVERAGE(TBLOB& f, const TCOVWORK& work, size_t first, size_t last);
// Coverage of one glyph.
void WRITESINGLEGLYPHCOVERAGE(TBLOB& f, uint16_t glyph);
// Coverage of a group's glyphs in the font: ascending, each once, glyph 0 left out.
void WRITECLASSASCOVERAGE(TBLOB& f, int32_t group);
// A group's glyphs as WRITECLASSASCOVERAGE covers them.
std::vector<uint16_t> GROUPCOVERAGEGLYPHS(int32_t group);
// The class list as ClassDef format 2 (nothing written for an empty list when `always` is
// false; an empty ClassDef otherwise).
void WRITEREFCLASS(TBLOB& f, const TCLASSLIST& list, bool always = true);

}  // namespace OTDRES
