// The save driver: layout compile, symbol-font fix-up, automatic values, metric statistics,
// the table images and the call of the sfnt writer.
#include "fontio/tthmod_savefont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "fontio/layout_seam.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_names.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/hooklist.h"
#include "model/kernst.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_compcuts.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_flatsize.h"
#include "model/unistore.h"
#include "model/zelk3h_guides.h"
#include "model/zelk3h_records.h"

namespace OTMOD {

TLAYOUTCOMPILER& LAYOUTCOMPILER() {
  static TLAYOUTCOMPILER c;
  // every member stays empty until its subsystem installs it
  static const bool listed = [] {
    HOOKLIST::AWAITED(c.CREATEOT_CLASSES, "OTMOD::LAYOUTCOMPILER().CREATEOT_CLASSES");
    HOOKLIST::AWAITED(c.CREATEOT_1, "OTMOD::LAYOUTCOMPILER().CREATEOT_1");
    HOOKLIST::AWAITED(c.CREATEOT_2, "OTMOD::LAYOUTCOMPILER().CREATEOT_2");
    HOOKLIST::AWAITED(c.CREATEOT_GDEF, "OTMOD::LAYOUTCOMPILER().CREATEOT_GDEF");
    HOOKLIST::AWAITED(c.OTERROR, "OTMOD::LAYOUTCOMPILER().OTERROR");
    HOOKLIST::AWAITED(c.WRITEGDEF, "OTMOD::LAYOUTCOMPILER().WRITEGDEF");
    HOOKLIST::AWAITED(c.WRITEOTTABLE, "OTMOD::LAYOUTCOMPILER().WRITEOTTABLE");
    return true;
  }();
  (void)listed;
  return c;
}

bool FEATUREFILESACTIVE() { return ZELK3H::METRICS.FEATUREFILES != 0 && LAYOUTCOMPILER().installed(); }

}  // namespace OTMOD

