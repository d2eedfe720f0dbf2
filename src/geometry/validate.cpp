// The outline validator. A pass reads NODESUNIT::NODES and writes THISERROR; the outline itself is
// only changed by REPAIRERROR.
#include "geometry/validate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/contour_contact.h"
#include "geometry/extrma.h"
#include "geometry/fillarea.h"
#include "geometry/j_bezier.h"
#include "geometry/j_boolean.h"
#include "geometry/j_point.h"
#include "geometry/j_polybezier.h"
#include "geometry/j_tracker.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_select.h"
#include "model/nodesunit_transform.h"
#include "model/zelk3h_records.h"

namespace VALIDATE {

using NODESUNIT::NODES;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

TGlyphErrorRecord THISERROR;
TNODES ERRNODES;
std::array<uint8_t, 151> VALIDATE_OPTIONS = [] {
  std::array<uint8_t, 151> o{};
  o.fill(1);
  o[0] = 0;
  return o;
}();
uint16_t HASVALIDATED = 0;
bool REPAIRREFUSED = false;
bool REPAIRNOGAIN = false;

namespace {

// About 42 MB once allocated: made on the first stored record, dropped by CLEARERRORS.
std::unique_ptr<std::vector<TGlyphErrorRecord>> gStore;

// Contour flag bits (indexed by component in a composite glyph).
enum : uint16_t {
  CF_SELF = 1,        // crosses itself
  CF_CROSSES = 2,     // found crossing another contour
  CF_CROSSED = 4,     // crossed by a contour searched from earlier
  CF_TINY = 8,        // one or two nodes
  CF_DUPCOMP = 16,    // duplicate component already reported
  CF_HASDUP = 32,     // has a duplicate that was reported
  CF_WHOLE = 64,      // reported as a whole: skip its remaining checks
};
// Node flag bits (indexed by point).
enum : uint16_t {
  NF_NEXTSAME = 1,  // the next point lies on this one (reported)
  NF_ONPREV = 2,    // this point lies on its predecessor
  NF_CLOSE = 4,     // this point and its successor are very close (reported)
};

struct PassState {
  std::array<uint16_t, NODESUNIT::MAXCONTOURS + 1> con{};
  std::array<uint16_t, NODESUNIT::MAXPOINTS + 2> node{};
  bool more = false;
  bool dirCheckable = true;
};
std::unique_ptr<PassState> gPass;
std::unique_ptr<TNODES> gLinked;  // the outline with freshly computed smooth flags

// ERRNODES is all zero (it starts so and only GENERATEDISPLAYERRORS writes into it): clearing
// the error of every glyph of a whole-font run then costs nothing.
bool errNodesZero = true;

// Zeroes an outline record without a 570 KB temporary on the stack.
void zeroNodes(TNODES& n) {
  static const std::unique_ptr<TNODES> zero = NODESUNIT::newNodes();
  n = *zero;
}

PassState& pass() {
  if (!gPass) gPass = std::make_unique<PassState>();
  return *gPass;
}

bool NOTCONFLAG(int i, uint16_t bits) { return i >= 0 && i <= NODESUNIT::MAXCONTOURS ? (pass().con[i] & bits) == 0 : true; }
void SETCONFLAG(int i, uint16_t bits) {
  if (i >= 0 && i <= NODESUNIT::MAXCONTOURS) pass().con[i] |= bits;
}
bool NOTNODEFLAG(int i, uint16_t bits) { return i >= 0 && i <= NODESUNIT::MAXPOINTS ? (pass().node[i] & bits) == 0 : true; }
void SETNODEFLAG(int i, uint16_t bits) {
  if (i >= 0 && i <= NODESUNIT::MAXPOINTS) pass().node[i] |= bits;
}
bool isZero(const TPOINT& p) { return p.x == 0 && p.y == 0; }
bool NOCON1(int p) { return isZero(NODES.Control1[p]); }
bool NOCON2(int p) { return isZero(NODES.Control2[p]); }
int16_t s16(int32_t v) { return static_cast<int16_t>(v); }
TPOINT plus(const TPOINT& a, const TPOINT& b) { return {a.x + b.x, a.y + b.y}; }

void ADDERROR(uint8_t kind, uint8_t marker, uint16_t a, uint16_t b = 0, uint16_t c = 0, double value = 0) {
  TGlyphErrorRecord& r = THISERROR;
  if (r.count >= 38 && kind != 60) {
    pass().more = true;
    return;
  }
  if (kind >= 1 && kind <= 5) pass().dirCheckable = false;
  ++r.count;
  r.entries[r.count] = {kind, marker, a, b, c, value};
  if (kind < 100)
    r.status = 1;
  else if (r.status != 1)
    r.status = 2;
}

void SORTERRORS() {
  TGlyphErrorRecord& r = THISERROR;
  for (int passNo = 0; passNo < 500; ++passNo) {
    bool swapped = false;
    for (int i = 1; i < r.count; ++i)
      if (r.entries[i + 1].kind < r.entries[i].kind) {
        std::swap(r.entries[i], r.entries[i + 1]);
        swapped = true;
      }
    if (!swapped) break;
  }
}

int contourCount(int c) { return NODES.ContourCount[c]; }

// The first other contour that matches contour c node for node (same count, positions, handles
// and the on-curve and curve bits); 0 when none.
int DUPLICATES(int c) {
  const TNODES& r = NODES;
  for (int k = 1; k <= r.NumContours; ++k) {
    if (k == c || r.ContourCount[k] != r.ContourCount[c] || r.ContourCount[k] == 0) continue;
    bool same = true;
    for (int j = 0; j < r.ContourCount[k] && same; ++j) {
      const int p = r.ContourStart[k] + j, q = r.ContourStart[c] + j;
      same = r.Points[p] == r.Points[q] && r.Control1[p] == r.Control1[q] && r.Control2[p] == r.Control2[q] &&
             (r.PointFlags[p] & 0xC0) == (r.PointFlags[q] & 0xC0);
    }
    if (same) return k;
  }
  return 0;
}

bool SELFINTERSECT(int c) {
  const J_POLYBEZIER::Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(NODES, c);
  if (poly.Count == 0) return false;
  const J_BOOLEAN::Jboolean j = J_BOOLEAN::JBOOLEAN_CREATE(poly);
  // a contour that passes through one of its vertices again and crosses itself there has no
  // crossing inside its curves
  if (j.Hits.empty() && !CONTOURCONTACT::CROSSESITSELFATVERTEX(poly)) return false;
  SETCONFLAG(c, CF_SELF);
  return true;
}

namespace {

// Whether two contours cross, as the check of intersecting contours finds it: contours that cross
// where one passes through a vertex of the other, or along an edge of it, have no crossing inside
// their curves.
bool crossEachOther(const J_POLYBEZIER::Jpolybezier& p, const J_POLYBEZIER::Jpolybezier& q) {
  if (p.Count == 0 || q.Count == 0) return false;
  return !J_POLYBEZIER::JPOLYBEZIER_GETINTERSECTIONS(p, q).empty() || CONTOURCONTACT::CROSSESUNDERSHIFTS(p, q);
}

}  // namespace

int INTERSECTS(int c) {
  const TNODES& r = NODES;
  const bool composite = r.NumComponents > 0;
  const J_POLYBEZIER::Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(r, c);
  if (poly.Count == 0) return 0;
  for (int k = 1; k <= r.NumContours; ++k) {
    if (k == c || (composite && r.ContourTag[k] == r.ContourTag[c])) continue;
    if (!crossEachOther(poly, NODESUNIT::CONTOURTOJPOLYBEZIER(r, k))) continue;
    SETCONFLAG(composite ? r.ContourTag[c] : c, CF_CROSSES);
    SETCONFLAG(composite ? r.ContourTag[k] : k, CF_CROSSED);
    return k;
  }
  return 0;
}

// Every field but the flags word.
bool SAMECOMP(const NODESUNIT::TCOMP& a, const NODESUNIT::TCOMP& b) {
  return std::equal(a.raw.begin() + 2, a.raw.end(), b.raw.begin() + 2);
}

int32_t VALIDATECOMPOSITEGLYPH(uint16_t) {
  const TNODES& r = NODES;
  const int n = std::min<int>(r.NumComponents, NODESUNIT::MAXCOMPONENTS);
  if (DOVALIDATE(9))
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        if (i == j || !NOTCONFLAG(i, CF_DUPCOMP) || !NOTCONFLAG(j, CF_DUPCOMP)) continue;
        if (SAMECOMP(r.Components[i], r.Components[j])) {
          ADDERROR(9, 3, static_cast<uint16_t>(j));
          SETCONFLAG(j, CF_DUPCOMP);
        }
      }
  if (DOVALIDATE(109))
    for (int i = 1; i <= r.NumContours; ++i) {
      const int ci = r.ContourTag[i];
      if (!NOTCONFLAG(ci, CF_SELF | CF_CROSSED | CF_DUPCOMP)) continue;
      const int d = INTERSECTS(i);
      if (d > 0 && NOTCONFLAG(r.ContourTag[d], CF_DUPCOMP))
        ADDERROR(109, 10, static_cast<uint16_t>(ci), r.ContourTag[d]);
    }
  return 0;
}

// A contour that holds no area to speak of: fewer than two points, or one node and its closing copy.
bool degenerate(int c) {
  const int n = contourCount(c);
  return n < 2 || (n == 2 && NODESUNIT::CONTOURCLOSED(c));
}

void extremes() {
  if (!DOVALIDATE(15) && !DOVALIDATE(101)) return;
  EXTRMA::EPoint left, bottom, right, top;
  const NODESUNIT::TBOUND found = EXTRMA::FINDEXTREMA(NODES, left, bottom, right, top);
  struct Item {
    bool flagged;
    const EXTRMA::EPoint* e;
    bool alongX;
  };
  const Item items[4] = {{found.xMin != 0, &left, true},
                         {found.yMin != 0, &bottom, false},
                         {found.xMax != 0, &right, true},
                         {found.yMax != 0, &top, false}};
  for (const Item& it : items) {
    if (!it.flagged) continue;
    const EXTRMA::EPoint& e = *it.e;
    const int p = e.node;
    if (p < 1 || p + 1 > NODESUNIT::MAXPOINTS) continue;
    const TPOINT& a = NODES.Points[p];
    const TPOINT& b = NODES.Points[p + 1];
    const int da = it.alongX ? std::abs(e.x - s16(a.x)) : std::abs(e.y - s16(a.y));
    const int db = it.alongX ? std::abs(e.x - s16(b.x)) : std::abs(e.y - s16(b.y));
    const uint8_t kind = std::min(da, db) < 4 ? 101 : 15;
    if (DOVALIDATE(kind))
      ADDERROR(kind, 2, static_cast<uint16_t>(e.x), static_cast<uint16_t>(e.y), static_cast<uint16_t>(p), e.t);
  }
}

void nodeLoop(int c, bool closed, int S) {
  const TNODES& r = NODES;
  const int n = contourCount(c);
  const int32_t ascent = ZELK3H::METRICS.usWinAscent, descent = ZELK3H::METRICS.usWinDescent;
  int runFirst = 0;
  for (int i = 1; i <= n; ++i) {
    if (!NOTCONFLAG(c, CF_WHOLE)) break;
    const int m = NODESUNIT::NODEREFB(r, c, i);
    const int o = NODESUNIT::PREVREFB(r, c, i);
    if (o < 1 || m < 1) continue;
    const int x = s16(r.Points[m].x), y = s16(r.Points[m].y);
    const int px = s16(r.Points[o].x), py = s16(r.Points[o].y);
    const bool straight = NOCON2(o) && NOCON1(m);

    // kind 110: runs of nodes above the win ascent or below the win descent
    const bool outside = i != n && (y > ascent || y < -descent);
    if (outside) {
      if (runFirst == 0) runFirst = i;
    } else if (runFirst != 0) {
      if (DOVALIDATE(110)) ADDERROR(110, 11, c, runFirst, i - 1);
      runFirst = 0;
    }

    if (DOVALIDATE(104) && i >= 2 && i < n && !straight) {
      const TPOINT h1 = plus(r.Points[m], r.Control1[m]), h2 = plus(r.Points[o], r.Control2[o]);
      double d1 = 0, d2 = 0;
      const bool col1 = NOCON1(m) || NODESUNIT::ISCOLINEAR(r.Points[o], h1, r.Points[m], d1, 1.5);
      const bool col2 = NOCON2(o) || NODESUNIT::ISCOLINEAR(r.Points[o], h2, r.Points[m], d2, 1.5);
      if (col1 && col2) ADDERROR(104, 8, c, i - 1, i, std::max(d1, d2));
    }
    if (DOVALIDATE(14) && i >= 2 && x == px && y == py) {
      if (NOTNODEFLAG(o, NF_ONPREV)) {
        ADDERROR(14, 5, c, i);
        SETNODEFLAG(o, NF_NEXTSAME);
      }
      SETNODEFLAG(m, NF_ONPREV);
    }
    if (DOVALIDATE(103) && i >= 2) {
      const float dx = static_cast<float>(x - px), dy = static_cast<float>(y - py);
      const float D = dx * dx + dy * dy;
      const float c1x = static_cast<float>(r.Control1[m].x), c1y = static_cast<float>(r.Control1[m].y);
      const float c2x = static_cast<float>(r.Control2[o].x), c2y = static_cast<float>(r.Control2[o].y);
      const float H1 = c1x * c1x + c1y * c1y, H2 = c2x * c2x + c2y * c2y;
      if (D > 0 && D < static_cast<float>(S) && H1 < 4.0f * S && H2 < 4.0f * S) {
        SETNODEFLAG(o, NF_CLOSE);
        ADDERROR(103, 11, c, i - 1, i);
      }
    }
    if (DOVALIDATE(106) && r.IsCubic && NOTNODEFLAG(o, NF_CLOSE | NF_NEXTSAME) && i < n && (i >= 2 || closed) &&
        !NOCON1(m) && !NOCON2(m) && !NODESUNIT::LINKEDSYM(*gLinked, m)) {
      double d = 0;
      if (NODESUNIT::ISCOLINEAR(plus(r.Points[m], r.Control1[m]), r.Points[m], plus(r.Points[m], r.Control2[m]), d, 2))
        ADDERROR(106, 5, c, i, 0, d);
    }
    if (DOVALIDATE(108) && i >= 2 && i < n && straight && NOCON2(m) && NOCON1(m + 1)) {
      double d = 0;
      if (NODESUNIT::ISCOLINEAR(r.Points[o], r.Points[m], r.Points[m + 1], d, 1)) ADDERROR(108, 5, c, i, 0, d);
    }
    if (DOVALIDATE(105) && i >= 2 && y != py && x != px && straight) {
      const double dx = std::abs(x - px), dy = std::abs(y - py);
      if (dx / dy < 0.03 || dy / dx < 0.03) ADDERROR(105, 8, c, i - 1, i);
    }
  }
}

// The contours of NODES that run against the direction their depth asks for (the contour flags of
// the pass just made say which contours are left out).
std::vector<int> wrongDirections() {
  TNODES& r = NODES;
  std::vector<int> wrong;
  const int n = r.NumContours;
  if (n == 0) return wrong;
  J_POLYBEZIER::ArrayOfPolyBezier polys = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
  if (static_cast<int>(polys.size()) < n) return wrong;
  std::vector<int> depth(n + 1, 0);
  // Every contour's direction first: the containment test below sets it only when the other
  // contour has curves, and a single point has none.
  for (J_POLYBEZIER::Jpolybezier& p : polys)
    if (p.Count > 0) J_POLYBEZIER::JPOLYBEZIER_CHECKDIRECTION(p);
  if (n > 1) {
    // Contour b lies inside contour a when a winds round a point strictly inside b, taken off a's
    // outline: a point of b's own outline may lie on a (a contour touching another at a vertex).
    std::vector<std::vector<J_POINT::JPoint>> outlines(n + 1);
    for (int a = 1; a <= n; ++a) outlines[a] = J_POLYBEZIER::windingOutline(polys[a - 1]);
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b) {
        if (a == b || !NOTCONFLAG(a, CF_TINY) || !NOTCONFLAG(b, CF_TINY)) continue;
        J_POINT::JPoint inside{};
        if (CONTOURCONTACT::INSIDEPOINT(polys[b - 1], outlines[b], outlines[a], inside) &&
            J_POLYBEZIER::windingAround(outlines[a], inside) != 0)
          ++depth[b];
      }
  }
  int R = 1;
  const uint8_t mode = VALIDATE_OPTIONS[100];
  if (mode == 2) {
    R = 1;
  } else if (mode == 3) {
    R = -1;
  } else {
    int P = 0, N = 0;
    for (int k = 1; k <= n; ++k) {
      if (depth[k] != 0 || !NOTCONFLAG(k, CF_WHOLE)) continue;
      if (polys[k - 1].Direction == 1) ++P;
      if (polys[k - 1].Direction == -1) ++N;
    }
    R = N > P ? -1 : 1;
  }
  for (int k = 1; k <= n; ++k) {
    if (!NOTCONFLAG(k, CF_WHOLE)) continue;
    const int expected = depth[k] % 2 == 0 ? R : -R;
    if (polys[k - 1].Direction != expected) wrong.push_back(k);
  }
  return wrong;
}

