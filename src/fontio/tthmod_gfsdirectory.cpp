// Reading glyph data files: the header, the metrics record and the character map held to their
// check values, and the chunk directory held to the chunks it describes.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsstage.h"
#include "fontio/tthmod_gfssums.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/zelk3h_records.h"

namespace TTHMOD::GFSREAD {

// ---- the check values of the header, the metrics record and the character map -------------------

// The file's bytes, to undo damage in: a copy made once.
uint8_t* writable(TStage& s) {
  if (s.bytes != &s.own) {
    s.own = *s.bytes;
    s.bytes = &s.own;
  }
  return s.own.data();
}

// Holds n bytes at `at` against their check value; one bit damaged is undone. True when they
// hold as written (or were put right); the words name what was found, `part` being what the
// check value covers ("header").
bool judgePart(TStage& s, uint64_t at, uint64_t n, uint32_t sum, const std::string& part,
               const std::function<std::string(const uint8_t*, const uint8_t*, size_t)>& fieldWords) {
  if (at > s.bytes->size() || n > s.bytes->size() - at) return false;
  const TSUMVERDICT v = JUDGESUM(s.bytes->data() + at, size_t(n), sum);
  switch (v.state) {
    case TSUMVERDICT::HOLDS:
      return true;
    case TSUMVERDICT::SUMDAMAGED:
      s.damage.push_back("The check value of its " + part + " is damaged in one bit; the " + part +
                         " itself holds, and was read as it stands.");
      return true;
    case TSUMVERDICT::ONEBIT: {
      const std::vector<uint8_t> was(s.bytes->begin() + std::ptrdiff_t(at), s.bytes->begin() + std::ptrdiff_t(at + n));
      uint8_t* p = writable(s) + at;
      p[v.byte] ^= uint8_t(1u << v.bit);
      s.damage.push_back("One bit of its " + part + " was damaged: " + fieldWords(was.data(), p, v.byte) +
                         ". It was read as written, as the " + part + "'s check value gives it.");
      return true;
    }
    case TSUMVERDICT::DAMAGED:
      break;
  }
  return false;
}

// The header and its chunk directory, held to their check value before anything is read from
// them. Damage to more than one bit is named once here; the header's fields are then read as far
// as the data they describe tell (below).
void checkHeadSum(TStage& s) {
  s.sums = READGSUMS(s.bytes->data(), s.bytes->size());
  if (!s.sums) return;
  if (std::memcmp(s.bytes->data() + GSUMSAT, GSUMSMARK, 4) != 0) {
    std::memcpy(writable(s) + GSUMSAT, GSUMSMARK, 4);
    s.damage.push_back("The mark of the check values behind its header is damaged; they were read as they stand.");
  }
  if (judgePart(s, 0, GHEADSIZE, s.sums->head, "header", GHEADDAMAGEWORDS)) {
    s.headChecked = true;
    return;
  }
  s.headDamaged = true;
  // (a file that carries check values has its first glyph record right behind them)
  if (zelk::getLE32(s.bytes->data()) != GFIRSTRECORDNOW) zelk::putLE32(writable(s), GFIRSTRECORDNOW);
  s.damage.push_back("Its header is damaged in more than one bit (the check value of the header and its chunk "
                     "directory does not hold): it was read as far as the data it describes tell, each chunk only "
                     "under a tag its contents fit.");
}

// The metrics record, once the header has placed it.
void checkMetricsSum(TStage& s) {
  if (!s.sums || s.head.METRICSOFFSET == 0 || s.sums->metrics == 0) return;
  const uint64_t at = s.head.METRICSOFFSET;
  if (judgePart(s, at, ZELK3H::METRICS_SIZE, s.sums->metrics, "metrics record", METRICSDAMAGEWORDS)) {
    s.metricsChecked = true;
    return;
  }
  if (at + ZELK3H::METRICS_SIZE <= s.bytes->size())
    s.damage.push_back("Its metrics record is damaged in more than one bit (its check value does not hold): it was "
                       "read as it stands, each include state held to the values this program writes.");
}

// ---- the chunk directory ----------------------------------------------------------------------------
//
// Every chunk's record carries the sum of its bytes (GCHUNKSUM), and the writer lays the whole-font
// data out in a known order: the metrics record, the character map segments, the name records,
// then the chunks one after the other without gaps. A record damaged in one field is put right
// from the others: a chunk whose sum does not hold where its record places it is looked for at
// the end of another chunk, and for the length up to the next one; a tag one character off from a
// chunk the writer always produces, lying where that chunk belongs, takes that tag again.

// The chunks the writer produces in every whole-font file, in the order it writes them.
constexpr const char* PRODUCEDCHUNKS[] = {"name", "VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf"};
// The tags of chunks the writer may carry, for a damaged tag to be recognised.
constexpr const char* KNOWNCHUNKS[] = {
    "name", "kern", "gasp", "COLR", "CPAL", "SVG ", "sbix", "VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf", "VYKg",
    "VYKh", "VYKv", "cvt ", "cvar", "EBDT", "EBLC", "EBSC", "fpgm", "HVAR", "LTSH", "prep", "PCLT", "VDMX", "vhea",
    "vmtx", "VVAR", "OS/2", "cmap", "BASE", "GDEF", "GPOS", "GSUB", "JSTF", "DSIG", "CFF ", "VORG", "hdmx", "avar",
    "fvar", "gvar", "STAT", "MVAR", "MATH", "meta", "FFTM"};

bool knownChunk(const TTABLETYPE& t) {
  for (const char* k : KNOWNCHUNKS)
    if (t == TTABLETYPE{k[0], k[1], k[2], k[3]}) return true;
  return false;
}

int differingBytes(const TTABLETYPE& a, const TTABLETYPE& b) {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += a[i] != b[i];
  return n;
}

// A tag as the user reads it; bytes that are no characters as hexadecimal.
std::string tagWords(const TTABLETYPE& t) {
  return "\"" + (VALIDTABLETAG(t) ? TAGTEXT(t) : TAGBYTES(t)) + "\"";
}

bool emptyRecord(const TTableRecord& r) {
  return std::all_of(r.raw.begin(), r.raw.end(), [](uint8_t b) { return b == 0; });
}

bool sumHolds(const std::vector<uint8_t>& b, uint64_t off, uint64_t len, uint32_t sum) {
  return off <= b.size() && len <= b.size() - off && GCHUNKSUM(b.data() + off, size_t(len)) == sum;
}

// Where the chunk after `at` starts: the nearest offset of another record past it, or the end of
// the file (the chunks lie one after the other up to it).
uint64_t nextStart(const TStage& s, int i, uint64_t at) {
  uint64_t next = s.bytes->size();
  for (int j = 1; j <= s.head.NUMCHUNKS; ++j)
    if (j != i && s.head.DIR[j].offset() > at && s.head.DIR[j].offset() < next) next = s.head.DIR[j].offset();
  return next;
}

// Where the chunk of record i lies when its record is damaged in its offset or its length: a place
// where another chunk (or the character map) ends, and the run from there up to the next chunk,
// over which its sum holds. False when there is none.
// With elsewhere, only places other than the one its record gives.
bool findChunk(const TStage& s, int i, const std::vector<uint64_t>& ends, uint32_t& offset, uint32_t& length,
               bool elsewhere = false) {
  const std::vector<uint8_t>& b = *s.bytes;
  const TTableRecord& r = s.head.DIR[i];
  std::vector<uint64_t> places;
  if (!elsewhere) places.push_back(r.offset());
  for (const uint64_t e : ends)
    if (!elsewhere || e != r.offset()) places.push_back(e);
  for (const uint64_t at : places) {
    if (at >= b.size()) continue;
    const uint64_t len = nextStart(s, i, at) - at;
    if (len > 0xFFFFFFFFu || !sumHolds(b, at, len, r.checkSum())) continue;
    offset = uint32_t(at);
    length = uint32_t(len);
    return true;
  }
  return false;
}

// The order in which the writer lays out its chunks (the opened font's other tables follow, in the
// order of its directory).
constexpr const char* CHUNKORDER[] = {
    "name", "cvt ", "cvar", "EBDT", "EBLC", "EBSC", "fpgm", "gasp", "HVAR", "COLR", "CPAL", "kern", "LTSH", "prep",
    "PCLT", "VDMX", "vhea", "vmtx", "OS/2", "cmap", "VVAR", "VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf", "VYKg",
    "VYKh", "avar", "fvar", "gvar", "STAT", "MVAR", "VYKv", "BASE", "GDEF", "GPOS", "GSUB", "JSTF", "DSIG", "CFF ",
    "VORG", "sbix", "SVG "};

int chunkRank(const TTABLETYPE& t) {
  for (size_t k = 0; k < std::size(CHUNKORDER); ++k)
    if (t == TTABLETYPE{CHUNKORDER[k][0], CHUNKORDER[k][1], CHUNKORDER[k][2], CHUNKORDER[k][3]}) return int(k);
  return int(std::size(CHUNKORDER));  // the others, behind
}

// Whether a table may lie elsewhere than its place in the writer's order: the variation tables
// are copied behind the others when the program does not keep them itself.
bool placedLate(const TTABLETYPE& t) {
  for (const char* k : {"avar", "fvar", "gvar", "STAT", "MVAR"})
    if (t == TTABLETYPE{k[0], k[1], k[2], k[3]}) return true;
  return false;
}

// How many chunks lie in the file right behind one the writer writes after them (the tables that
// may lie late aside).
int orderFaults(const std::vector<TTableRecord>& recs) {
  std::vector<std::pair<uint32_t, int>> o;
  for (const TTableRecord& r : recs)
    if (!placedLate(r.tag())) o.emplace_back(r.offset(), chunkRank(r.tag()));
  std::sort(o.begin(), o.end());
  int n = 0;
  for (size_t k = 1; k < o.size(); ++k) n += o[k].second < o[k - 1].second;
  return n;
}

// Whether a chunk's bytes may be the table `tag`, as far as its header tells (tables without a
// check here may be anything).
bool printableTag(const uint8_t* p) {
  return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}
bool listOfTags(const uint8_t* p, size_t len, size_t at) {
  if (at == 0 || at + 2 > len) return at == 0;
  const size_t n = zelk::getBE16(p + at);
  if (at + 2 + 6 * n > len) return false;
  for (size_t k = 0; k < n; ++k)
    if (!printableTag(p + at + 2 + 6 * k)) return false;
  return true;
}
bool classDefAt(const uint8_t* p, size_t len, size_t at) {
  if (at == 0) return true;
  if (at + 4 > len) return false;
  const uint16_t format = zelk::getBE16(p + at);
  if (format == 1) return at + 6 + 2 * size_t(zelk::getBE16(p + at + 4)) <= len;
  if (format == 2) {
    const size_t n = zelk::getBE16(p + at + 2);
    if (at + 4 + 6 * n > len) return false;
    for (size_t k = 0; k < n; ++k)
      if (zelk::getBE16(p + at + 4 + 6 * k) > zelk::getBE16(p + at + 6 + 6 * k)) return false;
    return true;
  }
  return false;
}
// Whether the bytes read as TrueType instructions (every opcode defined, every push within the
// bytes, functions and conditions closed): the number of functions and instructions they define,
// or -1 when they do not.
int instructionDefinitions(const uint8_t* p, size_t len) {
  if (len == 0) return -1;
  int defs = 0, depth = 0;
  bool inDef = false;
  for (size_t at = 0; at < len;) {
    const uint8_t op = p[at++];
    size_t data = 0;
    if (op == 0x40 || op == 0x41) {  // NPUSHB, NPUSHW
      if (at >= len) return -1;
      data = size_t(p[at++]) * (op == 0x41 ? 2 : 1);
    } else if (op >= 0xB0 && op <= 0xB7) {
      data = op - 0xAF;
    } else if (op >= 0xB8 && op <= 0xBF) {
      data = 2 * size_t(op - 0xB7);
    } else if (op == 0x28 || op == 0x7B || op == 0x83 || op == 0x84 || op == 0x8F || op == 0x90 ||
               (op >= 0x93 && op <= 0xAF)) {
      return -1;  // no instruction has this code
    } else if (op == 0x2C || op == 0x89) {  // FDEF, IDEF
      if (inDef) return -1;
      inDef = true;
      ++defs;
    } else if (op == 0x2D) {  // ENDF
      if (!inDef || depth != 0) return -1;
      inDef = false;
    } else if (op == 0x58) {  // IF
      ++depth;
    } else if (op == 0x59) {  // EIF
      if (--depth < 0) return -1;
    }
    if (data > len - at) return -1;
    at += data;
  }
  return inDef || depth != 0 ? -1 : defs;
}

bool mayBe(const TTABLETYPE& tag, const uint8_t* p, size_t len) {
  auto u16 = [&](size_t at) { return at + 2 <= len ? zelk::getBE16(p + at) : 0xFFFFu; };
  if (tag == TAG("GSUB") || tag == TAG("GPOS")) {
    if (!(len >= 10 && u16(0) == 1 && u16(2) <= 1 && listOfTags(p, len, u16(4)) && listOfTags(p, len, u16(6)) &&
          u16(8) < len))
      return false;
    // the features tell the two apart: positioning features are few and known
    static const char* const positioning[] = {"kern", "mark", "mkmk", "dist", "abvm", "blwm", "curs", "cpsp",
                                              "palt", "vkrn", "vpal", "halt", "vhal", "size", "opbd", "lfbd", "rtbd"};
    const size_t features = u16(6), n = features ? u16(features) : 0;
    size_t positions = 0;
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* t = p + features + 2 + 6 * k;
      for (const char* q : positioning)
        if (std::memcmp(t, q, 4) == 0) ++positions;
    }
    if (n == 0 || (positions > 0 && positions < n)) return true;
    return (positions == n) == (tag == TAG("GPOS"));
  }
  if (tag == TAG("GDEF")) {
    // every offset 0 or past the header (12 bytes in version 1.0, 14 in 1.2, 18 in 1.3)
    const size_t head = u16(2) == 0 ? 12 : u16(2) == 2 ? 14 : 18;
    for (size_t at = 4; at + 2 <= std::min<size_t>(head, 14); at += 2)
      if (u16(at) != 0 && (u16(at) < head || u16(at) >= len)) return false;
    return len >= head && u16(0) == 1 && u16(2) <= 3 && u16(2) != 1 && classDefAt(p, len, u16(4)) &&
           classDefAt(p, len, u16(10));
  }
  if (tag == TAG("BASE")) {
    // each axis: a tag list (count, tags) and a script list (count, tag + offset records)
    auto axis = [&](size_t at) {
      if (at == 0) return true;
      if (at < 8 || at + 4 > len) return false;
      const size_t tags = u16(at) ? at + u16(at) : 0;
      if (tags != 0) {
        if (tags + 2 > len || tags + 2 + 4 * size_t(u16(tags)) > len) return false;
        for (size_t k = 0; k < u16(tags); ++k)
          if (!printableTag(p + tags + 2 + 4 * k)) return false;
      }
      return u16(at + 2) != 0 && listOfTags(p, len, at + u16(at + 2));
    };
    return len >= 8 && u16(0) == 1 && u16(2) <= 1 && (u16(4) != 0 || u16(6) != 0) && axis(u16(4)) && axis(u16(6));
  }
  if (tag == TAG("JSTF")) return len >= 6 && u16(0) == 1 && u16(2) == 0 && listOfTags(p, len, 4);
  if (tag == TAG("CFF ")) return len >= 4 && p[0] == 1 && p[2] >= 4 && p[3] >= 1 && p[3] <= 4;
  if (tag == TAG("VORG")) return len >= 8 && u16(0) == 1 && u16(2) == 0 && len == 8 + 4 * size_t(u16(6));
  if (tag == TAG("sbix")) return len >= 8 && u16(0) == 1 && 8 + 4 * uint64_t(zelk::getBE32(p + 4)) <= len;
  if (tag == TAG("SVG ")) return len >= 10 && u16(0) == 0 && zelk::getBE32(p + 2) < len;
  if (tag == TAG("gasp")) return len >= 4 && u16(0) <= 1 && len == 4 + 4 * size_t(u16(2));
  if (tag == TAG("LTSH")) return len >= 4 && u16(0) == 0 && len == 4 + size_t(u16(2));
  if (tag == TAG("hdmx"))  // (a device record holds its size and width at least)
    return len >= 8 && u16(0) == 0 && zelk::getBE32(p + 4) % 4 == 0 && (u16(2) == 0 || zelk::getBE32(p + 4) >= 4) &&
           8 + uint64_t(u16(2)) * zelk::getBE32(p + 4) == len;
  if (tag == TAG("PCLT")) return len == 54 && zelk::getBE32(p) == 0x00010000u;
  if (tag == TAG("VDMX")) {
    // the ratios (4 bytes each), then an offset per ratio to a group past them, within the table
    const size_t ratios = u16(4), groups = 6 + 6 * ratios;
    if (len < 6 || u16(0) > 1 || u16(2) < 1 || ratios < 1 || groups > len) return false;
    for (size_t k = 0; k < ratios; ++k)
      if (p[6 + 4 * k] > 1 || u16(6 + 4 * ratios + 2 * k) < groups || u16(6 + 4 * ratios + 2 * k) >= len) return false;
    return true;
  }
  if (tag == TAG("kern")) {
    // the subtables, each as long as it says, within the table
    const bool apple = len >= 8 && zelk::getBE32(p) == 0x00010000u;
    if (!apple && (len < 4 || u16(0) != 0)) return false;
    const uint64_t n = apple ? zelk::getBE32(p + 4) : u16(2);
    uint64_t at = apple ? 8 : 4;
    if (n == 0 || n > len) return false;
    for (uint64_t k = 0; k < n; ++k) {
      if (at + 8 > len) return false;
      const uint64_t sub = apple ? zelk::getBE32(p + at) : u16(size_t(at) + 2);
      if (sub < 6 || sub > len - at) return false;
      at += sub;
    }
    return true;
  }
  if (tag == TAG("COLR")) {
    const uint64_t head = u16(0) == 0 ? 14 : 34;
    auto place = [&](uint64_t off, uint64_t size) { return off == 0 ? size == 0 : off >= head && off + size <= len; };
    return u16(0) <= 1 && len >= head && place(zelk::getBE32(p + 4), 6 * uint64_t(u16(2))) &&
           place(zelk::getBE32(p + 8), 4 * uint64_t(u16(12)));
  }
  if (tag == TAG("CPAL"))
    return len >= 12 && u16(0) <= 1 && 12 + 2 * uint64_t(u16(4)) <= len && zelk::getBE32(p + 8) >= 12 &&
           zelk::getBE32(p + 8) + 4 * uint64_t(u16(6)) <= len;
  if (tag == TAG("MATH")) {
    // the constants (214 bytes), the glyph info (four offsets) and the variants (a head of five
    // words and an offset per glyph construction) within the table
    const size_t constants = u16(4), info = u16(6), variants = u16(8);
    if (len < 10 || u16(0) != 1 || u16(2) != 0 || constants < 10 || info < 10 || variants < 10) return false;
    if (constants + 214 > len || info + 8 > len || variants + 10 > len) return false;
    for (size_t k = 0; k < 4; ++k)
      if (u16(info + 2 * k) != 0 && info + u16(info + 2 * k) >= len) return false;
    return variants + 10 + 2 * (size_t(u16(variants + 6)) + u16(variants + 8)) <= len;
  }
  if (tag == TAG("FFTM")) return len == 28 && zelk::getBE32(p) == 1;
  if (tag == TAG("meta"))
    return len >= 16 && zelk::getBE32(p) == 1 && 16 + 12 * uint64_t(zelk::getBE32(p + 12)) <= len;
  if (tag == TAG("fvar")) return len >= 16 && u16(0) == 1 && u16(2) == 0 && u16(4) == 16 && u16(10) == 20;
  if (tag == TAG("avar")) {
    // a segment map per axis, each its count and as many pairs; version 1 ends with them
    if (len < 8 || (u16(0) != 1 && u16(0) != 2) || u16(2) != 0 || u16(4) != 0 || u16(6) == 0) return false;
    size_t at = 8;
    for (size_t k = 0; k < u16(6); ++k) {
      if (at + 2 > len) return false;
      at += 2 + 4 * size_t(u16(at));
    }
    return u16(0) == 1 ? at == len : at <= len;
  }
  if (tag == TAG("gvar")) {
    if (len < 20 || u16(0) != 1 || u16(2) != 0 || u16(4) == 0 || u16(14) > 1) return false;
    const uint64_t offsets = 20 + (uint64_t(u16(12)) + 1) * (u16(14) ? 4 : 2);
    return offsets <= len && zelk::getBE32(p + 8) <= len && zelk::getBE32(p + 16) <= len;
  }
  if (tag == TAG("STAT")) return len >= 18 && u16(0) == 1 && u16(2) <= 2 && u16(4) == 8;
  if (tag == TAG("MVAR")) return len >= 12 && u16(0) == 1 && u16(2) == 0 && u16(6) == 8;
  if (tag == TAG("HVAR") || tag == TAG("VVAR")) {
    const size_t maps = tag == TAG("HVAR") ? 3 : 4, head = 8 + 4 * maps;
    if (len < head || u16(0) != 1 || u16(2) != 0) return false;
    const uint32_t store = zelk::getBE32(p + 4);
    if (store < head || store >= len) return false;
    for (size_t k = 0; k < maps; ++k)
      if (const uint32_t m = zelk::getBE32(p + 8 + 4 * k); m != 0 && (m < head || m >= len)) return false;
    return true;
  }
  if (tag == TAG("cmap")) {
    const size_t n = u16(2);
    if (len < 4 || u16(0) != 0 || n == 0 || 4 + 8 * n > len) return false;
    for (size_t k = 0; k < n; ++k)
      if (u16(4 + 8 * k) > 4 || zelk::getBE32(p + 8 + 8 * k) >= len) return false;
    return true;
  }
  if (tag == TAG("OS/2")) return len >= 78 && u16(0) <= 5 && printableTag(p + 58);
  if (tag == TAG("vhea"))
    return len == 36 && (zelk::getBE32(p) == 0x00010000u || zelk::getBE32(p) == 0x00011000u) &&
           std::all_of(p + 24, p + 34, [](uint8_t c) { return c == 0; });
  if (tag == TAG("DSIG")) {
    // the signature records, each block within the table (an empty table is its head alone)
    const uint64_t n = u16(4);
    if (len < 8 || zelk::getBE32(p) != 1 || 8 + 12 * n > len || (n == 0 && len != 8)) return false;
    for (size_t k = 0; k < n; ++k) {
      const uint64_t blockLen = zelk::getBE32(p + 12 + 12 * k), at = zelk::getBE32(p + 16 + 12 * k);
      if (at < 8 + 12 * n || at + blockLen > len) return false;
    }
    return true;
  }
  // (a cvar has no shared tuples: each of its tuple variations carries its peak)
  if (tag == TAG("cvar"))
    return len >= 12 && u16(0) == 1 && u16(2) == 0 && (u16(4) & 0x0FFF) >= 1 && u16(6) >= 12 && u16(6) <= len &&
           (u16(10) & 0x8000) != 0;
  if (tag == TAG("EBDT")) return len >= 4 && (zelk::getBE32(p) == 0x00020000u || zelk::getBE32(p) == 0x00030000u);
  if (tag == TAG("EBLC") || tag == TAG("EBSC")) {
    const uint64_t each = tag == TAG("EBLC") ? 48 : 28;
    return len >= 8 && (zelk::getBE32(p) == 0x00020000u || zelk::getBE32(p) == 0x00030000u) &&
           8 + each * zelk::getBE32(p + 4) <= len;
  }
  // control values are 16-bit; the programs read as instructions, the font program's defining
  // functions and the control value program's defining none
  if (tag == TAG("cvt ")) return len % 2 == 0;
  if (tag == TAG("fpgm") || tag == TAG("prep")) {
    const int defs = instructionDefinitions(p, len);
    return tag == TAG("fpgm") ? defs > 0 : defs == 0;
  }
  if (tag == TAG("vmtx")) return len >= 4 && len % 2 == 0;
  if (tag == TAG("name")) return len >= 12 && u16(0) <= 4 && uint64_t(u16(8)) + u16(10) <= len;
  // the private chunks, as the writer makes them
  auto le32 = [&](size_t at) { return at + 4 <= len ? zelk::getLE32(p + at) : 0xFFFFFFFFu; };
  if (tag == TAG("VYKa")) return len >= 4 && le32(0) == len;
  if (tag == TAG("VYKb")) return len >= 4 && le32(0) <= 2;
  if (tag == TAG("VYKc")) return len >= 8 && le32(0) <= uint32_t(ZELK3H::MAXOTFILES) && le32(4) <= 4;
  if (tag == TAG("VYKd")) return len >= 2 && len == 2 + 8 * size_t(zelk::getLE16(p));
  if (tag == TAG("VYKe")) return len == ZELK3H::GUIDELINES_FILESIZE;
  return true;
}