namespace TTHMOD {

std::function<bool(const std::string& details)> FEATUREERRORDIALOG = HOOKLIST::AWAITED(FEATUREERRORDIALOG, "TTHMOD::FEATUREERRORDIALOG");
std::string LASTSAVEDFILE;

namespace {

using ZELK3H::METRICS;

const char* const OUTOFMEMORY = "there was not enough memory for the font being assembled";

// Whether the head table the save writes says that every lsb is its glyph's xMin (flags bit 1),
// as CREATEHMTXMAXP found it.
bool SAVEDLSBATXMIN = false;

// The entry of glyph g (0-based) read into the buffer kept for nesting depth `depth` (0 to
// MAXCOMPOSEDEPTH): the walks of composites read an entry at each level they are at, and a font of
// many composites is walked without a buffer made for each. Empty when nothing could be read.
const std::vector<uint8_t>& entryAtDepth(uint16_t g, int depth) {
  thread_local std::array<std::vector<uint8_t>, MAXCOMPOSEDEPTH + 1> buffers;
  std::vector<uint8_t>& e = buffers[size_t(depth)];
  UNISTORE::USSELECT(uint16_t(g + 1));
  e.resize(UNISTORE::USLENGTH());
  if (!e.empty() && !UNISTORE::USREAD(e.data(), uint32_t(e.size()))) e.clear();
  return e;
}

// The points and contours of a glyph with its components flattened to any depth, as a renderer
// counts them against maxCompositePoints and maxCompositeContours. A component that refers back
// to a glyph being counted, or nests past the depth a composite may have, adds nothing.
struct TFlatCounts {
  std::vector<int8_t> state;  // 0 not counted, 1 counted, -1 being counted
  std::vector<uint32_t> points, contours;
};

// The components the glyf writer leaves out (COMPONENTCUTS), found by glyph and component: the
// composites are measured as they are written.
struct TCuts {
  std::vector<TCOMPONENTCUT> list;
  bool has(uint16_t g, uint32_t component) const {
    const TCOMPONENTCUT key{g, uint16_t(component), false};
    const auto at = std::lower_bound(list.begin(), list.end(), key, [](const TCOMPONENTCUT& a, const TCOMPONENTCUT& b) {
      return a.glyph != b.glyph ? a.glyph < b.glyph : a.component < b.component;
    });
    return at != list.end() && at->glyph == g && at->component == component;
  }
};

void flatCounts(uint16_t g, TFlatCounts& c, int depth, const TCuts& cuts) {
  if (c.state[g] != 0) return;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  c.state[g] = -1;
  uint32_t pts = 0, cts = 0;
  if (rec.numberOfContours() > 0) {
    pts = rec.points();
    cts = uint32_t(rec.numberOfContours());
  } else if (rec.numberOfContours() < 0 && rec.components() > 0 && depth <= MAXCOMPOSEDEPTH) {
    const std::vector<uint8_t>& e = entryAtDepth(g, depth);
    if (!e.empty()) {
      const size_t at = 1 + size_t(rec.instructionLength());
      for (size_t k = 0; k < rec.components() && at + 18 * (k + 1) <= e.size(); ++k) {
        const uint16_t cg = zelk::getBE16(e.data() + at + 18 * k + 2);
        if (cg >= NUMGLYPHS || cuts.has(g, uint32_t(k + 1))) continue;
        flatCounts(cg, c, depth + 1, cuts);
        if (c.state[cg] != 1) continue;
        pts += c.points[cg];
        cts += c.contours[cg];
      }
    }
  }
  c.state[g] = 1;
  c.points[g] = std::min<uint32_t>(pts, 0xFFFF);
  c.contours[g] = std::min<uint32_t>(cts, 0xFFFF);
}

// The bounding box of a composite whose components (at any depth) are only moved, never scaled,
// and placed by x/y offsets: the union of the moved boxes of its simple components. False when
// some component is scaled, placed by point numbers, nests too deep or its data is short;
// the composite is then assembled point by point.
struct TBoxCache {
  std::vector<int8_t> state;  // 0 unknown, 1 known, -1 not by offsets alone
  std::vector<NODESUNIT::TBOUND> box;
  std::vector<uint8_t> empty;  // 1: the glyph has no points at all
  // the same union of the boxes its simple components hold, which may be off their points: a
  // composite that holds this box came so from a font and keeps it
  std::vector<NODESUNIT::TBOUND> held;
  // 1: the glyph's points, drawn out with its components, reach past the 16-bit coordinates a box
  // holds (a damaged coordinate or offset far off)
  std::vector<uint8_t> far;
};

// True when a box worked out in 32 bits is past what a 16-bit box field holds.
bool pastSixteenBits(int64_t xMin, int64_t yMin, int64_t xMax, int64_t yMax) {
  return xMin < INT16_MIN || yMin < INT16_MIN || xMax > INT16_MAX || yMax > INT16_MAX;
}

// A box being joined from moved boxes.
struct TBoxUnion {
  bool any = false;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  void add(const NODESUNIT::TBOUND& b, int32_t dx, int32_t dy) {
    const int32_t x0 = b.xMin + dx, x1 = b.xMax + dx, y0 = b.yMin + dy, y1 = b.yMax + dy;
    if (!any) {
      xMin = x0; xMax = x1; yMin = y0; yMax = y1;
      any = true;
    } else {
      xMin = std::min(xMin, x0); xMax = std::max(xMax, x1);
      yMin = std::min(yMin, y0); yMax = std::max(yMax, y1);
    }
  }
  NODESUNIT::TBOUND box() const {
    return any ? NODESUNIT::TBOUND{zelk::wrap16(yMax), zelk::wrap16(yMin), zelk::wrap16(xMax), zelk::wrap16(xMin)}
               : NODESUNIT::TBOUND{};
  }
  bool far() const { return any && pastSixteenBits(xMin, yMin, xMax, yMax); }
};

// The box of the points of simple glyph g (0-based) as its entry holds them: the box its glyf
// header came with may be off them (a glyph data file keeps that box too), and a composite takes
// the box of the points. The box the glyph holds where its entry is of another kind.
NODESUNIT::TBOUND simpleBox(uint16_t g, bool* far = nullptr) {
  const TGLYPHDATA& rec = GLYPHDATA[g];
  const int n = rec.numberOfContours();
  if (n <= 0) return rec.box();
  thread_local std::string scratch;
  thread_local std::vector<uint8_t> flags;
  thread_local std::vector<NODESUNIT::TPOINT> points;
  const std::string_view whole = UNISTORE::STORE().entryView(static_cast<uint16_t>(g + 1), scratch);
  const uint32_t L = rec.instructionLength();
  if (whole.size() < 1u + L) return rec.box();
  const auto* part = reinterpret_cast<const uint8_t*>(whole.data()) + (1u + L);
  const size_t size = whole.size() - (1u + L);
  points.clear();
  if (static_cast<uint8_t>(whole[0]) == ENTRY_RAW) {
    if (!RAWPOINTS(part, size, n, rec.points(), flags, points)) return rec.box();
  } else if (static_cast<uint8_t>(whole[0]) == ENTRY_TRUETYPE) {
    // per contour its point count (16 bits) and a flag byte per point, then x and y (32 bits
    // each) per point
    size_t at = 0, count = 0;
    for (int k = 0; k < n; ++k) {
      if (at + 2 > size) return rec.box();
      const uint16_t c = zelk::getLE16(part + at);
      at += 2 + size_t(c);
      count += c;
    }
    if (at + 8 * count != size) return rec.box();
    for (size_t i = 0; i < count; ++i, at += 8)
      points.push_back({static_cast<int32_t>(zelk::getLE32(part + at)), static_cast<int32_t>(zelk::getLE32(part + at + 4))});
  }
  if (points.empty()) return rec.box();
  int32_t xMin = points[0].x, xMax = xMin, yMin = points[0].y, yMax = yMin;
  for (const NODESUNIT::TPOINT& q : points) {
    xMin = std::min(xMin, q.x);
    xMax = std::max(xMax, q.x);
    yMin = std::min(yMin, q.y);
    yMax = std::max(yMax, q.y);
  }
  if (far) *far = pastSixteenBits(xMin, yMin, xMax, yMax);
  return NODESUNIT::TBOUND{zelk::wrap16(yMax), zelk::wrap16(yMin), zelk::wrap16(xMax), zelk::wrap16(xMin)};
}

// True when composite g (0-based), at any depth, places a component by matching two points.
// Assembly puts such a component at its own position, which is not where renderers draw it.
// Each glyph is looked at once (known: 0 not yet, 1 yes, -1 no or being looked at), so that
// composites made of many copies of the next are not walked copy by copy.
bool placedByPoints(uint16_t g, std::vector<int8_t>& known, int depth = 0) {
  if (known[g] != 0) return known[g] > 0;
  known[g] = -1;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  if (rec.components() == 0 || depth > MAXCOMPOSEDEPTH) return false;
  const std::vector<uint8_t>& e = entryAtDepth(g, depth);
  if (e.empty()) return false;
  const size_t at = 1 + size_t(rec.instructionLength());
  if (at + 18 * size_t(rec.components()) > e.size()) return false;
  for (uint32_t k = 0; k < rec.components(); ++k) {
    NODESUNIT::TCOMP comp;
    std::copy_n(e.data() + at + 18 * k, 18, comp.raw.begin());
    if (!(comp.flags() & NODESUNIT::ARGS_ARE_XY_VALUES) ||
        (comp.glyph() < NUMGLYPHS && comp.glyph() != g && placedByPoints(comp.glyph(), known, depth + 1))) {
      known[g] = 1;
      return true;
    }
  }
  return false;
}

bool offsetBox(uint16_t g, TBoxCache& c, int depth, std::vector<uint8_t>& entry, const TCuts& cuts) {
  if (c.state[g] != 0) return c.state[g] > 0;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  const bool composite = rec.numberOfContours() < 0 || rec.components() > 0;
  if (!composite) {
    c.state[g] = 1;
    bool far = false;
    c.box[g] = simpleBox(g, &far);
    c.far[g] = far;
    c.held[g] = rec.box();
    c.empty[g] = rec.numberOfContours() == 0;
    return true;
  }
  c.state[g] = -1;  // also guards against a component that refers back to this glyph
  if (depth > MAXCOMPOSEDEPTH) return false;
  const std::vector<uint8_t>& e = entryAtDepth(g, depth);
  if (e.empty()) return false;
  const size_t at = 1 + size_t(rec.instructionLength());
  if (at + 18 * size_t(rec.components()) > e.size()) return false;
  TBoxUnion points, held;
  for (uint32_t k = 0; k < rec.components(); ++k) {
    if (cuts.has(g, k + 1)) continue;  // not written
    NODESUNIT::TCOMP comp;
    std::copy_n(e.data() + at + 18 * k, 18, comp.raw.begin());
    const uint16_t f = comp.flags();
    if (!(f & NODESUNIT::ARGS_ARE_XY_VALUES) ||
        (f & (NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO)))
      return false;
    const uint16_t cg = comp.glyph();
    if (cg >= NUMGLYPHS || !offsetBox(cg, c, depth + 1, entry, cuts)) return false;
    if (c.empty[cg]) continue;
    c.far[g] |= c.far[cg];
    points.add(c.box[cg], comp.arg1(), comp.arg2());
    held.add(c.held[cg], comp.arg1(), comp.arg2());
  }
  c.state[g] = 1;
  c.empty[g] = !points.any;
  c.box[g] = points.box();
  c.far[g] |= points.far();
  c.held[g] = held.box();
  return true;
}

// The contour boxes of the simple glyphs composites scale, each glyph read (and decoded from its
// raw form) once however many composites draw it in.
struct TPartBoxes {
  std::vector<int8_t> state;    // 0 not read, 1 boxed, 2 nothing stored (opens without contours), -1 cannot be boxed
  std::vector<uint32_t> first;  // the glyph's first box in boxes
  std::vector<int64_t> slots;   // nodes with implied ones, the closing nodes and the gaps of its contours
  struct TBox {
    int64_t x0, y0, x1, y1;
  };
  std::vector<TBox> boxes;  // a box for each contour, in outline order
  std::vector<uint16_t> opened;  // the parts of the composite being boxed (kept from one to the next)
  explicit TPartBoxes(uint32_t n) : state(n, 0), first(n, 0), slots(n, 0) {}
};

// Reads the contour boxes of simple glyph cg into parts (once); its state.
int8_t partBoxes(uint16_t cg, TPartBoxes& parts, std::vector<uint8_t>& part) {
  if (parts.state[cg] != 0) return parts.state[cg];
  parts.state[cg] = -1;
  const TGLYPHDATA& part_rec = GLYPHDATA[cg];
  const int16_t nc = part_rec.numberOfContours();
  if (part_rec.components() != 0 || nc < 0 || nc > MAXDECODECONTOURS) return -1;
  UNISTORE::USSELECT(uint16_t(cg + 1));
  part.resize(UNISTORE::USLENGTH());
  if (part.empty()) return parts.state[cg] = 2;
  if (!UNISTORE::USREAD(part.data(), uint32_t(part.size()))) return -1;
  if (part[0] == ENTRY_RAW) {  // boxed from the type 1 form it decodes to
    static std::vector<uint8_t> decoded;
    if (!RAWTODECODED(part.data(), part.size(), part_rec, decoded)) return -1;
    part.swap(decoded);
  }
  const size_t L = part_rec.instructionLength();
  if (part[0] != ENTRY_TRUETYPE || 1 + L > part.size()) return -1;
  constexpr int64_t LIMIT = int64_t(1) << 30;
  zelk::ByteReader r(part);
  r.skip(1 + L);
  std::vector<uint16_t> sizes(size_t(nc), 0);
  for (auto& n : sizes) {
    n = r.u16le();
    if (n == 0 || !r.skip(n)) return -1;  // an empty contour is boxed from a stray slot
  }
  const size_t from = parts.boxes.size();
  int64_t slots = 0;
  for (uint16_t n : sizes) {
    if (!r.has(8 * size_t(n))) {
      parts.boxes.resize(from);
      return -1;
    }
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const int64_t x = r.s32le(), y = r.s32le();
      if (i == 0 || x < x0) x0 = x;
      if (i == 0 || x > x1) x1 = x;
      if (i == 0 || y < y0) y0 = y;
      if (i == 0 || y > y1) y1 = y;
    }
    if (x0 < -LIMIT || x1 > LIMIT || y0 < -LIMIT || y1 > LIMIT) {
      parts.boxes.resize(from);
      return -1;
    }
    parts.boxes.push_back({x0, y0, x1, y1});
    slots += 2 * int64_t(n) + 3;  // nodes with implied ones, the closing node and the gap
  }
  parts.first[cg] = uint32_t(from);
  parts.slots[cg] = slots;
  return parts.state[cg] = 1;
}

// p / 16384 rounded to a whole number, halves to even: for |p| below 2^62 the same as rounding
// the product of a 2.14 factor and a whole coordinate held in long double (exact, as it fits
// 64 bits of mantissa).
int64_t roundF2Dot14(int64_t p) {
  const int64_t q = p >> 14;  // towards minus infinity
  const int64_t rest = p - q * 16384;
  return rest > 8192 || (rest == 8192 && (q & 1) != 0) ? q + 1 : q;
}

// The bounding box of a composite of simple glyphs placed by x/y offsets, some of them scaled
// along the axes (no rotation or skew), as assembling the composite point by point would give
// it, without assembling it. A scale along one axis maps each coordinate on its own and keeps
// their order (or reverses it), so each contour's box maps corner to corner; the contour boxes
// are then joined in outline order exactly as the outline's box is. False (the composite is then
// assembled) when a component is nested, rotated, placed by point numbers or by an offset scaled
// with it, not a TrueType entry (decoded or raw), when a mapped coordinate would wrap around, or
// when the assembled outline would not fit one outline record.
bool scaledBox(uint16_t g, std::vector<uint8_t>& entry, std::vector<uint8_t>& part, NODESUNIT::TBOUND& out,
               const TCuts& cuts, TPartBoxes& parts) {
  using NODESUNIT::TRECT;
  if (NODESUNIT::FPOSTSCRIPT == 1) return false;  // the outline would be boxed with cubic handles
  const TGLYPHDATA& rec = GLYPHDATA[g];
  const uint32_t count = rec.components();
  if (rec.numberOfContours() >= 0 || count == 0 || count > uint32_t(MAXDECODECOMPONENTS)) return false;
  UNISTORE::USSELECT(uint16_t(g + 1));
  entry.resize(UNISTORE::USLENGTH());
  if (entry.empty() || !UNISTORE::USREAD(entry.data(), uint32_t(entry.size()))) return false;
  const size_t at = 1 + size_t(rec.instructionLength());
  if (entry[0] != ENTRY_TRUETYPE || at + 18 * size_t(count) > entry.size()) return false;

  // One coordinate (within 2^30) moved by the offset a and scaled about it, as the outline
  // transform does: a + (m / 16384) * v rounded, halves to even.
  auto map = [](int64_t v, int16_t a, int16_t m, int64_t& result) {
    result = a + roundF2Dot14(int64_t(m) * v);
    return result >= -32768 && result <= 32767;
  };
  TRECT box{};
  int64_t contours = 0, slots = 0;
  std::vector<uint16_t>& opened = parts.opened;
  opened.clear();
  for (uint32_t k = 0; k < count; ++k) {
    if (cuts.has(g, k + 1)) continue;  // not written
    NODESUNIT::TCOMP comp;
    std::copy_n(entry.data() + at + 18 * k, 18, comp.raw.begin());
    const uint16_t f = comp.flags();
    if (!(f & NODESUNIT::ARGS_ARE_XY_VALUES)) return false;
    const bool scaled =
        (f & (NODESUNIT::WE_HAVE_A_SCALE | NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE | NODESUNIT::WE_HAVE_A_TWO_BY_TWO)) != 0;
    if (scaled && (comp.m12() != 0 || comp.m21() != 0 || (f & NODESUNIT::SCALED_COMPONENT_OFFSET))) return false;
    const uint16_t cg = comp.glyph();
    if (cg >= NUMGLYPHS) return false;
    const int8_t state = partBoxes(cg, parts, part);
    if (state < 0) return false;
    if (state == 2) continue;  // nothing stored: the component opens without contours
    opened.push_back(cg);
    const int16_t nc = GLYPHDATA[cg].numberOfContours();
    for (int16_t i = 0; i < nc; ++i) {
      const TPartBoxes::TBox& pb = parts.boxes[parts.first[cg] + uint32_t(i)];
      TRECT c{};
      if (!scaled) {
        c = {int32_t(pb.x0 + comp.arg1()), int32_t(pb.y0 + comp.arg2()), int32_t(pb.x1 + comp.arg1()),
             int32_t(pb.y1 + comp.arg2())};
      } else {
        int64_t l = 0, rr = 0, t = 0, b = 0;
        if (!map(pb.x0, comp.arg1(), comp.m11(), l) || !map(pb.x1, comp.arg1(), comp.m11(), rr) ||
            !map(pb.y0, comp.arg2(), comp.m22(), t) || !map(pb.y1, comp.arg2(), comp.m22(), b))
          return false;
        c = {int32_t(std::min(l, rr)), int32_t(std::min(t, b)), int32_t(std::max(l, rr)), int32_t(std::max(t, b))};
      }
      box = NODESUNIT::ADDRECTS(box, c);
    }
    slots += parts.slots[cg];
    contours += nc;
  }
  if (contours >= NODESUNIT::MAXCONTOURS || slots + 1 > NODESUNIT::MAXPOINTS) return false;
  // Opening a glyph marks its entry as decoded; assembling opens the composite and every part.
  GLYPHDATA[g].setDecodedMark(-1);
  for (uint16_t cg : opened) GLYPHDATA[cg].setDecodedMark(-1);
  out = contours == 0 ? NODESUNIT::TBOUND{}
                      : NODESUNIT::TBOUND{zelk::wrap16(box.Bottom), zelk::wrap16(box.Top), zelk::wrap16(box.Right),
                                           zelk::wrap16(box.Left)};
  return true;
}

void put16(uint8_t* img, int off, int32_t v) { zelk::putBE16(img + off, uint16_t(v)); }
void put32(uint8_t* img, int off, uint32_t v) { zelk::putBE32(img + off, v); }

// Layout compile; false when the save stops (result set in `result`).
bool compileLayout(TSAVERESULT& result) {
  auto& lc = OTMOD::LAYOUTCOMPILER();
  const uint16_t N = NUMGLYPHS;
  if (!OTMOD::FEATUREFILESACTIVE() || !(METRICS.LAYOUTSTATE & 1) || ZELK3H::OTRECORD.COUNT < 1) return true;
  GROUPS::GROUP_CLEARGLYPHS();
  auto step = [&](int32_t failStage, auto&& fn) {
    try {
      fn();
      return true;
    } catch (...) {
      ETRACK = failStage;
      result = TSAVERESULT::FAILED;
      return false;
    }
  };
  if (!step(105, [&] { ETRACK = lc.CREATEOT_CLASSES(N); })) return false;
  if (!step(106, [&] { ETRACK += lc.CREATEOT_1(N); })) return false;
  int32_t flags = 0;
  if (!step(107, [&] { flags = lc.CREATEOT_2(1, N) | lc.CREATEOT_2(2, N); })) return false;
  ETRACK += flags & 2;
  if (ETRACK != 0) {
    const std::string details = lc.OTERROR() + "\r" + "Ignore and continue saving?";
    if (FEATUREERRORDIALOG && !FEATUREERRORDIALOG(details)) {
      GROUPS::GROUP_CLEAREXTERNALGROUPS();
      result = TSAVERESULT::CANCELLED;
      return false;
    }
  }
  if (ZELK3H::GOTGDEF > 0 && !step(108, [&] { lc.CREATEOT_GDEF(N); })) return false;
  return true;
}

void symbolFixup() {
  auto& m = METRICS;
  m.SYMBOL = (m.ulCodePageRange[0] & 0x80000000u) && !MAPSUNICODETEXT() ? -1 : 0;
  if (m.SYMBOL != 0 && GETCMAP(0xF020) == 0) {
    const uint16_t space = GETCMAP(0x0020);
    if (space != 0) SETCMAP(space, 0xF020, 1);
  }
  if (m.usBreakChar == 0xF020) m.usBreakChar = 0;
  if (m.usBreakChar == 0) m.usBreakChar = m.SYMBOL != 0 ? 0xF020 : 0x0020;
}

void fillImages() {
  auto& m = METRICS;
  uint8_t* head = HEADTABLE.data();
  put32(head, 0, 0x00010000u);
  put32(head, 4, uint32_t(m.fontRevision));
  uint16_t flags = m.headFlags;
  if (SAVEDLSBATXMIN) flags |= 0x0002;
  else flags &= uint16_t(~0x0002);
  if (m.HINTSTATE != 3) flags &= uint16_t(~0x0014);
  if (m.HDMXSTATE == 3) flags |= 0x0010;
  put16(head, 16, flags);
  put16(head, 18, m.unitsPerEm);
  put32(head, 20, uint32_t(uint64_t(m.created) >> 32));
  put32(head, 24, uint32_t(m.created));
  put32(head, 28, uint32_t(uint64_t(m.modified) >> 32));
  put32(head, 32, uint32_t(m.modified));
  put16(head, 44, m.macStyle);
  put16(head, 46, OUTPUTTYPE == 1 ? 3 : m.lowestRecPPEM);
  put16(head, 48, m.fontDirectionHint);
  put16(head, 52, 0);

  uint8_t* maxp = MAXPTABLE.data();
  uint16_t depth = m.maxComponentDepth;
  if (zelk::getBE16(maxp + 12) == 0) depth = 0;
  else if (depth == 0) depth = 1;
  put16(maxp, 30, depth);

  uint8_t* hhea = HHEATABLE.data();
  put16(hhea, 4, m.ascender);
  put16(hhea, 6, m.descender);
  put16(hhea, 8, m.lineGap);
  put16(hhea, 18, m.caretSlopeRise);
  put16(hhea, 20, m.caretSlopeRun);
  put16(hhea, 22, m.caretOffset);

  uint8_t* os2 = OS2TABLE.data();
  // The font's own table version is kept: version 1 ends after the code-page ranges, versions 2
  // to 4 hold the fields written here, version 5 adds the optical size range (kept in the image).
  // A missing table (version 0 in the image) or an unknown version becomes version 3 (2 for CFF
  // outlines).
  const uint16_t version = zelk::getBE16(os2);
  const bool latinAsOpened = version != 0 && (zelk::getBE32(os2 + 42) & 1) == (m.ulUnicodeRange[0] & 1) &&
                             (zelk::getBE32(os2 + 78) & 1) == (m.ulCodePageRange[0] & 1);
  if (version < 1 || version > 5) put16(os2, 0, OUTPUTTYPE == 1 ? 2 : 3);
  put16(os2, 4, m.usWeightClass);
  put16(os2, 6, m.usWidthClass);
  put16(os2, 8, m.fsType);
  const int16_t sizes[10] = {m.ySubscriptXSize,   m.ySubscriptYSize,   m.ySubscriptXOffset, m.ySubscriptYOffset,
                             m.ySuperscriptXSize, m.ySuperscriptYSize, m.ySuperscriptXOffset,
                             m.ySuperscriptYOffset, m.yStrikeoutSize,  m.yStrikeoutPosition};
  for (int k = 0; k < 10; ++k) put16(os2, 10 + 2 * k, sizes[k]);
  put16(os2, 30, m.sFamilyClass);
  std::copy(m.panose.begin(), m.panose.end(), os2 + 32);
  std::copy(m.achVendID.begin(), m.achVendID.end(), os2 + 58);
  put16(os2, 62, m.fsSelection);
  put16(os2, 68, m.sTypoAscender);
  put16(os2, 70, m.sTypoDescender);
  put16(os2, 72, m.sTypoLineGap);
  put16(os2, 74, m.usWinAscent);
  put16(os2, 76, m.usWinDescent);
  put16(os2, 86, m.sxHeight);
  put16(os2, 88, m.sCapHeight);
  put16(os2, 90, m.usDefaultChar);
  put16(os2, 92, m.usBreakChar);

  std::array<uint32_t, 4> ur = m.ulUnicodeRange;
  std::array<uint32_t, 2> cp = m.ulCodePageRange;
  if (m.SYMBOL != 0) {
    ur[1] |= 0x10000000u;
    cp[0] = 0x80000000u;
    cp[1] = 0;
  }
  if (CMAPEX::CMAP2EX.Count == 0) ur[1] &= ~0x02000000u;
  else ur[1] |= 0x02000000u;
  if (OUTPUTTYPE == 1) cp[0] = m.ulCodePageRange[0] & 0x7FE5FFFFu;
  // The Latin 1 code page and the Basic Latin range imply each other; while both bits are those
  // of the opened font's table, the font's own bits stand.
  const uint32_t latin = latinAsOpened ? 0 : 1;
  if (m.ulUnicodeRange[0] & 1) cp[0] = m.ulCodePageRange[0] | latin;
  if (cp[0] & 1) ur[0] = m.ulUnicodeRange[0] | latin;
  for (int k = 0; k < 4; ++k) put32(os2, 42 + 4 * k, ur[k]);
  put32(os2, 78, cp[0]);
  put32(os2, 82, cp[1]);
  // The font's own context length stands unless layout tables compiled from feature files
  // replace the ones it came with.
  put16(os2, 94, METRICS.LAYOUTSTATE == 3 || !OTMOD::FEATUREFILESACTIVE() ? m.usMaxContext : 0);

  const CMAPEX::TCMAP2& map = CMAPEX::CMAP2;
  uint32_t first = 0;
  for (uint32_t s = 1; s <= map.Count && first < 0x20; ++s) {
    first = map.StartCode[s];
    if (map.StartCode[s] < 0x20 && map.EndCode[s] >= 0x20) first = 0x20;
  }
  if (first < 0x20) first = 0;
  uint32_t last = (first != 0 && map.Count > 0) ? map.EndCode[map.Count] : 0;
  // a font that maps characters beyond the basic plane gives the largest value the field holds
  if (CMAPEX::CMAP2EX.Count > 0) last = 0xFFFF;
  put16(os2, 64, int32_t(m.SYMBOL != 0 ? 0xF020 : first));
  put16(os2, 66, int32_t(last));

  uint8_t* post = POSTTABLE.data();
  put32(post, 0, OUTPUTTYPE == 1 ? 0x00030000u : 0x00020000u);
  put32(post, 4, uint32_t(m.italicAngle));
  put16(post, 8, m.underlinePosition);
  put16(post, 10, m.underlineThickness);
  put32(post, 12, uint32_t(m.isFixedPitch & 0xFFFF) << 16);
}

}  // namespace

