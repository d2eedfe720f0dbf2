// The touch-up button's actions mark only what they change: each action where it has nothing to do
// leaves the outline exactly as it was (a quadratic outline quadratic), takes no undo step and marks
// nothing; where it acts, it takes one step and marks the glyph. In a TrueType and a CFF font.
#include "test_session_support.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_command.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_transforms.h"
#include "editor/thtoolbox.h"
#include "geometry/touchup.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_curves.h"
#include "model/nodesunit_edit.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
using NODESUNIT::TPOINT;

// The numbers go straight into TouchupTool, and the order matters too: the test takes every tool
// up to CONNECT as one that asks for a selection, so a new tool must be placed with that
// comparison in mind.
enum TOOL { SMOOTH = 1, STRAIGHTEN, CONNECT, OVERLAP, SIMPLIFY, EXTREMA };
// OK closes the dialog without a preview, while PREVIEWOK presses the preview button first and
// then OK.
enum class SIMPLIFYANSWER { OK, CANCEL, PREVIEWOK };

// the nodes k (1-based, as the contour counts them) of contour c selected
void selectNodes(int c, std::initializer_list<int> ks, uint8_t bits = NODESUNIT::PF_SELECTED) {
  // The bits are OR-ed in, so calls for different contours add up to one selection.
  for (int k : ks) NODES.PointFlags[size_t(NODESUNIT::NODEREF(c, k))] |= bits;
}

void selectAll(uint8_t bits = NODESUNIT::PF_SELECTED) {
  for (int c = 1; c <= NODES.NumContours; ++c)
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) NODES.PointFlags[size_t(NODESUNIT::NODEREF(c, k))] |= bits;
}

// contour c moved by (dx, dy)
void shiftContour(int c, int dx, int dy) {
  for (int k = 1; k <= NODES.ContourCount[c]; ++k) {
    const size_t s = size_t(NODESUNIT::NODEREF(c, k));
    NODES.Points[s].x += dx;
    NODES.Points[s].y += dy;
    // The quadratic control entry moves by the same amount as its node, so the two descriptions of
    // the outline stay in step.
    NODES.QControl[s].x += dx;
    NODES.QControl[s].y += dy;
  }
}

// the outline replaced by two open straight strokes, the second starting `gap` units right of
// where the first ends
void twoStrokes(int gap) {
  // The outline type is carried over the reset, so the strokes are tested in the form the opened
  // font uses.
  const uint8_t cubic = NODES.IsCubic;
  NODES = NODESUNIT::TNODES{};
  NODES.IsCubic = cubic;
  NODES.AdvanceX = 1000;
  NODESUNIT::ADDPOINT(1, 100, 100, 0, 0, 0, 0);
  NODESUNIT::ADDPOINT(1, 400, 500, 0, 0, 0, 0);
  // With a gap of 3 the second stroke starts at (403, 500), next to the first one's end at (400,
  // 500); with 200 it starts at (600, 500).
  NODESUNIT::ADDPOINT(2, int16_t(400 + gap), 500, 0, 0, 0, 0);
  NODESUNIT::ADDPOINT(2, 800, 100, 0, 0, 0, 0);
  NODESUNIT::ADDALLCONTROLS();
}

// every point turned by `degrees` about the origin
void turnAll(int degrees) {
  // The rotation takes its input from shared state, so the selection, the copy in NODESUNDO, the
  // centre and the angle are all set before DOROTATE. The flags are cleared afterwards so that the
  // action under test starts with nothing selected.
  selectAll();
  ZELK3::NODESUNDO = NODES;
  DIABASE::TRANINFO.CX = DIABASE::TRANINFO.CY = 0;
  DIABASE::TRANINFO.V1 = degrees;
  ZELK3::DOROTATE();
  NODESUNIT::ZEROFLAGS(NODES);
}

// One case of the table. `changes` decides every expectation about outline, undo and marks;
// `answer` is read only for SIMPLIFY, and a null `setup` leaves the glyph as it was opened, with
// no flags set.
struct Touchup {
  const char* what;
  const char* font;
  char glyph;
  std::function<void()> setup;  // the outline and selection the action finds
  int tool;
  bool changes;
  int view = 1;
  SIMPLIFYANSWER answer = SIMPLIFYANSWER::OK;
};

