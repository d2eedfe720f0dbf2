// Reads the reference data of the installation's "enc" folder.
//
// Every reader takes one record per line with fixed columns counted from 0. A decimal field is
// read as an integer, a hexadecimal one as "$" + its digits (leading blanks allowed, nothing after
// the digits). Fields with a default take it when they are not a number; any other field that is
// not a number ends the reading of that file and the lines read before stay.
#include "model/zelk3h_refdata.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "model/pascal.h"
#include "model/seams.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace ZELK3H {

Tscripts SCRIPTS;
Tufonts UFONTS;
int32_t DEFAULTFONT = 0;
std::array<uint8_t, MAXRANGEBUFFER + 1> FONTBUFFER{};
std::array<std::string, MAXRANGEBUFFER + 1> RANGEBUFFER;
std::array<uint16_t, MAXPAGEBUFFER + 1> UCODEBUFFER{};
std::array<uint16_t, MAXPAGEBUFFER + 1> ASCIIBUFFER{};
std::array<uint16_t, MAXPAGEBUFFER> PAGEPOINTER{};
int32_t LASTRANGE = 0;
TBUFFERTABLE BUFFERTABLE;
std::array<uint8_t, 4> UNIVALUES{};

namespace {

constexpr size_t MAXLINE = 255;   // a line is read as a short string: longer lines are cut
constexpr size_t NAMELIMIT = 254; // a name never runs past this column

// The lines of a text file as views into its bytes (line ends LF or CR LF; each cut to 255
// characters).
struct TTextLines {
  std::vector<uint8_t> bytes;
  std::vector<std::string_view> lines;  // into bytes
};

// The text file's lines; nullopt when the file cannot be read.
std::optional<TTextLines> readLineViews(const std::string& path) {
  auto data = zelk::readWholeFile(path);
  if (!data) return std::nullopt;
  TTextLines t;
  t.bytes = std::move(*data);
  std::string_view all(reinterpret_cast<const char*>(t.bytes.data()), t.bytes.size());
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    t.lines.push_back(line.substr(0, MAXLINE));
    pos = end + 1;
  }
  return t;
}

// The lines of a text file as strings; nullopt when the file cannot be read.
std::optional<std::vector<std::string>> readLines(const std::string& path) {
  auto text = readLineViews(path);
  if (!text) return std::nullopt;
  return std::vector<std::string>(text->lines.begin(), text->lines.end());
}

// The characters at columns first..first+len-1 (fewer when the line is shorter).
std::string_view field(std::string_view line, size_t first, size_t len) {
  return first < line.size() ? line.substr(first, len) : std::string_view();
}

