// Commands take an undo step and mark the glyph or the font changed only when they change what
// the glyph or the font holds: a glyph restored or cleared as it already is, metrics or a font
// description confirmed as shown, overlaps removed where there are none, a contour selected, the
// curves of a font already cubic converted to cubic. A file dialog the user cancels leaves undo,
// the selection and the background as they were; a font refused on opening leaves nothing for the
// map window to list. Converting curves to the kind every glyph has already, and a move by nothing,
// change nothing; the digests of a glyph's points and of the variation masters see what the font
// stores. Kerning mode offers no background item, and the variable font mode gives
// the user's background picture or outline back when it ends.
#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/zelk3_batch.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_hooks.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_session_seams.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_cmapread.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "variation/varimod_model.h"
#include "support/glyph_entries.h"
#include "test_filecmds_support.h"

namespace fs = std::filesystem;
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using NODESUNIT::NODES;
using zelktest::ScriptedMessageBox;

namespace {

// Clicks the dialog's OK button, leaving every field as the dialog showed it.
void confirmAsShown(QDialog* d) {
  for (QPushButton* b : d->findChildren<QPushButton*>())
    if (b->window() == d && b->text() == QStringLiteral("OK")) {
      b->click();
      break;
    }
  if (d->isVisible()) {
    ADD_FAILURE() << d->objectName().toStdString() << ": OK did not close it";
    d->reject();
  }
}

// Every glyph's store entry.
std::vector<std::vector<uint8_t>> entries() {
  std::vector<std::vector<uint8_t>> v;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(zelktest::entryBytes(g));
  return v;
}

// Glyph g (0-based) made current as a change of glyph makes it: undo empty, nothing marked.
void goTo(uint16_t g) {
  ZELK3::ZELK3_GETGLYPH(g);
  ASSERT_EQ(ZELK3::GGG, g + 1);
  ZELK3::FONTEDITED = false;
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  ASSERT_EQ(NODES.Changed, 0);
}

uint16_t glyphOf(uint32_t code) { return TTHMOD::GETCMAPEX(code); }

// The first point of the first contour selected, as a click selects it.
void selectFirstPoint() {
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 1;
  ZELK3::SELNODE = true;
  ZELK3::SELPOINTS = 1;
  NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, 1))] |= NODESUNIT::PF_SELECTED;
}

struct TNOCHANGE {
  const char* name;
  uint32_t code;                   // the glyph it runs on, by its character
  const char* handler;             // the menu item's handler
  std::vector<uint32_t> answers;   // the answers to its questions
  std::function<void()> prepare;   // the state it runs in, besides the glyph
  bool dialog;                     // a dialog that is confirmed as shown
};

TEST_F(FileCommands, CommandsThatChangeNothingTakeNoStepAndMarkNothing) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const TNOCHANGE cases[] = {
      {"Restore glyph on a glyph not edited", 'O', "hmRestore_2504Click", {WINDOWS2::IDOK}, nullptr, false},
      {"Clear glyph on an empty glyph", ' ', "hmClearglyph_2503Click", {WINDOWS2::IDOK}, nullptr, false},
      {"Remove overlap where nothing overlaps", 'O', "hmRemoveoverlap_3004Click", {}, nullptr, false},
      {"Remove overlap of a selected contour that overlaps nothing", 'O', "hmRemoveoverlap_3004Click", {},
       selectFirstPoint, false},
      {"Glyph metrics confirmed as shown", 'H', "hmGlyphmetrics_2507Click", {}, nullptr, true},
      {"Select contour", 'O', "hmSelectcontour_3504Click", {}, selectFirstPoint, false},
      {"Paste metrics of the glyph's own metrics", 'O', "hmPastemetrics_1204Click", {}, [] {
         ZELK3::COPY = 2;
         NODESUNIT::NODESCLIP = NODES;
       }, false},
  };
  for (const TNOCHANGE& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t g = glyphOf(c.code);
    ASSERT_GT(g, 0);
    goTo(g);
    if (HasFatalFailure()) return;
    if (c.prepare) c.prepare();
    const std::vector<std::vector<uint8_t>> before = entries();
    const std::string outline = ZELK3::OUTLINESTATE(NODES);
    ScriptedMessageBox box;
    for (uint32_t a : c.answers) box.answer(a);
    if (c.dialog) editortest::whenModal(confirmAsShown);
    window->DISPATCH(c.handler);
    EXPECT_EQ(ZELK3::OUTLINESTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_FALSE(ZELK3::ITEMENABLED(1199));  // Undo
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_TRUE(box.calls().size() == c.answers.size()) << box.calls().size();
    // leaving the glyph stores nothing and leaves the font clean
    ZELK3::ZELK3_GETGLYPH(uint16_t(g == 1 ? 2 : 1));
    EXPECT_FALSE(ZELK3::FONTEDITED);
    EXPECT_TRUE(entries() == before);
  }
  ZELK3::COPY = 0;
}

