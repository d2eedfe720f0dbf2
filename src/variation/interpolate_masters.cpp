// Master bookkeeping on point and contour edits.
#include "variation/interpolate_masters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/nodesunit_edit.h"
#include "model/nodesunit_record.h"
#include "variation/interpolate.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_model.h"

namespace INTERPOLATE {

namespace {

using VARIMOD::Tpointdelta;
constexpr Tpointdelta unlisted{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED};

VARIMOD::Tglyphcoordset* record(uint16_t g) {
  if (g >= VARIMOD::MAXGLYPHRECORDS) return nullptr;
  return &VARIMOD::GLYPHVAR()[g];
}

// Rebuilds every master from a map of new slots to old ones (-1: a new point, given `fresh`);
// the phantom points follow.
void remap(VARIMOD::Tglyphcoordset& r, const std::vector<int>& from, const std::vector<bool>& inserted) {
  const size_t n = from.size();
  for (size_t m = 0; m < r.MasterDeltas.size(); ++m) {
    auto& d = r.MasterDeltas[m];
    const size_t old = d.size() >= 4 ? d.size() - 4 : 0;
    std::vector<Tpointdelta> out(n + 4);
    bool marks = false;
    for (size_t i = 0; i < n; ++i) {
      if (from[i] >= 0 && size_t(from[i]) < old) out[i] = d[from[i]];
      else out[i] = inserted[i] ? unlisted : Tpointdelta{};
      marks = marks || out[i].dx == VARIMOD::NOTREFERENCED || out[i].dy == VARIMOD::NOTREFERENCED;
    }
    for (size_t k = 0; k < 4; ++k) out[n + k] = old + k < d.size() ? d[old + k] : Tpointdelta{};
    d = std::move(out);
    if (m < r.CoordSetData.size() && marks) r.CoordSetData[m].flags |= VARIMOD::CS_NOTREFERENCED;
  }
  r.VarPoints = uint16_t(n);
}

}  // namespace

void VARADDCONTOUR(const TNODES& nodes, TNODES& old, uint16_t g) {
  auto* r = record(g);
  const uint16_t a = COUNT_VAR_POINTS(nodes), b = COUNT_VAR_POINTS(old);
  if (!r || a <= b) return;
  std::vector<int> from(a);
  for (int i = 0; i < a; ++i) from[i] = i < b ? i : -1;
  remap(*r, from, std::vector<bool>(a, false));
  old = nodes;
}

bool VARREMOVECONTOUR(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t c) {
  auto* r = record(g);
  const uint16_t b = COUNT_VAR_POINTS(nodes);
  if (!r || b >= r->VarPoints) return false;
  const uint16_t d = GET_VAR_CONTOUR_NUM(old, c);
  if (d == 0) return false;
  const int k = r->VarPoints - b;
  std::vector<int> from(b);
  for (int i = 0; i < b; ++i) from[i] = i < d - 1 ? i : i + k;
  remap(*r, from, std::vector<bool>(b, false));
  old = nodes;
  return true;
}

void VARADDPOINT(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t p) {
  auto* r = record(g);
  if (!r || p == 0 || p > r->VarPoints + 1) return;
  const int n = r->VarPoints + 1;
  std::vector<int> from(n);
  std::vector<bool> inserted(n, false);
  for (int i = 0; i < n; ++i) from[i] = i < p - 1 ? i : (i == p - 1 ? -1 : i - 1);
  inserted[p - 1] = true;
  remap(*r, from, inserted);
  old = nodes;
}

void VARREMOVEPOINT(const TNODES& nodes, TNODES& old, uint16_t g, uint16_t p) {
  auto* r = record(g);
  if (!r || r->VarPoints == 0 || p == 0 || p > r->VarPoints) return;
  // the points that took their deltas from this one keep them
  std::vector<bool> going(r->VarPoints, false);
  going[p - 1] = true;
  KEEPINFERRED(old, g, going);
  const int n = r->VarPoints - 1;
  std::vector<int> from(n);
  for (int i = 0; i < n; ++i) from[i] = i < p - 1 ? i : i + 1;
  remap(*r, from, std::vector<bool>(n, false));
  old = nodes;
}

uint16_t RESIZE_VAR_MASTERS(TNODES& nodes, uint16_t g) {
  const uint16_t n = COUNT_VAR_POINTS(nodes);
  auto* r = record(g);
  nodes.NumComponents = 0;
  if (!r) return n;
  // the slots take another meaning (a composite's components become points): an unlisted one
  // stands for no movement, as it did
  for (size_t m = 0; m < r->MasterDeltas.size(); ++m) {
    for (auto& d : r->MasterDeltas[m]) {
      if (d.dx == VARIMOD::NOTREFERENCED) d.dx = 0;
      if (d.dy == VARIMOD::NOTREFERENCED) d.dy = 0;
    }
    if (m < r->CoordSetData.size()) r->CoordSetData[m].flags &= uint8_t(~VARIMOD::CS_NOTREFERENCED);
  }
  std::vector<int> from(n);
  for (int i = 0; i < n; ++i) from[i] = i;
  remap(*r, from, std::vector<bool>(n, false));
  return n;
}

bool CLEAR_VAR_MASTERS(const TNODES&, uint16_t g) {
  auto* r = record(g);
  if (!r) return true;
  r->MasterDeltas.clear();
  r->MasterTuples.clear();
  r->CoordSetData.clear();
  r->MasterCount = 0;
  r->SharedPointsFlag = 0;
  return true;
}

uint16_t CHECK_VAR_NODES_COMPATIBLE(const TNODES& a, const TNODES& b) {
  if (a.IsCubic != b.IsCubic) return 9;
  if (a.NumContours != b.NumContours || a.NumComponents != b.NumComponents) return 1;
  if (a.NumContours == 0) return 0;
  const int n = std::min<int>(a.NumContours, NODESUNIT::MAXCONTOURS);
  for (int c = 1; c <= n; ++c) {
    if (a.ContourStart[c] != b.ContourStart[c]) return 2;
    if (a.ContourCount[c] != b.ContourCount[c]) return 3;
  }
  const int last = std::min<int>(a.ContourStart[n] + a.ContourCount[n] - 1, NODESUNIT::MAXPOINTS);
  for (int i = 1; i <= last; ++i)
    if ((a.PointFlags[i] & 0xC0) != (b.PointFlags[i] & 0xC0)) return 4;
  return 0;
}

uint16_t MATCH_MASTER_COORDSET(uint16_t a, uint16_t b, uint16_t m) {
  const auto* ra = record(a);
  const auto* rb = record(b);
  if (!ra || !rb || m == 0 || m > ra->MasterCount) return 0;
  VARIMOD::Ttuples want{}, have{};
  VARIMOD::GETTUPLE(a, m - 1, want);
  for (uint16_t k = 0; k < rb->MasterCount; ++k) {
    VARIMOD::GETTUPLE(b, k, have);
    if (VARIMOD::COMPARETUPLES(want, have)) return uint16_t(k + 1);
  }
  return 0;
}

uint16_t MAKE_MASTER_COORDSET(uint16_t s, uint16_t t, uint16_t m) {
  auto* rs = record(s);
  auto* rt = record(t);
  if (!rs || !rt || m == 0 || m > rs->MasterCount || m > rs->CoordSetData.size() || m > rs->MasterTuples.size() ||
      rt->MasterCount >= VARIMOD::MAXMASTERS)
    return 0;
  const size_t slots = size_t(rt->VarPoints) + 4;
  const VARIMOD::Tcoordsetdata cs = rs->CoordSetData[m - 1];
  const auto tuples = rs->MasterTuples[m - 1];
  const uint16_t n = uint16_t(rt->MasterCount + 1);
  rt->CoordSetData.resize(n);
  rt->MasterDeltas.resize(n);
  rt->MasterTuples.resize(n);
  for (auto& d : rt->MasterDeltas) d.resize(slots);
  rt->CoordSetData[n - 1] = {cs.sharedTuple, uint8_t(cs.flags & ~VARIMOD::CS_NOTREFERENCED)};
  rt->MasterDeltas[n - 1].assign(slots, Tpointdelta{});
  rt->MasterTuples[n - 1] = tuples;
  rt->MasterCount = n;
  // The glyph's record is in use from now on.
  if (t >= VARIMOD::VAR_GLYPHCOUNT) VARIMOD::VAR_GLYPHCOUNT = uint16_t(t + 1);
  return n;
}

// ---- contours turned round ---------------------------------------------------------------------

std::vector<std::vector<int>> REVERSEDORDERS(const TNODES& nodes) {
  std::vector<std::vector<int>> out(nodes.NumComponents == 0 ? nodes.NumContours : 0);
  if (out.empty()) return out;
  // Each variation point is written into a copy of the outline as its own number (x, with y 0;
  // every other position and control of the contours is (-1, -1)); the copy's contours are
  // turned round and read back in their new variation point order.
  const std::vector<TVARITEM> items = VARITEMS(nodes);
  std::vector<std::vector<TVARITEM>> before(out.size());
  for (const TVARITEM& i : items)
    if (i.contour >= 1 && i.contour <= out.size()) before[i.contour - 1].push_back(i);
  auto tagged = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*tagged, nodes);
  TNODES& t = *tagged;
  constexpr TPOINT none{-1, -1};
  for (size_t c = 1; c <= out.size(); ++c) {
    const int s = t.ContourStart[c], n = t.ContourCount[c];
    if (n < 2 || s < 1 || s + n - 1 > NODESUNIT::MAXPOINTS) continue;
    for (int i = s; i < s + n; ++i) t.Points[i] = t.QControl[i] = none;
    for (size_t k = 0; k < before[c - 1].size(); ++k) ITEMPOINT(t, before[c - 1][k]) = {int32_t(k), 0};
    // the closing copy stands for the first node: its position and the control that leaves it
    const int last = s + n - 1;
    if (t.Points[last] == none) t.Points[last] = t.Points[s];
    if (t.QControl[last] == none) t.QControl[last] = t.QControl[s];
    NODESUNIT::REVERSECONTOURB(t, int(c));
  }
  std::vector<std::vector<bool>> seen(out.size());
  std::vector<bool> broken(out.size(), false);
  for (size_t c = 0; c < out.size(); ++c) seen[c].assign(before[c].size(), false);
  for (const TVARITEM& i : VARITEMS(t)) {
    if (i.contour < 1 || i.contour > out.size()) continue;
    const size_t c = i.contour - 1;
    const TPOINT p = ITEMPOINT(t, i);
    if (p.y != 0 || p.x < 0 || size_t(p.x) >= seen[c].size() || seen[c][p.x]) {
      broken[c] = true;
      continue;
    }
    seen[c][p.x] = true;
    out[c].push_back(p.x);
  }
  for (size_t c = 0; c < out.size(); ++c)
    if (broken[c] || out[c].size() != before[c].size() || before[c].size() < 2) out[c].clear();
  return out;
}