// Whether len bytes at p are the glyph names of a font of `glyphs` glyphs as the writer makes
// them: a width of at most 2, then per glyph that many bytes and a name (no zero byte), to the end.
bool glyphNamesFit(const uint8_t* p, size_t len, size_t glyphs) {
  if (len < 4 || zelk::getLE32(p) > 2) return false;
  const size_t width = zelk::getLE32(p);
  size_t at = 4;
  for (size_t g = 0; g < glyphs; ++g) {
    if (at + width + 1 > len) return false;
    at += width;
    const size_t n = p[at++];
    if (n > len - at || !std::all_of(p + at, p + at + n, [](uint8_t c) { return c != 0; })) return false;
    at += n;
  }
  return at == len;
}

// Whether the chunk of record r may be the table `tag`: as mayBe tells, and the name chunk held to
// the header's count of name records (each record's string within the strings behind them), or
// where that count gives none, to its place right behind the character map.
bool chunkFits(const TStage& s, const TTableRecord& r, const TTABLETYPE& tag) {
  const std::vector<uint8_t>& b = *s.bytes;
  const uint64_t off = r.offset(), len = r.length();
  if (off > b.size() || len > b.size() - off) return false;
  const uint8_t* p = b.data() + off;
  if (tag == TAG("VYKb")) return glyphNamesFit(p, size_t(len), s.glyphs.size());
  if (tag != TAG("name")) return mayBe(tag, p, size_t(len));
  const uint64_t n = s.head.NAMECOUNT;
  if (n == 0 || GNAMERECORDSIZE * n > len) return off == uint64_t(s.head.CMAPOFFSET) + 6ull * s.head.CMAPSEGMENTS;
  const uint64_t strings = len - GNAMERECORDSIZE * n;
  for (uint64_t k = 0; k < n; ++k) {
    const uint8_t* rec = p + GNAMERECORDSIZE * k;
    if (zelk::getBE16(rec) > 4 || uint64_t(zelk::getBE16(rec + 8)) + zelk::getBE16(rec + 10) > strings) return false;
  }
  return true;
}

