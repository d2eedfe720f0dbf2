// What an unedited save keeps of a font's names: every name record as it came (one whose text is
// only spaces included), and every glyph name, save those the font repeats, makes longer than 63
// characters or gives glyph 0 otherwise than .notdef: those glyphs are renamed as the font is
// opened, the notice after opening lists them, and the save writes the names the notice gave
// (checked with fontTools, tests/fontio/names_compare.py, and ots-sanitize).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_post.h"
#include "fontio/tthmod_savefont.h"
#include "model/zelk3h_records.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

const std::string LONG1 = std::string(49, 'k') + "." + std::string(20, 'z');
const std::string LONG2 = LONG1.substr(0, 63) + "yyyyyyy";
const std::string LONG3(70, 'q');

void open(const fs::path& font) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << font << " stage " << TTHMOD::ETRACK;
}

// Glyph 0 and the glyphs whose names repeat an earlier one are renamed as the font opens, with the
// glyph number after one dot; the long names are cut. The program shows the names the save writes.
TEST(NamesKept, GlyphsRenamedAsTheFontOpensAreListed) {
  open(zelktest::fontPath("fixtures/glyph-names.ttf"));
  const struct {
    uint16_t glyph;
    std::string was, now;
    bool cut, repeated;
    uint16_t other;
  } want[] = {
      {0, "nonmarkingreturn", ".notdef", false, false, 0},
      {2, "a", "a.2", false, true, 1},
      {3, ".notdef", ".notdef.3", false, true, 0},
      {4, LONG1, LONG1.substr(0, 63), true, false, 0},
      {5, LONG2, std::string(49, 'k') + ".5", true, true, 4},
      {6, LONG3, LONG3.substr(0, 63), true, false, 0},
      {8, "c.", "c.8", false, true, 7},
  };
  ASSERT_EQ(TTHMOD::GLYPHRENAMES.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    const TTHMOD::TGLYPHRENAME& r = TTHMOD::GLYPHRENAMES[k];
    SCOPED_TRACE("glyph " + std::to_string(want[k].glyph));
    EXPECT_EQ(r.glyph, want[k].glyph);
    EXPECT_EQ(r.was, want[k].was);
    EXPECT_EQ(r.now, want[k].now);
    EXPECT_EQ(r.cut, want[k].cut);
    EXPECT_EQ(r.repeated, want[k].repeated);
    EXPECT_EQ(r.other, want[k].other);
    if (r.glyph > 0) EXPECT_EQ(ZELK3H::OTPS().name(r.glyph), r.now);
  }
  EXPECT_EQ(ZELK3H::OTPS().name(1), "a");
  EXPECT_EQ(ZELK3H::OTPS().name(7), "c.");
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_EQ(notice,
            "The font's glyph names (post table) had to change: 7 glyphs are renamed, as every glyph has a name of its "
            "own here, of at most 63 characters.\n"
            "\n- 3 glyphs have the name of an earlier glyph, and take their glyph number after a dot;"
            "\n- 3 glyphs have names longer than 63 characters, cut to 63 (one of them then has an earlier glyph's "
            "name, and takes its glyph number too);"
            "\n- glyph 0 is named 'nonmarkingreturn': the first glyph is always .notdef.\n"
            "\nGlyph 0: 'nonmarkingreturn' is now '.notdef'"
            "\nGlyph 2: 'a' is glyph 1's name; now 'a.2'"
            "\nGlyph 3: '.notdef' is glyph 0's name; now '.notdef.3'"
            "\nGlyph 4: a name of 70 characters, now '" + LONG1.substr(0, 63) + "'"
            "\nGlyph 5: a name of 70 characters, which cut to 63 is glyph 4's name; now '" + std::string(49, 'k') + ".5'"
            "\nGlyph 6: a name of 70 characters, now '" + LONG3.substr(0, 63) + "'"
            "\nGlyph 8: 'c.' is glyph 7's name; now 'c.8'"
            "\n\nSaving writes the new names.");
  // the same names in a CFF charset, whose glyph 0 is .notdef
  open(zelktest::fontPath("fixtures/glyph-names.otf"));
  std::vector<uint16_t> glyphs;
  for (const TTHMOD::TGLYPHRENAME& r : TTHMOD::GLYPHRENAMES) glyphs.push_back(r.glyph);
  EXPECT_EQ(glyphs, (std::vector<uint16_t>{2, 3, 4, 5, 6, 8}));
  EXPECT_EQ(TTHMOD::OPENNOTICE().rfind("The font's glyph names (CFF table) had to change: 6 glyphs are renamed", 0), 0u)
      << TTHMOD::OPENNOTICE();
  EXPECT_EQ(ZELK3H::OTPS().name(5), std::string(49, 'k') + ".5");
  // a font whose names need nothing says nothing of them
  open(zelktest::fontPath("fixtures/cff-stems.otf"));
  EXPECT_TRUE(TTHMOD::GLYPHRENAMES.empty());
  EXPECT_EQ(TTHMOD::GLYPHRENAMENOTICE(), "");
}

