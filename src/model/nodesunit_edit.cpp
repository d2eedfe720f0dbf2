// Structural edits of the working outline NODES.
#include "model/nodesunit_edit.h"

#include <algorithm>
#include <vector>

#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"

namespace NODESUNIT {

namespace {

// Handles are offsets from their point, so (0, 0) stands for no handle, and the segment on that
// side counts as straight.
bool hasControl(int16_t x, int16_t y) { return x != 0 || y != 0; }

// Shifts ContourStart of every contour after c by delta.
void shiftStarts(TNODES& r, int c, int delta) {
  for (int j = c + 1; j <= r.NumContours; ++j) r.ContourStart[j] = static_cast<uint16_t>(r.ContourStart[j] + delta);
}

}  // namespace

// ---- appending and inserting -----------------------------------------------------------------

bool ADDPOINT(int c, int16_t x, int16_t y, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y) {
  // Appends to contour c, or starts a new contour when c names none; PSTOTT relies on this by
  // passing NumContours + 1. Nothing changes when it returns false. QControl of the new slot is
  // not written, so a caller that needs a control there stores it afterwards.
  TNODES& r = NODES;
  if (r.NumPoints >= MAXPOINTS || nextFreeSlot(r) > MAXPOINTS) return false;
  if (c > r.NumContours || c < 1) {
    if (r.NumContours >= MAXCONTOURS) return false;
    const int nc = r.NumContours + 1;
    const int s = nextFreeSlot(r);
    r.ContourStart[nc] = static_cast<uint16_t>(s);
    r.ContourCount[nc] = 1;
    r.PointFlags[s] = PF_ONCURVE;
    r.Points[s] = {x, y};
    r.Control1[s] = {c1x, c1y};
    r.Control2[s] = {c2x, c2y};
    r.NumContours = static_cast<uint16_t>(nc);
    ++r.NumPoints;
    return true;
  }
  const int m = r.ContourStart[c] + r.ContourCount[c];
  if (c < r.NumContours) {
    // Contours lie back to back, so the later ones must make room first. With contours of 3 and 4
    // points and c = 1, m is 4 and NumPoints 7: slots 4..7 move to 5..8 and the second contour's
    // start goes from 4 to 5.
    slotops::move(r, m, m + 1, r.NumPoints - m + 1);
    shiftStarts(r, c, 1);
  }
  r.PointFlags[m] = PF_ONCURVE;
  r.Points[m] = {x, y};
  r.Control1[m] = {c1x, c1y};
  r.Control2[m] = {c2x, c2y};
  ++r.ContourCount[c];
  ++r.NumPoints;
  if (hasControl(c2x, c2y)) r.PointFlags[m] = PF_ONCURVE | PF_CURVE;
  // The curve bit sits on the point where a segment starts, so an incoming handle marks the point
  // before. Both flag bytes are overwritten here, not merged, which also drops a selection mark on
  // that point.
  if (hasControl(c1x, c1y) && r.ContourCount[c] > 1) r.PointFlags[m - 1] = PF_ONCURVE | PF_CURVE;
  return true;
}

// Lengthens contour c by n slots at its end and moves later contours up. The new slots keep
// whatever they held, so the caller must fill every array of each one, as doubleContour does.
bool ADDSPACE(int c, int n) {
  TNODES& r = NODES;
  if (!validContour(r, c) || n < 0 || r.NumPoints + n > MAXPOINTS) return false;
  const int after = r.ContourStart[c] + r.ContourCount[c];
  if (c < r.NumContours) {
    slotops::move(r, after, after + n, r.NumPoints - after + 1);
    shiftStarts(r, c, n);
  }
  r.ContourCount[c] = static_cast<uint16_t>(r.ContourCount[c] + n);
  r.NumPoints = static_cast<uint16_t>(r.NumPoints + n);
  return true;
}

bool ADDPOINTINSIDE(int c, int k, int16_t x, int16_t y, int16_t c1x, int16_t c1y, int16_t c2x,
                    int16_t c2y) {
  TNODES& r = NODES;
  if (c > r.NumContours || c < 1 || k >= r.ContourCount[c]) return ADDPOINT(c, x, y, c1x, c1y, c2x, c2y);
  // Appending first reuses ADDPOINT's limit checks and its shifting of later contours; the contour
  // then has a spare slot at its end, and the move below overwrites the point put there.
  if (!ADDPOINT(c, x, y, c1x, c1y, c2x, c2y)) return false;
  const int s = NODEREF(c, k);  // slot of point k; the old points k+1..count move up by one
  const int oldCount = r.ContourCount[c] - 1;
  // With 5 old points and k = 2, points 3..5 move up one slot and the new point becomes number 3.
  slotops::move(r, s + 1, s + 2, oldCount - k);
  const int n = s + 1;
  r.PointFlags[n] = hasControl(c2x, c2y) ? (PF_ONCURVE | PF_CURVE) : PF_ONCURVE;
  r.Points[n] = {x, y};
  r.Control1[n] = {c1x, c1y};
  r.Control2[n] = {c2x, c2y};
  return true;
}

// Appends a control. If the last point already has one, two controls follow each other and an
// implied node is needed between them; otherwise the control goes to the last point itself.
void ADDNEWOFFPOINT(int c, int16_t x, int16_t y) {
  TNODES& r = NODES;
  if (!validContour(r, c) || r.ContourCount[c] == 0) return;
  const int i = lastSlot(r, c);
  if (r.PointFlags[i] & PF_CURVE) {
    // The position passed is provisional: ADDCONTROL puts the implied node midway between the two
    // controls. With (100, 0) followed by (200, 100) it lands on (150, 50).
    if (!ADDPOINT(c, x, y, 0, 0, 0, 0)) return;
    const int n = lastSlot(r, c);
    r.PointFlags[n] = PF_CURVE;  // an implied node
    r.QControl[n] = {x, y};
  } else {
    r.QControl[i] = {x, y};
    r.PointFlags[i] |= PF_CURVE;
  }
  ADDCONTROL(c);
}

// With onflag set, c and k name the node of a slot, otherwise its control. The new control goes
// directly after the named one, and on return c, k and onflag name the new control.
void ADDNEWOFFPOINTINSIDE(int& c, int& k, bool& onflag, int16_t x, int16_t y) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  if (!onflag || (r.PointFlags[i] & PF_CURVE)) {
    // Taken before the insertion because the old control may have to change slots: a control added
    // directly after a node precedes the one the node had, which then passes to the new implied
    // node.
    const TPOINT remembered = r.QControl[i];
    if (!ADDPOINTINSIDE(c, k, 0, 0, 0, 0, 0, 0)) return;
    r.PointFlags[i + 1] = PF_CURVE;
    if (onflag) {
      r.QControl[i] = {x, y};
      r.QControl[i + 1] = remembered;
    } else {
      r.QControl[i + 1] = {x, y};
      ++k;
    }
    ADDCONTROL(c);
  } else {
    r.PointFlags[i] |= PF_CURVE;
    r.QControl[i] = {x, y};
    ADDCONTROL(c);
  }
  onflag = false;
}

