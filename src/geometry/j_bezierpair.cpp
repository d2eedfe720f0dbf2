#include "geometry/j_bezierpair.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "geometry/j_beziercomputer.h"

namespace J_BEZIERPAIR {

using namespace J_BEZIER;
using J_BEZIERCOMPUTER::DOLINESEGMENTSINTERSECT;

namespace {

bool crossingChords(const JbezierPair& p) {
  return DOLINESEGMENTSINTERSECT(p.CurveA.P0.X, p.CurveA.P0.Y, p.CurveA.P3.X, p.CurveA.P3.Y, p.CurveB.P0.X,
                                 p.CurveB.P0.Y, p.CurveB.P3.X, p.CurveB.P3.Y);
}

// Parameter of (x, y) along a line, measured on its longer axis.
bool lineParameter(const Jbezier& l, double x, double y, double& t) {
  const double dx = std::fabs(l.P3.X - l.P0.X), dy = std::fabs(l.P3.Y - l.P0.Y);
  if (dx <= dy) {
    if (dy == 0) return false;
    t = std::fabs(y - l.P0.Y) / dy;
  } else {
    t = std::fabs(x - l.P0.X) / dx;
  }
  return std::isfinite(t);
}

double clampInside(double t) {
  if (t <= 0) return 0.001;
  if (t >= 1) return 0.999;
  return t;
}

double lowerWhole(double t) { return t == std::trunc(t) ? t - 0.0001 : t; }

// A fixed order of two curve pieces, so that a crossing is solved the same way whichever of
// them comes first.
bool pieceOrder(const Jbezier& x, const Jbezier& y) {
  const double kx[] = {x.P0.X, x.P0.Y, x.P3.X, x.P3.Y, x.P1.X, x.P1.Y, x.P2.X, x.P2.Y, x.T0, x.T1, double(x.Degree)};
  const double ky[] = {y.P0.X, y.P0.Y, y.P3.X, y.P3.Y, y.P1.X, y.P1.Y, y.P2.X, y.P2.Y, y.T0, y.T1, double(y.Degree)};
  return std::lexicographical_compare(std::begin(kx), std::end(kx), std::begin(ky), std::end(ky));
}

// Where the pieces a and b cross, as parameters u on a and v on b: first where their chords
// cross, then Newton's method on the curves themselves. Without convergence near the pieces the
// chords' crossing stands (the middles when even the chords are parallel).
void solveCrossing(const Jbezier& a, const Jbezier& b, double& u, double& v) {
  const double ax = a.P3.X - a.P0.X, ay = a.P3.Y - a.P0.Y, bx = b.P3.X - b.P0.X, by = b.P3.Y - b.P0.Y;
  const double den = ax * by - ay * bx;
  if (den != 0) {
    const double cx = b.P0.X - a.P0.X, cy = b.P0.Y - a.P0.Y;
    u = std::clamp((cx * by - cy * bx) / den, 0.0, 1.0);
    v = std::clamp((cx * ay - cy * ax) / den, 0.0, 1.0);
  }
  double x = u, y = v;
  for (int k = 0; k < 12; ++k) {
    const JPoint pa = JBEZIER_GETPOINT(a, x), pb = JBEZIER_GETPOINT(b, y);
    const double fx = pa.X - pb.X, fy = pa.Y - pb.Y;
    if (std::fabs(fx) < 1e-10 && std::fabs(fy) < 1e-10) {
      if (x >= -0.25 && x <= 1.25 && y >= -0.25 && y <= 1.25) {
        u = std::clamp(x, 0.0, 1.0);
        v = std::clamp(y, 0.0, 1.0);
      }
      return;
    }
    const JPoint da = JBEZIER_GETDERIVATIVE(a, x), db = JBEZIER_GETDERIVATIVE(b, y);
    // [da -db] (dx dy) = -(f)
    const double det = -da.X * db.Y + db.X * da.Y;
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return;
    const double dx = (-fx * -db.Y - -db.X * -fy) / det;
    const double dy = (da.X * -fy - da.Y * -fx) / det;
    x += dx;
    y += dy;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 4 || std::fabs(y) > 4) return;
  }
}

// A piece of a curve on the halving tree: what a curve made by halving holds that the tests
// read (a new curve carries no stored split construction, so none is kept).
struct Piece {
  int32_t Degree;
  JPoint P0, P1, P2, P3;
  double T0, T1;
};

// Two pieces that may cross, below the first level of the halving.
struct PiecePair {
  Piece A, B;
  bool Collinear;
};

Piece pieceOf(const Jbezier& b) { return Piece{b.Degree, b.P0, b.P1, b.P2, b.P3, b.T0, b.T1}; }

// The piece as the curve JBEZIER_SPLIT would have made: no stored construction, its interval set.
Jbezier curveOf(const Piece& p) {
  Jbezier b;
  b.Degree = p.Degree;
  b.P0 = p.P0;
  b.P1 = p.P1;
  b.P2 = p.P2;
  b.P3 = p.P3;
  b.T0 = p.T0;
  b.T1 = p.T1;
  return b;
}

JPoint lerp(const JPoint& a, const JPoint& b, double t) { return JPoint{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}; }

// The halves of a piece, as JBEZIER_SPLIT(b) makes them of a curve split for the first time:
// the same construction, the same parameters and the same intervals.
void halve(const Piece& b, Piece out[2]) {
  using J_BEZIERCOMPUTER::CALCULATE_BEZIER2;
  using J_BEZIERCOMPUTER::CALCULATE_BEZIER3;
  const double m = (b.T0 + b.T1) / 2;
  if (b.Degree == 3) {
    const double t = 0.5;
    const JPoint at{CALCULATE_BEZIER3(t, b.P0.X, b.P1.X, b.P2.X, b.P3.X),
                    CALCULATE_BEZIER3(t, b.P0.Y, b.P1.Y, b.P2.Y, b.P3.Y)};
    const JPoint s1 = lerp(b.P0, b.P1, t);
    const JPoint s2{CALCULATE_BEZIER2(t, b.P0.X, b.P1.X, b.P2.X), CALCULATE_BEZIER2(t, b.P0.Y, b.P1.Y, b.P2.Y)};
    const JPoint s5{CALCULATE_BEZIER2(t, b.P1.X, b.P2.X, b.P3.X), CALCULATE_BEZIER2(t, b.P1.Y, b.P2.Y, b.P3.Y)};
    const JPoint s6 = lerp(b.P2, b.P3, t);
    out[0] = Piece{3, b.P0, s1, s2, at, b.T0, m};
    out[1] = Piece{3, at, s5, s6, b.P3, m, b.T1};
  } else if (b.Degree == 2) {
    const double t = 0.5;
    const JPoint at{CALCULATE_BEZIER2(t, b.P0.X, b.P1.X, b.P3.X), CALCULATE_BEZIER2(t, b.P0.Y, b.P1.Y, b.P3.Y)};
    out[0] = Piece{2, b.P0, lerp(b.P0, b.P1, t), JPoint{}, at, b.T0, m};
    out[1] = Piece{2, at, lerp(b.P1, b.P3, t), JPoint{}, b.P3, m, b.T1};
  } else {
    const JPoint at = lerp(b.P0, b.P3, 0.5000001);
    out[0] = Piece{1, b.P0, b.P0, at, at, b.T0, m};
    out[1] = Piece{1, at, at, b.P3, b.P3, m, b.T1};
  }
}

// A curve's box as the bound test compares it: centre and half sizes, all ten times larger.
struct ScaledBox {
  double cx, cy, hw, hh;
};

// The box of JBEZIER_GENERATEBOUNDINGBOX, scaled as JBEZIER_HASBOUNDOVERLAPWITH scales it.
template <class C>
ScaledBox scaledBox(const C& c) {
  const J_BEZIER::TCONTROLBOX b = J_BEZIER::CONTROLBOX(c);
  return ScaledBox{(b.xmin + b.xmax) * 10 / 2, (b.ymin + b.ymax) * 10 / 2, (b.xmax - b.xmin) * 10 / 2,
                   (b.ymax - b.ymin) * 10 / 2};
}

// JBEZIER_HASBOUNDOVERLAPWITH with the boxes worked out beforehand.
bool boundsMeet(const Piece& a, const ScaledBox& ba, const Piece& b, const ScaledBox& bb) {
  if (a.Degree == 1 && b.Degree == 1)
    return J_BEZIERCOMPUTER::DOLINESEGMENTSINTERSECTENDOK(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X,
                                                          b.P3.Y);
  return std::fabs(ba.cx - bb.cx) <= ba.hw + bb.hw && std::fabs(ba.cy - bb.cy) <= ba.hh + bb.hh;
}

bool chordsCross(const Piece& a, const Piece& b) {
  return DOLINESEGMENTSINTERSECT(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X, b.P3.Y);
}

// The pair's state as JBEZIERPAIR_SMALLENOUGH leaves it: the rounded ends of the first piece.
void roundedEnds(const JPoint& p0, const JPoint& p3, int32_t& ya0, int32_t& ya3) {
  ya0 = static_cast<int32_t>(std::nearbyint(std::fmax(-2e9, std::fmin(2e9, p0.Y))));
  ya3 = static_cast<int32_t>(std::nearbyint(std::fmax(-2e9, std::fmin(2e9, p3.Y))));
}

// Both pieces span less than 3 units between their rounded ends.
template <class C>
bool smallPiece(const C& c) {
  const double x0 = std::nearbyint(c.P0.X), y0 = std::nearbyint(c.P0.Y);
  const double x3 = std::nearbyint(c.P3.X), y3 = std::nearbyint(c.P3.Y);
  return std::fabs(x3 - x0) < 3 && std::fabs(y3 - y0) < 3;
}

// The crossing pair a piece pair stands for, as the halving of whole curves would report it.
JbezierPair fullPair(const PiecePair& q) {
  JbezierPair p;
  p.Hit = true;
  p.CurveA = curveOf(q.A);
  p.CurveB = curveOf(q.B);
  p.Collinear = q.Collinear;
  return p;
}

// Where a pair lies on the halving tree: one base-4 digit per level, the digit being the place of
// the halves in the pairing order (a's half + 2 * b's half), the first level's digit leading.
// 32 levels fit; deeper pairs set `overflow`.
struct PathLog {
  std::vector<uint64_t> work, next;  // the code of each pair of the current and the next level
  std::vector<uint64_t> hitCode;     // the code and level of each hit, in the order of the hits
  std::vector<int32_t> hitLevel;
  bool overflow = false;
};

constexpr int32_t kMaxTrackedLevels = 32;

// The halves a and b of both pieces of a pair, paired as JBEZIERPAIR_SPLITANDCOMBINE pairs them;
// only the sub-pairs that may cross are appended (each box is worked out once). With a log, the
// code of each appended pair goes to log->next.
void appendHittingHalves(const Piece a[2], const Piece b[2], std::vector<PiecePair>& next, PathLog* log,
                         uint64_t code) {
  const ScaledBox ba[2] = {scaledBox(a[0]), scaledBox(a[1])};
  const ScaledBox bb[2] = {scaledBox(b[0]), scaledBox(b[1])};
  static constexpr int kOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& o : kOrder) {
    const Piece& x = a[o[0]];
    const Piece& y = b[o[1]];
    if (!boundsMeet(x, ba[o[0]], y, bb[o[1]])) continue;
    if (SAMECONTROLS(x, y) || SAMECONTROLSREVERSED(x, y)) continue;
    if (log) log->next.push_back(code << 2 | static_cast<uint64_t>(o[0] + 2 * o[1]));
    next.push_back(PiecePair{
        x, y,
        x.Degree == 1 && y.Degree == 1 &&
            J_BEZIERCOMPUTER::DOLINESEGMENTSOVERLAP(x.P0.X, x.P0.Y, x.P3.X, x.P3.Y, y.P0.X, y.P0.Y, y.P3.X, y.P3.Y)});
  }
}

}  // namespace

