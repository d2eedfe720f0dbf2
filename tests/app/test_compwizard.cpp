// The composite glyph wizard: placement of the mark by position code, the three modes, scripts
// with every kind of line, and what a saved font shows of the composites.
#include "test_session_support.h"

#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <fstream>

#include "app/zelk3_compwizard.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "geometry/action_vars.h"
#include "geometry/mathev.h"
#include "geometry/ui/dlg_cgw.h"
#include "model/cmapex.h"
#include "model/zelk3h_refdata.h"
#include "model/zelk3h_stdtables.h"

namespace {

namespace fs = std::filesystem;
using sessiontest::resetSession;

// Each test gets a new fixture object from GoogleTest, and so its own temporary folder. A test
// writes a script there, runs the wizard on the loaded font, then checks the counts and character
// map in memory or has the saved font read back.
class CompositeWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSession();
    sessiontest::readReferenceData();
    // The wizard is given only a script's name, so this path has to point at the folder script()
    // writes into before a run.
    ZELK3H::TRANSPATH = dir.path().string();
    fs::create_directories(dir / "composites");
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("marks-fixture.ttf").string(), 0));
    ZELK3::DOFOPEN(true);
    ZELK3::GGG = 1;
    ZELK3::GETGLYPH(1);
  }
  void script(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // wizard opens the file.
    std::ofstream(dir / "composites" / (name + ".cwz")) << text;
  }
  // Saves the font and returns what fontTools reports of the given characters.
  std::string savedComposites(const std::string& codes) {
    const fs::path out = dir / "out.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    // EXPECT is used here because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    // Codes are hexadecimal, separated by commas, and reported one per line in the order given. A
    // code the saved font does not map raises KeyError in the script, so the run fails instead of
    // leaving a line out.
    const std::string report = zelktest::runPython(
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "f = TTFont(sys.argv[1]); cmap = f.getBestCmap(); glyf = f['glyf']\n"
        "for code in sys.argv[2].split(','):\n"
        "    g = glyf[cmap[int(code, 16)]]\n"
        "    adv = f['hmtx'][cmap[int(code, 16)]][0]\n"
        "    if g.isComposite():\n"
        "        print(code, adv, ' '.join('%s@%d,%d' % (c.glyphName, c.x, c.y) for c in g.components))\n"
        "    else:\n"
        "        print(code, adv, 'simple', g.numberOfContours)\n",
        {out.string(), codes}, &ok);
    EXPECT_TRUE(ok) << report;
    return report;
  }
  zelktest::TempDir dir;
};

// The gap is a twentieth of the em: 2048 / 20 = 102.4 gives 102. Tags are accepted in lower case
// too, and an unknown one gives 0.
TEST(CompositeWizardBasics, GapAndPositionTags) {
  ZELK3H::METRICS.unitsPerEm = 1000;
  EXPECT_EQ(ZELK3::GETGAP(), 50);
  ZELK3H::METRICS.unitsPerEm = 2048;
  EXPECT_EQ(ZELK3::GETGAP(), 102);
  ZELK3H::METRICS.unitsPerEm = 1010;  // 50.5 rounds to the even neighbour
  EXPECT_EQ(ZELK3::GETGAP(), 50);
  EXPECT_EQ(ZELK3::POSITIONCODE("[OC]"), 1);
  EXPECT_EQ(ZELK3::POSITIONCODE("[br]"), 13);
  EXPECT_EQ(ZELK3::POSITIONCODE("[ZR]"), 15);
  EXPECT_EQ(ZELK3::POSITIONCODE("[XX]"), 0);
}

