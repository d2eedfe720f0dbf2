// Composite assembly: the composed outline equals its components placed by hand.
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "glyphstore_fixture.h"
#include "model/pascal.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/zeropages.h"

namespace {

using namespace codectest;
using NODESUNIT::TCOMP;
using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

const Contour kSquare = {{0, 0, true}, {101, 0, true}, {101, 103, true}, {0, 103, true}};
const Contour kArch = {{0, 0, true}, {51, 81, false}, {100, 0, true}};

class Compose : public GlyphStoreTest {
 protected:
  void SetUp() override {
    makeFont(40);
    putSimple(1, {kSquare});
    putSimple(2, {kArch, {{300, 0, true}, {400, 0, true}, {350, 90, true}}});
  }

  // A large simple glyph (8) and composites of every kind: nested (3, 4, 9, 11), a cycle after a
  // large component (5, 6), one with a component that holds nothing (12: glyph 39).
  void putMixedComposites() {
    Contour ring;
    for (int k = 0; k < 400; ++k) ring.push_back({k * 3, (k % 7) * 40, k % 3 != 1});
    putSimple(8, {ring, ring});
    putComposite(3, {component(1, 100, 0), component(2, 0, 200)});
    putComposite(4, {component(3, 0, 1000), component(1, 500, 0)});
    putComposite(9, {component(8, 7, 7), component(3, 0, 0), component(8, -5, 9)});
    putComposite(11, {component(9, 0, 0), component(4, 1, 1)});
    putComposite(5, {component(8, 0, 0), component(6, 0, 0)});
    putComposite(6, {component(5, 10, 10)});
    putComposite(12, {component(39, 0, 0), component(1, 0, 0)});
  }

  // Opens and composes glyph g (0-based).
  static bool composeGlyph(int g, TNODES& n, TTHMOD::TEMPGLYPH& temp, int first = 0, int last = 9999) {
    TTHMOD::OPENGLYPH(n, temp, g, false);
    return TTHMOD::COMPOSE(temp, n, g + 1, first, last);
  }

  // The contours of glyph g decoded on their own, each point mapped by f.
  template <typename F>
  static void expectPlaced(const TNODES& got, int firstContour, int tag, int g, F f) {
    auto part = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(*part, temp, g, false);
    for (int j = 1; j <= part->NumContours; ++j) {
      const int k = firstContour + j - 1;
      ASSERT_EQ(got.ContourCount[k], part->ContourCount[j]);
      EXPECT_EQ(got.ContourTag[k], tag);
      for (int t = 0; t < part->ContourCount[j]; ++t) {
        const int s = got.ContourStart[k] + t, o = part->ContourStart[j] + t;
        EXPECT_EQ(got.Points[s], f(part->Points[o], false)) << "contour " << k << " point " << t;
        EXPECT_EQ(got.QControl[s], f(part->QControl[o], false)) << "contour " << k << " point " << t;
        EXPECT_EQ(got.Control2[s], f(part->Control2[o], true)) << "contour " << k << " point " << t;
        EXPECT_EQ(got.PointFlags[s], part->PointFlags[o] & 0xC8);
      }
    }
  }
};

TEST_F(Compose, OffsetsMoveEachComponent) {
  putComposite(3, {component(1, 100, 0), component(2, 0, 200)});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  ASSERT_TRUE(composeGlyph(3, *n, temp));
  ASSERT_EQ(n->NumContours, 3);
  EXPECT_EQ(temp.NUMCONTOURS, 3);
  EXPECT_EQ(n->NumComponents, 2);  // the component records stay
  auto shift = [](int dx, int dy) {
    return [=](TPOINT p, bool handle) { return handle ? p : TPOINT{p.x + dx, p.y + dy}; };
  };
  expectPlaced(*n, 1, 1, 1, shift(100, 0));
  expectPlaced(*n, 2, 2, 2, shift(0, 200));
  // One free slot after every contour.
  EXPECT_EQ(n->ContourStart[2], n->ContourStart[1] + n->ContourCount[1] + 1);
  EXPECT_EQ(n->ContourStart[3], n->ContourStart[2] + n->ContourCount[2] + 1);
  EXPECT_EQ(n->NumPoints, n->ContourStart[3] + n->ContourCount[3]);
}

TEST_F(Compose, MatricesPlaceComponentsAboutTheirOffset) {
  struct Case { const char* name; uint16_t flags; int16_t m11, m12, m21, m22, dx, dy; };
  const Case cases[] = {
      {"uniform half", NODESUNIT::WE_HAVE_A_SCALE, 8192, 0, 0, 8192, 50, 50},
      {"x and y scale", NODESUNIT::WE_HAVE_AN_X_AND_Y_SCALE, 24576, 0, 0, -16384, -30, 7},
      {"two by two", NODESUNIT::WE_HAVE_A_TWO_BY_TWO, 12288, 4096, -6554, 16384, 10, 20},
  };
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const auto& c : cases) {
    for (bool xy : {true, false}) {
      TCOMP comp = component(2, c.dx, c.dy, static_cast<uint16_t>(c.flags | (xy ? NODESUNIT::ARGS_ARE_XY_VALUES : 0)));
      comp.setM11(c.m11); comp.setM12(c.m12); comp.setM21(c.m21); comp.setM22(c.m22);
      putComposite(3, {comp});
      ASSERT_TRUE(composeGlyph(3, *n, temp)) << c.name;
      const long double a = c.m11 / 16384.0L, b = c.m12 / 16384.0L, cc = c.m21 / 16384.0L, d = c.m22 / 16384.0L;
      // Point-number arguments: the component is not moved, and is mapped about the origin.
      const int ox = xy ? c.dx : 0, oy = xy ? c.dy : 0;
      SCOPED_TRACE(std::string(c.name) + (xy ? " offset" : " point numbers"));
      expectPlaced(*n, 1, 1, 2, [&](TPOINT p, bool handle) {
        const auto x = static_cast<int32_t>(zelk::pround(a * p.x + b * p.y));
        const auto y = static_cast<int32_t>(zelk::pround(cc * p.x + d * p.y));
        return handle ? TPOINT{x, y} : TPOINT{ox + x, oy + y};
      });
    }
  }
}

