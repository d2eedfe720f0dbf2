// A TrueType contour that the font stores starting with an off-curve point and ending with a real
// on-curve point opens with that last point as its first node, and in the nodes view that node is
// a node like any other: a corner (as every real node of a TrueType glyph opens), a straight side
// draws no handle, a handle drag moves that handle's off-curve point alone, a node drag takes the
// off-curve points of the curves that meet it, and Select contour takes the whole contour. Saved,
// fontTools finds exactly those points moved, in the order and from the start point the font had;
// a glyph only looked at is saved byte for byte. Converted to PostScript curves, the same node has
// the kind its handles give it (smooth when they are in line) and a drag of one of them changes
// only what that kind says in the saved CFF glyph. The glyph is tests/fonts/fixtures/off-start.ttf.
#include "editor_fixture.h"
#include "support/quad_outline.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_menustate.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodedraw.h"
#include "support/scripted.h"

namespace editortest {
namespace {

using namespace ZELK3;
using NODESUNIT::TPOINT;
using zelktest::Contour;
using zelktest::Pt;
namespace fs = std::filesystem;

const char* const FIXTURE = "fixtures/off-start.ttf";
const char* const GLYPH = "offstart";

// The glyph as the font stores it. Contour 1: its last point (300, 60) lies between two curves whose
// off-curve points (461, 60) and (203, 60) are in line with it; contour 2: its last point (640, 40)
// ends a line from (820, 40) and starts a curve through two off-curve points; contour 3: its last
// point (500, -330) ends a curve whose off-curve point (651, -330) follows another off-curve point.
const std::vector<Contour> SOURCE = {
    {{203, 60, false}, {110, 160}, {110, 331, false}, {220, 420}, {410, 430, false}, {460, 250}, {461, 60, false},
     {300, 60}},
    {{640, 153, false}, {701, 300, false}, {820, 300}, {820, 40}, {640, 40}},
    {{500, -149, false}, {580, -70}, {680, -69, false}, {710, -200, false}, {651, -330, false}, {500, -330}},
};

// The place in the stored contour of the off-curve point before the first node (the last point is
// the node itself, the first the off-curve point after it); -1 where a line comes in.
int incomingPlace(int c) { return c == 2 ? -1 : static_cast<int>(SOURCE[size_t(c) - 1].size()) - 2; }

// Every point of one glyph of a TrueType font as fontTools reads it, contour by contour.
const char* const TT_GLYPH = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyf = f['glyf']
coords, ends, flags = glyf[sys.argv[2]].getCoordinates(glyf)
start = 0
for end in ends:
    print(' '.join('%d %d %d' % (coords[i][0], coords[i][1], flags[i] & 1) for i in range(start, end + 1)))
    start = end + 1
)PY";

// Every point of one glyph of a CFF font as fontTools draws it, contour by contour: each move and
// line end on-curve, each curve's two controls off-curve and its end on-curve.
const char* const CFF_GLYPH = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
f = TTFont(sys.argv[1])
pen = RecordingPen()
f.getGlyphSet()[sys.argv[2]].draw(pen)
line = []
for op, args in pen.value:
    if op == 'moveTo' and line:
        print(' '.join(line))
        line = []
    for i, (x, y) in enumerate(args):
        on = op != 'curveTo' or i == len(args) - 1
        line.append('%d %d %d' % (round(x), round(y), 1 if on else 0))
if line:
    print(' '.join(line))
)PY";

std::vector<Contour> fontGlyph(const fs::path& font, bool cff) {
  bool ok = false;
  const std::string text = zelktest::runPython(cff ? CFF_GLYPH : TT_GLYPH, {font.string(), GLYPH}, &ok);
  EXPECT_TRUE(ok) << text;
  std::vector<Contour> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Contour c;
    int32_t x = 0, y = 0;
    int on = 0;
    while (in >> x >> y >> on) c.push_back({x, y, on != 0});
    out.push_back(c);
  }
  return out;
}

