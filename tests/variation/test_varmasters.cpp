// Master bookkeeping: the delta arrays follow points and contours added and removed, outlines
// are checked for compatibility, masters matched and made; an edited variable glyph saved and
// read back by fontTools.
#include <gtest/gtest.h>

#include <functional>

#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_edit.h"
#include "var_support.h"
#include "variation/interpolate_masters.h"
#include "variation/interpolate_walk.h"
#include "variation/varimod_write.h"

namespace {

using namespace vartest;
using NODESUNIT::TNODES;
using VARIMOD::Tpointdelta;

// An outline of closed contours of real on-curve nodes (each with its closing copy).
std::unique_ptr<TNODES> boxes(const std::vector<int>& points) {
  auto n = NODESUNIT::newNodes();
  int at = 1;
  for (size_t c = 0; c < points.size(); ++c) {
    n->ContourStart[c + 1] = uint16_t(at);
    n->ContourCount[c + 1] = uint16_t(points[c] + 1);
    for (int k = 0; k <= points[c]; ++k) {
      n->PointFlags[at + k] = NODESUNIT::PF_ONCURVE;
      const int j = k % points[c];
      n->Points[at + k] = {int16_t(100 * c + 10 * j), int16_t(7 * j)};
    }
    at += points[c] + 1;
  }
  n->NumContours = uint16_t(points.size());
  n->NumPoints = uint16_t(at - 1);
  return n;
}

// Glyph g with `masters` masters over `points` points; slot k of master m holds (100 m + k, -k).
void giveMasters(uint16_t g, uint16_t points, int masters) {
  VARIMOD::CLEAR_VARS();
  VARIMOD::SETGLYPHVAR(g, points, false);
  auto& r = VARIMOD::GLYPHVAR()[g];
  r.MasterCount = uint16_t(masters);
  r.CoordSetData.assign(masters, {});
  r.MasterTuples.assign(masters, {});
  r.MasterDeltas.resize(masters);
  for (int m = 0; m < masters; ++m)
    for (int k = 0; k < points + 4; ++k) r.MasterDeltas[m].push_back({int16_t(100 * m + k), int16_t(-k)});
  VARIMOD::VAR_GLYPHCOUNT = uint16_t(g + 1);
}

// A contour turned round at the store: every master's deltas of it are turned with it (the first
// node keeps its delta, the others run the other way), also after one of its points moved on or
// when another contour gained a point; a contour only moved, however far, keeps its order, and an
// outline that matches base point for point leaves the masters as they were.
TEST(MasterBookkeeping, ContoursTurnedRoundTakeTheirDeltasAlong) {
  initProgram();
  const uint16_t g = 3;
  auto base = boxes({4, 5});  // variation points 0..3 and 4..8
  {
    const auto orders = INTERPOLATE::REVERSEDORDERS(*base);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0], (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(orders[1], (std::vector<int>{0, 4, 3, 2, 1}));
  }
  const struct {
    const char* name;
    std::function<void(TNODES&)> edit;
    std::vector<int> from;  // for each variation point of the edited outline, the one it was (-1: new)
  } cases[] = {
      {"contour 2 turned round", [](TNODES& n) { NODESUNIT::REVERSECONTOURB(n, 2); }, {0, 1, 2, 3, 4, 8, 7, 6, 5}},
      {"contour 1 turned round, then a point moved",
       [](TNODES& n) {
         NODESUNIT::REVERSECONTOURB(n, 1);
         n.Points[n.ContourStart[1] + 1].x += 25;
       },
       {0, 3, 2, 1, 4, 5, 6, 7, 8}},
      {"both turned round and a node added to contour 2",
       [](TNODES& n) {
         NODESUNIT::REVERSECONTOURB(n, 1);
         NODESUNIT::REVERSECONTOURB(n, 2);
         NODESUNIT::NODES = n;
         NODESUNIT::ADDPOINTINSIDE(2, 1, 3, 3, 0, 0, 0, 0);
         n = NODESUNIT::NODES;
       },
       {0, 3, 2, 1, 4, -1, 8, 7, 6, 5}},
      {"contour 2 moved 300 units", [](TNODES& n) { INTERPOLATE::TRANSDIRECT(n, 2, 300, -300); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"contour 1 turned round twice", [](TNODES& n) {
         NODESUNIT::REVERSECONTOURB(n, 1);
         NODESUNIT::REVERSECONTOURB(n, 1);
       },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    giveMasters(g, 9, 2);
    const auto before = VARIMOD::GLYPHVAR()[g];
    auto b = std::make_unique<TNODES>(*base);
    auto edited = std::make_unique<TNODES>(*base);
    c.edit(*edited);
    ASSERT_TRUE(INTERPOLATE::VARMATCHSTRUCTURE(*edited, *b, g));
    const auto& r = VARIMOD::GLYPHVAR()[g];
    ASSERT_EQ(r.VarPoints, c.from.size());
    for (int m = 0; m < 2; ++m) {
      ASSERT_EQ(r.MasterDeltas[m].size(), c.from.size() + 4);
      for (size_t k = 0; k < c.from.size(); ++k) {
        const Tpointdelta want = c.from[k] < 0 ? Tpointdelta{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED}
                                               : before.MasterDeltas[m][size_t(c.from[k])];
        EXPECT_EQ(r.MasterDeltas[m][k], want) << "master " << m << " point " << k;
      }
      for (size_t k = 0; k < 4; ++k) EXPECT_EQ(r.MasterDeltas[m][c.from.size() + k], before.MasterDeltas[m][9 + k]);
    }
  }
}

TEST(MasterBookkeeping, ContoursAppendedAndRemoved) {
  initProgram();
  auto old = boxes({4, 6}), wider = boxes({4, 6, 4});
  giveMasters(3, 10, 2);
  INTERPOLATE::VARADDCONTOUR(*wider, *old, 3);
  const auto& r = VARIMOD::GLYPHVAR()[3];
  EXPECT_EQ(r.VarPoints, 14);
  for (int m = 0; m < 2; ++m) {
    ASSERT_EQ(r.MasterDeltas[m].size(), 18u);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(r.MasterDeltas[m][k], (Tpointdelta{int16_t(100 * m + k), int16_t(-k)}));
    for (int k = 10; k < 14; ++k) EXPECT_EQ(r.MasterDeltas[m][k], Tpointdelta{});
    for (int k = 14; k < 18; ++k) EXPECT_EQ(r.MasterDeltas[m][k].dx, 100 * m + k - 4);
  }
  EXPECT_EQ(old->NumContours, 3);

  // Removing contour 1 (points 1..4) of the 14 points: slots 4..17 move to 0..13.
  auto fewer = boxes({6, 4});
  giveMasters(3, 14, 2);
  ASSERT_TRUE(INTERPOLATE::VARREMOVECONTOUR(*fewer, *wider, 3, 1));
  for (int m = 0; m < 2; ++m) {
    ASSERT_EQ(r.MasterDeltas[m].size(), 14u);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(r.MasterDeltas[m][k].dx, 100 * m + k + 4);
  }
  EXPECT_FALSE(INTERPOLATE::VARREMOVECONTOUR(*fewer, *wider, 3, 9));
}

TEST(MasterBookkeeping, PointsAddedAndRemoved) {
  initProgram();
  auto old = boxes({4}), more = boxes({5});
  giveMasters(0, 4, 2);
  INTERPOLATE::VARADDPOINT(*more, *old, 0, 3);
  const auto& r = VARIMOD::GLYPHVAR()[0];
  EXPECT_EQ(r.VarPoints, 5);
  for (int m = 0; m < 2; ++m) {
    const auto& d = r.MasterDeltas[m];
    ASSERT_EQ(d.size(), 9u);
    EXPECT_EQ(d[1].dx, 100 * m + 1);
    // The new point is inferred from its neighbours, not given its neighbour's delta.
    EXPECT_EQ(d[2], (Tpointdelta{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED}));
    EXPECT_EQ(d[3].dx, 100 * m + 2);
    EXPECT_EQ(d[8].dx, 100 * m + 7);  // the last phantom point
    EXPECT_TRUE(r.CoordSetData[m].flags & VARIMOD::CS_NOTREFERENCED);
  }
  INTERPOLATE::VARREMOVEPOINT(*old, *more, 0, 1);
  EXPECT_EQ(r.VarPoints, 4);
  EXPECT_EQ(r.MasterDeltas[1][0].dx, 101);
  EXPECT_EQ(r.MasterDeltas[1][7].dx, 107);
}

// A listed point removed, by the points view's deletion or at the store: the unlisted points of a
// master that inferred their deltas from it list them as inferred, so that they keep their places;
// the unlisted points that did not stay unlisted.
TEST(MasterBookkeeping, PointsInferredFromARemovedPointKeepTheirDeltas) {
  initProgram();
  // one contour of six on-curve points, (10 j, 7 j); without point 5 (slot 4)
  auto old = boxes({6});
  auto fewer = NODESUNIT::newNodes();
  NODESUNIT::COPYNODES(*fewer, *old);
  const int s = old->ContourStart[1];
  for (int i = s + 4; i < s + 6; ++i) {
    fewer->Points[i] = old->Points[i + 1];
    fewer->PointFlags[i] = old->PointFlags[i + 1];
  }
  fewer->ContourCount[1] = 6;
  fewer->NumPoints = 6;
  const struct {
    const char* name;
    std::function<void(TNODES& base)> remove;
  } cases[] = {
      {"points view", [&](TNODES& base) { INTERPOLATE::VARREMOVEPOINT(*fewer, base, 0, 5); }},
      {"store", [&](TNODES& base) { EXPECT_TRUE(INTERPOLATE::VARMATCHSTRUCTURE(*fewer, base, 0)); }},
  };
  constexpr Tpointdelta unlisted{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    giveMasters(0, 6, 2);
    // master 2 lists slots 0, 2 and 4 only
    auto& r = VARIMOD::GLYPHVAR()[0];
    for (const int k : {1, 3, 5}) r.MasterDeltas[1][k] = unlisted;
    r.CoordSetData[1].flags |= VARIMOD::CS_NOTREFERENCED;
    auto base = NODESUNIT::newNodes();
    NODESUNIT::COPYNODES(*base, *old);
    c.remove(*base);
    ASSERT_EQ(r.VarPoints, 5);
    ASSERT_EQ(r.MasterDeltas[1].size(), 9u);
    const auto& d = r.MasterDeltas[1];
    EXPECT_EQ(d[0], (Tpointdelta{100, 0}));
    EXPECT_EQ(d[1], unlisted) << "between slots 0 and 2";
    EXPECT_EQ(d[2], (Tpointdelta{102, -2}));
    EXPECT_EQ(d[3], (Tpointdelta{103, -3})) << "halfway between slots 2 and 4";
    EXPECT_EQ(d[4], (Tpointdelta{104, -4})) << "past slot 4, the nearer end";
    EXPECT_EQ(d[5], (Tpointdelta{106, -6})) << "the phantom points follow";
    EXPECT_EQ(r.MasterDeltas[0][4], (Tpointdelta{5, -5}));
  }
}

TEST(MasterBookkeeping, Compatibility) {
  auto a = boxes({4, 3});
  auto moved = boxes({4, 3});
  moved->Points[2].x += 40;
  auto flagged = boxes({4, 3});
  flagged->PointFlags[2] |= NODESUNIT::PF_CURVE;
  auto added = boxes({4, 3, 3}), longer = boxes({5, 3});
  auto cubic = NODESUNIT::newNodes(), quadratic = NODESUNIT::newNodes();
  cubic->IsCubic = 1;
  const struct {
    const TNODES& b;
    uint16_t code;
  } cases[] = {{*a, 0}, {*moved, 0}, {*flagged, 4}, {*added, 1}, {*longer, 3}};
  for (const auto& c : cases) EXPECT_EQ(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(*a, c.b), c.code);
  EXPECT_EQ(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(*cubic, *quadratic), 9);
  // A contour that starts elsewhere.
  auto gap = boxes({4, 3});
  gap->ContourStart[2] += 1;
  EXPECT_EQ(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(*a, *gap), 2);
}

TEST(MasterBookkeeping, MastersMatchedAndMade) {
  initProgram();
  giveMasters(1, 4, 2);
  giveMasters(1, 4, 0);
  VARIMOD::VAR_NUM_AXIS_RECORDS = 2;
  auto peak = [](int16_t w, int16_t d) {
    std::vector<VARIMOD::Ttuples> t(1, fileTuple({w, d}));
    return t;
  };
  auto& a = VARIMOD::GLYPHVAR()[1];
  auto& b = VARIMOD::GLYPHVAR()[2];
  a.MasterCount = 2;
  a.CoordSetData = {{0, VARIMOD::CS_EMBEDDEDPEAK}, {0, VARIMOD::CS_EMBEDDEDPEAK}};
  a.MasterTuples = {peak(0x4000, 0), peak(0, 0x4000)};
  a.MasterDeltas.assign(2, std::vector<Tpointdelta>(8));
  VARIMOD::SETGLYPHVAR(2, 3, false);
  VARIMOD::VAR_GLYPHCOUNT = 3;
  EXPECT_EQ(INTERPOLATE::MAKE_MASTER_COORDSET(1, 2, 2), 1);
  EXPECT_EQ(INTERPOLATE::MAKE_MASTER_COORDSET(1, 2, 1), 2);
  EXPECT_EQ(b.MasterDeltas[1].size(), 7u);
  EXPECT_EQ(INTERPOLATE::MATCH_MASTER_COORDSET(1, 2, 2), 1);  // wdth: the target's first
  EXPECT_EQ(INTERPOLATE::MATCH_MASTER_COORDSET(1, 2, 1), 2);
  EXPECT_TRUE(INTERPOLATE::CLEAR_VAR_MASTERS(*boxes({3}), 2));
  EXPECT_FALSE(VARIMOD::GLYPHHASMASTER(2));
  EXPECT_EQ(INTERPOLATE::MATCH_MASTER_COORDSET(1, 2, 1), 0);
  VARIMOD::CLEAR_VARS();
}

// ---- an edited glyph of the fixture, saved ----------------------------------------------------------

// Inserts a real on-curve node after node k of contour c (as the point tool does on a line).
void insertNode(TNODES& n, int c, int k, int16_t x, int16_t y) {
  const int at = n.ContourStart[c] + k;  // the new node's index
  for (int i = n.NumPoints; i >= at; --i) {
    n.Points[i + 1] = n.Points[i];
    n.QControl[i + 1] = n.QControl[i];
    n.PointFlags[i + 1] = n.PointFlags[i];
  }
  n.Points[at] = {x, y};
  n.PointFlags[at] = NODESUNIT::PF_ONCURVE;
  ++n.ContourCount[c];
  for (int d = c + 1; d <= n.NumContours; ++d) ++n.ContourStart[d];
  ++n.NumPoints;
}

const char* const editedOracle = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
src, out = TTFont(sys.argv[1]), TTFont(sys.argv[2])
mode = sys.argv[3]
def contours(font, loc):
    gs = font.getGlyphSet(location=loc)
    p = RecordingPen()
    gs['A'].draw(p)
    cs, cur = [], []
    for op, args in p.value:
        if op == 'closePath':
            cs.append(cur); cur = []
        else:
            cur += [pt for pt in args if pt is not None]
    return cs
locs = [dict(zip(('wght', 'wdth'), v)) for v in ((400, 100), (100, 100), (900, 100), (400, 50), (400, 150), (700, 75))]
for loc in locs:
    a, b = contours(src, loc), contours(out, loc)
    if mode == 'removed':
        ok = len(b) == 1 and all(abs(p[0] - q[0]) <= 1 and abs(p[1] - q[1]) <= 1 for p, q in zip(a[0], b[0])) and len(a[0]) == len(b[0])
    else:
        # Every other point where the source has it; the new one where it was put by default.
        p = b[0][1]
        rest = b[0][:1] + b[0][2:]
        ok = all(abs(x[0] - y[0]) <= 1 and abs(x[1] - y[1]) <= 1 for x, y in zip(a[0], rest)) and len(rest) == len(a[0])
        if loc == locs[0]:
            ok = ok and abs(p[0] - 136) <= 1 and abs(p[1] - 350) <= 1
    print(loc, 'ok' if ok else 'differs', a[0][:3], b[0][:3])
)";

// Both ways the masters follow an edit: the editing command's own call (the pen's inserted point,
// Delete contour) and the session's store of an outline whose structure changed.
TEST(MasterBookkeeping, EditedGlyphSavedKeepsMastersInStep) {
  for (const bool perEdit : {true, false}) {
    SCOPED_TRACE(perEdit ? "called by the edit" : "matched at store");
    zelktest::TempDir dir;
    const fs::path font = zelktest::fontPath("var-2axes.ttf");
    ASSERT_TRUE(openFont(font));
    const uint16_t g = 2;  // "A": an outer contour of 7 points, a counter of 4
    ASSERT_GE(VARIMOD::GLYPHVAR()[g].MasterCount, 2);
    ASSERT_EQ(VARIMOD::GLYPHVAR()[g].VarPoints, 11);
    TTHMOD::TEMPGLYPH temp;
    auto base = NODESUNIT::newNodes();
    TTHMOD::OPENGLYPH(*base, temp, g, false);
    ASSERT_EQ(INTERPOLATE::COUNT_VAR_POINTS(*base), 11);

    // A point halfway along the left diagonal (20,0)-(252,700) of the default outline.
    auto edited = std::make_unique<TNODES>(*base);
    insertNode(*edited, 1, 1, 136, 350);
    if (perEdit) {
      const uint16_t p = INTERPOLATE::GET_VAR_POINT_NUM(*edited, uint16_t(edited->ContourStart[1] + 1), true);
      ASSERT_EQ(p, 2);
      INTERPOLATE::VARADDPOINT(*edited, *base, g, p);
    } else {
      ASSERT_TRUE(INTERPOLATE::VARMATCHSTRUCTURE(*edited, *base, g));
    }
    EXPECT_EQ(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(*base, *edited), 0);
    const auto& r = VARIMOD::GLYPHVAR()[g];
    EXPECT_EQ(r.VarPoints, 12);
    TTHMOD::CLOSEGLYPH(*edited, g, true);
    // Master 1 with the new point moved by (30, 40) from where it is inferred.
    auto master = std::make_unique<TNODES>(*edited);
    INTERPOLATE::COMPLETE_COORDSET(*master, 1, g);
    INTERPOLATE::INTERPOLATE_COORDSET(*master, 1, g);
    const int at = master->ContourStart[1] + 1;
    const auto inferred = master->Points[at];
    master->Points[at].x += 30;
    master->Points[at].y += 40;
    ASSERT_TRUE(INTERPOLATE::SAVE_DELTAS(*edited, *master, 1, g));
    EXPECT_EQ(r.MasterDeltas[1][1], (Tpointdelta{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED}));

    TTHMOD::OUTPUTTYPE = 0;
    const fs::path saved = dir / "point.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    std::string out;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(saved.string()) + " 2>&1", &out), 0) << out;
    // At master 1's peak fontTools places the point where the master has it.
    VARIMOD::Ttuples peak{};
    VARIMOD::GETTUPLE(g, 0, peak);
    bool ok = false;
    const std::string script =
        "import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.pens.recordingPen import RecordingPen\n"
        "f = TTFont(sys.argv[1])\naxes = [a.axisTag for a in f['fvar'].axes]\n"
        "gs = f.getGlyphSet(location=dict(zip(axes, map(float, sys.argv[2:]))), normalized=True)\n"
        "p = RecordingPen()\ngs['A'].draw(p)\npts = [pt for op, args in p.value for pt in args if pt]\n"
        "print('%d %d' % (round(pts[1][0]), round(pts[1][1])))\n";
    const std::string pos = zelktest::runPython(script,
                                                {saved.string(), std::to_string(VARIMOD::SWAPWORDSN(peak[0]) / 16384.0),
                                                 std::to_string(VARIMOD::SWAPWORDSN(peak[1]) / 16384.0)},
                                                &ok);
    ASSERT_TRUE(ok) << pos;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(pos.c_str(), "%d %d", &x, &y), 2) << pos;
    EXPECT_NEAR(x, inferred.x + 30, 1);
    EXPECT_NEAR(y, inferred.y + 40, 1);
    // Every other point as in the source, and the new one halfway along the moved diagonal.
    const std::string log = zelktest::runPython(editedOracle, {font.string(), saved.string(), "added"}, &ok);
    ASSERT_TRUE(ok) << log;
    EXPECT_EQ(log.find("differs"), std::string::npos) << log;

    // The counter deleted from the default outline: every master loses it.
    ASSERT_TRUE(openFont(font));
    TTHMOD::OPENGLYPH(*base, temp, g, false);
    NODESUNIT::NODES = *base;
    NODESUNIT::DELETECONTOUR(2);
    if (perEdit) {
      ASSERT_TRUE(INTERPOLATE::VARREMOVECONTOUR(NODESUNIT::NODES, *base, g, 2));
    } else {
      ASSERT_TRUE(INTERPOLATE::VARMATCHSTRUCTURE(NODESUNIT::NODES, *base, g));
    }
    EXPECT_EQ(r.VarPoints, 7);
    for (const auto& d : r.MasterDeltas) EXPECT_EQ(d.size(), 11u);
    TTHMOD::CLOSEGLYPH(NODESUNIT::NODES, g, true);
    const fs::path removed = dir / "removed.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, removed.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(removed.string()) + " 2>&1", &out), 0) << out;
    const std::string log2 = zelktest::runPython(editedOracle, {font.string(), removed.string(), "removed"}, &ok);
    ASSERT_TRUE(ok) << log2;
    EXPECT_EQ(log2.find("differs"), std::string::npos) << log2;
  }
}

}  // namespace

