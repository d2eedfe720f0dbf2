// Selection marks, the outline clipboard, appending contours, alignment and segment lists.
#include "model/nodesunit_select.h"

#include <algorithm>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"

namespace NODESUNIT {

// Marks points as selected in the shared outline NODES, and copies, appends, aligns or lists what
// is marked. SELECTTOCLIP walks each contour and hands selected runs to ADDSEQ, which writes to
// the clip and advances the walk through visited. Both append functions end in appendContours,
// which writes nothing unless all of src fits. The populate functions fill SEGMENTS from entry 1
// and return the count, but SPLITSEGMENTS reads NUMSEGMENTS, so a caller has to store the count
// there in between.
std::array<TSEGMENT, MAXSEGMENTS + 1> SEGMENTS{};
int32_t NUMSEGMENTS = 0;

namespace {
constexpr uint8_t SEL = PF_SELECTED | PF_QSELECTED;
}

// ---- selection marks -----------------------------------------------------------------------

uint16_t SELECTCONTOUR(int c) {
  TNODES& r = NODES;
  if (!validContour(r, c)) return 0;
  for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i) r.PointFlags[i] |= SEL;
  return r.ContourCount[c];
}

int32_t TOGGLESELECTPOINT(int c, int k, uint8_t mask) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return 0;
  const int i = NODEREF(c, k);
  // One set bit of mask turns the call into a clear of all its bits. The result is 1 for set, -1
  // for cleared and 0 for a bad index.
  const bool clear = (r.PointFlags[i] & mask) != 0;
  auto apply = [&](int slot) {
    if (clear)
      r.PointFlags[slot] &= static_cast<uint8_t>(~mask);
    else
      r.PointFlags[slot] |= mask;
  };
  apply(i);
  // The last slot can stand for the same place as the first, so it takes the same change, even if
  // its own flags differed.
  if (k == 1 && r.ContourCount[c] > 1) {
    const int first = firstSlot(r, c), last = lastSlot(r, c);
    const bool firstReal = (r.PointFlags[first] & PF_ONCURVE) != 0;
    const bool lastReal = (r.PointFlags[last] & PF_ONCURVE) != 0;
    if ((firstReal && CONTOURCLOSED(c)) || (!firstReal && !lastReal)) apply(last);
  }
  return clear ? -1 : 1;
}

int32_t SELECTCONTOURTOGGLE(int c) {
  TNODES& r = NODES;
  if (!validContour(r, c)) return 0;
  bool all = true;
  for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i)
    if (!(r.PointFlags[i] & SEL)) all = false;
  const int n = r.ContourCount[c];
  if (all) {
    for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i) r.PointFlags[i] &= static_cast<uint8_t>(~SEL);
    return -n;
  }
  SELECTCONTOUR(c);
  return n;
}

uint16_t SELECTCONTOURSEGMENT(int c, int first, int last) {
  TNODES& r = NODES;
  if (!validContour(r, c)) return 0;
  first = std::max(first, 1);
  last = std::min<int>(last, r.ContourCount[c]);
  if (first > last) return 0;
  for (int k = first; k <= last; ++k) r.PointFlags[NODEREF(c, k)] |= SEL;
  // The first and last slots of a closed contour coincide, so marking one marks the other. The
  // result leaves that out: points 1 to 3 of 6 mark four slots but return 3.
  if (CONTOURCLOSED(c)) {
    if (first == 1) r.PointFlags[lastSlot(r, c)] |= SEL;
    if (last == r.ContourCount[c]) r.PointFlags[firstSlot(r, c)] |= SEL;
  }
  return static_cast<uint16_t>(last - first + 1);
}

uint16_t COMPTOPOINTS() {
  TNODES& r = NODES;
  for (int i = 1; i <= MAXPOINTS; ++i) r.PointFlags[i] &= static_cast<uint8_t>(PF_ONCURVE | PF_CURVE);
  uint16_t n = 0;
  for (int j = 1; j <= r.NumComponents; ++j) {
    if (!r.ComponentFlags[j]) continue;
    for (int c = 1; c <= r.NumContours; ++c)
      if (r.ContourTag[c] == j) n = static_cast<uint16_t>(n + SELECTCONTOUR(c));
  }
  return n;
}

uint16_t POINTSTOCOMP() {
  TNODES& r = NODES;
  r.ComponentFlags.fill(0);
  for (int c = 1; c <= r.NumContours; ++c) {
    const int tag = r.ContourTag[c];
    if (tag >= 1 && tag <= MAXCOMPONENTS && IFSELCONTOUR(c, 2)) r.ComponentFlags[tag] = 1;
  }
  return 0;
}

