// Fonts with one damaged field: head fields the save writes are refused on opening with the reason
// or written valid; copied tables with a damaged header are named after opening and after saving,
// and copied as they came; a damaged LTSH is named and left out. Sound fonts open and save without
// a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_load_util.h"

namespace {

namespace fs = std::filesystem;
using loadtest::FontBytes;

// The bytes of table `tag` in a font file.
std::vector<uint8_t> tableBytes(const FontBytes& f, const std::string& tag) {
  const loadtest::Table& t = f.table(tag);
  return std::vector<uint8_t>(f.bytes.begin() + t.offset, f.bytes.begin() + t.offset + t.length);
}

struct Damage {
  const char* what;
  const char* font;
  std::function<void(FontBytes&)> patch;
  // refused on opening: the words of the reason; else opened
  const char* refusal;
  // opened: the tag named after opening and after saving ("" for none)
  const char* named;
};

void put16(const char* tag, uint32_t at, uint16_t v, FontBytes& f) { f.put16(f.table(tag).offset + at, v); }

const std::vector<Damage>& damages() {
  static const std::vector<Damage> list = {
      {"unitsPerEm 32768 (CFF)", "Cantarell-Regular.otf", [](FontBytes& f) { put16("head", 18, 32768, f); },
       "unitsPerEm is 32768, outside the range 16 to 16384", ""},
      {"unitsPerEm 0", "quad-tricky.ttf", [](FontBytes& f) { put16("head", 18, 0, f); }, "unitsPerEm is 0", ""},
      {"unitsPerEm 15", "quad-tricky.ttf", [](FontBytes& f) { put16("head", 18, 15, f); }, "unitsPerEm is 15", ""},
      {"indexToLocFormat 256 (TrueType)", "quad-tricky.ttf", [](FontBytes& f) { put16("head", 50, 256, f); },
       "indexToLocFormat is 256", ""},
      {"indexToLocFormat 2 (TrueType)", "LiberationSans-Regular.ttf", [](FontBytes& f) { put16("head", 50, 2, f); },
       "indexToLocFormat is 2", ""},
      {"GPOS majorVersion 0x0100", "LiberationSans-Regular.ttf", [](FontBytes& f) { put16("GPOS", 0, 0x0100, f); },
       nullptr, "GPOS"},
      {"GDEF glyph class definition past the end", "LiberationSans-Regular.ttf",
       [](FontBytes& f) { put16("GDEF", 4, 0xFFF0, f); }, nullptr, "GDEF"},
      {"GSUB feature list past the end (CFF)", "Cantarell-Regular.otf", [](FontBytes& f) { put16("GSUB", 6, 0xFFF0, f); },
       nullptr, "GSUB"},
      {"GSUB majorVersion 0", "DejaVuSans.ttf", [](FontBytes& f) { put16("GSUB", 0, 0, f); }, nullptr, "GSUB"},
      {"MATH variants past the end", "DejaVuSans.ttf",
       [](FontBytes& f) { put16("MATH", 8, uint16_t(f.table("MATH").length), f); }, nullptr, "MATH"},
      // an offset to the table's last two bytes still points inside it
      {"GDEF offset to its last bytes", "LiberationSans-Regular.ttf",
       [](FontBytes& f) { put16("GDEF", 6, uint16_t(f.table("GDEF").length - 2), f); }, nullptr, ""},
  };
  return list;
}

class DamagedFields : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  zelktest::TempDir dir_;
};

