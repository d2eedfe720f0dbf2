// Opening and saving the shared fonts without an edit, and saves that must not touch the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "fontio/layout_seam.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/seams.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_save_support.h"
#include "variation/varimod_install.h"
#include "variation/varimod_model.h"
#include "variation/varimod_write.h"

namespace {

namespace fs = std::filesystem;

void initProgram() { zelktest::initFontProgram(VARIMOD::INSTALLVARIATIONHOOKS); }

bool haveTool(const std::string& name) { return zelktest::runCommand("command -v " + name + " >/dev/null 2>&1") == 0; }

// ots-sanitize takes the font (when the tool is installed); its output goes into dir.
void expectSanitized(const fs::path& font, const fs::path& dir) {
  if (!haveTool("ots-sanitize")) return;
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(font.string()) + " " +
                                     zelktest::shellQuote((dir / "ots.out").string()) + " 2>&1",
                                 &log),
            0)
      << log;
}

// hb-shape gives the same glyphs and positions for text in both fonts (when the tool is installed).
void expectShapedAlike(const fs::path& a, const fs::path& b, const std::string& text) {
  if (!haveTool("hb-shape")) return;
  std::string sa, sb;
  zelktest::runCommand("hb-shape --no-glyph-names " + zelktest::shellQuote(a.string()) + " " + zelktest::shellQuote(text), &sa);
  zelktest::runCommand("hb-shape --no-glyph-names " + zelktest::shellQuote(b.string()) + " " + zelktest::shellQuote(text), &sb);
  EXPECT_EQ(sa, sb);
}

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens a shared font and saves it into dir under outName; the save's result.
TTHMOD::TSAVERESULT openAndSave(const std::string& font, const fs::path& out) {
  initProgram();
  EXPECT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font << " stage " << TTHMOD::ETRACK;
  TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
  return TTHMOD::SAVEFONT(0, 0, out.string(), false, false);
}

class SaveRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveRoundTrip, KeepsWhatFontToolsAndShapersSee) {
  const std::string font = GetParam();
  zelktest::TempDir dir;
  const bool cff = fs::path(font).extension() == ".otf";
  const fs::path out = dir / (cff ? "out.otf" : "out.ttf");
  ASSERT_EQ(openAndSave(font, out), TTHMOD::TSAVERESULT::WRITTEN) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::ETRACK, 10);

  bool ok = false;
  const std::string report =
      zelktest::runPython(savetest::kCompareScript, {zelktest::fontPath(font).string(), out.string()}, &ok);
  EXPECT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n") << font;

  expectSanitized(out, dir.path());
  expectShapedAlike(zelktest::fontPath(font), out, "Hello, World! \xC3\x84rger 123 fi");
}

INSTANTIATE_TEST_SUITE_P(SharedFonts, SaveRoundTrip,
                         ::testing::Values("NotoSansLycian-Regular.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf",
                                           "quad-tricky.ttf", "var-2axes.ttf", "Inter-roman.var.ttf", "colr-v0.ttf",
                                           "colr-v1.ttf", "sbix-2strikes.ttf", "svg-docs.ttf", "TwemojiMozilla.ttf",
                                           "LeagueSpartan-Regular.otf", "StandardSymbolsPS.otf"),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

TEST(SaveFailure, AFailingStageLeavesTheOldFileAndNoTemporaryFile) {
  for (int32_t stage : {1, 2000, 4, 56, 59, 61, 7, 8, 9}) {
    zelktest::TempDir dir;
    const fs::path out = dir / "font.ttf";
    { std::ofstream(out) << "old contents"; }
    TTHMOD::SAVEFAULTSEAM = [stage](int32_t s) { return s == stage; };
    EXPECT_EQ(openAndSave("NotoSansLycian-Regular.ttf", out), TTHMOD::TSAVERESULT::FAILED) << stage;
    TTHMOD::SAVEFAULTSEAM = nullptr;
    EXPECT_EQ(TTHMOD::ETRACK, stage);
    EXPECT_EQ(fileText(out), "old contents") << stage;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << stage;
  }
}

TEST(SaveFailure, ATargetInAMissingFolderFailsWithoutWriting) {
  zelktest::TempDir dir;
  const fs::path out = dir / "missing" / "font.ttf";
  EXPECT_EQ(openAndSave("NotoSansLycian-Regular.ttf", out), TTHMOD::TSAVERESULT::FAILED);
  EXPECT_FALSE(fs::exists(out));
}

TEST(SaveFailure, ASuccessfulSaveReplacesTheOldFileKeepingItsMode) {
  zelktest::TempDir dir;
  const fs::path out = dir / "font.ttf";
  { std::ofstream(out) << "old contents"; }
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(openAndSave("NotoSansLycian-Regular.ttf", out), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_NE(fileText(out), "old contents");
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A layout compiler that always reports one error.
struct FailingCompiler {
  FailingCompiler() {
    auto& lc = OTMOD::LAYOUTCOMPILER();
    lc.CREATEOT_CLASSES = [](uint16_t) { return 1; };
    lc.CREATEOT_1 = [](uint16_t) { return 0; };
    lc.CREATEOT_2 = [](int32_t, uint16_t) { return 0; };
    lc.CREATEOT_GDEF = [](uint16_t) {};
    lc.OTERROR = [] { return std::string("line 3: unknown glyph"); };
    lc.WRITEGDEF = [](zelk::ByteWriter&, uint32_t&, uint16_t) { return false; };
    lc.WRITEOTTABLE = [](zelk::ByteWriter&, int32_t, uint32_t&, uint16_t) { return false; };
  }
  ~FailingCompiler() {
    OTMOD::LAYOUTCOMPILER() = OTMOD::TLAYOUTCOMPILER{};
    TTHMOD::FEATUREERRORDIALOG = nullptr;
  }
};

TEST(SaveFeatureErrors, CancelWritesNothingAndIsNotReportedAsWritten) {
  initProgram();
  FailingCompiler compiler;
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("NotoSansLycian-Regular.ttf").string(), 0));
  ZELK3H::METRICS.FEATUREFILES = 1;
  ZELK3H::METRICS.LAYOUTSTATE |= 1;
  ZELK3H::OTRECORD.COUNT = 1;
  std::string shown;
  TTHMOD::FEATUREERRORDIALOG = [&](const std::string& details) {
    shown = details;
    return false;
  };
  zelktest::TempDir dir;
  TTHMOD::OUTPUTTYPE = 0;
  zelktest::clearMessages();
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, (dir / "f.ttf").string(), false, false), TTHMOD::TSAVERESULT::CANCELLED);
  EXPECT_FALSE(fs::exists(dir / "f.ttf"));
  EXPECT_EQ(shown, "line 3: unknown glyph\rIgnore and continue saving?");
  EXPECT_TRUE(zelktest::quietMessages().empty());
}

