// Edits that end without being kept on a real TrueType font: an action that fails part-way on the
// current glyph, and curve simplification cancelled in its dialog. Each leaves the editor on the
// glyph it worked on, with the outline (its quadratic form included) as it was before; undo and
// redo are as the edit leaves them. An accepted simplification is taken back by Undo and by
// Restore glyph, quadratic outline included.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_undocmds.h"
#include "app/zelkmain_actioncmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "editor/thtoolbox.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/windows2.h"
#include "model/zelk3h_refdata.h"

namespace {

namespace fs = std::filesystem;
using NODESUNIT::NODES;

// What the user sees of the editor after an edit.
struct TSEEN {
  int32_t glyph = 0;
  std::string outline;
  uint8_t cubic = 0;
  bool undo = false, redo = false;
};

TSEEN seen() {
  return {ZELK3::GGG, ZELK3::OUTLINESTATE(NODES), NODES.IsCubic, ZELK3::ITEMENABLED(1199),
          ZELK3::ITEMENABLED(1200)};
}

// DejaVu Sans (quadratic outlines) opened with the glyph of "S" current, as the user finds it
// after moving to it: nothing to undo or redo.
class TrueTypeGlyph : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::resetSession();
    sessiontest::readReferenceData();
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "actions");
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("DejaVuSans.ttf").string(), 0));
    ZELK3::DOFOPEN(true);
    // a glyph before it opened and stored first: the store's last write is another glyph
    ZELK3::GGG = TTHMOD::GETCMAPEX(0x5A) + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    NODES.Changed = 1;
    ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
    ZELK3::GGG = TTHMOD::GETCMAPEX(0x53) + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    ASSERT_EQ(NODES.IsCubic, 0);
    ASSERT_GT(NODES.NumContours, 0);
    NODES.Changed = 0;
    ZELK3::FONTEDITED = false;
    ZELK3::CLEARUNDO();
    auto& T = ZELK3H::TTOOLBOX;
    T.SimplifyLimit = 100;
    T.SimplifyMaxError = 10;
    T.SimplifyAuto = true;
  }
  void TearDown() override {
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    ZELK3H::TTOOLBOX.TouchupTool = 0;
    sessiontest::resetSession();
  }
  zelktest::TempDir dir;
};

void writeAction(const std::string& text) {
  std::ofstream(fs::path(ZELK3H::TRANSPATH) / "actions" / "probe.atn", std::ios::binary) << text;
  DIABASE::ACTIONDATA.LASTACTION = "probe";
}

// ---- an action that fails on its second line -------------------------------------------------

struct TFAILINGRUN {
  const char* name;
  std::function<void()> run;
};

const TFAILINGRUN kRuns[] = {
    {"RunActionOnTheCurrentGlyph",
     [] {
       editortest::whenModal([](QDialog* d) {
         editortest::child<QRadioButton>(d, "d_Rcurrent")->click();
         editortest::child<QPushButton>(d, "IDOk")->click();
       });
       ZELKMAIN::RUN_ACTION();
     }},
    {"ActionKey",
     [] {
       DIABASE::ACTIONDATA.KEYS[1] = "probe";
       ZELKMAIN::ACTIONKEY(1);
     }},
};

class FailedAction : public TrueTypeGlyph, public ::testing::WithParamInterface<TFAILINGRUN> {};

TEST_P(FailedAction, LeavesTheEditorOnTheGlyphAsItWas) {
  writeAction("move 10 0\nmove 10\n");
  DIABASE::ACTIONDATA.FIRST = DIABASE::ACTIONDATA.LAST = uint16_t(ZELK3::GGG - 1);
  const TSEEN before = seen();
  const std::string stored = ZELK3::GLYPHSTATE();
  // what the editor shows while the message is up
  std::vector<std::string> texts;
  std::vector<int32_t> shown;
  WINDOWS2::SETMESSAGEBOXHOOK([&](const std::string& text, const std::string&, uint32_t) {
    texts.push_back(text);
    shown.push_back(ZELK3::GGG);
    return uint32_t(WINDOWS2::IDOK);
  });
  GetParam().run();
  zelktest::installQuietSeams();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Invalid MOVE parameters: line #2 of probe");
  EXPECT_EQ(shown[0], before.glyph) << "the message is shown over the glyph the action ran on";
  const TSEEN after = seen();
  EXPECT_EQ(after.glyph, before.glyph);
  EXPECT_TRUE(after.outline == before.outline);
  EXPECT_EQ(after.cubic, before.cubic);
  EXPECT_EQ(after.undo, before.undo);
  EXPECT_EQ(after.redo, before.redo);
  EXPECT_EQ(ZELK3::GLYPHSTATE(), stored) << "the store keeps the glyph as it was";
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  // the stored glyph is the one in hand: opening it again gives the same outline
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == before.outline);
}

