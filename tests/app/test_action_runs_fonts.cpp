// Action runs over every glyph of a real font: from the second glyph on an action whose commands
// leave no stale points opens each glyph on a record cleared only where the glyph before used it;
// every glyph is stored as when each glyph is opened on a wholly cleared record, and no glyph
// leaves data in the record beyond the slots its outline uses. ZELK_ACTION_FONTS (paths separated
// by ':') runs other fonts. An action of moves only, whose glyphs but the last open bare, leaves
// the session as the same moves with a command that changes nothing, which take every step.
#include <cstdlib>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/diabase.h"
#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_undo.h"
#include "fontio/tthmod_loadfont.h"
#include "geometry/action_run.h"
#include "geometry/j_boolean.h"
#include "geometry/mathev.h"
#include "geometry/validate.h"
#include "model/cmapex.h"
#include "model/nodesunit.h"
#include "model/ohint.h"
#include "model/tthmod_rawmove.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;
namespace fs = std::filesystem;

// The first point slot at or beyond the used ones that holds anything; 0 when there is none.
int firstStaleSlot(const NODESUNIT::TNODES& r) {
  for (int i = NODESUNIT::USEDSLOTS(r); i <= NODESUNIT::MAXPOINTS; ++i)
    if (r.Points[i] != NODESUNIT::TPOINT{} || r.Control1[i] != NODESUNIT::TPOINT{} ||
        r.Control2[i] != NODESUNIT::TPOINT{} || r.QControl[i] != NODESUNIT::TPOINT{} || r.PointFlags[i] != 0 ||
        r.PointHint[i] != 0)
      return i;
  return 0;
}

constexpr uint32_t kSeed = 20240611u;

struct Case {
  const char* name;
  const char* text;
};

const Case kCases[] = {
    {"shift", "move 10 0\n"},
    {"overlap", "removeoverlap\n"},
    {"both", "# moved, then merged\nmove -3 5\nremoveoverlap\n"},
};

class ActionRunsOnRealFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tmp.path();
    fs::create_directories(dir / "actions");
    for (const Case& c : kCases) std::ofstream(dir / "actions" / (std::string(c.name) + ".atn")) << c.text;
  }
  void TearDown() override { resetSession(); }

  void load(const std::string& path) {
    openRealFont(path);
    if (HasFatalFailure()) return;
    ZELK3H::TRANSPATH = ACTION::ATHISPATH = dir.string();
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(kSeed);  // both runs draw the same small shifts for the merge
    DIABASE::ACTIONDATA.MODE = 0;
    DIABASE::ACTIONDATA.FIRST = 0;
    DIABASE::ACTIONDATA.LAST = uint16_t(TTHMOD::NUMGLYPHS - 1);
  }

  // The action over every glyph through the batch run.
  Store runGlobal(const std::string& action) {
    DIABASE::ACTIONDATA.LASTACTION = action;
    EXPECT_TRUE(ZELK3::DOGLOBAL(12, "Running " + action + "..."));
    EXPECT_FALSE(ZELK3::OPENTIDY);
    return stored();
  }

  // The same glyph by glyph in the same order, each glyph opened on a wholly cleared record.
  Store runByGlyph(const std::string& action) {
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= TTHMOD::NUMGLYPHS; ++n) all.push_back(n);
    ACTION::ATHISPATH = ZELK3H::TRANSPATH;
    ZELK3::SAVEGLYPH(ZELK3::GGG);  // as a run stores the current glyph first
    int stale = 0;
    for (const int32_t n : ZELK3::ACTIONORDER(all)) {
      ZELK3::GGG = n;
      EXPECT_TRUE(ZELK3::GETGLYPH(n));
      const auto g = uint16_t(n - 1);
      auto opened = NODESUNIT::newNodes();
      *opened = NODES;
      EXPECT_EQ(ACTION::RUNACTION(NODES, action, 1, TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g)), g), 0);
      // a glyph an action leaves as it was is not stored again; a composite
      // is stored as its components, whatever became of the contours composed from them
      opened->Changed = NODES.Changed;
      opened->Bounds = NODES.Bounds;
      bool same = NODES == *opened;
      if (NODES.NumComponents > 0 && NODES.NumComponents == opened->NumComponents) {
        same = NODES.OriginX == opened->OriginX && NODES.AdvanceX == opened->AdvanceX;
        for (int k = 1; k <= NODES.NumComponents && k <= NODESUNIT::MAXCOMPONENTS; ++k)
          same = same && NODES.Components[k] == opened->Components[k];
      }
      if (ACTION::ONLYOUTLINE(action) && same)
        NODES.Changed = 0;
      else
        ZELK3::SAVEGLYPH(n);
      if (const int slot = firstStaleSlot(NODES); slot != 0 && ++stale <= 5)
        ADD_FAILURE() << action << ": glyph " << g << " leaves slot " << slot << " beyond the used ones";
    }
    return stored();
  }

  void checkFont(const std::string& path) {
    SCOPED_TRACE(path);
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      load(path);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(ACTION::LEAVESNOSTALESLOTS(c.name));
      const Store global = runGlobal(c.name);
      load(path);
      if (HasFatalFailure()) return;
      const Store byGlyph = runByGlyph(c.name);
      ASSERT_EQ(global.size(), byGlyph.size());
      int differing = 0;
      for (size_t g = 0; g < global.size(); ++g)
        if (global[g] != byGlyph[g] && ++differing <= 5) ADD_FAILURE() << "glyph " << g;
      EXPECT_EQ(differing, 0);
    }
  }

  zelktest::TempDir tmp;
  fs::path dir;
};

