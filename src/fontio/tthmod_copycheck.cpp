// The header look at the tables a save copies as they came, and the notices that name them.
#include "fontio/tthmod_copycheck.h"

#include <algorithm>
#include <cstring>

namespace TTHMOD {

std::vector<std::string> DAMAGEDCOPIES;
std::vector<TTABLETYPE> LASTDAMAGEDCOPIES;

namespace {

// One offset of a table header: where it lies, its width, from which minor version it is there,
// and what it points at.
struct TOFFSETFIELD {
  uint8_t at, width;
  uint16_t minor;
  const char* what;
};

struct THEADERLAYOUT {
  const char* tag;
  std::vector<TOFFSETFIELD> offsets;
};

const std::vector<THEADERLAYOUT>& layouts() {
  static const std::vector<THEADERLAYOUT> list = {
      {"BASE", {{4, 2, 0, "horizontal axis"}, {6, 2, 0, "vertical axis"}, {8, 4, 1, "item variation store"}}},
      {"GDEF",
       {{4, 2, 0, "glyph class definition"},
        {6, 2, 0, "attachment point list"},
        {8, 2, 0, "ligature caret list"},
        {10, 2, 0, "mark attachment class definition"},
        {12, 2, 2, "mark glyph sets"},
        {14, 4, 3, "item variation store"}}},
      {"GPOS",
       {{4, 2, 0, "script list"}, {6, 2, 0, "feature list"}, {8, 2, 0, "lookup list"}, {10, 4, 1, "feature variations"}}},
      {"GSUB",
       {{4, 2, 0, "script list"}, {6, 2, 0, "feature list"}, {8, 2, 0, "lookup list"}, {10, 4, 1, "feature variations"}}},
      {"JSTF", {}},
      {"MATH", {{4, 2, 0, "constants"}, {6, 2, 0, "glyph information"}, {8, 2, 0, "variants"}}},
  };
  return list;
}

const THEADERLAYOUT* layoutOf(const TTABLETYPE& tag) {
  for (const THEADERLAYOUT& l : layouts())
    if (std::memcmp(l.tag, tag.data(), 4) == 0) return &l;
  return nullptr;
}

std::string tagText(const TTABLETYPE& tag) {
  std::string t(tag.data(), 4);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// An offset from the start of the table that leaves no room for the two bytes every subtable
// starts with.
bool pastEnd(uint32_t offset, size_t length) { return offset != 0 && uint64_t(offset) + 2 > length; }

std::string pastEndText(const std::string& what, uint32_t offset, size_t length) {
  return "its " + what + " offset (" + std::to_string(offset) + ") points past the end of the table (" +
         std::to_string(length) + " bytes)";
}

}  // namespace

std::string COPIEDHEADERDAMAGE(const TTABLETYPE& tag, const uint8_t* data, size_t length) {
  const THEADERLAYOUT* layout = layoutOf(tag);
  if (!layout) return {};
  if (length < 4) return "it is shorter than its version number";
  const uint16_t major = zelk::getBE16(data), minor = zelk::getBE16(data + 2);
  if (major != 1)
    return "its version (" + std::to_string(major) + "." + std::to_string(minor) + ") is not one the program knows";
  if (std::memcmp(tag.data(), "JSTF", 4) == 0) {
    // the script records follow their count: tag and offset each
    if (length < 6) return "it is shorter than its header";
    const uint16_t count = zelk::getBE16(data + 4);
    if (6 + 6 * size_t(count) > length)
      return "its " + std::to_string(count) + " script records run past the end of the table";
    for (uint16_t k = 0; k < count; ++k) {
      const uint16_t offset = zelk::getBE16(data + 6 + 6 * size_t(k) + 4);
      if (pastEnd(offset, length)) return pastEndText("script", offset, length);
    }
    return {};
  }
  for (const TOFFSETFIELD& o : layout->offsets) {
    if (minor < o.minor) continue;
    if (size_t(o.at) + o.width > length) return "it is shorter than its header";
    const uint32_t offset = o.width == 2 ? zelk::getBE16(data + o.at) : zelk::getBE32(data + o.at);
    if (pastEnd(offset, length)) return pastEndText(o.what, offset, length);
  }
  return {};
}

void NOTEDAMAGEDCOPIES(zelk::ByteReader& f) {
  DAMAGEDCOPIES.clear();
  for (uint16_t i = 1; i <= std::min<uint16_t>(NUMTABLES, MAXTABLES); ++i) {
    const TTABLETYPE tag = TABLEDIR[i].tag();
    if (!layoutOf(tag)) continue;
    const auto t = TABLEREADER(f, tag);
    if (!t) continue;
    const std::string damage = COPIEDHEADERDAMAGE(tag, t->data(), t->size());
    if (!damage.empty()) DAMAGEDCOPIES.push_back(tagText(tag) + ": " + damage);
  }
}

std::string DAMAGEDCOPIESNOTICE() {
  if (DAMAGEDCOPIES.empty()) return {};
  std::string s = DAMAGEDCOPIES.size() == 1 ? "A table of the font is damaged:\n" : "Tables of the font are damaged:\n";
  for (const std::string& d : DAMAGEDCOPIES) s += d + ".\n";
  return s + "\nThe program does not edit " + (DAMAGEDCOPIES.size() == 1 ? "it" : "them") +
         "; saving copies " + (DAMAGEDCOPIES.size() == 1 ? "it as it came." : "them as they came.");
}

void NOTECOPIED(const TTABLETYPE& tag, const uint8_t* data, size_t length) {
  if (std::find(LASTDAMAGEDCOPIES.begin(), LASTDAMAGEDCOPIES.end(), tag) != LASTDAMAGEDCOPIES.end()) return;
  if (!COPIEDHEADERDAMAGE(tag, data, length).empty()) LASTDAMAGEDCOPIES.push_back(tag);
}

std::string COPIEDDAMAGEDNOTICE() {
  if (LASTDAMAGEDCOPIES.empty()) return {};
  std::string tags;
  for (size_t i = 0; i < LASTDAMAGEDCOPIES.size(); ++i) tags += (i ? ", " : "") + tagText(LASTDAMAGEDCOPIES[i]);
  const std::string start = LASTDAMAGEDCOPIES.size() == 1 ? "This damaged table was copied as it came: "
                                                          : "These damaged tables were copied as they came: ";
  return start + tags + ".\nOther programs may refuse the saved font as they refuse the one opened.";
}

}  // namespace TTHMOD
