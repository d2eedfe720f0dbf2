// Reading glyph data files: everything is checked into staging records, then applied.
#include "fontio/tthmod_gfsread.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "fontio/colourvar_seams.h"
#include "fontio/groups_files.h"
#include "model/ohint.h"
#include "fontio/tthmod_gfscheck.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_readtables.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_progress.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

using ZELK3H::METRICS;

TGFSADDED GFSADDED;
std::string GFSREFUSAL;

namespace {

// The em sizes glyphs are scaled between (those a font header may hold).
bool validEm(uint16_t em) { return em >= 16 && em <= 16384; }

// A check that failed at a stage.
struct TRefused {
  int32_t stage;
};
void need(bool ok, int32_t stage) {
  if (!ok) throw TRefused{stage};
}
// The same, with the words that tell the user what is wrong (made only when they are needed).
template <typename Words>
void refuseUnless(bool ok, int32_t stage, const Words& why) {
  if (ok) return;
  GFSREFUSAL = why();
  throw TRefused{stage};
}

// ---- staging records ----------------------------------------------------------------------------

struct TStagedGlyph {
  TGLYPHDATA rec;
  size_t entryAt = 0;
  uint32_t entryLen = 0;
  THMETRIC metric;
  std::optional<std::vector<uint8_t>> own;  // the entry rescaled to the open font's em
  int8_t check = 0;  // the record's check value: 1 holds, 0 none written, -1 does not hold
  uint32_t code = 0;  // the glyph's first code as its record names it
  bool metricsChecked = false;  // the record's check value holds its side bearing and advance too
  std::optional<std::pair<int16_t, uint16_t>> metricsDamaged;  // as they stood, when read as written
};

struct TStagedPost {
  uint32_t width = 0;
  std::vector<uint16_t> ids;
  std::vector<std::string> names;  // empty: the glyph keeps its name
};

struct TStagedOT {
  ZELK3H::TOTRECORD rec;
};

struct TStagedNames {
  uint16_t count = 0;
  std::vector<TNAMERECORD> records;  // 1..count at 0..count-1
  std::vector<std::u16string> strings;
};

struct TStagedKern {
  std::array<uint8_t, 18> head{};
  std::vector<KERNST::TKERNBE> pairs;
  std::vector<uint8_t> kept;  // the other subtables, as TKERNHEADER keeps them
  uint16_t keptCount = 0;
};

struct TStage {
  const std::vector<uint8_t>* bytes = nullptr;
  TGHEAD head;
  bool partial = false;
  int32_t postscript = 0;
  uint16_t em = 0;  // units per em of the font the glyphs come from; 0 when the file does not say
  int16_t fontXMin = 0, fontXMax = 0;  // the font's box as its metrics record gives it (0, 0: not given)
  std::vector<TStagedGlyph> glyphs;
  std::vector<uint16_t> mended;   // glyphs whose records were mended from their outlines
  // those of them whose box is measured on the stored outline, and whether each keeps its origin
  std::vector<std::pair<uint16_t, bool>> measure;
  // whole-font files
  ZELK3H::TMETRICS metrics;
  std::vector<uint16_t> cmapStart, cmapEnd, cmapGlyph;
  TStagedNames names;
  std::optional<TStagedKern> kern;
  std::optional<ZELK3H::TGASP> gasp;
  std::optional<ZELK3H::TCCDSTORE> hints;
  std::optional<TStagedPost> post;
  std::optional<TStagedOT> ot;
  CMAPEX::TCMAP2PTR cmapex;
  std::optional<ZELK3H::TGUIDELINES> guides;
  std::optional<std::vector<GROUPS::TGROUP>> groups;
  std::function<void()> variations;  // replaces the variation data with the chunk's
  uint32_t nameTableAt = 0, nameTableLength = 0;  // the name table appended to the work copy
  std::vector<std::string> damage;    // what was read around, a sentence each
  std::vector<TTABLETYPE> badSums;    // chunks whose checksums do not hold, read as they stand
  bool cmapDamaged = false;           // the character map segments read are not all sound
};

// Index (1-based) of a chunk in the file's directory, as the lookups of the font engine search
// it; 0 when absent.
int32_t chunkIndex(const TGHEAD& h, const TTABLETYPE& tag) {
  const int n = std::min<int>(h.NUMCHUNKS, TABLESEARCHLIMIT);
  for (int i = 1; i <= n; ++i)
    if (h.DIR[i].tag() == tag) return i;
  return 0;
}

// A reader over one chunk of the file (its range was checked with the directory).
std::optional<zelk::ByteReader> chunk(const TStage& s, const char (&tag)[5]) {
  const int32_t i = chunkIndex(s.head, TAG(tag));
  if (i == 0) return std::nullopt;
  return zelk::ByteReader(s.bytes->data() + s.head.DIR[i].offset(), s.head.DIR[i].length());
}

// A chunk copied on from the opened font, wherever it sits in the directory (such chunks may lie
// beyond the records the reader's own lookups search). Fills img with up to img.size() bytes of it
// and returns how many; 0 when absent.
template <size_t N>
size_t copiedChunk(const TStage& s, const char (&tag)[5], std::array<uint8_t, N>& img) {
  for (int i = 1; i <= s.head.NUMCHUNKS; ++i) {
    if (s.head.DIR[i].tag() != TAG(tag)) continue;
    const size_t n = std::min<size_t>(s.head.DIR[i].length(), N);
    std::memcpy(img.data(), s.bytes->data() + s.head.DIR[i].offset(), n);
    return n;
  }
  return 0;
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
  if (tag == TAG("GDEF"))
    return len >= 12 && u16(0) == 1 && u16(2) <= 3 && classDefAt(p, len, u16(4)) && u16(6) < len && u16(8) < len &&
           classDefAt(p, len, u16(10));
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
  if (tag == TAG("hdmx"))
    return len >= 8 && u16(0) == 0 && zelk::getBE32(p + 4) % 4 == 0 && 8 + uint64_t(u16(2)) * zelk::getBE32(p + 4) == len;
  if (tag == TAG("PCLT")) return len == 54 && zelk::getBE32(p) == 0x00010000u;
  if (tag == TAG("VDMX"))
    return len >= 6 && u16(0) <= 1 && u16(2) >= 1 && u16(4) >= 1 && 6 + 6 * size_t(u16(4)) <= len;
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
  if (tag == TAG("cvar")) return len >= 8 && u16(0) == 1 && u16(2) == 0 && u16(6) >= 8 && u16(6) <= len;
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

// Whether the chunk of record r may be the table `tag`: as mayBe tells, and the name chunk held to
// the header's count of name records (each record's string within the strings behind them), or
// where that count gives none, to its place right behind the character map.
bool chunkFits(const TStage& s, const TTableRecord& r, const TTABLETYPE& tag) {
  const std::vector<uint8_t>& b = *s.bytes;
  const uint64_t off = r.offset(), len = r.length();
  if (off > b.size() || len > b.size() - off) return false;
  const uint8_t* p = b.data() + off;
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
  if (t == TAG("vmtx") || t == TAG("VYKb")) return false;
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
  std::vector<std::pair<size_t, size_t>> found;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (!fit[i][j] || !fit[j][i] || misfit != int(!fit[i][i]) + int(!fit[j][j])) continue;
      std::vector<TTableRecord> trial = recs;
      trial[i].setTag(recs[j].tag());
      trial[j].setTag(recs[i].tag());
      const int f = orderFaults(trial);
      if (f <= faults && (misfit > 0 || f < faults)) found.emplace_back(i, j);
    }
  // (of several, the neighbours in the directory)
  if (found.size() > 1) std::erase_if(found, [](const auto& p) { return p.second != p.first + 1; });
  if (found.size() != 1) return;
  const auto [i, j] = found.front();
  const TTABLETYPE a = recs[i].tag(), c = recs[j].tag();
  s.damage.push_back("The directory records of its chunks " + tagWords(a) + " and " + tagWords(c) +
                     " give each other's tags (each was read under its own).");
  h.DIR[int(i) + 1].setTag(c);
  h.DIR[int(j) + 1].setTag(a);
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

// Holds the directory against the chunks and mends what one damaged field put wrong; what was
// mended or cannot be trusted is noted in s.damage. A chunk that lies outside the file and is not
// found elsewhere refuses the file.
void checkDirectory(TStage& s) {
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  need(h.NUMCHUNKS <= MAXTABLES, GSTAGE_DIRECTORY);
  const int listed = h.NUMCHUNKS;
  // The header's count against the records: the writer zeroes the records it does not use.
  int held = listed;
  while (held > 0 && emptyRecord(h.DIR[held])) --held;
  int more = listed;
  while (more < MAXTABLES && !emptyRecord(h.DIR[more + 1]) && VALIDTABLETAG(h.DIR[more + 1].tag()) &&
         sumHolds(b, h.DIR[more + 1].offset(), h.DIR[more + 1].length(), h.DIR[more + 1].checkSum()))
    ++more;
  if (held < listed || more > listed) {
    const int real = held < listed ? held : more;
    s.damage.push_back("Its header lists " + std::to_string(listed) + " chunks where its directory holds " +
                       std::to_string(real) + (held < listed ? " (the empty records were passed over)." : " (all were read)."));
    h.NUMCHUNKS = uint16_t(real);
  }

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
        // (a file cut short ends so)
        refuseUnless(false, GSTAGE_DIRECTORY, [&] {
          return "Its chunk directory is damaged: it places its chunk " + tagWords(r.tag()) +
                 " outside the file (offset " + std::to_string(r.offset()) + ", " + std::to_string(r.length()) +
                 " bytes), and the chunk is not found elsewhere.";
        });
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
}

// ---- the character map ------------------------------------------------------------------------------

// Whether count segments at offset are a character map this program writes: in the file; the
// code-0 segment first; then segments that start no later than they end, in ascending order of
// code, each within the glyphs of the file.
bool segmentsFit(const TStage& s, uint64_t offset, uint64_t count) {
  const std::vector<uint8_t>& b = *s.bytes;
  if (offset > b.size() || 6 * count > b.size() - offset || count > CMAPEX::MAXSEGMENTS) return false;
  const uint8_t* p = b.data() + offset;
  auto start = [&](uint64_t k) { return zelk::getLE16(p + 2 * k); };
  auto end = [&](uint64_t k) { return zelk::getLE16(p + 2 * (count + k)); };
  auto glyph = [&](uint64_t k) { return zelk::getLE16(p + 2 * (2 * count + k)); };
  if (count == 0) return false;  // (every font has its code-0 segment)
  if (start(0) != 0 || end(0) != 0 || glyph(0) >= s.glyphs.size()) return false;
  for (uint64_t k = 1; k < count; ++k) {
    if (start(k) > end(k) || (k > 1 && start(k) <= end(k - 1))) return false;
    if (uint32_t(glyph(k)) + (end(k) - start(k)) >= s.glyphs.size()) return false;
  }
  return true;
}

std::string codeWords(uint32_t c) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (int k = c > 0xFFFF ? 5 : 3; k >= 0; --k) s += hex[(c >> (4 * k)) & 15];
  return "U+" + s;
}

// The segments of the character map held one by one: the code-0 segment first, then segments that
// start no later than they end, in ascending order of code, each showing glyphs of the file. A
// segment damaged in one field is put right from the glyph records, which name each glyph's first
// code (where their check values hold): its start, its end or its first glyph, whichever makes it
// agree with them. A segment that cannot be put right is left out; the codes its glyphs' records
// name are kept. Each is named with what it cost.
void checkSegments(TStage& s) {
  const size_t glyphs = s.glyphs.size();
  // the first code each glyph's record names; -1 where it cannot be trusted
  const bool checked = std::any_of(s.glyphs.begin(), s.glyphs.end(), [](const TStagedGlyph& g) { return g.check == 1; });
  std::vector<int64_t> first(glyphs, -1);
  std::vector<int32_t> byCode(0x10000, -1);  // the glyph whose first code a code is
  for (size_t g = 1; g < glyphs; ++g) {
    const TStagedGlyph& r = s.glyphs[g];
    if (r.check == -1 || (checked && r.check != 1)) continue;
    first[g] = r.code;
    if (r.code != 0 && r.code <= 0xFFFF) byCode[r.code] = int32_t(g);
  }
  // how many of a segment's glyphs agree with their records; -1 when one disagrees
  auto agreement = [&](uint32_t a, uint32_t e, uint32_t g0) -> int64_t {
    if (a > e || a == 0 || uint64_t(g0) + (e - a) >= glyphs) return -1;
    int64_t n = 0;
    for (uint32_t c = a; c <= e; ++c) {
      const uint32_t g = g0 + (c - a);
      if (g == 0 || first[g] < 0) continue;
      if (first[g] == int64_t(c)) ++n;
      else if (first[g] == 0 || first[g] > int64_t(c)) return -1;  // its record names no code, or a later one
    }
    return n;
  };
  const size_t count = s.cmapStart.size();
  auto sound = [&](size_t k, uint32_t lo) {
    const uint32_t a = s.cmapStart[k], e = s.cmapEnd[k], g = s.cmapGlyph[k];
    return a <= e && a > lo && uint64_t(g) + (e - a) < glyphs;
  };
  std::vector<std::array<uint32_t, 3>> kept;  // start, end, glyph
  std::vector<bool> recovered(0x10000, false);
  if (count > 0) {
    const uint16_t g0 = s.cmapGlyph[0];
    if (s.cmapStart[0] != 0 || s.cmapEnd[0] != 0 || g0 >= glyphs)
      s.damage.push_back("Its character map's first segment is not the one of code 0: it was put right.");
    kept.push_back({0, 0, uint32_t(g0 < glyphs && s.cmapStart[0] == 0 && s.cmapEnd[0] == 0 ? g0 : 0)});
  }
  for (size_t k = 1; k < count; ++k) {
    const uint32_t lo = kept.size() > 1 ? kept.back()[1] : 0;
    if (sound(k, lo)) {
      kept.push_back({s.cmapStart[k], s.cmapEnd[k], s.cmapGlyph[k]});
      continue;
    }
    const uint32_t a = s.cmapStart[k], e = s.cmapEnd[k], g = s.cmapGlyph[k];
    // the next sound segment bounds this one
    uint32_t hi = 0x10000;
    for (size_t j = k + 1; j < count; ++j)
      if (s.cmapStart[j] <= s.cmapEnd[j] && s.cmapStart[j] > std::max(lo, std::min<uint32_t>(a, e)) &&
          uint64_t(s.cmapGlyph[j]) + (s.cmapEnd[j] - s.cmapStart[j]) < glyphs) {
        hi = s.cmapStart[j];
        break;
      }
    std::string why = a > e                      ? "its start past its end"
                      : a <= lo                  ? "it starts within the segment before it"
                                                 : "it shows glyphs past the " + std::to_string(glyphs) + " of the file";
    const std::string seg = "Its character map segment " + std::to_string(k + 1) + " gives " + codeWords(a) + " to " +
                            codeWords(e) + " from glyph " + std::to_string(g) + " (" + why + ")";
    // the field that was damaged: each reading of the segment with one field put right
    std::array<uint32_t, 3> best{};
    int64_t bestScore = 0;
    auto consider = [&](uint32_t na, uint32_t ne, uint32_t ng) {
      if (na <= lo || ne >= hi) return;
      const int64_t n = agreement(na, ne, ng);
      if (n > bestScore) {
        bestScore = n;
        best = {na, ne, ng};
      }
    };
    if (g < glyphs && first[g] > 0 && first[g] <= 0xFFFF) consider(uint32_t(first[g]), e, g);  // its start
    if (a > lo && a < hi && byCode[a] > 0) consider(a, e, uint32_t(byCode[a]));              // its glyph
    if (a > lo && a < hi && g < glyphs) {                                                       // its end
      uint32_t last = 0;
      bool any = false;
      for (uint32_t c = a; c < hi && uint64_t(g) + (c - a) < glyphs; ++c) {
        const int64_t f = first[g + (c - a)];
        if (f == int64_t(c)) {
          last = c;
          any = true;
        } else if (f < 0 || f == 0 || f > int64_t(c)) {
          break;
        }
      }
      if (any) consider(a, last, g);
    }
    if (bestScore > 0) {
      s.damage.push_back(seg + ": read as " + codeWords(best[0]) + " to " + codeWords(best[1]) + " from glyph " +
                         std::to_string(best[2]) + ", as the glyph records give it.");
      kept.push_back(best);
      continue;
    }
    // left out: the codes its glyphs' records name stay
    const uint32_t from = std::min(a, e) > lo ? std::min(a, e) : lo + 1, to = std::min<uint32_t>(std::max(a, e), hi - 1);
    size_t found = 0;
    for (size_t gl = 1; gl < glyphs; ++gl)
      if (first[gl] > int64_t(lo) && first[gl] < int64_t(hi) && first[gl] >= int64_t(from) && first[gl] <= int64_t(to) &&
          !recovered[size_t(first[gl])]) {
        recovered[size_t(first[gl])] = true;
        ++found;
      }
    s.damage.push_back(seg + ": it was left out" +
                       (found ? "; the " + std::to_string(found) + (found == 1 ? " code" : " codes") +
                                    " its glyphs' records name were kept, any other code of it is lost."
                              : ", and its codes are lost."));
  }
  // the codes kept from the records of glyphs of segments left out, where no kept segment maps them
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (!recovered[c]) continue;
    const bool mapped = std::any_of(kept.begin() + (kept.empty() ? 0 : 1), kept.end(),
                                    [c](const std::array<uint32_t, 3>& k) { return k[0] <= c && c <= k[1]; });
    if (!mapped) kept.push_back({c, c, uint32_t(byCode[c])});
  }
  if (kept.size() > 1) std::sort(kept.begin() + 1, kept.end());
  // (kept segments no longer overlap: each started past the one kept before it)
  s.cmapStart.clear();
  s.cmapEnd.clear();
  s.cmapGlyph.clear();
  for (const auto& k : kept) {
    if (s.cmapStart.size() >= size_t(CMAPEX::MAXSEGMENTS)) break;
    if (s.cmapStart.size() > 1 && k[0] <= s.cmapEnd.back()) continue;
    s.cmapStart.push_back(uint16_t(k[0]));
    s.cmapEnd.push_back(uint16_t(k[1]));
    s.cmapGlyph.push_back(uint16_t(k[2]));
  }
}

