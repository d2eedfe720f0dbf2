// Implied on-curve nodes of quadratic outlines: where opening a glyph places them, where
// re-deriving a contour places them, and a node moved with its handles.
#include <string>
#include <vector>

#include "glyphstore_fixture.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"

namespace {

using codectest::Contour;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

class ImpliedNodes : public codectest::GlyphStoreTest {
 protected:
  void open(int g) {
    NODES = NODESUNIT::TNODES{};
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(NODES, temp, static_cast<uint16_t>(g), false);
  }
  void store(int g) {
    NODES.Changed = 1;
    TTHMOD::CLOSEGLYPH(NODES, static_cast<uint16_t>(g));
  }
};

// Runs of off-curve points whose halves are not whole, rising and falling, at the start of a
// contour, in its middle, and a contour of off-curve points only.
const std::vector<std::pair<std::string, Contour>> contours = {
    {"o of a text face", {{627, 991, true}, {479, 991, false}, {307, 760, false}, {307, 559, true}, {307, 358, false},
                          {478, 127, false}, {627, 127, true}, {774, 127, false}, {946, 359, false}}},
    {"starting on two controls", {{101, 0, false}, {200, 101, true}, {101, 201, false}, {0, 100, false}}},
    {"controls only", {{0, 101, false}, {101, 100, false}, {100, 0, false}, {1, 1, false}}},
};

TEST_F(ImpliedNodes, OpeningAndReDerivingPlaceThemAlike) {
  for (const auto& [what, contour] : contours) {
    SCOPED_TRACE(what);
    putSimple(2, {contour});
    open(2);
    const auto opened = NODES.Points;
    NODESUNIT::ADDALLCONTROLS();
    EXPECT_EQ(NODES.Points, opened);
  }
}

// A node moved with its handles (the arrow keys, the move dialog) takes its quadratic controls
// along by exactly its own distance: an implied node lands where it was sent and the glyph holds
// its two controls moved by that distance (an implied node beside it that shares one moves half
// as far); moved back, the glyph is as it was.
TEST_F(ImpliedNodes, ANodeMovedWithItsHandlesCarriesItsControls) {
  for (const auto& [what, contour] : contours) {
    putSimple(2, {contour});
    open(2);
    const int n = NODES.ContourCount[1];
    for (int k = 1; k < n; ++k) {
      SCOPED_TRACE(what + ", node " + std::to_string(k));
      open(2);
      const auto before = NODES.Points;
      const int s = NODESUNIT::NODEREF(1, k), last = NODESUNIT::lastSlot(NODES, 1);
      const bool implied = !(NODES.PointFlags[s] & NODESUNIT::PF_ONCURVE);
      for (const TPOINT d : {TPOINT{523, 0}, TPOINT{-523, 0}, TPOINT{1, -1}, TPOINT{-1, 1}}) {
        const bool closing = k == 1 && NODES.Points[last] == NODES.Points[s];
        NODES.Points[s] = {NODES.Points[s].x + d.x, NODES.Points[s].y + d.y};
        if (closing) NODES.Points[last] = NODES.Points[s];
        NODESUNIT::CARRYCONTROLS(1, k, d.x, d.y);
        NODESUNIT::ADDCONTROL(1);
        if (d.x == 523) {
          EXPECT_EQ(NODES.Points[s], (TPOINT{before[s].x + 523, before[s].y}));
          // an implied node's two controls are the stored points that moved
          if (implied) {
            store(2);
            const Contour got = storedContours(2).at(0);
            ASSERT_EQ(got.size(), contour.size());
            int changed = 0;
            for (size_t j = 0; j < got.size(); ++j) {
              if (got[j].x != contour[j].x) {
                EXPECT_EQ(got[j].x - contour[j].x, 523) << j;
                ++changed;
              }
              EXPECT_EQ(got[j].y, contour[j].y) << j;
            }
            EXPECT_EQ(changed, 2);
            putSimple(2, {contour});
          }
        }
      }
      // to and fro: where it was
      EXPECT_EQ(NODES.Points, before);
      store(2);
      EXPECT_EQ(storedContours(2), std::vector<Contour>{contour});
      putSimple(2, {contour});
    }
  }
}

}  // namespace
