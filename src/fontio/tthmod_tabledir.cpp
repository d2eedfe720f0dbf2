// The table directory, its lookups and the checksum pass.
#include "fontio/tthmod_tabledir.h"

#include <algorithm>

#include "model/seams.h"

namespace TTHMOD {

TTABLEDIR TABLEDIR{};
uint16_t NUMTABLES = 0;
std::array<uint8_t, 12> OFFSETTABLE{};
std::array<uint8_t, 12> SOURCEHEADER{};
TTABLEDIR SOURCEDIR{};
std::array<uint8_t, 12> TTCHEADER{};
std::string SOURCEFILE;
uint16_t TEMPCOUNT = 0;
uint32_t TABLEPOS = 0;
int32_t ETRACK = 0;
int32_t ERRORL = 0;
TREADDAMAGE READDAMAGE;
std::string THISINSTR;

std::array<uint8_t, 54> HEADTABLE{};
std::array<uint8_t, 36> HHEATABLE{};
std::array<uint8_t, 36> VHEATABLE{};
std::array<uint8_t, 32> MAXPTABLE{};
std::array<uint8_t, 100> OS2TABLE{};
std::array<uint8_t, 32> POSTTABLE{};
uint16_t NUMHMETRICS = 0;
uint16_t EXTRAHMETRICS = 0;
uint16_t NUMVMETRICS = 0;
TKERNHEADER KERNHEADER{};
TNAMESDATA NAMESDATA{};
uint16_t NAMECOUNT = 0;
uint16_t LOCAFORMAT = 0;
std::array<uint32_t, MAXGLYPHS + 1> LOCALONG{};
std::array<uint16_t, MAXGLYPHS + 1> LOCASHORT{};
uint16_t GLYPHCOUNT = 0;
bool HASHINT = false;

TTABLETYPE TAG(const char (&s)[5]) { return {s[0], s[1], s[2], s[3]}; }

bool VALIDTABLETAG(const TTABLETYPE& tag) {
  bool space = false;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(tag[i]);
    if (c < 0x20 || c > 0x7E || (space && c != ' ')) return false;
    space = c == ' ';
  }
  return tag[0] != ' ';
}

std::string TAGTEXT(const TTABLETYPE& tag) {
  std::string t(tag.data(), 4);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string TAGBYTES(const TTABLETYPE& tag) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s;
  for (char c : tag) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) s += c;
    else s += std::string("\\x") + hex[u >> 4] + hex[u & 15];
  }
  return s;
}

std::string TAGLIST(const std::vector<TTABLETYPE>& tags) {
  std::string s;
  for (size_t i = 0; i < tags.size(); ++i) s += (i ? ", " : "") + TAGTEXT(tags[i]);
  return s;
}

namespace {

int32_t findIn(const TTABLEDIR& dir, uint32_t count, const TTABLETYPE& tag) {
  const uint32_t n = std::min<uint32_t>(count, TABLESEARCHLIMIT);
  for (uint32_t i = 1; i <= n; ++i)
    if (dir[i].tag() == tag) return int32_t(i);
  return 0;
}

}  // namespace

int32_t TABLEINDEX(const TTABLETYPE& tag) { return findIn(TABLEDIR, NUMTABLES, tag); }

int32_t OTABLEINDEX(const TTABLETYPE& tag) { return findIn(SOURCEDIR, SOURCENUMTABLES(), tag); }

int32_t REMOVEOTABLEINDEX(const TTABLETYPE& tag) {
  const int32_t i = OTABLEINDEX(tag);
  if (i > 0) SOURCEDIR[i].setTag(TAG("XXXX"));
  return i;
}

bool READTABLE(zelk::ByteReader& f, const TTABLETYPE& tag, void* buffer, uint32_t length) {
  const int32_t i = TABLEINDEX(tag);
  if (i == 0) return false;
  const TTableRecord& rec = TABLEDIR[i];
  TABLEPOS = rec.offset();
  if (!f.seek(TABLEPOS)) return true;  // nothing to read: the buffer keeps its contents
  const size_t avail = std::min<size_t>({length, rec.length(), f.remaining()});
  f.bytes(buffer, avail);
  return true;
}

std::optional<zelk::ByteReader> TABLEREADER(zelk::ByteReader& f, const TTABLETYPE& tag) {
  const int32_t i = TABLEINDEX(tag);
  if (i == 0) return std::nullopt;
  const TTableRecord& rec = TABLEDIR[i];
  if (!f.inRange(rec.offset(), rec.length())) return std::nullopt;
  return zelk::ByteReader(f.data() + rec.offset(), rec.length());
}