void directionCheck() {
  if (!pass().dirCheckable) {
    ADDERROR(50, 4, 0);
    return;
  }
  for (const int k : wrongDirections()) ADDERROR(7, 1, static_cast<uint16_t>(k));
}

void removeEntry(int e) {
  TGlyphErrorRecord& r = THISERROR;
  for (int i = e; i < r.count; ++i) r.entries[i] = r.entries[i + 1];
  r.entries[r.count] = {};
  --r.count;
  if (r.count == 0)
    r.status = 3;
  else
    r.status = r.entries[1].kind < 100 ? 1 : 2;
}

// Tidying the vertices a merge made (mergeContours).
using J_POLYBEZIER::ArrayOfPolyBezier;
using J_POLYBEZIER::Jbezier;
using J_POLYBEZIER::Jpolybezier;

TPOINT wholePoint(const J_POINT::JPoint& p) {
  return TPOINT{static_cast<int32_t>(std::lround(p.X)), static_cast<int32_t>(std::lround(p.Y))};
}

// A line from p to q that leans off level or plumb by less than the validator lets pass.
bool almostLevel(const TPOINT& p, const TPOINT& q) {
  const double dx = std::abs(double(q.x) - p.x), dy = std::abs(double(q.y) - p.y);
  return dx != 0 && dy != 0 && (dx / dy < 0.03 || dy / dx < 0.03);
}

// A curve whose controls lie on its chord as closely as the validator calls practically straight.
bool practicallyStraight(const Jbezier& b) {
  const TPOINT p0 = wholePoint(b.P0), p3 = wholePoint(b.P3);
  double d = 0;
  auto on = [&](const J_POINT::JPoint& c) {
    const TPOINT h = wholePoint(c);
    return h == p0 || h == p3 || NODESUNIT::ISCOLINEAR(p0, h, p3, d, 1.5);
  };
  return b.Degree > 1 && on(b.P1) && (b.Degree < 3 || on(b.P2)) && !almostLevel(p0, p3);
}

// Moves the end of curve b (its start when `start`) to p; a cubic's control next to it moves along.
void moveEnd(Jbezier& b, bool start, const J_POINT::JPoint& p) {
  J_POINT::JPoint& end = start ? b.P0 : b.P3;
  const double dx = p.X - end.X, dy = p.Y - end.Y;
  end = p;
  if (b.Degree == 1) {
    b.P1 = b.P0;
    b.P2 = b.P3;
  } else if (b.Degree == 3) {
    J_POINT::JPoint& h = start ? b.P1 : b.P2;
    h.X += dx;
    h.Y += dy;
  }
}

