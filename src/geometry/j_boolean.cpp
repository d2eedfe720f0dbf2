#include "geometry/j_boolean.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <utility>

#include "geometry/j_beziercomputer.h"
#include "geometry/j_boolean_fill.h"

namespace J_BOOLEAN {

using namespace J_POLYBEZIER;
using namespace J_TRACKER;
using J_BEZIERCOMPUTER::MODE_REJECTPOINTS;

namespace {

// The generator of the small shifts and the seed every merge starts it from.
struct Jitter {
  uint32_t seed = 20240611u;
  std::mt19937 gen{20240611u};
};

Jitter& jitter() {
  static Jitter j;
  return j;
}

int32_t jitterDraw() { return static_cast<int32_t>(jitter().gen() % 30u); }

bool boxHolds(const J_BEZIERCOMPUTER::TBBOX& b, const JPoint& p) {
  return p.X >= b.XMin && p.X <= b.XMax && p.Y >= b.YMin && p.Y <= b.YMax;
}

// Sum of the windings of every kept shape but `skip` around p (a shape whose box misses p
// winds 0 times around it).
int32_t windingOfOthers(const ArrayOfPolyBezier& shapes, size_t skip, const JPoint& p, ShapeCache& cache) {
  int32_t w = 0;
  for (size_t k = 0; k < shapes.size(); ++k)
    if (k != skip && shapes[k].Count != 0 && boxHolds(cache.boxes[k], p)) w += cache.winding(k, p);
  return w;
}

// The winding a shape adds around the points it encloses: +1 clockwise, -1 counter-clockwise
// (y up), from the area of its curves' end points and controls.
int32_t enclosedWinding(const Jpolybezier& s) {
  double twice = 0;
  for (int32_t i = 0; i < s.Count; ++i) twice += JPOLYBEZIER_SEGMENTDIRECTION(s.Curves[i], true);
  return twice > 0 ? 1 : -1;
}

// A shape is an edge of the filled area only when the area is filled on one side of it and
// empty on the other: the winding of the others next to it is 0, or the shape cancels it.
bool edgeOfFill(const ArrayOfPolyBezier& shapes, size_t j, const JPoint& near, ShapeCache& cache) {
  const int32_t others = windingOfOthers(shapes, j, near, cache);
  return others == 0 || others + enclosedWinding(shapes[j]) == 0;
}

// True when the flattened outline of a kept shape other than j passes within 0.1 units of p.
bool nearOtherOutline(const ArrayOfPolyBezier& shapes, size_t j, const JPoint& p, ShapeCache& cache) {
  constexpr double R = 0.1;
  for (size_t k = 0; k < shapes.size(); ++k) {
    if (k == j || shapes[k].Count == 0) continue;
    const auto& b = cache.boxes[k];
    if (p.X < b.XMin - R || p.X > b.XMax + R || p.Y < b.YMin - R || p.Y > b.YMax + R) continue;
    // a step whose ends both lie more than R (and a rounding's worth) off p on one side is
    // farther than R
    const double Rout = R * 1.001 + (std::fabs(p.X) + std::fabs(p.Y)) * 1e-12;
    if (cache.passesWithin(k, p, R, Rout)) return true;
  }
  return false;
}

// True when the non-zero fill of all kept shapes differs on the two sides of shape j beside one
// of up to sixteen of its curves (spread along it); never for a loop of less than four square
// units (rounding to whole units closes it). Each side is tested 0.05 units off a point
// that the flattened outlines share with the curve.
bool boundsTheFill(const ArrayOfPolyBezier& shapes, size_t j, ShapeCache& cache) {
  // a loop that encloses next to nothing (one that runs out and back along itself) bounds nothing
  if (cache.enclosesNextToNothing(j)) return false;
  const int32_t n = shapes[j].Count;
  const int32_t samples = std::min<int32_t>(n, 16);
  for (int32_t k = 0; k < samples; ++k) {
    const Jbezier& cv = shapes[j].Curves[int32_t(int64_t(k) * n / samples)];
    const double extent = JBEZIER_GETEXTENT(cv);
    if (extent < 0.5) continue;  // too short to stand beside
    // a point where the flattening samples the curve (flatten takes n equal steps of t)
    const int steps = cv.Degree == 1 ? 2 : std::clamp(static_cast<int>(extent / 2), 8, 256);
    const double t = double(steps / 2) / steps;
    const JPoint m = JBEZIER_GETPOINT(cv, t), nrm = JBEZIER_GETNORMAL(cv, t);
    if (nrm.X == 0 && nrm.Y == 0) continue;
    if (nearOtherOutline(shapes, j, m, cache)) continue;  // a shared edge tells nothing
    bool filled[2];
    for (int side = 0; side < 2; ++side) {
      const double d = side == 0 ? 0.05 : -0.05;
      const JPoint q{m.X + d * nrm.X, m.Y + d * nrm.Y};
      filled[side] = windingOfOthers(shapes, j, q, cache) + cache.winding(j, q) != 0;
    }
    if (filled[0] != filled[1]) return true;
  }
  return false;
}

// True when shape j winds one way around part of what it encloses and the other way around the
// rest (a loop through a point where it touches itself), seen beside up to sixteen of its curves.
bool windsBothWays(const ArrayOfPolyBezier& shapes, size_t j, ShapeCache& cache) {
  const int32_t n = shapes[j].Count;
  const int32_t samples = std::min<int32_t>(n, 16);
  bool positive = false, negative = false;
  for (int32_t k = 0; k < samples; ++k) {
    const Jbezier& cv = shapes[j].Curves[int32_t(int64_t(k) * n / samples)];
    const double extent = JBEZIER_GETEXTENT(cv);
    if (extent < 0.5) continue;
    const int steps = cv.Degree == 1 ? 2 : std::clamp(static_cast<int>(extent / 2), 8, 256);
    const double t = double(steps / 2) / steps;
    const JPoint m = JBEZIER_GETPOINT(cv, t), nrm = JBEZIER_GETNORMAL(cv, t);
    for (double d : {0.05, -0.05}) {
      const int32_t w = cache.winding(j, JPoint{m.X + d * nrm.X, m.Y + d * nrm.Y});
      positive = positive || w > 0;
      negative = negative || w < 0;
    }
  }
  return positive && negative;
}

// Where contour a lies against contour b along a straight edge that the two run in opposite
// directions, the unit normal of that edge along which a is to move so that the two overlap
// there rather than leave a gap; (0, 0) when they do not abut. Two contours of one direction lie
// on either side of the edge (a letter and its cedilla sharing the baseline): a moves into b. Two
// of opposite directions lie on the same side (a counter that reaches the edge of its letter): the
// counter moves out across the letter's edge.
JPoint abutment(const Jpolybezier& a, const Jpolybezier& b) {
  if (a.Direction == 0 || b.Direction == 0) return JPoint{0, 0};
  // of contours of opposite directions, the one whose box lies inside the other's is the counter
  double flip = 1;
  if (a.Direction != b.Direction) {
    const auto ba = controlBox(a), bb = controlBox(b);
    const bool aInside = ba.XMin >= bb.XMin && ba.XMax <= bb.XMax && ba.YMin >= bb.YMin && ba.YMax <= bb.YMax;
    const bool bInside = bb.XMin >= ba.XMin && bb.XMax <= ba.XMax && bb.YMin >= ba.YMin && bb.YMax <= ba.YMax;
    if (aInside == bInside) return JPoint{0, 0};
    flip = aInside ? -1 : 1;
  }
  for (int32_t i = 0; i < a.Count; ++i) {
    const Jbezier& la = a.Curves[i];
    if (la.Degree != 1) continue;
    const double dx = la.P3.X - la.P0.X, dy = la.P3.Y - la.P0.Y;
    const double len = std::hypot(dx, dy);
    if (len < 1) continue;
    const double ux = dx / len, uy = dy / len;
    for (int32_t k = 0; k < b.Count; ++k) {
      const Jbezier& lb = b.Curves[k];
      if (lb.Degree != 1) continue;
      // distance of lb's ends from la's line, and their positions along it
      const double e0 = (lb.P0.X - la.P0.X) * uy - (lb.P0.Y - la.P0.Y) * ux;
      const double e3 = (lb.P3.X - la.P0.X) * uy - (lb.P3.Y - la.P0.Y) * ux;
      if (std::fabs(e0) > 0.01 || std::fabs(e3) > 0.01) continue;
      const double s0 = (lb.P0.X - la.P0.X) * ux + (lb.P0.Y - la.P0.Y) * uy;
      const double s3 = (lb.P3.X - la.P0.X) * ux + (lb.P3.Y - la.P0.Y) * uy;
      if (s3 >= s0) continue;  // same direction
      if (std::min(len, s0) - std::max(0.0, s3) < 0.5) continue;
      // b's inside lies to the right of its travel when it runs clockwise
      const double rx = -uy, ry = ux;  // right of lb's direction (which is -u)
      return b.Direction == 1 ? JPoint{flip * rx, flip * ry} : JPoint{-flip * rx, -flip * ry};
    }
  }
  return JPoint{0, 0};
}

// Whether two control boxes meet or lie within a unit of each other.
bool boxesMeet(const J_BEZIERCOMPUTER::TBBOX& p, const J_BEZIERCOMPUTER::TBBOX& q) {
  return p.XMin <= q.XMax + 1 && q.XMin <= p.XMax + 1 && p.YMin <= q.YMax + 1 && q.YMin <= p.YMax + 1;
}

// True when two control boxes lie more than a unit apart (more still far from the origin, where a
// unit is below the rounding of the bound tests): then no curve of the one has a box that meets a
// curve of the other, and two lines of them never touch, so the contours have no crossing.
bool boxesApart(const J_BEZIERCOMPUTER::TBBOX& p, const J_BEZIERCOMPUTER::TBBOX& q) {
  const double size = std::max({std::fabs(p.XMin), std::fabs(p.XMax), std::fabs(p.YMin), std::fabs(p.YMax),
                                std::fabs(q.XMin), std::fabs(q.XMax), std::fabs(q.YMin), std::fabs(q.YMax)});
  const double margin = 1 + size * 1e-9;
  return p.XMin > q.XMax + margin || q.XMin > p.XMax + margin || p.YMin > q.YMax + margin ||
         q.YMin > p.YMax + margin;
}

// The small shifts that keep contours off each other's exact edges: every contour but the first
// moves by 0.05 to 0.34 units each way, up and to the right. A contour that abuts an earlier one
// along a straight edge moves into it instead (relative to that one's shift), so the two overlap
// and merge rather than leaving a gap that rounding closes again.
void jitterContours(ArrayOfPolyBezier& list) {
  std::vector<Jpolybezier> original;
  std::vector<J_BEZIERCOMPUTER::TBBOX> boxes;
  original.reserve(list.size());
  boxes.reserve(list.size());
  for (const Jpolybezier& c : list) {
    Jpolybezier d = c;
    JPOLYBEZIER_CHECKDIRECTION(d);
    boxes.push_back(controlBox(d));
    original.push_back(std::move(d));
  }
  std::vector<JPoint> shift(list.size(), JPoint{0, 0});
  constexpr double kMost = 0.45;  // rounding back to whole units still removes the shift
  for (size_t i = 1; i < list.size(); ++i) {
    const int32_t r1 = jitterDraw();
    const int32_t r2 = jitterDraw();
    const JPoint drawn{r2 / 100.0 + 0.05, r1 / 100.0 + 0.05};
    JPoint d = drawn;
    for (size_t j = 0; j < i; ++j) {
      if (original[i].Count == 0 || original[j].Count == 0 || !boxesMeet(boxes[i], boxes[j])) continue;
      const JPoint n = abutment(original[i], original[j]);
      if (n.X == 0 && n.Y == 0) continue;
      const bool alongX = std::fabs(n.X) >= std::fabs(n.Y);
      const double want = alongX ? drawn.X : drawn.Y;  // how far to move into it
      const double relX = d.X - shift[j].X, relY = d.Y - shift[j].Y;
      if (relX * n.X + relY * n.Y >= 0.05) continue;
      if (alongX)
        d.X = std::clamp(shift[j].X + (want - relY * n.Y) / n.X, -kMost, kMost);
      else
        d.Y = std::clamp(shift[j].Y + (want - relX * n.X) / n.Y, -kMost, kMost);
    }
    shift[i] = d;
    JPOLYBEZIER_SHIFT(list[i], d.X, d.Y);
  }
}

}  // namespace

void JBOOLEAN_SEEDJITTER(uint32_t seed) {
  jitter().seed = seed;
  jitter().gen.seed(seed);
}

void JBOOLEAN_RESTARTJITTER() { jitter().gen.seed(jitter().seed); }

int32_t MAX(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MIN(int32_t a, int32_t b) { return a < b ? a : b; }

void JBOOLEAN_ADDPOLYBEZIER(ArrayOfPolyBezier& target, const Jpolybezier& c) { target.push_back(c); }

void JBOOLEAN_ADDPOLYBEZIERS(ArrayOfPolyBezier& target, const ArrayOfPolyBezier& source) {
  for (const Jpolybezier& c : source)
    if (c.Count > 0) target.push_back(c);
}

void JBOOLEAN_ADDPOLYBEZIERS(ArrayOfPolyBezier& target, const ArrayOfPolyBezier& source, int32_t tag1,
                             int32_t generation, int32_t tag3) {
  for (const Jpolybezier& c : source) {
    if (c.Count <= 0) continue;
    Jpolybezier d = c;
    d.Tag1 = tag1;
    d.Generation = generation;
    d.Tag3 = tag3;
    target.push_back(d);
  }
}

Jboolean JBOOLEAN_CREATE(const Jpolybezier& a, const Jpolybezier& b) {
  Jboolean j;
  j.PolyA = a;
  j.PolyB = b;
  j.Single = false;
  JBOOLEAN_SEGMENT(j);
  return j;
}

Jboolean JBOOLEAN_CREATE(const Jpolybezier& a) {
  Jboolean j;
  j.PolyA = a;
  j.PolyB = a;
  j.Single = true;
  JBOOLEAN_SEGMENT(j);
  return j;
}

void JBOOLEAN_SORTCURVEPAIRS(const Jboolean&, ArrayBezierPair& hits, int32_t type, Tindexarray& order) {
  const size_t n = hits.size();
  if (n < 2) return;
  // Ascending by the parameter, hits of equal parameters kept in their order (as swapping
  // neighbours until none is out of order leaves them), in n log n steps: where edges lie on top
  // of each other the crossings run to thousands. A parameter that is no number goes last.
  auto key = [type](const J_BEZIERPAIR::JbezierPair& p) { return type == 1 ? p.TA : p.TB; };
  auto before = [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); };
  std::vector<size_t> at(n);
  for (size_t k = 0; k < n; ++k) at[k] = k;
  std::stable_sort(at.begin(), at.end(), [&](size_t x, size_t y) { return before(key(hits[x]), key(hits[y])); });
  ArrayBezierPair sorted;
  sorted.reserve(n);
  Tindexarray sortedOrder(n);
  for (size_t k = 0; k < n; ++k) {
    sorted.push_back(std::move(hits[at[k]]));
    sortedOrder[k] = order[at[k]];
  }
  hits = std::move(sorted);
  order = std::move(sortedOrder);
}

ArrayOfPolyBezier JBOOLEAN_BUILDSEGMENTS(const Jboolean& j, Jpolybezier contour, const ArrayBezierPair& hits,
                                         int32_t mode, JTracker& tracker) {
  ArrayOfPolyBezier pieces;
  const size_t n = hits.size();
  if (n == 0) return pieces;
  double prev = 0;
  for (const auto& h : hits) {
    const double t = mode == 1 ? h.TA : h.TB;
    Jpolybezier piece = JPOLYBEZIER_SPLIT(contour, prev, t);
    piece.TStart = prev;
    piece.TEnd = t;
    pieces.push_back(piece);
    prev = t;
  }
  const Jpolybezier tail = JPOLYBEZIER_SPLIT(contour, prev)[1];
  JPOLYBEZIER_CHECKCLOSED(contour);
  if (contour.Closed) JPOLYBEZIER_PREPEND(pieces[0], tail);
  for (size_t k = 0; k < n; ++k) {
    JTRACKER_TRACKIN(tracker, j.HitOrder[k], pieces[k], mode);
    JTRACKER_TRACKOUT(tracker, j.HitOrder[k == 0 ? n - 1 : k - 1], pieces[k], mode);
  }
  return pieces;
}

namespace {

// The rest of JBOOLEAN_SEGMENT once the crossings are in j.Hits.
void segmentAtHits(Jboolean& j) {
  const int32_t n = static_cast<int32_t>(j.Hits.size());
  j.Tracker = JTRACKER_CREATE(n);
  j.HitOrder.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) j.HitOrder[i] = i;
  if (n == 0) {
    j.PiecesA = {j.PolyA};
    j.PiecesB = {j.PolyB};
    return;
  }
  if (j.PolyA.Count > 0) {
    JBOOLEAN_SORTCURVEPAIRS(j, j.Hits, 1, j.HitOrder);
    j.PiecesA = JBOOLEAN_BUILDSEGMENTS(j, j.PolyA, j.Hits, 1, j.Tracker);
    if (j.Single) {
      JBOOLEAN_SORTCURVEPAIRS(j, j.Hits, 2, j.HitOrder);
      j.PiecesB = JBOOLEAN_BUILDSEGMENTS(j, j.PolyA, j.Hits, 2, j.Tracker);
    }
  }
  if (!j.Single && j.PolyB.Count > 0) {
    JBOOLEAN_SORTCURVEPAIRS(j, j.Hits, 2, j.HitOrder);
    j.PiecesB = JBOOLEAN_BUILDSEGMENTS(j, j.PolyB, j.Hits, 2, j.Tracker);
  }
}

// JBOOLEAN_CREATE(a, b), or JBOOLEAN_CREATE(a) when single, whose crossings were found already:
// a caller that finds none needs no copies of the contours.
Jboolean createWithHits(const Jpolybezier& a, const Jpolybezier& b, bool single, ArrayBezierPair hits) {
  Jboolean j;
  j.PolyA = a;
  j.PolyB = b;
  j.Single = single;
  j.Hits = std::move(hits);
  segmentAtHits(j);
  return j;
}

}  // namespace