namespace {

// Whether JBEZIERPAIR_CREATE(a, b, single) makes a pair that may cross.
bool createdHit(const Jbezier& a, const Jbezier& b, bool single) {
  bool hit = JBEZIER_HASBOUNDOVERLAPWITH(a, b);
  if (!single && (JBEZIER_ISEQUALWITH(a, b) || JBEZIER_ISEQUALREVERSEWITH(a, b))) hit = false;
  if (J_BEZIERCOMPUTER::MODE_REJECTPOINTS == 1) {
    // Two outlines that came out of earlier merges meet again at the crossings those merges cut
    // them at: there the ends of their pieces coincide (to the precision the crossing was solved
    // to), and the pair would only find that crossing once more. Ends a tenth of a unit apart or
    // more belong to different crossings, and the pieces are searched: where three edges meet
    // within half a unit, two crossings of the earlier merges lie that close to the third.
    constexpr double kSameCrossing = 0.1;
    using J_POINT::JPOINT_ISEQUALWITHTOL;
    if (JPOINT_ISEQUALWITHTOL(a.P0, b.P0, kSameCrossing) || JPOINT_ISEQUALWITHTOL(a.P0, b.P3, kSameCrossing) ||
        JPOINT_ISEQUALWITHTOL(a.P3, b.P0, kSameCrossing) || JPOINT_ISEQUALWITHTOL(a.P3, b.P3, kSameCrossing))
      hit = false;
  }
  return hit;
}

}  // namespace

