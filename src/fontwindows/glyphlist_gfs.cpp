/*
 * Decodes one glyph of a .gfs file, held whole in memory, into an outline record. findRecord walks
 * the chained glyph records to the wanted one, and TDecoder::entry reads the data behind it as a
 * type 1 (quadratic, possibly composite) or type 7 (cubic) outline. Composites call back through
 * component, which limits nesting and total placements and reuses parts already decoded, while
 * TRANSFORMCOMP places each part. Contours, points and components are counted from index 1. The
 * caller's record is written only after the entire glyph has decoded.
 */
#include "fontwindows/glyphlist_gfs.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "fontwindows/glyphlist.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_select.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"

namespace GLYPHLIST {

using NODESUNIT::MAXCONTOURS;
using NODESUNIT::MAXPOINTS;
using NODESUNIT::TCOMP;
using NODESUNIT::TPOINT;

namespace {

constexpr size_t RECORDSIZE = 32;
constexpr size_t COMPSIZE = 18;

void zero(TNODES& n) { n = TNODES{}; }

// Widened before abs because the most negative int32_t has no positive counterpart in 32 bits.
bool inRange(int32_t v) { return std::abs(int64_t(v)) <= MAXGFSCOORD; }

// Position of glyph record `glyph`, or 0 when the file has no such record.
size_t findRecord(const std::vector<uint8_t>& file, uint16_t glyph) {
  if (file.size() < GFSHEADERSIZE || !GFSSIGNATUREOK(file.data(), file.size())) return 0;
  if (glyph >= GFSRECORDCOUNT(file.data())) return 0;
  zelk::ByteReader r(file);
  if (!r.seek(zelk::getLE32(file.data()))) return 0;
  // Records differ in length, so they are walked from the first: 32 bytes of record, len bytes of
  // entry, then 4 bytes of bearing and advance. With len 100 the next record starts 136 bytes on.
  // Position 0 belongs to the header, which lets 0 mean not found.
  for (uint32_t i = 0;; ++i) {
    if (!r.has(RECORDSIZE)) return 0;
    const size_t at = r.pos();
    if (i == glyph) return at == 0 ? 0 : at;
    const uint32_t len = zelk::getLE32(file.data() + at + 18);
    if (!r.skip(RECORDSIZE) || !r.skip(len) || !r.skip(4)) return 0;
  }
}

struct TDecoder {
  const std::vector<uint8_t>& file;
  // Nesting level, 0 while the glyph itself is decoded; a glyph that contains itself stops at
  // MAXCOMPONENTDEPTH.
  int depth = 0;
  int loads = 0;           // component placements so far for this glyph
  bool overloaded = false; // the glyph needs more than MAXCOMPONENTLOADS placements
  // Component outlines already decoded for this glyph, by glyph and nesting depth (the depth
  // decides how much of a deep chain is still followed).
  std::map<std::pair<uint16_t, int>, std::unique_ptr<TNODES>> decoded;

