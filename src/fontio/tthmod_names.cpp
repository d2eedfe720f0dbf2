// The name table of a saved font: building the records from the name store, writing their
// strings, and renaming the font.
#include "fontio/tthmod_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/hooklist.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"

namespace TTHMOD {

TVARNAMESHOOK VARNAMESHOOK = HOOKLIST::AWAITED(VARNAMESHOOK, "TTHMOD::VARNAMESHOOK");
bool OTHERNAMESKEPT = true;
std::function<bool(uint16_t instance, uint16_t& subfamilyID, uint16_t& psNameID)> INSTANCENAMESHOOK = HOOKLIST::AWAITED(INSTANCENAMESHOOK, "TTHMOD::INSTANCENAMESHOOK");

namespace {

using ZELK3H::NTABLE;

std::string narrow(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(c < 256 ? char(c) : '?');
  return out;
}
std::u16string widen(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char c : s) out.push_back(char16_t(c));
  return out;
}
std::u16string trimmed(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.substr(a, b - a);
}
uint8_t& inherit(int lang, int id) { return NTABLE.LNAME[lang].COPYFLAG[id + 1]; }

// The PostScript name made from family and style, cut to the longest name a font may carry.
std::string makePsName(const std::string& family, const std::string& style) {
  std::string s = NOSPACES(family) + "-" + NOSPACES(style);
  if (s.size() > MAXPSNAMELEN) s.resize(MAXPSNAMELEN);
  return s;
}

// A record of the opened font's name table; `modelled` marks a record from ID 256 on whose text
// the name reader handed the variation model.
struct TSourceName {
  uint16_t platform, encoding, language, nameID;
  std::u16string text;
  bool modelled = false;
};

// The records of the opened font's name table, read from its work copy; `keep` chooses them by
// their platform, encoding, language and name ID (it sees every record, in table order, and may
// mark the ones it keeps).
template <typename Keep>
std::vector<TSourceName> sourceNames(Keep&& keep) {
  std::vector<TSourceName> out;
  const uint16_t n = std::min<uint16_t>(SOURCENUMTABLES(), MAXTABLES);
  int32_t idx = 0;
  for (uint16_t i = 1; i <= n && !idx; ++i)
    if (SOURCEDIR[i].tag() == TAG("name")) idx = i;
  if (!idx || SOURCEFILE.empty() || !READWORKBYTES(SOURCEFILE)) return out;
  const std::span<const uint8_t> work = WORKBYTES();
  const uint64_t from = SOURCEDIR[idx].offset(), len = SOURCEDIR[idx].length();
  if (from > work.size() || len > work.size() - from) return out;
  const uint8_t* const table = work.data() + from;
  zelk::ByteReader r(table, size_t(len));
  r.skip(2);
  const uint16_t count = r.u16be(), storage = r.u16be();
  for (uint32_t k = 0; k < count && r.ok(); ++k) {
    TSourceName s{r.u16be(), r.u16be(), r.u16be(), r.u16be(), {}};
    const uint16_t length = r.u16be(), offset = r.u16be();
    if (!r.ok() || !keep(s)) continue;
    const size_t at = size_t(storage) + offset;
    if (!r.inRange(at, length)) continue;
    const uint8_t* p = table + at;
    const bool wide = NAMEISWIDE(s.platform, s.encoding);
    if (wide) {
      for (size_t j = 0; j + 1 < length; j += 2) s.text.push_back(char16_t(zelk::getBE16(p + j)));
    } else {
      for (size_t j = 0; j < length; ++j) s.text.push_back(char16_t(p[j]));
    }
    out.push_back(std::move(s));
  }
  return out;
}

// True when the name store holds the record: IDs 0 to 22 of the Macintosh English names, of the
// Unicode-platform names (encoding 3 is the one written), and of the Windows languages of the
// language table in the encoding written.
bool heldInStore(const TSourceName& s) {
  if (s.nameID > 22) return false;
  if (s.platform == 1) return s.encoding == 0 && s.language == 0;
  if (s.platform == 0) return s.encoding == 3;
  if (s.platform != 3 || s.encoding != (ZELK3H::METRICS.SYMBOL != 0 ? 0 : 1)) return false;
  for (int L = 1; L <= ZELK3H::MAXLANG; ++L)
    if (L != 2 && L != 3 && NTABLE.LCID[L] == s.language) return true;
  return false;
}

// True when a Windows language id reaches a language of the name store, as the name reader looks
// it up (the language itself, else its primary language with the default sub-language), without
// marking the language found.
bool windowsLanguageHeld(uint16_t lcid) {
  const int n = std::min<int>(ZELK3H::NUMLCID, ZELK3H::MAXLANG);
  const uint16_t primary = uint16_t(0x0400 + (lcid & 0x03FF));
  for (int L = 1; L <= n; ++L)
    if (L != 2 && NTABLE.LCID[L] == lcid) return true;
  for (int L = 1; L <= n; ++L)
    if (L != 2 && !ZELK3H::HAVELANG[L] && NTABLE.LCID[L] == primary) return true;
  return false;
}

// The opened font's records that are written as the font has them: below ID 256 those the name
// store does not hold (languages outside the language table, other platforms and encodings, IDs
// 23 to 255), unless renaming dropped the other languages; from ID 256 on (the names its layout
// features, fvar, STAT and palettes refer to) every one, only the English ones once renaming
// dropped the other languages. Records from ID 256 on are marked when the name reader took their
// text into the variation model: among the first 1024 records it keeps (IDs up to 30, and from
// 256 on those of languages 0 and 0x0409), the ones of IDs 256 to 32766 that it sorts into a
// language of the store (Macintosh English, the Unicode platform, a Windows language it knows).
std::vector<TSourceName> keptSourceNames() {
  uint32_t read = 0;
  return sourceNames([&read](TSourceName& s) {
    const bool english = s.language == 0 || s.language == 0x0409;
    if (s.nameID <= 30 || (s.nameID >= 256 && s.nameID <= 32767 && english)) ++read;
    if (s.nameID < 256) return OTHERNAMESKEPT && !heldInStore(s);
    const bool sorted = s.platform == 0 || (s.platform == 1 && s.encoding == 0 && s.language == 0) ||
                        (s.platform == 3 && windowsLanguageHeld(s.language));
    s.modelled = read <= MAXNAMERECORDS && english && s.nameID <= 32766 && sorted;
    return OTHERNAMESKEPT || english;
  });
}

// The text in the Macintosh byte encoding, one byte per code unit as the Macintosh records hold
// it; false when a character has no byte there.
bool macBytes(const std::u16string& text, std::u16string& bytes) {
  bytes.clear();
  for (char16_t c : text) {
    int b = c < 0x7F ? int(c) : 128;
    if (c >= 0x7F)
      while (b <= 255 && ZELK3H::APPLEMAP[size_t(b) + 1] != c) ++b;
    if (b > 255) return false;
    bytes.push_back(char16_t(b));
  }
  return true;
}

// The names from ID 256 on of a variable font against the opened font's records: the model holds
// one 8-bit text per ID (the low byte of each character of the last record the reader took), so
// an ID whose text is still the one the reader made is unedited, and all its records are written
// as the font has them; an edited ID (a new one included) takes its new text.
struct THighNames {
  std::vector<TSourceName> source;            // the records kept (see keptSourceNames)
  std::map<uint16_t, std::u16string> edited;  // edited IDs and their texts (empty: removed)
};

// The records kept, and for a variable font the edited names.
THighNames highNames(bool variable) {
  THighNames v;
  v.source = keptSourceNames();
  if (!variable) return v;
  std::map<uint16_t, std::string> asRead;
  for (const TSourceName& s : v.source) {
    if (!s.modelled) continue;
    std::string narrow;
    for (char16_t c : s.text) narrow.push_back(char(c & 0xFF));
    asRead[s.nameID] = std::move(narrow);
  }
  if (VARNAMESHOOK)
    for (const auto& [id, text] : VARNAMESHOOK()) {
      if (id < 256) continue;
      const auto it = asRead.find(id);
      if (text != (it == asRead.end() ? std::string() : it->second)) v.edited[id] = widen(text);
    }
  return v;
}

void setRecord(uint16_t k, uint16_t platform, uint16_t encoding, uint16_t language, uint16_t nameID,
               const std::u16string& text) {
  TNAMERECORD& rec = NAMESDATA.records[k];
  rec.raw.fill(0);
  zelk::putBE16(rec.raw.data(), platform);
  zelk::putBE16(rec.raw.data() + 2, encoding);
  zelk::putBE16(rec.raw.data() + 4, language);
  zelk::putBE16(rec.raw.data() + 6, nameID);
  zelk::putBE16(rec.raw.data() + 8, uint16_t(text.size()));
  NAMESDATA.strings[k] = text;
}

std::u16string varNameText(uint16_t id) {
  if (id >= 1 && id <= 22) return NTABLE.name(1, id);  // an instance may be named by the font's own names
  if (!VARNAMESHOOK) return {};
  for (const auto& [nid, text] : VARNAMESHOOK())
    if (nid == id) return widen(text);
  return {};
}

}  // namespace

