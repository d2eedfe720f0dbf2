// The knife: crossings of a line with the contours of NODES, node insertion and cutting.
#include "model/nodesunit_knife.h"

#include <cmath>
#include <memory>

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
  r.Control2[i] = {};
  r.Control1[i + 1] = {};
  ++c;
  k = 1;
  return true;
}

namespace {

bool roomForOneMore() { return NODES.NumPoints + 2 <= MAXPOINTS && NODES.NumContours + 1 <= MAXCONTOURS; }

// The knife on NODES; quadratic selects the TrueType variant.
int32_t knife(int16_t x1, int16_t y1, int16_t x2, int16_t y2, long double mag, bool cut, bool quadratic) {
  TNODES& r = NODES;
  auto marks = std::make_unique<TCREF>();
  const TPOINT l1{x1, y1}, l2{x2, y2};
  const TRECT lineBox = BOUNDADD(BOUNDSTART(l1), l2);
  for (int c = 1; c <= r.NumContours; ++c) {
    int hits = 0;
    bool previousHit = false;
    if (quadratic && r.ContourCount[c] > 0 && !(r.PointFlags[firstSlot(r, c)] & PF_ONCURVE)) {
      r.PointFlags[firstSlot(r, c)] |= PF_ONCURVE;
      r.PointFlags[lastSlot(r, c)] |= PF_ONCURVE;
    }
    for (int k = 1; k <= r.ContourCount[c] - 1; ++k) {
      if (!roomForOneMore()) return 0;  // the record is full: stop cutting
      const int i = NODEREF(c, k);
      const TPOINT p0 = r.Points[i], p3 = r.Points[i + 1];
      TPOINT h1, h2;
      bool curved;
      if (quadratic) {
        curved = (r.PointFlags[i] & PF_CURVE) != 0;
        h1 = h2 = curved ? r.QControl[i] : p0;
      } else {
        h1 = {p0.x + r.Control2[i].x, p0.y + r.Control2[i].y};
        h2 = {p3.x + r.Control1[i + 1].x, p3.y + r.Control1[i + 1].y};
        curved = !(r.Control2[i] == TPOINT{} && r.Control1[i + 1] == TPOINT{});
      }
      TRECT segBox = BOUNDADD(BOUNDADD(BOUNDADD(BOUNDSTART(p0), p3), h1), h2);
      if (!BOUNDOVERLAP(segBox, lineBox)) continue;
      (*marks)[i] = 1;
      if (!previousHit) hits = 0;
      if (!curved) {
        previousHit = false;
        hits = 0;
        TPOINT rr;
        if (INTERSECTNEW2(p0, p3, l1, l2, rr)) {
          if (!POINTALREADY(c, k, rr, mag)) {
            bool on = false;
            ADDNEWONPOINTINSIDE(c, k, on, static_cast<int16_t>(rr.x), static_cast<int16_t>(rr.y));
            insertMark(*marks, i);
          }
          if (cut) CUTONPOINT(c, k, *marks);
        }
        continue;
      }
      const int32_t len = NBEZIER::MAXLEN(p0, h1, h2, p3);
      int64_t n = std::max<int64_t>(zelk::pround(len * mag) / 10, 4);
      // the samples start at the segment's first node: a crossing in the first piece of a curve
      // is a crossing like any other
      int64_t j = 0;
      if (previousHit) {
        j = n / 3;
        previousHit = false;
      }
      auto at = [&](double t, NBEZIER::CNOUT& cn) {
        return quadratic ? NBEZIER::QUADBEZIER2(p0, h1, p3, t, cn) : NBEZIER::CUBICBEZIER2(p0, h1, h2, p3, t, cn);
      };
      while (j <= n - 1 && hits < 4) {
        const double t0 = static_cast<double>(j) / n, t1 = static_cast<double>(j + 1) / n;
        NBEZIER::CNOUT cn0, cn1;
        const TPOINT q0 = at(t0, cn0), q1 = at(t1, cn1);
        TPOINT rr;
        if (INTERSECTNEW2(q0, q1, l1, l2, rr)) {
          double t = t0;
          const double ddx = static_cast<double>(q1.x) - q0.x, ddy = static_cast<double>(q1.y) - q0.y;
          if (ddx * ddx >= ddy * ddy) {
            if (ddx != 0) t = t0 + (rr.x - q0.x) / ddx * (t1 - t0);
          } else if (ddy != 0) {
            t = t0 + (rr.y - q0.y) / ddy * (t1 - t0);
          }
          if (!std::isfinite(t)) t = t0;
          r.PointFlags[i] |= PF_ONCURVE;
          r.PointFlags[i + 1] |= PF_ONCURVE;
          NBEZIER::CNOUT cn;
          const TPOINT sp = at(t, cn);
          if (!POINTALREADY(c, k, rr, mag)) {
            bool on = quadratic ? (t <= 0.5) : false;
            ADDNEWONPOINTINSIDE(c, k, on, static_cast<int16_t>(sp.x), static_cast<int16_t>(sp.y));
            insertMark(*marks, i);
            const int nw = NODEREF(c, k);
            if (quadratic) {
              r.QControl[nw] = cn[2];
              r.PointFlags[nw] |= PF_ONCURVE | PF_CURVE;
              r.PointFlags[NEXTREF(c, k)] |= PF_ONCURVE;
              const int pv = PREVREF(c, k);
              r.QControl[pv] = cn[1];
              r.PointFlags[pv] |= PF_ONCURVE | PF_CURVE;
              ADDCONTROL(c);
            } else {
              SCONTROL1(nw, cn[1]);
              SCONTROL2(nw, cn[2]);
              SCONTROL1(nw + 1, cn[3]);
              if (k == r.ContourCount[c] - 1 && CONTOURCLOSED(c)) SCONTROL1(firstSlot(r, c), cn[3]);
              SCONTROL2(nw - 1, cn[0]);
            }
          }
          if (cut) CUTONPOINT(c, k, *marks);
          previousHit = true;
          --k;
          ++hits;
          j = n;
        } else {
          previousHit = false;
        }
        ++j;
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
