// Remove overlap on a glyph whose overlaps cannot be merged: the glyph command, the touch-up tool
// and the actions (on the current glyph and over a range) each tell the user that the outline is
// unchanged, leave the outline and the stored glyph as they were and leave the font unmarked.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/zelk3_batch.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelkmain_actioncmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "editor/thtoolbox.h"
#include "fontio/tthmod_loadfont.h"
#include "geometry/nodes_builder.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

namespace fs = std::filesystem;
using NODESUNIT::NODES;

// A figure eight, then small triangles apart from it and from each other until the contour table
// is full: the eight's two lobes need one contour more than the record holds, so every merge of
// it fails and must leave the outline as it was.
void buildUnmergeable(NODESUNIT::TNODES& n) {
  const int16_t origin = n.OriginX, advance = n.AdvanceX;
  n = NODESUNIT::TNODES{};
  n.OriginX = origin;
  n.AdvanceX = advance;
  geomtest::addContour(n, {{0, 0}, {0, 200}, {200, 0}, {200, 200}});
  for (int i = 0; n.NumContours < NODESUNIT::MAXCONTOURS; ++i) {
    const int x = 300 + (i % 40) * 30, y = (i / 40) * 30;
    geomtest::addContour(n, {{x, y}, {x, y + 10}, {x + 10, y}});
  }
  n.Changed = 1;
}

const std::string kContours = "The overlaps of these contours could not be removed. The outline is unchanged.";

void writeAction(const std::string& text) {
  std::ofstream(fs::path(ZELK3H::TRANSPATH) / "actions" / "probe.atn", std::ios::binary) << text;
  DIABASE::ACTIONDATA.LASTACTION = "probe";
}

// Run Action through its dialog: on the current glyph (d_Rcurrent) or over the range the dialog
// offers (d_Rrange: the current glyph alone).
void runAction(const std::string& text, const char* button) {
  writeAction(text);
  DIABASE::ACTIONDATA.FIRST = DIABASE::ACTIONDATA.LAST = uint16_t(ZELK3::GGG - 1);
  editortest::whenModal([button](QDialog* d) {
    editortest::child<QRadioButton>(d, button)->click();
    editortest::child<QPushButton>(d, "IDOk")->click();
  });
  ZELKMAIN::RUN_ACTION();
}
void runOnCurrentGlyph(const std::string& text) { runAction(text, "d_Rcurrent"); }

struct TFailingMerge {
  const char* name;
  std::function<void()> run;
  std::string message;
};

const TFailingMerge kPaths[] = {
    {"GlyphCommand", [] { ZELKMAIN::REMOVEOVERLAP(); }, kContours},
    {"GlyphCommandOnTheSelectedContour",
     [] {
       for (int k = 1; k <= NODES.ContourCount[1]; ++k) NODES.PointFlags[size_t(k)] |= NODESUNIT::PF_SELECTED;
       ZELK3::SELPOINTS = NODES.ContourCount[1];
       ZELKMAIN::REMOVEOVERLAP();
     },
     kContours},
    {"TouchUpTool",
     [] {
       ZELK3H::TTOOLBOX.TouchupTool = 4;
       ZELK3::SELCONTOUR = 1;
       ZELK3::SELPOINT = 1;
       TOOLBOX::TOUCHUPACTION();
     },
     kContours},
    {"ActionOnTheCurrentGlyph", [] { runOnCurrentGlyph("removeoverlap\n"); },
     "The overlaps of glyph A could not be removed. The outline is unchanged: line #1 of probe"},
    {"SelfOverlapActionOnTheCurrentGlyph", [] { runOnCurrentGlyph("testleak\n"); },
     "The self-overlaps of glyph A could not be removed. The outline is unchanged: line #1 of probe"},
    {"ActionOverARange", [] { runAction("removeoverlap\n", "d_Rrange"); },
     "The overlaps of glyph A could not be removed. The outline is unchanged: line #1 of probe"},
    {"ActionFromAKey",
     [] {
       writeAction("removeoverlap\n");
       DIABASE::ACTIONDATA.KEYS[1] = "probe";
       ZELKMAIN::ACTIONKEY(1);
     },
     "The overlaps of glyph A could not be removed. The outline is unchanged: line #1 of probe"},
};

