#include "geometry/j_polybezier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/j_beziercomputer.h"

namespace J_POLYBEZIER {

using namespace J_BEZIER;
using J_BEZIERCOMPUTER::NEXTSERIAL;

namespace {

int32_t newSerial() { return NEXTSERIAL++; }

Jbezier& lastCurve(Jpolybezier& c) { return c.Curves[static_cast<size_t>(c.Count - 1)]; }

// Whole part (toward zero) and fraction of a contour parameter.
void wholeAndFraction(double t, int32_t& i, double& f) {
  i = static_cast<int32_t>(std::trunc(t));
  f = t - i;
}

// A line, or a quadratic whose control lies off the line through its ends (a convex arc), has
// no crossing with itself; testing it against itself only costs time.
bool cannotCrossItself(const Jbezier& b) {
  if (b.Degree == 1) return true;
  if (b.Degree != 2) return false;
  return (b.P1.X - b.P0.X) * (b.P3.Y - b.P0.Y) - (b.P1.Y - b.P0.Y) * (b.P3.X - b.P0.X) != 0;
}

// ---- crossings at a vertex ---------------------------------------------------------------------------
//
// Where a vertex of one contour lies exactly on a straight segment of the other (or of the same
// contour), the curves on both sides of the vertex meet that segment, so the finder reports the
// one contact twice, once near the end of the curve arriving at the vertex and once near the
// start of the curve leaving it. Whether the contour crosses there or only touches (comes back
// to the side it came from) depends on both curves. The reports are replaced by one crossing at
// the vertex itself, or by none at a touch: two crossings where there is one, or a crossing where
// the contour only touches, leave the loop walk pieces it cannot join, and whole contours were
// lost that way.

constexpr double kVertexMargin = 1e-7;  // contour parameter just before a vertex

bool closedContour(const Jpolybezier& c) {
  return c.Count > 0 && c.Curves[0].P0.X == c.Curves[static_cast<size_t>(c.Count - 1)].P3.X &&
         c.Curves[0].P0.Y == c.Curves[static_cast<size_t>(c.Count - 1)].P3.Y;
}

// p lies exactly on the straight segment l, not at one of its ends (a vertex that the two
// curves share is no contact of one with the other).
bool onLine(const Jbezier& l, const JPoint& p) {
  if ((p.X == l.P0.X && p.Y == l.P0.Y) || (p.X == l.P3.X && p.Y == l.P3.Y)) return false;
  return J_BEZIERCOMPUTER::COMPUTEDIRECTION(l.P0.X, l.P0.Y, l.P3.X, l.P3.Y, p.X, p.Y) == 0 &&
         J_BEZIERCOMPUTER::ISONSEGMENT(l.P0.X, l.P0.Y, l.P3.X, l.P3.Y, p.X, p.Y);
}

JPoint minus(const JPoint& a, const JPoint& b) { return JPoint{a.X - b.X, a.Y - b.Y}; }
bool same(const JPoint& a, const JPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The direction in which curve b leaves its start, and back from its end.
JPoint leaving(const Jbezier& b) {
  if (b.Degree >= 2 && !same(b.P1, b.P0)) return minus(b.P1, b.P0);
  if (b.Degree == 3 && !same(b.P2, b.P0)) return minus(b.P2, b.P0);
  return minus(b.P3, b.P0);
}
JPoint arriving(const Jbezier& b) {
  if (b.Degree == 3 && !same(b.P2, b.P3)) return minus(b.P2, b.P3);
  if (b.Degree >= 2 && !same(b.P1, b.P3)) return minus(b.P1, b.P3);
  return minus(b.P0, b.P3);
}

int sideOf(const JPoint& d, const JPoint& r) {
  const double x = d.X * r.Y - d.Y * r.X;
  return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

// Contour c passes through its vertex v (the start of curve v) from one side of a straight
// segment of direction d to the other. A contour that runs on along the segment, or an open
// contour's end, does not cross there.
bool passesThrough(const Jpolybezier& c, int32_t v, const JPoint& d) {
  const int32_t n = c.Count;
  if (!closedContour(c) && (v <= 0 || v >= n)) return false;
  const Jbezier& in = c.Curves[static_cast<size_t>((v - 1 + n) % n)];
  const Jbezier& out = c.Curves[static_cast<size_t>(v % n)];
  return sideOf(d, arriving(in)) * sideOf(d, leaving(out)) < 0;
}

bool sameCurve(const Jbezier& x, const Jbezier& y) {
  return x.Degree == y.Degree && same(x.P0, y.P0) && same(x.P1, y.P1) && same(x.P2, y.P2) && same(x.P3, y.P3);
}

// The index in contour c of the curve a crossing at contour parameter t was found on. A crossing
// at the very start of a curve has its parameter lowered below the whole number (to 0.9999 of
// the curve before), so its whole part names the curve before.
int32_t curveIndexOf(const Jpolybezier& c, const Jbezier& curve, double t) {
  const int32_t i = static_cast<int32_t>(std::trunc(t));
  if (i >= 0 && i + 1 < c.Count && !sameCurve(c.Curves[static_cast<size_t>(i)], curve) &&
      sameCurve(c.Curves[static_cast<size_t>(i + 1)], curve))
    return i + 1;
  return i;
}

// The vertex of curve `index` of contour c (index for its start, index + 1 for its end) that lies
// on the straight segment l near the point reported, or -1.
int32_t vertexOn(const Jbezier& curve, int32_t index, double t, const Jbezier& l) {
  if (l.Degree != 1) return -1;
  const JPoint at = JBEZIER_GETPOINT(curve, std::clamp(t - index, 0.0, 1.0));
  auto near = [&](const JPoint& v) { return curve.Degree == 1 || std::hypot(at.X - v.X, at.Y - v.Y) < 3; };
  if (onLine(l, curve.P0) && near(curve.P0)) return index;
  if (onLine(l, curve.P3) && near(curve.P3)) return index + 1;
  return -1;
}

void resolveVertexContacts(ArrayBezierPair& hits, const Jpolybezier& a, const Jpolybezier& b) {
  struct Contact {
    bool onA;          // the vertex is a's
    int32_t vertex;    // the vertex
    int32_t other;     // the segment of the other contour it lies on
    bool arriving;     // the hit is on the curve that arrives at the vertex
  };
  std::vector<Contact> contacts(hits.size(), Contact{false, -1, -1, false});
  bool any = false;
  for (size_t k = 0; k < hits.size(); ++k) {
    const auto& h = hits[k];
    const int32_t ia = curveIndexOf(a, h.CurveA, h.TA), ib = curveIndexOf(b, h.CurveB, h.TB);
    const int32_t va = vertexOn(h.CurveA, ia, h.TA, h.CurveB);
    const int32_t vb = vertexOn(h.CurveB, ib, h.TB, h.CurveA);
    if ((va < 0) == (vb < 0)) continue;  // a crossing inside both curves (or segments on one line)
    Contact& c = contacts[k];
    c.onA = va >= 0;
    const Jpolybezier& own = c.onA ? a : b;
    const int32_t v = c.onA ? va : vb;
    c.arriving = v == (c.onA ? ia : ib) + 1;
    c.vertex = closedContour(own) ? v % own.Count : v;
    c.other = c.onA ? ib : ia;
    any = true;
  }
  if (!any) return;
  std::vector<bool> drop(hits.size(), false), done(hits.size(), false);
  for (size_t k = 0; k < hits.size(); ++k) {
    const Contact& c = contacts[k];
    if (c.vertex < 0 || done[k]) continue;
    // every report of this contact
    std::vector<size_t> group;
    for (size_t m = k; m < hits.size(); ++m) {
      const Contact& e = contacts[m];
      if (e.vertex == c.vertex && e.onA == c.onA && e.other == c.other) group.push_back(m);
    }
    const Jbezier& line = c.onA ? hits[k].CurveB : hits[k].CurveA;
    const bool crosses = passesThrough(c.onA ? a : b, c.vertex, minus(line.P3, line.P0));
    size_t keep = group.size();
    if (crosses) {
      keep = 0;
      for (size_t g = 0; g < group.size(); ++g)
        if (contacts[group[g]].arriving) {
          keep = g;
          break;
        }
    }
    for (size_t g = 0; g < group.size(); ++g) {
      done[group[g]] = true;
      if (g != keep) {
        drop[group[g]] = true;
        continue;
      }
      // the crossing is the vertex itself: just before it, on the curve arriving there
      const Jpolybezier& own = c.onA ? a : b;
      const int32_t arriving = (c.vertex - 1 + own.Count) % own.Count;
      auto& h = hits[group[g]];
      (c.onA ? h.TA : h.TB) = arriving + (1 - kVertexMargin);
    }
  }
  ArrayBezierPair kept;
  kept.reserve(hits.size());
  for (size_t k = 0; k < hits.size(); ++k)
    if (!drop[k]) kept.push_back(hits[k]);
  hits.swap(kept);
}

// A crossing that falls exactly on the point where the halving splits a curve is found by the
// pieces on both sides of it, and both solve it to the same parameters. The walk that forms the
// loops takes each report for a crossing of its own and joins the wrong pieces (a glyph whose
// stroke crossed another at the middle of a curve lost all but two small loops), so a report
// whose parameters on both contours equal an earlier one's is dropped.
void dropRepeatedHits(ArrayBezierPair& hits) {
  if (hits.size() < 2) return;
  constexpr double kSame = 1e-9;  // contour parameter
  std::vector<size_t> order(hits.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    if (hits[x].TA != hits[y].TA) return hits[x].TA < hits[y].TA;
    return x < y;
  });
  std::vector<bool> drop(hits.size(), false);
  bool any = false;
  for (size_t m = 1; m < order.size(); ++m) {
    const auto& h = hits[order[m]];
    // the earlier reports within the tolerance on TA, which lie just before in this order
    for (size_t e = m; e-- > 0 && h.TA - hits[order[e]].TA < kSame;) {
      const size_t k = order[e];
      if (drop[k] || std::fabs(h.TB - hits[k].TB) >= kSame) continue;
      drop[std::max(k, order[m])] = true;
      any = true;
      break;
    }
  }
  if (!any) return;
  ArrayBezierPair kept;
  kept.reserve(hits.size());
  for (size_t k = 0; k < hits.size(); ++k)
    if (!drop[k]) kept.push_back(hits[k]);
  hits.swap(kept);
}

// A curve's box as JBEZIER_HASBOUNDOVERLAPWITH compares it: centre and half sizes, ten times larger.
struct BoundBox {
  double cx, cy, hw, hh;
};

std::vector<BoundBox> boundBoxes(const Jpolybezier& c) {
  std::vector<BoundBox> out;
  out.reserve(static_cast<size_t>(std::max(c.Count, 0)));
  for (int32_t i = 0; i < c.Count; ++i) {
    const TJPOINTARRAY_4 b = JBEZIER_GENERATEBOUNDINGBOX(c.Curves[i]);
    out.push_back(BoundBox{(b[0].X + b[2].X) * 10 / 2, (b[0].Y + b[2].Y) * 10 / 2, (b[2].X - b[0].X) * 10 / 2,
                           (b[2].Y - b[0].Y) * 10 / 2});
  }
  return out;
}

// The box around some curves' boxes (in the same scaled units). A curve whose box lies more than
// a unit from it (ten scaled units, more far from the origin, where the rounding of the bound
// test grows) meets none of them: neither their boxes nor, for two lines, the lines themselves.
struct Reach {
  double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
  bool unordered = false;  // a box with no order (NaN): every curve is tested

  void add(const BoundBox& b) {
    if (std::isnan(b.cx) || std::isnan(b.cy) || std::isnan(b.hw) || std::isnan(b.hh)) unordered = true;
    xmin = std::min(xmin, b.cx - b.hw);
    xmax = std::max(xmax, b.cx + b.hw);
    ymin = std::min(ymin, b.cy - b.hh);
    ymax = std::max(ymax, b.cy + b.hh);
  }

  bool apart(const BoundBox& b) const {
    if (unordered) return false;
    const double size = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax),
                                  std::fabs(b.cx) + std::fabs(b.hw), std::fabs(b.cy) + std::fabs(b.hh)});
    const double margin = 10 + size * 1e-9;
    return b.cx - b.hw > xmax + margin || b.cx + b.hw < xmin - margin || b.cy - b.hh > ymax + margin ||
           b.cy + b.hh < ymin - margin;
  }
};

