// A repair made in the validation window is an edit like any other: it marks the glyph, the glyph
// is stored (marking the font) when it is left, so File > Close and File > Exit ask to save it
// whether the glyph is left first or not, and Undo gives back the outline with its marks.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_command.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_undo.h"
#include "geometry/nodes_builder.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "test_filecmds_support.h"
#include "test_session_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using NODESUNIT::NODES;
using zelktest::ScriptedMessageBox;

namespace {

constexpr const char* kFont = "fixtures/quiet-edits.ttf";

bool askedToSave(const ScriptedMessageBox& box) {
  for (const auto& c : box.calls())
    if (c.text == "Save before closing?" && c.caption == "Close") return true;
  return false;
}

// How many different x the on-curve points of a glyph's first contour take in a saved font, as
// fontTools reads them: 2 for a rectangle standing upright.
std::string savedXs(const std::string& path, const std::string& glyph) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); g = f['glyf'][sys.argv[2]]\n"
      "c, e, flags = g.getCoordinates(f['glyf'])\n"
      "print(len({x for (x, y), fl in zip(c[:e[0] + 1], flags) if fl & 1}))\n",
      {path, glyph}, &ok);
  EXPECT_TRUE(ok) << out;
  return out;
}

}  // namespace

TEST_F(FileCommands, ARepairMarksTheGlyphAndClosingAsksToSaveIt) {
  const struct {
    const char* name;
    bool leave;                                   // another glyph is made current before closing
    std::function<void(ZELK3::Thwindow&)> close;  // File > Close or File > Exit
  } roads[] = {
      {"File > Close on the glyph", false, [](ZELK3::Thwindow& w) { w.DISPATCH("CloseClicked"); }},
      {"File > Close at another glyph", true, [](ZELK3::Thwindow& w) { w.DISPATCH("CloseClicked"); }},
      {"File > Exit at another glyph", true, [](ZELK3::Thwindow& w) { w.DISPATCH("ExitClicked"); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    ScriptedFiles files;
    const std::filesystem::path source = tmp / "quiet-edits.ttf";
    std::filesystem::copy_file(zelktest::fontPath(kFont), source, std::filesystem::copy_options::overwrite_existing);
    files.answer(source.string());
    window->DISPATCH("OpenClicked");
    ASSERT_TRUE(ZELK3::FOPEN);
    const uint16_t g = TTHMOD::GETCMAPEX(0x2003), other = TTHMOD::GETCMAPEX('o');
    ASSERT_GT(g, 0);
    // the empty em space given a square whose right edge leans 2 units, stored, and opened again
    // as the font now holds it: the glyph and the font unmarked
    ZELK3::ZELK3_GETGLYPH(g);
    geomtest::addContour(NODES, {{100, 0}, {100, 400}, {500, 400}, {502, 0}});
    NODES.Changed = 1;
    ZELK3::ZELK3_GETGLYPH(other);
    ZELK3::ZELK3_GETGLYPH(g);
    ZELK3::FONTEDITED = false;
    ASSERT_TRUE(ZELK3::OUTLINEASOPENED());

    window->DISPATCH("VALIDATE_GLYPH");
    int leaning = 0;
    for (int e = 1; e <= VALIDATE::THISERROR.count; ++e)
      if (VALIDATE::THISERROR.entries[e].kind == 105) leaning = e;
    ASSERT_GT(leaning, 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    const sessiontest::Store before = sessiontest::stored();
    const std::string outline = ZELK3::POINTSSTATE(NODES);

    VALIDATEGUI::ERRORSELECT = static_cast<uint16_t>(leaning);
    zelktest::clearMessages();
    VALIDATEGUI::HVALIDATE->hv3Click();
    EXPECT_TRUE(zelktest::quietMessages().empty());
    const std::string repaired = ZELK3::POINTSSTATE(NODES);
    ASSERT_NE(repaired, outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
    EXPECT_EQ(NODES.Changed, 1);
    EXPECT_TRUE(ZELK3::FONTHASCHANGES());
    EXPECT_TRUE(sessiontest::stored() == before) << "the repair was stored before the glyph was left";
    EXPECT_FALSE(VALIDATEGUI::EDITEDSINCEVALIDATION());  // the list describes the repaired outline

    // Undo gives back the outline with its marks; Redo the repair with its own
    window->DISPATCH("hmUndo_1199Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    EXPECT_TRUE(VALIDATEGUI::EDITEDSINCEVALIDATION());
    window->DISPATCH("hmRedo_1200Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), repaired);
    EXPECT_EQ(NODES.Changed, 1);
    EXPECT_TRUE(ZELK3::FONTHASCHANGES());

    if (road.leave) {
      {
        const ZELK3::TCOMMAND command;  // going to another glyph, as the user does
        ZELK3::ZELK3_GETGLYPH(other);
      }
      EXPECT_TRUE(ZELK3::FONTEDITED);
      EXPECT_FALSE(sessiontest::stored() == before) << "leaving the glyph did not store the repair";
    }
    // the question comes, and the font saved from it holds the repair
    const std::string out = (tmp / "repaired.ttf").string();
    files.answer(out);
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    road.close(*window);
    EXPECT_TRUE(askedToSave(box));
    EXPECT_FALSE(ZELK3::FOPEN);
    EXPECT_EQ(savedXs(out, "uni2003"), "2\n");
  }
  if (ZELK3H::VALIDATEON) window->DISPATCH("hmValidate_1522Click");  // the window closed again
}