// Whether the contents of a table with this tag are checked closely enough to tell it from the
// other tables of a font (a table of any bytes, as a metrics array is, says nothing of itself).
bool checked(const TTABLETYPE& t) {
  const uint8_t none[1] = {0};
  if (t == TAG("name")) return true;  // (see chunkFits)
  if (t == TAG("vmtx")) return false;
  return !mayBe(t, none, 0);  // (a tag with a check refuses an empty chunk)
}

// Whether the contents of a table with this tag give its length exactly, so that bytes that fit
// it are hardly another table's.
bool sizedByContents(const TTABLETYPE& t) {
  for (const char* k : {"name", "gasp", "LTSH", "hdmx", "PCLT", "vhea", "VORG", "FFTM", "VYKa", "VYKd", "VYKe"})
    if (t == TTABLETYPE{k[0], k[1], k[2], k[3]}) return true;
  return false;
}

// A chunk lost with its tag, as the user can find it: its place and length, what it lies between
// and what its bytes read as.
std::string lostChunkWords(const TStage& s, const TTableRecord& r) {
  const TGHEAD& h = s.head;
  std::string before, after;
  uint32_t beforeAt = 0, afterAt = UINT32_MAX;
  for (int k = 1; k <= h.NUMCHUNKS; ++k) {
    const TTableRecord& o = h.DIR[k];
    if (&o == &r) continue;
    if (o.offset() < r.offset() && o.offset() >= beforeAt) {
      beforeAt = o.offset();
      before = tagWords(o.tag());
    }
    if (o.offset() > r.offset() && o.offset() < afterAt) {
      afterAt = o.offset();
      after = tagWords(o.tag());
    }
  }
  std::string w = "the record of the chunk at offset " + std::to_string(r.offset()) + " (" + std::to_string(r.length()) +
                  " bytes";
  if (!before.empty() && !after.empty()) w += ", between the chunks " + before + " and " + after;
  else if (!before.empty()) w += ", behind the chunk " + before;
  else if (!after.empty()) w += ", before the chunk " + after;
  const std::vector<uint8_t>& b = *s.bytes;
  if (r.offset() <= b.size() && r.length() <= b.size() - r.offset()) {
    std::vector<std::string> reads;
    for (const char* k : KNOWNCHUNKS) {
      const TTABLETYPE c{k[0], k[1], k[2], k[3]};
      if (checked(c) && chunkFits(s, r, c)) reads.push_back(tagWords(c));
    }
    if (reads.size() == 1) w += ", which reads as a table " + reads.front() + " does";
    else if (instructionDefinitions(b.data() + r.offset(), r.length()) >= 0) w += ", which reads as instructions";
  }
  return w + ")";
}

