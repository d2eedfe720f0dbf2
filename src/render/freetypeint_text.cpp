// Character entities and the strip's text.
#include <cstdio>
#include <string>

#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_refdata.h"
#include "render/freetypeint_preview.h"

namespace FREETYPEINT {

namespace {

// Collects an entity's characters from position `from` (0-based) of text: up to a ";" that
// follows at least one character (length := its 1-based position), the end of the text, or an
// "&" before any ";" (nothing). A ";" with nothing before it is passed over.
std::string collect(const std::string& text, size_t from, int32_t& length) {
  length = 0;
  std::string name;
  for (size_t i = from; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ';') {
      if (!name.empty()) {
        length = static_cast<int32_t>(i + 1);
        return name;
      }
      continue;
    }
    if (ch == '&') return {};
    name += ch;
  }
  return name;
}

// The value of hexadecimal or decimal digits; 0 when they are not a number.
uint32_t number(const std::string& digits, int base) {
  if (digits.empty() || digits.size() > 8) return 0;
  uint64_t v = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return 0;
    v = v * uint64_t(base) + uint64_t(d);
  }
  return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}

// The glyph of a named entity: the font's glyph of that PostScript name, else the glyph mapped
// to the name's code in the reference list or to the value of a uni name.
uint16_t glyphOfName(const std::string& name) {
  if (uint16_t g = TTHMOD::FINDDEFPSNAMES(name)) return g;
  uint32_t code = ZELK3H::GLYPHNAMETOUCODE(name);
  if (code == 0) code = TTHMOD::FINDSTDPSNAMES(name);
  return code == 0 ? 0 : TTHMOD::GETCMAPEX(code);
}

// A numeric entity at text[at] ("&#..;" or "&#x..;"): its code and the position of its ";".
bool numericEntity(const std::string& text, size_t at, uint32_t& code, size_t& end) {
  if (at >= text.size() || text[at] != '&' || text.size() - at < 3) return false;
  char kind = ' ';
  int32_t length = 0;
  const std::string digits = GETEXTCHAR(kind, length, text.substr(at + 1));
  if (length < 1 || kind == ' ') return false;
  code = number(digits, kind == 'x' ? 16 : 10);
  end = at + static_cast<size_t>(length);
  return true;
}

}  // namespace

std::string GETEXTCHAR(char& kind, int32_t& length, const std::string& text) {
  length = 0;
  kind = ' ';
  if (!text.empty() && text[0] == '&') return {};
  size_t from = 0;
  if (!text.empty() && text[0] == '#') {
    kind = '#';
    from = 1;
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) {
      kind = 'x';
      from = 2;
    }
  }
  return collect(text, from, length);
}

uint16_t GETEXTCHARWIDE(int32_t& length, const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t u : text) bytes += static_cast<char>(u < 256 ? u : '?');
  length = 0;
  if (!bytes.empty() && bytes[0] == '&') return 0;
  int32_t len = 0;
  const std::string name = collect(bytes, 0, len);
  if (len < 1) return 0;
  uint16_t g = TTHMOD::FINDDEFPSNAMES(name);
  if (g == 0) {
    uint32_t code = ZELK3H::GLYPHNAMETOUCODE(name);
    if (code == 0) code = TTHMOD::FINDSTDPSNAMES(name);
    if (code == 0 && name.size() >= 3 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
      code = number(name.substr(2), 16);
    g = code == 0 ? 0 : TTHMOD::GETCMAPEX(code);
  }
  length = g == 0 ? 0 : len;
  return g;
}

void PV_PARSEPREVIEW(TPreview& p, const std::string& text) {
  p.parsed = 1;
  p.rendered = 0;
  p.slotGlyph.fill(0);
  p.slotCount = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n && p.slotCount < MAXSLOTS; ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    uint16_t g = 0;
    char kind = ' ';
    int32_t length = 0;
    std::string name;
    if (ch == '&' && n - i - 1 >= 2) name = GETEXTCHAR(kind, length, text.substr(i + 1));
    if (length < 1) {
      g = TTHMOD::GETCMAPEX(ch);
    } else {
      if (kind == ' ') {
        g = glyphOfName(name);
      } else {
        uint32_t code = number(name, kind == 'x' ? 16 : 10);
        size_t end = i + static_cast<size_t>(length);
        // a character above the basic plane stored as the two halves of its surrogate pair
        uint32_t low = 0;
        size_t lowEnd = 0;
        if (code >= 0xD800 && code <= 0xDBFF && numericEntity(text, end + 1, low, lowEnd) && low >= 0xDC00 &&
            low <= 0xDFFF) {
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          length = static_cast<int32_t>(lowEnd - i);
        }
        g = TTHMOD::GETCMAPEX(code);
      }
      i += static_cast<size_t>(length);
    }
    p.slotGlyph[static_cast<size_t>(++p.slotCount)] = g;
  }
}

std::string PREVIEWTEXTFROMUTF16(const std::u16string& typed) {
  std::string out;
  for (size_t i = 0; i < typed.size(); ++i) {
    uint32_t u = typed[i];
    if (u == '\r' || u == '\n') continue;
    if (u <= 127) {
      out += static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < typed.size() && typed[i + 1] >= 0xDC00 && typed[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(typed[i + 1]) - 0xDC00);
      ++i;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%04X;", u);
    out += buf;
  }
  return out;
}

}  // namespace FREETYPEINT
