#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fontio/tthmod_workbytes.h"
#include "support/scripted.h"

namespace {

void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
std::string held() {
  const auto& b = TTHMOD::WORKBYTES();
  return std::string(b.begin(), b.end());
}

}  // namespace

// The kept bytes are always those of the file as it stands when they are asked for.
TEST(WorkBytes, FollowTheFileOnDisk) {
  zelktest::TempDir dir;
  const std::string a = (dir / "a.ttf").string(), b = (dir / "b.ttf").string();
  writeFile(a, "first");
  writeFile(b, "other file");
  struct Step {
    const char* what;
    std::string path;
    std::string write;  // written to path first when not empty
    bool fresh;
    bool ok;
    std::string expected;
  } steps[] = {
      {"first read", a, "", false, true, "first"},
      {"unchanged", a, "", false, true, "first"},
      {"another path", b, "", false, true, "other file"},
      {"back again", a, "", false, true, "first"},
      {"rewritten longer", a, "first, longer", false, true, "first, longer"},
      {"fresh", a, "", true, true, "first, longer"},
      {"missing", (dir / "none.ttf").string(), "", false, false, ""},
      {"empty path", "", "", false, false, ""},
  };
  for (const auto& s : steps) {
    if (!s.write.empty()) writeFile(s.path, s.write);
    EXPECT_EQ(TTHMOD::READWORKBYTES(s.path, s.fresh), s.ok) << s.what;
    EXPECT_EQ(held(), s.expected) << s.what;
  }
  TTHMOD::FORGETWORKBYTES();
  EXPECT_TRUE(TTHMOD::WORKBYTES().empty());
}

// Copying keeps the source's bytes, read once, in memory under the copy's name: no file is
// written, and neither the source changing nor a file appearing at the copy's name changes them
// until other bytes are kept. A source that cannot be read leaves no bytes.
TEST(WorkBytes, CopyKeepsTheSourcesBytesInMemory) {
  zelktest::TempDir dir;
  const std::string a = (dir / "a.ttf").string(), copy = (dir / "copy.ttf").string();
  writeFile(a, "font bytes");
  ASSERT_TRUE(TTHMOD::COPYWORKBYTES(a, copy));
  EXPECT_EQ(held(), "font bytes");
  EXPECT_FALSE(std::filesystem::exists(copy));
  struct Step {
    const char* what;
    std::string path;   // written first when not empty
    std::string write;
  } steps[] = {
      {"the source changed", a, "changed"},
      {"the source removed", "", ""},
      {"a file at the copy's name", copy, "other bytes"},
  };
  for (const auto& s : steps) {
    if (!s.path.empty()) writeFile(s.path, s.write);
    else std::filesystem::remove(a);
    EXPECT_TRUE(TTHMOD::READWORKBYTES(copy)) << s.what;
    EXPECT_EQ(held(), "font bytes") << s.what;
  }
  // other bytes kept, the copy's name reads the file at that name
  writeFile(a, "second font");
  EXPECT_TRUE(TTHMOD::READWORKBYTES(a));
  EXPECT_EQ(held(), "second font");
  EXPECT_TRUE(TTHMOD::READWORKBYTES(copy));
  EXPECT_EQ(held(), "other bytes");

  EXPECT_FALSE(TTHMOD::COPYWORKBYTES((dir / "none.ttf").string(), copy));
  EXPECT_TRUE(TTHMOD::WORKBYTES().empty());
  TTHMOD::FORGETWORKBYTES();
}
