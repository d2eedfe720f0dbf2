/*
 * Keeps the list of reference fonts in ZELK3H::SCRIPTS and loads single glyphs from them.
 * LOADGLYPHLIST adds an entry at the end and REMOVEGLYPHLIST closes the gap a removed one leaves,
 * so entries 1 to NUMGLYPHLISTS stay contiguous. LOADGLYPH2 picks the path by file extension: .gfs
 * data comes through a one-file memory cache and LOADGFSGLYPH, other fonts through the LOADGLYPHFT
 * hook, after which the metrics of .otf and .ttf files are corrected from the font's own tables.
 * The last code point is shared state, read back by GETLASTMAPPINGEX.
 */
#include "fontwindows/glyphlist.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "fontwindows/glyphlist_gfs.h"
#include "model/hooklist.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace GLYPHLIST {

namespace fs = std::filesystem;

std::string EXTERNDIR;
std::function<uint16_t(const std::string&)> LOADFONTFT = HOOKLIST::AWAITED(LOADFONTFT, "GLYPHLIST::LOADFONTFT");
std::function<int32_t(TNODES&, uint32_t&, const std::string&, uint16_t, uint16_t&)> LOADGLYPHFT = HOOKLIST::AWAITED(LOADGLYPHFT, "GLYPHLIST::LOADGLYPHFT");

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
// Pointers handed out by readGfs lead into this single object, so they hold only until another
// file is read or DROPCACHE runs.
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
  // Sizes are compared first because std::equal takes as many characters from b as a has.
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
  // The cache is changed only after a complete read, so a failed one leaves the former file
  // usable.
  c.path = file;
  c.size = size;
  c.time = time;
  c.data = std::move(data);
  return &c.data;
}

}  // namespace

// 16384 stands for 1.0, so 8192 gives 0.5 and the range runs from -2 to just below 2.
double FDOTTOFLOAT(int16_t v) { return zelk::f2dot14ToDouble(v); }

void DROPCACHE() { cache() = TFILECACHE{}; }

bool LOADGLYPHLIST(const TCHOOSER& choose) {
  auto& s = ZELK3H::SCRIPTS;
  if (s.NUMGLYPHLISTS >= ZELK3H::MAXGLYPHLISTS) return false;
  // The next free slot is filled in first and counts as an entry only once NUMGLYPHLISTS is raised
  // at the end, so an early return leaves the list length as it was.
  const int k = s.NUMGLYPHLISTS + 1;
  s.GLYPHLIST[k].PATH.clear();
  if (trimUpper(EXTERNDIR).empty()) EXTERNDIR = fs::current_path().string();
  WINDOWS2::MBOX = true;
  const std::string file = choose ? choose(EXTERNDIR, OPENFILTER) : std::string();
  WINDOWS2::MBOX = false;
  if (file.empty()) return false;
  const fs::path p(file);
  const std::string name = p.filename().string();
  // Remembered even if the file is refused below, so the next dialog opens in the same folder.
  EXTERNDIR = p.parent_path().string();
  s.GLYPHLIST[k].PATH = file;
  // Entries are told apart by file name without folder, so the same name from two folders counts
  // as a duplicate.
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
  // Removing entry 2 of 4 moves 3 to 2 and 4 to 3, then blanks slot 4 so that no stale path or
  // name stays behind.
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

namespace {

// A reference font file opened for a few reads at given offsets; every read is checked.
class TSFNTFILE {
 public:
  explicit TSFNTFILE(const std::string& file) : f_(file, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(f_.is_open()); }
  bool read(uint64_t at, uint8_t* buf, size_t n) {
    // A short read leaves the stream in a failed state in which the next seek would fail too, so
    // each read starts by clearing it.
    f_.clear();
    f_.seekg(static_cast<std::streamoff>(at));
    if (!f_) return false;
    f_.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(n));
    return f_.gcount() == static_cast<std::streamsize>(n);
  }
  bool u16(uint64_t at, uint16_t& v) {
    uint8_t b[2];
    if (!read(at, b, 2)) return false;
    v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
  }
  bool u32(uint64_t at, uint32_t& v) {
    uint8_t b[4];
    if (!read(at, b, 4)) return false;
    v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return true;
  }
  // Offset of a table by its tag among the directory's first 39 records (the last match
  // counts); 0 when it is not there.
  uint32_t table(const char (&tag)[5]) {
    uint16_t count = 0;
    if (!u16(4, count)) return 0;
    uint32_t found = 0;
    // Records of 16 bytes start at byte 12, with the tag first and the table offset at byte 8. A
    // record that cannot be read ends the search with what was found so far.
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 39); ++i) {
      uint8_t rec[16];
      if (!read(12 + 16 * uint64_t(i), rec, 16)) break;
      if (std::equal(rec, rec + 4, tag))
        found = uint32_t(rec[8]) << 24 | uint32_t(rec[9]) << 16 | uint32_t(rec[10]) << 8 | rec[11];
    }
    return found;
  }

 private:
  std::ifstream f_;
};

int16_t wrap(int64_t v) { return zelk::wrap16(v); }

}  // namespace

