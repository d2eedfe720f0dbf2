// TTHMOD: reading glyph data files (".gfs", the layout is described in tthmod_gfswrite.h).
// A whole-font file opens as the font of an empty session: a private copy of it becomes the
// work copy, its directory the source directory, and its private chunks restore the program's
// own data. A partial file adds its glyphs to the open font.
//
// A glyph data file is outside input. The whole file is checked and read into staging records
// first; the font changes only when everything fitted: every count against its capacity, every
// offset and length against the file, every name against its field, every glyph entry against
// its own counts. A refused file leaves the open font (or the empty session) as it was.
//
// The header (its chunk directory included), the metrics record and the character map carry check
// values (tthmod_gfssums.h): one bit damaged there is read as written, whichever field it hit, and
// named; damage to more is named once and read around as below. So does each glyph record, over the
// record, its outline data and the metrics behind it (tthmod_gfscheck.h): one bit is undone, and a
// record damaged in more costs only its glyph, read as it stands where its outline data hold what
// it says, else kept empty, each named with what it lost. Files written before them, and
// damage the check values cannot undo, are held to the other fields:
// a whole-font file whose directory or header is damaged in one field is read around the damage
// where the other fields tell what it was (every chunk carries the sum of its bytes, and the writer
// lays the data out in a known order): a chunk found elsewhere than its record says, a tag one
// character off, two records that give each other's tags or one that gives its neighbour's (each
// chunk's contents held to its tag where they can be checked; a chunk whose tag cannot be told is
// left out, never written under another's), a metrics offset of 0, a header count of chunks or a
// character map place that disagrees with the data.
// GFSDAMAGE names each (GFSDAMAGENOTICE tells the user); a chunk whose checksum does not hold is
// read as it stands and named, and a save that writes it as a table names it again. Fields no
// checksum reaches are held to what they may be: the plane of each segment of the map beyond the
// basic plane, and a glyph's side bearing and advance where its record's check value does not
// give them (the check value of a record whose metrics alone were damaged gives the ones written),
// the include states of a metrics record no check value vouches for (to the bits the program
// writes), and the segments of the character map (to the codes the glyph records name). A chunk
// whose tag this program does not write, in a directory known to be damaged or one character off
// from a chunk the file lacks, or whose contents do not fit its tag, is read as the one chunk the
// file lacks that its contents fit, or left out and named: never written under a tag not its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/bytes.h"

namespace TTHMOD {

// Results of ADDGLYPHSEL.
enum : int32_t {
  GFS_READ = 0,        // the glyphs (and for a whole file the font) were read
  GFS_NOTREAD = 1,     // the file could not be read or copied, is not a glyph data file, or is
                       // damaged; ETRACK tells the stage
  GFS_WRONGKIND = 2,   // a whole-font file while a font is open, or a partial file while none is
  GFS_EXCEPTION = 100, // an unexpected failure while reading; nothing was changed
};

// Stage codes left in ETRACK by ADDGLYPHSEL.
enum : int32_t {
  GSTAGE_FILE = 1,       // reading the file or making the work copy
  GSTAGE_HEADER = 2,     // signature, version, header counts
  GSTAGE_GLYPHS = 3,     // the glyph records and their store entries
  GSTAGE_METRICS = 4,
  GSTAGE_CMAP = 5,       // character map segments
  GSTAGE_DIRECTORY = 6,  // chunk directory
  GSTAGE_NAMES = 7,
  GSTAGE_KERN = 8,
  GSTAGE_GASP = 9,
  GSTAGE_HINTS = 10,     // "VYKa"
  GSTAGE_POST = 11,      // "VYKb"
  GSTAGE_OT = 12,        // "VYKc"
  GSTAGE_CMAPEX = 13,    // "VYKd"
  GSTAGE_GUIDES = 14,    // "VYKe"
  GSTAGE_GROUPS = 15,    // "VYKf"
  GSTAGE_VARIATIONS = 16,  // "VYKv"
  GSTAGE_DONE = 20,
};

// What the last partial file added: glyphs drawn on another em (fromEm, from the file's metrics
// record) are scaled to the open font's (toEm): outlines, component offsets, bounding boxes, side
// bearings and advances; their instructions or hint blocks are left out (hintsDropped glyphs had
// some). Both 0 when the glyphs came as they were.
struct TGFSADDED {
  uint16_t fromEm = 0, toEm = 0;
  uint32_t hintsDropped = 0;
};
extern TGFSADDED GFSADDED;

// Reads the file: fontopen tells whether a font is open. See the results above.
int32_t ADDGLYPHSEL(bool fontopen, const std::string& fileName);
// The same on a file already in memory (the work copy is made from these bytes).
int32_t ADDGLYPHSELBYTES(bool fontopen, const std::vector<uint8_t>& bytes);

// Why a file whose first n bytes are b and which is fileSize bytes long cannot be a glyph data
// file this program reads (larger than the format's offsets reach, too short, no signature, a
// later version, records outside the file); empty when its header may be read on.
std::string GFSHEADERREFUSAL(const uint8_t* b, size_t n, uint64_t fileSize);
// The largest glyph data file: every offset in it is 32-bit.
constexpr uint64_t GMAXFILESIZE = 0xFFFFFFFFull;

// Why the last file was refused (GFS_NOTREAD), as a font's open tells it ("Its metrics record is
// damaged: unitsPerEm is 32149, outside the range 16 to 16384."); each read clears it.
extern std::string GFSREFUSAL;

// Chunk readers: each reads one private chunk from the reader's position into the font's
// records; false (records unchanged) when the chunk does not fit its reader or its records.
bool GREADPOST(zelk::ByteReader& f);    // "VYKb": glyph names of glyphs 0..NUMGLYPHS-1
bool GREADOT(zelk::ByteReader& f);      // "VYKc": feature-file list
bool GREADCMAPEX(zelk::ByteReader& f);  // "VYKd": supplementary-plane character map
bool GREADGUIDES(zelk::ByteReader& f);  // "VYKe": guide lines

}  // namespace TTHMOD
