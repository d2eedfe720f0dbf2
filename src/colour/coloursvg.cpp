// The SVG table, its document files and the id rewrites of copied documents.
#include "colour/coloursvg.h"

#include <cstdio>

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "colour/colourmod.h"
#include "model/seams.h"
#include "model/tthmod_progress.h"
#include "model/zelk3h_records.h"
#include "model/zerountouched.h"

namespace fs = std::filesystem;

namespace COLOURSVG {

std::array<uint8_t, 10> SVGHEADER{};
uint16_t NUMSVGENTRIES = 0;
uint32_t SVGDOCOFFSET = 0;
std::vector<TSVGFILE> SVGFILES;

// (kept for the whole run: never destroyed, so their empty pages are not visited at exit)
TSVGLIST<uint16_t>& SVGGLYPHS() {
  static auto* glyphs = new TSVGLIST<uint16_t>(65535);
  return *glyphs;
}

TSVGLIST<uint8_t>& SVGCOMPRESSED() {
  static auto* flags = new TSVGLIST<uint8_t>(65535);
  return *flags;
}

namespace {

bool exists(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}
void removeFile(const std::string& name) {
  std::error_code ec;
  fs::remove(name, ec);
}
bool writeFile(const std::string& name, const uint8_t* data, size_t n) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
  return bool(out);
}
bool isGzip(const uint8_t* p, size_t n) { return n >= 2 && p[0] == 0x1F && p[1] == 0x8B; }

// The number of an id "glyph<digits>", or -1.
int64_t glyphId(const char* v) {
  if (std::strncmp(v, "glyph", 5) != 0 || v[5] == 0) return -1;
  int64_t n = 0;
  for (const char* p = v + 5; *p; ++p) {
    if (*p < '0' || *p > '9' || n > 65535) return -1;
    n = n * 10 + (*p - '0');
  }
  return n;
}

// Parses a document file (gzip-compressed or plain).
bool loadDocument(const std::string& name, pugi::xml_document& doc) {
  auto data = zelk::readWholeFile(name);
  if (!data) return false;
  if (isGzip(data->data(), data->size())) {
    std::vector<uint8_t> plain;
    if (!SVGRASTER::GUNZIP(data->data(), data->size(), plain, SVGRASTER::GUNZIPCAP)) return false;
    data->swap(plain);
  }
  const auto r = doc.load_buffer(data->data(), data->size(), pugi::parse_full | pugi::parse_ws_pcdata);
  return r && doc.document_element();
}

bool saveDocument(const pugi::xml_document& doc, const std::string& name) {
  std::ostringstream s;
  doc.save(s, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string text = s.str();
  return writeFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The text with every CSS variable that names a fallback ("var(--color0, #C90900)") replaced by
// that fallback, itself resolved the same way; a variable without one stays. Colour fonts name
// their palette colours so, and the rasteriser knows no variables: it would paint them black. A
// variable is looked for within VARIABLEREACH characters of its "var(": a colour is far shorter,
// and a document full of unclosed ones is read in time proportional to its length.
constexpr size_t VARIABLEREACH = 256;
std::string resolveVariables(const std::string& text, int depth = 0) {
  if (depth > 16) return text;
  std::string out;
  size_t from = 0;
  for (size_t p = text.find("var("); p != std::string::npos; p = text.find("var(", p)) {
    // the closing parenthesis, and the first comma outside inner parentheses
    size_t close = std::string::npos, comma = std::string::npos;
    int level = 0;
    const size_t end = std::min(text.size(), p + 4 + VARIABLEREACH);
    for (size_t k = p + 4; k < end; ++k) {
      const char c = text[k];
      if (c == '(') {
        ++level;
      } else if (c == ')') {
        if (level == 0) {
          close = k;
          break;
        }
        --level;
      } else if (c == ',' && level == 0 && comma == std::string::npos) {
        comma = k;
      } else if (c == '"' || c == '<' || c == '>') {
        break;  // the attribute or element ends first: not a variable to resolve
      }
    }
    if (close == std::string::npos || comma == std::string::npos) {
      p += 4;
      continue;
    }
    const size_t a = text.find_first_not_of(" \t\r\n", comma + 1);
    const size_t b = text.find_last_not_of(" \t\r\n", close - 1);
    out.append(text, from, p - from);
    if (a != std::string::npos && a <= b) out += resolveVariables(text.substr(a, b - a + 1), depth + 1);
    from = p = close + 1;
  }
  if (from == 0) return text;
  out.append(text, from, std::string::npos);
  return out;
}

// "#glyph<id>" when the document holds the glyph's element below its root, else empty (the
// document is the glyph's drawing as a whole).
std::string ownElement(const std::string& text, uint16_t glyph) {
  const std::string id = "glyph" + std::to_string(glyph);
  if (text.find(id) == std::string::npos) return {};
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default) || !doc.document_element()) return {};
  const pugi::xml_node root = doc.document_element();
  if (id == root.attribute("id").value()) return {};
  const pugi::xml_node own = root.find_node([&](pugi::xml_node n) {
    return n.type() == pugi::node_element && id == n.attribute("id").value();
  });
  return own ? "#" + id : std::string();
}

template <typename F>
void eachElement(pugi::xml_node n, F&& f) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    f(c);
    eachElement(c, f);
  }
}

}  // namespace

