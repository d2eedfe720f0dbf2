// The action interpreter: the fixture actions of tests/data/actions run on a fixture outline, and
// the reader's limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/action_run.h"
#include "geometry/mathev.h"
#include "model/nodesunit_core.h"
#include "model/zelk3h_records.h"
#include "nodes_builder.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
using NODESUNIT::NODES;
using NODESUNIT::NODESCLIP;
using NODESUNIT::TNODES;

// One test case from a .cases file. A header line gives the name, the expected result code and
// part of the expected message; lines is the action script and expect the outline listing it
// should leave. The data goes from readCases through write, which stores the script as name.atn,
// to run, which works on the global NODES, and then through dump and ofKind for the comparison.
struct Case {
  std::string file, name, result, message;
  std::vector<std::string> lines, expect;
};

// A small state machine over the lines of each file: a "=== " header opens a case, "--- expect"
// switches from script to expected listing, and the next header switches back. Names have to be
// unique across all the files, because each case becomes name.atn in one folder and a later one
// would overwrite an earlier one.
std::vector<Case> readCases() {
  std::vector<Case> cases;
  const fs::path dir = fs::path(ZELK_TEST_DATA_DIR) / "actions";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".cases") files.push_back(e.path());
  // Directory iteration has no defined order, so sorting keeps the order of the cases the same on
  // every machine.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line;
    bool expect = false;
    while (std::getline(in, line)) {
      if (line.rfind("=== ", 0) == 0) {
        Case c;
        c.file = f.filename().string();
        // For "=== box 10 Unknown command" the name is "box", the result "10" and the message
        // "Unknown command". A header without a message leaves it empty, which later stands for a
        // run that ends with "OK".
        std::istringstream head(line.substr(4));
        head >> c.name >> c.result;
        std::getline(head >> std::ws, c.message);
        cases.push_back(c);
        expect = false;
      } else if (cases.empty()) {
        // Text above the first header belongs to no case, and cases.back() may not be used on an
        // empty vector.
        continue;
      } else if (line == "--- expect") {
        expect = true;
      } else if (expect) {
        // Blank lines are dropped here but kept in the script below, where they count towards the
        // line numbers in messages.
        if (!line.empty()) cases.back().expect.push_back(line);
      } else {
        cases.back().lines.push_back(line);
      }
    }
  }
  // The blank lines that separate one case from the next would otherwise end up at the end of the
  // script.
  for (Case& c : cases)
    while (!c.lines.empty() && c.lines.back().empty()) c.lines.pop_back();
  return cases;
}

// A 100-unit square and a 50-unit square with every point selected; origin 0, advance 300.
void fixtureOutline() {
  NODES = TNODES{};
  geomtest::addSquare(NODES, 0, 0, 100);
  geomtest::addSquare(NODES, 200, 0, 50);
  // The first square takes points 1 to 5, its closing copy included, so this marks points 6 to 10:
  // the second square alone, with its closing copy.
  for (int k = NODES.ContourStart[2]; k <= NODES.NumPoints; ++k) NODES.PointFlags[k] |= NODESUNIT::PF_SELECTED;
  NODES.IsCubic = 1;
  NODES.OriginX = 0;
  NODES.AdvanceX = 300;
}

// Gives one text line for each contour, closing copy included. The first fixture square becomes "c
// 0,0 0,100 100,100 100,0 0,0".
std::vector<std::string> dump(const TNODES& r, char kind) {
  std::vector<std::string> out;
  for (int c = 1; c <= r.NumContours; ++c) {
    std::string s(1, kind);
    for (int k = r.ContourStart[c]; k < r.ContourStart[c] + r.ContourCount[c]; ++k)
      s += " " + std::to_string(r.Points[k].x) + "," + std::to_string(r.Points[k].y);
    out.push_back(s);
  }
  return out;
}

// The space after the kind keeps "c" from matching "cubic 1". A bare kind is accepted too, since
// dump writes just the letter for a contour without points.
std::vector<std::string> ofKind(const std::vector<std::string>& lines, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(kind + " ", 0) == 0 || l == kind) out.push_back(l);
  return out;
}