int32_t half_even(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The handle the glyph opens with towards an off-curve point (dx, dy) from its node: 2c / 3 in
// single precision, a half added, rounded.
TPOINT openedHandle(int32_t dx, int32_t dy) {
  auto third = [](int32_t v) { return half_even(float(2 * v) / 3.0f + 0.5f); };
  return {third(dx), third(dy)};
}

Pt shifted(const Pt& p, const TPOINT& d) { return {p.x + d.x, p.y + d.y, p.on}; }

class OffStartNode : public EditPanel {
 protected:
  void SetUp() override {
    sessiontest::openRealFont(zelktest::fontPath(FIXTURE).string());
    if (HasFatalFailure()) return;
    EditPanel::SetUp();
    GGG = 2;
    ASSERT_TRUE(GETGLYPH(2, 0));
    MAG = 0.4;  // the whole glyph on the canvas
    ORIGX = 40;
    panel->doscrolls(false);
    CLEARUNDO();
  }
  void TearDown() override {
    EditPanel::TearDown();
    sessiontest::resetSession();
    UNISTORE::USSETBOUNDARY(0);
    TTHMOD::NUMGLYPHS = 0;
  }
  // Saves the font as name (.otf: CFF outlines) and returns its path.
  fs::path save(const std::string& name) {
    const fs::path out = tmp / name;
    EXPECT_TRUE(SAVEGLYPH(GGG));
    TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
    return out;
  }
  // A click on the first node of contour c makes it current; the canvas shows it there.
  void pick(int c) {
    const QPoint at = pixel(c, 1);
    ASSERT_TRUE(at.x() > 20 && at.x() < width - 20 && at.y() > 20 && at.y() < height - 20)
        << "contour " << c << " at " << at.x() << ", " << at.y() << " origin " << ORIGX << ", " << ORIGY << " margins "
        << XMAR << ", " << YMAR;
    press(at);
    release(at);
    ASSERT_EQ(SELCONTOUR, c);
    ASSERT_EQ(SELPOINT, 1);
  }
  static int first(int c) { return NODESUNIT::NODEREF(c, 1); }
  static TPOINT handle(int c, bool incoming) {
    const int s = first(c);
    const TPOINT h = incoming ? NODES.Control1[s] : NODES.Control2[s];
    return {NODES.Points[s].x + h.x, NODES.Points[s].y + h.y};
  }
  static QPoint at(const TPOINT& p) { return {XMETRIC(p.x), YMETRIC(p.y)}; }
  // Presses on the handle, moves the pointer along the path (offsets from the press pixel) and
  // releases; returns the handle where the pointer ended (font units from the node).
  TPOINT dragHandle(int c, bool incoming, const std::vector<QPoint>& path) {
    const QPoint from = at(handle(c, incoming));
    press(from);
    EXPECT_EQ(SELTYPE, incoming ? 2 : 3) << "the press takes the handle";
    for (const QPoint& d : path) moveTo(from + d);
    release(from + path.back());
    const QPoint end = from + path.back();
    const TPOINT node = point(c, 1);
    return {XEMU(end.x()) - node.x, YEMU(end.y()) - node.y};
  }
  // Drags from the first node of contour c by the pixel offset; returns the move in font units
  // that puts the node under the pointer.
  TPOINT dragBy(int c, QPoint by, Qt::KeyboardModifiers m = {}) {
    const QPoint from = pixel(c, 1), to = from + by;
    const TPOINT node = point(c, 1);
    press(from, m);
    moveTo(from + QPoint(by.x() / 2, by.y() / 2), m);
    moveTo(to, m);
    release(to, m);
    return {XEMU(to.x()) - node.x, YEMU(to.y()) - node.y};
  }
  std::vector<Contour> shown() const {
    std::vector<Contour> out;
    for (int c = 1; c <= NODES.NumContours; ++c) out.push_back(zelktest::storedPoints(NODES, c));
    return out;
  }

  zelktest::TempDir tmp;
};

// As opened: each contour's last point is its first node (and the closing copy), a real node that
// the Point menu marks as an unlinked corner as it marks the other nodes of a TrueType glyph; its
// outgoing handle leads towards the contour's first point, its incoming one towards the off-curve
// point before it, and a straight side has none (a press where the old handle along the line was
// takes no handle). Looked at node by node and saved, the glyph is the font's byte for byte.
TEST_F(OffStartNode, OpensAsANodeLikeAnyOtherAndSavesAsItCame) {
  ASSERT_EQ(NODES.IsCubic, 0);
  ASSERT_EQ(NODES.NumContours, 3);
  EXPECT_EQ(shown(), SOURCE);
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    const Contour& src = SOURCE[size_t(c) - 1];
    const int s = first(c);
    const uint8_t f = NODES.PointFlags[s];
    EXPECT_TRUE(f & NODESUNIT::PF_ONCURVE);
    EXPECT_FALSE(f & NODESUNIT::PF_LINKED);
    EXPECT_EQ(NODES.Points[s], (TPOINT{src.back().x, src.back().y}));
    EXPECT_EQ(point(c, NODES.ContourCount[c]), NODES.Points[s]) << "the closing copy";
    EXPECT_EQ(NODES.Control2[s], openedHandle(src[0].x - src.back().x, src[0].y - src.back().y));
    const int in = incomingPlace(c);
    if (in < 0) {
      EXPECT_FALSE(NODEDRAW::HASCONTROL1(NODES, s)) << "a line comes in";
    } else {
      EXPECT_EQ(NODES.Control1[s], openedHandle(src[size_t(in)].x - src.back().x, src[size_t(in)].y - src.back().y));
    }
    pick(c);
    EXPECT_TRUE(ITEMCHECKED(3501)) << "Unlinked corner curve";
    EXPECT_FALSE(ITEMCHECKED(3502));
    EXPECT_FALSE(ITEMCHECKED(3503)) << "Symmetric curve";
  }
  // where a handle along the incoming line of contour 2 was drawn
  pick(2);
  const TPOINT node = point(2, 1);
  press(at({node.x + 120, node.y}));
  EXPECT_NE(SELTYPE, 2);
  EXPECT_NE(SELTYPE, 3);
  release(at({node.x + 120, node.y}));
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_EQ(shown(), SOURCE);

  const fs::path out = save("viewed.ttf");
  EXPECT_EQ(fontGlyph(out, false), SOURCE);
  // the glyph data byte for byte (the other tables are the writer's own: a long loca, a full hmtx)
  const auto before = zelktest::sfntTables(zelktest::fontPath(FIXTURE)), after = zelktest::sfntTables(out);
  EXPECT_TRUE(before.at("glyf") == after.at("glyf"));
}