std::string GETSVGRANGENAME(uint16_t start, uint16_t end) {
  return (COLOURMOD::IMAGEFOLDER() / (std::to_string(start) + "-" + std::to_string(end) + ".svg")).string();
}
std::string GETSVGFILENAME(uint16_t glyph) { return GETSVGRANGENAME(glyph, glyph); }

bool HASDATA() { return std::any_of(SVGGLYPHS().begin(), SVGGLYPHS().end(), [](uint16_t v) { return v != 0; }); }

void CLEARSVG() {
  zelk::zeroFillUntouched(SVGGLYPHS());
  zelk::zeroFillUntouched(SVGCOMPRESSED());
  SVGFILES.clear();
  NUMSVGENTRIES = 0;
  SVGDOCOFFSET = 0;
}

// ---- reading ------------------------------------------------------------------------------------------
bool READSVGRECORDS(const uint8_t* t, size_t length, uint16_t /*glyphcount*/) {
  CLEARSVG();
  if (!t || length < 10) return false;
  std::memcpy(SVGHEADER.data(), t, 10);
  const uint64_t list = zelk::getBE32(t + 2);
  if (list + 2 > length) return false;
  const uint32_t n = zelk::getBE16(t + list);
  if (list + 2 + 12ull * n > length) return false;
  auto& glyphs = SVGGLYPHS();
  for (uint32_t i = 1; i <= n; ++i) {
    const uint8_t* r = t + list + 2 + 12 * (i - 1);
    TSVGFILE f;
    f.start = zelk::getBE16(r);
    f.end = zelk::getBE16(r + 2);
    const uint64_t off = list + zelk::getBE32(r + 4), len = zelk::getBE32(r + 8);
    if (f.start > f.end || off + len > length) {
      CLEARSVG();
      return false;
    }
    f.offset = uint32_t(off);
    f.length = uint32_t(len);
    SVGFILES.push_back(f);
    const uint8_t packed = isGzip(t + off, len) ? 1 : 0;
    for (uint32_t g = f.start; g <= f.end && g < glyphs.size(); ++g) {
      glyphs[g] = uint16_t(i);
      SVGCOMPRESSED()[g] = packed;
    }
  }
  NUMSVGENTRIES = uint16_t(n);
  SVGDOCOFFSET = uint32_t(list);
  COLOURMOD::SOURCE.svg = true;
  return true;
}

