// Fonts saved with feature files shape like the same font with the same features compiled by
// fontTools feaLib: each fixture is a feature file (or several) with a hand-written twin; the
// saved font must give the twin's hb-shape output over the fixture's word list and pass
// ots-sanitize and a strict layout validator. The fixture font is made by a script with glyph
// ids deliberately not in name order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fontio/layout_seam.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "layout/otmod_driver.h"
#include "model/groups.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;
// Saves real fonts with feature files selected and judges the written files with outside tools.
// The suite builds one base font and a folder of feature files once, and the tests share both.
// save() loads that font, selects files through the global records, saves and hands back the text
// of the error dialog; compare() then has a script shape the base font with the twin's features
// against the saved font. Since selection, metrics and dialog handler are globals, they are set
// anew for each save and cleared after each test. The large kerning test repeats these steps with
// a font and folder of its own.
const fs::path FIXTURES = fs::path(ZELK_SOURCE_DIR) / "tests" / "layout" / "features";

// The twin's name is separate from the file list because one twin can stand for several feature
// files, as langsys does for langsys and langtrk, and can be shaped repeatedly with different
// options. File names are given without the .feax extension.
struct Fixture {
  const char* name;                // twin NAME.fea, words NAME.txt
  std::vector<std::string> files;  // feature files, in this order
  std::vector<std::string> hb;     // hb-shape options
  const char* errors;              // expected in the error text ("" = no error dialog)
};

class FeatureFixtures : public ::testing::Test {
 protected:
  // Created in SetUpTestSuite and deleted in TearDownTestSuite, so the folder outlives the single
  // tests. Files a test adds stay there for later ones, which is why each test uses names of its
  // own.
  static zelktest::TempDir* dir;
  static fs::path base;

  static void SetUpTestSuite() {
    dir = new zelktest::TempDir;
    base = dir->path() / "fixture.ttf";
    std::string out;
    // The script's output is captured so that a failed run explains itself in the assertion below.
    const int rc = zelktest::runCommand(
        "/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "make_font.py").string()) + " " +
            zelktest::shellQuote(base.string()),
        &out);
    ASSERT_EQ(rc, 0) << out;
    // copy_file does not create folders, so the target folder has to exist first.
    fs::create_directories(dir->path() / "opentype");
    // Only the .feax files are copied; the .fea twins and the word lists are read from the source
    // folder.
    for (const auto& e : fs::directory_iterator(FIXTURES))
      if (e.path().extension() == ".feax") fs::copy_file(e.path(), dir->path() / "opentype" / e.path().filename());
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  void SetUp() override {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    TTHMOD::MEMINIT();
    OTMOD::INSTALLLAYOUTCOMPILER();
  }
  // The dialog handler refers to local variables of the call that installed it, so it must not
  // stay installed for the next test. The selection is emptied for the same reason: no test may
  // inherit another's files.
  void TearDown() override {
    TTHMOD::FEATUREERRORDIALOG = nullptr;
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  }

  // Opens the fixture font, selects the files and saves; the error text shown ("" = none).
  static std::string save(const std::vector<std::string>& files, const fs::path& out, bool ignore = true,
                          TTHMOD::TSAVERESULT expect = TTHMOD::TSAVERESULT::WRITTEN) {
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a string.
    EXPECT_TRUE(TTHMOD::LOADFONT(base.string(), 0));
    // The folder above opentype, not opentype itself.
    ZELK3H::TRANSPATH = dir->path().string();
    ZELK3H::METRICS.FEATUREFILES = 1;
    // Sets one bit and leaves the others as the load left them.
    ZELK3H::METRICS.LAYOUTSTATE |= 1;
    // A fresh record drops names left by an earlier save, which matters when this one selects
    // fewer files.
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    ZELK3H::OTRECORD.COUNT = int32_t(files.size());
    // Names are numbered from 1, so files[0] becomes name 1.
    for (size_t k = 0; k < files.size(); ++k) ZELK3H::OTRECORD.setName(int(k + 1), files[k]);
    std::string shown;
    // Stands in for the user's answer: true saves despite the errors, false cancels the save. If
    // the handler is not called, shown stays empty, which is how callers recognise a save without
    // errors.
    TTHMOD::FEATUREERRORDIALOG = [&](const std::string& details) {
      shown = details;
      return ignore;
    };
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), expect);
    return shown;
  }

  // Returns what the script prints: "ok" and a newline when the shaping agrees, otherwise text
  // that ends up in the failure message of the caller's comparison.
  static std::string compare(const fs::path& saved, const std::string& twin, const std::string& words,
                             const std::vector<std::string>& hb) {
    std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "compare_shaping.py").string());
    // The script takes these four by position, with the hb-shape options behind them.
    for (const std::string& a : {base.string(), saved.string(), twin, words}) cmd += " " + zelktest::shellQuote(a);
    for (const std::string& a : hb) cmd += " " + zelktest::shellQuote(a);
    std::string out;
    zelktest::runCommand(cmd, &out);
    return out;
  }
};