void JBOOLEAN_SEGMENT(Jboolean& j) {
  j.Hits = j.Single ? JPOLYBEZIER_GETSINGLEINTERSECTIONS(j.PolyA) : JPOLYBEZIER_GETINTERSECTIONS(j.PolyA, j.PolyB);
  segmentAtHits(j);
}

Jpolybezier JBOOLEAN_GETUNION(const Jboolean& j, int32_t& found, bool) {
  MODE_REJECTPOINTS = 0;
  JTracker t = j.Tracker;
  if (j.Single) return JTRACKER_FORMSHAPEFROMFIRSTSINGLE(t, found);
  return JTRACKER_FORMSHAPEFROMFIRST(t, found);
}

ArrayOfPolyBezier JBOOLEAN_GETOVERLAP(const Jboolean& j) {
  JTracker t = j.Tracker;
  ArrayOfPolyBezier shapes = JTRACKER_FORMALLSHAPES(t, j.Single);
  JBOOLEAN_CLEANSINGLEOVERLAP(shapes);
  return shapes;
}

int32_t JBOOLEAN_CLEANSINGLEOVERLAP(ArrayOfPolyBezier& shapes) {
  for (Jpolybezier& s : shapes) {
    JPOLYBEZIER_CLOSE(s);
    JPOLYBEZIER_CHECKDIRECTION(s);
    if (s.Direction == 0) s.Count = 0;
  }
  int32_t removed = 0;
  const JPoint far{-32767, 0};
  ShapeCache cache(shapes);
  const std::vector<J_BEZIERCOMPUTER::TBBOX>& boxes = cache.boxes;
  // a shape dropped stays dropped: only those left now can take part (where edges lie on top of
  // each other, most of the thousands of loops cut from them have no direction)
  std::vector<size_t> left;
  for (size_t j = 0; j < shapes.size(); ++j)
    if (shapes[j].Count != 0) left.push_back(j);
  for (const size_t i : left) {
    // shape i does not change while it is the container; the tests work on a copy of it, made
    // when first needed
    std::optional<Jpolybezier> copy;
    for (const size_t j : left) {
      if (i == j || shapes[i].Count == 0 || shapes[j].Count == 0 || shapes[i].Direction != shapes[j].Direction)
        continue;
      // a shape reaching outside the other's box does not lie inside it
      const auto& bi = boxes[i];
      const auto& bj = boxes[j];
      if (bj.XMin < bi.XMin - 1 || bj.XMax > bi.XMax + 1 || bj.YMin < bi.YMin - 1 || bj.YMax > bi.YMax + 1) continue;
      if (!copy) copy = shapes[i];
      Jpolybezier& container = *copy;
      if (JPOLYBEZIER_CONTAINS(container, shapes[j], far, 0) % 2 == 0) continue;
      // A loop inside another of the same direction is a leftover only where the other loops
      // fill both sides of it; where it bounds the fill (a letter inside a ring, the counter of
      // that letter) it is kept.
      const JPoint p = JPOLYBEZIER_TESTPOINT(container, shapes[j]);
      // A loop that winds both ways can bound a small hole with part of itself; a sliver less
      // than two units across is a leftover that rounding closes.
      const bool sliver = std::min(bj.XMax - bj.XMin, bj.YMax - bj.YMin) < 2;
      if (edgeOfFill(shapes, j, p, cache) ||
          (!sliver && windsBothWays(shapes, j, cache) && boundsTheFill(shapes, j, cache)))
        continue;
      shapes[j].Count = 0;
      ++removed;
    }
  }
  // The thin lens a merge leaves where two parts only just overlap can escape the containment
  // test above: any loop that the others fill on both sides goes as well. The fill is compared
  // across the loop itself, beside several of its curves: a loop that passes through the point
  // where three contours meet can wind one way around ink and the other way around a small hole,
  // so neither one point beside it nor its overall direction tells whether it bounds the fill.
  for (size_t j = 0; j < shapes.size(); ++j) {
    if (shapes[j].Count == 0) continue;
    if (boundsTheFill(shapes, j, cache)) continue;
    shapes[j].Count = 0;
    ++removed;
  }
  return removed;
}

