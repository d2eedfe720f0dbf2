// TTHMOD: the glyph data file (".gfs"), the program's own container for a whole font or a set of
// glyphs with the program's private data, and its writer SAVEGLYPHSEL.
//
// File layout (little-endian unless noted):
//   the 848-byte header TGHEAD at offset 0, then 16 bytes of check values over the header, the
//     metrics record and the character map segments (tthmod_gfssums.h; files written before them
//     have none, their first glyph record at 848);
//   the glyph records from header offset 0: per glyph its 32-byte TGLYPHDATA, its store entry,
//     then lsb and advance (big-endian); the record's reserved word holds a check value over all
//     three (GLYPHRECORDCHECK);
//   whole-font files only, found through the header: the 264-byte metrics record, the character
//     map segments (start codes, end codes, start glyphs), the name records with their strings,
//     and the chunks of the directory (copied tables and the private chunks "VYKa".."VYKh").
//
// The directory of a written file lists only the chunks the file carries; records of tables of
// the opened font that the file does not hold are left out, so they cannot be taken for tables of
// this file when it is opened again. Besides the fixed list of copied tables, a whole-font file
// carries every other table a save copies from the opened font (hdmx and the tables the program
// does not model), so that the font reopened from it saves as the original does. The chunks the
// reader looks up come first in the directory (lookups search 39 records); the copied ones may
// fill the records behind them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <span>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/tthmod_compose.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

constexpr uint32_t GHEADSIZE = 848;
constexpr uint32_t GHEADSIZEOLD = 844;  // files written before the cubic-outline field
constexpr char GSIGNATURE[] = "VYKzelk2.0";
constexpr uint16_t GVERSION = 3;        // 2 when a cubic glyph entry was written
constexpr uint16_t GVERSIONCUBIC = 2;
constexpr uint32_t GRECORDSIZE = 32;
constexpr uint32_t GNAMERECORDSIZE = 12;

// The header:
//   0 offset of the first glyph record (864, behind the check values)   4 signature: length byte 10 + "VYKzelk2.0"
//  15 zero   16 glyph records   18 glyph count of the source font   20 version
//  22 partial (-1) or whole font (0), 32-bit     26 metrics offset   30 metrics length (264)
//  34 character map offset   38 segments   40 name records   42 directory records in use
//  44 50 directory records (tag, checkSum, offset, length; big-endian)
// 844 cubic-outline flag of the font (32-bit)
struct TGHEAD {
  uint32_t FIRSTRECORD = GHEADSIZE;
  std::array<uint8_t, 11> SIGNATURE{};
  uint16_t NUMRECORDS = 0;
  uint16_t SOURCEGLYPHS = 0;
  uint16_t VERSION = GVERSION;
  int32_t PARTIAL = 0;
  uint32_t METRICSOFFSET = 0;
  uint32_t METRICSLENGTH = 0;
  uint32_t CMAPOFFSET = 0;
  uint16_t CMAPSEGMENTS = 0;
  uint16_t NAMECOUNT = 0;
  uint16_t NUMCHUNKS = 0;
  TTABLEDIR DIR{};  // records 1..50
  int32_t POSTSCRIPT = 0;

  // A fresh header: zeroed, first record at 864 (behind the check values), the signature and
  // version 3.
  static TGHEAD make(bool partial);
  bool signatureOk() const;  // "VYK" in bytes 5..7
};

void serialiseGHead(const TGHEAD& h, uint8_t* out);  // 848 bytes
// Reads the first n bytes (n at least 844); fields beyond n stay zero.
TGHEAD deserialiseGHead(const uint8_t* in, size_t n);

// The four bytes of a 16.16 value reversed.
inline int32_t SWAPFIXED(int32_t v) { return int32_t(zelk::swap32(uint32_t(v))); }

