// Node handle tests, selection helpers and the node colours of the edit panel.
#include "model/nodedraw.h"

#include <algorithm>
#include <cstdlib>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"
#include "model/nodesunit_shapes.h"

namespace NODEDRAW {

using namespace NODESUNIT;

// Answers questions about the handles of a node, changes selection flags and deletes selected
// points, and holds one shared set of colours. The handle tests and the region selection work on
// the record passed in, while deletion and the closed-contour check act on the global NODES. The
// colours stay all zero until INIT_NODEDRAW has run.
TNODECOLOUR NEWBLUECOLOUR, NEWBLUEBRUSH, NEWBLUEPEN, NEWBLUETHICKPEN;
TNODECOLOUR NEWRHSCOLOUR, NEWRHSBRUSH, NEWRHSPEN;
TNODECOLOUR NEWLHSCOLOUR, NEWLHSBRUSH, NEWLHSPEN;
TNODECOLOUR DARKBLUEPEN, NEWRULERPEN;

void INIT_NODEDRAW() {
  const TNODECOLOUR blue{80, 128, 255}, rhs{128, 255, 128}, lhs{255, 128, 255};
  NEWBLUECOLOUR = NEWBLUEBRUSH = NEWBLUEPEN = NEWBLUETHICKPEN = blue;
  NEWRHSCOLOUR = NEWRHSBRUSH = NEWRHSPEN = rhs;
  NEWLHSCOLOUR = NEWLHSBRUSH = NEWLHSPEN = lhs;
  DARKBLUEPEN = {64, 64, 249};
  // Copies the blue set above, so it has to come after that assignment.
  NEWRULERPEN = NEWBLUECOLOUR;
}

// Handles are stored as offsets from their point, so (0, 0) means there is no handle.
bool HASCONTROL1(const TNODES& r, int slot) { return r.Control1[slot].x != 0 || r.Control1[slot].y != 0; }
bool HASCONTROL2(const TNODES& r, int slot) { return r.Control2[slot].x != 0 || r.Control2[slot].y != 0; }

bool ISSYMMETRIC(const TNODES& r, int slot) {
  const TPOINT a = r.Control1[slot], b = r.Control2[slot];
  return a.x == -b.x && a.y == -b.y && a.x != 0 && a.y != 0;
}

bool CANEXTRACTCONTROL(const TNODES& r, int slot) {
  return r.IsCubic != 0 && (!HASCONTROL1(r, slot) || !HASCONTROL2(r, slot));
}

// A node with one handle can only give the other; with neither, the drag goes to the neighbour
// whose direction is closer in angle, and a tie gives 3.
int32_t EXTRACTCONTROL(const TNODES& r, int c, int k, int32_t x, int32_t y) {
  const int i = NODEREFB(r, c, k);
  if (HASCONTROL1(r, i)) return 3;
  if (HASCONTROL2(r, i)) return 2;
  const TPOINT p = r.Points[i];
  auto dir = [&](const TPOINT& q) {
    return static_cast<int>(ATAN2(static_cast<int16_t>(q.x - p.x), static_cast<int16_t>(q.y - p.y)));
  };
  const int prev = dir(r.Points[PREVREFB(r, c, k)]);
  const int next = dir(r.Points[NEXTREFB(r, c, k)]);
  const int drag = dir(TPOINT{x, y});
  // Differences past a half turn are measured the other way round: 350 against 10 gives 340,
  // folded to 20.
  auto fold = [](int a) {
    a = std::abs(a);
    return a > 180 ? 360 - a : a;
  };
  const int b = fold(drag - prev), w = fold(drag - next);
  return b < w ? 2 : 3;
}

void DELETETTSELECTPOINTS() {
  TNODES& r = NODES;
  int c = 1;
  while (c <= r.NumContours) {
    bool gone = false;
    for (int k = r.ContourCount[c]; k >= 1 && !gone; --k) {
      // A deletion may shorten the contour by more than one point, so k can lie past its new end.
      if (k > r.ContourCount[c]) continue;
      const int i = NODEREF(c, k);
      if (r.PointFlags[i] & PF_SELECTED) {
        int cc = c, kk = k;
        bool on = true;
        DELETEPOINT(cc, kk, on);
        if (cc == 0) {
          gone = true;
          break;
        }
        ADDCONTROL(c);
      }
      if (k <= r.ContourCount[c] && (r.PointFlags[i] & PF_QSELECTED)) {
        int cc = c, kk = k;
        bool on = false;
        DELETEPOINT(cc, kk, on);
        if (cc == 0) {
          gone = true;
          break;
        }
        ADDCONTROL(c);
      }
    }
    // After a contour is gone, c stays put, so that the contour now at that index is examined too.
    if (!gone) ++c;
  }
  CLEANGLYPH();
}

void CHECKSELECTCLOSEDCONTOUR(int c) {
  TNODES& r = NODES;
  if (!validContour(r, c) || !CONTOURCLOSED(c)) return;
  const int first = firstSlot(r, c), last = lastSlot(r, c);
  constexpr uint8_t both = PF_SELECTED | PF_QSELECTED;
  // One end must carry both flags itself; one flag on each end does not count.
  if ((r.PointFlags[first] & both) == both || (r.PointFlags[last] & both) == both) {
    r.PointFlags[first] |= both;
    r.PointFlags[last] |= both;
  }
}

void SELECTREGION(TNODES& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t lx = std::min(x1, x2), hx = std::max(x1, x2);
  const int32_t ly = std::min(y1, y2), hy = std::max(y1, y2);
  for (int c = 1; c <= r.NumContours; ++c)
    for (int i = firstSlot(r, c); i <= lastSlot(r, c); ++i) {
      const TPOINT p = r.Points[i];
      // The bounds are exclusive: with x from 0 to 100, a point at 100 stays out. Flags are only
      // added, so earlier selections remain.
      if (lx < p.x && p.x < hx && ly < p.y && p.y < hy) r.PointFlags[i] |= PF_SELECTED | PF_QSELECTED;
    }
}

}  // namespace NODEDRAW