// The character map segments: where the header says, unless the header disagrees with the place
// the writer gives them (right behind the metrics record, up to the name records) and they do
// not read there as segments do. What was read around is noted in s.damage.
void readCmap(TStage& s) {
  const TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  const uint64_t atHead = h.CMAPOFFSET, segsHead = h.CMAPSEGMENTS;
  // the place the layout gives, where the file tells it
  std::optional<std::pair<uint64_t, uint64_t>> laid;
  if (h.METRICSOFFSET != 0 && h.METRICSLENGTH == ZELK3H::METRICS_SIZE) {
    const uint64_t at = uint64_t(h.METRICSOFFSET) + ZELK3H::METRICS_SIZE;
    if (const int32_t ni = chunkIndex(h, TAG("name")); ni != 0 && h.DIR[ni].offset() >= at &&
                                                      (h.DIR[ni].offset() - at) % 6 == 0)
      laid = std::make_pair(at, (h.DIR[ni].offset() - at) / 6);
  }
  uint64_t at = atHead, segs = segsHead;
  const bool agrees = !laid || (laid->first == atHead && laid->second == segsHead);
  if (!agrees && !segmentsFit(s, atHead, segsHead) && segmentsFit(s, laid->first, laid->second)) {
    at = laid->first;
    segs = laid->second;
    std::string what = "Its header gives the character map ";
    if (at != atHead) what += "at offset " + std::to_string(atHead);
    if (segs != segsHead) what += std::string(at != atHead ? " with " : "with ") + std::to_string(segsHead) + " segments";
    s.damage.push_back(what + "; it was found at offset " + std::to_string(at) + " with " + std::to_string(segs) +
                       " segments, behind the metrics record.");
  } else if (!agrees && !segmentsFit(s, atHead, segsHead)) {
    // neither place reads as a character map: the header's, as far as it lies in the file, or
    // else the layout's, each segment that fits kept
    if (!(atHead <= b.size() && 6 * segsHead <= b.size() - atHead) && laid &&
        6 * laid->second <= b.size() - std::min<uint64_t>(b.size(), laid->first)) {
      at = laid->first;
      segs = laid->second;
    }
    s.damage.push_back("Its character map is damaged: its header gives it at offset " + std::to_string(atHead) + " with " +
                       std::to_string(segsHead) + " segments, where it does not read as one.");
    s.cmapDamaged = true;
  }
  refuseUnless(at <= b.size() && 6 * segs <= b.size() - at && segs <= CMAPEX::MAXSEGMENTS, GSTAGE_CMAP, [&] {
    return "Its character map is damaged: its header gives " + std::to_string(segsHead) + " segments at offset " +
           std::to_string(atHead) + ", past the end of the file.";
  });
  zelk::ByteReader f(b);
  f.seek(size_t(at));
  for (auto* v : {&s.cmapStart, &s.cmapEnd, &s.cmapGlyph}) {
    v->resize(size_t(segs));
    for (auto& x : *v) x = f.u16le();
  }
  checkSegments(s);
}

// ---- glyph entries --------------------------------------------------------------------------------

