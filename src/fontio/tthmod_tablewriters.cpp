// Writers of post glyph names, cmap subtables, kern, vmtx and hdmx.
#include "fontio/tthmod_tablewriters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_savenames.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace TTHMOD {

std::array<uint8_t, 11> HDPPEM{};
uint8_t NUMHDPPEM = 0;

namespace {

constexpr const char* kStandardNames[258] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
    "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
    "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
    "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h",
    "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft",
    "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis",
    "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute",
    "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute",
    "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis", "dagger",
    "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered", "copyright",
    "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal",
    "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi", "integral", "ordfeminine",
    "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin",
    "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave",
    "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase",
    "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex",
    "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave",
    "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut",
    "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth",
    "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply", "onesuperior", "twosuperior", "threesuperior",
    "onehalf", "onequarter", "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla",
    "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat"};

// The low 16 bits of c in four upper-case hexadecimal digits.
std::string hex4(uint32_t c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[(c >> 12) & 15], digits[(c >> 8) & 15], digits[(c >> 4) & 15], digits[c & 15]};
}

}  // namespace

const char* STANDARDGLYPHNAME(int k) { return k >= 0 && k < 258 ? kStandardNames[k] : ""; }

// ---- post ------------------------------------------------------------------------------------------
uint32_t WRITEPOSTSCRIPT(zelk::ByteWriter& f) {
  const uint32_t N = NUMGLYPHS;
  std::vector<uint16_t> index(N, 0);
  // The custom names as the table stores them, each a length byte and its characters.
  std::string names;
  uint32_t count = 0;
  auto addName = [&](uint32_t g, const std::string& name) {
    if (count + 1 > 65535 - 258) return;
    ++count;
    names += char(uint8_t(name.size()));
    names += name;
    index[g] = uint16_t(257 + count);
  };
  // The glyphs' own names, a standard name through its standard index.
  TNameSet used(N);
  const std::vector<std::string> own = OWNGLYPHNAMES(N, used);
  std::unordered_map<std::string, uint16_t> standard;
  for (int k = 1; k < 258; ++k) standard.emplace(kStandardNames[k], uint16_t(k));
  std::vector<bool> named(N, false);
  if (N > 0) named[0] = true;  // always .notdef
  for (uint32_t g = 1; g < N; ++g) {
    if (own[g].empty()) continue;
    named[g] = true;
    const auto s = standard.find(own[g]);
    if (s != standard.end()) index[g] = s->second;
    else addName(g, own[g]);
  }
  // Glyphs without a name: the standard name of a code they show, when no glyph has it yet.
  for (int k = 0; k < 258; ++k) {
    const uint16_t g = GETCMAP(ZELK3H::APPLE[k]);
    if (g != 0 && g < N && !named[g]) index[g] = uint16_t(k);
  }
  for (uint32_t g = 1; g < N; ++g) {
    if (named[g] || index[g] == 0) continue;
    if (used.taken(kStandardNames[index[g]])) {
      index[g] = 0;
    } else {
      used.reserve(kStandardNames[index[g]]);
      named[g] = true;
    }
  }

  // Then the name of their code's Unicode block, or "uni" and the code.
  // A block's names are looked up only for a glyph that needs one (the block tables are files).
  const ZELK3H::Tscripts& sc = ZELK3H::SCRIPTS;
  int32_t block = 1;
  const CMAPEX::TCMAP2& map = CMAPEX::CMAP2;
  std::string blockName;
  for (uint32_t s = 2; s <= map.Count && sc.NUMSCRIPTS >= 1; ++s) {
    if (map.EndCode[s] < map.StartCode[s]) continue;
    for (uint32_t c = map.StartCode[s]; c <= map.EndCode[s]; ++c) {
      while (c > sc.SCRIPT[block].LAST && block < sc.NUMSCRIPTS) ++block;
      const ZELK3H::Tscript& b = sc.SCRIPT[block];
      if (c < b.FIRST || c > b.LAST) continue;
      const uint32_t g = uint16_t(map.StartGlyph[s] + c - map.StartCode[s]);
      if (g >= N || named[g]) continue;
      const uint32_t pos = c - b.FIRST + 1;
      if (pos > uint32_t(ZELK3H::MAXRANGEBUFFER) || !ZELK3H::SCRIPTNAMEAT(block, int32_t(pos), blockName))
        blockName.clear();
      named[g] = true;
      addName(g, used.claimFirstFree({blockName, "uni" + hex4(c)}, g));
    }
  }
  // The rest: "glyph" and the glyph number.
  for (uint32_t g = 1; g < N; ++g)
    if (!named[g]) addName(g, used.claim("glyph" + std::to_string(g), g));
  if (N > 0) index[0] = 0;

  const size_t start = f.size();
  f.u16be(uint16_t(N));
  for (uint32_t g = 0; g < N; ++g) f.u16be(index[g]);
  f.append(names.data(), names.size());
  return uint32_t(f.size() - start);
}

