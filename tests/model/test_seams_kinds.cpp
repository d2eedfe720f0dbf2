// Files that are not regular files (a FIFO, a device, a folder) are neither read nor replaced,
// and a folder that takes no file is found before anything is written. Every special file is
// made in a private temporary folder, never taken from the system.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "model/seams.h"
#include "support/scripted.h"

namespace fs = std::filesystem;

namespace {

// The kinds of file the tests make: a FIFO and a character device (the one /dev/null is, made
// anew in the test's folder: it needs the right to make devices, which a test without it skips).
bool makeFifo(const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }
bool makeDevice(const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// What each kind of file is called, and that reading one comes back at once, without waiting for
// a writer on the FIFO, with nothing read.
TEST(SeamsKinds, FilesOfOtherKindsAreNamedAndNotRead) {
  zelktest::TempDir dir;
  std::ofstream(dir / "plain.ttf") << "bytes";
  fs::create_directories(dir / "folder.ttf");
  ASSERT_TRUE(makeFifo(dir / "fifo.ttf"));
  const bool device = makeDevice(dir / "null.ttf");
  const struct {
    const char* name;
    const char* kind;
    bool readable;
  } cases[] = {
      {"plain.ttf", "", true},
      {"missing.ttf", "", false},
      {"folder.ttf", "a folder", false},
      {"fifo.ttf", "a named pipe (FIFO)", false},
      {"null.ttf", "a character device", false},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "null.ttf" && !device) continue;
    EXPECT_EQ(zelk::notRegularFile(dir / c.name), c.kind) << c.name;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(zelk::readWholeFile(dir / c.name).has_value(), c.readable) << c.name;
    EXPECT_EQ(zelk::readWholeText(dir / c.name).has_value(), c.readable) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
  }
  EXPECT_EQ(*zelk::readWholeText(dir / "plain.ttf"), "bytes");
  // a link to a FIFO is a FIFO
  fs::create_symlink("fifo.ttf", dir / "link.ttf");
  EXPECT_EQ(zelk::notRegularFile(dir / "link.ttf"), "a named pipe (FIFO)");
  EXPECT_EQ(zelk::openRegularFile(dir / "link.ttf"), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(zelk::fileKindWords(S_IFSOCK), "a socket");
  EXPECT_EQ(zelk::fileKindWords(S_IFBLK), "a block device");
  if (!device) GTEST_SKIP() << "no right to make a device node: the device case was left out";
}

// A save to a FIFO or a device, or into a folder that takes no file, is refused before anything
// is written, naming what failed; the FIFO and the device stay what they were. A folder the user
// may not write is refused as well (a test run as root, whom a folder's mode does not stop,
// leaves that case out).
TEST(SeamsKinds, WritesAreRefusedBeforeAnythingIsWritten) {
  zelktest::TempDir dir;
  ASSERT_TRUE(makeFifo(dir / "fifo.ttf"));
  const bool device = makeDevice(dir / "null.ttf");
  std::ofstream(dir / "plain") << "a file";
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct TUnlock {
    fs::path p;
    ~TUnlock() { fs::permissions(p, fs::perms::owner_all); }
  } unlock{dir / "locked"};
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    fs::path target;
    zelk::TWriteFault::TStep step;
    int err;
    const char* kind;
  } cases[] = {
      {"fifo", dir / "fifo.ttf", zelk::TWriteFault::TARGET, ENODEV, "a named pipe (FIFO)"},
      {"device", dir / "null.ttf", zelk::TWriteFault::TARGET, ENODEV, "a character device"},
      {"missing folder", dir / "missing" / "deeper" / "font.ttf", zelk::TWriteFault::FOLDER, ENOENT, ""},
      {"path under a file", dir / "plain" / "font.ttf", zelk::TWriteFault::FOLDER, ENOTDIR, ""},
      {"read-only folder", dir / "locked" / "font.ttf", zelk::TWriteFault::FOLDER, EACCES, ""},
      {"new file", dir / "new.ttf", zelk::TWriteFault::NONE, 0, ""},
  };
  for (const auto& c : cases) {
    if ((std::string(c.name) == "device" && !device) || (std::string(c.name) == "read-only folder" && root)) continue;
    const zelk::TWriteFault f = zelk::replaceRefusal(c.target);
    EXPECT_EQ(f.step, c.step) << c.name;
    EXPECT_EQ(f.err, c.err) << c.name;
    EXPECT_EQ(f.kind, c.kind) << c.name;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(zelk::writeFileAtomic(c.target, "data", 4), c.step == zelk::TWriteFault::NONE) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    if (c.step != zelk::TWriteFault::NONE) {
      EXPECT_EQ(zelk::lastWriteFault().kind, c.kind) << c.name;
    }
  }
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "fifo.ttf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  if (device) {
    ASSERT_EQ(::lstat((dir / "null.ttf").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  EXPECT_EQ(contents(dir / "plain"), "a file");
  EXPECT_EQ(contents(dir / "new.ttf"), "data");
}
