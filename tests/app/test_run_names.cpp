// Glyph names of a run over many glyphs (TTHMOD::TRUNNAMES): the names GETPSNAMEEX gives, and at
// the end the block buffers and the naming state as the same GETPSNAMEEX calls leave them, also
// when some calls are only counted (note).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_batch.h"
#include "fontio/tthmod_loadfont.h"
#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

using namespace sessiontest;
using Calls = std::vector<std::pair<uint16_t, uint32_t>>;  // glyph, code

struct NamingState {
  std::array<std::string, ZELK3H::MAXRANGEBUFFER + 1> names;
  std::array<uint8_t, ZELK3H::MAXRANGEBUFFER + 1> fonts;
  int32_t defaultFont, psLast;
  uint16_t rangeFound;
  bool operator==(const NamingState&) const = default;
};

NamingState namingState() {
  return {ZELK3H::RANGEBUFFER, ZELK3H::FONTBUFFER, ZELK3H::DEFAULTFONT, TTHMOD::PSLAST, TTHMOD::RANGEFOUND};
}

// Buffers filled with something no block sets, as another window may have left them.
void scribble() {
  for (size_t k = 0; k < ZELK3H::RANGEBUFFER.size(); ++k) {
    ZELK3H::RANGEBUFFER[k] = "left" + std::to_string(k);
    ZELK3H::FONTBUFFER[k] = uint8_t(k);
  }
  ZELK3H::DEFAULTFONT = -5;
  TTHMOD::PSLAST = 7;
  TTHMOD::RANGEFOUND = 999;
}

class RunNames : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSession();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("DejaVuSans.ttf").string(), 0));
  }
  void TearDown() override { resetSession(); }

  static Calls everyGlyph(bool actionOrder) {
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= TTHMOD::NUMGLYPHS; ++n) all.push_back(n);
    if (actionOrder) all = ZELK3::ACTIONORDER(all);
    Calls calls;
    for (const int32_t n : all) calls.push_back({uint16_t(n - 1), TTHMOD::GETGUCODEEX(uint16_t(n - 1))});
    return calls;
  }
};

TEST_F(RunNames, SameNamesAndStateAsOneLookupPerGlyph) {
  const std::vector<std::pair<const char*, Calls>> cases = {
      {"every glyph in order", everyGlyph(false)},
      {"every glyph composites first", everyGlyph(true)},
      {"codes beyond the blocks and without glyphs",
       {{0, 0}, {5, 0}, {0, 0x41}, {3, 0x1F600}, {0, 0x10FFFF}, {0, 0x0378}, {0, 0xFFFF}, {9, 0xE000}}},
      {"a code beyond 16 bits last", {{0, 0x41}, {0, 0x3B1}, {0, 0x1D400}}},
      {"a glyph without code last", {{0, 0x3B1}, {0, 0x41}, {12, 0}}},
      {"nothing", {}},
  };
  // the block list as read, and with blocks whose last codes are out of order (a block that ends
  // before the one ahead of it, one that reaches over those after it)
  struct KeepBlocks {
    std::unique_ptr<ZELK3H::Tscripts> kept = std::make_unique<ZELK3H::Tscripts>(ZELK3H::SCRIPTS);
    ~KeepBlocks() { ZELK3H::SCRIPTS = *kept; }
  } keep;
  for (const bool reordered : {false, true}) {
    SCOPED_TRACE(reordered ? "blocks out of order" : "blocks as read");
    ZELK3H::SCRIPTS = *keep.kept;
    if (reordered) {
      ASSERT_GT(ZELK3H::SCRIPTS.NUMSCRIPTS, 12);
      auto& b = ZELK3H::SCRIPTS.SCRIPT;
      b[3].FIRST = 0x20;
      b[3].LAST = 0x30;
      b[3].COUNT = 0x11;
      b[6].LAST = uint16_t(b[6].FIRST + 0x3FF);
      b[6].COUNT = 0x400;
    }
    for (const auto& [name, calls] : cases) {
      SCOPED_TRACE(name);
      scribble();
      std::vector<std::string> expected;
      for (const auto& [g, c] : calls) expected.push_back(TTHMOD::GETPSNAMEEX(g, c));
      const NamingState after = namingState();
      scribble();
      std::vector<std::string> got;
      {
        TTHMOD::TRUNNAMES names;
        for (const auto& [g, c] : calls) got.push_back(names.name(g, c));
      }
      EXPECT_EQ(got, expected);
      EXPECT_TRUE(namingState() == after);
      // calls only counted (the run does not read the names), or some counted and some looked up
      for (const int every : {1, 3}) {
        scribble();
        {
          TTHMOD::TRUNNAMES names;
          for (size_t k = 0; k < calls.size(); ++k) {
            if (k % size_t(every) == 0) names.note(calls[k].first, calls[k].second);
            else names.name(calls[k].first, calls[k].second);
          }
        }
        EXPECT_TRUE(namingState() == after) << "every " << every;
      }
    }
  }
}

}  // namespace