// The vertices a merge makes where contours crossed, rounded to whole units, can leave what the
// next validation warns of though nobody drew it: a vertex on a straight line (the part that ran
// on past it was dropped), a vertex a unit or two from a node of the contour, a piece of a curve
// cut so short that it is practically straight. Each vertex of `c` that is not where a node stood
// before the merge (`before`) is taken out of the straight line it lies on, or takes the place of
// the node at the other end of a very short line, or has its practically straight piece made a
// line. A node that the merge left between two lines on one straight line goes as well, unless
// it stood between two lines before (`betweenLines`): the merge draws a curve that lies on one
// straight line as a line. S is the validator's measure of very close (a squared distance).
bool tidyMadeVertices(Jpolybezier& c, const std::vector<TPOINT>& before, const std::vector<TPOINT>& betweenLines,
                      int S) {
  auto made = [&](const J_POINT::JPoint& p) {
    return std::find(before.begin(), before.end(), wholePoint(p)) == before.end();
  };
  auto onStraightLine = [&](const Jbezier& prev, const Jbezier& next) {
    double d = 0;
    return prev.Degree == 1 && next.Degree == 1 &&
           NODESUNIT::ISCOLINEAR(wholePoint(prev.P0), wholePoint(next.P0), wholePoint(next.P3), d, 1) &&
           !almostLevel(wholePoint(prev.P0), wholePoint(next.P3));
  };
  std::vector<Jbezier> v(c.Curves.begin(), c.Curves.begin() + std::max(c.Count, 0));
  bool changed = false;
  for (size_t i = 0; i < v.size() && v.size() > 3;) {
    const size_t n = v.size(), ip = (i + n - 1) % n, in = (i + 1) % n, ipp = (i + n - 2) % n;
    Jbezier& prev = v[ip];
    Jbezier& next = v[i];
    const J_POINT::JPoint at = next.P0;
    const TPOINT w = wholePoint(at);
    const bool node = !made(at);
    if (node && (std::find(betweenLines.begin(), betweenLines.end(), w) != betweenLines.end() ||
                 !onStraightLine(prev, next))) {
      ++i;
      continue;
    }
    double d = 0;
    // on a straight line
    if (onStraightLine(prev, next)) {
      moveEnd(prev, false, next.P3);
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
      i = 0;
      continue;
    }
    auto veryClose = [&](const J_POINT::JPoint& p) {
      const double dx = p.X - at.X, dy = p.Y - at.Y, D = dx * dx + dy * dy;
      return D > 0 && D < S && !made(p);
    };
    // a very short line on to a node: the vertex takes its place
    if (next.Degree == 1 && veryClose(next.P3)) {
      Jbezier after = v[in];
      moveEnd(after, true, at);
      if (!(after.Degree == 1 && almostLevel(wholePoint(after.P0), wholePoint(after.P3)))) {
        v[in] = after;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        i = 0;
        continue;
      }
    }
    if (prev.Degree == 1 && veryClose(prev.P0)) {
      Jbezier earlier = v[ipp];
      moveEnd(earlier, false, at);
      if (!(earlier.Degree == 1 && almostLevel(wholePoint(earlier.P0), wholePoint(earlier.P3)))) {
        v[ipp] = earlier;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(ip));
        changed = true;
        i = 0;
        continue;
      }
    }
    // a piece of a curve cut practically straight, unless its other end would then lie on a
    // straight line
    auto onLine = [&](const Jbezier& line, const J_POINT::JPoint& from, const J_POINT::JPoint& mid,
                      const J_POINT::JPoint& to) {
      return line.Degree == 1 && NODESUNIT::ISCOLINEAR(wholePoint(from), wholePoint(mid), wholePoint(to), d, 1);
    };
    bool straightened = false;
    if (practicallyStraight(prev) && !onLine(v[ipp], v[ipp].P0, prev.P0, prev.P3)) {
      prev = J_BEZIER::JBEZIER_CREATE(prev.P0, prev.P3);
      straightened = true;
    }
    if (practicallyStraight(next) && !onLine(v[in], next.P0, next.P3, v[in].P3)) {
      next = J_BEZIER::JBEZIER_CREATE(next.P0, next.P3);
      straightened = true;
    }
    changed = changed || straightened;
    i = straightened ? 0 : i + 1;
  }
  if (!changed) return false;
  c = J_POLYBEZIER::JPOLYBEZIER_FROMCURVES(std::move(v));
  return true;
}

// Crossings of the contours from `first` on, with themselves and with any contour.
size_t crossingsFrom(const ArrayOfPolyBezier& all, size_t first) {
  size_t n = 0;
  for (size_t i = first; i < all.size(); ++i) {
    n += J_POLYBEZIER::JPOLYBEZIER_GETSINGLEINTERSECTIONS(all[i]).size();
    for (size_t k = 0; k < all.size(); ++k)
      if (k != i && (k < first || k > i)) n += J_POLYBEZIER::JPOLYBEZIER_GETINTERSECTIONS(all[i], all[k]).size();
  }
  return n;
}

// Tidies the contours from `first` on that a merge appended (tidyMadeVertices); they stay as the
// merge left them when the tidying would leave a crossing, or take the area the glyph fills
// further than half of what merging may move from `area`, the area before the merge.
void tidyMerged(int first, const std::vector<TPOINT>& before, const std::vector<TPOINT>& betweenLines,
                double area) try {
  TNODES& r = NODES;
  if (first < 1 || first > r.NumContours) return;
  const int S = ZELK3H::METRICS.unitsPerEm / 120;
  ArrayOfPolyBezier all = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
  ArrayOfPolyBezier tidied = all;
  bool changed = false;
  for (size_t i = static_cast<size_t>(first - 1); i < tidied.size(); ++i)
    changed = tidyMadeVertices(tidied[i], before, betweenLines, S) || changed;
  if (!changed) return;
  const double after = FILLEDAREA(tidied);
  if (area < 0 || after < 0 || std::fabs(after - area) > AREASLACK(2, area) / 2) return;
  const size_t from = static_cast<size_t>(first - 1);
  if (crossingsFrom(tidied, from) > crossingsFrom(all, from)) return;
  auto saved = NODESUNIT::newNodes();
  *saved = r;
  for (int c = r.NumContours; c >= first; --c) NODESUNIT::DELETECONTOUR(c);
  for (size_t i = from; i < tidied.size(); ++i)
    if (!NODESUNIT::JPOLYBEZIERTOCONTOUR(r, tidied[i])) {
      r = *saved;
      return;
    }
} catch (const std::exception&) {
  // the merge's own result stays
}

// Where the regions of an outline lie and how often each contour winds round them: for each
// contour a point just inside its outline (beside a stretch of it, so inside none of the contours
// within it that keep off that stretch), and the winding of every contour round each such point.
// The point of contour k stands for the region next to k's outline; the regions inside contour c
// are those whose point c winds round. Contours may cross themselves: the windings are counted,
// not taken from their directions.
struct Regions {
  int contours = 0;
  std::vector<char> found;             // 1-based: a point was found inside the contour
  std::vector<std::vector<int>> wind;  // wind[m][k]: the winding of contour m round the point of k
};

Regions regionsOf(const TNODES& r) {
  Regions g;
  ArrayOfPolyBezier polys = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
  g.contours = std::min<int>(r.NumContours, static_cast<int>(polys.size()));
  g.found.assign(g.contours + 1, 0);
  g.wind.assign(g.contours + 1, std::vector<int>(g.contours + 1, 0));
  std::vector<std::vector<J_POINT::JPoint>> outlines(g.contours + 1);
  for (int k = 1; k <= g.contours; ++k)
    if (polys[k - 1].Count > 0) outlines[k] = J_POLYBEZIER::windingOutline(polys[k - 1]);
  for (int k = 1; k <= g.contours; ++k) {
    J_POINT::JPoint p{};
    if (outlines[k].empty() || !CONTOURCONTACT::INSIDEPOINT(polys[k - 1], outlines[k], {}, p)) continue;
    g.found[k] = 1;
    for (int m = 1; m <= g.contours; ++m)
      if (!outlines[m].empty()) g.wind[m][k] = J_POLYBEZIER::windingAround(outlines[m], p);
  }
  return g;
}

// Whether the fill inside contour c stays as it is when c winds round each of its regions `turn`
// times the way it does now (-1 turned round, 0 taken out).
bool fillKept(const Regions& g, int c, int turn) {
  if (c < 1 || c > g.contours || !g.found[c]) return false;
  for (int k = 1; k <= g.contours; ++k) {
    if (!g.found[k] || (k != c && g.wind[c][k] == 0)) continue;
    int others = 0;
    for (int m = 1; m <= g.contours; ++m)
      if (m != c) others += g.wind[m][k];
    if ((others + g.wind[c][k] != 0) != (others + turn * g.wind[c][k] != 0)) return false;
  }
  return true;
}

// Contour c turned round fills a region inside it that was empty, or empties one that was filled
// (a contour inside ink running the way of the ink opens a hole).
bool turningChangesFill(const Regions& g, int c) {
  return c >= 1 && c <= g.contours && g.found[c] && !fillKept(g, c, -1);
}

// Contour c adds nothing to the fill: the regions inside it are filled, or left empty, by the
// other contours alone.
bool addsNothing(const Regions& g, int c) { return fillKept(g, c, 0); }

// Takes out the contours from `first` on that a merge appended and that add nothing to the fill:
// parts that the contour covered twice, left inside its ink and running the way of the ink round
// them. Left in, the next validation finds them running the wrong way, and turned round they
// would open holes. One goes only when what the glyph fills stays as it was (to the anti-aliased
// edge where it runs along the outline round it).
void dropCoveredParts(int first) try {
  TNODES& r = NODES;
  for (bool again = true; again;) {
    again = false;
    const Regions g = regionsOf(r);
    const ArrayOfPolyBezier all = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
    for (int c = std::max(first, 1); c <= g.contours; ++c) {
      if (!addsNothing(g, c)) continue;
      ArrayOfPolyBezier without = all;
      without[static_cast<size_t>(c - 1)].Count = 0;
      const double before = FILLEDAREA(all), after = FILLEDAREA(without);
      if (before < 0 || after < 0 || std::fabs(after - before) > AREASLACK(2, before) / 4) continue;
      NODESUNIT::DELETECONTOUR(c);
      again = true;
      break;
    }
  }
} catch (const std::exception&) {
  // what the merge left stays
}

// Set by a crossing repair that could keep no merge (none could be made, or none kept what the
// glyph fills): it left the outline as it was.
bool gNoMergeKept = false;

// Overlap removal of the contours listed: on any failure the outline stays exactly as it was.
// `appended`, when given, receives the number of the first contour the merge appended.
bool mergeContours(const std::vector<int>& list, int32_t mode, int* appended = nullptr) {
  if (list.empty()) return false;
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  bool ok = false, unchanged = false;
  // where the nodes of the merged contours were, and the number of the first contour the merge
  // appends (the others keep their order)
  std::vector<TPOINT> nodes, betweenLines;
  int first = NODES.NumContours + 1;
  const double area = FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(NODES));
  std::vector<int> taken;
  for (const int c : list) {
    if (c < 1 || std::find(taken.begin(), taken.end(), c) != taken.end() || !NODESUNIT::validContour(NODES, c) ||
        !NODESUNIT::CONTOURCLOSED(c))
      continue;
    taken.push_back(c);
    --first;
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) nodes.push_back(NODES.Points[NODESUNIT::NODEREFB(NODES, c, k)]);
    const Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(NODES, c);
    for (int32_t i = 0; i < poly.Count; ++i)
      if (poly.Curves[i].Degree == 1 && poly.Curves[(i + poly.Count - 1) % poly.Count].Degree == 1)
        betweenLines.push_back(wholePoint(poly.Curves[i].P0));
  }
  try {
    NODESUNIT::ZEROFLAGS(NODES);
    for (const int c : list)
      if (c > 0) NODESUNIT::SELECTCONTOUR(c);
    ok = NODESUNIT::BMERGEOVERLAPSELECTED(NODES, mode, &unchanged) == 1;
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    NODES = *saved;
    return false;
  }
  if (!unchanged && !nodes.empty()) {
    tidyMerged(first, nodes, betweenLines, area);
    dropCoveredParts(first);
  }
  if (appended) *appended = first;
  NODESUNIT::ZEROFLAGS(NODES);
  NODESUNIT::ADDALLCONTROLS();
  NODESUNIT::SETLINKFLAGS(NODES);
  return true;
}