zelktest::TempDir* FeatureFixtures::dir = nullptr;
fs::path FeatureFixtures::base;

TEST_F(FeatureFixtures, ShapeLikeFeaLib) {
  // The last two rows expect an error text and are still compared with their twins, so they also
  // check that ignoring the errors leaves the remaining rules working.
  const std::vector<Fixture> fixtures = {
      {"liga", {"liga"}, {}, ""},
      {"smcp", {"smcp"}, {"--features=+smcp"}, ""},
      {"ccmp", {"ccmp"}, {}, ""},
      {"salt", {"salt"}, {"--features=salt=2"}, ""},
      {"calt", {"calt"}, {}, ""},
      {"cpos", {"cpos"}, {}, ""},
      {"spos", {"spos"}, {}, ""},
      {"pairs", {"pairs"}, {}, ""},
      {"classpairs", {"classpairs"}, {}, ""},
      {"kerninc", {"kerninc"}, {}, ""},
      {"gdef", {"gdef"}, {}, ""},
      {"gdeffirst", {"gdeffirst"}, {}, ""},  // a gdef block before the feature block
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp"}, ""},
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp", "--script=latn", "--language=tr"}, ""},
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp", "--script=latn", "--language=de"}, ""},
      {"dups", {"dups"}, {}, "GPOS lookup 1: Duplicate rule ignored\r"},
      {"errors", {"errors"}, {}, "Unknown glyph in line 6: nosuchglyph\r"},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    // The three langsys rows write to the same path. That works because each is compared before
    // the next one saves.
    const fs::path out = dir->path() / (std::string(f.name) + "-saved.ttf");
    const std::string shown = save(f.files, out);
    // Without expected errors the text must be empty. Otherwise a part is searched for, as the
    // full text also holds the file's name and the closing question.
    if (*f.errors == 0) EXPECT_EQ(shown, "");
    else EXPECT_NE(shown.find(f.errors), std::string::npos) << shown;
    EXPECT_EQ(compare(out, (FIXTURES / (std::string(f.name) + ".fea")).string(),
                      (FIXTURES / (std::string(f.name) + ".txt")).string(), f.hb),
              "ok\n");
  }
}

// The DFLT script takes its default language system only: a line that gives it another one is
// reported with its line and links nothing, and the saved GSUB passes ots-sanitize.
TEST_F(FeatureFixtures, DefaultScriptWithAnotherLanguageIsReported) {
  std::ofstream(dir->path() / "opentype" / "dflttrk.feax")
      << "# DFLT with a language of its own\nlanguagesystem DFLT TRK;\nlanguagesystem latn TRK;\n"
         "feature smcp {\nsub a by a.sc;\n} smcp;\n";
  const fs::path out = dir->path() / "dflttrk-saved.ttf";
  const std::string shown = save({"dflttrk"}, out);
  EXPECT_NE(shown.find("dflttrk:\rInvalid languagesystem in line 2: languagesystem DFLT TRK; (the DFLT script "
                       "takes only the language system dflt)\r"),
            std::string::npos)
      << shown;
  // The tool's error stream is joined to its output, so log holds the reason if the check fails.
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir->path() / "dflttrk-ots.ttf").string()) + " 2>&1",
                                 &log),
            0)
      << log;
  std::string scripts;
  // Prints one line per script record in GSUB: its tag, whether it has a default language system,
  // and the tags of its other language systems.
  ASSERT_EQ(zelktest::runCommand(
                "/usr/bin/python3 -c " +
                    zelktest::shellQuote("import sys\nfrom fontTools.ttLib import TTFont\n"
                                         "for r in TTFont(sys.argv[1])['GSUB'].table.ScriptList.ScriptRecord:\n"
                                         "    s = r.Script\n"
                                         "    print(r.ScriptTag, s.DefaultLangSys is not None,\n"
                                         "          [l.LangSysTag for l in s.LangSysRecord])\n") +
                    " " + zelktest::shellQuote(out.string()) + " 2>&1",
                &scripts),
            0)
      << scripts;
  // A single line means that no DFLT record was written. latn has no default since the file names
  // only TRK for it, and the tag shows its padding to four characters.
  EXPECT_EQ(scripts, "latn False ['TRK ']\n");
}

