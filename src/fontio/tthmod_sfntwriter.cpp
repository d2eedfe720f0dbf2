// The sfnt writer: table choice, fixed write order, table bookkeeping, copies from the work copy
// and the checksum pass.
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_featurelist.h"
#include "fontio/tthmod_gposkern.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fontio/layout_seam.h"
#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_cmapread.h"
#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tablewriters.h"
#include "fontio/tthmod_workbytes.h"
#include "model/cmapex.h"
#include "model/hooklist.h"
#include "model/kernst.h"
#include "model/tthmod_removal.h"
#include "model/seams.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

std::array<int16_t, MAXGLYPHS + 1> LSBLIST{};
bool COLROVERFLAG = false;
std::function<bool(int32_t stage)> SAVEFAULTSEAM;
std::function<bool()> METRICVARIATIONSKEPT = HOOKLIST::AWAITED(METRICVARIATIONSKEPT, "TTHMOD::METRICVARIATIONSKEPT");
std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, uint16_t)> REBUILDHVAR =
    HOOKLIST::AWAITED(REBUILDHVAR, "TTHMOD::REBUILDHVAR");
std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, uint16_t)> REBUILDVVAR =
    HOOKLIST::AWAITED(REBUILDVVAR, "TTHMOD::REBUILDVVAR");

