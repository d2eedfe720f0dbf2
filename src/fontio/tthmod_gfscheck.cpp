// Holding the glyph records of a glyph data file against their store entries.
#include "fontio/tthmod_gfscheck.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "model/bytes.h"
#include "model/tthmod_codec.h"

#include <zlib.h>

namespace TTHMOD {

std::vector<uint16_t> GFSMENDED;
std::vector<std::string> GFSDAMAGE;
std::vector<TTABLETYPE> GFSBADSUMS;
std::string GFSBADSUMSOURCE;
TGFSCOUNTS GFSCOUNTS;

namespace {

// The boxes an outline's points give: of every point, and of its on-curve points alone. 64-bit,
// so that the slack added around 32-bit positions read from a file cannot overflow.
using TSpan = NODESUNIT::TWIDEBOX;

TSpan spanOf(const NODESUNIT::TBOUND& b) {
  TSpan s;
  s.xMin = b.xMin;
  s.yMin = b.yMin;
  s.xMax = b.xMax;
  s.yMax = b.yMax;
  return s;
}

// How far a box may reach past the outline's points: fonts made by tools that round the box of
// the curves outwards hold boxes a unit or so larger than their points.
constexpr int64_t BOXSLACK = 16;

// A box that holds the on-curve points and lies within the box of every point (give or take the
// slack) is one of the outline: of its points, or of its curves' extremes.
bool boxFits(const NODESUNIT::TBOUND& held, const TSpan& all, const TSpan& on) {
  const TSpan b = spanOf(held);
  if (b.xMin > b.xMax || b.yMin > b.yMax) return false;
  TSpan wide = all;
  if (all.any()) {
    wide.add(all.xMin - BOXSLACK, all.yMin - BOXSLACK);
    wide.add(all.xMax + BOXSLACK, all.yMax + BOXSLACK);
  }
  return b.holds(on) && (!all.any() || wide.holds(b));
}

NODESUNIT::TBOUND boxOf(const TSpan& s) {
  auto c = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  return {c(s.yMax), c(s.yMin), c(s.xMax), c(s.xMin)};
}

// The points of a decoded TrueType outline part (after the type byte and the instructions) of n
// contours; false when the part does not hold them.
bool trueTypeSpans(const uint8_t* p, size_t size, int n, uint32_t& points, TSpan& all, TSpan& on) {
  zelk::ByteReader r(p, size);
  std::vector<uint8_t> flags;
  for (int k = 0; k < n; ++k) {
    const uint16_t cnt = r.u16le();
    if (!r.ok() || !r.has(cnt)) return false;
    flags.insert(flags.end(), r.data() + r.pos(), r.data() + r.pos() + cnt);
    r.skip(cnt);
    if (flags.size() > size_t(NODESUNIT::MAXPOINTS)) return false;
  }
  points = uint32_t(flags.size());
  if (!r.has(8 * size_t(points))) return false;
  for (uint32_t i = 0; i < points; ++i) {
    const int32_t x = int32_t(r.u32le()), y = int32_t(r.u32le());
    all.add(x, y);
    if (flags[i] & 1) on.add(x, y);
  }
  return true;
}

// The on-curve points of a cubic outline part of n contours (starts, counts, then the points).
bool cubicSpan(const uint8_t* p, size_t size, int n, TSpan& on) {
  zelk::ByteReader r(p, size);
  std::vector<uint16_t> starts(static_cast<size_t>(n)), counts(static_cast<size_t>(n));
  for (auto& v : starts) v = r.u16le();
  for (auto& v : counts) v = r.u16le();
  if (!r.ok() || n == 0) return r.ok();
  const uint32_t slots = uint32_t(starts[n - 1]) + counts[n - 1] + 1;
  if (slots > uint32_t(NODESUNIT::MAXPOINTS) + 1 || !r.has(24 * size_t(slots))) return false;
  const uint8_t* pts = r.data() + r.pos();
  for (int k = 0; k < n; ++k) {
    if (starts[k] < 1 || uint32_t(starts[k]) + counts[k] > slots) return false;
    // node slots count from 1: slot s is the (s - 1)th point stored
    for (uint32_t s = starts[k]; s < uint32_t(starts[k]) + counts[k]; ++s)
      on.add(int32_t(zelk::getLE32(pts + 8 * (s - 1))), int32_t(zelk::getLE32(pts + 8 * (s - 1) + 4)));
  }
  return true;
}

// Whether a renderer placed the glyph by the box held: its xMin less the lsb is the origin, wherever
// the box lies; a box turned over from left to right is no box, and places nothing.
bool placesGlyph(const NODESUNIT::TBOUND& held) { return held.xMin <= held.xMax; }

}  // namespace

namespace {

uLong recordCrc(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  TGLYPHDATA r = rec;
  r.setReserved(0);
  uLong h = crc32(0L, r.raw.data(), uInt(r.raw.size()));
  if (len > 0) h = crc32(h, e, uInt(len));
  return h;
}

uint32_t nonZero(uLong h) { return h == 0 ? 1u : uint32_t(h); }

// The CRC-32 gone on from h over the four bytes of m (byte k is bits 8k..8k+7 of m).
uint32_t crcOn(uLong h, uint32_t m) {
  const uint8_t b[4] = {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)};
  return uint32_t(crc32(h, b, 4));
}

}  // namespace

