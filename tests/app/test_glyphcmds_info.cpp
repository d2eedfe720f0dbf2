// The glyph information report and the outline clipboard, decomposition and navigation.
#include "app/test_session_support.h"
#include <QApplication>
#include <filesystem>
#include <functional>
#include <fstream>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QTimer>

#include "app/standin_opener.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_undocmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/editor_pointcmds.h"
#include "editor/editor_state.h"
#include "model/cmapex.h"
#include "model/nodesunit.h"
#include "model/ohint.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
using NODESUNIT::TNODES;

class GlyphCommandsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ZELK3::FOPEN = true;
    makeFont(8);
    TTHMOD::CLEARCMAP();
    OHINT::OHINTHEAD = {};
    for (int g = 0; g < 8; ++g) ZELK3H::OTPSW().clearName(g);  // no name left by a font opened before
  }
  void TearDown() override {
    TTHMOD::CLEARCMAP();
    SessionTest::TearDown();
  }
  void open(int n) {
    ZELK3::GGG = n;
    ASSERT_TRUE(ZELK3::GETGLYPH(n, 0));
  }
};

TEST_F(GlyphCommandsTest, ReportOfACompositeListsItsComponentsAndNoCounts) {
  putSimple(1, {square(0, 0, 100)});
  putComposite(3, {component(1, 10, 0), component(1, 300, 0)});
  TTHMOD::HMTXW()[4].setAdvance(700);
  open(4);
  NODES.OriginX = 20;  // the advance is P2 - P1 also when P1 is not 0
  NODES.AdvanceX = 720;
  const std::string t = ZELKMAIN::GLYPHINFOTEXT();
  EXPECT_EQ(t,
            "Glyph index: 3\r\nType: composite\r\nComponents: 2\r\n1. glyph index: 1\r\n2. glyph index: 1\r\n\r\n"
            "TrueType hinting: none\r\n"
            "\r\nP1 (magenta): 20\r\nP2 (green): 720\r\nAdvance width: 700\r\nLeft side bearing: -10\r\n"
            "Right side bearing: 320\r\nX minimum: 10\r\nX maximum: 400\r\nY minimum: 0\r\nY maximum: 100\r\n"
            "\r\nMapping: none\r\nPostScript name: glyph3\r\n");
}

TEST_F(GlyphCommandsTest, ReportOfACubicGlyphNamesItsHintKinds) {
  putSimple(5, {square(0, 0, 100)});
  open(6);
  NODES.IsCubic = 1;
  NODES.Changed = 0;
  ZELK3::THISGLYPH.INSTLENGTH = 40;
  OHINT::OHINTHEAD.HSTEMS = 2;
  OHINT::OHINTHEAD.FLEXCOUNT = 1;
  std::string t = ZELKMAIN::GLYPHINFOTEXT();
  EXPECT_NE(t.find("Type: PostScript\r\nContours: 1\r\nTotal nodes: 4\r\n\r\nPostScript hinting: hstem flex \r\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\r\nMapping: none\r\nPostScript name: glyph5\r\n"), std::string::npos);
  OHINT::OHINTHEAD.MASKS = 1;
  OHINT::OHINTHEAD.VSTEMS = 1;
  OHINT::OHINTHEAD.FLEXCOUNT = 0;
  t = ZELKMAIN::GLYPHINFOTEXT();
  EXPECT_NE(t.find("PostScript hinting: hstemhm vstemhm \r\n"), std::string::npos) << t;
  // a quadratic glyph with 57 bytes of instructions
  NODES.IsCubic = 0;
  ZELK3::THISGLYPH.INSTLENGTH = 57;
  t = ZELKMAIN::GLYPHINFOTEXT();
  EXPECT_NE(t.find("Type: TrueType\r\nContours: 1\r\nTotal points: "), std::string::npos) << t;
  EXPECT_NE(t.find("TrueType hinting: 57 bytes\r\n"), std::string::npos) << t;
}

