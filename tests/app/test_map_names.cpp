// The names the map window's rows show stay the font's after commands that look a glyph's name up
// (Export vectors names its file after the glyph, an action is run with the glyph's name, adding
// map rows to a group adds their names): the look-up loads Unicode block tables into the buffers a
// code page or a block shows its names from. A new glyph after Export vectors adds its own row and
// name, and the saved font keeps every glyph's name.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/test_session_support.h"
#include "app/zelk3_filecmds.h"
#include "app/zelkmain_actioncmds.h"
#include "app/zelkmain_glyphcmds.h"
#include "colour/ui/tracegui.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "fontwindows/mapwindow_batch.h"
#include "fontwindows/mapwindow_rows.h"
#include "model/diabase_parse.h"
#include "model/groups.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace {

using namespace sessiontest;
namespace fs = std::filesystem;

// A font whose post table (format 2) names its glyphs; glyph 3 is the space.
constexpr const char* kFont = "LiberationSans-Regular.ttf";

struct MapShown {
  const char* what;
  uint16_t view;  // 1 Unicode blocks, 2 code pages, 3 glyph lists
  int32_t range;
};

// The map window showing a range, its names loaded as the window loads them.
void show(const MapShown& m) {
  ZELK3H::MAPVIEW = m.view;
  DIABASE::RANGESEL = m.range;
  DIABASE::BYTESEL = 0;
  if (m.view == MAPWINDOW::VIEW_PAGES) ZELK3H::GETPAGE(m.range, 0);
  if (m.view == MAPWINDOW::VIEW_SCRIPTS) ZELK3H::GETSCRIPT(m.range);
}

// Every row's name, as the window paints it (a glyph's own name in blue).
std::vector<std::string> rowNames() {
  std::vector<std::string> names;
  for (int32_t r = 1; r <= MAPWINDOW::ROWCOUNT(); ++r) {
    uint32_t code = 0;
    const uint16_t g = MAPWINDOW::GETGLYPHINCMAP(r, code);
    bool stored = false;
    const std::string name = MAPWINDOW::ROWNAME(r, g, code, stored);
    names.push_back(stored ? name + " (the glyph's own, blue)" : name);
  }
  return names;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s);) v.push_back(s);
  return v;
}

// The glyph order fontTools reads from a font.
std::vector<std::string> glyphOrder(const fs::path& font) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nprint('\\n'.join(TTFont(sys.argv[1]).getGlyphOrder()))\n",
      {font.string()}, &ok);
  EXPECT_TRUE(ok) << out;
  return lines(out);
}

class ExportThenNewGlyph : public ::testing::Test {
 public:
  void SetUp() override {
    openRealFont(zelktest::fontPath(kFont).string());
    readReferenceData();
    ZELK3::GGG = 4;  // glyph 3, the space
    ASSERT_TRUE(ZELK3::GETGLYPH(4));
    shown = {"", ZELK3H::MAPVIEW, DIABASE::RANGESEL};
    byteSel = DIABASE::BYTESEL;
    saveDialog = ZELK3::SAVEDIALOG;
    transPath = ZELK3H::TRANSPATH;
    ZELK3::SAVEDIALOG = [this](ZELK3::TFILEDIALOG&) { return (tmp / "glyph.svg").string(); };
  }
  void TearDown() override {
    ZELK3::SAVEDIALOG = saveDialog;
    ZELK3H::TRANSPATH = transPath;
    DIABASE::ACTIONDATA = DIABASE::TACTIONDATA{};
    GROUPS::CLEARGROUPS();
    ZELK3H::MAPVIEW = shown.view;
    DIABASE::RANGESEL = shown.range;
    DIABASE::BYTESEL = byteSel;
    resetSession();
  }
  // Export vectors at the current glyph, then New glyph.
  void exportThenNewGlyph() {
    TRACEGUI::EXPORTVECTORS();
    ASSERT_TRUE(fs::exists(tmp / "glyph.svg"));
    const int32_t glyphs = TTHMOD::NUMGLYPHS;
    ZELKMAIN::NEWGLYPH();
    ASSERT_EQ(TTHMOD::NUMGLYPHS, glyphs + 1);
  }
  zelktest::TempDir tmp;
  // what the map window showed before, given back at the end
  MapShown shown;
  int32_t byteSel = 0;
  ZELK3::TFILEDIALOGFN saveDialog;
  std::string transPath;
};

