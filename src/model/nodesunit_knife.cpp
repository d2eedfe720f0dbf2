// The knife: crossings of a line with the contours of NODES, node insertion and cutting.
#include "model/nodesunit_knife.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "model/nbezier.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"

namespace NODESUNIT {

bool SAME_SIGNSD(double a, double b) { return a * b >= 0; }

bool INTERSECTIOND(double& x, double& y, double x1, double y1, double x2, double y2, double x3,
                   double y3, double x4, double y4) {
  const double a1 = y2 - y1, b1 = x1 - x2, c1 = x2 * y1 - x1 * y2;
  const double r3 = a1 * x3 + b1 * y3 + c1, r4 = a1 * x4 + b1 * y4 + c1;
  if (r3 != 0 && r4 != 0 && SAME_SIGNSD(r3, r4)) return false;
  const double a2 = y4 - y3, b2 = x3 - x4, c2 = x4 * y3 - x3 * y4;
  const double r1 = a2 * x1 + b2 * y1 + c2, r2 = a2 * x2 + b2 * y2 + c2;
  if (r1 != 0 && r2 != 0 && SAME_SIGNSD(r1, r2)) return false;
  const double denom = a1 * b2 - a2 * b1;
  if (denom == 0) return false;
  const double offset = std::abs(denom) / 2;
  double num = b1 * c2 - b2 * c1;
  x = (num >= 0 ? num + offset : num - offset) / denom;
  num = a2 * c1 - a1 * c2;
  y = (num >= 0 ? num + offset : num - offset) / denom;
  return true;
}

bool INTERSECTNEW2(const TPOINT& a, const TPOINT& b, const TPOINT& c, const TPOINT& d, TPOINT& r) {
  double x = 0, y = 0;
  if (!INTERSECTIOND(x, y, a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y)) return false;
  if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 2e9 || std::abs(y) > 2e9) return false;
  r = {static_cast<int32_t>(zelk::pround(x)), static_cast<int32_t>(zelk::pround(y))};
  return true;
}

bool POINTALREADY(int& c, int& k, const TPOINT& p, long double mag) {
  const TNODES& r = NODES;
  auto s = [&](int32_t v) { return static_cast<int32_t>(zelk::wrap16(zelk::pround(mag * v))); };
  auto near = [&](int slot) {
    return std::abs(s(p.x) - s(r.Points[slot].x)) <= 2 && std::abs(s(p.y) - s(r.Points[slot].y)) <= 2;
  };
  if (!validContour(r, c)) return false;
  if (near(NODEREF(c, k))) return true;
  if (k + 1 <= r.ContourCount[c] && near(NODEREF(c, k + 1))) {
    ++k;
    return true;
  }
  return false;
}

namespace {

// Opens a zero mark after slot i, keeping the marks aligned with a node inserted after it.
void insertMark(TCREF& marks, int i) {
  for (int j = MAXPOINTS; j > i + 1; --j) marks[j] = marks[j - 1];
  if (i + 1 <= MAXPOINTS) marks[i + 1] = 0;
}

// The end of a cut contour: a real point after which nothing follows.
void makeOpenEnd(TNODES& r, int slot) {
  r.PointFlags[slot] = static_cast<uint8_t>((r.PointFlags[slot] | PF_ONCURVE) & ~PF_CURVE);
}

}  // namespace

