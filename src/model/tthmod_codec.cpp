// The glyph codec: decoding store entries into TNODES and encoding them back.
#include "model/hooklist.h"
#include "model/tthmod_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ohint.h"
#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/quickround.h"
#include "model/tthmod_compose.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

std::function<bool(uint16_t)> HASMASTERSEAM = HOOKLIST::AWAITED(HASMASTERSEAM, "TTHMOD::HASMASTERSEAM");
std::function<bool(uint16_t, uint16_t, NODESUNIT::TRECT&)> SBIXBOUNDSSEAM = HOOKLIST::AWAITED(SBIXBOUNDSSEAM, "TTHMOD::SBIXBOUNDSSEAM");

using NODESUNIT::MAXPOINTS;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

namespace {

void clearNodes(TNODES& n) { NODESUNIT::ZERONODES(n); }

// The offset from b to a, held within 32 bits: a damaged glyph data file may give points at the
// far ends of the 32-bit range, whose differences do not fit it.
TPOINT minus(const TPOINT& a, const TPOINT& b) {
  const auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {held(int64_t(a.x) - b.x), held(int64_t(a.y) - b.y)};
}

// n points as x, y 32-bit little-endian values, to and from bytes: the points' own bytes on a
// little-endian machine.
constexpr bool POINTSAREBYTES = std::endian::native == std::endian::little && sizeof(TPOINT) == 8;

void putPoints(uint8_t* p, const TPOINT* points, size_t n) {
  if constexpr (POINTSAREBYTES) {
    if (n > 0) std::memcpy(p, points, 8 * n);
  } else {
    for (size_t i = 0; i < n; ++i, p += 8) {
      zelk::putLE32(p, static_cast<uint32_t>(points[i].x));
      zelk::putLE32(p + 4, static_cast<uint32_t>(points[i].y));
    }
  }
}

void getPoints(TPOINT* points, const uint8_t* p, size_t n) {
  if constexpr (POINTSAREBYTES) {
    if (n > 0) std::memcpy(static_cast<void*>(points), p, 8 * n);
  } else {
    for (size_t i = 0; i < n; ++i, p += 8)
      points[i] = {static_cast<int32_t>(zelk::getLE32(p)), static_cast<int32_t>(zelk::getLE32(p + 4))};
  }
}

// The bytes of the selected entry from the cursor to its end, into v.
void readToEnd(std::vector<uint8_t>& v) {
  const auto& s = UNISTORE::STORE();
  const uint64_t done = s.cursor() - s.entryStart();
  const uint32_t len = UNISTORE::USLENGTH();
  v.resize(done < len ? len - done : 0);
  if (!v.empty()) UNISTORE::USREAD(v.data(), static_cast<uint32_t>(v.size()));
}

// Builds the nodes of one TrueType contour of points p[1..P] with on-curve bits on[1..P]
// starting at node j; j ends at the next free node.
void buildContour(TNODES& nd, int k, int& j, std::span<const TPOINT> pts, std::span<const uint8_t> onBits) {
  const int P = static_cast<int>(pts.size());
  const int s = j;
  nd.ContourStart[k] = static_cast<uint16_t>(s);
  if (P == 0 || j >= MAXPOINTS) { nd.ContourCount[k] = 0; return; }  // no points, or no room left
  // l runs from 1 to P + 1: p[P+1] = p[1]
  auto at = [P](int l) { return l > P ? l - 1 - P : l - 1; };
  auto p = [&](int l) -> const TPOINT& { return pts[at(l)]; };
  auto on = [&](int l) { return (onBits[at(l)] & 1) != 0; };
  for (int l = 1; l <= P + 1 && j < MAXPOINTS; ++l) {
    nd.Points[j] = {};
    nd.PointFlags[j] = 0;
    nd.Control1[j] = nd.Control2[j] = {};
    if (!on(1) && l == 1) {  // placeholder for the contour's implied first node
      nd.QControl[j] = p(1);
      nd.PointFlags[j] = 0x40;
      ++j;
    }
    if (on(l)) {
      nd.Points[j] = p(l);
      nd.QControl[j] = p(l);
      nd.PointFlags[j] = 0x80;
      if (l > 1 && !on(l - 1)) nd.Control1[j] = minus(p(l - 1), nd.Points[j]);
      ++j;
    } else if (l == 1 || on(l - 1)) {  // the control of the previous node
      nd.QControl[j - 1] = p(l);
      nd.PointFlags[j - 1] |= 0x40;
      nd.Control2[j - 1] = minus(p(l), nd.Points[j - 1]);
    } else {  // two off-curve points in a row: an implied node between them
      const TPOINT a = p(l - 1), b = p(l);
      nd.QControl[j] = b;
      nd.PointFlags[j] = 0x40;
      // halfway, worked out in 64 bits (the midpoint of two 32-bit values is one)
      nd.Points[j] = {int32_t((int64_t(b.x) - a.x) / 2 + a.x), int32_t((int64_t(b.y) - a.y) / 2 + a.y)};
      nd.Control2[j] = minus(b, nd.Points[j]);
      nd.Control1[j] = {-nd.Control2[j].x, -nd.Control2[j].y};
      ++j;
    }
  }
  if (!on(1) && on(P) && j - s > 1) {
    // The contour's last point is a real node: it is the first node, as any other real node
    // (with the curve to the first point leaving it and its own incoming side, a line or a curve),
    // marked to be stored last, after that curve's off-curve point, where the font has it.
    nd.Points[s] = nd.Points[j - 1];
    nd.PointFlags[s] = NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE | NODESUNIT::PF_STOREDLAST;
    nd.PointFlags[j - 1] = NODESUNIT::PF_ONCURVE;
    nd.Control2[s] = minus(nd.QControl[s], nd.Points[s]);
    nd.Control1[s] = nd.Control1[j - 1];
  } else if (!on(1)) {
    nd.Points[s] = nd.Points[j - 1];
    nd.PointFlags[j - 1] = on(P) ? 0x80 : 0x40;
    nd.PointFlags[s] = 0x40;
    nd.Control2[s] = minus(nd.QControl[s], nd.Points[s]);
    if (j - s > 1) {
      nd.Control1[j - 1] = minus(nd.QControl[j - 2], nd.Points[j - 1]);
      nd.Control1[s] = minus(nd.QControl[j - 2], nd.Points[s]);
    }
  }
  const int count = j - s;
  nd.ContourCount[k] = static_cast<uint16_t>(count);
  if (!on(P) && count >= 2) nd.Control1[s] = minus(nd.QControl[s + count - 2], nd.Points[s]);
}

// The handle offset of a control offset c: 2c / 3 in single precision, a half added, rounded.
// 2c is taken in 64 bits: an offset near the 32-bit edge doubles past it.
int32_t twoThirdsOf(int32_t c) {
  return static_cast<int32_t>(zelk::qround(static_cast<float>(int64_t(2) * c) / 3.0f + 0.5f));
}

// twoThirdsOf(c) for -REACH <= c <= REACH at c + REACH, worked out once: most offsets are there.
constexpr int32_t REACH = 2048;
const std::array<int16_t, 2 * REACH + 1>& twoThirdsTable() {
  static const std::array<int16_t, 2 * REACH + 1> table = [] {
    std::array<int16_t, 2 * REACH + 1> t{};
    for (int32_t c = -REACH; c <= REACH; ++c) t[size_t(c + REACH)] = static_cast<int16_t>(twoThirdsOf(c));
    return t;
  }();
  return table;
}

// Ends a record built by buildContour: its counts, and the offsets to the quadratic controls
// become cubic handle offsets for display.
void finishQuadContours(TNODES& nd, int n, int j) {
  nd.NumContours = static_cast<uint16_t>(std::max(n, 0));
  nd.NumComponents = 0;
  nd.NumPoints = static_cast<uint16_t>(j - 1);
  const auto& table = twoThirdsTable();
  auto twoThirds = [&table](int32_t c) {
    const uint32_t at = static_cast<uint32_t>(c) + REACH;
    return at <= 2 * REACH ? int32_t(table[at]) : twoThirdsOf(c);
  };
  for (int i = 1; i <= nd.NumPoints; ++i) {
    nd.Control1[i] = {twoThirds(nd.Control1[i].x), twoThirds(nd.Control1[i].y)};
    nd.Control2[i] = {twoThirds(nd.Control2[i].x), twoThirds(nd.Control2[i].y)};
  }
}

// Decodes the type 1 outline part in data; false (and nothing decoded) when it is shorter than
// its counts say.
bool decodeTrueType(TNODES& nd, TEMPGLYPH& temp, const uint8_t* data, size_t size) {
  zelk::ByteReader r(data, size);
  const int n = temp.NUMCONTOURS;
  // the lists are kept from glyph to glyph with their buffers (each is filled anew)
  thread_local std::vector<std::vector<uint8_t>> flags;
  thread_local std::vector<std::vector<TPOINT>> pts;
  flags.resize(size_t(n) + 1);
  flags[0].clear();
  for (int k = 1; k <= n; ++k) {
    const uint16_t cnt = r.u16le();
    if (!r.ok() || !r.has(cnt)) return false;
    flags[k].assign(data + r.pos(), data + r.pos() + cnt);
    r.skip(cnt);
    temp.CONTOURPOINTS[k] = cnt;
  }
  pts.resize(size_t(n) + 1);
  pts[0].clear();
  for (int k = 1; k <= n; ++k) {
    pts[k].clear();
    if (!r.has(8 * flags[k].size())) return false;
    for (size_t i = 0; i < flags[k].size(); ++i) {
      const int32_t x = r.s32le();
      pts[k].push_back({x, r.s32le()});
    }
  }
  BUILDQUADCONTOURS(nd, pts, flags);
  return true;
}

// What each glyf flag byte makes of a coordinate, x and y: the bytes it takes (1 a short one, 0
// the same as the point before, 2 a word) and, as masks of all ones or none, whether the change is
// a short one, whether that is taken away, and whether it is a word.
struct TFlagAxis {
  uint32_t length = 0, isShort = 0, taken = 0, isWord = 0;
};
struct TFlagTable {
  std::array<TFlagAxis, 256> x{}, y{};
  std::array<uint8_t, 256> xLength{}, xyLength{};  // the bytes of x, of x and y
};
const TFlagTable& flagTable() {
  static const TFlagTable t = [] {
    TFlagTable table;
    for (int f = 0; f < 256; ++f) {
      for (const bool isY : {false, true}) {
        const int shortBit = isY ? 0x04 : 0x02, sameBit = isY ? 0x20 : 0x10;
        TFlagAxis& a = (isY ? table.y : table.x)[size_t(f)];
        if (f & shortBit) {
          a.length = 1;
          a.isShort = ~0u;
          a.taken = (f & sameBit) ? 0 : ~0u;
        } else if (!(f & sameBit)) {
          a.length = 2;
          a.isWord = ~0u;
        }
      }
    }
    for (size_t f = 0; f < 256; ++f) {
      table.xLength[f] = static_cast<uint8_t>(table.x[f].length);
      table.xyLength[f] = static_cast<uint8_t>(table.x[f].length + table.y[f].length);
    }
    return table;
  }();
  return t;
}

// The points of the raw part `part` (n big-endian end points, then the glyf flag and coordinate
// bytes of P points): each point's flag byte as it came into fl and its position, summed in 16
// bits as the glyf reader does, into xy. False when the end points do not rise to P - 1 or the
// bytes run short.
bool readRawPoints(const uint8_t* part, size_t size, int n, uint32_t P, std::vector<uint8_t>& fl,
                   std::vector<TPOINT>& xy) {
  if (n < 1 || size < 2u * size_t(n)) return false;
  zelk::ByteReader ends(part, 2 * size_t(n));
  int64_t last = -1;  // end points rise strictly and the last one closes the point list
  for (int k = 0; k < n; ++k) {
    const int64_t e = ends.u16be();
    if (e <= last) return false;
    last = e;
  }
  if (last + 1 != static_cast<int64_t>(P)) return false;
  zelk::ByteReader r(part + 2 * size_t(n), size - 2 * size_t(n));
  fl.resize(P);
  xy.resize(P);
  // the flags, and the coordinate bytes they call for: those of x, and of x and y
  const TFlagTable& table = flagTable();
  size_t needX = 0, need = 0;
  for (uint32_t i = 0; i < P;) {
    const uint8_t f = r.u8();
    const uint32_t rep = (f & 0x08) ? r.u8() : 0;
    if (!r.ok()) return false;
    const uint32_t count = std::min<uint32_t>(rep + 1, P - i);
    if (count == 1) fl[i] = f;  // most flags stand alone: no call for them
    else std::memset(fl.data() + i, f, count);
    i += count;
    needX += size_t(table.xLength[f]) * count;
    need += size_t(table.xyLength[f]) * count;
  }
  if (r.has(need)) {
    // All there: the x and y coordinates are read side by side without a check for each one.
    // Each coordinate's change is worked out without a branch on the flags, which follow no
    // pattern a processor foresees: a word, a byte added or taken away, or none (the same).
    // Two bytes are read at each coordinate, whatever its length. The x bytes come before the y
    // bytes and the y position never falls behind the x position, so while two y bytes remain
    // both reads stay inside the part; the last points are read with a check on each byte.
    const uint8_t* px = r.data() + r.pos();
    const uint8_t* py = px + needX;
    const uint8_t* const end = r.data() + r.size();
    // the change of one coordinate from its first two bytes b0 and b1
    auto change = [](uint32_t b0, uint32_t b1, const TFlagAxis& a) {
      const uint32_t word = static_cast<uint32_t>(static_cast<int16_t>((b0 << 8) | b1));
      return (((b0 ^ a.taken) - a.taken) & a.isShort) | (word & a.isWord);
    };
    uint32_t x = 0, y = 0;  // summed in 16 bits: the low half is what counts
    const uint8_t* f8 = fl.data();
    TPOINT* to = xy.data();
    uint32_t i = 0;
    for (; i < P && end - py > 1; ++i) {
      const TFlagAxis& ax = table.x[f8[i]];
      const TFlagAxis& ay = table.y[f8[i]];
      x += change(px[0], px[1], ax);
      y += change(py[0], py[1], ay);
      px += ax.length;
      py += ay.length;
      to[i] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    auto at = [end](const uint8_t* p) -> uint32_t { return p < end ? *p : 0; };
    for (; i < P; ++i) {
      const TFlagAxis& ax = table.x[f8[i]];
      const TFlagAxis& ay = table.y[f8[i]];
      x += change(at(px), at(px + 1), ax);
      y += change(at(py), at(py + 1), ay);
      px += ax.length;
      py += ay.length;
      to[i] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return true;
  }
  for (int axis = 0; axis < 2; ++axis) {
    const uint8_t shortBit = axis ? 0x04 : 0x02, sameBit = axis ? 0x20 : 0x10;
    int16_t c = 0;
    for (uint32_t i = 0; i < P; ++i) {
      const uint8_t f = fl[i];
      if (f & shortBit) {
        const int32_t d = r.u8();
        c = zelk::wrap16((f & sameBit) ? int32_t(c) + d : int32_t(c) - d);
      } else if (!(f & sameBit)) {
        c = zelk::wrap16(int32_t(c) + r.s16be());
      }
      (axis ? xy[i].y : xy[i].x) = c;
    }
    if (!r.ok()) return false;
  }
  return true;
}

// The flags and positions of the raw glyph read last, in buffers kept from glyph to glyph.
thread_local std::vector<uint8_t> rawFlags;
thread_local std::vector<TPOINT> rawPoints;

// Appends to out the type 1 contour part of the raw part `part` (see readRawPoints): per contour
// its point count and the points' flag bytes as they came, then every position. False (out as it
// was) when readRawPoints refuses the part.
bool rawToDecoded(const uint8_t* part, size_t size, int n, uint32_t P, std::vector<uint8_t>& out) {
  if (!readRawPoints(part, size, n, P, rawFlags, rawPoints)) return false;
  const size_t base = out.size();
  out.resize(base + 2 * size_t(n) + 9 * size_t(P));
  uint8_t* p = out.data() + base;
  uint32_t first = 0;
  for (int k = 0; k < n; ++k) {
    const uint32_t e = zelk::getBE16(part + 2 * k);
    const uint32_t cnt = e + 1 - first;
    zelk::putLE16(p, static_cast<uint16_t>(cnt));
    std::copy_n(rawFlags.data() + first, cnt, p + 2);
    p += 2 + cnt;
    first = e + 1;
  }
  for (const TPOINT& q : rawPoints) {
    zelk::putLE32(p, static_cast<uint32_t>(q.x));
    zelk::putLE32(p + 4, static_cast<uint32_t>(q.y));
    p += 8;
  }
  return true;
}

// Reads the raw part `part` (see readRawPoints) straight into nd and the contours' point counts
// in temp, with the checks and results of rawToDecoded followed by decodeTrueType. False (nd and
// temp untouched) when readRawPoints refuses the part.
bool decodeRaw(TNODES& nd, TEMPGLYPH& temp, const uint8_t* part, size_t size, int n, uint32_t P) {
  if (!readRawPoints(part, size, n, P, rawFlags, rawPoints)) return false;
  uint32_t first = 0;
  int j = 1;
  for (int k = 1; k <= n; ++k) {
    const uint32_t e = zelk::getBE16(part + 2 * (k - 1));
    const uint32_t cnt = e + 1 - first;
    temp.CONTOURPOINTS[k] = static_cast<uint16_t>(cnt);
    buildContour(nd, k, j, std::span<const TPOINT>(rawPoints.data() + first, cnt),
                 std::span<const uint8_t>(rawFlags.data() + first, cnt));
    first = e + 1;
  }
  finishQuadContours(nd, n, j);
  return true;
}

// True when the record says the entry, if raw, holds a simple glyph the decoder converts.
bool rawConverts(const TGLYPHDATA& rec) {
  const int16_t n = rec.numberOfContours();
  return rec.components() == 0 && n >= 1 && n <= MAXDECODECONTOURS;
}

// Reads the cubic part of a type 7 entry at the cursor. clearRecord: nd is all zero on entry, so
// the flags are set on the contours' slots only (SETPSFLAGS clears every slot first).
bool readCubic(TNODES& nd, const TEMPGLYPH& temp, bool clearRecord) {
  // the entry's bytes and the contour tables, in buffers kept from glyph to glyph
  thread_local std::vector<uint8_t> data;
  thread_local std::vector<uint16_t> starts, counts;
  readToEnd(data);
  zelk::ByteReader r(data);
  const int n = temp.NUMCONTOURS;
  starts.assign(size_t(n) + 1, 0);
  counts.assign(size_t(n) + 1, 0);
  for (int k = 1; k <= n; ++k) starts[k] = r.u16le();
  for (int k = 1; k <= n; ++k) counts[k] = r.u16le();
  const uint32_t e = static_cast<uint32_t>(starts[n]) + counts[n] + 1;
  if (!r.ok() || e > static_cast<uint32_t>(MAXPOINTS) || !r.has(24u * e)) return false;
  for (int k = 1; k <= n; ++k)
    if (starts[k] < 1 || static_cast<uint32_t>(starts[k]) + counts[k] > e) return false;
  nd.NumContours = static_cast<uint16_t>(n);
  for (int k = 1; k <= n; ++k) { nd.ContourStart[k] = starts[k]; nd.ContourCount[k] = counts[k]; }
  // the 24 * e bytes are there (checked above)
  const uint8_t* p = data.data() + r.pos();
  for (auto* arr : {&nd.Points, &nd.Control1, &nd.Control2}) {
    getPoints(arr->data() + 1, p, e);
    p += 8 * size_t(e);
  }
  if (clearRecord) {
    for (int c = 1; c <= n; ++c)
      for (int i = NODESUNIT::firstSlot(nd, c); i < NODESUNIT::lastSlot(nd, c); ++i)
        if (-int64_t(nd.Control2[i].x) != nd.Control1[i].x || -int64_t(nd.Control2[i].y) != nd.Control1[i].y)
          nd.PointFlags[i] = NODESUNIT::PF_ONCURVE;
  } else {
    NODESUNIT::SETPSFLAGS(nd);
  }
  nd.NumPoints = static_cast<uint16_t>(e);
  return true;
}

// Runs CLEANGLYPH, which works on the global outline, on any record.
// True when it removed a contour.
bool cleanRecord(TNODES& r) {
  if (&r == &NODESUNIT::NODES) return NODESUNIT::CLEANGLYPH();
  auto saved = NODESUNIT::newNodes();
  *saved = NODESUNIT::NODES;
  NODESUNIT::NODES = r;
  const bool any = NODESUNIT::CLEANGLYPH();
  r = NODESUNIT::NODES;
  NODESUNIT::NODES = *saved;
  return any;
}

// The bounds an outline is stored with: exact (curve extrema) for a cubic outline, points and
// controls for a quadratic one.
NODESUNIT::TBOUND storedBounds(const TNODES& r) {
  return r.IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(r) : NODESUNIT::BOUNDS_GLYPHN(r);
}

// Appends a contour of one point and its closing copy; false when the record is full.
bool addDot(TNODES& r, int32_t x, int32_t y) {
  const int c = r.NumContours;
  const int slot = c ? r.ContourStart[c] + r.ContourCount[c] : 1;
  if (c >= NODESUNIT::MAXCONTOURS || slot + 1 > MAXPOINTS) return false;
  r.NumContours += 1;
  r.ContourStart[c + 1] = static_cast<uint16_t>(slot);
  r.ContourCount[c + 1] = 2;
  for (int i = slot; i <= slot + 1; ++i) {
    r.Points[i] = {x, y};
    r.Control1[i] = r.Control2[i] = {};
    r.PointFlags[i] = NODESUNIT::PF_ONCURVE;
  }
  r.NumPoints = static_cast<uint16_t>(r.NumPoints + 2);
  return true;
}

// The encoded TrueType points of one outline: per contour its flag bytes, then every position.
// The TrueType form of an outline: each contour's flag bytes (counts[k] of them, in turn in
// flags) and every point. A form kept from glyph to glyph keeps its buffers.
struct TTForm {
  std::vector<uint32_t> counts;
  std::vector<uint8_t> flags;
  std::vector<TPOINT> points;
};

void encodeTrueType(const TNODES& nd, bool fileForm, TTForm& f) {
  f.counts.clear();
  f.flags.clear();
  f.points.clear();
  for (int k = 1; k <= nd.NumContours; ++k) {
    const size_t before = f.flags.size();
    const int s = nd.ContourStart[k], cnt = nd.ContourCount[k];
    if (cnt > 0 && s >= 1 && s + cnt - 1 <= MAXPOINTS) {
      const int closing = s + cnt - 1;
      const bool firstOn = TTHMOD::ONNODE(nd, s), samePos = nd.Points[closing] == nd.Points[s];
      int c;
      bool impliedStart = false;
      if (NODESUNIT::STOREDFROMCONTROL(nd, k)) {
        // the first node's off-curve point first, then the other nodes, the node's point last
        f.flags.push_back(0);
        f.points.push_back(nd.QControl[s]);
        for (int i = s + 1; i < closing; ++i) {
          if (TTHMOD::ONNODE(nd, i)) { f.flags.push_back(1); f.points.push_back(nd.Points[i]); }
          if (TTHMOD::OFFPOINT(nd, i)) { f.flags.push_back(0); f.points.push_back(nd.QControl[i]); }
        }
        f.flags.push_back(1);
        f.points.push_back(nd.Points[s]);
        c = 0;
      } else if (fileForm) {
        c = samePos ? cnt - 1 : cnt;
      } else {
        c = cnt - 1;
        if (!firstOn && TTHMOD::ONNODE(nd, closing)) { c += 1; impliedStart = true; }
        if (!samePos && firstOn) c = cnt;
      }
      for (int j = 0; j < c; ++j) {
        const int i = s + j;
        if (TTHMOD::ONNODE(nd, i) || (fileForm && j == 0)) { f.flags.push_back(1); f.points.push_back(nd.Points[i]); }
        if (TTHMOD::OFFPOINT(nd, i) && !(impliedStart && j >= c - 1)) { f.flags.push_back(0); f.points.push_back(nd.QControl[i]); }
      }
    }
    f.counts.push_back(static_cast<uint32_t>(f.flags.size() - before));
  }
}

void ttBytes(const TTForm& f, std::vector<uint8_t>& out) {
  out.resize(2 * f.counts.size() + f.flags.size() + 8 * f.points.size());
  uint8_t* w = out.data();
  size_t flag = 0;
  for (const uint32_t n : f.counts) {
    zelk::putLE16(w, static_cast<uint16_t>(n));
    if (n > 0) std::memcpy(w + 2, f.flags.data() + flag, n);
    w += 2 + n;
    flag += n;
  }
  putPoints(w, f.points.data(), f.points.size());
}

// The form and the bytes of the glyph being stored, kept for the next one.
TTForm& storeForm() {
  static TTForm f;
  return f;
}
std::vector<uint8_t>& storeBytes() {
  static std::vector<uint8_t> b;
  return b;
}

void setSimpleRecord(const TNODES& nd, TGLYPHDATA& data, uint32_t points, uint32_t length) {
  data.setBox(nd.Bounds);
  data.setComponents(0);
  data.setPoints(static_cast<uint16_t>(points));
  data.setStoreLength(length);
  data.setNumberOfContours(static_cast<int16_t>(nd.NumContours));
}

}  // namespace

void BUILDQUADCONTOURS(TNODES& nd, const std::vector<std::vector<TPOINT>>& pts,
                       const std::vector<std::vector<uint8_t>>& onBits) {
  const int n = static_cast<int>(std::min(pts.size(), onBits.size())) - 1;
  int j = 1;
  for (int k = 1; k <= n; ++k) buildContour(nd, k, j, pts[k], onBits[k]);
  finishQuadContours(nd, n, j);
}

// ---- decoding ------------------------------------------------------------------------------------

bool GETPSGLYPH(TNODES& nd, const TEMPGLYPH& temp) {
  if (!readCubic(nd, temp, false)) clearNodes(nd);
  return true;
}

bool PLACEOHINTS(TNODES& nd) {
  // the slots the outline uses (none beyond them holds a hint: clearing a record clears them)
  std::fill_n(nd.PointHint.begin(), NODESUNIT::USEDSLOTS(nd), uint16_t(0));
  auto& head = OHINT::OHINTHEAD;
  const int records = head.RECORDS;
  int next = records;
  for (int k = 1; k <= records; ++k) {
    const OHINT::TOHINT& h = OHINT::OHINTS[k];
    if (h.CONTOUR < 1 || h.CONTOUR > nd.NumContours || h.POINT < 1 || h.POINT > nd.ContourCount[h.CONTOUR]) continue;
    const int slot = NODESUNIT::NODEREFB(nd, h.CONTOUR, h.POINT);
    if (slot < 1 || slot > MAXPOINTS) continue;
    const int old = nd.PointHint[slot];
    if (old == 0 || old > records) {
      nd.PointHint[slot] = static_cast<uint16_t>(k);
      continue;
    }
    if (next >= OHINT::MAXHINTS) continue;  // no room for a merged record
    OHINT::TOHINT merged = OHINT::OHINTS[old];
    const OHINT::TOHINT& prev = OHINT::OHINTS[old];
    merged.KIND = static_cast<uint16_t>(prev.KIND | h.KIND);
    if (prev.KIND == OHINT::K_HINTMASK) merged.HINTMASK = prev.VALUE;
    if (h.KIND == OHINT::K_HINTMASK) merged.HINTMASK = h.VALUE;
    if (prev.KIND == OHINT::K_CNTRMASK) merged.CNTRMASK = prev.VALUE;
    if (h.KIND == OHINT::K_CNTRMASK) merged.CNTRMASK = h.VALUE;
    OHINT::OHINTS[++next] = merged;
    nd.PointHint[slot] = static_cast<uint16_t>(next);
  }
  head.WORK = static_cast<uint16_t>(next - records);
  OHINT::OH_NOTERECORDS(next);
  return true;
}

bool GETALLGLYPHS(TNODES& nd, TEMPGLYPH& temp, uint16_t entry, bool hints, bool nodesClear) {
  if (hints) OHINT::OH_CLEAR();
  if (!nodesClear) clearNodes(nd);
  temp = TEMPGLYPH{};
  if (entry < 1 || entry > MAXGLYPHS) return false;
  TGLYPHDATA& rec = GLYPHDATA[entry - 1];
  UNISTORE::USSELECT(entry);
  const uint32_t len = UNISTORE::USLENGTH();
  if (len == 0) return false;  // nothing stored for this glyph
  uint8_t type = 0;
  UNISTORE::USREAD(&type, 1);

  const int16_t stored = rec.numberOfContours();
  temp.NUMCONTOURS = stored < 0 || stored > MAXDECODECONTOURS ? 0 : stored;
  temp.NUMCOMPONENTS = nd.NumComponents = rec.components();
  const uint16_t L = rec.instructionLength();
  temp.INSTLENGTH = L;
  if (1u + L > len) {  // the entry cannot even hold its instruction block
    temp.NUMCONTOURS = 0;
    temp.NUMCOMPONENTS = nd.NumComponents = 0;
    return type == ENTRY_CUBIC;
  }
  if (type == ENTRY_CUBIC && hints && L > 0) OHINT::OH_READ(L);
  UNISTORE::USSELECT(entry);
  UNISTORE::USFORWARD(1u + L);

  // A raw entry is decoded straight from its glyf bytes: the stored bytes stay as they are until
  // the glyph is stored back.
  const bool raw = type == ENTRY_RAW && temp.NUMCOMPONENTS == 0 && temp.NUMCONTOURS >= 1;
  if (raw) {
    // the entry's bytes where the store holds them (a copy only when they are not in one piece);
    // the cursor stays after the instructions
    thread_local std::string scratch;
    const std::string_view whole = UNISTORE::STORE().entryView(entry, scratch);
    const size_t head = std::min(whole.size(), size_t(1) + L);
    nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
    if (!decodeRaw(nd, temp, reinterpret_cast<const uint8_t*>(whole.data()) + head, whole.size() - head,
                   temp.NUMCONTOURS, rec.points()))
      temp.NUMCONTOURS = 0;
    return false;
  }
  rec.setDecodedMark(-1);

  if (temp.NUMCOMPONENTS > 0) {
    temp.NUMCONTOURS = 0;
    if (temp.NUMCOMPONENTS > MAXDECODECOMPONENTS || 1u + L + 18u * temp.NUMCOMPONENTS > len)
      temp.NUMCOMPONENTS = nd.NumComponents = 0;
    for (int k = 1; k <= temp.NUMCOMPONENTS; ++k) {
      UNISTORE::USREAD(nd.Components[k].raw.data(), 18);
      temp.COMPONENTS[k] = nd.Components[k];
    }
    UNISTORE::USSELECT(entry);
    nd.NumContours = 0;
    nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
    return false;
  }
  if (type == ENTRY_CUBIC) {
    // GETPSGLYPH on a record that is all zero here (cleared above or by the caller)
    if (!readCubic(nd, temp, true)) clearNodes(nd);
    nd.IsCubic = 1;
    if (hints) PLACEOHINTS(nd);
    return true;
  }
  nd.IsCubic = NODESUNIT::FPOSTSCRIPT == 1;
  thread_local std::vector<uint8_t> decoded;
  readToEnd(decoded);
  if (!decodeTrueType(nd, temp, decoded.data(), decoded.size())) {
    const uint8_t cubic = nd.IsCubic;
    clearNodes(nd);
    nd.IsCubic = cubic;
  }
  return false;
}

int32_t SHOWNMETRICSGLYPH(const TEMPGLYPH& temp, int32_t g) {
  int32_t from = g;
  for (int k = 1; k <= temp.NUMCOMPONENTS && k <= MAXDECODECOMPONENTS; ++k) {
    if (!CFLAG(temp, k, NODESUNIT::USE_MY_METRICS)) continue;
    const uint16_t c = temp.COMPONENTS[k].glyph();
    if (c < MAXGLYPHS) from = METRICSLENDER(c);
  }
  return from;
}

void OPENGLYPH(TNODES& nd, TEMPGLYPH& temp, int32_t g, bool hints, bool nodesClear) {
  if (g < 0 || g + 1 > NUMGLYPHS || g >= MAXGLYPHS) {
    if (!nodesClear) clearNodes(nd);
    return;
  }
  GETALLGLYPHS(nd, temp, static_cast<uint16_t>(g + 1), hints, nodesClear);
  STTOP = UNISTORE::STATTOP;
  STLENGTH = UNISTORE::STATLENGTH;
  STTHIS = UNISTORE::STATTHIS;
  nd.Changed = 0;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  temp.HASDATA = rec.decodedMark() != 0;
  // A composite whose component lends it its metrics is shown with them: its origin is the
  // component's own (its xMin less its lsb; the component's offset moves its outline, not the
  // origin it lends, as FreeType and HarfBuzz place such a glyph), its advance the component's. A
  // component that takes its own metrics from one of its components lends those. The glyph's own
  // hmtx pair stays as it is: it becomes the component's only when the glyph is stored back.
  const int32_t from = SHOWNMETRICSGLYPH(temp, g);
  nd.OriginX = zelk::wrap16(int32_t(GLYPHDATA[from].xMin()) - HMTX[from + 1].lsb());
  nd.AdvanceX = zelk::wrap16(nd.OriginX + HMTX[from + 1].advance());
  nd.Bounds = rec.box();
}

void CLEARDECODED(TNODES& r) { NODESUNIT::CLEARUSED(r); }

std::vector<NODESUNIT::TCOMP> GLYPHCOMPONENTS(int32_t g) {
  // Reads only what opening the glyph would read of its components (the entry's head and its
  // component block) and leaves the glyph's record and metrics as opening it leaves them; the
  // outline itself is not decoded.
  std::vector<NODESUNIT::TCOMP> comps;
  if (g < 0 || g + 1 > NUMGLYPHS || g >= MAXGLYPHS) return comps;
  const uint16_t entry = static_cast<uint16_t>(g + 1);
  TGLYPHDATA& rec = GLYPHDATA[g];
  UNISTORE::USSELECT(entry);
  const uint32_t len = UNISTORE::USLENGTH();
  if (len == 0) return comps;
  uint8_t type = 0;
  UNISTORE::USREAD(&type, 1);
  const uint16_t L = rec.instructionLength();
  if (1u + L > len) return comps;
  const int16_t stored = rec.numberOfContours();
  const int contours = stored < 0 || stored > MAXDECODECONTOURS ? 0 : stored;
  const uint16_t n = rec.components();
  if (!(type == ENTRY_RAW && n == 0 && contours >= 1)) rec.setDecodedMark(-1);
  if (n == 0 || n > MAXDECODECOMPONENTS || 1u + L + 18u * n > len) return comps;
  UNISTORE::USSELECT(entry);
  UNISTORE::USFORWARD(1u + L);
  comps.resize(n);
  for (NODESUNIT::TCOMP& comp : comps) UNISTORE::USREAD(comp.raw.data(), 18);
  UNISTORE::USSELECT(entry);
  return comps;
}

bool RENUMBERSTOREDCOMPONENTS(uint16_t g, const std::vector<NODESUNIT::TCOMP>& stored, uint16_t first,
                              uint16_t last) {
  if (g >= MAXGLYPHS || last < first ||
      std::any_of(stored.begin(), stored.end(),
                  [first, last](const NODESUNIT::TCOMP& c) { return c.glyph() >= first && c.glyph() <= last; }))
    return false;
  const uint16_t entry = static_cast<uint16_t>(g + 1);
  const uint32_t at = 1 + uint32_t(GLYPHDATA[g].instructionLength());
  UNISTORE::USSELECT(entry);
  if (UNISTORE::USLENGTH() < at + 18 * uint32_t(stored.size())) return false;
  FORGETKEPTOUTLINE(g);
  const uint16_t removed = static_cast<uint16_t>(last - first + 1);
  for (size_t k = 0; k < stored.size(); ++k) {
    // a component naming no glyph of the font keeps naming none
    if (stored[k].glyph() <= last || stored[k].glyph() >= NUMGLYPHS) continue;
    uint8_t number[2];
    zelk::putBE16(number, static_cast<uint16_t>(stored[k].glyph() - removed));
    UNISTORE::USSELECT(entry);
    UNISTORE::USFORWARD(at + 18 * uint32_t(k) + 2);  // past the flags, at the glyph number
    UNISTORE::USWRITE(number, 2);
  }
  UNISTORE::USSELECT(entry);
  return true;
}

int32_t METRICSLENDER(int32_t c) {
  thread_local std::string scratch;
  // a chain longer than composing goes, or one that comes back to a glyph, ends where it is
  for (int depth = 0; depth < MAXCOMPOSEDEPTH; ++depth) {
    if (c < 0 || c >= MAXGLYPHS || c + 1 > NUMGLYPHS) return c;
    const TGLYPHDATA& rec = GLYPHDATA[c];
    const uint32_t n = rec.components();
    if (n == 0 || n > uint32_t(MAXDECODECOMPONENTS)) return c;
    const std::string_view b = UNISTORE::STORE().entryView(static_cast<uint16_t>(c + 1), scratch);
    const size_t at = 1 + size_t(rec.instructionLength());
    if (b.size() < at + 18 * size_t(n)) return c;
    int32_t from = -1;
    for (uint32_t k = 0; k < n; ++k) {
      NODESUNIT::TCOMP comp;
      std::memcpy(comp.raw.data(), b.data() + at + 18 * k, 18);
      if ((comp.flags() & NODESUNIT::USE_MY_METRICS) && comp.glyph() < MAXGLYPHS) from = comp.glyph();
    }
    if (from < 0) return c;
    c = from;
  }
  return c;
}

bool RAWTODECODED(const uint8_t* e, size_t size, const TGLYPHDATA& rec, std::vector<uint8_t>& out) {
  out.clear();
  const size_t head = 1 + size_t(rec.instructionLength());
  if (size < head || e[0] != ENTRY_RAW || !rawConverts(rec)) return false;
  out.assign(e, e + head);
  out[0] = ENTRY_TRUETYPE;
  if (rawToDecoded(e + head, size - head, rec.numberOfContours(), rec.points(), out)) return true;
  out.clear();
  return false;
}

uint64_t ENTRYDIGEST(uint16_t entry) {
  UNISTORE::TStore& store = UNISTORE::STORE();
  thread_local std::string scratch;
  const std::string_view b = store.entryView(entry, scratch);
  if (b.empty() || entry < 1 || entry > MAXGLYPHS) return b.empty() ? 0 : UNISTORE::TStore::digestOf(b);
  return ENTRYDIGESTOF(b, GLYPHDATA[entry - 1]);
}

uint64_t ENTRYDIGESTOF(std::string_view b, const TGLYPHDATA& rec) {
  if (b.empty()) return 0;
  const uint64_t own = UNISTORE::TStore::digestOf(b);
  if (static_cast<uint8_t>(b[0]) != ENTRY_RAW) return own;
  // Decoding is the dear part, and a raw entry is never changed in place (storing the glyph back
  // replaces it): the digests of the decoded forms are kept by the raw bytes and the record's
  // counts that decoding reads.
  const uint64_t counts = (uint64_t(rec.instructionLength()) << 32) | (uint64_t(uint16_t(rec.numberOfContours())) << 16) |
                          rec.points() | (uint64_t(rec.components()) << 48);
  const uint64_t key = own ^ (counts * 0x9E3779B97F4A7C15ull);
  thread_local std::unordered_map<uint64_t, uint64_t> known;
  if (auto it = known.find(key); it != known.end()) return it->second;
  thread_local std::vector<uint8_t> decoded;
  uint64_t digest = own;
  if (RAWTODECODED(reinterpret_cast<const uint8_t*>(b.data()), b.size(), rec, decoded))
    digest = UNISTORE::TStore::digestOf(std::string_view(reinterpret_cast<const char*>(decoded.data()), decoded.size()));
  if (known.size() >= 2u * MAXGLYPHS) known.clear();
  known.emplace(key, digest);
  return digest;
}

// ---- encoding ------------------------------------------------------------------------------------

bool CUBICSLOTSFIT(const TNODES& nd) {
  const int n = nd.NumContours;
  if (n < 1 || n > NODESUNIT::MAXCONTOURS) return n == 0;
  return static_cast<uint32_t>(nd.ContourStart[n]) + nd.ContourCount[n] + 1 <= static_cast<uint32_t>(MAXPOINTS);
}

namespace {

// The cubic part of a type 7 entry for nd (the starts, the counts, then the positions and both
// controls of slots 1..e) into bytes; returns e.
uint32_t cubicBytes(const TNODES& nd, std::vector<uint8_t>& bytes) {
  const int n = nd.NumContours;
  uint32_t e = static_cast<uint32_t>(nd.ContourStart[n]) + nd.ContourCount[n] + 1;
  if (e > static_cast<uint32_t>(MAXPOINTS)) e = MAXPOINTS;  // callers check CUBICSLOTSFIT first
  bytes.resize(4u * n + 24u * e);
  uint8_t* p = bytes.data();
  for (int k = 1; k <= n; ++k, p += 2) zelk::putLE16(p, nd.ContourStart[k]);
  for (int k = 1; k <= n; ++k, p += 2) zelk::putLE16(p, nd.ContourCount[k]);
  for (const auto* arr : {&nd.Points, &nd.Control1, &nd.Control2}) {
    putPoints(p, arr->data() + 1, e);
    p += 8 * size_t(e);
  }
  return e;
}

// Whether the type 1 contour part `part` holds the TrueType form f: the same point counts, the
// same on-curve bits (a raw entry's other flag bits aside) and the same points.
bool holdsForm(std::span<const uint8_t> part, const TTForm& f) {
  if (part.size() != 2 * f.counts.size() + f.flags.size() + 8 * f.points.size()) return false;
  const uint8_t* p = part.data();
  size_t flag = 0;
  for (const uint32_t n : f.counts) {
    if (zelk::getLE16(p) != n || flag + n > f.flags.size()) return false;
    for (uint32_t i = 0; i < n; ++i)
      if ((p[2 + i] & 1) != f.flags[flag + i]) return false;
    p += 2 + n;
    flag += n;
  }
  for (const TPOINT& q : f.points) {
    if (static_cast<int32_t>(zelk::getLE32(p)) != q.x || static_cast<int32_t>(zelk::getLE32(p + 4)) != q.y) return false;
    p += 8;
  }
  return true;
}

// Whether the entry of glyph g already holds, after its instructions or hint block, the outline
// that storing nd writes: the same component records, the same TrueType form (encoded: nd's, for
// a simple quadratic outline) or the same cubic slots. Storing such an outline again changes at
// most its metrics.
bool storedOutlineIs(const TNODES& nd, uint16_t g, const TTForm* encoded) {
  const TGLYPHDATA& rec = GLYPHDATA[g];
  thread_local std::string scratch;
  const std::string_view b = UNISTORE::STORE().entryView(static_cast<uint16_t>(g + 1), scratch);
  const size_t head = 1 + size_t(rec.instructionLength());
  if (b.size() < head) return false;
  const auto type = static_cast<uint8_t>(b[0]);
  std::span<const uint8_t> part(reinterpret_cast<const uint8_t*>(b.data()) + head, b.size() - head);
  const uint32_t c = nd.NumComponents;
  if (c > 0) {
    if (type == ENTRY_CUBIC || rec.components() != c || part.size() != 18 * size_t(c)) return false;
    for (uint32_t k = 1; k <= c; ++k)
      if (std::memcmp(nd.Components[k].raw.data(), part.data() + 18 * size_t(k - 1), 18) != 0) return false;
    return true;
  }
  if (rec.components() != 0 || rec.numberOfContours() != nd.NumContours) return false;
  if (nd.IsCubic) {
    if (type != ENTRY_CUBIC || !CUBICSLOTSFIT(nd)) return false;
    thread_local std::vector<uint8_t> bytes;
    cubicBytes(nd, bytes);
    return part.size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), part.begin());
  }
  if (type == ENTRY_CUBIC || encoded == nullptr) return false;
  thread_local std::vector<uint8_t> decoded;
  if (type == ENTRY_RAW && nd.NumContours > 0) {
    decoded.clear();
    if (!rawConverts(rec) || !rawToDecoded(part.data(), part.size(), rec.numberOfContours(), rec.points(), decoded))
      return false;
    part = decoded;
  }
  return holdsForm(part, *encoded);
}

}  // namespace