// Two records that give each other's tags: each chunk's contents, where they can be checked, and
// the writer's order tell which. Put right when exactly one exchange makes every chunk fit its
// tag and the order no worse (or, where nothing is checked, the order right).
void mendSwappedTags(TStage& s) {
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  std::vector<TTableRecord> recs(h.DIR.begin() + 1, h.DIR.begin() + 1 + h.NUMCHUNKS);
  for (size_t i = 0; i < recs.size(); ++i)
    for (size_t j = i + 1; j < recs.size(); ++j)
      if (recs[i].tag() == recs[j].tag()) return;  // (a repeated tag is another damage)
  // whether the chunk of record i fits the tag of record j (a chunk whose sum does not hold is
  // damaged otherwise, and tells nothing here)
  const size_t n = recs.size();
  std::vector<std::vector<bool>> fit(n, std::vector<bool>(n, true));
  for (size_t i = 0; i < n; ++i)
    if (sumHolds(b, recs[i].offset(), recs[i].length(), recs[i].checkSum()))
      for (size_t j = 0; j < n; ++j) fit[i][j] = chunkFits(s, recs[i], recs[j].tag());
  int misfit = 0;
  for (size_t i = 0; i < n; ++i) misfit += !fit[i][i];
  const int faults = orderFaults(recs);
  if (misfit == 0 && faults == 0) return;
  // (a tag this program does not write over a chunk whose sum does not hold is damaged itself,
  // not exchanged: a table of the font's own comes with its sum)
  auto ownOrSound = [&](size_t k) {
    return knownChunk(recs[k].tag()) || sumHolds(b, recs[k].offset(), recs[k].length(), recs[k].checkSum());
  };
  // (a tag the program does not know, one character off from that of a table the directory lacks
  // whose contents are checked and fit the chunk, is that table's tag damaged, not exchanged: an
  // earlier version's file, without check values, shows it by the contents and order alone)
  auto oneOffTable = [&](size_t k) {
    const TTABLETYPE t = recs[k].tag();
    if (knownChunk(t)) return false;
    for (const char* c : KNOWNCHUNKS) {
      const TTABLETYPE w{c[0], c[1], c[2], c[3]};
      if (differingBytes(t, w) != 1 || !checked(w)) continue;
      const bool listed = std::any_of(recs.begin(), recs.end(), [&](const TTableRecord& o) { return o.tag() == w; });
      if (!listed && chunkFits(s, recs[k], w)) return true;
    }
    return false;
  };
  auto bothKnown = [&](size_t i, size_t j) {
    return ownOrSound(i) && ownOrSound(j) && !oneOffTable(i) && !oneOffTable(j);
  };
  std::vector<std::pair<size_t, size_t>> found;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (!bothKnown(i, j) || !fit[i][j] || !fit[j][i] || misfit != int(!fit[i][i]) + int(!fit[j][j])) continue;
      std::vector<TTableRecord> trial = recs;
      trial[i].setTag(recs[j].tag());
      trial[j].setTag(recs[i].tag());
      const int f = orderFaults(trial);
      if (f <= faults && (misfit > 0 || f < faults)) found.emplace_back(i, j);
    }
  // (of several, the neighbours in the directory)
  if (found.size() > 1) std::erase_if(found, [](const auto& p) { return p.second != p.first + 1; });
  if (found.size() != 1 && misfit >= 2) {
    // several pairs exchanged at once: each chunk that does not fit its tag fits that of exactly
    // one other chunk, which does not fit its own either (or whose tag's contents say nothing of
    // themselves) and whose contents fit the first one's tag (both sums holding: the contents are
    // as written)
    found.clear();
    std::vector<int> pairsOf(n, 0);
    auto mayBeOff = [&](size_t k) { return !fit[k][k] || !checked(recs[k].tag()); };
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j)
        if (bothKnown(i, j) && (!fit[i][i] || !fit[j][j]) && mayBeOff(i) && mayBeOff(j) && fit[i][j] && fit[j][i] &&
            sumHolds(b, recs[i].offset(), recs[i].length(), recs[i].checkSum()) &&
            sumHolds(b, recs[j].offset(), recs[j].length(), recs[j].checkSum())) {
          found.emplace_back(i, j);
          ++pairsOf[i];
          ++pairsOf[j];
        }
    for (size_t i = 0; i < n; ++i)
      if (pairsOf[i] > 1 || (!fit[i][i] && pairsOf[i] != 1)) return;
  } else if (found.size() != 1) {
    return;
  }
  for (const auto& [i, j] : found) {
    const TTABLETYPE a = recs[i].tag(), c = recs[j].tag();
    s.damage.push_back("The directory records of its chunks " + tagWords(a) + " and " + tagWords(c) +
                       " give each other's tags (each was read under its own).");
    h.DIR[int(i) + 1].setTag(c);
    h.DIR[int(j) + 1].setTag(a);
    s.exchanged.push_back(a);
    s.exchanged.push_back(c);
  }
}