TEST_F(GlyphCommandsTest, ReportListsEveryCodeOfTheGlyph) {
  putSimple(2, {square(0, 0, 100)});
  TTHMOD::SETCMAPEX(2, 0x41, 0);
  TTHMOD::SETCMAPEX(2, 0x1D400, 0);
  open(3);
  const std::string t = ZELKMAIN::GLYPHINFOTEXT();
  const auto at = t.find("\r\nMapping to unicode: \r\n0041   ");
  ASSERT_NE(at, std::string::npos) << t;
  EXPECT_NE(t.find("\r\n1D400   ", at), std::string::npos) << t;
  EXPECT_EQ(t.substr(t.size() - 21), "  (Unicode plane 1)\r\n") << t;
  // glyph 1 without a mapping or a stored name
  open(1);
  EXPECT_NE(ZELKMAIN::GLYPHINFOTEXT().find("\r\nMapping: none\r\nPostScript name: .notdef\r\n"), std::string::npos);
}

TEST_F(GlyphCommandsTest, CopiedContoursPasteIntoAnotherGlyphAsOneUndoStep) {
  putSimple(1, {square(0, 0, 100), square(200, 0, 50)});
  putSimple(2, {square(500, 500, 10)});
  open(2);
  ZELKMAIN::SELECTALL();
  ZELKMAIN::COPYSELECTION();
  EXPECT_EQ(ZELK3::COPY, 1);
  ZELK3::ZELK3_GETGLYPH(2);
  ASSERT_EQ(ZELK3::GGG, 3);
  ZELKMAIN::PASTE();
  EXPECT_EQ(NODES.NumContours, 3);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::RESTOREUNDO();
  EXPECT_EQ(NODES.NumContours, 1);
  ZELK3::RESTOREREDO();
  EXPECT_EQ(NODES.NumContours, 3);
}

TEST_F(GlyphCommandsTest, APasteThatDoesNotFitIsRefused) {
  open(1);
  NODESUNIT::NODESCLIP = NODESUNIT::TNODES{};
  for (int c = 1; c <= 600; ++c) {
    NODESUNIT::NODESCLIP.ContourStart[c] = uint16_t(1 + (c - 1) * 3);
    NODESUNIT::NODESCLIP.ContourCount[c] = 3;
  }
  NODESUNIT::NODESCLIP.NumContours = 600;
  NODESUNIT::NODESCLIP.NumPoints = 1800;
  NODES.NumContours = 500;
  for (int c = 1; c <= 500; ++c) {
    NODES.ContourStart[c] = uint16_t(1 + (c - 1) * 3);
    NODES.ContourCount[c] = 3;
  }
  NODES.NumPoints = 1500;
  const auto before = NODES;
  ZELK3::COPY = 1;
  ZELKMAIN::PASTE();
  ASSERT_EQ(zelktest::quietMessages().size(), 1u);
  EXPECT_EQ(zelktest::quietMessages()[0].caption, "Paste");
  EXPECT_TRUE(NODES == before);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
}

TEST_F(GlyphCommandsTest, CopyGlyphPastesAsAComponentUnlessItIsTheSameGlyph) {
  putSimple(1, {square(0, 0, 100)});
  DIABASE::NORMALPASTE = 0;
  open(4);  // an empty glyph pasted into itself: nothing
  ZELKMAIN::COPYGLYPH();
  ZELKMAIN::PASTE();
  EXPECT_EQ(NODES.NumComponents, 0);
  EXPECT_EQ(NODES.NumContours, 0);
  open(2);
  ZELKMAIN::COPYGLYPH();
  ZELK3::ZELK3_GETGLYPH(4);  // another empty glyph
  ZELKMAIN::PASTE();
  ASSERT_EQ(NODES.NumComponents, 1);
  EXPECT_EQ(NODES.Components[1].glyph(), 1);
  EXPECT_EQ(NODES.Components[1].m11(), 0x4000);
  EXPECT_EQ(NODES.Components[1].m22(), 0x4000);
  EXPECT_EQ(NODES.NumContours, 1);
  // decomposing keeps the composed contours as plain contours
  ZELKMAIN::DECOMPOSE_GLYPH();
  EXPECT_EQ(NODES.NumComponents, 0);
  EXPECT_EQ(NODES.NumContours, 1);
  DIABASE::NORMALPASTE = 1;
}

