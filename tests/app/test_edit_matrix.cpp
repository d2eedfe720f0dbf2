// The everyday edits, one at a time on a real font: the font is opened, edited through the
// commands' own code, saved, and every difference between the saved font and its source is
// listed by fontTools, ots-sanitize and hb-shape (edit_matrix_compare.py). Each edit must change
// what it touches and nothing else; the lines listed beyond that are the known differences, each
// with its reason beside it.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/dialog_script.h"
#include "app/zelk3_compwizard.h"
#include "app/zelkmain_glyphcmds.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "layout/otmod_driver.h"
#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::resetSession;

// The glyph of a name in the open font.
uint16_t glyphNamed(const std::string& name) {
  for (uint16_t g = 0; g < TTHMOD::NUMGLYPHS; ++g)
    if (TTHMOD::GETPSNAMEEX(g, TTHMOD::GETGUCODEEX(g)) == name) return g;
  ADD_FAILURE() << "no glyph " << name;
  return 0;
}

struct TEdit {
  const char* name;
  const char* font;
  std::function<void(const fs::path& dir)> edit;
  // Every difference expected from the source, sorted (see edit_matrix_compare.py).
  const char* differences;
  // The tables the user was told would go ("" when told nothing).
  const char* told = "";
  // The source glyphs the edit removes, "FIRST:LAST" ("" when none).
  std::string removed = "";
};

class EditMatrix : public ::testing::TestWithParam<TEdit> {
 protected:
  void SetUp() override {
    resetSession();
    sessiontest::readReferenceData();
    ZELK3H::TRANSPATH = dir.path().string();
    OTMOD::INSTALLLAYOUTCOMPILER();
    fs::create_directories(dir / "composites");
    fs::create_directories(dir / "opentype");
  }
  void TearDown() override {
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    TTHMOD::FEATUREERRORDIALOG = nullptr;
    resetSession();
  }
  zelktest::TempDir dir;
};

// Words that use kerning, ligatures, marks and the glyphs the edits change.
const char* kWords = "AV To ffi fi Wa Av\u00e9 \u00c0\u00e7\u00eb Hamburgefonstiv 0123 a\u0301 \u0410\u0411";

TEST_P(EditMatrix, OnlyWhatTheEditTouchesChanges) {
  const TEdit& e = GetParam();
  const fs::path source = zelktest::fontPath(e.font);
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 1;
  ZELK3::GETGLYPH(1);
  zelktest::clearMessages();
  e.edit(dir.path());
  ZELK3::SAVEGLYPH(ZELK3::GGG);
  // what a save would announce, as the save command shows it
  EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), std::string(e.told).empty() ? "" : std::string("\r\nNOTE: These tables will be lost: ") + e.told + "\r\n");
  const fs::path out = dir / (std::string("out") + source.extension().string());
  TTHMOD::OUTPUTTYPE = source.extension() == ".otf" ? 1 : 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  // ZELK_EDIT_MATRIX_KEEP=FOLDER keeps each saved font there, by the edit's name, for a look by hand
  if (const char* keep = std::getenv("ZELK_EDIT_MATRIX_KEEP"))
    fs::copy_file(out, fs::path(keep) / (std::string(e.name) + source.extension().string()),
                  fs::copy_options::overwrite_existing);
  std::ofstream(dir / "words.txt") << kWords;
  bool ok = false;
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "app" / "edit_matrix_compare.py");
  const std::string diffs = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                {source.string(), out.string(), (dir / "words.txt").string(), e.removed}, &ok);
  ASSERT_TRUE(ok) << diffs;
  EXPECT_EQ(diffs, std::string(e.differences) + "\n") << e.name;
}

std::string testName(const ::testing::TestParamInfo<TEdit>& info) { return info.param.name; }

