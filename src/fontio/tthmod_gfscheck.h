// TTHMOD: the per-glyph records of a glyph data file held against their store entries.
// A record's counts and bounding box are copies of what its entry says; a file damaged on disk
// (or written by another program) can hold records that disagree with their outlines, and a font
// saved from them would carry a box no checker accepts. What the entry tells is put right in the
// record, and the reader says which glyphs were mended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_glyphs.h"

namespace TTHMOD {

// What MENDGLYPHRECORD did to a record.
enum : uint8_t {
  MEND_NONE = 0,
  MEND_BOX = 1,        // the box did not hold the outline's points: it is now the box of its points
  MEND_COUNTS = 2,     // the point count or the contour count word disagreed with the entry
  MEND_CUBICBOX = 4,   // a cubic outline's box disagreed: it is measured again once the glyph is stored
  // With MEND_BOX or MEND_CUBICBOX: the box the record held placed the glyph (a renderer puts its
  // origin at that xMin less the lsb, wherever the box lies); the lsb is to move with the xMin, so
  // that the glyph stays where it was drawn. Without it the box was turned over from left to
  // right, which places nothing, and the lsb stands.
  MEND_KEEPORIGIN = 8,
};

// The check value the glyph data file writer puts in a record's reserved word: the CRC-32 of the
// record (its reserved word taken as 0) and the entry written after it, never 0. A record whose
// word holds the sum of what follows it was written so by this program: its box is the one the
// glyph had, whether or not it is the box of its points (fonts come with boxes of the curves'
// extremes, or of a whole icon square).
uint32_t GLYPHRECORDCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len);
// The check value the writer puts in a record now: the same CRC-32 gone on over the left side
// bearing and advance written behind the entry (big-endian, as in the file), so that they are
// checked too. A record whose word holds the check value without them was written by an earlier
// version, which left them unchecked.
uint32_t GLYPHRECORDCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, int16_t lsb, uint16_t advance);
// The side bearing and advance that make `check` the check value of rec and e with them: every
// check value has exactly one such pair (the CRC-32 of four bytes more is a one-to-one function
// of them). Where only the metrics behind a record were damaged, this is the pair written.
void METRICSOFCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, uint32_t check, int16_t& lsb,
                    uint16_t& advance);

// The bytes a record's check value covers, as one run: the record with its check word 0, the
// entry of len bytes written behind it and, with metrics, the side bearing and advance behind that
// (the check value of the current writer; without them, that of an earlier version). rec is the
// 32-byte record, e the entry, m the 4 bytes of metrics (or null without them).
std::vector<uint8_t> GLYPHRECORDRUN(const uint8_t* rec, const uint8_t* e, uint32_t len, const uint8_t* m);
// The field of such a run that byte `byte` lies in (the record's, a part of the entry it holds, the
// side bearing or the advance) and what it read and holds again: was and now are the run before
// and after the damage was undone ("its instruction length read 10 where 8 was written").
std::string GLYPHRECORDDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte, uint32_t len);
// Whether the entry (len bytes) holds exactly what rec says, to its last byte, as the writer lays
// it out: a record damaged in more than one bit is read as it stands only then.
bool ENTRYEXACT(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len);

// Why outline data that hold what rec says cannot be a glyph's: a point, or a cubic control, past
// the -32768 to 32767 units a font's coordinates hold, or (with a reach above 0) a component placed
// farther than four times the font's reach (its em, or its box where that is wider) from the
// origin; empty when they can be, or when the data do not hold what rec says (the reader's own
// checks name that). A glyph read with such a point would stop every save of the font, so the
// reader keeps it empty, whatever its check value says; a component placed so far is no glyph's
// where the record is damaged beyond its check value, and one the writer wrote so otherwise.
std::string ENTRYIMPOSSIBLE(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, int64_t reach);

// Holds rec against its store entry e (len bytes) and mends what disagrees: a composite's contour
// count is -1; a simple glyph's point count is that of its contours; its box holds every on-curve
// point and lies within the box of all its points (a box of the curves' extremes does), or
// becomes the box of all its points. A box as written (its record's check value holds) stands
// whatever it is, unless it is turned over. An entry that does not parse is left to the reader's
// own checks. Returns the MEND_ bits of what was changed.
uint8_t MENDGLYPHRECORD(TGLYPHDATA& rec, const uint8_t* e, uint32_t len, bool boxAsWritten = false);

// The glyphs (0-based) the last glyph data file read had mended, and the words that tell the user;
// empty when none.
extern std::vector<uint16_t> GFSMENDED;
std::string GFSMENDNOTICE();

// The damage the last glyph data file read was read around (a directory record or a header count
// that disagreed with the chunks it describes, a chunk whose checksum does not hold, a character
// map found elsewhere than its header said), one sentence each, and the words that tell the user;
// empty when none.
extern std::vector<std::string> GFSDAMAGE;
std::string GFSDAMAGENOTICE();

// The chunks of the opened glyph data file whose checksums do not hold (they were read as they
// stand), and that file's work copy; a save that takes tables from them while the work copy is
// still the source names them (GFSSUSPECTTABLES).
extern std::vector<TTABLETYPE> GFSBADSUMS;
extern std::string GFSBADSUMSOURCE;
// The glyph count of the font the opened glyph data file was written from, as its header gives it,
// against the glyph records it holds, and that file's work copy: where they differ (glyphs were
// added or removed before the file was written, or the count is damaged and nothing in the file
// tells it) the tables that number glyphs no longer fit, and a save says why in these terms.
struct TGFSCOUNTS {
  std::string source;
  uint16_t listed = 0, records = 0;
};
extern TGFSCOUNTS GFSCOUNTS;
// Why the tables that number glyphs do not fit a font of `glyphs` glyphs opened from such a file;
// empty when the font did not come from one, or its glyphs were added or removed since.
std::string GFSCOUNTREASON(const std::string& source, uint16_t glyphs);

// Of the tags written, those that come from such chunks of the work copy `source`, in the order
// given.
std::vector<TTABLETYPE> GFSSUSPECTTABLES(const std::vector<TTABLETYPE>& written, const std::string& source);

}  // namespace TTHMOD