TEST_F(ActionRunsOnRealFonts, StoreWhatOpeningOnClearedRecordsStores) {
  std::vector<std::string> fonts;
  if (const char* list = std::getenv("ZELK_ACTION_FONTS")) {
    std::stringstream in(list);
    for (std::string p; std::getline(in, p, ':');)
      if (!p.empty()) fonts.push_back(p);
  } else {
    fonts.push_back(zelktest::fontPath("quad-tricky.ttf").string());  // composites of composites
    fonts.push_back(zelktest::fontPath("fixtures/composite-boxes.ttf").string());  // metrics lent down a chain
  }
  for (const std::string& f : fonts) checkFont(f);
}

// Only actions made of such commands (comments and blank lines aside) take the cheap opening; only
// those of moves alone open their glyphs bare.
TEST_F(ActionRunsOnRealFonts, ActionsOfOtherCommandsOpenOnWhollyClearedRecords) {
  ACTION::ATHISPATH = dir.string();
  const struct {
    const char* text;
    bool tidy, moves, plain;
  } cases[] = {
      {"move 1 2\n", true, true, true},
      {"\n# note\nREMOVEOVERLAP\r\nMove 0 1\n", true, false, false},
      {"# note\r\nMOVE [xmin] 1\r\n\nmove 0 1", true, true, false},
      {"move xmin 1\n", true, true, false},
      {"move 1\n", true, true, false},
      {"move 1 2 3\n", true, true, false},
      {"move  -7   $1F\r\nMOVE 0x10 +3\n", true, true, true},
      {"move 1 2\nstroke 20\n", false, false, false},
      {"move 1 2\norigin 0 0\n", false, false, false},
      {"do other\n", false, false, false},
      {"", true, true, true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "actions" / "probe.atn", std::ios::binary) << c.text;
    EXPECT_EQ(ACTION::LEAVESNOSTALESLOTS("probe"), c.tidy) << c.text;
    EXPECT_EQ(ACTION::ONLYMOVES("probe"), c.moves) << c.text;
    EXPECT_FALSE(ACTION::PLAINMOVES("probe")) << "outside a run: " << c.text;
    const ACTION::KEEPACTIONFILES keep;
    EXPECT_EQ(ACTION::PLAINMOVES("probe"), c.plain) << c.text;
  }
  EXPECT_FALSE(ACTION::LEAVESNOSTALESLOTS("no-such-action"));
  EXPECT_FALSE(ACTION::ONLYMOVES("no-such-action"));
}

