// Action runs over every glyph of a real font: from the second glyph on an action whose commands
// leave no stale points opens each glyph on a record cleared only where the glyph before used it;
// every glyph is stored as when each glyph is opened on a wholly cleared record, and no glyph
// leaves data in the record beyond the slots its outline uses. ZELK_ACTION_FONTS (paths separated
// by ':') runs other fonts.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/diabase.h"
#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "fontio/tthmod_loadfont.h"
#include "geometry/action_run.h"
#include "geometry/j_boolean.h"
#include "model/cmapex.h"
#include "model/nodesunit.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_records.h"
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
    int stale = 0;
    for (const int32_t n : ZELK3::ACTIONORDER(all)) {
      ZELK3::GGG = n;
      EXPECT_TRUE(ZELK3::GETGLYPH(n));
      const auto g = uint16_t(n - 1);
      EXPECT_EQ(ACTION::RUNACTION(NODES, action, 1, TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g)), g), 0);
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
  }
  for (const std::string& f : fonts) checkFont(f);
}

// Only actions made of such commands (comments and blank lines aside) take the cheap opening.
TEST_F(ActionRunsOnRealFonts, ActionsOfOtherCommandsOpenOnWhollyClearedRecords) {
  ACTION::ATHISPATH = dir.string();
  const struct {
    const char* text;
    bool tidy;
  } cases[] = {
      {"move 1 2\n", true},
      {"\n# note\nREMOVEOVERLAP\r\nMove 0 1\n", true},
      {"move 1 2\nstroke 20\n", false},
      {"do other\n", false},
      {"", true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "actions" / "probe.atn", std::ios::binary) << c.text;
    EXPECT_EQ(ACTION::LEAVESNOSTALESLOTS("probe"), c.tidy) << c.text;
  }
  EXPECT_FALSE(ACTION::LEAVESNOSTALESLOTS("no-such-action"));
}

}  // namespace
