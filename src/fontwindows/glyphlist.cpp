#include "fontwindows/glyphlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "fontwindows/glyphlist_gfs.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace GLYPHLIST {

namespace fs = std::filesystem;

std::string EXTERNDIR;
std::function<uint16_t(const std::string&)> LOADFONTFT;
std::function<int32_t(TNODES&, uint32_t&, const std::string&, uint16_t, uint16_t&)> LOADGLYPHFT;

namespace {

constexpr uintmax_t MAXGFSFILE = 512u * 1024u * 1024u;  // larger files are not glyph lists we read

uint32_t lastMapping = 0;

// The glyph list file read last, kept while its size and time stay the same: painting asks for
// one glyph per visible row.
struct TFILECACHE {
  std::string path;
  uintmax_t size = 0;
  fs::file_time_type time{};
  std::vector<uint8_t> data;
};
TFILECACHE& cache() {
  static TFILECACHE c;
  return c;
}

std::string trimUpper(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  std::string t = s.substr(b, e - b + 1);
  for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

std::string extensionOf(const std::string& file) { return trimUpper(fs::path(file).extension().string()); }

bool sameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The whole file, or nothing when it cannot be read (or is too large to be a glyph list).
const std::vector<uint8_t>* readGfs(const std::string& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > MAXGFSFILE) return nullptr;
  const auto time = fs::last_write_time(file, ec);
  if (ec) return nullptr;
  TFILECACHE& c = cache();
  if (c.path == file && c.size == size && c.time == time) return &c.data;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return nullptr;
  c.path = file;
  c.size = size;
  c.time = time;
  c.data = std::move(data);
  return &c.data;
}

}  // namespace

double FDOTTOFLOAT(int16_t v) { return zelk::f2dot14ToDouble(v); }

void DROPCACHE() { cache() = TFILECACHE{}; }

bool LOADGLYPHLIST(const TCHOOSER& choose) {
  auto& s = ZELK3H::SCRIPTS;
  if (s.NUMGLYPHLISTS >= ZELK3H::MAXGLYPHLISTS) return false;
  const int k = s.NUMGLYPHLISTS + 1;
  s.GLYPHLIST[k].PATH.clear();
  if (trimUpper(EXTERNDIR).empty()) EXTERNDIR = fs::current_path().string();
  WINDOWS2::MBOX = true;
  const std::string file = choose ? choose(EXTERNDIR, OPENFILTER) : std::string();
  WINDOWS2::MBOX = false;
  if (file.empty()) return false;
  const fs::path p(file);
  const std::string name = p.filename().string();
  EXTERNDIR = p.parent_path().string();
  s.GLYPHLIST[k].PATH = file;
  if (GETGLYPHLISTINDEX(name) != 0) {
    WINDOWS2::MESSAGEBOX("A font with same name has already been loaded.", "Error", WINDOWS2::MB_WARNING);
    return false;
  }
  if (extensionOf(file) != ".GFS") {
    if (!LOADFONTFT) {
      WINDOWS2::MESSAGEBOX("Reference fonts other than glyph lists (.gfs) are not available.", "Error",
                           WINDOWS2::MB_WARNING);
      return false;
    }
    const uint16_t count = LOADFONTFT(file);
    if (count == 0) {
      WINDOWS2::MESSAGEBOX("Cannot load font.", "Error", WINDOWS2::MB_WARNING);
      return false;
    }
    s.GLYPHLIST[k].COUNT = count;
  } else {
    std::ifstream in(file, std::ios::binary);
    uint8_t head[18] = {};
    if (!in || !in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (!GFSSIGNATUREOK(head, sizeof head)) return false;
    s.GLYPHLIST[k].COUNT = GFSRECORDCOUNT(head);
  }
  s.GLYPHLIST[k].NAME = name;
  s.NUMGLYPHLISTS = static_cast<uint16_t>(k);
  return true;
}

void REMOVEGLYPHLIST(int32_t k) {
  auto& s = ZELK3H::SCRIPTS;
  if (k < 1 || k > s.NUMGLYPHLISTS) return;
  for (int i = k; i < s.NUMGLYPHLISTS; ++i) s.GLYPHLIST[i] = s.GLYPHLIST[i + 1];
  s.GLYPHLIST[s.NUMGLYPHLISTS] = ZELK3H::Tsglyphlist{};
  s.NUMGLYPHLISTS -= 1;
}

int32_t GETGLYPHLISTINDEX(const std::string& name) {
  const auto& s = ZELK3H::SCRIPTS;
  for (int i = 1; i <= s.NUMGLYPHLISTS; ++i)
    if (sameNoCase(s.GLYPHLIST[i].NAME, name)) return i;
  return 0;
}

int32_t LOADGLYPH2(TNODES& nodes, uint16_t& code, const std::string& file, uint16_t glyph) {
  if (extensionOf(file) != ".GFS") {
    uint16_t size = ZELK3H::METRICS.unitsPerEm;
    uint32_t c = 0;
    const int32_t result = LOADGLYPHFT ? LOADGLYPHFT(nodes, c, file, glyph, size) : 1;
    lastMapping = c;
    code = static_cast<uint16_t>(c & 0xFFFF);
    return result;
  }
  const std::vector<uint8_t>* data = readGfs(file);
  uint32_t full = 0;
  uint16_t low = 0;
  const int32_t result = data ? LOADGFSGLYPH(*data, nodes, low, full, glyph) : 1;
  if (result == 0) {
    code = low;
    lastMapping = full;
  }
  return result;
}

uint32_t GETLASTMAPPINGEX() { return lastMapping; }

}  // namespace GLYPHLIST