// The entry must hold what its record and its own counts say.
bool entryFits(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  if (len == 0) return true;  // a glyph without stored data
  const uint8_t type = e[0];
  if (type != ENTRY_TRUETYPE && type != ENTRY_CUBIC && type != ENTRY_RAW) return false;
  const uint32_t L = rec.instructionLength();
  if (1u + L > len) return false;
  const uint16_t comps = rec.components();
  const int16_t n = rec.numberOfContours();
  if (comps > 0) return 1u + L + 18u * comps <= len;
  if (n < 0 || n > NODESUNIT::MAXCONTOURS) return false;
  if (rec.points() > NODESUNIT::MAXPOINTS) return false;
  zelk::ByteReader r(e + 1 + L, len - 1 - L);
  if (type == ENTRY_TRUETYPE) {
    uint32_t points = 0;
    for (int k = 0; k < n; ++k) {
      const uint16_t cnt = r.u16le();
      points += cnt;
      if (!r.ok() || points > uint32_t(NODESUNIT::MAXPOINTS) || !r.skip(cnt)) return false;
    }
    return r.has(8u * points);
  }
  if (type == ENTRY_CUBIC) {
    std::vector<uint16_t> starts(n), counts(n);
    for (auto& v : starts) v = r.u16le();
    for (auto& v : counts) v = r.u16le();
    if (!r.ok()) return false;
    const uint32_t slots = n == 0 ? 1u : uint32_t(starts[n - 1]) + counts[n - 1] + 1;
    if (slots > uint32_t(NODESUNIT::MAXPOINTS) + 1) return false;
    for (int k = 0; k < n; ++k)
      if (uint32_t(starts[k]) + counts[k] > slots) return false;
    return r.has(24u * slots);
  }
  return r.has(2u * uint32_t(n));  // raw: the end points at least
}

// A decoded TrueType outline whose contour counts hold a contour without points (a damaged
// count): the entry without those contours, and rec's contour count and entry length to match;
// none when every contour has points. The entry was checked with entryFits.
std::optional<std::vector<uint8_t>> withoutEmptyContours(TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  const int n = rec.numberOfContours();
  if (len == 0 || e[0] != ENTRY_TRUETYPE || rec.components() != 0 || n <= 0) return std::nullopt;
  const size_t head = 1 + size_t(rec.instructionLength());
  zelk::ByteReader r(e + head, len - head);
  std::vector<uint8_t> kept(e, e + head);
  int contours = 0;
  for (int k = 0; k < n; ++k) {
    const size_t at = r.pos();
    const uint16_t cnt = r.u16le();
    if (!r.skip(cnt)) return std::nullopt;
    if (cnt == 0) continue;
    kept.insert(kept.end(), e + head + at, e + head + r.pos());
    ++contours;
  }
  if (contours == n) return std::nullopt;
  kept.insert(kept.end(), e + head + r.pos(), e + len);  // the points
  rec.setNumberOfContours(int16_t(contours));
  rec.setStoreLength(uint32_t(kept.size()));
  return kept;
}

// ---- the header's glyph record count and metrics offset --------------------------------------------
//
// The glyph records follow each other, each as long as its store length says, and the metrics
// record follows the last one (in a whole-font file the character map follows the metrics
// record; a partial file of an earlier version ends with its records). The header's record count
// and metrics offset are held to that chain: one of them damaged is put right from the other.

// Where the records end after 0, 1, 2... records, as the records' own store lengths chain them;
// up to `most` records, as far as the file holds them.
std::vector<uint64_t> recordEnds(const TStage& s, uint32_t most) {
  const std::vector<uint8_t>& b = *s.bytes;
  std::vector<uint64_t> at{s.head.FIRSTRECORD};
  while (at.size() <= most) {
    const uint64_t p = at.back();
    if (p + GRECORDSIZE > b.size()) break;
    const uint64_t next = p + GRECORDSIZE + zelk::getLE32(b.data() + p + 18) + 4;
    if (next > b.size()) break;
    at.push_back(next);
  }
  return at;
}

void checkRecordCount(TStage& s, uint32_t firstGlyph) {
  TGHEAD& h = s.head;
  const std::vector<uint8_t>& b = *s.bytes;
  // (a whole-font file has its metrics record: an offset of 0 is damaged as any other)
  const bool placed = h.METRICSOFFSET != 0 || !s.partial;
  const uint64_t anchor = placed ? h.METRICSOFFSET : b.size();
  // the font stays at 65,533 glyphs or fewer: records past that are not read
  const uint32_t room = firstGlyph + 1 < uint32_t(MAXGLYPHS) ? uint32_t(MAXGLYPHS) - 1 - firstGlyph : 0;
  const std::vector<uint64_t> ends = recordEnds(s, std::max<uint32_t>(h.NUMRECORDS, room) + 1);
  const uint32_t listed = h.NUMRECORDS;
  if (listed < ends.size() && ends[listed] == anchor) return;
  // what lies behind the metrics record where it starts at p: the character map of a whole-font
  // file, the end of a partial one
  auto laidAt = [&](uint64_t p) {
    return s.partial ? p + ZELK3H::METRICS_SIZE == b.size() : uint64_t(h.CMAPOFFSET) == p + ZELK3H::METRICS_SIZE;
  };
  // the count agrees with the layout behind the records where the metrics offset does not
  if (placed && listed < ends.size() && laidAt(ends[listed])) {
    s.damage.push_back("Its header gives the metrics record at offset " + std::to_string(h.METRICSOFFSET) +
                       "; it was found at offset " + std::to_string(ends[listed]) + ", behind the glyph records.");
    h.METRICSOFFSET = uint32_t(ends[listed]);
    return;
  }
  // the number of records whose chain ends where the metrics record starts
  if (placed && !laidAt(anchor)) return;
  for (uint32_t k = 0; k < ends.size(); ++k) {
    if (ends[k] != anchor || k == listed) continue;
    s.damage.push_back("Its header lists " + std::to_string(listed) + " glyph records where the file holds " +
                       std::to_string(k) + (k > listed ? " (all were read)." : " (those were read)."));
    h.NUMRECORDS = uint16_t(std::min<uint32_t>(k, 0xFFFF));
    return;
  }
}

// Glyph records whose check values do not hold were damaged after they were written: they are read as they stand, their boxes and counts held to
// their outlines, and the codes they name are not trusted.
void reportCheckValues(TStage& s, uint32_t firstGlyph) {
  const bool written = std::any_of(s.glyphs.begin(), s.glyphs.end(), [](const TStagedGlyph& g) { return g.check != 0; });
  if (!written) return;
  std::vector<uint32_t> bad;
  for (size_t k = 0; k < s.glyphs.size(); ++k)
    if (s.glyphs[k].check == -1) bad.push_back(firstGlyph + uint32_t(k));
  if (bad.empty()) return;
  const size_t shown = std::min<size_t>(bad.size(), 20);
  std::string list;
  for (size_t k = 0; k < shown; ++k) list += (k ? ", " : "") + std::to_string(bad[k]);
  if (bad.size() > shown) list += " and " + std::to_string(bad.size() - shown) + " more";
  const bool one = bad.size() == 1;
  s.damage.push_back(std::string(one ? "The check value of the glyph record of glyph " : "The check values of the glyph records of glyphs ") +
                     list + (one ? " does" : " do") + " not hold: " + (one ? "it was" : "they were") +
                     " read as " + (one ? "it stands" : "they stand") + ", " + (one ? "its" : "their") +
                     " box and counts held to the outline" + (one ? "" : "s") + ".");
}

// ---- the side bearing and advance behind each glyph record -----------------------------------------
//
// A left side bearing that puts the glyph's origin far from its outline, or an advance that
// reaches far past it, cannot be the glyph's: "far" is four times the font's reach (its em, its
// box as the metrics record gives it, its widest glyph).

bool hasOutline(const TGLYPHDATA& r) { return (r.components() > 0 || r.numberOfContours() > 0) && r.xMin() <= r.xMax(); }
int64_t boxWidth(const TGLYPHDATA& r) { return hasOutline(r) ? int64_t(r.xMax()) - r.xMin() : 0; }
bool lsbFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb) { return lsb < -(boxWidth(r) + 4 * reach) || lsb > 4 * reach; }
bool advanceFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb, int64_t advance) {
  return advance > std::max<int64_t>(lsb + boxWidth(r), 0) + 4 * reach;
}
bool metricsFar(int64_t reach, const TGLYPHDATA& r, int64_t lsb, int64_t advance) {
  return lsbFar(reach, r, lsb) || advanceFar(reach, r, lsb, advance);
}
int64_t emAndBoxReach(uint16_t em, int16_t xMin, int16_t xMax) {
  return std::max<int64_t>({em, std::abs(int32_t(xMin)), std::abs(int32_t(xMax))});
}
// The reach the metrics record gives, before it is read in full (a font of 1000 units per em
// where it gives none).
int64_t recordReach(const TStage& s) {
  const uint64_t at = s.head.METRICSOFFSET;
  if (at != 0 && at + ZELK3H::METRICS_SIZE <= s.bytes->size()) {
    ZELK3H::TMETRICS m;
    ZELK3H::deserialiseMetrics(m, s.bytes->data() + at, ZELK3H::METRICS_SIZE);
    if (validEm(m.unitsPerEm)) return emAndBoxReach(m.unitsPerEm, m.xMin, m.xMax);
  }
  return validEm(METRICS.unitsPerEm) ? METRICS.unitsPerEm : 1000;
}

// The check value of a record holds what was written: the record, its entry and the metrics behind
// it (asWritten and metricsChecked), or, from an earlier version, the record and entry alone
// (asWritten). One that holds neither way names the one side bearing and advance that would make
// it hold: where those are the glyph's and the stored ones are not (they lie far outside the font,
// or one of the two is as stored), only the metrics were damaged, and they are read as written.
void checkRecord(const TStage& s, TStagedGlyph& g, const uint8_t* entry, int64_t reach, bool& asWritten) {
  const uint32_t check = g.rec.reserved();
  asWritten = false;
  if (check == 0) return;
  const size_t at = g.entryAt + g.entryLen;
  const bool behind = at + 4 <= s.bytes->size();
  const int16_t lsb = behind ? int16_t(zelk::getBE16(s.bytes->data() + at)) : 0;
  const uint16_t advance = behind ? zelk::getBE16(s.bytes->data() + at + 2) : 0;
  if (behind && check == GLYPHRECORDCHECK(g.rec, entry, g.entryLen, lsb, advance)) {
    asWritten = g.metricsChecked = true;
    return;
  }
  if (check == GLYPHRECORDCHECK(g.rec, entry, g.entryLen)) {
    asWritten = true;
    return;
  }
  if (!behind) return;
  int16_t wLsb = 0;
  uint16_t wAdvance = 0;
  METRICSOFCHECK(g.rec, entry, g.entryLen, check, wLsb, wAdvance);
  if (metricsFar(reach, g.rec, wLsb, wAdvance)) return;
  if (metricsFar(reach, g.rec, lsb, advance) || wLsb == lsb || wAdvance == advance) {
    asWritten = g.metricsChecked = true;
    g.metricsDamaged = std::make_pair(lsb, advance);
    g.metric.setLsb(wLsb);
    g.metric.setAdvance(wAdvance);
  }
}