// The same commands where there is something to change still take their step and mark the glyph.
TEST_F(FileCommands, CommandsThatChangeTheGlyphStillTakeTheirStep) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const uint16_t o = glyphOf('O');
  // Restore glyph after an edit: the outline comes back as stored, the edit can be undone
  goTo(o);
  ZELK3::SAVEUNDO();
  NODESUNIT::TRANSALLNODES(NODES, 10, 0, 0);
  NODES.Changed = 1;
  const int32_t steps = UNDOUNIT::NUMBERUNDOS();
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDOK);
    window->DISPATCH("hmRestore_2504Click");
  }
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), steps + 1);
  // Clear glyph on a glyph with contours
  goTo(o);
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDOK);
    window->DISPATCH("hmClearglyph_2503Click");
  }
  EXPECT_EQ(NODES.NumContours, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);
}

// The font description, and its advanced part, confirmed as shown keep every value the font has,
// also those the dialog cannot show as they are: they mark nothing.
TEST_F(FileCommands, FontDescriptionConfirmedAsShownKeepsEveryValue) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("DejaVuSans.ttf", files));
  const struct {
    const char* name;
    std::function<void(ZELK3H::TMETRICS&)> set;
  } cases[] = {
      {"as read", [](ZELK3H::TMETRICS&) {}},
      {"fixed pitch given as 1 (post.isFixedPitch)", [](ZELK3H::TMETRICS& m) { m.FIXEDPITCH = 1; }},
      {"a width class out of range", [](ZELK3H::TMETRICS& m) { m.usWidthClass = 0; }},
      {"a revision with more digits than shown", [](ZELK3H::TMETRICS& m) { m.fontRevision = 0x00010001; }},
      {"style bits no box shows", [](ZELK3H::TMETRICS& m) { m.macStyle = 0x0104; }},
      {"a weight class between the named ones", [](ZELK3H::TMETRICS& m) { m.usWeightClass = 450; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(ZELK3H::METRICS);
    const std::string before = ZELK3::FONTSTATE();
    ZELK3::FONTEDITED = false;
    editortest::whenModal(confirmAsShown);
    window->DISPATCH("hmDescription_2001Click");
    EXPECT_EQ(ZELK3::FONTSTATE(), before);
    EXPECT_FALSE(ZELK3::FONTEDITED);
  }
}

// Save as, Save (.gfs) data and Add (.gfs) data cancelled in their file dialog (or in the range
// dialog of Save (.gfs) data): the edits of the glyph can still be undone and redone, and its
// selection stays.
TEST_F(FileCommands, CancelledFileDialogsKeepUndoAndTheSelection) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const struct {
    const char* name;
    const char* handler;
    std::function<int32_t()> rangeDialog;  // the range dialog of Save (.gfs) data
  } cases[] = {
      {"Save as", "SaveasClicked", nullptr},
      {"Save (.gfs) data, file dialog", "hmSaveglyps_1004Click", [] {
         DIABASE::GSAVEOK = true;
         return 1;
       }},
      {"Save (.gfs) data, range dialog", "hmSaveglyps_1004Click", [] {
         DIABASE::GSAVEOK = false;
         return 2;
       }},
      {"Add (.gfs) data", "hmAddglyps_1005Click", nullptr},
  };
  const uint16_t o = glyphOf('O');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(o);
    // two edits, one undone: undo and redo both have a step
    for (int k = 0; k < 2; ++k) {
      ZELK3::SAVEUNDO();
      NODESUNIT::TRANSALLNODES(NODES, 10, 0, 0);
      NODES.Changed = 1;
    }
    ZELK3::RESTOREUNDO();
    selectFirstPoint();
    const std::string outline = ZELK3::OUTLINESTATE(NODES);
    const int32_t undos = UNDOUNIT::NUMBERUNDOS(), redos = UNDOUNIT::NUMBERREDOS();
    ASSERT_EQ(undos, 1);
    ASSERT_EQ(redos, 1);
    if (c.rangeDialog) ZELK3::GFSSAVEDIALOG = c.rangeDialog;
    ScriptedMessageBox box;
    window->DISPATCH(c.handler);  // no file is chosen
    EXPECT_TRUE(box.calls().empty());
    EXPECT_EQ(ZELK3::GGG, o + 1);
    EXPECT_EQ(ZELK3::OUTLINESTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), undos);
    EXPECT_EQ(UNDOUNIT::NUMBERREDOS(), redos);
    EXPECT_TRUE(ZELK3::ITEMENABLED(1199));  // Undo
    EXPECT_TRUE(ZELK3::ITEMENABLED(1200));  // Redo
    EXPECT_EQ(ZELK3::SELCONTOUR, 1);
    EXPECT_EQ(ZELK3::SELPOINT, 1);
    EXPECT_EQ(ZELK3::SELPOINTS, 1);
    EXPECT_NE(NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, 1))] & NODESUNIT::PF_SELECTED, 0);
    EXPECT_EQ(NODES.Changed, 1);
    // and the steps are the glyph's: undo brings back the first outline
    ZELK3::RESTOREUNDO();
    EXPECT_NE(ZELK3::OUTLINESTATE(NODES), outline);
  }
}