// The interpreter takes its folder, metrics and clipboard from globals, so SetUp resets them for
// each test. NODES is not among them: a test has to call fixtureOutline or fill the record itself
// before it runs an action.
class ActionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    zelktest::clearMessages();
    // Actions are looked up in the "actions" folder below this path, the same folder that write
    // fills.
    ACTION::ATHISPATH = dir.path().string();
    fs::create_directories(dir / "actions");
    ZELK3H::VARSEL = 0;
    ZELK3H::METRICS = ZELK3H::TMETRICS{};
    ZELK3H::METRICS.unitsPerEm = 1000;
    ACTION::VIEWMODE2 = 1;
    NODESCLIP = TNODES{};
  }
  // Binary mode keeps the line ends exactly as given, which the line end test depends on. An
  // existing file of that name is replaced.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "actions" / (name + ".atn"), std::ios::binary) << text;
  }
  // Runs on the global NODES and returns the result code; the text for it is left in ACTIONERROR.
  // The glyph name "A" given here is the one that appears in the overlap messages.
  int32_t run(const std::string& name) { return ACTION::RUNACTION(NODES, name, 1, "A", 5); }
  zelktest::TempDir dir;
};

TEST_F(ActionRun, FixtureActionsGiveTheirOutlinesAndResults) {
  const auto cases = readCases();
  // Keeps the test from passing with little or nothing run when the data folder is incomplete.
  ASSERT_GT(cases.size(), 40u);
  // All the scripts are written before the first run, because a script may call another one with
  // "do", whichever file or position that one has.
  for (const Case& c : cases) {
    std::string text;
    for (const auto& l : c.lines) text += l + "\n";
    write(c.name, text);
  }
  for (const Case& c : cases) {
    // A result of "-" marks a script that exists for others to call; it is written above but not
    // run by itself.
    if (c.result == "-") continue;
    SCOPED_TRACE(c.file + ": " + c.name);
    // Each case starts from the same outline and an empty clipboard, so no case sees what the one
    // before it left.
    fixtureOutline();
    NODESCLIP = TNODES{};
    const int32_t result = run(c.name);
    EXPECT_EQ(std::to_string(result), c.result) << ACTION::ACTIONERROR;
    if (!c.message.empty()) {
      // The header's message has to appear somewhere in the error text, so a case can leave out
      // the line number or the action name.
      EXPECT_NE(ACTION::ACTIONERROR.find(c.message), std::string::npos) << ACTION::ACTIONERROR;
    } else {
      EXPECT_EQ(ACTION::ACTIONERROR, "OK");
    }
    std::vector<std::string> actual = dump(NODES, 'c');
    for (const auto& k : dump(NODESCLIP, 'k')) actual.push_back(k);
    actual.push_back("metrics " + std::to_string(NODES.OriginX) + " " + std::to_string(NODES.AdvanceX));
    actual.push_back("cubic " + std::to_string(NODES.IsCubic));
    // Contours are compared in order, kind by kind. A kind that the case does not list is not
    // checked, so a case states just what matters to it.
    for (const char* kind : {"c", "k", "metrics", "cubic"}) {
      const auto want = ofKind(c.expect, kind);
      if (!want.empty()) EXPECT_EQ(ofKind(actual, kind), want) << kind;
    }
  }
}

// A run over many glyphs reads its action files once: the text it read first serves the next
// glyphs, nested actions included, and the files are read afresh after the run.
TEST_F(ActionRun, ARunOverManyGlyphsReadsEachFileOnce) {
  write("outer", "move 1 0\ndo inner\n");
  write("inner", "move 0 2\n");
  {
    const ACTION::KEEPACTIONFILES keep;
    fixtureOutline();
    const NODESUNIT::TPOINT start = NODES.Points[1];
    ASSERT_EQ(run("outer"), 0) << ACTION::ACTIONERROR;
    // Both files change on disk while keep is alive. The second run must still move by 1 and 2,
    // from the text read first, and not by 5 and 7.
    write("outer", "move 5 0\ndo inner\n");
    write("inner", "move 0 7\n");
    fixtureOutline();
    ASSERT_EQ(run("outer"), 0) << ACTION::ACTIONERROR;
    EXPECT_EQ(NODES.Points[1].x, start.x + 1);
    EXPECT_EQ(NODES.Points[1].y, start.y + 2);
    // A file that cannot be opened is reported in the same way while files are being kept.
    EXPECT_EQ(run("absent"), 1);
  }
  // With keep out of scope the new text counts: 5 from outer and 7 from inner.
  fixtureOutline();
  const NODESUNIT::TPOINT start = NODES.Points[1];
  ASSERT_EQ(run("outer"), 0) << ACTION::ACTIONERROR;
  EXPECT_EQ(NODES.Points[1].x, start.x + 5);
  EXPECT_EQ(NODES.Points[1].y, start.y + 7);
}

