// Glyphs whose outline nobody changed are stored back as they came, with their contours of one
// point and their instructions: a glyph only looked at, a glyph given another advance, the glyph
// that Delete glyphs leaves current and the glyphs a run of Remove overlap passes over. Composites
// only looked at, of variable and static fonts, are left without a word and keep their entries
// byte for byte, however they were reached.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_batch.h"
#include "app/zelk3_command.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "geometry/action_run.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
using namespace sessiontest;
using NODESUNIT::NODES;

// glyph indices of fixtures/respace.ttf
constexpr int H = 2, HDOT = 3, DOT = 4, DOTTED = 6, STRAY = 7;  // (5 is an o)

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

// Every glyph as the store holds it: its entry, its record less the decoder's mark (bytes 24 to
// 27, which only says it was opened) and its metrics.
std::vector<std::vector<uint8_t>> everyGlyph() {
  std::vector<std::vector<uint8_t>> out;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    std::vector<uint8_t> v = zelktest::entryBytes(g);
    const auto& raw = TTHMOD::GLYPHDATA[g].raw;
    v.insert(v.end(), raw.begin(), raw.begin() + 24);
    v.insert(v.end(), raw.begin() + 28, raw.end());
    const TTHMOD::THMETRIC& m = TTHMOD::HMTX[g + 1];
    for (int16_t x : {int16_t(m.advance()), m.lsb()}) {
      v.push_back(uint8_t(x & 0xFF));
      v.push_back(uint8_t(x >> 8));
    }
    out.push_back(std::move(v));
  }
  return out;
}

// Glyph n (0-based) made current as Find glyph makes it.
void findGlyph(int n) {
  ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));
  ZELK3::GGG = n + 1;
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELK3::CLEARUNDO();
}

// A run of composites walked through with the glyph keys, reached with Find glyph, with and
// without the Master Outlines window: never a message, the glyph moves at every key, and every
// glyph is stored as it came, byte for byte.
TEST(LookedAtComposites, AreLeftWithoutAWordAndKeptByteForByte) {
  const struct {
    const char* font;
    const char* first;  // the composite Find glyph reaches
    int keys;           // Page Down presses from there, each onto another composite (the glyph
                        // before the first is another glyph)
    bool masterWindow;
  } cases[] = {
      {"Inter-roman.var.ttf", "uni00C3", 3, false},
      {"Inter-roman.var.ttf", "uni00C3", 3, true},
      {"Inter-roman.var.ttf", "uni01FA", 10, false},
      {"var-2axes.ttf", "Aacute", 0, false},  // the last glyph
      {"var-2axes.ttf", "Aacute", 0, true},
      {"fixtures/var-nested.ttf", "nest7", 6, false},
      {"LiberationSans-Regular.ttf", "gcommaaccent", 2, false},
      {"DejaVuSans.ttf", "Aacute", 3, false},
      // composites whose own metrics are not those of the component lending them (the lending
      // component's advance varying apart from theirs in the variable font)
      {"fixtures/lent-metrics.ttf", "Lslash", 2, false},
      {"fixtures/lent-metrics-var.ttf", "Lslash", 2, false},
      {"fixtures/lent-metrics-var.ttf", "Lslash", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + (c.masterWindow ? " with the Master Outlines window" : ""));
    openRealFont(zelktest::fontPath(c.font).string());
    if (HasFatalFailure()) return;
    ZELK3::DOPROGRESS = false;
    ZELK3::FONTEDITED = false;  // as opening a font leaves it
    ZELK3H::VARON = c.masterWindow;
    zelktest::ScriptedMessageBox box;
    const auto before = everyGlyph();
    const int first = TTHMOD::FINDDEFPSNAMES(c.first);
    ASSERT_GT(first, 0);
    ASSERT_GT(TTHMOD::GLYPHDATA[first].components(), 0);
    findGlyph(first);
    if (HasFatalFailure()) return;
    // a click on a component selects it, and nothing else
    NODES.ComponentFlags[1] = 1;
    for (int k = 1; k <= c.keys; ++k) {
      ZELKMAIN::NEXTGLYPH();
      ASSERT_EQ(ZELK3::GGG, first + k + 1) << "Page Down " << k;
    }
    for (int k = c.keys - 1; k >= -1; --k) {
      ZELKMAIN::PREVIOUSGLYPH();
      ASSERT_EQ(ZELK3::GGG, first + k + 1) << "Page Up back to " << k;
    }
    // onto the first composite with Page Down, and on
    for (int k = 0; k <= c.keys; ++k) {
      ZELKMAIN::NEXTGLYPH();
      ASSERT_EQ(ZELK3::GGG, first + k + 1) << "Page Down " << k;
    }
    ZELKMAIN::FIRSTGLYPH();
    ASSERT_EQ(ZELK3::GGG, 1);
    findGlyph(first + c.keys);
    if (HasFatalFailure()) return;
    ZELKMAIN::PREVIOUSGLYPH();
    ASSERT_TRUE(ZELK3::SAVEGLYPH(ZELK3::GGG));  // as saving the font stores it
    for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    const auto after = everyGlyph();
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) EXPECT_EQ(after[size_t(g)], before[size_t(g)]) << "glyph " << g;
    ZELK3H::VARON = false;
    resetSession();
  }
}

// An edit of a composite of a variable font is measured against the outline the editor showed,
// however the composite was reached: the metrics given it on a composite reached with Page Down
// are stored when it is left, and nothing is said.
TEST(LookedAtComposites, AnEditOfACompositeReachedWithPageDownIsStored) {
  for (const bool masterWindow : {false, true}) {
    SCOPED_TRACE(masterWindow ? "with the Master Outlines window" : "without it");
    openRealFont(zelktest::fontPath("Inter-roman.var.ttf").string());
    if (HasFatalFailure()) return;
    ZELK3::DOPROGRESS = false;
    ZELK3H::VARON = masterWindow;
    zelktest::ScriptedMessageBox box;
    const int first = TTHMOD::FINDDEFPSNAMES("uni00C3");
    findGlyph(first);
    if (HasFatalFailure()) return;
    ZELKMAIN::NEXTGLYPH();
    ASSERT_EQ(ZELK3::GGG, first + 2);
    const int advance = TTHMOD::HMTX[first + 2].advance();
    // as the Glyph metrics dialog sets a new advance width
    ZELK3::SAVEUNDO();
    NODES.Changed = 1;
    NODES.AdvanceX = static_cast<int16_t>(NODES.AdvanceX + 40);
    {
      const ZELK3::TCOMMAND command;  // Page Down, as the user gives it
      ZELKMAIN::NEXTGLYPH();
    }
    EXPECT_EQ(ZELK3::GGG, first + 3);
    for (const auto& call : box.calls()) ADD_FAILURE() << "message: " << call.text;
    EXPECT_EQ(TTHMOD::HMTX[first + 2].advance(), advance + 40);
    EXPECT_TRUE(ZELK3::FONTHASCHANGES());
    ZELK3H::VARON = false;
    resetSession();
  }
}

}  // namespace
