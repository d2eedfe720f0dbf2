// Moving and mapping outlines, and their boxes.
#include "model/nodesunit_transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/pascal.h"

namespace NODESUNIT {

// ---- transforms ------------------------------------------------------------------------------

TPOINT NTRANSPOINT(const TPOINT& p, const TTRANS& t, const TPOINT& centre) {
  const long double dx = static_cast<long double>(p.x) - centre.x;
  const long double dy = static_cast<long double>(p.y) - centre.y;
  const int64_t x = centre.x + zelk::pround(t.m11 * dx + t.m12 * dy);
  const int64_t y = centre.y + zelk::pround(t.m21 * dx + t.m22 * dy);
  return {zelk::wrap16(x), zelk::wrap16(y)};
}

namespace {

// Maps the position, handles and quadratic control of slot i of src into slot j of dest.
void mapSlot(TNODES& dest, int j, const TNODES& src, int i, const TTRANS& t, const TPOINT& centre,
             bool point, bool control) {
  if (point) {
    dest.Points[j] = NTRANSPOINT(src.Points[i], t, centre);
    dest.Control1[j] = NTRANSPOINT(src.Control1[i], t, TPOINT{});
    dest.Control2[j] = NTRANSPOINT(src.Control2[i], t, TPOINT{});
  }
  if (control) dest.QControl[j] = NTRANSPOINT(src.QControl[i], t, centre);
}

}  // namespace

bool NTRANSCONTOUR(TNODES& dest, const TNODES& src, int c, const TTRANS& t, const TPOINT& centre) {
  if (!validContour(src, c) || c > MAXCONTOURS) return true;
  for (int k = 1; k <= src.ContourCount[c]; ++k) {
    const int j = NODEREFB(dest, c, k);
    if (j < 1 || j > MAXPOINTS) break;
    mapSlot(dest, j, src, NODEREFB(src, c, k), t, centre, true, true);
  }
  return true;
}

bool NTRANSSELECT(TNODES& dest, const TNODES& src, const TTRANS& t, const TPOINT& centre) {
  for (int c = 1; c <= src.NumContours; ++c) {
    for (int k = 1; k <= src.ContourCount[c]; ++k) {
      const int i = NODEREF(c, k);  // the slot layout of the outline being edited
      if (i < 1 || i > MAXPOINTS) continue;
      mapSlot(dest, i, src, i, t, centre, (dest.PointFlags[i] & PF_SELECTED) != 0,
              (dest.PointFlags[i] & PF_QSELECTED) != 0);
    }
  }
  return true;
}

namespace {

void moveComponent(TCOMP& comp, int16_t dx, int16_t dy) {
  comp.setArg1(zelk::wrap16(comp.arg1() + dx));
  comp.setArg2(zelk::wrap16(comp.arg2() + dy));
}

}  // namespace

bool CARRIESCONTROL(const TNODES& r, int c, int i, bool nodesView) {
  if (!validContour(r, c)) return false;
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  if (i < first || i > last || last > MAXPOINTS) return false;
  const uint8_t f = r.PointFlags[i];
  if (f & PF_QSELECTED) return true;
  // only a curved segment has an off-curve point; cubic handles travel with their nodes anyway
  if (!nodesView || r.IsCubic || !(f & PF_CURVE)) return false;
  if (f & PF_SELECTED) return true;  // the off-curve point leaving a selected node
  if (i == last) return false;       // no segment leaves the last slot
  // the off-curve point coming into a selected node; the segment into the closing copy of a
  // closed contour comes into its first node
  if (r.PointFlags[i + 1] & PF_SELECTED) return true;
  return i + 1 == last && r.Points[first] == r.Points[last] && (r.PointFlags[first] & PF_SELECTED);
}

int32_t TRANSSELNODES(TNODES& r, int16_t dx, int16_t dy, int mode, bool nodesView) {
  if (r.NumComponents > 0 && mode == 0) {
    for (int j = 1; j <= r.NumComponents; ++j)
      if (r.ComponentFlags[j]) moveComponent(r.Components[j], dx, dy);
    return r.NumComponents;
  }
  for (int c = 1; c <= r.NumContours; ++c) {
    // which controls move is read before any point of the contour moves
    const int first = firstSlot(r, c), last = lastSlot(r, c);
    std::vector<int> carried;
    for (int i = first; i <= last; ++i)
      if (CARRIESCONTROL(r, c, i, nodesView)) carried.push_back(i);
    for (int i = first; i <= last; ++i)
      if (r.PointFlags[i] & PF_SELECTED)
        r.Points[i] = {zelk::wrap16(int64_t(r.Points[i].x) + dx), zelk::wrap16(int64_t(r.Points[i].y) + dy)};
    for (int i : carried)
      r.QControl[i] = {zelk::wrap16(int64_t(r.QControl[i].x) + dx), zelk::wrap16(int64_t(r.QControl[i].y) + dy)};
  }
  ADDALLCONTROLSN(r);
  return 0;
}

int32_t TRANSALLNODES(TNODES& r, int16_t dx, int16_t dy, int mode) {
  if (r.NumComponents == 0 || mode != 0) {
    // moved within 32 bits: a point at the far end of the range stays there
    const auto moved = [](int32_t v, int16_t d) { return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX)); };
    for (int c = 1; c <= r.NumContours; ++c) {
      for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i) {
        r.Points[i] = {moved(r.Points[i].x, dx), moved(r.Points[i].y, dy)};
        r.QControl[i] = {moved(r.QControl[i].x, dx), moved(r.QControl[i].y, dy)};
      }
    }
    return 0;
  }
  for (int j = 1; j <= r.NumComponents; ++j) moveComponent(r.Components[j], dx, dy);
  return r.NumComponents;
}

