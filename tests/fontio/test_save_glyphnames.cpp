// Glyph names survive a save: a glyph's own name is written as it stands, and the names the
// program makes for glyphs without one never take a name another glyph has.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_linked.h"
#include "model/cmapex.h"
#include "model/seams.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "variation/varimod_install.h"

namespace {

namespace fs = std::filesystem;

void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

// The glyph order fontTools reads from a font, one name a line.
std::string glyphOrder(const fs::path& font) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nprint('\\n'.join(TTFont(sys.argv[1]).getGlyphOrder()))\n",
      {font.string()}, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

fs::path save(const zelktest::TempDir& dir, const std::string& name) {
  const fs::path out = dir / name;
  TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  return out;
}

// Opening and saving without an edit gives every glyph the name it had (DejaVu Sans names the
// glyph of U+2126 "uni2126", which became "Omega" and then "Omega.3006" beside the Greek letter).
class SaveKeepsNames : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveKeepsNames, TheGlyphOrderIsUnchanged) {
  initProgram();
  const std::string font = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << TTHMOD::ETRACK;
  zelktest::TempDir dir;
  const fs::path out = save(dir, fs::path(font).extension() == ".otf" ? "out.otf" : "out.ttf");
  const auto before = lines(glyphOrder(zelktest::fontPath(font))), after = lines(glyphOrder(out));
  ASSERT_EQ(before.size(), after.size());
  int differ = 0;
  for (size_t g = 0; g < before.size(); ++g)
    if (before[g] != after[g] && ++differ <= 5) ADD_FAILURE() << font << " glyph " << g << ": " << before[g] << " -> " << after[g];
  EXPECT_EQ(differ, 0) << font;
}

INSTANTIATE_TEST_SUITE_P(SharedFonts, SaveKeepsNames,
                         ::testing::Values("DejaVuSans.ttf", "LiberationSans-Regular.ttf", "NotoSansLycian-Regular.ttf",
                                           "Inter-roman.var.ttf", "quad-tricky.ttf", "marks-fixture.ttf",
                                           "TwemojiMozilla.ttf", "Cantarell-Regular.otf", "LeagueSpartan-Regular.otf",
                                           "StandardSymbolsPS.otf", "cubic-tricky.otf"),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

// A post table one string short keeps every name before its end: only the glyph whose string is
// missing gets a made name, the notice after opening says so, and the saved font is sound.
TEST(SaveGlyphNames, APostTableCutShortLosesOnlyTheNamesPastItsEnd) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/post-short.ttf").string(), 0)) << TTHMOD::ETRACK;
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_EQ(notice.rfind("The font's glyph names (post table) are damaged: the table ends before the name of one glyph.", 0),
            0u)
      << notice;
  zelktest::TempDir dir;
  const fs::path out = save(dir, "out.ttf");
  const auto before = lines(glyphOrder(zelktest::fontPath("NotoSansLycian-Regular.ttf"))), after = lines(glyphOrder(out));
  ASSERT_EQ(before.size(), 34u);
  ASSERT_EQ(after.size(), before.size());
  for (size_t g = 0; g + 1 < before.size(); ++g) EXPECT_EQ(after[g], before[g]) << "glyph " << g;
  EXPECT_EQ(after[33], "nonbreakingspace");  // made from its character, U+00A0
  std::string ots;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " 2>&1", &ots), 0) << ots;
}

// The marks fixture with glyphs 10 and 11 showing U+03A9 and U+2126 alone, glyph 12 no code,
// glyphs 2 (U+0041), 10, 11 and 12 without names of their own but those of `own`.
struct NameCase {
  const char* what;
  std::vector<std::pair<int, std::string>> own;  // glyph, its own name
  std::vector<std::pair<int, std::string>> want;  // glyph, the name written
};

class SaveNameCases : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveNameCases, OwnNamesStandAndMadeNamesGiveWay) {
  const NameCase cases[] = {
      {"made names", {}, {{10, "Omega"}, {11, "uni2126"}, {12, "glyph12"}, {2, "A"}}},
      {"own uni name", {{11, "uni2126"}}, {{10, "Omega"}, {11, "uni2126"}}},
      {"own names beside a code's", {{11, "Ohm"}, {12, "Omega"}}, {{10, "uni03A9"}, {11, "Ohm"}, {12, "Omega"}}},
      {"a standard name elsewhere", {{12, "A"}}, {{12, "A"}, {2, "uni0041"}}},
      {"a renamed glyph", {{2, "Alpha"}}, {{2, "Alpha"}}},
      {"a long name", {{12, std::string(40, 'n')}}, {{12, std::string(40, 'n')}}},
  };
  initProgram();
  for (const NameCase& c : cases) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("marks-fixture.ttf").string(), 0)) << TTHMOD::ETRACK;
    for (uint16_t code : {0x0308, 0x0327, 0x0328}) TTHMOD::DELCMAP(code);
    TTHMOD::SETCMAP(10, 0x03A9, 0);
    TTHMOD::SETCMAP(11, 0x2126, 0);
    for (int g : {2, 10, 11, 12}) ZELK3H::OTPSW().clearName(g);
    for (const auto& [g, name] : c.own) ZELK3H::OTPSW().setName(g, name);
    zelktest::TempDir dir;
    const auto names = lines(glyphOrder(save(dir, GetParam())));
    ASSERT_EQ(names.size(), size_t(TTHMOD::NUMGLYPHS)) << c.what;
    for (const auto& [g, name] : c.want) EXPECT_EQ(names[size_t(g)], name) << c.what << " glyph " << g;
  }
}

// TrueType only: the CFF writer names the codes in the order of the character map's segments,
// which codes mapped one by one here leave out of code order.
INSTANTIATE_TEST_SUITE_P(Outlines, SaveNameCases, ::testing::Values("n.ttf"),
                         [](const auto&) { return std::string("TrueType"); });

// A CFF table names glyphs through string ids up to 64999: a font whose names need more strings
// than its String INDEX can hold is refused before anything is written, and a save that goes on
// anyway fails and leaves the file as it was. A font at the limit is written and ots-sanitize
// takes it. (A new font with added glyphs without names: each needs a string of its own.)
TEST(SaveGlyphNames, CffStringsStayWithinTheStringIds) {
  initProgram();
  ASSERT_TRUE(TTHMOD::NEWFONT(1000, false));
  EXPECT_EQ(TTHMOD::CFFNAMESREFUSAL(), "");
  const uint32_t small = TTHMOD::CFFSTRINGCOUNT();
  ASSERT_LT(small, 10u);
  for (uint32_t k = small; k < TTHMOD::CFFMAXSTRINGS; ++k) {
    TTHMOD::ADDNEWGLYPH();
    TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
  }
  ASSERT_EQ(TTHMOD::CFFSTRINGCOUNT(), TTHMOD::CFFMAXSTRINGS);
  EXPECT_EQ(TTHMOD::CFFNAMESREFUSAL(), "");
  zelktest::TempDir dir;
  const fs::path out = save(dir, "limit.otf");
  std::string ots;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " 2>&1", &ots), 0) << ots;

  TTHMOD::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
  EXPECT_EQ(TTHMOD::CFFNAMESREFUSAL(),
            "This font has too many glyph names for CFF outlines: they need 64610 strings where an .otf font "
            "holds at most 64609.\n Save it as a .ttf font.");
  const auto size = fs::file_size(out);
  TTHMOD::OUTPUTTYPE = 1;
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::FAILED);
  EXPECT_EQ(fs::file_size(out), size);
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " 2>&1", &ots), 0) << ots;
}

}  // namespace
