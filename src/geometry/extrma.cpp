/*
 * Finds where curves reach beyond the nodes of their contours, and puts nodes there or at a chosen
 * parameter, or merges two neighbouring nodes into one. For a run of segments the extremes are
 * chosen first, then each segment is cut into pieces and written back from a copy. The cutting
 * works on file-level piece and pending-cut arrays that are refilled for each segment, so two cuts
 * cannot run at once. Contours lie one after another in shared point slots, so a change in the
 * number of nodes must also move the later slots and contour starts and adjust the point total.
 */
#include "geometry/extrma.h"

#include <array>
#include <cmath>

#include "geometry/j_bezier.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "model/pascal.h"

namespace EXTRMA {

using namespace NODESUNIT;
using J_BEZIER::Jbezier;

namespace {

// Working state while one segment is cut: up to five pieces and four pending cuts.
struct Pending {
  // Parameter within the piece, not within the original segment; zero or less means no cut is
  // pending.
  double t = 0;
  int piece = 0;
};
// Pieces are counted from 1 and slot 0 stays unused, so six entries hold five pieces.
std::array<Jbezier, 6> gPieces;
int gPieceCount = 0;
std::array<Pending, 4> gPending;

int16_t s16(int32_t v) { return zelk::wrap16(v); }

// A value that is not finite becomes 0 before it is clamped.
int16_t roundS16(double v) { return zelk::clamp16(std::isfinite(v) ? zelk::pround(v) : 0); }

// The contour holding point slot i (the last matching one), 0 when none.
int contourOfSlot(const TNODES& n, int i) {
  int found = 0;
  for (int c = 1; c <= n.NumContours; ++c)
    if (n.ContourStart[c] <= i && i <= n.ContourStart[c] + n.ContourCount[c] - 1) found = c;
  return found;
}

// Opens one slot after slot i (later points, their handles, controls and flags move up).
void openSlotAfter(TNODES& n, int i, int c) {
  slotops::move(n, i + 1, i + 2, nextFreeSlot(n) - (i + 1));
  ++n.ContourCount[c];
  for (int d = c + 1; d <= n.NumContours; ++d) ++n.ContourStart[d];
  ++n.NumPoints;
}

}  // namespace

// The box of the nodes is taken first, then widened by curves that bulge past it. A side that no
// curve passes keeps contour 0 in the result and its EPoint is not written, so callers must check
// the contour number before reading the point.
TBOUND FINDEXTREMA(TNODES& n, EPoint& left, EPoint& bottom, EPoint& right, EPoint& top) {
  TBOUND result{};
  int16_t xmin = 32767, ymin = 32767, xmax = -32767, ymax = -32767;
  for (int c = 1; c <= n.NumContours; ++c)
    for (int k = n.ContourStart[c]; k < n.ContourStart[c] + n.ContourCount[c]; ++k) {
      const int16_t x = s16(n.Points[k].x), y = s16(n.Points[k].y);
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
  for (int c = 1; c <= n.NumContours; ++c) {
    const int s = n.ContourStart[c];
    for (int i = s; i < s + n.ContourCount[c] - 1; ++i) {
      const int16_t ax = s16(n.Points[i].x + n.Control2[i].x), ay = s16(n.Points[i].y + n.Control2[i].y);
      const int16_t bx = s16(n.Points[i + 1].x + n.Control1[i + 1].x), by = s16(n.Points[i + 1].y + n.Control1[i + 1].y);
      auto outside = [&](int16_t x, int16_t y) { return x < xmin || x > xmax || y < ymin || y > ymax; };
      // A Bezier curve lies within the hull of its ends and controls, so with both handle ends
      // inside the box it cannot widen it, and the costlier tight box is skipped.
      if (!outside(ax, ay) && !outside(bx, by)) continue;
      const Jbezier b = NODETOJBEZIER(n, i);
      double tl, tb, tr, tt;
      const J_BEZIER::TJPOINTARRAY_4 e = J_BEZIER::JBEZIER_GENERATEBOUNDINGBOXTIGHT2(b, tl, tb, tr, tt);
      auto fill = [&](EPoint& ep, const J_POINT::JPoint& p, double t) {
        ep.x = roundS16(p.X);
        ep.y = roundS16(p.Y);
        ep.node = static_cast<uint16_t>(i);
        ep.t = t;
      };
      // The box grows with each find, so a later curve must go strictly further; on a tie the
      // earlier one stays.
      if (tl > 0 && roundS16(e[0].X) < xmin) {
        xmin = roundS16(e[0].X);
        fill(left, e[0], tl);
        result.xMin = static_cast<int16_t>(c);
      }
      if (tb > 0 && roundS16(e[1].Y) < ymin) {
        ymin = roundS16(e[1].Y);
        fill(bottom, e[1], tb);
        result.yMin = static_cast<int16_t>(c);
      }
      if (tr > 0 && roundS16(e[2].X) > xmax) {
        xmax = roundS16(e[2].X);
        fill(right, e[2], tr);
        result.xMax = static_cast<int16_t>(c);
      }
      if (tt > 0 && roundS16(e[3].Y) > ymax) {
        ymax = roundS16(e[3].Y);
        fill(top, e[3], tt);
        result.yMax = static_cast<int16_t>(c);
      }
    }
  }
  return result;
}

// Cuts piece k at t and restates the pending cuts for the new pieces. The result is 0 whether or
// not a cut was made.
int32_t SPLIT(double t, int k) {
  if (k < 1 || k > gPieceCount || gPieceCount >= static_cast<int>(gPieces.size()) - 1) return 0;
  const J_BEZIER::TJBEZIERARRAY_2 halves = J_BEZIER::JBEZIER_SPLIT(gPieces[k], t);
  for (int p = gPieceCount; p > k; --p) gPieces[p + 1] = gPieces[p];
  gPieces[k] = halves[0];
  gPieces[k + 1] = halves[1];
  ++gPieceCount;
  for (Pending& u : gPending) {
    if (u.t <= 0) continue;
    if (u.piece == k) {
      if (u.t > t) {
        // The rest of the piece is stretched back to 0..1: after a cut at 0.25, a pending 0.75
        // becomes 0.5 / 0.75, about 0.667, of piece k + 1. In the branch below, after a cut at
        // 0.75, a pending 0.25 becomes about 0.333 of piece k.
        u.t = (u.t - t) / (1 - t);
        u.piece = k + 1;
      } else if (u.t < t) {
        u.t = u.t / t;
      } else {
        u.t = 0;  // the same cut twice
      }
    } else if (u.piece > k) {
      ++u.piece;
    }
  }
  return 0;
}

// Writes segment i of src, cut at the given parameters, into dst from slot j and returns the slot
// of its end node. That node is the start of the next segment, so a caller passes the result back
// as the next j.
uint16_t ADDEXTREMAAT(TNODES& src, int i, TNODES& dst, int j, double t1, double t2, double t3, double t4) {
  gPieces[1] = NODETOJBEZIER(src, i);
  gPieceCount = 1;
  gPending = {Pending{t1, 1}, Pending{t2, 1}, Pending{t3, 1}, Pending{t4, 1}};
  bool cut = false;
  for (Pending& p : gPending) {
    if (p.t <= 0) continue;
    // Copied out and cleared before the call, because SPLIT rewrites the pending entries while it
    // works.
    const double t = p.t;
    const int k = p.piece;
    p.t = 0;
    SPLIT(t, k);
    cut = true;
  }
  if (cut) {
    // The marks go into src because the end flags are read from it below, and the next call finds
    // slot i + 1 there as its own start.
    src.PointFlags[i] |= PF_ONCURVE;
    src.PointFlags[i + 1] |= PF_ONCURVE;
  }
  const int first = j;
  for (int k = 1; k <= gPieceCount; ++k) {
    dst.PointFlags[j] = 0;
    dst.PointFlags[j + 1] = 0;
    JBEZIERTONODE(dst, j, gPieces[k]);
    ++j;
  }
  if (!src.IsCubic && (src.PointFlags[i] & PF_ONCURVE) == 0) dst.PointFlags[first] = PF_CURVE;
  dst.PointFlags[j] = static_cast<uint8_t>(src.PointFlags[i + 1] & (PF_ONCURVE | PF_CURVE));
  dst.QControl[j] = src.QControl[i + 1];
  dst.Control2[j] = src.Control2[i + 1];
  return static_cast<uint16_t>(j);
}

int32_t ADDEXTREMATOSEGMENT(TNODES& n, int first, int last) {
  if (first < 1 || last <= first || last > MAXPOINTS) return 0;
  // The cut run grows over slots still to be read, so everything is read from this copy while n is
  // overwritten.
  auto copy = newNodes();
  *copy = n;
  // one extreme per direction over the whole run: left, low, right, high
  std::array<double, 4> pos{-1, -1, -1, -1};
  std::array<double, 4> best{};
  for (int m = first; m < last; ++m) {
    const int k = m - first + 1;
    double t[4];
    J_BEZIERCOMPUTER::TBBOX box;
    const TPOINT& a = n.Points[m];
    const TPOINT& b = n.Points[m + 1];
    if (n.IsCubic)
      box = J_BEZIERCOMPUTER::CALCULATE_EXTREMA3(a.x, a.y, a.x + n.Control2[m].x, a.y + n.Control2[m].y,
                                                 b.x + n.Control1[m + 1].x, b.y + n.Control1[m + 1].y, b.x, b.y,
                                                 t[0], t[1], t[2], t[3]);
    else
      box = J_BEZIERCOMPUTER::CALCULATE_EXTREMA2(a.x, a.y, n.QControl[m].x, n.QControl[m].y, b.x, b.y, t[0], t[1],
                                                 t[2], t[3]);
    const double value[4] = {box.XMin, box.YMin, box.XMax, box.YMax};
    for (int d = 0; d < 4; ++d) {
      if (!(t[d] > 0)) continue;
      const bool further = d < 2 ? value[d] < best[d] : value[d] > best[d];
      if (pos[d] < 0 || further) {
        // Segment number and parameter share one value: an extreme at 0.4 of the second segment is
        // stored as 1.4, and the second pass takes 0.4 back out when it reaches that segment.
        pos[d] = (k - 1) + t[d];
        best[d] = value[d];
      }
    }
  }
  int wanted = 0;
  for (double p : pos) wanted += p >= 0 ? 1 : 0;
  if (wanted == 0) return 0;
  // Checked before n is touched. The number wanted is an upper limit, since equal cuts fall
  // together.
  if (nextFreeSlot(n) - 1 + wanted > MAXPOINTS) return 0;
  int cur = first;
  for (int m = first; m < last; ++m) {
    const int k = m - first + 1;
    double t[4];
    for (int d = 0; d < 4; ++d) t[d] = (pos[d] > k - 1 && pos[d] < k) ? pos[d] - (k - 1) : 0;
    cur = ADDEXTREMAAT(*copy, m, n, cur, t[0], t[1], t[2], t[3]);
  }
  // With a run from slot 3 to 5 and one cut, the end node lands in slot 6, so one node was added.
  const int added = cur - last;
  const int end = nextFreeSlot(*copy);
  for (int p = last + 1; p < end; ++p) slotops::copy(n, p + added, *copy, p);
  for (int c = 1; c <= n.NumContours; ++c) {
    const int s = copy->ContourStart[c];
    if (s <= first && s + copy->ContourCount[c] - 1 >= last) {
      n.ContourCount[c] = static_cast<uint16_t>(copy->ContourCount[c] + added);
      n.Control2[cur] = copy->Control2[last];
    } else if (s > first) {
      n.ContourStart[c] = static_cast<uint16_t>(s + added);
    }
  }
  n.NumPoints = static_cast<uint16_t>(n.NumPoints + added);
  return added;
}

// Each run that grows pushes the later entries up by the same number, so the table must list its
// runs in ascending slot order. An entry whose first slot is 0 ends the list.
int32_t ADDEXTREMATOSEGMENTS(TNODES& n) {
  const uint8_t cubic = n.IsCubic;
  const int32_t count = std::min<int32_t>(NUMSEGMENTS, MAXSEGMENTS);
  for (int32_t s = 1; s <= count; ++s) {
    if (SEGMENTS[s].first == 0) break;
    const int32_t added = ADDEXTREMATOSEGMENT(n, SEGMENTS[s].first, SEGMENTS[s].last);
    if (added == 0) continue;
    SEGMENTS[s].last = static_cast<uint16_t>(SEGMENTS[s].last + added);
    for (int32_t r = s + 1; r <= count; ++r) {
      SEGMENTS[r].first = static_cast<uint16_t>(SEGMENTS[r].first + added);
      SEGMENTS[r].last = static_cast<uint16_t>(SEGMENTS[r].last + added);
    }
  }
  n.IsCubic = cubic;
  return 0;
}

// Returns the contour that received the node, or 0 when nothing was changed.
int32_t ADDNODET(TNODES& n, int i, double t) {
  const int c = contourOfSlot(n, i);
  if (c == 0 || !(t > 0 && t < 1)) return 0;
  if (i >= n.ContourStart[c] + n.ContourCount[c] - 1) return 0;  // no segment starts at the last point
  if (nextFreeSlot(n) > MAXPOINTS) return 0;
  // Taken before the slot is opened, which moves the segment's end node from i + 1 to i + 2.
  Jbezier b = NODETOJBEZIER(n, i);
  openSlotAfter(n, i, c);
  if (!n.IsCubic) {
    n.PointFlags[i + 1] = PF_ONCURVE;
    n.PointFlags[i + 2] |= PF_ONCURVE;
  }
  const J_BEZIER::TJBEZIERARRAY_2 halves = J_BEZIER::JBEZIER_SPLIT(b, t);
  n.Control1[i + 1] = {};
  n.Control2[i + 1] = {};
  n.QControl[i + 1] = {};
  JBEZIERTONODE(n, i, halves[0]);
  JBEZIERTONODE(n, i + 1, halves[1]);
  if (n.IsCubic) n.PointFlags[i + 1] |= PF_LINKED;
  return c;
}

// Merges node k of contour c into node k - 1, so the first node is refused. Returns 1 when merged,
// otherwise 0.
int32_t REMOVEDUPENODE(TNODES& n, int c, int k) {
  if (k <= 1 || !validContour(n, c) || k > n.ContourCount[c]) return 0;
  const bool closed = NCONTOURCLOSED(n, c);
  const int b = NODEREFB(n, c, k);
  // The merged node keeps the incoming handle of the earlier node and takes what leads onward from
  // the later one; its place is midway between them.
  n.Control2[b - 1] = n.Control2[b];
  n.QControl[b - 1] = n.QControl[b];
  n.PointFlags[b - 1] = n.PointFlags[b];
  n.Points[b - 1] = {(n.Points[b - 1].x + n.Points[b].x) / 2, (n.Points[b - 1].y + n.Points[b].y) / 2};
  slotops::move(n, b + 1, b, nextFreeSlot(n) - (b + 1));
  --n.ContourCount[c];
  for (int d = c + 1; d <= n.NumContours; ++d) --n.ContourStart[d];
  --n.NumPoints;
  if (closed) {
    const int first = n.ContourStart[c], last = first + n.ContourCount[c] - 1;
    // The ends of a closed contour must stay on one point. With k at 2 the midpoint moved the
    // first node, so the last follows; with k at the end it is the other way round.
    if (k == 2)
      n.Points[last] = n.Points[first];
    else
      n.Points[first] = n.Points[last];
  }
  return 1;
}

}  // namespace EXTRMA