// ---- CONFIXED --------------------------------------------------------------------------------------
int16_t CONFIXED(int32_t value) {
  const int16_t h = int16_t(uint32_t(value) >> 16);
  const uint16_t l = uint16_t(uint32_t(value) & 0xFFFF);
  const float f = float(zelk::pround(float(l) / 6.5536f));
  const float sum = 10.0f * (float(h) + f / 10000.0f) + 0.5f;
  return int16_t(zelk::pround(sum));
}

// ---- DOAUTOS ---------------------------------------------------------------------------------------
namespace {
// The long metrics hmtx is written with, counted from the advances it is written with (HMTX): in a
// monospaced font, which may hold several widths (zero-width marks, double-width glyphs), the
// glyphs at the end that share the last advance are written with their left side bearings alone
// (LSBLIST; at least the first three keep long metrics); in any other font every glyph keeps its own.
void countLongMetrics() {
  const uint16_t N = NUMGLYPHS;
  if (METRICS.FIXEDPITCH == 0) {
    NUMHMETRICS = N;
    EXTRAHMETRICS = 0;
    return;
  }
  uint16_t longCount = N;
  while (longCount > 3 && HMTX[longCount].advance() == HMTX[longCount - 1].advance()) --longCount;
  NUMHMETRICS = std::min<uint16_t>(longCount, N);
  EXTRAHMETRICS = uint16_t(N - NUMHMETRICS);
  for (uint32_t g = NUMHMETRICS; g < N; ++g) LSBLIST[g - NUMHMETRICS + 1] = HMTX[g + 1].lsb();
}
}  // namespace

