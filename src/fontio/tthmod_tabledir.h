// TTHMOD: the sfnt table directory of the font being read or written, the copy of the opened
// font's directory (the work copy stays the source of every table the program does not model),
// the table images kept in file byte order from reading until writing, and the checksum pass
// run over a freshly written font.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"  // SOURCEGLYPHCOUNT

namespace TTHMOD {

// ---- directory ------------------------------------------------------------------------------
constexpr int MAXTABLES = 50;        // records held by a directory
constexpr int TABLESEARCHLIMIT = 39; // lookups search at most this many records

using TTABLETYPE = std::array<char, 4>;
// Makes a tag from its four characters ("cmap", "CFF ", "OS/2").
TTABLETYPE TAG(const char (&s)[5]);
// A tag as the user reads it, without its trailing spaces ("CFF").
std::string TAGTEXT(const TTABLETYPE& tag);
// A tag's four bytes as text: printable ASCII as it stands, any other byte as \xHH.
std::string TAGBYTES(const TTABLETYPE& tag);
// The tags as "A, B", each as TAGTEXT gives it.
std::string TAGLIST(const std::vector<TTABLETYPE>& tags);
// A tag a font may give a table: four printable ASCII characters, the first not a space and no
// other character after a space. An empty tag, or one holding a NUL or a control byte, is none.
bool VALIDTABLETAG(const TTABLETYPE& tag);

// One directory record, kept big-endian as in the file: tag, checkSum, offset, length.
struct TTableRecord {
  std::array<uint8_t, 16> raw{};
  TTABLETYPE tag() const { return {char(raw[0]), char(raw[1]), char(raw[2]), char(raw[3])}; }
  void setTag(const TTABLETYPE& t) { for (int i = 0; i < 4; ++i) raw[i] = uint8_t(t[i]); }
  uint32_t checkSum() const { return zelk::getBE32(raw.data() + 4); }
  uint32_t offset() const { return zelk::getBE32(raw.data() + 8); }
  uint32_t length() const { return zelk::getBE32(raw.data() + 12); }
  void setCheckSum(uint32_t v) { zelk::putBE32(raw.data() + 4, v); }
  void setOffset(uint32_t v) { zelk::putBE32(raw.data() + 8, v); }
  void setLength(uint32_t v) { zelk::putBE32(raw.data() + 12, v); }
};
using TTABLEDIR = std::array<TTableRecord, MAXTABLES + 1>;  // records 1..50

extern TTABLEDIR TABLEDIR;                 // the font being read (later the one being written)
extern uint16_t NUMTABLES;                 // records used in TABLEDIR
extern std::array<uint8_t, 12> OFFSETTABLE;  // sfntVersion, numTables, searchRange, entrySelector, rangeShift
extern std::array<uint8_t, 12> SOURCEHEADER; // the opened font's offset table
extern TTABLEDIR SOURCEDIR;                // the opened font's directory
extern std::array<uint8_t, 12> TTCHEADER;  // collection header: tag, version, numFonts
extern std::string SOURCEFILE;             // path of the work copy of the opened font
extern uint16_t TEMPCOUNT;                 // counter for work-copy names
extern uint32_t TABLEPOS;                  // offset of the table READTABLE found last
extern int32_t ETRACK;                     // stage code of the running step
extern int32_t ERRORL;                     // 1: a count of 0xFFFF was cut; bit 0x80: allocation failed
extern std::string THISINSTR;              // instance tag of the store and work copies (empty)
// A reader's own words for the damaged field that stopped the read (the field and its value), with
// the stage it stopped at; the loader clears it before a font is read. OPENFAILUREREASON gives
// these words for that stage.
struct TREADDAMAGE {
  int32_t stage = -1;
  std::string text;
};
extern TREADDAMAGE READDAMAGE;

inline uint16_t SOURCENUMTABLES() { return zelk::getBE16(SOURCEHEADER.data() + 4); }

// Index (1-based) of the tag in TABLEDIR, 0 when absent.
int32_t TABLEINDEX(const TTABLETYPE& tag);
// Index of the tag in SOURCEDIR, 0 when absent.
int32_t OTABLEINDEX(const TTABLETYPE& tag);
// As OTABLEINDEX; a record found gets the tag "XXXX" so that later lookups miss it.
int32_t REMOVEOTABLEINDEX(const TTABLETYPE& tag);

// Reads up to `length` bytes of the table into buffer: false when the tag is not in TABLEDIR.
// TABLEPOS := the table's offset; the file is left positioned behind the bytes read. Bytes beyond
// the table's recorded length are not read (the rest of the buffer keeps its contents).
bool READTABLE(zelk::ByteReader& f, const TTABLETYPE& tag, void* buffer, uint32_t length);
// A reader over the whole table, or nothing when the tag is absent or the table lies outside
// the file.
std::optional<zelk::ByteReader> TABLEREADER(zelk::ByteReader& f, const TTABLETYPE& tag);
// Reads the offset table and directory at the file position into OFFSETTABLE / TABLEDIR and
// copies them to SOURCEHEADER / SOURCEDIR. False (directory emptied) when numTables exceeds 50
// or the records run past the file, or when a table the font cannot be read without (NEEDEDTABLE)
// runs past the end of the file (READDAMAGE names it). Any other table that runs past the end of
// the file leaves both directories and is noted in CUTTABLES. A tag listed more than once keeps
// its last record only, the one other programs read: the earlier ones leave both directories
// (numTables counts the records kept) and are noted in REPEATEDTAGS.
bool READDIRECTORY(zelk::ByteReader& f);
// The tables no font can be opened without: head, hhea, maxp, hmtx, cmap, name and the outlines
// (loca and glyf, or CFF).
bool NEEDEDTABLE(const TTABLETYPE& tag);

// The records of tables the directory read last lists past the end of its file (each as read, in
// directory order): they were left out, and the file's size then.
extern std::vector<TTableRecord> CUTTABLES;
extern uint64_t CUTTABLESFILESIZE;
// What the user is told after opening a font with such tables: each named with how much of it the
// file lacks, and that saving leaves them out. Empty when no table was cut.
std::string CUTTABLESNOTICE();

// A tag the directory read last lists more than once, with the records left out (each as read,
// in directory order) and the one kept.
struct TREPEATEDTAG {
  TTABLETYPE tag{};
  std::vector<TTableRecord> leftOut;
  TTableRecord kept;
};
extern std::vector<TREPEATEDTAG> REPEATEDTAGS;
// What the user is told after opening a font whose directory lists a tag more than once: the tag,
// how often, which record is read and what the others held (place and size), and that saving
// leaves them out. Empty when no tag repeats.
std::string REPEATEDTAGSNOTICE();
// The same in one sentence, added to the reason a font could not be opened; empty when no tag
// repeats.
std::string REPEATEDTAGSREASON();

// Recomputes every table checksum of the written font at path and the head image's
// checkSumAdjustment. False when the file cannot be read or a table starts beyond its end.
bool READCHECKS(const std::string& fileName);

// ---- table images, kept big-endian as read -------------------------------------------------------
extern std::array<uint8_t, 54> HEADTABLE;
extern std::array<uint8_t, 36> HHEATABLE;
extern std::array<uint8_t, 36> VHEATABLE;
extern std::array<uint8_t, 32> MAXPTABLE;
extern std::array<uint8_t, 100> OS2TABLE;
extern std::array<uint8_t, 32> POSTTABLE;
extern uint16_t NUMHMETRICS;    // long metrics
extern uint16_t EXTRAHMETRICS;  // glyphs without their own advance
extern uint16_t NUMVMETRICS;    // numOfLongVerMetrics of vhea

// The kern header: version; the Microsoft group (nTables, subtable version, length, coverage,
// nPairs, searchRange, entrySelector, rangeShift); the Apple group (low version word, nTables,
// subtable length, coverage, tupleIndex, nPairs, searchRange, entrySelector, rangeShift).
struct TKERNHEADER {
  std::array<uint8_t, 2> version{};
  std::array<uint8_t, 16> ms{};
  std::array<uint8_t, 22> apple{};
  // Subtables of a Windows-form table that are not horizontal pair lists (vertical, cross-stream,
  // minimum values, other formats), byte for byte in their order, each as a 32-bit length and the
  // subtable: they are written again after the pairs while the glyph set is the one they index.
  std::vector<uint8_t> kept;
  uint16_t keptCount = 0;
  // The subtables of an Apple-form table (version 1) other than horizontal pairs, which no save
  // keeps: their coverage words, in table order.
  std::vector<uint16_t> leftOut;
};
extern TKERNHEADER KERNHEADER;

// Name records kept by the name reader.
constexpr int MAXNAMERECORDS = 1024;
struct TNAMERECORD {
  std::array<uint8_t, 12> raw{};  // platformID, encodingID, languageID, nameID, length, offset
  uint16_t field(int k) const { return zelk::getBE16(raw.data() + 2 * k); }
  uint16_t platformID() const { return field(0); }
  uint16_t encodingID() const { return field(1); }
  uint16_t languageID() const { return field(2); }
  uint16_t nameID() const { return field(3); }
  uint16_t length() const { return field(4); }
  uint16_t offset() const { return field(5); }
};
struct TNAMESDATA {
  std::array<uint8_t, 6> header{};  // format, count, stringOffset
  std::array<TNAMERECORD, MAXNAMERECORDS + 1> records{};  // 1..NAMECOUNT
  std::array<std::u16string, MAXNAMERECORDS + 1> strings;  // 1..NAMECOUNT
};
extern TNAMESDATA NAMESDATA;
extern uint16_t NAMECOUNT;

// loca as read (NUMGLYPHS + 1 entries), in host order; the short form holds offset / 2.
extern uint16_t LOCAFORMAT;  // 1 = long offsets
extern std::array<uint32_t, MAXGLYPHS + 1> LOCALONG;
extern std::array<uint16_t, MAXGLYPHS + 1> LOCASHORT;
extern uint16_t GLYPHCOUNT;  // 1-based number of the glyph being read
extern bool HASHINT;         // some glyph carried instructions or hints

// Image accessors (big-endian fields at byte offsets).
inline uint16_t IMG16(const uint8_t* img, int off) { return zelk::getBE16(img + off); }
inline int16_t IMGS16(const uint8_t* img, int off) { return int16_t(zelk::getBE16(img + off)); }
inline uint32_t IMG32(const uint8_t* img, int off) { return zelk::getBE32(img + off); }

}  // namespace TTHMOD