// Whether tag t fits between the tags of the tables copied on behind the writer's chunks that lie
// before and after record k in the file.
bool betweenNeighbours(const std::vector<TTableRecord>& recs, size_t k, const TTABLETYPE& t) {
  const int end = int(std::size(CHUNKORDER));
  for (size_t o = 0; o < recs.size(); ++o) {
    if (o == k || chunkRank(recs[o].tag()) != end) continue;
    if (recs[o].offset() < recs[k].offset() && !(recs[o].tag() < t)) return false;
    if (recs[o].offset() > recs[k].offset() && !(t < recs[o].tag())) return false;
  }
  return true;
}

void mendRepeatedTags(TStage& s) {
  TGHEAD& h = s.head;
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    for (int j = i + 1; j <= h.NUMCHUNKS; ++j) {
      if (h.DIR[j].tag() != h.DIR[i].tag()) continue;
      const TTABLETYPE tag = h.DIR[i].tag();
      std::vector<TTableRecord> recs(h.DIR.begin() + 1, h.DIR.begin() + 1 + h.NUMCHUNKS);
      // the chunks the file may carry and does not list
      std::vector<TTABLETYPE> missing;
      for (const char* k : KNOWNCHUNKS) {
        const TTABLETYPE c{k[0], k[1], k[2], k[3]};
        // (chunks the program only carries through tell nothing of themselves; the variation
        // chunk belongs to a font with variations)
        if (c == TAG("VYKg") || c == TAG("VYKh") || (c == TAG("VYKv") && s.metrics.VARSTATE == 0)) continue;
        if (std::none_of(recs.begin(), recs.end(), [&](const TTableRecord& r) { return r.tag() == c; }))
          missing.push_back(c);
      }
      // each reading: record `which` carries tag `m`; kept when the file's order allows it, and
      // of those, the ones the directory's order allows too
      struct TReading {
        int which;
        TTABLETYPE tag;
        bool fits;
      };
      std::vector<TReading> readings;
      auto fits = [&](const TTableRecord& r, const TTABLETYPE& t) { return chunkFits(s, r, t); };
      std::vector<TTableRecord> withoutI = recs, withoutJ = recs;
      withoutI.erase(withoutI.begin() + (i - 1));
      withoutJ.erase(withoutJ.begin() + (j - 1));
      for (const int which : {i, j}) {
        const int other = which == i ? j : i;
        if (!fits(h.DIR[other], tag)) continue;
        // (the tag read must put no chunk out of order)
        const int faults = orderFaults(which == i ? withoutI : withoutJ);
        for (const TTABLETYPE& m : missing) {
          // a table copied on behind the chunks the writer orders may be any the opened font had:
          // its tag is told only by contents that are checked, between the tags of its neighbours
          // there (they follow the opened font's directory, in the order of their tags)
          if (chunkRank(m) == int(std::size(CHUNKORDER)) && !(checked(m) && betweenNeighbours(recs, which - 1, m)))
            continue;
          std::vector<TTableRecord> trial = recs;
          trial[size_t(which - 1)].setTag(m);
          if (orderFaults(trial) <= faults && fits(h.DIR[which], m)) readings.push_back({which, m, true});
        }
      }
      // of the readings the order and the contents allow, those whose contents were checked (a
      // table of any bytes, as a program or a metrics array is, says nothing of itself), and of
      // those the ones whose contents give their length; a choice left between several readings is
      // none (the chunk is not written under a tag that may not be its own)
      for (auto* narrower : {&checked, &sizedByContents})
        if (std::any_of(readings.begin(), readings.end(), [&](const TReading& r) { return (*narrower)(r.tag); }))
          std::erase_if(readings, [&](const TReading& r) { return !(*narrower)(r.tag); });
      const int found = int(readings.size());
      const int foundRec = found == 1 ? readings[0].which : 0;
      const TTABLETYPE foundTag = found == 1 ? readings[0].tag : TTABLETYPE{};
      if (found == 1) {
        s.damage.push_back("The directory record of its chunk " + tagWords(foundTag) + " gives the tag " + tagWords(tag) +
                           ", which another record gives (read as " + tagWords(foundTag) + ").");
        h.DIR[foundRec].setTag(foundTag);
        continue;
      }
      // which copy is the chunk: the one whose place and contents allow it; when both do (or
      // neither), neither is written under a tag that may not be its own
      const int faultsI = orderFaults(withoutJ), faultsJ = orderFaults(withoutI);
      const bool keepJ = faultsJ <= faultsI && fits(h.DIR[j], tag);
      const bool keepI = faultsI <= faultsJ && fits(h.DIR[i], tag);
      const bool both = keepI == keepJ;
      for (const int drop : both ? std::vector<int>{j, i} : std::vector<int>{keepI ? j : i}) {
        s.damage.push_back("Its directory lists the chunk " + tagWords(tag) + " twice; " +
                           lostChunkWords(s, h.DIR[drop]) +
                           (both ? " may carry another chunk's tag, and is lost (which of the two is " + tagWords(tag) +
                                       " cannot be told)."
                                 : " carries another chunk's tag, and that chunk is lost."));
        for (int k = drop; k < h.NUMCHUNKS; ++k) h.DIR[k] = h.DIR[k + 1];
        h.DIR[h.NUMCHUNKS] = TTableRecord{};
        --h.NUMCHUNKS;
      }
      if (both || !keepI) --i;  // (record i is gone: the one behind it is looked at next)
      break;
    }
  }
}

// Whether a tag is one of the program's private chunks' or one character off from one: no font
// has a table of its own under such a tag.
bool privateLooking(const TTABLETYPE& t) {
  for (const char* k : KNOWNCHUNKS)
    if (k[0] == 'V' && k[1] == 'Y' && k[2] == 'K' && differingBytes(t, TTABLETYPE{k[0], k[1], k[2], k[3]}) <= 1)
      return true;
  return false;
}

// The tables and chunk of a font with variations.
bool variationChunk(const TTABLETYPE& t) {
  for (const char* k : {"avar", "fvar", "gvar", "STAT", "MVAR", "cvar", "HVAR", "VVAR", "VYKv"})
    if (t == TTABLETYPE{k[0], k[1], k[2], k[3]}) return true;
  return false;
}

// Whether record i stands where the writer puts the tables of the font that it only copies on:
// behind every chunk it lays out in its own order, between the tags of the tables copied so.
bool standsAsOwnTable(const TGHEAD& h, int i) {
  const std::vector<TTableRecord> recs(h.DIR.begin() + 1, h.DIR.begin() + 1 + h.NUMCHUNKS);
  const int end = int(std::size(CHUNKORDER));
  for (const TTableRecord& r : recs)
    if (chunkRank(r.tag()) != end && !placedLate(r.tag()) && r.offset() > h.DIR[i].offset()) return false;
  return betweenNeighbours(recs, size_t(i - 1), h.DIR[i].tag());
}

void dropRecord(TGHEAD& h, int i) {
  for (int k = i; k < h.NUMCHUNKS; ++k) h.DIR[k] = h.DIR[k + 1];
  h.DIR[h.NUMCHUNKS] = TTableRecord{};
  --h.NUMCHUNKS;
}

