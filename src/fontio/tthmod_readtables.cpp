// Readers of the font-wide tables and the fill of ZELK3H.METRICS.
#include "fontio/tthmod_readtables.h"

#include "fontio/tthmod_names.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fontio/colourvar_seams.h"
#include "fontio/tthmod_cffread.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_post.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/kernst.h"
#include "model/pascal.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

namespace {

using ZELK3H::METRICS;

bool has(const char (&tag)[5]) { return TABLEINDEX(TAG(tag)) != 0; }

uint32_t tableLength(const char (&tag)[5]) {
  const int32_t i = TABLEINDEX(TAG(tag));
  return i ? TABLEDIR[i].length() : 0;
}

// Reads a required table of at least `need` bytes into its image (up to size bytes).
template <size_t N>
bool readImage(zelk::ByteReader& f, const char (&tag)[5], std::array<uint8_t, N>& img, uint32_t need, uint32_t size = N) {
  if (!has(tag) || tableLength(tag) < need) return false;
  return READTABLE(f, TAG(tag), img.data(), std::min<uint32_t>(size, N));
}

std::u16string trimmed(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

// ---- name ----------------------------------------------------------------------------------------
bool READNAMETABLE(zelk::ByteReader& f) {
  NAMECOUNT = 0;
  NAMESDATA.header.fill(0);
  for (auto& s : NAMESDATA.strings) s.clear();
  auto t = TABLEREADER(f, TAG("name"));
  if (!t || !t->bytes(NAMESDATA.header.data(), 6)) return false;
  TABLEPOS = TABLEDIR[TABLEINDEX(TAG("name"))].offset();
  const uint16_t count = IMG16(NAMESDATA.header.data(), 2);
  const uint16_t storage = IMG16(NAMESDATA.header.data(), 4);
  if (!t->has(size_t(count) * 12) || storage > t->size()) return false;
  for (uint32_t k = 0; k < count; ++k) {
    TNAMERECORD rec;
    t->bytes(rec.raw.data(), 12);
    const uint16_t id = rec.nameID(), lang = rec.languageID();
    const bool wanted = id <= 30 || (id >= 256 && id <= 32767 && (lang == 0 || lang == 0x0409));
    if (!wanted || NAMECOUNT >= MAXNAMERECORDS) continue;
    NAMESDATA.records[++NAMECOUNT] = rec;
  }
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    const TNAMERECORD& rec = NAMESDATA.records[k];
    const size_t at = size_t(storage) + rec.offset();
    if (!t->inRange(at, rec.length())) return false;  // a string outside the table
    const bool wide = NAMEISWIDE(rec.platformID(), rec.encodingID());
    std::u16string s;
    const uint8_t* p = t->data() + at;
    if (wide) {
      for (size_t j = 0; j + 1 < rec.length(); j += 2) s.push_back(char16_t(zelk::getBE16(p + j)));
    } else {
      for (size_t j = 0; j < rec.length(); ++j) s.push_back(char16_t(p[j]));
    }
    NAMESDATA.strings[k] = std::move(s);
  }
  return true;
}

bool GETNAMES() {
  using ZELK3H::NTABLE;
  ZELK3H::ZERONAMES();
  OTHERNAMESKEPT = true;
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    const TNAMERECORD& rec = NAMESDATA.records[k];
    int slot = 0;
    // Macintosh names in other languages are kept apart, as the font has them (see MAKENAMES)
    if (rec.platformID() == 1 && rec.encodingID() == 0) slot = rec.languageID() == 0 ? 2 : 0;
    else if (rec.platformID() == 0) slot = 3;
    else if (rec.platformID() == 3) slot = ZELK3H::GETLANGUAGE(rec.languageID());
    if (slot < 1 || slot > ZELK3H::MAXLANG) continue;
    const uint16_t id = rec.nameID();
    if (id <= 22) {
      NTABLE.setName(slot, id, NAMESDATA.strings[k]);
      NTABLE.LANGFLAG[slot] = 1;
    } else if (id >= 256 && id <= 32766 && (rec.languageID() == 0 || rec.languageID() == 0x0409)) {
      // (the model holds the English names; a glyph data file keeps the other languages too)
      std::string narrow;
      for (char16_t c : NAMESDATA.strings[k]) narrow.push_back(char(c & 0xFF));
      COLOURVAR().SETVARNAME(id, narrow);
    }
  }
  auto emptyFirst = [&] { return trimmed(NTABLE.name(1, 1)).empty() && trimmed(NTABLE.name(1, 4)).empty(); };
  if (emptyFirst()) {
    NTABLE.LNAME[1] = NTABLE.LNAME[2];
    if (emptyFirst() && NTABLE.LANGFLAG[3]) NTABLE.LNAME[1] = NTABLE.LNAME[3];
  }
  for (int lang = 2; lang <= ZELK3H::MAXLANG; ++lang) {
    if (!NTABLE.LANGFLAG[lang]) continue;
    for (int id : {0, 1, 2, 4}) {
      if (NTABLE.name(lang, id) == NTABLE.name(1, id)) {
        NTABLE.setName(lang, id, u"");
        NTABLE.LNAME[lang].COPYFLAG[id + 1] = 1;
      }
    }
  }
  NTABLE.LANGFLAG[1] = 1;
  return true;
}

