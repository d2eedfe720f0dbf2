// The File menu's commands end to end: open, save as ".ttf" and ".otf", collections, New,
// Close and the close question, failures and their messages, and the frame of long jobs.
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/cocoaprogress.h"
#include "app/zelk3_menustate.h"
#include "editor/thtoolbox.h"
#include "fontio/ui/dlg_save.h"
#include "fontio/ui/dlg_ttc.h"
#include "fontio/tthmod_cffwrite.h"
#include "fontio/tthmod_gfsread.h"
#include "model/tthmod_glyphs.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/bytes.h"
#include "fontwindows/thcmapwnd.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_record.h"
#include "model/seams.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"
#include "model/tthmod_progress.h"
#include "test_filecmds_support.h"

namespace fs = std::filesystem;
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using zelktest::ScriptedMessageBox;

namespace {

bool askedToSave(const ScriptedMessageBox& box) {
  for (const auto& c : box.calls())
    if (c.text == "Save before closing?" && c.caption == "Close" && c.flags == WINDOWS2::MB_YESNOCANCEL_QUESTION)
      return true;
  return false;
}

// Glyph g (0-based) of the open font, decoded from the store.
std::unique_ptr<NODESUNIT::TNODES> glyph(uint16_t g) {
  auto nodes = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  TTHMOD::OPENGLYPH(*nodes, temp, g, false);
  return nodes;
}

// A copy in dir of a shared font with one 16-bit field of table `tag` set to value.
fs::path patchedCopy(const std::string& font, const fs::path& dir, const char* tag, uint32_t at, uint16_t value) {
  std::vector<uint8_t> b = *zelk::readWholeFile(zelktest::fontPath(font));
  for (uint32_t i = 0; i < zelk::getBE16(b.data() + 4); ++i) {
    const uint8_t* rec = b.data() + 12 + 16 * i;
    if (std::memcmp(rec, tag, 4) == 0) zelk::putBE16(b.data() + zelk::getBE32(rec + 8) + at, value);
  }
  const fs::path out = dir / ("patched" + fs::path(font).extension().string());
  EXPECT_TRUE(zelk::writeFileAtomic(out, b.data(), b.size()));
  return out;
}

}  // namespace

TEST(FileCommandsGetext, FirstLetterAfterTheLastDotDecides) {
  struct {
    const char* path;
    int32_t ext;
  } cases[] = {{"/a/font.otf", 2}, {"font.OTF", 2}, {"font.Oops", 2}, {"font.ttf", 1},
               {"font.ttc", 1},    {"font", 1},      {"font.", 1},     {"a.otf.ttf", 1}};
  for (const auto& c : cases) EXPECT_EQ(ZELK3::GETEXT(c.path), c.ext) << c.path;
}

TEST_F(FileCommands, OpenSaveAsTtfAndOtfAndOpenTheOtfAgain) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  const fs::path src = zelktest::copyFont("LiberationSans-Regular.ttf", tmp.path());
  files.answer(src.string());
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0].title, "Open");
  EXPECT_FALSE(files.asked[0].save);
  EXPECT_EQ(files.asked[0].filterIndex, 1);
  EXPECT_NE(files.asked[0].filter.find("TrueType font collection (*.ttc)|*.ttc"), std::string::npos);
  EXPECT_EQ(files.asked[0].initialDir, tmp.path().string());
  EXPECT_TRUE(box.calls().empty());
  EXPECT_EQ(ZELK3::OUTFILE, src.string());
  EXPECT_NE(window->windowTitle().toStdString().find("Liberation Sans"), std::string::npos)
      << window->windowTitle().toStdString();
  EXPECT_GT(TTHMOD::NUMGLYPHS, 2000);
  EXPECT_EQ(ZELK3::GGG, 1);
  EXPECT_EQ(ZELK3H::METRICS.OPENSAVED, 1);
  // the job is over: no progress window, every window usable again
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_FALSE(COCOAPROGRESS::SESSIONRUNNING());
  EXPECT_TRUE(window->isEnabled());
  const uint16_t glyphs = TTHMOD::NUMGLYPHS;

  // Save as ".ttf": the dialog proposes the font's own name
  const fs::path ttf = tmp / "copy.ttf";
  files.answer(ttf.string());
  window->DISPATCH("SaveasClicked");
  ASSERT_EQ(files.asked.size(), 2u);
  EXPECT_EQ(files.asked[1].title, "Save");
  EXPECT_EQ(files.asked[1].fileName, "LiberationSans-Regular");
  EXPECT_EQ(files.asked[1].filterIndex, 1);
  ASSERT_TRUE(fs::exists(ttf)) << (box.calls().empty() ? "" : box.calls().back().text);
  std::string ots;
  EXPECT_TRUE(otsPasses(ttf.string(), &ots)) << ots;
  EXPECT_EQ(ZELK3::OUTFILE, ttf.string());

  // Save as ".otf" by choosing the second filter for a name without extension
  files.answer((tmp / "copy-ps").string(), 2);
  window->DISPATCH("SaveasClicked");
  const fs::path otf = tmp / "copy-ps.otf";
  ASSERT_TRUE(fs::exists(otf));
  EXPECT_EQ(TTHMOD::OUTPUTTYPE, 1);
  EXPECT_TRUE(otsPasses(otf.string(), &ots)) << ots;
  EXPECT_EQ(ZELK3H::METRICS.SAVEEXT, 1);
  EXPECT_EQ(ZELK3::OUTFILE, otf.string());
  EXPECT_TRUE(box.calls().empty());

  // and open the ".otf" (no save of the current font): just saved, nothing to lose, no question;
  // after an edit the question comes
  files.answer(otf.string());
  window->DISPATCH("OpenClicked");
  EXPECT_FALSE(askedToSave(box));
  ASSERT_TRUE(ZELK3::FOPEN);
  NODESUNIT::NODES.Changed = 1;
  box.answer(WINDOWS2::IDNO);
  files.answer(otf.string());
  window->DISPATCH("OpenClicked");
  EXPECT_TRUE(askedToSave(box));
  ASSERT_TRUE(ZELK3::FOPEN);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, glyphs);
  EXPECT_TRUE(TTHMOD::CONTAINSPS());
  EXPECT_EQ(ZELK3H::METRICS.SAVEEXT, 1);  // the next save proposes ".otf"
}