ArrayOfPolyBezier INTERATEOVERLAP(ArrayOfPolyBezier& list, int32_t& idle, int32_t) {
  MODE_REJECTPOINTS = 0;
  ArrayOfPolyBezier result;
  bool merged = false;
  // the first contour's box, once closing it has settled its last point
  J_BEZIERCOMPUTER::TBBOX firstBox;
  bool firstBoxKnown = false;
  for (size_t i = 1; i < list.size(); ++i) {
    JPOLYBEZIER_CLOSE(list[0]);
    JPOLYBEZIER_CLOSE(list[i]);
    bool taken = false;
    if (list[0].Count >= 1 && list[i].Count >= 1 && !merged) {
      if (!firstBoxKnown) {
        firstBox = controlBox(list[0]);
        firstBoxKnown = true;
      }
      if (boxesApart(firstBox, controlBox(list[i]))) {
        result.push_back(std::move(list[i]));
        continue;
      }
      const int32_t g = MAX(list[0].Generation, list[i].Generation) + 1;
      MODE_REJECTPOINTS = MIN(list[0].Generation, list[i].Generation) != 0 ? 1 : 0;
      ArrayBezierPair hits = JPOLYBEZIER_GETINTERSECTIONS(list[0], list[i]);
      if (!hits.empty()) {
        const Jboolean j = createWithHits(list[0], list[i], false, std::move(hits));
        JTracker t = j.Tracker;
        for (Jpolybezier& s : JTRACKER_FORMALLSHAPES(t, false)) {
          if (s.Count < 1) continue;
          s.Generation = g;
          result.push_back(std::move(s));
        }
        merged = true;
        idle = 0;
        taken = true;
      }
      MODE_REJECTPOINTS = 0;
    }
    if (!taken) result.push_back(std::move(list[i]));
  }
  if (!merged) {
    if (!list.empty()) result.push_back(std::move(list[0]));
    idle += 1;
  }
  return result;
}

