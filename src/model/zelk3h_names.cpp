// The language list of the name store: clearing, language lookup and the display order.
#include <charconv>

#include "model/zelk3h_records.h"

namespace ZELK3H {

void ZERONAMES() {
  for (int lang = 1; lang <= MAXLANG; ++lang) {
    for (auto& s : NTABLE.LNAME[lang].NAMES)
      if (!s.empty()) s.clear();
    NTABLE.LNAME[lang].COPYFLAG.fill(0);
  }
  NTABLE.LANGFLAG.fill(0);
  HAVELANG.fill(0);
}

uint16_t GETLANGUAGE(uint16_t lcid) {
  const int n = NUMLCID < MAXLANG ? NUMLCID : MAXLANG;
  for (int lang = 1; lang <= n; ++lang) {
    if (lang == 2) continue;  // the Macintosh names are never chosen by a Windows id
    if (NTABLE.LCID[lang] == lcid) {
      HAVELANG[lang] = 1;
      return static_cast<uint16_t>(lang);
    }
  }
  // The primary language with the default sub-language.
  const uint16_t primary = static_cast<uint16_t>(0x0400 + (lcid & 0x03FF));
  for (int lang = 1; lang <= n; ++lang) {
    if (lang == 2 || HAVELANG[lang]) continue;
    if (NTABLE.LCID[lang] == primary) return static_cast<uint16_t>(lang);
  }
  return 0;
}

namespace {
// Decimal text, or hexadecimal after "$"; 0 when the text is not a number.
uint16_t idFromText(const std::string& text) {
  int base = 10;
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '$') { base = 16; ++b; }
  unsigned long v = 0;
  auto [p, ec] = std::from_chars(b, e, v, base);
  if (ec != std::errc() || p != e || b == e) return 0;
  return static_cast<uint16_t>(v);
}
}  // namespace

void ADDLANG(const std::string& name, const std::string& id) {
  if (NUMLCID >= MAXLANG) return;  // the store holds 135 languages
  NUMLCID += 1;
  NTABLE.LANGNAME[NUMLCID] = name;
  NTABLE.LCID[NUMLCID] = idFromText(id);
  ADDORD(NUMLCID);
}

void ADDORD(int32_t n) {
  if (n < 1 || n > MAXLANG) return;
  auto& order = NTABLE.ORDER;
  for (int32_t p = 2; p <= n; ++p) {
    const uint16_t lang = order[p];
    if (lang >= 1 && lang <= MAXLANG && NTABLE.LCID[lang] > NTABLE.LCID[n]) {
      for (int32_t q = n; q > p; --q) order[q] = order[q - 1];
      order[p] = static_cast<uint16_t>(n);
      return;
    }
  }
  order[n] = static_cast<uint16_t>(n);
}

}  // namespace ZELK3H