// Converting to TrueType curves cannot be undone: the question says so and advises a backup first;
// No leaves the cubic outlines as they are.
TEST_F(FileCommands, ConvertToTrueTypeAsksFirstAndNoKeepsTheCubicOutlines) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("Cantarell-Regular.otf", files));
  box.answer(WINDOWS2::IDNO);
  window->DISPATCH("hmConverttt_4300Click");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_EQ(box.calls()[0].text,
            "This operation cannot be reversed or undone.\r\nIt is recommended that you save the entire font as a .gfs "
            "file first. Do you want to continue?");
  EXPECT_TRUE(TTHMOD::CONTAINSPS());
}

// A variable font converted to cubic curves loses its variations (the user is asked first) and
// saves as an .otf that the sanitizer takes: nothing left behind refers to the axes.
TEST_F(FileCommands, VariableFontConvertedToCubicSavesAsValidOtf) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  files.answer(zelktest::copyFont("Inter-roman.var.ttf", tmp.path()).string());
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  box.answer(WINDOWS2::IDYES);
  window->DISPATCH("hmConvertps_4301Click");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_NE(box.calls()[0].text.find("All Variable glyphs will be removed"), std::string::npos);
  EXPECT_TRUE(TTHMOD::CONTAINSPS());
  const fs::path otf = tmp / "inter.otf";
  files.answer(otf.string());
  window->DISPATCH("SaveasClicked");
  ASSERT_TRUE(fs::exists(otf)) << (box.calls().empty() ? "" : box.calls().back().text);
  std::string ots;
  EXPECT_TRUE(otsPasses(otf.string(), &ots)) << ots;
}

// A variable font saved as .otf: the user is told that the variations stay out and which tables
// go; the file is the static default instance, and the open font stays variable.
TEST_F(FileCommands, VariableFontSavedAsOtfNamesTheTablesLeftOut) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("var-2axes.ttf", files));
  ASSERT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  const fs::path otf = tmp / "static.otf";
  files.answer(otf.string());
  EXPECT_TRUE(ZELKMAIN::SAVEFONT());
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text,
            "Variable fonts must be .ttf\n No Variable glyphs will be saved to the .otf font.\r\n"
            "NOTE: These tables will be lost: MVAR, STAT, avar, fvar, gvar\r\n");
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_EQ(ZELK3H::METRICS.VARSTATE, 3);
  for (const TTHMOD::TTABLETYPE& t :
       {TTHMOD::TAG("MVAR"), TTHMOD::TAG("STAT"), TTHMOD::TAG("avar"), TTHMOD::TAG("fvar"), TTHMOD::TAG("gvar")})
    EXPECT_EQ(TTHMOD::WRITEINDEX(t), 0) << std::string(t.data(), 4);
  std::string ots;
  EXPECT_TRUE(otsPasses(otf.string(), &ots)) << ots;
}

// A font whose glyph names need more strings than a CFF table can hold is not saved as .otf:
// the user is told why before anything is written, and the file chosen stays as it was.
TEST_F(FileCommands, OtfRefusedForMoreGlyphNamesThanCffHolds) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("quad-tricky.ttf", files));
  while (TTHMOD::NUMGLYPHS < TTHMOD::CFFMAXSTRINGS) {
    TTHMOD::ADDNEWGLYPH();
    TTHMOD::NUMGLYPHS = uint16_t(TTHMOD::NUMGLYPHS + 1);
  }
  ASSERT_GT(TTHMOD::CFFSTRINGCOUNT(), TTHMOD::CFFMAXSTRINGS);
  const fs::path otf = tmp / "big.otf";
  { std::ofstream(otf) << "the old file"; }
  files.answer(otf.string());
  EXPECT_FALSE(ZELKMAIN::SAVEFONT());
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, TTHMOD::CFFNAMESREFUSAL());
  EXPECT_NE(box.calls()[0].text.find("too many glyph names for CFF outlines"), std::string::npos);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  std::ifstream in(otf);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old file");
}

TEST_F(FileCommands, SaveAsExtensionDecidesTheFlavourAndOtherwiseTheFilter) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  struct {
    const char* chosen;
    int32_t filter;
    const char* written;
    int32_t type;
  } cases[] = {
      {"a.OTF", 1, "a.OTF", 1},
      {"b.ttf", 2, "b.ttf", 0},
      {"c", 2, "c.otf", 1},
      {"d.bin", 1, "d.ttf", 0},
  };
  for (const auto& c : cases) {
    files.answer((tmp / c.chosen).string(), c.filter);
    EXPECT_TRUE(ZELKMAIN::SAVEFONT()) << c.chosen;
    EXPECT_TRUE(fs::exists(tmp / c.written)) << c.chosen;
    EXPECT_EQ(TTHMOD::OUTPUTTYPE, c.type) << c.chosen;
    EXPECT_EQ(ZELK3::OUTFILE, (tmp / c.written).string());
  }
  EXPECT_TRUE(box.calls().empty());
}

TEST_F(FileCommands, CubicGlyphsAreNotSavedAsTrueType) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("cubic-tricky.otf", files));
  files.answer((tmp / "cubic.ttf").string());
  EXPECT_FALSE(ZELKMAIN::SAVEFONT());
  EXPECT_FALSE(fs::exists(tmp / "cubic.ttf"));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_NE(box.calls()[0].text.find("\"Convert to TT curves\" from the \"Global\" menu."), std::string::npos);
  EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_WARNING);
}

TEST_F(FileCommands, CollectionShowsTheFaceChooserAndOpensTheChosenFace) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  // the chooser lists both faces; pick the second and press OK
  int32_t listed = -1;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* form = DLG_TTC::FORM_TTC;
    if (!form || !form->isVisible()) return;
    poll.stop();
    listed = form->d_ttclist->count();
    form->d_ttclist->setCurrentRow(1);
    form->IDOk->click();
  });
  poll.start();
  ASSERT_TRUE(openCopy("tt-collection.ttc", files));
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(ZELK3H::TTCDATA.CHOSEN, 2);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 6);  // the second face holds six glyphs
  EXPECT_TRUE(box.calls().empty());
}