// ---- hhea, maxp ------------------------------------------------------------------------------------
bool READHHEAMAXP(zelk::ByteReader& f, bool cffOutlines, uint32_t outlineGlyphs) {
  auto missing = [](const std::string& table, bool listed, uint32_t bytes) {
    READDAMAGE = {ETRACK, "Its " + table + " table is " +
                              (listed ? "shorter than the " + std::to_string(bytes) + " bytes it needs." : std::string("missing."))};
    return false;
  };
  if (!readImage(f, "hhea", HHEATABLE, 36)) return missing("hhea", has("hhea"), 36);
  NUMHMETRICS = IMG16(HHEATABLE.data(), 34);
  if (!readImage(f, "maxp", MAXPTABLE, 6, cffOutlines ? 6 : 32)) return missing("maxp", has("maxp"), 6);
  NUMGLYPHS = IMG16(MAXPTABLE.data(), 4);
  // Outlines that hold more glyphs than maxp counts: every glyph of the outlines is read (the
  // layout tables and the character map may name them)
  if (outlineGlyphs > NUMGLYPHS && outlineGlyphs <= 0xFFFF) {
    MAXPSHORT = {NUMGLYPHS, outlineGlyphs, 0, !cffOutlines};
    NUMGLYPHS = uint16_t(outlineGlyphs);
  }
  SOURCEGLYPHCOUNT = NUMGLYPHS;
  if (NUMGLYPHS == 0xFFFF) { NUMGLYPHS = 0xFFFE; ERRORL = 1; }
  if (NUMHMETRICS == 0xFFFF) { NUMHMETRICS = 0xFFFE; ERRORL = 1; }
  // Every glyph needs a metric, and there cannot be more long metrics than glyphs.
  if (NUMHMETRICS > NUMGLYPHS || (NUMHMETRICS == 0 && NUMGLYPHS > 0)) {
    READDAMAGE = {ETRACK, "Its hhea table gives " +
                              (NUMHMETRICS == 0 ? std::string("no advance width (numberOfHMetrics is 0)")
                                                : std::to_string(NUMHMETRICS) + " advance widths (numberOfHMetrics)") +
                              " where its maxp table counts " + GLYPHCOUNTWORDS(NUMGLYPHS) +
                              (NUMHMETRICS == 0 ? ": the glyphs have no metrics." : ": a font has one for each glyph at most.")};
    return false;
  }
  EXTRAHMETRICS = uint16_t(NUMGLYPHS - NUMHMETRICS);
  return true;
}

