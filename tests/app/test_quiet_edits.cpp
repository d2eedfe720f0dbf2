// Edits taken back and commands with nothing to act on leave no trace: Undo gives the glyph and
// the font their marks back with the outline (a move through Point > Move..., the point pop-up's
// Reverse, Make first node, node kind and Properties, a rotation, a drag),
// Paste is offered only when the clipboard holds contours or components and a paste of nothing
// takes no step, a modifier key pressed alone does not end a run of arrow moves, the gasp dialog
// confirmed as it opened leaves a version 1 table as it came, the Tools item is ticked only while
// the palette shows (kerning mode hides it), the composite wizard cancelled keeps the current
// point, and the right button's rotate, stretch and stroke dialogs cancelled take no step.
#include <QDialog>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/zelk3_filecmds.h"
#include "app/zelk3_glyphstate.h"
#include "app/zelk3_menustate.h"
#include "app/zelk3_status.h"
#include "app/zelk3_undo.h"
#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "editor/editor_rightbutton.h"
#include "editor/editor_state.h"
#include "editor/thpanelmain.h"
#include "geometry/ui/thvalidate.h"
#include "geometry/validate.h"
#include "model/cmapex.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "support/glyph_entries.h"
#include "test_filecmds_support.h"

using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using filecmdtest::choosePopupItemAt;
using NODESUNIT::NODES;
using zelktest::ScriptedMessageBox;

namespace {

constexpr const char* kFont = "fixtures/quiet-edits.ttf";

void clickOk(QDialog* d) {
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

// A copy of the font in dir, for File > Open to take from the file dialog.
std::string copyOf(const std::filesystem::path& dir) {
  const std::filesystem::path to = dir / "quiet-edits.ttf";
  std::filesystem::copy_file(zelktest::fontPath(kFont), to, std::filesystem::copy_options::overwrite_existing);
  return to.string();
}

uint16_t glyphOf(uint32_t code) { return TTHMOD::GETCMAPEX(code); }

// Glyph g (0-based) made current as a change of glyph makes it: undo empty, nothing marked.
void goTo(uint16_t g) {
  ZELK3::ZELK3_GETGLYPH(g);
  ASSERT_EQ(ZELK3::GGG, g + 1);
  ZELK3::FONTEDITED = false;
  ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  ASSERT_EQ(NODES.Changed, 0);
}

void selectFirstPoint() {
  ZELK3::SELCONTOUR = 1;
  ZELK3::SELPOINT = 1;
  ZELK3::SELNODE = true;
  ZELK3::SELPOINTS = 1;
  NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, 1))] |= NODESUNIT::PF_SELECTED;
  ZELK3::CMENUPOINTS();
}

// Points 1 and 3 of the first contour: no run of two, so a copy of them holds nothing.
void selectTwoApart() {
  for (int k : {1, 3}) NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, k))] |= NODESUNIT::PF_SELECTED;
  ZELK3::SELPOINTS = 2;
  ZELK3::SELCONTOUR = ZELK3::SELPOINT = 0;
  ZELK3::CMENUPOINTS();
}

// A drag on the canvas with the tool of edit mode `mode`, from `from` through `moves` (canvas
// pixels, released at the last), then the Select tool again.
void dragWith(int32_t mode, QPoint from, std::vector<QPoint> moves) {
  PANELMAIN::ThPanelMain* panel = PANELMAIN::HPANELMAIN;
  ASSERT_NE(panel, nullptr);
  // a 600-pixel canvas at one pixel a unit: a quarter span (the unit step of stretch and skew) is
  // 150 units
  ZELK3::SETVIEWMODE(1);
  ZELK3::MAG = 1;
  ZELK3::CLIENTX = ZELK3::CLIENTY = 600;
  ZELK3::EDITMODE = mode;
  panel->hPanelMouseDown(Qt::LeftButton, EDITSEAMS::TSHIFT{}, from.x(), from.y());
  EDITSEAMS::TSHIFT held{};
  held.LEFT = true;  // the button is down while the pointer moves
  for (const QPoint& p : moves) panel->hPanelMouseMove(held, p.x(), p.y());
  const QPoint end = moves.empty() ? from : moves.back();
  panel->hPanelMouseUp(Qt::LeftButton, EDITSEAMS::TSHIFT{}, end.x(), end.y());
  ZELK3::EDITMODE = 1;
}