TEST_F(FileCommands, CancelledFaceChooserLeavesNoFontAndSaysNothing) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ZELK3::FACECHOOSER = [] {
    ZELK3H::TTCDATA.CHOSEN = 0;
    return int32_t(2);
  };
  EXPECT_FALSE(openCopy("tt-collection.ttc", files));
  EXPECT_TRUE(box.calls().empty());
}

// A single font named .ttc opens as the font it is, without the face chooser, and the notice after
// opening says so; the next font opened says nothing of it. A file named .ttc that is neither a
// collection nor a font is refused saying so.
TEST_F(FileCommands, SingleFontNamedAsCollectionOpensAsItselfWithAWord) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  bool chooser = false;
  ZELK3::FACECHOOSER = [&] {
    chooser = true;
    return int32_t(2);
  };
  const fs::path single = tmp / "single.ttc";
  fs::copy_file(zelktest::fontPath("NotoSansLycian-Regular.ttf"), single);
  files.answer(single.string());
  window->DISPATCH("OpenClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  EXPECT_FALSE(chooser);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 34);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_EQ(box.calls()[0].text.rfind("The file is named as a font collection (.ttc) but holds a single font", 0), 0u)
      << box.calls()[0].text;
  ASSERT_TRUE(openCopy("quad-tricky.ttf", files));
  EXPECT_EQ(box.calls().size(), 1u);
  const fs::path junk = tmp / "junk.ttc";
  std::ofstream(junk) << "wOFF and then no font at all";
  files.answer(junk.string());
  window->DISPATCH("OpenClicked");
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_NE(box.calls()[1].text.find("It is not a font collection, nor a single font"), std::string::npos)
      << box.calls()[1].text;
}

TEST_F(FileCommands, CancellingTheOpenDialogAfterNoLeavesNoFontOpen) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  NODESUNIT::NODES.Changed = 1;  // an edit: opening asks first
  box.answer(WINDOWS2::IDNO);
  window->DISPATCH("OpenClicked");  // no answer queued: the dialog is cancelled
  EXPECT_TRUE(askedToSave(box));
  EXPECT_FALSE(ZELK3::FOPEN);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 0);
}

TEST_F(FileCommands, FailedOpensReportTheirStage) {
  ScriptedFiles files;
  const fs::path junk = tmp / "junk.ttf";
  std::ofstream(junk) << "this is not a font";
  // a font cut short after its table directory
  const fs::path cut = tmp / "cut.ttf";
  {
    std::ifstream in(zelktest::fontPath("LiberationSans-Regular.ttf"), std::ios::binary);
    std::string bytes(400, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(cut, std::ios::binary) << bytes;
  }
  // a table directory that lists no table, bytes after it (as in a font whose directory was lost)
  const fs::path noTables = tmp / "no-tables.ttf";
  std::ofstream(noTables, std::ios::binary) << std::string("\0\1\0\0\0\0\0\3\0\x60\0\0", 12) + "GPOS and more bytes";
  // files of other kinds than regular files, made here: a FIFO no process writes, a folder
  const fs::path fifo = tmp / "fifo.ttf", folder = tmp / "folder.ttf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(folder);
  struct {
    fs::path file;
    const char* text;  // the start of the message
    const char* why;   // a part of the reason it gives
    const char* captionStart;
  } cases[] = {
      {junk, "Could not open file\n", "not a TrueType or OpenType font", "Error #"},
      {noTables, "Could not open file\n", "It holds no font tables: its table directory lists none.", "Error #0"},
      {fifo, "Could not open file\n", "It is a named pipe (FIFO), not a file that can be read.", "Could not open file"},
      {folder, "Could not open file\n", "It is a folder, not a file that can be read.", "Could not open file"},
      {cut, "Could not open file\n", "runs past the end of the file", "Error #"},
      {tmp / "gone.ttf", "Could not open file\n", "The file does not exist (it may have been moved or deleted).", "Error #"},
      {zelktest::copyFont("cff2-var.otf", tmp.path()), "Could not open file\n", "neither a glyf nor a CFF table",
       "Error #"},
      {zelktest::copyFont("cid-keyed.otf", tmp.path()), "This version does not support editing of CID fonts.", "",
       "Could not open file"},
      {patchedCopy("Cantarell-Regular.otf", tmp.path(), "head", 18, 32768), "Could not open file\n",
       "Its head table is damaged: unitsPerEm is 32768, outside the range 16 to 16384.", "Error #6"},
  };
  for (const auto& c : cases) {
    ScriptedMessageBox box;
    files.answer(c.file.string());
    window->DISPATCH("OpenClicked");
    EXPECT_FALSE(ZELK3::FOPEN) << c.file;
    ASSERT_EQ(box.calls().size(), 1u) << c.file;
    const std::string& text = box.calls()[0].text;
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << c.file << ": " << text;
    if (std::string(c.text).back() == '\n') {
      EXPECT_NE(text.find(c.file.string()), std::string::npos) << text;
    }
    EXPECT_EQ(box.calls()[0].caption.rfind(c.captionStart, 0), 0u) << box.calls()[0].caption;
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_WARNING);
    // the program is left usable: no font, File > Open and New enabled
    EXPECT_TRUE(ZELK3::ITEMENABLED(1000)) << c.file;
    EXPECT_TRUE(ZELK3::ITEMENABLED(1001)) << c.file;
  }
}

// A font whose character map had to be repaired opens and says what was left out of it; a sound
// one opens without a word.
TEST_F(FileCommands, OpeningADamagedCharacterMapSaysWhatWasLeftOut) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  for (const char* font : {"fixtures/cmap-damaged.ttf", "fixtures/mac-null.ttf"}) {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);  // the font before is closed without saving
    files.answer(zelktest::copyFont(font, tmp.path()).string());
    window->DISPATCH("OpenClicked");
    ASSERT_TRUE(ZELK3::FOPEN) << font;
    const bool damaged = std::string(font) == "fixtures/cmap-damaged.ttf";
    std::vector<ScriptedMessageBox::Call> told;
    for (const auto& c : box.calls())
      if (c.text.find("character map") != std::string::npos) told.push_back(c);
    ASSERT_EQ(told.size(), damaged ? 1u : 0u) << font;
    if (damaged) {
      EXPECT_NE(told[0].text.find("cmap table"), std::string::npos) << told[0].text;
      EXPECT_EQ(told[0].flags, WINDOWS2::MB_INFORMATION);
    }
  }
}

