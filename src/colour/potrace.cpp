/*
 * Turns a two-tone bitmap into cubic contours in the shared outline NODES and tidies such outlines
 * afterwards. DOTRACE drives a run: BM_NEW3 packs the pixels, potrace traces them, and CONVERTGFS
 * walks the path list and appends points and handles to NODES. SCALE reads the global tracescale,
 * so that must be set before a coordinate is converted. Handles are stored as offsets from their
 * own point, so a point has to exist before its handles are set. Exceptions during a run are
 * collected in ERRSTRING. OPTIMISE is a separate pass over the outline it is given.
 */
#include "colour/potrace.h"
#include "colour/zelkmedia.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/nodesunit.h"
#include "model/pascal.h"

namespace POTRACE {

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

std::string ERRSTRING;
double tracescale = 1.0;

namespace {
struct StateFree {
  void operator()(potrace_state_t* s) const {
    if (s) ZELKMEDIA::MEDIA().potrace_state_free(s);
  }
};
}  // namespace

bool POTRACE_TYPEINIT() { return true; }

std::string GET_POTRACE_VERSION() {
  const char* v = ZELKMEDIA::MEDIA().potrace_version();
  return v ? v : "";
}

void BM_NEW3(TPOTRACEBITMAP& b, const MONOFILTER::TBGRABitmap& src) {
  const int32_t w = src.Width, h = src.Height;
  const int32_t dy = (w + 63) / 64;
  b.words.assign(size_t(dy) * (h + 2), 0);
  b.bm.w = w;
  b.bm.h = h;
  b.bm.dy = dy;
  b.bm.map = b.words.data();
  for (int32_t r = 0; r < h; ++r) {
    potrace_word* row = b.words.data() + size_t(r) * dy;
    // Potrace counts rows from the bottom, so the last source row becomes row 0.
    const int32_t y = h - 1 - r;
    // The leftmost pixel is the highest bit of its word: x = 70 lands in word 1, bit 57. A pixel
    // whose third channel is below 128 counts as ink.
    for (int32_t x = 0; x < w; ++x)
      if (src.px(x, y)[2] < 128) row[x / 64] |= potrace_word(1) << (63 - x % 64);
  }
}

int32_t SCALE(double v) { return static_cast<int32_t>(zelk::pround(tracescale * v + 0.5)); }

void SETCONTROL1(uint16_t point, int16_t x, int16_t y) {
  // Stored relative to the point: with the point at (100, 50), a control at (90, 70) becomes (-10,
  // 20). This is the handle of the segment arriving here, so the curve flag goes on the point
  // before.
  NODES.Control1[point] = {x - NODES.Points[point].x, y - NODES.Points[point].y};
  if (point > 1) NODES.PointFlags[point - 1] |= NODESUNIT::PF_CURVE;
}

void SETCONTROL2(uint16_t point, int16_t x, int16_t y) {
  NODES.Control2[point] = {x - NODES.Points[point].x, y - NODES.Points[point].y};
  NODES.PointFlags[point] |= NODESUNIT::PF_CURVE;
}

bool NOCON1(const TNODES& n, uint16_t p) { return n.Control1[p].x == 0 && n.Control1[p].y == 0; }
bool NOCON2(const TNODES& n, uint16_t p) { return n.Control2[p].x == 0 && n.Control2[p].y == 0; }

int32_t CONVERTGFS(const potrace_state_t* state, int16_t targetheight, int16_t pixheight, uint16_t advancemargin,
                   double& scale) {
  TNODES& r = NODES;
  r = *NODESUNIT::newNodes();
  r.IsCubic = 1;
  tracescale = 1.0;
  int32_t code = 0;
  const potrace_path_t* path = state ? state->plist : nullptr;
  if (!path) return 255;
  auto P = [](const potrace_dpoint_t& p) {
    return std::pair<int16_t, int16_t>{zelk::wrap16(SCALE(p.x)), zelk::wrap16(SCALE(p.y))};
  };
  // The scale is known before the curves are rounded to whole units, so a trace scaled up keeps
  // potrace's precision: the box of every point and control of the curves decides it.
  const bool scaled = targetheight != pixheight;
  if (scaled) {
    // A scale of 0 is worked out from the height of the trace and handed back to the caller;
    // another value is reused, so several traces can share one scale. Heights from 0 to 350 with a
    // target of 700 give 2.0.
    if (scale == 0) {
      double lo = 1e300, hi = -1e300;
      for (const potrace_path_t* q = path; q; q = q->next)
        for (int i = 0; i < std::min(q->curve.n, MAXTRACESEGMENTS); ++i)
          for (int k = q->curve.tag[i] == POTRACE_CORNER ? 1 : 0; k < 3; ++k) {
            lo = std::min(lo, q->curve.c[i][k].y);
            hi = std::max(hi, q->curve.c[i][k].y);
          }
      tracescale = hi > lo ? double(targetheight) / (hi - lo) : 1.0;
      scale = tracescale;
    } else {
      tracescale = scale;
    }
  }
  int c = 1;
  bool stop = false;
  try {
    for (; path && !stop; path = path->next) {
      const potrace_curve_t& cv = path->curve;
      int n = cv.n;
      if (n <= 0) continue;
      if (n >= MAXTRACESEGMENTS) {
        n = MAXTRACESEGMENTS;
        code = 1;
      }
      const int startCount = r.NumContours;
      // Potrace's curve is closed and starts at the end of its last segment, and each segment here
      // adds its own end point. The start point is thus the last one added.
      for (int i = 0; i < n; ++i) {
        if (cv.tag[i] == POTRACE_CORNER) {
          const auto [x1, y1] = P(cv.c[i][1]);
          if (!NODESUNIT::ADDPOINT(c, x1, y1, 0, 0, 0, 0)) { stop = true; code = 2; break; }
          r.PointFlags[NODESUNIT::lastSlot(r, c)] = NODESUNIT::PF_ONCURVE;
          const auto [x2, y2] = P(cv.c[i][2]);
          if (!NODESUNIT::ADDPOINT(c, x2, y2, 0, 0, 0, 0)) { stop = true; code = 2; break; }
        } else {
          const auto [x2, y2] = P(cv.c[i][2]);
          if (!NODESUNIT::ADDPOINT(c, x2, y2, 0, 0, 0, 0)) { stop = true; code = 2; break; }
          const int slot = NODESUNIT::lastSlot(r, c);
          const auto [cx1, cy1] = P(cv.c[i][1]);
          SETCONTROL1(static_cast<uint16_t>(slot), cx1, cy1);
          if (i > 0) {
            const auto [cx0, cy0] = P(cv.c[i][0]);
            SETCONTROL2(static_cast<uint16_t>(slot - 1), cx0, cy0);
          }
        }
        if (r.NumPoints >= MAXTRACEPOINTS || (c <= r.NumContours && r.ContourCount[c] > MAXTRACEPOINTS)) {
          stop = true;
          code = 2;
          break;
        }
      }
      if (r.NumContours > startCount && c <= r.NumContours) {
        const int first = r.ContourStart[c];
        // Now the start point exists and can take the first segment's outgoing handle; then the
        // first point is repeated with its handles and flags so that the contour ends where it
        // begins.
        if (cv.tag[0] == POTRACE_CURVETO) {
          const auto [cx0, cy0] = P(cv.c[0][0]);
          SETCONTROL2(static_cast<uint16_t>(NODESUNIT::lastSlot(r, c)), cx0, cy0);
          const TPOINT p = r.Points[first], c1 = r.Control1[first], c2 = r.Control2[first];
          const uint8_t f = r.PointFlags[first];
          if (NODESUNIT::ADDPOINT(c, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), 0, 0, 0, 0)) {
            const int s = NODESUNIT::lastSlot(r, c);
            r.Control1[s] = c1;
            r.Control2[s] = c2;
            r.PointFlags[s] = f;
          }
        }
        const int last = NODESUNIT::lastSlot(r, c);
        if (!(r.Points[last] == r.Points[first])) {
          const TPOINT p = r.Points[first], c1 = r.Control1[first], c2 = r.Control2[first];
          const uint8_t f = r.PointFlags[first];
          if (NODESUNIT::ADDPOINT(c, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), 0, 0, 0, 0)) {
            const int s = NODESUNIT::lastSlot(r, c);
            r.Control1[s] = c1;
            r.Control2[s] = c2;
            r.PointFlags[s] = f;
          }
        }
        ++c;
      }
      // c is already the next contour number: after 1000 contours it is 1001, and the limit is
      // reported only when more paths remain.
      if (c > MAXTRACECONTOURS && path->next) {
        code = 3;
        stop = true;
      }
    }
  } catch (const std::exception& e) {
    ERRSTRING += std::string(e.what()) + " on conversion";
  }
  if (code != 0) r.Changed = 1;
  // placement: a scaled trace turns to the outline direction of glyphs
  if (scaled)
    for (int k = 1; k <= r.NumContours; ++k) {
      NODESUNIT::REVERSECONTOUR(k);
      r.PointFlags[NODESUNIT::firstSlot(r, k)] |= NODESUNIT::PF_ONCURVE;
      r.PointFlags[NODESUNIT::lastSlot(r, k)] |= NODESUNIT::PF_ONCURVE;
    }
  const NODESUNIT::TBOUND b = NODESUNIT::BOUNDS_GLYPHN(r);
  for (int k = 1; k <= r.NumContours; ++k)
    for (int s = NODESUNIT::firstSlot(r, k); s <= NODESUNIT::lastSlot(r, k); ++s) {
      // Points and QControl hold absolute positions and move with the lower left corner to the
      // origin; Control1 and Control2 are offsets and must not be shifted.
      r.Points[s].x -= b.xMin;
      r.Points[s].y -= b.yMin;
      r.QControl[s].x -= b.xMin;
      r.QControl[s].y -= b.yMin;
      r.PointFlags[s] |= NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED;
    }
  r.AdvanceX = static_cast<int16_t>(b.xMax - b.xMin + advancemargin);
  return code;
}