Reach reachOf(const std::vector<BoundBox>& boxes) {
  Reach r;
  for (const BoundBox& b : boxes) r.add(b);
  return r;
}

// JBEZIER_HASBOUNDOVERLAPWITH(a, b) with the boxes worked out beforehand.
bool boundsOverlap(const Jbezier& a, const BoundBox& ba, const Jbezier& b, const BoundBox& bb) {
  if (a.Degree == 1 && b.Degree == 1)
    return J_BEZIERCOMPUTER::DOLINESEGMENTSINTERSECTENDOK(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X,
                                                          b.P3.Y);
  return std::fabs(ba.cx - bb.cx) <= ba.hw + bb.hw && std::fabs(ba.cy - bb.cy) <= ba.hh + bb.hh;
}

}  // namespace

int flatSteps(const Jbezier& b) {
  if (b.Degree == 1) return 1;
  return std::clamp(static_cast<int>(JBEZIER_GETEXTENT(b) / 2), 8, 256);
}

// Points along a curve close enough together for the winding count: the end of a line, n points
// at equal steps of t along a curve (n from flatSteps), written from `at` on.
JPoint* flatten(const Jbezier& b, int n, JPoint* at) {
  if (b.Degree == 1) {
    *at = b.P3;
    return at + 1;
  }
  for (int k = 1; k <= n; ++k) *at++ = JBEZIER_GETPOINT(b, static_cast<double>(k) / n);
  return at;
}

