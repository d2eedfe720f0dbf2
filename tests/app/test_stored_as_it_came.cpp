// A glyph whose outline ends as it came is stored as it came: a Line-tool click or an On curve
// press that only adds a contour of one or two points, which storing drops, leaves the glyph's
// entry byte for byte (its instructions or hint block with it) and marks neither the glyph nor the
// font, in TrueType and CFF fonts alike and at a glyph with masters (whose masters stay as they
// are); the saved font holds the glyph as the source did.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_glyphstate.h"
#include "app/zelk3_undo.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "support/glyph_entries.h"
#include "test_filecmds_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using NODESUNIT::NODES;

namespace {

namespace fs = std::filesystem;

constexpr int32_t LINETOOL = 8, ONCURVETOOL = 5;

uint16_t glyphOf(uint32_t code) { return TTHMOD::GETCMAPEX(code); }

// Glyph g (0-based) made current as a change of glyph makes it: undo empty, nothing marked.
void goTo(uint16_t g) {
  ZELK3::ZELK3_GETGLYPH(g);
  ASSERT_EQ(ZELK3::GGG, g + 1);
  ZELK3::FONTEDITED = false;
  ASSERT_EQ(NODES.Changed, 0);
}

// The canvas pixel of a font unit, the glyph shown at one pixel a unit in a 600-pixel canvas.
QPoint at(int32_t x, int32_t y) {
  ZELK3::SETVIEWMODE(1);
  ZELK3::MAG = 1;
  ZELK3::CLIENTX = ZELK3::CLIENTY = 600;
  return QPoint(ZELK3::XMETRIC(x), ZELK3::YMETRIC(y));
}

QPoint secondNode() {
  const NODESUNIT::TPOINT p = NODES.Points[size_t(NODESUNIT::NODEREF(1, 2))];
  return at(p.x, p.y);
}

// A press and release without moving, with the tool of edit mode `mode`, then the Select tool.
void clickWith(int32_t mode, QPoint where) {
  PANELMAIN::ThPanelMain* panel = PANELMAIN::HPANELMAIN;
  ASSERT_NE(panel, nullptr);
  ZELK3::EDITMODE = mode;
  panel->hPanelMouseDown(Qt::LeftButton, EDITSEAMS::TSHIFT{}, where.x(), where.y());
  panel->hPanelMouseUp(Qt::LeftButton, EDITSEAMS::TSHIFT{}, where.x(), where.y());
  ZELK3::EDITMODE = 1;
}

std::vector<std::vector<uint8_t>> entries() {
  std::vector<std::vector<uint8_t>> v;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(zelktest::entryBytes(g));
  return v;
}

struct TPress {
  const char* name;
  std::function<void()> run;
};

const TPress kPresses[] = {
    {"a Line-tool click beside the glyph", [] { clickWith(LINETOOL, at(NODES.AdvanceX + 80, 100)); }},
    {"a Line-tool click on a node", [] { clickWith(LINETOOL, secondNode()); }},
    {"an On curve press on a node", [] { clickWith(ONCURVETOOL, secondNode()); }},
};

// Each press adds a contour that storing drops: the glyph left for another keeps its entry byte
// for byte, and neither it nor the font is marked.
void pressesLeaveTheGlyphAsItCame(ZELK3::Thwindow& window, uint16_t g, uint16_t other) {
  for (const TPress& p : kPresses) {
    SCOPED_TRACE(p.name);
    goTo(g);
    if (::testing::Test::HasFatalFailure()) return;
    const std::vector<std::vector<uint8_t>> before = entries();
    const int contours = NODES.NumContours;
    p.run();
    ASSERT_EQ(NODES.NumContours, contours + 1) << "the press added no contour";
    EXPECT_EQ(NODES.Changed, 1);
    window.DISPATCH("hmSelectall_2501Click");  // what is selected counts for nothing
    ZELK3::ZELK3_GETGLYPH(other);
    EXPECT_TRUE(entries() == before) << "the glyph was stored anew";
    EXPECT_FALSE(ZELK3::FONTEDITED);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  }
}

// Glyph `name`'s glyf record in the two fonts: its bytes (less the padding after them) and its
// instruction count, as fontTools reads them: "same N" or what differs.
std::string glyfRecords(const fs::path& a, const fs::path& b, const std::string& name) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "def record(path):\n"
      "    f = TTFont(path); raw = f['glyf'].glyphs[sys.argv[3]].data.rstrip(b'\\0')\n"
      "    return raw, len(f['glyf'][sys.argv[3]].program.getBytecode())\n"
      "(ra, ia), (rb, ib) = record(sys.argv[1]), record(sys.argv[2])\n"
      "print('same %d' % ia if ra == rb and ia == ib else 'differ %d bytes %d instructions, %d bytes %d instructions'"
      " % (len(ra), ia, len(rb), ib))\n",
      {a.string(), b.string(), name}, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

}  // namespace