// The right button's dialog of the tool of edit mode `mode`, answered by `answer`.
void rightButtonWith(int32_t mode, const std::function<void(QDialog*)>& answer) {
  ZELK3::EDITMODE = mode;
  editortest::whenModal(answer);
  PANELMAIN::hPanelRightMouseDown(EDITSEAMS::TSHIFT{}, 0, 0);
  ZELK3::EDITMODE = 1;
}

std::vector<std::vector<uint8_t>> entries() {
  std::vector<std::vector<uint8_t>> v;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) v.push_back(zelktest::entryBytes(g));
  return v;
}

}  // namespace

// An edit of the glyph in hand taken back by Undo leaves the glyph and the font unmarked, whichever
// command made it, also when the glyph was validated between the edit and Undo (validating stores
// nothing and leaves the marks as they were); Redo marks them again; leaving the glyph then stores
// nothing.
TEST_F(FileCommands, UndoGivesTheMarksBackWithTheOutline) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t o = glyphOf('o');
  ASSERT_GT(o, 0);
  const struct {
    const char* name;
    std::function<void(ZELK3::Thwindow&)> edit;
  } cases[] = {
      {"Point > Move... by 15, 0",
       [](ZELK3::Thwindow& w) {
         selectFirstPoint();
         editortest::whenModal([](QDialog* d) {
           editortest::typeInto(d, "d_x2", QStringLiteral("15"));
           clickOk(d);
         });
         w.DISPATCH("hmMove_3505Click");
       }},
      {"Point > Move... of every point by 0, -7",
       [](ZELK3::Thwindow& w) {
         w.DISPATCH("hmSelectall_2501Click");
         editortest::whenModal([](QDialog* d) {
           editortest::typeInto(d, "d_y2", QStringLiteral("-7"));
           clickOk(d);
         });
         w.DISPATCH("hmMove_3505Click");
       }},
      {"arrow keys",
       [](ZELK3::Thwindow&) {
         selectFirstPoint();
         ZELKMAIN::KEYDOWN(Qt::Key_Right, Qt::NoModifier);
         ZELKMAIN::KEYDOWN(Qt::Key_Up, Qt::ShiftModifier);
       }},
      {"right button > Reverse", [](ZELK3::Thwindow&) { choosePopupItemAt(1, 2, "hmReverse_CON3506"); }},
      {"right button > Make first node", [](ZELK3::Thwindow&) { choosePopupItemAt(1, 3, "hmMakeFirst"); }},
      {"right button > Symmetric curve", [](ZELK3::Thwindow&) { choosePopupItemAt(1, 2, "hmSymmetric_CON3503"); }},
      {"right button > Properties...",
       [](ZELK3::Thwindow&) {
         editortest::whenModal([](QDialog* d) {
           editortest::typeInto(d, "d_x1", QStringLiteral("333"));
           clickOk(d);
         });
         choosePopupItemAt(1, 2, "hmProperties_CON3499");
       }},
      {"the polygon tool", [](ZELK3::Thwindow&) { dragWith(7, {300, 300}, {{340, 330}}); }},
      {"the rectangle tool", [](ZELK3::Thwindow&) { dragWith(9, {300, 300}, {{340, 330}}); }},
      {"the ellipse tool", [](ZELK3::Thwindow&) { dragWith(10, {300, 300}, {{340, 330}}); }},
      {"a paste of a contour", [](ZELK3::Thwindow& w) {
         ZELK3::COPY = 2;
         NODESUNIT::NODESCLIP = NODES;
         w.DISPATCH("hmPaste_1203Click");
       }},
      {"Paste metrics of a glyph 40 units wider", [](ZELK3::Thwindow& w) {
         ZELK3::COPY = 2;
         NODESUNIT::NODESCLIP = NODES;
         NODESUNIT::NODESCLIP.AdvanceX = int16_t(NODES.AdvanceX + 40);
         w.DISPATCH("hmPastemetrics_1204Click");
       }},
  };
  for (const auto& c : cases) {
    for (const bool validate : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (validate ? ", validated before Undo" : ""));
      goTo(o);
      if (HasFatalFailure()) return;
      const std::vector<std::vector<uint8_t>> before = entries();
      const std::string outline = ZELK3::POINTSSTATE(NODES);
      c.edit(*window);
      const std::string edited = ZELK3::POINTSSTATE(NODES);
      ASSERT_NE(edited, outline);
      ASSERT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
      EXPECT_EQ(NODES.Changed, 1);
      EXPECT_TRUE(ZELK3::FONTHASCHANGES());
      if (validate) {
        window->DISPATCH("VALIDATE_GLYPH");
        EXPECT_NE(VALIDATE::STATUSOF(o), 0);
        EXPECT_EQ(ZELK3::POINTSSTATE(NODES), edited);
        EXPECT_EQ(NODES.Changed, 1);
        EXPECT_FALSE(ZELK3::FONTEDITED);
        EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
        EXPECT_TRUE(entries() == before) << "validating stored the glyph";
        EXPECT_FALSE(VALIDATEGUI::EDITEDSINCEVALIDATION());
      }
      window->DISPATCH("hmUndo_1199Click");
      EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
      EXPECT_EQ(NODES.Changed, 0);
      EXPECT_FALSE(ZELK3::FONTEDITED);
      EXPECT_FALSE(ZELK3::FONTHASCHANGES());
      // the result no longer describes the outline shown: the window marks it not validated
      if (validate) {
        EXPECT_TRUE(VALIDATEGUI::EDITEDSINCEVALIDATION());
      }
      window->DISPATCH("hmRedo_1200Click");
      EXPECT_EQ(NODES.Changed, 1);
      EXPECT_TRUE(ZELK3::FONTHASCHANGES());
      window->DISPATCH("hmUndo_1199Click");
      // leaving the glyph stores nothing: every entry as it was, the font clean
      ZELK3::ZELK3_GETGLYPH(glyphOf('e'));
      EXPECT_FALSE(ZELK3::FONTHASCHANGES());
      EXPECT_TRUE(entries() == before);
    }
  }
  ZELK3::COPY = 0;
  window->DISPATCH("hmValidate_1522Click");  // the window closed again
  ASSERT_FALSE(ZELK3H::VALIDATEON);
}