uint32_t GLYPHRECORDCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len) { return nonZero(recordCrc(rec, e, len)); }

uint32_t GLYPHRECORDCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, int16_t lsb, uint16_t advance) {
  uint8_t m[4];
  zelk::putBE16(m, uint16_t(lsb));
  zelk::putBE16(m + 2, advance);
  return nonZero(crc32(recordCrc(rec, e, len), m, 4));
}

void METRICSOFCHECK(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, uint32_t check, int16_t& lsb,
                    uint16_t& advance) {
  // crcOn(h, m) = A m + crcOn(h, 0) over GF(2), A invertible: bring A's columns to the unit
  // vectors, carrying along the inputs that give them, and add up those of the bits wanted.
  const uLong h = recordCrc(rec, e, len);
  const uint32_t zero = crcOn(h, 0);
  std::array<uint32_t, 32> out{}, in{};
  for (int i = 0; i < 32; ++i) {
    out[i] = crcOn(h, 1u << i) ^ zero;
    in[i] = 1u << i;
  }
  for (int b = 0; b < 32; ++b) {
    int r = b;
    while (r < 32 && !(out[r] >> b & 1)) ++r;
    if (r == 32) continue;  // (not met: A is invertible)
    std::swap(out[r], out[b]);
    std::swap(in[r], in[b]);
    for (int k = 0; k < 32; ++k)
      if (k != b && (out[k] >> b & 1)) {
        out[k] ^= out[b];
        in[k] ^= in[b];
      }
  }
  const uint32_t want = check ^ zero;
  uint32_t m = 0;
  for (int b = 0; b < 32; ++b)
    if (want >> b & 1) m ^= in[b];
  const uint8_t bytes[4] = {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)};
  lsb = int16_t(zelk::getBE16(bytes));
  advance = zelk::getBE16(bytes + 2);
}

std::vector<uint8_t> GLYPHRECORDRUN(const uint8_t* rec, const uint8_t* e, uint32_t len, const uint8_t* m) {
  std::vector<uint8_t> run(rec, rec + sizeof(TGLYPHDATA));
  std::fill(run.begin() + 28, run.begin() + 32, uint8_t(0));
  run.insert(run.end(), e, e + len);
  if (m) run.insert(run.end(), m, m + 4);
  return run;
}