struct HandleCase {
  const char* what;
  int c;
  bool incoming;
  std::vector<QPoint> path;  // pointer moves from the handle's pixel
};

void PrintTo(const HandleCase& t, std::ostream* os) { *os << t.what; }

class OffStartHandle : public OffStartNode, public ::testing::WithParamInterface<HandleCase> {};

// A handle of the first node dragged: its off-curve point lands one and a half times the handle
// from the node, and nothing else moves: not the off-curve point on the node's other side, in the
// outline and in the saved font (fontTools), whose contour keeps its start. Undo gives the glyph
// back.
TEST_P(OffStartHandle, MovesItsOwnOffCurvePointAlone) {
  const HandleCase& t = GetParam();
  pick(t.c);
  const TPOINT node = point(t.c, 1);
  const TPOINT h = dragHandle(t.c, t.incoming, t.path);
  ASSERT_TRUE(h.x != 0 || h.y != 0);
  EXPECT_EQ(point(t.c, 1), node) << "the node stays";
  std::vector<Contour> want = SOURCE;
  const size_t place = t.incoming ? size_t(incomingPlace(t.c)) : 0;
  want[size_t(t.c) - 1][place] = {node.x + half_even(1.5 * h.x), node.y + half_even(1.5 * h.y), false};
  EXPECT_EQ(shown(), want);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_FALSE(NODES.PointFlags[first(t.c)] & NODESUNIT::PF_LINKED) << "still a corner";
  EXPECT_EQ(fontGlyph(save("handle.ttf"), false), want);
  RESTOREUNDO();
  EXPECT_EQ(shown(), SOURCE);
}

INSTANTIATE_TEST_SUITE_P(
    FirstNodes, OffStartHandle,
    ::testing::Values(HandleCase{"BetweenCurvesIncoming", 1, true, {{-3, 2}, {-9, 5}, {-14, 8}}},
                      HandleCase{"BetweenCurvesOutgoing", 1, false, {{2, -4}, {5, -9}, {7, -13}}},
                      HandleCase{"AfterALineOutgoing", 2, false, {{4, 1}, {9, 3}, {13, 2}}},
                      HandleCase{"AfterAnImpliedNodeIncoming", 3, true, {{1, -5}, {-2, -9}, {-4, -12}}},
                      HandleCase{"AfterAnImpliedNodeOutgoing", 3, false, {{-5, 0}, {-11, 3}, {-12, 7}}}),
    [](const auto& info) { return std::string(info.param.what); });

class OffStartNodeDrag : public OffStartNode, public ::testing::WithParamInterface<int> {};

// The first node dragged: it and its closing copy land under the pointer with the off-curve points
// of the curves that meet it (only the one after it where a line comes in); saved, fontTools finds
// those points moved and every other as it was, from the same start.
TEST_P(OffStartNodeDrag, TakesTheOffCurvePointsOfItsCurves) {
  const int c = GetParam();
  pick(c);
  const TPOINT d = dragBy(c, {23, -17});
  ASSERT_TRUE(d.x > 0 && d.y > 0);
  EXPECT_EQ(point(c, NODES.ContourCount[c]), point(c, 1)) << "the closing copy comes along";
  std::vector<Contour> want = SOURCE;
  Contour& w = want[size_t(c) - 1];
  w.back() = shifted(w.back(), d);
  w[0] = shifted(w[0], d);
  if (incomingPlace(c) >= 0) w[size_t(incomingPlace(c))] = shifted(w[size_t(incomingPlace(c))], d);
  EXPECT_EQ(shown(), want);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(fontGlyph(save("node.ttf"), false), want);
}