// ---- cmap ------------------------------------------------------------------------------------------
std::vector<uint8_t> CMAPVARIATIONS;

std::vector<uint8_t> FORMAT14SUBTABLE(const uint8_t* cmap, uint32_t length) {
  zelk::ByteReader r(cmap, length);
  r.skip(2);
  const uint16_t n = r.u16be();
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    const uint16_t platform = r.u16be(), encoding = r.u16be();
    const uint32_t offset = r.u32be();
    if (!r.ok() || platform != 0 || encoding != 5 || !r.inRange(offset, 10)) continue;
    if (zelk::getBE16(cmap + offset) != 14) continue;
    // as far as the table holds it: what lies past its end is left out on writing
    const uint32_t size = zelk::getBE32(cmap + offset + 2);
    const uint32_t rest = length - offset;
    const uint32_t kept = size >= 10 && size <= rest ? size : rest;
    return std::vector<uint8_t>(cmap + offset, cmap + offset + kept);
  }
  return {};
}

bool FORMAT14WHOLE(const std::vector<uint8_t>& sub, uint32_t glyphs) {
  zelk::ByteReader r(sub);
  bool unreadable = false;
  return FORMAT14DAMAGE(r, 0, glyphs, unreadable).empty();
}

namespace {

// The glyph that glyph g of the opened font is now; 0 once it is deleted.
uint16_t glyphNow(uint32_t g) { return g > 0xFFFF ? 0 : uint16_t(std::max<int32_t>(GLYPHINDEXNOW(uint16_t(g)), 0)); }

// The default sequences of a selector, as ranges of at most 256 codes.
void writeDefaultRanges(zelk::ByteWriter& w, const std::vector<uint32_t>& codes) {
  std::vector<std::pair<uint32_t, uint8_t>> ranges;
  for (uint32_t c : codes) {
    if (!ranges.empty() && c == ranges.back().first + ranges.back().second + 1u && ranges.back().second < 255)
      ++ranges.back().second;
    else
      ranges.emplace_back(c, 0);
  }
  w.u32be(uint32_t(ranges.size()));
  for (const auto& [start, more] : ranges) {
    w.u8(uint8_t(start >> 16));
    w.u16be(uint16_t(start));
    w.u8(more);
  }
}

}  // namespace