void LOADGLYPH2ADJUSTMETRICSOTF(TNODES& nodes, const std::string& file, uint16_t glyph, uint16_t size) {
  TSFNTFILE f(file);
  if (!f.ok()) return;
  const uint32_t hhea = f.table("hhea"), hmtx = f.table("hmtx");
  uint16_t numberOfHMetrics = 0;
  if (hhea == 0 || hmtx == 0 || !f.u16(hhea + 34, numberOfHMetrics) || numberOfHMetrics == 0) return;
  uint16_t advance = 0, bearing = 0;
  if (glyph < numberOfHMetrics) {
    if (!f.u16(hmtx + 4 * uint64_t(glyph), advance) || !f.u16(hmtx + 4 * uint64_t(glyph) + 2, bearing)) return;
  } else {
    // Glyphs past the last full entry share its advance and have only a 2-byte bearing, stored
    // after the full entries: with 3 of those, glyph 5 takes its advance from hmtx + 8 and its
    // bearing from hmtx + 16.
    if (!f.u16(hmtx + 4 * uint64_t(numberOfHMetrics - 1), advance) ||
        !f.u16(hmtx + 4 * uint64_t(numberOfHMetrics) + 2 * uint64_t(glyph - numberOfHMetrics), bearing))
      return;
  }
  const int64_t lsb = static_cast<int16_t>(bearing);
  const int64_t xMin = nodes.Bounds.xMin;
  const uint16_t em = ZELK3H::METRICS.unitsPerEm;
  if (size == em || em == 0 || size == 0) {
    nodes.OriginX = wrap(xMin - lsb);
    nodes.AdvanceX = wrap(int64_t(nodes.OriginX) + advance);
    return;
  }
  // The sums are done in the file's own units and then scaled back. With size 1000, em 2000, xMin
  // 100, bearing 40 and advance 600, r is 0.5, x0 is 50 - 40 = 10 and a0 is 610, giving OriginX 20
  // and AdvanceX 1220. AdvanceX is thus a position, not a width.
  const double r = double(size) / double(em);
  const int64_t x0 = zelk::pround(r * double(xMin)) - lsb;
  const int64_t a0 = x0 + advance;
  nodes.OriginX = wrap(zelk::pround(double(x0) / r));
  nodes.AdvanceX = wrap(zelk::pround(double(a0) / r));
}

void LOADGLYPH2ADJUSTMETRICSTTF(TNODES& nodes, const std::string& file, uint16_t glyph, uint16_t size) {
  TSFNTFILE f(file);
  if (!f.ok()) return;
  const uint32_t head = f.table("head"), loca = f.table("loca"), glyf = f.table("glyf");
  if (head == 0 || loca == 0 || glyf == 0 || size == 0) return;
  uint16_t format = 0;
  if (!f.u16(head + 50, format)) return;
  uint32_t offset = 0, next = 0;
  if (format != 0) {
    if (!f.u32(loca + 4 * uint64_t(glyph), offset) || !f.u32(loca + 4 * uint64_t(glyph) + 4, next)) return;
  } else {
    uint16_t o = 0, n = 0;
    if (!f.u16(loca + 2 * uint64_t(glyph), o) || !f.u16(loca + 2 * uint64_t(glyph) + 2, n)) return;
    // Short loca entries hold half the byte offset, so 300 stands for byte 600 of glyf.
    offset = 2 * uint32_t(o);
    next = 2 * uint32_t(n);
  }
  // a glyph without an outline has no header of its own: nothing to line up
  if (next <= offset || nodes.NumContours == 0) return;
  uint16_t x = 0;
  if (!f.u16(uint64_t(glyf) + offset + 2, x)) return;
  const int64_t sourceXMin = static_cast<int16_t>(x);
  // How far the loaded left edge lies from the header's xMin scaled to the em: with em 2000, size
  // 1000 and a header xMin of 50, an edge at 103 gives 103 - 100 = 3.
  const int64_t delta =
      int64_t(nodes.Bounds.xMin) - zelk::pround(double(sourceXMin) * double(ZELK3H::METRICS.unitsPerEm) / double(size));
  if (delta == 0) return;
  // Origin, advance and bounds take the same shift as the outline, which keeps the side bearing,
  // xMin - OriginX, unchanged.
  nodes.OriginX = wrap(nodes.OriginX - delta);
  nodes.AdvanceX = wrap(nodes.AdvanceX - delta);
  NODESUNIT::TRANSALLNODES(nodes, wrap(-delta), 0, 1);
  nodes.Bounds.xMin = wrap(nodes.Bounds.xMin - delta);
  nodes.Bounds.xMax = wrap(nodes.Bounds.xMax - delta);
}

int32_t LOADGLYPH2(TNODES& nodes, uint16_t& code, const std::string& file, uint16_t glyph) {
  if (extensionOf(file) != ".GFS") {
    // LOADGLYPHFT takes this by reference, so the metric correction below works with the value the
    // hook left in it.
    uint16_t size = ZELK3H::METRICS.unitsPerEm;
    uint32_t c = 0;
    const int32_t result = LOADGLYPHFT ? LOADGLYPHFT(nodes, c, file, glyph, size) : 1;
    if (result == 0) {
      // the side bearing and advance as the reference font's own metrics give them
      const std::string ext = extensionOf(file);
      if (ext == ".OTF") LOADGLYPH2ADJUSTMETRICSOTF(nodes, file, glyph, size);
      else if (ext == ".TTF") LOADGLYPH2ADJUSTMETRICSTTF(nodes, file, glyph, size);
    }
    lastMapping = c;
    code = static_cast<uint16_t>(c & 0xFFFF);
    return result;
  }
  const std::vector<uint8_t>* data = readGfs(file);
  uint32_t full = 0;
  uint16_t low = 0;
  // The glyph's code goes to temporaries first, so on this path code and lastMapping change only
  // when the glyph loads.
  const int32_t result = data ? LOADGFSGLYPH(*data, nodes, low, full, glyph) : 1;
  if (result == 0) {
    code = low;
    lastMapping = full;
  }
  return result;
}

uint32_t GETLASTMAPPINGEX() { return lastMapping; }

}  // namespace GLYPHLIST