JbezierPair JBEZIERPAIR_CREATE(const Jbezier& a, const Jbezier& b, bool single) {
  JbezierPair p;
  p.CurveA = a;
  p.CurveB = b;
  p.Hit = createdHit(a, b, single);
  p.Single = single;
  return p;
}

JbezierPair JBEZIERPAIR_CREATE(const Jbezier& a, const Jbezier& b) {
  JbezierPair p;
  p.CurveA = a;
  p.CurveB = b;
  p.Hit = JBEZIER_HASBOUNDOVERLAPWITH(a, b);
  p.Collinear = p.Hit && a.Degree == 1 && b.Degree == 1 &&
                J_BEZIERCOMPUTER::DOLINESEGMENTSOVERLAP(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X, b.P3.Y);
  if (JBEZIER_ISEQUALWITH(a, b) || JBEZIER_ISEQUALREVERSEWITH(a, b)) p.Hit = false;
  return p;
}

void JBEZIERPAIR_SETTVALUES(JbezierPair& pair) {
  if (!(pair.CurveA.Degree == 1 && pair.CurveB.Degree == 1)) {
    // The pieces are a few units long: the middle of their intervals can be a unit or more
    // from where the curves cross, and the two contours cut there would not meet. The crossing
    // is solved on the pieces instead (either order of the curves gives the same parameters).
    const bool swapped = pieceOrder(pair.CurveB, pair.CurveA);
    const Jbezier& a = swapped ? pair.CurveB : pair.CurveA;
    const Jbezier& b = swapped ? pair.CurveA : pair.CurveB;
    double u = 0.5, v = 0.5;
    solveCrossing(a, b, u, v);
    if (swapped) std::swap(u, v);
    pair.TA = pair.CurveA.T0 + u * (pair.CurveA.T1 - pair.CurveA.T0);
    pair.TB = pair.CurveB.T0 + v * (pair.CurveB.T1 - pair.CurveB.T0);
  }
  pair.TA = lowerWhole(pair.TA);
  pair.TB = lowerWhole(pair.TB);
}