// ---- outline clipboard ----------------------------------------------------------------------

uint16_t ADDSEQ(int c, int i, TNODES& clip, int& visited) {
  const TNODES& r = NODES;
  const int first = firstSlot(r, c), last = lastSlot(r, c), count = r.ContourCount[c];
  const bool closed = r.Points[first] == r.Points[last];
  int taken = 0;
  if (clip.NumContours < MAXCONTOURS) {
    const int nc = clip.NumContours + 1;
    const int s = nextFreeSlot(clip);
    int d = s;  // next free slot of the clip
    // The test on taken stops a fully selected closed contour after one lap; the test on d keeps
    // writes inside the clip.
    while ((r.PointFlags[i] & SEL) && taken < count && d <= MAXPOINTS) {
      slotops::copy(clip, d, r, i);
      if (d == s) clip.PointFlags[d] |= PF_ONCURVE;
      ++taken;
      if (i == last) {
        if (!closed) {
          ++d;
          break;
        }
        // Last and first slot are the same place and become one clip node, with the outgoing
        // handle, control and flags of the first. With slots 1 to 5 and a run 4, 5, 1, 2, the clip
        // gets three nodes and the walk goes on at slot 2.
        clip.QControl[d] = r.QControl[first];
        clip.Control2[d] = r.Control2[first];
        clip.PointFlags[d] = r.PointFlags[first];
        i = first + 1;
      } else {
        ++i;
      }
      ++d;
    }
    const int n = d - s;
    // A lone node makes no segment and is not recorded. This also drops the node that SELECTTOCLIP
    // meets again after a run over the seam, because the skipped first slot is not counted in
    // taken.
    if (n >= 2) {
      clip.ContourStart[nc] = static_cast<uint16_t>(s);
      clip.ContourCount[nc] = static_cast<uint16_t>(n);
      clip.NumContours = static_cast<uint16_t>(nc);
      clip.NumPoints = static_cast<uint16_t>(clip.NumPoints + n);
      const int e = s + n - 1;
      if (!(clip.Points[s] == clip.Points[e])) {  // an open run
        // The cut ends lose the handles toward neighbours that were not copied, and no curve
        // leaves the last node.
        clip.Control1[s] = {};
        clip.Control2[e] = {};
        clip.PointFlags[s] |= 0x81;
        clip.PointFlags[e] |= 0x81;
        clip.PointFlags[e] &= static_cast<uint8_t>(~PF_CURVE);
      }
    }
  }
  // Counts at least one even when the clip has no room for another contour, or the loop in
  // SELECTTOCLIP would not end.
  visited += std::max(taken, 1);
  return static_cast<uint16_t>(taken);
}

void SELECTTOCLIP(TNODES& clip) {
  const TNODES& r = NODES;
  clip = TNODES{};
  clip.IsCubic = r.IsCubic;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int count = r.ContourCount[c];
    if (count == 0) continue;
    const int first = firstSlot(r, c), last = lastSlot(r, c);
    int start = 1;
    // A run over the seam would be cut in two if the walk began at point 1, so it begins at the
    // first unselected point. With all points selected, start stays 1.
    if ((r.PointFlags[first] & SEL) && (r.PointFlags[last] & SEL) && CONTOURCLOSED(c)) {
      for (int k = 1; k <= count; ++k) {
        if (!(r.PointFlags[first + k - 1] & SEL)) {
          start = k;
          break;
        }
      }
    }
    int visited = 0;
    while (visited < count) {
      const int k = (start - 1 + visited) % count + 1;
      const int i = first + k - 1;
      if (r.PointFlags[i] & SEL)
        ADDSEQ(c, i, clip, visited);
      else
        ++visited;
    }
  }
}

namespace {

uint16_t appendContours(TNODES& dest, const TNODES& src) {
  // Fixed before the loop, since dest.NumContours grows in it and would keep moving the end when
  // both are the same outline.
  const int srcContours = src.NumContours;  // src may be dest itself
  const int srcEnd = nextFreeSlot(src);
  if (dest.NumContours + srcContours > MAXCONTOURS || nextFreeSlot(dest) - 1 + (srcEnd - 1) > MAXPOINTS) return 0;
  int added = 0;
  for (int c = 1; c <= srcContours; ++c) {
    const int s = nextFreeSlot(dest);
    const int nc = dest.NumContours + 1;
    const int n = src.ContourCount[c];
    for (int j = 0; j < n; ++j) slotops::copy(dest, s + j, src, src.ContourStart[c] + j);
    dest.ContourStart[nc] = static_cast<uint16_t>(s);
    dest.ContourCount[nc] = static_cast<uint16_t>(n);
    dest.NumContours = static_cast<uint16_t>(nc);
    dest.NumPoints = static_cast<uint16_t>(dest.NumPoints + n);
    added += n;
  }
  return static_cast<uint16_t>(added);
}

}  // namespace

