/*
 * Checks the base helpers the model code rests on: rounding and 16-bit wrapping, the bounded byte
 * reader, file reading and writing, private work folders, and message boxes. The file tests work
 * in a temporary folder of their own and read back with readWholeFile what the writers stored, so
 * a fault in the reader shows in the writer tests too. The work folder test needs real processes,
 * one ended and one running, because the clean-up decides by process number. The message tests
 * replace the box by a scripted one, so nothing waits for a user.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "model/bytes.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "support/scripted.h"

// A half goes to the even neighbour: 1.5 and 2.5 both give 2, and -0.5 gives 0. Other values go to
// the nearest integer, so -2.6 gives -3.
TEST(Pascal, RoundHalvesToEven) {
  struct { double in; int64_t out; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
  for (auto c : cases) EXPECT_EQ(zelk::pround(c.in), c.out) << c.in;
}

// The low 16 bits are kept and read as signed: 70000 - 65536 = 4464, and -32769 + 65536 = 32767.
TEST(Pascal, Wrap16) {
  EXPECT_EQ(zelk::wrap16(70000), 4464);
  EXPECT_EQ(zelk::wrap16(32768), -32768);
  EXPECT_EQ(zelk::wrap16(-32769), 32767);
}

TEST(ByteReader, RefusesReadsPastTheEnd) {
  const uint8_t data[] = {0x12, 0x34, 0x56};
  zelk::ByteReader r(data, sizeof data);
  EXPECT_EQ(r.u16be(), 0x1234);
  EXPECT_TRUE(r.ok());
  // A refused read gives 0, clears ok() and leaves the position at 2; the single byte left is not
  // consumed.
  EXPECT_EQ(r.u16be(), 0);  // only one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.pos(), 2u);
  // Adding 2 and SIZE_MAX would wrap round to 1 and look in range, so the check must not rest on
  // that sum.
  EXPECT_FALSE(r.inRange(2, SIZE_MAX));
  // A fresh reader is needed because ok() is already false on the first one.
  zelk::ByteReader r2(data, sizeof data);
  auto s = r2.sub(1, 5);
  EXPECT_FALSE(r2.ok());
  EXPECT_EQ(s.size(), 0u);
}

TEST(Seams, AtomicWriteKeepsOldFileWhenFolderIsMissing) {
  zelktest::TempDir dir;
  auto target = dir / "a.bin";
  const char first[] = "old";
  ASSERT_TRUE(zelk::writeFileAtomic(target, first, 3));
  EXPECT_FALSE(zelk::writeFileAtomic(dir / "missing/b.bin", first, 3));
  auto back = zelk::readWholeFile(target);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "old");
}

// A file written out of order: the runs land where they are put, however large (a write is
// handed to the system in runs of 1 MB), and the gap left between them reads as zeros.
TEST(Seams, ReplaceFileWritesAtOffsets) {
  zelktest::TempDir dir;
  // Five bytes past 3 MB make the last run a short one.
  std::string big(3 * (1 << 20) + 5, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 13 + 1);
  {
    zelk::TReplaceFile out(dir / "font.bin");
    // The body goes first and starts at 10, while the four bytes of "head" end at 4, so bytes 4 to
    // 9 are never written: the six zeros expected below.
    ASSERT_TRUE(out.writeAt(10, big.data(), big.size()));
    ASSERT_TRUE(out.writeAt(0, "head", 4));
    ASSERT_TRUE(out.writeAt(10 + big.size(), "tail", 4));
    ASSERT_TRUE(out.commit());
  }
  const auto back = zelk::readWholeFile(dir / "font.bin");
  ASSERT_TRUE(back);
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings of 3 MB on a failure.
  EXPECT_TRUE(std::string(back->begin(), back->end()) == "head" + std::string(6, '\0') + big + "tail");
}

// An empty file is a success with no bytes; a missing file or a folder gives no value at all.
// Callers can tell the two apart.
TEST(Seams, WholeFileReadsEveryByteOrNothing) {
  zelktest::TempDir dir;
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
  ASSERT_TRUE(zelk::writeFileAtomic(dir / "big.bin", bytes.data(), bytes.size()));
  ASSERT_TRUE(zelk::writeFileAtomic(dir / "empty.bin", "", 0));
  std::filesystem::create_directories(dir / "folder");
  const struct {
    const char* name;
    std::optional<std::string> expected;
  } cases[] = {{"big.bin", bytes}, {"empty.bin", std::string()}, {"missing.bin", std::nullopt}, {"folder", std::nullopt}};
  for (const auto& c : cases) {
    const auto got = zelk::readWholeFile(dir / c.name);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
    if (got) EXPECT_TRUE(std::string(got->begin(), got->end()) == *c.expected) << c.name;
  }
}

TEST(Seams, PrivateTempDirIsPrivate) {
  const auto& d = zelk::privateTempDir();
  ASSERT_FALSE(d.empty());
  auto perms = std::filesystem::status(d).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

// The private folder carries the process's number; a start-up removes the folders whose
// process is gone (killed before it could remove its own) and nothing else.
TEST(Seams, StaleWorkFoldersOfGoneProcessesAreRemoved) {
  const std::string own = zelk::privateTempDir().filename().string();
  const std::string prefix = "zelk-" + std::to_string(::getpid()) + "-";
  ASSERT_EQ(own.size(), prefix.size() + 6) << own;
  EXPECT_EQ(own.rfind(prefix, 0), 0u) << own;
  // the number of a process that has ended
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit leaves the child without running the exit handlers and destructors it inherited from the
  // test program.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an ended child keeps its process number and would still count as
  // existing.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child);
  // The parent of the test program is a running process other than this one.
  const std::string running = std::to_string(::getppid());

  zelktest::TempDir dir;
  namespace fs = std::filesystem;
  // Only the first case meets every condition: the exact prefix, the number of an ended process,
  // six letters or digits, and a real folder. Each of the others breaks at least one of them.
  const struct {
    std::string name;
    char kind;  // d folder, f file, l link to a folder
    bool removed;
  } cases[] = {
      {"zelk-" + gone + "-Ab12Cd", 'd', true},   {"zelk-" + running + "-Ab12Cd", 'd', false},
      {"zelk-Ab12Cd", 'd', false},               {"zelk-" + gone + "-Ab12C", 'd', false},
      {"zelk-" + gone + "-Ab12C_", 'd', false},  {"zelkx-" + gone + "-Ab12Cd", 'd', false},
      {"zelk-" + gone + "-Ef34Gh", 'f', false},  {"zelk-" + gone + "-Ij56Kl", 'l', false},
      {prefix + "Mn78Op", 'd', false},
  };
  fs::create_directory(dir / "elsewhere");
  std::ofstream(dir / "elsewhere" / "keep.bin") << "x";
  for (const auto& c : cases) {
    if (c.kind == 'd') {
      fs::create_directory(dir / c.name);
      std::ofstream(dir / c.name / "work.ttf") << "x";
    } else if (c.kind == 'f') {
      std::ofstream(dir / c.name) << "x";
    } else {
      fs::create_directory_symlink(dir / "elsewhere", dir / c.name);
    }
  }
  zelk::removeStaleWorkFolders(dir.path());
  // symlink_status looks at the entry itself, so the link is judged apart from the folder it
  // points to.
  for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "keep.bin"));
  EXPECT_TRUE(fs::exists(zelk::privateTempDir()));
}

// The scripted answer serves the first call; the second finds none left and gets IDOK.
TEST(Windows2, ScriptedMessageBoxRecordsAndAnswers) {
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDCANCEL);
  EXPECT_EQ(WINDOWS2::MESSAGEBOX("Save before closing?", "Close", 35), WINDOWS2::IDCANCEL);
  EXPECT_EQ(WINDOWS2::MESSAGEBOX("x", "Error", 48), WINDOWS2::IDOK);
  ASSERT_EQ(box.calls().size(), 2u);
  EXPECT_EQ(box.calls()[0].caption, "Close");
  EXPECT_EQ(box.calls()[0].flags, 35u);
  EXPECT_FALSE(WINDOWS2::MBOX);
}

// A line quoted in a message: its start, marked when it goes on, never cut inside a character,
// control characters as blanks.
TEST(Windows2, QuotedLinesAreCutAtTheirStart) {
  const std::string e = "\u00e9";  // two bytes
  // max counts bytes of the line, and the ellipsis comes on top of it. The two-byte letter fills
  // bytes 4 and 5, so it is dropped whole at 4 and kept at 5. The control character case passes
  // its length, 6, because it holds a zero byte.
  const struct {
    std::string line;
    size_t max;
    std::string quoted;
  } cases[] = {
      {"pos A V -60;", 80, "pos A V -60;"},
      {std::string(80, 'x'), 80, std::string(80, 'x')},
      {std::string(81, 'x'), 80, std::string(80, 'x') + "\u2026"},
      {std::string(5'000'000, 'y'), 80, std::string(80, 'y') + "\u2026"},
      {"abc" + e + "def", 4, "abc\u2026"},  // the e acute would be cut in two
      {"abc" + e + "def", 5, "abc" + e + "\u2026"},
      {std::string("a\tb\0c\x7f", 6), 80, "a b c "},
      {"", 80, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WINDOWS2::QUOTELINE(c.line, c.max), c.quoted) << c.line.substr(0, 20);
}