// Paste is offered only while the clipboard holds contours or components: not after a copy of
// points that make no run of two, nor after Copy glyph at an empty glyph (whose metrics Paste
// metrics still offers). Paste then does nothing: no step, no mark, the font clean.
TEST_F(FileCommands, PasteOfNothingIsNotOfferedAndTakesNoStep) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const auto copyGlyph = [](ZELK3::Thwindow& w) { w.DISPATCH("hmCopyglyph_1202Click"); };
  const struct {
    const char* name;
    uint32_t from, into;  // the glyphs copied and pasted into, by their characters
    std::function<void(ZELK3::Thwindow&)> copy;
  } cases[] = {
      {"separated points of o into e", 'o', 'e',
       [](ZELK3::Thwindow& w) {
         selectTwoApart();
         w.DISPATCH("hmCopy_1201Click");
       }},
      {"the empty space into e", ' ', 'e', copyGlyph},
      {"the empty no-break space into itself", 0xA0, 0xA0, copyGlyph},
      {"the empty em space into the no-break space", 0x2003, 0xA0, copyGlyph},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t from = glyphOf(c.from), into = glyphOf(c.into);
    ASSERT_GT(from, 0);
    ASSERT_GT(into, 0);
    goTo(from);
    if (HasFatalFailure()) return;
    c.copy(*window);
    ASSERT_NE(ZELK3::COPY, 0);
    EXPECT_FALSE(ZELK3::CLIPHOLDSOUTLINE());
    if (into != from) goTo(into);
    if (HasFatalFailure()) return;
    ZELK3::CMENUFONT();  // a font-wide refresh offers only what acts
    EXPECT_FALSE(ZELK3::ITEMENABLED(1203));
    EXPECT_TRUE(ZELK3::ITEMENABLED(1204)) << "Paste metrics";
    const std::string outline = ZELK3::OUTLINESTATE(NODES);
    ZELKMAIN::PASTE();  // as a stale menu or a script would
    EXPECT_EQ(ZELK3::OUTLINESTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  }
  // a copy of a run of points offers Paste again
  goTo(glyphOf('o'));
  NODES.PointFlags[size_t(NODESUNIT::NODEREF(1, 2))] |= NODESUNIT::PF_SELECTED;
  selectTwoApart();
  ZELK3::SELPOINTS = 3;
  window->DISPATCH("hmCopy_1201Click");
  EXPECT_TRUE(ZELK3::CLIPHOLDSOUTLINE());
  EXPECT_TRUE(ZELK3::ITEMENABLED(1203));
  ZELK3::COPY = 0;
}