void readGlyphs(TStage& s, uint32_t firstGlyph) {
  const int64_t reach = recordReach(s);
  zelk::ByteReader f(*s.bytes);
  need(f.seek(s.head.FIRSTRECORD), GSTAGE_GLYPHS);
  for (uint32_t k = 1; k <= s.head.NUMRECORDS; ++k) {
    // The font stays at 65,533 glyphs or fewer; later records are not read.
    if (firstGlyph + s.glyphs.size() + 1 >= uint32_t(MAXGLYPHS)) break;
    TStagedGlyph g;
    const uint32_t number = firstGlyph + uint32_t(s.glyphs.size());
    const auto glyph = [number] { return "glyph " + std::to_string(number); };
    refuseUnless(f.bytes(g.rec.raw.data(), GRECORDSIZE), GSTAGE_GLYPHS, [&] {
      return "The file ends inside the record of " + glyph() + " (" + std::to_string(s.head.NUMRECORDS) +
             " glyph records are listed in its header).";
    });
    g.entryLen = g.rec.storeLength();
    g.entryAt = f.pos();
    refuseUnless(f.skip(g.entryLen), GSTAGE_GLYPHS, [&] {
      return "The outline data of " + glyph() + " run past the end of the file (its record gives " +
             std::to_string(g.entryLen) + " bytes).";
    });
    // A record that still holds the check value its writer gave it keeps its box; any other
    // has counts and box as the outline gives them. (The word is 0 in the open font.)
    const uint8_t* entry = s.bytes->data() + g.entryAt;
    bool asWritten = false;
    checkRecord(s, g, entry, reach, asWritten);
    g.check = g.rec.reserved() == 0 ? 0 : asWritten ? 1 : -1;
    g.code = uint32_t(g.rec.codeHigh()) << 16 | g.rec.codeLow();
    g.rec.setReserved(0);
    const NODESUNIT::TBOUND held = g.rec.box();
    const uint8_t mended = MENDGLYPHRECORD(g.rec, entry, g.entryLen, asWritten);
    if (mended != MEND_NONE) s.mended.push_back(uint16_t(number));
    if (mended & MEND_CUBICBOX) s.measure.push_back({uint16_t(number), (mended & MEND_KEEPORIGIN) != 0});
    refuseUnless(entryFits(g.rec, s.bytes->data() + g.entryAt, g.entryLen), GSTAGE_GLYPHS, [&] {
      return "The outline data of " + glyph() + " do not hold what its record says (contours, points, components or instructions).";
    });
    // a contour without points has no end point a font could list: it is left out
    if (auto kept = withoutEmptyContours(g.rec, s.bytes->data() + g.entryAt, g.entryLen)) {
      g.own = std::move(kept);
      if (mended == MEND_NONE) s.mended.push_back(uint16_t(number));
    }
    // a box turned over that the outline could not replace (a cubic box is measured again later)
    const bool turned = g.rec.xMin() > g.rec.xMax() || g.rec.yMin() > g.rec.yMax();
    refuseUnless(!turned || (mended & MEND_CUBICBOX) || g.rec.components() > 0 || g.rec.numberOfContours() <= 0 ||
                     g.rec.points() == 0,
                 GSTAGE_GLYPHS, [&] {
                   return "The record of " + glyph() +
                          " holds a bounding box turned over (its minimum past its maximum), and its outline data "
                          "give no box to put in its place.";
                 });
    int16_t lsb = f.s16be();
    uint16_t advance = f.u16be();
    refuseUnless(f.ok(), GSTAGE_GLYPHS, [&] { return "The file ends inside the record of " + glyph() + "."; });
    if (g.metricsDamaged) {  // read as written
      lsb = g.metric.lsb();
      advance = g.metric.advance();
    }
    // a box worked out again from a box of the outline keeps the glyph where it was drawn
    if (mended & MEND_KEEPORIGIN) lsb = zelk::clamp16(int32_t(lsb) + g.rec.xMin() - held.xMin);
    g.metric.setLsb(lsb);
    g.metric.setAdvance(advance);
    s.glyphs.push_back(g);
  }
  // Every component names a glyph of the font the file gives (a composite whose component lies
  // beyond it is refused, as a glyf table with one is).
  const uint32_t count = firstGlyph + uint32_t(s.glyphs.size());
  for (const TStagedGlyph& g : s.glyphs) {
    const uint16_t comps = g.rec.components();
    if (comps == 0 || g.entryLen == 0) continue;  // (entryFits checked that the entry holds them)
    const uint8_t* at = s.bytes->data() + g.entryAt + 1 + g.rec.instructionLength();
    for (uint32_t k = 0; k < comps; ++k)
      refuseUnless(zelk::getBE16(at + 18 * k + 2) < count, GSTAGE_GLYPHS, [&] {
        return "A composite glyph uses glyph " + std::to_string(zelk::getBE16(at + 18 * k + 2)) +
               ", but the font has only " + std::to_string(count) + " glyphs.";
      });
  }
}

// ---- glyphs of another em ------------------------------------------------------------------------

// v x to / from, rounded half to even.
int64_t scaleUnits(int64_t v, uint16_t from, uint16_t to) { return zelk::pround(double(v) * to / double(from)); }

void scaleXY(uint8_t* p, size_t points, uint16_t from, uint16_t to) {
  for (size_t i = 0; i < 2 * points; ++i, p += 4) {
    const int64_t v = scaleUnits(int32_t(zelk::getLE32(p)), from, to);
    zelk::putLE32(p, uint32_t(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))));
  }
}

// A glyph drawn on an em of `from` units brought to one of `to` units: its outline points (and a
// cubic outline's control offsets), component offsets, bounding box, left side bearing and
// advance, each times to / from. Instructions and hint blocks were measured on the other em and
// do not come along: true when the glyph had some. The entry was checked with entryFits.
bool scaleGlyph(const TStage& s, TStagedGlyph& g, uint16_t from, uint16_t to) {
  TGLYPHDATA& rec = g.rec;
  const uint8_t* e = s.bytes->data() + g.entryAt;
  std::vector<uint8_t> entry = g.own ? *g.own : std::vector<uint8_t>(e, e + g.entryLen);
  bool dropped = false;
  if (!entry.empty() && entry[0] == ENTRY_RAW) {
    std::vector<uint8_t> decoded;
    if (!RAWTODECODED(entry.data(), entry.size(), rec, decoded)) return false;  // kept as it came
    entry = std::move(decoded);
  }
  if (!entry.empty()) {
    const uint32_t L = rec.instructionLength();
    dropped = L > 0;
    entry.erase(entry.begin() + 1, entry.begin() + 1 + L);
    rec.setInstructionLength(0);
    const uint16_t comps = rec.components();
    const int n = rec.numberOfContours();
    uint8_t* p = entry.data() + 1;
    if (comps > 0) {
      for (uint16_t k = 0; k < comps; ++k, p += 18) {
        NODESUNIT::TCOMP c;
        std::memcpy(c.raw.data(), p, 18);
        if (c.flags() & NODESUNIT::ARGS_ARE_XY_VALUES) {
          c.setArg1(zelk::clamp16(scaleUnits(c.arg1(), from, to)));
          c.setArg2(zelk::clamp16(scaleUnits(c.arg2(), from, to)));
        }
        std::memcpy(p, c.raw.data(), 18);
      }
    } else if (entry[0] == ENTRY_TRUETYPE) {
      size_t points = 0;
      for (int k = 0; k < n; ++k) {
        const uint16_t cnt = zelk::getLE16(p);
        points += cnt;
        p += 2 + cnt;
      }
      scaleXY(p, points, from, to);
    } else if (entry[0] == ENTRY_CUBIC && n > 0) {
      const uint32_t slots = uint32_t(zelk::getLE16(p + 2 * (n - 1))) + zelk::getLE16(p + 2 * n + 2 * (n - 1)) + 1;
      scaleXY(p + 4 * size_t(n), 3 * size_t(slots), from, to);
    }
  }
  rec.setStoreLength(uint32_t(entry.size()));
  const NODESUNIT::TBOUND b = rec.box();
  auto sc = [&](int16_t v) { return zelk::clamp16(scaleUnits(v, from, to)); };
  rec.setBox({sc(b.yMax), sc(b.yMin), sc(b.xMax), sc(b.xMin)});
  g.metric.setLsb(sc(g.metric.lsb()));
  g.metric.setAdvance(uint16_t(std::clamp<int64_t>(scaleUnits(g.metric.advance(), from, to), 0, 0xFFFF)));
  g.own = std::move(entry);
  return dropped;
}

// ---- the name records ------------------------------------------------------------------------------

// Whether the name chunk (len bytes at p) reads as n records followed by their strings: every
// string within the strings, the last of them ending where the chunk ends (the writer lays them
// one after the other behind the records).
bool namesFit(const uint8_t* p, size_t len, uint32_t n) {
  if (n > uint32_t(MAXNAMERECORDS) || GNAMERECORDSIZE * size_t(n) > len) return false;
  const size_t strings = len - GNAMERECORDSIZE * size_t(n);
  size_t reach = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* r = p + GNAMERECORDSIZE * k;
    const size_t end = size_t(zelk::getBE16(r + 10)) + zelk::getBE16(r + 8);
    if (zelk::getBE16(r) > 4 || end > strings) return false;
    reach = std::max(reach, end);
  }
  return reach == strings;
}

// The name records and their strings. The header's count is held to the name chunk: a count that
// does not read as the chunk's records and strings is put right from the chunk; where no count
// does, the records whose strings lie in the chunk are read and the others named as lost.
void readNames(TStage& s) {
  const std::vector<uint8_t>& b = *s.bytes;
  uint32_t count = s.head.NAMECOUNT;
  const int32_t ni = chunkIndex(s.head, TAG("name"));
  if (ni == 0) {
    if (count != 0)
      s.damage.push_back("Its header lists " + std::to_string(count) +
                         " name records, and its directory has no name chunk: the font's names are lost.");
    return;
  }
  const size_t at = s.head.DIR[ni].offset(), len = s.head.DIR[ni].length();
  const uint8_t* p = b.data() + at;  // (the directory was held to the file)
  bool partly = false;
  if (!namesFit(p, len, count)) {
    std::optional<uint32_t> fits;
    const uint32_t most = uint32_t(std::min<size_t>(len / GNAMERECORDSIZE, MAXNAMERECORDS));
    for (uint32_t d = 1; d <= most + count && !fits; ++d)
      for (const int64_t n : {int64_t(count) - d, int64_t(count) + d})
        if (n >= 0 && n <= int64_t(most) && namesFit(p, len, uint32_t(n))) {
          fits = uint32_t(n);
          break;
        }
    if (fits) {
      s.damage.push_back("Its header lists " + std::to_string(count) + " name records where its name chunk holds " +
                         std::to_string(*fits) + " (all were read).");
      count = *fits;
    } else {
      partly = true;
      count = std::min<uint32_t>({count, uint32_t(len / GNAMERECORDSIZE), uint32_t(MAXNAMERECORDS)});
    }
  }
  const size_t strings = GNAMERECORDSIZE * size_t(count);
  uint32_t lost = 0;
  for (uint32_t k = 0; k < count; ++k) {
    TNAMERECORD rec;
    std::memcpy(rec.raw.data(), p + GNAMERECORDSIZE * k, GNAMERECORDSIZE);
    const size_t from = strings + rec.offset();
    if (from + rec.length() > len) {
      ++lost;
      continue;
    }
    const bool wide = rec.encodingID() != 0 || rec.platformID() == 3 || rec.platformID() == 0;
    std::u16string str;
    if (wide) {
      for (size_t j = 0; j + 1 < rec.length(); j += 2) str.push_back(char16_t(zelk::getBE16(p + from + j)));
    } else {
      for (size_t j = 0; j < rec.length(); ++j) str.push_back(char16_t(p[from + j]));
    }
    s.names.records.push_back(rec);
    s.names.strings.push_back(std::move(str));
  }
  s.names.count = uint16_t(s.names.records.size());
  if (partly)
    s.damage.push_back("Its name records are damaged: its header lists " + std::to_string(s.head.NAMECOUNT) +
                       ", which do not read as its name chunk; " + std::to_string(s.names.count) + " were read" +
                       (lost ? ", " + std::to_string(lost) + " whose strings lie outside the chunk were lost." : ".") +
                       " Check the font's names before saving.");
}