TEST_F(DamagedFields, RefusedWithTheReasonOrNamedAfterOpeningAndSaving) {
  for (const Damage& d : damages()) {
    FontBytes f(d.font);
    d.patch(f);
    const bool cff = fs::path(d.font).extension() == ".otf";
    const fs::path in = f.write(dir_, cff ? "in.otf" : "in.ttf");
    const bool opened = TTHMOD::LOADFONT(in.string(), 0);
    if (d.refusal) {
      EXPECT_FALSE(opened) << d.what;
      EXPECT_EQ(TTHMOD::ETRACK, 6) << d.what;
      const std::string reason = TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
      EXPECT_NE(reason.find("Its head table is damaged: "), std::string::npos) << d.what << ": " << reason;
      EXPECT_NE(reason.find(d.refusal), std::string::npos) << d.what << ": " << reason;
      continue;
    }
    ASSERT_TRUE(opened) << d.what << " stage " << TTHMOD::ETRACK;
    const std::string tag = d.named;
    const std::string opening = TTHMOD::DAMAGEDCOPIESNOTICE();
    EXPECT_EQ(opening.empty(), tag.empty()) << d.what << ": " << opening;
    if (!tag.empty()) {
      EXPECT_EQ(opening.find(tag + ": its "), opening.find("damaged:\n") + 9) << d.what << ": " << opening;
      EXPECT_NE(opening.find("saving copies it as it came."), std::string::npos) << opening;
    }
    TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
    const fs::path out = dir_ / (cff ? "out.otf" : "out.ttf");
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << d.what;
    const std::string saving = TTHMOD::DAMAGEDSAVENOTICE();
    if (tag.empty()) {
      EXPECT_EQ(saving, "") << d.what;
    } else {
      EXPECT_EQ(saving.substr(0, saving.find('\n')), "This damaged table was copied as it came: " + tag + ".") << d.what;
      // copied as it came: nothing of it repaired
      const FontBytes saved(*zelk::readWholeFile(out));
      EXPECT_EQ(tableBytes(saved, tag), tableBytes(f, tag)) << d.what;
    }
  }
}

// indexToLocFormat is the writer's: CFF outlines get a value there is (the one the font came with
// when it is one), TrueType outlines the long offsets their loca is written with.
TEST_F(DamagedFields, IndexToLocFormatIsWrittenValid) {
  struct {
    const char* font;
    uint16_t read;
    const char* out;
    uint16_t written;
  } cases[] = {{"Cantarell-Regular.otf", 256, "out.otf", 0}, {"Cantarell-Regular.otf", 0xFFFF, "out.otf", 0},
               {"Cantarell-Regular.otf", 1, "out.otf", 1},   {"Cantarell-Regular.otf", 0, "out.otf", 0},
               {"quad-tricky.ttf", 0, "out.ttf", 1}};
  for (const auto& c : cases) {
    FontBytes f(c.font);
    put16("head", 50, c.read, f);
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, fs::path(c.font).extension() == ".otf" ? "in.otf" : "in.ttf").string(), 0))
        << c.read;
    EXPECT_EQ(TTHMOD::DAMAGEDCOPIESNOTICE(), "");
    TTHMOD::OUTPUTTYPE = fs::path(c.out).extension() == ".otf" ? 1 : 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, (dir_ / c.out).string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    const FontBytes saved(*zelk::readWholeFile(dir_ / c.out));
    EXPECT_EQ(saved.u16(saved.table("head").offset + 50), c.written) << c.font << " " << c.read << " " << c.out;
  }
}

// Sound fonts: no notice after opening or after saving.
TEST_F(DamagedFields, SoundFontsSayNothing) {
  for (const char* font : {"LiberationSans-Regular.ttf", "DejaVuSans.ttf", "Cantarell-Regular.otf", "LeagueSpartan-Regular.otf",
                           "TwemojiMozilla.ttf", "fixtures/var-layout.ttf", "fixtures/ui-names.ttf", "quad-tricky.ttf"}) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0)) << font;
    EXPECT_EQ(TTHMOD::DAMAGEDCOPIESNOTICE(), "") << font;
    const bool cff = fs::path(font).extension() == ".otf";
    TTHMOD::OUTPUTTYPE = cff ? 1 : 0;
    const fs::path out = dir_ / (cff ? "out.otf" : "out.ttf");
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << font;
    EXPECT_EQ(TTHMOD::DAMAGEDSAVENOTICE(), "") << font;
  }
}

// A damaged LTSH never stops a save: it is named after opening, named among the tables lost before
// either save, left out of it, and the saved fonts are sound.
TEST_F(DamagedFields, ADamagedLtshIsNamedAndLeftOut) {
  const std::string opening =
      "A table of the font is damaged:\nLTSH: it lists 20 glyphs where the font has 34.\n\nThe font works without it (it "
      "only spares old rasterizers some work): saving leaves it out.";
  for (const char* name : {"out.ttf", "out.otf"}) {
    ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/ltsh-damaged.ttf").string(), 0)) << TTHMOD::ETRACK;
    EXPECT_EQ(TTHMOD::DAMAGEDCOPIESNOTICE(), opening);
    EXPECT_EQ(TTHMOD::OPENNOTICE(), opening);
    TTHMOD::OUTPUTTYPE = fs::path(name).extension() == ".otf" ? 1 : 0;
    EXPECT_EQ(TTHMOD::LOSTTABLESNOTICE(),
              "A damaged table named after opening is left out: the font works without it.\r\nNOTE: These tables "
              "will be lost: LTSH\r\n")
        << name;
    const fs::path out = dir_ / name;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << name << " " << TTHMOD::ETRACK;
    EXPECT_EQ(TTHMOD::DAMAGEDSAVENOTICE(), "") << name;
    // the font no longer holds it: a later save asks nothing
    EXPECT_EQ(TTHMOD::LOSTTABLESNOTICE(), "") << name;
    const auto tables = zelktest::sfntTables(out);
    EXPECT_EQ(tables.count("LTSH"), 0u) << name;
    EXPECT_EQ(tables.count(TTHMOD::OUTPUTTYPE == 1 ? "CFF " : "prep"), 1u) << name;
    std::string ots;
    EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()) + " 2>&1", &ots), 0) << name << ots;
  }
}