// A run of arrow moves is one undo step however the modifiers change inside it: Shift and Alt
// pressed alone are part of the run. Another key, a click or a glyph change ends it.
TEST_F(FileCommands, ModifierKeysDoNotEndARunOfArrowMoves) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t o = glyphOf('o');
  struct TKEY {
    int key;
    Qt::KeyboardModifiers mods;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
  const struct {
    const char* name;
    std::vector<TKEY> keys;
    int32_t steps;
  } cases[] = {
      {"Right, then Shift+Up", {{Qt::Key_Right, none}, {Qt::Key_Shift, shift}, {Qt::Key_Up, shift}}, 1},
      {"Shift+Right twice",
       {{Qt::Key_Shift, shift}, {Qt::Key_Right, shift}, {Qt::Key_Shift, shift}, {Qt::Key_Right, shift}}, 1},
      {"Alt+Left, Control, Left",
       {{Qt::Key_Alt, alt}, {Qt::Key_Left, alt}, {Qt::Key_Control, Qt::ControlModifier}, {Qt::Key_Left, none}}, 1},
      {"Right, a letter, Right", {{Qt::Key_Right, none}, {Qt::Key_A, none}, {Qt::Key_Right, none}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(o);
    if (HasFatalFailure()) return;
    selectFirstPoint();
    for (const TKEY& k : c.keys) ZELKMAIN::KEYDOWN(k.key, k.mods);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), c.steps);
    EXPECT_EQ(NODES.Changed, 1);
  }
  // one Undo takes the whole run back, marks included
  goTo(o);
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  selectFirstPoint();
  for (int i = 0; i < 3; ++i) {
    ZELKMAIN::KEYDOWN(Qt::Key_Shift, shift);
    ZELKMAIN::KEYDOWN(Qt::Key_Right, shift);
  }
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  // the next arrow move after an Undo (through its key, which passes no key press on) or after
  // the history was cleared (a save) is a step of its own
  selectFirstPoint();
  ZELKMAIN::KEYDOWN(Qt::Key_Right, none);
  window->DISPATCH("hmUndo_1199Click");
  ZELKMAIN::KEYDOWN(Qt::Key_Right, none);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  ZELK3::CLEARUNDO();
  ZELKMAIN::KEYDOWN(Qt::Key_Right, none);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
}