// The header values of the metrics record must be those a font can open with, as the font
// reader checks them; refused, GFSREFUSAL names the field.
void metricsFit(const ZELK3H::TMETRICS& m, bool trueTypeOutlines) {
  const std::string damage = HEADVALUESDAMAGE(m.unitsPerEm, m.indexToLocFormat, trueTypeOutlines);
  if (damage.empty()) return;
  GFSREFUSAL = "Its metrics record is damaged: " + damage;
  throw TRefused{GSTAGE_METRICS};
}

// A partial file says the em of its font in its metrics record (files of earlier versions do not).
void readPartialEm(TStage& s) {
  if (s.head.METRICSOFFSET == 0) return;
  const uint32_t mlen = std::min<uint32_t>(s.head.METRICSLENGTH, ZELK3H::METRICS_SIZE);
  zelk::ByteReader f(*s.bytes);
  need(mlen == ZELK3H::METRICS_SIZE && f.inRange(s.head.METRICSOFFSET, mlen), GSTAGE_METRICS);
  ZELK3H::TMETRICS m;
  ZELK3H::deserialiseMetrics(m, s.bytes->data() + s.head.METRICSOFFSET, mlen);
  metricsFit(m, false);
  s.em = m.unitsPerEm;
  s.fontXMin = m.xMin;
  s.fontXMax = m.xMax;
}

// ---- the supplementary-plane character map ----------------------------------------------------------
//
// Every segment of "VYKd" lies in one of the planes 1 to 16 (the codes past the Basic Multilingual
// Plane), starts no later than it ends and shows glyphs of the file. A plane word that names no
// such plane is put right from the codes the records of the segment's glyphs name, or else from
// the segments around it when both lie in one plane (the writer keeps them in order of code);
// failing both, and for the other damage, the segment is left out and named.

constexpr uint16_t LASTPLANE = 16;  // the last plane of Unicode

// The plane the segment's codes lie in as its glyphs' records name them (each record names its
// glyph's first code); 0 when none names one of the segment's codes. Records whose check values
// fail are not trusted.
uint16_t planeFromRecords(const TStage& s, uint16_t start, uint16_t end, uint16_t glyph) {
  for (uint32_t c = start; c <= end; ++c) {
    const uint32_t g = uint32_t(glyph) + (c - start);
    if (g >= s.glyphs.size()) break;
    const TStagedGlyph& r = s.glyphs[g];
    const uint32_t plane = r.code >> 16;
    if (r.check != -1 && (r.code & 0xFFFF) == c && plane >= 1 && plane <= LASTPLANE) return uint16_t(plane);
  }
  return 0;
}

void checkPlaneSegments(TStage& s) {
  CMAPEX::TCMAP2& m = *s.cmapex;
  const uint32_t glyphs = uint32_t(s.glyphs.size());
  auto planeOk = [](uint32_t p) { return p >= 1 && p <= LASTPLANE; };
  uint32_t kept = 0;
  for (uint32_t k = 1; k <= m.Count; ++k) {
    const uint16_t start = m.StartCode[k], end = m.EndCode[k], glyph = m.StartGlyph[k];
    uint16_t plane = m.Plane[k];
    const std::string seg = "Its character map segment " + std::to_string(k) + " beyond the Basic Multilingual Plane";
    const std::string lost = ": it was left out, and its codes are lost.";
    if (start > end) {
      s.damage.push_back(seg + " starts past its end (at " + codeWords(uint32_t(plane) << 16 | start) + ", ending at " +
                         codeWords(uint32_t(plane) << 16 | end) + ")" + lost);
      continue;
    }
    if (uint32_t(glyph) + (end - start) >= glyphs) {
      s.damage.push_back(seg + " shows glyphs " + std::to_string(glyph) + " to " +
                         std::to_string(uint32_t(glyph) + (end - start)) + ", past the " + std::to_string(glyphs) +
                         " glyphs of the file" + lost);
      continue;
    }
    if (!planeOk(plane)) {
      const std::string gives = seg + " gives plane " + std::to_string(plane) +
                                ", which Unicode does not have (its planes beyond the basic one are 1 to 16)";
      uint16_t found = planeFromRecords(s, start, end, glyph);
      std::string from = "the records of its glyphs name";
      if (found == 0 && k > 1 && k < m.Count && m.Plane[k - 1] == m.Plane[k + 1] && planeOk(m.Plane[k - 1]) &&
          m.EndCode[k - 1] < start && end < m.StartCode[k + 1]) {
        found = m.Plane[k - 1];
        from = "the segments around it lie in";
      }
      if (found == 0) {
        s.damage.push_back(gives + lost);
        continue;
      }
      s.damage.push_back(gives + ": read as plane " + std::to_string(found) + ", the plane " + from + " (" +
                         codeWords(uint32_t(found) << 16 | start) + " to " + codeWords(uint32_t(found) << 16 | end) + ").");
      plane = found;
    }
    ++kept;
    m.StartCode[kept] = start;
    m.EndCode[kept] = end;
    m.StartGlyph[kept] = glyph;
    m.Plane[kept] = plane;
  }
  for (uint32_t k = kept + 1; k <= m.Count; ++k) m.StartCode[k] = m.EndCode[k] = m.StartGlyph[k] = m.Plane[k] = 0;
  m.Count = uint16_t(kept);
}

// ---- side bearings and advances that do not hold --------------------------------------------------
//
// Metrics behind a record whose check value does not cover them (files of earlier versions, and
// records whose check value fails) are held to the font's reach. A side bearing far outside it
// becomes the left edge of the glyph's box (its origin at 0, as the font reader gives every glyph);
// an advance far outside it becomes the font's common advance in a fixed-pitch font, else the box
// with the left side bearing on the right as well (0 for a glyph whose box lies left of its origin,
// such as a mark), and for a glyph without outline the advance most such glyphs of the file have
// (a quarter em when none has one). Each is named, as are metrics read as the check value gives
// them.

struct TMetricRepair {
  uint32_t glyph;
  std::string name;
  int16_t lsbWas, lsbNow;
  uint16_t advanceWas, advanceNow;
  std::string advanceWhy;  // empty: the check value gave both
};

void checkGlyphMetrics(TStage& s, uint32_t firstGlyph) {
  uint16_t em = s.partial ? s.em : s.metrics.unitsPerEm;
  if (!validEm(em)) em = validEm(METRICS.unitsPerEm) ? METRICS.unitsPerEm : 1000;
  int64_t reach = s.partial ? emAndBoxReach(em, s.fontXMin, s.fontXMax) : emAndBoxReach(em, s.metrics.xMin, s.metrics.xMax);
  for (const TStagedGlyph& g : s.glyphs) reach = std::max(reach, boxWidth(g.rec));
  auto far = [&](const TStagedGlyph& g) {
    return !g.metricsChecked && metricsFar(reach, g.rec, g.metric.lsb(), g.metric.advance());
  };
  // the advance most glyphs without outline have, of those whose metrics hold
  std::map<uint16_t, uint32_t> emptyAdvances;
  for (const TStagedGlyph& g : s.glyphs)
    if (!hasOutline(g.rec) && g.metric.advance() > 0 && !far(g)) ++emptyAdvances[g.metric.advance()];
  std::pair<uint16_t, uint32_t> common{uint16_t(em / 4), 0};
  for (const auto& [adv, n] : emptyAdvances)
    if (n > common.second) common = {adv, n};
  const bool fixedPitch = !s.partial && s.metrics.FIXEDPITCH != 0 && s.metrics.MONOWIDTH > 0 &&
                          !advanceFar(reach, TGLYPHDATA{}, 0, s.metrics.MONOWIDTH);

  std::vector<TMetricRepair> repairs;
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    TStagedGlyph& g = s.glyphs[k];
    std::string name = s.post && k < s.post->names.size() ? s.post->names[k] : std::string();
    if (g.metricsDamaged) {
      repairs.push_back({firstGlyph + uint32_t(k), name, g.metricsDamaged->first, g.metric.lsb(),
                         g.metricsDamaged->second, g.metric.advance(), {}});
      continue;
    }
    if (!far(g)) continue;
    const bool badLsb = lsbFar(reach, g.rec, g.metric.lsb());
    const int64_t lsb = badLsb ? g.rec.xMin() : g.metric.lsb();
    TMetricRepair r{firstGlyph + uint32_t(k), name, g.metric.lsb(), int16_t(lsb), g.metric.advance(), g.metric.advance(),
                    "its advance stands"};
    if (advanceFar(reach, g.rec, lsb, g.metric.advance())) {
      const int64_t right = lsb + boxWidth(g.rec);
      if (fixedPitch) {
        r.advanceNow = s.metrics.MONOWIDTH;
        r.advanceWhy = "the font's common advance";
      } else if (!hasOutline(g.rec)) {
        r.advanceNow = common.first;
        r.advanceWhy = common.second ? "the advance most glyphs without outline have" : "a quarter em";
      } else if (right <= 0) {
        r.advanceNow = 0;
        r.advanceWhy = "its box lies left of its origin";
      } else {
        r.advanceNow = uint16_t(std::min<int64_t>(right + std::max<int64_t>(lsb, 0), 0xFFFF));
        r.advanceWhy = "its box with its left side bearing on the right as well";
      }
    }
    g.metric.setLsb(r.lsbNow);
    g.metric.setAdvance(r.advanceNow);
    repairs.push_back(std::move(r));
  }
  if (repairs.empty()) return;
  const size_t shown = std::min<size_t>(repairs.size(), 10);
  for (size_t k = 0; k < shown; ++k) {
    const TMetricRepair& r = repairs[k];
    std::string d = "The side bearing and advance stored with glyph " + std::to_string(r.glyph) +
                    (r.name.empty() ? "" : " (" + r.name + ")");
    if (r.advanceWhy.empty()) {
      d += " are damaged (" + std::to_string(r.lsbWas) + " and " + std::to_string(r.advanceWas) +
           "): they were read as written (" + std::to_string(r.lsbNow) + " and " + std::to_string(r.advanceNow) +
           "), as the check value of its record gives them.";
    } else {
      d += " lie far outside the font (" + std::to_string(em) + " units per em):";
      if (r.lsbWas != r.lsbNow)
        d += " its left side bearing " + std::to_string(r.lsbWas) + " was set to " + std::to_string(r.lsbNow) +
             ", the left edge of its box (its origin at 0)" + (r.advanceWas != r.advanceNow ? ";" : ".");
      if (r.advanceWas != r.advanceNow)
        d += " its advance width " + std::to_string(r.advanceWas) + " was set to " + std::to_string(r.advanceNow) +
             ", " + r.advanceWhy + ".";
    }
    s.damage.push_back(d);
  }
  if (repairs.size() > shown) {
    std::string list;
    for (size_t k = shown; k < repairs.size() && k < shown + 20; ++k)
      list += (k > shown ? ", " : "") + std::to_string(repairs[k].glyph);
    if (repairs.size() > shown + 20) list += " and " + std::to_string(repairs.size() - shown - 20) + " more";
    s.damage.push_back("The side bearings and advances stored with " + std::to_string(repairs.size() - shown) +
                       " more glyphs were put right the same way: glyphs " + list + ".");
  }
}