// ---- hmtx ------------------------------------------------------------------------------------------
std::vector<TSHORTTABLE> SHORTTABLES;

std::string GLYPHCOUNTWORDS(uint64_t n) { return std::to_string(n) + (n == 1 ? " glyph" : " glyphs"); }

std::string SHORTTABLESNOTICE() {
  if (SHORTTABLES.empty()) return {};
  std::string text = SHORTTABLES.size() == 1 ? "A table of the font is damaged: it ends within its last entry."
                                             : "Tables of the font are damaged: they end within their last entries.";
  text += "\n";
  for (const TSHORTTABLE& s : SHORTTABLES) {
    const std::string glyph = "'" + GETPSNAMEEX(s.glyph, GETGUCODEEX(s.glyph)) + "' (" + std::to_string(s.glyph) + ")";
    const std::string bytes = std::to_string(s.missing) + (s.missing == 1 ? " byte" : " bytes");
    text += "\n" + TAGTEXT(s.tag) + " is " + bytes + " short: ";
    if (s.tag == TAG("hmtx")) text += "the left side bearing of the last glyph, " + glyph + ", was taken as 0.";
    else text += "the last glyph, " + glyph + ", was taken to end where the glyf table ends.";
  }
  return text + "\n\nSaving writes these tables whole.";
}

bool READHMTX(zelk::ByteReader& f) {
  // (the slots beyond the glyph count are empty: the loader clears them before a font is read)
  zelk::zeroFirst(HMTXW(), size_t(NUMGLYPHS) + 1);
  auto t = TABLEREADER(f, TAG("hmtx"));
  if (!t) {
    READDAMAGE = {ETRACK, "Its hmtx table is missing."};
    return false;
  }
  TABLEPOS = TABLEDIR[TABLEINDEX(TAG("hmtx"))].offset();
  const size_t need = size_t(NUMHMETRICS) * 4 + size_t(EXTRAHMETRICS) * 2;
  // A table that ends within the last glyph's left side bearing (its advance, when the glyph
  // has its own, is whole) is read with that bearing 0, as renderers read it.
  std::vector<uint8_t> whole;
  const size_t longMetrics = size_t(NUMHMETRICS) * 4;
  if (!t->has(need) && MAXPSHORT.outlines > 0 && t->has(longMetrics)) {
    // the glyphs the outlines hold beyond maxp's count may have no entries: each takes the
    // last advance and a left side bearing of 0
    const size_t held = (t->size() - longMetrics) / 2;
    MAXPSHORT.metricsTaken = uint32_t(EXTRAHMETRICS - held);
    whole.assign(need, 0);
    std::copy_n(t->data(), longMetrics + 2 * held, whole.data());
    t = zelk::ByteReader(whole.data(), whole.size());
  } else if (!t->has(need)) {
    if (NUMGLYPHS == 0 || need - t->size() > 2) {
      // the glyphs whose metrics the table holds: the long metrics, then the bearings after them
      const size_t held = t->size() < longMetrics ? t->size() / 4 : NUMHMETRICS + (t->size() - longMetrics) / 2;
      READDAMAGE = {ETRACK, "Its hmtx table holds the metrics of " + (held == 0 ? std::string("no glyph") : GLYPHCOUNTWORDS(held)) +
                                " where its maxp table counts " + GLYPHCOUNTWORDS(NUMGLYPHS) + " (and its hhea table " +
                                std::to_string(NUMHMETRICS) + " advance widths): the glyphs past hmtx's last would have no metrics."};
      return false;
    }
    whole.assign(need, 0);
    std::copy_n(t->data(), t->size(), whole.data());
    SHORTTABLES.push_back({TAG("hmtx"), uint32_t(need - t->size()), uint16_t(NUMGLYPHS - 1)});
    t = zelk::ByteReader(whole.data(), whole.size());
  }
  for (uint32_t i = 1; i <= NUMHMETRICS; ++i) t->bytes(HMTXW()[i].raw.data(), 4);
  MONOSPACE = NUMHMETRICS ? HMTX[NUMHMETRICS].advance() : 0;
  if (EXTRAHMETRICS > 0) {
    for (uint32_t i = 1; i <= EXTRAHMETRICS; ++i) {
      THMETRIC& m = HMTXW()[NUMHMETRICS + i];
      m.setAdvance(MONOSPACE);
      m.setLsb(t->s16be());
    }
    NUMHMETRICS = NUMGLYPHS;
    EXTRAHMETRICS = 0;
  }
  return true;
}