// The gasp dialog confirmed as it opened keeps a version 1 table of one range as it came: the
// font stays clean and the saved table is the source's, byte for byte; a range added is stored.
TEST_F(FileCommands, GaspConfirmedAsOpenedKeepsAVersionOneTable) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  ZELK3::FONTEDITED = false;
  const ZELK3H::TGASP gasp = ZELK3H::GASP;
  const std::string font = ZELK3::FONTSTATE();
  editortest::whenModal(clickOk);
  window->DISPATCH("hmGasp_2003Click");
  EXPECT_TRUE(ZELK3H::GASP == gasp);
  EXPECT_EQ(ZELK3::FONTSTATE(), font);
  EXPECT_FALSE(ZELK3::FONTEDITED);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  // saved anyway, the table is the source's
  const std::string out = (tmp.path() / "kept.ttf").string();
  files.answer(out);
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  bool ok = false;
  const std::string tables = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "for p in sys.argv[1:]: print(TTFont(p).reader['gasp'].hex())\n",
      {zelktest::fontPath(kFont).string(), out}, &ok);
  ASSERT_TRUE(ok) << tables;
  const size_t cut = tables.find('\n');
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(tables.substr(0, cut + 1), tables.substr(cut + 1));
  // a range added is an edit
  editortest::whenModal([](QDialog* d) {
    editortest::typeInto(d, "d_gsppem", QStringLiteral("12"));
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Add")) b->click();
    clickOk(d);
  });
  window->DISPATCH("hmGasp_2003Click");
  EXPECT_FALSE(ZELK3H::GASP == gasp);
  EXPECT_TRUE(ZELK3::FONTEDITED);
}

// View > Tools is ticked while the palette shows: not in kerning mode, which hides it, and again
// when kerning mode ends.
TEST_F(FileCommands, ToolsItemFollowsThePaletteInKerningMode) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const bool tools = ZELK3::TOOLSON;
  ZELK3::TOOLSON = true;
  ZELK3::CMENUFONT();
  EXPECT_TRUE(ZELK3::ITEMCHECKED(1499));
  ZELK3::KERNON = true;
  ZELK3::CMENUGLYPH();
  EXPECT_FALSE(ZELK3::ITEMCHECKED(1499));
  ZELK3::CMENUFONT();
  EXPECT_FALSE(ZELK3::ITEMCHECKED(1499));
  ZELK3::KERNON = false;
  ZELK3::CMENUGLYPH();
  EXPECT_TRUE(ZELK3::ITEMCHECKED(1499));
  ZELK3::TOOLSON = false;
  ZELK3::CMENUGLYPH();
  EXPECT_FALSE(ZELK3::ITEMCHECKED(1499));
  ZELK3::TOOLSON = tools;
  ZELK3::CMENUFONT();
}

// The composite wizard cancelled leaves the current point and everything else as it was.
TEST_F(FileCommands, CompositeWizardCancelledKeepsTheCurrentPoint) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  goTo(glyphOf('o'));
  if (HasFatalFailure()) return;
  selectFirstPoint();
  ASSERT_TRUE(ZELK3::ITEMENABLED(3505));
  const std::string font = ZELK3::FONTSTATE(), glyphs = ZELK3::GLYPHSTATE();
  editortest::whenModal([](QDialog* d) { d->reject(); });
  window->DISPATCH("hmComposite_2005Click");
  EXPECT_EQ(ZELK3::SELCONTOUR, 1);
  EXPECT_EQ(ZELK3::SELPOINT, 1);
  EXPECT_TRUE(ZELK3::ITEMENABLED(3505));
  EXPECT_EQ(ZELK3::FONTSTATE(), font);
  EXPECT_EQ(ZELK3::GLYPHSTATE(), glyphs);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
}