std::vector<uint8_t> RENUMBEREDFORMAT14(const std::vector<uint8_t>& sub) {
  zelk::ByteReader r(sub);
  if (!r.inRange(0, 10)) return {};
  struct TSelector {
    uint32_t selector = 0;
    std::vector<uint32_t> defaults;
    std::vector<std::pair<uint32_t, uint16_t>> glyphs;
  };
  std::vector<TSelector> kept;
  const uint32_t records = std::min<uint32_t>(r.peekU32be(6), uint32_t((sub.size() - 10) / 11));
  int64_t lastSelector = -1;
  for (uint32_t i = 0; i < records; ++i) {
    const size_t at = 10 + 11 * size_t(i);
    TSelector s;
    s.selector = (uint32_t(r.peekU8(at)) << 16) | r.peekU16be(at + 1);
    // selector records out of order or beyond the last code point are left out
    if (int64_t(s.selector) <= lastSelector || s.selector > 0x10FFFF) continue;
    lastSelector = s.selector;
    const uint32_t defaults = r.peekU32be(at + 3), others = r.peekU32be(at + 7);
    // a sequence shown by the glyph its character maps to stays while the character is mapped
    if (defaults != 0 && r.inRange(defaults, 4)) {
      const uint32_t n = std::min<uint32_t>(r.peekU32be(defaults), uint32_t((sub.size() - defaults - 4) / 4));
      for (uint32_t k = 0; k < n; ++k) {
        const size_t e = defaults + 4 + 4 * size_t(k);
        const uint32_t start = (uint32_t(r.peekU8(e)) << 16) | r.peekU16be(e + 1);
        for (uint32_t c = start; c <= start + r.peekU8(e + 3) && c <= 0x10FFFF; ++c)
          if (GETCMAPEX(c) != 0 && (s.defaults.empty() || c > s.defaults.back())) s.defaults.push_back(c);
      }
    }
    // one shown by a glyph of its own follows that glyph, and goes with it
    if (others != 0 && r.inRange(others, 4)) {
      const uint32_t n = std::min<uint32_t>(r.peekU32be(others), uint32_t((sub.size() - others - 4) / 5));
      for (uint32_t k = 0; k < n; ++k) {
        const size_t e = others + 4 + 5 * size_t(k);
        const uint32_t code = (uint32_t(r.peekU8(e)) << 16) | r.peekU16be(e + 1);
        const int32_t g = GLYPHINDEXNOW(r.peekU16be(e + 3));
        if (g >= 0 && g < NUMGLYPHS && code <= 0x10FFFF && (s.glyphs.empty() || code > s.glyphs.back().first))
          s.glyphs.emplace_back(code, uint16_t(g));
      }
    }
    if (!s.defaults.empty() || !s.glyphs.empty()) kept.push_back(std::move(s));
  }
  if (kept.empty()) return {};
  zelk::ByteWriter body, w;
  const size_t head = 10 + 11 * kept.size();
  w.u16be(14);
  w.u32be(0);  // the length, once known
  w.u32be(uint32_t(kept.size()));
  for (const TSelector& s : kept) {
    w.u8(uint8_t(s.selector >> 16));
    w.u16be(uint16_t(s.selector));
    w.u32be(s.defaults.empty() ? 0 : uint32_t(head + body.size()));
    if (!s.defaults.empty()) writeDefaultRanges(body, s.defaults);
    w.u32be(s.glyphs.empty() ? 0 : uint32_t(head + body.size()));
    if (s.glyphs.empty()) continue;
    body.u32be(uint32_t(s.glyphs.size()));
    for (const auto& [code, g] : s.glyphs) {
      body.u8(uint8_t(code >> 16));
      body.u16be(uint16_t(code));
      body.u16be(g);
    }
  }
  w.append(body.buffer());
  zelk::putBE32(w.buffer().data() + 2, uint32_t(w.size()));
  return std::move(w.buffer());
}

std::array<int32_t, 256> MACSOURCEGLYPHS = [] {
  std::array<int32_t, 256> a{};
  a.fill(-1);
  return a;
}();