Jpolybezier JPOLYBEZIER_CREATE(int32_t capacity) {
  Jpolybezier c;
  c.Curves.resize(static_cast<size_t>(std::max(capacity, 0)));
  c.Serial = newSerial();
  return c;
}

Jpolybezier JPOLYBEZIER_CREATE() { return JPOLYBEZIER_CREATE(0); }

void JPOLYBEZIER_ADDCURVE(Jpolybezier& c, const Jbezier& b) {
  c.Count += 1;
  if (c.Curves.size() < static_cast<size_t>(c.Count)) c.Curves.resize(static_cast<size_t>(c.Count) + 10);
  lastCurve(c) = b;
  c.Serial = newSerial();
  JPOLYBEZIER_CHECKCLOSED(c);
}

Jpolybezier JPOLYBEZIER_FROMCURVES(std::vector<Jbezier> curves) {
  Jpolybezier c;
  c.Count = static_cast<int32_t>(curves.size());
  c.Curves = std::move(curves);
  c.Serial = newSerial();
  JPOLYBEZIER_CHECKCLOSED(c);
  return c;
}

void JPOLYBEZIER_APPEND(Jpolybezier& c, const Jpolybezier& piece) {
  if (piece.Count <= 0) return;
  c.Curves.resize(static_cast<size_t>(c.Count));
  c.Curves.insert(c.Curves.end(), piece.Curves.begin(), piece.Curves.begin() + piece.Count);
  c.Count += piece.Count;
  JPOLYBEZIER_CHECKCLOSED(c);
}