// Adds a real node after the node or control named by c, k and onflag. An implied node that is
// named, or that follows the named control, is turned into a real one at (x, y), so no slot is
// added.
void ADDNEWONPOINTINSIDE(int& c, int& k, bool& onflag, int16_t x, int16_t y) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  if (!(r.PointFlags[i] & PF_ONCURVE) && onflag) {
    r.PointFlags[i] |= PF_ONCURVE;
    r.Points[i] = {x, y};
  } else if ((r.PointFlags[i] & PF_CURVE) && !onflag && k < r.ContourCount[c] &&
             !(r.PointFlags[i + 1] & PF_ONCURVE)) {
    r.PointFlags[i + 1] |= PF_ONCURVE;
    r.Points[i + 1] = {x, y};
    ++k;
  } else {
    const TPOINT rq = r.QControl[i];
    const uint8_t rf = r.PointFlags[i];
    if (!ADDPOINTINSIDE(c, k, x, y, 0, 0, 0, 0)) return;
    // After a node, the new node takes over the curve that left it and the piece before it becomes
    // straight. After a control, the curve stays with slot i and now ends at the new node.
    if (onflag) {
      r.PointFlags[i] &= static_cast<uint8_t>(~PF_CURVE);
      r.QControl[i + 1] = rq;
      r.PointFlags[i + 1] |= rf & PF_CURVE;
    }
    ADDCONTROL(c);
    ++k;
  }
  onflag = true;
}

// ---- removing --------------------------------------------------------------------------------