// Convert to PS curves in a font whose glyphs are all cubic says that there is nothing to convert
// and leaves every glyph and the hints as they are, and the font unmarked.
TEST_F(FileCommands, ConvertingACubicFontToCubicCurvesLeavesItAsItIs) {
  ScriptedFiles files;
  for (const char* font : {"Cantarell-Regular.otf", "cubic-tricky.otf"}) {
    SCOPED_TRACE(font);
    {
      ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);  // the font before: not saved
      ASSERT_TRUE(openCopy(font, files));
    }
    EXPECT_FALSE(ZELK3::ANYGLYPHNOTCUBIC());
    const std::vector<std::vector<uint8_t>> before = entries();
    const uint8_t hints = ZELK3H::METRICS.HINTSTATE;
    const std::string font0 = ZELK3::FONTSTATE();
    ZELK3::FONTEDITED = false;
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    window->DISPATCH("hmConvertps_4301Click");
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Every glyph of this font has PostScript curves already: there is nothing to convert.");
    EXPECT_TRUE(entries() == before);
    EXPECT_EQ(ZELK3H::METRICS.HINTSTATE, hints);
    EXPECT_EQ(ZELK3::FONTSTATE(), font0);
    EXPECT_FALSE(ZELK3::FONTEDITED);
    EXPECT_EQ(NODES.Changed, 0);
  }
  // a TrueType font is converted: every glyph with contours becomes cubic
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  }
  EXPECT_TRUE(ZELK3::ANYGLYPHNOTCUBIC());
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  window->DISPATCH("hmConvertps_4301Click");
  EXPECT_TRUE(ZELK3::FONTEDITED);
  EXPECT_EQ(ZELK3H::METRICS.HINTSTATE, 0);
  // the outline of O is stored cubic
  UNISTORE::USSELECT(uint16_t(glyphOf('O') + 1));
  uint8_t type = 0;
  ASSERT_GT(UNISTORE::USLENGTH(), 0u);
  UNISTORE::USREAD(&type, 1);
  EXPECT_EQ(type, TTHMOD::ENTRY_CUBIC);
}