void DOAUTOS(bool autoValues, bool dauto) {
  auto& m = METRICS;
  m.isFixedPitch = m.FIXEDPITCH != 0 ? 1 : 0;
  countLongMetrics();
  if (autoValues) {
    const int32_t u = m.unitsPerEm;
    const int32_t w = std::abs(int32_t(int16_t(m.usWinDescent)));
    m.sTypoAscender = zelk::wrap16(u - w);
    m.sTypoDescender = zelk::wrap16(-w);
    m.sTypoLineGap = zelk::wrap16(int32_t(m.usWinAscent) + w - u);
    m.ascender = m.sTypoAscender;
    m.descender = m.sTypoDescender;
    m.lineGap = m.sTypoLineGap;
    auto scaled = [u](int32_t k) { return zelk::wrap16(zelk::pround(float(u) * float(k) / 2048.0f)); };
    m.ySubscriptXSize = m.ySubscriptYSize = m.ySuperscriptXSize = m.ySuperscriptYSize = scaled(1351);
    m.ySubscriptXOffset = m.ySuperscriptXOffset = 0;
    m.ySubscriptYOffset = scaled(220);
    m.ySuperscriptYOffset = scaled(565);
    m.yStrikeoutSize = zelk::wrap16(zelk::pround(float(m.sxHeight) / 10.0f));
    m.yStrikeoutPosition = zelk::wrap16(zelk::pround(float(m.sxHeight) / 2.4f));
    m.lowestRecPPEM = 8;
    m.fontDirectionHint = 0;
    m.caretOffset = 0;
    ZELK3H::GETSLOPE(CONFIXED(m.italicAngle), m.caretSlopeRise, m.caretSlopeRun);
  }
  auto& pan = m.panose;
  if (m.SYMBOL != 0) {
    pan[0] = 5;  // bFamilyType
    pan[2] = 1;  // bWeight
    pan[4] = 1;  // bContrast
  }
  // (a font that is not a symbol font keeps family type 5, Latin Pictorial, when it has it: that
  // is its own classification, not a left-over of the symbol flag)
  if (dauto) {
    if (m.FIXEDPITCH != 0) {
      pan[3] = (pan[0] == 3 || pan[0] == 5) ? 3 : 9;
    } else {
      const uint16_t wc = m.usWidthClass;
      pan[3] = wc < 3 ? 8 : (wc <= 4 ? 6 : (wc == 5 ? 4 : (wc <= 7 ? 5 : 7)));
    }
    if (m.italicAngle != 0) pan[7] = 9;
    if (m.SYMBOL != 0) pan[0] = 5;
    const int hi = uint16_t(m.sFamilyClass) >> 8;
    if (hi == 10) pan[0] = 3;
    if (hi == 8) pan[1] = 11;
    const int64_t wt = zelk::pround((double(m.usWeightClass) + 100.0) / 100.0);
    pan[2] = uint8_t(wt < 2 || wt > 11 ? 0 : wt);
    if (m.sxHeight > 0 && m.sCapHeight > 0) {
      const double ratio = double(m.sxHeight) / double(m.sCapHeight);
      pan[9] = ratio < 0.5 ? 2 : (ratio > 0.66 ? 4 : 3);
    }
  }
  m.macStyle &= 0x13;
  m.fsSelection &= uint16_t(~0x0021);  // italic and bold follow the style; other bits stay
  if (m.fsSelection & 0x02) m.macStyle |= 0x04;
  if (m.fsSelection & 0x08) m.macStyle |= 0x08;
  if (m.usWidthClass < 4) m.macStyle |= 0x20;
  if (m.usWidthClass > 6) m.macStyle |= 0x40;
  if (m.macStyle & 0x01) m.fsSelection |= 0x20;
  if (m.macStyle & 0x02) m.fsSelection |= 0x01;
  // Regular: while the weight, the width and the bold and italic bits are those of the opened
  // font's OS/2 table, the font's own regular bit stands. A new font, or one whose style changed,
  // gets it derived: never beside bold or italic; set for the plain weight and width, and kept
  // where the font itself says so (a regular style of another weight).
  const uint8_t* os2 = OS2TABLE.data();
  const bool styleAsOpened = zelk::getBE16(os2) != 0 && zelk::getBE16(os2 + 4) == m.usWeightClass &&
                             zelk::getBE16(os2 + 6) == m.usWidthClass &&
                             (zelk::getBE16(os2 + 62) & 0x21) == (m.fsSelection & 0x21);
  if (styleAsOpened) {
    // the font's own regular bit
  } else if (m.fsSelection & 0x21) {
    m.fsSelection &= uint16_t(~0x0040);
  } else if (m.usWidthClass == 5 && m.usWeightClass == 400) {
    m.fsSelection |= 0x40;
  }
}