void JPOLYBEZIER_PREPEND(Jpolybezier& c, const Jpolybezier& piece) {
  if (piece.Count <= 0) return;
  std::vector<Jbezier> curves(piece.Curves.begin(), piece.Curves.begin() + piece.Count);
  curves.insert(curves.end(), c.Curves.begin(), c.Curves.begin() + c.Count);
  c.Curves.swap(curves);
  c.Count += piece.Count;
}

void JPOLYBEZIER_CHECKCLOSED(Jpolybezier& c) {
  c.Closed = c.Count > 0 && J_POINT::JPOINT_ISEQUALWITH(c.Curves[0].P0, lastCurve(c).P3);
}

void JPOLYBEZIER_CLOSE(Jpolybezier& c) {
  if (c.Count < 2) return;
  const JPoint& s = c.Curves[0].P0;
  const JPoint& e = lastCurve(c).P3;
  if (!(std::fabs(s.X - e.X) < 4 && std::fabs(s.Y - e.Y) < 4)) {
    c.Count = 0;
    return;
  }
  lastCurve(c).P3 = s;
  if (lastCurve(c).Degree == 1) lastCurve(c).P2 = s;
}

double JPOLYBEZIER_SEGMENTDIRECTION(const Jbezier& b, bool controls) {
  // the polygon of the segment's ends (and controls), on the stack: every curve of every contour
  // is measured each time a contour's direction is checked
  std::array<JPoint, 4> poly;
  size_t count = 2;
  if (controls && b.Degree == 2) {
    poly = {b.P0, b.P1, b.P3};
    count = 3;
  } else if (controls && b.Degree == 3) {
    poly = {b.P0, b.P1, b.P2, b.P3};
    count = 4;
  } else {
    poly = {b.P0, b.P3};
  }
  double sum = 0;
  for (size_t k = 1; k < count; ++k) sum += (poly[k].Y + poly[k - 1].Y) * (poly[k].X - poly[k - 1].X);
  return sum;
}