// Every command that turns a composite into a plain glyph, or a glyph into a composite, has the
// status bar, Decompose glyph, the Contour items and the drawing tools say so at once, as when
// the glyph is opened. A composite whose components are all deleted is left empty.
TEST_F(GlyphCommandsTest, WhatTheGlyphIsIsShownAtOnce) {
  putSimple(1, {square(0, 0, 100)});
  putSimple(2, {square(0, 0, 50), square(200, 0, 50)});
  putComposite(3, {component(1, 0, 0), component(1, 300, 0)});
  const auto selectAll = [] { ZELKMAIN::SELECTALL(); };
  struct Case {
    const char* how;
    int glyph;                     // opened first
    std::function<void()> before;  // what the user did before the command
    std::function<void()> command;
    bool composite;  // after the command
    int contours;    // after the command
  };
  const Case cases[] = {
      {"Copy glyph at a composite, Paste at it", 4, [] { ZELKMAIN::COPYGLYPH(); }, ZELKMAIN::PASTE, false, 4},
      {"contours pasted into a composite", 3,
       [&] {
         selectAll();
         ZELKMAIN::COPYSELECTION();
         ZELK3::ZELK3_GETGLYPH(3);
       },
       ZELKMAIN::PASTE, false, 4},
      {"Decompose glyph with everything selected", 4, selectAll, ZELKMAIN::DECOMPOSE_GLYPH, false, 2},
      {"Delete contour of every component", 4, selectAll, ZELKMAIN::DELETECONTOUR, false, 0},
      {"Point > Delete of every component", 4, selectAll, PANELMAIN::DELETESELECTED, false, 0},
      {"Undo of a paste that decomposed", 4,
       [] {
         ZELKMAIN::COPYGLYPH();
         ZELKMAIN::PASTE();
       },
       [] { ZELKMAIN::BUTTON_UNDO(); }, true, 2},
      {"a glyph copied as a component into an empty glyph", 2,
       [] {
         DIABASE::NORMALPASTE = 0;
         ZELKMAIN::COPYGLYPH();
         ZELK3::ZELK3_GETGLYPH(6);
       },
       ZELKMAIN::PASTE, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    DIABASE::NORMALPASTE = 1;
    zelktest::ScriptedMessageBox box;  // "Glyph will be decomposed first", "Decompose composite glyph?": OK
    open(c.glyph);
    c.before();
    c.command();
    ASSERT_EQ(NODES.NumComponents > 0, c.composite);
    EXPECT_EQ(NODES.NumContours, c.contours);
    EXPECT_EQ(ZELK3::STATUSTEXT[1].find("(composite)") != std::string::npos, c.composite) << ZELK3::STATUSTEXT[1];
    EXPECT_EQ(ZELK3::ITEMENABLED(2511), c.composite);                 // Decompose glyph
    EXPECT_EQ(ZELK3::MENUSTATE.toolEnabled[2], !c.composite);         // the Pen
    for (int32_t id : {3000, 3001, 3002})                              // Reverse, the flips
      EXPECT_EQ(ZELK3::ITEMENABLED(id), !c.composite && ZELK3::SELPOINTS > 0) << id;
    EXPECT_EQ(ZELK3::ITEMENABLED(3003), ZELK3::SELPOINTS > 0);        // Delete contour
  }
  DIABASE::NORMALPASTE = 1;
}

TEST_F(GlyphCommandsTest, DecomposingAFanOutKeepsItWhenItDoesNotFitOneOutline) {
  // glyph g (2 to 6) is eight copies of glyph g - 1, glyph 1 a square
  putSimple(1, {square(0, 0, 100)});
  for (uint16_t g = 2; g <= 6; ++g) {
    std::vector<NODESUNIT::TCOMP> parts;
    for (int16_t i = 0; i < 8; ++i) parts.push_back(component(uint16_t(g - 1), int16_t(10 * i), 0));
    putComposite(g, parts);
  }
  zelktest::ScriptedMessageBox box;
  open(4);  // 64 squares
  ZELKMAIN::DECOMPOSE_GLYPH();
  EXPECT_EQ(NODES.NumComponents, 0);
  EXPECT_EQ(NODES.NumContours, 64);
  ASSERT_EQ(box.calls().size(), 1u);  // the question
  open(7);  // 32,768 squares: more contours than an outline holds
  ZELKMAIN::DECOMPOSE_GLYPH();
  EXPECT_EQ(NODES.NumComponents, 8);
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(box.calls()[1].caption, "Decompose");
  EXPECT_EQ(box.calls()[1].text,
            "This composite glyph cannot be decomposed: drawn out, its components would pass what one outline can "
            "hold (16000 points, 1000 contours, 16 levels of nesting) or contain the glyph itself.\r\nThe glyph is "
            "left as it was.");
}

TEST_F(GlyphCommandsTest, NavigationStopsAtTheEnds) {
  open(1);
  ZELKMAIN::PREVIOUSGLYPH();
  EXPECT_EQ(ZELK3::GGG, 1);
  ZELKMAIN::NEXTGLYPH();
  EXPECT_EQ(ZELK3::GGG, 2);
  ZELKMAIN::LASTGLYPH();
  EXPECT_EQ(ZELK3::GGG, 8);
  ZELKMAIN::NEXTGLYPH();
  EXPECT_EQ(ZELK3::GGG, 8);
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_Home, Qt::NoModifier));
  EXPECT_EQ(ZELK3::GGG, 1);
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_PageDown, Qt::NoModifier));
  EXPECT_EQ(ZELK3::GGG, 2);
  // plain T, F and Y do nothing
  for (int key : {Qt::Key_T, Qt::Key_F, Qt::Key_Y}) EXPECT_FALSE(ZELKMAIN::KEYDOWN(key, Qt::NoModifier));
}