// An earlier edit of the glyph stays undoable, and what it undid stays redoable.
TEST_P(FailedAction, KeepsTheUndoAndRedoStepsItFound) {
  writeAction("move 10 0\nmove 10\n");
  DIABASE::ACTIONDATA.FIRST = DIABASE::ACTIONDATA.LAST = uint16_t(ZELK3::GGG - 1);
  const std::string start = ZELK3::OUTLINESTATE(NODES);
  // two edits, the second undone
  ZELK3::SAVEUNDO();
  NODES.Points[1].x += 5;
  const std::string first = ZELK3::OUTLINESTATE(NODES);
  ZELK3::SAVEUNDO();
  NODES.Points[1].x += 5;
  const std::string second = ZELK3::OUTLINESTATE(NODES);
  ZELK3::RESTOREUNDO();
  ASSERT_TRUE(ZELK3::OUTLINESTATE(NODES) == first);
  zelktest::ScriptedMessageBox box;
  GetParam().run();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == first);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), 1);
  ZELK3::RESTOREREDO();
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == second);
  ZELK3::RESTOREUNDO();
  ZELK3::RESTOREUNDO();
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == start);
}

std::string runName(const ::testing::TestParamInfo<TFAILINGRUN>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Paths, FailedAction, ::testing::ValuesIn(kRuns), runName);

// ---- simplify curves -----------------------------------------------------------------------------

// Touch-up > Simplify curves on the whole glyph, the dialog answered with button.
void simplify(const char* button) {
  ZELK3H::TTOOLBOX.TouchupTool = 5;
  editortest::whenModal([button](QDialog* d) { editortest::child<QPushButton>(d, button)->click(); });
  TOOLBOX::TOUCHUPACTION();
}

TEST_F(TrueTypeGlyph, CancelledSimplificationLeavesTheQuadraticOutline) {
  const TSEEN before = seen();
  const auto original = NODESUNIT::newNodes();
  *original = NODES;
  simplify("IDCANCEL");
  const TSEEN after = seen();
  EXPECT_EQ(after.glyph, before.glyph);
  EXPECT_EQ(after.cubic, 0) << "the glyph stays a TrueType glyph";
  EXPECT_TRUE(after.outline == before.outline);
  EXPECT_TRUE(NODES.QControl == original->QControl);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  // stored and opened again (as saving and moving on do), it is still the glyph it was
  ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
  EXPECT_EQ(NODES.IsCubic, 0);
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == before.outline);
}

// After OK the glyph is simplified and cubic; Undo, or Restore glyph, gives back the TrueType
// outline it had.
struct TTAKEBACK {
  const char* name;
  std::function<void()> takeBack;
};

const TTAKEBACK kTakeBacks[] = {
    {"Undo", [] { ZELKMAIN::BUTTON_UNDO(); }},
    {"RestoreGlyph", [] { ZELKMAIN::RESTOREGLYPH(); }},
};

class AcceptedSimplification : public TrueTypeGlyph, public ::testing::WithParamInterface<TTAKEBACK> {};

TEST_P(AcceptedSimplification, IsTakenBackWithItsQuadraticOutline) {
  const TSEEN before = seen();
  simplify("IDOK");
  ASSERT_EQ(NODES.IsCubic, 1);
  ASSERT_FALSE(ZELK3::OUTLINESTATE(NODES) == before.outline);
  EXPECT_TRUE(ZELK3::ITEMENABLED(1199));
  zelktest::ScriptedMessageBox box;
  GetParam().takeBack();
  const TSEEN after = seen();
  EXPECT_EQ(after.glyph, before.glyph);
  EXPECT_EQ(after.cubic, 0);
  EXPECT_TRUE(after.outline == before.outline);
}

std::string takeBackName(const ::testing::TestParamInfo<TTAKEBACK>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Ways, AcceptedSimplification, ::testing::ValuesIn(kTakeBacks), takeBackName);

}  // namespace
