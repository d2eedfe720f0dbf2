// What the user is told before a command destroys or fails to write data: the glyphs Delete
// glyphs takes, and why a save could not write its file (named on a line of its own).
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/zelkmain_glyphcmds.h"
#include "editor/dialog_script.h"
#include "fontio/tthmod_sfntwriter.h"
#include "model/seams.h"
#include "test_filecmds_support.h"

namespace fs = std::filesystem;
using filecmdtest::FileCommands;
using filecmdtest::ScriptedFiles;
using zelktest::ScriptedMessageBox;

namespace {

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names in a folder that start with a dot (the partial files of a save).
std::vector<std::string> hiddenFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().front() == '.') names.push_back(e.path().filename().string());
  return names;
}

// The question of Delete glyphs names how many glyphs go and which, with the numbers of the
// dialog; No deletes nothing. The offered range runs from the current glyph to the end.
TEST_F(FileCommands, DeleteGlyphsNamesTheCountAndTheRange) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("LiberationSans-Regular.ttf", files));
  const uint16_t glyphs = TTHMOD::NUMGLYPHS;
  ASSERT_EQ(glyphs, 2620);
  const struct {
    const char* from;  // typed into the dialog; nullptr: the offered range is taken
    const char* to;
    const char* told;
  } cases[] = {
      {nullptr, nullptr, "This deletes 2,584 glyphs, 36 to 2,619.\r\n"},
      {"40", "1039", "This deletes 1,000 glyphs, 40 to 1,039.\r\n"},
      {"100", "100", "This deletes 1 glyph, 100.\r\n"},
  };
  for (const auto& c : cases) {
    ZELK3::CMAPSEL = ZELK3::CMAPSELLAST = 0;
    ZELK3::GGG = 37;
    ZELK3::GETGLYPH(ZELK3::GGG);
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDNO);
    std::string offered;
    editortest::whenModal([&](QDialog* d) {
      offered = editortest::child<QLineEdit>(d, "D_from")->text().toStdString();
      if (c.from) {
        editortest::typeInto(d, "D_from", QString::fromLatin1(c.from));
        editortest::typeInto(d, "D_to", QString::fromLatin1(c.to));
      }
      for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
    });
    ZELKMAIN::DELETEGLYPHS();
    EXPECT_EQ(offered, "36");
    ASSERT_EQ(box.calls().size(), 1u) << c.told;
    EXPECT_EQ(box.calls()[0].text.rfind(c.told, 0), 0u) << box.calls()[0].text;
    EXPECT_EQ(TTHMOD::NUMGLYPHS, glyphs);
  }
}