namespace {

// The glyph of `code` in the format 4 subtable at `at`; 0 when it has none.
uint16_t format4Glyph(zelk::ByteReader& r, size_t at, uint16_t code) {
  if (!r.inRange(at, 14)) return 0;
  const uint32_t segCount = r.peekU16be(at + 6) / 2u;
  const size_t ends = at + 14, starts = ends + 2 * size_t(segCount) + 2;
  const size_t deltas = starts + 2 * size_t(segCount), offsets = deltas + 2 * size_t(segCount);
  if (!r.inRange(offsets, 2 * size_t(segCount))) return 0;
  for (uint32_t s = 0; s < segCount; ++s) {
    if (r.peekU16be(ends + 2 * s) < code) continue;
    const uint16_t start = r.peekU16be(starts + 2 * s);
    if (start > code) return 0;
    const uint16_t delta = r.peekU16be(deltas + 2 * s), offset = r.peekU16be(offsets + 2 * s);
    if (offset == 0) return uint16_t(code + delta);
    const size_t glyphAt = offsets + 2 * s + offset + 2 * size_t(code - start);
    if (!r.inRange(glyphAt, 2)) return 0;
    const uint16_t g = r.peekU16be(glyphAt);
    return g == 0 ? 0 : uint16_t(g + delta);
  }
  return 0;
}

// The glyph of `code` in the format 4, 12 or 13 subtable at `at`; 0 when it has none.
uint16_t subtableGlyph(zelk::ByteReader& r, size_t at, uint32_t code) {
  if (!r.inRange(at, 2)) return 0;
  const uint16_t format = r.peekU16be(at);
  if (format == 4) return code <= 0xFFFF ? format4Glyph(r, at, uint16_t(code)) : 0;
  if ((format != 12 && format != 13) || !r.inRange(at, 16)) return 0;
  const size_t n = std::min<size_t>(r.peekU32be(at + 12), (r.size() - at - 16) / 12);
  for (size_t k = 0; k < n; ++k) {
    const size_t group = at + 16 + 12 * k;
    const uint32_t start = r.peekU32be(group), end = r.peekU32be(group + 4), glyph = r.peekU32be(group + 8);
    if (code < start || code > end) continue;
    const uint64_t shown = format == 12 ? uint64_t(glyph) + (code - start) : glyph;
    return shown <= 0xFFFF ? uint16_t(shown) : 0;
  }
  return 0;
}

// True when a segment of m shows a glyph at or past count.
bool reachesPast(const CMAPEX::TCMAP2& m, uint32_t count) {
  for (uint32_t s = 1; s <= m.Count; ++s)
    if (m.EndCode[s] >= m.StartCode[s] && uint32_t(m.StartGlyph[s]) + (m.EndCode[s] - m.StartCode[s]) >= count)
      return true;
  return false;
}

// The offsets of the (1, 0) subtable (formats 0 and 6) and of the Unicode subtable the reader
// takes in the whole cmap table (0 where it has none): the fullest map, a format 12 or 13 subtable
// of (3, 10), (0, 6) or (0, 4), else the format 4 one (Windows before the Unicode platform).
struct TSUBTABLES {
  size_t mac = 0, unicode = 0;
};
TSUBTABLES findSubtables(zelk::ByteReader& r) {
  TSUBTABLES found;
  if (!r.inRange(0, 4)) return found;
  const uint32_t n = std::min<uint32_t>(r.peekU16be(2), uint32_t((r.size() - 4) / 8));
  int unicodeRank = 0;
  // the first subtable of (3, 10), (0, 6) and (0, 4), the order the full map is looked for in
  std::array<size_t, 3> fullAt{};
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t platform = r.peekU16be(4 + 8 * i), encoding = r.peekU16be(6 + 8 * i);
    const uint32_t at = r.peekU32be(8 + 8 * i);
    if (!r.inRange(at, 2)) continue;
    const uint16_t format = r.peekU16be(at);
    if (platform == 1 && encoding == 0 && (format == 0 || format == 6) && found.mac == 0) found.mac = at;
    const int rank = format != 4 ? 0 : platform == 3 && encoding == 1 ? 2 : platform == 0 ? 1 : 0;
    if (rank > unicodeRank) unicodeRank = rank, found.unicode = at;
    const int full = platform == 3 && encoding == 10 ? 0
                     : platform == 0 && encoding == 6 ? 1
                     : platform == 0 && encoding == 4 ? 2
                                                      : -1;
    if (full >= 0 && fullAt[size_t(full)] == 0) fullAt[size_t(full)] = at;
  }
  for (size_t at : fullAt) {
    if (at == 0) continue;
    const uint16_t format = r.peekU16be(at);
    if (format == 12 || format == 13) found.unicode = at;
    break;
  }
  return found;
}

}  // namespace

bool CMAPSOURCECONTROLS = false;

bool SOURCEMAPSCONTROLS(const uint8_t* cmap, uint32_t length) {
  zelk::ByteReader r(cmap, length);
  const size_t unicode = findSubtables(r).unicode;
  if (unicode == 0) return false;
  for (uint16_t code = 0; code < 32; ++code)
    if (subtableGlyph(r, unicode, code) != 0) return true;
  return false;
}

