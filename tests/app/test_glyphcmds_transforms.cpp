// Rotate, stretch and skew of the selection, component transforms and the flips.
#include <cmath>
#include <numbers>

#include "app/test_session_support.h"
#include "app/zelk3_transforms.h"
#include "app/zelk3_undocmds.h"
#include "model/nodesunit.h"
#include "model/tthmod_compose.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

class TransformTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ZELK3::FOPEN = true;
    makeFont(4);
  }
  // Glyph 1 (index 1): a square; glyph 3 (index 2): a composite of glyph index 1.
  void composite(int16_t m11 = 0x4000, int16_t m22 = 0x4000, bool scaled = false, uint16_t flags = 0,
                 int16_t dx = 50) {
    putSimple(1, {square(0, 0, 100)});
    NODESUNIT::TCOMP c = component(1, dx, 0);
    c.setFlags(c.flags() | flags);
    if (scaled) {
      c.setFlags(c.flags() | NODESUNIT::WE_HAVE_A_TWO_BY_TWO);
      c.setM11(m11);
      c.setM22(m22);
    }
    putComposite(2, {c});
    ZELK3::GGG = 3;
    ASSERT_TRUE(ZELK3::GETGLYPH(3, 0));
    ASSERT_EQ(NODES.NumComponents, 1);
  }
  // Selects everything and takes the snapshot the tools take before a transform.
  void prepare(int tool, int cx, int cy, double v1, double v2) {
    ZELK3::CHECKSELECTS();
    ZELK3::SAVEUNDO();
    DIABASE::TRANINFO = {1, tool, cx, cy, v1, v2};
  }
  static TPOINT pointAt(int c, int k) { return NODES.Points[NODESUNIT::NODEREF(c, k)]; }
};

TEST_F(TransformTest, RotateStretchAndSkewWorkFromTheSnapshot) {
  putSimple(0, {{{100, 0}, {100, 50}, {150, 50}}});
  ZELK3::GGG = 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(1, 0));
  prepare(12, 0, 0, 90, 0);
  ZELK3::DOROTATE();
  EXPECT_EQ(pointAt(1, 1), (TPOINT{0, -100}));
  // a live update of the same drag starts again from the snapshot, not from the result
  DIABASE::TRANINFO.V1 = 180;
  ZELK3::DOROTATE();
  EXPECT_EQ(pointAt(1, 1), (TPOINT{-100, 0}));

  NODES = ZELK3::NODESUNDO;
  NODES.Points[NODESUNIT::NODEREF(1, 1)] = {20, 20};
  ZELK3::SAVEUNDO();
  DIABASE::TRANINFO = {1, 13, 10, 10, 200, 50};
  const auto m = ZELK3::DOSTRETCH();
  EXPECT_EQ(pointAt(1, 1), (TPOINT{30, 15}));
  EXPECT_DOUBLE_EQ(double(m.m11), 2.0);
  EXPECT_DOUBLE_EQ(double(m.m22), 0.5);

  DIABASE::TRANINFO = {1, 14, 0, 0, 85, -95};
  ZELK3::DOSKEW();
  EXPECT_EQ(DIABASE::TRANINFO.V1, 80);
  EXPECT_EQ(DIABASE::TRANINFO.V2, -80);
  // a positive x angle slants the upper part to the right: (20, 20) moves right
  EXPECT_GT(pointAt(1, 1).x, 20);
}

TEST_F(TransformTest, MaxoutClampsToTheComponentRange) {
  NODESUNIT::TTRANS m{2.5L, -3.0L, 0.0L, 1.0L};
  EXPECT_TRUE(ZELK3::MAXOUT(m));
  EXPECT_DOUBLE_EQ(double(m.m11), 2.0);
  EXPECT_DOUBLE_EQ(double(m.m12), -2.0);
  NODESUNIT::TTRANS id;
  EXPECT_FALSE(ZELK3::MAXOUT(id));
}

TEST_F(TransformTest, RotatingACompositeGivesItsComponentTheOutlinesMatrix) {
  composite();
  prepare(12, 0, 0, 30, 0);
  ZELK3::TTFORM = ZELK3::DOROTATE();
  const auto rotated = NODES;  // what the outline received
  ZELK3::CHECKCOMPTRANS();
  const auto& c = NODES.Components[1];
  const double t = 330 * std::numbers::pi / 180;
  EXPECT_EQ(c.m11(), ZELK3::FLOATTOFDOT(std::cos(t)));
  EXPECT_EQ(c.m12(), ZELK3::FLOATTOFDOT(-std::sin(t)));
  EXPECT_EQ(c.m21(), ZELK3::FLOATTOFDOT(std::sin(t)));
  EXPECT_EQ(c.m22(), ZELK3::FLOATTOFDOT(std::cos(t)));
  EXPECT_NE(c.flags() & NODESUNIT::WE_HAVE_A_TWO_BY_TWO, 0);
  // the composed outline is the rotated outline (within the 2.14 rounding)
  ASSERT_EQ(NODES.NumContours, rotated.NumContours);
  for (int k = 1; k <= NODES.ContourCount[1]; ++k) {
    const int s = NODESUNIT::NODEREF(1, k);
    EXPECT_NEAR(NODES.Points[s].x, rotated.Points[s].x, 1) << k;
    EXPECT_NEAR(NODES.Points[s].y, rotated.Points[s].y, 1) << k;
  }
  // the selection is the one from before the transform
  EXPECT_EQ(NODES.PointFlags, ZELK3::NODESUNDO.PointFlags);
}

