// The marks follow from the store: around a command (TCOMMAND), a change of what the font or the
// glyph in hand holds takes its step and marks the glyph or the font; no change, neither, whatever
// the command did to the marks and the undo steps itself. Undo gives the marks back.
#include "test_session_support.h"

#include <functional>
#include <string>

#include <QPushButton>
#include <QTest>

#include "app/zelk3_command.h"
#include "editor/thtoolbox.h"
#include "model/nodesunit_core.h"
#include "app/zelk3_transforms.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

class CommandMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    openRealFont(zelktest::fontPath("LiberationSans-Regular.ttf").string());
    if (HasFatalFailure()) return;
    o = TTHMOD::GETCMAP('o');
    ASSERT_GT(o, 0);
    ZELK3::ZELK3_GETGLYPH(o);
    ZELK3::FONTEDITED = false;
    NODES.Changed = 0;
  }
  void TearDown() override { resetSession(); }

  // every point of the glyph in hand moved right by dx
  static void moveAll(int dx) {
    for (int c = 1; c <= NODES.NumContours; ++c)
      for (int k = 0; k < NODES.ContourCount[c]; ++k) NODES.Points[size_t(NODES.ContourStart[c] + k)].x += int16_t(dx);
  }

  uint16_t o = 0;
};

struct Case {
  const char* what;
  std::function<void(uint16_t o)> command;
  bool glyphMarked, fontMarked;
  int steps;  // undo steps after it
};

TEST_F(CommandMarks, AChangeMarksAndNoChangeMarksNothing) {
  const Case cases[] = {
      {"marks set and a step taken with nothing changed",
       [](uint16_t) {
         ZELK3::SAVEUNDO();
         NODES.Changed = 1;
         ZELK3::FONTEDITED = true;
       },
       false, false, 0},
      {"a point moved with its step", [](uint16_t) {
         ZELK3::SAVEUNDO();
         moveAll(10);
       },
       true, false, 1},
      {"a kerning pair added", [](uint16_t o) {
         KERNST::TKERN p{o, o, -30};
         TTHMOD::KERNINSERT(p);
       },
       false, true, 0},
      {"the glyph in hand stored as it is, then opened again", [](uint16_t o) {
         NODES.Changed = 1;
         ZELK3::SAVEGLYPH(o + 1);
         ZELK3::ZELK3_GETGLYPH(o);
       },
       false, false, 0},
      {"another glyph's entry written again with its own bytes", [](uint16_t o) {
         const uint16_t entry = uint16_t(o + 2);
         std::string scratch;
         const std::string bytes(UNISTORE::STORE().entryView(entry, scratch));
         UNISTORE::USSELECT(entry);
         UNISTORE::USRESIZE(uint32_t(bytes.size()) + 1);
         UNISTORE::USRESIZE(uint32_t(bytes.size()));
         UNISTORE::USSETTOSTART();
         UNISTORE::USWRITE(bytes.data(), uint32_t(bytes.size()));
       },
       false, false, 0},
      {"another glyph moved and stored", [](uint16_t o) {
         ZELK3::ZELK3_GETGLYPH(uint16_t(o + 1));
         moveAll(10);
         NODES.Changed = 1;
         ZELK3::ZELK3_GETGLYPH(o);
       },
       false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZELK3::ZELK3_GETGLYPH(o);
    ZELK3::CLEARUNDO();
    ZELK3::FONTEDITED = false;
    NODES.Changed = 0;
    {
      const ZELK3::TCOMMAND command;
      c.command(o);
    }
    EXPECT_EQ(ZELK3::GGG, o + 1);
    EXPECT_EQ(NODES.Changed != 0, c.glyphMarked);
    EXPECT_EQ(ZELK3::FONTEDITED, c.fontMarked);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), c.steps);
    if (c.steps > 0) {
      {
        const ZELK3::TCOMMAND command;
        ZELK3::RESTOREUNDO();
      }
      EXPECT_EQ(NODES.Changed, 0) << "Undo gives back the glyph's mark";
      EXPECT_FALSE(ZELK3::FONTEDITED);
    }
  }
}