void REMOVEPOINT(int& c, int& k, bool) {
  // On success c and k name the point before the removed one, so k is 0 once the first point of an
  // open contour is gone. Both become 0 when the contour itself disappears, and callers test c for
  // that.
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int first = firstSlot(r, c);
  // A closed contour stores its first node again at the end. Removing the closing copy instead
  // keeps the first slot and its outgoing control in place.
  if (k == 1 && r.Points[first] == r.Points[lastSlot(r, c)]) k = r.ContourCount[c];
  // An open quadratic contour that starts with a curve keeps its first point: the call returns
  // with nothing changed.
  if (!r.IsCubic && k == 1 && (r.PointFlags[first] & PF_CURVE) && r.ContourCount[c] > 1) return;
  if (r.ContourCount[c] == 1 && k == 1) {
    DELETECONTOUR(c);
    c = 0;
    k = 0;
    return;
  }
  const int i = NODEREF(c, k);
  const int usedBefore = USEDSLOTS(r);
  // With 7 points and i = 3, slots 4..7 move down to 3..6. The counts must still be the old ones
  // here, since NumPoints gives the length of the move.
  slotops::move(r, i + 1, i, r.NumPoints - i);
  --r.ContourCount[c];
  --r.NumPoints;
  --k;
  shiftStarts(r, c, -1);
  // the slot the points moved down from is no longer reached: cleared, so that a record cleared
  // through its used slots is clear everywhere
  slotops::clear(r, USEDSLOTS(r), usedBefore - USEDSLOTS(r));
}

// With onflag set the node of slot k is deleted, otherwise its control. Afterwards c, k and onflag
// name a neighbouring node or control, which CHANGEOFFONPOINT uses as the place to insert.
void DELETEPOINT(int& c, int& k, bool& onflag) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  if (onflag) {
    // A node between two curves needs no removal: without its on-curve bit it is implied by the
    // controls on either side.
    if (k > 1 && (r.PointFlags[i] & PF_CURVE) && (r.PointFlags[i - 1] & PF_CURVE)) {
      r.PointFlags[i] &= static_cast<uint8_t>(~PF_ONCURVE);  // becomes an implied node
      --k;
      onflag = false;
      return;
    }
    const uint8_t rf = r.PointFlags[i];
    const TPOINT rq = r.QControl[i];
    const int oldK = k;
    REMOVEPOINT(c, k);
    if (c == 0) return;
    if (k >= 1 && (r.PointFlags[NODEREF(c, k)] & PF_CURVE)) onflag = false;
    // The removed node had a straight segment before it and a curve after it. The control moves to
    // the previous point, so A to B straight and B to C over Q become one curve from A to C over
    // Q.
    if ((rf & PF_CURVE) && oldK != 1) {
      r.PointFlags[i - 1] |= PF_CURVE;
      r.QControl[i - 1] = rq;
      onflag = true;
    }
    return;
  }
  if (r.PointFlags[i] & PF_ONCURVE) {
    r.PointFlags[i] &= static_cast<uint8_t>(~PF_CURVE);
    onflag = true;
    // An implied node needs a control on both sides. When the first of two goes, the node goes too
    // and its control moves to slot i: A, Q1, implied, Q2, B becomes A, Q2, B.
    if (k < r.ContourCount[c] && !(r.PointFlags[i + 1] & PF_ONCURVE)) {
      const uint8_t nf = r.PointFlags[i + 1];
      const TPOINT nq = r.QControl[i + 1];
      // Copies, because REMOVEPOINT changes its arguments and the caller's c and k must stay on
      // this node.
      int cc = c, kk = k + 1;
      REMOVEPOINT(cc, kk);
      r.PointFlags[i] = static_cast<uint8_t>(PF_ONCURVE | (nf & PF_CURVE));
      r.QControl[i] = nq;
    }
  } else {
    REMOVEPOINT(c, k);
  }
}