// ---- head ------------------------------------------------------------------------------------------
std::string HEADVALUESDAMAGE(uint16_t unitsPerEm, int32_t indexToLocFormat, bool trueTypeOutlines) {
  // The save writes unitsPerEm as it is: a value outside the range fonts may have is refused.
  if (unitsPerEm < MINUNITSPEREM || unitsPerEm > MAXUNITSPEREM)
    return "unitsPerEm is " + std::to_string(unitsPerEm) + ", outside the range " + std::to_string(MINUNITSPEREM) +
           " to " + std::to_string(MAXUNITSPEREM) + ".";
  // TrueType outlines cannot be found without the width of the loca offsets (CFF outlines do
  // without; the save writes the field anew).
  if ((indexToLocFormat < 0 || indexToLocFormat > 1) && trueTypeOutlines)
    return "indexToLocFormat is " + std::to_string(indexToLocFormat) +
           ", where 0 (short loca offsets) or 1 (long ones) is needed to find the glyphs.";
  return {};
}

bool READHEAD(zelk::ByteReader& f) {
  if (!readImage(f, "head", HEADTABLE, 54)) return false;
  LOCAFORMAT = IMG16(HEADTABLE.data(), 50);
  const std::string damage = HEADVALUESDAMAGE(IMG16(HEADTABLE.data(), 18), LOCAFORMAT, has("glyf"));
  if (!damage.empty()) {
    READDAMAGE = {ETRACK, "Its head table is damaged: " + damage};
    return false;
  }
  return true;
}

// ---- OS/2 ------------------------------------------------------------------------------------------
bool READOS2(zelk::ByteReader& f) {
  ETRACK = 70;
  OS2TABLE.fill(0);
  if (has("OS/2")) {
    ETRACK = 71;
    READTABLE(f, TAG("OS/2"), OS2TABLE.data(), std::min<uint32_t>(tableLength("OS/2"), uint32_t(OS2TABLE.size())));
    return true;
  }
  ETRACK = 71;
  // Without the table the font gives no weight and no width: the plain ones (the save sets the
  // style bits from them).
  zelk::putBE16(OS2TABLE.data() + 4, 400);
  zelk::putBE16(OS2TABLE.data() + 6, 5);
  const int16_t asc = IMGS16(HHEATABLE.data(), 4);
  const int16_t desc = IMGS16(HHEATABLE.data(), 6);
  const int16_t gap = IMGS16(HHEATABLE.data(), 8);
  const uint16_t adesc = uint16_t(std::abs(int32_t(desc)));
  zelk::putBE16(OS2TABLE.data() + 68, uint16_t(asc));
  zelk::putBE16(OS2TABLE.data() + 70, uint16_t(-int32_t(adesc)));
  zelk::putBE16(OS2TABLE.data() + 72, uint16_t(gap));
  zelk::putBE16(OS2TABLE.data() + 74, uint16_t(asc));
  zelk::putBE16(OS2TABLE.data() + 76, adesc);
  return true;
}

// ---- post ------------------------------------------------------------------------------------------
bool READPOSTHEADER(zelk::ByteReader& f) {
  ETRACK = 72;
  auto t = TABLEREADER(f, TAG("post"));
  if (!t) return true;
  READTABLE(f, TAG("post"), POSTTABLE.data(), 32);
  READPOSTTABLE(*t);
  return true;
}

