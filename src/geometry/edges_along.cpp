// Straight edges of the rounded merged outline that run along each other.
#include "geometry/edges_along.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace NODESUNIT {

using namespace J_POLYBEZIER;
using J_BEZIER::Jbezier;
using J_POINT::JPoint;

namespace {

bool samePoint(const JPoint& a, const JPoint& b) { return a.X == b.X && a.Y == b.Y; }

// Twice the area of the polygon of a contour's end points and controls (positive clockwise).
double twiceArea(const std::vector<Jbezier>& c) {
  double sum = 0;
  for (const Jbezier& b : c) sum += JPOLYBEZIER_SEGMENTDIRECTION(b, true);
  return sum;
}

// Whether the loop `inner` lies within `outer` (the two only touch): points a quarter of a unit
// inside inner beside up to sixteen of its curves all lie inside outer.
bool loopInside(const std::vector<Jbezier>& inner, double innerArea, const std::vector<Jbezier>& outer) {
  Jpolybezier o = JPOLYBEZIER_CREATE(0);
  o.Curves = outer;
  o.Count = static_cast<int32_t>(outer.size());
  const std::vector<JPoint> ring = windingOutline(o);
  const size_t n = inner.size(), samples = std::min<size_t>(n, 16);
  const double toInside = innerArea > 0 ? 0.25 : -0.25;  // clockwise loops fill to the right
  for (size_t k = 0; k < samples; ++k) {
    const Jbezier& b = inner[k * n / samples];
    const JPoint m = J_BEZIER::JBEZIER_GETPOINT(b, 0.5), d = J_BEZIER::JBEZIER_GETDERIVATIVE(b, 0.5);
    const double len = std::hypot(d.X, d.Y);
    if (!(len > 0)) continue;
    const JPoint q{m.X + toInside * d.Y / len, m.Y - toInside * d.X / len};
    if (windingAround(ring, q) == 0) return false;
  }
  return true;
}

bool boxInside(const std::vector<Jbezier>& inner, const std::vector<Jbezier>& outer) {
  auto box = [](const std::vector<Jbezier>& c) {
    std::array<double, 4> r{1e300, 1e300, -1e300, -1e300};
    for (const Jbezier& b : c)
      for (const JPoint* p : {&b.P0, &b.P1, &b.P2, &b.P3}) {
        r[0] = std::min(r[0], p->X);
        r[1] = std::min(r[1], p->Y);
        r[2] = std::max(r[2], p->X);
        r[3] = std::max(r[3], p->Y);
      }
    return r;
  };
  const auto a = box(inner), b = box(outer);
  return a[0] >= b[0] && a[1] >= b[1] && a[2] <= b[2] && a[3] <= b[3];
}

// Splits straight edge k of c where the points lie on it (those inside it), keeping the order.
void splitLineAt(std::vector<Jbezier>& c, size_t k, const JPoint& p, const JPoint& q) {
  const Jbezier e = c[k];
  const double dx = e.P3.X - e.P0.X, dy = e.P3.Y - e.P0.Y, len = dx * dx + dy * dy;
  auto along = [&](const JPoint& x) { return (x.X - e.P0.X) * dx + (x.Y - e.P0.Y) * dy; };
  std::vector<JPoint> cuts;
  for (const JPoint& x : {p, q})
    if (along(x) > 0 && along(x) < len) cuts.push_back(x);
  std::sort(cuts.begin(), cuts.end(), [&](const JPoint& a, const JPoint& b) { return along(a) < along(b); });
  if (cuts.size() == 2 && samePoint(cuts[0], cuts[1])) cuts.pop_back();
  std::vector<Jbezier> pieces;
  JPoint from = e.P0;
  for (const JPoint& x : cuts) {
    pieces.push_back(J_BEZIER::JBEZIER_CREATE(from, x));
    from = x;
  }
  pieces.push_back(J_BEZIER::JBEZIER_CREATE(from, e.P3));
  c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(k), pieces.begin(), pieces.end());
}

size_t edgeFrom(const std::vector<Jbezier>& c, const JPoint& a, const JPoint& b) {
  for (size_t k = 0; k < c.size(); ++k)
    if (c[k].Degree == 1 && samePoint(c[k].P0, a) && samePoint(c[k].P3, b)) return k;
  return c.size();
}

// The curves of c from index `from` on, around, up to but not including index `to`.
std::vector<Jbezier> around(const std::vector<Jbezier>& c, size_t from, size_t to) {
  std::vector<Jbezier> out;
  for (size_t k = from; k != to; k = (k + 1) % c.size()) out.push_back(c[k]);
  return out;
}