void CHANGEOFFONPOINT(int& c, int& k, bool& onflag, bool newflag) {
  TNODES& r = NODES;
  if (!validContour(r, c) || k < 1 || k > r.ContourCount[c]) return;
  const int i = NODEREF(c, k);
  if (onflag) {
    // The position is read before the deletion, which may reuse the slot. The point is then put
    // back as the other kind at the place DELETEPOINT reports.
    const TPOINT p = r.Points[i];
    DELETEPOINT(c, k, onflag);
    if (c != 0) ADDNEWOFFPOINTINSIDE(c, k, onflag, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
  } else {
    const TPOINT q = r.QControl[i];
    DELETEPOINT(c, k, onflag);
    if (c != 0) ADDNEWONPOINTINSIDE(c, k, onflag, static_cast<int16_t>(q.x), static_cast<int16_t>(q.y));
  }
  onflag = newflag;
}

void DELETESELECTPOINTS() {
  TNODES& r = NODES;
  int c = 1;
  while (c <= r.NumContours) {
    bool gone = false;
    // Counting down means that a removal renumbers points already visited, not those still to
    // come.
    for (int k = r.ContourCount[c]; k >= 1; --k) {
      if (k > r.ContourCount[c]) continue;
      if (r.PointFlags[NODEREF(c, k)] & (PF_SELECTED | PF_QSELECTED)) {
        int cc = c, kk = k;
        REMOVEPOINT(cc, kk);
        if (cc == 0) {
          gone = true;  // the next contour moves into this number
          break;
        }
      }
    }
    if (!gone) ++c;
  }
  CLEANGLYPH();
}

void DELETECONTOUR(int c) {
  TNODES& r = NODES;
  if (!validContour(r, c)) return;
  // the slots the outline no longer uses (with the two after them, which USEDSLOTS counts) and
  // the contour entries past the new scratch entry are cleared, so that a record cleared through
  // its used parts (CLEARUSED) is clear everywhere
  const int oldEnd = nextFreeSlot(r) + 2;
  // The destructor runs at each return below, after the counts have been updated, so one piece of
  // code clears the freed part for every case. With 9 points of which 4 go, oldEnd is 12 and slots
  // 6..11 are zeroed.
  struct ClearFreed {
    TNODES& r;
    int oldEnd, oldContours;
    ~ClearFreed() {
      slotops::clear(r, nextFreeSlot(r), oldEnd - nextFreeSlot(r));
      for (int j = r.NumContours + 2; j <= std::min(oldContours + 1, MAXCONTOURS + 1); ++j)
        r.ContourStart[j] = r.ContourCount[j] = r.ContourTag[j] = 0;
    }
  } clearFreed{r, oldEnd, r.NumContours};
  if (r.NumContours <= 1) {
    r.NumContours = 0;
    r.NumPoints = 0;
    return;
  }
  const int count = r.ContourCount[c];
  if (c == r.NumContours) {
    r.NumPoints = static_cast<uint16_t>(r.NumPoints - count);
    --r.NumContours;
    return;
  }
  const int s = r.ContourStart[c];
  const int after = s + count;
  // With counts 3, 4, 2 and c = 2, slots 8..9 move down to 4..5 and the third contour's start goes
  // from 8 to 4. NumContours must still be the old number, as nextFreeSlot reads it.
  slotops::move(r, after, s, nextFreeSlot(r) - after);
  for (int j = c; j < r.NumContours; ++j) {
    r.ContourCount[j] = r.ContourCount[j + 1];
    r.ContourStart[j] = static_cast<uint16_t>(r.ContourStart[j + 1] - count);
    r.ContourTag[j] = r.ContourTag[j + 1];
  }
  --r.NumContours;
  int sum = 0;
  for (int j = 1; j <= r.NumContours; ++j) sum += r.ContourCount[j];
  r.NumPoints = static_cast<uint16_t>(sum);
}

void DELETECOMPONENT(int k) {
  TNODES& r = NODES;
  if (k < 1 || k > r.NumComponents) return;
  // Flags move together with their components, and the order of the remaining ones is kept.
  for (int j = k; j < r.NumComponents; ++j) {
    r.Components[j] = r.Components[j + 1];
    r.ComponentFlags[j] = r.ComponentFlags[j + 1];
  }
  --r.NumComponents;
}

// Deletes contours that enclose and draw nothing: fewer than two points, or two points that
// CONTOURCLOSED reports as closed. The result tells whether any were deleted.
bool CLEANGLYPH() {
  TNODES& r = NODES;
  bool any = false;
  int c = 1;
  while (c <= r.NumContours) {
    const int n = r.ContourCount[c];
    if (n < 2 || (n == 2 && CONTOURCLOSED(c))) {
      // c is not advanced, because the next contour takes over this number.
      DELETECONTOUR(c);
      any = true;
    } else {
      ++c;
    }
  }
  return any;
}

// ---- direction and start point ----------------------------------------------------------------

void REVERSECONTOURB(TNODES& r, int c) {
  if (!validContour(r, c)) return;
  const int n = r.ContourCount[c];
  const int s = r.ContourStart[c];
  if (n < 1) return;
  struct Slot {
    TPOINT p, q, c1, c2;
    uint8_t f;
  };
  // The reversed points are built aside, since each one needs its neighbour's control and flags
  // from before the change.
  std::vector<Slot> tmp(n);
  for (int i = 0; i < n; ++i) {
    const int src = s + i;
    // A control belongs to the segment that leaves its point. Reversed, the segment from A to B
    // leaves B, so B takes the control and curve bit of A, the point before it. The two cubic
    // handles stay with their point and swap roles.
    const int before = (i == 0) ? s + n - 1 : src - 1;
    Slot& d = tmp[n - 1 - i];
    d.p = r.Points[src];
    d.c1 = r.Control2[src];
    d.c2 = r.Control1[src];
    d.q = r.QControl[before];
    // the reversed contour is stored from its first node's point
    d.f = static_cast<uint8_t>((r.PointFlags[src] & ~(PF_CURVE | PF_QSELECTED | PF_STOREDLAST)) |
                               (r.PointFlags[before] & (PF_CURVE | PF_QSELECTED)));
  }
  for (int i = 0; i < n; ++i) {
    r.Points[s + i] = tmp[i].p;
    r.QControl[s + i] = tmp[i].q;
    r.Control1[s + i] = tmp[i].c1;
    r.Control2[s + i] = tmp[i].c2;
    r.PointFlags[s + i] = tmp[i].f;
  }
}

void REVERSECONTOUR(int c) { REVERSECONTOURB(NODES, c); }

void SETFIRSTNODEB(TNODES& r, int k, int c) {
  if (!validContour(r, c)) return;
  const int n = r.ContourCount[c];
  // Point n repeats point 1 on a closed contour, so choosing either would change nothing, and an
  // open contour has no other possible start.
  if (k <= 1 || k >= n || !NCONTOURCLOSED(r, c)) return;
  const int s = r.ContourStart[c];
  // A contour starts at a real node, so an implied one is made real at its current position.
  r.PointFlags[s + k - 1] |= PF_ONCURVE;
  // the contour is stored from its new first node's point
  for (int i = s; i <= s + n - 1; ++i) r.PointFlags[i] &= static_cast<uint8_t>(~PF_STOREDLAST);
  auto tmp = newNodes();
  int d = s;
  // With n = 5 and k = 3 the new order is 3, 4, 1, 2, 3: the old closing copy is dropped and a
  // copy of the new first node closes the contour, so the count stays the same.
  for (int j = k; j <= n - 1; ++j) slotops::copy(*tmp, d++, r, s + j - 1);
  for (int j = 1; j <= k - 1; ++j) slotops::copy(*tmp, d++, r, s + j - 1);
  slotops::copy(*tmp, d, *tmp, s);
  // No segment leaves the closing copy, so it carries no curve bit.
  tmp->PointFlags[d] = static_cast<uint8_t>(tmp->PointFlags[s] & ~PF_CURVE);
  for (int j = s; j <= d; ++j) slotops::copy(r, j, *tmp, j);
}

// ---- doubling an open path --------------------------------------------------------------------

namespace {

// Makes a closed contour by walking back along the path: n points become 2n + 1, so A, B, C turns
// into A, B, C, C, B, A, A. It fails without changes when the extra slots do not fit.
bool doubleContour(int c, bool quadratic) {
  TNODES& r = NODES;
  if (!validContour(r, c)) return false;
  const int n = r.ContourCount[c];
  if (n < 1 || !ADDSPACE(c, n + 1)) return false;
  const int s = r.ContourStart[c];
  auto at = [&](int k) { return s + k - 1; };
  for (int j = 1; j <= n; ++j) {
    const int src = at(n - j + 1);
    const int dst = at(n + j);
    r.Points[dst] = r.Points[src];
    r.Control1[dst] = r.Control2[src];
    r.Control2[dst] = r.Control1[src];
    if (quadratic) {
      // As in REVERSECONTOURB, a returning segment takes its control from the point before its
      // source.
      const int before = (src == at(1)) ? at(n) : src - 1;
      r.QControl[dst] = r.QControl[before];
      r.PointFlags[dst] = static_cast<uint8_t>((r.PointFlags[src] & PF_ONCURVE) | 3 |
                                               (r.PointFlags[before] & PF_CURVE));
    } else {
      r.QControl[dst] = {};
      r.PointFlags[dst] = 3;
    }
  }
  const int e = at(2 * n + 1);
  r.Points[e] = r.Points[at(1)];
  r.Control2[e] = r.Control2[at(1)];
  r.Control1[e] = {};
  r.QControl[e] = {};
  r.PointFlags[e] = quadratic ? static_cast<uint8_t>((r.PointFlags[at(1)] & PF_ONCURVE) | 3) : 3;
  // The last two points coincide, so the handles between them are zeroed; the loop had copied the
  // first point's incoming handle to this one.
  r.Control2[at(2 * n)] = {};
  r.Control1[at(1)] = {};
  return true;
}

}  // namespace

// This form clears the quadratic controls of the added points, while DOUBLECONTOURTTF carries them
// and their curve bits back along the path.
bool DOUBLECONTOUR(int c) { return doubleContour(c, false); }
bool DOUBLECONTOURTTF(int c) { return doubleContour(c, true); }

}  // namespace NODESUNIT