// ---- CREATEHMTXMAXP --------------------------------------------------------------------------------
namespace {
// The composites whose hmtx pair CREATEHMTXMAXP set to the metrics of the glyph lending them, each
// with the pair it keeps in the open font (hmtx index, pair).
std::vector<std::pair<uint32_t, THMETRIC>> LENTOWN;

// Puts the composites' own pairs back once the tables are written, however the save ends.
struct TLentOwnBack {
  TLentOwnBack() = default;
  TLentOwnBack(const TLentOwnBack&) = delete;
  TLentOwnBack& operator=(const TLentOwnBack&) = delete;
  ~TLentOwnBack() {
    for (const auto& [entry, own] : LENTOWN) HMTXW()[entry] = own;
    LENTOWN.clear();
    if (LENDMASTERSBACK) LENDMASTERSBACK();
  }
};
}  // namespace

int32_t MOVEDLENDER(uint16_t g, const std::function<THMETRIC(int32_t)>& metricOf, bool* apart, bool* masters,
                    bool* lacking) {
  if (apart) *apart = false;
  if (masters) *masters = false;
  if (lacking) *lacking = false;
  const TGLYPHDATA& rec = GLYPHDATA[g];
  if (rec.components() == 0 || rec.components() > NODESUNIT::MAXCOMPONENTS) return -1;
  const int32_t lender = METRICSLENDER(g);
  if (lender == int32_t(g) || lender < 0 || lender >= int32_t(NUMGLYPHS)) return -1;
  // The lender and the composite itself each judged against their own advance and origin as the
  // font came: a change taken back leaves both as they were, and the composite keeps its pair.
  const auto asOpened = [&metricOf](int32_t c) {
    const THMETRIC m = metricOf(c);
    return METRICSASOPENED(uint16_t(c), m.advance(), int32_t(GLYPHDATA[c].xMin()) - m.lsb());
  };
  // The lender's masters judged the same way: while they move its advance and origin as they came,
  // the composite's masters are left as they are.
  // (asked only where the font written carries masters)
  const int atMasters = masters && LENDERMASTERS ? LENDERMASTERS(g, uint16_t(lender)) : 0;
  if (asOpened(lender) && asOpened(g) && atMasters == 0) return -1;
  // (3: it lacks a master the lender's moves need)
  if (atMasters == 2 || atMasters == 3 ||
      (atMasters == 0 && MASTERADVANCESAPART && MASTERADVANCESAPART(g, uint16_t(lender)))) {
    if (apart) *apart = true;
    if (lacking) *lacking = atMasters == 3;
    return -1;
  }
  if (masters) *masters = atMasters == 1;
  return lender;
}