class TouchupMarks : public ::testing::TestWithParam<Touchup> {
 protected:
  void TearDown() override { resetSession(); }
};

// Opens the glyph, prepares it, clears undo and marks, records the outline, runs the tool, then
// compares. Because the baseline is taken after `setup`, edits made there never count as the
// action's own.
TEST_P(TouchupMarks, AStepAndTheMarksOnlyForAChange) {
  const Touchup& t = GetParam();
  openRealFont(zelktest::fontPath(t.font).string());
  if (HasFatalFailure()) return;
  const uint16_t g = TTHMOD::GETCMAP(uint16_t(t.glyph));
  ASSERT_GT(g, 0);
  ZELK3::ZELK3_GETGLYPH(g);
  ZELK3::VIEWMODE = t.view;
  NODESUNIT::ZEROFLAGS(NODES);
  if (t.setup) t.setup();
  // The setups write selection flags directly into the nodes, so the count of selected points is
  // brought up to date by hand.
  ZELK3::SELPOINTS = NODESUNIT::COUNTSELECTPOINTS();
  ZELK3::CLEARUNDO();
  ZELK3::FONTEDITED = false;
  NODES.Changed = 0;
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  const std::string outline = ZELK3::OUTLINESTATE(NODES, false), points = ZELK3::POINTSSTATE(NODES);
  // smooth, straighten and connect ask for a selection; the others run on the whole glyph
  const bool asks = t.tool <= CONNECT && !NODESUNIT::IFANYSEL(t.view);
  zelktest::ScriptedMessageBox box;
  // The dialog is modal and TOUCHUPACTION does not return until it closes, so the answer is queued
  // beforehand; the zero timer fires once the dialog's own event loop is running.
  if (t.tool == SIMPLIFY) {
    ZELK3H::TTOOLBOX.SimplifyAuto = false;
    const SIMPLIFYANSWER answer = t.answer;
    QTimer::singleShot(0, [answer] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      if (answer == SIMPLIFYANSWER::PREVIEWOK) d->findChild<QPushButton*>(QStringLiteral("dtb_preview"))->click();
      d->findChild<QPushButton*>(answer == SIMPLIFYANSWER::CANCEL ? QStringLiteral("IDCANCEL") : QStringLiteral("IDOK"))
          ->click();
    });
  }
  {
    // The inner block ends the command's lifetime before the checks, so anything its destructor
    // does is already reflected in the undo count and marks.
    const ZELK3::TCOMMAND command;
    ZELK3H::TTOOLBOX.TouchupTool = t.tool;
    TOOLBOX::TOUCHUPACTION();
  }
  const bool movedNothing = ZELK3::POINTSSTATE(NODES) == points;
  EXPECT_EQ(!movedNothing, t.changes);
  if (!t.changes) {
    EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES, false) == outline) << "the outline exactly as it was";
    EXPECT_EQ(NODES.IsCubic, before->IsCubic);
  }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), t.changes ? 1 : 0);
  EXPECT_EQ(NODES.Changed != 0, t.changes);
  // Even an action that changes the outline marks only the glyph here; the font's own flag stays
  // false.
  EXPECT_FALSE(ZELK3::FONTEDITED);
  // This must be an ASSERT, since the next line indexes the first call.
  ASSERT_EQ(box.calls().size(), asks ? 1u : 0u);
  if (asks) EXPECT_EQ(box.calls()[0].text, "No points selected.");
}

// These are compared by address (`font == TT`), so cases must use the constants and not a literal
// with the same text.
const char* const TT = "LiberationSans-Regular.ttf";
const char* const CFF = "LeagueSpartan-Regular.otf";