std::vector<TREPEATEDTAG> REPEATEDTAGS;

namespace {

// A count as the messages write it, its thousands set off by commas: "23,236".
std::string grouped(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string timesWords(size_t n) { return n == 2 ? "twice" : std::to_string(n) + " times"; }

// Where a record's table lies, as the notices give it: "660 bytes at byte 24,180".
std::string placeWords(const TTableRecord& r) {
  return grouped(r.length()) + (r.length() == 1 ? " byte" : " bytes") + " at byte " + grouped(r.offset());
}

// Leaves the last record of every tag in the directory's n records, in their order, and notes the
// others in REPEATEDTAGS; the count kept.
uint16_t keepLastOfEachTag(uint16_t n) {
  uint16_t kept = 0;
  for (uint16_t i = 1; i <= n; ++i) {
    const TTABLETYPE t = TABLEDIR[i].tag();
    uint16_t last = i;
    for (uint16_t j = i + 1; j <= n; ++j)
      if (TABLEDIR[j].tag() == t) last = j;
    if (last == i) {
      TABLEDIR[++kept] = TABLEDIR[i];
      continue;
    }
    auto it = std::find_if(REPEATEDTAGS.begin(), REPEATEDTAGS.end(), [&](const TREPEATEDTAG& r) { return r.tag == t; });
    if (it == REPEATEDTAGS.end()) it = REPEATEDTAGS.insert(REPEATEDTAGS.end(), TREPEATEDTAG{t, {}, TABLEDIR[last]});
    it->leftOut.push_back(TABLEDIR[i]);
  }
  for (uint16_t i = kept + 1; i <= n; ++i) TABLEDIR[i] = TTableRecord{};
  return kept;
}

}  // namespace

std::string REPEATEDTAGSNOTICE() {
  if (REPEATEDTAGS.empty()) return {};
  std::string text = "The font's table directory is damaged: it lists ";
  for (size_t k = 0; k < REPEATEDTAGS.size(); ++k) {
    const TREPEATEDTAG& r = REPEATEDTAGS[k];
    text += (k == 0 ? "" : k + 1 == REPEATEDTAGS.size() ? " and " : ", ") + TAGTEXT(r.tag) + " " +
            timesWords(r.leftOut.size() + 1);
  }
  text += ".";
  // one paragraph a tag
  for (const TREPEATEDTAG& r : REPEATEDTAGS) {
    const size_t n = r.leftOut.size();
    text += "\n\n" + TAGTEXT(r.tag) + " is read from the last of these records (" + placeWords(r.kept) +
            "), as other programs read it. " + (n == 1 ? "The other (" : "The others (");
    for (size_t k = 0; k < n; ++k) text += (k == 0 ? "" : "; ") + placeWords(r.leftOut[k]);
    text += n == 1 ? ") is left out: it is not read, and saving does not write it."
                   : ") are left out: they are not read, and saving does not write them.";
  }
  return text;
}

std::string REPEATEDTAGSREASON() {
  if (REPEATEDTAGS.empty()) return {};
  std::vector<TTABLETYPE> tags;
  for (const TREPEATEDTAG& r : REPEATEDTAGS) tags.push_back(r.tag);
  if (tags.size() == 1)
    return "Its table directory lists " + TAGTEXT(tags[0]) + " " + timesWords(REPEATEDTAGS[0].leftOut.size() + 1) +
           ": the last of these records is read, as other programs read it.";
  return "Its table directory lists " + TAGLIST(tags) +
         " more than once: the last record of each is read, as other programs read it.";
}

bool NEEDEDTABLE(const TTABLETYPE& tag) {
  for (const char* t : {"head", "hhea", "maxp", "hmtx", "cmap", "name", "loca", "glyf", "CFF "})
    if (tag == TTABLETYPE{t[0], t[1], t[2], t[3]}) return true;
  return false;
}

std::vector<TTableRecord> CUTTABLES;
uint64_t CUTTABLESFILESIZE = 0;

namespace {

// Where a record's table lies against the end of a file of `size` bytes: "28 bytes at byte 85,348;
// the file ends 1 byte before its end".
std::string cutWords(const TTableRecord& r, uint64_t size) {
  const uint64_t end = uint64_t(r.offset()) + r.length();
  const uint64_t missing = r.offset() >= size ? r.length() : end - size;
  return placeWords(r) + (r.offset() >= size ? "; the file ends at byte " + grouped(size) + ", before it begins"
                                             : "; the file ends " + grouped(missing) + (missing == 1 ? " byte" : " bytes") +
                                                   " before its end");
}

// Leaves the records of tables that run past the end of the file (size bytes) out of the
// directory's n records, in their order, and notes them in CUTTABLES; the count kept. 0 with
// READDAMAGE set when such a table is one the font cannot be read without.
uint16_t leaveOutCutTables(uint16_t n, uint64_t size) {
  uint16_t kept = 0;
  for (uint16_t i = 1; i <= n; ++i) {
    const TTableRecord r = TABLEDIR[i];
    if (uint64_t(r.offset()) + r.length() <= size) {
      TABLEDIR[++kept] = r;
      continue;
    }
    if (NEEDEDTABLE(r.tag())) {
      READDAMAGE = {ETRACK, "Its " + TAGTEXT(r.tag()) + " table runs past the end of the file (" + cutWords(r, size) +
                                "), and a font cannot be read without it."};
      return 0;
    }
    CUTTABLES.push_back(r);
  }
  for (uint16_t i = kept + 1; i <= n; ++i) TABLEDIR[i] = TTableRecord{};
  return kept;
}

}  // namespace

std::string CUTTABLESNOTICE() {
  if (CUTTABLES.empty()) return {};
  const bool one = CUTTABLES.size() == 1;
  std::string text = "The font's file is cut short: it ends before the end of " +
                     (one ? std::string("a table") : std::to_string(CUTTABLES.size()) + " tables") + ".\n";
  for (const TTableRecord& r : CUTTABLES) text += "\n" + TAGBYTES(r.tag()) + ": " + cutWords(r, CUTTABLESFILESIZE);
  text += one ? "\n\nThe table is left out: it is not read, and saving does not copy it."
              : "\n\nThese tables are left out: they are not read, and saving does not copy them.";
  return text;
}

bool READDIRECTORY(zelk::ByteReader& f) {
  OFFSETTABLE.fill(0);
  NUMTABLES = 0;
  TABLEDIR.fill(TTableRecord{});
  REPEATEDTAGS.clear();
  CUTTABLES.clear();
  CUTTABLESFILESIZE = f.size();
  if (!f.bytes(OFFSETTABLE.data(), 12)) return false;
  const uint16_t n = IMG16(OFFSETTABLE.data(), 4);
  bool ok = n <= MAXTABLES && f.has(size_t(n) * 16);
  uint16_t whole = 0;  // the records of tables the file holds whole
  if (ok) {
    for (uint16_t i = 1; i <= n; ++i) f.bytes(TABLEDIR[i].raw.data(), 16);
    // a table the file ends within (or before) is left out, unless the font needs it
    whole = leaveOutCutTables(n, f.size());
    ok = whole > 0 || n == 0;
  }
  if (!ok) {
    // A directory that cannot be trusted is dropped whole: no table is found in it.
    TABLEDIR.fill(TTableRecord{});
    CUTTABLES.clear();
    zelk::putBE16(OFFSETTABLE.data() + 4, 0);
  } else {
    // a tag listed again: the last of its records is the table, as other programs take it
    NUMTABLES = keepLastOfEachTag(whole);
    zelk::putBE16(OFFSETTABLE.data() + 4, NUMTABLES);
  }
  SOURCEHEADER = OFFSETTABLE;
  SOURCEDIR = TABLEDIR;
  return ok;
}

bool READCHECKS(const std::string& fileName) {
  const auto bytes = zelk::readWholeFile(fileName);
  if (!bytes) return false;
  const std::vector<uint8_t>& b = *bytes;
  // A LONGWORD at pos, with bytes beyond the end of the file read as zero (the last padding).
  auto word = [&b](size_t pos) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (pos + k < b.size() ? b[pos + k] : 0u);
    return v;
  };
  uint32_t total = 0;
  const uint16_t n = std::min<uint16_t>(NUMTABLES, MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i) {
    TTableRecord& rec = TABLEDIR[i];
    const size_t off = rec.offset();
    if (off > b.size()) return false;
    uint32_t sum = 0;
    const size_t words = (size_t(rec.length()) + 3) / 4;
    for (size_t w = 0; w < words; ++w) sum += word(off + 4 * w);
    total += sum;
    rec.setCheckSum(sum);
  }
  for (int k = 0; k < 3; ++k) total += IMG32(OFFSETTABLE.data(), 4 * k);
  for (uint16_t i = 1; i <= n; ++i)
    for (int k = 0; k < 4; ++k) total += IMG32(TABLEDIR[i].raw.data(), 4 * k);
  zelk::putBE32(HEADTABLE.data() + 8, 0xB1B0AFBAu - total);
  return true;
}

}  // namespace TTHMOD