bool KEEPSOWNMETRICS(uint16_t g) {
  if (g >= NUMGLYPHS || GLYPHDATA[g].components() == 0) return false;
  const int32_t lender = METRICSLENDER(g);
  if (lender == int32_t(g) || lender < 0 || lender >= int32_t(NUMGLYPHS)) return false;
  bool apart = false, masters = false;
  if (MOVEDLENDER(g, [](int32_t c) { return HMTX[c + 1]; }, &apart, &masters) >= 0) return false;
  return apart || (ADVANCESVARYAPART && ADVANCESVARYAPART(g, uint16_t(lender)));
}

int32_t CREATEHMTXMAXP() {
  auto& m = METRICS;
  const uint32_t N = NUMGLYPHS;
  HEADTABLE.fill(0);
  HHEATABLE.fill(0);
  put32(HHEATABLE.data(), 0, 0x00010000u);
  put16(HHEATABLE.data(), 34, NUMHMETRICS);
  MAXPTABLE.fill(0);
  put32(MAXPTABLE.data(), 0, OUTPUTTYPE == 1 ? 0x00005000u : 0x00010000u);
  put16(MAXPTABLE.data(), 4, int32_t(N));
  EXTRAHMETRICS = 0;

  int32_t bxMin = 16000, byMin = 16000, bxMax = -16000, byMax = -16000;
  int32_t minLsb = 16000, minRsb = 16000, maxExtent = -16000, advMax = 0;
  int64_t sum = 0, count = 0;
  uint16_t maxPoints = 0, maxContours = 0, maxCompPoints = 0, maxCompContours = 0, maxElements = 0;
  // whether every glyph with an outline, and every glyph at all, has its xMin for its lsb
  bool lsbIsXMin = true, everyLsbIsXMin = true, anyContours = false;
  std::unique_ptr<NODESUNIT::TNODES> nodes;
  std::unique_ptr<TEMPGLYPH> temp;
  std::vector<uint8_t> entry, part;
  NODESUNIT::TBOUND scaled;
  // The save only measures outlines and keeps every glyph's own metrics, but for the lsb of a
  // composite measured again and the metrics a composite takes from a component that has moved.
  // The latter are only written: the composite keeps its own pair in the open font (LENTOWN puts
  // it back after the write), so that a later save judges it against the font as it came.
  std::vector<THMETRIC> metrics(HMTX.begin(), HMTX.begin() + N + 1);
  LENTOWN.clear();
  LASTLENDERSLEFT.clear();
  LASTLENDERSLACKING.clear();
  // Where a renderer puts the origin of glyph c (0-based): its xMin less its lsb. Measuring a
  // composite again moves its lsb with its xMin, so the origin stays where it was.
  const auto originOf = [&metrics](int32_t c) { return int32_t(GLYPHDATA[c].xMin()) - metrics[c + 1].lsb(); };
  TBoxCache boxes{std::vector<int8_t>(N, 0), std::vector<NODESUNIT::TBOUND>(N), std::vector<uint8_t>(N, 0),
                  std::vector<NODESUNIT::TBOUND>(N), std::vector<uint8_t>(N, 0)};
  // A composite whose points, drawn out, reach past a 16-bit box is not written with its box
  // wrapped around (turned over): the save stops, naming it.
  const auto tooFar = [](uint32_t g) {
    SAVESTOP = {ETRACK, GLYPHWORDS(uint16_t(g)) + " reaches, with its components placed, past the -32768 to 32767 "
                        "units a font's coordinates and boxes can hold"};
    return -1;
  };
  TFlatCounts flat{std::vector<int8_t>(N, 0), std::vector<uint32_t>(N, 0), std::vector<uint32_t>(N, 0)};
  const TCuts cuts{COMPONENTCUTSNOW()};
  std::vector<int8_t> byPoints(N, 0);
  TPartBoxes scaledParts(N);
  for (uint32_t g = 1; g <= N; ++g) {
    TGLYPHDATA& rec = GLYPHDATA[g - 1];
    const int16_t nc = rec.numberOfContours();
    const bool composite = nc < 0 || rec.components() > 0;
    // A composite whose component lends it its metrics (through a chain of them, maybe) is placed
    // and advanced by a renderer as that glyph is. While that glyph and the composite keep the
    // advance and origin they came with, the composite keeps the hmtx pair it has: where the two
    // disagree in the font as it came, readers differ on which they take, and the save does not
    // choose. Once either has moved, the composite's hmtx follows that glyph: its advance that
    // glyph's and its lsb its own xMin less that glyph's origin. In a variable font whose
    // composite advances apart from that glyph at some location, the composite keeps metrics of
    // its own, and once that glyph has moved the glyf writer drops the flag. Judged before the
    // composite is measured again, while its lsb and xMin still give the origin it came with.
    // Once that glyph's masters move its advance or origin otherwise than they came, a composite
    // whose advance varied as that glyph's follows it at every master too: its phantom points take
    // that glyph's moves for this save (a .ttf, the font that carries masters; TLentOwnBack puts
    // its masters back).
    // (Charstrings have no such flag, and a .otf holds no variations: there the composite follows.)
    bool apart = false, masters = false, lacking = false;
    int32_t lender = composite ? MOVEDLENDER(uint16_t(g - 1), [&metrics](int32_t c) { return metrics[c + 1]; },
                                             &apart, OUTPUTTYPE == 0 ? &masters : nullptr, &lacking)
                               : -1;
    if (apart && OUTPUTTYPE == 1) {
      lender = METRICSLENDER(int32_t(g - 1));
    } else if (apart) {
      LASTLENDERSLEFT.push_back(uint16_t(g - 1));
      if (lacking) LASTLENDERSLACKING.push_back(uint16_t(g - 1));
    }
    // its phantom points follow the lender's at every master, for this save only (TLentOwnBack
    // puts its masters back)
    if (masters && LENDMASTERS) LENDMASTERS(uint16_t(g - 1), uint16_t(lender));
    // A composite is measured again: the box it holds may not be the box of its points (a box
    // of the curves' extremes, or one gone out of date). It keeps its origin (the xMin it held
    // less its lsb), which places it in a renderer and in this program alike: its lsb moves with
    // the xMin, in a glyf header and for the flattened outline a charstring writes alike.
    const NODESUNIT::TBOUND held = rec.box();
    if (composite && rec.components() > NODESUNIT::MAXCOMPONENTS) {
      // too many components to assemble in an outline record: the glyph keeps the box it came with
    } else if (composite && OUTPUTTYPE != 1 && placedByPoints(uint16_t(g - 1), byPoints)) {
      // a glyf entry keeps the composite as it came, and the box it came with: assembly would
      // measure a component placed by matched points at its own position
    } else if (composite && offsetBox(uint16_t(g - 1), boxes, 0, entry, cuts)) {
      if (boxes.far[g - 1]) return tooFar(g - 1);
      // the box of the points, unless the composite holds the box its components hold
      if (held != boxes.held[g - 1]) rec.setBox(boxes.box[g - 1]);
    } else if (composite && scaledBox(uint16_t(g - 1), entry, part, scaled, cuts, scaledParts)) {
      rec.setBox(scaled);
    } else if (composite) {
      if (!nodes) {
        nodes = NODESUNIT::newNodes();
        temp = std::make_unique<TEMPGLYPH>();
      }
      OPENGLYPH(*nodes, *temp, int32_t(g - 1), false);
      COMPOSE(*temp, *nodes, int32_t(g), 0, 9999);
      NODESUNIT::TRECT wide{};
      for (int c = 1; c <= nodes->NumContours; ++c) wide = NODESUNIT::ADDRECTS(wide, NODESUNIT::BOUNDCONTOURN(c, *nodes));
      if (nodes->NumContours > 0 && pastSixteenBits(wide.Left, wide.Top, wide.Right, wide.Bottom)) return tooFar(g - 1);
      rec.setBox(NODESUNIT::BOUNDS_GLYPHN(*nodes));
    }
    if (lender >= 0) {
      // its own pair, its lsb moved with a box measured again, is what the open font keeps
      THMETRIC own = metrics[g];
      if (rec.box() != held && rec.box() != NODESUNIT::TBOUND{})
        own.setLsb(zelk::wrap16(int32_t(own.lsb()) + rec.xMin() - held.xMin));
      LENTOWN.emplace_back(g, own);
      metrics[g].setAdvance(metrics[lender + 1].advance());
      const int16_t placed = zelk::wrap16(int32_t(rec.xMin()) - originOf(lender));
      metrics[g].setLsb(placed);
    } else if (composite && rec.box() != held && rec.box() != NODESUNIT::TBOUND{}) {
      const int16_t moved = zelk::wrap16(int32_t(metrics[g].lsb()) + rec.xMin() - held.xMin);
      metrics[g].setLsb(moved);
    }
    const int32_t adv = metrics[g].advance(), lsb = metrics[g].lsb();
    if (adv != 0) {
      sum += adv;
      ++count;
    }
    // Charstrings are written moved by the glyph's origin (xMin - lsb): their box starts at the lsb.
    const int32_t shift = OUTPUTTYPE == 1 && nc != 0 ? lsb - rec.xMin() : 0;
    const int32_t xMin = rec.xMin() + shift, xMax = rec.xMax() + shift;
    if (nc != 0) {
      anyContours = true;
      bxMin = std::min(bxMin, xMin);
      byMin = std::min<int32_t>(byMin, rec.yMin());
      bxMax = std::max(bxMax, xMax);
      byMax = std::max<int32_t>(byMax, rec.yMax());
    }
    advMax = std::max(advMax, adv);
    // an empty glyph's lsb places nothing: only a glyph with an outline tells against the flag
    // the font came with
    if (xMin != lsb) {
      everyLsbIsXMin = false;
      if (nc != 0) lsbIsXMin = false;
    }
    if (nc != 0) {
      minLsb = std::min(minLsb, lsb);
      const int32_t extent = xMax - xMin;
      minRsb = std::min(minRsb, adv - lsb - extent);
      maxExtent = std::max(maxExtent, lsb + extent);
    }
    if (nc > 0) {
      maxPoints = std::max(maxPoints, rec.points());
      maxContours = std::max<uint16_t>(maxContours, uint16_t(nc));
    }
    if (nc < 0 && rec.components() > 0) {
      UNISTORE::USSELECT(uint16_t(g));
      entry.resize(UNISTORE::USLENGTH());
      if (!entry.empty() && UNISTORE::USREAD(entry.data(), uint32_t(entry.size()))) {
        const size_t at = 1 + size_t(rec.instructionLength());
        uint32_t k = 0;
        while (k < rec.components() && at + 18 * (k + 1) <= entry.size()) ++k;
        maxElements = std::max<uint16_t>(maxElements, uint16_t(k));
      }
      flatCounts(uint16_t(g - 1), flat, 0, cuts);
      maxCompPoints = std::max<uint16_t>(maxCompPoints, uint16_t(flat.points[g - 1]));
      maxCompContours = std::max<uint16_t>(maxCompContours, uint16_t(flat.contours[g - 1]));
    }
  }
  std::copy(metrics.begin(), metrics.end(), HMTXW().begin());
  // the long metrics counted again from the pairs written: a composite past them that now takes
  // an advance of another glyph's needs its own
  countLongMetrics();
  put16(HHEATABLE.data(), 34, NUMHMETRICS);
  if (!anyContours) {
    bxMin = byMin = bxMax = byMax = 0;
    minLsb = minRsb = maxExtent = 0;
  }
  uint8_t* head = HEADTABLE.data();
  // (held within 16 bits: a box wrapped around would be turned over, and an extreme of the side
  // bearings would change sign)
  const auto held16 = [](int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); };
  put16(head, 36, held16(bxMin));
  put16(head, 38, held16(byMin));
  put16(head, 40, held16(bxMax));
  put16(head, 42, held16(byMax));
  uint8_t* hhea = HHEATABLE.data();
  put16(hhea, 10, advMax);
  put16(hhea, 12, held16(minLsb));
  put16(hhea, 14, held16(minRsb));
  put16(hhea, 16, held16(maxExtent));
  // xAvgCharWidth: the average advance rounded to the nearest unit.
  if (count > 0) put16(OS2TABLE.data(), 2, int32_t(zelk::pround(double(sum) / double(count))));
  uint8_t* maxp = MAXPTABLE.data();
  put16(maxp, 6, maxPoints);
  put16(maxp, 8, maxContours);
  put16(maxp, 10, maxCompPoints);
  put16(maxp, 12, maxCompContours);
  put16(maxp, 28, maxElements);
  // A TrueType font has one or two zones, whether or not it is hinted: the glyph zone, and the
  // twilight zone when its instructions use one.
  if (OUTPUTTYPE == 0) put16(maxp, 14, m.HINTSTATE == 3 ? std::clamp<uint16_t>(m.maxZones, 1, 2) : 1);
  if (m.HINTSTATE == 3) {
    put16(maxp, 16, m.maxTwilightPoints);
    put16(maxp, 18, m.maxStorage);
    put16(maxp, 20, m.maxFunctionDefs);
    put16(maxp, 22, m.maxInstructionDefs);
    put16(maxp, 24, m.maxStackElements);
    put16(maxp, 26, m.maxSizeOfInstructions);
  }
  // head flags bit 1 (every lsb at x = xMin) as the save writes it: the font's own flag stays as
  // it came, so that a save after a change taken back writes it as it came
  SAVEDLSBATXMIN = lsbIsXMin && (everyLsbIsXMin || (m.headFlags & 0x0002) != 0);
  return 0;
}

