// Status texts, view conversions, snapping, fixed point and dates.
#include <cstdlib>
#include <ctime>

#include "app/test_session_support.h"
#include "model/seams.h"
#include "support/quad_outline.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
using zelktest::buildQuadratic;
using zelktest::storedPoints;

using SessionView = SessionTest;

TEST_F(SessionView, ConversionsBetweenFontUnitsAndPixels) {
  ZELK3::MAG = 1;
  ZELK3::XMAR = 0;
  ZELK3::ORIGX = 300;
  ZELK3::YMAR = 500;
  ZELK3::ORIGY = 40;
  EXPECT_EQ(ZELK3::XMETRIC(-10), 290);
  EXPECT_EQ(ZELK3::XEMU(290), -10);
  EXPECT_EQ(ZELK3::YMETRIC(0), 460);
  EXPECT_EQ(ZELK3::YEMU(460), 0);
  EXPECT_EQ(ZELK3::YMETRIC(100), 360);
  const NODESUNIT::TRECT r = ZELK3::RMETRIC({0, 0, 10, 100});
  EXPECT_EQ(r, (NODESUNIT::TRECT{300, 460, 310, 360}));
  // halfway pixels round to the even unit
  ZELK3::MAG = 2;
  ZELK3::ORIGX = 0;
  ZELK3::YMAR = ZELK3::ORIGY = 0;
  EXPECT_EQ(ZELK3::XEMU(5), 2);   // 2.5
  EXPECT_EQ(ZELK3::XEMU(7), 4);   // 3.5
  EXPECT_EQ(ZELK3::XEMU(-5), -2);
  EXPECT_EQ(ZELK3::YEMU(-5), 2);
  ZELK3::MAG = 0.5;
  EXPECT_EQ(ZELK3::XMETRIC(5), 2);  // 2.5
  EXPECT_EQ(ZELK3::XMETRIC(7), 4);  // 3.5
  // the kerning partner stands right of the glyph's advance
  ZELK3::MAG = 1;
  ZELK3::KERNPOS = -20;
  NODES.OriginX = 10;
  NODES.AdvanceX = 510;
  EXPECT_EQ(ZELK3::XMETRICK(0), 480);
}

TEST(SessionFixedPoint, TwoFourteenConversions) {
  struct Case {
    double value;
    int16_t fixed;
  };
  for (const Case c : {Case{-1.0, -16384}, Case{1.5, 24576}, Case{-0.5, -8192}, Case{0.0, 0}, Case{1.0, 16384}})
    EXPECT_EQ(ZELK3::FLOATTOFDOT(c.value), c.fixed) << c.value;
  EXPECT_EQ(ZELK3::FLOATTOFDOT(2.0), -32768);  // the integer part keeps its two low bits
  EXPECT_DOUBLE_EQ(ZELK3::FDOTTOFLOAT(0x4000), 1.0);
  EXPECT_DOUBLE_EQ(ZELK3::FDOTTOFLOAT(static_cast<int16_t>(0xC000)), -1.0);
  EXPECT_DOUBLE_EQ(ZELK3::FDOTTOFLOAT(static_cast<int16_t>(0xE000)), -0.5);
  EXPECT_DOUBLE_EQ(ZELK3::FDOTTOFLOAT(0x7000), 1.75);
}

class SessionSnap : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ZELK3::MAG = 1;
    ZELK3::YMAR = 600;  // baseline at the bottom of an 800 x 600 window
    DIABASE::SENS = 5;
    auto& g = ZELK3H::GUIDELINES;
    g.NUMX = 2;
    g.X[1] = 250;
    g.X[2] = 247;
    g.NUMY = 1;
    g.Y[1] = 3;
    ZELK3H::METRICS.sCapHeight = 700;
    ZELK3H::METRICS.sxHeight = 500;
  }
};

TEST_F(SessionSnap, GuidelinesWinOverTheGrid) {
  ZELK3::GRIDSNAP = true;
  ZELK3H::GUIDELINES.SNAPGUIDES = 1;
  EXPECT_EQ(ZELK3::SNAPX(246), 250);  // the first guideline in list order within reach
  EXPECT_EQ(ZELK3::SNAPX(351), 400);  // near none: the grid (3.51 rounds to 4)
  EXPECT_EQ(ZELK3::SNAPX(250 + 6), 300);
  ZELK3H::GUIDELINES.SNAPGUIDES = 0;
  EXPECT_EQ(ZELK3::SNAPX(246), 200);
  EXPECT_EQ(ZELK3::SNAPX(150), 200);  // 1.5 to 2
  EXPECT_EQ(ZELK3::SNAPX(250), 200);  // 2.5 to 2
  ZELK3::GRIDSNAP = false;
  EXPECT_EQ(ZELK3::SNAPX(246), 246);
}