// Builds 19 cases for each font plus two for the TrueType points view, 40 in all.
std::vector<Touchup> cases() {
  std::vector<Touchup> v;
  for (const char* font : {TT, CFF}) {
    // smooth
    v.push_back({"smooth with nothing selected", font, 'o', nullptr, SMOOTH, false});
    v.push_back({"smooth one node between unselected neighbours", font, 'o', [] { selectNodes(1, {3}); }, SMOOTH, false});
    v.push_back({"smooth every node", font, 'o', [] { selectAll(); }, SMOOTH, true});
    v.push_back({"smooth every node smoothed already", font, 'o',
                 [] {
                   // Smoothing once in the setup makes the smoothed outline the baseline, so the
                   // case checks that a second pass finds nothing left to do.
                   selectAll();
                   TOUCHUP::TUP_SMOOTH(0, 1, false);
                 },
                 SMOOTH, false});
    // straighten
    v.push_back({"straighten the straight lines of an l", font, 'l', [] { selectAll(); }, STRAIGHTEN, false});
    v.push_back({"straighten two nodes of an o", font, 'o', [] { selectNodes(1, {1, 2}); }, STRAIGHTEN, true});
    if (font == TT) {
      // in the TrueType points view: an on-curve point turns no curve into lines; a selected
      // off-curve point becomes a node
      v.push_back({"straighten on-curve points in the points view", font, 'o', [] { selectNodes(1, {1, 2, 3}); },
                   STRAIGHTEN, false, 2});
      v.push_back({"straighten an off-curve point in the points view", font, 'o',
                   [] { selectNodes(1, {1}, NODESUNIT::PF_QSELECTED); }, STRAIGHTEN, true, 2});
    }
    // connect
    v.push_back({"connect the closed contours of an o", font, 'o', [] { selectAll(); }, CONNECT, false});
    v.push_back({"connect strokes far apart", font, 'o',
                 [] {
                   twoStrokes(200);
                   selectAll();
                 },
                 CONNECT, false});
    v.push_back({"connect strokes close together", font, 'o',
                 [] {
                   twoStrokes(3);
                   selectAll();
                 },
                 CONNECT, true});
    // remove overlap
    v.push_back({"remove overlap at a node of a contour that does not cross itself", font, 'o',
                 [] { selectNodes(1, {2}); }, OVERLAP, false});
    v.push_back({"remove overlap between the two rings of an o", font, 'o',
                 [] {
                   selectNodes(1, {2});
                   selectNodes(2, {2});
                 },
                 OVERLAP, false});
    v.push_back({"remove overlap between the two bars of an equals sign", font, '=',
                 [] {
                   selectNodes(1, {2});
                   selectNodes(2, {2});
                 },
                 OVERLAP, false});
    v.push_back({"remove overlap between bars laid across each other", font, '=',
                 [] {
                   // The shift puts the second bar's first node 100 right of and 40 above the
                   // first bar's. With a = (100, 600) and b = (100, 300) it is (100, 340), which
                   // takes b to (200, 640).
                   const TPOINT a = NODES.Points[size_t(NODESUNIT::NODEREF(1, 1))];
                   const TPOINT b = NODES.Points[size_t(NODESUNIT::NODEREF(2, 1))];
                   shiftContour(2, a.x - b.x + 100, a.y - b.y + 40);
                   selectNodes(1, {2});
                   selectNodes(2, {2});
                 },
                 OVERLAP, true});
    // simplify
    v.push_back({"simplify cancelled", font, 'o', nullptr, SIMPLIFY, false, 1, SIMPLIFYANSWER::CANCEL});
    v.push_back({"simplify closed at once", font, 'o', nullptr, SIMPLIFY, false, 1, SIMPLIFYANSWER::OK});
    v.push_back({"simplify the straight lines of an l", font, 'l', nullptr, SIMPLIFY, false, 1, SIMPLIFYANSWER::PREVIEWOK});
    v.push_back({"simplify the curves of an S", font, 'S', nullptr, SIMPLIFY, true, 1, SIMPLIFYANSWER::PREVIEWOK});
    // extrema
    v.push_back({"insert extrema on an o with its extrema", font, 'o', nullptr, EXTREMA, false});
    // Turning the o by 30 degrees moves its extreme points away from the existing nodes, which
    // gives the tool something to insert.
    v.push_back({"insert extrema on an o turned", font, 'o', [] { turnAll(30); }, EXTREMA, true});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Touchups, TouchupMarks, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string name = std::string(info.param.font == TT ? "TrueType_" : "Cff_") + info.param.what;
  // GoogleTest needs unique names of letters, digits and underscores, so "smooth every node"
  // becomes TrueType_smooth_every_node. Two descriptions differing only in punctuation would
  // collide. The cast is there because isalnum is undefined for negative char values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
