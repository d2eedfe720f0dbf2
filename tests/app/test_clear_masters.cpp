// Glyph > Clear glyph on a variable glyph: at its default outline every master goes and the
// outline stays; at a master only that master's outline goes back to the default.
#include "app/test_filecmds_support.h"

#include <filesystem>

#include "app/zelk3_menustate.h"
#include "app/zelkmain_glyphcmds.h"
#include "model/nodesunit_core.h"
#include "variation/varimod_model.h"

namespace {

using namespace filecmdtest;
using zelktest::ScriptedMessageBox;
namespace fs = std::filesystem;

// Every glyph's variations as a renderer applies them (the deltas a tuple leaves out inferred
// from its neighbours), one line per glyph that has any.
constexpr const char* kVariations = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyf, gvar = f['glyf'], f['gvar']
for name in f.getGlyphOrder():
    variations = gvar.variations.get(name, [])
    if not variations:
        continue
    coords, controls = glyf._getCoordinatesAndControls(name, f['hmtx'].metrics)
    seen = []
    for v in variations:
        if None in v.coordinates:
            v.calcInferredDeltas(coords, controls.endPts)
        seen.append((sorted(v.axes.items()), [tuple(round(c) for c in d) for d in v.coordinates]))
    print(name, seen)
)PY";

std::string outline(const NODESUNIT::TNODES& n) {
  std::string s;
  for (int c = 1; c <= n.NumContours; ++c)
    for (int k = n.ContourStart[c]; k < n.ContourStart[c] + n.ContourCount[c]; ++k)
      s += std::to_string(n.Points[k].x) + "," + std::to_string(n.Points[k].y) + " ";
  return s + "| " + std::to_string(n.AdvanceX);
}

TEST_F(FileCommands, ClearingAllMastersKeepsTheDefaultOutlineAndEveryOtherGlyphsVariations) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  const uint16_t o = 5;  // O: one contour pair, seven masters
  ZELK3::ZELK3_GETGLYPH(o);
  ASSERT_GT(VARIMOD::GLYPHVAR()[o].MasterCount, 0);
  ASSERT_EQ(ZELK3H::EDITLEVEL, 2);
  ASSERT_EQ(ZELK3H::VARSEL, 0);
  EXPECT_EQ(ZELK3::ITEMCAPTION(2503), "Clear all master outlines");
  const std::string drawn = outline(NODESUNIT::NODES);
  const std::string question =
      "Erase all Master Outlines from this variable glyph?\n\rNote: Default outline will remain untouched.\n\r"
      "This operation cannot be reversed or undone.";

  // Cancel keeps every master
  box.answer(WINDOWS2::IDCANCEL);
  window->DISPATCH("hmClearglyph_2503Click");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, question);
  EXPECT_EQ(box.calls()[0].caption, "Clear glyph");
  EXPECT_EQ(box.calls()[0].flags, 33u);
  EXPECT_EQ(VARIMOD::GLYPHVAR()[o].MasterCount, 7);

  // OK removes them; the glyph opens again as a plain glyph with the outline it had
  box.answer(WINDOWS2::IDOK);
  window->DISPATCH("hmClearglyph_2503Click");
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(VARIMOD::GLYPHVAR()[o].MasterCount, 0);
  EXPECT_EQ(ZELK3H::EDITLEVEL, 0);
  EXPECT_EQ(ZELK3::GGG, o + 1);
  EXPECT_EQ(outline(NODESUNIT::NODES), drawn);
  EXPECT_EQ(ZELK3::ITEMCAPTION(2503), "Clear glyph");
  EXPECT_TRUE(ZELK3::FONTHASCHANGES());
  // the command is the plain one again: it asks to erase the contours
  box.answer(WINDOWS2::IDCANCEL);
  window->DISPATCH("hmClearglyph_2503Click");
  ASSERT_EQ(box.calls().size(), 3u);
  EXPECT_EQ(box.calls()[2].text, "Erase all contours?");

  const fs::path out = tmp / "cleared.ttf";
  files.answer(out.string());
  ASSERT_TRUE(ZELKMAIN::SAVEFONT()) << "stage " << TTHMOD::ETRACK;
  std::string ots;
  EXPECT_TRUE(otsPasses(out.string(), &ots)) << ots;
  bool ok = false;
  const std::string source = zelktest::runPython(kVariations, {zelktest::fontPath("var-2axes.ttf").string()}, &ok);
  ASSERT_TRUE(ok) << source;
  const std::string saved = zelktest::runPython(kVariations, {out.string()}, &ok);
  ASSERT_TRUE(ok) << saved;
  // the source without O's line is what the saved font holds
  std::string expected;
  size_t from = 0;
  while (from < source.size()) {
    const size_t end = source.find('\n', from);
    const std::string line = source.substr(from, end - from + 1);
    if (line.rfind("O ", 0) != 0) expected += line;
    from = end + 1;
  }
  ASSERT_NE(expected, source);
  EXPECT_EQ(saved, expected);
}

// At a master the command puts that master's outline back to the default outline, as one undo
// step, and every master stays.
TEST_F(FileCommands, ClearingAMasterSetsItToTheDefaultOutline) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  const uint16_t o = 5;
  ZELK3::ZELK3_GETGLYPH(o);
  const std::string drawn = outline(NODESUNIT::NODES);
  window->DISPATCH("hmVariable_1524Click");
  ASSERT_TRUE(ZELK3H::VARON);
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  ZELK3H::VARSEL = 2;
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELK3::CMENUGLYPH();
  ASSERT_NE(outline(NODESUNIT::NODES), drawn);
  EXPECT_EQ(ZELK3::ITEMCAPTION(2503), "Clear master to default");
  box.answer(WINDOWS2::IDOK);
  window->DISPATCH("hmClearglyph_2503Click");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Set this Master Outline to default?");
  EXPECT_EQ(box.calls()[0].caption, "Clear");
  EXPECT_EQ(outline(NODESUNIT::NODES), drawn);
  EXPECT_EQ(VARIMOD::GLYPHVAR()[o].MasterCount, 7);
  EXPECT_EQ(ZELK3H::VARSEL, 2);
  window->DISPATCH("hmVariable_1524Click");
}

}  // namespace