std::array<int32_t, 256> MACSUBTABLEKEPT(const uint8_t* cmap, uint32_t length, uint32_t glyphs) {
  std::array<int32_t, 256> kept{};
  kept.fill(-1);
  zelk::ByteReader r(cmap, length);
  const auto [mac, unicode] = findSubtables(r);
  if (mac == 0 || unicode == 0) return kept;
  std::array<int32_t, 256> source{};
  if (r.peekU16be(mac) == 0) {
    if (!r.inRange(mac + 6, 256)) return kept;
    for (int c = 0; c < 256; ++c) source[size_t(c)] = r.data()[mac + 6 + size_t(c)];
  } else {
    const uint16_t first = r.peekU16be(mac + 6), count = r.peekU16be(mac + 8);
    if (!r.inRange(mac + 10, 2 * size_t(count))) return kept;
    for (uint32_t k = 0; k < count && first + k < 256; ++k) source[first + k] = r.peekU16be(mac + 10 + 2 * k);
  }
  for (int c = 0; c < 256; ++c) {
    if (uint32_t(source[size_t(c)]) >= glyphs) continue;
    // the glyph the byte gave, where it is now (none once it is deleted)
    const uint16_t old = glyphNow(uint32_t(source[size_t(c)]));
    if (old >= NUMGLYPHS) continue;
    const uint16_t u = ZELK3H::APPLEMAP[size_t(c) + 1];
    // Byte 0, and a byte the encoding gives no Unicode value (127 among them), keep their own.
    if (u == 0) {
      kept[size_t(c)] = old;
      continue;
    }
    const uint16_t now = GETCMAP(u);
    if (old != now && now == glyphNow(subtableGlyph(r, unicode, u))) kept[size_t(c)] = old;
  }
  return kept;
}

namespace {

// Control codes go into the Unicode subtables when the map holds more of them than a new font's,
// or the opened font's own Unicode subtable mapped some.
bool unicodeControls() { return CHECKCONTROLS() || CMAPSOURCECONTROLS; }

// The format 12 subtable of the map: mappings to glyphs the font does not have are left out.
std::vector<uint8_t> format12Image(bool controls) {
  const uint32_t ng = NUMGLYPHS;
  const bool past = reachesPast(CMAPEX::CMAP2, ng) || reachesPast(CMAPEX::CMAP2EX, ng);
  zelk::ByteWriter w;
  CMAPEX::WRITECMAPEX(w, past ? uint16_t(ng) : 0, controls);
  return std::move(w.buffer());
}

// The format 4 subtable of the basic plane, with the codes it could not hold (CMAPDELTALEFTOUT).
std::vector<uint8_t> basicFormat4(bool controls) {
  // The conversion tidies the table it is given and reads segments 1..Count only: those are
  // copied (the whole table is 512 KB, mostly pages the font never used).
  auto copy = CMAPEX::newCmap();
  const CMAPEX::TCMAP2& m = CMAPEX::CMAP2;
  const size_t used = size_t(m.Count) + 1;
  copy->Count = m.Count;
  std::copy_n(m.StartCode.begin(), used, copy->StartCode.begin());
  std::copy_n(m.EndCode.begin(), used, copy->EndCode.begin());
  std::copy_n(m.StartGlyph.begin(), used, copy->StartGlyph.begin());
  std::copy_n(m.Plane.begin(), used, copy->Plane.begin());
  CMAP2TOCMAP(*copy, controls);
  return CMAPDELTA.image();
}

// What the last WRITECMAPS left out of the basic plane's format 4 subtable, and whether it wrote
// a format 12 subtable that holds those codes.
uint32_t format4LeftOut = 0;
uint16_t format4FirstLeftOut = 0;
bool format12Written = false;

}  // namespace

bool FORMAT4HOLDSEVERYCODE() {
  basicFormat4(unicodeControls());
  return CMAPDELTALEFTOUT == 0;
}

std::string CMAPLEFTOUTNOTICE() {
  if (format4LeftOut == 0) return {};
  char first[16];
  std::snprintf(first, sizeof first, "U+%04X", unsigned(format4FirstLeftOut));
  const std::string n = std::to_string(format4LeftOut) + (format4LeftOut == 1 ? " code" : " codes");
  if (!format12Written)
    return "The character map holds more codes than its format 4 subtable can: the " + n + " from " + first +
           " on were left out of the saved font.";
  return "The character map holds more codes of the basic plane than a format 4 subtable can: the format 4 "
         "subtable holds the codes below " +
         std::string(first) + ", and the format 12 subtable every code, the " + n + " from " + first +
         " on included.\nPrograms that read only the format 4 subtable do not show the characters from " + first +
         " on.";
}