namespace {

using ZELK3H::METRICS;

// ---- tags ------------------------------------------------------------------------------------
TTABLETYPE T(const char (&s)[5]) { return TAG(s); }

// Every tag the writer knows by name: these are never copied as "other" tables (except the
// colour and variation tags while no subsystem writes them).
const char* const FIXEDTAGS[] = {"BASE", "CFF ", "COLR", "CPAL", "DSIG", "EBDT", "EBLC", "EBSC", "GDEF",
                                 "GPOS", "GSUB", "JSTF", "LTSH", "MVAR", "OS/2", "PCLT", "STAT", "SVG ",
                                 "VDMX", "VORG", "avar", "cmap", "cvar", "cvt ", "fpgm", "fvar", "gasp",
                                 "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca", "maxp",
                                 "name", "post", "prep", "sbix", "vhea", "vmtx"};
const char* const HOOKTAGS[] = {"COLR", "CPAL", "sbix", "SVG ", "avar", "fvar", "gvar", "STAT", "MVAR"};

bool isFixedTag(const TTABLETYPE& t) {
  for (const char* s : FIXEDTAGS)
    if (std::memcmp(s, t.data(), 4) == 0) return true;
  return false;
}
bool isHookTag(const TTABLETYPE& t) {
  for (const char* s : HOOKTAGS)
    if (std::memcmp(s, t.data(), 4) == 0) return true;
  return false;
}
bool tagLess(const TTABLETYPE& a, const TTABLETYPE& b) { return std::memcmp(a.data(), b.data(), 4) < 0; }

// ---- the work copy ----------------------------------------------------------------------------
// The work copy's bytes (WORKBYTES), read when the font was opened and read again only when the
// file changed since; an empty or unreadable work copy leaves no bytes.
void loadSource() { READWORKBYTES(SOURCEFILE); }

// Index of tag among every record of the opened font's directory (not only the first 39).
int32_t sourceIndex(const TTABLETYPE& tag) {
  const uint16_t n = std::min<uint16_t>(SOURCENUMTABLES(), MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i)
    if (SOURCEDIR[i].tag() == tag) return i;
  return 0;
}
bool sourceHas(const char (&s)[5]) { return sourceIndex(T(s)) != 0; }

// The bytes of the work copy's table, or nullptr when it is missing or lies outside the file.
const uint8_t* sourceTable(const TTABLETYPE& tag, uint32_t& length) {
  const int32_t i = sourceIndex(tag);
  if (i == 0) return nullptr;
  const std::span<const uint8_t> b = WORKBYTES();
  const uint64_t off = SOURCEDIR[i].offset(), len = SOURCEDIR[i].length();
  if (off > b.size() || len > b.size() - off) return nullptr;
  length = uint32_t(len);
  return b.data() + off;
}

// A table of the work copy that could not be copied: the save stops, saying which and why.
// `needed`: the bytes a copy of part of the table wanted from it.
bool copyFailed(const TTABLETYPE& tag, uint32_t needed = 0) {
  const std::string name = "the opened font's " + TAGTEXT(tag) + " table";
  std::string why;
  if (WORKBYTES().empty())
    why = "the opened font's tables could not be read again";
  else if (needed > 0)
    why = name + " is shorter than the " + std::to_string(needed) + " bytes the save takes from it";
  else
    why = name + " lies outside its file and could not be copied";
  SAVESTOP = {ETRACK, why};
  return false;
}

// True when the work copy's character map has an encoding record (platform, encoding).
bool sourceCmapHas(uint16_t platform, uint16_t encoding) {
  uint32_t len = 0;
  const uint8_t* cmap = sourceTable(T("cmap"), len);
  if (!cmap || len < 4) return false;
  const uint32_t n = std::min<uint32_t>(zelk::getBE16(cmap + 2), (len - 4) / 8);
  for (uint32_t i = 0; i < n; ++i)
    if (zelk::getBE16(cmap + 4 + 8 * i) == platform && zelk::getBE16(cmap + 6 + 8 * i) == encoding) return true;
  return false;
}

// ---- the choice ---------------------------------------------------------------------------------
struct TChoice {
  std::vector<TTABLETYPE> tags;    // chosen, unsorted
  std::vector<TTABLETYPE> others;  // copied as tables the program does not model
  std::vector<TTABLETYPE> dropped; // source tables left out: the glyph count, gvar, damage
  std::vector<uint8_t> hvar;       // HVAR made anew, written in place of the source's
  std::vector<uint8_t> vvar;       // VVAR made anew, written in place of the source's
};

bool hookWanted(const char (&s)[5]) {
  const TTABLEHOOK& h = TABLEHOOK(T(s));
  return h.installed() && h.WANTED();
}

// Tables of the program's own kind that hold one entry for every glyph: they only fit while the
// glyph count is the one the font came with.
bool perGlyphTable(const TTABLETYPE& t) {
  for (const char* s : {"Gloc", "HVAR", "VVAR", "TSI0", "TSI1", "TSI2", "TSI3", "TSI5", "hdmx"})
    if (std::memcmp(s, t.data(), 4) == 0) return true;
  return false;
}

// Tables that refer to one another and only work together: when the glyph set leaves one out,
// the others go with it (Graphite's glyph attributes, their index, the rules, features and
// languages; VTT's glyph programs and glyph talks, each with its index).
const char* const TABLESETS[][5] = {{"Feat", "Glat", "Gloc", "Silf", "Sill"}, {"TSI0", "TSI1"}, {"TSI2", "TSI3"}};

bool inSet(const char* const (&set)[5], const TTABLETYPE& t) {
  for (const char* s : set)
    if (s && std::memcmp(s, t.data(), 4) == 0) return true;
  return false;
}

// Moves every table of a set one of whose tables is dropped from the chosen or copied tables to
// the dropped ones.
void dropWholeSets(TChoice& c) {
  for (const auto& set : TABLESETS) {
    if (std::none_of(c.dropped.begin(), c.dropped.end(), [&](const TTABLETYPE& t) { return inSet(set, t); })) continue;
    for (std::vector<TTABLETYPE>* v : {&c.tags, &c.others})
      for (auto it = v->begin(); it != v->end();) {
        if (inSet(set, *it)) {
          c.dropped.push_back(*it);
          it = v->erase(it);
        } else {
          ++it;
        }
      }
  }
}

// A STAT table of a font without axes (no fvar): its style attributes refer to name IDs and axis
// tags only, so it is copied as it came, whatever happens to the glyphs.
bool staticSTAT(const TTABLETYPE& t) { return t == T("STAT") && !sourceHas("fvar") && METRICS.VARSTATE != 3; }

// Tables that only make sense in a font with axes: the axes, their mapping, the glyph, metric,
// control value and font-wide variations, and a STAT that names axes the font has.
bool variationOnly(const TTABLETYPE& t) {
  for (const char* s : {"HVAR", "MVAR", "VVAR", "avar", "cvar", "fvar", "gvar"})
    if (std::memcmp(s, t.data(), 4) == 0) return true;
  return t == T("STAT") && !staticSTAT(t);
}

// True while every glyph has the advance the opened font gave it, at the units per em it came
// with: hdmx holds these advances as they come out at given pixel sizes, and no longer fits once
// one of them changed. A glyph data file holds no hmtx to compare with: its hdmx is taken as it
// came.
bool advancesAsOpened() {
  uint32_t headLength = 0, hheaLength = 0, hmtxLength = 0;
  const uint8_t* head = sourceTable(T("head"), headLength);
  const uint8_t* hhea = sourceTable(T("hhea"), hheaLength);
  const uint8_t* hmtx = sourceTable(T("hmtx"), hmtxLength);
  if (!head && !hhea && !hmtx) return true;
  if (!head || headLength < 20 || !hhea || hheaLength < 36 || !hmtx) return false;
  if (zelk::getBE16(head + 18) != METRICS.unitsPerEm) return false;
  const uint32_t longs = zelk::getBE16(hhea + 34);
  if (longs == 0 || 4 * size_t(longs) > hmtxLength) return false;
  for (uint32_t g = 0; g < NUMGLYPHS; ++g)
    if (HMTX[g + 1].advance() != zelk::getBE16(hmtx + 4 * std::min(g, longs - 1))) return false;
  return true;
}

TChoice choose() {
  TChoice c;
  const uint32_t N = NUMGLYPHS, S = SOURCEGLYPHCOUNT, O = ORIGINALGLYPHCOUNT();
  const bool same = N == O && S == O;  // no glyph added or removed since the font was opened
  // Every glyph the font came with is still at its index (glyphs may have been appended): the
  // tables that refer to glyphs by index still hold.
  const bool kept = GLYPHINDEXESKEPT();
  const bool featureFiles = OTMOD::FEATUREFILESACTIVE();
  const uint8_t layout = METRICS.LAYOUTSTATE, hint = METRICS.HINTSTATE;
  const bool colourFont = (METRICS.COLOURFLAGS & ZELK3H::COLOURFLAG_FONT) != 0;
  // CFF outlines carry no variations: a font saved with them is its default instance, without
  // the tables that only make sense with axes.
  const bool staticOutlines = OUTPUTTYPE == 1;
  const bool var3 = METRICS.VARSTATE == 3 && !staticOutlines;
  auto add = [&](const char (&s)[5], bool cond) {
    if (cond) c.tags.push_back(T(s));
  };
  auto layoutTable = [&](const char (&s)[5], uint16_t count) {
    return (sourceHas(s) && kept && layout == 3 && !featureFiles) || (count > 0 && featureFiles && (layout & 1));
  };
  add("BASE", sourceHas("BASE") && kept && !featureFiles && layout == 3);
  add("CFF ", OUTPUTTYPE == 1);
  add("COLR", colourFont && hookWanted("COLR"));
  add("CPAL", colourFont && hookWanted("CPAL"));
  add("DSIG", layout == 3);
  for (const auto* t : {"EBDT", "EBLC", "EBSC"})
    if (sourceIndex({t[0], t[1], t[2], t[3]}) && N >= S && METRICS.BITMAPSTATE == 3) c.tags.push_back({t[0], t[1], t[2], t[3]});
  add("GDEF", (sourceHas("GDEF") && kept && layout == 3 && !featureFiles) ||
                  ((ZELK3H::NUMGPOS > 0 || ZELK3H::NUMGSUB > 0) && ZELK3H::GOTGDEF > 0 && featureFiles && (layout & 1)));
  add("GPOS", layoutTable("GPOS", ZELK3H::NUMGPOS));
  add("GSUB", layoutTable("GSUB", ZELK3H::NUMGSUB));
  add("JSTF", sourceHas("JSTF") && kept && !featureFiles && layout == 3);
  // a damaged LTSH is left out: it only spares old rasterizers some work
  if (sourceHas("LTSH") && hint == 3) {
    uint32_t len = 0;
    const uint8_t* ltsh = sourceTable(T("LTSH"), len);
    if (ltsh && LTSHDAMAGE(ltsh, len, SOURCEGLYPHCOUNT).empty())
      add("LTSH", true);
    else
      c.dropped.push_back(T("LTSH"));
  }
  add("MVAR", var3 && hookWanted("MVAR"));
  add("OS/2", true);
  add("PCLT", sourceHas("PCLT") && METRICS.PCLTSTATE == 3);
  add("STAT", var3 && hookWanted("STAT"));
  add("SVG ", colourFont && hookWanted("SVG "));
  add("VDMX", sourceHas("VDMX") && METRICS.VDMXSTATE == 3);
  add("VORG", sourceHas("VORG") && kept && layout == 3);
  add("avar", var3 && hookWanted("avar"));
  add("cmap", true);
  const bool cvt = sourceHas("cvt ") && OUTPUTTYPE == 0 && hint == 3;
  // cvar goes with cvt; while no subsystem writes gvar, or the variation data were not taken,
  // the variation data stay as they came.
  add("cvar", cvt && sourceHas("cvar") && (var3 || !TABLEHOOK(T("gvar")).installed() || VARSKIPSTAGE != 0));
  add("cvt ", cvt);
  add("fpgm", sourceHas("fpgm") && OUTPUTTYPE == 0 && hint == 3);
  add("fvar", var3 && hookWanted("fvar"));
  add("gasp", METRICS.GASPSTATE == 3);
  add("glyf", OUTPUTTYPE == 0);
  // gvar varies TrueType outlines only.
  const bool gvarWritten = var3 && OUTPUTTYPE == 0 && hookWanted("gvar");
  add("gvar", gvarWritten);
  add("hdmx", sourceHas("hdmx") && same && METRICS.HDMXSTATE == 3 && advancesAsOpened());
  add("head", true);
  add("hhea", true);
  add("hmtx", true);
  add("kern", ((KERNST::NUMKERNS > 0 || KERNKEPTWRITTEN()) && METRICS.KERNSTATE == 3) ||
                  (METRICS.KERNSTATE == 7 && sourceHas("kern") && same));
  add("loca", OUTPUTTYPE == 0);
  add("maxp", true);
  add("name", true);
  add("post", true);
  add("prep", sourceHas("prep") && OUTPUTTYPE == 0 && hint == 3);
  add("sbix", colourFont && hookWanted("sbix"));
  add("vhea", METRICS.VERTSTATE == 3 && sourceHas("vhea"));
  add("vmtx", METRICS.VERTSTATE == 3 && sourceHas("vmtx"));

  // The tables the program does not model: kept byte for byte while every glyph keeps its index
  // (those with an entry per glyph only while the count is the one the font came with), dropped
  // otherwise.
  const uint16_t n = std::min<uint16_t>(SOURCENUMTABLES(), MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i) {
    const TTABLETYPE t = SOURCEDIR[i].tag();
    if (!UNMODELLEDTABLE(t)) continue;
    if (std::find(c.tags.begin(), c.tags.end(), t) != c.tags.end()) continue;
    if (std::find(c.others.begin(), c.others.end(), t) != c.others.end()) continue;
    if (staticOutlines && variationOnly(t)) {
      c.dropped.push_back(t);
      continue;
    }
    const bool staleVariations =
        gvarWritten && (t == T("HVAR") || t == T("VVAR")) && !(METRICVARIATIONSKEPT && METRICVARIATIONSKEPT());
    // HVAR and VVAR no longer matching the glyphs' advance variations are made anew where they
    // can be.
    const bool horizontal = t == T("HVAR");
    const auto& rebuild = horizontal ? REBUILDHVAR : REBUILDVVAR;
    if (kept && same && staleVariations && rebuild) {
      std::vector<uint8_t>& made = horizontal ? c.hvar : c.vvar;
      uint32_t len = 0;
      if (const uint8_t* table = sourceTable(t, len)) made = rebuild(std::vector<uint8_t>(table, table + len), uint16_t(N));
      if (!made.empty()) {
        c.others.push_back(t);
        continue;
      }
    }
    if ((!kept && !staticSTAT(t)) || (!same && perGlyphTable(t)) || staleVariations) {
      c.dropped.push_back(t);
      continue;
    }
    c.others.push_back(t);
  }
  // The metrics variations refer to the axes of fvar: a font saved without fvar (the variations
  // were removed, left out of an .otf or switched off) leaves them out too.
  auto listed = [](const std::vector<TTABLETYPE>& v, const TTABLETYPE& t) {
    return std::find(v.begin(), v.end(), t) != v.end();
  };
  if (!listed(c.tags, T("fvar")) && !listed(c.others, T("fvar")))
    for (const TTABLETYPE& t : {T("HVAR"), T("VVAR")})
      if (listed(c.others, t)) {
        c.others.erase(std::find(c.others.begin(), c.others.end(), t));
        c.dropped.push_back(t);
      }
  // The glyph-indexed tables of the font that this save leaves out because of the glyph set (the
  // include states of bitmaps and VDMX are cleared when glyphs are removed).
  auto droppedIfMissing = [&](const char* s) {
    const TTABLETYPE t{s[0], s[1], s[2], s[3]};
    if (sourceIndex(t) && std::find(c.tags.begin(), c.tags.end(), t) == c.tags.end()) c.dropped.push_back(t);
  };
  if (!kept)
    for (const auto* s : {"BASE", "GDEF", "GPOS", "GSUB", "JSTF", "VORG", "EBDT", "EBLC", "EBSC", "VDMX", "vhea", "vmtx"})
      droppedIfMissing(s);
  // Tables of the hooks whose data no longer fit the glyphs once some were removed.
  for (const char* s : HOOKTAGS) {
    const TTABLETYPE t{s[0], s[1], s[2], s[3]};
    const TTABLEHOOK& h = TABLEHOOK(t);
    if (h.installed() && h.LOST && h.LOST() && !listed(c.tags, t) && !listed(c.dropped, t)) droppedIfMissing(s);
  }
  if (!same && METRICS.KERNSTATE == 7) droppedIfMissing("kern");
  // hdmx goes unless the font options include it and it still fits: it is named whenever it goes
  droppedIfMissing("hdmx");
  // DSIG goes with the layout tables (a deletion in the middle of the font clears their state)
  droppedIfMissing("DSIG");
  // The directory is full: the copied tables that do not fit are left out.
  if (c.tags.size() + c.others.size() > size_t(MAXTABLES)) {
    const size_t room = MAXTABLES - std::min(c.tags.size(), size_t(MAXTABLES));
    for (size_t i = room; i < c.others.size(); ++i) c.dropped.push_back(c.others[i]);
    c.others.resize(std::min(room, c.others.size()));
  }
  dropWholeSets(c);
  return c;
}

TChoice& lastChoice() {
  static TChoice c;
  return c;
}

// The sum of the big-endian words at p.
uint32_t wordSum(const uint8_t* p, size_t words) {
  uint32_t sum = 0;
  size_t w = 0;
#if defined(__SSE2__)
  // four words at a time: each word's bytes turned round (bytes within halves, then the halves)
  __m128i sums = _mm_setzero_si128();
  for (; w + 4 <= words; w += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * w));
    const __m128i halves = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    sums = _mm_add_epi32(sums, _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, 0xB1), 0xB1));
  }
  sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
  sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
  sum = uint32_t(_mm_cvtsi128_si32(sums));