// ---- checks and small strings --------------------------------------------------------------------
bool INVALIDPSNAME() {
  const std::string s = narrow(NTABLE.name(1, 6));
  if (s.empty() || s.size() > MAXPSNAMELEN) return true;
  for (unsigned char c : s) {
    if (c < 0x21 || c > 0x7E) return true;
    if (std::strchr("[](){}<>/%", c)) return true;
  }
  return false;
}

std::string NOSPACES(const std::string& s) {
  std::string out;
  const size_t n = std::min<size_t>(s.size(), 44);
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

std::string MAKETIMESTRING() {
  WINDOWS2::TSYSTEMTIME t{};
  WINDOWS2::GETSYSTEMTIME(t);
  return std::to_string(t.wYear) + ":" + std::to_string(t.wMonth) + ":" + std::to_string(t.wDay);
}

// ---- records ---------------------------------------------------------------------------------------
uint16_t ADD_VARNAMES(uint16_t count) {
  if (count == 0) return count;
  const TNAMERECORD before = NAMESDATA.records[count];
  const uint16_t platform = before.platformID(), encoding = before.encodingID(), language = before.languageID();
  // The edited names that the font has no record of on this platform for: the records it has
  // take the new text where they stand (see MAKENAMES).
  const THighNames v = highNames(true);
  for (const auto& [id, text] : v.edited) {
    if (count >= MAXNAMERECORDS) break;
    if (text.empty()) continue;
    const uint16_t nameID = id;  // a lambda may not name a structured binding (older compilers)
    const bool recorded = std::any_of(v.source.begin(), v.source.end(), [&](const TSourceName& s) {
      return s.modelled && s.nameID == nameID && s.platform == platform;
    });
    if (recorded) continue;
    std::u16string written = text;
    // a Macintosh record holds Mac Roman bytes: a name with a character it lacks gets none
    if (!NAMEISWIDE(platform, encoding) && !macBytes(text, written)) continue;
    setRecord(++count, platform, encoding, language, id, written);
  }
  return count;
}

bool MAKENAMES(uint16_t instance) {
  NAMECOUNT = 0;
  if (trimmed(NTABLE.name(1, 2)).empty()) NTABLE.setName(1, 2, u"Regular");
  if (INVALIDPSNAME()) {
    const std::u16string ps = widen(makePsName(narrow(NTABLE.name(1, 1)), narrow(NTABLE.name(1, 2))));
    NTABLE.setName(1, 6, ps);
    NTABLE.setName(2, 6, ps);
  }
  if (NTABLE.name(2, 6).empty() && !inherit(2, 6)) NTABLE.setName(2, 6, NTABLE.name(1, 6));
  if (NTABLE.name(1, 3).empty()) {
    NTABLE.setName(1, 3, NTABLE.name(1, 1) + u"-" + NTABLE.name(1, 2) + u"-" + widen(MAKETIMESTRING()));
    if (!inherit(2, 3)) NTABLE.setName(2, 3, NTABLE.name(1, 3));
  }
  if (NTABLE.name(2, 3).empty() && !inherit(2, 3)) NTABLE.setName(2, 3, NTABLE.name(1, 3));

  std::u16string style, psname, unique, fullname;
  uint16_t subfamilyID = 0, psNameID = 0;
  const bool isInstance = instance > 0 && INSTANCENAMESHOOK && INSTANCENAMESHOOK(instance, subfamilyID, psNameID);
  if (isInstance) {
    style = varNameText(subfamilyID);
    psname = trimmed(varNameText(psNameID));
    if (psname.empty()) psname = widen(makePsName(narrow(NTABLE.name(1, 1)), narrow(style)));
    unique = NTABLE.name(1, 1) + u"-" + style + u"-" + widen(MAKETIMESTRING());
    // The full name: the typographic family where the font names one, else the family, then the
    // instance's style, so that no two instances of a font share it.
    const std::u16string family = trimmed(NTABLE.name(1, 16)).empty() ? NTABLE.name(1, 1) : NTABLE.name(1, 16);
    fullname = trimmed(family) + u" " + trimmed(style);
  }

  const auto& m = ZELK3H::METRICS;
  if (m.NAMEVERSION) {
    const int32_t high = int32_t(m.fontRevision) >> 16;
    int64_t frac = zelk::pround(float(uint32_t(m.fontRevision) & 0xFFFF) / 65.536f);
    int64_t whole = high;
    if (frac >= 1000) {
      whole += 1;
      frac -= 1000;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "Version %lld.%03lld", static_cast<long long>(whole), static_cast<long long>(frac));
    NTABLE.setName(1, 5, widen(buf));
    inherit(2, 5) = 1;
  }
  NTABLE.LANGFLAG[1] = 1;
  NTABLE.LANGFLAG[2] = 1;

  uint16_t count = 0;
  // Every font keeps the names of IDs 256 and up that its name table has; a variable font's axis
  // and instance names edited since take their new text, and a name the font has no Windows
  // English or Macintosh record of gets one after those languages' records.
  const bool varNames = m.VARSTATE == 3 && VARNAMESHOOK;
  for (int k = 1; k <= ZELK3H::MAXLANG; ++k) {
    const int L = NTABLE.ORDER[k];
    if (L < 1 || L > ZELK3H::MAXLANG || !NTABLE.LANGFLAG[L]) continue;
    const uint16_t platform = L == 2 ? 1 : (L == 3 ? 0 : 3);
    const uint16_t encoding = L == 3 ? 3 : ((L == 2 || m.SYMBOL != 0) ? 0 : 1);
    const uint16_t language = NTABLE.LCID[L];
    for (int i = 0; i <= 22 && count < MAXNAMERECORDS; ++i) {
      const bool inh = inherit(L, i) != 0;
      // a name of spaces alone is a name the font has (a record whose text is only spaces is
      // written as it came); only an empty one writes no record
      if (NTABLE.name(L, i).empty() && !(inh && !NTABLE.name(1, i).empty())) continue;
      std::u16string text = inh ? NTABLE.name(1, i) : NTABLE.name(L, i);
      if (isInstance && i == 2) text = style;
      if (isInstance && i == 3) text = unique;
      if (isInstance && i == 4) text = fullname;
      if (isInstance && i == 6) text = psname;
      if (isInstance && i == 17) text = style;
      setRecord(++count, platform, encoding, language, uint16_t(i), text);
    }
    if (varNames && count > 0 &&
        ((language == 0x0409 && platform == 3 && encoding == 1) || (language == 0 && platform == 1 && encoding == 0))) {
      const TNAMERECORD& last = NAMESDATA.records[count];
      if (last.platformID() == platform && last.languageID() == language) count = ADD_VARNAMES(count);
    }
  }
  // The opened font's records as it has them; in a variable font, those of an edited name that
  // the model holds take its new text in their own encoding (UTF-16, or Mac Roman bytes where
  // every character has one: else the Macintosh record stays as it was), and go with a name
  // removed.
  const THighNames kept = highNames(varNames);
  for (const TSourceName& s : kept.source) {
    if (count >= MAXNAMERECORDS) break;
    std::u16string text = s.text;
    const auto edit = kept.edited.find(s.nameID);
    if (s.modelled && edit != kept.edited.end()) {
      if (edit->second.empty()) continue;
      if (NAMEISWIDE(s.platform, s.encoding)) {
        text = edit->second;
      } else if (s.platform == 1 && s.encoding == 0) {
        std::u16string bytes;
        if (macBytes(edit->second, bytes)) text = std::move(bytes);
      }
    }
    setRecord(++count, s.platform, s.encoding, s.language, s.nameID, text);
  }
  // The records in the order the name table wants: platform, encoding, language, name ID.
  {
    std::vector<std::pair<TNAMERECORD, std::u16string>> all;
    all.reserve(count);
    for (uint32_t k = 1; k <= count; ++k) all.push_back({NAMESDATA.records[k], std::move(NAMESDATA.strings[k])});
    auto key = [](const TNAMERECORD& r) {
      return std::tuple(r.platformID(), r.encodingID(), r.languageID(), r.nameID());
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
    for (uint32_t k = 1; k <= count; ++k) {
      NAMESDATA.records[k] = all[k - 1].first;
      NAMESDATA.strings[k] = std::move(all[k - 1].second);
    }
  }
  NAMECOUNT = count;
  zelk::putBE16(NAMESDATA.header.data(), 0);
  zelk::putBE16(NAMESDATA.header.data() + 2, count);
  zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(12 * count + 6));
  return true;
}

uint32_t NAMESTORAGESIZE() {
  const auto names = std::make_unique<ZELK3H::tntable>(NTABLE);
  const auto records = std::make_unique<TNAMESDATA>(NAMESDATA);
  const uint16_t count = NAMECOUNT;
  MAKENAMES(0);
  uint64_t bytes = 0;
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    const TNAMERECORD& rec = NAMESDATA.records[k];
    const bool wide = NAMEISWIDE(rec.platformID(), rec.encodingID());
    bytes += NAMESDATA.strings[k].size() * (wide ? 2 : 1);
  }
  NTABLE = *names;
  NAMESDATA = *records;
  NAMECOUNT = count;
  return uint32_t(std::min<uint64_t>(bytes, UINT32_MAX));
}