// The rotate, stretch and stroke dialogs of the right button, cancelled or confirmed as they open,
// leave no undo step and no mark; a rotation taken back by Undo leaves the glyph unmarked.
TEST_F(FileCommands, RightButtonDialogsOfNothingTakeNoStep) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t o = glyphOf('o');
  const struct {
    const char* name;
    int32_t tool;
    std::function<void(QDialog*)> answer;
  } cases[] = {
      {"rotate cancelled", 12, [](QDialog* d) { d->reject(); }},
      {"rotate by nothing", 12, clickOk},
      {"stretch cancelled", 13, [](QDialog* d) { d->reject(); }},
      {"stroke cancelled", 18, [](QDialog* d) { d->reject(); }},
      // the handles of the quadratic outline worked out again move no point
      {"stroke by 0, 0", 18, clickOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(o);
    if (HasFatalFailure()) return;
    const std::string outline = ZELK3::POINTSSTATE(NODES);
    ZELK3::EDITMODE = c.tool;
    editortest::whenModal(c.answer);
    PANELMAIN::hPanelRightMouseDown(EDITSEAMS::TSHIFT{}, 0, 0);
    ZELK3::EDITMODE = 1;
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  }
  // a quarter turn, then Undo
  goTo(o);
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  ZELK3::EDITMODE = 12;
  editortest::whenModal([](QDialog* d) {
    editortest::typeInto(d, "d_x2", QStringLiteral("90"));
    clickOk(d);
  });
  PANELMAIN::hPanelRightMouseDown(EDITSEAMS::TSHIFT{}, 0, 0);
  ZELK3::EDITMODE = 1;
  ASSERT_NE(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
}

// At a composite (DejaVu Sans' aacute, its a at 0, 0), with everything selected by Select all or
// by the tool itself: the rotate, stretch and skew dialogs cancelled or confirmed as they open,
// and drags that end where they move nothing, take no step and no mark and leave every component
// as the font gave it.
TEST_F(FileCommands, TransformsOfNothingAtACompositeTakeNoStep) {
  ScriptedFiles files;
  const std::filesystem::path copy = zelktest::copyFont("DejaVuSans.ttf", tmp.path());
  files.answer(copy.string());
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t aacute = glyphOf(0xE1);
  ASSERT_GT(aacute, 0);
  const auto cancel = [](QDialog* d) { d->reject(); };
  // the centre of a drag, and a point a quarter of the canvas away from it
  const QPoint c(300, 300), right(400, 300), above(300, 200);
  const struct {
    const char* name;
    std::function<void()> transform;
  } cases[] = {
      {"rotate cancelled", [&] { rightButtonWith(12, cancel); }},
      {"stretch cancelled", [&] { rightButtonWith(13, cancel); }},
      {"skew cancelled", [&] { rightButtonWith(14, cancel); }},
      {"rotate by 0", [] { rightButtonWith(12, clickOk); }},
      {"stretch by 100 %", [] { rightButtonWith(13, clickOk); }},
      {"skew by 0", [] { rightButtonWith(14, clickOk); }},
      {"a rotation dragged back to 0", [&] { dragWith(12, c, {right, above}); }},
      {"a stretch dragged back to 100 %", [&] { dragWith(13, c, {right, c}); }},
      {"a skew dragged back to 0", [&] { dragWith(14, c, {right, c}); }},
  };
  for (const auto& k : cases) {
    for (const bool selectAll : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (selectAll ? " after Select all" : ""));
      goTo(aacute);
      if (HasFatalFailure()) return;
      const std::string outline = ZELK3::POINTSSTATE(NODES);
      const std::vector<std::vector<uint8_t>> before = entries();
      if (selectAll) window->DISPATCH("hmSelectall_2501Click");
      k.transform();
      EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
      EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
      EXPECT_EQ(NODES.Changed, 0);
      EXPECT_FALSE(ZELK3::FONTHASCHANGES());
      ZELK3::ZELK3_GETGLYPH(glyphOf('e'));
      EXPECT_TRUE(entries() == before);
      EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    }
  }
  // a drag that ends turned takes its step, and Undo gives the marks back with the outline
  goTo(aacute);
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  dragWith(12, c, {above, right});
  EXPECT_NE(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
}

// At a quadratic glyph: a tool's press and drag that leave every point where it was (a knife line
// that crosses nothing, a stroke dragged back to nothing, an On curve press on a node where the
// structure is locked), and Paste metrics of the metrics the glyph has, take no step and no mark, and leaving the glyph stores
// nothing; a knife line across the glyph takes one step and marks it, which Undo gives back.
TEST_F(FileCommands, ToolPressesAndPastesOfNothingTakeNoStep) {
  ScriptedFiles files;
  files.answer(copyOf(tmp.path()));
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  const uint16_t o = glyphOf('o');
  // canvas pixels of font units at one pixel a unit, as dragWith shows the glyph
  const auto at = [](int32_t x, int32_t y) {
    ZELK3::SETVIEWMODE(1);
    ZELK3::MAG = 1;
    ZELK3::CLIENTX = ZELK3::CLIENTY = 600;
    return QPoint(ZELK3::XMETRIC(x), ZELK3::YMETRIC(y));
  };
  const auto top = [] {
    int32_t y = -32768;
    for (int c = 1; c <= NODES.NumContours; ++c)
      for (int k = 1; k <= NODES.ContourCount[c]; ++k) y = std::max<int32_t>(y, NODES.Points[size_t(NODESUNIT::NODEREF(c, k))].y);
    return y;
  };
  const auto secondNode = [&] {
    const NODESUNIT::TPOINT p = NODES.Points[size_t(NODESUNIT::NODEREF(1, 2))];
    return at(p.x, p.y);
  };
  const struct {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"a knife line above the glyph", [&] {
         const QPoint from = at(0, top() + 60);
         dragWith(16, from, {from + QPoint(40, 0), from + QPoint(80, 0)});
       }},
      {"a knife press without a drag", [&] { dragWith(16, at(0, top() + 60), {}); }},
      {"a stroke dragged back to nothing", [&] {
         const QPoint c = at(0, 0);
         dragWith(18, c, {c + QPoint(30, 0), c});
       }},
      // the structure locked, as at a glyph with masters: a press on a node adds nothing
      {"an On curve press on a node at a locked structure", [&] {
         ZELK3H::EDITLEVEL = 2;
         dragWith(5, secondNode(), {});
         ZELK3H::EDITLEVEL = 0;
       }},
      {"Paste metrics of the glyph's own metrics", [&] {
         ZELK3::COPY = 2;
         NODESUNIT::NODESCLIP = NODES;
         window->DISPATCH("hmPastemetrics_1204Click");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(o);
    if (HasFatalFailure()) return;
    const std::string outline = ZELK3::POINTSSTATE(NODES);
    const std::vector<std::vector<uint8_t>> before = entries();
    c.run();
    EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
    EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
    ZELK3::ZELK3_GETGLYPH(glyphOf('e'));
    EXPECT_TRUE(entries() == before);
    EXPECT_FALSE(ZELK3::FONTHASCHANGES());
  }
  ZELK3::COPY = 0;
  // a knife line through the glyph's middle cuts it: one step, the glyph marked; Undo gives both back
  goTo(o);
  const std::string outline = ZELK3::POINTSSTATE(NODES);
  const QPoint from = at(-100, top() / 2), to = at(NODES.AdvanceX + 100, top() / 2);
  dragWith(16, from, {to});
  ASSERT_NE(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(UNDOUNIT::NUMBERUNDOS(), 1);
  EXPECT_EQ(NODES.Changed, 1);
  EXPECT_TRUE(ZELK3::FONTHASCHANGES());
  window->DISPATCH("hmUndo_1199Click");
  EXPECT_EQ(ZELK3::POINTSSTATE(NODES), outline);
  EXPECT_EQ(NODES.Changed, 0);
  EXPECT_FALSE(ZELK3::FONTHASCHANGES());
}