TEST_F(TransformTest, StretchingACompositeKeepsItsComponentWhereTheOutlineWent) {
  composite();
  prepare(13, 0, 0, 150, 100);
  ZELK3::TTFORM = ZELK3::DOSTRETCH();
  const auto stretched = NODES;
  ZELK3::CHECKCOMPTRANS();
  EXPECT_EQ(NODES.Components[1].arg1(), 75);  // the offset 50 stretched along x only
  EXPECT_EQ(NODES.Components[1].arg2(), 0);
  EXPECT_EQ(NODES.Components[1].m11(), 0x6000);
  EXPECT_EQ(NODES.Components[1].m22(), 0x4000);
  for (int k = 1; k <= NODES.ContourCount[1]; ++k) {
    const int s = NODESUNIT::NODEREF(1, k);
    EXPECT_EQ(NODES.Points[s], stretched.Points[s]) << k;
  }
}

// A half-size component whose offset is scaled with it (drawn at 25, not 50): stretched, it
// stays where the outline went, its offset now unscaled and flagged so; its outline still
// overlaps the others'.
TEST_F(TransformTest, StretchingAComponentWithAScaledOffsetKeepsItWhereTheOutlineWent) {
  composite(0x2000, 0x2000, true, NODESUNIT::SCALED_COMPONENT_OFFSET | NODESUNIT::OVERLAP_COMPOUND);
  EXPECT_EQ(NODES.Points[NODESUNIT::NODEREF(1, 1)].x, 25);
  prepare(13, 0, 0, 150, 100);
  ZELK3::TTFORM = ZELK3::DOSTRETCH();
  const auto stretched = NODES;
  ZELK3::CHECKCOMPTRANS();
  const auto& c = NODES.Components[1];
  EXPECT_EQ(c.arg1(), 38);  // 25 stretched
  EXPECT_EQ(c.flags() & NODESUNIT::GIVENCOMPONENTFLAGS,
            NODESUNIT::UNSCALED_COMPONENT_OFFSET | NODESUNIT::OVERLAP_COMPOUND);
  for (int k = 1; k <= NODES.ContourCount[1]; ++k) {
    const int s = NODESUNIT::NODEREF(1, k);
    EXPECT_NEAR(NODES.Points[s].x, stretched.Points[s].x, 1) << k;
    EXPECT_NEAR(NODES.Points[s].y, stretched.Points[s].y, 1) << k;
  }
}