TEST_F(CompositeWizard, ScriptPlacesMarksByPositionAndMapsTargets) {
  script("every kind",
         "# every kind of line\n"
         "SET f1 [gap*2]\n"
         "DECOMPOSE OFF\n"
         "00C0 = 0041 0300\n"
         "0104 = 0041 0328 [BR]\n"
         "00C7 = 0043 0327 [UC]\n"
         "1EA0 = 0041 0301 [TR]\n"
         "00A0 = 0020\n"
         "00E0 = 0061 0300 [XC]\n"
         "DECOMPOSE ON\n"
         "00C9 = 0045 0301 [OC]\n"
         "00C1 = 0041 0302\n"
         "0041 = 0041 0300\n");
  ZELK3::TWIZCOUNTS counts;
  ACTION::SETGAP(50);
  ASSERT_TRUE(ZELK3::COMPWIZARD2("every kind", counts));
  EXPECT_EQ(ACTION::ACTIONERROR, "OK");
  EXPECT_EQ(MATHEV::VS.f[1], 100);
  // Nine lines name a target, but 00A0 = 0020 only shares the glyph of the space and is not
  // counted: 6 made + 1 missing + 1 present = 8.
  EXPECT_EQ(counts.total, 8);
  EXPECT_EQ(counts.made, 6);
  EXPECT_EQ(counts.missing, 1);   // no U+0302 in the font
  EXPECT_EQ(counts.present, 1);   // U+0041 is mapped already
  EXPECT_EQ(TTHMOD::GETCMAP(0x00A0), TTHMOD::GETCMAP(0x0020));
  // A 20..580 x 0..700; grave -200..-80 x 560..700; ogonek -160..-60 x -210..0; gap 50;
  // cedilla -170..-90 x -200..0 under C (40..600 x -10..710); acute -180..-60 x 560..700
  const std::string report = savedComposites("C0,104,C7,1EA0,E0,C9");
  // Only a mark set beside the letter widens the advance: 1EA0 gets 600 + 50 + 120 = 770, the
  // acute being 120 wide, while C0 keeps the 600 of A. C9 was made under DECOMPOSE ON, so it holds
  // two contours of its own and no components.
  EXPECT_EQ(report,
            "C0 600 A@0,0 gravecomb@440,190\n"      // over the centre: x 300 + 140, y 700 - 560 + 50
            "104 750 A@0,0 ogonekcomb@790,210\n"       // beside the bottom right, advance 600 + 50 + 100
            "C7 640 C@0,0 cedillacomb@450,-60\n"        // under the centre: y -10 - 0 - 50
            "1EA0 770 A@0,0 acutecomb@810,0\n"      // beside the top right: x 580 + 180 + 50, y 700 - 700
            "E0 500 a@0,0 gravecomb@390,-10\n"      // on the x-height: 500 - 560 + 50
            "C9 560 simple 2\n");
}

TEST_F(CompositeWizard, AScriptErrorNamesItsLineAndKeepsWhatWasMade) {
  script("broken",
         "00C0 = 0041 0300\n"
         "# a comment\n"
         "00C8 = 0045 0300 [XX]\n"
         "00D2 = 004F 0300\n");
  zelktest::ScriptedMessageBox box;
  ZELK3::TWIZCOUNTS counts;
  ASSERT_TRUE(ZELK3::COMPWIZARD2("broken", counts));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Unknown composite position: line #3");
  EXPECT_EQ(counts.made, 1);
  EXPECT_NE(TTHMOD::GETCMAP(0x00C0), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x00C8), 0);
  EXPECT_EQ(TTHMOD::GETCMAP(0x00D2), 0);

  // Blank lines count towards the reported number, as the comment line did above, so the number
  // matches what an editor shows.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {{"SET f1\n", "Invalid SET parameter: line #1"},
               {"\nSET em 5\n", "Unknown variable: line #2"}};
  for (const Case& c : cases) {
    zelktest::ScriptedMessageBox b;
    script("bad", c.text);
    ZELK3::TWIZCOUNTS n;
    ASSERT_TRUE(ZELK3::COMPWIZARD2("bad", n));
    ASSERT_EQ(b.calls().size(), 1u) << c.text;
    EXPECT_EQ(b.calls()[0].text, c.message);
  }
  ZELK3::TWIZCOUNTS none;
  EXPECT_FALSE(ZELK3::COMPWIZARD2("no such script", none));
}