// Convert to TT curves in a TrueType font whose glyphs are all quadratic (or composites) says that
// there is nothing to convert and leaves every glyph, the hinting and the font as they are; a
// saved copy keeps prep and maxp. A PostScript font is converted, and with it every glyph.
TEST_F(FileCommands, ConvertingAQuadraticFontToQuadraticCurvesLeavesItAsItIs) {
  ScriptedFiles files;
  for (const char* font : {"LiberationSans-Regular.ttf", "DejaVuSans.ttf"}) {
    SCOPED_TRACE(font);
    {
      ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);  // the font before: not saved
      ASSERT_TRUE(openCopy(font, files));
    }
    EXPECT_FALSE(ZELK3::ANYGLYPHCUBIC());
    const std::vector<std::vector<uint8_t>> before = entries();
    const uint8_t hints = ZELK3H::METRICS.HINTSTATE;
    const std::string font0 = ZELK3::FONTSTATE();
    ZELK3::FONTEDITED = false;
    {
      ScriptedMessageBox box;
      window->DISPATCH("hmConverttt_4300Click");
      ASSERT_EQ(box.calls().size(), 1u);
      EXPECT_EQ(box.calls()[0].text, "Every glyph of this font has TrueType curves already: there is nothing to convert.");
    }
    EXPECT_TRUE(entries() == before);
    EXPECT_EQ(ZELK3H::METRICS.HINTSTATE, hints);
    EXPECT_EQ(ZELK3::FONTSTATE(), font0);
    EXPECT_FALSE(ZELK3::FONTEDITED);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_EQ(NODESUNIT::FPOSTSCRIPT, 0);
    // the hinting goes into the next save as it came
    const fs::path out = tmp / (std::string("kept-") + font);
    files.answer(out.string());
    ASSERT_TRUE(ZELKMAIN::SAVEFONT()) << "stage " << TTHMOD::ETRACK;
    bool ok = false;
    const std::string tables = R"PY(
import sys
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    f = TTFont(path)
    print(f.reader['prep'].hex() if 'prep' in f else None, f.reader['maxp'].hex())
)PY";
    const std::string both =
        zelktest::runPython(tables, {zelktest::fontPath(font).string(), out.string()}, &ok);
    ASSERT_TRUE(ok) << both;
    const size_t cut = both.find('\n');
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(both.substr(0, cut + 1), both.substr(cut + 1)) << both;
    EXPECT_EQ(both.rfind("None", 0), std::string::npos) << "the source has no prep";
  }
  // a PostScript font is converted: the glyphs with contours become quadratic
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ASSERT_TRUE(openCopy("Cantarell-Regular.otf", files));
  }
  EXPECT_TRUE(ZELK3::ANYGLYPHCUBIC());
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  window->DISPATCH("hmConverttt_4300Click");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_NE(box.calls()[0].text.find("cannot be reversed"), std::string::npos);
  EXPECT_TRUE(ZELK3::FONTEDITED);
  EXPECT_FALSE(ZELK3::ANYGLYPHCUBIC());
  UNISTORE::USSELECT(uint16_t(glyphOf('O') + 1));
  uint8_t type = 0;
  ASSERT_GT(UNISTORE::USLENGTH(), 0u);
  UNISTORE::USREAD(&type, 1);
  EXPECT_EQ(type, TTHMOD::ENTRY_TRUETYPE);
}