int32_t DOTRACE(POTRACE_OUTPUT& out) {
  ERRSTRING.clear();
  if (!out.bwbitmap) return 0;
  std::unique_ptr<potrace_state_t, StateFree> state;
  try {
    BM_NEW3(out.bitmap, *out.bwbitmap);
    state.reset(ZELKMEDIA::MEDIA().potrace_trace(&out.params, &out.bitmap.bm));
  } catch (const std::exception& e) {
    ERRSTRING += e.what();
    state.reset();
  }
  // The packed pixels are no longer needed once the trace is done; map is cleared with them so
  // that it does not point at freed memory.
  out.bitmap.words.clear();
  out.bitmap.words.shrink_to_fit();
  out.bitmap.bm.map = nullptr;
  if (state && state->status == POTRACE_STATUS_OK)
    CONVERTGFS(state.get(), zelk::wrap16(out.targetheight), zelk::wrap16(out.pixheight), out.advancemargin, out.scale);
  return 0;
}

namespace {

struct TP {
  TPOINT p, c1, c2;
  uint8_t f = 0;
};

double distToLine(const TPOINT& p, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(p.x - ax, p.y - ay);
  return std::fabs((p.x - ax) * dy - (p.y - ay) * dx) / len;
}

bool zero(const TPOINT& v) { return v.x == 0 && v.y == 0; }

void mergeHandles(TP& q) {
  if (zero(q.c1) || zero(q.c2)) return;
  // The bend at the node is judged by its distance from the line joining the handle ends: (-10, 0)
  // and (10, 2) give about 1, within 2, so the handles are made smooth and linked.
  if (distToLine(q.p, q.p.x + q.c1.x, q.p.y + q.c1.y, q.p.x + q.c2.x, q.p.y + q.c2.y) <= 2.0) {
    NODESUNIT::MAKESMOOTHAV(q.c1, q.c2);
    q.f |= NODESUNIT::PF_LINKED;
  }
}

}  // namespace