// Glyphs whose post names are empty take the name of their character, or "glyph" and their number,
// never one another glyph has; the notice lists them with the other renamed glyphs, and the save
// writes those names.
TEST(NamesKept, GlyphsWithEmptyNamesAreNamedAndListed) {
  open(zelktest::fontPath("fixtures/glyph-names-empty.ttf"));
  const struct {
    uint16_t glyph;
    std::string now;
  } want[] = {{2, "B"}, {3, "glyph3"}, {4, "C.4"}, {6, "glyph6.6"}, {8, "uni1F600"}};
  ASSERT_EQ(TTHMOD::GLYPHRENAMES.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    const TTHMOD::TGLYPHRENAME& r = TTHMOD::GLYPHRENAMES[k];
    SCOPED_TRACE("glyph " + std::to_string(want[k].glyph));
    EXPECT_EQ(r.glyph, want[k].glyph);
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(r.was, "");
    EXPECT_EQ(r.now, want[k].now);
    EXPECT_EQ(ZELK3H::OTPS().name(r.glyph), r.now);
  }
  EXPECT_EQ(ZELK3H::OTPS().name(5), "C");
  EXPECT_EQ(ZELK3H::OTPS().name(7), "glyph6");
  EXPECT_EQ(TTHMOD::OPENNOTICE(),
            "The font's glyph names (post table) had to change: 5 glyphs are renamed, as every glyph has a name of its "
            "own here, of at most 63 characters.\n"
            "\n- 5 glyphs have empty names: each is named after its character (the character's name, or uni and its "
            "code) or, without one, glyph and its number.\n"
            "\nGlyph 2: an empty name; now 'B'"
            "\nGlyph 3: an empty name; now 'glyph3'"
            "\nGlyph 4: an empty name; now 'C.4'"
            "\nGlyph 6: an empty name; now 'glyph6.6'"
            "\nGlyph 8: an empty name; now 'uni1F600'"
            "\n\nSaving writes the new names.");
}

// Saved unedited (.ttf, .otf, and through a glyph data file), the font keeps every name record,
// the two of spaces alone included, and its glyph names, save the ones the notice gave (the empty
// ones among them).
TEST(NamesKept, UneditedSaveKeepsEveryRecordAndTheNamesTheNoticeGave) {
  const std::string renamed =
      "glyph 2: 'a' -> 'a.2'\n"
      "glyph 3: '.notdef' -> '.notdef.3'\n"
      "glyph 4: '" + LONG1 + "' -> '" + LONG1.substr(0, 63) + "'\n"
      "glyph 5: '" + LONG2 + "' -> '" + std::string(49, 'k') + ".5'\n"
      "glyph 6: '" + LONG3 + "' -> '" + LONG3.substr(0, 63) + "'\n"
      "glyph 8: 'c.' -> 'c.8'\n";
  const std::string first = "glyph 0: 'nonmarkingreturn' -> '.notdef'\n";
  const std::string emptyNamed =
      "glyph 2: '' -> 'B'\nglyph 3: '' -> 'glyph3'\nglyph 4: '' -> 'C.4'\nglyph 6: '' -> 'glyph6.6'\n"
      "glyph 8: '' -> 'uni1F600'\nglyph names: 9 glyphs, 5 renamed";
  const struct {
    const char* source;
    const char* out;
    bool throughGlyphData;
    std::string records, names;
  } cases[] = {
      {"glyph-names.ttf", "out.ttf", false, "16 in the source, 16", first + renamed + "glyph names: 10 glyphs, 7 renamed"},
      {"glyph-names.ttf", "out.otf", false, "16 in the source, 16", first + renamed + "glyph names: 10 glyphs, 7 renamed"},
      {"glyph-names.ttf", "out.ttf", true, "16 in the source, 16", first + renamed + "glyph names: 10 glyphs, 7 renamed"},
      {"glyph-names.otf", "out.otf", false, "14 in the source, 14", renamed + "glyph names: 10 glyphs, 6 renamed"},
      {"glyph-names-empty.ttf", "out.ttf", false, "16 in the source, 16", emptyNamed},
      {"glyph-names-empty.ttf", "out.otf", false, "16 in the source, 16", emptyNamed},
      {"glyph-names-empty.ttf", "out.ttf", true, "16 in the source, 16", emptyNamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " as " + c.out + (c.throughGlyphData ? " through a glyph data file" : ""));
    const fs::path source = zelktest::fontPath(std::string("fixtures/") + c.source);
    zelktest::TempDir dir;
    open(source);
    const fs::path out = dir / c.out;
    if (c.throughGlyphData) {
      const fs::path gfs = dir / "font.gfs";
      ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
      ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ);
    }
    TTHMOD::OUTPUTTYPE = out.extension() == ".otf" ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    std::string report;
    const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tests/fontio/names_compare.py " +
                                            zelktest::shellQuote(source.string()) + " " + zelktest::shellQuote(out.string()),
                                        &report);
    EXPECT_EQ(rc, 0) << report;
    EXPECT_NE(report.find("name records: " + c.records + " in the saved font, 0 differ\n"), std::string::npos) << report;
    EXPECT_NE(report.find(c.names + ", the saved names unique: yes\n"), std::string::npos) << report;
    std::string ots;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " " +
                                       zelktest::shellQuote((dir / "ots").string()) + " 2>&1",
                                   &ots),
              0)
        << ots;
  }
}

}  // namespace