TEST_F(FileCommands, PressesAddingWhatStoringDropsLeaveATrueTypeGlyphAsItCame) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("DejaVuSans.ttf", files));
  const uint16_t o = glyphOf('o'), e = glyphOf('e');
  ASSERT_GT(TTHMOD::GLYPHDATA[o].instructionLength(), 0);
  pressesLeaveTheGlyphAsItCame(*window, o, e);
}

TEST_F(FileCommands, PressesAddingWhatStoringDropsLeaveACffGlyphAsItCame) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("Cantarell-Regular.otf", files));
  const uint16_t o = glyphOf('o'), e = glyphOf('e');
  ASSERT_TRUE(NODES.IsCubic);
  pressesLeaveTheGlyphAsItCame(*window, o, e);
}

// The road: a Line-tool click on `o`, then another glyph, or Save as at once; the saved
// `o` is the source's glyf record, instructions included, the font passes the sanitizer, and
// closing asks nothing.
// At a glyph with masters, the lock opened (editing level 1): a Line-tool click adds a contour,
// and the glyph left for another keeps its entry and its masters as they came (an On curve press
// on a node adds nothing there).
TEST_F(FileCommands, PressesAtAGlyphWithMastersLeaveItAndItsMastersAsTheyCame) {
  ScriptedFiles files;
  const fs::path copy = tmp.path() / "reverse-masters.ttf";
  fs::copy_file(zelktest::fontPath("fixtures/reverse-masters.ttf"), copy);
  files.answer(copy.string());
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t a = glyphOf('a'), o = glyphOf('o');
  int added = 0;
  for (const TPress& p : kPresses) {
    SCOPED_TRACE(p.name);
    goTo(a);
    if (HasFatalFailure()) return;
    ZELK3H::EDITLEVEL = 1;
    const std::vector<std::vector<uint8_t>> before = entries();
    const std::string masters = ZELK3::MASTERSSTATE();
    const int contours = NODES.NumContours;
    p.run();
    if (NODES.NumContours > contours) ++added;
    ZELK3::ZELK3_GETGLYPH(o);
    EXPECT_TRUE(entries() == before) << "the glyph was stored anew";
    EXPECT_TRUE(ZELK3::MASTERSSTATE() == masters) << "the masters changed";
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  }
  EXPECT_EQ(added, 2);
}

TEST_F(FileCommands, ALineToolClickThenSaveWritesTheGlyphAsTheSourceHeldIt) {
  const fs::path source = zelktest::fontPath("DejaVuSans.ttf");
  for (const bool leave : {true, false}) {
    SCOPED_TRACE(leave ? "another glyph first" : "saved at once");
    ScriptedFiles files;
    ASSERT_TRUE(openCopy("DejaVuSans.ttf", files));
    const uint16_t o = glyphOf('o');
    goTo(o);
    const int contours = NODES.NumContours;
    clickWith(LINETOOL, at(NODES.AdvanceX + 80, 100));
    ASSERT_EQ(NODES.NumContours, contours + 1);
    if (leave) {
      ZELK3::ZELK3_GETGLYPH(glyphOf('n'));
      EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    }
    const fs::path out = tmp.path() / (leave ? "left.ttf" : "at-once.ttf");
    files.answer(out.string());
    window->DISPATCH("SaveasClicked");
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(glyfRecords(source, out, "o"), "same 74\n");
    std::string ots;
    EXPECT_TRUE(otsPasses(out.string(), &ots)) << ots;
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ZELKMAIN::CloseClicked();
    EXPECT_TRUE(box.calls().empty()) << "Close asked";
    EXPECT_FALSE(ZELK3::FOPEN);
  }
}
