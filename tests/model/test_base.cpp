#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "model/bytes.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/windows2.h"
#include "support/scripted.h"

TEST(Pascal, RoundHalvesToEven) {
  struct { double in; int64_t out; } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
  for (auto c : cases) EXPECT_EQ(zelk::pround(c.in), c.out) << c.in;
}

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
  EXPECT_EQ(r.u16be(), 0);  // only one byte left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.pos(), 2u);
  EXPECT_FALSE(r.inRange(2, SIZE_MAX));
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
