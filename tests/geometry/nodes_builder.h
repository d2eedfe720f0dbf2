// Builds outline records for the geometry tests.
#pragma once

#include <vector>

#include "model/nodesunit_curves.h"
#include "model/nodesunit_record.h"

namespace geomtest {

struct Node {
  int x, y;
  int c1x = 0, c1y = 0, c2x = 0, c2y = 0;  // cubic handles as offsets
};

// Appends a contour; closed contours get the closing copy of point 1 (with point 1's handles).
inline void addContour(NODESUNIT::TNODES& r, const std::vector<Node>& nodes, bool closed = true) {
  const int c = r.NumContours + 1;
  const int s = c == 1 ? 1 : r.ContourStart[c - 1] + r.ContourCount[c - 1];
  int k = s;
  auto put = [&](const Node& n) {
    r.Points[k] = {n.x, n.y};
    r.Control1[k] = {n.c1x, n.c1y};
    r.Control2[k] = {n.c2x, n.c2y};
    r.QControl[k] = {};
    r.PointFlags[k] = NODESUNIT::PF_ONCURVE;
    ++k;
  };
  for (const Node& n : nodes) put(n);
  if (closed) put(nodes.front());
  r.ContourStart[c] = static_cast<uint16_t>(s);
  r.ContourCount[c] = static_cast<uint16_t>(k - s);
  r.NumContours = static_cast<uint16_t>(c);
  r.NumPoints = static_cast<uint16_t>(k - 1);
}

// A quadratic contour: each node with the control of the curve that leaves it, or none for a line.
struct QNode {
  int x, y;
  bool curve = false;
  int qx = 0, qy = 0;
};
inline void addQuadContour(NODESUNIT::TNODES& r, const std::vector<QNode>& nodes) {
  std::vector<Node> plain;
  for (const QNode& n : nodes) plain.push_back({n.x, n.y});
  addContour(r, plain);
  const int c = r.NumContours, s = r.ContourStart[c];
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].curve) {
      r.PointFlags[s + static_cast<int>(i)] |= NODESUNIT::PF_CURVE;
      r.QControl[s + static_cast<int>(i)] = {nodes[i].qx, nodes[i].qy};
    }
  NODESUNIT::ADDCONTROLN(r, c);
}

// A clockwise (y up) square of lines.
inline void addSquare(NODESUNIT::TNODES& r, int x0, int y0, int side, bool ccw = false) {
  if (ccw)
    addContour(r, {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
  else
    addContour(r, {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}});
}

// A clockwise (y up) circle of four cubic arcs from its top node, counter-clockwise when ccw.
inline void addCircle(NODESUNIT::TNODES& r, int cx, int cy, int rad, bool ccw = false) {
  const int k = static_cast<int>(0.5523 * rad + 0.5);
  if (ccw) {
    addContour(r, {{cx, cy + rad, k, 0, -k, 0},
                   {cx - rad, cy, 0, k, 0, -k},
                   {cx, cy - rad, -k, 0, k, 0},
                   {cx + rad, cy, 0, -k, 0, k}});
    return;
  }
  addContour(r, {{cx, cy + rad, -k, 0, k, 0},
                 {cx + rad, cy, 0, k, 0, -k},
                 {cx, cy - rad, k, 0, -k, 0},
                 {cx - rad, cy, 0, -k, 0, k}});
}

// Shoelace area of a contour's points (twice the area is not halved here): clockwise positive.
inline double polygonArea(const NODESUNIT::TNODES& r, int c) {
  double sum = 0;
  const int s = r.ContourStart[c];
  for (int k = s; k < s + r.ContourCount[c] - 1; ++k)
    sum += double(r.Points[k + 1].y + r.Points[k].y) * (r.Points[k + 1].x - r.Points[k].x);
  return sum / 2;
}

}  // namespace geomtest