TEST_F(CommandMarks, ScopesInsideACommandDecideNothingAndCloseSeesWhatItChanged) {
  const ZELK3::TCOMMAND outer;
  {
    const ZELK3::TCOMMAND inner;
    KERNST::TKERN p{o, o, -30};
    TTHMOD::KERNINSERT(p);
  }
  EXPECT_FALSE(ZELK3::FONTEDITED) << "decided by the outermost command";
  // a command that asks "Save before closing?" after a change of its own sees it
  EXPECT_TRUE(ZELK3::FONTHASCHANGES());
}

TEST_F(CommandMarks, AFontReadOrWrittenInsideKeepsTheMarksTheCommandLeft) {
  {
    const ZELK3::TCOMMAND command;
    KERNST::TKERN p{o, o, -30};
    TTHMOD::KERNINSERT(p);
    ZELK3::FONTASFILE();  // saved
  }
  EXPECT_FALSE(ZELK3::FONTEDITED);
}

// Keys typed in a row into one field are one edit: the font is marked by what it held before the
// row's first key. A command between them that changes nothing keeps the row; one that changes
// something, or a key typed into another field, begins from what the font holds then.
TEST_F(CommandMarks, KeysTypedInARowIntoOneFieldAreOneEdit) {
  KERNST::TKERN pair{o, o, -30};
  TTHMOD::KERNINSERT(pair);
  const uint16_t n = TTHMOD::GETKERNINDEX(o, o);
  const int field = 0, other = 0;
  auto key = [&](const void* into, int16_t value) {
    const ZELK3::TCOMMAND command;
    ZELK3::TYPEDINTO(into);
    TTHMOD::KERNSAVE(n, KERNST::TKERN{o, o, value});
  };
  auto between = [&](int16_t value) {
    const ZELK3::TCOMMAND command;
    TTHMOD::KERNSAVE(n, KERNST::TKERN{o, o, value});
  };
  struct Case {
    const char* what;
    std::function<void()> keys;
    bool marked;
  } cases[] = {
      {"typed back", [&] { key(&field, -3); key(&field, -30); }, false},
      {"typed back past a command that changed nothing", [&] { key(&field, -3); between(-3); key(&field, -30); }, false},
      {"typed back past a change", [&] { key(&field, -3); between(-31); key(&field, -30); }, true},
      {"put back by another field", [&] { key(&field, -3); key(&other, -30); }, true},
      {"typed elsewhere", [&] { key(&field, -3); key(&field, -35); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    between(-30);  // the pair as it was, and no row
    ZELK3::FONTEDITED = false;
    c.keys();
    EXPECT_EQ(ZELK3::FONTEDITED, c.marked);
  }
}

// The font's large tables (metrics, kerning pairs, the two character maps, the glyph names) are
// compared only when a command wrote them, by their bytes from before its first write: a table
// written and written back as it was changes nothing, and so do name slots made ready and left
// empty; a table left changed marks the font.
TEST_F(CommandMarks, LargeTablesWrittenBackAsTheyWereMarkNothing) {
  const uint16_t n = uint16_t(o + 1);  // another glyph
  struct TableCase {
    const char* what;
    std::function<void()> command;
    bool fontMarked;
    bool unnamed = false;  // the glyph's stored name cleared first (mapping a glyph clears it)
  };
  const TableCase cases[] = {
      {"an advance changed and changed back", [n] {
         const uint16_t a = TTHMOD::HMTX[n + 1u].advance();
         TTHMOD::HMTXW()[n + 1u].setAdvance(uint16_t(a + 10));
         TTHMOD::HMTXW()[n + 1u].setAdvance(a);
       },
       false},
      {"an advance changed", [n] { TTHMOD::HMTXW()[n + 1u].setAdvance(uint16_t(TTHMOD::HMTX[n + 1u].advance() + 10)); },
       true},
      {"a kerning pair added and deleted", [n] {
         KERNST::TKERN p{n, n, -30};
         TTHMOD::KERNDELETE(TTHMOD::KERNINSERT(p));
       },
       false},
      {"every kerning pair written again as it is", [] {
         for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k) KERNST::KERNDATAW()[k] = KERNST::KERNDATA[k];
       },
       false},
      {"a code mapped to a glyph and unmapped", [n] {
         TTHMOD::SETCMAP(n, 0xE123, 0);
         TTHMOD::DELCMAP(0xE123);
       },
       false, true},
      {"a code mapped to a glyph", [n] { TTHMOD::SETCMAP(n, 0xE123, 0); }, true, true},
      {"a code beyond the basic plane mapped and unmapped", [n] {
         CMAPEX::SETCMAPEX2(n, 0x1F123);
         CMAPEX::DELCMAPEX(0x1F123);
       },
       false, true},
      {"a glyph renamed and named as it was", [n] {
         const std::string name = ZELK3H::OTPS().name(n);
         ZELK3H::OTPSW().setName(n, "renamed");
         ZELK3H::OTPSW().setName(n, name);
       },
       false},
      {"a glyph renamed", [n] { ZELK3H::OTPSW().setName(n, "renamed"); }, true},
      {"a name given beyond the glyphs and taken back", [] {
         ZELK3H::OTPSW().setName(TTHMOD::NUMGLYPHS + 100, "beyond");
         ZELK3H::OTPSW().clearName(TTHMOD::NUMGLYPHS + 100);
       },
       false},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    openRealFont(zelktest::fontPath("LiberationSans-Regular.ttf").string());
    ASSERT_FALSE(HasFatalFailure());
    ZELK3::ZELK3_GETGLYPH(o);
    if (c.unnamed) ZELK3H::OTPSW().clearName(n);
    ZELK3::FONTEDITED = false;
    NODES.Changed = 0;
    {
      const ZELK3::TCOMMAND command;
      c.command();
      EXPECT_EQ(ZELK3::COMMANDCHANGEDFONT(), c.fontMarked) << "as the command sees it inside";
    }
    EXPECT_EQ(ZELK3::FONTEDITED, c.fontMarked);
    EXPECT_EQ(NODES.Changed, 0);
  }
}

// Touch-up on the glyph in hand: an action with nothing to do (the extrema there already, no
// selection to remove overlaps in) takes no step and marks nothing; one that adds points does.
TEST_F(CommandMarks, TouchupTakesAStepOnlyForAChange) {
  struct Touchup {
    const char* what;
    int tool;
    bool rotated;
    bool changes;
  } cases[] = {{"insert extrema with the extrema there", 6, false, false},
               {"remove overlap with nothing selected", 4, false, false},
               {"insert extrema on a turned outline", 6, true, true}};
  for (const Touchup& t : cases) {
    SCOPED_TRACE(t.what);
    ZELK3::ZELK3_GETGLYPH(o);
    if (t.rotated) {
      for (int i = 0; i < NODESUNIT::USEDSLOTS(NODES); ++i) NODES.PointFlags[size_t(i)] |= NODESUNIT::PF_SELECTED;
      ZELK3::NODESUNDO = NODES;
      DIABASE::TRANINFO.CX = DIABASE::TRANINFO.CY = 0;
      DIABASE::TRANINFO.V1 = 30;
      ZELK3::DOROTATE();
      NODESUNIT::ZEROFLAGS(NODES);
    }
    ZELK3::CLEARUNDO();
    ZELK3::FONTEDITED = false;
    NODES.Changed = 0;
    const int points = NODES.NumPoints;
    ZELK3::SELPOINTS = 0;
    zelktest::ScriptedMessageBox box;
    {
      const ZELK3::TCOMMAND command;
      ZELK3H::TTOOLBOX.TouchupTool = t.tool;
      TOOLBOX::TOUCHUPACTION();
    }
    EXPECT_EQ(NODES.NumPoints != points, t.changes);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), t.changes ? 1 : 0);
    EXPECT_EQ(NODES.Changed != 0, t.changes);
    EXPECT_FALSE(ZELK3::FONTEDITED);
  }
}

}  // namespace