// Appended glyphs leave every glyph index as it was: the layout tables and the tables the
// program does not model are kept, and nothing is announced as lost.
TEST(SaveTableChoice, AddedGlyphsKeepGlyphIndexedAndUnlistedTables) {
  zelktest::TempDir dir;
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("LiberationSans-Regular.ttf").string(), 0));
  EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), "");
  TTHMOD::GLYPHDATA[TTHMOD::NUMGLYPHS] = TTHMOD::TGLYPHDATA{};
  TTHMOD::HMTXW()[TTHMOD::NUMGLYPHS + 1] = TTHMOD::HMTXW()[1];
  UNISTORE::USSTARTNEW();
  UNISTORE::USENDNEW();
  ++TTHMOD::NUMGLYPHS;
  EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE(), "");
  TTHMOD::OUTPUTTYPE = 0;
  const fs::path out = dir / "added.ttf";
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string tags = zelktest::runPython(
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\nprint(' '.join(sorted(f.keys())), "
      "f['maxp'].numGlyphs)\n",
      {out.string()}, &ok);
  EXPECT_TRUE(ok) << tags;
  for (const char* tag : {"FFTM", "GDEF", "GPOS", "GSUB", "fpgm", "prep", "cvt", "kern", "gasp"})
    EXPECT_NE(tags.find(tag), std::string::npos) << tags;
  EXPECT_NE(tags.find(" 2621"), std::string::npos) << tags;
}

TEST(SaveTableChoice, WrittenGvarMakesTheMetricsVariationsAnewOnceAdvancesVary) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("Inter-roman.var.ttf").string(), 0));
  TTHMOD::OUTPUTTYPE = 0;
  auto tags = TTHMOD::DROPPEDTABLES();
  EXPECT_TRUE(tags.empty());
  // gvar written anew: HVAR still holds while no master moves an advance differently.
  VARIMOD::FORCEVARREWRITE = true;
  EXPECT_TRUE(TTHMOD::DROPPEDTABLES().empty());
  VARIMOD::FORCEVARREWRITE = false;
  uint16_t g = 0;
  while (g < TTHMOD::NUMGLYPHS && !VARIMOD::GLYPHHASMASTER(g)) ++g;
  ASSERT_LT(g, TTHMOD::NUMGLYPHS);
  auto& deltas = VARIMOD::GLYPHVAR()[g].MasterDeltas[0];
  deltas[deltas.size() - 3] = {25, 0};  // the advance point: HVAR is made anew, nothing dropped
  EXPECT_TRUE(TTHMOD::DROPPEDTABLES().empty());
  // Without the variation subsystem's answers a gvar written by a hook of its own drops HVAR.
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("Inter-roman.var.ttf").string(), 0));
  const auto kept = TTHMOD::METRICVARIATIONSKEPT;
  const auto rebuild = TTHMOD::REBUILDHVAR;
  TTHMOD::METRICVARIATIONSKEPT = nullptr;
  TTHMOD::REBUILDHVAR = nullptr;
  auto& hook = TTHMOD::TABLEHOOK(TTHMOD::TAG("gvar"));
  hook.WANTED = [] { return true; };
  hook.WRITE = [](zelk::ByteWriter&, uint16_t) { return uint32_t(0); };
  ZELK3H::METRICS.VARSTATE = 3;
  tags = TTHMOD::DROPPEDTABLES();
  hook = TTHMOD::TTABLEHOOK{};
  TTHMOD::METRICVARIATIONSKEPT = kept;
  TTHMOD::REBUILDHVAR = rebuild;
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(std::string(tags[0].data(), 4), "HVAR");
}