namespace {

// A field of a record's run: where it starts, its size, how its value reads, and its words.
struct TRunField {
  size_t at = 0, size = 1;
  enum { BE, BES, LE, LES, CODE, BYTE } form = BYTE;
  std::string words;
};

std::string runValue(const uint8_t* p, const TRunField& f) {
  static const char* hex = "0123456789ABCDEF";
  switch (f.form) {
    case TRunField::BE: return std::to_string(f.size == 2 ? zelk::getBE16(p) : zelk::getBE32(p));
    case TRunField::BES: return std::to_string(int16_t(zelk::getBE16(p)));
    case TRunField::LE: return std::to_string(f.size == 2 ? zelk::getLE16(p) : zelk::getLE32(p));
    case TRunField::LES: return std::to_string(int32_t(zelk::getLE32(p)));
    case TRunField::CODE: {
      const uint32_t c = uint32_t(zelk::getLE16(p)) << 16 | zelk::getLE16(p + 2);
      std::string s;
      for (int k = c > 0xFFFF ? 5 : 3; k >= 0; --k) s += hex[(c >> (4 * k)) & 15];
      return c == 0 ? std::string("none") : "U+" + s;
    }
    case TRunField::BYTE: return std::string("0x") + hex[p[0] >> 4] + hex[p[0] & 15];
  }
  return {};
}

// The field of the entry (from byte 1, the instructions or hint block first) that entry byte k
// lies in, as the record now describes it; a plain byte where its form does not tell.
TRunField entryField(const uint8_t* rec, const uint8_t* e, uint32_t len, size_t k) {
  TGLYPHDATA r;
  std::memcpy(r.raw.data(), rec, sizeof(TGLYPHDATA));
  TRunField f{32 + k, 1, TRunField::BYTE, "byte " + std::to_string(k) + " of its outline data"};
  if (k == 0) {
    f.words = "the type byte of its outline data";
    return f;
  }
  const uint8_t type = len > 0 ? e[0] : 0;
  const uint32_t L = r.instructionLength();
  if (k <= L) {
    f.words = "byte " + std::to_string(k - 1) + (type == ENTRY_CUBIC ? " of its hint block" : " of its instructions");
    return f;
  }
  const size_t base = 1 + size_t(L);
  const int n = r.numberOfContours();
  if (r.components() > 0 && type != ENTRY_CUBIC) {
    const size_t c = (k - base) / 18, at = base + 18 * c, in = k - at;
    if (at + 18 > len) return f;
    const std::string of = " of its component " + std::to_string(c + 1);
    if (in >= 8) return TRunField{32 + k, 1, TRunField::BYTE, "byte " + std::to_string(in - 8) + " of the scale" + of};
    static const char* part[] = {"the flags", "the glyph", "the first offset", "the second offset"};
    return TRunField{32 + at + in / 2 * 2, 2, in < 4 ? TRunField::BE : TRunField::BES, part[in / 2] + of};
  }
  if (n <= 0 || n > NODESUNIT::MAXCONTOURS) return f;
  if (type == ENTRY_TRUETYPE) {
    size_t at = base, points = 0;
    for (int c = 0; c < n; ++c) {
      if (at + 2 > len) return f;
      const uint16_t cnt = zelk::getLE16(e + at);
      if (k < at + 2) return TRunField{32 + at, 2, TRunField::LE, "the point count of its contour " + std::to_string(c + 1)};
      if (k < at + 2 + cnt)
        return TRunField{32 + k, 1, TRunField::BYTE, "the flags of its point " + std::to_string(points + (k - at - 2))};
      at += 2 + size_t(cnt);
      points += cnt;
    }
    if (k >= at + 8 * points || at + 8 * points > len) return f;
    const size_t p = (k - at) / 8, xy = (k - at) % 8 / 4;
    return TRunField{32 + at + 8 * p + 4 * xy, 4, TRunField::LES, std::string(xy ? "the y" : "the x") + " of its point " + std::to_string(p)};
  }
  if (type == ENTRY_CUBIC) {
    const size_t starts = base, counts = base + 2 * size_t(n), pts = base + 4 * size_t(n);
    if (k < counts) return TRunField{32 + starts + (k - starts) / 2 * 2, 2, TRunField::LE, "the first slot of its contour " + std::to_string((k - starts) / 2 + 1)};
    if (k < pts) return TRunField{32 + counts + (k - counts) / 2 * 2, 2, TRunField::LE, "the point count of its contour " + std::to_string((k - counts) / 2 + 1)};
    if (pts + 24 > len) return f;
    const size_t slots = (len - pts) / 24, in = k - pts, block = in / (8 * slots), p = in % (8 * slots) / 8,
                 xy = in % 8 / 4;
    if (block > 2) return f;
    static const char* what[] = {"", "the incoming control of ", "the outgoing control of "};
    return TRunField{32 + pts + block * 8 * slots + 8 * p + 4 * xy, 4, TRunField::LES,
                     std::string(xy ? "the y of " : "the x of ") + what[block] + "its point in slot " + std::to_string(p + 1)};
  }
  return f;
}

}  // namespace