// ---- the writer -----------------------------------------------------------------------------
// Writes the file; true on success. An existing file is replaced only when the whole file was
// written. Modes:
//   whole, last > 0            a whole-font file with glyphs first..last (0-based)
//   whole, first > 0, last = 0 an instance file: named instance `first` of a variable font, all
//                              glyphs, TrueType outlines decomposed and moved to the instance,
//                              with the control values (cvar applied), the layout tables and the
//                              vertical metrics (vhea, vmtx, VORG) of the instance
//   partial, last > 0          glyphs first..last without composites and instructions
//   partial, last = 0          the glyphs of group number `first`
// False when the file cannot be written, a copied table cannot be read from the work copy, or
// the chosen group has no glyph of the font (no file is made then). An instance file draws its
// composites out without the components a TrueType save leaves out (LASTCOMPONENTCUTS names them
// after it, as after a font save; every other file keeps its composites whole and leaves it
// empty); one whose composite cannot be drawn out (nesting, points, contours or copies past what
// a composite glyph or an outline can have) is refused, GFSSAVESTOP naming the glyph and the limit.
bool SAVEGLYPHSEL(const std::string& fileName, uint16_t first, uint16_t last, bool whole);
// Why the last SAVEGLYPHSEL refused to write its file, in the words a font save gives for the
// same glyph ("glyph #5 (fan05) nests composites 17 levels deep; ..."); empty after one that
// wrote its file or failed for another reason.
extern std::string GFSSAVESTOP;
// The message of the last SAVEGLYPHSEL that failed writing `name`: its write fault's, else
// "Could not save file: " + GFSSAVESTOP + "." and the file on a line of its own, else "Could not
// save file".
std::string GFSSAVEFAILURETEXT(const std::string& name);

// True when a whole-font file written now carries the tables that number glyphs as a save would
// write them, since glyphs the opened font came with were removed: the character map as a save
// rebuilds it, and without the tables a save leaves out (TABLESLEFTOUTAFTERREMOVAL). The font
// reopened from the file then saves as this one does.
bool GFSTABLESASSAVED();
// What the user is told before such a file is written: the tables it leaves out, as a save of the
// font names them (LOSTTABLESNOTICE); empty for any other file.
std::string GFSLOSTTABLESNOTICE();

// ---- chunk writers --------------------------------------------------------------------------
// The check value of a chunk's directory record: the sum of its big-endian 32-bit words, the last
// one padded with zeros (as a font's table checksum). Every chunk, produced or copied, carries
// the sum of its bytes as the file holds them.
uint32_t GCHUNKSUM(const uint8_t* p, size_t n);

// The directory of the file being written: the opened font's records (SOURCEDIR) followed by
// appended ones, each marked once this file carries its chunk. Only marked records reach the
// header.
struct TGCHUNKS {
  std::vector<TTableRecord> records;
  std::vector<bool> carried;

  static TGCHUNKS fromSource();
  int32_t find(const TTABLETYPE& tag) const;  // index into records, -1 when absent
  int32_t findOrAppend(const TTABLETYPE& tag);
  // Copies the carried records into the header's directory; false when they do not fit.
  bool toHeader(TGHEAD& head) const;
};

// Each appends its chunk at the end of f: a copied chunk's record gets its position as offset
// and keeps the source's length; a produced chunk's record gets offset and length. Both get the
// checksum of the bytes written.
// A chunk that is not written leaves its record unmarked. GCOPYTABLE is false when a table the
// opened font lists cannot be read from its work copy (`source`, the work copy's bytes).
bool GCOPYTABLE(zelk::ByteWriter& f, TGCHUNKS& dir, const TTABLETYPE& tag, std::span<const uint8_t> source);
// Copies the opened font's remaining tables that a save copies byte for byte: hdmx and every
// tag UNMODELLEDTABLE names. Instance files leave out the variation tables and hdmx.
bool GCOPYOTHERS(zelk::ByteWriter& f, TGCHUNKS& dir, std::span<const uint8_t> source, bool instance);
void GHINTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);    // "VYKa"
void GGASPTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);    // gasp
void GPOSTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);    // "VYKb"
void GOTTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);      // "VYKc"
void GCMAPEXTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);  // "VYKd"
void GGUIDESTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);  // "VYKe"
void GROUPSTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);   // "VYKf"
void GKERNTABLE(zelk::ByteWriter& f, TGCHUNKS& dir);    // kern, produced from the pairs

