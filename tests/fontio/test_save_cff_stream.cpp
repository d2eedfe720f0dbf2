// A save with CFF outlines hands the charstrings to the file in runs as they are written: the CFF
// table saved is the one written whole in memory, byte for byte, whether it is smaller than a run
// or several runs long, and every table's checksum and the file's checksum adjustment hold
// (fontTools), with the tables after CFF where the directory puts them (ots-sanitize).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// Every table read with its checksum checked, and the words of the whole file adding up to the
// sum head's adjustment makes them.
const char* kChecksums = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], checkChecksums=2)
for tag in f.reader.keys():
    f.reader[tag]
data = open(sys.argv[1], 'rb').read()
data += b'\0' * (-len(data) % 4)
total = sum(int.from_bytes(data[i:i + 4], 'big') for i in range(0, len(data), 4)) & 0xFFFFFFFF
print('glyphs', len(f.getGlyphOrder()), 'sum', hex(total))
)PY";

struct Case {
  const char* font;
  bool runs;  // its charstrings come to more than one run
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.font; }

class SaveCffStream : public ::testing::TestWithParam<Case> {};

TEST_P(SaveCffStream, TheTableSavedIsTheOneWrittenWhole) {
  zelktest::initFontProgram();
  const Case& c = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(c.font).string(), 0)) << TTHMOD::ETRACK;
  const uint32_t glyphs = TTHMOD::NUMGLYPHS;
  zelktest::TempDir dir;
  const fs::path out = dir / "saved.otf";
  TTHMOD::OUTPUTTYPE = 1;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN)
      << TTHMOD::SAVEFAILUREREASON();
  // the same table written whole in memory, from the font as the save left it
  zelk::ByteWriter whole;
  const uint32_t length = TTHMOD::WRITECFF(whole);
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_GT(length, 0u);
  const std::vector<uint8_t> saved = zelktest::sfntTables(out)["CFF "];
  EXPECT_EQ(saved.size(), length);
  EXPECT_TRUE(saved == whole.buffer()) << "the saved CFF table differs from the one written whole";
  EXPECT_EQ(length > TTHMOD::CHARSTRINGRUN, c.runs) << length;

  bool ok = false;
  const std::string checked = zelktest::runPython(kChecksums, {out.string()}, &ok);
  ASSERT_TRUE(ok) << checked;
  EXPECT_EQ(checked, "glyphs " + std::to_string(glyphs) + " sum 0xb1b0afba\n");
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir / "o.bin").string()) + " 2>&1",
                                 &log),
            0)
      << log.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SaveCffStream,
                         ::testing::Values(Case{"Cantarell-Regular.otf", false}, Case{"DejaVuSans.ttf", true},
                                           Case{"LeagueSpartan-Regular.otf", false}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
