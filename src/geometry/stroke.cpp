/*
 * Moves contours sideways to build strokes, on cubic outlines and on quadratic ones. STROKE2 walks
 * the contours of the global NODES, has an open one doubled into a closed path, and passes each to
 * the cubic or the quadratic routine. Both shift the lines into and out of a point by half the pen
 * width and take their crossing as the new point, with special treatment for sharp corners and
 * line ends. The cubic routine builds a new path and swaps it in, since corners may add points;
 * the quadratic one moves the existing points. A failure on one contour restores the whole
 * outline.
 */
#include "geometry/stroke.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/pascal.h"

namespace STROKE {

using namespace NODESUNIT;

namespace {

// Non-finite input gives 0, and the clamp to 2e9 keeps the cast within int32_t. Halves go to the
// even neighbour in the default rounding mode, so 2.5 gives 2.
int32_t roundInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::fmax(-2e9, std::fmin(2e9, std::nearbyint(v))));
}

bool isZero(const TPOINT& p) { return p.x == 0 && p.y == 0; }

TPOINT add(const TPOINT& a, const TPOINT& b) { return TPOINT{a.x + b.x, a.y + b.y}; }

int32_t roundedDist(const TPOINT& a, const TPOINT& b) {
  return roundInt(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

TPOINT scaled(const TPOINT& h, double f) { return TPOINT{roundInt(h.x * f), roundInt(h.y * f)}; }

TPOINT midpoint(const FPOINT& a, const FPOINT& b) { return ROUNDFPOINT(FPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2}); }

// Paths count from 1. The caller bounds the number of points beforehand, as STROKE_CONTOUR2 does
// on entry.
void push(T8PATH& p, const TPOINT& pos, const TPOINT& in, const TPOINT& out) {
  ++p.count;
  p.pos[p.count] = pos;
  p.in[p.count] = in;
  p.out[p.count] = out;
}

// The offset line of p1 -> p2 on the chosen side.
void offsetLine(const TPOINT& p1, const TPOINT& p2, bool right, int16_t xw, int16_t yw, FPOINT& q1, FPOINT& q2) {
  FPOINT a1, b1, a2, b2;
  CALC_OFFSET(p1, a1, b1, p2, a2, b2, xw, yw);
  q1 = right ? a1 : b1;
  q2 = right ? a2 : b2;
}

// Runs a stroke on NODES and puts the outline back as it was when any contour does not fit.
template <typename Body>
bool guarded(Body body) {
  // The copy covers the whole outline, because contours already stroked must also go back when a
  // later one fails.
  auto backup = newNodes();
  *backup = NODES;
  if (!body()) {
    NODES = *backup;
    return false;
  }
  return true;
}

}  // namespace

// The last point of a contour repeats point 1, so neighbours skip it: with count 5, the point
// before 1 is 4 and the point after 4 is 1.
int PREVREFL(const TNODES& n, int c, int k) {
  const int count = n.ContourCount[c];
  return NODEREFB(n, c, k == 1 ? count - 1 : k - 1);
}

int NEXTREFL(const TNODES& n, int c, int k) {
  const int count = n.ContourCount[c];
  return NODEREFB(n, c, k < count - 1 ? k + 1 : 1);
}

int NEXTPOINT(const TNODES& n, int c, int k) { return k < n.ContourCount[c] - 1 ? k + 1 : 1; }

// Shifts the line by half the width to both sides, a and b; signs of the widths are dropped, so
// the caller picks the side. For (0,0) to (100,0) with width 20, oy is -10, putting a at y -10 and
// b at y 10. A length that rounds to 0 has no direction: the points stay unshifted and the result
// is false.
bool CALC_OFFSET(const TPOINT& p1, FPOINT& a1, FPOINT& b1, const TPOINT& p2, FPOINT& a2, FPOINT& b2, int16_t xw,
                 int16_t yw) {
  const double ax = std::abs(xw), ay = std::abs(yw);
  const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
  const double L = std::sqrt(dx * dx + dy * dy);
  double ox = 0, oy = 0;
  bool ok = false;
  if (std::isfinite(L) && std::nearbyint(L) != 0) {
    ox = ay * dy / (2 * L);
    oy = -ax * dx / (2 * L);
    ok = std::isfinite(ox) && std::isfinite(oy);
    if (!ok) ox = oy = 0;
  }
  a1 = FPOINT{p1.x + ox, p1.y + oy};
  b1 = FPOINT{p1.x - ox, p1.y - oy};
  a2 = FPOINT{p2.x + ox, p2.y + oy};
  b2 = FPOINT{p2.x - ox, p2.y - oy};
  return ok;
}

