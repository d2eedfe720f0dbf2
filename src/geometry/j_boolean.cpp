#include "geometry/j_boolean.h"

#include <random>

#include "geometry/j_beziercomputer.h"

namespace J_BOOLEAN {

using namespace J_POLYBEZIER;
using namespace J_TRACKER;
using J_BEZIERCOMPUTER::MODE_REJECTPOINTS;

namespace {

std::mt19937& jitter() {
  static std::mt19937 gen(20240611u);
  return gen;
}

int32_t jitterDraw() { return static_cast<int32_t>(jitter()() % 30u); }

// Sum of the windings of every kept shape but `skip` around p.
int32_t windingOfOthers(const ArrayOfPolyBezier& shapes, size_t skip, const JPoint& p) {
  int32_t w = 0;
  for (size_t k = 0; k < shapes.size(); ++k)
    if (k != skip && shapes[k].Count != 0) w += JPOLYBEZIER_GETWINDING(shapes[k], p);
  return w;
}

}  // namespace

void JBOOLEAN_SEEDJITTER(uint32_t seed) { jitter().seed(seed); }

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
  if (hits.size() < 2) return;
  auto key = [type](const J_BEZIERPAIR::JbezierPair& p) { return type == 1 ? p.TA : p.TB; };
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t k = 0; k + 1 < hits.size(); ++k) {
      if (key(hits[k + 1]) < key(hits[k])) {
        std::swap(hits[k], hits[k + 1]);
        std::swap(order[k], order[k + 1]);
        swapped = true;
      }
    }
  }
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

void JBOOLEAN_SEGMENT(Jboolean& j) {
  j.Hits = j.Single ? JPOLYBEZIER_GETSINGLEINTERSECTIONS(j.PolyA) : JPOLYBEZIER_GETINTERSECTIONS(j.PolyA, j.PolyB);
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
  for (size_t i = 0; i < shapes.size(); ++i) {
    Jpolybezier container = shapes[i];
    for (size_t j = 0; j < shapes.size(); ++j) {
      if (i == j || container.Count == 0 || shapes[j].Count == 0 || container.Direction != shapes[j].Direction)
        continue;
      if (JPOLYBEZIER_CONTAINS(container, shapes[j], far, 0) % 2 == 0) continue;
      // A loop inside another of the same direction is a leftover only where the other loops
      // already cover it; where they cancel out (a letter inside a ring) it is kept.
      const JPoint p = JPOLYBEZIER_TESTPOINT(container, shapes[j]);
      if (windingOfOthers(shapes, j, p) == 0) continue;
      shapes[j].Count = 0;
      ++removed;
    }
  }
  return removed;
}

ArrayOfPolyBezier INTERATEOVERLAP(ArrayOfPolyBezier& list, int32_t& idle, int32_t) {
  MODE_REJECTPOINTS = 0;
  ArrayOfPolyBezier result;
  bool merged = false;
  for (size_t i = 1; i < list.size(); ++i) {
    JPOLYBEZIER_CLOSE(list[0]);
    JPOLYBEZIER_CLOSE(list[i]);
    bool taken = false;
    if (list[0].Count >= 1 && list[i].Count >= 1 && !merged) {
      const int32_t g = MAX(list[0].Generation, list[i].Generation) + 1;
      MODE_REJECTPOINTS = MIN(list[0].Generation, list[i].Generation) != 0 ? 1 : 0;
      const Jboolean j = JBOOLEAN_CREATE(list[0], list[i]);
      if (!j.Hits.empty()) {
        JTracker t = j.Tracker;
        for (Jpolybezier& s : JTRACKER_FORMALLSHAPES(t, false)) {
          if (s.Count < 1) continue;
          s.Generation = g;
          result.push_back(s);
        }
        merged = true;
        idle = 0;
        taken = true;
      }
      MODE_REJECTPOINTS = 0;
    }
    if (!taken) result.push_back(list[i]);
  }
  if (!merged) {
    if (!list.empty()) result.push_back(list[0]);
    idle += 1;
  }
  return result;
}

ArrayOfPolyBezier JBOOLEAN_GETOVERLAPTESTLEAK(ArrayOfPolyBezier contours) {
  ArrayOfPolyBezier out;
  for (const Jpolybezier& c : contours) {
    const Jboolean j = JBOOLEAN_CREATE(c);
    if (j.Hits.empty()) {
      out.push_back(c);
      continue;
    }
    for (const Jpolybezier& s : JBOOLEAN_GETOVERLAP(j))
      if (s.Count > 0) out.push_back(s);
  }
  return out;
}

ArrayOfPolyBezier JBOOLEAN_GETOVERLAPALL(ArrayOfPolyBezier contours) {
  ArrayOfPolyBezier list = JBOOLEAN_GETOVERLAPTESTLEAK(contours);
  if (list.size() <= 1 || contours.size() == 1) return list;
  for (size_t i = 1; i < list.size(); ++i) {
    const int32_t r1 = jitterDraw();
    const int32_t r2 = jitterDraw();
    JPOLYBEZIER_SHIFT(list[i], r2 / 100.0 + 0.05, r1 / 100.0 + 0.05);
  }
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