// Mends one pair of straight edges that run along each other; false when none is left that
// can be mended.
bool mendOneEdgeAlong(std::vector<std::vector<Jbezier>>& list) {
  for (size_t ci = 0; ci < list.size(); ++ci)
    for (size_t i = 0; i < list[ci].size(); ++i) {
      const Jbezier e = list[ci][i];
      if (e.Degree != 1) continue;
      const double dx = e.P3.X - e.P0.X, dy = e.P3.Y - e.P0.Y, len = dx * dx + dy * dy;
      if (len == 0) continue;
      auto side = [&](const JPoint& p) { return dx * (p.Y - e.P0.Y) - dy * (p.X - e.P0.X); };
      auto along = [&](const JPoint& p) { return dx * (p.X - e.P0.X) + dy * (p.Y - e.P0.Y); };
      for (size_t cj = ci; cj < list.size(); ++cj)
        for (size_t j = cj == ci ? i + 1 : 0; j < list[cj].size(); ++j) {
          const Jbezier f = list[cj][j];
          if (f.Degree != 1 || side(f.P0) != 0 || side(f.P3) != 0) continue;
          const double fa = along(f.P0), fb = along(f.P3);
          if (std::min(len, std::max(fa, fb)) - std::max(0.0, std::min(fa, fb)) <= 0) continue;
          const bool opposite = fb < fa;
          if (!opposite && cj != ci) continue;  // two contours covering each other: not mended here
          // the shared stretch, from u to v in e's direction
          const JPoint u = std::max(0.0, std::min(fa, fb)) == 0 ? e.P0 : (opposite ? f.P3 : f.P0);
          const JPoint v = std::min(len, std::max(fa, fb)) == len ? e.P3 : (opposite ? f.P0 : f.P3);
          std::vector<Jbezier>& a = list[ci];
          splitLineAt(a, i, u, v);
          std::vector<Jbezier>& b = list[cj];
          const size_t jj = edgeFrom(b, f.P0, f.P3);
          if (jj == b.size()) return false;
          splitLineAt(b, jj, u, v);
          const size_t ka = edgeFrom(a, u, v);
          if (opposite) {
            const size_t kb = edgeFrom(list[cj], v, u);
            if (ka == a.size() || kb == list[cj].size()) return false;
            if (cj != ci) {
              // a from v round to u, then b from u round to v
              std::vector<Jbezier> joined = around(a, (ka + 1) % a.size(), ka);
              const std::vector<Jbezier> rest = around(list[cj], (kb + 1) % list[cj].size(), kb);
              joined.insert(joined.end(), rest.begin(), rest.end());
              list[ci] = std::move(joined);
              list[cj].clear();
            } else {
              std::vector<Jbezier> one = around(a, (ka + 1) % a.size(), kb);
              std::vector<Jbezier> two = around(a, (kb + 1) % a.size(), ka);
              list[ci] = std::move(one);
              list.push_back(std::move(two));
            }
            return true;
          }
          // the same direction within one contour: the two copies of u -> v
          size_t k1 = a.size(), k2 = a.size();
          for (size_t k = 0; k < a.size(); ++k)
            if (a[k].Degree == 1 && samePoint(a[k].P0, u) && samePoint(a[k].P3, v)) (k1 == a.size() ? k1 : k2) = k;
          if (k2 == a.size()) return false;
          std::vector<Jbezier> one = around(a, k1, k2), two = around(a, k2, k1);
          // parting a contour where it touches itself changes no winding anywhere
          const double areaOne = twiceArea(one), areaTwo = twiceArea(two);
          std::vector<Jbezier>& small = std::fabs(areaOne) < std::fabs(areaTwo) ? one : two;
          std::vector<Jbezier>& large = &small == &one ? two : one;
          const bool nested = (areaOne > 0) == (areaTwo > 0) && boxInside(small, large) &&
                              loopInside(small, &small == &one ? areaOne : areaTwo, large);
          list[ci] = std::move(large);
          // loops that overlap without one holding the other stay, for a merge of their own
          if (!nested) list.push_back(std::move(small));
          return true;
        }
    }
  return false;
}

}  // namespace

int EDGESALONG(const ArrayOfPolyBezier& contours) {
  std::vector<const Jbezier*> lines;
  for (const Jpolybezier& c : contours)
    for (int32_t i = 0; i < c.Count; ++i)
      if (c.Curves[static_cast<size_t>(i)].Degree == 1) lines.push_back(&c.Curves[static_cast<size_t>(i)]);
  std::sort(lines.begin(), lines.end(),
            [](const Jbezier* a, const Jbezier* b) { return std::min(a->P0.X, a->P3.X) < std::min(b->P0.X, b->P3.X); });
  int n = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Jbezier& e = *lines[i];
    const double dx = e.P3.X - e.P0.X, dy = e.P3.Y - e.P0.Y, len = dx * dx + dy * dy;
    if (len == 0) continue;
    const double right = std::max(e.P0.X, e.P3.X);
    for (size_t j = i + 1; j < lines.size() && std::min(lines[j]->P0.X, lines[j]->P3.X) <= right; ++j) {
      const Jbezier& f = *lines[j];
      if (dx * (f.P0.Y - e.P0.Y) - dy * (f.P0.X - e.P0.X) != 0 || dx * (f.P3.Y - e.P0.Y) - dy * (f.P3.X - e.P0.X) != 0)
        continue;
      const double fa = dx * (f.P0.X - e.P0.X) + dy * (f.P0.Y - e.P0.Y);
      const double fb = dx * (f.P3.X - e.P0.X) + dy * (f.P3.Y - e.P0.Y);
      n += std::min(len, std::max(fa, fb)) - std::max(0.0, std::min(fa, fb)) > 0;
    }
  }
  return n;
}

bool MENDEDGESALONG(ArrayOfPolyBezier& contours) {
  if (EDGESALONG(contours) == 0) return false;  // the common case, found by the quicker sweep
  std::vector<std::vector<Jbezier>> list;
  for (const Jpolybezier& c : contours)
    if (c.Count > 0) list.emplace_back(c.Curves.begin(), c.Curves.begin() + c.Count);
  bool any = false;
  for (int round = 0; round < 32; ++round) {
    // a copy to return to when a mend cannot be completed
    std::vector<std::vector<Jbezier>> before = list;
    if (!mendOneEdgeAlong(list)) {
      list = std::move(before);
      break;
    }
    any = true;
  }
  if (!any) return false;
  ArrayOfPolyBezier out;
  for (const auto& c : list) {
    if (c.empty()) continue;
    Jpolybezier p = JPOLYBEZIER_CREATE(0);
    p.Curves = c;
    p.Count = static_cast<int32_t>(c.size());
    JPOLYBEZIER_CHECKCLOSED(p);
    out.push_back(std::move(p));
  }
  contours = std::move(out);
  return true;
}

}  // namespace NODESUNIT