// A save that may not or cannot replace its file, or whose writer fails at some step, says why
// and names the file on a line of its own, under a caption that says the save failed; the file
// and its folder stay as they were. A FIFO or a device (made in the test's folder) is not a file
// a save replaces. (The tests run as root, whom a read-only folder does not stop: a path under a
// regular file stands for a folder that takes no file.)
TEST_F(FileCommands, SaveSaysWhyTheFileCouldNotBeWritten) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  const fs::path dir = tmp / "out";
  fs::create_directories(dir);
  struct TRestore {
    ~TRestore() { TTHMOD::SAVEFAULTSEAM = nullptr; }
  } restore;
  const struct {
    const char* name;
    std::function<fs::path()> make;  // the path chosen in the save dialog
    std::function<std::string(const fs::path&)> told;
    const char* caption;
    int32_t failingStage = -1;  // a step of the writer made to fail
  } cases[] = {
      {"ReadOnlyFile",
       [&] {
         std::ofstream(dir / "readonly.ttf") << "old";
         fs::permissions(dir / "readonly.ttf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return dir / "readonly.ttf";
       },
       [](const fs::path& p) { return "Could not save file: it is read-only.\n" + p.string(); }, "Could not save file"},
      {"LinkToReadOnlyFile",
       [&] {
         fs::create_symlink("readonly.ttf", dir / "link.ttf");
         return dir / "link.ttf";
       },
       [&](const fs::path&) { return "Could not save file: it is read-only.\n" + (dir / "readonly.ttf").string(); },
       "Could not save file"},
      {"LoopOfLinks",
       [&] {
         fs::create_symlink("loop-b.ttf", dir / "loop-a.ttf");
         fs::create_symlink("loop-a.ttf", dir / "loop-b.ttf");
         return dir / "loop-a.ttf";
       },
       [](const fs::path& p) { return "Could not save file: its name is a loop of symbolic links.\n" + p.string(); },
       "Could not save file"},
      {"FolderMissing", [&] { return dir / "missing" / "font.ttf"; },
       [](const fs::path& p) {
         return "Could not save file here: its folder does not exist. Try a different directory.\n" + p.string();
       },
       "Could not save file"},
      {"PathUnderAFile",
       [&] {
         std::ofstream(dir / "plain") << "a file";
         return dir / "plain" / "font.ttf";
       },
       [](const fs::path& p) {
         return "Could not save file here: a part of its path is a file, not a folder. Try a different directory.\n" +
                p.string();
       },
       "Could not save file"},
      {"FolderAsTarget",
       [&] {
         fs::create_directories(dir / "folder.ttf");
         return dir / "folder.ttf";
       },
       [](const fs::path& p) { return "Could not save file: a folder has that name.\n" + p.string(); }, "Could not save file"},
      {"FifoAsTarget",
       [&] {
         EXPECT_EQ(::mkfifo((dir / "fifo.ttf").c_str(), 0644), 0);
         return dir / "fifo.ttf";
       },
       [](const fs::path& p) { return "Could not save file: it is a named pipe (FIFO), not a regular file.\n" + p.string(); },
       "Could not save file"},
      {"DeviceAsTarget",
       [&] {
         // the device /dev/null is, made anew here; without the right to make devices the case is left out
         return ::mknod((dir / "null.ttf").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? dir / "null.ttf" : fs::path();
       },
       [](const fs::path& p) { return "Could not save file: it is a character device, not a regular file.\n" + p.string(); },
       "Could not save file"},
      {"LayoutTableFails", [&] { return dir / "gdef.ttf"; },
       [](const fs::path& p) { return "Could not save file: the GDEF table could not be written.\n" + p.string(); },
       "Could not save file", 57},
      {"NameTableFails", [&] { return dir / "name.ttf"; },
       [](const fs::path& p) { return "Could not save file: the name table could not be written.\n" + p.string(); },
       "Could not save file", 7},
  };
  for (const auto& c : cases) {
    const fs::path chosen = c.make();
    if (chosen.empty()) continue;
    TTHMOD::SAVEFAULTSEAM = [&c](int32_t stage) { return stage == c.failingStage; };
    ScriptedMessageBox box;
    files.answer(chosen.string());
    EXPECT_FALSE(ZELKMAIN::SAVEFONT()) << c.name;
    ASSERT_EQ(box.calls().size(), 1u) << c.name;
    EXPECT_EQ(box.calls()[0].text, c.told(chosen)) << c.name;
    EXPECT_EQ(box.calls()[0].caption, c.caption) << c.name;
    EXPECT_TRUE(hiddenFiles(dir).empty()) << c.name << ": " << hiddenFiles(dir).front();
    EXPECT_FALSE(c.failingStage > 0 && fs::exists(chosen)) << c.name;
  }
  // nothing was replaced
  EXPECT_EQ(contents(dir / "readonly.ttf"), "old");
  EXPECT_EQ(fs::status(dir / "readonly.ttf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(fs::is_symlink(dir / "link.ttf"));
  EXPECT_TRUE(fs::is_symlink(dir / "loop-a.ttf"));
  EXPECT_TRUE(fs::is_symlink(dir / "loop-b.ttf"));
  EXPECT_EQ(fs::status(dir / "fifo.ttf").type(), fs::file_type::fifo);
  if (fs::exists(dir / "null.ttf")) {
    EXPECT_EQ(fs::status(dir / "null.ttf").type(), fs::file_type::character);
  }
}

// A save that cannot write its file says so first and alone: no question about the tables it
// would leave out (device-widths.ttf holds hdmx, which the font options leave out) comes before
// it; the font keeps those tables, and a save that can be written asks about them as before.
TEST_F(FileCommands, SaveThatCannotBeWrittenAsksNothingFirst) {
  ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy("fixtures/device-widths.ttf", files));
  std::ofstream(tmp / "plain") << "a file";
  const fs::path missing = tmp / "missing" / "font.ttf", under = tmp / "plain" / "font.ttf";
  for (const fs::path& chosen : {missing, under}) {
    ScriptedMessageBox box;
    box.answer(WINDOWS2::IDOK);
    files.answer(chosen.string());
    EXPECT_FALSE(ZELKMAIN::SAVEFONT()) << chosen;
    ASSERT_EQ(box.calls().size(), 1u) << chosen << ": " << box.calls()[0].text;
    EXPECT_EQ(box.calls()[0].text.rfind("Could not save file here: ", 0), 0u) << box.calls()[0].text;
    EXPECT_EQ(box.calls()[0].caption, "Could not save file");
    EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_WARNING);
  }
  EXPECT_FALSE(fs::exists(tmp / "missing"));
  ScriptedMessageBox box;
  box.answer(WINDOWS2::IDOK);
  files.answer((tmp / "saved.ttf").string());
  EXPECT_TRUE(ZELKMAIN::SAVEFONT());
  ASSERT_FALSE(box.calls().empty());
  EXPECT_EQ(box.calls()[0].flags, WINDOWS2::MB_OKCANCEL_QUESTION);
  EXPECT_NE(box.calls()[0].text.find("These tables will be lost: hdmx"), std::string::npos) << box.calls()[0].text;
}


// A full disk: the message says so and names the file (the stage of the writer is the caption);
// the old file stays and no partial file is left beside it.
TEST_F(FileCommands, SaveOnAFullDiskSaysSo) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  const fs::path dir = tmp / "out";
  fs::create_directories(dir);
  std::ofstream(dir / "font.ttf") << "old";
  zelk::setWriteFault([](const fs::path&) { return ENOSPC; });
  struct TRestore {
    ~TRestore() { zelk::setWriteFault(nullptr); }
  } restore;
  ScriptedMessageBox box;
  files.answer((dir / "font.ttf").string());
  EXPECT_FALSE(ZELKMAIN::SAVEFONT());
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Could not save file: the disk is full.\n" + (dir / "font.ttf").string());
  EXPECT_EQ(box.calls()[0].caption, "Could not save file");
  EXPECT_EQ(contents(dir / "font.ttf"), "old");
  EXPECT_TRUE(hiddenFiles(dir).empty());
}