// ---- whole-font data ---------------------------------------------------------------------------

void checkSourceCount(TStage& s);

void readFontData(TStage& s) {
  const std::vector<uint8_t>& b = *s.bytes;
  zelk::ByteReader f(b);

  // metrics: 264 bytes, the character map right behind them
  if (s.head.METRICSLENGTH != ZELK3H::METRICS_SIZE && uint64_t(s.head.METRICSOFFSET) + ZELK3H::METRICS_SIZE <= b.size() &&
      uint64_t(s.head.CMAPOFFSET) == uint64_t(s.head.METRICSOFFSET) + ZELK3H::METRICS_SIZE) {
    s.damage.push_back("Its header gives the metrics record a length of " + std::to_string(s.head.METRICSLENGTH) +
                       " bytes; it was read whole (" + std::to_string(ZELK3H::METRICS_SIZE) + " bytes).");
    s.head.METRICSLENGTH = uint32_t(ZELK3H::METRICS_SIZE);
  }
  const uint32_t mlen = std::min<uint32_t>(s.head.METRICSLENGTH, ZELK3H::METRICS_SIZE);
  refuseUnless(s.head.METRICSOFFSET >= std::min(s.head.FIRSTRECORD, GHEADSIZEOLD), GSTAGE_METRICS, [&] {
    return "Its header gives its metrics record at offset " + std::to_string(s.head.METRICSOFFSET) +
           ", inside the header, and the record is not found behind the glyph records.";
  });
  need(f.inRange(s.head.METRICSOFFSET, mlen), GSTAGE_METRICS);
  ZELK3H::deserialiseMetrics(s.metrics, b.data() + s.head.METRICSOFFSET, mlen);
  metricsFit(s.metrics, s.postscript == 0);

  // directory: every record in use describes bytes of this file (one damaged field is mended)
  checkDirectory(s);

  // character map
  readCmap(s);

  // names: the records, then their strings right behind them
  readNames(s);

  // kern: pairs unless the chunk is the opened font's own table kept for copying
  if (auto r = chunk(s, "kern"); r && !(s.metrics.KERNSTATE & ZELK3H::INC_KERNNOTLOADED)) {
    TStagedKern k;
    need(r->bytes(k.head.data(), k.head.size()), GSTAGE_KERN);
    const uint16_t n = zelk::getBE16(k.head.data() + 10);
    need(r->has(6u * n), GSTAGE_KERN);
    k.pairs.resize(n);
    for (auto& p : k.pairs) r->bytes(p.raw.data(), 6);
    // The pair list is kept in key order, each pair once: a file with its pairs out of order
    // keeps the first of each key.
    using P = KERNST::TKERNBE;
    auto notBefore = [](const P& a, const P& b) { return a.key() >= b.key(); };
    if (std::adjacent_find(k.pairs.begin(), k.pairs.end(), notBefore) != k.pairs.end()) {
      std::stable_sort(k.pairs.begin(), k.pairs.end(), [](const P& a, const P& b) { return a.key() < b.key(); });
      auto same = [](const P& a, const P& b) { return a.key() == b.key(); };
      k.pairs.erase(std::unique(k.pairs.begin(), k.pairs.end(), same), k.pairs.end());
    }
    // Files of earlier versions end here; later ones add the kept subtables, each a 32-bit
    // length and the subtable.
    if (r->remaining() >= 2) {
      k.keptCount = r->u16be();
      for (uint32_t t = 0; t < k.keptCount; ++t) {
        const uint32_t len = r->u32be();
        need(r->ok() && len >= 6 && r->has(len), GSTAGE_KERN);
        const size_t was = k.kept.size();
        k.kept.resize(was + 4 + len);
        zelk::putBE32(k.kept.data() + was, len);
        r->bytes(k.kept.data() + was + 4, len);
      }
    }
    s.kern = std::move(k);
  }
  if (auto r = chunk(s, "gasp")) {
    ZELK3H::TGASP g;
    need(r->bytes(g.raw.data(), 4) && r->has(4u * g.numRanges()), GSTAGE_GASP);
    if (g.numRanges() > ZELK3H::MAXGASPRANGES) {
      g.asRead.assign(r->data(), r->data() + r->size());
      g.setNumRanges(uint16_t(ZELK3H::MAXGASPRANGES));
    }
    r->bytes(g.raw.data() + 4, 4u * g.numRanges());
    s.gasp = g;
  }
  if (auto r = chunk(s, "VYKa")) {
    ZELK3H::TCCDSTORE c;
    ZELK3H::resetCCDStore(c);
    need(ZELK3H::readCCDStoreChunk(c, *r), GSTAGE_HINTS);
    s.hints = c;
  }
  if (auto r = chunk(s, "VYKb")) {
    TStagedPost p;
    p.width = r->u32le();
    need(r->ok() && p.width <= 2, GSTAGE_POST);
    for (size_t g = 0; g < s.glyphs.size(); ++g) {
      uint8_t id[2] = {0, 0};
      need(r->bytes(id, p.width), GSTAGE_POST);
      p.ids.push_back(zelk::getLE16(id));
      const uint8_t n = r->u8();
      std::string name(n, '\0');
      need(r->ok() && r->bytes(name.data(), n), GSTAGE_POST);
      p.names.push_back(std::move(name));
    }
    s.post = std::move(p);
  }
  if (auto r = chunk(s, "VYKc")) {
    TStagedOT o;
    const int32_t cnt = r->s32le(), width = r->s32le();
    need(r->ok() && cnt >= 0 && cnt <= ZELK3H::MAXOTFILES && width >= 0 && width <= 4, GSTAGE_OT);
    o.rec.COUNT = cnt;
    o.rec.WRITTEN = width;
    for (int k = 1; k <= cnt; ++k) {
      uint8_t flag[4] = {0, 0, 0, 0};
      need(r->bytes(flag, size_t(width)), GSTAGE_OT);
      o.rec.SELECTED[k] = flag[0];
      const uint8_t n = r->u8();
      std::string name(n, '\0');
      need(r->ok() && r->bytes(name.data(), n), GSTAGE_OT);
      if (n > 0) o.rec.setName(k, name);
    }
    s.ot = std::move(o);
  }
  if (auto r = chunk(s, "VYKd")) {
    s.cmapex = CMAPEX::newCmap();
    CMAPEX::TCMAP2& m = *s.cmapex;
    m.Count = r->u16le();
    need(r->ok() && r->has(8u * m.Count), GSTAGE_CMAPEX);
    for (auto* a : {&m.StartCode, &m.EndCode, &m.StartGlyph, &m.Plane})
      for (uint32_t k = 1; k <= m.Count; ++k) (*a)[k] = r->u16le();
    checkPlaneSegments(s);
  }
  if (auto r = chunk(s, "VYKe")) {
    need(r->has(ZELK3H::GUIDELINES_FILESIZE), GSTAGE_GUIDES);
    ZELK3H::TGUIDELINES g;
    ZELK3H::deserialiseGuides(g, r->data() + r->pos(), ZELK3H::GUIDELINES_FILESIZE);
    s.guides = g;
  }
  if (auto r = chunk(s, "VYKf")) {
    std::vector<GROUPS::TGROUP> groups;
    need(GROUPS::PARSEGROUPSDATA(*r, groups), GSTAGE_GROUPS);
    s.groups = std::move(groups);
  }
  if (auto r = chunk(s, "VYKv"); r && COLOURVARHOOKS().READVARSDATA) {
    s.variations = COLOURVARHOOKS().READVARSDATA(*r, uint16_t(s.glyphs.size()));
    need(bool(s.variations), GSTAGE_VARIATIONS);
  }
  checkSourceCount(s);
}

// The glyph count of the font the file was written from: the file's glyph records, unless glyphs
// were added or removed before it was written (a save then leaves out the tables that number
// glyphs, as it would have). The count in the header is held to the tables carried that tell
// how many glyphs they were made for (gvar, LTSH, hdmx, vmtx): where they say the count of the
// records and not the header's, the header is damaged.
void checkSourceCount(TStage& s) {
  const uint32_t records = uint32_t(s.glyphs.size()), listed = s.head.SOURCEGLYPHS;
  if (listed == records) return;
  // whether a chunk says the font had n glyphs: 1 yes, 0 no, -1 it does not tell
  // (the chunks a save copies may lie past the records the lookups search)
  auto chunk = [&](const char (&tag)[5]) -> std::optional<zelk::ByteReader> {
    for (int i = 1; i <= s.head.NUMCHUNKS; ++i)
      if (s.head.DIR[i].tag() == TAG(tag)) return zelk::ByteReader(s.bytes->data() + s.head.DIR[i].offset(), s.head.DIR[i].length());
    return std::nullopt;
  };
  auto says = [&](uint32_t n) {
    int verdict = -1;
    auto hold = [&](bool yes) { verdict = verdict == 0 ? 0 : (yes ? 1 : 0); };
    if (auto r = chunk("gvar"); r && r->size() >= 14) hold(zelk::getBE16(r->data() + 12) == n);
    if (auto r = chunk("LTSH"); r && r->size() >= 4) hold(zelk::getBE16(r->data() + 2) == n);
    if (auto r = chunk("hdmx"); r && r->size() >= 8) hold(((n + 2 + 3) & ~3u) == zelk::getBE32(r->data() + 4));
    std::array<uint8_t, 36> vhea{};
    if (copiedChunk(s, "vhea", vhea) >= 36)
      if (auto r = chunk("vmtx")) {
        const uint32_t longs = zelk::getBE16(vhea.data() + 34);
        hold(longs >= 1 && longs <= n && r->size() == 4 * size_t(longs) + 2 * size_t(n - longs));
      }
    return verdict;
  };
  if (says(records) == 1 && says(listed) != 1) {
    s.damage.push_back("Its header gives the font it was written from " + std::to_string(listed) +
                       " glyphs where it holds " + std::to_string(records) + ", as its tables do (read as " +
                       std::to_string(records) + ").");
    s.head.SOURCEGLYPHS = uint16_t(records);
  }
}