TEST_F(Compose, ComponentRangeAndNesting) {
  putComposite(3, {component(1, 100, 0), component(2, 0, 200)});
  putComposite(4, {component(3, 0, 1000), component(1, 500, 0)});
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  ASSERT_TRUE(composeGlyph(3, *n, temp, 2, 2));
  EXPECT_EQ(n->NumContours, 2);
  EXPECT_EQ(n->ContourTag[1], 2);

  ASSERT_TRUE(composeGlyph(4, *n, temp));
  ASSERT_EQ(n->NumContours, 4);
  auto shift = [](int dx, int dy) {
    return [=](TPOINT p, bool handle) { return handle ? p : TPOINT{p.x + dx, p.y + dy}; };
  };
  expectPlaced(*n, 1, 1, 1, shift(100, 1000));
  expectPlaced(*n, 2, 1, 2, shift(0, 1200));
  expectPlaced(*n, 4, 2, 1, shift(500, 0));
}

TEST_F(Compose, CyclesAndDeepNestingStopWithAnError) {
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  putComposite(5, {component(1, 0, 0), component(6, 0, 0)});
  putComposite(6, {component(5, 10, 10)});
  EXPECT_FALSE(composeGlyph(5, *n, temp));
  EXPECT_EQ(n->NumContours, 1);  // what came before the cycle
  EXPECT_EQ(n->NumPoints, n->ContourCount[1] + 1);
  putComposite(7, {component(7, 0, 0)});
  EXPECT_FALSE(composeGlyph(7, *n, temp));

  // A chain of composites: 10 levels compose, 25 are refused.
  for (int g = 10; g < 35; ++g) putComposite(g, {component(static_cast<uint16_t>(g + 1), 1, 0)});
  putSimple(35, {kSquare});
  ASSERT_TRUE(composeGlyph(26, *n, temp));
  EXPECT_EQ(n->Points[1], (TPOINT{9, 0}));
  EXPECT_FALSE(composeGlyph(10, *n, temp));
}

// The assembly keeps its work records from one composite to the next: what a composite is made
// of never depends on the composites assembled before it, however large, deep or broken.
TEST_F(Compose, ACompositeComposesAlikeWhateverCameBefore) {
  putMixedComposites();
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  const std::vector<int> glyphs = {4, 3, 12};
  std::vector<std::unique_ptr<TNODES>> alone;
  for (int g : glyphs) {
    composeGlyph(g, *n, temp);
    alone.push_back(std::make_unique<TNODES>(*n));
  }
  for (int before : {11, 9, 5, 12, 4}) {
    composeGlyph(before, *n, temp);
    for (size_t i = 0; i < glyphs.size(); ++i) {
      composeGlyph(glyphs[i], *n, temp);
      EXPECT_TRUE(*n == *alone[i]) << "glyph " << glyphs[i] << " after " << before;
    }
  }
}

// While component outlines are kept, every composite (nested, broken, cyclic, with a large or
// an empty component) comes out as it does with each component opened afresh, whether its
// components are opened for the first time or copied from what was kept.
TEST_F(Compose, KeptComponentOutlinesComposeAlike) {
  putMixedComposites();
  const std::vector<int> glyphs = {4, 3, 9, 11, 5, 12};
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  std::vector<std::unique_ptr<TNODES>> alone;
  std::vector<bool> results;
  for (int g : glyphs) {
    results.push_back(composeGlyph(g, *n, temp));
    alone.push_back(std::make_unique<TNODES>(*n));
  }
  const TTHMOD::ComponentOutlines kept;
  for (int pass = 1; pass <= 2; ++pass) {
    for (size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_EQ(composeGlyph(glyphs[i], *n, temp), results[i]) << "glyph " << glyphs[i] << " pass " << pass;
      EXPECT_TRUE(*n == *alone[i]) << "glyph " << glyphs[i] << " pass " << pass;
    }
  }
}