TEST_F(GlyphCommandsTest, ArrowKeysMoveTheSelectionByTheViewStep) {
  putSimple(0, {square(0, 0, 100)});
  open(1);
  ZELKMAIN::SELECTALL();
  struct Case {
    double mag;
    Qt::KeyboardModifiers mods;
    int32_t step;
  };
  for (const Case& c : {Case{1, Qt::NoModifier, 1}, Case{0.1, Qt::NoModifier, 10}, Case{1, Qt::ShiftModifier, 10},
                        Case{0.1, Qt::ShiftModifier | Qt::AltModifier, 1}}) {
    ZELK3::MAG = c.mag;
    const int32_t x0 = NODES.Points[1].x;
    ZELKMAIN::KEYDOWN(Qt::Key_Right, c.mods);
    EXPECT_EQ(NODES.Points[1].x - x0, c.step) << c.mag;
  }
  // one run of arrow moves is one undo step
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

// A selection belongs to its glyph: the next glyph opens with nothing selected, its menus say so,
// and the arrow keys leave it alone.
TEST_F(GlyphCommandsTest, AGlyphOpensWithNothingSelected) {
  putSimple(0, {square(0, 0, 100), square(200, 0, 50)});
  putSimple(1, {square(0, 0, 300)});
  putComposite(2, {component(1, 0, 0)});
  putComposite(3, {component(0, 40, 0)});
  struct Case {
    const char* how;
    int from;
    std::function<void()> go;
    int to;
  };
  const Case cases[] = {
      {"next glyph", 1, [] { ZELKMAIN::NEXTGLYPH(); }, 2},
      {"glyph change by index", 1, [] { ZELK3::ZELK3_GETGLYPH(1); }, 2},
      {"composite to composite", 3, [] { ZELKMAIN::NEXTGLYPH(); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    open(c.from);
    ZELKMAIN::SELECTALL();
    ZELK3::RSELCONTOUR = ZELK3::RSELPOINT = 1;  // a point right-clicked inside the selection
    ASSERT_GT(ZELK3::SELPOINTS, 0);
    ASSERT_TRUE(ZELK3::ITEMENABLED(3003));
    c.go();
    ASSERT_EQ(ZELK3::GGG, c.to);
    EXPECT_EQ(ZELK3::SELPOINTS, 0);
    EXPECT_EQ(ZELK3::SELPOINT, 0);
    EXPECT_EQ(ZELK3::RSELPOINT, 0);
    EXPECT_FALSE(NODESUNIT::IFANYSEL(ZELK3::VIEWMODE));
    for (int k = 1; k <= NODES.NumComponents; ++k) EXPECT_EQ(NODES.ComponentFlags[k], 0) << k;
    for (int32_t id : {3000, 3001, 3002, 3003, 3004, 3500, 3505}) EXPECT_FALSE(ZELK3::ITEMENABLED(id)) << id;
    // the arrow keys move nothing: no undo step, the glyph unchanged
    const auto before = std::make_unique<TNODES>(NODES);
    EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_TRUE(NODES == *before);
  }
}

// A quadratic glyph shows its points where it holds them: a node moved by the arrow keys in the
// nodes view (an implied one between two controls included) lands where the keys sent it, the
// status bar shows that position, and moved back the glyph is as it was opened.
TEST_F(GlyphCommandsTest, ArrowKeysMoveAQuadraticNodeExactly) {
  putSimple(0, {{{627, 991, true}, {479, 991, false}, {307, 760, false}, {307, 559, true}, {307, 358, false},
                 {478, 127, false}, {627, 127, true}, {774, 127, false}, {946, 359, false}}});
  open(1);
  ASSERT_EQ(NODES.IsCubic, 0);
  const auto opened = std::make_unique<TNODES>(NODES);
  ZELK3::MAG = 1;
  ZELK3::SELTYPE = 1;
  for (int k = 1; k < NODES.ContourCount[1]; ++k) {
    SCOPED_TRACE(k);
    ZELK3::SELCONTOUR = 1;
    ZELK3::SELPOINT = k;
    ZELK3::SELNODE = true;
    const NODESUNIT::TPOINT p = NODES.Points[NODESUNIT::NODEREF(1, k)];
    for (int i = 0; i < 3; ++i) ZELKMAIN::KEYDOWN(Qt::Key_Right, Qt::NoModifier);
    const NODESUNIT::TPOINT q = NODES.Points[NODESUNIT::NODEREF(1, k)];
    EXPECT_EQ(q, (NODESUNIT::TPOINT{p.x + 3, p.y}));
    EXPECT_EQ(ZELK3::STATUSTEXT[2], "x=" + std::to_string(q.x) + "  y=" + std::to_string(q.y));
    for (int i = 0; i < 3; ++i) ZELKMAIN::KEYDOWN(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(NODES.Points, opened->Points);
    EXPECT_EQ(NODES.QControl, opened->QControl);
  }
  // Select all replaces the single point: its position goes from the status bar
  ZELKMAIN::SELECTALL();
  EXPECT_EQ(ZELK3::STATUSTEXT[2], " ");
}

TEST_F(GlyphCommandsTest, DeleteContourRemovesOnlyTheSelectedContours) {
  putSimple(0, {square(0, 0, 100), square(200, 0, 50), square(400, 0, 20)});
  open(1);
  ZELK3::SELCONTOUR = 2;
  ZELK3::SELPOINT = 1;
  ZELKMAIN::SELECTCONTOUR();
  ASSERT_GT(ZELK3::SELPOINTS, 0);
  ZELKMAIN::DELETECONTOUR();
  ASSERT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 0);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[2]].x, 400);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  // in a composite the selected components go
  putSimple(1, {square(0, 0, 100)});
  putComposite(2, {component(1, 0, 0), component(1, 300, 0)});
  open(3);
  NODES.ComponentFlags[1] = 1;
  ZELK3::SELPOINTS = 1;
  ZELKMAIN::DELETECONTOUR();
  ASSERT_EQ(NODES.NumComponents, 1);
  EXPECT_EQ(NODES.Components[1].arg1(), 300);
  EXPECT_EQ(NODES.NumContours, 1);
}

TEST_F(GlyphCommandsTest, ConversionsTurnEveryGlyphCubicAndBack) {
  putSimple(1, {square(0, 0, 100)});
  putSimple(2, {{{0, 0}, {50, 100, false}, {100, 0}}});
  putComposite(3, {component(1, 10, 0)});
  open(1);
  NODESUNIT::FPOSTSCRIPT = 1;
  ASSERT_TRUE(ZELK3::DOGLOBAL(0, "Converting..."));
  for (int n : {2, 3, 4}) {
    open(n);
    EXPECT_EQ(NODES.IsCubic, 1) << n;
  }
  NODESUNIT::FPOSTSCRIPT = 0;
  ASSERT_TRUE(ZELK3::DOGLOBAL(1, "Converting..."));
  open(4);  // the composite keeps its component
  EXPECT_EQ(NODES.NumComponents, 1);
  open(3);
  EXPECT_EQ(NODES.IsCubic, 0);
  EXPECT_EQ(NODES.NumContours, 1);
  // the curve comes back with its quadratic control (within the rounding of the cubic handles)
  bool control = false;
  for (int i = 1; i <= NODES.NumPoints; ++i)
    if ((NODES.PointFlags[i] & NODESUNIT::PF_CURVE) && std::abs(NODES.QControl[i].x - 50) <= 1 &&
        std::abs(NODES.QControl[i].y - 100) <= 1)
      control = true;
  EXPECT_TRUE(control);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  // an unknown operation runs nothing
  EXPECT_FALSE(ZELK3::DOGLOBAL(7, ""));
}

// From the second glyph on, the conversions clear only the part of the record the glyph before
// used: every glyph is stored as when each one is opened on a wholly cleared record, a glyph of
// many points before glyphs of few included.
TEST_F(GlyphCommandsTest, ConversionsStoreWhatOpeningOnClearedRecordsStores) {
  auto build = [] {
    makeFont(8);
    Contour ring;
    for (int k = 0; k < 40; ++k) ring.push_back({k * 20, (k % 2) * 300 + k, k % 3 != 0});
    putSimple(0, {ring, square(900, 0, 50)});
    putSimple(1, {square(0, 0, 100)});
    putComposite(2, {component(0, 10, 0), component(1, 0, 400)});
    putSimple(3, {{{0, 0}, {50, 100, false}, {100, 0}}, {{0, 0, false}, {0, 90, false}, {90, 90, false}}});
    putSimple(5, {ring});
    putSimple(6, {{{5, 5}, {5, 60}, {60, 5}}});
    TTHMOD::CLEARCMAP();
  };
  auto stored = [] {
    std::vector<std::vector<uint8_t>> v;
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(entryBytes(g));
    return v;
  };
  build();
  open(1);
  NODESUNIT::FPOSTSCRIPT = 1;
  ASSERT_TRUE(ZELK3::DOGLOBAL(0, "Converting..."));
  const auto cubic = stored();
  NODESUNIT::FPOSTSCRIPT = 0;
  ASSERT_TRUE(ZELK3::DOGLOBAL(1, "Converting..."));
  const auto quadratic = stored();
  EXPECT_FALSE(ZELK3::OPENTIDY);

  // the same steps glyph by glyph, each glyph opened on a wholly cleared record
  build();
  open(1);
  NODESUNIT::FPOSTSCRIPT = 1;
  for (int n = 1; n <= TTHMOD::NUMGLYPHS; ++n) {
    ASSERT_TRUE(ZELK3::GETGLYPH(n));
    NODES.Changed = 1;
    NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
    ZELK3::SAVEGLYPH(n);
  }
  EXPECT_EQ(stored(), cubic);
  NODESUNIT::FPOSTSCRIPT = 0;
  for (int n = 1; n <= TTHMOD::NUMGLYPHS; ++n) {
    ASSERT_TRUE(ZELK3::GETGLYPH(n));
    if (!NODES.IsCubic || NODES.NumComponents != 0) continue;
    NODESUNIT::PSTOTT(NODES);
    NODESUNIT::ADDALLCONTROLS();
    NODES.Changed = 1;
    ZELK3::SAVEGLYPH(n);
  }
  EXPECT_EQ(stored(), quadratic);
}

// Answers the next modal dialog with OK after putting edited glyph metrics in place.
void answerGlyphMetrics(const DIABASE::TGMETRICS& edited) {
  QTimer::singleShot(0, [edited] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    DIABASE::GLYPHMETRICS[2] = edited;
    d->accept();
  });
}