// Integer conversion of a text field. Decimal: leading blanks, an optional sign, then digits up to
// the end. Hexadecimal ("$" + the field): digits only.
std::optional<int64_t> number(std::string_view s, bool hex) {
  size_t i = 0;
  while (!hex && i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (!hex && i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    int d;
    if (std::isdigit(ch)) d = ch - '0';
    else if (hex && std::isxdigit(ch)) d = std::tolower(ch) - 'a' + 10;
    else return std::nullopt;
    v = v * (hex ? 16 : 10) + d;
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  return neg ? -v : v;
}

// A name from column `from` up to the first "." (not included), never past column 254.
std::string nameFrom(std::string_view line, size_t from, size_t* stop = nullptr) {
  size_t i = from;
  const size_t end = std::min(line.size(), NAMELIMIT + 1);
  while (i < end && line[i] != '.') ++i;
  if (stop) *stop = i;
  return i > from ? std::string(line.substr(from, i - from)) : std::string();
}

// An OS/2 bit number as stored in a list ("999" and anything outside 0..254: no bit).
uint8_t bitValue(int64_t v) { return v >= 0 && v < NOBIT ? static_cast<uint8_t>(v) : NOBIT; }

std::array<char, 3> fileCode(std::string_view line, size_t at) {
  std::array<char, 3> code{};
  const std::string_view f = field(line, at, 3);
  std::copy(f.begin(), f.end(), code.begin());
  return code;
}

// The file code as a file name part. A code that is not plain letters, digits, "-" or "_" names
// no table (a code from the list must never lead outside the "enc" folder).
std::optional<std::string> codeName(const std::array<char, 3>& code) {
  std::string s(code.begin(), code.end());
  for (char ch : s)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')) return std::nullopt;
  return s;
}

std::string hex2(int32_t v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[(v >> 4) & 15], digits[v & 15]};
}

// The table file of one lead byte of a double-byte code page.
std::optional<std::string> leadTablePath(int32_t page, int32_t lead) {
  if (page < 1 || page > SCRIPTS.NUMPAGES || page > MAXPAGES) return std::nullopt;
  auto code = codeName(SCRIPTS.PAGE[page].CODE);
  if (!code) return std::nullopt;
  return ENCPATH("tbp/" + *code + hex2(lead) + ".spt");
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A display-font number of a table line: a number outside the font list counts as none (0).
uint8_t fontNumber(std::string_view f) {
  auto v = number(f, false);
  return v && *v >= 0 && *v <= MAXUFONTS ? static_cast<uint8_t>(*v) : 0;
}

// The default display font on the first line of a table: 1 when it is not a usable number.
template <class Lines>
int32_t defaultFont(const Lines& lines) {
  if (lines.empty()) return 1;
  auto v = number(field(lines[0], 0, 2), false);
  return v && *v >= 1 && *v <= MAXUFONTS ? static_cast<int32_t>(*v) : 1;
}

// "glyphlist.dat" kept in memory while the file stays the same.
struct GlyphListCache {
  std::string path;
  std::filesystem::file_time_type time{};
  uintmax_t size = 0;
  std::vector<std::string> lines;
  std::unordered_map<std::string, uint16_t> byName;  // the first line of each name
  bool valid = false;
};

const GlyphListCache* glyphList() {
  static GlyphListCache cache;
  std::string path = ENCPATH("glyphlist.dat");
  std::error_code ec1, ec2;
  auto time = std::filesystem::last_write_time(path, ec1);
  auto size = std::filesystem::file_size(path, ec2);
  if (ec1 || ec2) { cache.valid = false; return nullptr; }
  if (!cache.valid || cache.path != path || cache.time != time || cache.size != size) {
    auto lines = readLines(path);
    if (!lines) { cache.valid = false; return nullptr; }
    cache = {path, time, size, std::move(*lines), {}, true};
    for (const std::string& line : cache.lines) {
      if (line.size() < 5 || line.back() != '.') continue;
      auto v = number(line.substr(0, 4), true);
      cache.byName.emplace(line.substr(4, line.size() - 5), v ? zelk::wrapu16(*v) : 0);
    }
  }
  return &cache;
}

}  // namespace

std::string ENCPATH(const std::string& rel) {
  std::string joined = THISPATH + "/" + "enc/" + rel;
  std::string out;
  for (char ch : joined)
    if (!(ch == '/' && !out.empty() && out.back() == '/')) out += ch;
  return out;
}

void READSCRIPTS() {
  SCRIPTS.NUMSCRIPTS = 0;
  auto lines = readLines(ENCPATH("UENC.dat"));
  if (!lines) return;
  for (const std::string& line : *lines) {
    if (SCRIPTS.NUMSCRIPTS >= MAXSCRIPTS) break;
    auto bit = number(field(line, 0, 3), false);
    auto first = number(field(line, 6, 4), true);
    auto last = number(field(line, 10, 4), true);
    if (!bit || !first || !last) break;
    Tscript& s = SCRIPTS.SCRIPT[SCRIPTS.NUMSCRIPTS + 1];
    s.BIT = bitValue(*bit);
    s.CODE = fileCode(line, 3);
    s.FIRST = zelk::wrapu16(*first);
    s.LAST = zelk::wrapu16(*last);
    s.COUNT = zelk::wrapu16(static_cast<int64_t>(s.LAST) - s.FIRST + 1);
    s.NAME = nameFrom(line, 14);
    ++SCRIPTS.NUMSCRIPTS;
  }
}

void READPAGES() {
  SCRIPTS.NUMPAGES = 0;
  auto lines = readLines(ENCPATH("PAGE.dat"));
  if (!lines) return;
  for (const std::string& line : *lines) {
    if (SCRIPTS.NUMPAGES >= MAXPAGES) break;
    auto bit = number(field(line, 0, 3), false);
    if (!bit) break;
    Tspage& p = SCRIPTS.PAGE[SCRIPTS.NUMPAGES + 1];
    p.BIT = bitValue(*bit);
    p.CODE = fileCode(line, 3);
    p.COUNT = 0;
    p.NAME = nameFrom(line, 6);
    ++SCRIPTS.NUMPAGES;
  }
}

void READFONTS() {
  UFONTS.COUNT = 0;
  auto lines = readLines(ENCPATH("ufonts.dat"));
  if (!lines) {
    UFONTS.COUNT = 1;
    UFONTS.NAME[1] = "Times New Roman";
    UFONTS.NAME2[1].clear();
    UFONTS.VALUE[1] = 90;
    return;
  }
  for (const std::string& line : *lines) {
    if (UFONTS.COUNT >= MAXUFONTS) break;
    int32_t k = ++UFONTS.COUNT;
    auto v = number(field(line, 2, 3), false);
    UFONTS.VALUE[k] = v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int32_t>(*v) : 90;
    size_t stop = 0;
    UFONTS.NAME[k] = nameFrom(line, 5, &stop);
    UFONTS.NAME2[k] = stop < line.size() && line[stop] == '.' ? nameFrom(line, stop + 1) : std::string();
  }
}

namespace {

// One block table as GETSCRIPT places it: the default font and the (position, font, name)
// entries in file order.
struct TBlockTable {
  int32_t defaultFont = 0;
  struct Entry {
    int32_t position;
    uint8_t font;
    std::string name;
  };
  std::vector<Entry> entries;
  std::vector<int32_t> lastAt;  // position -> its last entry, -1 for none (positions 1..MAXRANGEBUFFER)
};

// The block table of a file for a block starting at `first`, read and parsed once per run (the
// character map and the glyph naming ask for the same blocks over and over); nullptr when the
// file cannot be read, which is tried again on the next call.
const TBlockTable* blockTable(const std::string& path, int64_t first) {
  static std::map<std::pair<std::string, int64_t>, TBlockTable> tables;
  const auto key = std::make_pair(path, first);
  if (auto it = tables.find(key); it != tables.end()) return &it->second;
  auto text = readLineViews(path);
  if (!text) return nullptr;
  const auto& lines = text->lines;
  TBlockTable t;
  t.defaultFont = defaultFont(lines);
  t.lastAt.assign(MAXRANGEBUFFER + 1, -1);
  if (lines.size() > 1) t.entries.reserve(std::min<size_t>(lines.size() - 1, MAXRANGEBUFFER));
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    auto uc = number(field(line, 3, 4), true);
    if (!uc) break;
    // A code before the block's first one has no position: it is skipped.
    int64_t k = *uc - first + 1;
    if (k < 1 || k > MAXRANGEBUFFER) continue;
    t.entries.push_back({int32_t(k), fontNumber(field(line, 0, 3)), nameFrom(line, 7)});
    t.lastAt[size_t(k)] = int32_t(t.entries.size() - 1);
  }
  return &tables.emplace(key, std::move(t)).first->second;
}

}  // namespace