// A conversion opens glyph after glyph into one record: each glyph is opened, composed and
// stored, and the record is then cleared through its used parts only (CLEARUSED). That leaves the
// record all zero, and the next glyph opens as into a fresh record, whatever came before: more
// contours or components, nested components, contours that storing removes, or nothing at all.
TEST_F(Compose, ARecordClearedThroughItsUsedPartsOpensTheNextGlyphAsAFreshOne) {
  const Contour dot = {{5, 5, true}};
  const struct {
    const char* name;
    int before, after;
  } cases[] = {
      {"simple, then simple", 2, 1},
      {"simple, then composite", 1, 3},
      {"composite, then simple", 3, 1},
      {"nested composite, then simple", 11, 2},
      {"nested composite, then composite", 4, 3},
      {"empty, then simple", 39, 1},
      {"simple, then empty", 2, 39},
      {"many contours, then few", 8, 1},
      {"many contours composed, then few", 9, 2},
      {"contours removed when stored, then few", 13, 1},
      {"components, then none", 12, 39},
  };
  auto n = NODESUNIT::newNodes();
  auto afresh = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const int postscript : {0, 1}) {
    for (const bool keep : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (postscript ? ", cubic" : "") << (keep ? ", kept" : ""));
        makeFont(40);
        putSimple(1, {kSquare});
        putSimple(2, {kArch, {{300, 0, true}, {400, 0, true}, {350, 90, true}}});
        putMixedComposites();
        putSimple(13, {kSquare, dot, kArch, dot, dot});
        NODESUNIT::FPOSTSCRIPT = postscript;
        std::optional<TTHMOD::ComponentOutlines> kept;
        if (keep) kept.emplace();
        NODESUNIT::ZERONODES(*n);
        TTHMOD::OPENGLYPH(*n, temp, c.before, false, true);
        if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, *n, c.before + 1, 0, 9999);
        n->Changed = 1;
        TTHMOD::CLOSEGLYPH(*n, static_cast<uint16_t>(c.before));
        NODESUNIT::CLEARUSED(*n);
        EXPECT_TRUE(zelk::allZero(n.get(), sizeof(TNODES)));
        TTHMOD::OPENGLYPH(*n, temp, c.after, false, true);
        const bool composed = temp.NUMCOMPONENTS == 0 || TTHMOD::COMPOSE(temp, *n, c.after + 1, 0, 9999);
        kept.reset();
        // the same glyph opened into a record cleared whole
        TTHMOD::OPENGLYPH(*afresh, temp, c.after, false);
        EXPECT_EQ(composed, temp.NUMCOMPONENTS == 0 || TTHMOD::COMPOSE(temp, *afresh, c.after + 1, 0, 9999));
        EXPECT_TRUE(*n == *afresh);
      }
    }
  }
}

// A component stored anew while outlines are kept (a conversion stores glyph after glyph) is
// read again as stored: composites assembled afterwards come out as with every component opened
// afresh, whether the composite holds the stored glyph directly, nested or not at all.
TEST_F(Compose, StoringAKeptComponentReadsItAgain) {
  putMixedComposites();
  struct Case {
    int stored;     // the simple glyph stored anew (moved by 7, -3)
    int composite;  // the composite assembled before and after
  };
  const Case cases[] = {{1, 3}, {2, 3}, {1, 4}, {8, 9}, {2, 11}, {1, 12}, {8, 3}};
  auto n = NODESUNIT::newNodes();
  auto edited = NODESUNIT::newNodes();
  auto afresh = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", composite " << c.composite);
    bool result = false;
    {
      const TTHMOD::ComponentOutlines kept;
      composeGlyph(c.composite, *n, temp);
      TTHMOD::OPENGLYPH(*edited, temp, c.stored, false);
      for (int i = 1; i <= edited->NumPoints; ++i) {
        edited->Points[i].x += 7;
        edited->Points[i].y -= 3;
        edited->QControl[i].x += 7;
        edited->QControl[i].y -= 3;
      }
      edited->Changed = 1;
      TTHMOD::CLOSEGLYPH(*edited, static_cast<uint16_t>(c.stored));
      result = composeGlyph(c.composite, *n, temp);
    }
    EXPECT_EQ(result, composeGlyph(c.composite, *afresh, temp));
    EXPECT_TRUE(*n == *afresh);
  }
}

TEST_F(Compose, VariationLocationMovesComponentsAndComposite) {
  putComposite(3, {component(1, 0, 0), component(2, 0, 0)});
  std::vector<int> moved;
  TTHMOD::INTERPOLATESEAM = [&](TNODES& nodes, uint16_t, uint16_t g, const TTHMOD::TTUPLES& t) {
    moved.push_back(g);
    for (int i = 1; i <= nodes.NumPoints; ++i) nodes.Points[i].x += t[0];
    return true;
  };
  TTHMOD::TTUPLES at{};
  at[0] = 7;
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*n, temp, 3, false);
  EXPECT_TRUE(TTHMOD::COMPOSEVAR(temp, *n, 4, 0, 9999, 1, &at));
  TTHMOD::INTERPOLATESEAM = nullptr;
  EXPECT_EQ(moved, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(n->Points[1].x, 14);  // moved with its component, then with the composite
}

}  // namespace
