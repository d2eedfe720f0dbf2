// The line tokenizer, token tests, feature-file description reader and linked-item readers.
#include "layout/otdres_tokens.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/seams.h"

namespace OTDRES {

namespace {

// The cast makes bytes from 0x80 up compare as 128 or more; where char is signed they would be
// negative, and UTF-8 letters at the ends of a text would be trimmed as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal text as a 16-bit value; nullopt-like -1 when empty or not hexadecimal.
int32_t hex16(const std::string& s) {
  // At most four digits keep the result within 0..65535, so -1 stays free as the failure value.
  if (s.empty() || s.size() > 4) return -1;
  int32_t v = 0;
  for (char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Splits a text file into lines at LF, CR LF or a lone CR.
bool readLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace

void TITEMS::clear() {
  count = 0;
  // Slots beyond the old count are emptied too, because callers such as READINFO read items[2]
  // without checking the count.
  for (auto& s : items) s.clear();
}

std::string TRIM(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isBlank(s[a])) ++a;
  while (b > a && isBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// For "[a b]' by c;" the scan stops at "]", the bracket and the glued "'" are added, dest becomes
// "[a b]'" and " by c;" is returned; the next call trims the leading blank.
std::string GETNEXTWORD(const std::string& text, TITEM& dest) {
  const std::string t = TRIM(text);
  const size_t L = t.size();
  std::string tok;
  char close = ' ';
  size_t i = 1;  // 1-based scan position
  bool bracket = false, quoted = false;
  if (L > 1 && t[0] == '[') {
    close = ']';
    bracket = true;
  } else if (L > 1 && t[0] == '"') {
    close = '"';
    quoted = true;
    i = 2;
  }
  while (i <= L && t[i - 1] != close) {
    // Semicolons and characters past position 254 are scanned but not stored, so the rest starts
    // behind the whole token and "c;" gives "c". A ";" standing alone gives an empty token.
    if (i < 255 && t[i - 1] != ';') tok += t[i - 1];
    ++i;
  }
  if (bracket && i < 255) {
    tok += ']';
    ++i;
    if (i <= L && t[i - 1] == '\'') {
      tok += '\'';
      ++i;
    }
  } else if (quoted) {
    ++i;
  }
  // The field holds 254 characters and its terminating zero; text after a zero byte is unseen.
  if (const size_t z = tok.find('\0'); z != std::string::npos) tok.resize(z);
  if (tok.size() > MAXITEMLEN) tok.resize(MAXITEMLEN);
  dest = tok;
  std::string rest = i < L ? t.substr(i - 1) : std::string();
  // A plain token stops at a space, so this test matches only directly behind a closing bracket or
  // quote. In "a # note" the comment still comes out as tokens, which CHECKCONTEXTUAL cuts off.
  if (!rest.empty() && (rest[0] == '#' || rest[0] == ';')) rest.clear();
  return rest;
}

int32_t READITEMS(const std::string& line, TITEMS& items) {
  items.clear();
  std::string rest = TRIM(line);
  int n = 0;
  // Tokens start at slot 1, and text after the 64th is dropped. The rest is the tail of a trimmed
  // text, so while it is not empty it still holds something other than blanks.
  while (!rest.empty() && n < MAXITEMS) {
    ++n;
    rest = GETNEXTWORD(rest, items[n]);
  }
  items.count = uint16_t(n);
  return n;
}

bool SEVERALSTATEMENTS(const std::string& line) {
  bool ended = false, quoted = false;
  for (const char c : line) {
    if (quoted) {
      quoted = c != '"';
      continue;
    }
    if (c == '#') break;
    if (c == ';' || c == '{') {
      ended = true;
      continue;
    }
    if (isBlank(c)) continue;
    // Any text after an end counts, even a closing brace: "sub a by b; }" is true, while "feature
    // liga { # x" is false.
    if (ended) return true;
    quoted = c == '"';
  }
  return false;
}

bool ISITEM(const TITEM& item, const std::string& word) {
  const std::string a = TRIM(item), b = TRIM(word);
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (upperAscii(a[k]) != upperAscii(b[k])) return false;
  return true;
}

bool ISSTARTITEM(const TITEM& item, const std::string& prefix) {
  const std::string a = TRIM(item), b = TRIM(prefix);
  return !a.empty() && !b.empty() && upperAscii(a[0]) == upperAscii(b[0]);
}

bool ISVALUE(const TITEM& item) {
  // An empty token counts as a value here, whereas ISVALUE2 gives it no flags.
  if (item.empty()) return true;
  const char c = item[0];
  return c == '+' || c == '-' || (c >= '0' && c <= '9') || c == ';' || c == '<' || c == '>';
}

uint16_t ISVALUE2(const TITEM& item) {
  if (item.empty()) return 0;
  const char c = item[0];
  // Examples: "-20>" gives 1, "<10" gives 3 (number and opening), a bare "<" gives 6 and ">" gives
  // 4.
  uint16_t f = 0;
  if (c == '+' || c == '-' || (c >= '0' && c <= '9') || (c == '<' && item.size() > 1)) f |= 1;
  if (c == '<') f |= 2;
  if (item == "<" || c == '>') f |= 4;
  return f;
}

bool ISTAG(const TSCRIPTTAG& a, const TSCRIPTTAG& b) { return a == b; }

TSCRIPTTAG MAKETAG(const std::string& text, uint8_t pad) {
  TSCRIPTTAG t{pad, pad, pad, pad};
  for (size_t k = 0; k < 4 && k < text.size(); ++k) t[k] = uint8_t(text[k]);
  return t;
}

std::string TAGTEXT(const TSCRIPTTAG& tag) {
  std::string s;
  for (uint8_t b : tag) {
    if (b == 0) break;
    s += char(b);
  }
  return s;
}

std::string FEATUREPATH(const std::string& folder, const std::string& name) {
  std::string p = folder;
  if (p.empty() || p.back() != '/') p += '/';
  return p + "opentype/" + name + ".feax";
}

namespace {
bool readLines(const std::string& path, std::vector<std::string>& lines) {
  const auto text = zelk::readWholeText(path);  // a regular file only: no FIFO, no device
  // The caller's lines are cleared only after a successful read, so they stay as they were on
  // failure.
  if (!text) return false;
  const std::string& s = *text;
  lines.clear();
  std::string cur;
  for (size_t k = 0; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '\n' || c == '\r') {
      lines.push_back(cur);
      cur.clear();
      // CR LF counts as one line end; without the skip each would add an empty line.
      if (c == '\r' && k + 1 < s.size() && s[k + 1] == '\n') ++k;
    } else {
      cur += c;
    }
  }
  // A last line without a line end is kept, while a final line end adds no empty line.
  if (!cur.empty()) lines.push_back(cur);
  return true;
}
}  // namespace

bool READLINES(const std::string& path, std::vector<std::string>& lines) { return readLines(path, lines); }

std::string READINFO(const std::string& folder, const std::string& name, TSCRIPTTAG& tag) {
  // Set first, so the tag is four zero bytes whenever the file is missing, unreadable or has no
  // feature line.
  tag = {0, 0, 0, 0};
  const std::string path = FEATUREPATH(folder, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "*** " + name + ".feax not found ***";
  std::vector<std::string> lines;
  if (!readLines(path, lines)) return "";
  std::string desc;
  bool haveDesc = false, haveTag = false;
  TITEMS items;
  for (const std::string& line : lines) {
    if (!haveDesc) {
      std::string t = TRIM(line);
      // A bare "#" is passed over, so the description comes from the first comment line that has
      // something after the sign.
      if (t.size() >= 2 && t[0] == '#') {
        t[0] = ' ';
        desc = TRIM(t);
        haveDesc = true;
      }
    }
    if (!haveTag && READITEMS(line, items) > 0 && ISITEM(items[1], "feature")) {
      tag = MAKETAG(items[2], 0);
      haveTag = true;
    }
  }
  return desc;
}

uint16_t ISUCODE(const std::string& text) {
  const std::string t = TRIM(text);
  if (t.size() != 4) return 0;
  const int32_t v = hex16(t);
  return v < 0 ? 0 : uint16_t(v);
}

uint16_t GETVALUE(const std::string& text, uint16_t n) {
  // Item n takes characters 4n-4 to 4n-1: item 2 of "@012@01F" is "@01F", read as 001F = 31.
  if (n == 0 || text.size() < 4 * size_t(n)) return 0;
  std::string d = text.substr(4 * size_t(n) - 4, 4);
  if (d[0] == '@') d[0] = '0';
  const int32_t v = hex16(d);
  return v < 0 ? 0 : uint16_t(v);
}

char GETPREFIX(const std::string& text, uint16_t n) {
  // Only the item's first character must exist, so a cut-off last item still has a prefix although
  // GETVALUE reads it as 0.
  if (n == 0 || text.size() < 4 * size_t(n) - 3) return '\0';
  return text[4 * size_t(n) - 4];
}

TVALREC GETVALUERECORD(const std::string& text, uint16_t n) {
  TVALREC v;
  // The cast restores the sign: FFEC becomes -20. Items missing at the end of the string read as
  // 0.
  v.XPlacement = int16_t(GETVALUE(text, n));
  v.YPlacement = int16_t(GETVALUE(text, uint16_t(n + 1)));
  v.XAdvance = int16_t(GETVALUE(text, uint16_t(n + 2)));
  v.YAdvance = int16_t(GETVALUE(text, uint16_t(n + 3)));
  return v;
}

}  // namespace OTDRES