bool JPOLYBEZIER_ISFLAT(const Jpolybezier& c) {
  if (c.Count <= 0) return false;
  // the points that shape each curve: a line's ends, a quadratic's one control, a cubic's two
  auto forEachPoint = [&c](auto&& f) {
    for (int32_t i = 0; i < c.Count; ++i) {
      const Jbezier& b = c.Curves[i];
      if (!f(b.P0) || !f(b.P3)) return false;
      if (b.Degree >= 2 && !f(b.P1)) return false;
      if (b.Degree == 3 && !f(b.P2)) return false;
    }
    return true;
  };
  // the line runs from the first point to the point farthest from it
  const JPoint o = c.Curves[0].P0;
  JPoint far = o;
  double most = 0;
  forEachPoint([&](const JPoint& p) {
    const double d = (p.X - o.X) * (p.X - o.X) + (p.Y - o.Y) * (p.Y - o.Y);
    if (d > most) {
      most = d;
      far = p;
    }
    return true;
  });
  if (!std::isfinite(most)) return false;
  const double ux = far.X - o.X, uy = far.Y - o.Y;
  // off the line by no more than the rounding of the products (a millionth of a millionth of
  // its length)
  const double tolerance = most * 1e-12;
  return forEachPoint(
      [&](const JPoint& p) { return std::fabs(ux * (p.Y - o.Y) - uy * (p.X - o.X)) <= tolerance; });
}

void JPOLYBEZIER_CHECKDIRECTION(Jpolybezier& c) {
  JPOLYBEZIER_CHECKCLOSED(c);
  const int32_t n = c.Count;
  if (n < 2 || (n == 2 && c.Curves[0].Degree == 1 && c.Curves[1].Degree == 1)) {
    c.Direction = 0;
    return;
  }
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) sum += JPOLYBEZIER_SEGMENTDIRECTION(c.Curves[i], n < 3);
  int32_t dir = sum > 0 ? 1 : (sum < 0 ? -1 : 0);

  int32_t e = 0, b = 0;
  bool tie = true;
  for (int32_t i = 1; i < n; ++i) {
    const JPoint& p = c.Curves[i].P0;
    if (p.X < c.Curves[e].P0.X) {
      e = i;
      tie = false;
    } else if (p.X == c.Curves[e].P0.X) {
      tie = true;
    }
    if (p.Y < c.Curves[b].P0.Y) b = i;
  }
  if (tie) e = b;
  const int32_t h = e == 0 ? n - 1 : e - 1;
  JPoint A, B, C;
  if (n == 2) {
    const int32_t k = c.Curves[0].Degree == 1 ? 1 : 0;
    const Jbezier& cv = c.Curves[k];
    A = cv.P0;
    B = (cv.Degree == 3 && J_POINT::JPOINT_ISEQUALWITH(cv.P0, cv.P1)) ? cv.P2 : cv.P1;
    C = cv.P3;
  } else {
    A = c.Curves[h].P0;
    B = c.Curves[e].P0;
    C = c.Curves[e].P3;
  }
  const double u = (C.Y + 0.001 - A.Y) * (B.X - A.X) - (B.Y - A.Y) * (C.X - A.X);
  if (u < 0)
    dir = 1;
  else if (u > 0)
    dir = -1;
  c.Direction = dir;
}

void JPOLYBEZIER_SHIFT(Jpolybezier& c, double dx, double dy) {
  for (int32_t i = 0; i < c.Count; ++i) {
    Jbezier& b = c.Curves[i];
    for (JPoint* p : {&b.P0, &b.P1, &b.P2, &b.P3}) {
      p->X += dx;
      p->Y += dy;
    }
  }
}

void JPOLYBEZIER_FLIP(Jpolybezier& c) {
  c.Curves.resize(static_cast<size_t>(c.Count));
  std::reverse(c.Curves.begin(), c.Curves.end());
  for (Jbezier& b : c.Curves) JBEZIER_REVERSE(b);
}

Jpolybezier JPOLYBEZIER_SPLIT(const Jpolybezier& c, double t1, double t2) {
  Jpolybezier r = JPOLYBEZIER_CREATE(0);
  r.Curves.reserve(c.Curves.size());
  r.TStart = t1;
  r.TEnd = t2;
  if (c.Count <= 0) return r;
  int32_t i1, i2;
  double f1, f2;
  wholeAndFraction(t1, i1, f1);
  wholeAndFraction(t2, i2, f2);
  i1 = std::clamp(i1, 0, c.Count - 1);
  if (i2 >= c.Count) {
    i2 = c.Count - 1;
    f2 = 1;
  }
  i2 = std::max(i2, 0);
  if (i1 == i2) {
    Jbezier b = c.Curves[i1];
    r.Curves.push_back(JBEZIER_SPLIT(b, f1, f2));
  } else {
    Jbezier first = c.Curves[i1];
    r.Curves.push_back(JBEZIER_SPLIT(first, f1)[1]);
    for (int32_t k = i1 + 1; k < i2; ++k) r.Curves.push_back(c.Curves[k]);
    Jbezier last = c.Curves[i2];
    r.Curves.push_back(JBEZIER_SPLIT(last, f2)[0]);
  }
  r.Count = static_cast<int32_t>(r.Curves.size());
  return r;
}

