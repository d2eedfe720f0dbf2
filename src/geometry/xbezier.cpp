/*
 * Shortens runs of outline nodes through the chain held by BAFIT. A run goes out as absolute
 * points, is simplified there, and comes back as nodes whose handles are again offsets from their
 * node. Send, simplify and retrieve must follow in that order, because the chain between them is
 * shared state and not a parameter. SIMPLIFYNODES drives the three steps over the listed runs and
 * carries the count of removed points forward, since each replacement renumbers the nodes behind
 * it.
 */
#include "geometry/xbezier.h"

#include <cfenv>
#include <vector>

#include "geometry/ba_fit.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_select.h"
#include "model/pascal.h"

namespace XBEZIER {

using namespace NODESUNIT;

namespace {

// Bounds the read loop: a chain that still reports more items after this many is treated as cut
// short.
constexpr int kMaxChainItems = 2001;

struct ChainNode {
  TPOINT pos, in, out;  // handles as absolute positions while reading
  bool hasIn = false, hasOut = false;
};

}  // namespace

int32_t X_BEZIER_SENDNODES(TNODES& n, int first, int last) {
  try {
    BAFIT::BA_Reset();
  } catch (...) {
    return 1;
  }
  for (int i = first; i <= last; ++i) {
    const int32_t x = zelk::wrap16(n.Points[i].x), y = zelk::wrap16(n.Points[i].y);
    // Handles are stored as offsets, so the node position is added. The run's outer handles stay
    // out: nodes 3..4 are sent as node 3, its Control2, Control1 of node 4, node 4.
    if (i > first) BAFIT::BA_Add(x + zelk::wrap16(n.Control1[i].x), y + zelk::wrap16(n.Control1[i].y), 1);
    BAFIT::BA_Add(x, y, 0);
    if (i < last) BAFIT::BA_Add(x + zelk::wrap16(n.Control2[i].x), y + zelk::wrap16(n.Control2[i].y), 1);
  }
  return 0;
}

int32_t X_BEZIER_SIMPLIFY(int32_t maxerror, int32_t limit) {
  fenv_t saved;
  std::feholdexcept(&saved);  // no floating-point trap while the library works
  int32_t result = 0;
  try {
    result = BAFIT::BA_Simplify(maxerror, limit) == 0 ? 0 : 1;
  } catch (...) {
    result = 1;
  }
  // Reached after a caught exception too, so the caller's floating-point environment comes back on
  // both paths.
  std::fesetenv(&saved);
  return result;
}

int32_t X_BEZIER_RETRIEVENODES(TNODES& n, int first, int last) {
  // read the chain: a node, then groups of two controls and a node (a node may follow a node)
  std::vector<BAFIT::BA_ITEM> items;
  bool complete = false;
  BAFIT::BA_ITEM item;
  for (int count = 0; count < kMaxChainItems; ++count) {
    const int32_t more = BAFIT::BA_Get(count == 0 ? 1 : 0, item);
    // Stored before the test, because a result of 0 marks the item just read as the last one.
    items.push_back(item);
    if (more == 0) {
      complete = true;
      break;
    }
  }
  try {
    BAFIT::BA_Reset();
  } catch (...) {
    return 0;
  }
  std::vector<ChainNode> nodes;
  bool wellFormed = true;
  int controlsSinceNode = 0;
  TPOINT second;
  for (const BAFIT::BA_ITEM& it : items) {
    const TPOINT p{it.x, it.y};
    if (it.kind == 0) {
      ChainNode node;
      node.pos = p;
      if (controlsSinceNode == 2) {
        node.in = second;
        node.hasIn = true;
      } else if (controlsSinceNode == 0 && !nodes.empty()) {
        // An outgoing handle on the node itself becomes a zero offset below; the next node's
        // missing incoming handle does too.
        nodes.back().out = nodes.back().pos;  // a straight segment
        nodes.back().hasOut = true;
      }
      nodes.push_back(node);
      controlsSinceNode = 0;
    } else if (nodes.empty() || controlsSinceNode >= 2) {
      // A control before the first node, or a third control in a row.
      wellFormed = false;
    } else {
      if (controlsSinceNode == 0) {
        nodes.back().out = p;
        nodes.back().hasOut = true;
      } else {
        second = p;
      }
      ++controlsSinceNode;
    }
  }
  if (!complete || !wellFormed || controlsSinceNode != 0 || nodes.size() < 2) return 0;
  if (!(nodes.front().pos == n.Points[first]) || !(nodes.back().pos == n.Points[last])) return 0;
  const int newLast = first + static_cast<int>(nodes.size()) - 1;
  const int delta = newLast - last;
  const int end = nextFreeSlot(n);
  // end - 1 is the last slot in use. All checks come before the first write to n, so a refusal
  // leaves the record untouched.
  if (end - 1 + delta > MAXPOINTS) return 0;
  // Shifting reads from this copy, since source and target slots overlap; the old contour table
  // and end node are needed below as well.
  auto copy = newNodes();
  *copy = n;
  for (int p = last + 1; p < end; ++p) slotops::copy(n, p + delta, *copy, p);
  for (size_t k = 0; k < nodes.size(); ++k) {
    const int g = first + static_cast<int>(k);
    const ChainNode& cn = nodes[k];
    n.Points[g] = cn.pos;
    // The first node keeps its incoming handle and flags, which belong to the segment before the
    // run.
    if (k > 0) {
      n.Control1[g] = cn.hasIn ? TPOINT{cn.in.x - cn.pos.x, cn.in.y - cn.pos.y} : TPOINT{};
      n.PointFlags[g] = PF_ONCURVE;
      n.QControl[g] = {};
    }
    if (g < newLast) n.Control2[g] = cn.hasOut ? TPOINT{cn.out.x - cn.pos.x, cn.out.y - cn.pos.y} : TPOINT{};
  }
  // The end node keeps its own flags, replacing the PF_ONCURVE set in the loop.
  n.PointFlags[newLast] = copy->PointFlags[last];
  n.QControl[newLast] = copy->QControl[last];
  for (int c = 1; c <= n.NumContours; ++c) {
    const int s = copy->ContourStart[c];
    // The contour holding the run changes its length; contours starting behind the run only move.
    if (s <= first && s + copy->ContourCount[c] - 1 >= last) {
      n.ContourCount[c] = static_cast<uint16_t>(copy->ContourCount[c] + delta);
      n.Control2[newLast] = copy->Control2[last];
    } else if (s > first) {
      n.ContourStart[c] = static_cast<uint16_t>(s + delta);
    }
  }
  n.NumPoints = static_cast<uint16_t>(nextFreeSlot(n) - 1);
  n.IsCubic = 1;
  // Run 3..9 replaced by four nodes gives newLast 6 and a result of 3.
  return last - newLast;
}

void SIMPLIFYNODES(TNODES& n, const TNODES& original, int32_t maxerror, int32_t limitTenths) {
  n = original;
  int32_t shift = 0;
  // The multiplier is in tenths: 15 with a maximum error of 4 gives a limit of 6.
  const int32_t limit = static_cast<int32_t>(zelk::pround(limitTenths / 10.0 * maxerror));
  for (int i = 1; i < MAXSEGMENTS && SEGMENTS[i].first != 0; ++i) {
    // SEGMENTS holds the original numbering, so the runs must be listed in ascending order. After
    // a first run loses 3 points, a run listed as 10..14 is found at 7..11.
    const int first = SEGMENTS[i].first - shift, last = SEGMENTS[i].last - shift;
    if (first < 1 || last <= first) continue;
    if (X_BEZIER_SENDNODES(n, first, last) != 0) continue;
    if (X_BEZIER_SIMPLIFY(maxerror, limit) != 0) {
      BAFIT::BA_Reset();  // a failed simplification keeps the run
      continue;
    }
    shift += X_BEZIER_RETRIEVENODES(n, first, last);
  }
}

}  // namespace XBEZIER