#endif
  for (; w < words; ++w) sum += zelk::getBE32(p + 4 * w);
  return sum;
}

// A save to a file hands glyf's bytes to the partial file while they are written, so that the
// largest table of a TrueType font is never held whole: the font assembled in memory then lacks
// them, and what follows glyf lies `length` bytes further on in the file than in memory. A save
// with CFF outlines hands on the charstrings of its CFF table alike (the table's other bytes stay
// in memory, before and after them).
struct TGlyfStream {
  zelk::ByteWriter* f = nullptr;  // the font being assembled, while its save streams glyf
  zelk::TReplaceFile* out = nullptr;
  uint64_t at = 0;      // the offset of the first byte handed on, in the file and in memory
  uint64_t length = 0;  // the bytes handed to the file
  uint32_t sum = 0;     // their checksum
  bool cff = false;     // the bytes handed on are CFF's charstrings (else glyf)
};
TGlyfStream& glyfStream() {
  static TGlyfStream s;
  return s;
}

// The file position of f's end.
uint64_t filePos(const zelk::ByteWriter& f) {
  const TGlyfStream& s = glyfStream();
  return f.size() + (&f == s.f ? s.length : 0);
}

// What takes glyf's bytes while f's save streams them (nothing otherwise).
TGLYFSINK glyfSink(zelk::ByteWriter& f) {
  TGlyfStream& s = glyfStream();
  if (&f != s.f || s.cff) return {};
  s.at = f.size();
  s.length = 0;
  s.sum = 0;
  return [&s](const uint8_t* data, size_t n) {
    if (!s.out->writeAt(s.at + s.length, data, n)) return false;
    s.sum += wordSum(data, n / 4);
    s.length += n;
    return true;
  };
}

// What takes the charstrings of the CFF table while f's save streams them (nothing otherwise):
// runs of whole words, the first a multiple of 4 bytes into the table.
TGLYFSINK charstringSink(zelk::ByteWriter& f) {
  TGlyfStream& s = glyfStream();
  if (&f != s.f || !s.cff) return {};
  s.length = 0;
  s.sum = 0;
  return [&s](const uint8_t* data, size_t n) {
    if (s.length == 0) s.at = uint64_t(data - s.f->buffer().data());  // nothing handed on before
    if (!s.out->writeAt(s.at + s.length, data, n)) return false;
    s.sum += wordSum(data, n / 4);
    s.length += n;
    return true;
  };
}

