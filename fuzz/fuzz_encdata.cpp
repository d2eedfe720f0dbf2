// The reference data of the "enc" folder: the input, cut at its first two form feeds, is the
// block list ("UENC.dat"), the code-page list ("PAGE.dat") and the font list ("ufonts.dat") of a
// private folder; every listed code page then reads the third part as its page table. (The
// block tables are parsed by the same line reader and kept for the whole run, so they are left
// out here: a fuzzer would only ever see the first one.)
// Seeds: fuzz/corpus/fuzz_encdata.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/seams.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace {
std::filesystem::path folder;

void put(const std::string& name, const std::string& text) {
  zelk::writeFileAtomic(folder / "enc" / name, text.data(), text.size());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = zelk::privateTempDir() / "fuzzenc";
  std::filesystem::create_directories(folder / "enc");
  ZELK3H::THISPATH = folder.string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t a = text.find('\f');
  const size_t b = a == std::string::npos ? std::string::npos : text.find('\f', a + 1);
  const std::string blocks = text.substr(0, a);
  const std::string pages = a == std::string::npos ? std::string() : text.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string rest = b == std::string::npos ? std::string() : text.substr(b + 1);
  put("UENC.dat", blocks);
  put("PAGE.dat", pages);
  put("ufonts.dat", rest);
  ZELK3H::READSCRIPTS();
  ZELK3H::READPAGES();
  ZELK3H::READFONTS();
  // Every listed page reads the third part as its table file.
  for (int32_t p = 1; p <= ZELK3H::SCRIPTS.NUMPAGES && p <= 4; ++p) {
    const auto& code = ZELK3H::SCRIPTS.PAGE[p].CODE;
    const std::string name(code.begin(), code.end());
    bool plain = true;
    for (char ch : name) plain = plain && std::isalnum(static_cast<unsigned char>(ch));
    if (!plain) continue;
    put(name + ".spt", rest);
    ZELK3H::GETPAGE(p, 0);
    std::filesystem::remove(folder / "enc" / (name + ".spt"));
  }
  return 0;
}