TEST_F(GlyphCommandsTest, GlyphMetricsMoveTheOutlineAndKeepAFixedPitch) {
  putSimple(1, {square(100, 0, 200)});
  open(2);
  // the origin line sits at xMin - lsb = 100, the advance line 500 further
  DIABASE::TGMETRICS m{100, 300, 100, 600, 0, 300, 500, 0};
  m.XMIN = 150;  // the outline moves by 50
  answerGlyphMetrics(m);
  ZELKMAIN::GLYPH_METRICS();
  const DIABASE::TGMETRICS shown = DIABASE::GLYPHMETRICS[1];
  EXPECT_EQ(shown.XMIN, 100);
  EXPECT_EQ(shown.P1, 100);
  EXPECT_EQ(shown.AW, 500);
  EXPECT_EQ(shown.RSB, 300);
  EXPECT_EQ(NODES.Points[NODES.ContourStart[1]].x, 150);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  // a fixed-pitch font: a changed advance answered with No returns to the common advance
  ZELK3H::METRICS.FIXEDPITCH = 1;
  TTHMOD::MONOSPACE = 500;
  zelktest::ScriptedMessageBox box;
  box.answer(7);
  m = DIABASE::GLYPHMETRICS[1];
  m.P2 = 700;
  m.AW = 700;
  answerGlyphMetrics(m);
  ZELKMAIN::GLYPH_METRICS();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_EQ(NODES.AdvanceX, 500 + NODES.OriginX);
  ZELK3H::METRICS.FIXEDPITCH = 0;
  TTHMOD::MONOSPACE = 0;
}