// The checksum pass over the assembled font: every table's checksum over its padded length,
// the directory rewritten with them, and head's checkSumAdjustment (the same sums WRITECHECKS
// takes from a written file).
void checksumsInMemory(std::vector<uint8_t>& b) {
  const TGlyfStream& s = glyfStream();
  // where the file's byte `off` lies in b (glyf's bytes streamed to the file are not there)
  auto inMemory = [&s](uint64_t off) { return s.length > 0 && off >= s.at + s.length ? off - s.length : off; };
  // The sum of the big-endian words of [from, from + 4 * words), bytes past the end read as zeros.
  auto sumWords = [&b](size_t from, size_t words) {
    const size_t whole = from < b.size() ? std::min(words, (b.size() - from) / 4) : 0;
    uint32_t sum = whole > 0 ? wordSum(b.data() + from, whole) : 0;
    for (size_t w = whole; w < words; ++w) {
      uint32_t v = 0;
      for (size_t k = 0; k < 4; ++k) {
        const size_t pos = from + 4 * w + k;
        v = (v << 8) | (pos < b.size() ? b[pos] : 0u);
      }
      sum += v;
    }
    return sum;
  };
  uint32_t total = 0;
  for (uint16_t i = 1; i <= NUMTABLES; ++i) {
    TTableRecord& rec = TABLEDIR[i];
    const bool streamed = s.length > 0 && rec.tag() == (s.cff ? T("CFF ") : T("glyf"));
    uint32_t sum = 0;
    if (!streamed) {
      sum = sumWords(inMemory(rec.offset()), (size_t(rec.length()) + 3) / 4);
    } else if (!s.cff) {
      sum = s.sum;
    } else {
      // the words before the charstrings handed on, theirs, and those after them (in memory
      // where the handed bytes began)
      const uint64_t before = s.at - rec.offset(), after = uint64_t(rec.length()) - before - s.length;
      sum = sumWords(size_t(rec.offset()), size_t(before / 4)) + s.sum + sumWords(size_t(s.at), size_t((after + 3) / 4));
    }
    rec.setCheckSum(sum);
    total += sum;
  }
  for (int k = 0; k < 3; ++k) total += IMG32(OFFSETTABLE.data(), 4 * k);
  for (uint16_t i = 1; i <= NUMTABLES; ++i)
    for (int k = 0; k < 4; ++k) total += IMG32(TABLEDIR[i].raw.data(), 4 * k);
  zelk::putBE32(HEADTABLE.data() + 8, 0xB1B0AFBAu - total);
  for (uint16_t i = 1; i <= NUMTABLES; ++i) std::memcpy(b.data() + 12 + 16 * (i - 1), TABLEDIR[i].raw.data(), 16);
  const int32_t h = WRITEINDEX(T("head"));
  const uint64_t head = h != 0 ? inMemory(TABLEDIR[h].offset()) : 0;
  if (h != 0 && head + 54 <= b.size()) std::memcpy(b.data() + head, HEADTABLE.data(), 54);
}

// ---- helpers of the write order ---------------------------------------------------------------------
bool stage(int32_t code) {
  ETRACK = code;
  return !(SAVEFAULTSEAM && SAVEFAULTSEAM(code));
}
bool inDir(const char (&s)[5]) { return WRITEINDEX(T(s)) != 0; }

// Copies tag when it is in the directory; false when the copy fails.
bool copyIfListed(zelk::ByteWriter& f, const char (&s)[5]) {
  if (!inDir(s)) return true;
  uint32_t length = 0;
  if (!COPYTABLE(f, T(s), length)) return false;
  WRITEEND(f, T(s), length);
  return true;
}

// A table generated by an installed subsystem hook.
bool writeHooked(zelk::ByteWriter& f, const char (&s)[5]) {
  if (!inDir(s)) return true;
  // copied as it came with the tables the program does not model
  const std::vector<TTABLETYPE>& others = lastChoice().others;
  if (std::find(others.begin(), others.end(), T(s)) != others.end()) return true;
  const TTABLEHOOK& h = TABLEHOOK(T(s));
  if (!h.installed()) return false;
  if (h.KEEP && h.KEEP()) {
    uint32_t length = 0;
    if (COPYTABLE(f, T(s), length)) {
      WRITEEND(f, T(s), length);
      return true;
    }
  }
  if (!WRITETABLESTART(f, T(s))) return false;
  const uint32_t n = h.WRITE(f, NUMGLYPHS);
  if (n == 0) return false;
  WRITEEND(f, T(s), n);
  return true;
}

bool writeImage(zelk::ByteWriter& f, const char (&s)[5], const uint8_t* data, uint32_t n) {
  const uint32_t w = WRITETABLE(f, T(s), data, n);
  if (w == 0) return false;
  WRITEEND(f, T(s), w);
  return true;
}

// The source's layout tables when a font that had axes is written without fvar: they are written
// as the default instance holds them (the values their variation store moves at the default
// location, the features their feature variations choose there), as GDEF's store and the feature
// variations refer to axes the font no longer has. Empty when a table is copied as it came.
TINSTANCELAYOUT staticLayout() {
  if (OTMOD::FEATUREFILESACTIVE() || inDir("fvar") || !sourceHas("fvar")) return {};
  auto source = [](const char (&s)[5]) {
    uint32_t len = 0;
    const uint8_t* data = inDir(s) ? sourceTable(T(s), len) : nullptr;
    return data ? std::vector<uint8_t>(data, data + len) : std::vector<uint8_t>();
  };
  return INSTANCELAYOUTTABLES(TTUPLES{}, source("GDEF"), source("GPOS"), source("GSUB"));
}

// A layout table: compiled from the feature files, resolved at the default location (resolved
// not empty), or copied.
bool writeLayout(zelk::ByteWriter& f, const char (&s)[5], int32_t table, const std::vector<uint8_t>& resolved) {
  if (!inDir(s)) return true;
  if (!resolved.empty()) return writeImage(f, s, resolved.data(), uint32_t(resolved.size()));
  if (!OTMOD::FEATUREFILESACTIVE()) return copyIfListed(f, s);
  if (!WRITETABLESTART(f, T(s))) return false;
  uint32_t length = 0;
  auto& lc = OTMOD::LAYOUTCOMPILER();
  const bool ok = table == 0 ? lc.WRITEGDEF(f, length, NUMGLYPHS) : lc.WRITEOTTABLE(f, table, length, NUMGLYPHS);
  if (!ok) return false;
  WRITEEND(f, T(s), length);
  return true;
}

// The left side bearings hmtx is written with, glyph g at g: the long metrics' own, then those
// of the glyphs after them.
std::vector<int16_t> heldBearings(uint16_t N) {
  std::vector<int16_t> bearings(N);
  for (uint32_t g = 0; g < N; ++g) bearings[g] = g < NUMHMETRICS ? HMTX[g + 1].lsb() : LSBLIST[g - NUMHMETRICS + 1];
  return bearings;
}

// The hmtx table: the long metrics, then the left side bearings of the glyphs after them.
zelk::ByteWriter hmtxImage(uint16_t N, const std::vector<int16_t>& bearings) {
  const uint32_t longCount = std::min<uint32_t>(NUMHMETRICS, N);
  zelk::ByteWriter hw;
  for (uint32_t g = 0; g < longCount; ++g) {
    hw.u16be(HMTX[g + 1].advance());
    hw.u16be(uint16_t(bearings[g]));
  }
  EXTRAHMETRICS = uint16_t(N - longCount);
  for (uint32_t g = longCount; g < N; ++g) hw.u16be(uint16_t(bearings[g]));
  return hw;
}

// The OS/2 table's length for its version.
uint32_t os2Length() {
  const uint16_t version = zelk::getBE16(OS2TABLE.data());
  return version >= 5 ? 100 : version == 1 ? 86 : 96;
}