TEST_F(SessionSnap, MetricLinesComeBeforeGuidelines) {
  ZELK3H::GUIDELINES.SNAPGUIDES = 1;
  ZELK3H::GUIDELINES.SNAPMETRICS = 1;
  EXPECT_EQ(ZELK3::SNAPY(2), 0);  // within reach of the baseline and of the guideline at 3
  EXPECT_EQ(ZELK3::SNAPY(697), 700);
  EXPECT_EQ(ZELK3::SNAPY(504), 500);
  ZELK3H::GUIDELINES.SNAPMETRICS = 0;
  EXPECT_EQ(ZELK3::SNAPY(2), 3);
  DIABASE::SENS = 3;
  ZELK3::MAG = 0.5;  // 12 units are 6 pixels: out of reach
  EXPECT_EQ(ZELK3::SNAPY(15), 15);
}

TEST_F(SessionSnap, GridNeverLeavesTheVisibleWindow) {
  ZELK3::GRIDSNAP = true;
  ZELK3::GRID = 1000;
  ZELK3::ORIGX = 100;                // x from -100 to 700 units are visible
  EXPECT_EQ(ZELK3::SNAPX(690), 700);  // the grid says 1000
  EXPECT_EQ(ZELK3::SNAPX(-600), -100);
  EXPECT_EQ(ZELK3::SNAPY(900), 600);  // top of the window
  EXPECT_EQ(ZELK3::SNAPY(-900), 0);   // bottom of the window
}

TEST_F(SessionSnap, OpenContourEndsInContourOrder) {
  // two open contours whose ends are both within reach, and a closed one before them
  auto addContour = [](int c, std::vector<std::pair<int, int>> pts) {
    const int start = c == 1 ? 1 : NODES.ContourStart[c - 1] + NODES.ContourCount[c - 1];
    NODES.ContourStart[c] = static_cast<uint16_t>(start);
    NODES.ContourCount[c] = static_cast<uint16_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      NODES.Points[start + int(i)] = {pts[i].first, pts[i].second};
      NODES.PointFlags[start + int(i)] = NODESUNIT::PF_ONCURVE;
    }
    NODES.NumContours = static_cast<uint16_t>(c);
    NODES.NumPoints = static_cast<uint16_t>(start + pts.size() - 1);
  };
  addContour(1, {{10, 10}, {10, 60}, {60, 60}, {10, 10}});
  addContour(2, {{100, 100}, {200, 100}, {300, 300}});
  addContour(3, {{102, 101}, {202, 99}, {298, 301}});
  int32_t x = 101, y = 100;
  EXPECT_FALSE(ZELK3::SNAPADD(x, y, 0));
  EXPECT_TRUE(ZELK3::SNAPADD(x, y, 2));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  x = 299, y = 300;
  EXPECT_TRUE(ZELK3::SNAPADD(x, y, 1));
  EXPECT_EQ(x, 300);
  x = 10, y = 11;  // the closed contour offers no end
  EXPECT_FALSE(ZELK3::SNAPADD(x, y, 2));
}

// ---- the off-curve points that follow a dragged node ----------------------------------------------