ARRAYOFPOLYBEZIER_2 JPOLYBEZIER_SPLIT(const Jpolybezier& c, double t) {
  ARRAYOFPOLYBEZIER_2 r{JPOLYBEZIER_CREATE(0), JPOLYBEZIER_CREATE(0)};
  if (c.Count <= 0) return r;
  int32_t i;
  double f;
  wholeAndFraction(t, i, f);
  if (i >= c.Count) {
    i = c.Count - 1;
    f = 1;
  }
  i = std::max(i, 0);
  Jbezier b = c.Curves[i];
  const TJBEZIERARRAY_2 halves = JBEZIER_SPLIT(b, f);
  for (int32_t k = 0; k < i; ++k) r[0].Curves.push_back(c.Curves[k]);
  r[0].Curves.push_back(halves[0]);
  r[1].Curves.push_back(halves[1]);
  for (int32_t k = i + 1; k < c.Count; ++k) r[1].Curves.push_back(c.Curves[k]);
  r[0].Count = static_cast<int32_t>(r[0].Curves.size());
  r[1].Count = static_cast<int32_t>(r[1].Curves.size());
  return r;
}

bool JPOLYBEZIER_INCLUDESFIRST(const Jpolybezier& piece) { return piece.TStart <= 0 && piece.TEnd >= 0; }

ArrayBezierPair JPOLYBEZIER_INTERSECTS(const Jpolybezier& c, const Jbezier& b, int32_t first, bool single) {
  ArrayBezierPair hits;
  for (int32_t k = std::max(first, 0); k < c.Count; ++k) {
    const Jbezier& ck = c.Curves[k];
    if (single && &ck == &b && cannotCrossItself(b)) continue;
    if ((!JBEZIER_ISEQUALWITH(b, ck) || single) && JBEZIER_HASBOUNDOVERLAPWITH(b, ck)) {
      ArrayBezierPair found = J_BEZIERPAIR::FINDINTERSECTIONS(b, ck, single);
      for (auto& h : found) {
        J_BEZIERPAIR::JBEZIERPAIR_SETTVALUES(h);
        h.CurveB = ck;
        h.TB = k + h.TB;
        hits.push_back(h);
      }
    }
  }
  return hits;
}

ArrayBezierPair JPOLYBEZIER_GETINTERSECTIONS(const Jpolybezier& a, const Jpolybezier& b) {
  // JPOLYBEZIER_INTERSECTS(b, curve i of a, 0, false) for every i, with the boxes of a's and b's
  // curves worked out once
  ArrayBezierPair hits;
  const std::vector<BoundBox> boxesA = boundBoxes(a), boxesB = boundBoxes(b);
  // b's curves that come near a at all, in their order, and the box around them
  const Reach nearA = reachOf(boxesA);
  std::vector<int32_t> candidates;
  Reach nearB;
  for (int32_t k = 0; k < b.Count; ++k)
    if (!nearA.apart(boxesB[k])) {
      candidates.push_back(k);
      nearB.add(boxesB[k]);
    }
  if (candidates.empty()) return hits;
  for (int32_t i = 0; i < a.Count; ++i) {
    const Jbezier& ci = a.Curves[i];
    if (nearB.apart(boxesA[i])) continue;
    for (const int32_t k : candidates) {
      const Jbezier& ck = b.Curves[k];
      if (!boundsOverlap(ci, boxesA[i], ck, boxesB[k]) || JBEZIER_ISEQUALWITH(ci, ck)) continue;
      for (auto& h : J_BEZIERPAIR::FINDINTERSECTIONS(ci, ck, false)) {
        J_BEZIERPAIR::JBEZIERPAIR_SETTVALUES(h);
        h.CurveB = ck;
        h.TB = k + h.TB;
        h.CurveA = ci;
        h.TA = i + h.TA;
        hits.push_back(h);
      }
    }
  }
  dropRepeatedHits(hits);
  resolveVertexContacts(hits, a, b);
  return hits;
}