int32_t OPTIMISE(TNODES& nodes) {
  // Reading from a copy lets nodes be rewritten in place while points are dropped.
  auto copy = NODESUNIT::newNodes();
  *copy = nodes;
  const TNODES& s = *copy;
  int slot = 1;
  int outc = 0;
  for (int c = 1; c <= s.NumContours; ++c) {
    const int n = s.ContourCount[c];
    std::vector<TP> pts(n);
    for (int k = 0; k < n; ++k) {
      const int i = s.ContourStart[c] + k;
      pts[k] = {s.Points[i], s.Control1[i], s.Control2[i], s.PointFlags[i]};
    }
    std::vector<TP> kept;
    for (int k = 0; k < n; ++k) {
      TP& p = pts[k];
      mergeHandles(p);
      if (k + 1 < n) {
        TP& q = pts[k + 1];
        // On an upright segment whose two handles are upright too, the curve is a straight line,
        // so the handles are removed; the next test does the same for level ones.
        if (p.p.x == q.p.x && q.c1.x == 0 && p.c2.x == 0) {
          p.c2.y = 0;
          q.c1.y = 0;
        } else if (p.p.y == q.p.y && q.c1.y == 0 && p.c2.y == 0) {
          p.c2.x = 0;
          q.c1.x = 0;
        }
      }
      if (k > 0 && k + 1 < n) {
        const TP& prev = pts[k - 1];
        const TP& q = pts[k + 1];
        // Drops a point within 1 unit of the line between its neighbours when no handle touches
        // either segment. The first and last points are exempt from this test.
        if (!(p.p == q.p) && !(p.p == prev.p) && zero(prev.c2) && zero(p.c1) && zero(p.c2) && zero(q.c1) &&
            distToLine(p.p, prev.p.x, prev.p.y, q.p.x, q.p.y) <= 1.0)
          continue;
      }
      if (k > 0 && !kept.empty() && p.p == kept.back().p) {
        // Of two coinciding points the first stays: it keeps its arriving handle and takes the
        // leaving one of the second, and the new pair is checked for smoothness again.
        kept.back().c2 = p.c2;
        mergeHandles(kept.back());
        continue;
      }
      kept.push_back(p);
    }
    if (kept.empty()) continue;
    ++outc;
    nodes.ContourStart[outc] = static_cast<uint16_t>(slot);
    nodes.ContourCount[outc] = static_cast<uint16_t>(kept.size());
    nodes.ContourTag[outc] = s.ContourTag[c];
    for (const TP& p : kept) {
      nodes.Points[slot] = p.p;
      nodes.Control1[slot] = p.c1;
      nodes.Control2[slot] = p.c2;
      nodes.PointFlags[slot] = p.f;
      // Slots have shifted, so the old values here would belong to other points.
      nodes.QControl[slot] = {};
      nodes.PointHint[slot] = 0;
      ++slot;
    }
  }
  nodes.NumContours = static_cast<uint16_t>(outc);
  nodes.NumPoints = static_cast<uint16_t>(slot - 1);
  nodes.IsCubic = 1;
  return 0;
}

}  // namespace POTRACE
