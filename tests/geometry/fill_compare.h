// Comparing two outlines the way a reader sees them: what they fill, sampled on a grid, and what
// they hold, contour by contour.
#pragma once

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/j_point.h"
#include "geometry/j_polybezier.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_record.h"

namespace geomtest {

using J_POINT::JPoint;
using NODESUNIT::TNODES;

// The nonzero fill sampled at the centres of a one-unit grid: the parts filled before and not
// after (lost) or after and not before (gained), counted where the whole square of side 2*edge+1
// round a point differs (the anti-aliased edges left out).
struct FillDiff {
  double lost = 0, gained = 0;
};
// row y of the grid: the winding at the centre of every column from x0 on
inline std::vector<int> windingRow(const std::vector<std::vector<JPoint>>& o, double y, int x0, int columns) {
  std::vector<std::pair<double, int>> cuts;
  for (const auto& c : o)
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const JPoint a = c[i], b = c[i + 1];
      if ((a.Y <= y) == (b.Y <= y)) continue;
      const double x = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
      cuts.push_back({x, b.Y > a.Y ? 1 : -1});
    }
  std::sort(cuts.begin(), cuts.end());
  std::vector<int> row(static_cast<size_t>(columns), 0);
  size_t k = 0;
  int w = 0;
  for (int i = 0; i < columns; ++i) {
    const double x = x0 + i + 0.5;
    while (k < cuts.size() && cuts[k].first < x) w += cuts[k++].second;
    row[static_cast<size_t>(i)] = w;
  }
  return row;
}
inline std::vector<std::vector<JPoint>> outlines(const TNODES& r) {
  std::vector<std::vector<JPoint>> out;
  for (const auto& p : NODESUNIT::GLYPHTOJPOLYBEZIERS(r)) out.push_back(J_POLYBEZIER::windingOutline(p));
  return out;
}
inline FillDiff fillDiff(const TNODES& before, const TNODES& after, int edge = 2) {
  const auto a = outlines(before), b = outlines(after);
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto* o : {&a, &b})
    for (const auto& c : *o)
      for (const JPoint& p : c) {
        x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
      }
  FillDiff d;
  if (x0 > x1) return d;
  const int left = static_cast<int>(std::floor(x0)) - 1, bottom = static_cast<int>(std::floor(y0)) - 1;
  const int w = static_cast<int>(std::ceil(x1)) + 1 - left, h = static_cast<int>(std::ceil(y1)) + 1 - bottom;
  // -1 lost, 1 gained, 0 the same
  std::vector<signed char> diff(static_cast<size_t>(w) * h, 0);
  for (int j = 0; j < h; ++j) {
    const double y = bottom + j + 0.5;
    const std::vector<int> ra = windingRow(a, y, left, w), rb = windingRow(b, y, left, w);
    for (int i = 0; i < w; ++i) {
      const bool fa = ra[static_cast<size_t>(i)] != 0, fb = rb[static_cast<size_t>(i)] != 0;
      diff[static_cast<size_t>(j) * w + i] = static_cast<signed char>(fa == fb ? 0 : fa ? -1 : 1);
    }
  }
  for (int j = edge; j < h - edge; ++j)
    for (int i = edge; i < w - edge; ++i) {
      const signed char v = diff[static_cast<size_t>(j) * w + i];
      if (v == 0) continue;
      bool whole = true;
      for (int dj = -edge; dj <= edge && whole; ++dj)
        for (int di = -edge; di <= edge && whole; ++di) whole = diff[static_cast<size_t>(j + dj) * w + i + di] == v;
      if (whole) (v < 0 ? d.lost : d.gained) += 1;
    }
  return d;
}

// What the outline holds, contour by contour in order: a repair that changes it moves a point or
// renumbers the contours.
inline std::string outlineState(const TNODES& r) {
  std::string out;
  for (int c = 1; c <= r.NumContours; ++c) {
    out += "|";
    for (int k = r.ContourStart[c]; k < r.ContourStart[c] + r.ContourCount[c]; ++k)
      out += std::to_string(r.Points[k].x) + "," + std::to_string(r.Points[k].y) + "," +
             std::to_string(r.Control1[k].x) + "," + std::to_string(r.Control1[k].y) + "," +
             std::to_string(r.Control2[k].x) + "," + std::to_string(r.Control2[k].y) + "," +
             std::to_string(r.QControl[k].x) + "," + std::to_string(r.QControl[k].y) + "," +
             std::to_string(r.PointFlags[k] & 0xC0) + ";";
  }
  return out;
}

// The same points in each contour, whatever order the contours come in.
inline std::multiset<std::string> contourSet(const TNODES& r) {
  std::multiset<std::string> out;
  std::string all = outlineState(r);
  for (size_t at = 0; at < all.size();) {
    const size_t next = all.find('|', at + 1);
    out.insert(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next == std::string::npos ? all.size() : next;
  }
  return out;
}

}  // namespace geomtest