bool FORMAT12HOLDSGROUPS() {
  const std::vector<uint8_t> image = format12Image(unicodeControls());
  return image.size() >= 16 && zelk::getBE32(image.data() + 12) > 0;
}

uint32_t WRITECMAPS(zelk::ByteWriter& f, uint32_t tableStart) {
  const bool b = unicodeControls();
  CMAP2TOBENCODE();
  // The opened font's own (1, 0) glyphs stand where nothing they follow has changed.
  const uint32_t ng = NUMGLYPHS;
  for (uint32_t c = 0; c <= 255; ++c) {
    const int32_t g = MACSOURCEGLYPHS[c];
    if (g < 0) continue;
    zelk::putBE16(&BYTEENCODE6[10 + 2 * c], uint16_t(g));
    if (g < 256 && uint32_t(g) < ng) BYTEENCODE[6 + c] = uint8_t(g);
    else BYTEENCODESINGLE = false;
  }
  const size_t start = f.size();
  const uint16_t n = CMAPNUMTABLES();
  std::vector<uint8_t> format4, format12;
  format4LeftOut = 0;
  format4FirstLeftOut = 0;
  format12Written = false;
  for (uint16_t i = 1; i <= n; ++i) {
    TCMAPRECORD& rec = CMAPRECORDS[i];
    zelk::putBE32(rec.raw.data() + 4, uint32_t(f.size() - tableStart));
    const uint16_t platform = rec.platformID(), encoding = rec.encodingID();
    if (platform == 1 && encoding == 0) {
      if (BYTEENCODESINGLE) {
        f.u16be(0);
        f.u16be(262);
        f.u16be(0);
        f.append(BYTEENCODE.data() + 6, 256);
      } else {
        f.u16be(6);
        f.u16be(522);
        f.u16be(0);
        f.u16be(0);
        f.u16be(256);
        f.append(BYTEENCODE6.data() + 10, 512);
      }
    } else if ((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6))) {
      // Both records of the format 12 map get the same bytes: they are built once.
      if (format12.empty()) format12 = format12Image(b);
      f.append(format12);
      format12Written = true;
    } else if (platform == 0 && encoding == 5) {
      f.append(CMAPVARIATIONS);
    } else if (platform == 3 && encoding == 0) {
      SYMBOLTOCMAP();
      f.append(CMAPDELTA.image());
    } else {
      if (format4.empty()) {
        format4 = basicFormat4(b);
        format4LeftOut = CMAPDELTALEFTOUT;
        format4FirstLeftOut = CMAPDELTAFIRSTLEFTOUT;
      }
      f.append(format4);
    }
  }
  return uint32_t(f.size() - start);
}

// ---- kern ------------------------------------------------------------------------------------------
bool KERNKEPTWRITTEN() {
  return KERNHEADER.keptCount > 0 && NUMGLYPHS == SOURCEGLYPHCOUNT && NUMGLYPHS == ORIGINALGLYPHCOUNT();
}

std::string KERNLEFTOUTNOTICE() {
  const std::vector<uint16_t>& left = KERNHEADER.leftOut;
  if (left.empty()) return {};
  std::string list;
  for (size_t k = 0; k < left.size(); ++k) {
    const uint16_t coverage = left[k], format = coverage & 0xFF;
    std::string what = "format " + std::to_string(format);
    if (format == 0) {
      what += (coverage & 0x8000) ? " (vertical pairs)" : (coverage & 0x4000) ? " (cross-stream pairs)" : " (pairs of a variation)";
    } else if (format == 1) {
      what += " (contextual kerning by a state table)";
    } else if (format == 2) {
      what += " (class kerning)";
    } else if (format == 3) {
      what += " (compact class kerning)";
    }
    list += (k ? ", " : "") + what;
  }
  return (left.size() == 1 ? "This kern subtable was left out: " : "These kern subtables were left out: ") + list +
         ".\nOf a kern table in the Apple form (version 1) the program keeps the horizontal pairs (format 0) only; "
         "the kerning the other subtables held is lost.";
}