TJBEZIERPAIRARRAY_4 JBEZIERPAIR_SPLITANDCOMBINE(JbezierPair& pair) {
  const TJBEZIERARRAY_2 a = JBEZIER_SPLIT(pair.CurveA);
  const TJBEZIERARRAY_2 b = JBEZIER_SPLIT(pair.CurveB);
  return {JBEZIERPAIR_CREATE(a[0], b[0]), JBEZIERPAIR_CREATE(a[1], b[0]), JBEZIERPAIR_CREATE(a[0], b[1]),
          JBEZIERPAIR_CREATE(a[1], b[1])};
}

bool JBEZIERPAIR_CROSSINGLINES(JbezierPair& pair) {
  const Jbezier& a = pair.CurveA;
  const Jbezier& b = pair.CurveB;
  double x = 0, y = 0;
  if (!J_BEZIERCOMPUTER::INTERSECTION(a.P0.X, a.P0.Y, a.P3.X, a.P3.Y, b.P0.X, b.P0.Y, b.P3.X, b.P3.Y, x, y))
    return false;
  double ta = 0, tb = 0;
  if (!lineParameter(a, x, y, ta) || !lineParameter(b, x, y, tb)) return false;
  pair.TA = clampInside(ta);
  pair.TB = clampInside(tb);
  return true;
}

bool JBEZIERPAIR_SMALLENOUGH(JbezierPair& pair) {
  roundedEnds(pair.CurveA.P0, pair.CurveA.P3, pair.YA0, pair.YA3);
  return smallPiece(pair.CurveA) && smallPiece(pair.CurveB);
}