uint16_t WRITESVGGRAPHICS(const uint8_t* t, size_t length, bool progress) {
  uint16_t written = 0;
  TTHMOD::PROG = 0;
  // Records may share one document; a table whose documents add up to far more than its own size
  // (or unpack to far more) is not extracted beyond that.
  uint64_t budget = 4ull * length + (64u << 20);
  for (size_t i = 0; i < SVGFILES.size(); ++i) {
    if (progress) TTHMOD::PROGRESSSTEP(int64_t(i) + 1, int64_t(SVGFILES.size()));
    const TSVGFILE& f = SVGFILES[i];
    if (uint64_t(f.offset) + f.length > length) continue;
    const uint8_t* d = t + f.offset;
    const std::string name = GETSVGRANGENAME(f.start, f.end);
    bool ok = false;
    if (isGzip(d, f.length)) {
      std::vector<uint8_t> plain;
      ok = SVGRASTER::GUNZIP(d, f.length, plain, std::min<uint64_t>(SVGRASTER::GUNZIPCAP, budget)) &&
           writeFile(name, plain.data(), plain.size());
      budget -= std::min<uint64_t>(budget, plain.size());
    } else if (f.length <= budget) {
      ok = writeFile(name, d, f.length);
      budget -= f.length;
    }
    if (ok) ++written;
  }
  return written;
}

bool READSVGINFO(const uint8_t* t, size_t length, uint16_t glyphcount, bool progress) {
  if (!READSVGRECORDS(t, length, glyphcount)) return false;
  WRITESVGGRAPHICS(t, length, progress);
  return true;
}

// ---- writing ---------------------------------------------------------------------------------------------
uint32_t WRITESVG(zelk::ByteWriter& f, uint16_t glyphcount, bool progress) {
  auto& glyphs = SVGGLYPHS();
  // The range document read from the font for each glyph it covers.
  std::vector<int32_t> range(glyphcount, -1);
  for (size_t i = 0; i < SVGFILES.size(); ++i)
    if (SVGFILES[i].start < SVGFILES[i].end)
      for (uint32_t g = SVGFILES[i].start; g <= SVGFILES[i].end && g < glyphcount; ++g) range[g] = int32_t(i);

  struct TOut {
    uint16_t start, end;
    size_t doc;
  };
  std::vector<TOut> records;
  std::vector<std::string> docs;
  std::string lastRange;
  for (uint32_t g = 0; g < glyphcount; ++g) {
    if (glyphs[g] == 0) continue;
    std::string name = GETSVGFILENAME(uint16_t(g));
    bool ranged = false;
    if (!exists(name)) {
      name.clear();
      if (range[g] >= 0) {
        const TSVGFILE& r = SVGFILES[size_t(range[g])];
        const std::string rn = GETSVGRANGENAME(r.start, r.end);
        if (exists(rn)) {
          name = rn;
          ranged = true;
        }
      }
    }
    if (name.empty()) {
      glyphs[g] = 0;
      continue;
    }
    if (ranged && !records.empty() && records.back().end + 1 == g && docs[records.back().doc] == name) {
      records.back().end = uint16_t(g);
      continue;
    }
    size_t doc = docs.size();
    if (ranged) {
      const auto it = std::find(docs.begin(), docs.end(), name);
      if (it != docs.end()) doc = size_t(it - docs.begin());
    }
    if (doc == docs.size()) docs.push_back(name);
    records.push_back({uint16_t(g), uint16_t(g), doc});
  }

  const size_t start = f.size();
  f.u16be(0);
  f.u32be(10);
  f.u32be(0);
  const size_t list = f.size();
  f.u16be(uint16_t(records.size()));
  f.zeros(12 * records.size());
  std::vector<std::pair<uint32_t, uint32_t>> placed(docs.size(), {0, 0});
  std::vector<uint8_t> packed(docs.size(), 0);
  for (const TOut& r : records)
    if (SVGCOMPRESSED()[r.start]) packed[r.doc] = 1;
  TTHMOD::PROG = 0;
  for (size_t k = 0; k < docs.size(); ++k) {
    if (progress) TTHMOD::PROGRESSSTEP(int64_t(k) + 1, int64_t(docs.size()));
    auto data = zelk::readWholeFile(docs[k]);
    if (data && packed[k] && !isGzip(data->data(), data->size())) {
      std::vector<uint8_t> z = SVGRASTER::GZIP(data->data(), data->size());
      if (!z.empty()) data->swap(z);
    }
    placed[k] = {uint32_t(f.size() - list), data ? uint32_t(data->size()) : 0u};
    if (data) f.append(*data);
  }
  for (size_t k = 0; k < records.size(); ++k) {
    uint8_t* r = f.buffer().data() + list + 2 + 12 * k;
    zelk::putBE16(r, records[k].start);
    zelk::putBE16(r + 2, records[k].end);
    zelk::putBE32(r + 4, placed[records[k].doc].first);
    zelk::putBE32(r + 8, placed[records[k].doc].second);
  }
  NUMSVGENTRIES = uint16_t(records.size());
  std::memcpy(SVGHEADER.data(), f.buffer().data() + start, 10);
  return uint32_t(f.size() - start);
}