// All tables up to the final directory; false at the failing stage.
bool writeTables(zelk::ByteWriter& f) {
  const uint16_t N = NUMGLYPHS;
  f.append(OFFSETTABLE.data(), 12);
  for (uint16_t i = 1; i <= NUMTABLES; ++i) f.append(TABLEDIR[i].raw.data(), 16);

  if (!stage(1) || !writeImage(f, "OS/2", OS2TABLE.data(), os2Length())) return false;

  if (!stage(15)) return false;
  {
    uint32_t len = WRITETABLE(f, T("post"), POSTTABLE.data(), 32);
    if (len == 0) return false;
    if (OUTPUTTYPE == 0) len += WRITEPOSTSCRIPT(f);
    WRITEEND(f, T("post"), len);
  }
  for (const auto* t : {"fpgm", "prep", "cvar", "cvt "}) {
    const char s[5] = {t[0], t[1], t[2], t[3], 0};
    if (!copyIfListed(f, s)) return false;
  }
  zelk::putBE16(HHEATABLE.data() + 34, NUMHMETRICS);
  if (!writeImage(f, "hhea", HHEATABLE.data(), 36)) return false;
  if (!writeImage(f, "maxp", MAXPTABLE.data(), OUTPUTTYPE == 1 ? 6 : 32)) return false;

  if (inDir("glyf")) {
    if (!stage(2000)) return false;
    const uint32_t len = WRITEGLYPHS(f, glyfSink(f));
    if (len == 0) return false;
    WRITEEND(f, T("glyf"), len);
    if (!stage(2)) return false;
  }

  if (!stage(3)) return false;
  // CFF outlines have no loca: the format the font came with stays when it is one there is
  if (LOCAFORMAT > 1) LOCAFORMAT = 0;
  zelk::putBE16(HEADTABLE.data() + 50, LOCAFORMAT);
  if (inDir("loca")) {
    zelk::ByteWriter lw;
    if (LOCAFORMAT == 1) {
      for (uint32_t g = 0; g <= N; ++g) lw.u32be(LOCALONG[g]);
    } else {
      for (uint32_t g = 0; g <= N; ++g) lw.u16be(LOCASHORT[g]);
    }
    if (!writeImage(f, "loca", lw.buffer().data(), uint32_t(lw.size()))) return false;
  }
  if (inDir("LTSH")) {
    // head flags bit 5 is left as the font has it.
    uint8_t hdr[4];
    zelk::putBE16(hdr, 0);
    zelk::putBE16(hdr + 2, N);
    uint32_t len = WRITETABLE(f, T("LTSH"), hdr, 4);
    const uint16_t S = SOURCEGLYPHCOUNT;
    if (N <= S) {
      if (!COPYPART(f, T("LTSH"), 4, N, len)) return false;
    } else {
      if (!COPYPART(f, T("LTSH"), 4, S, len)) return false;
      for (uint32_t g = S; g < N; ++g) f.u8(1);
      len += N - S;
    }
    WRITEEND(f, T("LTSH"), len);
  }

  if (!stage(4)) return false;
  zelk::putBE32(HEADTABLE.data() + 8, 0);
  zelk::putBE32(HEADTABLE.data() + 12, 0x5F0F3CF5u);
  zelk::putBE16(HEADTABLE.data() + 50, LOCAFORMAT);
  if (!writeImage(f, "head", HEADTABLE.data(), 54)) return false;
  // the left side bearings (writing CFF outlines settles them anew)
  std::vector<int16_t> bearings = heldBearings(N);
  {
    const zelk::ByteWriter hw = hmtxImage(N, bearings);
    if (!writeImage(f, "hmtx", hw.buffer().data(), uint32_t(hw.size()))) return false;
  }
  if (inDir("gasp") && !ZELK3H::GASP.asRead.empty()) {
    if (!writeImage(f, "gasp", ZELK3H::GASP.asRead.data(), uint32_t(ZELK3H::GASP.asRead.size()))) return false;
  } else if (inDir("gasp")) {
    ZELK3H::GASP.setVersion(1);
    const uint32_t ranges = std::min<uint32_t>(ZELK3H::GASP.numRanges(), ZELK3H::MAXGASPRANGES);
    if (!writeImage(f, "gasp", ZELK3H::GASP.raw.data(), 4 + 4 * ranges)) return false;
  }
  COLROVERFLAG = false;
  if (METRICS.COLOURFLAGS & 0x20) METRICS.COLOURFLAGS |= ZELK3H::COLOURFLAG_RECOMPILE;
  for (const auto* t : HOOKTAGS) {
    const char s[5] = {t[0], t[1], t[2], t[3], 0};
    if (TABLEHOOK(T(s)).installed() && !writeHooked(f, s)) return false;
  }

  if (!stage(5)) return false;
  for (const auto* t : {"EBDT", "EBLC", "EBSC", "hdmx"}) {
    const char s[5] = {t[0], t[1], t[2], t[3], 0};
    if (!copyIfListed(f, s)) return false;
  }

  if (!stage(55)) return false;
  if (inDir("kern")) {
    uint32_t len = 0;
    if (METRICS.KERNSTATE & 4) {
      if (COPYTABLE(f, T("kern"), len)) WRITEEND(f, T("kern"), len);
    } else {
      if (!WRITEKERN(f, len)) return false;
      WRITEEND(f, T("kern"), len);
    }
  }

  if (!stage(56)) return false;
  for (const auto* t : {"PCLT", "VDMX", "BASE"}) {
    const char s[5] = {t[0], t[1], t[2], t[3], 0};
    if (!copyIfListed(f, s)) return false;
  }
  if (inDir("CFF ")) {
    // Writing the charstrings settles the left side bearings (each the xMin of its outline as
    // written): hmtx is written again in its place with them.
    const uint32_t len = WRITECFF(f, &bearings, charstringSink(f));
    if (len == 0) return false;  // an empty CFF table would give a font without outlines
    WRITEEND(f, T("CFF "), len);
    const zelk::ByteWriter hw = hmtxImage(N, bearings);
    const TTableRecord& hmtx = TABLEDIR[WRITEINDEX(T("hmtx"))];
    if (hmtx.length() != hw.size() || size_t(hmtx.offset()) + hw.size() > f.size()) return false;
    std::memcpy(f.buffer().data() + hmtx.offset(), hw.buffer().data(), hw.size());
  }
  if (inDir("DSIG")) {
    uint8_t dsig[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    if (!writeImage(f, "DSIG", dsig, 8)) return false;
  }

  const TINSTANCELAYOUT fixed = staticLayout();
  if (!stage(57) || !writeLayout(f, "GDEF", 0, fixed.gdef)) return false;
  if (!stage(58) || !writeLayout(f, "GPOS", 2, fixed.gpos)) return false;
  if (!stage(59) || !writeLayout(f, "GSUB", 1, fixed.gsub)) return false;

  if (!stage(60)) return false;
  if (!copyIfListed(f, "JSTF") || !copyIfListed(f, "VORG")) return false;
  if (inDir("vhea")) {
    // the long metrics of the vmtx written below (the opened font's count stays for later saves)
    std::array<uint8_t, 36> vhea{};
    std::memcpy(vhea.data(), VHEATABLE.data(), 36);
    zelk::putBE16(vhea.data() + 34, VMTXLONGMETRICS());
    if (!writeImage(f, "vhea", vhea.data(), 36)) return false;
  }
  if (inDir("vmtx")) {
    uint32_t len = 0;
    if (!WRITEVMTX(f, len)) return false;
    WRITEEND(f, T("vmtx"), len);
  }

  if (!stage(61)) return false;
  for (const TTABLETYPE& t : lastChoice().others) {
    if (t == T("HVAR") && !lastChoice().hvar.empty()) {
      if (!writeImage(f, "HVAR", lastChoice().hvar.data(), uint32_t(lastChoice().hvar.size()))) return false;
      continue;
    }
    if (t == T("VVAR") && !lastChoice().vvar.empty()) {
      if (!writeImage(f, "VVAR", lastChoice().vvar.data(), uint32_t(lastChoice().vvar.size()))) return false;
      continue;
    }
    uint32_t len = 0;
    if (!COPYTABLE(f, t, len)) return false;
    WRITEEND(f, t, len);
  }

  if (!stage(7)) return false;
  {
    NAMECOUNT = IMG16(NAMESDATA.header.data(), 2);
    zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(12 * NAMECOUNT + 6));
    const size_t pos = f.size();
    uint32_t len = WRITETABLE(f, T("name"), NAMESDATA.header.data(), 6);
    if (len == 0) return false;
    for (uint32_t k = 1; k <= NAMECOUNT; ++k) f.append(NAMESDATA.records[k].raw.data(), 12);
    len += 12 * NAMECOUNT;
    len += WRITENAMES(f);
    std::memcpy(f.buffer().data() + pos, NAMESDATA.header.data(), 6);
    for (uint32_t k = 1; k <= NAMECOUNT; ++k)
      std::memcpy(f.buffer().data() + pos + 6 + 12 * (k - 1), NAMESDATA.records[k].raw.data(), 12);
    WRITEEND(f, T("name"), len);
  }

  if (!stage(8)) return false;
  {
    const std::vector<uint8_t> cmap = CMAPTABLE();
    const uint32_t len = WRITETABLE(f, T("cmap"), cmap.data(), uint32_t(cmap.size()));
    if (len == 0) return false;
    WRITEEND(f, T("cmap"), len);
  }
  for (uint16_t i = 1; i <= NUMTABLES; ++i) std::memcpy(f.buffer().data() + 12 + 16 * (i - 1), TABLEDIR[i].raw.data(), 16);
  return true;
}

}  // namespace