TEST_F(GlyphCommandsTest, EnterLeavesAShapeToolWithoutTouchingTheSelection) {
  putSimple(0, {square(0, 0, 100)});
  open(1);
  ZELKMAIN::SELECTALL();
  const int32_t selected = ZELK3::SELPOINTS;
  ZELK3::CURRENTTOOL = 8;  // the knife
  ZELK3::EDITMODE = 8;
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_Return, Qt::NoModifier));
  EXPECT_EQ(ZELK3::CURRENTTOOL, 1);
  EXPECT_EQ(ZELK3::EDITMODE, 1);
  EXPECT_EQ(ZELK3::SELPOINTS, selected);
  // with the Select tool Esc clears the selection
  EXPECT_TRUE(ZELKMAIN::KEYDOWN(Qt::Key_Escape, Qt::NoModifier));
  EXPECT_EQ(ZELK3::SELPOINTS, 0);
  EXPECT_EQ(NODES.PointFlags[1] & NODESUNIT::PF_SELECTED, 0);
}

TEST_F(GlyphCommandsTest, CentringFitsTheWiderOfAdvanceAndAscentBand) {
  ZELK3H::METRICS.usWinAscent = 800;
  ZELK3H::METRICS.usWinDescent = 200;
  open(1);
  NODES.OriginX = 0;
  NODES.AdvanceX = 2000;  // wider than the 1000-unit band: the width decides
  ZELKMAIN::CENTERGLYPH();
  EXPECT_DOUBLE_EQ(ZELK3::MAG, 800 * 0.8 / 2000);
  EXPECT_EQ(ZELK3::XMETRIC(1000), 400);  // the middle of the advance box in the middle
  NODES.AdvanceX = 500;  // the band decides: ascent to descent centred vertically
  ZELKMAIN::CENTERGLYPH();
  EXPECT_DOUBLE_EQ(ZELK3::MAG, 600 * 0.8 / 1000);
  EXPECT_EQ(ZELK3::YMETRIC(800), 60);
  EXPECT_EQ(ZELK3::YMETRIC(-200), 540);
}