// ---- boxes -------------------------------------------------------------------------------

TRECT BOUNDSTART(const TPOINT& p) { return {p.x, p.y, p.x, p.y}; }

TRECT BOUNDADD(const TRECT& b, const TPOINT& p) {
  return {std::min(b.Left, p.x), std::min(b.Top, p.y), std::max(b.Right, p.x), std::max(b.Bottom, p.y)};
}

TRECT ADDRECTS(const TRECT& a, const TRECT& b) {
  if (a == TRECT{}) return b;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

bool BOUNDOVERLAP(const TRECT& a, const TRECT& b) {
  if (a.Right < b.Left || b.Right < a.Left) return false;
  return a.Bottom >= b.Top && b.Bottom >= a.Top;
}

TRECT BOUNDEXTEND(const TRECT& b, int16_t n) { return {b.Left - n, b.Top - n, b.Right + n, b.Bottom + n}; }

bool INBOUND(const TRECT& b, const TPOINT& p) {
  return p.x >= b.Left && p.x <= b.Right && p.y >= b.Top && p.y <= b.Bottom;
}

namespace {

// A node and a control offset, held within 32 bits (a damaged file may give far-off values).
TPOINT plus(const TPOINT& a, const TPOINT& b) {
  const auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {held(int64_t(a.x) + b.x), held(int64_t(a.y) + b.y)};
}

// onlyRealPoints: quadratic implied nodes are left out (their controls are added anyway).
TRECT contourBox(const TNODES& r, int c, bool onlyRealPoints) {
  const int s = firstSlot(r, c), e = lastSlot(r, c);
  TRECT b = BOUNDSTART(r.Points[s]);
  for (int i = s; i <= e; ++i) {
    if (r.IsCubic) {
      b = BOUNDADD(b, r.Points[i]);
      b = BOUNDADD(b, plus(r.Points[i], r.Control2[i]));
      b = BOUNDADD(b, plus(r.Points[i], r.Control1[i]));
    } else {
      if (!onlyRealPoints || (r.PointFlags[i] & PF_ONCURVE)) b = BOUNDADD(b, r.Points[i]);
      if (r.PointFlags[i] & PF_CURVE) b = BOUNDADD(b, r.QControl[i]);
    }
  }
  return b;
}

TBOUND toBound(const TRECT& b) {
  return {zelk::wrap16(b.Bottom), zelk::wrap16(b.Top), zelk::wrap16(b.Right), zelk::wrap16(b.Left)};
}

// Parameters in (0, 1) where one coordinate of a Bezier segment has a zero derivative, into ts;
// returns their number (at most 2). The coordinate's control values are v[0..deg].
int extremeParams(const double* v, int deg, double ts[2]) {
  int n = 0;
  auto keep = [&](double t) {
    if (std::isfinite(t) && t > 0 && t < 1) ts[n++] = t;
  };
  if (deg == 2) {
    const double den = v[0] - 2 * v[1] + v[2];
    if (den != 0) keep((v[0] - v[1]) / den);
    return n;
  }
  // derivative of a cubic: a t^2 + b t + c
  const double a = -v[0] + 3 * v[1] - 3 * v[2] + v[3];
  const double b = 2 * (v[0] - 2 * v[1] + v[2]);
  const double c = v[1] - v[0];
  if (std::abs(a) < 1e-12) {
    if (b != 0) keep(-c / b);
    return n;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return n;
  const double sq = std::sqrt(disc);
  keep((-b + sq) / (2 * a));
  keep((-b - sq) / (2 * a));
  return n;
}

double bezierAt(const double* v, int deg, double t) {
  const double u = 1 - t;
  if (deg == 2) return u * u * v[0] + 2 * u * t * v[1] + t * t * v[2];
  return u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
}

// Extends the box (xmin, ymin, xmax, ymax) by the extremes of one segment.
void extendBySegment(const TPOINT* p, int deg, int32_t box[4]) {
  double xs[4], ys[4];
  for (int j = 0; j <= deg; ++j) {
    xs[j] = p[j].x;
    ys[j] = p[j].y;
  }
  double ts[2];
  for (int k = 0, n = extremeParams(xs, deg, ts); k < n; ++k) {
    const int32_t x = static_cast<int32_t>(zelk::pround(bezierAt(xs, deg, ts[k])));
    box[0] = std::min(box[0], x);
    box[2] = std::max(box[2], x);
  }
  for (int k = 0, n = extremeParams(ys, deg, ts); k < n; ++k) {
    const int32_t y = static_cast<int32_t>(zelk::pround(bezierAt(ys, deg, ts[k])));
    box[1] = std::min(box[1], y);
    box[3] = std::max(box[3], y);
  }
}

// Grows pts by the points of slots first..last and ctl by their controls (absolute), each box as
// xmin, ymin, xmax, ymax. Two points at a time where the processor has 128-bit integer vectors:
// a point's x and y are next to each other, so one vector holds two points.
void growBoxes(const TNODES& r, int first, int last, int32_t pts[4], int32_t ctl[4]) {
  auto grow = [](int32_t b[4], int32_t x, int32_t y) {
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  };
  int i = first;
#if defined(__SSE2__)
  static_assert(sizeof(TPOINT) == 8 && offsetof(TPOINT, y) == 4);
  if (last > first) {
    auto vmin = [](__m128i a, __m128i b) {
      const __m128i gt = _mm_cmpgt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(gt, b), _mm_andnot_si128(gt, a));
    };
    auto vmax = [](__m128i a, __m128i b) {
      const __m128i gt = _mm_cmpgt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(gt, a), _mm_andnot_si128(gt, b));
    };
    auto load = [](const TPOINT* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    // lanes x, y, x, y
    __m128i pMin = _mm_setr_epi32(pts[0], pts[1], pts[0], pts[1]), pMax = _mm_setr_epi32(pts[2], pts[3], pts[2], pts[3]);
    __m128i cMin = _mm_setr_epi32(ctl[0], ctl[1], ctl[0], ctl[1]), cMax = _mm_setr_epi32(ctl[2], ctl[3], ctl[2], ctl[3]);
    for (; i < last; i += 2) {
      const __m128i p = load(&r.Points[i]);
      const __m128i c1 = _mm_add_epi32(p, load(&r.Control1[i])), c2 = _mm_add_epi32(p, load(&r.Control2[i]));
      pMin = vmin(pMin, p);
      pMax = vmax(pMax, p);
      cMin = vmin(cMin, vmin(c1, c2));
      cMax = vmax(cMax, vmax(c1, c2));
    }
    int32_t v[4];
    auto fold = [&](__m128i lo, __m128i hi, int32_t b[4]) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(v), lo);
      b[0] = std::min(v[0], v[2]);
      b[1] = std::min(v[1], v[3]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(v), hi);
      b[2] = std::max(v[0], v[2]);
      b[3] = std::max(v[1], v[3]);
    };
    fold(pMin, pMax, pts);
    fold(cMin, cMax, ctl);
  }
#endif
  for (; i <= last; ++i) {
    const TPOINT& p = r.Points[i];
    grow(pts, p.x, p.y);
    const TPOINT c1 = plus(p, r.Control1[i]), c2 = plus(p, r.Control2[i]);
    grow(ctl, c1.x, c1.y);
    grow(ctl, c2.x, c2.y);
  }
}

}  // namespace