// DejaVu Sans opened, its glyph of "A" made unmergeable and current.
class UnmergeableGlyph : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::resetSession();
    // the glyph names the messages give come from the reference data
    sessiontest::readReferenceData();
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "actions");
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("DejaVuSans.ttf").string(), 0));
    ZELK3::DOFOPEN(true);
    // the glyph of "A" made unmergeable and stored, then opened again as the user finds it
    ZELK3::GGG = TTHMOD::GETCMAPEX(0x41) + 1;
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    buildUnmergeable(NODES);
    ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
    ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
    ASSERT_EQ(NODES.NumContours, NODESUNIT::MAXCONTOURS);
    NODES.Changed = 0;
    ZELK3::FONTEDITED = false;
    ZELK3::CLEARUNDO();
  }
  void TearDown() override {
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    ZELK3H::TTOOLBOX.TouchupTool = 0;
    sessiontest::resetSession();
  }
  zelktest::TempDir dir;
};

class MergeFailures : public UnmergeableGlyph, public ::testing::WithParamInterface<TFailingMerge> {};

TEST_P(MergeFailures, SayTheOutlineIsUnchangedAndLeaveItSo) {
  const TFailingMerge& c = GetParam();
  const std::string outline = ZELK3::OUTLINESTATE(NODES);
  const std::string font = ZELK3::FONTSTATE() + ZELK3::GLYPHSTATE();
  zelktest::ScriptedMessageBox box;
  c.run();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, c.message);
  EXPECT_EQ(box.calls()[0].caption, "Error");
  EXPECT_EQ(ZELK3::GGG, TTHMOD::GETCMAPEX(0x41) + 1);
  EXPECT_TRUE(ZELK3::OUTLINESTATE(NODES) == outline);
  EXPECT_TRUE(ZELK3::FONTSTATE() + ZELK3::GLYPHSTATE() == font);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
}

// A run over many glyphs stops at the glyph whose overlaps cannot be merged: the glyphs before it
// keep what the action did, that glyph and those after it are as they were, and the message says
// where the run stopped and how many glyphs it did not reach.
TEST_F(UnmergeableGlyph, ARunOverManyGlyphsSaysWhereItStoppedAndWhatItDidNotReach) {
  const int a = ZELK3::GGG;  // 1-based; the map numbers glyph a as a - 1
  // every glyph of the range as stored
  auto stored = [&] {
    std::vector<std::string> out;
    for (int g = a - 2; g <= a + 3; ++g) {
      EXPECT_TRUE(ZELK3::GETGLYPH(g));
      out.push_back(ZELK3::OUTLINESTATE(NODES));
    }
    EXPECT_TRUE(ZELK3::GETGLYPH(a));
    return out;
  };
  const std::vector<std::string> before = stored();
  writeAction("move 10 0\nremoveoverlap\n");
  DIABASE::ACTIONDATA.MODE = 0;
  DIABASE::ACTIONDATA.FIRST = uint16_t(a - 3);
  DIABASE::ACTIONDATA.LAST = uint16_t(a + 2);
  zelktest::ScriptedMessageBox box;
  ZELK3::DOGLOBAL(12, "Running...");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text,
            "The overlaps of glyph A could not be removed. The outline is unchanged: line #2 of probe\r\n\r\n"
            "The run stopped at glyph #" + std::to_string(a - 1) +
                " (A), which is left as it was; 3 glyphs after it were not reached.");
  EXPECT_EQ(box.calls()[0].caption, "Error");
  const std::vector<std::string> after = stored();
  ASSERT_EQ(after.size(), 6u);
  for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k] == before[k], k >= 2) << "glyph " << a - 3 + int(k);
}

std::string caseName(const ::testing::TestParamInfo<TFailingMerge>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Paths, MergeFailures, ::testing::ValuesIn(kPaths), caseName);

}  // namespace