// What a transform leaves in a component's flags: its arguments stay x and y values whatever the
// offset (point numbers would place it by matching points), a matrix is announced in its smallest
// form and only when it is not the identity, and a transform that moves nothing leaves the record
// as the font gave it.
TEST_F(TransformTest, AComponentKeepsItsOffsetFlagAndAMatrixOnlyWhenItHasOne) {
  using namespace NODESUNIT;
  constexpr uint16_t PLACEMENT = ARGS_ARE_XY_VALUES | WE_HAVE_A_SCALE | WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO;
  struct Case {
    const char* name;
    int tool;
    double v1, v2;
    int16_t scale;          // the component's own scale (0x4000 without a matrix)
    bool byPoints;          // its arguments are point numbers
    bool unchanged;         // the record stays byte for byte
    uint16_t placement = 0;  // else its placement flags afterwards
    int16_t m11 = 0, m12 = 0, m21 = 0, m22 = 0;  // and its matrix words
  };
  const int16_t c5 = ZELK3::FLOATTOFDOT(std::cos(355 * std::numbers::pi / 180));
  const int16_t s5 = ZELK3::FLOATTOFDOT(std::sin(355 * std::numbers::pi / 180));
  const int16_t t12 = ZELK3::FLOATTOFDOT(-std::tan(348 * std::numbers::pi / 180));
  const Case cases[] = {
      {"rotate by 0", 12, 0, 0, 0x4000, false, true},
      {"rotate by 360", 12, 360, 0, 0x4000, false, true},
      {"stretch by 100 %", 13, 100, 100, 0x4000, false, true},
      {"skew by 0", 14, 0, 0, 0x4000, false, true},
      {"a scaled component rotated by 0", 12, 0, 0, 0x2000, false, true},
      {"a component placed by points rotated by 0", 12, 0, 0, 0x4000, true, true},
      {"rotate by 5", 12, 5, 0, 0x4000, false, false, ARGS_ARE_XY_VALUES | WE_HAVE_A_TWO_BY_TWO, c5, int16_t(-s5), s5, c5},
      {"stretch by 110 %", 13, 110, 110, 0x4000, false, false, ARGS_ARE_XY_VALUES | WE_HAVE_A_SCALE, 0x4666, 0, 0,
       0x4666},
      {"stretch by 90 % across", 13, 90, 100, 0x4000, false, false, ARGS_ARE_XY_VALUES | WE_HAVE_AN_X_AND_Y_SCALE,
       0x399a, 0, 0, 0x4000},
      {"skew by 12", 14, 12, 0, 0x4000, false, false, ARGS_ARE_XY_VALUES | WE_HAVE_A_TWO_BY_TWO, 0x4000, t12, 0,
       0x4000},
      {"a component at one and a half times stretched to two thirds", 13, 200.0 / 3, 200.0 / 3, 0x6000, false, false,
       ARGS_ARE_XY_VALUES, 0x4000, 0, 0, 0x4000},
      {"a component placed by points rotated by 5", 12, 5, 0, 0x4000, true, false,
       ARGS_ARE_XY_VALUES | WE_HAVE_A_TWO_BY_TWO, c5, int16_t(-s5), s5, c5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    composite(k.scale, k.scale, k.scale != 0x4000, 0, 0);
    if (k.byPoints) NODES.Components[1].setFlags(NODES.Components[1].flags() & ~ARGS_ARE_XY_VALUES);
    const TCOMP before = NODES.Components[1];
    prepare(k.tool, 0, 0, k.v1, k.v2);
    ZELK3::TTFORM = k.tool == 12 ? ZELK3::DOROTATE() : (k.tool == 13 ? ZELK3::DOSTRETCH() : ZELK3::DOSKEW());
    ZELK3::CHECKCOMPTRANS();
    const TCOMP& c = NODES.Components[1];
    if (k.unchanged) {
      EXPECT_TRUE(c == before);
      continue;
    }
    EXPECT_EQ(c.flags() & PLACEMENT, k.placement);
    EXPECT_EQ(c.arg1(), 0);
    EXPECT_EQ(c.arg2(), 0);
    EXPECT_EQ(c.m11(), k.m11);
    EXPECT_EQ(c.m12(), k.m12);
    EXPECT_EQ(c.m21(), k.m21);
    EXPECT_EQ(c.m22(), k.m22);
  }
}

TEST_F(TransformTest, ComponentTransformsOutsideTheRangeAskToDecomposeOrUndo) {
  struct Case {
    double percent;
    bool scaled;
    uint32_t answer;
  };
  // 300 % fails on the given matrix; 150 % of a component already scaled by 1.5 on the product;
  // 200 % cannot be written as a 2.14 value either
  for (const Case& k : {Case{300, false, 7}, Case{150, true, 7}, Case{200, false, 7}, Case{300, false, 6}}) {
    SCOPED_TRACE(k.percent);
    zelktest::ScriptedMessageBox box;
    box.answer(k.answer);
    composite(0x6000, 0x6000, k.scaled);
    const auto original = NODES;
    prepare(13, 0, 0, k.percent, k.percent);
    ZELK3::TTFORM = ZELK3::DOSTRETCH();
    ZELK3::CHECKCOMPTRANS();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text,
              "Cannot transform composite glyphs to this extent.\n\rDecompose glyph? Press No to cancel.");
    EXPECT_EQ(box.calls()[0].flags, 36u);
    // the status bar and the Decompose item follow the glyph at once
    if (k.answer == 7) {
      EXPECT_TRUE(NODES.Components == original.Components);
      EXPECT_EQ(NODES.Points, original.Points);
      EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 2  (composite)");
      EXPECT_TRUE(ZELK3::ITEMENABLED(2511));
    } else {
      EXPECT_EQ(NODES.NumComponents, 0);
      EXPECT_GT(NODES.NumContours, 0);
      EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 2    TT");
      EXPECT_FALSE(ZELK3::ITEMENABLED(2511));
      EXPECT_TRUE(ZELK3::MENUSTATE.toolEnabled[2]);  // the pen draws on a plain glyph
      // Undo brings the composite back, and says so
      ZELKMAIN::BUTTON_UNDO();
      EXPECT_EQ(NODES.NumComponents, 1);
      EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 2  (composite)");
      EXPECT_TRUE(ZELK3::ITEMENABLED(2511));
    }
  }
}

TEST_F(TransformTest, AFlipMirrorsEverySelectedContourAboutTheFirstAndIsOneUndoStep) {
  putSimple(0, {square(0, 0, 100), square(200, 0, 50)});
  ZELK3::GGG = 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(1, 0));
  const auto before = NODES;
  ZELK3::CHECKSELECTS();
  ASSERT_GT(ZELK3::SELPOINTS, 0);
  ZELK3::FLIPSELECTED(true);
  // centre x = 50: x -> 100 - x for both contours
  for (int c = 1; c <= 2; ++c)
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) {
      const int s = NODESUNIT::NODEREF(c, k);
      EXPECT_EQ(NODES.Points[s].x, 100 - before.Points[s].x);
      EXPECT_EQ(NODES.Points[s].y, before.Points[s].y);
    }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODES.Points, before.Points);
  // nothing selected: nothing changes, but an undo step is left
  NODESUNIT::ZEROFLAGS(NODES);
  ZELK3::SELPOINTS = 0;
  ZELK3::FLIPSELECTED(false);
  EXPECT_EQ(NODES.Points, before.Points);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

}  // namespace
