// The FreeType bridge: library handle, 26.6 conversions and the outline converters.
#include "render/freetypeint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/nodesunit_curves.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "render/freetypeint_import.h"

namespace FREETYPEINT {

using NODESUNIT::MAXCONTOURS;
using NODESUNIT::MAXPOINTS;

TTHMOD::TTUPLES FT_TUPLE{};
bool FT_VARON = false;

namespace {

FT_Library g_library = nullptr;

// A zeroed outline record to clear others from (assigning TNODES{} would build it on the stack).
const TNODES& zeroNodes() {
  static const std::unique_ptr<TNODES> zero = NODESUNIT::newNodes();
  return *zero;
}

// Scratch records of the converters (never on the stack).
TNODES& scratch(int k) {
  static std::unique_ptr<TNODES> s[3] = {NODESUNIT::newNodes(), NODESUNIT::newNodes(), NODESUNIT::newNodes()};
  return *s[k];
}

TPOINT minus(const TPOINT& a, const TPOINT& b) { return {a.x - b.x, a.y - b.y}; }

bool nonZero(const TPOINT& p) { return p.x != 0 || p.y != 0; }

// Point slots of contour c when the record holds them.
bool contourSlots(const TNODES& n, int c, int& start, int& count) {
  start = n.ContourStart[static_cast<size_t>(c)];
  count = n.ContourCount[static_cast<size_t>(c)];
  return start >= 1 && count >= 0 && start + count - 1 <= MAXPOINTS;
}

// Writes contour c of nodes through add(vector, tag); returns the points written. A cubic outline
// gives every segment its two end points with the two handles between them. A quadratic outline
// is written as the font stores it: on-curve nodes, and quadratic controls as conic points; an
// implied node (the midpoint of two controls) is left to FreeType, which puts it in the same
// place, so the preview draws exactly the curves a TrueType renderer draws.
template <class Add>
int writeContour(const TNODES& n, int s, int cnt, Add add) {
  int written = 0;
  auto put = [&](const FT_Vector& v, char tag) {
    add(v, tag);
    ++written;
  };
  auto on = [&](int k) { return (n.PointFlags[static_cast<size_t>(k)] & NODESUNIT::PF_ONCURVE) != 0; };
  auto curve = [&](int k) { return (n.PointFlags[static_cast<size_t>(k)] & NODESUNIT::PF_CURVE) != 0; };
  const int last = s + cnt - 1;
  if (n.IsCubic) {
    for (int k = s; k < last; ++k) {
      const size_t p = static_cast<size_t>(k), q = p + 1;
      put(POINTTOFT_VECTOR(n.Points[p]), TAG_ON);
      if (nonZero(n.Control2[p]) || nonZero(n.Control1[q])) {
        put(POINTOFFTOFT_VECTOR(n.Points[p], n.Control2[p]), TAG_CUBIC);
        put(POINTOFFTOFT_VECTOR(n.Points[q], n.Control1[q]), TAG_CUBIC);
      }
      put(POINTTOFT_VECTOR(n.Points[q]), TAG_ON);
    }
    return written;
  }
  if (on(s) || !curve(s)) put(POINTTOFT_VECTOR(n.Points[static_cast<size_t>(s)]), TAG_ON);
  for (int k = s; k < last; ++k) {
    if (curve(k)) put(POINTTOFT_VECTOR(n.QControl[static_cast<size_t>(k)]), TAG_CONIC);
    const bool implied = !on(k + 1) && curve(k) && curve(k + 1);
    if (!implied) put(POINTTOFT_VECTOR(n.Points[static_cast<size_t>(k) + 1]), TAG_ON);
  }
  return written;
}

// The contour ends of a FreeType outline are valid: rising, inside the point list.
bool validEnds(const FT_Outline& ol) {
  if (ol.n_contours < 0 || ol.n_points < 0) return false;
  if (ol.n_contours > 0 && (!ol.contours || !ol.points || !ol.tags)) return false;
  int prev = -1;
  for (int c = 0; c < ol.n_contours; ++c) {
    const int e = ol.contours[c];
    if (e <= prev || e >= ol.n_points) return false;
    prev = e;
  }
  return true;
}

// Quadratic outline: contours go through the codec's TrueType contour builder, so an imported
// glyph has the same nodes as one opened from a font. Returns false when it would not fit.
bool quadToNodes(const FT_Outline& ol, TNODES& w) {
  if (ol.n_contours > MAXCONTOURS) return false;
  std::vector<std::vector<TPOINT>> pts(static_cast<size_t>(ol.n_contours) + 1);
  std::vector<std::vector<uint8_t>> on(static_cast<size_t>(ol.n_contours) + 1);
  int64_t nodes = 0;
  int first = 0;
  for (int c = 0; c < ol.n_contours; ++c) {
    const int last = ol.contours[c];
    auto& p = pts[static_cast<size_t>(c) + 1];
    auto& o = on[static_cast<size_t>(c) + 1];
    for (int i = first; i <= last; ++i) {
      p.push_back(FT_VECTORTOPOINT(ol.points[i]));
      o.push_back(FT_CURVE_TAG(ol.tags[i]) == FT_CURVE_TAG_ON ? 1 : 0);
    }
    // nodes the builder makes: one per on-curve point, one per off-curve point that follows
    // another, the closing node, and a leading node when the contour starts off-curve
    const size_t P = o.size();
    for (size_t l = 1; l <= P + 1; ++l) {
      const bool cur = o[(l - 1) % P] != 0, prev = l > 1 && o[(l - 2) % P] != 0;
      if (cur || (l > 1 && !prev)) ++nodes;
    }
    if (!o[0]) ++nodes;
    first = last + 1;
  }
  if (nodes > MAXPOINTS - 1) return false;
  TTHMOD::BUILDQUADCONTOURS(w, pts, on);
  w.IsCubic = 0;
  return true;
}

// Cubic (or line-only) outline: on-curve points become nodes, pairs of cubic controls become the
// handles of the nodes around them, and each contour gets a closing copy of its first node.
bool cubicToNodes(const FT_Outline& ol, TNODES& w, bool cubic) {
  if (ol.n_contours > MAXCONTOURS) return false;
  bool isCubic = cubic;
  int start = 1;
  int first = 0;
  for (int f = 0; f < ol.n_contours; ++f) {
    const int last = ol.contours[f];
    const size_t c = static_cast<size_t>(f) + 1;
    w.ContourStart[c] = static_cast<uint16_t>(start);
    int cnt = 0, pending = 0;
    TPOINT c1{}, c2{};
    for (int i = first; i <= last; ++i) {
      const TPOINT p = FT_VECTORTOPOINT(ol.points[i]);
      if (FT_CURVE_TAG(ol.tags[i]) == FT_CURVE_TAG_CUBIC) {
        if (pending == 0) {
          c1 = p;
          pending = 1;
        } else {
          c2 = p;
          pending = 2;
        }
        continue;
      }
      const int idx = start + cnt;
      if (idx > MAXPOINTS - 1) return false;
      w.Points[static_cast<size_t>(idx)] = p;
      w.PointFlags[static_cast<size_t>(idx)] = NODESUNIT::PF_ONCURVE;
      if (pending == 2 && cnt > 0) {
        isCubic = true;
        w.Control1[static_cast<size_t>(idx)] = minus(c2, p);
        w.Control2[static_cast<size_t>(idx) - 1] = minus(c1, w.Points[static_cast<size_t>(idx) - 1]);
      }
      pending = 0;
      ++cnt;
    }
    if (cnt > 0) {
      const size_t idx = static_cast<size_t>(start + cnt);
      if (idx > static_cast<size_t>(MAXPOINTS)) return false;
      const size_t s = static_cast<size_t>(start);
      w.Points[idx] = w.Points[s];
      w.PointFlags[idx] = NODESUNIT::PF_ONCURVE;
      if (pending == 2) {
        isCubic = true;
        w.Control1[idx] = minus(c2, w.Points[idx]);
        w.Control2[idx - 1] = minus(c1, w.Points[idx - 1]);
      }
      w.Control2[idx] = w.Control2[s];
      w.Control1[s] = w.Control1[idx];
      ++cnt;
    }
    w.ContourCount[c] = static_cast<uint16_t>(cnt);
    start += cnt;
    first = last + 1;
  }
  w.NumContours = static_cast<uint16_t>(ol.n_contours);
  w.NumComponents = 0;
  w.NumPoints = static_cast<uint16_t>(start - 1);
  w.IsCubic = isCubic ? 1 : 0;
  return true;
}

}  // namespace

// ---- the outline record ------------------------------------------------------------------------

void TNOUTLINE::repoint() {
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = contours.data();
}

TNOUTLINE& TNOUTLINE::operator=(const TNOUTLINE& o) {
  if (this == &o) return *this;
  const int np = std::clamp<int>(o.outline.n_points, 0, OUTLINECAPACITY);
  const int nc = std::clamp<int>(o.outline.n_contours, 0, OUTLINECAPACITY);
  std::copy_n(o.points.begin(), np, points.begin());
  std::copy_n(o.tags.begin(), np, tags.begin());
  std::copy_n(o.contours.begin(), nc, contours.begin());
  outline = o.outline;
  cubic = o.cubic;
  advance = o.advance;
  origin = o.origin;
  repoint();
  return *this;
}

std::unique_ptr<TNOUTLINE> newOutline() { return std::make_unique<TNOUTLINE>(); }

void TNOUTLINEINIT(TNOUTLINE& o) {
  o.outline = FT_Outline{};
  o.advance = o.origin = 0;
  o.cubic = 1;
  o.repoint();
}

void TNOUTLINECOPY(TNOUTLINE& dest, const TNOUTLINE& src) { dest = src; }

// ---- library -----------------------------------------------------------------------------------

FT_Library FTLIBRARY() {
  if (!g_library && FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
  return g_library;
}

FT_Library FTINIT() {
  CLEARCMAPCACHE();
  return FTLIBRARY();
}

std::string FTVERSION() {
  FT_Library lib = FTLIBRARY();
  if (!lib) return "0.0.0";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(lib, &major, &minor, &patch);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// ---- conversions -------------------------------------------------------------------------------

FT_Vector POINTTOFT_VECTOR(const TPOINT& p) { return {FT_Pos(p.x) * 64, FT_Pos(p.y) * 64}; }

TPOINT FT_VECTORTOPOINT(const FT_Vector& v) { return {_26DOT6TOSHORT(v.x), _26DOT6TOSHORT(v.y)}; }

FT_Vector POINTOFFTOFT_VECTOR(const TPOINT& p, const TPOINT& offset) {
  return {(FT_Pos(p.x) + offset.x) * 64, (FT_Pos(p.y) + offset.y) * 64};
}

TPOINT FT_VECTORTOPOINTOFF(const FT_Vector& v, const TPOINT& p) {
  return {_26DOT6TOSHORT(v.x) - p.x, _26DOT6TOSHORT(v.y) - p.y};
}

int32_t NODESTOOUTLINE(const TNODES& nodes, TNOUTLINE& out) {
  TNOUTLINEINIT(out);
  // count first: two points per line segment, four per curve
  const int nc = std::min<int>(nodes.NumContours, MAXCONTOURS);
  int64_t total = 0, contours = 0;
  for (int c = 1; c <= nc; ++c) {
    int s = 0, n = 0;
    if (!contourSlots(nodes, c, s, n) || n < 2) continue;
    total += writeContour(nodes, s, n, [](const FT_Vector&, char) {});
    ++contours;
  }
  if (total > MAXFTPOINTS || contours > MAXFTPOINTS) return 1;
  int np = 0, nct = 0;
  auto add = [&](const FT_Vector& v, char tag) {
    out.points[static_cast<size_t>(np)] = v;
    out.tags[static_cast<size_t>(np)] = tag;
    ++np;
  };
  for (int c = 1; c <= nc; ++c) {
    int s = 0, n = 0;
    if (!contourSlots(nodes, c, s, n) || n < 2) continue;
    if (writeContour(nodes, s, n, add) == 0) continue;
    out.contours[static_cast<size_t>(nct++)] = static_cast<short>(np - 1);
  }
  out.outline.n_points = static_cast<short>(np);
  out.outline.n_contours = static_cast<short>(nct);
  out.cubic = nodes.IsCubic;
  // Overlapping contours of CFF outlines fill like those of TrueType ones: non-zero winding.
  out.outline.flags = FT_OUTLINE_NONE;
  out.advance = nodes.AdvanceX;
  out.origin = nodes.OriginX;
  return 0;
}

int32_t OUTLINETONODES(const FT_Outline& outline, TNODES& nodes, bool cubic) {
  if (!validEnds(outline)) return 1;
  TNODES& w = scratch(0);
  w = zeroNodes();
  w.AdvanceX = nodes.AdvanceX;
  w.OriginX = nodes.OriginX;
  bool conic = false;
  for (int i = 0; i < outline.n_points; ++i) conic = conic || FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CONIC;
  if (!(conic ? quadToNodes(outline, w) : cubicToNodes(outline, w, cubic))) return 1;
  nodes = w;
  return 0;
}

int32_t GLYPHTONODES(FT_GlyphSlot slot, TNODES& nodes, bool cubic) {
  if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE) return 1;
  TNODES& w = scratch(1);
  w = zeroNodes();
  if (OUTLINETONODES(slot->outline, w, cubic) != 0) return 1;
  w.Bounds = w.IsCubic ? NODESUNIT::BOUNDS_GLYPHNEXACT(w) : NODESUNIT::BOUNDS_GLYPHN(w);
  w.OriginX = 0;
  // the advance scaled to the edited font's em is rounded, not cut, to whole units
  w.AdvanceX = zelk::wrap16(w.OriginX + zelk::pround(double(slot->metrics.horiAdvance) / 64.0));
  nodes = w;
  return 0;
}

int32_t GLYPHTOOUTLINE(uint16_t g, TNOUTLINE& out, FT_Glyph_Metrics& metrics) {
  TNODES& local = scratch(2);
  static TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(local, temp, g, false);
  if (FT_VARON) {
    if (temp.NUMCOMPONENTS == 0) {
      if (TTHMOD::INTERPOLATESEAM) TTHMOD::INTERPOLATESEAM(local, 0, g, FT_TUPLE);
    } else {
      TTHMOD::COMPOSEVAR(temp, local, g + 1, 0, 9999, 1, &FT_TUPLE);
    }
    NODESUNIT::ADDALLCONTROLSN(local);
  } else if (temp.NUMCOMPONENTS > 0) {
    TTHMOD::COMPOSE(temp, local, g + 1, 0, 9999);
  }
  NODESTOOUTLINE(local, out);
  metrics = FT_Glyph_Metrics{};
  const NODESUNIT::TBOUND b = NODESUNIT::BOUNDS_GLYPHNEXACT(local);
  metrics.width = (FT_Pos(b.xMax) - b.xMin) * 64;
  metrics.horiBearingX = (FT_Pos(b.xMin) - local.OriginX) * 64;
  metrics.horiAdvance = (FT_Pos(local.AdvanceX) - local.OriginX) * 64;
  if (metrics.width == 0) {
    metrics.width = FT_Pos(local.AdvanceX) * 64;
    metrics.horiBearingX = 0;
  }
  return local.OriginX;
}

void FT_SCALE(FT_Outline& outline, double scale, int32_t shift) {
  if (!std::isfinite(scale)) return;
  const FT_Fixed f = static_cast<FT_Fixed>(zelk::pround(scale * 65536.0));
  const FT_Pos dx = FT_Pos(shift) * 64;
  for (int i = 0; i < outline.n_points; ++i) {
    outline.points[i].x = FT_MulFix(outline.points[i].x + dx, f);
    outline.points[i].y = FT_MulFix(outline.points[i].y, f);
  }
}

}  // namespace FREETYPEINT