bool CUTONPOINT(int& c, int& k, TCREF& marks) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return false;
  const int n = r.ContourCount[c];
  const int s = r.ContourStart[c];
  if (CONTOURCLOSED(c)) {
    if (n < 2) return false;
    // rotate: k, k+1, .., n-1, 1, .., k
    auto tmp = newNodes();
    auto tmpMarks = std::make_unique<TCREF>();
    int d = 0;
    auto take = [&](int kk) {
      slotops::copy(*tmp, d + 1, r, s + kk - 1);
      (*tmpMarks)[d + 1] = marks[s + kk - 1];
      ++d;
    };
    for (int j = k; j <= n - 1; ++j) take(j);
    for (int j = 1; j <= k; ++j) take(j);
    for (int j = 1; j <= n; ++j) {
      slotops::copy(r, s + j - 1, *tmp, j);
      marks[s + j - 1] = (*tmpMarks)[j];
    }
    const int last = s + n - 1;
    makeOpenEnd(r, last);
    r.PointFlags[s] |= PF_ONCURVE;  // both ends of the cut are real nodes
    r.Control2[last] = {};
    r.Control1[s] = {};
    marks[last - 1] = 1;
    const TPOINT prev = r.Points[last - 1];
    TPOINT& lp = r.Points[last];
    const int64_t ddx = static_cast<int64_t>(prev.x) - lp.x, ddy = static_cast<int64_t>(prev.y) - lp.y;
    if (std::llabs(ddx) > std::llabs(ddy))
      lp.x += (prev.x < lp.x) ? -1 : 1;
    else
      lp.y += (prev.y < lp.y) ? -1 : 1;
    k = 1;
    return true;
  }
  if (k == 1 || k == n) return false;
  if (r.NumPoints >= MAXPOINTS || r.NumContours >= MAXCONTOURS) return false;  // the record is full
  const int i = s + k - 1;
  slotops::move(r, i, i + 1, r.NumPoints - i + 1);  // point k is duplicated
  for (int j = MAXPOINTS; j > i; --j) marks[j] = marks[j - 1];
  for (int j = r.NumContours; j > c; --j) {
    r.ContourStart[j + 1] = static_cast<uint16_t>(r.ContourStart[j] + 1);
    r.ContourCount[j + 1] = r.ContourCount[j];
    r.ContourTag[j + 1] = r.ContourTag[j];
  }
  ++r.NumContours;
  ++r.NumPoints;
  r.ContourCount[c] = static_cast<uint16_t>(k);
  r.ContourStart[c + 1] = static_cast<uint16_t>(i + 1);
  r.ContourCount[c + 1] = static_cast<uint16_t>(n - k + 1);
  r.ContourTag[c + 1] = r.ContourTag[c];
  makeOpenEnd(r, i);
  r.PointFlags[i + 1] |= PF_ONCURVE;  // both ends of the cut are real nodes
  r.Control2[i] = {};
  r.Control1[i + 1] = {};
  ++c;
  k = 1;
  return true;
}

namespace {

bool roomForOneMore() { return NODES.NumPoints + 2 <= MAXPOINTS && NODES.NumContours + 1 <= MAXCONTOURS; }

// Whether two places in font units lie within 2 pixels of each other on the canvas.
bool nearOnCanvas(const TPOINT& p, const TPOINT& q, long double mag) {
  auto s = [&](int32_t v) { return static_cast<int32_t>(zelk::wrap16(zelk::pround(mag * v))); };
  return std::abs(s(p.x) - s(q.x)) <= 2 && std::abs(s(p.y) - s(q.y)) <= 2;
}

// A segment in power form: the point at t is c0 + c1 t + c2 t^2 + c3 t^3.
struct Segment {
  std::array<double, 4> x{}, y{};
  TPOINT at(double t) const {
    const double px = ((x[3] * t + x[2]) * t + x[1]) * t + x[0];
    const double py = ((y[3] * t + y[2]) * t + y[1]) * t + y[0];
    return {static_cast<int32_t>(zelk::pround(px)), static_cast<int32_t>(zelk::pround(py))};
  }
};

Segment powerForm(const TPOINT& p0, const TPOINT& h1, const TPOINT& h2, const TPOINT& p3, int degree) {
  Segment s;
  auto fill = [&](std::array<double, 4>& c, double a, double b, double d, double e) {
    if (degree == 1) {
      c = {a, e - a, 0, 0};
    } else if (degree == 2) {  // b is the control
      c = {a, 2 * (b - a), a - 2 * b + e, 0};
    } else {
      c = {a, 3 * (b - a), 3 * (a - 2 * b + d), -a + 3 * b - 3 * d + e};
    }
  };
  fill(s.x, p0.x, h1.x, h2.x, p3.x);
  fill(s.y, p0.y, h1.y, h2.y, p3.y);
  return s;
}

// The parameters t in [0, 1], ascending, at which the segment meets the knife line between its
// ends. The signed distance of the segment's point from the line is a polynomial of degree 3 at
// most: split at the roots of its derivative it is monotone on each piece, and each sign change
// is found by bisection; a point that lies exactly on the line counts too.
std::vector<double> crossings(const Segment& sg, const TPOINT& l1, const TPOINT& l2) {
  std::vector<double> out;
  const double a = static_cast<double>(l2.y) - l1.y, b = static_cast<double>(l1.x) - l2.x;
  if (a == 0 && b == 0) return out;
  const double c = static_cast<double>(l2.x) * l1.y - static_cast<double>(l1.x) * l2.y;
  std::array<double, 4> d{};
  for (int i = 0; i < 4; ++i) d[i] = a * sg.x[i] + b * sg.y[i];
  d[0] += c;
  auto f = [&](double t) { return ((d[3] * t + d[2]) * t + d[1]) * t + d[0]; };
  std::vector<double> cuts{0.0};
  // f' = d1 + 2 d2 t + 3 d3 t^2
  const double qa = 3 * d[3], qb = 2 * d[2], qc = d[1];
  if (qa != 0) {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      const double r = std::sqrt(disc);
      for (double t : {(-qb - r) / (2 * qa), (-qb + r) / (2 * qa)})
        if (t > 0 && t < 1) cuts.push_back(t);
    }
  } else if (qb != 0) {
    const double t = -qc / qb;
    if (t > 0 && t < 1) cuts.push_back(t);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(1.0);
  auto add = [&](double t) {
    if (out.empty() || t - out.back() > 1e-9) out.push_back(t);
  };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double u = cuts[i], v = cuts[i + 1];
    double fu = f(u), fv = f(v);
    if (fu == 0) add(u);
    if (fu != 0 && fv != 0 && (fu < 0) != (fv < 0)) {
      for (int it = 0; it < 80 && v - u > 1e-12; ++it) {
        const double m = (u + v) / 2, fm = f(m);
        if (fm == 0) {
          u = v = m;
          break;
        }
        if ((fm < 0) == (fu < 0)) {
          u = m;
          fu = fm;
        } else {
          v = m;
        }
      }
      add((u + v) / 2);
    }
  }
  if (f(1.0) == 0) add(1.0);
  // keep the crossings between the ends of the knife line
  const double lx = static_cast<double>(l2.x) - l1.x, ly = static_cast<double>(l2.y) - l1.y;
  const double len2 = lx * lx + ly * ly;
  std::vector<double> kept;
  for (double t : out) {
    const double px = ((sg.x[3] * t + sg.x[2]) * t + sg.x[1]) * t + sg.x[0];
    const double py = ((sg.y[3] * t + sg.y[2]) * t + sg.y[1]) * t + sg.y[0];
    const double s = ((px - l1.x) * lx + (py - l1.y) * ly) / len2;
    if (s >= -1e-9 && s <= 1 + 1e-9) kept.push_back(t);
  }
  return kept;
}