TEST_F(ActionRun, ShowTellsTheValueAndARunMarksTheOutlineChanged) {
  write("s", "show [2*21]\n");
  fixtureOutline();
  // Cleared first, so that the 1 found below can come from the run alone.
  NODES.Changed = 0;
  ASSERT_EQ(run("s"), 0);
  EXPECT_EQ(NODES.Changed, 1);
  // Stops the test here if no message came, since back() may not be called on an empty list.
  ASSERT_FALSE(zelktest::quietMessages().empty());
  EXPECT_EQ(zelktest::quietMessages().back().text, "42");
  EXPECT_EQ(zelktest::quietMessages().back().caption, "Show");
}

TEST_F(ActionRun, AMissingFileNamesItsPath) {
  fixtureOutline();
  EXPECT_EQ(run("absent"), 1);
  EXPECT_EQ(ACTION::ACTIONERROR, "Cannot open .atn file " + (dir / "actions" / "absent.atn").string());
}

TEST_F(ActionRun, LineEndsOfEveryKindCountLines) {
  write("ends", "move 1 0\r\nmove 1 0\rmove 1 0\n\nbad\n");
  fixtureOutline();
  EXPECT_EQ(run("ends"), 11);
  EXPECT_EQ(ACTION::ACTIONERROR, "Unknown command: bad on line #5 of ends");
  EXPECT_EQ(NODES.Points[1].x, 3);
}

TEST_F(ActionRun, OverlongLinesAndEndlessActionsEndWithAMessage) {
  write("long", "move 1 0\n" + std::string(ACTION::MAXLINE + 10, 'x') + "\n");
  fixtureOutline();
  EXPECT_EQ(run("long"), 10);
  EXPECT_EQ(ACTION::ACTIONERROR, "Line too long: line #2 of long");
  // many lines: a file of more lines than one run reads
  std::string many;
  // Counting from 0 up to and including MAXLINES writes one line more than the limit.
  for (uint32_t k = 0; k <= ACTION::MAXLINES; ++k) many += "#\n";
  write("many", many);
  EXPECT_EQ(run("many"), 10);
  EXPECT_NE(ACTION::ACTIONERROR.find("Too many lines"), std::string::npos);
}

// The table fixes where the layer line may stand and how it is read. Comment and blank lines may
// come before it, but a command ends the search, so "move 1 1" first gives 0. Case does not
// matter, the number must be set off by a space, and an unreadable number, an empty file or a
// missing file gives 0.
TEST_F(ActionRun, TheLayerLineIsReadBeforeTheRun) {
  const struct {
    const char* text;
    uint16_t layer;
  } cases[] = {{"# layer\n\nuselayer 2\nmove 1 0\n", 2}, {"USELAYER x\n", 0}, {"uselayer1\n", 0},
               {"UseLayer   3 \n", 3},                 {"move 1 1\nuselayer 2\n", 0}, {"", 0}};
  for (const auto& c : cases) {
    write("layer", c.text);
    EXPECT_EQ(ACTION::READACTIONLAYER("layer"), c.layer) << c.text;
  }
  EXPECT_EQ(ACTION::READACTIONLAYER("nothere"), 0);
}