namespace {

// The halves of a whole curve as JBEZIER_SPLIT(b) makes them of a copy of it.
void halvesOf(const Jbezier& c, Piece out[2]) {
  const double t = c.Degree == 1 ? 0.5000001 : 0.5;
  if (c.SpanT == t || c.Degree < 1 || c.Degree > 3) {
    // the stored construction is used (or the curve is no line, quadratic or cubic)
    Jbezier copy = c;
    const TJBEZIERARRAY_2 h = JBEZIER_SPLIT(copy);
    out[0] = pieceOf(h[0]);
    out[1] = pieceOf(h[1]);
    return;
  }
  halve(pieceOf(c), out);
}

// The levels of the halving below the first; each keeps its storage from call to call.
std::vector<PiecePair>& levelList() {
  static std::vector<PiecePair> v;
  return v;
}
std::vector<PiecePair>& nextList() {
  static std::vector<PiecePair> v;
  return v;
}

// The first level for one pair: p is tested as REFINEINTERSECTIONS tests a pair handed in; the
// sub-pairs that may cross go to next.
void firstLevel(JbezierPair& p, std::vector<JbezierPair>& results, std::vector<PiecePair>& next, PathLog* log,
                uint64_t code) {
  if (!p.Hit) return;
  const size_t found = results.size();
  if (p.CurveA.Degree == 1 && p.CurveB.Degree == 1) {
    if (crossingChords(p) && JBEZIERPAIR_CROSSINGLINES(p)) results.push_back(p);
  } else {
    const bool small = JBEZIERPAIR_SMALLENOUGH(p);
    if (!small && !p.Collinear) {
      if (!JBEZIER_ISEQUALWITH(p.CurveA, p.CurveB) || p.Single) {
        // sub-pairs that cannot cross would be passed over on the next level anyway
        Piece a[2], b[2];
        halvesOf(p.CurveA, a);
        halvesOf(p.CurveB, b);
        appendHittingHalves(a, b, next, log, code);
      }
    } else if (crossingChords(p)) {
      results.push_back(p);
    }
  }
  if (log && results.size() > found) {
    log->hitCode.push_back(code);
    log->hitLevel.push_back(0);
  }
}

// firstLevel for the pair JBEZIERPAIR_CREATE(a, b, single) makes, which is made only for a hit.
void firstLevel(const Jbezier& a, const Jbezier& b, bool single, std::vector<JbezierPair>& results,
                std::vector<PiecePair>& next, PathLog* log) {
  if (!createdHit(a, b, single)) return;
  auto pair = [&] {
    JbezierPair p;
    p.CurveA = a;
    p.CurveB = b;
    p.Hit = true;
    p.Single = single;
    return p;
  };
  const size_t found = results.size();
  if (a.Degree == 1 && b.Degree == 1) {
    if (chordsCross(pieceOf(a), pieceOf(b))) {
      JbezierPair p = pair();
      if (JBEZIERPAIR_CROSSINGLINES(p)) results.push_back(p);
    }
  } else if (!(smallPiece(a) && smallPiece(b))) {
    // the pair is not collinear: JBEZIERPAIR_CREATE(a, b, single) leaves that unset
    if (!JBEZIER_ISEQUALWITH(a, b) || single) {
      Piece ha[2], hb[2];
      halvesOf(a, ha);
      halvesOf(b, hb);
      appendHittingHalves(ha, hb, next, log, 0);
    }
  } else if (chordsCross(pieceOf(a), pieceOf(b))) {
    JbezierPair p = pair();
    roundedEnds(a.P0, a.P3, p.YA0, p.YA3);
    results.push_back(p);
  }
  if (log && results.size() > found) {
    log->hitCode.push_back(0);
    log->hitLevel.push_back(0);
  }
}

// The levels below the first, from the pairs of pieces in `level` (left empty).
void deeperLevels(std::vector<PiecePair>& level, std::vector<PiecePair>& next, std::vector<JbezierPair>& results,
                  PathLog* log) {
  if (log) {
    log->work.swap(log->next);
    log->next.clear();
  }
  // every pair may cross, and none is one curve tested against itself
  for (int32_t depth = 1; !level.empty(); ++depth) {
    const bool deeper = log && depth + 1 > kMaxTrackedLevels;
    for (size_t w = 0; w < level.size(); ++w) {
      const PiecePair& q = level[w];
      const uint64_t code = log ? log->work[w] : 0;
      const size_t found = results.size();
      if (q.A.Degree == 1 && q.B.Degree == 1) {
        if (chordsCross(q.A, q.B)) {
          JbezierPair p = fullPair(q);
          if (JBEZIERPAIR_CROSSINGLINES(p)) results.push_back(p);
        }
      } else {
        const bool small = smallPiece(q.A) && smallPiece(q.B);
        if (!small && !q.Collinear) {
          if (!SAMECONTROLS(q.A, q.B)) {
            if (deeper) log->overflow = true;
            Piece a[2], b[2];
            halve(q.A, a);
            halve(q.B, b);
            appendHittingHalves(a, b, next, log, code);
          }
        } else if (chordsCross(q.A, q.B)) {
          JbezierPair p = fullPair(q);
          roundedEnds(q.A.P0, q.A.P3, p.YA0, p.YA3);
          results.push_back(p);
        }
      }
      if (log && results.size() > found) {
        log->hitCode.push_back(code);
        log->hitLevel.push_back(depth);
      }
    }
    level.swap(next);
    next.clear();
    if (log) {
      log->work.swap(log->next);
      log->next.clear();
    }
  }
}

// REFINEINTERSECTIONS, noting in log (when given) where on the halving tree each hit was found.
// The pairs handed in make the first level; the deeper levels hold pieces only.
void refine(std::vector<JbezierPair>& work, std::vector<JbezierPair>& results, PathLog* log) {
  std::vector<PiecePair>& level = levelList();
  std::vector<PiecePair>& next = nextList();
  level.clear();
  next.clear();
  for (size_t w = 0; w < work.size(); ++w) firstLevel(work[w], results, next, log, log ? log->work[w] : 0);
  CLEARBEZIERPAIRLIST(work);
  level.swap(next);
  deeperLevels(level, next, results, log);
}

// The crossings of a with b from the pair JBEZIERPAIR_CREATE(a, b, single) makes, as
// REFINEINTERSECTIONS finds them.
void refinePair(const Jbezier& a, const Jbezier& b, bool single, std::vector<JbezierPair>& results, PathLog* log) {
  std::vector<PiecePair>& level = levelList();
  std::vector<PiecePair>& next = nextList();
  level.clear();
  next.clear();
  firstLevel(a, b, single, results, next, log);
  level.swap(next);
  deeperLevels(level, next, results, log);
}

// The crossing as the same test finds it with the two curves handed in the other order.
JbezierPair mirrored(const JbezierPair& h) {
  JbezierPair m = h;
  std::swap(m.CurveA, m.CurveB);
  std::swap(m.TA, m.TB);
  if (!(m.CurveA.Degree == 1 && m.CurveB.Degree == 1)) JBEZIERPAIR_SMALLENOUGH(m);  // YA0 and YA3 follow CurveA
  return m;
}

// A path code with the halves of the two curves trading places in every digit.
uint64_t swapDigits(uint64_t code) {
  constexpr uint64_t kLow = 0x5555555555555555ull;
  return (code & kLow) << 1 | (code >> 1 & kLow);
}

}  // namespace