TEST_F(CompositeWizard, LatinBlocksBuildEveryAccentedLetterTheFontHasPartsFor) {
  // Mode 1 needs no script and leaves its report in WIZSTRING, where the dialog finds it.
  ZELK3::COMPWIZARD(1);
  // the spacing circumflex lends its glyph to the combining code
  EXPECT_EQ(TTHMOD::GETCMAP(0x0302), TTHMOD::GETCMAP(0x02C6));
  EXPECT_NE(TTHMOD::GETCMAP(0x00C0), 0);  // Agrave
  EXPECT_NE(TTHMOD::GETCMAP(0x00C2), 0);  // Acircumflex, through the spacing accent
  EXPECT_NE(TTHMOD::GETCMAP(0x00C7), 0);  // Ccedilla
  EXPECT_NE(TTHMOD::GETCMAP(0x0104), 0);  // Aogonek
  EXPECT_NE(TTHMOD::GETCMAP(0x00EB), 0);  // edieresis
  EXPECT_EQ(TTHMOD::GETCMAP(0x00D1), 0);  // Ntilde: no N, no tilde
  const std::string made = ZELK3::WIZSTRING[1];
  EXPECT_NE(made.find(" glyphs made."), std::string::npos);
  // The count before the first space is cut off, so the check holds whatever number could not be
  // made.
  EXPECT_EQ(ZELK3::WIZSTRING[3].substr(ZELK3::WIZSTRING[3].find(' ')), " unable to be created due");
  // the cedilla goes under the letter (its kind), one gap below
  EXPECT_EQ(savedComposites("C7"), "C7 640 C@0,0 cedilla@450,-60\n");
}

TEST_F(CompositeWizard, TheDialogsOfferTheSetsAndReportTheCounts) {
  script("Mine", "# My own set\n#\n  # second line  \n00C0 = 0041 0300\n");
  std::ofstream(dir / "composites" / "ANSI glyphs.dat") << "no details here\n";
  DLG_CGW::TForm_cgw form;
  ASSERT_EQ(form.d_cgall->count(), 3);
  // -1 means that no set is chosen; Cancel puts it back even after an OK.
  EXPECT_EQ(DIABASE::COMPWIZ, -1);
  // The mode is not the list index: entries 0, 1 and 2 give modes 2, 1 and 3, and for mode 3
  // COMPNAME tells which script to run.
  form.d_cgall->setCurrentIndex(2);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::COMPWIZ, 3);
  EXPECT_EQ(DIABASE::COMPNAME, "Mine");
  form.d_cgall->setCurrentIndex(0);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::COMPWIZ, 2);
  form.d_cgall->setCurrentIndex(1);
  form.IDOkClick();
  EXPECT_EQ(DIABASE::COMPWIZ, 1);
  form.IDCancelClick();
  EXPECT_EQ(DIABASE::COMPWIZ, -1);
  // Details come from the comment lines at the top, without the # and outer blanks. The bare #
  // adds no line, and the mapping line is left out.
  EXPECT_EQ(DLG_CGW::GETCOMPDETAILS("Mine"), "My own set\r\nsecond line\r\n");
  EXPECT_EQ(DLG_CGW::GETCOMPDETAILS("ANSI glyphs"), "No info available");
  EXPECT_EQ(DLG_CGW::GETCOMPDETAILS("All Latin glyphs"), "No info available");

  // The strings are set before the form is built, since its labels are read straight afterwards.
  // Label4 completes the sentence that WIZSTRING[3] breaks off.
  ZELK3::WIZSTRING = {"", "3 out of 4 glyphs made.", "1 already present.", "0 unable to be created due"};
  DLG_COMP::TForm_comp report;
  EXPECT_EQ(report.Label1->text(), "3 out of 4 glyphs made.");
  EXPECT_EQ(report.Label4->text(), "to missing components.");
}

}  // namespace
