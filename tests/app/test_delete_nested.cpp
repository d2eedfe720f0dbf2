// Delete glyphs on composites of composites: the composites that use the glyph deleted become
// simple glyphs drawing what they drew through every level (checked against the source by
// fontTools, delete_drawing_compare.py); one too large to become simple is named and nothing is
// deleted.
#include "test_session_support.h"

#include <QDialog>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/windows2.h"

namespace {

namespace fs = std::filesystem;

// The range typed into the command's dialog, every question answered as box says.
void deleteThroughTheCommand(uint16_t first, uint16_t last) {
  editortest::whenModal([=](QDialog* d) {
    editortest::typeInto(d, "D_from", QString::number(first));
    editortest::typeInto(d, "D_to", QString::number(last));
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
  ZELKMAIN::DELETEGLYPHS();
}

TEST(DeleteGlyphsNested, CompositesOfTheGlyphDeletedDrawWhatTheyDrew) {
  const fs::path source = zelktest::fontPath("fixtures/delete-nested.ttf");
  sessiontest::openRealFont(source.string());
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  deleteThroughTheCommand(7, 7);  // turned: pair draws two squares through moved, squeezed one
  ASSERT_EQ(box.calls().size(), 1u);
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 13);

  zelktest::TempDir dir;
  const fs::path out = dir / "out.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::ETRACK;
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "delete_drawing_compare.py", std::ios::binary);
  bool ok = false;
  const std::string report = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                 {source.string(), out.string(), "7", "7"}, &ok);
  ASSERT_TRUE(ok) << report;
  EXPECT_EQ(report,
            "composites: commamoved=comma quoteleft=commamoved quotedblleft=quoteleft+quoteleft moved=square "
            "small=square tailed=tail+moved\n");
  sessiontest::resetSession();
}

TEST(DeleteGlyphsNested, ACompositeTooLargeToBecomeSimpleIsNamedAndNothingIsDeleted) {
  sessiontest::openRealFont(zelktest::fontPath("fixtures/delete-nested.ttf").string());
  // quotedblleft (5): 200 copies of pair, 400 contours; squeezed (11): 200 copies of quotedblleft
  std::vector<NODESUNIT::TCOMP> copies(200, zelktest::component(8, 0, 0));
  zelktest::putComposite(5, copies);
  copies.assign(200, zelktest::component(5, 0, 0));
  zelktest::putComposite(11, copies);
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  deleteThroughTheCommand(5, 5);
  ASSERT_EQ(box.calls().size(), 2u);  // the question, then the refusal
  EXPECT_EQ(box.calls()[1].caption, "Error");
  EXPECT_EQ(box.calls()[1].text,
            "Glyph 5 cannot be deleted: glyph 11 (squeezed) uses it and would become a simple glyph, but its outline "
            "would have more than the 1000 contours an outline holds.");
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 14);
  EXPECT_TRUE(TTHMOD::ISCOMPOSITE(11));
  sessiontest::resetSession();
}

}  // namespace
