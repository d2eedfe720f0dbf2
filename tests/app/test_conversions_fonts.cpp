// Whole-font conversions on a real font: from the second glyph on they open each glyph on a record
// cleared only where the glyph before used it; every glyph is stored as when each glyph is opened
// on a wholly cleared record. ZELK_CONVERSION_FONTS (paths separated by ':') runs other fonts.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "fontio/tthmod_loadfont.h"
#include "model/nodesunit.h"
#include "model/zelk3h_stdtables.h"

namespace {

using namespace sessiontest;
using NODESUNIT::NODES;

void load(const std::string& path) { openRealFont(path); }

// The conversions of a sequence, op 0 (to cubic) or op 1 (to quadratic): the store after each.
std::vector<Store> runGlobal(const std::vector<int>& ops) {
  std::vector<Store> out;
  for (int op : ops) {
    NODESUNIT::FPOSTSCRIPT = op == 0 ? 1 : 0;
    EXPECT_TRUE(ZELK3::DOGLOBAL(op, "Converting..."));
    EXPECT_FALSE(ZELK3::OPENTIDY);
    out.push_back(stored());
  }
  return out;
}

// The same steps glyph by glyph, each glyph opened on a wholly cleared record.
std::vector<Store> runByGlyph(const std::vector<int>& ops) {
  std::vector<Store> out;
  for (int op : ops) {
    NODESUNIT::FPOSTSCRIPT = op == 0 ? 1 : 0;
    for (int n = 1; n <= TTHMOD::NUMGLYPHS; ++n) {
      ZELK3::GGG = n;
      EXPECT_TRUE(ZELK3::GETGLYPH(n));
      if (op == 0) {
        NODES.Changed = 1;
        NODES.Bounds = NODESUNIT::BOUNDS_GLYPHNEXACT(NODES);
      } else {
        if (!NODES.IsCubic || NODES.NumComponents != 0) continue;
        NODESUNIT::PSTOTT(NODES);
        NODESUNIT::ADDALLCONTROLS();
        NODES.Changed = 1;
      }
      ZELK3::SAVEGLYPH(n);
    }
    out.push_back(stored());
  }
  return out;
}

void checkFont(const std::string& path) {
  SCOPED_TRACE(path);
  // a quadratic font goes to cubic and back; a cubic one to quadratic and back
  load(path);
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<int> ops = NODESUNIT::FPOSTSCRIPT == 1 ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
  const std::vector<Store> global = runGlobal(ops);
  load(path);
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<Store> byGlyph = runByGlyph(ops);
  for (size_t k = 0; k < ops.size(); ++k) {
    ASSERT_EQ(global[k].size(), byGlyph[k].size());
    int differing = 0;
    for (size_t g = 0; g < global[k].size(); ++g)
      if (global[k][g] != byGlyph[k][g] && ++differing <= 5) ADD_FAILURE() << "op " << ops[k] << " glyph " << g;
    EXPECT_EQ(differing, 0) << "op " << ops[k];
  }
}

TEST(ConversionsOnRealFonts, StoreWhatOpeningOnClearedRecordsStores) {
  std::vector<std::string> fonts;
  if (const char* list = std::getenv("ZELK_CONVERSION_FONTS")) {
    std::stringstream in(list);
    for (std::string p; std::getline(in, p, ':');)
      if (!p.empty()) fonts.push_back(p);
  } else {
    fonts.push_back(zelktest::fontPath("Cantarell-Regular.otf").string());
  }
  for (const std::string& f : fonts) checkFont(f);
  resetSession();
}

}  // namespace