// What a run leaves: the glyphs with their records and metrics, the glyph opened after it with its
// copies and hints, undo, the naming state, the menus and the messages shown.
struct RunState {
  bool done = false;
  Store store;
  std::vector<TTHMOD::TGLYPHDATA> records;
  std::vector<TTHMOD::THMETRIC> metrics;
  uint16_t monospace = 0;
  std::vector<uint8_t> errors;  // each glyph's stored validation status, then the editor's
  int32_t glyph = 0, lastGlyph = 0, undoCon = 0, undoPoi = 0, undos = 0, redos = 0, psLast = 0;
  uint16_t rangeFound = 0;
  std::unique_ptr<NODESUNIT::TNODES> nodes = NODESUNIT::newNodes(), undo = NODESUNIT::newNodes(),
                                     base = NODESUNIT::newNodes(), colour = NODESUNIT::newNodes();
  OHINT::TOHINTHEAD hints;
  std::array<std::string, ZELK3H::MAXRANGEBUFFER + 1> names;
  std::map<int32_t, ZELK3::TITEMSTATE> items;
  std::array<bool, ZELK3::NUMTOOLS + 1> tools{};
  std::vector<std::string> messages;
  std::string error;
  MATHEV::TVARS vars;
  int16_t clip = 0, scope = 0;
  uint16_t nesting = 0;
  NODESUNIT::TPOINT origin;
  NODESUNIT::TTRANS matrix;

  static RunState now(bool done) {
    RunState r;
    r.done = done;
    r.store = stored();
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
      r.records.push_back(TTHMOD::GLYPHDATA[g]);
      r.metrics.push_back(TTHMOD::HMTX[g + 1]);
    }
    r.monospace = TTHMOD::MONOSPACE;
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) r.errors.push_back(VALIDATE::STATUSOF(uint16_t(g)));
    r.errors.push_back(VALIDATE::THISERROR.status);
    r.glyph = ZELK3::GGG;
    r.lastGlyph = ZELK3::LASTGLYPH;
    r.undoCon = ZELK3::UNDOCON;
    r.undoPoi = ZELK3::UNDOPOI;
    r.undos = UNDOUNIT::NUMBERUNDOS();
    r.redos = UNDOUNIT::NUMBERREDOS();
    r.psLast = TTHMOD::PSLAST;
    r.rangeFound = TTHMOD::RANGEFOUND;
    *r.nodes = NODES;
    *r.undo = ZELK3::NODESUNDO;
    *r.base = NODESUNIT::BASENODES;
    *r.colour = NODESUNIT::COLOURNODES;
    r.hints = OHINT::OHINTHEAD;
    r.names = ZELK3H::RANGEBUFFER;
    r.items = ZELK3::MENUSTATE.items;
    r.tools = ZELK3::MENUSTATE.toolEnabled;
    for (const auto& m : zelktest::quietMessages()) r.messages.push_back(m.text);
    r.error = ACTION::ACTIONERROR;
    r.vars = MATHEV::VS;
    r.clip = ACTION::ACTIONCLIP;
    r.scope = ACTION::USEMODE;
    r.nesting = ACTION::NESTCOUNT;
    r.origin = ACTION::AORIGIN;
    r.matrix = ACTION::AMATRIX;
    return r;
  }
};