// A font whose GPOS header is damaged opens and says so; the save copies the table as it came and
// says that it did.
TEST_F(FileCommands, ADamagedCopiedTableIsNamedAfterOpeningAndAfterSaving) {
  ScriptedFiles files;
  {
    ScriptedMessageBox box;
    files.answer(patchedCopy("LiberationSans-Regular.ttf", tmp.path(), "GPOS", 0, 0x0100).string());
    window->DISPATCH("OpenClicked");
    ASSERT_TRUE(ZELK3::FOPEN);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].caption, "Attention");
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_INFORMATION);
    EXPECT_NE(box.calls()[0].text.find("GPOS: its version (256.0) is not one the program knows."), std::string::npos)
        << box.calls()[0].text;
  }
  ScriptedMessageBox box;
  files.answer((tmp / "saved.ttf").string());
  window->DISPATCH("SaveasClicked");
  ASSERT_TRUE(fs::exists(tmp / "saved.ttf"));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_EQ(box.calls()[0].text.rfind("This damaged table was copied as it came: GPOS.", 0), 0u) << box.calls()[0].text;
}

// What a save cannot keep whole is named after opening and when saving, and never stops a save:
// glyph names past the end of a post table, a damaged LTSH (named before .ttf and .otf saves alike,
// among the tables lost), the class subtable of a kern table in the Apple form (after the save).
TEST_F(FileCommands, DataASaveCannotKeepWholeIsNamedAfterOpeningAndAfterSaving) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  const char* const ltshOpening = "A table of the font is damaged:\nLTSH: it lists 20 glyphs where the font has 34.";
  const char* const ltshSaving = "A damaged table named after opening is left out: the font works without it.\r\n"
                                  "NOTE: These tables will be lost: LTSH";
  const struct {
    const char* font;
    const char* opening;  // the start of the notice after opening, "" for none
    const char* saveAs;
    const char* caption;  // of the one message of the save, "" for none
    uint32_t flags;       // its buttons and icon
    const char* saving;   // its start
  } cases[] = {
      {"fixtures/post-short.ttf",
       "The font's glyph names (post table) are damaged: the table ends before the name of one glyph.", "post.ttf", "", 0,
       ""},
      {"fixtures/ltsh-damaged.ttf", ltshOpening, "ltsh.ttf", "Attention", WINDOWS2::MB_OKCANCEL_QUESTION, ltshSaving},
      {"fixtures/ltsh-damaged.ttf", ltshOpening, "ltsh.otf", "Attention", WINDOWS2::MB_OKCANCEL_QUESTION, ltshSaving},
      {"fixtures/kern-apple-classes.ttf", "", "kern.ttf", "Kerning", WINDOWS2::MB_INFORMATION,
       "This kern subtable was left out: format 2 (class kerning)."},
  };
  for (const auto& c : cases) {
    {
      ScriptedMessageBox box;
      files.answer(zelktest::copyFont(c.font, tmp.path()).string());
      window->DISPATCH("OpenClicked");
      ASSERT_TRUE(ZELK3::FOPEN) << c.font;
      if (*c.opening == 0) {
        EXPECT_TRUE(box.calls().empty()) << c.font << ": " << box.calls()[0].text;
      } else {
        ASSERT_EQ(box.calls().size(), 1u) << c.font;
        EXPECT_EQ(box.calls()[0].caption, "Attention");
        EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_INFORMATION);
        EXPECT_EQ(box.calls()[0].text.rfind(c.opening, 0), 0u) << box.calls()[0].text;
      }
    }
    ScriptedMessageBox box;
    const fs::path saved = tmp / c.saveAs;
    files.answer(saved.string());
    window->DISPATCH("SaveasClicked");
    ASSERT_TRUE(fs::exists(saved)) << c.saveAs << ": " << (box.calls().empty() ? "" : box.calls().back().text);
    std::string ots;
    EXPECT_TRUE(otsPasses(saved.string(), &ots)) << c.saveAs << ": " << ots;
    if (*c.caption == 0) {
      EXPECT_TRUE(box.calls().empty()) << c.saveAs << ": " << box.calls()[0].text;
    } else {
      ASSERT_EQ(box.calls().size(), 1u) << c.saveAs;
      EXPECT_EQ(box.calls()[0].caption, c.caption);
      EXPECT_EQ(box.calls()[0].flags, c.flags);
      EXPECT_EQ(box.calls()[0].text.rfind(c.saving, 0), 0u) << box.calls()[0].text;
    }
  }
}

// A font with damaged charstrings opens: one notice names every glyph read only in part and its
// damage; a damaged palette table refuses the font and names that table and what is wrong.
TEST_F(FileCommands, OpeningDamagedColourOrOutlineDataNamesTheTableAndTheGlyphs) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  {
    ScriptedMessageBox box;
    files.answer(zelktest::copyFont("fixtures/cff-damaged.otf", tmp.path()).string());
    window->DISPATCH("OpenClicked");
    ASSERT_TRUE(ZELK3::FOPEN);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].caption, "Attention");
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_INFORMATION);
    const std::string& text = box.calls()[0].text;
    EXPECT_EQ(text.rfind("The font's CFF outlines are damaged: 8 glyphs were read only in part.\n\n", 0), 0u) << text;
    for (const char* line : {"Glyph 'B' (2): reserved charstring operator 2; read only up to it\n",
                             "Glyph 'E' (5): call of local subroutine 500, which the font does not have; read only up to it\n",
                             "Glyph 'F' (6): reserved charstring operator 2 in local subroutine 0; read only up to it\n",
                             "Glyph 'I' (9): charstring operator add (12 10), which this program does not read; read only up to it\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);  // the font before is closed without saving
    files.answer(zelktest::copyFont("fixtures/cpal-damaged.ttf", tmp.path()).string());
    window->DISPATCH("OpenClicked");
    EXPECT_FALSE(ZELK3::FOPEN);
    ASSERT_FALSE(box.calls().empty());
    const auto& told = box.calls().back();
    EXPECT_EQ(told.caption, "Error #778");
    EXPECT_NE(told.text.find("Its colour palette table (CPAL) is damaged: the 259 colours of palette 0 (colour records 0 "
                             "to 258 from offset 16) run past the end of the table (40 bytes)."),
              std::string::npos)
        << told.text;
  }
}