// Point > Move... confirmed with the move it opens with (0, 0) moves no point: it takes no undo
// step and marks neither the glyph nor the font, with one node or every point selected, after an
// edit that took its own step, and at a master of a variable glyph; a real move still takes one.
TEST_F(FileCommands, MoveByNothingTakesNoStepAndMarksNothing) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const uint16_t o = glyphOf('O');
  const struct {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"one node", selectFirstPoint},
      {"every point", [this] { window->DISPATCH("hmSelectall_2501Click"); }},
      {"after an edit", [] {
         ZELK3::SAVEUNDO();
         NODESUNIT::TRANSALLNODES(NODES, 10, 0, 0);
         NODES.Changed = 1;
         selectFirstPoint();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(o);
    if (HasFatalFailure()) return;
    c.prepare();
    ZELK3::CMENUPOINTS();
    ASSERT_TRUE(ZELK3::ITEMENABLED(3505));
    const int32_t steps = UNDOUNIT::NUMBERUNDOS();
    const uint8_t changed = NODES.Changed;
    const std::string points = ZELK3::POINTSSTATE(NODES);
    editortest::whenModal(confirmAsShown);
    window->DISPATCH("hmMove_3505Click");
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), points);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), steps);
    EXPECT_EQ(NODES.Changed, changed);
    EXPECT_FALSE(ZELK3::FONTEDITED);
  }
  // a move of 15 to the right is a move: one step, the glyph marked
  goTo(o);
  selectFirstPoint();
  editortest::whenModal([](QDialog* d) {
    editortest::typeInto(d, "d_x2", QStringLiteral("15"));
    confirmAsShown(d);
  });
  window->DISPATCH("hmMove_3505Click");
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);

  // at the first master of O of a font with two axes
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  }
  ZELK3::ZELK3_GETGLYPH(5);
  window->DISPATCH("hmVariable_1524Click");
  ASSERT_TRUE(ZELK3H::VARON);
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  ZELK3H::VARSEL = 2;
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELK3::CMENUGLYPH();
  ZELK3::FONTEDITED = false;
  NODES.Changed = 0;
  ZELK3::CLEARUNDO();
  selectFirstPoint();
  ZELK3::CMENUPOINTS();
  ASSERT_TRUE(ZELK3::ITEMENABLED(3505));
  const std::string masters = ZELK3::MASTERSSTATE();
  const std::string glyphs = ZELK3::GLYPHSTATE();
  const std::string points = ZELK3::POINTSSTATE(NODES);
  editortest::whenModal(confirmAsShown);
  window->DISPATCH("hmMove_3505Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), points);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_FALSE(ZELK3::FONTEDITED);
  EXPECT_EQ(ZELK3::MASTERSSTATE(), masters);
  EXPECT_EQ(ZELK3::GLYPHSTATE(), glyphs);
  ZELK3H::VARSEL = 0;
  window->DISPATCH("hmVariable_1524Click");
}

// The digests of what the font holds: an outline by its points (handles worked out again from
// them change nothing), and the variation masters (erasing a glyph's masters changes them).
TEST_F(FileCommands, PointsAndMastersStatesSeeWhatTheFontStores) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  goTo(glyphOf('O'));
  if (HasFatalFailure()) return;
  const std::string points = ZELK3::POINTSSTATE(NODES);
  const std::string record = ZELK3::OUTLINESTATE(NODES);
  // the cubic handles of a quadratic outline are the record's, not the font's
  const int s = NODESUNIT::NODEREF(1, 2);
  NODES.Control1[size_t(s)].x += 7;
  NODES.PointFlags[size_t(s)] ^= NODESUNIT::PF_LINKED;
  EXPECT_NE(ZELK3::OUTLINESTATE(NODES), record);
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), points);
  // a point moved, a control moved, a point made off-curve, the advance: each is a change
  NODES.Points[size_t(s)].x += 1;
  EXPECT_NE(ZELK3::POINTSSTATE(NODES), points);
  NODES.Points[size_t(s)].x -= 1;
  ASSERT_EQ(ZELK3::POINTSSTATE(NODES), points);
  const int curve = [] {
    for (int k = 1; k < NODES.ContourCount[1]; ++k)
      if (NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, k))] & NODESUNIT::PF_CURVE) return NODESUNIT::NODEREF(1, k);
    return -1;
  }();
  ASSERT_GE(curve, 0);
  NODES.QControl[size_t(curve)].y += 1;
  EXPECT_NE(ZELK3::POINTSSTATE(NODES), points);
  NODES.QControl[size_t(curve)].y -= 1;
  NODES.PointFlags[size_t(s)] ^= NODESUNIT::PF_ONCURVE;
  EXPECT_NE(ZELK3::POINTSSTATE(NODES), points);
  NODES.PointFlags[size_t(s)] ^= NODESUNIT::PF_ONCURVE;
  NODES.AdvanceX += 1;
  EXPECT_NE(ZELK3::POINTSSTATE(NODES), points);
  NODES.AdvanceX -= 1;

  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  }
  ZELK3::ZELK3_GETGLYPH(5);
  const std::string masters = ZELK3::MASTERSSTATE();
  const std::string glyphs = ZELK3::GLYPHSTATE();
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDOK);
  window->DISPATCH("hmClearglyph_2503Click");
  ASSERT_EQ(box.calls().size(), 1u);
  ASSERT_EQ(VARIMOD::GLYPHVAR()[5].MasterCount, 0);
  EXPECT_NE(ZELK3::MASTERSSTATE(), masters);
}