// A cubic outline whose record held a box that does not fit it is measured as it is stored (the
// box of its curves' extremes); one that keeps its origin moves its lsb with the xMin.
void measureCubicBoxes(const std::vector<std::pair<uint16_t, bool>>& glyphs) {
  if (glyphs.empty()) return;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TEMPGLYPH>();
  for (const auto& [g, keepOrigin] : glyphs) {
    OPENGLYPH(*nodes, *temp, g, false);
    // an outline that gives no box (it opens with no points) keeps the box of its on-curve points
    const NODESUNIT::TBOUND b = NODESUNIT::BOUNDS_GLYPHNEXACT(*nodes);
    if (b.xMin > b.xMax || b.yMin > b.yMax) continue;
    if (keepOrigin) HMTX[g + 1].setLsb(zelk::clamp16(int32_t(HMTX[g + 1].lsb()) + b.xMin - GLYPHDATA[g].xMin()));
    GLYPHDATA[g].setBox(b);
  }
}

// What is damaged when a check of a stage failed without words of its own.
std::string stageWords(int32_t stage) {
  switch (stage) {
    case GSTAGE_GLYPHS: return "Its glyph records are damaged.";
    case GSTAGE_METRICS: return "Its metrics record is missing or damaged.";
    case GSTAGE_CMAP: return "Its character map is damaged: it runs past the end of the file.";
    case GSTAGE_DIRECTORY: return "Its chunk directory is damaged: a chunk lies outside the file.";
    case GSTAGE_NAMES: return "Its name records are missing or damaged.";
    case GSTAGE_KERN: return "Its kerning pairs are damaged.";
    case GSTAGE_GASP: return "Its gasp ranges are damaged.";
    case GSTAGE_HINTS: return "Its PostScript hint values are damaged.";
    case GSTAGE_POST: return "Its glyph names are damaged.";
    case GSTAGE_OT: return "Its list of feature files is damaged.";
    case GSTAGE_CMAPEX: return "Its character map beyond the Basic Multilingual Plane is damaged.";
    case GSTAGE_GUIDES: return "Its guide lines are damaged.";
    case GSTAGE_GROUPS: return "Its glyph groups are damaged.";
    case GSTAGE_VARIATIONS: return "Its variation data are damaged.";
    default: return "Its data are damaged.";
  }
}

// ---- applying the staged file ------------------------------------------------------------------

// Everything of a font, as an empty session has it.
void clearFont() {
  COLOURVAR().CLEAR_VARS();
  GROUPS::CLEARGROUPS();
  ZELK3H::GUIDELINES = ZELK3H::TGUIDELINES{};
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  OS2TABLE.fill(0);
  POSTTABLE.fill(0);
  MAXPTABLE.fill(0);
  HEADTABLE.fill(0);
  HHEATABLE.fill(0);
  VHEATABLE.fill(0);
  ZELK3H::GASP = ZELK3H::TGASP{};
  OHINT::OH_CLEAR();
  CLEARPSDATA();
  COLOURVAR().CLEARCOLOURINFO();
  KERNST::NUMKERNS = 0;
  KERNHEADER = TKERNHEADER{};
  METRICS = ZELK3H::TMETRICS{};
  ZELK3H::resetCCDStore(ZELK3H::CCDSTORE);
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  CMAPEX::CMAP2.clear();
  CMAPEX::CMAP2EX.clear();
  GLYPHDATA.fill(TGLYPHDATA{});
  HMTX.fill(THMETRIC{});
  NUMGLYPHS = 0;
  NUMHMETRICS = EXTRAHMETRICS = NUMVMETRICS = 0;
  NAMECOUNT = 0;
  NAMESDATA.header.fill(0);
  ZELK3H::ZERONAMES();
}

void addGlyphs(const TStage& s) {
  const uint32_t base = NUMGLYPHS;
  PROG = 0;
  for (size_t k = 0; k < s.glyphs.size(); ++k) {
    PROGRESSSTEP(int64_t(k) + 1, int64_t(s.glyphs.size()));
    const TStagedGlyph& g = s.glyphs[k];
    const uint32_t glyph = base + uint32_t(k);
    GLYPHDATA[glyph] = g.rec;
    GLYPHDATA[glyph].setDecodedMark(-1);
    UNISTORE::USSTARTNEW();
    if (g.own) {
      if (!g.own->empty()) UNISTORE::USWRITE(g.own->data(), uint32_t(g.own->size()));
    } else if (g.entryLen > 0) {
      UNISTORE::USWRITE(s.bytes->data() + g.entryAt, g.entryLen);
    }
    UNISTORE::USENDNEW();
    HMTX[glyph + 1] = g.metric;
    if (g.rec.instructionLength() != 0 && METRICS.HINTSTATE == 0) METRICS.HINTSTATE = ZELK3H::INC_BOTH;
  }
  NUMGLYPHS = uint16_t(base + s.glyphs.size());
  NOTEGLYPHSLOTS();
  NUMHMETRICS = NUMGLYPHS;  // every glyph has its own metric pair
  EXTRAHMETRICS = 0;
}

// The font's names as a name table of its own, appended to the work copy: the tables a later
// save copies (fvar, STAT and the like) keep finding their names (IDs 256 and up) there. The
// name chunk is the table's records and strings; the table adds its 6-byte header. Returns the
// table's offset, 0 when the file has no names.
uint32_t appendNameTable(TStage& s, std::vector<uint8_t>& work) {
  const int32_t i = chunkIndex(s.head, TAG("name"));
  if (i == 0 || s.names.count == 0) return 0;
  const uint32_t len = s.head.DIR[i].length(), at = s.head.DIR[i].offset();
  if (len > 0xFFFF0000u || !namesFit(s.bytes->data() + at, len, s.names.count)) return 0;
  while (work.size() % 4) work.push_back(0);
  if (work.size() > 0xFFFFFFFFu - len - 6) return 0;
  const uint32_t start = uint32_t(work.size());
  uint8_t head[6];
  zelk::putBE16(head, 0);
  zelk::putBE16(head + 2, s.names.count);
  zelk::putBE16(head + 4, uint16_t(6 + GNAMERECORDSIZE * s.names.count));
  work.insert(work.end(), head, head + 6);
  work.insert(work.end(), s.bytes->begin() + at, s.bytes->begin() + at + len);
  s.nameTableLength = len + 6;
  return start;
}

// Chunks the program writes anew on every save; the source directory keeps only the chunks a
// later save copies.
bool regenerated(const TTABLETYPE& tag, bool kernRaw) {
  for (const char* t : {"name", "gasp", "VYKa", "VYKb", "VYKc", "VYKd", "VYKe", "VYKf", "VYKv"})
    if (tag == TTABLETYPE{t[0], t[1], t[2], t[3]}) return true;
  return tag == TAG("kern") && !kernRaw;
}

void callColour(const TStage& s, const char (&tag)[5], size_t headSize, bool glyphs) {
  const auto& hooks = COLOURVARHOOKS();
  const int32_t i = chunkIndex(s.head, TAG(tag));
  if (i == 0) return;
  zelk::ByteReader f(*s.bytes);
  std::vector<uint8_t> header(headSize, 0);
  if (!f.seek(s.head.DIR[i].offset())) return;
  f.bytes(header.data(), std::min<size_t>({headSize, s.head.DIR[i].length(), f.remaining()}));
  try {  // the colour readers' results are not checked
    if (glyphs) {
      const auto& hook = tag[0] == 's' ? hooks.READSBIXINFO : hooks.READSVGINFO;
      if (hook) hook(f, header, NUMGLYPHS);
    } else {
      const auto& hook = tag[0] == 'C' && tag[1] == 'O' ? hooks.READCOLRINFO : hooks.READCPALINFO;
      if (hook) hook(f, header);
    }
  } catch (const std::exception&) {
  }
}

void applyFont(TStage& s) {
  NODESUNIT::FPOSTSCRIPT = s.postscript;
  SOURCEGLYPHCOUNT = s.head.SOURCEGLYPHS;
  FORGETREMOVEDGLYPHS();
  GLYFDAMAGE.clear();  // no glyph of this font was read from a glyf table
  METRICS = s.metrics;

  CMAPEX::CMAP2.clear();
  CMAPEX::CMAP2.Count = uint16_t(s.cmapStart.size());
  for (size_t k = 0; k < s.cmapStart.size(); ++k) {
    CMAPEX::CMAP2.StartCode[k + 1] = s.cmapStart[k];
    CMAPEX::CMAP2.EndCode[k + 1] = s.cmapEnd[k];
    CMAPEX::CMAP2.StartGlyph[k + 1] = s.cmapGlyph[k];
  }

  NAMECOUNT = s.names.count;
  zelk::putBE16(NAMESDATA.header.data() + 2, NAMECOUNT);
  zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(6 + GNAMERECORDSIZE * NAMECOUNT));
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    NAMESDATA.records[k] = s.names.records[k - 1];
    NAMESDATA.strings[k] = s.names.strings[k - 1];
  }
  GETNAMES();
  // An empty Unicode-platform record only marks a font whose character map has a Unicode-platform
  // subtable (the writer adds it when the font has no such names): reading it set that flag; it
  // is no name of the font.
  uint16_t kept = 0;
  for (uint32_t k = 1; k <= NAMECOUNT; ++k) {
    if (NAMESDATA.records[k].platformID() == 0 && NAMESDATA.strings[k].empty()) continue;
    ++kept;
    if (kept != k) {
      NAMESDATA.records[kept] = NAMESDATA.records[k];
      NAMESDATA.strings[kept] = std::move(NAMESDATA.strings[k]);
    }
  }
  for (uint32_t k = kept + 1; k <= NAMECOUNT; ++k) {
    NAMESDATA.records[k] = TNAMERECORD{};
    NAMESDATA.strings[k].clear();
  }
  NAMECOUNT = kept;
  zelk::putBE16(NAMESDATA.header.data() + 2, NAMECOUNT);
  zelk::putBE16(NAMESDATA.header.data() + 4, uint16_t(6 + GNAMERECORDSIZE * NAMECOUNT));

  // The vertical header and the OS/2 table as the opened font had them (the OS/2 fields live in
  // the metrics record; the image keeps the table's version and the fields of later versions).
  if (copiedChunk(s, "vhea", VHEATABLE) >= 36) NUMVMETRICS = zelk::getBE16(VHEATABLE.data() + 34);
  else VHEATABLE.fill(0);
  copiedChunk(s, "OS/2", OS2TABLE);

  if (s.kern) {
    std::memcpy(KERNHEADER.version.data(), s.kern->head.data(), 2);
    std::memcpy(KERNHEADER.ms.data(), s.kern->head.data() + 2, 16);
    KERNST::NUMKERNS = uint16_t(s.kern->pairs.size());
    for (size_t k = 0; k < s.kern->pairs.size(); ++k) KERNST::KERNDATA[k + 1] = s.kern->pairs[k];
    KERNHEADER.kept = std::move(s.kern->kept);
    KERNHEADER.keptCount = s.kern->keptCount;
  }
  callColour(s, "COLR", 14, false);
  callColour(s, "CPAL", 12, false);
  callColour(s, "SVG ", 10, true);
  callColour(s, "sbix", 8, true);
  if (s.gasp) {
    ZELK3H::GASP = *s.gasp;
    METRICS.GASPREAD = METRICS.GASPREAD2 = -1;
    METRICS.GASPSTATE = ZELK3H::INC_BOTH;
  }
  if (s.hints) ZELK3H::CCDSTORE = *s.hints;
  if (s.post) {
    ZELK3H::TOTPS& ps = ZELK3H::OTPS();
    for (size_t g = 0; g < s.post->names.size(); ++g) {
      ps.use(int(g));
      ps.IDS[g + 1] = s.post->ids[g];
      if (!s.post->names[g].empty()) ps.setName(int(g), s.post->names[g]);
    }
  }
  if (s.ot) ZELK3H::OTRECORD = s.ot->rec;
  if (s.cmapex) CMAPEX::CMAP2EX = *s.cmapex;
  if (s.guides) ZELK3H::GUIDELINES = *s.guides;
  if (s.groups) GROUPS::SETGROUPS(std::move(*s.groups));
  if (s.variations) s.variations();

  // The file becomes the source of every table a later save copies.
  const bool kernRaw = (METRICS.KERNSTATE & ZELK3H::INC_KERNNOTLOADED) != 0;
  SOURCEDIR.fill(TTableRecord{});
  uint16_t n = 0;
  for (int i = 1; i <= s.head.NUMCHUNKS; ++i)
    if (!regenerated(s.head.DIR[i].tag(), kernRaw)) SOURCEDIR[++n] = s.head.DIR[i];
  if (s.nameTableAt != 0 && n < MAXTABLES) {
    TTableRecord& rec = SOURCEDIR[++n];
    rec.setTag(TAG("name"));
    rec.setOffset(s.nameTableAt);
    rec.setLength(s.nameTableLength);
  }
  SOURCEHEADER.fill(0);
  zelk::putBE32(SOURCEHEADER.data(), NODESUNIT::FPOSTSCRIPT ? 0x4F54544Fu : 0x00010000u);
  zelk::putBE16(SOURCEHEADER.data() + 4, n);
  TABLEDIR = SOURCEDIR;
  NUMTABLES = n;
}