// Crosses line a1-a2 with line b1-b2. For (0,-10)-(100,-10) and (110,0)-(110,100), den is 10000
// and num 11000, giving (110,-10). Parallel lines have no crossing, so the midpoint of a2 and b1,
// the two shifted copies of the shared point, stands in.
TPOINT INTERSECTLINESF(const FPOINT& a1, const FPOINT& a2, const FPOINT& b1, const FPOINT& b2) {
  if (a2.x == a1.x && b2.x == b1.x) return midpoint(a2, b1);
  const double den = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
  const double num = (a1.y - b1.y) * (b2.x - b1.x) - (a1.x - b1.x) * (b2.y - b1.y);
  if (den == 0) return midpoint(a2, b1);
  const double x = a1.x + std::nearbyint((a2.x - a1.x) * num / den);
  const double y = a1.y + std::nearbyint((a2.y - a1.y) * num / den);
  // Nearly parallel lines can cross very far out; beyond 32000 units the midpoint is used as well.
  if (!std::isfinite(x) || !std::isfinite(y) || x < -32000 || x > 32000 || y < -32000 || y > 32000)
    return midpoint(a2, b1);
  return ROUNDFPOINT(FPOINT{x, y});
}

// Continues the line from a through b by d units past b: (0,0), (100,0) and 20 give (120,0). A
// zero length returns b, which also avoids dividing by zero.
TPOINT EXTENDPOINT(const TPOINT& a, const TPOINT& b, int32_t d) {
  const int32_t len = roundedDist(a, b);
  if (len == 0) return b;
  return TPOINT{roundInt(b.x + double(b.x - a.x) * d / len), roundInt(b.y + double(b.y - a.y) * d / len)};
}

TPOINT RETRACTPOINT(const TPOINT& a, const TPOINT& b, double f) {
  return TPOINT{roundInt(a.x + double(b.x - a.x) * f), roundInt(a.y + double(b.y - a.y) * f)};
}