INSTANTIATE_TEST_SUITE_P(FirstNodes, OffStartNodeDrag, ::testing::Values(1, 2, 3));

// Option and a click on the first node select its whole contour, as on any node; dragged, every
// point of the contour moves by the drag and the saved contour keeps its start.
TEST_F(OffStartNode, SelectContourTakesTheWholeContour) {
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    press(pixel(c, 1), Qt::AltModifier);
    release(pixel(c, 1), Qt::AltModifier);
    EXPECT_EQ(SELPOINTS, NODES.ContourCount[c]);
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) EXPECT_TRUE(selected(c, k)) << k;
    const TPOINT d = dragBy(c, {-11, 9});
    ASSERT_TRUE(d.x < 0 && d.y < 0);
    std::vector<Contour> want = SOURCE;
    for (Pt& p : want[size_t(c) - 1]) p = shifted(p, d);
    EXPECT_EQ(shown(), want);
    EXPECT_EQ(fontGlyph(save("contour.ttf"), false), want);
    RESTOREUNDO();
    NODESUNIT::ZEROFLAGS(NODES);
    SELPOINTS = 0;
    EXPECT_EQ(shown(), SOURCE);
  }
}

// Converted to PostScript curves: the first node of contour 1, whose handles are in line, is
// smooth, the first node of contour 3 a corner, as the handles of any cubic node decide it. A drag
// of the corner's incoming handle moves that control alone; a drag of the smooth node's outgoing
// handle turns the incoming one, which keeps its length. Saved as .otf, fontTools draws the glyph
// as saved unedited with just those controls moved.
TEST_F(OffStartNode, CubicFirstNodesTakeTheKindTheirHandlesGive) {
  NODESUNIT::FPOSTSCRIPT = 1;
  ASSERT_TRUE(DOGLOBAL(0, "Converting..."));
  GGG = 2;
  ASSERT_TRUE(GETGLYPH(2, 0));
  ASSERT_EQ(NODES.IsCubic, 1);
  panel->doscrolls(false);
  const std::vector<Contour> before = fontGlyph(save("converted.otf"), true);
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(NODES.PointFlags[first(1)] & (NODESUNIT::PF_ONCURVE | NODESUNIT::PF_LINKED),
            NODESUNIT::PF_ONCURVE | NODESUNIT::PF_LINKED);
  EXPECT_EQ(NODES.PointFlags[first(3)] & (NODESUNIT::PF_ONCURVE | NODESUNIT::PF_LINKED), NODESUNIT::PF_ONCURVE);
  pick(3);
  EXPECT_TRUE(ITEMCHECKED(3501));
  EXPECT_FALSE(ITEMCHECKED(3503));
  pick(1);
  EXPECT_TRUE(ITEMCHECKED(3502));
  EXPECT_FALSE(ITEMCHECKED(3503));
  const TPOINT out1 = handle(1, false), in1 = handle(1, true);
  const TPOINT in1len = NODES.Control1[first(1)];
  const TPOINT h1 = dragHandle(1, false, {{2, -3}, {4, -8}, {6, -11}});
  const TPOINT c1 = NODES.Control1[first(1)];
  EXPECT_EQ(NODES.Control2[first(1)], h1);
  EXPECT_NEAR(std::hypot(double(c1.x), double(c1.y)), std::hypot(double(in1len.x), double(in1len.y)), 0.75)
      << "the smooth node's other handle keeps its length";
  EXPECT_LE(std::fabs(double(c1.x) * h1.y - double(c1.y) * h1.x) / std::hypot(double(h1.x), double(h1.y)), 0.75)
      << "and turns in line with the dragged one";
  pick(3);
  const TPOINT out3 = handle(3, false), in3 = handle(3, true);
  const TPOINT h3 = dragHandle(3, true, {{-2, -4}, {-5, -9}});
  const TPOINT node3 = point(3, 1), node1 = point(1, 1);
  EXPECT_EQ(handle(3, false), out3) << "the corner keeps its other handle";
  std::vector<Contour> want = before;
  auto replace = [&](int c, const TPOINT& from, const TPOINT& to) {
    int found = 0;
    for (Pt& p : want[size_t(c) - 1])
      if (!p.on && p.x == from.x && p.y == from.y) p = {to.x, to.y, false}, ++found;
    EXPECT_EQ(found, 1) << "contour " << c << " control (" << from.x << ", " << from.y << ")";
  };
  replace(1, out1, {node1.x + h1.x, node1.y + h1.y});
  replace(1, in1, {node1.x + c1.x, node1.y + c1.y});
  replace(3, in3, {node3.x + h3.x, node3.y + h3.y});
  EXPECT_EQ(fontGlyph(save("dragged.otf"), true), want);
}

}  // namespace
}  // namespace editortest