uint32_t WRITENAMES(zelk::ByteWriter& f) {
  const size_t base = f.size();
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    TNAMERECORD& rec = NAMESDATA.records[k];
    const uint32_t offset = uint32_t(f.size() - base);
    const bool wide = NAMEISWIDE(rec.platformID(), rec.encodingID());
    const std::u16string& s = NAMESDATA.strings[k];
    for (char16_t c : s) {
      if (wide) f.u16be(uint16_t(c));
      else f.u8(c < 256 ? uint8_t(c) : uint8_t('?'));  // an 8-bit record cannot hold the character
    }
    zelk::putBE16(rec.raw.data() + 8, uint16_t(s.size() * (wide ? 2 : 1)));
    zelk::putBE16(rec.raw.data() + 10, uint16_t(offset));
  }
  return uint32_t(f.size() - base);
}

// ---- renaming --------------------------------------------------------------------------------------
void RENAMEFONT(const std::u16string& family, const std::u16string& style, const std::u16string& fullName,
                int32_t keep) {
  NTABLE.setName(1, 1, family);
  NTABLE.setName(1, 2, style);
  NTABLE.setName(1, 4, fullName);
  const std::u16string ps = widen(makePsName(narrow(family), narrow(style)));
  NTABLE.setName(1, 6, ps);
  NTABLE.setName(1, 3, family + u"-" + style + u"-" + widen(MAKETIMESTRING()));
  for (int id : {16, 17, 18, 20, 21, 22}) NTABLE.setName(1, id, u"");
  // the names in other languages that the store does not hold go with the languages dropped here
  if (keep == 0) OTHERNAMESKEPT = false;
  for (int L = 2; L <= ZELK3H::MAXLANG; ++L) {
    if (!NTABLE.LANGFLAG[L] && L != 2 && L != 3) continue;
    if (keep == 0 && L >= 4) {
      NTABLE.LANGFLAG[L] = 0;
      continue;
    }
    for (int id : {1, 2, 4}) {
      NTABLE.setName(L, id, u"");
      inherit(L, id) = 1;
    }
    for (int id : {16, 17, 18, 20, 21, 22}) {
      NTABLE.setName(L, id, u"");
      inherit(L, id) = 0;
    }
    inherit(L, 3) = 0;
    inherit(L, 6) = 0;
    if (L == 2) {
      NTABLE.setName(L, 3, NTABLE.name(1, 3));
      NTABLE.setName(L, 6, NTABLE.name(1, 6));
    } else {
      NTABLE.setName(L, 3, u"");
      NTABLE.setName(L, 6, u"");
    }
  }
}

}  // namespace TTHMOD