// ---- hooks --------------------------------------------------------------------------------------------
TTABLEHOOK& TABLEHOOK(const TTABLETYPE& tag) {
  static std::map<TTABLETYPE, TTABLEHOOK> hooks;
  static TTABLEHOOK none;
  if (!isHookTag(tag)) {
    none = TTABLEHOOK{};
    return none;
  }
  return hooks[tag];
}

// ---- choice ----------------------------------------------------------------------------------------------
std::vector<uint8_t> SOURCETABLEBYTES(const TTABLETYPE& tag) {
  uint32_t length = 0;
  const uint8_t* t = sourceTable(tag, length);
  return t ? std::vector<uint8_t>(t, t + length) : std::vector<uint8_t>();
}

bool UNMODELLEDTABLE(const TTABLETYPE& tag) {
  if (tag == T("XXXX") || tag == T("DSIG")) return false;
  // A record without a tag a font may give a table (empty, or holding a NUL) is no table: a
  // checker refuses a font that lists one.
  if (!VALIDTABLETAG(tag)) return false;
  // Private chunks of a glyph data file ("VYK?") belong to that format, never to a font.
  if (tag[0] == 'V' && tag[1] == 'Y' && tag[2] == 'K') return false;
  if (!isFixedTag(tag)) return true;
  if (!isHookTag(tag)) return false;
  if (!TABLEHOOK(tag).installed()) return true;
  if (staticSTAT(tag)) return true;
  // Variation tables the reader refused stay as they came while the font has no variation data.
  const bool variation = tag == T("avar") || tag == T("fvar") || tag == T("gvar") || tag == T("STAT") || tag == T("MVAR");
  return variation && VARSKIPSTAGE != 0 && METRICS.VARSTATE != 3;
}

bool GLYPHINDEXESKEPT() {
  const uint16_t O = ORIGINALGLYPHCOUNT();
  return FIRSTMOVEDGLYPH >= O && SOURCEGLYPHCOUNT >= O && NUMGLYPHS >= O;
}

TREMOVALPREVIEW REMOVALPREVIEW;

std::vector<uint8_t> SOURCETABLECOPY(const TTABLETYPE& tag) {
  loadSource();
  return SOURCETABLEBYTES(tag);
}

std::vector<TTABLETYPE> DROPPEDBYREMOVAL(uint16_t first, uint16_t last, bool all) {
  if (first > last || last >= NUMGLYPHS) return {};
  // The save after the removal, as if it had happened: the glyph count and the first glyph moved
  // as the removal leaves them, and the include states it clears.
  const ZELK3H::TMETRICS metrics = METRICS;
  const uint16_t n = NUMGLYPHS, s = SOURCEGLYPHCOUNT, moved = FIRSTMOVEDGLYPH;
  REMOVETABLES(all);
  NUMGLYPHS = SOURCEGLYPHCOUNT = uint16_t(n - (last - first + 1));
  FIRSTMOVEDGLYPH = std::min(FIRSTMOVEDGLYPH, first);
  REMOVALPREVIEW = {first, last};
  std::vector<TTABLETYPE> tags;
  try {
    tags = DROPPEDTABLES();
  } catch (...) {
    REMOVALPREVIEW = {};
    METRICS = metrics;
    NUMGLYPHS = n;
    SOURCEGLYPHCOUNT = s;
    FIRSTMOVEDGLYPH = moved;
    throw;
  }
  REMOVALPREVIEW = {};
  METRICS = metrics;
  NUMGLYPHS = n;
  SOURCEGLYPHCOUNT = s;
  FIRSTMOVEDGLYPH = moved;
  return tags;
}

std::vector<uint8_t> CMAPTABLE() {
  loadSource();
  uint32_t cmapLength = 0;
  const uint8_t* sourceCmap = sourceTable(T("cmap"), cmapLength);
  CMAPSOURCECONTROLS = sourceCmap && SOURCEMAPSCONTROLS(sourceCmap, cmapLength);
  // A format 12 map is recorded as (0, 4) and (3, 10), and as (0, 6) where the font had that; the
  // basic plane alone as (0, 3). A font that had format 12 subtables keeps them though every code
  // it maps lies in the basic plane, as long as the map holds a code for them: a format 12
  // subtable without groups is no subtable. A basic plane with more codes than a format 4
  // subtable can hold gets one too, holding every code beside the format 4 that holds what fits.
  const bool extended = (CMAPEX::CMAP2EX.Count > 0 || sourceCmapHas(3, 10) || sourceCmapHas(0, 4) ||
                         sourceCmapHas(0, 6) || (METRICS.SYMBOL == 0 && !FORMAT4HOLDSEVERYCODE())) &&
                        FORMAT12HOLDSGROUPS();
  std::vector<std::pair<uint16_t, uint16_t>> recs;
  if (ZELK3H::NTABLE.LANGFLAG[3]) {
    // The basic-plane Unicode-platform subtables the font had are kept: older encodings, and
    // (0, 3) beside (0, 4).
    for (uint16_t e : {0, 1, 2})
      if (sourceCmapHas(0, e)) recs.push_back({0, e});
    if (extended && METRICS.SYMBOL == 0 && sourceCmapHas(0, 3)) recs.push_back({0, 3});
    recs.push_back({0, uint16_t(extended && METRICS.SYMBOL == 0 ? 4 : 3)});
  }
  // Variation sequences (format 14) index glyphs: kept byte for byte while every glyph keeps
  // its index and the subtable can be read whole, and otherwise written again with their glyphs
  // renumbered as the Unicode map's and without what cannot be read.
  CMAPVARIATIONS.clear();
  const bool indexesKept = GLYPHINDEXESKEPT();
  const uint32_t sourceGlyphs = ORIGINALGLYPHCOUNT();
  if (sourceCmap) {
    CMAPVARIATIONS = FORMAT14SUBTABLE(sourceCmap, cmapLength);
    if (!indexesKept || !FORMAT14WHOLE(CMAPVARIATIONS, sourceGlyphs))
      CMAPVARIATIONS = RENUMBEREDFORMAT14(CMAPVARIATIONS);
  }
  if (!CMAPVARIATIONS.empty()) recs.push_back({0, 5});
  if (ZELK3H::NTABLE.LANGFLAG[3] && extended && METRICS.SYMBOL == 0 && sourceCmapHas(0, 6)) recs.push_back({0, 6});
  // The Macintosh subtable keeps the opened font's glyphs, renumbered alike, for bytes whose
  // mapping has not changed.
  MACSOURCEGLYPHS.fill(-1);
  if (sourceCmap && METRICS.SYMBOL == 0) MACSOURCEGLYPHS = MACSUBTABLEKEPT(sourceCmap, cmapLength, sourceGlyphs);
  recs.push_back({1, 0});
  if (METRICS.SYMBOL != 0) {
    recs.push_back({3, 0});
  } else {
    recs.push_back({3, 1});
    if (extended) recs.push_back({3, 10});
  }
  for (size_t i = 0; i < recs.size(); ++i) {
    TCMAPRECORD& r = CMAPRECORDS[i + 1];
    r.raw.fill(0);
    zelk::putBE16(r.raw.data(), recs[i].first);
    zelk::putBE16(r.raw.data() + 2, recs[i].second);
  }
  zelk::putBE16(CMAPHEADER.data(), 0);
  zelk::putBE16(CMAPHEADER.data() + 2, uint16_t(recs.size()));
  zelk::ByteWriter f;
  f.append(CMAPHEADER.data(), 4);
  for (size_t i = 1; i <= recs.size(); ++i) f.append(CMAPRECORDS[i].raw.data(), 8);
  WRITECMAPS(f, 0);
  for (size_t i = 1; i <= recs.size(); ++i) std::memcpy(f.buffer().data() + 4 + 8 * (i - 1), CMAPRECORDS[i].raw.data(), 8);
  return std::move(f.buffer());
}