bool WRITEKERN(zelk::ByteWriter& f, uint32_t& length) {
  if (WRITETABLESTART(f, TAG("kern")) == 0) return false;
  const uint32_t N = NUMGLYPHS;
  std::vector<const KERNST::TKERNBE*> pairs;
  pairs.reserve(KERNST::NUMKERNS);
  for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k) {
    const KERNST::TKERNBE& p = KERNST::KERNDATA[k];
    if (p.left() < N && p.right() < N) pairs.push_back(&p);
  }
  // More pairs than one subtable's 16-bit length can describe go into further subtables. The
  // kept subtables follow the pairs.
  const size_t P = pairs.size();
  const uint16_t kept = KERNKEPTWRITTEN() ? KERNHEADER.keptCount : 0;
  const size_t tables = P == 0 ? (kept > 0 ? 0 : 1) : (P + MAXKERNSUBTABLEPAIRS - 1) / MAXKERNSUBTABLEPAIRS;
  const size_t start = f.size();
  f.u16be(0);
  f.u16be(uint16_t(tables + kept));
  for (size_t t = 0; t < tables; ++t) {
    const size_t first = t * MAXKERNSUBTABLEPAIRS;
    const uint32_t n = uint32_t(std::min<size_t>(P - first, MAXKERNSUBTABLEPAIRS));
    f.u16be(0);
    f.u16be(uint16_t(14 + 6 * n));
    f.u16be(1);
    f.u16be(uint16_t(n));
    if (n > 0) {
      uint32_t p2 = 1, e = 0;
      while (p2 * 2 <= n) {
        p2 *= 2;
        ++e;
      }
      f.u16be(uint16_t(6 * p2));
      f.u16be(uint16_t(e));
      f.u16be(uint16_t(6 * (n - p2)));
    } else {
      f.zeros(6);
    }
    for (uint32_t k = 0; k < n; ++k) f.append(pairs[first + k]->raw.data(), 6);
  }
  const std::vector<uint8_t>& b = KERNHEADER.kept;
  for (size_t at = 0, k = 0; k < kept && at + 4 <= b.size(); ++k) {
    const uint32_t len = zelk::getBE32(b.data() + at);
    f.append(b.data() + at + 4, len);
    at += 4 + size_t(len);
  }
  length += uint32_t(f.size() - start);
  return true;
}

// ---- vmtx ------------------------------------------------------------------------------------------
namespace {

// The vertical metrics of the glyphs as they are now, once glyphs were removed: each glyph kept
// from the opened font has its entry there (advance height, top side bearing), each glyph added
// since the advance of the last long metric and a top side bearing from usWinAscent and its box.
// The long metrics run up to the last change of advance (trailing glyphs of one advance share the
// last long one). Empty when the opened font's vmtx cannot hold its long metrics.
struct TVMTX {
  uint16_t longMetrics = 0;
  std::vector<uint8_t> bytes;
};
TVMTX rebuiltVmtx() {
  const std::vector<uint8_t> src = SOURCETABLEBYTES(TAG("vmtx"));
  const uint32_t N = NUMGLYPHS;
  uint32_t M = NUMVMETRICS;
  if (M == 0 || src.size() < 4 * size_t(M)) return {};
  // the glyphs the opened font has entries for: as many as its vmtx holds, no more than its maxp
  // counts
  uint32_t entries = M + uint32_t((src.size() - 4 * size_t(M)) / 2);
  if (const std::vector<uint8_t> maxp = SOURCETABLEBYTES(TAG("maxp")); maxp.size() >= 6)
    entries = std::min<uint32_t>(entries, std::max<uint32_t>(zelk::getBE16(maxp.data() + 4), M));
  const uint16_t lastAdvance = zelk::getBE16(src.data() + 4 * (M - 1));
  std::vector<std::pair<uint16_t, int16_t>> metrics(N);
  for (uint32_t g = 0; g < N; ++g) {
    const uint32_t was = GLYPHINDEXBEFORE(uint16_t(g));
    if (was < M)
      metrics[g] = {zelk::getBE16(src.data() + 4 * was), int16_t(zelk::getBE16(src.data() + 4 * was + 2))};
    else if (was < entries)
      metrics[g] = {lastAdvance, int16_t(zelk::getBE16(src.data() + 4 * M + 2 * (was - M)))};
    else
      metrics[g] = {lastAdvance, int16_t(int32_t(ZELK3H::METRICS.usWinAscent) - GLYPHDATA[g].yMax())};
  }
  TVMTX t;
  uint32_t longs = N;
  while (longs > 1 && metrics[longs - 1].first == metrics[longs - 2].first) --longs;
  t.longMetrics = uint16_t(longs);
  zelk::ByteWriter w;
  for (uint32_t g = 0; g < N; ++g) {
    if (g < longs) w.u16be(metrics[g].first);
    w.u16be(uint16_t(metrics[g].second));
  }
  t.bytes = w.buffer();
  return t;
}

bool glyphsRemoved() { return FIRSTMOVEDGLYPH != 0xFFFF; }

}  // namespace

