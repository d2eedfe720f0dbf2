// Moves in the store: a glyph moved by whole units without being opened into an outline record.
#include "model/tthmod_rawmove.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/bytes.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_flatsize.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

using NODESUNIT::MAXPOINTS;
using NODESUNIT::TPOINT;

namespace {

// Reads glyph c (0-based) as opening it gives its contours (see TRawOutline). Usable only when
// c is a simple glyph held raw, or an empty glyph.
//
// A contour opens as nodes that store back as the same points in turn (flag 1 on the curve, 0
// off it), wherever it begins: one node per on-curve point, one per two off-curve points in a
// row (the last point and the first count as in a row) and the node that closes it; a contour
// that begins off the curve opens with that point as the control of its first node, which
// storing writes first again. Storing drops a contour of two nodes or fewer, and the box is that
// of the contours it keeps. A contour's box is that of its points: the nodes between two
// off-curve points lie between them, and the bounds leave them out except a first node, which
// lies between the last point and the first.
void readRaw(uint16_t c, TRawOutline& out) {
  out.head.clear();
  out.points.clear();
  out.boxes.clear();
  out.opened = 0;
  out.kept = 0;
  out.room = 0;
  out.usable = false;
  if (c >= MAXGLYPHS || c + 1 > NUMGLYPHS) return;
  const TGLYPHDATA& rec = GLYPHDATA[c];
  const auto entry = static_cast<uint16_t>(c + 1);
  const int n = rec.numberOfContours();
  if (rec.components() != 0 || n < 0 || n > MAXDECODECONTOURS) return;
  // the raw entry as opening reads it (GETALLGLYPHS): its type, its instructions, then the part
  // with the end points, flags and coordinates
  UNISTORE::USSELECT(entry);
  const uint32_t len = UNISTORE::USLENGTH();
  const uint32_t L = rec.instructionLength();
  if (n == 0) {
    // an empty glyph as reading a font and storing an empty outline leave it: its type alone,
    // which opens as no contours
    uint8_t type = 0;
    if (len != 1 || L != 0) return;
    UNISTORE::USREAD(&type, 1);
    out.usable = type == ENTRY_TRUETYPE;
    return;
  }
  if (len == 0 || 1u + L > len) return;
  thread_local std::string scratch;
  const std::string_view whole = UNISTORE::STORE().entryView(entry, scratch);
  if (whole.size() < 1u + L || static_cast<uint8_t>(whole[0]) != ENTRY_RAW) return;
  const auto* part = reinterpret_cast<const uint8_t*>(whole.data()) + (1u + L);
  const uint32_t P = rec.points();
  thread_local std::vector<uint8_t> rawFlags;
  // the points are read into place; those of a contour storing drops are closed up over
  if (!RAWPOINTS(part, whole.size() - (1u + L), n, P, rawFlags, out.points)) return;
  out.head.resize(2 * size_t(n) + P);
  uint8_t* w = out.head.data();
  TPOINT* to = out.points.data();
  uint32_t first = 0;
  for (int k = 0; k < n; ++k) {
    const uint32_t e = zelk::getBE16(part + 2 * k);
    const uint8_t* f = rawFlags.data();
    // Which contours storing keeps, without counting their nodes. A contour of k >= 3 points
    // opens as three nodes or more: the closing node, one per on-curve point and one per pair of
    // off-curve points in a row, which with no on-curve point is one per point, with one is the
    // k - 2 pairs of the other points, and with two or more is already three. A contour of two
    // points opens as three nodes when both lie on the curve or both off it, else as two; a
    // contour of one point as two.
    const uint32_t count = e + 1 - first;
    const bool kept = count >= 3 || (count == 2 && ((f[first] ^ f[e]) & 1u) == 0);
    const TPOINT* q = out.points.data();
    int32_t left = q[first].x, right = left, top = q[first].y, bottom = top;
    for (uint32_t i = first + 1; i <= e; ++i) {
      left = std::min(left, q[i].x);
      right = std::max(right, q[i].x);
      top = std::min(top, q[i].y);
      bottom = std::max(bottom, q[i].y);
    }
    ++out.opened;
    if (kept) {
      out.boxes.push_back({left, top, right, bottom});
      zelk::putLE16(w, static_cast<uint16_t>(count));
      w += 2;
      for (uint32_t i = first; i <= e; ++i) *w++ = f[i] & 1;
      if (to != q + first) std::copy(q + first, q + e + 1, to);  // towards the start: q + first lies after to
      to += count;
      ++out.kept;
    }
    first = e + 1;
  }
  out.head.resize(size_t(w - out.head.data()));
  out.points.resize(size_t(to - out.points.data()));
  // at most two slots per point and two per contour
  out.room = 2 * size_t(P) + 2 * size_t(n);
  out.usable = true;
}

// The outline a move in the store builds: the contours of each part in turn, placed.
struct TRawMove {
  std::vector<uint8_t> head;
  std::vector<TPOINT> points;
  NODESUNIT::TRECT box{};  // the contours' boxes joined as BOUNDS_GLYPHN joins them
  int contours = 0;  // the contours opened
  int kept = 0;      // those storing keeps
  size_t room = 1;   // the slots the outline record would take at most
};

// Counts r's contours, slots and box, moved by (dx, dy), into out, but not its points; false when
// the outline record would not hold the result.
bool account(const TRawOutline& r, int32_t dx, int32_t dy, TRawMove& out) {
  if (!r.usable) return false;
  out.room += r.room;
  out.contours += r.opened;
  out.kept += r.kept;
  if (out.contours > NODESUNIT::MAXCONTOURS || out.room >= size_t(MAXPOINTS)) return false;
  for (const NODESUNIT::TRECT& b : r.boxes)
    out.box = NODESUNIT::ADDRECTS(out.box, {b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy});
  return true;
}

// Appends r moved by (dx, dy); false when the outline record would not hold the result.
bool append(const TRawOutline& r, int32_t dx, int32_t dy, TRawMove& out) {
  if (!account(r, dx, dy, out)) return false;
  out.head.insert(out.head.end(), r.head.begin(), r.head.end());
  const size_t at = out.points.size();
  out.points.resize(at + r.points.size());
  TPOINT* to = out.points.data() + at;
  for (const TPOINT& q : r.points) *to++ = {q.x + dx, q.y + dy};
  return true;
}

// The component records of composite c (0-based) as opening it reads them, into parts[1..];
// their count, or -1 when opening would not read them all or one of them is scaled or is c.
using TParts = std::array<NODESUNIT::TCOMP, NODESUNIT::MAXCOMPONENTS + 1>;
int readParts(uint16_t c, TParts& parts) {
  if (c >= MAXGLYPHS || c + 1 > NUMGLYPHS) return -1;
  const TGLYPHDATA& rec = GLYPHDATA[c];
  const auto entry = static_cast<uint16_t>(c + 1);
  const int n = rec.components();
  UNISTORE::USSELECT(entry);
  const uint32_t len = UNISTORE::USLENGTH();
  const uint32_t L = rec.instructionLength();
  if (n < 1 || n > MAXDECODECOMPONENTS || len == 0 || 1u + L + 18u * n > len) return -1;
  thread_local std::string scratch;
  const std::string_view whole = UNISTORE::STORE().entryView(entry, scratch);
  if (whole.size() < 1u + L + 18u * n) return -1;
  const auto type = static_cast<uint8_t>(whole[0]);
  if (type != ENTRY_RAW && type != ENTRY_TRUETYPE) return -1;
  constexpr uint16_t SCALED =
      NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO;
  for (int k = 1; k <= n; ++k) {
    std::memcpy(parts[k].raw.data(), whole.data() + 1 + L + 18 * (k - 1), 18);
    if ((parts[k].flags() & SCALED) || parts[k].glyph() == c) return -1;
  }
  return n;
}

// A component's offset: its arguments when they are one (else it is placed by points, which
// opening leaves where they are).
TPOINT offsetOf(const NODESUNIT::TCOMP& comp) {
  if (!(comp.flags() & NODESUNIT::ARGS_ARE_XY_VALUES)) return {0, 0};
  return {comp.arg1(), comp.arg2()};
}

// A glyph opened on the way whose record opening marks as read (a composite, an empty glyph).
struct TOpened {
  uint16_t glyph;
};

// The glyph that lends composite metrics, of the components in parts[1..n]: the last one flagged,
// or the glyph it takes its own from in turn.
int32_t metricsFrom(const TParts& parts, int n) {
  int32_t from = -1;
  for (int k = 1; k <= n; ++k)
    if ((parts[k].flags() & NODESUNIT::USE_MY_METRICS) == NODESUNIT::USE_MY_METRICS && parts[k].glyph() < MAXGLYPHS)
      from = parts[k].glyph();
  return from < 0 ? from : METRICSLENDER(from);
}

// The component records of the composites being composed, one level each.
thread_local std::array<TParts, MAXCOMPOSEDEPTH + 1> levelParts;

// Appends the outline of the composite whose n components are in levelParts[depth], placed at
// `at`, as composing it builds it: each component's outline placed by its offset, a composite
// component composed in turn (noted in opened, in the order opening goes, as an empty one is).
// active holds the composites being composed; placed counts the components placed at every level.
// False when composing would fail (a cycle, too deep, too many components placed) or would take
// a glyph a move in the store does not read.
bool appendComposite(int depth, int n, TPOINT at, std::vector<uint16_t>& active, std::vector<TOpened>& opened,
                     TRawMove& out, uint64_t& placed) {
  const TParts& parts = levelParts[size_t(depth)];
  for (int k = 1; k <= n; ++k) {
    if (++placed > MAXFLATCOUNT) return false;  // as composing stops
    const uint16_t c = parts[k].glyph();
    const TPOINT to{at.x + offsetOf(parts[k]).x, at.y + offsetOf(parts[k]).y};
    if (c >= MAXGLYPHS || c + 1 > NUMGLYPHS || GLYPHDATA[c].components() == 0) {
      if (!append(KEPTRAWOUTLINE(c, readRaw), to.x, to.y, out)) return false;
      if (c < MAXGLYPHS && GLYPHDATA[c].numberOfContours() == 0) opened.push_back({c});  // not held raw
      continue;
    }
    if (active.size() >= size_t(MAXCOMPOSEDEPTH) || std::find(active.begin(), active.end(), c) != active.end())
      return false;
    TParts& sub = levelParts[size_t(depth) + 1];
    const int m = readParts(c, sub);
    if (m < 0) return false;
    opened.push_back({c});
    active.push_back(c);
    const bool ok = appendComposite(depth + 1, m, to, active, opened, out, placed);
    active.pop_back();
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool MOVERAWGLYPH(uint16_t g, int32_t dx, int32_t dy) {
  if (g >= MAXGLYPHS || g + 1 > NUMGLYPHS || NODESUNIT::FPOSTSCRIPT == 1) return false;
  const auto& m = ZELK3H::METRICS;
  if (m.COLOURKIND == ZELK3H::COLOUR_SBIX || m.COLOURTARGET == ZELK3H::COLOUR_SBIX) return false;
  if (HASMASTERSEAM && HASMASTERSEAM(g)) return false;
  TGLYPHDATA& rec = GLYPHDATA[g];
  const auto entry = static_cast<uint16_t>(g + 1);
  thread_local TRawMove out;
  out.head.clear();
  out.points.clear();
  out.box = {};
  out.contours = 0;
  out.kept = 0;
  out.room = 1;
  // A composite opens as its components' outlines placed by their offsets (no scale), which
  // opening takes from the components' own entries until they are stored: in a run of moves,
  // after every composite made of them.
  const int comps = rec.components();
  const TParts& parts = levelParts[0];
  thread_local std::vector<uint16_t> active;
  thread_local std::vector<TOpened> opened;  // the components opening marks
  active.clear();
  opened.clear();
  if (comps > 0) {
    if (readParts(g, levelParts[0]) != comps) return false;
    active.push_back(g);
    uint64_t placed = 0;
    if (!appendComposite(0, comps, {dx, dy}, active, opened, out, placed)) return false;
  }
  // a simple glyph's own points are moved where they were read
  thread_local TRawOutline own;
  const std::vector<uint8_t>* head = &out.head;
  const std::vector<TPOINT>* points = &out.points;
  if (comps == 0) {
    // a simple glyph that stays where it is stores back unchanged, with its instructions and its
    // short contours: that is for the way through the outline record
    if (dx == 0 && dy == 0 && rec.numberOfContours() != 0) return false;
    readRaw(g, own);
    if (!account(own, dx, dy, out)) return false;
    for (TPOINT& q : own.points) q = {q.x + dx, q.y + dy};
    head = &own.head;
    points = &own.points;
  }
  const auto P = static_cast<uint32_t>(points->size());
  // the metrics and metric lines as opening shows them, before the move: a component's metrics
  // when the composite uses them
  THMETRIC metrics = HMTX[entry];
  int32_t f = rec.xMin();
  if (const int32_t from = metricsFrom(parts, comps); from >= 0) {
    metrics = HMTX[from + 1];
    f = GLYPHDATA[from].xMin();
  }
  const int16_t originX = zelk::wrap16(f - metrics.lsb());
  const int16_t advanceX = zelk::wrap16(int32_t(originX) + metrics.advance());
  const NODESUNIT::TBOUND bounds{zelk::wrap16(out.box.Bottom), zelk::wrap16(out.box.Top),
                                 zelk::wrap16(out.box.Right), zelk::wrap16(out.box.Left)};
  // the type 1 entry: per contour its point count and flag bytes, then every position as a pair of
  // little-endian numbers, the points as they lie in memory on such a machine
  constexpr bool POINTSAREBYTES = std::endian::native == std::endian::little && sizeof(TPOINT) == 8 &&
                                  std::has_unique_object_representations_v<TPOINT>;
  thread_local std::vector<uint8_t> positions;
  if (!POINTSAREBYTES) {
    positions.resize(8 * size_t(P));
    uint8_t* at = positions.data();
    for (const TPOINT& q : *points) {
      zelk::putLE32(at, static_cast<uint32_t>(q.x));
      zelk::putLE32(at + 4, static_cast<uint32_t>(q.y));
      at += 8;
    }
  }
  const auto* position = POINTSAREBYTES ? reinterpret_cast<const uint8_t*>(points->data()) : positions.data();
  // what CLOSEGLYPH does with the moved outline, in the same order; an entry that cannot take
  // its new length is left to the way through the outline record, which says so
  FORGETKEPTOUTLINE(g);
  uint8_t storedType = 0;
  UNISTORE::USSELECT(entry);
  UNISTORE::USREAD(&storedType, 1);
  const auto length = static_cast<uint32_t>(1 + head->size() + 8 * size_t(P));
  UNISTORE::USSELECT(entry);
  try {
    UNISTORE::USRESIZEOVER(length);  // written in full below
  } catch (const std::exception&) {
    return false;  // the entry is left as it was
  }
  // what opening left in the records of the glyph and of its composite components (the glyph's
  // metrics are set below); an entry not held raw is marked as read
  if (comps > 0 || rec.numberOfContours() == 0) rec.setDecodedMark(-1);
  for (const TOpened& o : opened) GLYPHDATA[o.glyph].setDecodedMark(-1);
  rec.setInstructionLength(0);
  rec.setBox(bounds);
  const int16_t lsb = zelk::wrap16(bounds.xMin - originX);
  const uint16_t advance = zelk::wrapu16(advanceX - originX);
  HMTXW()[entry].setLsb(lsb);
  if (g != 1) MONOSPACE = advance;
  HMTXW()[entry].setAdvance(advance);
  UNISTORE::USSELECT(entry);
  const uint8_t type = ENTRY_TRUETYPE;
  UNISTORE::USWRITE(&type, 1);
  UNISTORE::USFORWARD(0);
  if (!head->empty()) UNISTORE::USWRITE(head->data(), static_cast<uint32_t>(head->size()));
  if (P > 0) UNISTORE::USWRITE(position, 8 * P);
  rec.setComponents(0);
  rec.setPoints(static_cast<uint16_t>(P));
  rec.setNumberOfContours(static_cast<int16_t>(out.kept));
  rec.setStoreLength(UNISTORE::USLENGTH());
  return true;
}

}  // namespace TTHMOD