// Contours a and b with the contours their merge must take along to keep what the glyph fills
// (non-zero winding). Merged alone, the two fill the part they both cover once where they covered
// it twice, so a counter under that part, or reaching into it (a stroke laid over a ring, dipping
// into the ring's counter), that the ink covered would cut a hole there. Every closed contour that
// crosses one of those taken is taken too, and so on: the union is then worked out with the
// counter in it, and the stroke over the counter stays ink. A contour that crosses none of them
// but lies inside two of them, and adds nothing to the fill, is deleted first (the numbers of the
// contours returned are those left).
std::vector<int> mergedWith(int a, int b) {
  TNODES& r = NODES;
  std::vector<int> list{a, b};
  const int n = r.NumContours;
  std::vector<Jpolybezier> polys(static_cast<size_t>(n) + 1);
  std::vector<char> closed(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    if (!NODESUNIT::validContour(r, k) || !NODESUNIT::CONTOURCLOSED(k)) continue;
    closed[static_cast<size_t>(k)] = 1;
    polys[static_cast<size_t>(k)] = NODESUNIT::CONTOURTOJPOLYBEZIER(r, k);
  }
  auto taken = [&](int k) { return std::find(list.begin(), list.end(), k) != list.end(); };
  for (bool grew = true; grew;) {
    grew = false;
    for (int k = 1; k <= n; ++k) {
      if (!closed[static_cast<size_t>(k)] || taken(k)) continue;
      bool crosses = false;
      for (size_t i = 0; i < list.size() && !crosses; ++i) {
        const int m = list[i];
        crosses = m >= 1 && m <= n && closed[static_cast<size_t>(m)] &&
                  crossEachOther(polys[static_cast<size_t>(m)], polys[static_cast<size_t>(k)]);
      }
      if (!crosses) continue;
      list.push_back(k);
      grew = true;
    }
  }
  const Regions g = regionsOf(r);
  std::vector<int> covered;
  for (int k = 1; k <= std::min(n, g.contours); ++k) {
    if (!closed[static_cast<size_t>(k)] || taken(k) || !g.found[k]) continue;
    int under = 0;
    for (const int m : list)
      if (m >= 1 && m <= g.contours && g.wind[m][k] != 0) ++under;
    if (under >= 2 && addsNothing(g, k)) covered.push_back(k);
  }
  for (auto k = covered.rbegin(); k != covered.rend(); ++k) {
    NODESUNIT::DELETECONTOUR(*k);
    for (int& m : list)
      if (m > *k) --m;
  }
  return list;
}

// Merges contours a and b with those mergedWith takes along; on failure the outline stays as it was.
bool mergeContours(int a, int b, int32_t mode) {
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  if (mergeContours(mergedWith(a, b), mode)) return true;
  NODES = *saved;
  return false;
}

// Cuts a closed run of curves at a point it passes through twice, at two of its vertices, into
// the two loops between those passes, and each loop again until none passes through a point twice.
void cutIntoLoops(std::vector<Jbezier> curves, std::vector<std::vector<Jbezier>>& loops) {
  const size_t n = curves.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (curves[i].P0.X != curves[j].P0.X || curves[i].P0.Y != curves[j].P0.Y) continue;
      std::vector<Jbezier> inner(curves.begin() + static_cast<std::ptrdiff_t>(i),
                                 curves.begin() + static_cast<std::ptrdiff_t>(j));
      std::vector<Jbezier> outer(curves.begin() + static_cast<std::ptrdiff_t>(j), curves.end());
      outer.insert(outer.end(), curves.begin(), curves.begin() + static_cast<std::ptrdiff_t>(i));
      cutIntoLoops(std::move(inner), loops);
      cutIntoLoops(std::move(outer), loops);
      return;
    }
  loops.push_back(std::move(curves));
}

// Whether the fill stays as it is when every contour of `group` is turned round: each region is
// wound round by some contour after as it was before.
bool groupTurnKeepsFill(const Regions& g, const std::vector<int>& group) {
  for (int k = 1; k <= g.contours; ++k) {
    if (!g.found[k]) continue;
    int now = 0, turned = 0;
    for (int m = 1; m <= g.contours; ++m) {
      const bool in = std::find(group.begin(), group.end(), m) != group.end();
      now += g.wind[m][k];
      turned += in ? -g.wind[m][k] : g.wind[m][k];
    }
    if ((now != 0) != (turned != 0)) return false;
  }
  return true;
}

// Turns round each contour from `first` on whose direction the direction check would report,
// together with the contours inside it, where that keeps what the glyph fills: a loop cut off a
// contour runs the way the contour ran there, and its counters the other way.
void settleDirections(int first) {
  const TGlyphErrorRecord savedRecord = THISERROR;
  for (int round = 0; round < 8; ++round) {
    VALIDATETHISGLYPH(savedRecord.glyph);
    const Regions g = regionsOf(NODES);
    std::vector<int> turn;
    for (const int k : wrongDirections()) {
      if (k < first || k > g.contours || !g.found[k] ||
          std::find(turn.begin(), turn.end(), k) != turn.end())
        continue;
      std::vector<int> group{k};
      for (int m = 1; m <= g.contours; ++m)
        if (m != k && g.found[m] && g.wind[k][m] != 0 && std::find(turn.begin(), turn.end(), m) == turn.end())
          group.push_back(m);
      if (!groupTurnKeepsFill(g, group)) continue;
      turn.insert(turn.end(), group.begin(), group.end());
      break;  // one group a round: the regions are found again after it
    }
    if (turn.empty()) break;
    for (const int k : turn) NODESUNIT::REVERSECONTOUR(k);
  }
  THISERROR = savedRecord;
}

// The contours to turn round together with contour a, which runs the wrong way but cannot be
// turned alone without changing the fill: a with the contours of `wrong` (those the direction
// check reports) inside it, a lobe with its counters; or else a contour of `wrong` round a with
// those inside it, when a is a counter of a lobe that runs the wrong way. Empty when no such group
// keeps what the glyph fills.
std::vector<int> turnedTogether(const Regions& g, int a, const std::vector<int>& wrong) {
  if (a < 1 || a > g.contours || !g.found[a]) return {};
  auto with = [&](int p) {
    std::vector<int> group{p};
    for (const int m : wrong)
      if (m != p && m >= 1 && m <= g.contours && g.found[m] && g.wind[p][m] != 0 &&
          std::find(group.begin(), group.end(), m) == group.end())
        group.push_back(m);
    return group;
  };
  if (const std::vector<int> group = with(a); group.size() > 1 && groupTurnKeepsFill(g, group)) return group;
  for (const int p : wrong) {
    if (p == a || p < 1 || p > g.contours || !g.found[p] || g.wind[p][a] == 0) continue;
    if (const std::vector<int> group = with(p); groupTurnKeepsFill(g, group)) return group;
  }
  return {};
}

// A contour that crosses itself where it passes through one of its vertices a second time (a
// figure eight, a bow tie whose lobes meet at a node, a loop running round a smaller loop inside
// it) is cut there into its loops: together they wind round every point as the contour did, so
// the fill stays exactly as it was. Loops that enclose nothing (out and back along one line) go,
// and so do loops that add nothing to the fill (one lying inside another loop's ink and running
// its way); each loop left is then turned, with the counters inside it, the way the direction
// check asks for where that keeps the fill. False, outline unchanged, when the contour passes
// through no vertex twice or the loops do not fit.
bool cutAtCrossingNodes(int a) {
  TNODES& r = NODES;
  if (!NODESUNIT::validContour(r, a) || !NODESUNIT::CONTOURCLOSED(a)) return false;
  const Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(r, a);
  if (poly.Count < 2 || !CONTOURCONTACT::CROSSESITSELFATVERTEX(poly)) return false;
  std::vector<std::vector<Jbezier>> loops;
  cutIntoLoops(std::vector<Jbezier>(poly.Curves.begin(), poly.Curves.begin() + poly.Count), loops);
  ArrayOfPolyBezier kept;
  for (std::vector<Jbezier>& loop : loops) {
    Jpolybezier p = J_POLYBEZIER::JPOLYBEZIER_FROMCURVES(std::move(loop));
    const double area = FILLEDAREA(ArrayOfPolyBezier{p});
    if (area >= 0 && area < 0.5) continue;
    kept.push_back(std::move(p));
  }
  if (kept.size() < 2) return false;
  auto saved = NODESUNIT::newNodes();
  *saved = r;
  NODESUNIT::DELETECONTOUR(a);
  const int first = r.NumContours + 1;
  if (!NODESUNIT::ADDJPOLYBEZIERS(r, kept)) {
    r = *saved;
    return false;
  }
  NODESUNIT::ZEROFLAGS(r);
  NODESUNIT::ADDALLCONTROLS();
  NODESUNIT::SETLINKFLAGS(r);
  dropCoveredParts(first);
  settleDirections(first);
  return true;
}

// The area that one outline fills and the other does not, beyond the pixels along their edges
// (FILLAREA::CHANGEDAREA); -1 when it cannot be measured.
double inkChanged(const TNODES& before, const TNODES& after) {
  return FILLAREA::CHANGEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(before), NODESUNIT::GLYPHTOJPOLYBEZIERS(after));
}

// The outline fills what `before` filled: the same area, to the rounding a merge may move, and no
// part of the ink lost or gained in one place (a wedge cut out of a stroke, a lobe filled in) where
// the areas lost and gained elsewhere make up for each other.
bool fillKeptFrom(const TNODES& before, const TNODES& after) {
  if (!KEEPSAREA(2, FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(before)),
                 FILLEDAREA(NODESUNIT::GLYPHTOJPOLYBEZIERS(after))))
    return false;
  const double changed = inkChanged(before, after);
  return changed >= 0 && changed <= INKSLACK();
}

// The closed contours whose boxes meet the box of contour a or of contour b (b 0 for none), a and b
// first.
std::vector<int> contoursMeeting(int a, int b = 0) {
  const TNODES& r = NODES;
  std::vector<int> list{a};
  if (b > 0 && b != a) list.push_back(b);
  std::vector<NODESUNIT::TRECT> boxes;
  for (const int c : list) boxes.push_back(NODESUNIT::BOUNDCONTOURN(c, r));
  auto meet = [](const NODESUNIT::TRECT& p, const NODESUNIT::TRECT& q) {
    const bool xMeet = std::max(std::min(p.Left, p.Right), std::min(q.Left, q.Right)) <=
                       std::min(std::max(p.Left, p.Right), std::max(q.Left, q.Right));
    const bool yMeet = std::max(std::min(p.Top, p.Bottom), std::min(q.Top, q.Bottom)) <=
                       std::min(std::max(p.Top, p.Bottom), std::max(q.Top, q.Bottom));
    return xMeet && yMeet;
  };
  for (int k = 1; k <= r.NumContours; ++k) {
    if (k == a || k == b || !NODESUNIT::validContour(r, k) || !NODESUNIT::CONTOURCLOSED(k)) continue;
    const NODESUNIT::TRECT other = NODESUNIT::BOUNDCONTOURN(k, r);
    if (std::any_of(boxes.begin(), boxes.end(), [&](const NODESUNIT::TRECT& box) { return meet(box, other); }))
      list.push_back(k);
  }
  return list;
}

