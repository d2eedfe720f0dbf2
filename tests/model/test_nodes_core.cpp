// Navigation, flag tests and counters of the outline record.
#include <gtest/gtest.h>

#include <memory>

#include "model/zeropages.h"
#include "test_nodes_support.h"

using namespace NODESUNIT;
using nodestest::addCubic;
using nodestest::addQuad;
using nodestest::QPt;

namespace {

class NodesCore : public ::testing::Test {
 protected:
  void SetUp() override { NODES = TNODES{}; }
};

// A square of 4 nodes, closed (5 slots) or open (5 points).
void square(bool closed) {
  if (closed)
    addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
  else
    addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, -50}}, false);
}

}  // namespace

TEST_F(NodesCore, CountNodes) {
  EXPECT_EQ(COUNTNODES(), 0);
  square(true);
  EXPECT_EQ(COUNTNODES(), 4);
  NODES = TNODES{};
  square(false);
  EXPECT_EQ(COUNTNODES(), 5);
  // quadratic: a closed contour of 3 on-curve points, two of them followed by a control
  NODES = TNODES{};
  addQuad(NODES, {{0, 0, true, true, 50, 80}, {100, 0, true, true, 50, -80}, {100, 100}}, true);
  // 3 real points + 2 controls + closing point (real, not counted)
  EXPECT_EQ(COUNTNODES(), 5);
  // the closing point is not counted whatever flags it carries: as a glyph opens (on-curve), as
  // an outline moved to a master leaves it (the first point's: on-curve, a control following),
  // or none
  for (const uint8_t closing : {uint8_t(PF_ONCURVE), uint8_t(PF_ONCURVE | PF_CURVE), uint8_t(0)}) {
    NODES.PointFlags[lastSlot(NODES, 1)] = closing;
    EXPECT_EQ(COUNTNODES(), 5) << int(closing);
  }
}

TEST_F(NodesCore, PrevAndNextWrapOverTheClosingPoint) {
  NODES.ContourStart[1] = 1;
  addCubic(NODES, {{0, 0}, {0, 0}}, false);  // contour 1: two slots
  const int c = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true);
  const int s = NODES.ContourStart[c];
  ASSERT_EQ(s, 3);
  struct Case { int k, prev, next; } cases[] = {{1, s + 3, s + 1}, {2, s, s + 2}, {3, s + 1, s + 3}, {4, s + 2, s}};
  for (auto cs : cases) {
    EXPECT_EQ(PREVREF(c, cs.k), cs.prev) << cs.k;
    EXPECT_EQ(NEXTREF(c, cs.k), cs.next) << cs.k;
    EXPECT_EQ(PREVREFB(NODES, c, cs.k), cs.prev);
    EXPECT_EQ(NEXTREFB(NODES, c, cs.k), cs.next);
  }
  EXPECT_EQ(NODEREF(c, 5), s + 4);
}

TEST_F(NodesCore, NextRefClosedPastTheEnd) {
  const int closed = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, true);
  const int open = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, false);
  EXPECT_EQ(NEXTREFCLOSED(closed, 4), NODES.ContourStart[closed] + 1);
  EXPECT_EQ(NEXTREFCLOSED(open, 3), NODES.ContourStart[open] + 2);
  EXPECT_EQ(NEXTREFCLOSED(open, 2), NODES.ContourStart[open] + 2);
}

TEST_F(NodesCore, ClosedTest) {
  const int a = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, true);
  const int b = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, false);
  // a TrueType contour of off-curve points only: implied nodes, first and last positions differ
  const int c = addQuad(NODES,
                        {{0, 0, false, true, 0, 100}, {0, 0, false, true, 100, 100}, {0, 0, false, true, 100, 0}},
                        false);
  EXPECT_TRUE(CONTOURCLOSED(a));
  EXPECT_FALSE(CONTOURCLOSED(b));
  EXPECT_TRUE(CONTOURCLOSED(c));
  EXPECT_TRUE(NCONTOURCLOSED(NODES, c));
}

