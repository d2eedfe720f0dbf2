// Fonts saved with feature files shape like the same font with the same features compiled by
// fontTools feaLib: each fixture is a feature file (or several) with a hand-written twin; the
// saved font must give the twin's hb-shape output over the fixture's word list and pass
// ots-sanitize and a strict layout validator. The fixture font is made by a script with glyph
// ids deliberately not in name order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
const fs::path FIXTURES = fs::path(ZELK_SOURCE_DIR) / "tests" / "layout" / "features";

struct Fixture {
  const char* name;                // twin NAME.fea, words NAME.txt
  std::vector<std::string> files;  // feature files, in this order
  std::vector<std::string> hb;     // hb-shape options
  const char* errors;              // expected in the error text ("" = no error dialog)
};

class FeatureFixtures : public ::testing::Test {
 protected:
  static zelktest::TempDir* dir;
  static fs::path base;

  static void SetUpTestSuite() {
    dir = new zelktest::TempDir;
    base = dir->path() / "fixture.ttf";
    std::string out;
    const int rc = zelktest::runCommand(
        "/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "make_font.py").string()) + " " +
            zelktest::shellQuote(base.string()),
        &out);
    ASSERT_EQ(rc, 0) << out;
    fs::create_directories(dir->path() / "opentype");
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
  void TearDown() override {
    TTHMOD::FEATUREERRORDIALOG = nullptr;
    ZELK3H::METRICS.FEATUREFILES = 0;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  }

  // Opens the fixture font, selects the files and saves; the error text shown ("" = none).
  static std::string save(const std::vector<std::string>& files, const fs::path& out, bool ignore = true,
                          TTHMOD::TSAVERESULT expect = TTHMOD::TSAVERESULT::WRITTEN) {
    EXPECT_TRUE(TTHMOD::LOADFONT(base.string(), 0));
    ZELK3H::TRANSPATH = dir->path().string();
    ZELK3H::METRICS.FEATUREFILES = 1;
    ZELK3H::METRICS.LAYOUTSTATE |= 1;
    ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
    ZELK3H::OTRECORD.COUNT = int32_t(files.size());
    for (size_t k = 0; k < files.size(); ++k) ZELK3H::OTRECORD.setName(int(k + 1), files[k]);
    std::string shown;
    TTHMOD::FEATUREERRORDIALOG = [&](const std::string& details) {
      shown = details;
      return ignore;
    };
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), expect);
    return shown;
  }

  static std::string compare(const fs::path& saved, const std::string& twin, const std::string& words,
                             const std::vector<std::string>& hb) {
    std::string cmd = "/usr/bin/python3 " + zelktest::shellQuote((FIXTURES / "compare_shaping.py").string());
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
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp"}, ""},
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp", "--script=latn", "--language=tr"}, ""},
      {"langsys", {"langsys", "langtrk"}, {"--features=+smcp", "--script=latn", "--language=de"}, ""},
      {"dups", {"dups"}, {}, "GPOS lookup 1: Duplicate rule ignored\r"},
      {"errors", {"errors"}, {}, "Unknown glyph: nosuchglyph\r"},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const fs::path out = dir->path() / (std::string(f.name) + "-saved.ttf");
    const std::string shown = save(f.files, out);
    if (*f.errors == 0) EXPECT_EQ(shown, "");
    else EXPECT_NE(shown.find(f.errors), std::string::npos) << shown;
    EXPECT_EQ(compare(out, (FIXTURES / (std::string(f.name) + ".fea")).string(),
                      (FIXTURES / (std::string(f.name) + ".txt")).string(), f.hb),
              "ok\n");
  }
}

TEST_F(FeatureFixtures, CancelLeavesTheTargetUntouched) {
  const fs::path out = dir->path() / "cancel.ttf";
  fs::copy_file(base, out, fs::copy_options::overwrite_existing);
  std::ifstream in(out, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string shown = save({"liga", "errors"}, out, false, TTHMOD::TSAVERESULT::CANCELLED);
  EXPECT_NE(shown.find("errors:\rUnknown glyph: nosuchglyph\r"), std::string::npos) << shown;
  std::ifstream again(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

}  // namespace
