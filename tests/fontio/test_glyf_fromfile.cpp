// Opening a TrueType font file leaves the whole pages inside its glyf table out of the work copy
// and reads the glyphs from the file through a window: the glyph store gets what reading the
// same bytes from memory gives, for glyf within one window and for glyf many windows long, and a
// file cut short before its glyphs are read fails to open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_workbytes.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "support/glyph_entries.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// DejaVu Sans with long instructions in every simple glyph, each glyph's its own bytes: a glyf
// table of about 7 MB, longer than the reader's window.
fs::path longGlyf(const fs::path& dir) {
  const fs::path out = dir / "long-glyf.ttf";
  bool ok = false;
  zelktest::runPython(R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram
f = TTFont(sys.argv[1])
glyf = f['glyf']
for k, name in enumerate(f.getGlyphOrder()):
    g = glyf[name]
    if g.numberOfContours > 0:
        p = ttProgram.Program()
        p.fromBytecode(bytes((k * 7 + i) % 251 for i in range(1200)))
        g.program = p
f.save(sys.argv[2])
)",
                      {zelktest::fontPath("DejaVuSans.ttf").string(), out.string()}, &ok);
  EXPECT_TRUE(ok);
  return out;
}

struct Glyphs {
  std::vector<TTHMOD::TGLYPHDATA> records;
  std::vector<std::vector<uint8_t>> entries;
};

Glyphs glyphs() {
  Glyphs g;
  for (int i = 0; i < TTHMOD::NUMGLYPHS; ++i) {
    g.records.push_back(TTHMOD::GLYPHDATA[size_t(i)]);
    g.entries.push_back(zelktest::entryBytes(i));
  }
  return g;
}

TEST(GlyfFromFile, GivesTheGlyphsThatMemoryGives) {
  zelktest::initFontProgram();
  zelktest::TempDir dir;
  const struct {
    const char* what;
    fs::path font;
    bool leftInFile;  // glyf's pages are read from the file
  } cases[] = {
      {"glyf of one page", zelktest::fontPath("NotoSansLycian-Regular.ttf"), false},
      {"glyf within one window", zelktest::fontPath("DejaVuSans.ttf"), true},
      {"glyf many windows long", longGlyf(dir.path()), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = zelk::readWholeFile(c.font);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(TTHMOD::COPYWORKBYTES(c.font.string(), (dir / "copy.ttf").string()));
    const TTHMOD::TUNREAD unread = TTHMOD::WORKBYTESUNREAD();
    EXPECT_EQ(unread.to > unread.from, c.leftInFile);
    ASSERT_TRUE(TTHMOD::LOADFONTBYTES(bytes->data(), bytes->size(), 0)) << TTHMOD::ETRACK;
    const Glyphs fromMemory = glyphs();
    ASSERT_TRUE(TTHMOD::LOADFONT(c.font.string(), 0)) << TTHMOD::ETRACK;
    const Glyphs fromFile = glyphs();
    ASSERT_EQ(fromFile.records.size(), fromMemory.records.size());
    for (size_t g = 0; g < fromFile.records.size(); ++g) {
      EXPECT_TRUE(fromFile.records[g] == fromMemory.records[g]) << "glyph " << g;
      EXPECT_EQ(fromFile.entries[g], fromMemory.entries[g]) << "glyph " << g;
    }
    // once read, glyf's pages are not kept: no file stays open for them
    EXPECT_EQ(TTHMOD::WORKBYTESUNREAD().to, TTHMOD::WORKBYTESUNREAD().from);
  }
}

// The file is cut short after the work copy was read and before the glyphs are: the glyphs
// cannot be read, and the font does not open.
TEST(GlyfFromFile, FileCutShortBeforeTheGlyphsFailsToOpen) {
  zelktest::initFontProgram();
  zelktest::TempDir dir;
  const fs::path font = zelktest::copyFont("DejaVuSans.ttf", dir.path());
  const std::string copy = (dir / "copy.ttf").string();
  ASSERT_TRUE(TTHMOD::COPYWORKBYTES(font.string(), copy));
  ASSERT_GT(TTHMOD::WORKBYTESUNREAD().to, TTHMOD::WORKBYTESUNREAD().from);
  ASSERT_EQ(::truncate(font.c_str(), off_t(TTHMOD::WORKBYTESUNREAD().from)), 0);
  EXPECT_FALSE(TTHMOD::READTTF(copy, 0, false));
  EXPECT_EQ(TTHMOD::WORKBYTESUNREAD().to, TTHMOD::WORKBYTESUNREAD().from);
}

}  // namespace