TEST_F(FileCommands, NewMakesNotdefRectanglesForBothOutlineKinds) {
  struct {
    bool ps;
    uint16_t upm;
    int16_t xMin, yMin, xMax, yMax;
  } cases[] = {{false, 2048, 100, -360, 1126, 1444}, {true, 1000, 50, -120, 550, 720}};
  for (const auto& c : cases) {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);  // the second round closes the first font without saving
    ZELK3::NEWFONTDIALOG = [&] {
      DIABASE::FONTTYPE = c.ps;
      DIABASE::FAMILYW = u"My Font";
      DIABASE::SUBFAMILYW = u"Regular";
      DIABASE::FULLNAMEW = u"My Font";
      DIABASE::COPYRIGHTW = u"";
      DIABASE::AUTOCREATE = 0;
      return int32_t(1);
    };
    window->DISPATCH("NewClicked");
    ASSERT_TRUE(ZELK3::FOPEN);
    EXPECT_EQ(ZELK3H::METRICS.unitsPerEm, c.upm);
    EXPECT_EQ(ZELK3::GGG, 4);
    EXPECT_EQ(ZELK3::OUTFILE, "MyFont.ttf");
    EXPECT_EQ(ZELK3::GOUTFILE, "MyFont.gfs");
    EXPECT_EQ(window->windowTitle().toStdString(), "Zelk 3.2  -  My Font");
    EXPECT_EQ(ZELK3H::NTABLE.name(1, 6), u"MyFont-Regular");
    EXPECT_EQ(ZELK3H::METRICS.SAVEEXT, c.ps ? 1 : 0);
    const auto notdef = glyph(0);
    EXPECT_EQ(notdef->NumContours, 2);
    EXPECT_EQ(notdef->Bounds.xMin, c.xMin);
    EXPECT_EQ(notdef->Bounds.yMin, c.yMin);
    EXPECT_EQ(notdef->Bounds.xMax, c.xMax);
    EXPECT_EQ(notdef->Bounds.yMax, c.yMax);
  }
}

TEST_F(FileCommands, NewTrueTypeFontSavesAsAValidFont) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ZELK3::NEWFONTDIALOG = [] {
    DIABASE::FONTTYPE = false;
    DIABASE::FAMILYW = DIABASE::FULLNAMEW = u"Test Face";
    DIABASE::SUBFAMILYW = u"Regular";
    DIABASE::AUTOCREATE = 1;
    return int32_t(1);
  };
  window->DISPATCH("NewClicked");
  ASSERT_TRUE(ZELK3::FOPEN);
  files.answer((tmp / "new.ttf").string());
  window->DISPATCH("SaveasClicked");
  ASSERT_TRUE(fs::exists(tmp / "new.ttf"));
  std::string ots;
  EXPECT_TRUE(otsPasses((tmp / "new.ttf").string(), &ots)) << ots;
}

// File > New after File > Open: the new font keeps nothing of the opened one and saves as a
// sanitary font of its own.
TEST_F(FileCommands, NewAfterAnOpenedFontSavesAsAValidFont) {
  const struct {
    const char* font;
    int32_t ascii;
  } cases[] = {{"DejaVuSans.ttf", 1}, {"marks-fixture.ttf", 0}, {"Cantarell-Regular.otf", 1}};
  for (const auto& c : cases) {
    ScriptedFiles files;
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);  // closes the opened font without saving, if asked
    ASSERT_TRUE(openCopy(c.font, files)) << c.font;
    ZELK3::NEWFONTDIALOG = [&] {
      DIABASE::FONTTYPE = false;
      DIABASE::FAMILYW = DIABASE::FULLNAMEW = u"Test Face";
      DIABASE::SUBFAMILYW = u"Regular";
      DIABASE::AUTOCREATE = c.ascii;
      return int32_t(1);
    };
    window->DISPATCH("NewClicked");
    ASSERT_TRUE(ZELK3::FOPEN) << c.font;
    EXPECT_EQ(TTHMOD::NUMGLYPHS, c.ascii ? 98 : 4) << c.font;
    const fs::path out = (tmp / (std::string("new-") + c.font)).replace_extension(".ttf");
    files.answer(out.string());
    window->DISPATCH("SaveasClicked");
    std::string asked;
    for (const auto& call : box.calls()) asked += call.caption + ": " + call.text + "\n";
    ASSERT_TRUE(fs::exists(out)) << c.font << " " << TTHMOD::ETRACK << "\n" << asked;
    std::string ots;
    EXPECT_TRUE(otsPasses(out.string(), &ots)) << c.font << ots;
  }
}

// A font whose glyphs all have no outline (each with its advance) is a valid font: Save as writes
// it as .ttf and as .otf, without a word, and ots-sanitize and fontTools take what it wrote.
TEST_F(FileCommands, FontWhoseGlyphsAreAllEmptySaves) {
  fs::create_directories(tmp / "fixtures");
  for (const char* name : {"empty.ttf", "empty.otf"}) {
    ScriptedFiles files;
    ASSERT_TRUE(openCopy("fixtures/empty-glyphs.ttf", files));
    ScriptedMessageBox box;
    files.answer((tmp / name).string());
    EXPECT_TRUE(ZELKMAIN::SAVEFONT()) << name << " stage " << TTHMOD::ETRACK;
    std::string told;
    for (const auto& call : box.calls()) told += call.caption + ": " + call.text + "\n";
    EXPECT_EQ(told, "") << name;
    std::string ots;
    EXPECT_TRUE(otsPasses((tmp / name).string(), &ots)) << name << ": " << ots;
    bool ok = false;
    const std::string read = zelktest::runPython(R"PY(
import sys
from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyphs = f.getGlyphSet()
drawn = []
for g in f.getGlyphOrder():
    pen = RecordingPen()
    glyphs[g].draw(pen)
    drawn += [g] if pen.value else []
print([f['hmtx'][g][0] for g in f.getGlyphOrder()], drawn)
)PY",
                                                 {(tmp / name).string()}, &ok);
    EXPECT_TRUE(ok) << read;
    EXPECT_EQ(read, "[500, 250, 600, 620] []\n") << name;
  }
}