namespace {

// Whether every point that shapes curve b lies on the line through o along (ux, uy), to the
// rounding of the products.
bool onLine(const Jbezier& b, const JPoint& o, double ux, double uy) {
  const double tolerance = (ux * ux + uy * uy) * 1e-12;
  auto on = [&](const JPoint& p) { return std::fabs(ux * (p.Y - o.Y) - uy * (p.X - o.X)) <= tolerance; };
  return on(b.P0) && on(b.P3) && (b.Degree < 2 || on(b.P1)) && (b.Degree < 3 || on(b.P2));
}

// 0 for a line or a curve that does not lie on one straight line; of a curve that does, 1 when it
// runs between two points, 2 when it ends where it starts.
int straightness(const Jbezier& b) {
  if (b.Degree < 2) return 0;
  const double ux = b.P3.X - b.P0.X, uy = b.P3.Y - b.P0.Y;
  if (ux != 0 || uy != 0) return onLine(b, b.P0, ux, uy) ? 1 : 0;
  // back at its start: the line runs through the first control apart from the start
  const bool first = b.P1.X != b.P0.X || b.P1.Y != b.P0.Y;
  const JPoint& q = first || b.Degree < 3 ? b.P1 : b.P2;
  const double vx = q.X - b.P0.X, vy = q.Y - b.P0.Y;
  return (vx == 0 && vy == 0) || onLine(b, b.P0, vx, vy) ? 2 : 0;
}

// Makes a line of every curve that lies on one straight line, from its start to its end, and
// takes out one that ends where it starts. Running along the line, however far past its ends and
// back, such a curve bounds no more than the line does: what the contour fills stays as it was.
// Two of them on top of each other (the sides of a slit squashed flat) then meet as lines do,
// where the crossing search finds nothing, rather than cross at every step of their length.
void straighten(Jpolybezier& c) {
  int32_t i = 0;
  while (i < c.Count && straightness(c.Curves[i]) == 0) ++i;
  if (i == c.Count) return;
  std::vector<Jbezier> curves(c.Curves.begin(), c.Curves.begin() + i);
  for (; i < c.Count; ++i) {
    const Jbezier& b = c.Curves[i];
    const int kind = straightness(b);
    if (kind == 0) curves.push_back(b);
    if (kind == 1) curves.push_back(J_BEZIER::JBEZIER_CREATE(b.P0, b.P3));
  }
  if (curves.empty()) return;
  c.Count = static_cast<int32_t>(curves.size());
  c.Curves = std::move(curves);
  JPOLYBEZIER_CHECKCLOSED(c);
}

// Whether line b runs straight back along line a.
bool runsBack(const Jbezier& a, const Jbezier& b) {
  if (a.Degree != 1 || b.Degree != 1) return false;
  const double ux = a.P3.X - a.P0.X, uy = a.P3.Y - a.P0.Y;
  const double vx = b.P3.X - b.P0.X, vy = b.P3.Y - b.P0.Y;
  return ux * vx + uy * vy < 0 && onLine(b, a.P0, ux, uy);
}

// Takes out of a contour the spikes that run out along a line and straight back along it, as
// squashing part of an outline flat leaves them: two lines in a row on one line, the second
// running back against the first, become the one line from the first's start to the second's
// end, or nothing where that is back at the start. A spike encloses nothing, so what the
// contour fills stays as it was; left in, its two sides lie on top of each other and can cut
// the contour into slivers.
void cutSpikes(Jpolybezier& c) {
  const int32_t n = c.Count;
  int32_t first = 0;
  while (first < n && !runsBack(c.Curves[first], c.Curves[(first + 1) % n])) ++first;
  if (n < 2 || first == n) return;
  std::vector<Jbezier> curves(c.Curves.begin(), c.Curves.begin() + n);
  for (size_t k = static_cast<size_t>(first); curves.size() >= 2 && k < curves.size();) {
    const size_t m = (k + 1) % curves.size();
    if (!runsBack(curves[k], curves[m])) {
      ++k;
      continue;
    }
    const JPoint from = curves[k].P0, to = curves[m].P3;
    const bool back = from.X == to.X && from.Y == to.Y;
    if (m == 0) {
      curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(k));
      curves.erase(curves.begin());
      if (!back) curves.push_back(J_BEZIER::JBEZIER_CREATE(from, to));
    } else {
      curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(m));
      if (back)
        curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(k));
      else
        curves[k] = J_BEZIER::JBEZIER_CREATE(from, to);
    }
    k = 0;  // the curve before may now run back against the one after
  }
  c.Count = static_cast<int32_t>(curves.size());
  c.Curves = std::move(curves);
  JPOLYBEZIER_CHECKCLOSED(c);
}

