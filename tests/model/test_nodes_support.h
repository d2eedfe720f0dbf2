// Builders and samplers for outline-record tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/nodesunit.h"

namespace nodestest {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

struct Node {
  int32_t x, y;
  int32_t c1x = 0, c1y = 0;  // incoming handle (offset)
  int32_t c2x = 0, c2y = 0;  // outgoing handle (offset)
};

// Appends a cubic contour; closed adds the closing point (repeating the first, carrying the
// incoming handle of the closing segment, which the first point shares).
inline int addCubic(TNODES& r, const std::vector<Node>& nodes, bool closed) {
  r.IsCubic = 1;
  const int c = r.NumContours + 1;
  int s = NODESUNIT::nextFreeSlot(r);
  r.ContourStart[c] = static_cast<uint16_t>(s);
  int n = 0;
  auto put = [&](const Node& nd) {
    const int i = s + n++;
    r.Points[i] = {nd.x, nd.y};
    r.Control1[i] = {nd.c1x, nd.c1y};
    r.Control2[i] = {nd.c2x, nd.c2y};
    r.PointFlags[i] = NODESUNIT::PF_ONCURVE;
  };
  for (const Node& nd : nodes) put(nd);
  if (closed) {
    Node last = nodes.front();
    put(last);
  }
  r.ContourCount[c] = static_cast<uint16_t>(n);
  r.NumContours = static_cast<uint16_t>(c);
  r.NumPoints = static_cast<uint16_t>(r.NumPoints + n);
  return c;
}

// A quadratic point: an on-curve node (real) or an implied node, with an optional control of
// the segment that starts at it.
struct QPt {
  int32_t x, y;
  bool real = true;
  bool hasQ = false;
  int32_t qx = 0, qy = 0;
};

inline int addQuad(TNODES& r, const std::vector<QPt>& pts, bool closed) {
  r.IsCubic = 0;
  const int c = r.NumContours + 1;
  const int s = NODESUNIT::nextFreeSlot(r);
  r.ContourStart[c] = static_cast<uint16_t>(s);
  int n = 0;
  auto put = [&](const QPt& p, bool closing) {
    const int i = s + n++;
    r.Points[i] = {p.x, p.y};
    r.QControl[i] = closing ? TPOINT{} : TPOINT{p.qx, p.qy};
    uint8_t f = p.real ? NODESUNIT::PF_ONCURVE : 0;
    if (p.hasQ && !closing) f |= NODESUNIT::PF_CURVE;
    if (!p.real) f |= NODESUNIT::PF_CURVE;
    r.PointFlags[i] = f;
  };
  for (const QPt& p : pts) put(p, false);
  if (closed) put(pts.front(), true);
  r.ContourCount[c] = static_cast<uint16_t>(n);
  r.NumContours = static_cast<uint16_t>(c);
  r.NumPoints = static_cast<uint16_t>(r.NumPoints + n);
  NODESUNIT::ADDCONTROLN(r, c);
  return c;
}

// A closed cubic circle of four smooth extreme nodes.
inline int addCubicCircle(TNODES& r, int32_t cx, int32_t cy, int32_t rad) {
  const int32_t k = static_cast<int32_t>(std::lround(rad * 0.5523));
  return addCubic(r,
                  {{cx + rad, cy, 0, -k, 0, k},
                   {cx, cy + rad, k, 0, -k, 0},
                   {cx - rad, cy, 0, k, 0, -k},
                   {cx, cy - rad, -k, 0, k, 0}},
                  true);
}

struct DPt {
  double x, y;
};

// Dense samples of every segment of contour c (cubic from the handles, quadratic from QControl).
inline std::vector<DPt> sampleContour(const TNODES& r, int c, int perSegment = 200) {
  std::vector<DPt> out;
  const int s = r.ContourStart[c], e = s + r.ContourCount[c] - 1;
  for (int i = s; i < e; ++i) {
    const TPOINT p0 = r.Points[i], p3 = r.Points[i + 1];
    for (int j = 0; j <= perSegment; ++j) {
      const double t = static_cast<double>(j) / perSegment, u = 1 - t;
      if (r.IsCubic) {
        const double h1x = p0.x + r.Control2[i].x, h1y = p0.y + r.Control2[i].y;
        const double h2x = p3.x + r.Control1[i + 1].x, h2y = p3.y + r.Control1[i + 1].y;
        out.push_back({u * u * u * p0.x + 3 * u * u * t * h1x + 3 * u * t * t * h2x + t * t * t * p3.x,
                       u * u * u * p0.y + 3 * u * u * t * h1y + 3 * u * t * t * h2y + t * t * t * p3.y});
      } else if (r.PointFlags[i] & NODESUNIT::PF_CURVE) {
        const TPOINT q = r.QControl[i];
        out.push_back({u * u * p0.x + 2 * u * t * q.x + t * t * p3.x, u * u * p0.y + 2 * u * t * q.y + t * t * p3.y});
      } else {
        out.push_back({u * p0.x + t * p3.x, u * p0.y + t * p3.y});
      }
    }
  }
  return out;
}

// The largest distance from any sample of a to the polyline through the samples of b.
inline double maxDistance(const std::vector<DPt>& a, const std::vector<DPt>& b) {
  double worst = 0;
  for (const DPt& p : a) {
    double best = 1e18;
    for (size_t j = 0; j + 1 < b.size(); ++j) {
      const DPt& q = b[j];
      const DPt& e = b[j + 1];
      const double vx = e.x - q.x, vy = e.y - q.y, len2 = vx * vx + vy * vy;
      double t = len2 > 0 ? ((p.x - q.x) * vx + (p.y - q.y) * vy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - (q.x + t * vx), p.y - (q.y + t * vy)));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

}  // namespace nodestest