// Removes the overlap of contours a and b. Where merging the two alone changes what the glyph
// fills (a third contour lies over the place they cross, and the union of two cannot tell ink from
// a counter there), the closed contours whose boxes meet theirs are merged together with them; when
// neither keeps the fill the outline stays as it was.
void mergeCrossingPair(int a, int b, int32_t mode) {
  TNODES& r = NODES;
  auto saved = NODESUNIT::newNodes();
  *saved = r;
  if (mergeContours(a, b, mode) && fillKeptFrom(*saved, r)) return;
  r = *saved;
  const std::vector<int> list = contoursMeeting(a, b);
  if (list.size() > 2 && mergeContours(list, mode) && fillKeptFrom(*saved, r)) return;
  r = *saved;
  gNoMergeKept = true;
}

// Cuts each contour of `list` that crosses itself inside its curves at its crossings into the
// loops between them (together they wind round every point as the contour did), and keeps of
// those loops only the ones that draw an edge of the fill: the fill just inside the loop differs
// from the fill just outside it. A loop between two parts of the ink, or between two parts of a
// counter, goes (a curl's inner lap lying in ink, and round a counter running the other way, the
// lap round that counter). False, outline unchanged, when no contour is cut, a loop does not close
// or the loops left do not fill what the glyph filled.
bool cutIntoEdgeLoops(const std::vector<int>& list) try {
  TNODES& r = NODES;
  auto saved = NODESUNIT::newNodes();
  *saved = r;
  ArrayOfPolyBezier loops;
  std::vector<int> cut;
  for (const int c : list) {
    if (!NODESUNIT::validContour(r, c) || !NODESUNIT::CONTOURCLOSED(c)) continue;
    const Jpolybezier poly = NODESUNIT::CONTOURTOJPOLYBEZIER(r, c);
    if (poly.Count < 2) continue;
    J_BOOLEAN::Jboolean j = J_BOOLEAN::JBOOLEAN_CREATE(poly);
    if (j.Hits.empty()) continue;
    ArrayOfPolyBezier own = J_TRACKER::JTRACKER_FORMALLSHAPES(j.Tracker, true);
    for (Jpolybezier& loop : own) {
      J_POLYBEZIER::JPOLYBEZIER_CLOSE(loop);
      if (loop.Count <= 0) return false;
      loops.push_back(std::move(loop));
    }
    cut.push_back(c);
  }
  if (cut.empty() || loops.size() < 2 * cut.size()) return false;
  std::sort(cut.begin(), cut.end());
  for (auto it = cut.rbegin(); it != cut.rend(); ++it) NODESUNIT::DELETECONTOUR(*it);
  const int first = r.NumContours + 1;
  if (!NODESUNIT::ADDJPOLYBEZIERS(r, loops)) {
    r = *saved;
    return false;
  }
  const Regions g = regionsOf(r);
  std::vector<int> inner;
  for (int k = std::max(first, 1); k <= g.contours; ++k) {
    if (!g.found[k]) continue;
    int total = 0;
    for (int m = 1; m <= g.contours; ++m) total += g.wind[m][k];
    if ((total != 0) == (total - g.wind[k][k] != 0)) inner.push_back(k);
  }
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) NODESUNIT::DELETECONTOUR(*it);
  NODESUNIT::ZEROFLAGS(r);
  NODESUNIT::ADDALLCONTROLS();
  NODESUNIT::SETLINKFLAGS(r);
  if (!fillKeptFrom(*saved, r)) {
    r = *saved;
    return false;
  }
  settleDirections(first);
  return true;
} catch (const std::exception&) {
  return false;
}

// Removes the crossings of contour a with itself. Merged alone, a contour can change what the
// glyph fills where another contour lies over a part it covers twice (a counter there cuts no hole
// while the part is covered twice, and would cut one once the part is covered once): it is then
// merged alone once the contours inside it that add nothing to the fill are gone, or else together
// with the closed contours whose boxes meet its own, and leaves the union of all; where none of
// these keeps the ink where it was, it and those contours are cut into the loops that draw the
// fill's edges, and where that does not either, the outline stays as it was. The contours the
// merge leaves are turned, with the counters inside them, the way the direction check asks for
// where that keeps the fill (the union keeps the way each part ran, and a lobe of a figure eight
// runs against the other).
void mergeSelfCrossing(int a, int32_t mode) {
  TNODES& r = NODES;
  // the overlap engine finds no crossing where two passes meet at a node
  if (cutAtCrossingNodes(a)) return;
  auto saved = NODESUNIT::newNodes();
  *saved = r;
  int from = 0;
  if (mergeContours({a}, mode, &from) && fillKeptFrom(*saved, r)) {
    settleDirections(from);
    return;
  }
  r = *saved;
  // the contours inside it that add nothing to the fill (a counter in a part it covers twice) go,
  // and it is merged alone
  {
    const Regions g = regionsOf(r);
    int at = a;
    bool dropped = false;
    for (int k = g.contours; k >= 1; --k) {
      if (k == a || a > g.contours || !g.found[k] || g.wind[a][k] == 0 || !addsNothing(g, k)) continue;
      NODESUNIT::DELETECONTOUR(k);
      dropped = true;
      if (k < a) --at;
    }
    if (dropped && mergeContours({at}, mode, &from) && fillKeptFrom(*saved, r)) {
      settleDirections(from);
      return;
    }
    r = *saved;
  }
  // with the closed contours whose boxes meet its own; alone again when no other contour meets it
  const std::vector<int> meeting = contoursMeeting(a);
  if (mergeContours(meeting, mode, &from) && fillKeptFrom(*saved, r)) {
    settleDirections(from);
    return;
  }
  r = *saved;
  // cut at their crossings, it and the contours meeting it keep the loops that draw the fill's
  // edges (the union above drops a lap inside another of its direction even where a counter inside
  // it runs the other way); when that does not keep the fill either, the outline stays as it was
  if (!cutIntoEdgeLoops(meeting)) {
    r = *saved;
    gNoMergeKept = true;
  }
}

// Display items.
bool addPointItem(TNODES& d, int e, const TPOINT& p) {
  const int slot = d.NumPoints + 1;
  if (d.NumContours >= NODESUNIT::MAXCONTOURS || slot > NODESUNIT::MAXPOINTS) return false;
  const int item = ++d.NumContours;
  d.ContourStart[item] = static_cast<uint16_t>(slot);
  d.ContourCount[item] = 1;
  d.ContourTag[item] = static_cast<uint16_t>(e);
  d.Points[slot] = p;
  d.PointFlags[slot] = NODESUNIT::PF_ONCURVE;
  d.NumPoints = static_cast<uint16_t>(slot);
  return true;
}
bool addCopyItem(TNODES& d, int e, int c, int first, int last) {
  const TNODES& r = NODES;
  if (!NODESUNIT::validContour(r, c)) return true;
  first = std::max(first, 1);
  last = std::min<int>(last, r.ContourCount[c]);
  const int count = last - first + 1;
  if (count < 1) return true;
  const int slot = d.NumPoints + 1;
  if (d.NumContours >= NODESUNIT::MAXCONTOURS || slot + count - 1 > NODESUNIT::MAXPOINTS) return false;
  const int item = ++d.NumContours;
  d.ContourStart[item] = static_cast<uint16_t>(slot);
  d.ContourCount[item] = static_cast<uint16_t>(count);
  d.ContourTag[item] = static_cast<uint16_t>(e);
  for (int j = 0; j < count; ++j) NODESUNIT::slotops::copy(d, slot + j, r, r.ContourStart[c] + first - 1 + j);
  d.NumPoints = static_cast<uint16_t>(slot + count - 1);
  return true;
}

}  // namespace

bool VARIABLEFONT() { return ZELK3H::METRICS.VARSTATE != 0; }

bool DOVALIDATE(int k) { return k >= 1 && k <= 150 && VALIDATE_OPTIONS[k] != 0; }

uint32_t CHECKBIT(int k) {
  for (size_t i = 0; i < CHECKKINDS.size(); ++i)
    if (CHECKKINDS[i] == k) return uint32_t{1} << i;
  return 0;
}

uint32_t SKIPPEDCHECKS() {
  uint32_t bits = 0;
  for (size_t i = 0; i < CHECKKINDS.size(); ++i)
    if (!DOVALIDATE(CHECKKINDS[i])) bits |= uint32_t{1} << i;
  return bits;
}

TGlyphErrorRecord& FONTERRORS(uint16_t g) {
  if (!gStore) gStore = std::make_unique<std::vector<TGlyphErrorRecord>>(MAXGLYPHRECORDS);
  return (*gStore)[std::min<int>(g, MAXGLYPHRECORDS - 1)];
}

uint8_t STATUSOF(uint16_t g) {
  if (!gStore || g >= MAXGLYPHRECORDS) return 0;
  return (*gStore)[g].status;
}

bool HASRECORDS() { return gStore != nullptr; }

int32_t VALIDATETHISGLYPH(uint16_t glyph) {
  TNODES& r = NODES;
  if (!gLinked) gLinked = NODESUNIT::newNodes();
  *gLinked = r;
  NODESUNIT::SETLINKFLAGS(*gLinked);

  const uint16_t upm = ZELK3H::METRICS.unitsPerEm;
  const int S = upm / 120;
  const int F = static_cast<uint16_t>(3 * upm);
  PassState& ps = pass();
  ps = PassState{};
  CLEARTHISERROR();
  THISERROR.glyph = glyph;
  THISERROR.status = 3;
  THISERROR.skipped = SKIPPEDCHECKS();

  if (DOVALIDATE(1) && NODESUNIT::COUNTNODES() > 1500) ADDERROR(1, 4, 0);
  extremes();

  if (r.NumComponents > 0) {
    VALIDATECOMPOSITEGLYPH(glyph);
    return 0;
  }

  bool dupReported = false;
  const int nc = std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS);
  for (int c = 1; c <= nc; ++c) {
    // Contours of a single point (TrueType anchors) or a node and its closing copy: reported,
    // never removed behind the user's back.
    if (degenerate(c)) {
      if (DOVALIDATE(12)) ADDERROR(12, 1, c);
      SETCONFLAG(c, CF_TINY | CF_WHOLE);
      continue;
    }
    const bool closed = NODESUNIT::CONTOURCLOSED(c);
    const NODESUNIT::TRECT box = NODESUNIT::BOUNDCONTOURN(c, r);
    if (DOVALIDATE(13) && box.Bottom - box.Top < S && box.Right - box.Left < S && NOTCONFLAG(c, CF_WHOLE)) {
      ADDERROR(13, 1, c);
      SETCONFLAG(c, CF_WHOLE);
    }
    if (DOVALIDATE(111) && NOTCONFLAG(c, CF_WHOLE) &&
        ((std::abs(box.Top) > F && std::abs(box.Bottom) > F) || (std::abs(box.Right) > F && std::abs(box.Left) > F))) {
      ADDERROR(111, 1, c);
      SETCONFLAG(c, CF_WHOLE);
    }
    if (DOVALIDATE(5) && !dupReported && NOTCONFLAG(c, CF_HASDUP | CF_WHOLE)) {
      const int d = DUPLICATES(c);
      if (d > 0) {
        ADDERROR(5, 1, static_cast<uint16_t>(d));
        SETCONFLAG(c, CF_HASDUP);
        SETCONFLAG(d, CF_WHOLE);
        dupReported = true;
      }
    }
    const int n = contourCount(c);
    const int s = r.ContourStart[c];
    if (DOVALIDATE(12) && ((closed && n == 3) || n < 3) && NOTCONFLAG(c, CF_WHOLE) && NOCON1(s) && NOCON2(s) &&
        NOCON1(s + 1) && NOCON2(s + 1)) {
      ADDERROR(12, 1, c);
      SETCONFLAG(c, CF_TINY | CF_WHOLE);
    }
    if (DOVALIDATE(3) && !closed && NOTCONFLAG(c, CF_WHOLE)) ADDERROR(3, 1, c);
    nodeLoop(c, closed, S);
  }

  for (int c = 1; c <= nc; ++c) {
    if (DOVALIDATE(2) && NOTCONFLAG(c, CF_WHOLE | CF_CROSSED) && SELFINTERSECT(c)) ADDERROR(2, 1, c);
    if (DOVALIDATE(4) && NOTCONFLAG(c, CF_SELF | CF_CROSSED | CF_WHOLE)) {
      const int d = INTERSECTS(c);
      if (d > 0 && NOTCONFLAG(d, CF_WHOLE)) ADDERROR(4, 9, c, static_cast<uint16_t>(d));
    }
  }

  if (DOVALIDATE(7)) {
    // Without the checks it needs, the direction check cannot tell a crossing from a counter: it
    // does not run, and the record says so (no finding of the glyph's own).
    bool needsOff = false;
    for (const uint8_t k : DIRECTIONNEEDS) needsOff = needsOff || !DOVALIDATE(k);
    if (needsOff) {
      THISERROR.skipped |= CHECKBIT(7);
      THISERROR.notRun |= CHECKBIT(7);
    } else {
      directionCheck();
    }
  }
  if (ps.more) ADDERROR(60, 4, 0);
  SORTERRORS();
  return 0;
}