void REFINEINTERSECTIONS(std::vector<JbezierPair>& work, std::vector<JbezierPair>& results) {
  refine(work, results, nullptr);
}

void CLEARBEZIERPAIRLIST(std::vector<JbezierPair>& list) { list.clear(); }

ArrayBezierPair FINDINTERSECTIONS(const Jbezier& a, const Jbezier& b, bool single) {
  std::vector<JbezierPair> results;
  refinePair(a, b, single, results, nullptr);
  return results;
}

ArrayBezierPair findIntersectionsBothWays(const Jbezier& a, const Jbezier& b, bool single, ArrayBezierPair& reversed) {
  static PathLog log;
  log.work.assign(1, 0);
  log.next.clear();
  log.hitCode.clear();
  log.hitLevel.clear();
  log.overflow = false;
  std::vector<JbezierPair> results;
  refinePair(a, b, single, results, &log);
  reversed.clear();
  if (log.overflow) {
    reversed = FINDINTERSECTIONS(b, a, single);
    return results;
  }
  // Every test on a pair treats its two curves alike, so the other order halves into the same
  // pairs, level by level, with a and b trading places. Only the order within a level changes:
  // there the pairs follow their codes, whose digits then count b's half before a's.
  std::vector<size_t> order(results.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [](size_t x, size_t y) {
    if (log.hitLevel[x] != log.hitLevel[y]) return log.hitLevel[x] < log.hitLevel[y];
    return swapDigits(log.hitCode[x]) < swapDigits(log.hitCode[y]);
  });
  reversed.reserve(results.size());
  for (size_t k : order) reversed.push_back(mirrored(results[k]));
  return results;
}

}  // namespace J_BEZIERPAIR