std::vector<TTABLETYPE> TABLESLEFTOUTAFTERREMOVAL() {
  loadSource();
  if (GLYPHINDEXESKEPT()) return {};
  const TChoice c = choose();
  std::vector<TTABLETYPE> out = c.dropped;
  auto written = [&](const TTABLETYPE& t) {
    return std::find(c.tags.begin(), c.tags.end(), t) != c.tags.end() ||
           std::find(c.others.begin(), c.others.end(), t) != c.others.end();
  };
  for (const char* s : {"BASE", "GDEF", "GPOS", "GSUB", "JSTF", "LTSH", "VORG", "hdmx", "kern"}) {
    const TTABLETYPE t{s[0], s[1], s[2], s[3]};
    if (sourceIndex(t) && !written(t) && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

uint16_t ORIGINALGLYPHCOUNT() {
  loadSource();
  uint32_t len = 0;
  const uint8_t* maxp = sourceTable(T("maxp"), len);
  if (maxp && len >= 6) return zelk::getBE16(maxp + 4);
  // A glyph data file carries no maxp: its header gives the count of the font it was written
  // from, which the tables it carries number their glyphs by. SOURCEGLYPHCOUNT starts there but
  // follows a deletion, which leaves those tables as they came.
  const TGFSCOUNTS& gfs = GFSCOUNTS;
  if (SOURCENUMTABLES() > 0 && !SOURCEFILE.empty() && gfs.source == SOURCEFILE) return gfs.listed;
  return SOURCEGLYPHCOUNT;
}

void CHOOSETABLES() {
  TChoice c = choose();
  std::vector<TTABLETYPE> all = c.tags;
  all.insert(all.end(), c.others.begin(), c.others.end());
  std::sort(all.begin(), all.end(), tagLess);
  TABLEDIR.fill(TTableRecord{});
  NUMTABLES = uint16_t(all.size());
  for (size_t i = 0; i < all.size(); ++i) TABLEDIR[i + 1].setTag(all[i]);
  uint32_t p2 = 1, e = 0;
  while (p2 * 2 <= NUMTABLES) {
    p2 *= 2;
    ++e;
  }
  OFFSETTABLE.fill(0);
  if (OUTPUTTYPE == 1) std::memcpy(OFFSETTABLE.data(), "OTTO", 4);
  else zelk::putBE32(OFFSETTABLE.data(), 0x00010000u);
  zelk::putBE16(OFFSETTABLE.data() + 4, NUMTABLES);
  zelk::putBE16(OFFSETTABLE.data() + 6, uint16_t(16 * p2));
  zelk::putBE16(OFFSETTABLE.data() + 8, uint16_t(e));
  zelk::putBE16(OFFSETTABLE.data() + 10, uint16_t(NUMTABLES * 16 - 16 * p2));
  lastChoice() = std::move(c);
}

bool KEPTGPOSKERNS() {
  if (!GPOSKERNFEATURE || OTMOD::FEATUREFILESACTIVE()) return false;
  const TChoice c = choose();
  return std::find(c.tags.begin(), c.tags.end(), T("GPOS")) != c.tags.end();
}

std::vector<TTABLETYPE> DROPPEDTABLES() {
  loadSource();
  TChoice c = choose();
  std::sort(c.dropped.begin(), c.dropped.end(), tagLess);
  return c.dropped;
}

std::string DROPPEDTABLESNOTICE() { return TABLESNOTICE(DROPPEDTABLES()); }

std::vector<TTABLETYPE> LOSTTABLES() {
  std::vector<TTABLETYPE> tags = DROPPEDTABLES();
  if (OUTPUTTYPE == 1) std::erase_if(tags, variationOnly);
  return tags;
}

std::vector<TTABLETYPE> VARIATIONTABLESLEFTOUT() {
  if (OUTPUTTYPE != 1) return {};
  loadSource();
  // the tables a save with TrueType outlines would write
  struct TBACK {
    ~TBACK() { OUTPUTTYPE = 1; }
  } back;
  OUTPUTTYPE = 0;
  const TChoice c = choose();
  std::vector<TTABLETYPE> tags;
  for (const std::vector<TTABLETYPE>* v : {&c.tags, &c.others})
    for (const TTABLETYPE& t : *v)
      if (variationOnly(t)) tags.push_back(t);
  std::sort(tags.begin(), tags.end(), tagLess);
  return tags;
}

std::vector<TTABLETYPE> FEATUREVARIATIONSLEFTOUT() {
  if (VARIATIONTABLESLEFTOUT().empty() || OTMOD::FEATUREFILESACTIVE()) return {};
  const TChoice c = choose();
  std::vector<TTABLETYPE> tags;
  for (const TTABLETYPE& t : {T("GPOS"), T("GSUB")}) {
    if (std::find(c.tags.begin(), c.tags.end(), t) == c.tags.end()) continue;
    // version 1.1 with an offset to its feature variations
    uint32_t len = 0;
    const uint8_t* data = sourceTable(t, len);
    if (data && len >= 14 && zelk::getBE16(data) == 1 && zelk::getBE16(data + 2) >= 1 && zelk::getBE32(data + 10) != 0)
      tags.push_back(t);
  }
  return tags;
}

std::string OTFVARIATIONNOTICE() {
  const std::vector<TTABLETYPE> tags = VARIATIONTABLESLEFTOUT();
  if (tags.empty()) return {};
  std::string notice = "Variable fonts must be .ttf\n No Variable glyphs will be saved to the .otf font." + TABLESNOTICE(tags);
  const std::vector<TTABLETYPE> resolved = FEATUREVARIATIONSLEFTOUT();
  if (!resolved.empty())
    notice += "NOTE: The feature variations of these tables will be lost (the default instance's features stay): " +
              TAGLIST(resolved) + "\r\n";
  return notice;
}

std::string TABLESNOTICE(const std::vector<TTABLETYPE>& tags) {
  if (tags.empty()) return {};
  return "\r\nNOTE: These tables will be lost: " + TAGLIST(tags) + "\r\n";
}

std::string KEPTLAYOUTTABLES() {
  if (OTMOD::FEATUREFILESACTIVE()) return {};
  loadSource();
  const TChoice c = choose();
  std::string s;
  for (const char* t : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF"}) {
    const TTABLETYPE tag{t[0], t[1], t[2], t[3]};
    if (std::find(c.tags.begin(), c.tags.end(), tag) == c.tags.end()) continue;
    if (!s.empty()) s += "; ";
    s += t;
    uint32_t len = 0;
    const uint8_t* data = tag == T("GSUB") || tag == T("GPOS") ? sourceTable(tag, len) : nullptr;
    std::vector<std::string> features;
    if (!data || !FEATURELISTTAGS(data, len, features)) continue;
    for (size_t i = 0; i < features.size(); ++i) s += (i ? ", " : ": ") + features[i];
  }
  return s;
}

std::string REPLACELAYOUTQUESTION() {
  if (!OTMOD::LAYOUTCOMPILER().installed()) return {};
  const std::string kept = KEPTLAYOUTTABLES();
  if (kept.empty()) return {};
  return "\"Insert selected features\" replaces the font's own layout tables with those compiled from the "
         "checked feature files when the font is saved.\r\nNOTE: These tables will be lost: " +
         kept + "\r\n\r\nDo you want to continue?";
}

int32_t WRITEINDEX(const TTABLETYPE& tag) {
  const uint16_t n = std::min<uint16_t>(NUMTABLES, MAXTABLES);
  for (uint16_t i = 1; i <= n; ++i)
    if (TABLEDIR[i].tag() == tag) return i;
  return 0;
}

// ---- bookkeeping ----------------------------------------------------------------------------------------
uint32_t WRITETABLE(zelk::ByteWriter& f, const TTABLETYPE& tag, const void* data, uint32_t length) {
  const int32_t i = WRITEINDEX(tag);
  if (i == 0) return 0;
  TABLEPOS = uint32_t(filePos(f));
  TABLEDIR[i].setOffset(TABLEPOS);
  f.append(data, length);
  return length;
}

uint32_t WRITETABLESTART(zelk::ByteWriter& f, const TTABLETYPE& tag) {
  const int32_t i = WRITEINDEX(tag);
  if (i == 0) return 0;
  TABLEPOS = uint32_t(filePos(f));
  TABLEDIR[i].setOffset(TABLEPOS);
  return 1;
}

uint32_t WRITEEND(zelk::ByteWriter& f, const TTABLETYPE& tag, uint32_t length) {
  const int32_t i = WRITEINDEX(tag);
  if (i != 0) TABLEDIR[i].setLength(length);
  if (length % 4) f.zeros(4 - length % 4);
  return 0;
}

namespace {

// A table copied from a chunk of the opened glyph data file whose checksum does not hold is named
// after the save.
void noteSuspect(const TTABLETYPE& tag) {
  for (const TTABLETYPE& t : GFSSUSPECTTABLES({tag}, SOURCEFILE))
    if (std::find(LASTSUSPECTCOPIES.begin(), LASTSUSPECTCOPIES.end(), t) == LASTSUSPECTCOPIES.end())
      LASTSUSPECTCOPIES.push_back(t);
}

}  // namespace

bool COPYTABLE(zelk::ByteWriter& f, const TTABLETYPE& tag, uint32_t& length) {
  loadSource();
  uint32_t len = 0;
  const uint8_t* data = sourceTable(tag, len);
  if (!data) return copyFailed(tag);
  const int32_t i = WRITEINDEX(tag);
  if (i == 0) return false;
  TABLEPOS = uint32_t(filePos(f));
  TABLEDIR[i].setOffset(TABLEPOS);
  TABLEDIR[i].setCheckSum(SOURCEDIR[sourceIndex(tag)].checkSum());
  TABLEDIR[i].setLength(len);
  f.append(data, len);
  length = len;
  NOTECOPIED(tag, data, len);
  noteSuspect(tag);
  return true;
}

bool COPYPART(zelk::ByteWriter& f, const TTABLETYPE& tag, uint32_t offset, uint32_t count, uint32_t& length) {
  loadSource();
  uint32_t len = 0;
  const uint8_t* data = sourceTable(tag, len);
  if (!data || WRITEINDEX(tag) == 0) return copyFailed(tag);
  if (offset > len || count > len - offset) return copyFailed(tag, count);  // past the end of the source table
  f.append(data + offset, count);
  length += count;
  noteSuspect(tag);
  return true;
}

bool WRITECHECKS(const std::string& fileName) {
  if (!READCHECKS(fileName)) return false;
  std::FILE* f = std::fopen(fileName.c_str(), "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, 12, SEEK_SET) == 0;
  for (uint16_t i = 1; ok && i <= NUMTABLES; ++i) ok = std::fwrite(TABLEDIR[i].raw.data(), 1, 16, f) == 16;
  const int32_t h = WRITEINDEX(T("head"));
  if (ok && h != 0) {
    ok = std::fseek(f, long(TABLEDIR[h].offset()), SEEK_SET) == 0 &&
         std::fwrite(HEADTABLE.data(), 1, 54, f) == 54;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// ---- the writer ------------------------------------------------------------------------------------------
namespace {

// After a save that was written: the tables it left out are no longer the font's, so that later
// saves neither write nor name them again. The variation tables stay, which a later save may
// write (with TrueType outlines, or once the variations are switched on again).
void forgetDroppedTables() {
  for (const TTABLETYPE& t : lastChoice().dropped) {
    if (variationOnly(t)) continue;
    if (const int32_t i = sourceIndex(t)) SOURCEDIR[i].setTag(T("XXXX"));
    if (t == T("hdmx")) METRICS.HDMXSTATE = 0;
  }
}

}  // namespace

bool WRITETTF(const std::string& fileName) {
  ETRACK = 1;
  LASTDAMAGEDCOPIES.clear();
  LASTSUSPECTCOPIES.clear();
  loadSource();
  CHOOSETABLES();
  // the font reaches the disk through a partial file beside the target
  zelk::TReplaceFile out(fileName);
  if (!out.ok()) {
    ETRACK = 0;  // the target may not be replaced, or its folder takes no file: nothing is written
    return false;
  }
  // The font is assembled in one buffer kept from save to save, so that saving a large font
  // again reuses its memory; the room reserved covers some growth without a copy.
  static std::vector<uint8_t> spare;
  zelk::ByteWriter f;
  struct KeepBuffer {
    std::vector<uint8_t>& from;
    std::vector<uint8_t>& to;
    ~KeepBuffer() { to.swap(from); }
  } keep{f.buffer(), spare};
  f.buffer().swap(spare);
  f.buffer().clear();
  // Charstrings written without subroutines take more room than quadratic glyph data: the room
  // for a save with CFF outlines covers about twice the source (pages untouched cost nothing).
  const size_t sourceSize = WORKBYTES().size();
  f.buffer().reserve(sourceSize + sourceSize / 4 + (OUTPUTTYPE == 1 ? sourceSize : 0) + 65536);
  // glyf goes to the file as it is written (CFF outlines rewrite hmtx in place at the end)
  TGlyfStream& s = glyfStream();
  struct EndStream {
    TGlyfStream& s;
    ~EndStream() { s = TGlyfStream{}; }
  } endStream{s};
  s = TGlyfStream{&f, &out};
  s.cff = inDir("CFF ");
  if (!writeTables(f)) {
    if (!out.ok()) ETRACK = 9;  // the file could not take glyf: a failure of the writing stage
    return false;
  }
  if (!stage(9)) return false;
  checksumsInMemory(f.buffer());
  const std::vector<uint8_t>& b = f.buffer();
  if (s.length == 0) {
    if (!out.write(b.data(), b.size())) return false;
  } else {
    // what comes before glyf, and what comes after it
    if (!out.writeAt(0, b.data(), s.at) || !out.writeAt(s.at + s.length, b.data() + s.at, b.size() - s.at)) return false;
  }
  if (!out.commit()) return false;
  ETRACK = 10;
  forgetDroppedTables();
  return true;
}

}  // namespace TTHMOD