std::string GLYPHRECORDDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte, uint32_t len) {
  TRunField f;
  if (byte < 32) {
    static const TRunField fields[] = {{0, 2, TRunField::BES, "its contour count"},
                                       {2, 2, TRunField::BES, "its xMin"},
                                       {4, 2, TRunField::BES, "its yMin"},
                                       {6, 2, TRunField::BES, "its xMax"},
                                       {8, 2, TRunField::BES, "its yMax"},
                                       {10, 2, TRunField::BE, "its instruction or hint length"},
                                       {12, 4, TRunField::CODE, "its first code"},
                                       {16, 2, TRunField::LE, "its point count"},
                                       {18, 4, TRunField::LE, "the length of its outline data"},
                                       {22, 2, TRunField::LE, "its component count"},
                                       {24, 4, TRunField::LES, "its decoded mark"},
                                       {28, 4, TRunField::LE, "its check value"}};
    for (const TRunField& c : fields)
      if (byte >= c.at && byte < c.at + c.size) f = c;
  } else if (byte < 32 + size_t(len)) {
    f = entryField(now, now + 32, len, byte - 32);
  } else {
    const bool lsb = byte < 34 + size_t(len);
    f = TRunField{lsb ? 32 + size_t(len) : 34 + size_t(len), 2, lsb ? TRunField::BES : TRunField::BE,
                  lsb ? "its left side bearing" : "its advance width"};
  }
  return f.words + " read " + runValue(was + f.at, f) + " where " + runValue(now + f.at, f) + " was written";
}

bool ENTRYEXACT(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len) {
  const uint32_t L = rec.instructionLength();
  const int n = rec.numberOfContours();
  if (len == 0) return rec.components() == 0 && n <= 0 && L == 0;
  if (1u + L > len) return false;
  const uint8_t type = e[0];
  const size_t base = 1 + size_t(L);
  if (type == ENTRY_TRUETYPE && rec.components() > 0) return n == -1 && base + 18 * size_t(rec.components()) == len;
  if (n < 0 || n > NODESUNIT::MAXCONTOURS || rec.components() > 0) return false;
  if (type == ENTRY_TRUETYPE) {
    size_t at = base, points = 0;
    for (int c = 0; c < n; ++c) {
      if (at + 2 > len) return false;
      const uint16_t cnt = zelk::getLE16(e + at);
      at += 2 + size_t(cnt);
      points += cnt;
    }
    return points <= size_t(NODESUNIT::MAXPOINTS) && at + 8 * points == len;
  }
  if (type == ENTRY_CUBIC) {
    if (base + 4 * size_t(n) > len) return false;
    const size_t slots = n == 0 ? 1 : size_t(zelk::getLE16(e + base + 2 * (n - 1))) + zelk::getLE16(e + base + 2 * n + 2 * (n - 1)) + 1;
    return slots <= size_t(NODESUNIT::MAXPOINTS) + 1 && base + 4 * size_t(n) + 24 * slots == len;
  }
  return false;
}