// Takes out what draws nothing: the contours that enclose no area (every point on one line, as
// stretching to 0 % leaves them), and of the others the curves that lie on one line (made
// lines) and the spikes. The loops cut from a flat contour have no direction and drop out of the
// cleaning; its edges lie on top of each other all along, where the crossing search would find
// crossings at every step of their length.
void dropWhatDrawsNothing(ArrayOfPolyBezier& contours) {
  std::erase_if(contours, JPOLYBEZIER_ISFLAT);
  for (Jpolybezier& c : contours) {
    straighten(c);
    cutSpikes(c);
  }
}

// The loops of each contour that crosses itself, cleaned of the loops that lie inside others of
// the same direction (JBOOLEAN_GETOVERLAP); a contour without crossings stays as it is. With
// `keepTwiceCovered`, a loop inside another loop of its contour and of the same direction (a part
// the contour covers twice) is kept where a loop of the other direction reaches it: there the part
// covered twice stays filled under the counter that covers it once (a stroke of a conjunct across
// the counter of its other letter), and only the merge with the counter, whose shapes are judged
// by the windings of all of them, can tell which part.
ArrayOfPolyBezier untangled(ArrayOfPolyBezier contours, bool keepTwiceCovered) {
  struct Untangled {
    ArrayOfPolyBezier loops;  // closed, with their directions
    std::vector<bool> kept;   // as the cleaning left them
  };
  std::vector<Untangled> parts(contours.size());
  bool dropped = false;
  for (size_t i = 0; i < contours.size(); ++i) {
    Untangled& u = parts[i];
    ArrayBezierPair hits = JPOLYBEZIER_GETSINGLEINTERSECTIONS(contours[i]);
    if (hits.empty()) {
      u.loops.push_back(std::move(contours[i]));
      u.kept.push_back(true);
      continue;
    }
    const Jboolean j = createWithHits(contours[i], contours[i], true, std::move(hits));
    JTracker t = j.Tracker;
    u.loops = JTRACKER_FORMALLSHAPES(t, true);
    for (Jpolybezier& s : u.loops) {
      JPOLYBEZIER_CLOSE(s);
      JPOLYBEZIER_CHECKDIRECTION(s);
    }
    ArrayOfPolyBezier cleaned = u.loops;
    JBOOLEAN_CLEANSINGLEOVERLAP(cleaned);
    for (const Jpolybezier& s : cleaned) {
      u.kept.push_back(s.Count > 0);
      dropped = dropped || s.Count == 0;
    }
  }
  // the directions and boxes of the loops kept, of every contour (needed only when a loop was
  // dropped)
  keepTwiceCovered = keepTwiceCovered && dropped;
  struct Kept {
    size_t part;
    int32_t direction;
    J_BEZIERCOMPUTER::TBBOX box;
  };
  std::vector<Kept> shapes;
  if (keepTwiceCovered)
    for (size_t p = 0; p < parts.size(); ++p)
      for (size_t k = 0; k < parts[p].loops.size(); ++k) {
        if (!parts[p].kept[k] || parts[p].loops[k].Count <= 0) continue;
        Jpolybezier d = parts[p].loops[k];
        JPOLYBEZIER_CHECKDIRECTION(d);
        shapes.push_back(Kept{p, d.Direction, controlBox(d)});
      }
  // Only a loop of another contour can cover the part again: the contour's own loops were all
  // weighed when its cleaning dropped the part (kept, a part covered twice would stay in the
  // result as a loop inside ink running the way of the loop round it).
  auto reachedByOther = [&](size_t part, const Jpolybezier& loop) {
    const auto box = controlBox(loop);
    for (const Kept& other : shapes)
      if (other.part != part && other.direction == -loop.Direction && boxesMeet(other.box, box)) return true;
    return false;
  };
  ArrayOfPolyBezier out;
  out.reserve(contours.size());
  for (size_t p = 0; p < parts.size(); ++p)
    for (size_t k = 0; k < parts[p].loops.size(); ++k) {
      Jpolybezier& s = parts[p].loops[k];
      if (parts[p].kept[k] || (keepTwiceCovered && s.Count > 0 && s.Direction != 0 && reachedByOther(p, s)))
        out.push_back(std::move(s));
    }
  return out;
}

}  // namespace