ArrayBezierPair JPOLYBEZIER_GETSINGLEINTERSECTIONS(const Jpolybezier& a) {
  // The crossings of curve i with curve k are those of k with i with the curves' roles swapped,
  // so each pair of curves is tested once: the crossings of (k, i) for k > i wait in later[k]
  // until row k, where they come first, as the curves before k do.
  const int32_t n = std::max(a.Count, 0);
  std::vector<ArrayBezierPair> later(static_cast<size_t>(n));
  ArrayBezierPair hits, reversed;
  // a crossing of curve i (CurveA) with curve k (CurveB), with contour parameters
  auto place = [](J_BEZIERPAIR::JbezierPair& h, const Jbezier& curveA, int32_t i, const Jbezier& curveB, int32_t k) {
    J_BEZIERPAIR::JBEZIERPAIR_SETTVALUES(h);
    h.CurveB = curveB;
    h.TB = k + h.TB;
    h.CurveA = curveA;
    h.TA = i + h.TA;
  };
  const std::vector<BoundBox> boxes = boundBoxes(a);
  for (int32_t i = 0; i < n; ++i) {
    const Jbezier& b = a.Curves[i];
    hits.insert(hits.end(), later[i].begin(), later[i].end());
    ArrayBezierPair().swap(later[i]);
    if (!cannotCrossItself(b) && JBEZIER_HASBOUNDOVERLAPWITH(b, b))
      for (auto& h : J_BEZIERPAIR::FINDINTERSECTIONS(b, b, true)) {
        place(h, b, i, b, i);
        hits.push_back(h);
      }
    for (int32_t k = i + 1; k < n; ++k) {
      const Jbezier& ck = a.Curves[k];
      if (!boundsOverlap(b, boxes[i], ck, boxes[k])) continue;
      for (auto& h : J_BEZIERPAIR::findIntersectionsBothWays(b, ck, true, reversed)) {
        place(h, b, i, ck, k);
        hits.push_back(h);
      }
      for (auto& h : reversed) {
        place(h, ck, k, b, i);
        later[static_cast<size_t>(k)].push_back(h);
      }
    }
  }
  dropRepeatedHits(hits);
  resolveVertexContacts(hits, a, a);
  return hits;
}

bool EQD(double a, double b) { return std::fabs(a - b) < 0.03; }

int32_t JPOLYBEZIER_GOTSUITABLE(const Jpolybezier& c) {
  for (int32_t i = 1; i <= c.Count - 2; ++i) {
    const Jbezier& b = c.Curves[i];
    if (b.Degree > 1 && JBEZIER_GETEXTENT(b) > 3) return i;
    if (!EQD(b.P0.X, b.P3.X) && !EQD(b.P0.Y, b.P3.Y)) return i;
  }
  return -1;
}

bool JPOLYBEZIER_BADMATCH(const Jpolybezier& a, const Jbezier& b, double t) {
  if (b.Degree != 1) return false;
  const bool horizontal = EQD(b.P0.Y, b.P3.Y);
  const bool vertical = EQD(b.P0.X, b.P3.X);
  if (!horizontal && !vertical) return false;
  const JPoint q{b.P0.X + t * (b.P3.X - b.P0.X), b.P0.Y + t * (b.P3.Y - b.P0.Y)};
  for (int32_t i = 0; i < a.Count; ++i) {
    const Jbezier& e = a.Curves[i];
    if (horizontal) {
      if (!EQD(e.P0.Y, e.P3.Y) || !EQD(e.P0.Y, b.P0.Y)) continue;
      const double lo = std::min(e.P0.X, e.P3.X), hi = std::max(e.P0.X, e.P3.X);
      if ((q.X > lo && q.X < hi) || (q.X == e.P3.X && e.P3.X < e.P0.X)) return true;
    } else {
      if (!EQD(e.P0.X, e.P3.X) || !EQD(e.P0.X, b.P0.X)) continue;
      const double lo = std::min(e.P0.Y, e.P3.Y), hi = std::max(e.P0.Y, e.P3.Y);
      if (q.Y > lo && q.Y < hi) return true;
    }
  }
  return false;
}