// ---- document copies ---------------------------------------------------------------------------------------
bool FILECOPYSVG(const std::string& source, const std::string& destination, uint16_t glyph) {
  pugi::xml_document doc;
  if (!loadDocument(source, doc)) return false;
  pugi::xml_node root = doc.document_element();
  // Other elements lose an id naming a glyph: the root is the glyph's element now.
  eachElement(root, [](pugi::xml_node n) {
    if (pugi::xml_attribute a = n.attribute("id"); a && glyphId(a.value()) >= 0) n.remove_attribute(a);
  });
  root.remove_attribute("id");
  root.prepend_attribute("id") = ("glyph" + std::to_string(glyph)).c_str();
  return saveDocument(doc, destination);
}

bool FILERENUMBERSVG(const std::string& source, const std::string& destination,
                     const std::map<uint16_t, uint16_t>& ids) {
  pugi::xml_document doc;
  if (!loadDocument(source, doc)) return false;
  auto rename = [&](pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string v = a.value();
      std::string prefix, suffix, id = v;
      if (std::strcmp(a.name(), "id") != 0) {
        if (v.rfind("#", 0) == 0) {
          prefix = "#";
        } else if (v.rfind("url(#", 0) == 0 && v.back() == ')') {
          prefix = "url(#";
          suffix = ")";
        } else {
          continue;
        }
        id = v.substr(prefix.size(), v.size() - prefix.size() - suffix.size());
      }
      const int64_t g = glyphId(id.c_str());
      if (g < 0) continue;
      const auto it = ids.find(uint16_t(g));
      if (it != ids.end()) a = (prefix + "glyph" + std::to_string(it->second) + suffix).c_str();
    }
  };
  rename(doc.document_element());
  eachElement(doc.document_element(), rename);
  return saveDocument(doc, destination);
}

int32_t AGG_LOAD_SVG(uint16_t glyph, TPATHBOUNDS& bounds) {
  std::string name = GETSVGFILENAME(glyph), element;
  if (!exists(name)) {
    // A document read for a range of glyphs draws this glyph with its element "glyph<id>".
    name.clear();
    for (const TSVGFILE& r : SVGFILES)
      if (r.start < r.end && r.start <= glyph && glyph <= r.end && glyph < SVGGLYPHS().size() &&
          SVGGLYPHS()[glyph] != 0 && exists(GETSVGRANGENAME(r.start, r.end))) {
        name = GETSVGRANGENAME(r.start, r.end);
        element = "#glyph" + std::to_string(glyph);
        break;
      }
    if (name.empty()) return 2;
  }
  const int32_t upm = ZELK3H::METRICS.unitsPerEm;
  bounds = {0, 0, upm, upm};
  const auto data = zelk::readWholeFile(name);
  if (!data) return SVGRASTER::LoadSVG(name, upm, bounds);
  // The rasteriser has no text colour: what a document paints in it ("context-fill",
  // "context-stroke") is drawn in the font's foreground colour. Nor does it know CSS variables:
  // a palette colour named by one is drawn in the colour the variable falls back to.
  std::string text(data->begin(), data->end());
  const COLOURMOD::TCOLORRECORD fg = COLOURMOD::FOREGROUNDCOLOUR;
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", fg.red, fg.green, fg.blue);
  for (const std::string key : {"context-fill", "context-stroke"})
    for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p)) text.replace(p, key.size(), colour);
  text = resolveVariables(text);
  // One glyph's document may draw other glyphs too, each in its element "glyph<id>" (a document
  // that several records of the table share): the glyph draws its own element only.
  if (element.empty()) element = ownElement(text, glyph);
  const int32_t status = SVGRASTER::LoadSVGData(std::vector<uint8_t>(text.begin(), text.end()), upm, bounds, element);
  if (bounds.x1 == 0 && bounds.y1 == 0 && bounds.x2 == 0 && bounds.y2 == 0) bounds = {0, 0, upm, upm};
  return status;
}