ArrayOfPolyBezier JBOOLEAN_GETOVERLAPTESTLEAK(ArrayOfPolyBezier contours) {
  dropWhatDrawsNothing(contours);
  return untangled(std::move(contours), false);
}

namespace {

bool sameCurve(const Jbezier& a, const Jbezier& b) {
  auto eq = [](const JPoint& p, const JPoint& q) { return p.X == q.X && p.Y == q.Y; };
  return a.Degree == b.Degree && eq(a.P0, b.P0) && eq(a.P1, b.P1) && eq(a.P2, b.P2) && eq(a.P3, b.P3);
}

// The same curves in the same order and direction, from any starting curve.
bool sameContour(const Jpolybezier& a, const Jpolybezier& b) {
  const int32_t n = a.Count;
  if (n <= 0 || n != b.Count || a.Closed != b.Closed) return false;
  for (int32_t shift = 0; shift < n; ++shift) {
    if (!sameCurve(a.Curves[0], b.Curves[shift])) continue;
    bool all = true;
    for (int32_t k = 1; k < n && all; ++k) all = sameCurve(a.Curves[k], b.Curves[(k + shift) % n]);
    if (all) return true;
  }
  return false;
}

// Keeps the first of every set of contours that are the same, in their order.
void dropDuplicates(ArrayOfPolyBezier& contours) {
  size_t kept = 0;
  for (size_t k = 0; k < contours.size(); ++k) {
    bool seen = false;
    for (size_t m = 0; m < kept && !seen; ++m) seen = sameContour(contours[m], contours[k]);
    if (seen) continue;
    if (k != kept) contours[kept] = std::move(contours[k]);
    ++kept;
  }
  contours.resize(kept);
}

}  // namespace