// A value beyond 16 bits and a block left open are reported under the file's name; Ignore saves
// the rules that compiled, no value wrapped round, and the font passes ots-sanitize.
TEST_F(FeatureFixtures, BadValuesAndOpenBlocksAreReportedAndLeftOut) {
  std::ofstream(dir->path() / "opentype" / "bigval.feax")
      << "# Values too large\nlanguagesystem DFLT dflt;\nfeature kern {\npos A V 99999;\npos T o -60;\n"
         "pos A T <0 0 -70000 0>;\n";
  const fs::path out = dir->path() / "bigval-saved.ttf";
  const std::string shown = save({"liga", "bigval"}, out);
  // The whole text is compared. liga is selected first but has no errors, so no section for it may
  // appear.
  EXPECT_EQ(shown,
            "bigval:\rInvalid value in line 4: pos A V 99999; (values lie between -32768 and 32767)\r"
            "Invalid value in line 6: pos A T <0 0 -70000 0>; (values lie between -32768 and 32767)\r"
            "Missing } at the end of the file: the block of line 3 (feature kern {) is not closed\r\r"
            "\rIgnore and continue saving?");
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                     zelktest::shellQuote((dir->path() / "bigval-ots.ttf").string()) + " 2>&1",
                                 &log),
            0)
      << log;
  std::string pairs;
  // Reads the pairs back from the saved GPOS table: each covered first glyph is matched with its
  // pair set, and the horizontal advance is printed.
  ASSERT_EQ(zelktest::runCommand(
                "/usr/bin/python3 -c " +
                    zelktest::shellQuote("import sys\nfrom fontTools.ttLib import TTFont\n"
                                         "f = TTFont(sys.argv[1])\n"
                                         "for l in f['GPOS'].table.LookupList.Lookup:\n"
                                         "    for t in l.SubTable:\n"
                                         "        for a, ps in zip(t.Coverage.glyphs, t.PairSet):\n"
                                         "            for r in ps.PairValueRecord:\n"
                                         "                print(a, r.SecondGlyph, r.Value1.XAdvance)\n") +
                    " " + zelktest::shellQuote(out.string()) + " 2>&1",
                &pairs),
            0)
      << pairs;
  // Only the good rule is left. Wrapped to 16 bits, 99999 would have appeared as -31073 and -70000
  // as -4464.
  EXPECT_EQ(pairs, "T o -60\n");
}