TEST_F(ActionRun, LoadFindsARelativeFontInTheActionsFolder) {
  std::string seen;
  // Stands in for the font reader: it records the path it was given, fills the buffer with a
  // 10-unit square and succeeds for glyph 3 alone. Any other glyph fails with 7, which has to show
  // up in the message while the run itself returns 10.
  ACTION::HOOKS().LOADGLYPH = [&](TNODES& buffer, uint16_t&, const std::string& file, uint16_t glyph) {
    seen = file;
    buffer = TNODES{};
    geomtest::addSquare(buffer, 10, 10, 10);
    buffer.AdvanceX = 40;
    return glyph == 3 ? 0 : 7;
  };
  const fs::path before = fs::current_path();
  write("ld", "load other.ttf 3\n");
  fixtureOutline();
  ASSERT_EQ(run("ld"), 0) << ACTION::ACTIONERROR;
  EXPECT_EQ(seen, (dir / "actions" / "other.ttf").string());
  // The relative name has to be resolved by joining paths, without leaving the process in another
  // working directory.
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(NODES.NumContours, 1);
  EXPECT_EQ(NODES.AdvanceX, 40);
  write("ld2", "load /abs/font.gfs 4\n");
  EXPECT_EQ(run("ld2"), 10);
  EXPECT_EQ(seen, "/abs/font.gfs");
  EXPECT_EQ(ACTION::ACTIONERROR, "7 Unable to LOAD gfs: line #1 of ld2\n\rError #7 in /abs/font.gfs");
  // The hook holds a reference to the local string seen, so it must not outlive this test.
  ACTION::HOOKS().LOADGLYPH = nullptr;
}

// A figure eight whose two lobes need one contour more than the record holds (the table is full):
// the merges fail, the run stops with the command's message and the record is left as it was.
TEST_F(ActionRun, AnOverlapThatCannotBeMergedEndsTheRunWithTheOutlineAsItWas) {
  for (const char* cubic : {"quadratic", "cubic"}) {
    SCOPED_TRACE(cubic);
    NODES = TNODES{};
    // The second and fourth sides cross at (100, 100), so the shape has two lobes that meet there.
    geomtest::addContour(NODES, {{0, 0}, {0, 200}, {200, 0}, {200, 200}});
    // Fills the table to its limit with open three-point contours, 20 units apart and starting at
    // x = 300, clear of the figure eight.
    for (int i = 0; NODES.NumContours < NODESUNIT::MAXCONTOURS; ++i)
      geomtest::addContour(NODES, {{300 + i * 20, 0}, {300 + i * 20, 10}, {310 + i * 20, 0}}, false);
    NODES.IsCubic = cubic[0] == 'c';
    auto before = NODESUNIT::newNodes();
    *before = NODES;
    // the run marks the record as run on and measures its bounds; the outline is what must not move
    auto outlineAsItWas = [&before] {
      auto after = NODESUNIT::newNodes();
      *after = NODES;
      after->Changed = before->Changed;
      after->Bounds = before->Bounds;
      return *after == *before;
    };
    write("ov", "removeoverlap\n");
    EXPECT_EQ(run("ov"), 10);
    EXPECT_EQ(ACTION::ACTIONERROR,
              "The overlaps of glyph A could not be removed. The outline is unchanged: line #1 of ov");
    EXPECT_TRUE(outlineAsItWas());
    // This runs on the same record as the removal above, so it also depends on that failed run
    // having left the outline alone.
    write("leak", "testleak\n");
    EXPECT_EQ(run("leak"), 10);
    EXPECT_EQ(ACTION::ACTIONERROR,
              "The self-overlaps of glyph A could not be removed. The outline is unchanged: line #1 of leak");
    EXPECT_TRUE(outlineAsItWas());
  }
}

// A capital gets "^" after it, so names that differ in case give different files even where the
// file system ignores case. A slash becomes "%2F", and "%" itself becomes "%25" so that it cannot
// be mistaken for such a code. Dots are encoded when the whole name is "." or "..", while
// ".notdef" keeps its dot.
TEST(ActionFileNames, GlyphNamesGiveOnePlainFileInTheFolder) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"a", "a"},
               {"Aacute", "A^acute"},
               {"uniA", "uniA^"},
               {"uni0041", "uni0041"},
               {".notdef", ".notdef"},
               {"", "^"},
               {"..", "%2E%2E"},
               {".", "%2E"},
               {"a/b", "a%2Fb"},
               {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
               {"uni0041/../x", "uni0041%2F..%2Fx"},
               {"50%", "50%25"},
               {"f_i.liga", "f_i.liga"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ACTION::FILEBASE(c.name), c.base) << c.name;
    EXPECT_EQ(ACTION::FILEBASE(c.name).find('/'), std::string::npos);
  }
}

}  // namespace