// The glyph data save says the same of a read-only file, and leaves it.
TEST_F(FileCommands, GlyphDataSaveSaysTheFileIsReadOnly) {
  ScriptedFiles files;
  ASSERT_TRUE(openCopy("NotoSansLycian-Regular.ttf", files));
  ZELK3::GFSSAVEDIALOG = [] {
    DIABASE::GSAVEOK = true;
    DIABASE::GFLAG = true;
    return int32_t(1);
  };
  const fs::path gfs = tmp / "glyphs.gfs";
  std::ofstream(gfs) << "old";
  fs::permissions(gfs, fs::perms::owner_read);
  ScriptedMessageBox box;
  files.answer(gfs.string());
  window->DISPATCH("SAVE_GLYPHSBUTTON");
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "Could not save file: it is read-only.\n" + gfs.string());
  EXPECT_EQ(box.calls()[0].caption, "Could not save file");
  EXPECT_EQ(contents(gfs), "old");
}

// Every open dialog's choice goes through one check: a file of another kind than a regular file
// (a FIFO, a socket, a folder) among the files chosen is refused with a message that names it and
// says what it is, and nothing is opened; regular files pass without a word. Save dialogs leave
// the check to the save.
TEST_F(FileCommands, FilesChosenToOpenMustBeRegularFiles) {
  const fs::path plain = tmp / "pairs.feax", fifo = tmp / "pipe.feax", sock = tmp / "socket.feax", folder = tmp / "folder.feax";
  std::ofstream(plain) << "pairs";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(folder);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(sock.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock.c_str());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  struct TClose {
    int fd;
    ~TClose() { ::close(fd); }
  } closer{s};
  const struct {
    std::vector<fs::path> chosen;
    bool save;
    std::string told;  // "" when the choice is taken
  } cases[] = {
      {{plain}, false, ""},
      {{plain, fifo}, false, "Could not open file\n" + fifo.string() + "\n\nIt is a named pipe (FIFO), not a file that can be read."},
      {{sock}, false, "Could not open file\n" + sock.string() + "\n\nIt is a socket, not a file that can be read."},
      {{folder}, false, "Could not open file\n" + folder.string() + "\n\nIt is a folder, not a file that can be read."},
      {{fifo}, true, ""},
  };
  for (const auto& c : cases) {
    const auto answer = [&c](ZELK3::TFILEDIALOG& d) {
      d.files.clear();
      for (const fs::path& p : c.chosen) d.files.push_back(p.string());
      return d.files.front();
    };
    ZELK3::OPENDIALOG = ZELK3::SAVEDIALOG = answer;
    ScriptedMessageBox box;
    ZELK3::TFILEDIALOG d;
    d.save = c.save;
    d.multiple = !c.save;
    const std::string got = c.save ? ZELK3::RUNFILEDIALOG(d) : ZELK3::CHOOSEFILETOOPEN(d);
    EXPECT_EQ(got, c.told.empty() ? c.chosen.front().string() : "") << c.chosen.back();
    if (c.told.empty()) {
      EXPECT_TRUE(box.calls().empty()) << c.chosen.back();
    } else {
      ASSERT_EQ(box.calls().size(), 1u) << c.chosen.back();
      EXPECT_EQ(box.calls()[0].text, c.told);
      EXPECT_EQ(box.calls()[0].caption, "Could not open file");
    }
    // the open dialog's common frame checks alike
    if (!c.save) {
      ScriptedMessageBox again;
      ZELK3::TFILEDIALOG e;
      EXPECT_EQ(ZELK3::RUNFILEDIALOG(e), c.told.empty() ? c.chosen.front().string() : "") << c.chosen.back();
      EXPECT_EQ(again.calls().size(), c.told.empty() ? 0u : 1u) << c.chosen.back();
    }
  }
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

}  // namespace