TEST_F(FeatureFixtures, CancelLeavesTheTargetUntouched) {
  const fs::path out = dir->path() / "cancel.ttf";
  // The target starts as a copy of the base font, so the test covers an existing file that a save
  // would replace.
  fs::copy_file(base, out, fs::copy_options::overwrite_existing);
  std::ifstream in(out, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // The handler answers false, so the save must end as cancelled although liga alone compiles
  // without errors.
  const std::string shown = save({"liga", "errors"}, out, false, TTHMOD::TSAVERESULT::CANCELLED);
  EXPECT_NE(shown.find("errors:\rUnknown glyph in line 6: nosuchglyph\r"), std::string::npos) << shown;
  std::ifstream again(out, std::ios::binary);
  // Compares all bytes, so even a partial write would show.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

}  // namespace

namespace {

// Sanitizer builds run the large fixture on a lighter sample.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines __SANITIZE_ADDRESS__, while Clang is asked through __has_feature. That query stands
// in an #if of its own because a preprocessor without __has_feature could not parse it in the same
// condition.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// 60,000 glyphs; 40,000 specific pairs (ids above 32,767 among them) and 150 x 150 class
// kerning from kerning classes, both through the kerning includes; 5,000 sampled pairs shaped.
TEST_F(FeatureFixtures, LargeKerningShapesLikeFeaLib) {
  // The full run needs 40000 + 150 x 150 = 62500 kerning pairs, the sanitized one 8000 + 40 x 40 =
  // 9600.
  const int pairs = kSanitized ? 8000 : 40000, classes = kSanitized ? 40 : 150, samples = kSanitized ? 1000 : 5000;
  zelktest::TempDir big;
  std::string out;
  ASSERT_EQ(zelktest::runCommand("/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "make_large.py").string()) +
                                     " " + zelktest::shellQuote(big.path().string()) + " " + std::to_string(pairs) +
                                     " " + std::to_string(classes) + " " + std::to_string(samples),
                                 &out),
            0)
      << out;
  // The same folder layout as in the suite's own directory, because the feature file is looked up
  // below TRANSPATH here too.
  fs::create_directories(big / "opentype");
  std::ofstream(big / "opentype" / "bigkern.feax")
      << "# Kerning\nlanguagesystem DFLT dflt;\nfeature kern {\ninclude (features.kerning);\n"
         "include (features.classkerning);\n} kern;\n";
  const fs::path font = big / "big.ttf", saved = big / "saved.ttf";
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0));
  ASSERT_NE(TTHMOD::READKERNINGPAIRSFILE(big / "kerning.txt"), 0);
  // The class kerning arrives as single pairs too, one for each left and right class. The count
  // shows that the file was read completely before anything is compiled from it.
  ASSERT_EQ(KERNST::NUMKERNS, pairs + classes * classes);
  // Kerning classes: each group's lowest glyph leads it.
  std::ifstream cls(big / "classes.txt");
  std::string line;
  int n = 0;
  while (std::getline(cls, line)) {
    ASSERT_EQ(GROUPS::GROUP_ADD("K" + std::to_string(++n)), 1);
    // The group just added is the last one, so the group count is its index.
    const int32_t g = GROUPS::NUMGROUPS;
    // A line beginning with L describes a class for the first glyph of a pair, any other line one
    // for the second.
    GROUPS::GROUPLIST[size_t(g)].flags |= GROUPS::KERN_CLASS | (line[0] == 'L' ? GROUPS::KERN_1ST : GROUPS::KERN_2ND);
    // Skips the side letter and the character after it; the rest are glyph names separated by
    // blanks.
    std::istringstream words(line.substr(2));
    for (std::string w; words >> w;) ASSERT_EQ(GROUPS::GROUP_ADDGLYPH(w, g), 0);
  }
  // Selects the file as save() does, but save() itself cannot be used because it loads the small
  // base font.
  ZELK3H::TRANSPATH = big.path().string();
  ZELK3H::METRICS.FEATUREFILES = 1;
  ZELK3H::METRICS.LAYOUTSTATE |= 1;
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  ZELK3H::OTRECORD.COUNT = 1;
  ZELK3H::OTRECORD.setName(1, "bigkern");
  std::string shown;
  TTHMOD::FEATUREERRORDIALOG = [&](const std::string& details) {
    shown = details;
    return true;
  };
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, saved.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_EQ(shown, "");
  // Setting this variable to a path keeps a copy of the fonts and inputs. It is made before the
  // comparison, so it exists even when that fails.
  if (const char* keep = std::getenv("ZELK_KEEP_LARGE")) fs::copy(big.path(), keep, fs::copy_options::recursive);
  std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "compare_shaping.py").string());
  for (const fs::path& a : {font, saved, big / "big.fea", big / "big.txt"}) cmd += " " + zelktest::shellQuote(a.string());
  zelktest::runCommand(cmd, &out);
  EXPECT_EQ(out, "ok\n");
}

}  // namespace