TEST_F(SessionView, OffCurvePointsOnBothSidesFollowADraggedNodeWithinItsContour) {
  // starts at a node, ends with an off-curve point
  const Contour a = {{100, 0}, {200, 0, false}, {200, 100}, {200, 200, false},
                     {100, 200}, {0, 200, false}, {0, 100}, {0, 0, false}};
  // straight segments on both sides of its first node
  const Contour b = {{300, 0}, {400, 0}, {400, 100, false}, {300, 100}};
  // an implied node between two off-curve points after the first node, ends with an off-curve point
  const Contour c = {{500, 0}, {600, 0, false}, {600, 100, false}, {500, 100}, {450, 50, false}};
  // open while it is drawn: no segment joins its ends
  const Contour d = {{0, 500}, {50, 550, false}, {100, 500}, {150, 450, false}, {200, 500}, {100, 400, false}};
  struct Case {
    const char* what;
    std::vector<Contour> glyph;
    bool openLast;            // the last contour is made open
    int contour, node;        // the dragged node (its number within the contour)
    std::vector<size_t> moved;  // the stored points of the contour that move with it
  };
  const Case cases[] = {
      {"first node, one contour", {a}, false, 1, 1, {0, 1, 7}},
      {"first node of a later contour", {b, a, c}, false, 2, 1, {0, 1, 7}},
      {"last node: the curve back to the first", {b, a, c}, false, 2, 4, {6, 7, 5}},
      {"middle node", {b, a, c}, false, 2, 2, {2, 3, 1}},
      {"first node between straight segments", {b, a, c}, false, 1, 1, {0}},
      {"a straight segment before, a curve after", {b, a, c}, false, 1, 2, {1, 2}},
      {"a curve before, a straight segment after", {b, a, c}, false, 1, 3, {3, 2}},
      {"first node of the last contour", {b, a, c}, false, 3, 1, {0, 1, 4}},
      {"an implied node takes its two controls", {b, a, c}, false, 3, 2, {1, 2}},
      {"first node of an open contour", {a, d}, true, 2, 1, {0, 1}},
      {"last node of an open contour", {a, d}, true, 2, 3, {3, 4}},
  };
  const int dx = 7, dy = -5;
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    buildQuadratic(NODES, t.glyph);
    if (t.openLast) {
      const int c = NODES.NumContours;
      NODES.ContourCount[c] = static_cast<uint16_t>(NODES.ContourCount[c] - 1);
      NODES.PointFlags[NODESUNIT::lastSlot(NODES, c)] &= static_cast<uint8_t>(~NODESUNIT::PF_CURVE);
      NODES.NumPoints = static_cast<uint16_t>(NODES.NumPoints - 1);
    }
    ZELK3::NODESUNDO = NODES;
    // the drag: the node moves, and the first node takes its closing copy along
    const int s = NODESUNIT::NODEREF(t.contour, t.node), last = NODESUNIT::lastSlot(NODES, t.contour);
    const bool closingCopy = t.node == 1 && last != s && NODES.Points[last] == NODES.Points[s];
    NODES.Points[s] = {NODES.Points[s].x + dx, NODES.Points[s].y + dy};
    if (closingCopy) NODES.Points[last] = NODES.Points[s];
    ZELK3::OFFOFF(static_cast<uint16_t>(s));
    for (int c = 1; c <= NODES.NumContours; ++c) {
      Contour want = storedPoints(ZELK3::NODESUNDO, c);
      if (c == t.contour)
        for (size_t i : t.moved) want[i] = {want[i].x + dx, want[i].y + dy, want[i].on};
      EXPECT_EQ(storedPoints(NODES, c), want) << "contour " << c;
      // no control of another contour moves, its closing copy's included
      if (c != t.contour)
        for (int i = NODESUNIT::firstSlot(NODES, c); i <= NODESUNIT::lastSlot(NODES, c); ++i)
          EXPECT_EQ(NODES.QControl[i], ZELK3::NODESUNDO.QControl[i]) << "contour " << c << " slot " << i;
    }
  }
  // a cubic outline's handles are offsets from their node: nothing else is written
  buildQuadratic(NODES, {b, a});
  NODES.IsCubic = 1;
  ZELK3::NODESUNDO = NODES;
  const int s = NODESUNIT::NODEREF(2, 1);
  NODES.Points[s] = {NODES.Points[s].x + dx, NODES.Points[s].y + dy};
  const auto moved = NODESUNIT::newNodes();
  *moved = NODES;
  ZELK3::OFFOFF(static_cast<uint16_t>(s));
  EXPECT_TRUE(NODESUNIT::SAMENODES(NODES, *moved));
}

TEST_F(SessionView, HoverTestIsOffNearTheWindowEdge) {
  ZELK3::LINEHOVER = true;
  for (auto [x, y] : {std::pair{2, 100}, {797, 100}, {100, 2}, {100, 597}})
    EXPECT_FALSE(LINECHECK::IFLINE(static_cast<int16_t>(x), static_cast<int16_t>(y))) << x << "," << y;
  EXPECT_TRUE(ZELK3::LINEHOVER);  // left as it was
  // a vertical line at x = 100 units, drawn at pixel 100
  NODES.NumContours = 1;
  NODES.ContourStart[1] = 1;
  NODES.ContourCount[1] = 2;
  NODES.NumPoints = 2;
  NODES.Points[1] = {100, -1000};
  NODES.Points[2] = {100, 1000};
  NODES.PointFlags[1] = NODES.PointFlags[2] = NODESUNIT::PF_ONCURVE;
  ZELK3::YMAR = 300;
  EXPECT_TRUE(LINECHECK::IFLINE(100, 200));
  EXPECT_TRUE(ZELK3::LINEHOVER);
  LINECHECK::POINTNEAR = [](int16_t, int16_t) { return true; };
  EXPECT_FALSE(LINECHECK::IFLINE(100, 200));
  EXPECT_FALSE(ZELK3::LINEHOVER);
  LINECHECK::POINTNEAR = [](int16_t, int16_t) { return false; };
  EXPECT_FALSE(LINECHECK::IFLINE(300, 200));
}