// What the crawl compares after every command (the glyph in hand by its points, the font-wide
// data, every glyph, the masters) sees each kind of change a command may make: the glyph's own
// metrics, another glyph's advance, a name of the naming table, a glyph's PostScript name and a
// code of the character map.
TEST_F(FileCommands, TheCrawlsDigestsSeeMetricsNamesAndCodes) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  goTo(glyphOf('O'));
  if (HasFatalFailure()) return;
  const auto digests = [] {
    return std::vector<std::string>{ZELK3::POINTSSTATE(NODES), ZELK3::FONTSTATE(), ZELK3::GLYPHSTATE(true),
                                    ZELK3::MASTERSSTATE()};
  };
  const uint16_t other = glyphOf('e');
  auto& ps = ZELK3H::OTPSW();
  ASSERT_GT(CMAPEX::CMAP2.Count, 1u);
  const struct {
    const char* name;
    std::function<void(int)> change;  // by +1, then back by -1
  } cases[] = {
      {"the glyph's advance", [](int d) { NODES.AdvanceX = int16_t(NODES.AdvanceX + d); }},
      {"the glyph's origin", [](int d) { NODES.OriginX = int16_t(NODES.OriginX + d); }},
      {"another glyph's advance",
       [other](int d) {
         auto& m = TTHMOD::HMTXW()[size_t(other) + 1];
         m.setAdvance(uint16_t(m.advance() + d));
       }},
      {"a name", [](int d) {
         std::u16string& family = ZELK3H::NTABLE.LNAME[1].NAMES[1];
         if (d > 0) family += u"x";
         else family.pop_back();
       }},
      {"a glyph's PostScript name",
       [&ps, other](int d) { ps.NAMES[size_t(other) + 1][0] = char(ps.NAMES[size_t(other) + 1][0] + d); }},
      {"a code's glyph", [](int d) { CMAPEX::CMAP2W().StartGlyph[1] = uint16_t(CMAPEX::CMAP2W().StartGlyph[1] + d); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = digests();
    c.change(1);
    EXPECT_NE(digests(), before);
    c.change(-1);
    EXPECT_EQ(digests(), before);
  }
}

// A font refused on opening, after another font was open: no glyph count and no character map of
// it stay behind for the map window to list.
TEST_F(FileCommands, AFontRefusedOnOpeningLeavesNothingToList) {
  ScriptedFiles files;
  const fs::path cut = tmp / "cut.ttf";
  {
    // the font cut short after its table directory: its tables are listed, cmap and glyf past the end
    std::vector<uint8_t> b = *zelk::readWholeFile(zelktest::fontPath("LiberationSans-Regular.ttf"));
    b.resize(400);
    ASSERT_TRUE(zelk::writeFileAtomic(cut, b.data(), b.size()));
  }
  for (const fs::path& refused : {cut, zelktest::copyFont("cff2-var.otf", tmp.path()),
                                  zelktest::copyFont("cid-keyed.otf", tmp.path())}) {
    SCOPED_TRACE(refused.string());
    {
      ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);
      ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
    }
    ASSERT_GT(TTHMOD::GETCMAPEX(0x41), 0);
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    files.answer(refused.string());
    window->DISPATCH("OpenClicked");
    ASSERT_FALSE(ZELK3::FOPEN);
    EXPECT_EQ(TTHMOD::NUMGLYPHS, 0);
    EXPECT_EQ(TTHMOD::GETCMAPEX(0x41), 0);
    EXPECT_EQ(TTHMOD::GETCMAPEX(0x20), 0);
  }
}

