// Composites made simple before glyphs are deleted: each draws what composite assembly drew of it
// through every level; composites sharing their components are worked out once per glyph; one
// that cannot become a simple glyph refuses the deletion by name and nothing changes.
#include <string>
#include <vector>

#include "glyphstore_fixture.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"

namespace {

using namespace codectest;
using NODESUNIT::TCOMP;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

const Contour kSquare = {{0, 0, true}, {200, 0, true}, {200, 200, true}, {0, 200, true}};
const Contour kArch = {{0, 0, true}, {51, 81, false}, {100, 0, true}};

// A component placed by a matrix of 2.14 values.
TCOMP matrix(uint16_t g, int16_t dx, int16_t dy, int16_t m11, int16_t m12, int16_t m21, int16_t m22) {
  TCOMP c = zelktest::component(g, dx, dy, NODESUNIT::ARGS_ARE_XY_VALUES | NODESUNIT::WE_HAVE_A_TWO_BY_TWO);
  c.setM11(m11);
  c.setM12(m12);
  c.setM21(m21);
  c.setM22(m22);
  return c;
}

class Uncompose : public GlyphStoreTest {
 protected:
  void SetUp() override { makeFont(40); }

  // The points of glyph g as opened, composed when it is a composite, contour by contour.
  static std::vector<std::vector<TPOINT>> drawing(int g) {
    auto n = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(*n, temp, g, false);
    if (n->NumComponents > 0) EXPECT_TRUE(TTHMOD::COMPOSE(temp, *n, g + 1, 0, 9999)) << g;
    std::vector<std::vector<TPOINT>> out;
    for (int j = 1; j <= n->NumContours; ++j)
      out.emplace_back(n->Points.begin() + n->ContourStart[j], n->Points.begin() + n->ContourStart[j] + n->ContourCount[j]);
    return out;
  }