// What is wrong with an LTSH table of a font of 3 glyphs.
TEST(CopiedHeaders, LtshDamage) {
  struct {
    std::vector<uint8_t> bytes;
    const char* damage;  // "" for a sound table
  } cases[] = {
      {{0, 0, 0, 3, 1, 1, 1}, ""},
      {{0, 0, 0, 3, 1, 1, 1, 0}, ""},  // padded
      {{0, 0, 0}, "it is shorter than its header"},
      {{0, 1, 0, 3, 1, 1, 1}, "its version (1) is not one the program knows"},
      {{0, 0, 0, 2, 1, 1}, "it lists 2 glyphs where the font has 3"},
      {{0, 0, 0, 3, 1, 1}, "its 3 entries run past the end of the table (6 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(TTHMOD::LTSHDAMAGE(c.bytes.data(), c.bytes.size(), 3), c.damage) << c.damage;
}

// The header look itself, on headers of every table kind looked at.
TEST(CopiedHeaders, VersionsAndOffsets) {
  auto tag = [](const char* s) { return TTHMOD::TTABLETYPE{s[0], s[1], s[2], s[3]}; };
  struct {
    const char* tag;
    std::vector<uint8_t> bytes;
    const char* damage;  // words of the answer, "" for a sound header
  } cases[] = {
      {"BASE", {0, 1, 0, 0, 0, 8, 0, 0, 0, 0}, ""},
      {"BASE", {0, 1, 0, 0, 0, 9, 0, 0, 0, 0}, "horizontal axis offset (9) points past the end of the table (10 bytes)"},
      {"BASE", {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}, "item variation store offset (20)"},
      {"BASE", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0}, ""},  // (1.0 has no store offset)
      {"BASE", {0, 2, 0, 0, 0, 0, 0, 0}, "its version (2.0) is not one the program knows"},
      {"JSTF", {0, 1, 0, 0, 0, 1, 'a', 'r', 'a', 'b', 0, 12, 0, 0}, ""},
      {"JSTF", {0, 1, 0, 0, 0, 1, 'a', 'r', 'a', 'b', 0, 13, 0, 0}, "script offset (13)"},
      {"JSTF", {0, 1, 0, 0, 0, 2, 'a', 'r', 'a', 'b', 0, 12, 0, 0}, "its 2 script records run past the end"},
      {"MATH", {0, 1, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0}, ""},
      {"MATH", {0, 1, 0, 0, 0, 10, 0, 0, 0, 11, 0, 0}, "variants offset (11)"},
      {"GDEF", {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0}, ""},
      {"GDEF", {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 0, 0}, "mark glyph sets offset (15)"},
      {"GDEF", {0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "it is shorter than its header"},
      {"GPOS", {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 14, 0, 0}, ""},
      {"GPOS", {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0}, "feature variations offset (2147483648)"},
      {"GSUB", {1, 0, 0, 0, 0, 10, 0, 10, 0, 10}, "its version (256.0)"},
      {"GSUB", {0, 1}, "it is shorter than its version number"},
      {"kern", {0, 9, 0, 0}, ""},  // not looked at
  };
  for (const auto& c : cases) {
    const std::string answer = TTHMOD::COPIEDHEADERDAMAGE(tag(c.tag), c.bytes.data(), c.bytes.size());
    if (std::string(c.damage).empty()) {
      EXPECT_EQ(answer, "") << c.tag;
    } else {
      EXPECT_NE(answer.find(c.damage), std::string::npos) << c.tag << ": " << answer;
    }
  }
}

}  // namespace