void expectSame(const RunState& a, const RunState& b) {
  EXPECT_EQ(a.done, b.done);
  ASSERT_EQ(a.store.size(), b.store.size());
  int differing = 0;
  for (size_t g = 0; g < a.store.size(); ++g)
    if ((a.store[g] != b.store[g] || a.records[g] != b.records[g] || a.metrics[g] != b.metrics[g]) && ++differing <= 5)
      ADD_FAILURE() << "glyph " << g;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(a.monospace, b.monospace);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.glyph, b.glyph);
  EXPECT_EQ(a.lastGlyph, b.lastGlyph);
  EXPECT_EQ(a.undoCon, b.undoCon);
  EXPECT_EQ(a.undoPoi, b.undoPoi);
  EXPECT_EQ(a.undos, b.undos);
  EXPECT_EQ(a.redos, b.redos);
  EXPECT_EQ(a.psLast, b.psLast);
  EXPECT_EQ(a.rangeFound, b.rangeFound);
  EXPECT_TRUE(*a.nodes == *b.nodes);
  EXPECT_TRUE(*a.undo == *b.undo);
  EXPECT_TRUE(*a.base == *b.base);
  EXPECT_TRUE(*a.colour == *b.colour);
  EXPECT_TRUE(a.hints == b.hints);
  EXPECT_TRUE(a.names == b.names);
  EXPECT_TRUE(a.items == b.items);
  EXPECT_EQ(a.tools, b.tools);
  EXPECT_EQ(a.messages, b.messages);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(std::memcmp(&a.vars, &b.vars, sizeof a.vars), 0);  // the action's variables
  EXPECT_EQ(a.clip, b.clip);
  EXPECT_EQ(a.scope, b.scope);
  EXPECT_EQ(a.nesting, b.nesting);
  EXPECT_EQ(a.origin, b.origin);
  EXPECT_TRUE(a.matrix.m11 == b.matrix.m11 && a.matrix.m12 == b.matrix.m12 && a.matrix.m21 == b.matrix.m21 &&
              a.matrix.m22 == b.matrix.m22);
}