void READHDMX() {
  ETRACK = 73;
  if (has("hdmx")) {
    METRICS.HDMXSTATE = 2;
    METRICS.HASHDMX = -1;
  }
}

// ---- gasp ------------------------------------------------------------------------------------------
std::string GASPDAMAGE;

std::string GASPDAMAGENOTICE() {
  if (GASPDAMAGE.empty()) return {};
  return "The font's gasp table is damaged: " + GASPDAMAGE +
         ".\n\nThe font works without it (renderers then choose how to smooth its glyphs at each size): it is not read, "
         "and saving leaves it out.";
}

bool READGASP(zelk::ByteReader& f) {
  ZELK3H::GASP = ZELK3H::TGASP{};
  GASPDAMAGE.clear();
  auto t = TABLEREADER(f, TAG("gasp"));
  if (!t) {
    METRICS.GASPREAD = METRICS.GASPREAD2 = 0;
    return true;
  }
  // A table shorter than its header or its ranges is left out, named: renderers then choose
  // their own smoothing, as other programs do for it.
  const bool header = t->bytes(ZELK3H::GASP.raw.data(), 4);
  const uint16_t n = header ? ZELK3H::GASP.numRanges() : 0;
  if (!header || !t->has(size_t(n) * 4)) {
    GASPDAMAGE = header ? "it gives " + std::to_string(n) + " ranges, which take " + std::to_string(4 + 4 * size_t(n)) +
                              " bytes, where the table has " + std::to_string(t->size())
                        : "it is " + std::to_string(t->size()) + " bytes long, shorter than its 4-byte header";
    ZELK3H::GASP = ZELK3H::TGASP{};
    METRICS.GASPREAD = METRICS.GASPREAD2 = 0;
    return true;
  }
  if (n > ZELK3H::MAXGASPRANGES) {
    // more ranges than the record holds: the table is kept as it came, its first ranges shown
    ZELK3H::GASP.asRead.assign(t->data(), t->data() + t->size());
    ZELK3H::GASP.setNumRanges(uint16_t(ZELK3H::MAXGASPRANGES));
  }
  t->bytes(ZELK3H::GASP.raw.data() + 4, size_t(ZELK3H::GASP.numRanges()) * 4);
  METRICS.GASPREAD = METRICS.GASPREAD2 = -1;
  METRICS.GASPSTATE = 3;
  return true;
}