uint16_t ADDCONTOURS(const TNODES& src) { return appendContours(NODES, src); }

uint16_t NADDCONTOURS(TNODES& dest, const TNODES& src) {
  if (dest.NumContours + src.NumContours > MAXCONTOURS) return 0;
  if (nextFreeSlot(dest) + nextFreeSlot(src) > 15800) return 0;
  return appendContours(dest, src);
}

// ---- alignment -------------------------------------------------------------------------------

void ALIGNSELECTED(int16_t x, int16_t y, bool setx, bool sety, int32_t kind) {
  TNODES& r = NODES;
  if (r.NumComponents > 0) return;
  for (int c = 1; c <= r.NumContours; ++c) {
    for (int k = 1; k <= r.ContourCount[c]; ++k) {
      const int i = NODEREF(c, k);
      // Selected nodes move for any kind. Kind 1 also runs ADJUSTCONTROL1 for the node on a
      // quadratic outline, and kind 2 moves the selected controls.
      if (r.PointFlags[i] & PF_SELECTED) {
        if (setx) r.Points[i].x = x;
        if (sety) r.Points[i].y = y;
        if (!r.IsCubic && kind == 1) ADJUSTCONTROL1(c, k);
      }
      if ((r.PointFlags[i] & PF_QSELECTED) && kind == 2) {
        if (setx) r.QControl[i].x = x;
        if (sety) r.QControl[i].y = y;
      }
    }
  }
  ADDALLCONTROLS();
}

// ---- segment lists ---------------------------------------------------------------------------

namespace {

void addSegment(int& n, int first, int last) {
  if (n >= MAXSEGMENTS) return;  // the list is full
  ++n;
  SEGMENTS[n] = {static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
}

}  // namespace

int32_t POPULATEALLSEGMENTS() {
  SEGMENTS.fill({});
  int n = 0;
  for (int c = 1; c <= NODES.NumContours; ++c) addSegment(n, firstSlot(NODES, c), lastSlot(NODES, c));
  return n;
}

int32_t POPULATESELECTEDSEGMENTS() {
  const TNODES& r = NODES;
  SEGMENTS.fill({});
  int n = 0;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int count = r.ContourCount[c];
    int k = 1;
    while (k < count) {
      // A run is stored as slots, not point numbers: in a contour whose first slot is 11, points 2
      // to 4 become 12 to 14.
      if (r.PointFlags[NODEREF(c, k)] & SEL) {
        const int first = k;
        while (k + 1 <= count && (r.PointFlags[NODEREF(c, k + 1)] & SEL)) ++k;
        addSegment(n, NODEREF(c, first), NODEREF(c, k));
      }
      ++k;
    }
  }
  return n;
}

int32_t SPLITSEGMENTS() {
  const TNODES& r = NODES;
  const int old = std::clamp<int32_t>(NUMSEGMENTS, 0, MAXSEGMENTS);
  // Copied first because addSegment writes over SEGMENTS from entry 1 while the old entries are
  // still needed.
  std::vector<TSEGMENT> src(SEGMENTS.begin() + 1, SEGMENTS.begin() + 1 + old);
  int n = 0;
  for (const TSEGMENT& seg : src) {
    int start = seg.first;
    for (int k = seg.first + 1; k < seg.last; ++k) {
      const TPOINT a = r.Control1[k], b = r.Control2[k];
      // Splits where both handles are nonzero and lie along the same axis. Neighbours share the
      // split slot: 1 to 9 split at 4 gives 1 to 4 and 4 to 9.
      const bool horizontal = a.x != 0 && b.x != 0 && a.y == 0 && b.y == 0;
      const bool vertical = a.x == 0 && b.x == 0 && a.y != 0 && b.y != 0;
      if (horizontal || vertical) {
        addSegment(n, start, k);
        start = k;
      }
    }
    addSegment(n, start, seg.last);
  }
  NUMSEGMENTS = n;
  return 0;
}

}  // namespace NODESUNIT