// Makes slot a real node; on a closed contour its first point and closing copy stay alike.
void makeReal(int c, int slot) {
  TNODES& r = NODES;
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  const bool closed = CONTOURCLOSED(c);
  r.PointFlags[slot] |= PF_ONCURVE;
  if (closed && slot == first) r.PointFlags[last] |= PF_ONCURVE;
  if (closed && slot == last) r.PointFlags[first] |= PF_ONCURVE;
}

// A knife line that starts or ends on a node (within 2 pixels of it) cuts the contour there.
void cutAtEnds(const TPOINT& l1, const TPOINT& l2, long double mag, TCREF& marks) {
  TNODES& r = NODES;
  for (const TPOINT& e : {l1, l2}) {
    int bc = 0, bk = 0;
    double best = 0;
    for (int c = 1; c <= r.NumContours; ++c) {
      const int n = r.ContourCount[c];
      for (int k = 1; k <= n; ++k) {
        const TPOINT p = r.Points[NODEREF(c, k)];
        if (!nearOnCanvas(e, p, mag)) continue;
        const double d = std::hypot(static_cast<double>(p.x) - e.x, static_cast<double>(p.y) - e.y);
        if (bc == 0 || d < best) {
          bc = c;
          bk = k;
          best = d;
        }
      }
    }
    if (bc != 0 && roomForOneMore()) CUTONPOINT(bc, bk, marks);
  }
}