// Moves the first on-curve point of a glyph up by 20 units.
void movePoint(const char* glyph) {
  const uint16_t g = glyphNamed(glyph);
  ZELK3::GGG = g + 1;
  ZELK3::GETGLYPH(ZELK3::GGG);
  ASSERT_GT(NODESUNIT::NODES.NumPoints, 0);
  NODESUNIT::NODES.Points[1].y += 20;
  NODESUNIT::NODES.Changed = 1;
}

// The glyph-removal command on glyphs first..last: the range typed into its dialog, the question
// answered Yes; the question's text is kept in `asked`.
std::string asked;
void deleteGlyphs(uint16_t first, uint16_t last) {
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  editortest::whenModal([=](QDialog* d) {
    editortest::typeInto(d, "D_from", QString::number(first));
    editortest::typeInto(d, "D_to", QString::number(last));
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  ZELKMAIN::DELETEGLYPHS();
  ASSERT_EQ(box.calls().size(), 1u);
  asked = box.calls()[0].text;
}

// What a save changes in a font opened and saved unedited (the "Unedited" rows), and why:
//   OS/2.usFirstCharIndex  control codes below U+0020 are not counted
//   OS/2.xAvgCharWidth     computed again, as the average advance of all glyphs
//   head.flags             bit 1 (left side bearing at xMin) is derived from the glyphs
//   head.lowestRecPPEM     set by the program
//   name 1,0,0,3 / 6 ...   unique ID and PostScript name are always written (made up when the
//                          font has none), Macintosh records included
//   table +DSIG            an empty signature is written while the layout tables are kept
// Beyond those, each edit lists what it touches and the known differences it brings:
//   DeleteGlyph            the composite built on the deleted glyph loses that component; the
//                          layout tables go (as the user is told), so kerning and ligatures are
//                          not shaped, and no signature is written
//   ChangeKerningPair      the kern table holds the new value; the layout tables are kept as
//                          they are, so a shaper that applies GPOS kerning keeps the old value
//   CompileFeatureFile     the feature files are the whole layout: GSUB is compiled from them and
//                          the font's GPOS and GDEF go, with the kerning and marks they placed
//   BuildComposites        new glyphs, their codes, and the bounds and average width they widen;
//                          glyphs the wizard gives a code lose their own names (mapping a code
//                          clears a glyph's stored name) and are saved under made ones
const TEdit kEdits[] = {
    {"Unedited", "DejaVuSans.ttf", [](const fs::path&) {},
     "OS/2.xAvgCharWidth changed\nhead.flags changed\ntable +DSIG"},
    {"UneditedCFF", "LeagueSpartan-Regular.otf", [](const fs::path&) {},
     "OS/2.usFirstCharIndex changed\nhead.lowestRecPPEM changed\nname 1,0,0,3\nname 1,0,0,6\ntable "
     "+DSIG"},
    {"UneditedMarks", "marks-fixture.ttf", [](const fs::path&) {},
     "name 1,0,0,3\nname 1,0,0,6\nname 3,1,1033,3\nname 3,1,1033,6"},
    {"AddGlyph", "DejaVuSans.ttf", [](const fs::path&) { ASSERT_TRUE(ZELK3::MAKENEWGLYPH()); },
     "OS/2.xAvgCharWidth changed\nglyphs 6253 -> 6254\nhead.flags "
     "changed\ntable +DSIG"},
    {"DeleteGlyph", "DejaVuSans.ttf",
     [](const fs::path&) {
       deleteGlyphs(glyphNamed("uni0411"), glyphNamed("uni0411"));
       EXPECT_NE(asked.find("NOTE: These tables will be lost: FFTM, GDEF, GPOS, GSUB, MATH\r\n"), std::string::npos)
           << asked;
     },
     "OS/2.xAvgCharWidth changed\ncmap U+0411 uni0411 -> -\nglyphs 6253 -> 6252\nhead.flags changed\noutline uni0182\nshaping AV\nshaping Av\u00e9\nshaping "
     "Hamburgefonstiv\nshaping To\nshaping Wa\nshaping ffi\nshaping fi\nshaping \u00c0\u00e7\u00eb\nshaping "
     "\u0410\u0411\ntable -FFTM\ntable -GDEF\ntable -GPOS\ntable -GSUB\ntable -MATH",
     "FFTM, GDEF, GPOS, GSUB, MATH", "934:934"},
    {"MovePoint", "DejaVuSans.ttf", [](const fs::path&) { movePoint("H"); },
     "OS/2.xAvgCharWidth changed\nhead.flags changed\noutline "
     "H\ntable +DSIG"},
    {"MovePointCFF", "LeagueSpartan-Regular.otf", [](const fs::path&) { movePoint("H"); },
     "OS/2.usFirstCharIndex changed\nhead.lowestRecPPEM changed\nname 1,0,0,3\nname "
     "1,0,0,6\noutline H\ntable +DSIG"},
    // Oslash's slash is cut into its contours, which neither cross nor lie in one another: there
    // is nothing to merge, and the glyph keeps its outline and instructions
    {"RemoveOverlap", "DejaVuSans.ttf",
     [](const fs::path&) {
       ZELK3::GGG = glyphNamed("Oslash") + 1;
       ZELK3::GETGLYPH(ZELK3::GGG);
       ZELKMAIN::REMOVEOVERLAP();
     },
      "OS/2.xAvgCharWidth changed\nhead.flags changed\ntable +DSIG"},
    {"ChangeName", "DejaVuSans.ttf", [](const fs::path&) { ZELK3H::NTABLE.setName(1, 0, u"Changed copyright"); },
     "OS/2.xAvgCharWidth changed\nhead.flags changed\nname "
     "1,0,0,0\nname 3,1,1033,0\ntable +DSIG"},
    {"ChangeKerningPair", "DejaVuSans.ttf",
     [](const fs::path&) {
       const uint32_t key = uint32_t(glyphNamed("A")) << 16 | glyphNamed("V");
       for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k)
         if (KERNST::KERNDATA[k].key() == key)
           KERNST::KERNDATAW()[k].set({KERNST::KERNDATAW()[k].left(), KERNST::KERNDATAW()[k].right(), -99});
     },
     "OS/2.xAvgCharWidth changed\nhead.flags changed\nkern A V "
     "-131 -> -99\ntable +DSIG"},
    {"CompileFeatureFile", "DejaVuSans.ttf",
     [](const fs::path& dir) {
       std::ofstream(dir / "opentype" / "liga.feax")
           << "languagesystem DFLT dflt;\nlanguagesystem latn dflt;\nfeature liga {\nsub f i by fi;\n} liga;\n";
       ZELK3H::METRICS.FEATUREFILES = 1;
       ZELK3H::METRICS.LAYOUTSTATE |= 1;
       ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
       ZELK3H::OTRECORD.COUNT = 1;
       ZELK3H::OTRECORD.setName(1, "liga");
       TTHMOD::FEATUREERRORDIALOG = [](const std::string&) { return true; };
     },
     "OS/2.xAvgCharWidth changed\nhead.flags changed\nshaping "
     "AV\nshaping Av\u00e9\nshaping Hamburgefonstiv\nshaping To\nshaping Wa\nshaping ffi\nshaping "
     "\u00c0\u00e7\u00eb\ntable +DSIG\ntable -GDEF\ntable -GPOS\ntable GSUB changed"},
    {"BuildComposites", "marks-fixture.ttf", [](const fs::path&) { ZELK3::COMPWIZARD(1); },
     "OS/2.xAvgCharWidth changed\ncmap +33 codes\nglyph names 5\nglyphs 14 -> 41\nhead.yMax changed\nhead.yMin "
     "changed\nname 1,0,0,3\nname 1,0,0,6\nname 3,1,1033,3\nname 3,1,1033,6\nshaping Av\u00e9\nshaping "
     "a\u0301\nshaping \u00c0\u00e7\u00eb"},
};

INSTANTIATE_TEST_SUITE_P(Edits, EditMatrix, ::testing::ValuesIn(kEdits), testName);

}  // namespace
