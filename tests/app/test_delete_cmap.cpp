// Delete glyphs renumbers every subtable of the character map as it renumbers the Unicode map:
// the font's variation sequences and its Macintosh subtable, whose bytes give other glyphs than
// their characters map to, keep every entry of a glyph that stays, on the glyph it named; the
// entries of the deleted glyph go (checked by fontTools, cmap_compare.py): code 0, the control
// codes and every one of a glyph of hundreds of codes among them. A font opened from a glyph
// data file deletes exactly as the font file it was written from: the tables it carries number
// glyphs as the font it was written from did, however many glyphs the deletion leaves. A font
// saved as a glyph data file after the deletion, reopened from it and saved, is the direct
// deletion's font too: the file carries the character map as the save rebuilds it.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/windows2.h"

namespace {

namespace fs = std::filesystem;

// The font in the session saved as a whole-font glyph data file, and that file opened in an empty
// session instead.
void throughGlyphData(const fs::path& dir) {
  const fs::path gfs = dir / "font.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  sessiontest::resetSession();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  ZELK3::DOFOPEN(true);
  ZELK3::GGG = 1;
  ASSERT_TRUE(ZELK3::GETGLYPH(1));
}

// Where a glyph data file comes in: not at all, between opening and the deletion, or between the
// deletion and the save.
enum class TRoad { DIRECT, GLYPHDATA_BEFORE, GLYPHDATA_AFTER };

struct TDeleted {
  std::string report;                                   // cmap_compare.py's, or why nothing was compared
  std::string notice;                                   // the tables left out, as the user hears of them
  std::map<std::string, std::vector<uint8_t>> tables;  // of the font saved
};

// The range typed into the command's dialog, its question answered Yes; then the font saved and
// every subtable compared with the opened font's.
TDeleted deleteAndCompare(const std::string& font, uint16_t first, uint16_t last, TRoad road) {
  const fs::path source = zelktest::fontPath(font);
  zelktest::TempDir dir;
  sessiontest::openRealFont(source.string());
  if (road == TRoad::GLYPHDATA_BEFORE) throughGlyphData(dir.path());
  const uint16_t count = TTHMOD::NUMGLYPHS;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  editortest::whenModal([=](QDialog* d) {
    editortest::typeInto(d, "D_from", QString::number(first));
    editortest::typeInto(d, "D_to", QString::number(last));
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  ZELKMAIN::DELETEGLYPHS();
  EXPECT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, count - (last - first + 1));
  std::string notice;
  if (road == TRoad::GLYPHDATA_AFTER) {
    notice = TTHMOD::GFSLOSTTABLESNOTICE();
    throughGlyphData(dir.path());
  }
  notice += TTHMOD::LOSTTABLESNOTICE();

  const fs::path out = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  if (TTHMOD::SAVEFONT(0, 0, out.string(), false, false) != TTHMOD::TSAVERESULT::WRITTEN) {
    sessiontest::resetSession();
    return {"not saved, stage " + std::to_string(TTHMOD::ETRACK), notice, {}};
  }
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "cmap_compare.py", std::ios::binary);
  bool ok = false;
  const std::string report =
      zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                          {source.string(), out.string(), std::to_string(first), std::to_string(last)}, &ok);
  sessiontest::resetSession();
  return {ok ? report : "cmap_compare.py failed: " + report, notice, zelktest::sfntTables(out)};
}

TEST(DeleteGlyphsCmap, EverySubtableFollowsTheGlyphsThatStay) {
  struct Case {
    const char* font;
    uint16_t first, last;
    const char* what;
  };
  const Case cases[] = {
      // named by the variation sequences and the Macintosh subtable, letters after it
      {"fixtures/cmap-kept.ttf", 20, 20, "u10290"},
      // six glyphs: the bytes of the last glyphs (Y, Z, 0x80 to 0x82) name glyphs past the count
      // the deletion leaves, and their Macintosh Roman characters no glyph
      {"fixtures/cmap-kept.ttf", 20, 25, "u10290 to u10295"},
      // mapped from U+0000, U+0008 and U+001D: the space's U+000D after them stays
      {"fixtures/delete-codes.ttf", 4, 4, "NULL"},
      {"fixtures/delete-codes-end.ttf", 10, 10, "NULL"},
      // 202 codes, U+E300 and U+1F600 in ranges that run on to E and F
      {"fixtures/delete-codes.ttf", 7, 7, "many"},
      {"fixtures/delete-codes-end.ttf", 6, 10, "many to the end"},
      // a font with GSUB and DSIG, which the deletion leaves out, and vertical metrics it keeps
      {"fixtures/delete-vertical.ttf", 3, 3, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.what);
    const TDeleted direct = deleteAndCompare(c.font, c.first, c.last, TRoad::DIRECT);
    EXPECT_EQ(direct.report, "OK\n");
    for (const auto& [road, name] : {std::pair{TRoad::GLYPHDATA_BEFORE, "opened from a glyph data file"},
                                     std::pair{TRoad::GLYPHDATA_AFTER, "saved as a glyph data file after the deletion"}}) {
      SCOPED_TRACE(name);
      const TDeleted through = deleteAndCompare(c.font, c.first, c.last, road);
      EXPECT_EQ(through.report, "OK\n");
      // the same font: the same tables, named alike where they go, the same character map byte
      // for byte
      EXPECT_EQ(through.notice, direct.notice);
      std::vector<std::string> tagsDirect, tagsThrough;
      for (const auto& [tag, bytes] : direct.tables) tagsDirect.push_back(tag);
      for (const auto& [tag, bytes] : through.tables) tagsThrough.push_back(tag);
      EXPECT_EQ(tagsThrough, tagsDirect);
      EXPECT_TRUE(through.tables.count("cmap") && direct.tables.count("cmap") &&
                  through.tables.at("cmap") == direct.tables.at("cmap"));
    }
  }
}

}  // namespace