// ---- renumbering -------------------------------------------------------------------------------------------
void REMOVESVGGLYPHS(uint16_t first, uint16_t last, uint16_t count) {
  auto& glyphs = SVGGLYPHS();
  if (first > last) return;
  const uint32_t n = uint32_t(last) - first + 1;
  for (uint32_t g = first; g <= last; ++g) removeFile(GETSVGFILENAME(uint16_t(g)));
  // the new numbers of the glyphs that move, for documents that draw several glyphs
  std::map<uint16_t, uint16_t> moves;
  for (uint32_t g = uint32_t(last) + 1; g < count && g < glyphs.size(); ++g) {
    if (glyphs[g] == 0) {
      glyphs[g - n] = 0;  // the glyph moving down has no document: none is left in its new place
      continue;
    }
    const std::string to = GETSVGFILENAME(uint16_t(g - n)), from = GETSVGFILENAME(uint16_t(g));
    removeFile(to);
    if (exists(from)) {
      // A document that draws the glyph in an element of its own below the root, beside the
      // drawings of other glyphs, keeps them: the ids of every glyph that moves follow it.
      // Any other becomes the glyph's element as a whole.
      const auto data = zelk::readWholeFile(from);
      if (data && !ownElement(std::string(data->begin(), data->end()), uint16_t(g)).empty()) {
        if (moves.empty())
          for (uint32_t k = uint32_t(last) + 1; k < count; ++k) moves[uint16_t(k)] = uint16_t(k - n);
        FILERENUMBERSVG(from, to, moves);
      } else {
        FILECOPYSVG(from, to, uint16_t(g - n));
      }
    }
    removeFile(from);
    glyphs[g - n] = glyphs[g];
    glyphs[g] = 0;
  }
  // Every flag follows its glyph (those of glyphs inside a range too).
  auto& packed = SVGCOMPRESSED();
  for (uint32_t g = uint32_t(last) + 1; g < count && g < packed.size(); ++g) packed[g - n] = packed[g];
  for (uint32_t g = count >= n ? count - n : 0; g < count && g < glyphs.size(); ++g) glyphs[g] = packed[g] = 0;

  // Documents read for a range of glyphs: the range shrinks or moves, and the ids naming its
  // glyphs follow them.
  std::vector<TSVGFILE> kept;
  for (const TSVGFILE& r : SVGFILES) {
    if (r.start == r.end) {
      kept.push_back(r);
      continue;
    }
    const std::string old = GETSVGRANGENAME(r.start, r.end);
    std::map<uint16_t, uint16_t> ids;
    int64_t s = -1, e = -1;
    for (uint32_t g = r.start; g <= r.end; ++g) {
      if (g >= first && g <= last) continue;
      const uint16_t to = uint16_t(g > last ? g - n : g);
      ids[uint16_t(g)] = to;
      if (s < 0) s = to;
      e = to;
    }
    if (s < 0) {
      removeFile(old);
      continue;
    }
    TSVGFILE moved = r;
    moved.start = uint16_t(s);
    moved.end = uint16_t(e);
    const std::string now = GETSVGRANGENAME(moved.start, moved.end);
    if (exists(old) && !(moved.start == moved.end && exists(now))) FILERENUMBERSVG(old, now, ids);
    if (now != old) removeFile(old);
    kept.push_back(moved);
  }
  SVGFILES = kept;
}

}  // namespace COLOURSVG