// ---- SAVEFONT --------------------------------------------------------------------------------------
TSAVERESULT SAVEFONT(uint32_t /*code*/, uint32_t /*reserved*/, const std::string& fileName, bool autoValues,
                     bool dauto) {
  TSAVERESULT result = TSAVERESULT::FAILED;
  try {
    auto& m = METRICS;
    m.CFFREVERSE = 0;
    m.CFFSCALE = 0;
    ETRACK = 0;
    SAVESTOP = {};
    zelk::clearWriteFault();
    LASTCOMPONENTCUTS.clear();
    LASTLENDERSLEFT.clear();
    LASTLENDERSLACKING.clear();
    for (int32_t g = 1; g <= GROUPS::NUMGROUPS; ++g) GROUPS::GROUP_FREEGROUP(g, false);
    KERNST::KERNCLASSFLAG.fill(0);
    KERNST::NUMCLASSKERNS = 0;
    KERNST::KERNLIMIT = NUMGLYPHS;
    ZELK3H::NUMGPOS = 0;
    ZELK3H::NUMGSUB = 0;
    ZELK3H::GOTGDEF = 0;
    GROUPS::NUMINTERNALGROUPS = GROUPS::NUMGROUPS;

    // A composite that passes what a composite glyph can have (nesting, or the points, contours
    // or copies it comes to drawn out) stops the save, naming it.
    if (std::string why = FLATLIMITREASON(); !why.empty()) {
      SAVESTOP = {ETRACK, std::move(why)};
      return TSAVERESULT::FAILED;
    }
    // Composites are measured and drawn out without the components the glyf writer leaves out, so
    // that a charstring draws what a glyf entry of the same font draws.
    const CutComponentsOut cutsOut;
    if (!compileLayout(result)) return result;
    symbolFixup();
    MAKENAMES(0);
    DOAUTOS(autoValues, dauto);
    ERRORL = 0;
    NAMECOUNT = 0;
    m.OPENSAVED = 1;
    NUMHDPPEM = 5;
    const uint8_t sizes[5] = {11, 12, 58, 75, 100};
    for (int k = 0; k < 5; ++k) HDPPEM[k + 1] = sizes[k];
    const TLentOwnBack lentOwnBack;
    if (CREATEHMTXMAXP() < 0) {
      GROUPS::GROUP_CLEAREXTERNALGROUPS();
      return TSAVERESULT::FAILED;
    }
    fillImages();
    NAMECOUNT = IMG16(NAMESDATA.header.data(), 2);
    LASTSAVEDFILE = fileName;
    bool ok = false;
    try {
      ok = WRITETTF(fileName);
      // a CFF save told of the components it left out as a TrueType save is
      if (ok && OUTPUTTYPE == 1) LASTCOMPONENTCUTS = cutsOut.cuts();
    } catch (const std::bad_alloc&) {
      SAVESTOP = {ETRACK, OUTOFMEMORY};
    } catch (...) {
      ok = false;
    }
    GROUPS::GROUP_CLEAREXTERNALGROUPS();
    return ok ? TSAVERESULT::WRITTEN : TSAVERESULT::FAILED;
  } catch (const std::bad_alloc&) {
    SAVESTOP = {ETRACK, OUTOFMEMORY};
    GROUPS::GROUP_CLEAREXTERNALGROUPS();
    return TSAVERESULT::FAILED;
  } catch (...) {
    GROUPS::GROUP_CLEAREXTERNALGROUPS();
    return TSAVERESULT::FAILED;
  }
}

}  // namespace TTHMOD