std::string ENTRYIMPOSSIBLE(const TGLYPHDATA& rec, const uint8_t* e, uint32_t len, int64_t reach) {
  const uint32_t L = rec.instructionLength();
  if (len == 0 || 1u + L > len) return {};
  const size_t base = 1 + size_t(L);
  auto past = [](int64_t v) { return v < INT16_MIN || v > INT16_MAX; };
  auto point = [](int64_t v, const char* what) {
    return std::string("its outline data hold ") + what + " at " + std::to_string(v) +
           " units, past the -32768 to 32767 units a font's coordinates can hold";
  };
  const int n = rec.numberOfContours();
  if (rec.components() > 0) {
    if (reach <= 0 || base + 18 * size_t(rec.components()) > len) return {};
    for (uint32_t c = 0; c < rec.components(); ++c) {
      const uint8_t* p = e + base + 18 * size_t(c);
      for (const int64_t v : {int64_t(int16_t(zelk::getBE16(p + 4))), int64_t(int16_t(zelk::getBE16(p + 6)))})
        if (std::abs(v) > 4 * reach)
          return "its component " + std::to_string(c + 1) + " is placed " + std::to_string(v) +
                 " units from the origin, far outside the font";
    }
    return {};
  }
  if (n <= 0 || n > NODESUNIT::MAXCONTOURS) return {};
  if (e[0] == ENTRY_TRUETYPE) {
    size_t at = base, points = 0;
    for (int c = 0; c < n; ++c) {
      if (at + 2 > len) return {};
      const uint16_t cnt = zelk::getLE16(e + at);
      points += cnt;
      at += 2 + size_t(cnt);
    }
    if (points > size_t(NODESUNIT::MAXPOINTS) || at > len || len - at < 8 * points) return {};
    for (size_t i = 0; i < 2 * points; ++i)
      if (const int64_t v = int32_t(zelk::getLE32(e + at + 4 * i)); past(v)) return point(v, "a point");
    return {};
  }
  if (e[0] == ENTRY_CUBIC) {
    const size_t starts = base, counts = base + 2 * size_t(n), pts = base + 4 * size_t(n);
    if (pts > len) return {};
    // the slots the contours reach, as the store lays them out: the points, then the incoming and
    // the outgoing controls (offsets from their points), each block as long
    const size_t slots = size_t(zelk::getLE16(e + starts + 2 * (n - 1))) + zelk::getLE16(e + counts + 2 * (n - 1)) + 1;
    if (slots > size_t(NODESUNIT::MAXPOINTS) + 1 || len - pts < 24 * slots) return {};
    for (int c = 0; c < n; ++c) {
      const size_t from = zelk::getLE16(e + starts + 2 * c), to = from + zelk::getLE16(e + counts + 2 * c);
      for (size_t k = std::max<size_t>(from, 1); k < to && k <= slots; ++k)
        for (size_t xy = 0; xy < 2; ++xy) {
          const uint8_t* p = e + pts + 8 * (k - 1) + 4 * xy;
          const int64_t v = int32_t(zelk::getLE32(p));
          if (past(v)) return point(v, "a point");
          for (size_t block = 1; block <= 2; ++block)
            if (const int64_t w = v + int32_t(zelk::getLE32(p + block * 8 * slots)); past(w))
              return point(w, "a curve's control point");
        }
    }
  }
  return {};
}