bool CANREPAIR(int32_t kind) {
  switch (kind) {
    case 0: case 1: case 3: case 50: case 60: case 110: return false;
    case 111: return !VARIABLEFONT();
    default: return true;
  }
}

std::string GETERRORNAME(uint8_t kind) {
  switch (kind) {
    case 0: return "Glyph OK - no errors, no warnings";
    case 1: return "Glyph has too many nodes/points (>1,500)";
    case 2: return "Self-intersecting contour";
    case 3: return "Open contour";
    case 4: return "Intersecting contours";
    case 5: return "Duplicate contour";
    case 7: return "Contour in wrong direction";
    case 9: return "Composite duplicate component";
    case 12: return "Contour with one or two nodes/points";
    case 13: return "Contour too small";
    case 14: return "Adjacent points/nodes in the same place";
    case 15: return "Missing node/point at extrema";
    case 50:
      return VARIABLEFONT() ? "Cannot check direction (due to overlap)" : "Cannot check direction (fix earlier errors)";
    case 60: return "+ more errors/warnings";
    case 101: return "Missing node at extrema (node nearby)";
    case 103: return "Points/nodes very close together";
    case 104: return "Curve practically a straight line";
    case 105: return "Straight line almost horizontal/vertical";
    case 106: return "Almost a smooth curve";
    case 108: return "Straight line with redundant nodes/points";
    case 109: return "Composite intersecting components";
    case 110: return "Nodes/points outside clipping area";
    case 111: return "Contour very far away";
    default: return "Unknown error";
  }
}

namespace {

// The area the contours of an outline fill together (non-zero winding), in square units; the
// contour `without` (1-based) left out.
double filledArea(const TNODES& r, int without = 0) {
  J_POLYBEZIER::ArrayOfPolyBezier polys = NODESUNIT::GLYPHTOJPOLYBEZIERS(r);
  if (without >= 1 && without <= static_cast<int>(polys.size())) polys[without - 1].Count = 0;
  return FILLEDAREA(polys);
}

int32_t repairOnce(int32_t e, int32_t mode);
int32_t repairChecked(int32_t e, int32_t mode);

// Point p of x and point q of y read the same: position, handles, control and the on-curve and
// curve bits.
bool sameNode(const TNODES& x, int p, const TNODES& y, int q) {
  constexpr uint8_t shape = NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE;
  if (!(x.Points[p] == y.Points[q]) || (x.PointFlags[p] & shape) != (y.PointFlags[q] & shape)) return false;
  // a quadratic outline draws with its controls; its handles are worked out from them
  if (!x.IsCubic) return !(x.PointFlags[p] & NODESUNIT::PF_CURVE) || x.QControl[p] == y.QControl[q];
  return x.Control1[p] == y.Control1[q] && x.Control2[p] == y.Control2[q];
}

// The polyline of segments first..last (segment i runs from point i to point i + 1).
std::vector<J_POINT::JPoint> flattened(const TNODES& r, int first, int last) {
  std::vector<J_POINT::JPoint> out;
  for (int i = first; i <= last; ++i) {
    const J_BEZIER::Jbezier b = NODESUNIT::NODETOJBEZIER(r, i);
    if (out.empty()) out.push_back(b.P0);
    const int n = J_POLYBEZIER::flatSteps(b);
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n));
    J_POLYBEZIER::flatten(b, n, out.data() + at);
  }
  return out;
}

// The largest distance from a point of polyline `from` to polyline `to`, to a quarter unit: the
// search for a point's nearest piece of `to` begins where the previous point's was found and ends
// as soon as one lies closer than the largest distance so far.
double farthestFrom(const std::vector<J_POINT::JPoint>& from, const std::vector<J_POINT::JPoint>& to) {
  if (from.empty()) return 0;
  if (to.empty()) return 1e9;
  const size_t n = to.size();
  double worst = 0;
  size_t hint = 0;
  for (const J_POINT::JPoint& p : from) {
    const double enough = std::max(worst, 0.25);
    double best = 1e18;
    const size_t start = hint;
    for (size_t j = 0; j < n && best > enough * enough; ++j) {
      const size_t k = (start + j) % n;
      const J_POINT::JPoint& a = to[k];
      const J_POINT::JPoint& b = to[k + 1 < n ? k + 1 : k];
      const double vx = b.X - a.X, vy = b.Y - a.Y, len2 = vx * vx + vy * vy;
      const double t = len2 > 0 ? std::clamp(((p.X - a.X) * vx + (p.Y - a.Y) * vy) / len2, 0.0, 1.0) : 0;
      const double dx = a.X + t * vx - p.X, dy = a.Y + t * vy - p.Y;
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        hint = k;
      }
    }
    worst = std::max(worst, std::sqrt(best));
  }
  return worst;
}

}  // namespace

double DRAWINGMOVED(const TNODES& before, const TNODES& after) {
  if (before.NumContours != after.NumContours || before.IsCubic != after.IsCubic) return -1;
  double worst = 0;
  for (int c = 1; c <= before.NumContours; ++c) {
    const int nb = before.ContourCount[c], na = after.ContourCount[c];
    const int sb = before.ContourStart[c], sa = after.ContourStart[c];
    if (nb < 1 || na < 1 || sb + nb - 1 > NODESUNIT::MAXPOINTS || sa + na - 1 > NODESUNIT::MAXPOINTS) {
      if (nb != na) return -1;
      continue;
    }
    // the points that differ lie between an equal beginning and an equal end of the contour
    int head = 0;
    while (head < std::min(nb, na) && sameNode(before, sb + head, after, sa + head)) ++head;
    if (head == nb && nb == na) continue;
    int tail = 0;
    while (tail < std::min(nb, na) - head && sameNode(before, sb + nb - 1 - tail, after, sa + na - 1 - tail)) ++tail;
    // the segments that start or end at a point that differs; none when the other contour only
    // has more nodes in one place (a contour closed on a copy of its first node, then on that
    // node): then the node where they stand
    const auto window = [&](const TNODES& r, int start, int count) {
      const int first = std::max(head - 1, 0), last = std::min(count - 1 - tail, count - 2);
      if (last >= first) return flattened(r, start + first, start + last);
      return std::vector<J_POINT::JPoint>{{static_cast<double>(r.Points[start + first].x),
                                            static_cast<double>(r.Points[start + first].y)}};
    };
    const std::vector<J_POINT::JPoint> was = window(before, sb, nb), now = window(after, sa, na);
    worst = std::max({worst, farthestFrom(was, now), farthestFrom(now, was)});
  }
  return worst;
}

double REPAIRREACH(const TGlyphErrorEntry& en, const TNODES& before) {
  constexpr double rounding = 2;  // new points and handles fall on whole units
  const double S = ZELK3H::METRICS.unitsPerEm / 120;
  switch (en.kind) {
    case 14: case 15: case 101:
      return rounding;
    case 103:  // nodes closer than the square root of S, with handles shorter than twice that
      return rounding + 3 * std::sqrt(S);
    case 104: case 108:  // the handles' or the node's offset from the line
      return rounding + en.value;
    case 106:  // both handles turned onto one line through the node
      return rounding + 2 * en.value;
    case 105: {  // each end moved by half the lean
      if (!NODESUNIT::validContour(before, en.a) || en.b < 1 || en.c < 1 || en.b > before.ContourCount[en.a] ||
          en.c > before.ContourCount[en.a])
        return rounding;
      const TPOINT& p = before.Points[NODESUNIT::NODEREFB(before, en.a, en.b)];
      const TPOINT& q = before.Points[NODESUNIT::NODEREFB(before, en.a, en.c)];
      return rounding + std::min(std::abs(p.x - q.x), std::abs(p.y - q.y)) / 2.0;
    }
    default:
      return -1;  // contours deleted, turned round or merged: judged by the area alone
  }
}

double FILLEDAREA(const J_POLYBEZIER::ArrayOfPolyBezier& contours) { return FILLAREA::FILLEDAREA(contours); }

double AREASLACK(int32_t kind, double before) {
  const double S = ZELK3H::METRICS.unitsPerEm / 120;
  switch (kind) {
    case 14: case 15: case 101: case 103: case 104: case 105: case 106: case 108:
      return std::max(S * S, NUDGESHARE * std::max(before, 0.0));
    default:
      return std::max(S * S, ROUNDINGSHARE * std::max(before, 0.0));
  }
}

bool KEEPSAREA(int32_t kind, double before, double after) {
  if (before < 0 || after < 0) return true;  // too large to measure
  return std::fabs(after - before) <= AREASLACK(kind, before);
}

