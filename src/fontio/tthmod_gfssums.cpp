// The check values over a glyph data file's header, metrics record and character map.
#include "fontio/tthmod_gfssums.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "model/zelk3h_records.h"

#include <zlib.h>

namespace TTHMOD {

// Computes CRC-32 values for the header, metrics record and character map, and turns a mismatch
// into a position and a sentence. PUTGSUMS stores the values behind a finished header and
// READGSUMS fetches them again. JUDGESUM reduces a comparison to the XOR of computed and stored
// value, from which JUDGESYNDROME finds a single changed bit. TRUNSUMS answers sums of arbitrary
// runs from sums kept at intervals, and relies on changing() being called before a byte is
// overwritten. The two word functions compare a block before and after mending and name the field
// concerned.
uint32_t GSUMOF(const uint8_t* p, size_t n) {
  return uint32_t(crc32_z(crc32_z(0L, Z_NULL, 0), p, n));
}

void PUTGSUMS(std::vector<uint8_t>& file) {
  // A file without room for the header and its check values is left untouched.
  if (file.size() < GFIRSTRECORDNOW) return;
  const TGHEAD h = deserialiseGHead(file.data(), GHEADSIZE);
  // Gives 0 for an offset of 0 or a range that leaves the file. The length is compared with what
  // remains behind the offset, so a large offset and length cannot wrap around in a sum.
  auto part = [&](uint64_t at, uint64_t len) -> uint32_t {
    if (at == 0 || at > file.size() || len > file.size() - at) return 0;
    return GSUMOF(file.data() + at, size_t(len));
  };
  uint8_t* out = file.data() + GSUMSAT;
  std::memcpy(out, GSUMSMARK, 4);
  // The sum covers the first 848 bytes, so the header fields, including the first-record offset at
  // 0, must be final before this call. The mark and sums lie behind those bytes and do not alter
  // it.
  zelk::putLE32(out + 4, GSUMOF(file.data(), GHEADSIZE));
  zelk::putLE32(out + 8, part(h.METRICSOFFSET, ZELK3H::METRICS_SIZE));
  zelk::putLE32(out + 12, h.PARTIAL != 0 ? 0 : part(h.CMAPOFFSET, 6ull * h.CMAPSEGMENTS));
}

std::optional<TGSUMS> READGSUMS(const uint8_t* b, size_t n) {
  if (n < GFIRSTRECORDNOW) return std::nullopt;
  const uint8_t* at = b + GSUMSAT;
  int off = 0;
  for (int k = 0; k < 4; ++k) off += at[k] != uint8_t(GSUMSMARK[k]);
  // An intact mark is enough by itself. With one byte wrong, the first word must also be 864:
  // "VYK*" is accepted with 864 there but refused with 848, where glyph records would begin at the
  // mark's place.
  if (off > 1 || (off == 1 && zelk::getLE32(b) != GFIRSTRECORDNOW)) return std::nullopt;
  return TGSUMS{zelk::getLE32(at + 4), zelk::getLE32(at + 8), zelk::getLE32(at + 12)};
}

TSUMVERDICT JUDGESUM(const uint8_t* p, size_t n, uint32_t sum) { return JUDGESYNDROME(GSUMOF(p, n) ^ sum, n); }

TSUMVERDICT JUDGESYNDROME(uint32_t syndrome, size_t n) {
  TSUMVERDICT v;
  if (syndrome == 0) return v;
  // A bit flipped in the stored value itself shows up as that same bit alone: bit 5 gives 0x20.
  // The data are then intact, so no byte is reported.
  if (std::popcount(syndrome) == 1) {
    v.state = TSUMVERDICT::SUMDAMAGED;
    return v;
  }
  // The CRC is linear: one bit changed at byte k changes the value by that bit's pattern carried
  // through the n - 1 - k bytes behind it (as zero bytes). Walked from the last byte back, each
  // bit's pattern is one step of the register further on.
  const z_crc_t* table = get_crc_table();
  std::array<uint32_t, 8> pattern{};
  // These are the changes made by a bit of the last byte, which has nothing behind it; bit 7 there
  // gives 0xEDB88320.
  for (int bit = 0; bit < 8; ++bit) pattern[size_t(bit)] = uint32_t(table[1u << bit]);
  // The walk goes on after a match, so a difference that fits two places counts as DAMAGED instead
  // of being mended at a guess. The byte and bit mean something only for ONEBIT.
  int found = 0;
  for (size_t k = n; k-- > 0;) {
    for (int bit = 0; bit < 8; ++bit) {
      if (pattern[size_t(bit)] == syndrome) {
        ++found;
        v.byte = k;
        v.bit = uint8_t(bit);
      }
      const uint32_t r = pattern[size_t(bit)];
      // Carries the pattern over one more zero byte. This must follow the comparison, or the last
      // byte would be tested with the pattern of the one before it.
      pattern[size_t(bit)] = uint32_t(table[r & 0xFF]) ^ (r >> 8);
    }
  }
  v.state = found == 1 ? TSUMVERDICT::ONEBIT : TSUMVERDICT::DAMAGED;
  return v;
}

// n is the length of the tail, not of the part before it. With a tail of 0 the result is h's own
// share of the joined sum, which TRUNSUMS::of cancels out.
uint32_t GSUMJOIN(uint32_t h, uint32_t tail, uint64_t n) { return uint32_t(crc32_combine(h, tail, z_off_t(n))); }

TRUNSUMS::TRUNSUMS(const uint8_t* b, size_t n) : n_(n) {
  at_.reserve(n / STEP + 1);
  uLong h = crc32_z(0L, Z_NULL, 0);
  at_.push_back(uint32_t(h));
  // Only whole steps get an entry: 200 bytes give sums at 0, 64, 128 and 192, and begun() adds the
  // last 8 bytes when asked.
  for (size_t k = 0; k + STEP <= n; k += STEP) {
    h = crc32_z(h, b + k, STEP);
    at_.push_back(uint32_t(h));
  }
}

uint32_t TRUNSUMS::begun(const uint8_t* b, size_t k) const {
  // For k = 200 this resumes from the sum at 192 and adds 8 bytes. A k on a step boundary adds
  // none and returns the kept sum.
  const size_t i = k / STEP, from = i * STEP;
  std::array<uint8_t, STEP> part;
  std::memcpy(part.data(), b + from, k - from);
  // The kept sums describe the bytes before any change, so the bytes added to them must be the old
  // ones too; mixing both states would give a sum of neither.
  for (auto it = was_.lower_bound(from); it != was_.end() && it->first < k; ++it) part[it->first - from] = it->second;
  return uint32_t(crc32_z(at_[i], part.data(), k - from));
}

uint32_t TRUNSUMS::of(const uint8_t* b, size_t from, size_t to) const {
  // (a run over a byte changed since the sums were taken, or a short one, is summed as it stands)
  if (const auto it = was_.lower_bound(from); it != was_.end() && it->first < to) return GSUMOF(b + from, to - from);
  // Above 256 bytes only the two ends are read: [1000, 2000) needs 40 bytes from 960 and 16 from
  // 1984.
  if (to - from <= 4 * STEP) return GSUMOF(b + from, to - from);
  // the sum of [0, to) is that of [0, from) carried over to - from bytes, plus the run's own
  return begun(b, to) ^ GSUMJOIN(begun(b, from), 0, to - from);
}

void TRUNSUMS::changing(const uint8_t* b, size_t k) {
  // emplace keeps the first value noted, so a byte changed twice still has the one that was
  // summed. Bytes at n_ or beyond are in no kept sum and need no note.
  if (k < n_) was_.emplace(k, b[k]);
}

namespace {

// Tables of these must be in ascending order and start at 0, because a field's size is taken from
// the start of the next entry.
struct TField {
  size_t at;
  const char* words;
};

// The field a byte lies in: the last that starts at or before it; its size, up to the next.
const TField& fieldOf(std::span<const TField> fields, size_t byte, size_t end, size_t& size) {
  size_t k = 0;
  while (k + 1 < fields.size() && fields[k + 1].at <= byte) ++k;
  // The last field has no successor, so end closes it: header byte 845 falls in the field at 844,
  // which gets 4 bytes up to 848.
  size = (k + 1 < fields.size() ? fields[k + 1].at : end) - fields[k].at;
  return fields[k];
}

// A field's value as the user reads it: little-endian numbers up to 4 bytes, else its bytes.
std::string valueWords(const uint8_t* p, size_t size) {
  if (size > 4) {
    std::string s;
    for (size_t k = 0; k < size; ++k) {
      static const char* hex = "0123456789ABCDEF";
      s += std::string(k ? " " : "") + hex[p[k] >> 4] + hex[p[k] & 15];
    }
    return s;
  }
  uint32_t v = 0;
  // Starts at the highest byte, so the stored bytes 00 08 come out as 2048.
  for (size_t k = size; k-- > 0;) v = v << 8 | p[k];
  return std::to_string(v);
}

std::string readWhere(const std::string& field, const std::string& was, const std::string& now) {
  return field + " read " + was + " where " + now + " was written";
}

}  // namespace

std::string GHEADDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte) {
  if (byte >= 44 && byte < 844) {
    // Records are counted from 1 and split into four 4-byte fields. Byte 117 gives record 5, which
    // starts at 108, and the field at 116, its offset.
    const size_t rec = (byte - 44) / 16 + 1, recAt = 44 + 16 * (rec - 1), at = recAt + (byte - recAt) / 4 * 4;
    auto tag = [](const uint8_t* p) {
      const TTABLETYPE t{char(p[0]), char(p[1]), char(p[2]), char(p[3])};
      return "\"" + (VALIDTABLETAG(t) ? TAGTEXT(t) : TAGBYTES(t)) + "\"";
    };
    const std::string of = " of its directory record " + std::to_string(rec);
    if (at == recAt) return readWhere("the tag" + of, tag(was + at), tag(now + at));
    const char* field = at == recAt + 4 ? "the checksum" : at == recAt + 8 ? "the offset" : "the length";
    // Directory numbers are big-endian, unlike the header fields handled below. The record is
    // named by its tag after mending.
    return readWhere(field + of + " (" + tag(now + recAt) + ")", std::to_string(zelk::getBE32(was + at)),
                     std::to_string(zelk::getBE32(now + at)));
  }
  // The entry at 44 is not chosen here, since directory bytes returned above, but it ends the
  // chunk count at 42 after 2 bytes.
  static constexpr TField fields[] = {{0, "the offset of its first glyph record"},
                                      {4, "its signature"},
                                      {15, "the byte behind its signature"},
                                      {16, "its count of glyph records"},
                                      {18, "the glyph count of the font it was written from"},
                                      {20, "its version"},
                                      {22, "its partial-file flag"},
                                      {26, "the offset of its metrics record"},
                                      {30, "the length of its metrics record"},
                                      {34, "the offset of its character map"},
                                      {38, "its count of character map segments"},
                                      {40, "its count of name records"},
                                      {42, "its count of chunks"},
                                      {44, "its chunk directory"},
                                      {844, "its cubic-outline flag"}};
  size_t size = 0;
  const TField& f = fieldOf(fields, byte, GHEADSIZE, size);
  return readWhere(f.words, valueWords(was + f.at, size), valueWords(now + f.at, size));
}