  bool entry(size_t recordAt, TNODES& nd, bool metrics);
  bool trueType(zelk::ByteReader& r, TNODES& nd, uint16_t components);
  bool cubic(zelk::ByteReader& r, TNODES& nd, int contours);
  bool component(uint16_t glyph, TNODES& out);
};

// Decodes the store entry after the record at recordAt into nd (already zeroed). With metrics,
// reads the side bearing and advance after the entry.
bool TDecoder::entry(size_t recordAt, TNODES& nd, bool metrics) {
  TTHMOD::TGLYPHDATA rec;
  std::copy_n(file.data() + recordAt, RECORDSIZE, rec.raw.begin());
  zelk::ByteReader r(file);
  const size_t entryAt = recordAt + RECORDSIZE;
  const uint32_t len = rec.storeLength();
  if (!r.inRange(entryAt, len) || !r.seek(entryAt)) return false;
  // The outline reader sees only this entry, so a wrong count inside it cannot run on into the
  // next record.
  zelk::ByteReader e(file.data() + entryAt, len);
  bool ok = true;
  // An empty entry, or one of another type, leaves nd blank and still succeeds, with its metrics
  // read all the same.
  if (len > 0) {
    const uint8_t type = e.u8();
    e.skip(rec.instructionLength());
    if (!e.ok()) return false;
    const int contours = rec.numberOfContours();
    if (type == 1) {
      nd.NumContours = static_cast<uint16_t>(contours < 0 ? 0 : contours);
      ok = trueType(e, nd, rec.components());
      nd.IsCubic = 0;
    } else if (type == 7) {
      ok = cubic(e, nd, contours);
    }
  }
  if (!ok) return false;
  if (metrics) {
    zelk::ByteReader m(file);
    if (!m.seek(entryAt + len)) return false;
    const int16_t lsb = m.s16be();
    const uint16_t advance = m.u16be();
    if (!m.ok()) return false;
    // With xMin 50, bearing 40 and advance 600 the origin is 10 and the advance position 610.
    nd.OriginX = zelk::wrap16(int32_t(rec.xMin()) - lsb);
    nd.AdvanceX = zelk::wrap16(int32_t(nd.OriginX) + advance);
  }
  return true;
}

bool TDecoder::cubic(zelk::ByteReader& r, TNODES& nd, int n) {
  if (n <= 0) return true;
  if (n > MAXCONTOURS) return false;
  std::vector<uint16_t> starts(n + 1), counts(n + 1);
  for (int k = 1; k <= n; ++k) starts[k] = r.u16le();
  for (int k = 1; k <= n; ++k) counts[k] = r.u16le();
  // The last contour's start and count give the number of slots in each array, one extra slot
  // included: start 6 and count 4 make 11. Points and both control arrays hold two 4-byte numbers
  // per slot, hence 24 bytes a slot.
  const uint32_t s = uint32_t(starts[n]) + counts[n] + 1;
  if (!r.ok() || s > uint32_t(MAXPOINTS) || !r.has(24u * s)) return false;
  for (int k = 1; k <= n; ++k)
    if (starts[k] < 1 || uint32_t(starts[k]) + counts[k] > s) return false;
  nd.NumContours = static_cast<uint16_t>(n);
  for (int k = 1; k <= n; ++k) {
    nd.ContourStart[k] = starts[k];
    nd.ContourCount[k] = counts[k];
  }
  for (auto* arr : {&nd.Points, &nd.Control1, &nd.Control2})
    for (uint32_t i = 1; i <= s; ++i) {
      const int32_t x = r.s32le();
      const int32_t y = r.s32le();
      if (!inRange(x) || !inRange(y)) return false;
      (*arr)[i] = {x, y};
    }
  nd.IsCubic = 1;
  NODESUNIT::SETPSFLAGS(nd);
  nd.NumPoints = static_cast<uint16_t>(s);
  return true;
}

// Loads component glyph `glyph` of the same file, its type-1 composites included; false once
// the glyph as a whole has asked for more component placements than MAXCOMPONENTLOADS.
bool TDecoder::component(uint16_t glyph, TNODES& out) {
  // Parts found in the cache count too, as each still has to be copied, transformed and added.
  // Once set, overloaded stays set, so the failure passes up through all nesting levels.
  if (++loads > MAXCOMPONENTLOADS) overloaded = true;
  if (overloaded) return false;
  const auto key = std::make_pair(glyph, depth);
  if (auto it = decoded.find(key); it != decoded.end()) {
    out = *it->second;
    return true;
  }
  zero(out);
  if (depth < MAXCOMPONENTDEPTH) {
    if (const size_t at = findRecord(file, glyph); at != 0) {
      ++depth;
      // A part that cannot be decoded becomes an empty outline, so the rest of the composite still
      // loads.
      if (!entry(at, out, false)) zero(out);
      --depth;
    }
  }
  if (overloaded) return false;
  decoded.emplace(key, std::make_unique<TNODES>(out));
  return true;
}

bool TDecoder::trueType(zelk::ByteReader& r, TNODES& nd, uint16_t components) {
  if (components > 0) {
    const int count = components > MAXCOMPONENTSLOADED ? 0 : components;
    std::vector<TCOMP> comps(count + 1);
    for (int k = 1; k <= count; ++k) {
      if (!r.has(COMPSIZE)) return false;
      std::copy_n(r.data() + r.pos(), COMPSIZE, comps[k].raw.begin());
      r.skip(COMPSIZE);
    }
    nd.NumContours = 0;
    auto part = NODESUNIT::newNodes();
    for (int k = 1; k <= count; ++k) {
      if (!component(comps[k].glyph(), *part)) return false;
      TRANSFORMCOMP(*part, comps[k]);
      NODESUNIT::NADDCONTOURS(nd, *part);
    }
    nd.NumComponents = 0;
    return true;
  }
  const int nc = nd.NumContours;
  if (nc > MAXCONTOURS) return false;
  // The contours as stored: per contour its points 1..c and a copy of the first after them.
  std::vector<std::vector<TPOINT>> pts(nc + 1);
  // Index 0 is unused, so a contour of c points takes c + 2 places. The flags of all contours come
  // before the first coordinate in the file, hence two passes.
  std::vector<std::vector<uint8_t>> flg(nc + 1);
  for (int j = 1; j <= nc; ++j) {
    const uint16_t c = r.u16le();
    if (!r.ok() || !r.has(c)) return false;
    flg[j].assign(c + 2, 0);
    for (int k = 1; k <= c; ++k) flg[j][k] = r.u8();
    flg[j][c + 1] = c > 0 ? flg[j][1] : 0;
  }
  for (int j = 1; j <= nc; ++j) {
    const size_t c = flg[j].size() - 2;
    if (!r.has(8 * c)) return false;
    pts[j].assign(c + 2, TPOINT{});
    for (size_t k = 1; k <= c; ++k) {
      const int32_t x = r.s32le();
      const int32_t y = r.s32le();
      if (!inRange(x) || !inRange(y)) return false;
      pts[j][k] = {x, y};
    }
    pts[j][c + 1] = c > 0 ? pts[j][1] : TPOINT{};
  }

  int n = 1;
  for (int j = 1; j <= nc; ++j) {
    auto& P = pts[j];
    auto& F = flg[j];
    const int c = int(F.size()) - 2;
    const int start = n;
    nd.ContourStart[j] = static_cast<uint16_t>(start);
    bool allOff = false;
    // The loop below needs an on-curve point first. CORRECTPOINT1 rotates the contour to one; if
    // it finds none, the nodes have to be made from midpoints.
    if (c > 0 && !(F[1] & 1) && !CORRECTPOINT1(P, F)) allOff = true;
    // Running to c + 1 turns the copied first point into a closing node, where the segment back to
    // the start ends.
    for (int k = 1; k <= c + 1 && n < MAXPOINTS; ++k) {
      nd.Points[n] = {};
      nd.PointFlags[n] = 0;
      nd.Control1[n] = {};
      nd.Control2[n] = {};
      // Holds the place of the first node, whose position is known only when the midpoint of the
      // last and first off-curve points has been made.
      if (allOff && k == 1) {
        nd.PointFlags[n] = 0x80;
        ++n;
        continue;
      }
      const bool on = F[k] & 1;
      const bool prevOff = k >= 2 && !(F[k - 1] & 1);
      if (on) {
        nd.Points[n] = P[k];
        nd.QControl[n] = P[k];
        nd.PointFlags[n] = 0x80;
        if (prevOff) {
          nd.Control1[n] = P[k - 1];
          TTHMOD::CALCNODE1(nd, n);
        }
        ++n;
      } else if (prevOff) {
        const TPOINT& q = P[k - 1];
        // Two off-curve points in a row imply an on-curve point halfway. The halving truncates, so
        // 0 and 5 give 2, with distances of 2 and 3; Control1 is therefore replaced by the mirror
        // of Control2, which keeps both handles equal and in line.
        nd.Points[n] = {(P[k].x - q.x) / 2 + q.x, (P[k].y - q.y) / 2 + q.y};
        nd.PointFlags[n] = 0x40;
        nd.QControl[n] = P[k];
        nd.Control1[n] = q;
        nd.Control2[n] = P[k];
        TTHMOD::CALCNODE1(nd, n);
        TTHMOD::CALCNODE2(nd, n);
        nd.Control1[n] = {-nd.Control2[n].x, -nd.Control2[n].y};
        ++n;
      } else if (n - 1 >= start) {
        // An off-curve point after an on-curve one makes no node of its own: it becomes the
        // outgoing handle of the node before it.
        const int m = n - 1;
        nd.QControl[m] = P[k];
        nd.PointFlags[m] |= 0x40;
        nd.Control2[m] = P[k];
        TTHMOD::CALCNODE2(nd, m);
      }
    }
    if (allOff && n - 1 > start) {
      // Four off-curve points leave a placeholder and four midpoints, the last between points 4
      // and 1. That one closes the contour, so the placeholder takes its position; both get their
      // incoming handle from point 4, and the placeholder its outgoing one from point 1.
      const int last = n - 1;
      nd.Points[start] = nd.Points[last];
      nd.Control2[start] = {nd.QControl[last].x - nd.Points[start].x, nd.QControl[last].y - nd.Points[start].y};
      nd.PointFlags[last] = 0x80;
      if (last - 1 >= start) {
        const TPOINT q = nd.QControl[last - 1];
        nd.Control1[last] = {q.x - nd.Points[last].x, q.y - nd.Points[last].y};
        nd.Control1[start] = {q.x - nd.Points[start].x, q.y - nd.Points[start].y};
      }
    }
    nd.ContourCount[j] = static_cast<uint16_t>(n - start);
    // The closing node already has point c as its incoming handle, and the first node lies on the
    // same spot and needs it too. Node n - 2 is the one whose QControl is point c.
    if (!allOff && c > 0 && !(F[c] & 1) && n - 2 >= start) {
      const TPOINT q = nd.QControl[n - 2];
      nd.Control1[start] = {q.x - nd.Points[start].x, q.y - nd.Points[start].y};
    }
  }
  nd.NumPoints = static_cast<uint16_t>(n - 1);
  // quadratic handles shown as cubic ones: two thirds of their length
  const auto scale = [](int32_t v) { return static_cast<int32_t>(zelk::pround(2.0f * float(v) / 3.0f + 0.5f)); };
  // A cubic matches a quadratic when its handles reach two thirds of the way to the quadratic
  // control point. QControl keeps the unscaled point.
  for (int i = 1; i < n; ++i)
    for (TPOINT* p : {&nd.Control1[i], &nd.Control2[i]}) *p = {scale(p->x), scale(p->y)};
  return true;
}

}  // namespace

// 18 bytes also cover the record count, so GFSRECORDCOUNT, which checks no length, may be called
// once this holds.
bool GFSSIGNATUREOK(const uint8_t* head, size_t n) {
  return n >= 18 && head[5] == 'V' && head[6] == 'Y' && head[7] == 'K';
}

uint16_t GFSRECORDCOUNT(const uint8_t* head) { return zelk::getLE16(head + 16); }

int32_t LOADGFSGLYPH(const std::vector<uint8_t>& file, TNODES& nodes, uint16_t& code, uint32_t& full,
                     uint16_t glyph) {
  const size_t at = findRecord(file, glyph);
  if (at == 0) return 1;
  TTHMOD::TGLYPHDATA rec;
  std::copy_n(file.data() + at, RECORDSIZE, rec.raw.begin());
  code = rec.codeLow();
  full = uint32_t(rec.codeHigh()) * 65536u + rec.codeLow();
  auto local = NODESUNIT::newNodes();
  TDecoder d{file, 0, 0, false, {}};
  if (!d.entry(at, *local, true)) return 1;
  local->NumComponents = 0;
  nodes = *local;
  return 0;
}

bool CORRECTPOINT1(std::vector<TPOINT>& points, std::vector<uint8_t>& flags) {
  const int c = int(flags.size()) - 2;
  int i = 0;
  // Expects point 1 to be off-curve, so the search starts at 2. Flags off, off, on, on give the
  // order 3, 4, 1, 2; the copy behind the last point is then renewed to match the new first one.
  for (int k = 2; k <= c; ++k)
    if (flags[k] & 1) {
      i = k;
      break;
    }
  if (i == 0) return false;
  std::vector<TPOINT> p(points.size());
  std::vector<uint8_t> f(flags.size());
  int o = 1;
  for (int k = i; k <= c; ++k, ++o) {
    p[o] = points[k];
    f[o] = flags[k];
  }
  for (int k = 1; k < i; ++k, ++o) {
    p[o] = points[k];
    f[o] = flags[k];
  }
  p[c + 1] = p[1];
  f[c + 1] = f[1];
  points.swap(p);
  flags.swap(f);
  return true;
}

bool TRANSDIRECT(TNODES& nodes, int16_t dx, int16_t dy) {
  const int c = nodes.NumContours;
  const int last = c > 0 ? std::min<int>(nodes.ContourStart[c] + nodes.ContourCount[c], MAXPOINTS) : 0;
  // Control1 and Control2 are offsets from their node, so a shift leaves them alone.
  for (int i = 1; i <= last; ++i) {
    nodes.Points[i].x += dx;
    nodes.Points[i].y += dy;
    nodes.QControl[i].x += dx;
    nodes.QControl[i].y += dy;
  }
  return true;
}

bool TRANSFORMCOMP(TNODES& nodes, const TCOMP& comp) {
  const TPOINT offset = TTHMOD::COMPONENTOFFSET(comp);
  // The shift comes before the copy is taken, so the matrix step starts from shifted points in
  // both records.
  const int16_t dx = zelk::clamp16(offset.x), dy = zelk::clamp16(offset.y);
  TRANSDIRECT(nodes, dx, dy);
  NODESUNIT::TTRANS m;
  m.m11 = FDOTTOFLOAT(comp.m11());
  m.m12 = FDOTTOFLOAT(comp.m12());
  m.m21 = FDOTTOFLOAT(comp.m21());
  m.m22 = FDOTTOFLOAT(comp.m22());
  // One copy kept for every call: a composite places up to MAXCOMPONENTLOADS components, and a
  // fresh 570 KB record for each was most of the work.
  static thread_local const auto copy = NODESUNIT::newNodes();
  *copy = nodes;
  for (int c = 1; c <= nodes.NumContours; ++c) NODESUNIT::NTRANSCONTOUR(nodes, *copy, c, m, TPOINT{dx, dy});
  return true;
}

}  // namespace GLYPHLIST
