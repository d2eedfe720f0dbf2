// The font's pair kerning: one table of glyph pairs sorted by (left, right), each pair held in the
// 6-byte big-endian form of a kern format 0 table, plus the kerning-list text files (one "pos"
// line per pair) and the installation's standard pair lists.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace KERNST {

constexpr uint32_t MAXKERNS = 65535;

// One pair in host order, as the store operations hand it out.
struct TKERN {
  uint16_t left = 0;
  uint16_t right = 0;
  int16_t value = 0;  // font units; negative moves the pair closer
  friend bool operator==(const TKERN&, const TKERN&) = default;
};

// One stored pair: left, right, value, each big-endian.
struct TKERNBE {
  std::array<uint8_t, 6> raw{};
  uint16_t left() const { return uint16_t((raw[0] << 8) | raw[1]); }
  uint16_t right() const { return uint16_t((raw[2] << 8) | raw[3]); }
  int16_t value() const { return int16_t(uint16_t((raw[4] << 8) | raw[5])); }
  uint32_t key() const { return uint32_t(left()) << 16 | right(); }
  void set(const TKERN& k);
  TKERN get() const { return {left(), right(), value()}; }
};

// A class-kerning record built while the layout tables are compiled.
struct TKERNCLASS {
  uint16_t left = 0;   // a group number when flags bit 0 is set, else a glyph
  uint16_t right = 0;  // a group number when flags bit 1 is set, else a glyph
  int16_t value = 0;
  uint8_t flags = 0;
  uint8_t spare = 0;
};

// pairs 1..NUMKERNS; read-only: written through KERNDATAW alone (model/tablewrites.h)
extern const std::array<TKERNBE, MAXKERNS + 1>& KERNDATA;
std::array<TKERNBE, MAXKERNS + 1>& KERNDATAW();
extern uint16_t NUMKERNS;
extern uint16_t KERNLIMIT;  // glyph count at the last save
extern std::array<uint8_t, MAXKERNS + 1> KERNCLASSFLAG;  // per pair: 1 = covered by class kerning
extern uint16_t NUMCLASSKERNS;
extern std::array<TKERNCLASS, MAXKERNS + 1> KERNCLASSDATA;  // records 1..NUMCLASSKERNS

// Parses a "pos" / "position" line: left and right glyph names and the value.
// Returns 0 when the line is not a pair line; 1 for a pair line "pos left right value;" (value
// set); 2 for a malformed pair line (a name or the value missing, a value that is not a whole
// number, more than three words, no closing ";"); 3 for a value outside -32768..32767. A comment
// ("#" to the end of the line) is not part of the line; a tab is a blank. Names keep at most 31
// characters.
int32_t PARSEKERN(const std::string& line, std::string& left, std::string& right, int16_t& value);
// The first word of text (up to a blank), cut to 31 characters; returns the 1-based position of
// the blank that ends it (length + 1 when there is none).
int32_t PARSEPS(const std::string& text, std::string& name);

}  // namespace KERNST

namespace TTHMOD {

using KERNST::TKERN;

void KERNCLEAR();
uint16_t KERNINSERT(TKERN& pair);
void KERNDELETE(uint16_t n);
void KERNGET(uint16_t n, TKERN& pair);
void KERNSAVE(uint16_t n, const TKERN& pair);
uint16_t GETKERNINDEX(uint16_t left, uint16_t right);
int16_t KERNPAIR(uint16_t left, uint16_t right, bool& found);
int16_t KERNPAIR(uint16_t left, uint16_t right);
uint16_t KERNRANGE(uint16_t left, uint16_t& first, uint16_t& last);
void KERNTRUNCATE(uint16_t n);
void KERNTRUNCATE2(uint16_t first, uint16_t last);

// Writes every pair as a kerning list in feature-file syntax; 0. A failed write throws
// std::ios_base::failure.
int32_t WRITEKERNINGPAIRS(std::ostream& t);
// What reading a kerning list left out: the pair lines not added and the lines that read as
// statements but are no pair lines, by line number; whether the file ends inside its feature
// block (cut short); whether it gave no pair of the font at all.
struct TKERNREADREPORT {
  enum TREASON : uint8_t { UNKNOWNNAME, OUTOFRANGE, MALFORMED, SEVERAL };
  struct TLINE {
    uint32_t line = 0;  // 1-based
    std::string text;   // the line, trimmed
    TREASON reason = MALFORMED;
  };
  std::vector<TLINE> lines;
  bool truncated = false;
  bool nopair = false;  // no line named a pair of glyphs of the font
  uint32_t skipped() const { return uint32_t(lines.size()); }
};

// Adds the pairs of a kerning list; 1 when read to its end, 0 when reading failed. Pair lines
// naming a glyph the font lacks, with a value outside -32768..32767, malformed or sharing their
// line with another statement are not added; report (when given) lists them with the lines that
// end like a statement (";") but begin with no word of the feature-file syntax, and says whether
// the file was cut short and whether it gave no pair at all.
int32_t READKERNINGPAIRS(std::istream& t, TKERNREADREPORT* report = nullptr);
// Writes the kerning list to a file (the old file stays when writing fails); true on success.
bool WRITEKERNINGPAIRSFILE(const std::filesystem::path& p);
// Adds the pairs of a kerning-list file; 0 when it cannot be opened or read.
int32_t READKERNINGPAIRSFILE(const std::filesystem::path& p, TKERNREADREPORT* report = nullptr);
// The message that tells the user what a kerning list left out ("" when nothing): that it gave
// no pair, the lines by number (at most maxlines of them, then how many more), and a word when
// the file was cut short.
std::string KERNREADMESSAGE(const std::string& file, const TKERNREADREPORT& report, uint32_t maxlines = 20);

// Adds the pairs of a standard list in the installation's "kerning" folder with the value 0;
// left nonzero keeps only pairs with that left glyph. 0 done, 1 cannot open, 2 malformed line.
int32_t KERNLOAD(uint16_t left, const std::string& name);

uint16_t GETGLYPHFROMPSNAME(const std::string& name);

}  // namespace TTHMOD