void GETSCRIPT(int32_t block) {
  if (block < 1 || block > SCRIPTS.NUMSCRIPTS || block > MAXSCRIPTS) return;
  const Tscript& s = SCRIPTS.SCRIPT[block];
  int n = std::min<int>(s.COUNT, MAXRANGEBUFFER);
  for (int k = 1; k <= n; ++k) RANGEBUFFER[k].clear();
  BUFFERTABLE = {TABLE_BLOCK, block, 0};
  auto code = codeName(s.CODE);
  if (!code) return;
  const TBlockTable* t = blockTable(ENCPATH(*code + ".spt"), s.FIRST);
  if (!t) return;
  DEFAULTFONT = t->defaultFont;
  for (const auto& e : t->entries) {
    FONTBUFFER[e.position] = e.font;
    RANGEBUFFER[e.position] = e.name;
  }
}

bool SCRIPTNAMEAT(int32_t block, int32_t position, std::string& name) {
  if (block < 1 || block > SCRIPTS.NUMSCRIPTS || block > MAXSCRIPTS) return false;
  const Tscript& s = SCRIPTS.SCRIPT[block];
  const bool cleared = position >= 1 && position <= std::min<int>(s.COUNT, MAXRANGEBUFFER);
  // the table of each block as last found, while the block and the installation folder stay
  struct TFound {
    std::array<char, 3> code{};
    uint16_t first = 0;
    std::string folder;
    const TBlockTable* table = nullptr;
  };
  static std::vector<TFound> found(MAXSCRIPTS + 1);
  TFound& f = found[size_t(block)];
  if (!f.table || f.code != s.CODE || f.first != s.FIRST || f.folder != THISPATH) {
    f = TFound{s.CODE, s.FIRST, THISPATH, nullptr};
    if (auto code = codeName(s.CODE)) f.table = blockTable(ENCPATH(*code + ".spt"), s.FIRST);
  }
  const TBlockTable* t = f.table;
  if (t) {
    if (position >= 1 && position <= MAXRANGEBUFFER && t->lastAt[size_t(position)] >= 0) {
      name = t->entries[size_t(t->lastAt[size_t(position)])].name;
      return true;
    }
  }
  if (!cleared) return false;
  name.clear();
  return true;
}