TEST_F(FileCommands, QuitAsksToSaveAndCancelOrACancelledSaveKeepsRunning) {
  ScriptedFiles files;
  {
    ScriptedMessageBox box;
    ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  }
  NODESUNIT::NODES.Changed = 1;  // an edit not saved yet
  window->show();
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDCANCEL);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(askedToSave(box));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ZELK3::FOPEN);
  }
  {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    const size_t asked = files.asked.size();
    EXPECT_FALSE(window->close());  // the save dialog is cancelled
    EXPECT_TRUE(askedToSave(box));
    ASSERT_EQ(files.asked.size(), asked + 1);
    EXPECT_EQ(files.asked.back().title, "Save");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ZELK3::FOPEN);
  }
}

TEST_F(FileCommands, CloseWithYesSavesTheWholeFontFirst) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  NODESUNIT::NODES.Changed = 1;  // an edit not saved yet
  box.answer(WINDOWS2::IDYES);
  files.answer((tmp / "closing.ttf").string());
  window->DISPATCH("CloseClicked");
  EXPECT_TRUE(fs::exists(tmp / "closing.ttf"));
  EXPECT_FALSE(ZELK3::FOPEN);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, 0);
  std::string ots;
  EXPECT_TRUE(otsPasses((tmp / "closing.ttf").string(), &ots)) << ots;
}

TEST_F(FileCommands, LongJobHoldsACloseRequestUntilItIsOver) {
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDCANCEL);
  ZELK3::FOPEN = true;  // the close question is asked only with a font open, and changed
  ZELK3::FONTEDITED = true;
  window->show();
  bool insideDisabled = false, insideFlag = false, insideProgress = false;
  size_t messagesDuringJob = 99;
  ZELK3::RUNLONGJOB("Working", [&] {
    insideDisabled = !window->isEnabled();
    insideFlag = ZELK3::DOPROGRESS;
    insideProgress = static_cast<bool>(TTHMOD::PROGRESSPROC) && COCOAPROGRESS::SESSIONRUNNING();
    QCoreApplication::postEvent(window.get(), new QCloseEvent);
    for (int p = 10; p <= 100; p += 10) TTHMOD::PROGRESS(static_cast<uint8_t>(p));
    QCoreApplication::processEvents();
    messagesDuringJob = box.calls().size();
  });
  EXPECT_TRUE(insideDisabled);
  EXPECT_TRUE(insideFlag);
  EXPECT_TRUE(insideProgress);
  EXPECT_EQ(messagesDuringJob, 0u);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_FALSE(static_cast<bool>(TTHMOD::PROGRESSPROC));
  // the held request is handled once the command is back in the event loop
  QCoreApplication::processEvents();
  EXPECT_TRUE(askedToSave(box));
  EXPECT_TRUE(window->isVisible());  // Cancel
  ZELK3::FOPEN = false;
  ZELK3::FONTEDITED = false;
}

