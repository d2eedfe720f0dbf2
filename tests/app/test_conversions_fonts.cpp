// Whole-font conversions on a real font: from the second glyph on they open each glyph on a record
// cleared only where the glyph before used it, without the parts of an opening they do not read,
// and Convert to TT curves passes the glyphs it does not convert without opening them; every glyph
// is stored, and every glyph's metrics are left, as when each glyph is opened on a wholly cleared
// record. ZELK_CONVERSION_FONTS (paths separated by ':') runs other fonts.
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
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

// The store and the horizontal metrics of every glyph (opening a composite that takes its
// metrics from a component changes them).
struct Result {
  Store store;
  std::vector<std::pair<uint16_t, int16_t>> metrics;
};

Result result() {
  Result r{stored(), {}};
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g)
    r.metrics.emplace_back(TTHMOD::HMTX[size_t(g) + 1].advance(), TTHMOD::HMTX[size_t(g) + 1].lsb());
  return r;
}

// The conversions of a sequence, op 0 (to cubic) or op 1 (to quadratic): the result after each.
std::vector<Result> runGlobal(const std::vector<int>& ops) {
  std::vector<Result> out;
  for (int op : ops) {
    NODESUNIT::FPOSTSCRIPT = op == 0 ? 1 : 0;
    EXPECT_TRUE(ZELK3::DOGLOBAL(op, "Converting..."));
    EXPECT_FALSE(ZELK3::OPENTIDY);
    EXPECT_FALSE(ZELK3::OPENUSED);
    EXPECT_FALSE(ZELK3::OPENBARE);
    out.push_back(result());
  }
  return out;
}

// The same steps glyph by glyph, each glyph opened on a wholly cleared record.
std::vector<Result> runByGlyph(const std::vector<int>& ops) {
  std::vector<Result> out;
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
    // the run ends on its last glyph, opened as the current one
    ZELK3::GETGLYPH(TTHMOD::NUMGLYPHS);
    out.push_back(result());
  }
  return out;
}

void checkFont(const std::string& path) {
  SCOPED_TRACE(path);
  // a quadratic font goes to cubic and back; a cubic one to quadratic and back
  load(path);
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<int> ops = NODESUNIT::FPOSTSCRIPT == 1 ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
  const std::vector<Result> global = runGlobal(ops);
  load(path);
  if (::testing::Test::HasFatalFailure()) return;
  const std::vector<Result> byGlyph = runByGlyph(ops);
  for (size_t k = 0; k < ops.size(); ++k) {
    ASSERT_EQ(global[k].store.size(), byGlyph[k].store.size());
    int differing = 0;
    for (size_t g = 0; g < global[k].store.size(); ++g)
      if (global[k].store[g] != byGlyph[k].store[g] && ++differing <= 5)
        ADD_FAILURE() << "op " << ops[k] << " glyph " << g;
    EXPECT_EQ(differing, 0) << "op " << ops[k];
    int metrics = 0;
    for (size_t g = 0; g < global[k].metrics.size(); ++g)
      if (global[k].metrics[g] != byGlyph[k].metrics[g] && ++metrics <= 5)
        ADD_FAILURE() << "op " << ops[k] << " metrics of glyph " << g;
    EXPECT_EQ(metrics, 0) << "op " << ops[k];
  }
}

TEST(ConversionsOnRealFonts, StoreWhatOpeningOnClearedRecordsStores) {
  std::vector<std::string> fonts;
  if (const char* list = std::getenv("ZELK_CONVERSION_FONTS")) {
    std::stringstream in(list);
    for (std::string p; std::getline(in, p, ':');)
      if (!p.empty()) fonts.push_back(p);
  } else {
    // a cubic font, and a quadratic one with composites that take their metrics from a component
    for (const char* f : {"Cantarell-Regular.otf", "DejaVuSans.ttf"}) fonts.push_back(zelktest::fontPath(f).string());
  }
  for (const std::string& f : fonts) checkFont(f);
  resetSession();
}

}  // namespace