uint16_t VMTXLONGMETRICS() {
  if (glyphsRemoved()) return rebuiltVmtx().longMetrics;
  // glyphs deleted at the end leave no more long metrics than glyphs
  return uint16_t(std::min<uint32_t>(NUMVMETRICS, NUMGLYPHS));
}

std::vector<uint8_t> VMTXAFTERREMOVAL() { return glyphsRemoved() ? rebuiltVmtx().bytes : std::vector<uint8_t>(); }

bool WRITEVMTX(zelk::ByteWriter& f, uint32_t& length) {
  if (WRITETABLESTART(f, TAG("vmtx")) == 0) return false;
  const uint32_t N = NUMGLYPHS, S = SOURCEGLYPHCOUNT, M = NUMVMETRICS;
  const size_t start = f.size();
  uint32_t len = 0;
  if (glyphsRemoved()) {
    const TVMTX t = rebuiltVmtx();
    if (t.bytes.empty()) {
      SAVESTOP = {ETRACK, "the opened font's vmtx table is shorter than the long metrics its vhea table counts"};
      return false;
    }
    f.append(t.bytes);
  } else if (M < N) {
    if (!COPYPART(f, TAG("vmtx"), 0, 4 * M, len)) return false;
    if (S > M && !COPYPART(f, TAG("vmtx"), 4 * M, (S - M) * 2, len)) return false;
    for (uint32_t g = S; g < N; ++g)
      f.u16be(uint16_t(int32_t(ZELK3H::METRICS.usWinAscent) - GLYPHDATA[g].yMax()));
  } else {
    if (!COPYPART(f, TAG("vmtx"), 0, 4 * N, len)) return false;
  }
  length += uint32_t(f.size() - start);
  return true;
}

// ---- hdmx ------------------------------------------------------------------------------------------
bool WRITEHDMX(zelk::ByteWriter& f, uint32_t& length) {
  const uint32_t N = NUMGLYPHS;
  const uint32_t recordSize = (N + 2 + 3) / 4 * 4;
  uint8_t header[8];
  zelk::putBE16(header, 0);
  zelk::putBE16(header + 2, NUMHDPPEM);
  zelk::putBE32(header + 4, recordSize);
  if (WRITETABLE(f, TAG("hdmx"), header, 8) == 0) {
    length = 0;
    return false;
  }
  const uint16_t upm = ZELK3H::METRICS.unitsPerEm ? ZELK3H::METRICS.unitsPerEm : 1;
  for (uint32_t r = 1; r <= NUMHDPPEM && r < HDPPEM.size(); ++r) {
    const uint8_t p = HDPPEM[r];
    std::vector<uint8_t> widths(N);
    uint8_t widest = 0;
    for (uint32_t g = 0; g < N; ++g) {
      widths[g] = uint8_t(zelk::pround(double(HMTX[g + 1].advance()) * p / upm));
      widest = std::max(widest, widths[g]);
    }
    f.u8(p);
    f.u8(widest);
    f.append(widths);
    f.zeros(recordSize - 2 - N);
  }
  length = 8 + NUMHDPPEM * recordSize;
  return true;
}

}  // namespace TTHMOD