// HVAR and GDEF's variation store refer to the axes of fvar: a save that leaves fvar out (the
// variations switched off or removed; the save command switches them off for an .otf) leaves HVAR
// out and writes the positioning tables at the default location, and the font passes the
// sanitizer and shapes as the variable font does at its default.
TEST(SaveTableChoice, NoFvarNoMetricsVariations) {
  struct Case {
    uint8_t varState;
    uint8_t outputType;
    bool cleared;  // the variation data removed, as converting to cubic curves does
    bool hvarKept;
  };
  const Case cases[] = {
      {3, 0, false, true}, {0, 0, false, false}, {0, 1, false, false}, {0, 1, true, false}, {0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "state " << int(c.varState) << " output " << int(c.outputType)
                                      << (c.cleared ? " cleared" : ""));
    zelktest::TempDir dir;
    initProgram();
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("Inter-roman.var.ttf").string(), 0));
    if (c.cleared) VARIMOD::CLEAR_VARS();
    ZELK3H::METRICS.VARSTATE = c.varState;
    TTHMOD::OUTPUTTYPE = c.outputType;
    const auto dropped = TTHMOD::DROPPEDTABLES();
    const bool hvarDropped =
        std::find(dropped.begin(), dropped.end(), TTHMOD::TAG("HVAR")) != dropped.end();
    EXPECT_EQ(hvarDropped, !c.hvarKept);
    const fs::path out = dir / (c.outputType == 1 ? "f.otf" : "f.ttf");
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    bool ok = false;
    const std::string tags = zelktest::runPython(
        "import sys\nfrom fontTools.ttLib import TTFont\nprint(' '.join(sorted(TTFont(sys.argv[1]).keys())))\n",
        {out.string()}, &ok);
    EXPECT_TRUE(ok) << tags;
    EXPECT_EQ(tags.find("HVAR") != std::string::npos, c.hvarKept) << tags;
    EXPECT_EQ(tags.find("fvar") != std::string::npos, c.hvarKept) << tags;
    expectSanitized(out, dir.path());
    expectShapedAlike(zelktest::fontPath("Inter-roman.var.ttf"), out, "AV Wa To fi 123");
  }
}

}  // namespace

namespace {

TEST(SaveChecksums, TheFilePassRestoresEveryChecksum) {
  zelktest::TempDir dir;
  const fs::path out = dir / "f.ttf";
  ASSERT_EQ(openAndSave("NotoSansLycian-Regular.ttf", out), TTHMOD::TSAVERESULT::WRITTEN);
  auto bytes = *zelk::readWholeFile(out);
  const std::vector<uint8_t> good = bytes;
  // Spoil the directory's checksums and the head adjustment, then run the pass over the file.
  for (uint16_t i = 0; i < TTHMOD::NUMTABLES; ++i) zelk::putBE32(bytes.data() + 12 + 16 * i + 4, 0);
  zelk::putBE32(bytes.data() + TTHMOD::TABLEDIR[TTHMOD::WRITEINDEX(TTHMOD::TAG("head"))].offset() + 8, 0);
  ASSERT_TRUE(zelk::writeFileAtomic(out, bytes.data(), bytes.size()));
  ASSERT_TRUE(TTHMOD::WRITECHECKS(out.string()));
  EXPECT_EQ(*zelk::readWholeFile(out), good);
}


// The opened font's tables stay available from its work copy whatever becomes of its file: saved
// over, then replaced by something else or removed, the font saves the same bytes again.
TEST(SaveOverOpened, TheWorkCopyOutlivesTheOpenedFile) {
  initProgram();
  zelktest::TempDir dir;
  const fs::path font = dir / "f.ttf", first = dir / "first.ttf";
  fs::copy_file(zelktest::fontPath("DejaVuSans.ttf"), font);
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << "stage " << TTHMOD::ETRACK;
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, first.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  const std::string saved = fileText(first);
  const struct {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"saved over itself", [&] { ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, font.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN); }},
      {"rewritten in place by another program", [&] { std::ofstream(font, std::ios::binary | std::ios::trunc) << "not a font"; }},
      {"removed", [&] { fs::remove(font); }},
  };
  for (const auto& s : steps) {
    s.change();
    const fs::path again = dir / "again.ttf";
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, again.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << s.what;
    EXPECT_TRUE(fileText(again) == saved) << s.what;
  }
}

}  // namespace