TEST_F(FileCommands, LongJobPutsEverythingBackWhenTheJobThrows) {
  EXPECT_THROW(ZELK3::RUNLONGJOB("Failing", [] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_FALSE(ZELK3::DOPROGRESS);
  EXPECT_FALSE(COCOAPROGRESS::SESSIONRUNNING());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(static_cast<bool>(TTHMOD::PROGRESSPROC));
}

TEST_F(FileCommands, GlyphDataReadResultsBecomeTheirMessages) {
  ScriptedFiles files;
  // a refusal without words of the reader's own still names the file
  const std::string refused = "Could not open file\n" + (tmp / "x.gfs").string() + "\n\nIts data are damaged.";
  struct {
    int32_t result;  // -1: the reader throws
    bool fontOpen;
    std::string text;
  } cases[] = {
      {1, false, refused},
      {100, false, "Exception"},
      {-1, false, "Exception"},
      {2, false, "This .gfs file contains a partial font. \nThis can only be added to an open font."},
      {2, true, "This .gfs file contains a complete font. \nClose the current font before opening."},
  };
  for (const auto& c : cases) {
    ScriptedMessageBox box;
    ZELK3::FOPEN = c.fontOpen;
    ZELK3::FILELINKS::ADDGLYPHSEL = [&](bool, const std::string&) -> int32_t {
      if (c.result < 0) throw std::runtime_error("bad file");
      return c.result;
    };
    files.answer((tmp / "x.gfs").string());
    EXPECT_FALSE(ZELK3::OPENGLYPHS());
    ASSERT_EQ(box.calls().size(), 1u) << c.result;
    EXPECT_EQ(box.calls()[0].text, c.text);
    EXPECT_EQ(box.calls()[0].caption, "Error");
  }
  ZELK3::FOPEN = false;
}

// A glyph data file whose metrics record gives a unitsPerEm no font may have (one damaged word)
// is refused as a damaged font is: the message names the file and the field, and no font opens.
TEST_F(FileCommands, ADamagedGlyphDataFileIsRefusedNamingTheField) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  const fs::path gfs = tmp / "damaged.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ZELK3::FOPEN = false;
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(gfs, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t at = TTHMOD::deserialiseGHead(bytes.data(), bytes.size()).METRICSOFFSET + 50;  // unitsPerEm
  ASSERT_EQ(zelk::getLE16(bytes.data() + at), ZELK3H::METRICS.unitsPerEm);
  zelk::putLE16(bytes.data() + at, 32149);
  std::ofstream(gfs, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ZELK3::FILELINKS::ADDGLYPHSEL = [](bool open, const std::string& name) { return TTHMOD::ADDGLYPHSEL(open, name); };
  ScriptedMessageBox box;
  files.answer(gfs.string());
  EXPECT_FALSE(ZELK3::OPENGLYPHS());
  EXPECT_FALSE(ZELK3::FOPEN);
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Could not open file\n" + gfs.string() +
                                     "\n\nIts metrics record is damaged: unitsPerEm is 32149, outside the range 16 to 16384.");
  EXPECT_EQ(box.calls()[0].caption, "Error");
}

// A glyph data file whose glyph record holds a box its outline does not fit (one word changed)
// opens with the box worked out again, and the user is told which glyph, after the file opened.
TEST_F(FileCommands, AGlyphDataFileWithADamagedBoxOpensNamingTheGlyph) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  const fs::path gfs = tmp / "box.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  ZELK3::FOPEN = false;
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(gfs, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // the record of the first glyph with contours (from the offset in the header's first word, each
  // record: 32 bytes, its entry, 4 of metrics)
  size_t at = zelk::getLE32(bytes.data());
  uint16_t g = 0;
  while (TTHMOD::GLYPHDATA[g].numberOfContours() < 1) {
    at += 32 + zelk::getLE32(bytes.data() + at + 18) + 4;
    ++g;
  }
  const TTHMOD::TGLYPHDATA held = TTHMOD::GLYPHDATA[g];
  ASSERT_EQ(int16_t(zelk::getBE16(bytes.data() + at + 4)), held.yMin());
  zelk::putBE16(bytes.data() + at + 4, 32767);
  std::ofstream(gfs, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ZELK3::FILELINKS::ADDGLYPHSEL = [](bool open, const std::string& name) { return TTHMOD::ADDGLYPHSEL(open, name); };
  ScriptedMessageBox box;
  files.answer(gfs.string());
  EXPECT_TRUE(ZELK3::OPENGLYPHS());
  // the box mended from the outline, then the record's check value that no longer holds
  ASSERT_EQ(box.calls().size(), 2u);
  const std::string named = "The glyph record of glyph " + std::to_string(g) + " holds a bounding box or point count";
  EXPECT_EQ(box.calls()[0].text.rfind(named, 0), 0u) << box.calls()[0].text;
  EXPECT_EQ(box.calls()[0].caption, "Attention");
  EXPECT_NE(box.calls()[1].text.find("The check value of the glyph record of glyph " + std::to_string(g) + " does not hold"),
            std::string::npos)
      << box.calls()[1].text;
  EXPECT_EQ(TTHMOD::GLYPHDATA[g].box(), held.box());
}

TEST_F(FileCommands, WorkingCopyInGlyphDataOpensAsTheWholeFont) {
  ScriptedFiles files;
  ScriptedMessageBox box;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const uint16_t glyphs = TTHMOD::NUMGLYPHS;
  // the save dialog proposes the whole font; OK takes it
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* form = DLG_SAVE::FORM_SAVE;
    if (!form || !form->isVisible()) return;
    poll.stop();
    form->IDOk->click();
  });
  poll.start();
  const fs::path gfs = tmp / "work.gfs";
  files.answer((tmp / "work").string());
  window->DISPATCH("hmSaveglyps_1004Click");
  ASSERT_TRUE(fs::exists(gfs)) << (box.calls().empty() ? "" : box.calls().back().text);
  EXPECT_EQ(ZELK3::OUTFILE, gfs.string());

  // the whole font was just saved as a working copy: Close has nothing to ask
  window->DISPATCH("CloseClicked");
  ASSERT_FALSE(ZELK3::FOPEN);
  EXPECT_TRUE(box.calls().empty());
  files.answer(gfs.string());
  window->DISPATCH("hmAddglyps_1005Click");
  ASSERT_TRUE(ZELK3::FOPEN) << (box.calls().empty() ? "" : box.calls().back().text);
  EXPECT_EQ(TTHMOD::NUMGLYPHS, glyphs);
  EXPECT_EQ(ZELK3::GGG, 1);
  EXPECT_NE(window->windowTitle().toStdString().find("Liberation Sans"), std::string::npos)
      << window->windowTitle().toStdString();

  // and the font read back from it saves as a valid font
  files.answer((tmp / "fromgfs.ttf").string());
  window->DISPATCH("SaveasClicked");
  std::string ots;
  ASSERT_TRUE(fs::exists(tmp / "fromgfs.ttf"));
  EXPECT_TRUE(otsPasses((tmp / "fromgfs.ttf").string(), &ots)) << ots;
  EXPECT_TRUE(box.calls().empty());
}

namespace {
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using zelktest::ScriptedMessageBox;

// A font whose composites contain themselves is saved without the component that closes each
// loop, and after the save the user is told which composites lost one; a font without such
// composites saves without a word.
TEST_F(FileCommands, SaveNamesTheCompositesThatLostTheComponentClosingALoop) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy("fixtures/composite-loops.ttf", files));
  {
    ScriptedMessageBox box;
    files.answer((tmp / "loops.ttf").string());
    EXPECT_TRUE(ZELKMAIN::SAVEFONT());
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].caption, "Composites");
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_INFORMATION);
    EXPECT_NE(box.calls()[0].text.find("the component that closed the loop was left out of the saved font: "
                                       "glyphs 5, 8\r\n"),
              std::string::npos)
        << box.calls()[0].text;
    std::string log;
    EXPECT_TRUE(otsPasses((tmp / "loops.ttf").string(), &log)) << log.substr(0, 2000);
  }
  ASSERT_TRUE(openCopy("fixtures/short-contours.ttf", files));
  ScriptedMessageBox box;
  files.answer((tmp / "short.ttf").string());
  EXPECT_TRUE(ZELKMAIN::SAVEFONT());
  EXPECT_EQ(box.calls().size(), 0u);
}