namespace {

int countOfKind(const TGlyphErrorRecord& r, uint8_t kind) {
  int n = 0;
  for (int k = 1; k <= std::min<int>(r.count, MAXENTRIES); ++k) n += r.entries[k].kind == kind ? 1 : 0;
  return n;
}

// The segments of contour c as the curves they draw, one a segment.
std::vector<J_BEZIER::Jbezier> segmentsOf(const TNODES& r, int c) {
  std::vector<J_BEZIER::Jbezier> out;
  if (!NODESUNIT::validContour(r, c)) return out;
  const int first = NODESUNIT::firstSlot(r, c), last = NODESUNIT::lastSlot(r, c);
  for (int i = first; i < last; ++i) out.push_back(NODESUNIT::NODETOJBEZIER(r, i));
  return out;
}

bool sameCurve(const J_BEZIER::Jbezier& p, const J_BEZIER::Jbezier& q) {
  auto same = [](const J_POINT::JPoint& a, const J_POINT::JPoint& b) { return a.X == b.X && a.Y == b.Y; };
  return p.Degree == q.Degree && same(p.P0, q.P0) && same(p.P1, q.P1) && same(p.P2, q.P2) && same(p.P3, q.P3);
}

// Two closed runs of curves draw the same curves, wherever they start (a merge gives back a contour
// it takes nothing from starting at one of its crossings).
bool sameDrawing(const std::vector<J_BEZIER::Jbezier>& x, const std::vector<J_BEZIER::Jbezier>& y) {
  if (x.size() != y.size()) return false;
  const size_t n = x.size();
  for (size_t shift = 0; shift < n; ++shift) {
    bool same = true;
    for (size_t j = 0; j < n && same; ++j) same = sameCurve(x[j], y[(j + shift) % n]);
    if (same) return true;
  }
  return n == 0;
}

// The contours of an outline as the curves they draw, each closed one cut at the vertices it passes
// through twice into its loops when `cut` is set (a contour joined from two that met at a node
// draws the same loops as the two).
std::vector<std::vector<J_BEZIER::Jbezier>> loopsOf(const TNODES& r, bool cut) {
  std::vector<std::vector<J_BEZIER::Jbezier>> out;
  for (int c = 1; c <= r.NumContours; ++c) {
    std::vector<J_BEZIER::Jbezier> curves = segmentsOf(r, c);
    if (cut && NODESUNIT::NCONTOURCLOSED(r, c))
      cutIntoLoops(std::move(curves), out);
    else
      out.push_back(std::move(curves));
  }
  return out;
}

// Every contour of `after` draws what one of `before` drew, and no contour went: a repair that
// left this made nothing, whatever order the contours now come in and wherever they start. With
// `cut`, contours are compared by the loops they draw: a merge that only joined contours at nodes
// they share (which the next repair of the contour crossing itself there cuts apart again) made
// nothing either.
bool sameContours(const TNODES& before, const TNODES& after, bool cut) {
  if (!cut && (before.NumContours != after.NumContours || before.NumPoints != after.NumPoints)) return false;
  const auto was = loopsOf(before, cut), now = loopsOf(after, cut);
  if (was.size() != now.size()) return false;
  std::vector<char> used(was.size(), 0);
  for (const auto& curves : now) {
    bool found = false;
    for (size_t k = 0; k < was.size() && !found; ++k)
      if (!used[k] && sameDrawing(was[k], curves)) used[k] = found = true;
    if (!found) return false;
  }
  return true;
}

}  // namespace

double INKSLACK() {
  const double S = ZELK3H::METRICS.unitsPerEm / 120;
  return std::max(S * S / 4, 4.0);
}

namespace {

// FNV-1a over the values an outline is made of.
void digestValue(uint64_t& h, int32_t v) {
  for (int i = 0; i < 4; ++i) {
    h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    h *= 0x100000001b3ULL;
  }
}

// A digest of the outline: each contour's points in order with their handles, controls and
// on-curve and curve bits, and the number of components. Equal outlines give equal digests.
uint64_t outlineDigest(const TNODES& r) {
  uint64_t h = 0xcbf29ce484222325ULL;
  digestValue(h, r.IsCubic);
  digestValue(h, r.NumComponents);
  digestValue(h, r.NumContours);
  for (int c = 1; c <= std::min<int>(r.NumContours, NODESUNIT::MAXCONTOURS); ++c) {
    digestValue(h, r.ContourCount[c]);
    if (!NODESUNIT::validContour(r, c)) continue;
    for (int p = NODESUNIT::firstSlot(r, c); p <= NODESUNIT::lastSlot(r, c); ++p) {
      for (const TPOINT& v : {r.Points[p], r.Control1[p], r.Control2[p], r.QControl[p]}) {
        digestValue(h, v.x);
        digestValue(h, v.y);
      }
      digestValue(h, r.PointFlags[p] & (NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE));
    }
  }
  return h;
}

// The run of repairs of one glyph: the outline the last repair left, and every outline the run
// went through, the one it started from included. A run goes on while each repair starts from the
// outline the one before left; any other change of the glyph (an edit, Undo, another outline
// opened in its place) starts a new run with the next repair.
struct RepairRun {
  uint64_t last = 0;
  std::unordered_set<uint64_t> outlines;
};
std::unordered_map<uint16_t, RepairRun> gRuns;

}  // namespace

bool REPAIRREPEATS = false;
bool REPAIRUNMOVED = false;
bool REPAIRNOMERGE = false;

int32_t REPAIRERROR(int32_t e, int32_t mode) {
  REPAIRREPEATS = false;
  REPAIRUNMOVED = false;
  REPAIRNOMERGE = false;
  const uint16_t glyph = THISERROR.glyph;
  const uint64_t start = outlineDigest(NODES);
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  const TGlyphErrorRecord savedRecord = THISERROR;
  const int32_t result = repairChecked(e, mode);
  if (REPAIRREFUSED) return result;
  const uint64_t now = outlineDigest(NODES);
  if (now == start) return result;
  RepairRun& run = gRuns[glyph];
  if (run.outlines.empty() || run.last != start) run.outlines = {start};
  // Repairs that bring back an outline of their own run go round without end: the outline and the
  // findings stay as they were.
  if (run.outlines.count(now) > 0) {
    NODES = *saved;
    THISERROR = savedRecord;
    REPAIRREFUSED = true;
    REPAIRREPEATS = true;
    return 0;
  }
  run.outlines.insert(now);
  run.last = now;
  return result;
}