// No chunk is read (nor written by a later save) under a tag that may not be its own. A record
// whose tag this program does not write, where the directory is known to be damaged (its check
// value fails, or the chunk's sum does not hold where it says) or the tag is one character off
// from a chunk the file lacks whose contents fit, or looks like one of the program's private
// chunks; a record whose tag the chunk's contents, as written, do not fit; a record of a chunk
// the program only carries through whose contents are exactly those of a chunk it always writes
// and the file lacks: each is read as the one chunk the file lacks that its contents fit (one
// character off where the tag is damaged), or else left out and named. `damaged`: the directory
// is known to be damaged elsewhere, so that a tag its contents do not fit is not a table of the
// font's own this program misjudges. `privateOnly`: the directory is as written, and only tags
// that look like the program's private chunks' are held.
bool identifyUntagged(TStage& s, int i);
void holdTags(TStage& s, bool damaged, bool privateOnly = false) {
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    const TTableRecord& r = h.DIR[i];
    const TTABLETYPE t = r.tag();
    if (!VALIDTABLETAG(t)) continue;  // (passed over with its words below)
    const bool holds = sumHolds(b, r.offset(), r.length(), r.checkSum());
    const bool known = knownChunk(t), carried = t == TAG("VYKg") || t == TAG("VYKh");
    if (privateOnly && (known || !privateLooking(t))) continue;
    // the chunks the file may carry, lacks, and whose contents this chunk's fit (the variation
    // tables and chunk only in a font with variations)
    const bool variable = s.metrics.VARSTATE != 0 || chunkIndexAll(h, TAG("fvar")) != 0;
    auto lacking = [&](bool oneOff, bool checkedOnly) {
      std::vector<TTABLETYPE> v;
      for (const char* k : KNOWNCHUNKS) {
        const TTABLETYPE c{k[0], k[1], k[2], k[3]};
        if (c == TAG("VYKg") || c == TAG("VYKh") || (!variable && variationChunk(c))) continue;
        if (chunkIndexAll(h, c) != 0 || (oneOff && differingBytes(t, c) != 1) || (checkedOnly && !checked(c))) continue;
        if (chunkFits(s, r, c)) v.push_back(c);
      }
      // of several, a chunk every whole-font file has, then one whose contents give its length
      // (a program or a metrics array may be any bytes)
      auto produced = [](const TTABLETYPE& c) {
        return std::any_of(std::begin(PRODUCEDCHUNKS), std::end(PRODUCEDCHUNKS),
                           [&](const char* k) { return c == TTABLETYPE{k[0], k[1], k[2], k[3]}; });
      };
      auto sized = [](const TTABLETYPE& c) { return sizedByContents(c) || c == TAG("VYKb"); };
      for (const auto& narrower : std::vector<std::function<bool(const TTABLETYPE&)>>{produced, sized})
        if (v.size() > 1 && std::any_of(v.begin(), v.end(), narrower)) std::erase_if(v, std::not_fn(narrower));
      return v;
    };
    std::vector<TTABLETYPE> as;
    std::string why;
    if (!known) {
      as = lacking(true, false);
      // a table of the font's own: where the directory is damaged, one that stands where the writer
      // puts such tables (behind its own chunks, in the order of their tags)
      const bool own = holds && !privateLooking(t) && (!s.headDamaged || standsAsOwnTable(h, i));
      if (as.size() != 1 && own) continue;
      why = privateLooking(t) ? "which is no chunk this program writes" : "which this program does not write there";
    } else if (checked(t) && holds && !chunkFits(s, r, t)) {
      as = lacking(false, true);
      if (as.size() != 1 && !(damaged || s.headDamaged)) continue;
      why = "which its contents do not fit";
    } else if (carried && holds) {
      as = lacking(false, true);
      std::erase_if(as, [](const TTABLETYPE& c) { return !sizedByContents(c) && c != TAG("VYKb"); });
      if (as.size() != 1) continue;
    } else {
      continue;
    }
    if (as.size() == 1) {
      s.damage.push_back("The directory record of its chunk " + tagWords(as.front()) + " gives the tag " + tagWords(t) +
                         " (read as " + tagWords(as.front()) + ", which its contents fit).");
      h.DIR[i].setTag(as.front());
      continue;
    }
    // (a tag damaged in more than one character: the chunk's contents and place may tell it)
    if (!known && s.headDamaged && identifyUntagged(s, i)) continue;
    s.damage.push_back("Its directory gives a chunk the tag " + tagWords(t) + ", " + why + ": " + lostChunkWords(s, r) +
                       " was left out, and the chunk is lost.");
    dropRecord(h, i);
    --i;
  }
}

// A record that gives no tag a chunk can have (damaged in more than one byte of its tag, or wiped
// whole) still places a chunk: where its sum holds over the bytes it gives, those; else the one
// stretch of the file behind the metrics record that no other chunk (nor the character map) takes,
// where its sum (if any is left) holds. The chunk is the one the file lacks whose contents fit
// those bytes and whose place in the writer's order lies between the chunks before and after it;
// of several, one every whole-font file has, then one whose contents are checked (by their
// structure rather than as instructions), then one whose contents give its length. True when
// exactly one is found: the record then gives it (tag, place and length, the sum of its bytes).
// Whether a font of this colour kind carries the colour table t (other tables: true).
bool colourKindHas(uint8_t kind, const TTABLETYPE& t) {
  if (t == TAG("COLR") || t == TAG("CPAL")) return kind == ZELK3H::COLOUR_COLR;
  if (t == TAG("sbix")) return kind == ZELK3H::COLOUR_SBIX;
  if (t == TAG("SVG ")) return kind == ZELK3H::COLOUR_SVG;
  return true;
}

bool identifyUntagged(TStage& s, int i) {
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  TTableRecord r = h.DIR[i];
  const bool wiped = r.checkSum() == 0;
  if (r.length() == 0 || !sumHolds(b, r.offset(), r.length(), r.checkSum())) {
    std::vector<std::pair<uint64_t, uint64_t>> taken;  // [start, end) of everything else
    if (h.METRICSOFFSET != 0) taken.push_back({h.METRICSOFFSET, uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE});
    taken.push_back({h.CMAPOFFSET, uint64_t(h.CMAPOFFSET) + 6ull * h.CMAPSEGMENTS});
    for (int j = 1; j <= h.NUMCHUNKS; ++j) {
      const TTableRecord& o = h.DIR[j];
      if (j == i || !VALIDTABLETAG(o.tag()) || o.offset() > b.size() || o.length() > b.size() - o.offset()) continue;
      taken.push_back({o.offset(), uint64_t(o.offset()) + o.length()});
    }
    if (h.METRICSOFFSET == 0) return false;
    std::sort(taken.begin(), taken.end());
    std::vector<std::pair<uint64_t, uint64_t>> gaps;
    uint64_t reach = h.METRICSOFFSET;
    for (const auto& [from, to] : taken) {
      if (to <= reach) continue;
      if (from > reach) gaps.push_back({reach, from});
      reach = std::max(reach, to);
    }
    if (reach < b.size()) gaps.push_back({reach, b.size()});
    if (gaps.size() != 1 || gaps[0].second - gaps[0].first > 0xFFFFFFFFu) return false;
    const uint64_t len = gaps[0].second - gaps[0].first;
    if (!wiped && !sumHolds(b, gaps[0].first, len, r.checkSum())) return false;
    r.setOffset(uint32_t(gaps[0].first));
    r.setLength(uint32_t(len));
  }
  // the chunks before and after it, by place
  int before = -1, after = int(std::size(CHUNKORDER));
  uint32_t beforeAt = 0, afterAt = UINT32_MAX;
  for (int j = 1; j <= h.NUMCHUNKS; ++j) {
    const TTableRecord& o = h.DIR[j];
    if (j == i || !VALIDTABLETAG(o.tag()) || placedLate(o.tag()) || chunkRank(o.tag()) == int(std::size(CHUNKORDER)))
      continue;
    if (o.offset() < r.offset() && o.offset() >= beforeAt) {
      beforeAt = o.offset();
      before = chunkRank(o.tag());
    }
    if (o.offset() > r.offset() && o.offset() < afterAt) {
      afterAt = o.offset();
      after = chunkRank(o.tag());
    }
  }
  const bool variable = s.metrics.VARSTATE != 0 || chunkIndexAll(h, TAG("fvar")) != 0;
  std::vector<TTABLETYPE> as;
  for (const char* k : KNOWNCHUNKS) {
    const TTABLETYPE c{k[0], k[1], k[2], k[3]};
    if (c == TAG("VYKg") || c == TAG("VYKh") || (!variable && variationChunk(c)) || chunkIndexAll(h, c) != 0) continue;
    // (the colour tables of the font's colour kind only)
    if (!colourKindHas(s.metrics.COLOURKIND, c)) continue;
    const int rank = chunkRank(c);
    // (the font's other tables lie behind the writer's own chunks)
    if (!placedLate(c) && (rank < before || rank > after)) continue;
    if (chunkFits(s, r, c)) as.push_back(c);
  }
  auto produced = [](const TTABLETYPE& c) {
    return std::any_of(std::begin(PRODUCEDCHUNKS), std::end(PRODUCEDCHUNKS),
                       [&](const char* k) { return c == TTABLETYPE{k[0], k[1], k[2], k[3]}; });
  };
  auto sized = [](const TTABLETYPE& c) { return sizedByContents(c) || c == TAG("VYKb"); };
  // (bytes that read as instructions say less than a table's structure)
  auto structured = [](const TTABLETYPE& c) { return c != TAG("fpgm") && c != TAG("prep"); };
  for (const auto& narrower : std::vector<std::function<bool(const TTABLETYPE&)>>{produced, checked, structured, sized})
    if (as.size() > 1 && std::any_of(as.begin(), as.end(), narrower)) std::erase_if(as, std::not_fn(narrower));
  if (as.size() != 1) return false;
  const TTABLETYPE was = h.DIR[i].tag();
  std::string words = "Its directory record " + std::to_string(i) +
                      (VALIDTABLETAG(was) ? " gives the tag " + tagWords(was) + ", which this program does not write there"
                                          : " gives no tag a chunk can have (" + tagWords(was) + ")");
  if (r.offset() != h.DIR[i].offset() || r.length() != h.DIR[i].length())
    words += ", nor the place of its chunk (offset " + std::to_string(h.DIR[i].offset()) + ", " +
             std::to_string(h.DIR[i].length()) + " bytes)";
  s.damage.push_back(words + ": the chunk at offset " + std::to_string(r.offset()) + ", " + std::to_string(r.length()) +
                     " bytes long, was read as " + tagWords(as.front()) + ", which its contents and place fit.");
  r.setTag(as.front());
  r.setCheckSum(GCHUNKSUM(b.data() + r.offset(), r.length()));
  h.DIR[i] = r;
  return true;
}