  static std::vector<uint16_t> components(int g) {
    std::vector<uint16_t> out;
    for (const TCOMP& c : TTHMOD::GLYPHCOMPONENTS(g)) out.push_back(c.glyph());
    return out;
  }
};

// square 1 <- moved 3 <- turned 4 (half turn) <- pair 5 (twice) <- 6 (with arch 2); 7 turned
// scaled unevenly; 8 a component after the glyphs deleted; 9 a component naming no glyph.
TEST_F(Uncompose, CompositesMadeSimpleDrawWhatTheyDrewThroughEveryLevel) {
  const struct {
    uint16_t deleted;
    std::vector<int> simple;  // the composites made simple
  } cases[] = {{3, {4, 7}}, {4, {5, 7}}, {5, {6}}};
  for (const auto& c : cases) {
    makeFont(40);
    putSimple(1, {kSquare});
    putSimple(2, {kArch});
    putSimple(20, {kSquare});
    putComposite(3, {component(1, 100, 50)});
    putComposite(4, {matrix(3, 700, 600, -16384, 0, 0, -16384)});
    putComposite(5, {component(4, 0, 0), component(4, 500, -100)});
    putComposite(6, {component(5, 0, 0), component(2, 10, 10)});
    putComposite(7, {matrix(4, 40, 20, 8192, 0, 0, 12288), component(3, 300, 0)});
    putComposite(8, {component(20, 5, 5), component(1, 0, 0)});
    putComposite(9, {component(45, 0, 0), component(20, 0, 0)});
    std::vector<std::vector<std::vector<TPOINT>>> before;
    for (int g = 0; g < 10; ++g) before.push_back(drawing(g));

    ASSERT_EQ(TTHMOD::UNCOMPOSEREMOVED(c.deleted, c.deleted), "") << c.deleted;
    TTHMOD::REMOVEGLYPHS(c.deleted, c.deleted);
    for (int g = 3; g < 10; ++g) {
      if (g == c.deleted) continue;
      const int now = g < c.deleted ? g : g - 1;
      const bool simple = std::find(c.simple.begin(), c.simple.end(), g) != c.simple.end();
      EXPECT_EQ(TTHMOD::ISCOMPOSITE(uint16_t(now)), !simple) << "glyph " << g << ", " << c.deleted << " deleted";
      EXPECT_EQ(drawing(now), before[g]) << "glyph " << g << ", " << c.deleted << " deleted";
    }
    // renumbered to where they went; a component naming no glyph of the font keeps its number
    EXPECT_EQ(components(7), (std::vector<uint16_t>{19, 1}));
    EXPECT_EQ(components(8), (std::vector<uint16_t>{45, 19}));
  }
}

// Fifteen composites, each of eight copies of the next: each is assembled once, not once for each
// of the 8^14 ways down to the last one. When the outline does not fit, the composite is named.
TEST_F(Uncompose, FannedOutCompositesAreWorkedOutOnceAndRefusedByNameWhenTooLarge) {
  const auto fanOut = [](const Contour& bottom) {
    makeFont(40);
    for (int g = 3; g <= 17; ++g) {
      std::vector<TCOMP> copies;
      for (int16_t k = 0; k < 8; ++k) copies.push_back(zelktest::component(uint16_t(g + 1), int16_t(10 * k), 0));
      zelktest::putComposite(g, copies);
    }
    zelktest::putSimple(18, bottom.empty() ? std::vector<Contour>{} : std::vector<Contour>{bottom});
  };
  fanOut({});  // nothing at the bottom: the top draws nothing, as before
  ASSERT_EQ(TTHMOD::UNCOMPOSEREMOVED(4, 4), "");
  EXPECT_FALSE(TTHMOD::ISCOMPOSITE(3));
  EXPECT_TRUE(drawing(3).empty());

  Contour ring;  // 500 points: 64 copies pass the points an outline holds, before its contours
  for (int k = 0; k < 500; ++k) ring.push_back({k, (k % 5) * 20, true});
  fanOut(ring);
  const std::vector<uint8_t> stored = entryBytes(3);
  const std::string refusal =
      "Glyph 4 cannot be deleted: glyph 3 uses it and would become a simple glyph, but its outline would have more "
      "than the 16000 points an outline holds.";
  EXPECT_EQ(TTHMOD::UNCOMPOSEREMOVED(4, 4), refusal);
  EXPECT_EQ(entryBytes(3), stored);  // nothing changed
  EXPECT_EQ(components(5), (std::vector<uint16_t>(8, 6)));
}

TEST_F(Uncompose, NestingAsDeepAsAssemblyGoesIsMadeSimpleDeeperOrLoopsAreRefused) {
  // glyph 3 and 15 composites below it, each moving the square one unit
  for (int g = 3; g <= 18; ++g) putComposite(g, {component(uint16_t(g + 1), 1, 0)});
  putSimple(19, {kSquare});
  ASSERT_EQ(TTHMOD::UNCOMPOSEREMOVED(4, 4), "");
  ASSERT_EQ(drawing(3).size(), 1u);
  EXPECT_EQ(drawing(3)[0][0], (TPOINT{16, 0}));

  makeFont(40);  // one more below
  for (int g = 3; g <= 19; ++g) putComposite(g, {component(uint16_t(g + 1), 1, 0)});
  putSimple(20, {kSquare});
  EXPECT_EQ(TTHMOD::UNCOMPOSEREMOVED(4, 4),
            "Glyph 4 cannot be deleted: glyph 3 uses it and would become a simple glyph, but its components nest "
            "more than 16 levels deep.");

  makeFont(40);
  putSimple(1, {kSquare});
  putComposite(30, {component(31, 0, 0), component(1, 0, 0)});
  putComposite(31, {component(30, 0, 0)});
  putComposite(32, {component(33, 0, 0)});
  putSimple(33, {kSquare});
  EXPECT_EQ(TTHMOD::UNCOMPOSEREMOVED(31, 33),
            "Glyphs 31 to 33 cannot be deleted: glyph 30 uses them and would become a simple glyph, but it contains "
            "itself through its components.");
}

}  // namespace