TEST_F(SessionView, GlyphNumberText) {
  ZELK3::SHOWGLYPHNUM(13);
  EXPECT_EQ(ZELK3::STATUSTEXT[1], " ");
  ZELK3::DOFOPEN(true);
  ZELK3::THISGLYPH.HASDATA = 0;
  ZELK3::SHOWGLYPHNUM(13);
  EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 12 .");
  ZELK3::THISGLYPH.HASDATA = 1;
  NODES.IsCubic = 1;
  ZELK3::SHOWGLYPHNUM(13);
  EXPECT_EQ(ZELK3::STATUSTEXT[1], "Glyph #: 12    PS");
  EXPECT_EQ(ZELK3::SS, "Glyph #: 12    PS");
  EXPECT_EQ(ZELK3::STATUSTEXT[4], " ");
  ZELK3H::METRICS.LINKEDMETRICS = 1;
  ZELK3::SHOWGLYPHNUM(13);
  EXPECT_EQ(ZELK3::STATUSTEXT[4], "M-Linked");
}

TEST_F(SessionView, PointAndDragTexts) {
  ZELK3::EDITMODE = 4;
  EXPECT_EQ(ZELK3::POINTTEXT(12, -3, true), "x=12  y=-3 [line]");
  ZELK3::EDITMODE = 2;
  EXPECT_EQ(ZELK3::POINTTEXT(12, -3, true), "x=12  y=-3");
  ZELK3::EDITMODE = 13;
  ZELK3::SELTYPE = 13;
  DIABASE::TRANINFO.V1 = 120.5;  // halves to even
  DIABASE::TRANINFO.V2 = 80;
  EXPECT_EQ(ZELK3::POINTTEXT(0, 0, false), "x=120%  y=80%   SHIFT=Lock");
  ZELK3::MLOCK = 1;
  EXPECT_EQ(ZELK3::POINTTEXT(0, 0, false), "x=120%  y=80%");
  ZELK3::EDITMODE = 11;
  ZELK3::SELTYPE = 11;
  ZELK3::XDOWN = 10;
  ZELK3::YDOWN = 20;
  EXPECT_EQ(ZELK3::POINTTEXT(13, 24, false), "(10,20) to (13,24)  dx=3  dy=4  r=5");
  ZELK3::EDITMODE = 9;
  ZELK3::SELTYPE = 9;
  ZELK3::MLOCK = 0;
  ZELK3::MAG = 0.5;
  EXPECT_EQ(ZELK3::POINTTEXT(50, 21, false), "w=100  h=42   SHIFT=Lock");
  ZELK3::SELTYPE = 0;
  ZELK3::KERNON = true;
  ZELK3::KERNFIRST = 0;
  EXPECT_EQ(ZELK3::POINTTEXT(0, 0, false), "No kerning pairs");
  ZELK3::KERNFIRST = 3;
  ZELK3::KERNSELECT = 1;
  ZELK3::GGKERN = 7;
  ZELK3::KERNPOS = -40;
  ZELK3::DISPLAY_POINT(0, 0, false);
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Kern with glyph #7 = -40");
  ZELK3::DISPLAYSTATUS("Done");
  EXPECT_EQ(ZELK3::STATUSTEXT[2], "Done ");
  ZELK3::DISPLAY_CLEAR();
  EXPECT_EQ(ZELK3::STATUSTEXT[2], " ");
}

TEST_F(SessionView, DatesFromTheClock) {
  const char* oldTz = std::getenv("TZ");
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  zelk::setClock([] { return std::time_t(1715040000); });  // 2024-05-07 00:00:00 UTC
  EXPECT_EQ(ZELK3::MAKETIMESTRING(), "2024:5:7");
  EXPECT_EQ(ZELK3::GETMACTIME(), 1715040000LL + 2082844800LL);
  zelk::setClock([] { return std::time_t(0); });
  EXPECT_EQ(ZELK3::GETMACTIME(), 2082844800LL);
  zelk::setClock({});
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(SessionView, KerningIncludeBitFollowsThePairs) {
  ZELK3H::METRICS.KERNSTATE = 1;
  KERNST::NUMKERNS = 2;
  ZELK3::UPDATEKERN();
  EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 3);
  KERNST::NUMKERNS = 0;
  ZELK3::UPDATEKERN();
  EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 1);
}

}  // namespace