// What the user is told of a chunk that lies outside the file (and is not found elsewhere): it is
// left out, as a font file cut short loses the tables it ends in.
std::string cutWords(const std::vector<uint8_t>& b, const TTableRecord& r) {
  return "Its chunk " + tagWords(r.tag()) + " lies outside the file (offset " + std::to_string(r.offset()) + ", " +
         std::to_string(r.length()) + " bytes, in a file of " + std::to_string(b.size()) +
         " bytes): the file is cut short or its directory record is damaged. The chunk was left out.";
}

// Holds the directory against the chunks and mends what one damaged field put wrong; what was
// mended or cannot be trusted is noted in s.damage. A chunk that lies outside the file and is not
// found elsewhere is left out.
void checkDirectory(TStage& s) {
  TGHEAD& h = s.head;
  need(h.NUMCHUNKS <= MAXTABLES, GSTAGE_DIRECTORY);
  // A file cut short inside its last chunk (the directory as written tells its length): where the
  // chunk's sum holds over what is left, the bytes cut off were zeros (a sum is blind to them
  // only), and the chunk is read whole.
  if (s.headChecked) {
    int last = 0;
    for (int i = 1; i <= h.NUMCHUNKS; ++i)
      if (last == 0 || h.DIR[i].offset() > h.DIR[last].offset()) last = i;
    const TTableRecord r = last != 0 ? h.DIR[last] : TTableRecord{};
    const size_t size = s.bytes->size();
    if (last != 0 && r.offset() < size && r.length() > size - r.offset() && r.length() - (size - r.offset()) < 4096 &&
        sumHolds(*s.bytes, r.offset(), size - r.offset(), r.checkSum())) {
      const size_t cut = r.length() - (size - r.offset());
      writable(s);
      s.own.resize(size + cut, 0);
      s.damage.push_back("It ends " + std::to_string(cut) + (cut == 1 ? " byte" : " bytes") + " short, inside its chunk " +
                         tagWords(r.tag()) + ", whose checksum shows that the bytes cut off were zeros: it was read whole.");
    }
  }
  const std::vector<uint8_t>& b = *s.bytes;
  const size_t damageBefore = s.damage.size();
  if (s.headChecked) {
    // The directory is as written: a chunk whose sum does not hold is damaged itself.
    for (int i = 1; i <= h.NUMCHUNKS; ++i) {
      const TTableRecord& r = h.DIR[i];
      // (a file cut short loses the chunk it ends in, and those behind it)
      if (r.offset() > b.size() || r.length() > b.size() - r.offset()) {
        s.damage.push_back(cutWords(b, r));
        dropRecord(h, i--);
        continue;
      }
      if (sumHolds(b, r.offset(), r.length(), r.checkSum())) continue;
      s.damage.push_back("The checksum of its chunk " + tagWords(r.tag()) +
                         " does not hold: it was read as it stands, and may be damaged.");
      s.badSums.push_back(r.tag());
    }
    // (a tag one off from a private chunk's, carried from a font an earlier version opened from a
    // damaged file, is no table of a font)
    holdTags(s, false, true);
    return;
  }
  const int listed = h.NUMCHUNKS;
  // The header's count against the records: the writer zeroes the records it does not use.
  int held = listed;
  while (held > 0 && emptyRecord(h.DIR[held])) --held;
  // (the last record wiped whole, while the file holds a chunk no other record gives)
  if (held + 1 == listed && identifyUntagged(s, listed)) held = listed;
  // Records behind the count: those whose chunks' sums hold where they say, or behind the end of
  // another chunk (an offset damaged as well), up to the first empty record.
  std::vector<uint64_t> ends{uint64_t(h.CMAPOFFSET) + 6ull * h.CMAPSEGMENTS};
  if (h.METRICSOFFSET != 0) ends.push_back(uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE);
  for (int i = 1; i <= listed; ++i)
    if (sumHolds(b, h.DIR[i].offset(), h.DIR[i].length(), h.DIR[i].checkSum()))
      ends.push_back(uint64_t(h.DIR[i].offset()) + h.DIR[i].length());
  auto found = [&](const TTableRecord& r) {
    if (sumHolds(b, r.offset(), r.length(), r.checkSum())) return true;
    return std::any_of(ends.begin(), ends.end(), [&](uint64_t e) { return sumHolds(b, e, r.length(), r.checkSum()); });
  };
  int more = listed;
  while (more < MAXTABLES && !emptyRecord(h.DIR[more + 1]) && VALIDTABLETAG(h.DIR[more + 1].tag()) &&
         found(h.DIR[more + 1])) {
    ++more;
    ends.push_back(uint64_t(h.DIR[more].offset()) + h.DIR[more].length());
  }
  int behind = more;  // records that follow those, none of whose chunks was found
  while (behind < MAXTABLES && !emptyRecord(h.DIR[behind + 1])) ++behind;
  std::optional<size_t> countWords;  // the sentence on the count, finished once the records are read
  if (held < listed) {
    s.damage.push_back("Its header lists " + std::to_string(listed) + " chunks where its directory holds " +
                       std::to_string(held) + " (the empty records were passed over).");
    h.NUMCHUNKS = uint16_t(held);
  } else if (more > listed) {
    countWords = s.damage.size();
    s.damage.emplace_back();
    h.NUMCHUNKS = uint16_t(more);
  }
  if (behind > more) {
    std::string lost;
    for (int i = more + 1; i <= behind; ++i) lost += (i > more + 1 ? ", " : "") + tagWords(h.DIR[i].tag());
    s.damage.push_back("Its directory holds " + std::to_string(behind - more) +
                       (behind - more == 1 ? " record" : " records") + " behind those its header lists whose " +
                       (behind - more == 1 ? "chunk was" : "chunks were") + " not found (" + lost +
                       "): passed over, and lost.");
  }
  // Once the records are read: how many of those the directory holds were.
  struct TCountWords {
    TStage& s;
    std::optional<size_t> at;
    int listed, held;
    ~TCountWords() {
      if (!at || *at >= s.damage.size()) return;
      const int read = s.head.NUMCHUNKS;
      s.damage[*at] = "Its header lists " + std::to_string(listed) + " chunks where its directory holds " +
                      std::to_string(held) +
                      (read >= held ? " (all were read)." : " (" + std::to_string(read) + " were read; what the others cost is named below).");
    }
  } countSentence{s, countWords, listed, more};

  // Tags: a tag one character off from a chunk the writer always produces, while that chunk is
  // missing and the record lies where it belongs (after the chunks written before it, before
  // those written after it), is that chunk's.
  auto offsetsOf = [&](const char* t) {
    std::vector<uint32_t> v;
    for (int i = 1; i <= h.NUMCHUNKS; ++i)
      if (h.DIR[i].tag() == TTABLETYPE{t[0], t[1], t[2], t[3]}) v.push_back(h.DIR[i].offset());
    return v;
  };
  constexpr int nproduced = int(std::size(PRODUCEDCHUNKS));
  for (int k = 0; k < nproduced; ++k) {
    const char* p = PRODUCEDCHUNKS[k];
    const TTABLETYPE want{p[0], p[1], p[2], p[3]};
    if (!offsetsOf(p).empty()) continue;
    uint64_t lo = 0, hi = b.size();
    for (int j = k - 1; j >= 0 && lo == 0; --j)
      if (const auto v = offsetsOf(PRODUCEDCHUNKS[j]); !v.empty()) lo = *std::min_element(v.begin(), v.end());
    for (int j = k + 1; j < nproduced && hi == b.size(); ++j)
      if (const auto v = offsetsOf(PRODUCEDCHUNKS[j]); !v.empty()) hi = *std::max_element(v.begin(), v.end());
    int found = 0, count = 0;
    for (int i = 1; i <= h.NUMCHUNKS; ++i) {
      const TTableRecord& r = h.DIR[i];
      if (differingBytes(r.tag(), want) != 1 || r.offset() <= lo || r.offset() >= hi) continue;
      // a tag that is itself a chunk's stays, unless that chunk is listed twice
      if (knownChunk(r.tag()) && offsetsOf(std::string(r.tag().data(), 4).c_str()).size() < 2) continue;
      found = i;
      ++count;
    }
    if (count != 1) continue;
    s.damage.push_back("The directory record of its chunk " + tagWords(want) + " gives the tag " +
                       tagWords(h.DIR[found].tag()) + " (read as " + tagWords(want) + ").");
    h.DIR[found].setTag(want);
  }
  // Other tags one character off from a chunk the file may carry and does not list.
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    const TTABLETYPE t = h.DIR[i].tag();
    if (knownChunk(t)) continue;
    int count = 0;
    TTABLETYPE want{};
    for (const char* k : KNOWNCHUNKS) {
      const TTABLETYPE c{k[0], k[1], k[2], k[3]};
      if (differingBytes(t, c) == 1 && offsetsOf(k).empty()) {
        want = c;
        ++count;
      }
    }
    // (a tag made of characters may be a table's own, one this program does not know)
    if (VALIDTABLETAG(t)) continue;
    if (count > 1) {
      // the chunks this program only carries through yield to those it writes itself
      count = 0;
      for (const char* k : KNOWNCHUNKS) {
        const TTABLETYPE c{k[0], k[1], k[2], k[3]};
        if (c == TAG("VYKg") || c == TAG("VYKh")) continue;
        if (differingBytes(t, c) == 1 && offsetsOf(k).empty()) {
          want = c;
          ++count;
        }
      }
    }
    if (count != 1) continue;
    s.damage.push_back("The directory record of its chunk " + tagWords(want) + " gives the tag " + tagWords(t) +
                       " (read as " + tagWords(want) + ").");
    h.DIR[i].setTag(want);
  }

  // A tag that two records give: one of them carries another chunk's tag (a neighbour's, in the
  // directory or in the file). Which one, and whose chunk it is, the order tells: the writer lays
  // its chunks out in a fixed order, and the directory lists the opened font's tables in order
  // of their tags. A record that cannot be told is left out, named with its chunk.
  mendSwappedTags(s);
  mendRepeatedTags(s);

  // Places and lengths, against the sums.
  // where chunks end (with the record they end, 0 for the character map)
  std::vector<std::pair<int, uint64_t>> chunkEnds;
  chunkEnds.emplace_back(0, uint64_t(h.CMAPOFFSET) + 6ull * h.CMAPSEGMENTS);
  if (h.METRICSOFFSET != 0) {
    chunkEnds.emplace_back(0, uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE);
    chunkEnds.emplace_back(0, uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE + 6ull * h.CMAPSEGMENTS);
  }
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    const TTableRecord& r = h.DIR[i];
    if (!sumHolds(b, r.offset(), r.length(), r.checkSum())) continue;
    chunkEnds.emplace_back(i, uint64_t(r.offset()) + r.length());
    // (and where the next chunk starts, when the sum holds up to it as well: see below)
    const uint64_t next = nextStart(s, i, r.offset());
    if (next != uint64_t(r.offset()) + r.length() && sumHolds(b, r.offset(), next - r.offset(), r.checkSum()))
      chunkEnds.emplace_back(i, next);
  }
  std::vector<TTableRecord> kept;  // (the directory stays as read while its records are held to it)
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    TTableRecord r = h.DIR[i];
    std::vector<uint64_t> ends;  // of the other chunks
    for (const auto& [owner, end] : chunkEnds)
      if (owner != i) ends.push_back(end);
    if (!VALIDTABLETAG(r.tag()) && identifyUntagged(s, i)) r = h.DIR[i];
    const std::string name = "its chunk " + tagWords(r.tag());
    if (!VALIDTABLETAG(r.tag())) {
      s.damage.push_back("Its directory record " + std::to_string(i) + " gives no tag a chunk can have (" +
                         tagWords(r.tag()) + "): it was passed over.");
      continue;
    }
    const bool inFile = r.offset() <= b.size() && r.length() <= b.size() - r.offset();
    const uint64_t gap = r.offset() < b.size() ? nextStart(s, i, r.offset()) - r.offset() : 0;
    // where the other chunks place it: behind the end of one, up to the start of the next
    const bool placed = inFile && gap == r.length() && std::find(ends.begin(), ends.end(), r.offset()) != ends.end();
    const bool atAnEnd = std::find(ends.begin(), ends.end(), r.offset()) != ends.end();
    if (uint32_t at = 0, len = 0; !atAnEnd && sumHolds(b, r.offset(), r.length(), r.checkSum()) &&
                                  findChunk(s, i, ends, at, len, true)) {
      // a sum that holds out of place (a table moved by a word that repeats, as a version does)
      // yields to one that holds where the chunk belongs
      s.damage.push_back("The directory record of " + name + " gives offset " + std::to_string(r.offset()) +
                         "; the chunk was found at offset " + std::to_string(at) + ", " + std::to_string(len) +
                         " bytes long.");
      r.setOffset(at);
      r.setLength(len);
    } else if (!sumHolds(b, r.offset(), r.length(), r.checkSum())) {
      uint32_t at = 0, len = 0;
      // a chunk in its place whose sum does not hold is damaged itself (or its checksum is); one
      // out of place is looked for where it belongs
      if (!placed && findChunk(s, i, ends, at, len)) {
        std::string what = "The directory record of " + name + " gives ";
        if (at != r.offset()) what += "offset " + std::to_string(r.offset());
        if (len != r.length()) what += std::string(at != r.offset() ? " and " : "") + "length " + std::to_string(r.length());
        s.damage.push_back(what + "; the chunk was found at offset " + std::to_string(at) + ", " + std::to_string(len) +
                           " bytes long.");
        r.setOffset(at);
        r.setLength(len);
      } else if (inFile) {
        s.damage.push_back("The checksum of " + name + " does not hold: it was read as it stands, and may be damaged.");
        s.badSums.push_back(r.tag());
      } else {
        // (a file cut short ends so; or the record is damaged beyond finding its chunk)
        s.damage.push_back(cutWords(b, r));
        continue;
      }
    }
    kept.push_back(r);
  }
  h.DIR.fill(TTableRecord{});
  for (size_t k = 0; k < kept.size(); ++k) h.DIR[k + 1] = kept[k];
  h.NUMCHUNKS = uint16_t(kept.size());
  // A sum is blind to zero bytes at the end: a length that cuts some of them off, or takes some of
  // the next chunk's in, still sums right. The chunks lie one after the other, so a chunk whose
  // sum holds up to the next one as well runs up to it.
  for (int i = 1; i <= h.NUMCHUNKS; ++i) {
    TTableRecord& r = h.DIR[i];
    if (r.offset() >= b.size() || !sumHolds(b, r.offset(), r.length(), r.checkSum())) continue;
    const uint64_t gap = nextStart(s, i, r.offset()) - r.offset();
    if (gap == r.length() || gap == 0 || gap > 0xFFFFFFFFu || !sumHolds(b, r.offset(), gap, r.checkSum())) continue;
    s.damage.push_back("The directory record of its chunk " + tagWords(r.tag()) + " gives length " +
                       std::to_string(r.length()) + "; the chunk was found at offset " + std::to_string(r.offset()) +
                       ", " + std::to_string(gap) + " bytes long.");
    r.setLength(uint32_t(gap));
  }
  // Last, with every chunk where it lies: the tags held to the chunks.
  holdTags(s, s.damage.size() > damageBefore);
}

}  // namespace TTHMOD::GFSREAD