TRECT BOUNDCONTOUR(int c) {
  if (!validContour(NODES, c)) return {};
  return contourBox(NODES, c, false);
}

TRECT BOUNDCONTOURN(int c, const TNODES& r) {
  if (!validContour(r, c)) return {};
  return contourBox(r, c, true);
}

TBOUND BOUNDS_GLYPHN(const TNODES& r) {
  if (r.NumContours == 0) return {};
  TRECT b{};
  for (int c = 1; c <= r.NumContours; ++c) b = ADDRECTS(b, BOUNDCONTOURN(c, r));
  return toBound(b);
}

TBOUND BOUNDS_GLYPHNEXACT(const TNODES& r, int16_t& dx) {
  if (r.NumContours == 0) return {};
  int32_t pts[4] = {32767, 32767, -32767, -32767};  // xmin, ymin, xmax, ymax
  int32_t ctl[4] = {32767, 32767, -32767, -32767};
  auto outside = [&](const TPOINT& p) { return p.x < pts[0] || p.y < pts[1] || p.x > pts[2] || p.y > pts[3]; };
  for (int c = 1; c <= r.NumContours; ++c) growBoxes(r, firstSlot(r, c), lastSlot(r, c), pts, ctl);
  if (ctl[0] < pts[0] || ctl[1] < pts[1] || ctl[2] > pts[2] || ctl[3] > pts[3]) {
    const int32_t leftBefore = pts[0];
    for (int c = 1; c <= r.NumContours; ++c) {
      for (int i = firstSlot(r, c); i < lastSlot(r, c); ++i) {
        const TPOINT h2 = plus(r.Points[i], r.Control2[i]);
        const TPOINT h1 = plus(r.Points[i + 1], r.Control1[i + 1]);
        if (!outside(h2) && !outside(h1)) continue;
        if (r.IsCubic) {
          const TPOINT seg[4] = {r.Points[i], h2, h1, r.Points[i + 1]};
          extendBySegment(seg, 3, pts);
        } else if (r.PointFlags[i] & PF_CURVE) {
          const TPOINT seg[3] = {r.Points[i], r.QControl[i], r.Points[i + 1]};
          extendBySegment(seg, 2, pts);
        }
      }
    }
    dx = zelk::wrap16(static_cast<int64_t>(leftBefore) - pts[0]);
  }
  return {zelk::wrap16(pts[3]), zelk::wrap16(pts[1]), zelk::wrap16(pts[2]), zelk::wrap16(pts[0])};
}

TBOUND BOUNDS_GLYPHNEXACT(const TNODES& r) {
  int16_t scratch = 0;
  return BOUNDS_GLYPHNEXACT(r, scratch);
}

TRECT BOUNDSELECT() {
  TRECT b{};
  for (int c = 1; c <= NODES.NumContours; ++c)
    if (IFSELCONTOUR(c, 2)) b = ADDRECTS(b, BOUNDCONTOUR(c));
  return b;
}

}  // namespace NODESUNIT