// A point of the default outline moved (a listed point or an unlisted one) and stored: every point
// of its contour that a master leaves unlisted is listed with the delta the master inferred for it
// from the outline before the move, so that the points the move left stay where they were at every
// location and the moved one keeps its delta; the other contours stay unlisted and the masters
// follow the moved outline from then on. An outline whose points all stayed, or a contour moved
// as a whole (its points infer as they did), changes nothing.
TEST(MasterBookkeeping, PointsOfAMovedContourListTheirInferredDeltas) {
  initProgram();
  constexpr Tpointdelta unlisted{VARIMOD::NOTREFERENCED, VARIMOD::NOTREFERENCED};
  const struct {
    const char* name;
    int slot;  // the point moved by (40, 25) (-1: none, 6: every point of contour 1)
  } cases[] = {{"a listed point moved", 2}, {"an unlisted point moved", 3}, {"nothing moved", -1},
               {"contour 1 moved as a whole", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // contour 1: six points, (10 j, 7 j); contour 2: four points
    auto base = boxes({6, 4});
    auto edited = NODESUNIT::newNodes();
    NODESUNIT::COPYNODES(*edited, *base);
    for (int k = 0; k <= 6; ++k) {
      if (k != c.slot && c.slot != 6) continue;
      auto& p = edited->Points[size_t(edited->ContourStart[1] + k)];  // (6: the closing copy)
      p = {p.x + 40, p.y + 25};
    }
    giveMasters(0, 10, 2);
    // master 2 lists slots 0, 2 and 4 of contour 1 and slot 6 of contour 2 only
    auto& r = VARIMOD::GLYPHVAR()[0];
    for (const int k : {1, 3, 5, 7, 8, 9}) r.MasterDeltas[1][size_t(k)] = unlisted;
    r.CoordSetData[1].flags |= VARIMOD::CS_NOTREFERENCED;
    const auto master1 = r.MasterDeltas[0];
    ASSERT_TRUE(INTERPOLATE::VARMATCHSTRUCTURE(*edited, *base, 0));
    const auto& d = r.MasterDeltas[1];
    EXPECT_EQ(r.MasterDeltas[0], master1) << "a master that lists every point stays";
    for (const int k : {7, 8, 9}) EXPECT_EQ(d[size_t(k)], unlisted) << "contour 2, slot " << k;
    if (c.slot < 0 || c.slot == 6) {
      for (const int k : {1, 3, 5}) EXPECT_EQ(d[size_t(k)], unlisted) << "slot " << k;
      continue;
    }
    EXPECT_EQ(d[1], (Tpointdelta{101, -1})) << "halfway between slots 0 and 2";
    EXPECT_EQ(d[3], (Tpointdelta{103, -3})) << "halfway between slots 2 and 4";
    EXPECT_EQ(d[5], (Tpointdelta{104, -4})) << "past slot 4, the nearer end";
    EXPECT_EQ(d[2], (Tpointdelta{102, -2})) << "a listed point keeps its delta";
    EXPECT_EQ(INTERPOLATE::CHECK_VAR_NODES_COMPATIBLE(*base, *edited), 0);
    EXPECT_EQ(base->Points[size_t(base->ContourStart[1] + c.slot)], edited->Points[size_t(edited->ContourStart[1] + c.slot)])
        << "the masters follow the moved outline";
  }
}