// Moves by whole numbers run from their plan leave every glyph's outline and the interpreter as
// a run that reads the action does; without the variables, all but the outline's bounds and the
// variables read from the outline and the glyph.
TEST_F(ActionRunsOnRealFonts, PlannedMovesRunAsReadMoves) {
  const char* const actions[] = {"move 10 0\n", "# c\r\nMOVE -3 7\nmove 1 $10\n", "", "# only\n",
                                 "move 32767 0\nmove 32767 -32768\nmove 0x10 -$8\n"};
  for (const char* font : {"quad-tricky.ttf", "cubic-tricky.otf"}) {
    for (const char* text : actions) {
      SCOPED_TRACE(std::string(font) + ": " + text);
      load(zelktest::fontPath(font).string());
      if (HasFatalFailure()) return;
      std::ofstream(dir / "actions" / "plain.atn", std::ios::binary) << text;
      const ACTION::KEEPACTIONFILES keep;
      ACTION::TPLAINMOVES plan;
      ASSERT_TRUE(ACTION::PLAINMOVES("plain", &plan));
      for (int32_t n = 1; n <= TTHMOD::NUMGLYPHS; ++n) {
        const auto g = uint16_t(n - 1);
        RunState got[3];  // the outline and the interpreter's state only
        for (const int k : {0, 1, 2}) {
          ZELK3::GGG = n;
          ASSERT_TRUE(ZELK3::GETGLYPH(n));
          MATHEV::VS.gap = 99;  // what another run left
          ACTION::USEMODE = 2;
          const int32_t result = k == 0   ? ACTION::RUNPLAINMOVES(NODES, plan, g)
                                 : k == 1 ? ACTION::RUNACTION(NODES, "plain", 1, "x", g)
                                          : ACTION::RUNPLAINMOVES(NODES, plan, g, false);
          EXPECT_EQ(result, 0);
          *got[k].nodes = NODES;
          got[k].vars = MATHEV::VS;
          got[k].clip = ACTION::ACTIONCLIP;
          got[k].scope = ACTION::USEMODE;
          got[k].nesting = ACTION::NESTCOUNT;
          got[k].origin = ACTION::AORIGIN;
          got[k].error = ACTION::ACTIONERROR;
        }
        SCOPED_TRACE("glyph " + std::to_string(g));
        EXPECT_TRUE(*got[0].nodes == *got[1].nodes);
        EXPECT_EQ(std::memcmp(&got[0].vars, &got[1].vars, sizeof got[0].vars), 0);
        EXPECT_EQ(got[0].clip, got[1].clip);
        EXPECT_EQ(got[0].scope, got[1].scope);
        EXPECT_EQ(got[0].nesting, got[1].nesting);
        EXPECT_EQ(got[0].origin, got[1].origin);
        EXPECT_EQ(got[0].error, got[1].error);
        got[2].nodes->Bounds = got[1].nodes->Bounds;
        EXPECT_TRUE(*got[2].nodes == *got[1].nodes);
        EXPECT_EQ(got[2].clip, got[1].clip);
        EXPECT_EQ(got[2].scope, got[1].scope);
        EXPECT_EQ(got[2].nesting, got[1].nesting);
        EXPECT_EQ(got[2].origin, got[1].origin);
        EXPECT_EQ(got[2].error, got[1].error);
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(ActionRunsOnRealFonts, MovesLeaveWhatEveryStepLeaves) {
  const struct {
    const char* font;
    const char* moves;
    int first, last;  // the range run (last -1: to the last glyph)
  } cases[] = {
      {"quad-tricky.ttf", "move 10 0\n", 0, -1},                            // composites of composites
      {"quad-tricky.ttf", "move 10 0\nMove $10 -0x3\n", 3, -1},
      {"DejaVuSans.ttf", "move 10 0\n", 0, 700},                            // many composites
      {"DejaVuSans.ttf", "move -2 5\n", 0, -1},                             // the whole font
      {"quad-tricky.ttf", "# shifted\nMOVE -3 [xmin/2]\nmove 0 7\n", 2, 9},  // a part, with variables
      {"quad-tricky.ttf", "move 10 0\nmove nosuchvalue 0\n", 0, -1},       // fails on the first glyph
      {"cubic-tricky.otf", "move 10 -4\n", 0, -1},                          // cubic outlines with hints
      {"cubic-tricky.otf", "move 0 0\nmove -3 0x7\n", 0, -1},                // bounds worked out when stored
      {"DejaVuSans.ttf", "move 0 0\n", 2000, 2600},                         // a part, moved by nothing
      {"cubic-tricky.otf", "move [glyph] 0\nmove 0 q\n", 1, 3},            // fails there too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + ": " + c.moves);
    RunState got[2];
    for (const int k : {0, 1}) {
      // then the same moves with a command that changes nothing: every glyph takes every step
      std::ofstream(dir / "actions" / "moves.atn", std::ios::binary) << c.moves << (k == 0 ? "" : "origin 0 0\n");
      load(zelktest::fontPath(c.font).string());
      if (HasFatalFailure()) return;
      ASSERT_EQ(ACTION::ONLYMOVES("moves"), k == 0);
      DIABASE::ACTIONDATA.FIRST = uint16_t(c.first);
      if (c.last >= 0) DIABASE::ACTIONDATA.LAST = uint16_t(c.last);
      ZELK3::GGG = 2;
      ASSERT_TRUE(ZELK3::GETGLYPH(2));
      ZELK3::SAVEUNDO();
      zelktest::clearMessages();
      // validation findings stored for some glyphs and shown for the current one: a run clears
      // those of the glyphs it stores
      for (int g = 0; g < TTHMOD::NUMGLYPHS; g += 3) VALIDATE::FONTERRORS(uint16_t(g)).status = 1;
      VALIDATE::THISERROR.status = 2;
      DIABASE::ACTIONDATA.LASTACTION = "moves";
      const bool done = ZELK3::DOGLOBAL(12, "Running...");
      got[k] = RunState::now(done);
    }
    expectSame(got[0], got[1]);
  }
}

// A move in the store leaves each glyph, its record and metrics as opening the glyph, moving its
// outline and storing it leave them, in the order a run takes (composites before their
// components), and it takes most glyphs of a font of simple glyphs and composites of them.
TEST_F(ActionRunsOnRealFonts, MovesInTheStoreStoreWhatTheOutlineRecordStores) {
  const struct {
    const char* font;
    int16_t dx, dy;
    int least;  // the glyphs moved in the store at least
    int every;  // the glyphs run: every one whose number this divides
  } cases[] = {
      {"DejaVuSans.ttf", 10, 0, 6000, 1},
      {"DejaVuSans.ttf", 32767, -32768, 6000, 1},  // positions beyond 16 bits
      // composites whose components do not run: opening them sets what their own run would
      {"DejaVuSans.ttf", -1, 2, 2000, 3},
      {"quad-tricky.ttf", -3, 7, 1, 1},              // contours that begin off the curve
      {"marks-fixture.ttf", 0, 0, 1, 1},
      {"fixtures/short-contours.ttf", 4, -9, 9, 1},  // contours storing drops, an empty glyph
      {"fixtures/short-contours.ttf", 1, 1, 1, 9},   // a composite of glyphs that do not run
      {"fixtures/short-contours.ttf", 1, 1, 2, 3},   // one made of a glyph moved before it
      {"LiberationSans-Regular.ttf", 5, -5, 2000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy) + " every " +
                 std::to_string(c.every));
    RunState got[2];
    int taken = 0;
    for (const int k : {0, 1}) {
      load(zelktest::fontPath(c.font).string());
      if (HasFatalFailure()) return;
      const TTHMOD::ComponentOutlines keep;
      std::vector<int32_t> all;
      for (int32_t n = 1; n <= TTHMOD::NUMGLYPHS; ++n)
        if (n % c.every == 0) all.push_back(n);
      const std::vector<int32_t> order = ZELK3::ACTIONORDER(all);
      // Working out the order reads the composites as opening them does; what opening sets is
      // taken back, so that each glyph's own opening sets it: the mark of a record not held raw
      // (a composite's, an empty glyph's). Composites get advances of their own, which storing
      // one replaces with those of the component it takes its metrics from, and which opening
      // one leaves alone.
      for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
        TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[g];
        if (rec.components() == 0 && rec.numberOfContours() != 0) continue;
        rec.setDecodedMark(0);
        if (rec.components() != 0) TTHMOD::HMTXW()[g + 1].setAdvance(uint16_t(g % 50));
      }
      for (const int32_t n : order) {
        const auto g = uint16_t(n - 1);
        if (k == 0 && TTHMOD::MOVERAWGLYPH(g, c.dx, c.dy)) {
          ++taken;
          continue;
        }
        ZELK3::GGG = n;
        ASSERT_TRUE(ZELK3::GETGLYPH(n));
        NODES.NumComponents = 0;
        NODESUNIT::TRANSALLNODES(NODES, c.dx, c.dy, 0);
        NODES.Changed = 1;
        ASSERT_TRUE(ZELK3::SAVEGLYPH(n));
      }
      got[k] = RunState::now(true);
    }
    EXPECT_GE(taken, c.least);
    ASSERT_EQ(got[0].store.size(), got[1].store.size());
    int differing = 0;
    for (size_t g = 0; g < got[0].store.size(); ++g)
      if ((got[0].store[g] != got[1].store[g] || got[0].records[g] != got[1].records[g] ||
           got[0].metrics[g] != got[1].metrics[g]) &&
          ++differing <= 5)
        ADD_FAILURE() << "glyph " << g;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(got[0].monospace, got[1].monospace);
  }
}

}  // namespace