// Only the sign is returned. Callers pass (A, P, B, P), so the second vector points back from B to
// P and the sign is the reverse of the usual turn: with y up, a right turn gives 1.
int16_t CROSSPROD(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d) {
  const int64_t v = int64_t(b.x - a.x) * (d.y - c.y) - int64_t(b.y - a.y) * (d.x - c.x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

TPOINT ROUNDFPOINT(const FPOINT& p) { return TPOINT{roundInt(p.x), roundInt(p.y)}; }

bool REMOVEDUPS(int16_t) { return true; }

bool PUTCONTOUR(TNODES& n, int c, const T8PATH& path) {
  if (!validContour(n, c)) return false;
  const int m = path.count;
  const int old = n.ContourCount[c];
  const int s = n.ContourStart[c];
  // Checked before anything is written, so a refusal leaves the record as it was.
  if (nextFreeSlot(n) - 1 - old + m > MAXPOINTS) return false;
  if (c < n.NumContours) {
    // Opens or closes the gap for the new size. A contour at slot 5 going from 4 to 6 points moves
    // the tail from slot 9 to 11, and later starts grow by 2.
    slotops::move(n, s + old, s + m, nextFreeSlot(n) - (s + old));
    for (int d = c + 1; d <= n.NumContours; ++d) n.ContourStart[d] = static_cast<uint16_t>(n.ContourStart[d] + m - old);
  }
  for (int k = 1; k <= m; ++k) {
    const int g = s + k - 1;
    n.Points[g] = path.pos[k];
    n.Control2[g] = path.out[k];
    n.Control1[g] = path.in[k];
    n.QControl[g] = {};
    n.PointFlags[g] = 0x83;
  }
  n.ContourCount[c] = static_cast<uint16_t>(m);
  n.NumPoints = static_cast<uint16_t>(nextFreeSlot(n) - 1);
  return true;
}

// The second width is ignored here: x serves both axes, and its sign picks the side.
bool STROKE_CONTOUR2(TNODES& n, int c, int16_t x, int16_t, bool closed) {
  if (!validContour(n, c)) return false;
  const int16_t y = x;
  const int32_t w = std::abs(x);
  const bool right = x >= 0;
  const int count = n.ContourCount[c];
  // A corner may become two points and one closing point is added, so this bound covers the
  // largest path the loop can build.
  if (count < 2 || 2 * (count - 1) + 1 > MAXPOINTS) return false;
  const int half = (count - 1) / 2;
  auto off = std::make_unique<T8PATH>();
  auto src = std::make_unique<T8PATH>();
  int k = 1;
  for (int step = 1; step <= count - 1; ++step, k = NEXTPOINT(n, c, k)) {
    const int g = NODEREFB(n, c, k);
    const int prev = PREVREFL(n, c, k), next = NEXTREFL(n, c, k);
    const TPOINT P = n.Points[g];
    // The direction at P comes from its own handle; without one, from the far handle of that
    // segment, or the neighbouring point itself when that is zero too.
    const TPOINT A = !isZero(n.Control1[g]) ? add(P, n.Control1[g]) : add(n.Points[prev], n.Control2[prev]);
    const TPOINT B = !isZero(n.Control2[g]) ? add(P, n.Control2[g]) : add(n.Points[next], n.Control1[next]);
    FPOINT Ao, Po, Pi, Bo;  // A', P' (incoming line) and P'', B' (outgoing line)
    offsetLine(A, P, right, x, y, Ao, Po);
    offsetLine(P, B, right, x, y, Pi, Bo);
    // A doubled open path has four line ends. With count 7, half is 3 and they are points 1, 3, 4
    // and 6. For very short paths the later tests win.
    int end = 0;
    if (!closed) {
      if (k == 1) end = 1;
      if (k == count - 1) end = 2;
      if (k == half) end = 3;
      if (k == half + 1) end = 4;
    }
    const TPOINT X = INTERSECTLINESF(Ao, Po, Pi, Bo);
    const int32_t d = roundedDist(X, P);
    const int16_t turn = CROSSPROD(A, P, B, P);
    // Inner side of a sharp turn: the crossing lies too far from P, so the corner becomes two
    // points, each shifted line running w past its end. The source path gets P twice to keep both
    // paths in step.
    if (d > w && end == 0 && turn * x > 0) {
      push(*off, EXTENDPOINT(ROUNDFPOINT(Ao), ROUNDFPOINT(Po), w), n.Control1[g], TPOINT{});
      push(*off, EXTENDPOINT(ROUNDFPOINT(Bo), ROUNDFPOINT(Pi), w), TPOINT{}, n.Control2[g]);
      push(*src, P, n.Control1[g], TPOINT{});
      push(*src, P, TPOINT{}, n.Control2[g]);
    } else {
      TPOINT pos = X;
      TPOINT in = n.Control1[g], out = n.Control2[g];
      // Other corners are pulled back towards P to a distance of w: with d 25 and w 20, f is 0.8,
      // and the handles shrink alike.
      if (d > w) {
        const double f = double(w) / d;
        pos = RETRACTPOINT(P, X, f);
        in = scaled(in, f);
        out = scaled(out, f);
      }
      // Line ends take the shifted end of their one real leg instead of the crossing, which
      // squares the stroke off.
      if (end == 1 || end == 4) pos = ROUNDFPOINT(Pi);
      if (end == 2 || end == 3) pos = ROUNDFPOINT(Po);
      push(*off, pos, in, out);
      push(*src, P, n.Control1[g], n.Control2[g]);
    }
  }
  push(*off, off->pos[1], off->in[1], off->out[1]);
  push(*src, src->pos[1], src->in[1], src->out[1]);
  // Handles follow the change in segment length: 100 units becoming 110 turn a handle of 30 into
  // 33. The two halves of a split corner have source distance 0 and are skipped.
  for (int s = 1; s < off->count; ++s) {
    const int32_t dA = roundedDist(off->pos[s], off->pos[s + 1]);
    const int32_t dB = roundedDist(src->pos[s], src->pos[s + 1]);
    if (dA == 0 || dB == 0) continue;
    const double f = double(dA) / dB;
    if (!isZero(src->out[s])) off->out[s] = scaled(off->out[s], f);
    if (!isZero(src->in[s + 1])) off->in[s + 1] = scaled(off->in[s + 1], f);
  }
  // Point 1 and its closing copy each had only one handle rescaled by the loop, so each takes the
  // other's.
  off->in[1] = off->in[off->count];
  off->out[off->count] = off->out[1];
  return PUTCONTOUR(n, c, *off);
}

bool STROKE_CONTOUR2TTF(TNODES& n, int c, int16_t x, int16_t y) {
  if (!validContour(n, c) || n.ContourCount[c] < 2) return false;
  // elliptical pen: both widths become the larger, the smaller scales its axis
  const double ax = std::abs(x), ay = std::abs(y);
  double sx = 1, sy = 1;
  if (ay < ax) {
    sy = ay / ax;
    y = x;
  } else if (ax < ay) {
    sx = ax / ay;
    x = y;
  }
  const bool right = x > 0;
  struct Entry {
    int slot;
    bool control;
    TPOINT at;
  };
  // Holds copies of on-curve points and controls in path order, so every move is worked out from
  // the unmoved path.
  std::vector<Entry> list;
  const int s = n.ContourStart[c], count = n.ContourCount[c];
  for (int g = s; g < s + count; ++g) {
    if (n.PointFlags[g] & PF_ONCURVE) list.push_back({g, false, n.Points[g]});
    if (n.PointFlags[g] & PF_CURVE) list.push_back({g, true, n.QControl[g]});
  }
  const int m = static_cast<int>(list.size());
  if (m < 3) return true;  // nothing to offset
  const int last = s + count - 1;
  const bool special = (n.PointFlags[s] & PF_ONCURVE) == 0 && (n.PointFlags[last] & PF_ONCURVE) &&
                       (n.PointFlags[last] & PF_CURVE) == 0;
  std::vector<TPOINT> moves(static_cast<size_t>(m));
  for (int e = 0; e < m; ++e) {
    // Normally the last entry repeats the first, so wrapping skips it; in the special case the
    // first slot has no on-curve point, both entries differ and the wrap is plain.
    const int pe = e > 0 ? e - 1 : (special ? m - 1 : m - 2);
    const int ne = e < m - 1 ? e + 1 : (special ? 0 : 1);
    FPOINT Ao, Po, Pi, Bo;
    offsetLine(list[pe].at, list[e].at, right, x, y, Ao, Po);
    offsetLine(list[e].at, list[ne].at, right, x, y, Pi, Bo);
    // A leg of no length (the turning points of a doubled open path, a point on its neighbour)
    // has no side: the point takes the offset of its other leg alone. Crossing it with the
    // unmoved point would put the point at half the offset, and the stroke at half its width.
    const bool noIn = list[pe].at == list[e].at, noOut = list[e].at == list[ne].at;
    TPOINT X = noIn && !noOut ? ROUNDFPOINT(Pi)
               : noOut && !noIn ? ROUNDFPOINT(Po)
                                : INTERSECTLINESF(Ao, Po, Pi, Bo);
    // a sharp corner on the outer side of a turn: the miter is clipped at the stroke width, as
    // on cubic outlines, instead of running out into a spike
    const TPOINT P = list[e].at;
    const int32_t d = roundedDist(X, P), w = std::abs(static_cast<int32_t>(x));
    const int16_t turn = CROSSPROD(list[pe].at, P, list[ne].at, P);
    if (d > w && !(turn * (right ? 1 : -1) > 0)) X = RETRACTPOINT(P, X, double(w) / d);
    // The move was found for a round pen of the larger width and is now squeezed per axis: with a
    // 20 by 10 pen, (10,-10) becomes (10,-5).
    moves[e] = TPOINT{roundInt((X.x - P.x) * sx), roundInt((X.y - P.y) * sy)};
  }
  for (int e = 0; e < m; ++e) {
    TPOINT& p = list[e].control ? n.QControl[list[e].slot] : n.Points[list[e].slot];
    p = add(p, moves[e]);
  }
  // The start slot and the closing slot must agree again after the moves.
  if (special) n.Points[s] = n.Points[last];
  n.QControl[last] = n.QControl[s];
  if (n.PointFlags[s] & PF_ONCURVE) n.Points[s] = n.Points[last];
  return true;
}

bool STROKE2(int16_t x, int16_t y, int16_t mode, bool all) {
  // The quadratic routine takes its side from the larger width, so y must share a negative x's
  // sign: -10 and 30 become -10 and -30.
  if (x < 0) y = static_cast<int16_t>(-std::abs(y));
  const bool cubic = NODES.IsCubic != 0;
  const bool ok = guarded([&] {
    if (cubic) REMOVEDUPS(mode);
    const int contours = NODES.NumContours;
    for (int i = 1; i <= contours; ++i) {
      if (!(all || IFSELCONTOUR(i, mode)) || NODES.ContourCount[i] <= 1) continue;
      // Read before doubling, because the cubic routine still needs to know that the path was open
      // to find its line ends.
      const bool closed = CONTOURCLOSED(i);
      if (!closed && !(cubic ? DOUBLECONTOUR(i) : DOUBLECONTOURTTF(i))) return false;
      // With zero widths an open contour is still doubled, but nothing is shifted.
      if (x == 0 && y == 0) continue;
      if (cubic ? !STROKE_CONTOUR2(NODES, i, x, y, closed) : !STROKE_CONTOUR2TTF(NODES, i, x, y)) return false;
    }
    return true;
  });
  if (!ok) return false;
  if (cubic) {
    NODES.IsCubic = 1;
  } else {
    ADDALLCONTROLS();
    SETLINKFLAGS(NODES);
  }
  return true;
}

bool STROKE2(int16_t x, int16_t mode, bool all) { return STROKE2(x, x, mode, all); }

bool STROKECONTOURS(int16_t x, int16_t y, int16_t mode) {
  const bool ok = STROKE2(x, y, mode, false);
  // STROKE2 has already set the link flags for quadratic outlines, so only cubic ones need it
  // here.
  if (ok && NODES.IsCubic) SETLINKFLAGS(NODES);
  return ok;
}

}  // namespace STROKE