TEST_F(NodesCore, ZeroFlagsKeepsCurveBits) {
  const uint8_t values[] = {0xFF, 0x03, 0xC1, 0x4A, 0x89, 0x00};
  for (int i = 0; i < 6; ++i) NODES.PointFlags[i + 1] = values[i];
  NODES.ComponentFlags[3] = 1;
  ZEROFLAGS(NODES);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(NODES.PointFlags[i + 1], values[i] & 0xE8) << i;  // on-curve, curve, stored-last and linked kept
  EXPECT_EQ(NODES.ComponentFlags[3], 0);
}

TEST_F(NodesCore, HandleTests) {
  struct Case { TPOINT c1, c2; bool sym, has1, has2; } cases[] = {
      {{0, 0}, {0, 0}, false, false, false},
      {{10, 20}, {-10, -20}, true, true, true},
      {{10, 0}, {-10, 0}, false, true, true},  // a zero coordinate: not symmetric
      {{10, 20}, {-10, -21}, false, true, true},
      {{0, 0}, {5, 5}, false, false, true},
  };
  NODES.IsCubic = 1;
  for (auto cs : cases) {
    NODES.Control1[1] = cs.c1;
    NODES.Control2[1] = cs.c2;
    EXPECT_EQ(NODEDRAW::ISSYMMETRIC(NODES, 1), cs.sym);
    EXPECT_EQ(NODEDRAW::HASCONTROL1(NODES, 1), cs.has1);
    EXPECT_EQ(NODEDRAW::HASCONTROL2(NODES, 1), cs.has2);
    EXPECT_EQ(NODEDRAW::CANEXTRACTCONTROL(NODES, 1), !(cs.has1 && cs.has2));
  }
}

TEST_F(NodesCore, SelectionQueries) {
  addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, true);
  const int c2 = addCubic(NODES, {{0, 0}, {0, 100}, {100, 100}}, true);
  EXPECT_FALSE(IFANYSEL(1));
  NODES.PointFlags[NODEREF(c2, 2)] |= PF_QSELECTED;
  EXPECT_FALSE(IFANYSEL(1));
  EXPECT_TRUE(IFANYSEL(2));
  NODES.PointFlags[NODEREF(1, 3)] |= PF_SELECTED;
  NODES.PointFlags[NODEREF(1, 4)] |= PF_SELECTED;  // closing point: counted, not listed
  EXPECT_EQ(COUNTSELECTPOINTS(), 3);
  const SELECTARRAY a = GETSELECTEDARRAY();
  EXPECT_EQ(a[1], 1); EXPECT_EQ(a[2], 3);
  EXPECT_EQ(a[3], 2); EXPECT_EQ(a[4], 2);
  EXPECT_EQ(a[5], 0); EXPECT_EQ(a[6], 0);
}

TEST_F(NodesCore, AbsoluteControlsAndOpenEnds) {
  const int c = addCubic(NODES, {{10, 10, 5, 5, 1, 2}, {100, 10, -3, 4, 7, 7}}, false);
  const int s = NODES.ContourStart[c];
  EXPECT_EQ(PCONTROL2(s), (TPOINT{11, 12}));
  SCONTROL1(s + 1, TPOINT{90, 20});
  EXPECT_EQ(NODES.Control1[s + 1], (TPOINT{-10, 10}));
  CLEANENDPOINTS(c);
  EXPECT_EQ(NODES.Control1[s], (TPOINT{}));
  EXPECT_EQ(NODES.Control2[s + 1], (TPOINT{}));
  EXPECT_EQ(SWAPWORD(0x1234), 0x3412);
}