// Kerning mode shows a pair, not a background: no background item is offered there. The variable
// font mode offers no insertion (it keeps the user's background for its end).
TEST_F(FileCommands, BackgroundItemsFollowTheMode) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  // something to insert and something to show
  ZELK3::COPY = 1;
  NODESUNIT::NODESCLIP = NODES;
  ZELK3::BACKNODES = NODES;
  ZELK3SEAMS::BACKLAYER = 2;
  ZELK3::CMENUGLYPH();
  for (int32_t item : {1700, 1701, 1702}) EXPECT_TRUE(ZELK3::ITEMENABLED(item)) << item;
  ZELK3::KERNON = true;
  ZELK3::CMENUGLYPH();
  for (int32_t item : {1700, 1701, 1702}) EXPECT_FALSE(ZELK3::ITEMENABLED(item)) << item;
  EXPECT_FALSE(ZELK3::ITEMENABLED(ZELK3::MI::HM1701B));
  ZELK3::KERNON = false;
  ZELK3H::VARON = true;
  ZELK3::CMENUGLYPH();
  EXPECT_FALSE(ZELK3::ITEMENABLED(1700));
  EXPECT_FALSE(ZELK3::ITEMENABLED(ZELK3::MI::HM1701B));
  EXPECT_TRUE(ZELK3::ITEMENABLED(1701));  // Show
  ZELK3H::VARON = false;
  ZELK3::CMENUGLYPH();
  ZELK3::BACKNODES = NODESUNIT::TNODES{};
  ZELK3SEAMS::BACKLAYER = 0;
}

// The variable font mode shows each glyph's default outline as the background; when it ends, the
// background the user had comes back as it was: an outline inserted from the clipboard, or a
// picture at its place.
TEST_F(FileCommands, VariableFontModeGivesTheBackgroundBack) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  auto outline = NODESUNIT::newNodes();
  const uint16_t o = glyphOf('O') ? glyphOf('O') : 1;
  goTo(o);
  *outline = NODES;
  NODESUNIT::TRANSALLNODES(*outline, 300, 0, 0);
  const struct {
    const char* name;
    int32_t layer;
  } cases[] = {{"an outline from the clipboard", 2}, {"a picture", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZELK3::BACKNODES = c.layer == 2 ? *outline : NODESUNIT::TNODES{};
    ZELK3SEAMS::BACKBMP = ZELK3SEAMS::TBACKIMAGE{};
    ZELK3SEAMS::BACKBMP.LOADED = c.layer == 1;
    ZELK3SEAMS::BACKBMP.LEFT = 123;
    ZELK3SEAMS::BACKBMP.TOP = 456;
    ZELK3SEAMS::BACKBMP.WIDTH = 78;
    ZELK3SEAMS::BACKBMP.HEIGHT = 90;
    ZELK3SEAMS::BACKLAYER = c.layer;
    const std::string back = ZELK3::OUTLINESTATE(ZELK3::BACKNODES);
    ZELK3::OPENVARWINDOW();
    ASSERT_TRUE(ZELK3H::VARON);
    EXPECT_EQ(ZELK3SEAMS::BACKLAYER, 2);  // the default outline
    // another glyph and back, as the user moves through the font
    ZELK3::ZELK3_GETGLYPH(uint16_t(o == 1 ? 2 : 1));
    ZELK3::ZELK3_GETGLYPH(o);
    ZELK3::CLOSEVARWINDOW();
    ASSERT_FALSE(ZELK3H::VARON);
    EXPECT_EQ(ZELK3SEAMS::BACKLAYER, c.layer);
    EXPECT_EQ(ZELK3::OUTLINESTATE(ZELK3::BACKNODES), back);
    EXPECT_EQ(ZELK3SEAMS::BACKBMP.LEFT, 123);
    EXPECT_EQ(ZELK3SEAMS::BACKBMP.TOP, 456);
  }
  ZELK3::BACKNODES = NODESUNIT::TNODES{};
  ZELK3SEAMS::BACKBMP = ZELK3SEAMS::TBACKIMAGE{};
  ZELK3SEAMS::BACKLAYER = 0;
}

}  // namespace