ArrayOfPolyBezier DROPDUPLICATECONTOURS(const ArrayOfPolyBezier& contours) {
  ArrayOfPolyBezier out = contours;
  dropDuplicates(out);
  return out;
}

ArrayOfPolyBezier JBOOLEAN_GETOVERLAPALL(ArrayOfPolyBezier contours) {
  // Copies of a contour lying exactly on it (a glyph pasted onto itself) add nothing to the
  // merged outline; merging them curve by curve takes time that grows steeply with the copies
  // and leaves slivers where they nearly touch.
  dropDuplicates(contours);
  dropWhatDrawsNothing(contours);
  const size_t distinct = contours.size();
  ArrayOfPolyBezier list = untangled(std::move(contours), true);
  if (list.size() <= 1 || distinct == 1) return list;
  jitterContours(list);
  struct ResetMode {
    ~ResetMode() { MODE_REJECTPOINTS = 0; }
  } reset;
  MODE_REJECTPOINTS = 0;
  int32_t idle = 0;
  int32_t pass = 0;
  while (idle < static_cast<int32_t>(list.size()) && pass <= 999) {
    list = INTERATEOVERLAP(list, idle, pass);
    ++pass;
  }
  if (idle < static_cast<int32_t>(list.size())) throw OverlapError("Overlap removal did not settle.");
  MODE_REJECTPOINTS = 0;
  JBOOLEAN_CLEANSINGLEOVERLAP(list);
  return list;
}

}  // namespace J_BOOLEAN
