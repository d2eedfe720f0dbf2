// Block tables are read once and then served again: whatever order the blocks are asked for in,
// each call must leave the names, fonts and default font that reading its file gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"
#include "support/scripted.h"

namespace {

struct TBlockState {
  int32_t defaultFont;
  std::vector<std::string> names;
  std::vector<uint8_t> fonts;
  bool operator==(const TBlockState&) const = default;
};

TBlockState stateOf(int block) {
  const int count = ZELK3H::SCRIPTS.SCRIPT[block].COUNT;
  TBlockState s{ZELK3H::DEFAULTFONT, {}, {}};
  for (int k = 1; k <= count && k <= ZELK3H::MAXRANGEBUFFER; ++k) {
    s.names.push_back(ZELK3H::RANGEBUFFER[k]);
    s.fonts.push_back(ZELK3H::FONTBUFFER[k]);
  }
  return s;
}

TEST(BlockTables, RepeatedAndInterleavedReadsGiveWhatTheFileGives) {
  const std::string saved = ZELK3H::THISPATH;
  zelktest::TempDir dir;
  std::filesystem::create_directories(dir / "enc");
  // Two blocks share one table file from different first codes; a third has its own file.
  std::ofstream(dir / "enc/UENC.dat") << "001aaa00410043Letters.\n"
                                      << "002aaa00420044Shifted.\n"
                                      << "003bbb0100017FOther.\n";
  std::ofstream(dir / "enc/aaa.spt") << "04\n  10041A.\n  20042B.\n  30043C.\n  40044D.\n";
  std::ofstream(dir / "enc/bbb.spt") << "07\n  50100Amacron.\n  60101amacron.\n";
  ZELK3H::THISPATH = dir.path().string();
  ZELK3H::READSCRIPTS();
  ASSERT_EQ(ZELK3H::SCRIPTS.NUMSCRIPTS, 3);

  struct Expect {
    int block;
    int32_t defaultFont;
    std::vector<std::string> names;
  };
  const std::vector<Expect> cases = {
      {1, 4, {"A", "B", "C"}}, {2, 4, {"B", "C", "D"}}, {3, 7, {"Amacron", "amacron"}},
  };
  // The first read of each block, then every order of asking again.
  std::vector<TBlockState> first;
  for (const auto& c : cases) {
    ZELK3H::GETSCRIPT(c.block);
    first.push_back(stateOf(c.block));
    EXPECT_EQ(ZELK3H::DEFAULTFONT, c.defaultFont) << "block " << c.block;
    for (size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(ZELK3H::RANGEBUFFER[k + 1], c.names[k]) << "block " << c.block;
  }
  for (int order : {0, 1, 2, 2, 0, 1, 0}) {
    ZELK3H::GETSCRIPT(cases[order].block);
    EXPECT_EQ(stateOf(cases[order].block), first[order]) << "block " << cases[order].block;
  }
  ZELK3H::THISPATH = saved;
  ZELK3H::READSCRIPTS();
}

}  // namespace