// ---- the variation subsystem's part in instance files ------------------------------------------
// Installed by the variation subsystem; while empty an instance file is written at the default
// location with the font's own metrics.
struct TGINSTANCEHOOKS {
  // Number of named instances.
  std::function<uint16_t()> VAR_NUM_INSTANCES;
  // The normalised location of named instance n (1-based), in file byte order.
  std::function<bool(uint16_t instance, TTUPLES& tuple)> INSTANCETUPLE;
  // The font's metrics moved to the location; false when the font has no metric deltas.
  std::function<bool(const TTUPLES& tuple, ZELK3H::TMETRICS& metrics)> INTERPOLATE_METRICS;
  // The opened font's GDEF and GPOS (gpos empty when it has none) resolved at the location;
  // false when they hold nothing that varies and are copied as they are.
  std::function<bool(const TTUPLES& tuple, std::vector<uint8_t>& gdef, std::vector<uint8_t>& gpos)> INSTANCELAYOUT;
  // The style fields of named instance n's metrics: usWeightClass and usWidthClass from its wght
  // and wdth coordinates, the bold, italic and regular bits from its style name.
  std::function<void(uint16_t instance, ZELK3H::TMETRICS& metrics)> INSTANCESTYLE;
  // A GSUB or GPOS table with its feature variations resolved at the location; false when it has
  // none and is copied as it is.
  std::function<bool(const TTUPLES& tuple, std::vector<uint8_t>& table)> INSTANCEFEATURES;
  // The deltas that the opened font's HVAR or VVAR gives the first `glyphs` glyphs at the location
  // through one of its maps (0 advances, 1 left or top side bearings, 2 right or bottom side
  // bearings, 3 vertical origins); false when the table has no such map or cannot be read.
  std::function<bool(const TTUPLES& tuple, const std::vector<uint8_t>& table, uint8_t map, uint16_t glyphs,
                     std::vector<int32_t>& deltas)>
      INSTANCEMETRICDELTAS;
  // The opened font's cvt (changed in place) with cvar's deltas at the location; false when cvar
  // cannot be read and the cvt stays as it is.
  std::function<bool(const TTUPLES& tuple, const std::vector<uint8_t>& cvar, std::vector<uint8_t>& cvt)> INSTANCECVT;
  // How far gvar moves glyph g's top and bottom phantom points (its vertical origin and the end
  // of its advance height) at the location, unrounded.
  std::function<void(const TTUPLES& tuple, uint16_t g, double& top, double& bottom)> INSTANCEPHANTOMS;
  // The delta MVAR gives the value of a tag ("vasc") at the location; 0 when no value has it.
  std::function<int32_t(const TTUPLES& tuple, const char (&tag)[5])> INSTANCEMVAR;
};
TGINSTANCEHOOKS& GINSTANCEHOOKS();

// The layout tables of the opened font at a location, as an instance holds them: values that vary
// get their deltas at the location and GDEF loses its variation store (INSTANCELAYOUT), and GSUB
// and GPOS take the features that their feature variations choose there (INSTANCEFEATURES). Each
// argument is the table as the font stores it, empty when it has none; a table left empty in the
// result holds nothing that varies there (or could not be resolved) and is copied as it came.
struct TINSTANCELAYOUT {
  std::vector<uint8_t> gdef, gpos, gsub;
};
TINSTANCELAYOUT INSTANCELAYOUTTABLES(const TTUPLES& tuple, std::vector<uint8_t> gdef, std::vector<uint8_t> gpos,
                                     std::vector<uint8_t> gsub);

}  // namespace TTHMOD