// ---- kern ------------------------------------------------------------------------------------------
bool READKERN(zelk::ByteReader& f) {
  METRICS.KERNSTATE = 0;
  KERNST::NUMKERNS = 0;
  KERNHEADER = TKERNHEADER{};
  auto t = TABLEREADER(f, TAG("kern"));
  if (!t) return true;
  t->bytes(KERNHEADER.version.data(), 2);
  const uint16_t version = IMG16(KERNHEADER.version.data(), 0);
  bool readable = false;
  uint32_t pairs = 0;
  if (version == 0) {
    t->bytes(KERNHEADER.ms.data(), 16);
    readable = IMG16(KERNHEADER.ms.data(), 2) == 0 && (IMG16(KERNHEADER.ms.data(), 6) >> 8) == 0;
    pairs = IMG16(KERNHEADER.ms.data(), 8);
  } else if (version == 1) {
    t->bytes(KERNHEADER.apple.data(), 22);
    readable = (IMG16(KERNHEADER.apple.data(), 10) & 0xFF) == 0;
    pairs = IMG16(KERNHEADER.apple.data(), 14);
  }
  if (!t->ok()) readable = false;
  if (!readable) {
    METRICS.KERNSTATE = 7;
    return true;
  }
  (void)pairs;
  // Every horizontal format-0 subtable adds its pairs. A pair met again adds its value to the
  // earlier one, or replaces it when the later subtable has the override bit, as renderers apply
  // the subtables in order. The other subtables of a Windows-form table are kept as they are.
  // The pairs in table order, with their subtable's override bit; merged by key below.
  struct TPairRead {
    KERNST::TKERNBE pair;
    bool override;
  };
  std::vector<TPairRead> read;
  t->seek(version == 0 ? 4 : 8);
  const uint32_t count = version == 0 ? IMG16(KERNHEADER.ms.data(), 0) : IMG32(KERNHEADER.apple.data(), 2);
  for (uint32_t s = 0; s < count && t->ok(); ++s) {
    const size_t at = t->pos();
    uint32_t length = 0;
    bool pairTable = false, override = false;
    if (version == 0) {
      const uint16_t subVersion = t->u16be();
      length = t->u16be();
      const uint16_t coverage = t->u16be();
      // horizontal, not minimum values, not cross-stream, format 0
      pairTable = subVersion == 0 && (coverage & 0xFF07) == 0x0001;
      override = (coverage & 0x0008) != 0;
    } else {
      length = t->u32be();
      const uint16_t coverage = t->u16be();
      t->u16be();  // tupleIndex
      // not vertical, not cross-stream, not variation, format 0
      pairTable = (coverage & 0xE0FF) == 0;
      if (!pairTable && t->ok()) KERNHEADER.leftOut.push_back(coverage);
    }
    if (!t->ok()) break;
    if (pairTable) {
      const uint16_t n = t->u16be();
      if (!t->skip(6) || !t->has(size_t(n) * 6)) {
        if (s == 0) return false;  // the first subtable is cut short
        break;
      }
      read.reserve(read.size() + n);
      for (uint32_t k = 0; k < n; ++k) {
        TPairRead r{{}, override};
        t->bytes(r.pair.raw.data(), 6);
        read.push_back(r);
      }
      // A format-0 subtable's 16-bit length overflows beyond 10,920 pairs: its pair count rules.
      if (version == 0 && (length < 14u + 6u * n || uint16_t(14 + 6 * n) == length)) length = 14u + 6u * n;
    } else if (version == 0) {
      // Kept byte for byte. The 16-bit length of a last subtable larger than 64 KB has wrapped:
      // it then runs to the end of the table.
      if (length < 6) break;
      if (s + 1 == count && t->size() - at > length && (t->size() - at - length) % 0x10000 == 0)
        length = uint32_t(t->size() - at);
      if (!t->inRange(at, length)) break;
      const size_t was = KERNHEADER.kept.size();
      KERNHEADER.kept.resize(was + 4 + length);
      zelk::putBE32(KERNHEADER.kept.data() + was, length);
      std::copy_n(t->data() + at, length, KERNHEADER.kept.data() + was + 4);
      ++KERNHEADER.keptCount;
    }
    if (length < (version == 0 ? 6u : 8u) || !t->seek(at + length)) break;
  }
  // Sorted by key, a pair's later entries in table order: each adds its value to the one before,
  // or replaces it when its subtable has the override bit. (A table's pairs come sorted and
  // unique as a rule, and then stay as they are.)
  const auto byKey = [](const TPairRead& a, const TPairRead& b) { return a.pair.key() < b.pair.key(); };
  if (!std::is_sorted(read.begin(), read.end(), byKey)) std::stable_sort(read.begin(), read.end(), byKey);
  std::vector<KERNST::TKERNBE> merged;
  merged.reserve(read.size());
  for (const TPairRead& r : read) {
    if (merged.empty() || merged.back().key() != r.pair.key()) merged.push_back(r.pair);
    else if (!r.override) merged.back().set({r.pair.left(), r.pair.right(), zelk::wrap16(int32_t(merged.back().value()) + r.pair.value())});
    else merged.back() = r.pair;
  }
  if (merged.size() > KERNST::MAXKERNS) {
    KERNHEADER.leftOut.clear();  // the table is copied as it came
    METRICS.KERNSTATE = 7;
    return true;
  }
  uint32_t k = 0;
  for (const KERNST::TKERNBE& p : merged) KERNST::KERNDATAW()[++k] = p;
  KERNST::NUMKERNS = uint16_t(k);
  METRICS.KERNSTATE = k > 0 || KERNHEADER.keptCount > 0 ? 3 : 0;
  return true;
}