int32_t readBytes(bool fontopen, const std::vector<uint8_t>& bytes) {
  TStage s;
  s.bytes = &bytes;
  GFSREFUSAL.clear();
  GFSMENDED.clear();
  GFSDAMAGE.clear();
  ETRACK = GSTAGE_HEADER;
  GFSREFUSAL = GFSHEADERREFUSAL(bytes.data(), bytes.size(), bytes.size());
  if (!GFSREFUSAL.empty()) return GFS_NOTREAD;
  s.head = deserialiseGHead(bytes.data(), bytes.size());
  s.partial = s.head.PARTIAL != 0;
  if (fontopen != s.partial) {
    GFSREFUSAL = s.partial ? "It holds only some glyphs of a font (a partial glyph data file): it can only be added "
                             "to an open font, with File > Add (.gfs) data."
                           : "It holds a whole font: it can only be opened with no font open (close the current "
                             "font first).";
    return GFS_WRONGKIND;
  }
  // A header shorter than 848 bytes predates the cubic-outline field.
  s.postscript = s.head.FIRSTRECORD < GHEADSIZE ? 0 : s.head.POSTSCRIPT;

  try {
    checkRecordCount(s, fontopen ? NUMGLYPHS : 0);
    readGlyphs(s, fontopen ? NUMGLYPHS : 0);
    reportCheckValues(s, fontopen ? NUMGLYPHS : 0);
    if (!s.partial) readFontData(s);
    else readPartialEm(s);
    checkGlyphMetrics(s, fontopen ? NUMGLYPHS : 0);
  } catch (const TRefused& r) {
    ETRACK = r.stage;
    if (GFSREFUSAL.empty()) GFSREFUSAL = stageWords(r.stage);
    return GFS_NOTREAD;
  }

  if (!s.partial) {
    // The work copy: the bytes just checked, in the private temporary folder.
    ETRACK = GSTAGE_FILE;
    if (zelk::privateTempDir().empty()) {
      ETRACK = STAGE_NOTEMPFOLDER;  // the work copy has nowhere to go
      return GFS_NOTREAD;
    }
    const uint16_t counter = uint16_t(TEMPCOUNT + 1);
    const std::filesystem::path copy =
        zelk::privateTempDir() / ("tmp" + std::to_string(counter) + THISINSTR + ".gfs");
    std::vector<uint8_t> work = bytes;
    s.nameTableAt = appendNameTable(s, work);
    if (!zelk::writeFileAtomic(copy, work.data(), work.size())) return GFS_NOTREAD;
    TEMPCOUNT = counter;
    SOURCEFILE = copy.string();
    clearFont();
    UNISTORE::USCLEAR(THISINSTR);
  }
  // Glyphs drawn on another em are brought to the open font's: added as they came they would
  // show at the wrong size (twice as large from a 2000-unit font in a 1000-unit one).
  GFSADDED = TGFSADDED{};
  if (s.partial && validEm(s.em) && validEm(METRICS.unitsPerEm) && s.em != METRICS.unitsPerEm) {
    GFSADDED.fromEm = s.em;
    GFSADDED.toEm = METRICS.unitsPerEm;
    for (TStagedGlyph& g : s.glyphs)
      if (scaleGlyph(s, g, s.em, METRICS.unitsPerEm)) ++GFSADDED.hintsDropped;
  }
  addGlyphs(s);
  measureCubicBoxes(s.measure);
  GFSMENDED = s.mended;
  GFSDAMAGE = s.damage;
  if (!s.partial) {
    applyFont(s);
    GFSBADSUMS = s.badSums;
    GFSBADSUMSOURCE = SOURCEFILE;
    GFSCOUNTS = {SOURCEFILE, s.head.SOURCEGLYPHS, uint16_t(s.glyphs.size())};
  }
  METRICS.LINKEDMETRICS = 0;
  if (!s.partial && METRICS.COLOURKIND == ZELK3H::COLOUR_SBIX) COLOURVAR().SETSBIXORIGINS();
  if (!s.partial) NOTEOPENEDMETRICS();
  MONOSPACE = METRICS.MONOWIDTH;
  ETRACK = GSTAGE_DONE;
  return GFS_READ;
}

}  // namespace

int32_t ADDGLYPHSELBYTES(bool fontopen, const std::vector<uint8_t>& bytes) {
  try {
    return readBytes(fontopen, bytes);
  } catch (const std::exception&) {
    return GFS_EXCEPTION;
  }
}

std::string GFSHEADERREFUSAL(const uint8_t* b, size_t n, uint64_t fileSize) {
  if (fileSize > GMAXFILESIZE)
    return "It is " + zelk::sizeWords(fileSize) +
           " long, larger than any glyph data file can be (its offsets reach no further than 4 GB).";
  if (n < GHEADSIZEOLD)
    return "It is not a glyph data file: it is " + std::to_string(fileSize) + " bytes long, shorter than the " +
           std::to_string(GHEADSIZE) + "-byte header of one.";
  const TGHEAD head = deserialiseGHead(b, n);
  if (!head.signatureOk()) return "It is not a glyph data file: its header does not begin as one does.";
  if (head.VERSION > GVERSION)
    return "It was written in a later form of glyph data file (version " + std::to_string(head.VERSION) +
           "); this program reads versions up to " + std::to_string(GVERSION) + ".";
  if (head.FIRSTRECORD < GHEADSIZEOLD || head.FIRSTRECORD > fileSize)
    return "Its header is damaged: the glyph records would start at byte " + std::to_string(head.FIRSTRECORD) +
           ", outside the file.";
  return {};
}

int32_t ADDGLYPHSEL(bool fontopen, const std::string& fileName) {
  ETRACK = GSTAGE_FILE;
  GFSREFUSAL.clear();
  GFSMENDED.clear();
  GFSDAMAGE.clear();
  // the header and the size are judged before the file is read whole
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!zelk::readFileHead(fileName, GHEADSIZE, head, size)) {
    GFSREFUSAL = zelk::readFailureWords(fileName);
    return GFS_NOTREAD;
  }
  ETRACK = GSTAGE_HEADER;
  GFSREFUSAL = GFSHEADERREFUSAL(head.data(), head.size(), size);
  if (!GFSREFUSAL.empty()) return GFS_NOTREAD;
  ETRACK = GSTAGE_FILE;
  const auto bytes = zelk::readWholeFile(fileName);
  if (!bytes) {
    GFSREFUSAL = zelk::readFailureWords(fileName);
    return GFS_NOTREAD;
  }
  return ADDGLYPHSELBYTES(fontopen, *bytes);
}

// ---- chunk readers ----------------------------------------------------------------------------------

bool GREADPOST(zelk::ByteReader& f) {
  const uint32_t width = f.u32le();
  if (!f.ok() || width > 2) return false;
  std::vector<std::pair<uint16_t, std::string>> staged;
  for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
    uint8_t id[2] = {0, 0};
    if (!f.bytes(id, width)) return false;
    const uint8_t n = f.u8();
    std::string name(n, '\0');
    if (!f.ok() || !f.bytes(name.data(), n)) return false;
    staged.emplace_back(zelk::getLE16(id), std::move(name));
  }
  ZELK3H::TOTPS& ps = ZELK3H::OTPS();
  for (size_t g = 0; g < staged.size(); ++g) {
    ps.use(int(g));
    ps.IDS[g + 1] = staged[g].first;
    if (!staged[g].second.empty()) ps.setName(int(g), staged[g].second);
  }
  return true;
}

bool GREADOT(zelk::ByteReader& f) {
  const int32_t count = f.s32le(), width = f.s32le();
  if (!f.ok() || count < 0 || count > ZELK3H::MAXOTFILES || width < 0 || width > 4) return false;
  ZELK3H::TOTRECORD o = ZELK3H::OTRECORD;
  o.COUNT = count;
  o.WRITTEN = width;
  for (int k = 1; k <= count; ++k) {
    uint8_t flag[4] = {0, 0, 0, 0};
    if (!f.bytes(flag, size_t(width))) return false;
    o.SELECTED[k] = flag[0];
    const uint8_t n = f.u8();
    std::string name(n, '\0');
    if (!f.ok() || !f.bytes(name.data(), n)) return false;
    if (n > 0) o.setName(k, name);
  }
  ZELK3H::OTRECORD = o;
  return true;
}

bool GREADCMAPEX(zelk::ByteReader& f) {
  const uint16_t count = f.u16le();
  if (!f.ok() || !f.has(8u * count)) return false;
  CMAPEX::TCMAP2& m = CMAPEX::CMAP2EX;
  m.Count = count;
  for (auto* a : {&m.StartCode, &m.EndCode, &m.StartGlyph, &m.Plane})
    for (uint32_t k = 1; k <= count; ++k) (*a)[k] = f.u16le();
  return true;
}

bool GREADGUIDES(zelk::ByteReader& f) {
  if (!f.has(ZELK3H::GUIDELINES_FILESIZE)) return false;
  ZELK3H::deserialiseGuides(ZELK3H::GUIDELINES, f.data() + f.pos(), ZELK3H::GUIDELINES_FILESIZE);
  f.skip(ZELK3H::GUIDELINES_FILESIZE);
  return true;
}

}  // namespace TTHMOD
