// OTDRES: the one line tokenizer of the program and the small token tests built on it. Feature
// files, action files and composite-wizard scripts are cut into tokens here.
//
// A line is trimmed and cut at blanks into at most 64 tokens of at most 254 characters. A token
// beginning with "[" runs to the matching "]" (blanks stay inside, a "'" glued to the bracket
// joins it); a token beginning with a double quote runs to the next quote (quotes dropped).
// ";" never enters a token, and a remainder that begins with "#" or ";" ends the line.
//
// Also here: reading a feature file's description and tag, and reading numbers back out of the
// 4-character items of linked item strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OTDRES {

constexpr int MAXITEMS = 64;
constexpr size_t MAXITEMLEN = 254;

// One token: text of at most 254 characters.
using TITEM = std::string;

// The tokens of one line, 1..count; tokens beyond the count are empty.
struct TITEMS {
  uint16_t count = 0;
  std::array<TITEM, MAXITEMS + 1> items{};

  TITEM& operator[](int n) { return items[size_t(n)]; }
  const TITEM& operator[](int n) const { return items[size_t(n)]; }
  void clear();
};

// A 4-byte OpenType tag, compared byte by byte.
using TSCRIPTTAG = std::array<uint8_t, 4>;

// An OpenType value record in font units.
struct TVALREC {
  int16_t XPlacement = 0;
  int16_t YPlacement = 0;
  int16_t XAdvance = 0;
  int16_t YAdvance = 0;
  friend bool operator==(const TVALREC&, const TVALREC&) = default;
};

// Blanks and control characters off both ends.
std::string TRIM(const std::string& s);

// Clears items, tokenizes the trimmed line; returns the token count (0 for a blank line).
int32_t READITEMS(const std::string& line, TITEMS& items);
// Writes the next token of text into dest; returns the rest of the text.
std::string GETNEXTWORD(const std::string& text, TITEM& dest);

// Token equals word, both trimmed, ASCII case ignored.
bool ISITEM(const TITEM& item, const std::string& word);
// The trimmed token's first character equals the one-character prefix, case ignored.
bool ISSTARTITEM(const TITEM& item, const std::string& prefix);
// The token is empty or begins with "+", "-", a digit, ";", "<" or ">".
bool ISVALUE(const TITEM& item);
// Value-token flags: 1 carries a number, 2 opens a record ("<"), 4 a bare "<" or a ">" token.
uint16_t ISVALUE2(const TITEM& item);
bool ISTAG(const TSCRIPTTAG& a, const TSCRIPTTAG& b);

// A tag from text: its first four characters, padded with zero bytes (pad = 0) or blanks.
TSCRIPTTAG MAKETAG(const std::string& text, uint8_t pad);
// The tag as text: its characters up to the first zero byte.
std::string TAGTEXT(const TSCRIPTTAG& tag);

// The line holds more than one statement: after a ";" ending a statement or a "{" opening a
// block comes further text (blanks, more ";" and a "#" comment aside; quoted text is skipped).
bool SEVERALSTATEMENTS(const std::string& line);

// The lines of a text file (LF, CR LF or CR end a line); false when it cannot be read.
bool READLINES(const std::string& path, std::vector<std::string>& lines);

// The feature file folder/opentype/name.feax.
std::string FEATUREPATH(const std::string& folder, const std::string& name);
// The description (first "#" comment line) and feature tag of a feature file; a missing file
// gives "*** name.feax not found ***", an unreadable one an empty text.
std::string READINFO(const std::string& folder, const std::string& name, TSCRIPTTAG& tag);

// Exactly four hexadecimal digits (after trimming) as a number; 0 otherwise.
uint16_t ISUCODE(const std::string& text);
// Item n (1-based) of a linked item string as a number ("@" reads as the digit 0); 0 when
// the string is too short or the item is not hexadecimal.
uint16_t GETVALUE(const std::string& text, uint16_t n);
// The first character of item n; '\0' when the string is too short.
char GETPREFIX(const std::string& text, uint16_t n);
// Items n..n+3 as a value record.
TVALREC GETVALUERECORD(const std::string& text, uint16_t n);

inline uint16_t SWAPWORD(uint16_t w) { return uint16_t((w >> 8) | (w << 8)); }

}  // namespace OTDRES