// The knife on NODES; quadratic selects the TrueType variant. Each segment is searched for the
// points where it meets the line; a crossing within 2 pixels of a node is taken at that node,
// any other one inserts a node there (the curve split so that its shape stays). Points elsewhere
// keep their place and kind.
int32_t knife(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut, bool quadratic) {
  TNODES& r = NODES;
  auto marks = std::make_unique<TCREF>();
  const TPOINT l1{x1, y1}, l2{x2, y2};
  if (l1 == l2) return 0;  // a click draws no line
  const TRECT lineBox = BOUNDADD(BOUNDSTART(l1), l2);
  if (cut) cutAtEnds(l1, l2, mag, *marks);
  for (int c = 1; c <= r.NumContours; ++c) {
    // the segment examined next starts at a crossing already taken
    bool fromCrossing = false;
    int visits = 0;  // visits of the parts of one segment of the contour as found
    for (int k = 1; k <= r.ContourCount[c] - 1; ++k) {
      if (!roomForOneMore()) return 0;  // the record is full: stop cutting
      const bool skipStart = fromCrossing;
      fromCrossing = false;
      if (!skipStart) visits = 0;
      if (++visits > 8) continue;  // a cubic meets a line 3 times at most: no endless splitting
      const int i = NODEREF(c, k);
      const TPOINT p0 = r.Points[i], p3 = r.Points[i + 1];
      TPOINT h1, h2;
      int degree;
      if (quadratic) {
        const bool curved = (r.PointFlags[i] & PF_CURVE) != 0;
        h1 = h2 = curved ? r.QControl[i] : p0;
        degree = curved ? 2 : 1;
      } else {
        h1 = {p0.x + r.Control2[i].x, p0.y + r.Control2[i].y};
        h2 = {p3.x + r.Control1[i + 1].x, p3.y + r.Control1[i + 1].y};
        degree = (r.Control2[i] == TPOINT{} && r.Control1[i + 1] == TPOINT{}) ? 1 : 3;
      }
      const TRECT segBox = BOUNDADD(BOUNDADD(BOUNDADD(BOUNDSTART(p0), p3), h1), h2);
      if (!BOUNDOVERLAP(segBox, lineBox)) continue;
      (*marks)[i] = 1;
      const Segment sg = powerForm(p0, h1, h2, p3, degree);
      for (double t : crossings(sg, l1, l2)) {
        const TPOINT s = sg.at(t);
        if (nearOnCanvas(s, p0, mag)) {
          // at the segment's first node: cut there (once; the part after a crossing skips it)
          if (skipStart) continue;
          if (cut && CUTONPOINT(c, k, *marks)) {
            fromCrossing = true;
            --k;  // the same segment again, from the cut
            break;
          }
          continue;
        }
        if (nearOnCanvas(s, p3, mag)) {
          // at its last node: cut there and go on from that node
          int kk = k + 1;
          if (cut && CUTONPOINT(c, kk, *marks)) k = kk - 1;
          fromCrossing = true;
          break;
        }
        // inside the segment: a new node, the curve split at t
        if (degree == 1) {
          bool on = false;
          ADDNEWONPOINTINSIDE(c, k, on, static_cast<int16_t>(s.x), static_cast<int16_t>(s.y));
          insertMark(*marks, i);
        } else if (quadratic) {
          NBEZIER::CNOUT cn;
          const TPOINT sp = NBEZIER::QUADBEZIER2(p0, h1, p3, t, cn);
          makeReal(c, i);
          makeReal(c, i + 1);
          bool on = t <= 0.5;
          ADDNEWONPOINTINSIDE(c, k, on, static_cast<int16_t>(sp.x), static_cast<int16_t>(sp.y));
          insertMark(*marks, i);
          const int nw = NODEREF(c, k);
          r.QControl[nw] = cn[2];
          r.PointFlags[nw] |= PF_ONCURVE | PF_CURVE;
          r.PointFlags[NEXTREF(c, k)] |= PF_ONCURVE;
          const int pv = PREVREF(c, k);
          r.QControl[pv] = cn[1];
          r.PointFlags[pv] |= PF_ONCURVE | PF_CURVE;
          ADDCONTROL(c);
        } else {
          NBEZIER::CNOUT cn;
          const TPOINT sp = NBEZIER::CUBICBEZIER2(p0, h1, h2, p3, t, cn);
          bool on = false;
          ADDNEWONPOINTINSIDE(c, k, on, static_cast<int16_t>(sp.x), static_cast<int16_t>(sp.y));
          insertMark(*marks, i);
          const int nw = NODEREF(c, k);
          SCONTROL1(nw, cn[1]);
          SCONTROL2(nw, cn[2]);
          SCONTROL1(nw + 1, cn[3]);
          if (k == r.ContourCount[c] - 1 && CONTOURCLOSED(c)) SCONTROL1(firstSlot(r, c), cn[3]);
          SCONTROL2(nw - 1, cn[0]);
        }
        if (cut) CUTONPOINT(c, k, *marks);
        fromCrossing = true;
        --k;  // the rest of the segment, from the new node
        break;
      }
    }
  }
  return 0;
}

}  // namespace

int32_t CUTCONTOURS(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut) {
  return knife(x1, y1, x2, y2, mag, cut, false);
}

int32_t CUTCONTOURSQUAD(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut) {
  return knife(x1, y1, x2, y2, mag, cut, true);
}

}  // namespace NODESUNIT