void READPCLTVDMX() {
  if (has("PCLT")) METRICS.PCLTSTATE = 3;
  if (has("VDMX")) METRICS.VDMXSTATE = 3;
}

bool READVHEA(zelk::ByteReader& f) {
  NUMVMETRICS = 0;
  if (!has("vhea")) return true;
  READTABLE(f, TAG("vhea"), VHEATABLE.data(), 36);
  NUMVMETRICS = IMG16(VHEATABLE.data(), 34);
  if (has("vmtx")) METRICS.VERTSTATE = 3;
  return true;
}

// ---- METRICS ---------------------------------------------------------------------------------------
void FILLMETRICS() {
  uint8_t* os2 = OS2TABLE.data();
  if (IMG16(os2, 0) == 0 && IMG32(os2, 78) == 0 && IMG32(os2, 82) == 0) zelk::putBE32(os2 + 78, 1);
  const uint8_t* head = HEADTABLE.data();
  const uint8_t* hhea = HHEATABLE.data();
  const uint8_t* post = POSTTABLE.data();
  const uint8_t* maxp = MAXPTABLE.data();
  auto& m = METRICS;
  m.fontRevision = int32_t(IMG32(head, 4));
  m.headFlags = IMG16(head, 16);
  m.unitsPerEm = IMG16(head, 18);
  m.created = int64_t((uint64_t(IMG32(head, 20)) << 32) | IMG32(head, 24));
  m.modified = int64_t((uint64_t(IMG32(head, 28)) << 32) | IMG32(head, 32));
  m.xMin = IMGS16(head, 36);
  m.yMin = IMGS16(head, 38);
  m.xMax = IMGS16(head, 40);
  m.yMax = IMGS16(head, 42);
  m.macStyle = IMG16(head, 44);
  m.lowestRecPPEM = IMG16(head, 46);
  m.fontDirectionHint = IMGS16(head, 48);
  m.indexToLocFormat = IMGS16(head, 50);
  m.glyphDataFormat = IMGS16(head, 52);
  m.ascender = IMGS16(hhea, 4);
  m.descender = IMGS16(hhea, 6);
  m.lineGap = IMGS16(hhea, 8);
  m.caretSlopeRise = IMGS16(hhea, 18);
  m.caretSlopeRun = IMGS16(hhea, 20);
  m.caretOffset = IMGS16(hhea, 22);
  m.usWeightClass = IMG16(os2, 4);
  m.usWidthClass = IMG16(os2, 6);
  m.fsType = IMG16(os2, 8);
  m.ySubscriptXSize = IMGS16(os2, 10);
  m.ySubscriptYSize = IMGS16(os2, 12);
  m.ySubscriptXOffset = IMGS16(os2, 14);
  m.ySubscriptYOffset = IMGS16(os2, 16);
  m.ySuperscriptXSize = IMGS16(os2, 18);
  m.ySuperscriptYSize = IMGS16(os2, 20);
  m.ySuperscriptXOffset = IMGS16(os2, 22);
  m.ySuperscriptYOffset = IMGS16(os2, 24);
  m.yStrikeoutSize = IMGS16(os2, 26);
  m.yStrikeoutPosition = IMGS16(os2, 28);
  m.sFamilyClass = IMGS16(os2, 30);
  std::copy_n(os2 + 32, 10, m.panose.begin());
  for (int k = 0; k < 4; ++k) m.ulUnicodeRange[k] = IMG32(os2, 42 + 4 * k);
  std::copy_n(os2 + 58, 4, m.achVendID.begin());
  m.fsSelection = IMG16(os2, 62);
  m.usFirstCharIndex = IMG16(os2, 64);
  m.usLastCharIndex = IMG16(os2, 66);
  m.sTypoAscender = IMGS16(os2, 68);
  m.sTypoDescender = IMGS16(os2, 70);
  m.sTypoLineGap = IMGS16(os2, 72);
  m.usWinAscent = IMG16(os2, 74);
  m.usWinDescent = IMG16(os2, 76);
  m.ulCodePageRange[0] = IMG32(os2, 78);
  m.ulCodePageRange[1] = IMG32(os2, 82);
  m.sxHeight = IMGS16(os2, 86);
  m.sCapHeight = IMGS16(os2, 88);
  m.usDefaultChar = IMG16(os2, 90);
  m.usBreakChar = IMG16(os2, 92);
  m.usMaxContext = IMG16(os2, 94);
  m.italicAngle = int32_t(IMG32(post, 4));
  m.underlinePosition = IMGS16(post, 8);
  m.underlineThickness = IMGS16(post, 10);
  m.isFixedPitch = IMG32(post, 12);
  m.maxPoints = IMG16(maxp, 6);
  m.maxContours = IMG16(maxp, 8);
  m.maxCompositePoints = IMG16(maxp, 10);
  m.maxCompositeContours = IMG16(maxp, 12);
  m.maxZones = IMG16(maxp, 14);
  m.maxTwilightPoints = IMG16(maxp, 16);
  m.maxStorage = IMG16(maxp, 18);
  m.maxFunctionDefs = IMG16(maxp, 20);
  m.maxInstructionDefs = IMG16(maxp, 22);
  m.maxStackElements = IMG16(maxp, 24);
  m.maxSizeOfInstructions = IMG16(maxp, 26);
  m.maxComponentElements = IMG16(maxp, 28);
  m.maxComponentDepth = IMG16(maxp, 30);

  zelk::putBE32(HEADTABLE.data() + 8, 0);

  if (m.isFixedPitch == 0) {
    m.FIXEDPITCH = 0;
    NUMHMETRICS = NUMGLYPHS;
    EXTRAHMETRICS = 0;
  } else {
    m.FIXEDPITCH = -1;
    NUMHMETRICS = 3;
    EXTRAHMETRICS = NUMGLYPHS > 3 ? uint16_t(NUMGLYPHS - 3) : 0;  // no wrap in a tiny font
  }

  constexpr uint32_t SYMBOLBIT = 0x80000000u;
  m.SYMBOL = (m.ulCodePageRange[0] & SYMBOLBIT) ? -1 : 0;
  if (m.SYMBOL == 0 && m.usFirstCharIndex >= 0xF000 && m.usLastCharIndex <= 0xF0FF) {
    m.SYMBOL = -1;
    m.ulCodePageRange[0] |= SYMBOLBIT;
  }
  if (m.SYMBOL != 0 && !CHECKRANGE(0xF021, 0xF0FF) && CHECKRANGE(0x20, 0x7F)) {
    m.SYMBOL = 0;
    m.ulCodePageRange[0] &= ~SYMBOLBIT;
  }
  // A Unicode font that also maps a few private-use codes of U+F0xx keeps its Unicode map and
  // its Unicode name records; its code-page bit stays as the font has it.
  if (m.SYMBOL != 0 && MAPSUNICODETEXT()) m.SYMBOL = 0;
  if (m.fsSelection & 0x20) m.macStyle |= 1;
  if (m.fsSelection & 0x01) m.macStyle |= 2;
  auto yMaxOf = [](uint16_t code) -> int16_t {
    const uint16_t g = GETCMAP(code);
    return (g != 0 && g < MAXGLYPHS) ? GLYPHDATA[g].yMax() : 0;
  };
  if (m.sxHeight == 0 && GETCMAP(0x78) != 0) m.sxHeight = yMaxOf(0x78);
  if (m.sCapHeight == 0 && GETCMAP(0x48) != 0) m.sCapHeight = yMaxOf(0x48);
}

}  // namespace TTHMOD