uint8_t MENDGLYPHRECORD(TGLYPHDATA& rec, const uint8_t* e, uint32_t len, bool boxAsWritten) {
  uint8_t mended = MEND_NONE;
  // a box the writer wrote stands, unless it is turned over (no outline has such a box)
  const bool keepBox = boxAsWritten && rec.xMin() <= rec.xMax() && rec.yMin() <= rec.yMax();
  if (rec.components() > 0) {
    if (rec.numberOfContours() != -1) {
      rec.setNumberOfContours(-1);
      mended |= MEND_COUNTS;
    }
    return mended;
  }
  const int n = rec.numberOfContours();
  const uint32_t L = rec.instructionLength();
  if (len == 0 || n < 0 || n > NODESUNIT::MAXCONTOURS || 1u + L > len) return mended;
  const uint8_t type = e[0];
  const uint8_t* part = e + 1 + L;
  const size_t size = len - 1 - L;
  TSpan all, on;
  if (type == ENTRY_CUBIC) {
    if (!cubicSpan(part, size, n, on) || !on.any()) return mended;
    if (!keepBox && !boxFits(rec.box(), TSpan{}, on)) {
      if (placesGlyph(rec.box())) mended |= MEND_KEEPORIGIN;
      // the box of the on-curve points until the stored outline is measured
      rec.setBox(boxOf(on));
      mended |= MEND_CUBICBOX;
    }
    return mended;
  }
  uint32_t points = 0;
  if (type == ENTRY_TRUETYPE) {
    if (!trueTypeSpans(part, size, n, points, all, on)) return mended;
  } else if (type == ENTRY_RAW) {
    // the point count of a raw outline is one past its last end point
    if (n == 0 || size < 2 * size_t(n)) return mended;
    const uint32_t derived = uint32_t(zelk::getBE16(part + 2 * (n - 1))) + 1;
    TGLYPHDATA counted = rec;
    counted.setPoints(uint16_t(std::min<uint32_t>(derived, 0xFFFF)));
    std::vector<uint8_t> decoded;
    if (!RAWTODECODED(e, len, counted, decoded)) return mended;
    if (!trueTypeSpans(decoded.data() + 1 + L, decoded.size() - 1 - L, n, points, all, on)) return mended;
  } else {
    return mended;
  }
  if (rec.points() != points) {
    rec.setPoints(uint16_t(points));
    mended |= MEND_COUNTS;
  }
  if (!keepBox && all.any() && !boxFits(rec.box(), all, on)) {
    if (placesGlyph(rec.box())) mended |= MEND_KEEPORIGIN;
    rec.setBox(boxOf(all));
    mended |= MEND_BOX;
  }
  return mended;
}

std::string GFSMENDNOTICE() {
  if (GFSMENDED.empty()) return {};
  const size_t shown = std::min<size_t>(GFSMENDED.size(), 20);
  std::string list;
  for (size_t k = 0; k < shown; ++k) list += (k ? ", " : "") + std::to_string(GFSMENDED[k]);
  if (GFSMENDED.size() > shown) list += " and " + std::to_string(GFSMENDED.size() - shown) + " more";
  const bool one = GFSMENDED.size() == 1;
  return std::string(one ? "The glyph record of glyph " : "The glyph records of glyphs ") + list +
         (one ? " holds" : " hold") + " a bounding box or point count that does not match " + (one ? "its" : "their") +
         " outline (the file is damaged).\n\n" + (one ? "Its box and counts were" : "Their boxes and counts were") +
         " worked out again from the outline" + (one ? "" : "s") + ", and contours without points left out; the outline" +
         (one ? " is" : "s are") + " otherwise kept as " + (one ? "it" : "they") + " came.";
}

std::string GFSDAMAGENOTICE() {
  if (GFSDAMAGE.empty()) return {};
  std::string s = "This glyph data file is damaged:\n";
  for (const std::string& d : GFSDAMAGE) s += d + "\n";
  return s + "\nWhat could be read was kept; check the font before saving over the file.";
}

std::string GFSCOUNTREASON(const std::string& source, uint16_t glyphs) {
  const TGFSCOUNTS& c = GFSCOUNTS;
  if (source.empty() || source != c.source || c.listed == c.records || glyphs != c.records) return {};
  return "The glyph data file the font was opened from gives the font it was written from " + std::to_string(c.listed) +
         " glyphs where it holds " + std::to_string(c.records) +
         ": glyphs were added or removed before it was written, or that count is damaged. Some of the font's tables no "
         "longer fit.";
}

std::vector<TTABLETYPE> GFSSUSPECTTABLES(const std::vector<TTABLETYPE>& written, const std::string& source) {
  std::vector<TTABLETYPE> out;
  if (source.empty() || source != GFSBADSUMSOURCE) return out;
  for (const TTABLETYPE& t : written)
    if (std::find(GFSBADSUMS.begin(), GFSBADSUMS.end(), t) != GFSBADSUMS.end() &&
        std::find(out.begin(), out.end(), t) == out.end())
      out.push_back(t);
  return out;
}

}  // namespace TTHMOD
