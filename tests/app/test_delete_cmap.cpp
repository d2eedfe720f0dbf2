// Delete glyphs renumbers every subtable of the character map as it renumbers the Unicode map:
// the font's variation sequences and its Macintosh subtable, whose bytes give other glyphs than
// their characters map to, keep every entry of a glyph that stays, on the glyph it named; the
// entries of the deleted glyph go (checked by fontTools, cmap_compare.py).
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/cmapex.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"

namespace {

namespace fs = std::filesystem;

TEST(DeleteGlyphsCmap, EverySubtableFollowsTheGlyphsThatStay) {
  const fs::path source = zelktest::fontPath("fixtures/cmap-kept.ttf");
  sessiontest::openRealFont(source.string());
  // glyph 20, u10290: named by the variation sequences and the Macintosh subtable, letters after it
  const uint16_t doomed = 20;
  ASSERT_EQ(TTHMOD::GETPSNAMEEX(doomed, TTHMOD::GETGUCODEEX(doomed)), "u10290");
  // the range typed into the command's dialog, its question answered Yes
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  editortest::whenModal([=](QDialog* d) {
    editortest::typeInto(d, "D_from", QString::number(doomed));
    editortest::typeInto(d, "D_to", QString::number(doomed));
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  ZELKMAIN::DELETEGLYPHS();
  ASSERT_EQ(box.calls().size(), 1u);
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 33);

  zelktest::TempDir dir;
  const fs::path out = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "cmap_compare.py", std::ios::binary);
  bool ok = false;
  const std::string report = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                 {source.string(), out.string(), "20", "20"}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report, "OK\n");
  sessiontest::resetSession();
}

}  // namespace
