// Glyphs whose outline nobody changed are stored back as they came, with their contours of one
// point and their instructions: a glyph only looked at, a glyph given another advance, the glyph
// that Delete glyphs leaves current and the glyphs a run of Remove overlap passes over.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_batch.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "geometry/action_run.h"
#include "model/windows2.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
using namespace sessiontest;
using NODESUNIT::NODES;

// glyph indices of fixtures/respace.ttf
constexpr int H = 2, HDOT = 3, DOT = 4, O = 5, DOTTED = 6, STRAY = 7;

// A glyph as opening it reads it: its entry in decoded form with the flag bytes cut to their
// on-curve bit (the font reader keeps the file's other flag bits), its instructions and metrics.
struct TGlyph {
  std::vector<uint8_t> entry;
  uint16_t instructions;
  TTHMOD::THMETRIC metric;
};

TGlyph glyphAsStored(int g) {
  const TTHMOD::TGLYPHDATA& r = TTHMOD::GLYPHDATA[g];
  std::vector<uint8_t> e = zelktest::decodedEntryBytes(g);
  if (!e.empty() && r.numberOfContours() > 0) {
    size_t pos = 1 + r.instructionLength();
    for (int c = 0; c < r.numberOfContours() && pos + 2 <= e.size(); ++c) {
      const size_t n = zelk::getLE16(&e[pos]);
      pos += 2;
      for (size_t k = 0; k < n && pos < e.size(); ++k, ++pos) e[pos] &= 1;
    }
  }
  return {e, r.instructionLength(), TTHMOD::HMTX[g + 1]};
}

// Glyph n (0-based) made current as a glyph change makes it.
void lookAt(int n) {
  ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
  ZELK3::GGG = n + 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(ZELK3::GGG));
}

class UntouchedGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    openRealFont(zelktest::fontPath("fixtures/respace.ttf").string());
    if (HasFatalFailure()) return;
    ZELK3H::TRANSPATH = ACTION::ATHISPATH = tmp.path().string();
    fs::create_directories(tmp.path() / "actions");
    std::ofstream(tmp.path() / "actions" / "ro.atn", std::ios::binary) << "removeoverlap\n";
  }
  void TearDown() override { resetSession(); }
  zelktest::TempDir tmp;
};

TEST_F(UntouchedGlyphs, AreStoredBackWithTheirContoursAndInstructions) {
  const struct {
    const char* name;
    std::function<void()> run;
    int advanceOfH;  // 0: as it came
  } cases[] = {
      {"a glyph looked at", [] { lookAt(DOTTED); }, 0},
      {"a glyph given another advance, then another looked at",
       [] {
         lookAt(H);
         // as the Glyph metrics dialog sets a new advance width
         ZELK3::SAVEUNDO();
         NODES.Changed = 1;
         NODES.AdvanceX = static_cast<int16_t>(NODES.AdvanceX + 100);
         lookAt(DOTTED);
       },
       763},
      {"the glyph Delete glyphs leaves current",
       [] {
         zelktest::ScriptedMessageBox box;
         box.answer(WINDOWS2::IDYES);
         editortest::whenModal([](QDialog* d) {
           for (auto* b : d->findChildren<QPushButton*>())
             if (b->text() == "OK") b->click();
         });
         ZELKMAIN::DELETEGLYPHS();  // the last glyph, as offered with glyph 1 current
         ASSERT_EQ(TTHMOD::NUMGLYPHS, STRAY);
       },
       0},
      // (contours of a single point, or of two points on one spot, enclose nothing: the merge
      // would drop them, but a glyph whose other contours neither cross nor lie in one another is
      // left as it was)
      {"the glyphs a run of Remove overlap passes over with nothing to merge, then another looked at",
       [] {
         DIABASE::ACTIONDATA.LASTACTION = "ro";
         DIABASE::ACTIONDATA.MODE = 0;
         DIABASE::ACTIONDATA.FIRST = uint16_t(DOT);
         DIABASE::ACTIONDATA.LAST = uint16_t(STRAY);
         ASSERT_TRUE(ZELK3::DOGLOBAL(12, "Running ro..."));
         ASSERT_EQ(ZELK3::GGG, STRAY + 1);
         lookAt(DOTTED);
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_GT(TTHMOD::GLYPHDATA[H].instructionLength(), 0);
    std::vector<TGlyph> before;
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) before.push_back(glyphAsStored(g));
    c.run();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ZELK3::GGG, DOTTED + 1) << "the glyph with a contour of one point is current";
    ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));  // as saving the font stores it
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
      const TGlyph now = glyphAsStored(g);
      EXPECT_EQ(now.entry, before[size_t(g)].entry) << "glyph " << g;
      EXPECT_EQ(now.instructions, before[size_t(g)].instructions) << "glyph " << g;
      EXPECT_EQ(now.metric.lsb(), before[size_t(g)].metric.lsb()) << "glyph " << g;
      // (the composite that takes its metrics from H is left to the metrics of composites)
      if (g == HDOT && c.advanceOfH) continue;
      const int advance = g == H && c.advanceOfH ? c.advanceOfH : before[size_t(g)].metric.advance();
      EXPECT_EQ(now.metric.advance(), advance) << "glyph " << g;
    }
  }
}

}  // namespace
