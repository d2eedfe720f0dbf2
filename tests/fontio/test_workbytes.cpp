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

// Copying makes the copy's bytes the kept ones, read once; a copy that cannot be written, or a
// source that cannot be read, leaves no bytes.
TEST(WorkBytes, CopyKeepsTheCopysBytes) {
  zelktest::TempDir dir;
  const std::string a = (dir / "a.ttf").string(), copy = (dir / "copy.ttf").string();
  writeFile(a, "font bytes");
  ASSERT_TRUE(TTHMOD::COPYWORKBYTES(a, copy));
  EXPECT_EQ(held(), "font bytes");
  std::ifstream in(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "font bytes");
  // the source changing afterwards does not change the copy's bytes
  writeFile(a, "changed");
  EXPECT_TRUE(TTHMOD::READWORKBYTES(copy));
  EXPECT_EQ(held(), "font bytes");
  // the copy rewritten is read again
  writeFile(copy, "rewritten copy");
  EXPECT_TRUE(TTHMOD::READWORKBYTES(copy));
  EXPECT_EQ(held(), "rewritten copy");

  EXPECT_FALSE(TTHMOD::COPYWORKBYTES(a, (dir / "no-folder" / "copy.ttf").string()));
  EXPECT_TRUE(TTHMOD::WORKBYTES().empty());
  EXPECT_FALSE(TTHMOD::COPYWORKBYTES((dir / "none.ttf").string(), copy));
  EXPECT_TRUE(TTHMOD::WORKBYTES().empty());
  TTHMOD::FORGETWORKBYTES();
}
