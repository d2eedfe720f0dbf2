// The font's own layout tables that a save copies as they came, named with the feature tags of
// their FeatureLists (as fontTools reads them), for the question asked before feature files
// replace them; a damaged list is never read past its table and leaves the table named alone.
#include <gtest/gtest.h>

#include "fontio/layout_seam.h"
#include "fontio/tthmod_featurelist.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "layout/otmod_driver.h"
#include "support/program_init.h"
#include "test_load_util.h"

namespace {

// fontTools' feature tags of a font's GSUB and GPOS, each once in list order, spaces around a tag
// left out, as "GSUB: a, b; GPOS: c" (a table without features named alone), then "; GDEF" when
// the font has one and `gdef` asks for it.
std::string fontToolsLayout(const std::string& font, bool gdef = true) {
  bool ok = false;
  const std::string out = zelktest::runPython(
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); parts = []\n"
      "for t in ('GSUB', 'GPOS'):\n"
      "    if t not in f: continue\n"
      "    tags = []\n"
      "    fl = f[t].table.FeatureList\n"
      "    for r in (fl.FeatureRecord if fl else []):\n"
      "        if r.FeatureTag.strip() not in tags: tags.append(r.FeatureTag.strip())\n"
      "    parts.append(t + (': ' + ', '.join(tags) if tags else ''))\n"
      "if 'GDEF' in f and sys.argv[2] == '1': parts.append('GDEF')\n"
      "print('; '.join(parts), end='')\n",
      {zelktest::fontPath(font).string(), gdef ? "1" : "0"}, &ok);
  EXPECT_TRUE(ok) << font;
  return out;
}

std::string tagsText(const std::vector<uint8_t>& table) {
  std::vector<std::string> tags;
  if (!TTHMOD::FEATURELISTTAGS(table.data(), table.size(), tags)) return "unreadable";
  std::string s;
  for (const std::string& t : tags) s += (s.empty() ? "" : ", ") + t;
  return s;
}

TEST(FeatureListTags, AsFontToolsReadsThem) {
  for (const char* font : {"DejaVuSans.ttf", "LeagueSpartan-Regular.otf", "Cantarell-Regular.otf", "cid-keyed.otf"}) {
    std::string ours;
    for (const char* t : {"GSUB", "GPOS"}) {
      const std::string tags = tagsText(zelktest::fontTable(font, t));
      ours += std::string(ours.empty() ? "" : "; ") + t + (tags.empty() ? "" : ": " + tags);
    }
    EXPECT_EQ(ours, fontToolsLayout(font, false)) << font;
  }
}

TEST(FeatureListTags, DamagedListsAreNotReadPastTheTable) {
  const std::vector<uint8_t> whole = zelktest::fontTable("DejaVuSans.ttf", "GSUB");
  ASSERT_GT(whole.size(), 10u);
  const uint16_t featureList = zelk::getBE16(whole.data() + 6);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* tags;
  };
  std::vector<Case> cases;
  cases.push_back({"cut inside the header", {whole.begin(), whole.begin() + 7}, "unreadable"});
  cases.push_back({"cut inside the feature records", {whole.begin(), whole.begin() + featureList + 5}, "unreadable"});
  std::vector<uint8_t> far = whole;
  zelk::putBE16(far.data() + 6, 0xFFF0);
  cases.push_back({"feature list beyond the table", far, "unreadable"});
  std::vector<uint8_t> none = whole;
  zelk::putBE16(none.data() + 6, 0);
  cases.push_back({"no feature list", none, ""});
  std::vector<uint8_t> odd = whole;  // the first record's tag " RQD" with a control byte in it
  odd[featureList + 2 + 1] = 0x01;
  cases.push_back({"a tag that is no text", odd, "?QD, aalt, case, ccmp, dlig, fina, hlig, init, liga, locl, medi, rlig, salt"});
  for (const Case& c : cases) EXPECT_EQ(tagsText(c.bytes), c.tags) << c.what;
  std::vector<std::string> tags{"x"};
  EXPECT_FALSE(TTHMOD::FEATURELISTTAGS(nullptr, 100, tags));
  EXPECT_TRUE(tags.empty());
}

// The layout compiler installed for one test.
struct InstalledCompiler {
  InstalledCompiler() { OTMOD::INSTALLLAYOUTCOMPILER(); }
  ~InstalledCompiler() {
    OTMOD::LAYOUTCOMPILER() = OTMOD::TLAYOUTCOMPILER{};
    ZELK3H::METRICS.FEATUREFILES = 0;
  }
};

TEST(KeptLayout, NamedWhileTheSaveCopiesThemAndAskedAboutOnlyThen) {
  zelktest::initFontProgram();
  InstalledCompiler compiler;
  ASSERT_TRUE(OTMOD::LAYOUTCOMPILER().installed());
  for (const char* font : {"LiberationSans-Regular.ttf", "LeagueSpartan-Regular.otf"}) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
    const std::string expected = fontToolsLayout(font);
    EXPECT_EQ(TTHMOD::KEPTLAYOUTTABLES(), expected) << font;
    const std::string question = TTHMOD::REPLACELAYOUTQUESTION();
    EXPECT_NE(question.find("\r\nNOTE: These tables will be lost: " + expected + "\r\n\r\nDo you want to continue?"),
              std::string::npos)
        << question;
  }
  // feature files already replace the layout: nothing left to lose
  ZELK3H::METRICS.FEATUREFILES = 1;
  EXPECT_EQ(TTHMOD::KEPTLAYOUTTABLES(), "");
  EXPECT_EQ(TTHMOD::REPLACELAYOUTQUESTION(), "");
  // 'OpenType' switched off in the font options: the save drops them anyway
  ZELK3H::METRICS.FEATUREFILES = 0;
  ZELK3H::METRICS.LAYOUTSTATE = 2;
  EXPECT_EQ(TTHMOD::KEPTLAYOUTTABLES(), "");
  ZELK3H::METRICS.LAYOUTSTATE = 3;
  // without a compiler the save keeps the layout whatever the option says: no question
  OTMOD::LAYOUTCOMPILER() = OTMOD::TLAYOUTCOMPILER{};
  ZELK3H::METRICS.FEATUREFILES = 1;
  EXPECT_EQ(TTHMOD::KEPTLAYOUTTABLES(), fontToolsLayout("LeagueSpartan-Regular.otf"));
  EXPECT_EQ(TTHMOD::REPLACELAYOUTQUESTION(), "");
}

TEST(KeptLayout, ATableWithADamagedFeatureListIsNamedAlone) {
  zelktest::initFontProgram();
  zelktest::TempDir dir;
  loadtest::FontBytes f("LiberationSans-Regular.ttf");
  f.put16(f.table("GSUB").offset + 6, 0xFFF0);
  ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir, "damaged.ttf").string(), 0));
  const std::string expected = fontToolsLayout("LiberationSans-Regular.ttf");
  EXPECT_EQ(TTHMOD::KEPTLAYOUTTABLES(), "GSUB" + expected.substr(expected.find("; GPOS")));
}

}  // namespace