// Before a save that must leave tables out (glyphs removed), the user is told which; Cancel
// writes nothing, OK saves without them.
TEST_F(FileCommands, SaveNamesTheTablesThatGoAndCancelWritesNothing) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  TTHMOD::REMOVEGLYPHS(100, 101);
  TTHMOD::REMOVETABLES(true);
  for (const uint32_t answer : {WINDOWS2::IDCANCEL, WINDOWS2::IDOK}) {
    ScriptedMessageBox box;
    box.answer(answer);
    files.answer((tmp / "fewer.ttf").string());
    EXPECT_EQ(ZELKMAIN::SAVEFONT(), answer == WINDOWS2::IDOK);
    EXPECT_EQ(fs::exists(tmp / "fewer.ttf"), answer == WINDOWS2::IDOK);
    // (the removal leaves the components of later composites as they were: some of them now name
    // their own composite, and the save that wrote says which lost that component)
    ASSERT_EQ(box.calls().size(), answer == WINDOWS2::IDOK ? 2u : 1u);
    EXPECT_NE(box.calls()[0].text.find("NOTE: These tables will be lost: FFTM, GDEF, GPOS, GSUB\r\n"), std::string::npos)
        << box.calls()[0].text;
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_OKCANCEL_QUESTION);
    if (answer == WINDOWS2::IDOK) {
      EXPECT_EQ(box.calls()[1].caption, "Composites");
    }
  }
}

// Before a save the user hears which tables the font holds that the save leaves out, and why;
// once a save has left them out (the user went on), the font holds them no more and later saves
// say nothing of them. hdmx, the advances at given pixel sizes, is kept while the font options
// include it ("Horizontal metrics") and every glyph keeps the advance the font came with; it is
// named whenever it goes, on a plain save as after a glyph was added.
TEST_F(FileCommands, SaveAsksOnlyAboutTablesTheFontStillHolds) {
  const std::string notIncluded =
      "The font's device widths (hdmx) are saved only when \"Horizontal metrics\" is ticked in Font Options.";
  const std::string glyphs = "Glyphs were added or removed since the font was opened: some of its tables no longer fit.";
  const struct {
    const char* name;
    const char* font;
    std::function<void()> edit;
    std::string why;   // the question's first line; empty: no question
    const char* lost;  // the tables it names
  } cases[] = {
      {"GlyphsRemoved", "LiberationSans-Regular.ttf",
       [] {
         TTHMOD::REMOVEGLYPHS(100, 101);
         TTHMOD::REMOVETABLES(true);
       },
       glyphs, "FFTM, GDEF, GPOS, GSUB"},
      {"DeviceWidthsLeftOut", "fixtures/device-widths.ttf", [] {}, notIncluded, "hdmx"},
      {"GlyphAdded", "fixtures/device-widths.ttf", [] { ASSERT_TRUE(ZELK3::MAKENEWGLYPH()); }, glyphs, "hdmx"},
      {"DeviceWidthsIncluded", "fixtures/device-widths.ttf", [] { ZELK3H::METRICS.HDMXSTATE = 3; }, "", ""},
      {"AdvanceChanged", "fixtures/device-widths.ttf",
       [] {
         ZELK3H::METRICS.HDMXSTATE = 3;
         TTHMOD::HMTXW()[3].setAdvance(700);  // glyph 2, H
       },
       "Advance widths changed since the font was opened: its device widths (hdmx) no longer fit them.", "hdmx"},
  };
  fs::create_directories(tmp / "fixtures");
  for (const auto& c : cases) {
    ScriptedFiles files;
    ASSERT_TRUE(openCopy(c.font, files)) << c.name;
    const auto source = zelktest::sfntTables(zelktest::fontPath(c.font));
    c.edit();
    for (int save = 1; save <= 2; ++save) {
      ScriptedMessageBox box;
      box.answer(WINDOWS2::IDOK);
      const fs::path out = tmp / ("saved" + std::to_string(save) + ".ttf");
      files.answer(out.string());
      EXPECT_TRUE(ZELKMAIN::SAVEFONT()) << c.name;
      std::string asked;
      for (const auto& call : box.calls())
        if (call.flags == WINDOWS2::MB_OKCANCEL_QUESTION) asked += call.text;
      const std::string question =
          save == 1 && !c.why.empty()
              ? c.why + "\r\nNOTE: These tables will be lost: " + c.lost + "\r\n\r\nDo you want to continue?"
              : "";
      EXPECT_EQ(asked, question) << c.name << " save " << save;
      const auto saved = zelktest::sfntTables(out);
      for (const char* tag : {"FFTM", "GDEF", "GPOS", "GSUB", "hdmx"})
        EXPECT_EQ(saved.count(tag) != 0, source.count(tag) != 0 && !std::strstr(c.lost, tag)) << c.name << " " << tag;
      if (saved.count("hdmx")) {
        EXPECT_EQ(saved.at("hdmx"), source.at("hdmx")) << c.name;
      }
      std::string ots;
      EXPECT_TRUE(otsPasses(out.string(), &ots)) << c.name << ": " << ots;
    }
  }
}

}  // namespace

namespace {
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using zelktest::ScriptedMessageBox;

// Glyphs deleted at the end of a font with vertical metrics (as Delete glyphs does it): vhea never
// counts more long metrics than the font has glyphs, and the saved font passes ots-sanitize.
TEST_F(FileCommands, DeletingTheLastGlyphsKeepsVheaWithinTheGlyphCount) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy("fixtures/vertical.ttf", files));
  ASSERT_EQ(TTHMOD::NUMGLYPHS, 5);
  TTHMOD::DELETEGLYPHS(3);
  TTHMOD::REMOVETABLES(false);
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDOK);
  files.answer((tmp / "fewer.ttf").string());
  ASSERT_TRUE(ZELKMAIN::SAVEFONT());
  const auto t = zelktest::sfntTables(tmp / "fewer.ttf");
  ASSERT_TRUE(t.count("vhea") && t.count("vmtx") && t.count("maxp"));
  const uint16_t glyphs = zelk::getBE16(t.at("maxp").data() + 4);
  EXPECT_EQ(glyphs, 3);
  EXPECT_LE(zelk::getBE16(t.at("vhea").data() + 34), glyphs);
  std::string ots;
  EXPECT_TRUE(otsPasses((tmp / "fewer.ttf").string(), &ots)) << ots;
}

}  // namespace