void GETPAGE(int32_t page, int32_t lead) {
  LASTRANGE = page;
  for (int k = 1; k <= MAXPAGEBUFFER; ++k) RANGEBUFFER[k].clear();
  BUFFERTABLE = {TABLE_PAGE, page, lead};
  PAGEPOINTER.fill(0);
  if (page < 1 || page > SCRIPTS.NUMPAGES || page > MAXPAGES) return;
  Tspage& p = SCRIPTS.PAGE[page];
  p.COUNT = 0;
  std::optional<std::string> path;
  if (lead != 0) {
    auto leadPath = leadTablePath(page, lead);
    if (leadPath && fileExists(*leadPath)) path = leadPath;
  }
  if (!path) {
    auto code = codeName(p.CODE);
    if (!code) return;
    path = ENCPATH(*code + ".spt");
  }
  auto lines = readLines(*path);
  if (!lines) return;
  DEFAULTFONT = defaultFont(*lines);
  int k = 0;
  for (size_t i = 1; i < lines->size() && k < MAXPAGEBUFFER; ++i) {
    const std::string& line = (*lines)[i];
    auto byte = number(field(line, 3, 3), false);
    auto uc = number(field(line, 6, 4), true);
    if (!byte || !uc) break;
    ++k;
    // Byte values beyond the pointer table keep their entry but get no pointer.
    if (*byte >= 0 && *byte < MAXPAGEBUFFER) PAGEPOINTER[*byte] = static_cast<uint16_t>(k);
    ASCIIBUFFER[k] = zelk::wrapu16(*byte);
    UCODEBUFFER[k] = zelk::wrapu16(*uc);
    FONTBUFFER[k] = fontNumber(field(line, 0, 3));
    RANGEBUFFER[k] = nameFrom(line, 10);
  }
  p.COUNT = static_cast<uint16_t>(k);
}

bool IFPEXIST(int32_t page, int32_t lead) {
  if (lead == 0) return true;
  auto path = leadTablePath(page, lead);
  return path && fileExists(*path);
}

uint16_t GLYPHNAMETOUCODE(const std::string& name) {
  const GlyphListCache* list = glyphList();
  if (!list) return 0;
  const auto it = list->byName.find(name);
  return it == list->byName.end() ? 0 : it->second;
}

uint16_t GLYPHNAMETOGLYPH(const std::string& name, uint16_t count) {
  const TOTPS& ps = OTPS();
  for (int g = 0; g < count; ++g)
    if (ps.name(g) == name) return static_cast<uint16_t>(g);
  return 0;
}

TCOMPS CHECKCOMPOSITE(const std::string& name) {
  TCOMPS c;
  if (name.size() <= 3) return c;
  c.BASE = name[0] == 'i' ? 0x0131 : static_cast<unsigned char>(name[0]);
  const std::string accent = name.substr(1);
  for (int k = 1; k <= NUMCMB && k <= MAXCMB; ++k) {
    if (CMB[k].NAME != accent) continue;
    c.MARK = CMB[k].COMBINING;
    c.MARK2 = CMB[k].SPACING;
    c.POSITION = CMB[k].KIND;  // 1 over the base, 2 under it
    c.GAP = 1;
    c.VALID = 1;
    break;
  }
  return c;
}

namespace {
// Bit `bit` of a little array of 32-bit words (bit b is bit b mod 32 of word b div 32).
template <size_t N>
bool testBit(const std::array<uint32_t, N>& words, unsigned bit) {
  return (words[bit / 32] >> (bit % 32)) & 1u;
}
template <size_t N>
void putBit(std::array<uint32_t, N>& words, unsigned bit, bool on) {
  if (on) words[bit / 32] |= 1u << (bit % 32);
  else words[bit / 32] &= ~(1u << (bit % 32));
}
// The Unicode-range bit of a block, or -1 when it has none (or is not a block of the list).
int rangeBitOf(uint16_t block) {
  if (block < 1 || block > SCRIPTS.NUMSCRIPTS || block > MAXSCRIPTS) return -1;
  uint8_t b = SCRIPTS.SCRIPT[block].BIT;
  return b < 128 ? b : -1;
}
int pageBitOf(uint16_t page) {
  if (page < 1 || page > SCRIPTS.NUMPAGES || page > MAXPAGES) return -1;
  uint8_t b = SCRIPTS.PAGE[page].BIT;
  return b < 64 ? b : -1;
}
}  // namespace

bool GETRANGEBIT(uint16_t block) {
  int b = rangeBitOf(block);
  return b >= 0 && testBit(METRICS.ulUnicodeRange, static_cast<unsigned>(b));
}

void SETRANGEBIT(uint16_t block, bool on) {
  int b = rangeBitOf(block);
  if (b >= 0) putBit(METRICS.ulUnicodeRange, static_cast<unsigned>(b), on);
}

bool GETPAGEBIT(uint16_t page) {
  int b = pageBitOf(page);
  return b >= 0 && testBit(METRICS.ulCodePageRange, static_cast<unsigned>(b));
}

void SETPAGEBIT(uint16_t page, bool on) {
  int b = pageBitOf(page);
  if (b >= 0) putBit(METRICS.ulCodePageRange, static_cast<unsigned>(b), on);
}

}  // namespace ZELK3H