std::string METRICSDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte) {
  // Offsets count from the start of the metrics record. Byte 51 falls in unitsPerEm, 2 bytes long
  // because the next entry starts at 52; a missing or misplaced entry would also change the size
  // and value shown for its neighbour. Fields over 4 bytes, such as panose, are shown as hex
  // bytes.
  static constexpr TField fields[] = {
      {0, "its hinting include state"}, {1, "its gasp include state"}, {2, "its embedded bitmap include state"},
      {3, "its kerning include state"}, {4, "its PCLT include state"}, {5, "its VDMX include state"},
      {6, "its vertical metrics include state"}, {7, "its colour table include state"}, {8, "its hdmx flag"},
      {12, "its byte 12"}, {16, "its gasp flag"}, {20, "its second gasp flag"}, {24, "its byte 24"},
      {28, "its byte 28"}, {32, "its symbol flag"}, {36, "its fixed-pitch flag"}, {40, "its byte 40"},
      {44, "fontRevision"}, {48, "head flags"}, {50, "unitsPerEm"}, {52, "the creation date"},
      {60, "the modification date"}, {68, "macStyle"}, {70, "lowestRecPPEM"}, {72, "fontDirectionHint"},
      {74, "xMin"}, {76, "yMin"}, {78, "xMax"}, {80, "yMax"}, {82, "indexToLocFormat"}, {84, "glyphDataFormat"},
      {86, "ascender"}, {88, "descender"}, {90, "lineGap"}, {92, "caretSlopeRise"}, {94, "caretSlopeRun"},
      {96, "usWeightClass"}, {98, "usWidthClass"}, {100, "usFirstCharIndex"}, {102, "usLastCharIndex"},
      {104, "ySubscriptXSize"}, {106, "ySubscriptYSize"}, {108, "ySubscriptXOffset"}, {110, "ySubscriptYOffset"},
      {112, "ySuperscriptXSize"}, {114, "ySuperscriptYSize"}, {116, "ySuperscriptXOffset"},
      {118, "ySuperscriptYOffset"}, {120, "yStrikeoutSize"}, {122, "yStrikeoutPosition"}, {124, "sFamilyClass"},
      {126, "panose"}, {136, "ulUnicodeRange1"}, {140, "ulUnicodeRange2"}, {144, "ulUnicodeRange3"},
      {148, "ulUnicodeRange4"}, {152, "achVendID"}, {156, "fsSelection"}, {158, "sTypoAscender"},
      {160, "sTypoDescender"}, {162, "sTypoLineGap"}, {164, "usWinAscent"}, {166, "usWinDescent"},
      {168, "ulCodePageRange1"}, {172, "ulCodePageRange2"}, {176, "sxHeight"}, {178, "sCapHeight"},
      {180, "its bytes 180 to 185"}, {186, "italicAngle"}, {190, "underlinePosition"}, {192, "underlineThickness"},
      {194, "isFixedPitch"}, {198, "maxPoints"}, {200, "maxContours"}, {202, "maxCompositePoints"},
      {204, "maxCompositeContours"}, {206, "maxComponentDepth"}, {208, "maxComponentElements"},
      {210, "maxSizeOfInstructions"}, {212, "maxZones"}, {214, "maxTwilightPoints"}, {216, "maxStorage"},
      {218, "maxFunctionDefs"}, {220, "maxInstructionDefs"}, {222, "maxStackElements"}, {224, "caretOffset"},
      {226, "fsType"}, {228, "its hdmx include state"}, {229, "its layout include state"},
      {230, "its version name option"}, {231, "its byte 231"}, {232, "usDefaultChar"}, {234, "usBreakChar"},
      {236, "usMaxContext"}, {238, "its CFF direction option"}, {239, "its CFF scale option"},
      {240, "the extension it was last saved with"}, {241, "its CFF include state"}, {242, "its bytes 242 and 243"},
      {244, "its common advance"}, {246, "its feature-file option"}, {247, "its linked-metrics flag"},
      {248, "its colour conversion target"}, {249, "its colour font kind"}, {250, "its colour flags"},
      {251, "its variation include state"}, {252, "its reserved bytes"}};
  size_t size = 0;
  const TField& f = fieldOf(fields, byte, ZELK3H::METRICS_SIZE, size);
  return readWhere(f.words, valueWords(was + f.at, size), valueWords(now + f.at, size));
}

}  // namespace TTHMOD