// ---- structure of an edited outline ------------------------------------------------------------

namespace {

struct TItem {
  double x = 0, y = 0;
  bool control = false;
};

std::vector<std::vector<TItem>> contoursOf(const TNODES& nodes, std::vector<std::vector<int>>* slots) {
  std::vector<std::vector<TItem>> out(nodes.NumContours);
  if (slots) slots->assign(nodes.NumContours, {});
  int k = 0;
  for (const auto& item : VARITEMS(nodes)) {
    const auto& p = ITEMPOINT(nodes, item);
    if (item.contour >= 1 && item.contour <= out.size()) {
      out[item.contour - 1].push_back({double(p.x), double(p.y), item.control});
      if (slots) (*slots)[item.contour - 1].push_back(k);
    }
    ++k;
  }
  return out;
}

// Aligns two sequences (edit distance): pairs[j] = index into a of b's j-th entry, -1 when it
// has none; the alignment's cost goes to total.
template <typename Cost>
std::vector<int> align(size_t na, size_t nb, Cost cost, double gap, double& total) {
  std::vector<std::vector<double>> D(na + 1, std::vector<double>(nb + 1, 0));
  for (size_t i = 1; i <= na; ++i) D[i][0] = gap * double(i);
  for (size_t j = 1; j <= nb; ++j) D[0][j] = gap * double(j);
  for (size_t i = 1; i <= na; ++i)
    for (size_t j = 1; j <= nb; ++j)
      D[i][j] = std::min({D[i - 1][j] + gap, D[i][j - 1] + gap, D[i - 1][j - 1] + cost(i - 1, j - 1)});
  total = D[na][nb];
  std::vector<int> pairs(nb, -1);
  size_t i = na, j = nb;
  while (i > 0 && j > 0) {
    if (D[i][j] == D[i - 1][j - 1] + cost(i - 1, j - 1)) {
      pairs[j - 1] = int(i - 1);
      --i;
      --j;
    } else if (D[i][j] == D[i - 1][j] + gap) {
      --i;
    } else {
      --j;
    }
  }
  return pairs;
}

double distance(const TItem& a, const TItem& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Whether contour b is contour a turned round, given what turning a round does to its points
// (order: for each point of the turned contour, the point of a it was). The kinds of b's points
// must run as a's turned round; when they run as a's own as well, b's points must lie nearer the
// turned ones than a's own.
bool turnedRound(const std::vector<TItem>& a, const std::vector<TItem>& b, const std::vector<int>& order) {
  if (order.size() != b.size() || a.size() != b.size()) return false;
  bool kindsTurned = true, kindsOwn = true;
  double costTurned = 0, costOwn = 0;
  for (size_t k = 0; k < b.size(); ++k) {
    const TItem& t = a[size_t(order[k])];
    kindsTurned = kindsTurned && t.control == b[k].control;
    kindsOwn = kindsOwn && a[k].control == b[k].control;
    costTurned += distance(t, b[k]);
    costOwn += distance(a[k], b[k]);
  }
  return kindsTurned && (!kindsOwn || costTurned < costOwn);
}

}  // namespace

bool VARMATCHSTRUCTURE(const TNODES& edited, TNODES& base, uint16_t g) {
  auto* r = record(g);
  if (!r) return false;
  const bool compatible = CHECK_VAR_NODES_COMPATIBLE(base, edited) == 0;
  if (compatible && (base.NumComponents != 0 || base.NumContours == 0)) return true;
  if (base.IsCubic != edited.IsCubic || base.NumComponents != 0 || edited.NumComponents != 0) return false;
  std::vector<std::vector<int>> oldSlots;
  const auto oldC = contoursOf(base, &oldSlots);
  const auto newC = contoursOf(edited, nullptr);
  // Contours: in order, a contour against one with as many points costing nothing when it did
  // not move, more the further it moved or the more its point count changed.
  auto contourCost = [&](size_t i, size_t j) {
    const auto& a = oldC[i];
    const auto& b = newC[j];
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0.0 : 2.0;
    double near = 0;
    for (const auto& p : b) {
      double best = 1e9;
      for (const auto& q : a) best = std::min(best, distance(p, q));
      near += std::min(best, 200.0) / 200.0;
    }
    return near / double(b.size()) + std::abs(double(a.size()) - double(b.size())) / double(std::max(a.size(), b.size()));
  };
  std::vector<int> contourPairs(newC.size());
  if (oldC.size() == newC.size()) {
    for (size_t j = 0; j < contourPairs.size(); ++j) contourPairs[j] = int(j);
  } else {
    double total = 0;
    contourPairs = align(oldC.size(), newC.size(), contourCost, 1.5, total);
  }
  const std::vector<std::vector<int>> turned = REVERSEDORDERS(base);
  std::vector<int> from;
  std::vector<bool> inserted;
  for (size_t j = 0; j < newC.size(); ++j) {
    const auto& b = newC[j];
    const int i = contourPairs[j];
    if (i < 0) {  // a new contour
      from.insert(from.end(), b.size(), -1);
      inserted.insert(inserted.end(), b.size(), false);
      continue;
    }
    const auto& a = oldC[i];
    std::vector<int> pointPairs;
    if (a.size() == b.size()) {
      for (size_t k = 0; k < b.size(); ++k) pointPairs.push_back(int(k));
      if (turnedRound(a, b, turned[i])) pointPairs = turned[i];
    } else {
      // Points: same kind, costing by how far they moved; joining or leaving costs as much as a
      // move of 100 units.
      auto cost = [&](size_t x, size_t y) {
        if (a[x].control != b[y].control) return 1e6;
        return std::min(distance(a[x], b[y]), 400.0) / 100.0;
      };
      double own = 0;
      pointPairs = align(a.size(), b.size(), cost, 1.0, own);
      // the contour may have been turned round as well: the pair read turned round, when that
      // aligns at less cost
      const std::vector<int>& order = turned[i];
      if (order.size() == a.size()) {
        auto costTurned = [&](size_t x, size_t y) { return cost(size_t(order[x]), y); };
        double other = 0;
        std::vector<int> pairs = align(a.size(), b.size(), costTurned, 1.0, other);
        if (other < own) {
          for (int& p : pairs)
            if (p >= 0) p = order[size_t(p)];
          pointPairs = std::move(pairs);
        }
      }
    }
    for (size_t k = 0; k < b.size(); ++k) {
      from.push_back(pointPairs[k] >= 0 ? oldSlots[i][pointPairs[k]] : -1);
      inserted.push_back(pointPairs[k] < 0);
    }
  }
  // A contour of base whose points the edit moved has every point a master leaves unlisted
  // listed with the delta it had (inferred from base): the points the edit left where they were
  // stay where they were at every location, and a moved point takes its own delta with it. A
  // contour whose points stayed (in any order; points added to it or gone from it, which the
  // matching below looks after) or all moved by one amount is left as it is.
  std::vector<bool> changed(r->VarPoints, false);
  std::vector<const TItem*> oldItem(r->VarPoints, nullptr);
  for (size_t i = 0; i < oldC.size(); ++i)
    for (size_t x = 0; x < oldC[i].size() && x < oldSlots[i].size(); ++x)
      if (oldSlots[i][x] >= 0 && size_t(oldSlots[i][x]) < oldItem.size()) oldItem[size_t(oldSlots[i][x])] = &oldC[i][x];
  for (size_t j = 0, at = 0; j < newC.size(); at += newC[j].size(), ++j) {
    const int i = contourPairs[j];
    if (i < 0) continue;  // a new contour: nothing of base to keep in place
    const auto& b = newC[j];
    // (a contour moved as a whole, every point by one amount, infers as it did)
    bool moved = false, first = true;
    double dx = 0, dy = 0;
    for (size_t k = 0; !moved && k < b.size(); ++k) {
      const int f = from[at + k];
      if (f < 0) continue;  // a new point: unlisted, inferred from its neighbours
      const TItem* p = size_t(f) < oldItem.size() ? oldItem[size_t(f)] : nullptr;
      if (!p || p->control != b[k].control) {
        moved = true;
      } else if (first) {
        dx = b[k].x - p->x, dy = b[k].y - p->y;
        first = false;
      } else {
        moved = b[k].x - p->x != dx || b[k].y - p->y != dy;
      }
    }
    if (moved)
      for (const int slot : oldSlots[size_t(i)])
        if (slot >= 0 && size_t(slot) < changed.size()) changed[size_t(slot)] = true;
  }
  LISTINFERRED(base, g, changed);
  // point for point as base (no contour turned round): the masters stay as they are, and follow
  // the edited outline from now on when its points moved
  bool same = compatible;
  for (size_t k = 0; same && k < from.size(); ++k) same = from[k] == int(k) && !inserted[k];
  if (same) {
    if (std::find(changed.begin(), changed.end(), true) != changed.end()) base = edited;
    return true;
  }
  // the points that took their deltas from points that went keep them
  std::vector<bool> going(r->VarPoints, true);
  for (const int f : from)
    if (f >= 0 && size_t(f) < going.size()) going[size_t(f)] = false;
  KEEPINFERRED(base, g, going);
  remap(*r, from, inserted);
  base = edited;
  return true;
}

}  // namespace INTERPOLATE