// A command that looks the current glyph's name up; newRow: it adds a glyph (a row of the glyph list).
struct Command {
  const char* what;
  std::function<void(ExportThenNewGlyph&)> run;
  bool newRow;
};

const Command kCommands[] = {
    {"ExportVectorsThenNewGlyph", [](ExportThenNewGlyph& t) { t.exportThenNewGlyph(); }, true},
    // an action run on the current glyph with its shortcut key
    {"ActionOnTheGlyph",
     [](ExportThenNewGlyph& t) {
       ZELK3H::TRANSPATH = t.tmp.path().string();
       fs::create_directories(t.tmp / "actions");
       std::ofstream(t.tmp / "actions" / "probe.atn", std::ios::binary) << "move 10 0\n";
       DIABASE::ACTIONDATA.KEYS[1] = "probe";
       ZELKMAIN::ACTIONKEY(1);
     },
     false},
    // the map's first three rows added to a group
    {"AddToGroupFromTheMap",
     [](ExportThenNewGlyph&) {
       GROUPS::CLEARGROUPS();
       ASSERT_EQ(GROUPS::GROUP_ADD("probe"), 1);
       DIABASE::ACTIONDATA.FIRST = 0;
       DIABASE::ACTIONDATA.LAST = 2;
       DIABASE::ACTIONDATA.GROUP = 1;
       ASSERT_TRUE(MAPWINDOW::RUNBATCH(21));
       ASSERT_TRUE(GROUPS::GROUPLIST[1].defs.has_value());
       EXPECT_FALSE(GROUPS::GROUPLIST[1].defs->empty());
     },
     false},
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.what; }
void PrintTo(const MapShown& m, std::ostream* os) { *os << m.what; }

// The code page Latin 1 (its rows start at the space), the block Latin-1 Supplement (its names
// sit where Basic Latin's do in the buffers) and the font's glyph list.
const MapShown kViews[] = {{"CodePageLatin1", 2, 1}, {"BlockLatin1Supplement", 1, 2}, {"GlyphList", 3, 1}};

class MapNamesAfterCommand : public ExportThenNewGlyph,
                             public ::testing::WithParamInterface<std::tuple<Command, MapShown>> {};

TEST_P(MapNamesAfterCommand, EveryRowKeepsItsName) {
  const auto& [command, view] = GetParam();
  show(view);
  const std::vector<std::string> before = rowNames();
  ASSERT_GT(before.size(), 90u);
  command.run(*this);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> expected = before;
  if (command.newRow && view.view == MAPWINDOW::VIEW_GLYPHS)
    expected.push_back("glyph" + std::to_string(TTHMOD::NUMGLYPHS - 1));
  const std::vector<std::string> after = rowNames();
  ASSERT_EQ(after.size(), expected.size());
  int differ = 0;
  for (size_t r = 0; r < after.size(); ++r)
    if (after[r] != expected[r] && ++differ <= 5)
      ADD_FAILURE() << view.what << " row " << r + 1 << ": " << expected[r] << " -> " << after[r];
  EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, MapNamesAfterCommand,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kViews)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what;
                         });

TEST_F(ExportThenNewGlyph, TheSavedFontKeepsEveryNameAndNamesTheNewGlyph) {
  show({"CodePageLatin1", 2, 1});
  exportThenNewGlyph();
  ASSERT_EQ(rowNames()[0], "space");
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  const fs::path out = tmp / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  const std::vector<std::string> before = glyphOrder(zelktest::fontPath(kFont)), after = glyphOrder(out);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  EXPECT_EQ(std::count(after.begin(), after.end(), after.back()), 1) << after.back();
}

}  // namespace