namespace {

// An outline as the program leaves it: contours of count points, each followed by its closing
// slot, a contour being built in the scratch entry after the last one, components and colour
// layers. Every array of every slot it reaches is set, so a slot left behind shows.
struct Shape {
  const char* name;
  int contours, count, building, components, layers;
};

void fill(TNODES& r, const Shape& s) {
  int slot = 1;
  auto put = [&r](int i) {
    r.Points[i] = {i, -i};
    r.Control1[i] = {i + 1, 2};
    r.Control2[i] = {3, i + 4};
    r.QControl[i] = {i * 5, i};
    r.PointFlags[i] = static_cast<uint8_t>(PF_ONCURVE | (i & 7));
    r.PointHint[i] = static_cast<uint16_t>(i);
  };
  for (int c = 1; c <= s.contours + 1; ++c) {
    const int n = c <= s.contours ? s.count : s.building;
    if (c > s.contours && n == 0) break;
    r.ContourStart[c] = static_cast<uint16_t>(slot);
    r.ContourCount[c] = static_cast<uint16_t>(n);
    r.ContourTag[c] = static_cast<uint16_t>(c);
    for (int t = 0; t <= n; ++t) put(slot + t);
    if (c <= s.contours) slot += n + 1;
  }
  r.NumContours = static_cast<uint16_t>(s.contours);
  r.NumPoints = static_cast<uint16_t>(slot - 1);
  r.NumComponents = static_cast<uint16_t>(s.components);
  for (int k = 1; k <= s.components; ++k) {
    r.Components[k].setGlyph(static_cast<uint16_t>(k + 2));
    r.ComponentFlags[k] = 1;
  }
  r.ColourLayers.layerCount = static_cast<uint16_t>(s.layers);
  for (int l = 1; l <= s.layers; ++l) r.ColourLayers.layers[l] = {static_cast<uint16_t>(l), 1};
  r.OriginX = -5;
  r.AdvanceX = 600;
  r.IsCubic = s.count % 2;
  r.Changed = 1;
  r.Bounds = {10, -10, 500, 0};
}

const Shape kShapes[] = {
    {"empty", 0, 0, 0, 0, 0},
    {"one small contour", 1, 4, 0, 0, 0},
    {"many contours", 40, 60, 0, 0, 0},
    {"contour being built past the points", 3, 10, 30, 0, 0},
    {"composed composite", 5, 12, 0, 3, 0},
    {"colour layers", 2, 8, 0, 0, 4},
    {"full record", 15, MAXPOINTS / 16 - 1, 0, 0, 0},
};

}  // namespace

// Copying or clearing only the used slots gives the same record as a whole copy or a fresh
// record, whatever the target held before.
TEST(NodesUsedPart, CopyAndClearMatchWholeRecords) {
  auto from = newNodes(), to = newNodes(), expected = newNodes(), zero = newNodes();
  for (const Shape& a : kShapes) {
    ZERONODES(*expected);
    fill(*expected, a);
    EXPECT_LE(USEDSLOTS(*expected), MAXPOINTS + 1) << a.name;
    *from = *expected;
    CLEARNODES(*from);
    EXPECT_TRUE(*from == *zero) << "clearing " << a.name;
    *from = *expected;
    CLEARUSED(*from);
    EXPECT_TRUE(*from == *zero) << "clearing the used parts of " << a.name;
    EXPECT_TRUE(zelk::allZero(from.get(), sizeof(TNODES))) << "clearing the used parts of " << a.name;
    for (const Shape& b : kShapes) {
      *from = *expected;
      ZERONODES(*to);
      fill(*to, b);
      COPYNODES(*to, *from);
      EXPECT_TRUE(*to == *expected) << "copying " << a.name << " over " << b.name;
      EXPECT_TRUE(*from == *expected) << "the source of " << a.name << " over " << b.name;
    }
    COPYNODES(*from, *from);
    EXPECT_TRUE(*from == *expected) << "copying " << a.name << " onto itself";
  }
}

// A record from newNodes, or from new, is the cleared record even where the allocator hands back
// memory a record used before (each shape is written into a record that is then freed).
TEST(NodesFreshRecord, NewRecordsAreClearedOnReusedMemory) {
  static const TNODES zero{};
  for (const Shape& s : kShapes) {
    for (int round = 0; round < 3; ++round) {
      {
        auto used = newNodes();
        fill(*used, s);
        auto other = std::make_unique<TNODES>();
        fill(*other, s);
      }
      auto fresh = newNodes();
      EXPECT_TRUE(*fresh == zero) << s.name << " from newNodes, round " << round;
      auto made = std::make_unique<TNODES>();
      EXPECT_TRUE(*made == zero) << s.name << " from new, round " << round;
    }
  }
}
