// Glyph names survive a save: a glyph's own name is written as it stands, and the names the
// program makes for glyphs without one never take a name another glyph has.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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
#include "support/scripted.h"
#include "variation/varimod_install.h"

namespace {

namespace fs = std::filesystem;

void initProgram() {
  static bool done = false;
  zelktest::installQuietSeams();
  VARIMOD::INSTALLVARIATIONHOOKS();
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  done = true;
}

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

// A new font whose glyphs 60 and 61 show U+03A9 and U+2126 alone, with the names of `own`.
struct NameCase {
  const char* what;
  std::vector<std::pair<int, std::string>> own;  // glyph, its own name
  std::vector<std::pair<int, std::string>> want;  // glyph, the name written
};

class SaveNameCases : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveNameCases, OwnNamesStandAndMadeNamesGiveWay) {
  const NameCase cases[] = {
      {"made names", {}, {{60, "Omega"}, {61, "uni2126"}}},
      {"own uni name", {{61, "uni2126"}}, {{60, "Omega"}, {61, "uni2126"}}},
      {"own names beside a code's", {{61, "Ohm"}, {62, "Omega"}}, {{60, "uni03A9"}, {61, "Ohm"}, {62, "Omega"}}},
      {"a standard name elsewhere", {{70, "A"}}, {{70, "A"}, {36, "uni0041"}}},
      {"a renamed glyph", {{36, "Alpha"}}, {{36, "Alpha"}}},
      {"a long name", {{70, std::string(40, 'n')}}, {{70, std::string(40, 'n')}}},
  };
  initProgram();
  for (const NameCase& c : cases) {
    TTHMOD::NEWFONT(1000, true);
    for (int g : {60, 61, 62})
      for (int k = 0; k < 4 && TTHMOD::GETGUCODE(uint16_t(g)) != 0; ++k) TTHMOD::DELCMAP(TTHMOD::GETGUCODE(uint16_t(g)));
    TTHMOD::SETCMAP(60, 0x03A9, 0);
    TTHMOD::SETCMAP(61, 0x2126, 0);
    for (const auto& [g, name] : c.own) ZELK3H::OTPS().setName(g, name);
    zelktest::TempDir dir;
    const auto names = lines(glyphOrder(save(dir, GetParam())));
    ASSERT_EQ(names.size(), size_t(TTHMOD::NUMGLYPHS)) << c.what;
    for (const auto& [g, name] : c.want) EXPECT_EQ(names[size_t(g)], name) << c.what << " glyph " << g;
  }
}

INSTANTIATE_TEST_SUITE_P(Outlines, SaveNameCases, ::testing::Values("n.ttf", "n.otf"),
                         [](const auto& info) { return info.param == "n.ttf" ? std::string("TrueType") : std::string("Cff"); });

}  // namespace