uint32_t WRITEPSTOMEM(const TNODES& nd, TGLYPHDATA& data, bool write) {
  const int n = nd.NumContours;
  uint32_t e = static_cast<uint32_t>(nd.ContourStart[n]) + nd.ContourCount[n] + 1;
  if (e > static_cast<uint32_t>(MAXPOINTS)) e = MAXPOINTS;  // callers check CUBICSLOTSFIT first
  const uint32_t length = 1u + 4u * n + 24u * e;
  if (write) {
    thread_local std::vector<uint8_t> bytes;
    cubicBytes(nd, bytes);
    UNISTORE::USWRITE(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  data.setStoreLength(length);
  if (write) {
    setSimpleRecord(nd, data, e, length);
    UNISTORE::USSETTOSTART();
    const uint8_t type = ENTRY_CUBIC;
    UNISTORE::USWRITE(&type, 1);
  }
  return length;
}

namespace {

// WRITENODES2 with the TrueType form of a quadratic outline encoded already (f), or not (null).
uint32_t writeNodes2(const TNODES& nd, TGLYPHDATA& data, bool write, const TTForm* encoded) {
  if (nd.IsCubic) return WRITEPSTOMEM(nd, data, write);
  if (encoded == nullptr) {
    encodeTrueType(nd, false, storeForm());
    encoded = &storeForm();
  }
  const TTForm& f = *encoded;
  const uint32_t P = static_cast<uint32_t>(f.points.size());
  const uint32_t length = 8 * P + 1 + 2u * nd.NumContours + P;
  if (write) {
    std::vector<uint8_t>& b = storeBytes();
    ttBytes(f, b);
    UNISTORE::USWRITE(b.data(), static_cast<uint32_t>(b.size()));
  }
  setSimpleRecord(nd, data, P, length);
  return length;
}

}  // namespace

uint32_t WRITENODES2(const TNODES& nd, TGLYPHDATA& data, bool write) { return writeNodes2(nd, data, write, nullptr); }

uint32_t WRITENODES2FILE(std::FILE* file, const TNODES& nd, TGLYPHDATA& data) {
  TTForm f;
  encodeTrueType(nd, true, f);
  const uint32_t P = static_cast<uint32_t>(f.points.size());
  std::vector<uint8_t> b;
  ttBytes(f, b);
  if (!b.empty() && std::fwrite(b.data(), 1, b.size(), file) != b.size()) return 0;
  const uint32_t length = 8 * P + 1 + 2u * nd.NumContours + P;
  setSimpleRecord(nd, data, P, length);
  return static_cast<uint32_t>(b.size()) + 1;
}

void CLOSEGLYPH(TNODES& nd, uint16_t g, bool) {
  if (g >= MAXGLYPHS) return;
  TGLYPHDATA& rec = GLYPHDATA[g];
  const uint16_t entry = static_cast<uint16_t>(g + 1);
  const auto& m = ZELK3H::METRICS;
  // composites assembled from here on read the glyph as it is stored now
  FORGETKEPTOUTLINE(g);

  // a simple quadratic outline is encoded once, for its length and its bytes (again when the
  // clean-up changes it)
  const bool quadratic = nd.NumComponents == 0 && !nd.IsCubic;
  if (quadratic) encodeTrueType(nd, false, storeForm());
  // An outline stored again as the entry holds it is no outline change, whatever else changed
  // (an advance, a side bearing): it is neither cleaned nor stripped of its instructions or hints.
  const bool outlineKept = storedOutlineIs(nd, g, quadratic ? &storeForm() : nullptr);
  // 1. clean-up of a simple outline
  bool cleaned = false;
  if (nd.NumComponents == 0) {
    const bool sbixFont = m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURTARGET == ZELK3H::COLOUR_SBIX;
    // a variable glyph keeps its points: its masters have no room for more
    const bool variable = HASMASTERSEAM && HASMASTERSEAM(g);
    NODESUNIT::TRECT img;
    if (sbixFont && !variable && SBIXBOUNDSSEAM && SBIXBOUNDSSEAM(g, m.unitsPerEm, img)) {
      cleanRecord(nd);
      addDot(nd, img.Left, img.Bottom);
      addDot(nd, img.Right, img.Top);
      nd.Bounds = storedBounds(nd);
      cleaned = true;
    } else if (!outlineKept && !variable) {
      cleaned = cleanRecord(nd);
      // the box is that of the points stored: a contour the clean-up dropped is no part of it
      if (cleaned) nd.Bounds = storedBounds(nd);
    }
  }
  // A composite with more components than the outline record holds opens without them: it is
  // kept as stored (saving writes it as it came) and not replaced by what the outline shows.
  if (rec.components() > NODESUNIT::MAXCOMPONENTS) {
    if (nd.Changed)
      WINDOWS2::MESSAGEBOX("This glyph has more components than can be edited; it was kept as it was.", "",
                           WINDOWS2::MB_OK);
    return;
  }
  // A cubic outline whose slots would not all be stored could not be read back: the edit is
  // refused and the stored glyph stays as it was.
  if (nd.NumComponents == 0 && nd.IsCubic && !CUBICSLOTSFIT(nd)) {
    WINDOWS2::MESSAGEBOX("The outline has too many points to be stored; the change was not kept.", "",
                         WINDOWS2::MB_OK);
    return;
  }
  // 2. a glyph whose outline was edited loses its instructions or its old hint block
  uint8_t storedType = 0;
  UNISTORE::USSELECT(entry);
  if (UNISTORE::USLENGTH() > 0) UNISTORE::USREAD(&storedType, 1);
  if ((nd.Changed && !outlineKept) || (nd.IsCubic && storedType != ENTRY_CUBIC)) rec.setInstructionLength(0);
  const uint32_t L = rec.instructionLength();
  // 3. - 4. the new entry length, and the entry resized to it
  const uint32_t c = std::min<uint32_t>(nd.NumComponents, NODESUNIT::MAXCOMPONENTS);
  const TTForm* encoded = nullptr;
  if (quadratic) {
    if (cleaned) encodeTrueType(nd, false, storeForm());
    encoded = &storeForm();
  }
  const uint32_t length = c ? 1 + L + 18 * c : L + writeNodes2(nd, rec, false, encoded);
  UNISTORE::USSELECT(entry);
  try {
    UNISTORE::USRESIZE(length);
  } catch (const std::exception&) {
    WINDOWS2::MESSAGEBOX("error", "", WINDOWS2::MB_OK);
    return;  // the entry is left as it was; writing into it now would damage later entries
  }
  // 5. - 6. bounding box and horizontal metrics
  rec.setBox(nd.Bounds);
  const int16_t lsb = zelk::wrap16(nd.Bounds.xMin - nd.OriginX);
  const uint16_t advance = zelk::wrapu16(nd.AdvanceX - nd.OriginX);
  HMTXW()[entry].setLsb(lsb);
  if (g != 1) MONOSPACE = advance;
  HMTXW()[entry].setAdvance(advance);
  // 7. - 8. component flags
  bool metricsTaken = false;
  for (uint32_t k = 1; k <= c; ++k) {
    NODESUNIT::TCOMP& comp = nd.Components[k];
    uint16_t flags = comp.flags() & (0x01FF | NODESUNIT::GIVENCOMPONENTFLAGS);
    if (k < c) flags |= NODESUNIT::MORE_COMPONENTS;
    else flags &= static_cast<uint16_t>(~NODESUNIT::MORE_COMPONENTS);
    const uint16_t cg = comp.glyph();
    if (!metricsTaken && cg < MAXGLYPHS) {
      const int32_t xoff = COMPONENTOFFSET(comp).x;
      if (HMTX[entry].lsb() == xoff + HMTX[cg + 1].lsb() && HMTX[entry].advance() == HMTX[cg + 1].advance()) {
        flags |= NODESUNIT::USE_MY_METRICS;
        metricsTaken = true;
      }
    }
    comp.setFlags(flags);
  }
  rec.setComponents(static_cast<uint16_t>(c));
  // 9. the entry from its start
  UNISTORE::USSELECT(entry);
  const uint8_t type = ENTRY_TRUETYPE;
  UNISTORE::USWRITE(&type, 1);
  UNISTORE::USFORWARD(L);
  int16_t contours;
  if (c) {
    for (uint32_t k = 1; k <= c; ++k)
      UNISTORE::USWRITE(nd.Components[k].raw.data(), 18);
    contours = -1;
  } else {
    writeNodes2(nd, rec, true, encoded);
    contours = static_cast<int16_t>(nd.NumContours);
  }
  // 10.
  rec.setNumberOfContours(contours);
  rec.setComponents(static_cast<uint16_t>(c));
  rec.setStoreLength(UNISTORE::USLENGTH());
}

bool DROPUNSTORED(TNODES& nd) { return cleanRecord(nd); }

bool STORESASITCAME(const TNODES& nd, uint16_t g) {
  if (g >= MAXGLYPHS || g >= NUMGLYPHS || nd.NumComponents != 0) return false;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  if (rec.components() != 0) return false;
  const auto& m = ZELK3H::METRICS;
  if (m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURTARGET == ZELK3H::COLOUR_SBIX) return false;
  // the origin and advance as opening shows them (a simple glyph shows its own)
  const uint16_t entry = static_cast<uint16_t>(g + 1);
  const int16_t origin = zelk::wrap16(int32_t(rec.xMin()) - HMTX[entry].lsb());
  if (nd.OriginX != origin || nd.AdvanceX != zelk::wrap16(origin + HMTX[entry].advance())) return false;
  // the outline less what storing drops, against the entry
  auto cleaned = NODESUNIT::newNodes();
  *cleaned = nd;
  cleanRecord(*cleaned);
  if (cleaned->IsCubic) return storedOutlineIs(*cleaned, g, nullptr);
  TTForm form;
  encodeTrueType(*cleaned, false, form);
  return storedOutlineIs(*cleaned, g, &form);
}

bool RAWPOINTS(const uint8_t* part, size_t size, int n, uint32_t P, std::vector<uint8_t>& flags,
               std::vector<TPOINT>& points) {
  return readRawPoints(part, size, n, P, flags, points);
}

}  // namespace TTHMOD