namespace {

// The repair of entry e, made only where it keeps what the glyph fills, reshapes no more than its
// place and changes what is drawn (else refused, outline and record as they were).
int32_t repairChecked(int32_t e, int32_t mode) {
  REPAIRREFUSED = false;
  REPAIRNOGAIN = false;
  REPAIRNOMERGE = false;
  gNoMergeKept = false;
  TGlyphErrorRecord& rec = THISERROR;
  if ((rec.status != 1 && rec.status != 2) || e < 1 || e > rec.count) return 0;
  const TGlyphErrorEntry en = rec.entries[e];
  // Deleting a contour far off the glyph, or a duplicate component, is what those repairs are for.
  if (en.kind == 111 || en.kind == 9 || en.kind == 109) return repairOnce(e, mode);
  auto saved = NODESUNIT::newNodes();
  *saved = NODES;
  const TGlyphErrorRecord savedRecord = rec;
  auto refuse = [&](bool noGain) {
    NODES = *saved;
    rec = savedRecord;
    REPAIRREFUSED = true;
    REPAIRNOGAIN = noGain;
    return 0;
  };
  // Turning contours round is made only where it leaves fewer contours in the wrong direction: a
  // turn that only moves the finding to other contours (the way most outer contours run changes
  // with it) would be followed by another, without end.
  auto turnedForGood = [&] {
    VALIDATETHISGLYPH(savedRecord.glyph);
    return countOfKind(rec, 7) < countOfKind(savedRecord, 7);
  };
  // Turning a contour round never changes what the glyph fills: one lying inside ink that runs
  // its way adds nothing, and turned round it would open a hole, however small. A lobe that runs
  // the wrong way with its counters is turned together with them, from the row of either.
  if (en.kind == 7) {
    const Regions g = regionsOf(NODES);
    if (turningChangesFill(g, en.a)) {
      std::vector<int> wrong;
      for (int k = 1; k <= rec.count; ++k)
        if (rec.entries[k].kind == 7) wrong.push_back(rec.entries[k].a);
      const std::vector<int> group = turnedTogether(g, en.a, wrong);
      if (group.empty()) return refuse(false);
      const double before = filledArea(NODES);
      for (const int k : group) NODESUNIT::REVERSECONTOUR(k);
      if (!KEEPSAREA(7, before, filledArea(NODES))) return refuse(false);
      if (!turnedForGood()) return refuse(true);
      return 1;
    }
  }
  // A contour drawn twice, node for node and the same way round, winds round every point inside
  // it twice: one copy goes and the fill stays, unless other contours winding the other way round
  // those points leave them filled only while both copies are there.
  if (en.kind == 5 && NODESUNIT::validContour(NODES, en.a) && DUPLICATES(en.a) != 0) {
    if (!addsNothing(regionsOf(NODES), en.a)) return refuse(false);
    return repairOnce(e, mode);
  }
  const double before = filledArea(NODES);
  const int32_t result = repairOnce(e, mode);
  // A merge that leaves every contour as it was made nothing: no merge could be made that keeps
  // what the glyph fills, or the merges made only gave the contours back or joined them at nodes
  // they share. The contours keep their order and the row is refused, so that repairing it again
  // does not take another step; the two are told apart, for the user is told why.
  if ((en.kind == 2 || en.kind == 4) && sameContours(*saved, NODES, en.kind == 4)) {
    refuse(false);
    REPAIRUNMOVED = !gNoMergeKept;
    REPAIRNOMERGE = gNoMergeKept;
    return 0;
  }
  // A repair of one place reshapes the drawing there by no more than the finding measured, and
  // nowhere else.
  const double reach = REPAIRREACH(en, *saved);
  const bool local = reach < 0 || [&] {
    const double moved = DRAWINGMOVED(*saved, NODES);
    return moved >= 0 && moved <= reach;
  }();
  // Merging, turning round and deleting a duplicate leave the ink where it was, not only its area.
  const bool inkKept = (en.kind != 2 && en.kind != 4 && en.kind != 5 && en.kind != 7) || [&] {
    const double changed = inkChanged(*saved, NODES);
    return changed >= 0 && changed <= INKSLACK();
  }();
  if (local && inkKept && KEEPSAREA(en.kind, before, filledArea(NODES))) {
    if (en.kind == 7 && result == 1) return turnedForGood() ? 1 : refuse(true);
    // The repair may have renumbered or moved points the other entries name (a contour turned
    // round numbers its nodes the other way): the entries are found again, so that each names
    // the place it did and the next repair edits that place.
    if (result == 1) VALIDATETHISGLYPH(savedRecord.glyph);
    return result;
  }
  // The repair would change what the glyph draws (a contour turned round that lies under another
  // of its direction, or one that crosses another where the crossing went unseen, would open a
  // hole; a node removed or moved beyond the place its entry names): the outline and the findings
  // stay as they were.
  return refuse(false);
}

// Makes the segment from point m1 to point m2 of contour a a straight line and leaves every other
// segment as it was: the curve flag of m1 is the segment's own (in a quadratic outline the flag of
// m2 carries the curve that follows it); an implied quadratic node at either end becomes a real one
// where it lies, and neither end stays smooth.
void straightenSegment(int a, int m1, int m2) {
  TNODES& r = NODES;
  constexpr uint8_t dropped = NODESUNIT::PF_SELECTED | NODESUNIT::PF_QSELECTED | NODESUNIT::PF_LINKED;
  for (const int m : {m1, m2})
    r.PointFlags[m] = static_cast<uint8_t>((r.PointFlags[m] & ~dropped) | NODESUNIT::PF_ONCURVE);
  r.PointFlags[m1] &= static_cast<uint8_t>(~NODESUNIT::PF_CURVE);
  r.Control2[m1] = {};
  r.Control1[m2] = {};
  r.QControl[m1] = {};
  if (NODESUNIT::CONTOURCLOSED(a)) {
    // the first node and its closing copy are one node
    const int first = NODESUNIT::firstSlot(r, a), last = NODESUNIT::lastSlot(r, a);
    if (m1 == first || m2 == first) r.PointFlags[last] |= NODESUNIT::PF_ONCURVE;
    if (m2 == last) r.PointFlags[first] |= NODESUNIT::PF_ONCURVE;
    if (m2 == last) r.Control1[first] = {};
  }
  NODESUNIT::ADDCONTROL(a);
}

// Where node k of contour a and its predecessor, very close together, become one node: halfway
// between them, except that a straight line from either side that is exactly vertical or horizontal
// stays so (the node takes that line's x or y), so that merging makes no line lean, unless that
// would put it onto a neighbour.
TPOINT mergedPosition(int a, int k) {
  const TNODES& r = NODES;
  const int n = r.ContourCount[a];
  const bool closed = NODESUNIT::CONTOURCLOSED(a);
  const int q = NODESUNIT::NODEREFB(r, a, k), p = q - 1;
  const TPOINT half{(r.Points[p].x + r.Points[q].x) / 2, (r.Points[p].y + r.Points[q].y) / 2};
  TPOINT m = half;
  // the line into the first of the two and the line out of the second, when they are straight
  int before = 0, after = 0;
  if (k - 1 > 1 || closed) before = NODESUNIT::PREVREFB(r, a, k - 1);
  if (k < n) after = q + 1;
  else if (closed && n > 2) after = NODESUNIT::NODEREFB(r, a, 2);
  const bool lineBefore = before > 0 && NOCON2(before) && NOCON1(p);
  const bool lineAfter = after > 0 && NOCON2(q) && NOCON1(after);
  if (lineBefore && r.Points[before].x == r.Points[p].x) m.x = r.Points[p].x;
  else if (lineAfter && r.Points[after].x == r.Points[q].x) m.x = r.Points[q].x;
  if (lineBefore && r.Points[before].y == r.Points[p].y) m.y = r.Points[p].y;
  else if (lineAfter && r.Points[after].y == r.Points[q].y) m.y = r.Points[q].y;
  // never onto the node before or after (three nodes in a tiny step)
  if ((before > 0 && r.Points[before] == m) || (after > 0 && r.Points[after] == m)) return half;
  return m;
}

// Puts node k of contour a at m, with its closing copy or first node when it is one of them.
void placeNode(int a, int k, const TPOINT& m) {
  TNODES& r = NODES;
  if (!NODESUNIT::validContour(r, a) || k < 1 || k > r.ContourCount[a]) return;
  const int first = NODESUNIT::firstSlot(r, a), last = NODESUNIT::lastSlot(r, a);
  const int i = NODESUNIT::NODEREFB(r, a, k);
  const bool closed = r.Points[first] == r.Points[last];
  r.Points[i] = m;
  if (closed && i == first) r.Points[last] = m;
  if (closed && i == last) r.Points[first] = m;
  NODESUNIT::ADDCONTROL(a);  // a quadratic outline's handles follow its nodes
}

int32_t repairOnce(int32_t e, int32_t mode) {
  TGlyphErrorRecord& rec = THISERROR;
  TNODES& r = NODES;
  const TGlyphErrorEntry en = rec.entries[e];
  const int a = en.a, b = en.b, c = en.c;
  int m1 = 0, m2 = 0;
  bool closed = false;
  if (en.marker == 8) {
    if (!NODESUNIT::validContour(r, a) || b < 1 || c < 1 || b > r.ContourCount[a] || c > r.ContourCount[a]) return 0;
    m1 = NODESUNIT::NODEREFB(r, a, b);
    m2 = NODESUNIT::NODEREFB(r, a, c);
    closed = NODESUNIT::CONTOURCLOSED(a);
  }
  switch (en.kind) {
    case 2:
      if (NODESUNIT::validContour(r, a)) mergeSelfCrossing(a, mode);
      return 0;
    case 4:
      if (NODESUNIT::validContour(r, a) && NODESUNIT::validContour(r, b)) mergeCrossingPair(a, b, mode);
      return 0;
    case 111:
      if (VARIABLEFONT()) return 0;
      [[fallthrough]];
    case 5: case 12: case 13:
      NODESUNIT::DELETECONTOUR(a);
      return 0;
    case 7:
      if (!NODESUNIT::validContour(r, a)) return 0;
      NODESUNIT::REVERSECONTOUR(a);
      removeEntry(e);
      return 1;
    case 9:
      NODESUNIT::DELETECOMPONENT(a);
      return 0;
    case 14: {
      // a contour closed on a copy of its first node: the copy goes and the closing node keeps the
      // segment that came into it, which point 1 shares
      const bool closing = NODESUNIT::validContour(r, a) && b == r.ContourCount[a] && NODESUNIT::CONTOURCLOSED(a);
      if (EXTRMA::REMOVEDUPENODE(r, a, b) == 0) return 0;
      if (closing) {
        const int first = NODESUNIT::firstSlot(r, a), last = NODESUNIT::lastSlot(r, a);
        r.Control1[first] = r.Control1[last];
        NODESUNIT::ADDCONTROL(a);  // a quadratic outline's handles follow its controls
      }
      removeEntry(e);
      return 0;
    }
    case 103: {
      if (!NODESUNIT::validContour(r, a) || c < 2 || c > r.ContourCount[a]) return 0;
      const TPOINT merged = mergedPosition(a, c);
      if (EXTRMA::REMOVEDUPENODE(r, a, c) == 0) return 0;
      placeNode(a, c - 1, merged);
      removeEntry(e);
      return 0;
    }
    case 15: case 101: {
      const int k = EXTRMA::ADDNODET(r, c, en.value);
      if (k > 0) NODESUNIT::ADDCONTROL(k);
      NODESUNIT::SETLINKFLAGS(r);
      return 0;
    }
    case 104:
      straightenSegment(a, m1, m2);
      removeEntry(e);
      return 1;
    case 105: {
      TPOINT p1 = r.Points[m1], p2 = r.Points[m2];
      if (std::abs(p1.x - p2.x) < std::abs(p1.y - p2.y))
        p1.x = p2.x = (p1.x + p2.x) / 2;
      else
        p1.y = p2.y = (p1.y + p2.y) / 2;
      r.Points[m1] = p1;
      r.Points[m2] = p2;
      if (closed) {
        const int first = NODESUNIT::firstSlot(r, a), last = NODESUNIT::lastSlot(r, a);
        if (b == 1)
          r.Points[last] = r.Points[first];
        else
          r.Points[first] = r.Points[last];
      }
      // the handles of a quadratic outline are offsets worked out from its controls
      NODESUNIT::ADDCONTROL(a);
      removeEntry(e);
      return 1;
    }
    case 106: {
      if (!NODESUNIT::validContour(r, a) || b < 1 || b > r.ContourCount[a]) return 0;
      const int p = NODESUNIT::NODEREFB(r, a, b);
      NODESUNIT::MAKESMOOTHAV(r.Control1[p], r.Control2[p]);
      r.PointFlags[p] |= NODESUNIT::PF_LINKED;
      removeEntry(e);
      return 1;
    }
    case 108: {
      const int before = r.NumPoints;
      int cc = a, kk = b;
      NODESUNIT::REMOVEPOINT(cc, kk, true);
      if (r.NumPoints != before) removeEntry(e);
      return 0;
    }
    case 109:
      r.NumComponents = 0;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int32_t GENERATEDISPLAYERRORS() {
  TNODES& d = ERRNODES;
  zeroNodes(d);
  errNodesZero = false;
  const TNODES& r = NODES;
  const TGlyphErrorRecord& rec = THISERROR;
  const int count = std::min<int>(rec.count, MAXENTRIES);
  for (int e = 1; e <= count; ++e) {
    const TGlyphErrorEntry& en = rec.entries[e];
    const int a = en.a, b = en.b, c = en.c;
    bool room = true;
    auto nodePoint = [&](int con, int k) {
      if (!NODESUNIT::validContour(r, con) || k < 1 || k > r.ContourCount[con]) return true;
      return addPointItem(d, e, r.Points[NODESUNIT::NODEREFB(r, con, k)]);
    };
    switch (en.marker) {
      case 2: room = addPointItem(d, e, {s16(a), s16(b)}); break;
      case 5: room = nodePoint(a, b); break;
      case 11:
        for (int k = b; k <= c && room; ++k) room = nodePoint(a, k);
        break;
      case 1: room = addCopyItem(d, e, a, 1, 0xFFFF); break;
      case 9: room = addCopyItem(d, e, a, 1, 0xFFFF) && addCopyItem(d, e, b, 1, 0xFFFF); break;
      case 3: case 10:
        for (int k = 1; k <= r.NumContours && room; ++k)
          if (r.ContourTag[k] == a || (en.marker == 10 && r.ContourTag[k] == b))
            room = addCopyItem(d, e, k, 1, 0xFFFF);
        break;
      case 8: room = addCopyItem(d, e, a, std::min(b, c), std::max(b, c)); break;
      default: break;
    }
    if (!room) break;  // the display outline is full: later entries are listed but not marked
  }
  return d.NumContours;
}

void CLEARTHISERROR() {
  THISERROR = TGlyphErrorRecord{};
  if (!errNodesZero) zeroNodes(ERRNODES);
  errNodesZero = true;
}

void clearStoredError(uint16_t glyph) {
  if (gStore && glyph < MAXGLYPHRECORDS) (*gStore)[glyph] = TGlyphErrorRecord{};
  gRuns.erase(glyph);
}

void CLEARERROR(uint16_t glyph) {
  clearStoredError(glyph);
  CLEARTHISERROR();
}

void CLEARERRORS() {
  gStore.reset();
  gRuns.clear();
  CLEARTHISERROR();
}

void SETVALIDATEOPTIONS() {
  VALIDATE_OPTIONS.fill(1);
  VALIDATE_OPTIONS[0] = 0;
}

}  // namespace VALIDATE