JPoint JPOLYBEZIER_TESTPOINT(Jpolybezier& a, const Jpolybezier& b) {
  int32_t g = JPOLYBEZIER_GOTSUITABLE(b);
  if (g < 0) {
    g = std::min(1, b.Count - 1);
    while (g < b.Count - 1 && JPOLYBEZIER_BADMATCH(a, b.Curves[g], 0.52)) ++g;
  }
  g = std::max(g, 0);
  JPOLYBEZIER_CHECKDIRECTION(a);
  const double s = a.Direction == -1 ? -0.01 : 0.01;
  const Jbezier& cv = b.Curves[g];
  const JPoint p = JBEZIER_GETPOINT(cv, 0.52);
  const JPoint nrm = JBEZIER_GETNORMAL(cv, 0.52);
  return JPoint{p.X + s * nrm.X, p.Y + s * nrm.Y};
}

int32_t JPOLYBEZIER_CONTAINS(Jpolybezier& a, const Jpolybezier& b, const JPoint& far, double) {
  if (b.Count < 1) return 0;
  const JPoint p = JPOLYBEZIER_TESTPOINT(a, b);
  return JPOLYBEZIER_GETCROSSINGNUMBER(a, p, JPoint{far.X, p.Y + 20.02});
}

int32_t JPOLYBEZIER_GETCROSSINGNUMBER(const Jpolybezier& c, const JPoint& p1, const JPoint& p2) {
  const double L = J_BEZIERCOMPUTER::DIST(p1.X, p1.Y, p2.X, p2.Y);
  // A crossing counts within a unit of the segment p1-p2, and a curve stays within the box of
  // its end points and controls: a curve whose box lies two units or more beyond the segment's
  // adds none.
  constexpr double kReach = 2;
  const double xlo = std::min(p1.X, p2.X) - kReach, xhi = std::max(p1.X, p2.X) + kReach;
  const double ylo = std::min(p1.Y, p2.Y) - kReach, yhi = std::max(p1.Y, p2.Y) + kReach;
  int32_t count = 0;
  for (int32_t i = 0; i < c.Count; ++i) {
    const TJPOINTARRAY_4 box = JBEZIER_GENERATEBOUNDINGBOX(c.Curves[i]);
    if (box[2].X < xlo || box[0].X > xhi || box[2].Y < ylo || box[0].Y > yhi) continue;
    try {
      const Jbezier a = JBEZIER_ALIGN(c.Curves[i], p1, p2);
      for (double r : J_BEZIERCOMPUTER::FINDALLROOTS(0, JBEZIER_GETYVALUES(a))) {
        if (!(r > 0 && r < 1)) continue;
        const JPoint q = JBEZIER_GETPOINT(a, r);
        if (std::fabs(q.Y) <= 1 && q.X >= -L && q.X <= 0) ++count;
      }
    } catch (...) {
      // a curve whose roots cannot be found adds no crossing
    }
  }
  return count;
}

int32_t JPOLYBEZIER_GETWINDING(const Jpolybezier& c, const JPoint& p) {
  if (c.Count <= 0) return 0;
  return windingAround(windingOutline(c), p);
}

std::vector<JPoint> windingOutline(const Jpolybezier& c) {
  std::vector<JPoint> pts;
  if (c.Count <= 0) return pts;
  std::vector<int> steps(static_cast<size_t>(c.Count));
  size_t total = 2;
  for (int32_t i = 0; i < c.Count; ++i) total += static_cast<size_t>(steps[i] = flatSteps(c.Curves[i]));
  pts.resize(total);
  JPoint* at = pts.data();
  *at++ = c.Curves[0].P0;
  for (int32_t i = 0; i < c.Count; ++i) at = flatten(c.Curves[i], steps[i], at);
  *at = c.Curves[0].P0;
  return pts;
}

int32_t windingAround(const std::vector<JPoint>& pts, const JPoint& p) {
  int32_t w = 0;  // counter-clockwise turns
  // only the steps that pass the level of p count, on the side of p they pass it
  auto side = [&p](const JPoint& a, const JPoint& b) { return (b.X - a.X) * (p.Y - a.Y) - (p.X - a.X) * (b.Y - a.Y); };
  for (size_t k = 1; k < pts.size(); ++k) {
    const JPoint& a = pts[k - 1];
    const JPoint& b = pts[k];
    if (a.Y <= p.Y) {
      if (b.Y > p.Y && side(a, b) > 0) ++w;
    } else if (b.Y <= p.Y && side(a, b) < 0) {
      --w;
    }
  }
  return -w;
}

}  // namespace J_POLYBEZIER