// With masters (the edit restriction lifted) Delete contour takes only the first selected contour
// or component, from every master at once, stores the glyph and clears undo; an outline that no
// longer matched the masters keeps everything.
TEST_F(GlyphCommandsTest, DeleteContourOfAVariableGlyphTakesTheMastersAlong) {
  ZELK3H::METRICS.VARSTATE = 1;
  ZELK3SEAMS::GLYPHHASMASTER = [](uint16_t g) { return g == 0 || g == 3; };
  bool compatible = true;
  ZELK3SEAMS::CHECK_VAR_NODES_COMPATIBLE = [&](const TNODES&, const TNODES&) { return compatible ? 0 : 3; };
  std::vector<std::string> calls;
  ZELK3SEAMS::VARREMOVECONTOUR = [&](const TNODES& n, TNODES& base, uint16_t g, uint16_t c) {
    calls.push_back("contour " + std::to_string(g) + "/" + std::to_string(c));
    base = n;
  };
  ZELK3SEAMS::VARREMOVEPOINT = [&](const TNODES& n, TNODES& base, uint16_t g, uint16_t p) {
    calls.push_back("point " + std::to_string(g) + "/" + std::to_string(p));
    base = n;
  };
  auto selectContours = [](std::initializer_list<int> cs) {
    for (int c : cs) {
      ZELK3::SELCONTOUR = c;
      ZELK3::SELPOINT = 1;
      ZELKMAIN::SELECTCONTOUR();
    }
  };
  for (bool compat : {true, false}) {
    SCOPED_TRACE(compat ? "compatible" : "incompatible");
    compatible = compat;
    calls.clear();
    putSimple(0, {square(0, 0, 100), square(200, 0, 50), square(400, 0, 20)});
    open(1);
    ZELK3H::EDITLEVEL = 1;  // the restriction lifted
    ZELK3::CLEARUNDO();
    selectContours({2, 3});
    ZELKMAIN::DELETECONTOUR();
    if (!compat) {
      EXPECT_EQ(NODES.NumContours, 3);
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(NODES.NumContours, 2);
    EXPECT_EQ(NODES.Points[NODES.ContourStart[2]].x, 400);
    EXPECT_EQ(calls, std::vector<std::string>{"contour 0/2"});
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(ZELK3H::EDITLEVEL, 1);
    open(1);  // stored
    EXPECT_EQ(NODES.NumContours, 2);
  }
  // a composite loses its first selected component in the masters too
  calls.clear();
  compatible = true;
  putSimple(1, {square(0, 0, 100)});
  putComposite(3, {component(1, 0, 0), component(1, 300, 0), component(1, 600, 0)});
  open(4);
  ZELK3H::EDITLEVEL = 1;
  NODES.ComponentFlags[2] = NODES.ComponentFlags[3] = 1;
  ZELK3::SELPOINTS = 2;
  ZELKMAIN::DELETECONTOUR();
  ASSERT_EQ(NODES.NumComponents, 2);
  EXPECT_EQ(NODES.Components[2].arg1(), 600);
  EXPECT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(calls, std::vector<std::string>{"point 3/2"});
  EXPECT_EQ(ZELK3H::EDITLEVEL, 1);
  ZELK3H::METRICS.VARSTATE = 0;
}

// The Help items hand their target to the desktop's opener and say so when the opener cannot be
// started or ends with an error, however long it ran first; both work without a font.
TEST_F(GlyphCommandsTest, HelpItemsOpenTheirTargetOrSayWhyNot) {
  ZELK3::FOPEN = false;
  zelktest::TempDir dir;
  const std::string savedPath = ZELK3H::THISPATH;
  ZELK3H::THISPATH = dir.path().string() + "//";
  const std::string manual = dir.path().string() + "/Zelk3help.pdf";
  const std::string manualUrl = QUrl::fromLocalFile(QString::fromStdString(manual)).toString().toStdString();
  const std::string forum = "https://www.example.org/zelk/forum/";
  const char* noMethod = zelktest::StandInOpener::kNoMethod;
  // xdg-open on a busy machine without a viewer: seconds before it finds it has none
  const std::string lateNoMethod = std::string("/bin/sleep 6\n") + noMethod;
  struct Case {
    const char* what;
    void (*command)();
    bool manualExists;
    bool openerPresent;
    const char* openerEnds;  // shell lines: how it ends ("": with status 0)
    bool opens;    // the opener is asked
    bool message;  // "Unable to open ..." shown
  };
  const Case cases[] = {
      {"manual missing", ZELKMAIN::MANUAL, false, true, "", false, true},
      {"manual opens", ZELKMAIN::MANUAL, true, true, "", true, false},
      {"manual: the opener has no method", ZELKMAIN::MANUAL, true, true, noMethod, true, true},
      {"manual: no opener", ZELKMAIN::MANUAL, true, false, "", false, true},
      {"forum opens", ZELKMAIN::FORUM, false, true, "", true, false},
      {"forum: the opener has no method", ZELKMAIN::FORUM, false, true, noMethod, true, true},
      {"forum: the opener has no method after 6 s", ZELKMAIN::FORUM, false, true, lateNoMethod.c_str(), true, true},
      {"forum: no opener", ZELKMAIN::FORUM, false, false, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(manual);
    if (c.manualExists) std::ofstream(manual) << "%PDF-1.4\n";
    zelktest::StandInOpener opener(c.openerPresent, c.openerEnds);
    zelktest::ScriptedMessageBox box;
    c.command();
    // until the program says something, or the opener has run and the program has its result
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return !box.calls().empty() ||
                 (std::filesystem::exists(opener.log()) && qApp->findChildren<QProcess*>().isEmpty());
        },
        30000));
    const bool isForum = c.command == ZELKMAIN::FORUM;
    EXPECT_EQ(opener.opened(), c.opens ? (isForum ? forum : manualUrl) + "\n" : "");
    if (!c.message) {
      EXPECT_TRUE(box.calls().empty());
    } else {
      ASSERT_EQ(box.calls().size(), 1u);
      EXPECT_EQ(box.calls()[0].text, "Unable to open " + (isForum ? forum : manual));
      EXPECT_EQ(box.calls()[0].caption, "Error");
      EXPECT_EQ(box.calls()[0].flags, 48u);
    }
  }
  ZELK3H::THISPATH = savedPath;
}

}  // namespace
