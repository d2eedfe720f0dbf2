// The header look at the tables a save copies as they came, and the notices that name them.
#include "fontio/tthmod_copycheck.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fontio/tthmod_glyfread.h"

namespace TTHMOD {

std::vector<std::string> DAMAGEDCOPIES;
std::vector<std::string> DAMAGEDLEFTOUT;
// NOTECOPIED only adds to this list and skips tags already in it, so it must be emptied before
// each new save.
std::vector<TTABLETYPE> LASTDAMAGEDCOPIES;
std::vector<TTABLETYPE> LASTSUSPECTCOPIES;

namespace {

// One offset of a table header: where it lies, its width, from which minor version it is there,
// and what it points at.
struct TOFFSETFIELD {
  uint8_t at, width;
  uint16_t minor;
  const char* what;
};

// What to check for one tag. The offsets stand in the order they lie in the header, as the check
// stops at the first that is cut off or bad.
struct THEADERLAYOUT {
  const char* tag;
  std::vector<TOFFSETFIELD> offsets;
};

// JSTF has no offsets here because its own lie in script records, but it needs an entry so that
// layoutOf finds it. The list is built once and lives as long as the program, so pointers into it
// stay valid.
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

// Null means the tag is not one of those checked; NOTEDAMAGEDCOPIES skips tables by it.
const THEADERLAYOUT* layoutOf(const TTABLETYPE& tag) {
  for (const THEADERLAYOUT& l : layouts())
    if (std::memcmp(l.tag, tag.data(), 4) == 0) return &l;
  return nullptr;
}

// An offset from the start of the table that leaves no room for the two bytes every subtable
// starts with.
bool pastEnd(uint32_t offset, size_t length) { return offset != 0 && uint64_t(offset) + 2 > length; }

std::string pastEndText(const std::string& what, uint32_t offset, size_t length) {
  return "its " + what + " offset (" + std::to_string(offset) + ") points past the end of the table (" +
         std::to_string(length) + " bytes)";
}

}  // namespace

// Goes from the version to the offsets and returns the first fault found, testing before each read
// that the bytes are there, so a table cut short is reported and not read past.
std::string COPIEDHEADERDAMAGE(const TTABLETYPE& tag, const uint8_t* data, size_t length) {
  const THEADERLAYOUT* layout = layoutOf(tag);
  if (!layout) return {};
  if (length < 4) return "it is shorter than its version number";
  const uint16_t major = zelk::getBE16(data), minor = zelk::getBE16(data + 2);
  // Only the major version decides: a minor version above those listed passes, and fields it may
  // add are not looked at.
  if (major != 1)
    return "its version (" + std::to_string(major) + "." + std::to_string(minor) + ") is not one the program knows";
  if (std::memcmp(tag.data(), "JSTF", 4) == 0) {
    // the script records follow their count: tag and offset each
    if (length < 6) return "it is shorter than its header";
    const uint16_t count = zelk::getBE16(data + 4);
    // Three records need 6 + 18 = 24 bytes. This test keeps the reads in the loop below inside the
    // table.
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
    // The header length needed grows with the minor version: GDEF needs 12 bytes at 1.0, 14 at 1.2
    // and 18 at 1.3.
    if (size_t(o.at) + o.width > length) return "it is shorter than its header";
    const uint32_t offset = o.width == 2 ? zelk::getBE16(data + o.at) : zelk::getBE32(data + o.at);
    // In a table of 100 bytes offset 98 passes and 99 is reported; 0 stands for an absent subtable
    // and passes.
    if (pastEnd(offset, length)) return pastEndText(o.what, offset, length);
  }
  return {};
}

// The count must match the font before the length is tested, at one byte per glyph after the 4
// header bytes: 200 glyphs need 204 bytes, and spare bytes at the end are accepted.
std::string LTSHDAMAGE(const uint8_t* data, size_t length, uint32_t glyphs) {
  if (length < 4) return "it is shorter than its header";
  const uint16_t version = zelk::getBE16(data), count = zelk::getBE16(data + 2);
  if (version != 0) return "its version (" + std::to_string(version) + ") is not one the program knows";
  if (count != glyphs)
    return "it lists " + std::to_string(count) + " glyphs where the font has " + std::to_string(glyphs);
  if (4 + size_t(count) > length)
    return "its " + std::to_string(count) + " entries run past the end of the table (" + std::to_string(length) + " bytes)";
  return {};
}

void NOTEDAMAGEDCOPIES(zelk::ByteReader& f) {
  DAMAGEDCOPIES.clear();
  DAMAGEDLEFTOUT.clear();
  // The directory counts from 1, and the smaller bound keeps the index within MAXTABLES when
  // NUMTABLES is larger.
  for (uint16_t i = 1; i <= std::min<uint16_t>(NUMTABLES, MAXTABLES); ++i) {
    const TTABLETYPE tag = TABLEDIR[i].tag();
    // LTSH has no layout, so it needs its own way past the filter below, as well as its own check
    // and list.
    const bool ltsh = tag == TTABLETYPE{'L', 'T', 'S', 'H'};
    if (!layoutOf(tag) && !ltsh) continue;
    const auto t = TABLEREADER(f, tag);
    if (!t) continue;
    const std::string damage =
        ltsh ? LTSHDAMAGE(t->data(), t->size(), SOURCEGLYPHCOUNT) : COPIEDHEADERDAMAGE(tag, t->data(), t->size());
    if (!damage.empty()) (ltsh ? DAMAGEDLEFTOUT : DAMAGEDCOPIES).push_back(TAGTEXT(tag) + ": " + damage);
  }
}

namespace {

// "A table of the font is damaged:" and the list, a line each.
std::string damagedList(const std::vector<std::string>& list) {
  std::string s = list.size() == 1 ? "A table of the font is damaged:\n" : "Tables of the font are damaged:\n";
  // Entries come without a full stop. The text ends in a line break, so a caller's leading one
  // makes a blank line.
  for (const std::string& d : list) s += d + ".\n";
  return s;
}

}  // namespace

std::string DAMAGEDCOPIESNOTICE() {
  std::string s;
  if (!DAMAGEDCOPIES.empty()) {
    const bool one = DAMAGEDCOPIES.size() == 1;
    s = damagedList(DAMAGEDCOPIES) + "\nThe program does not edit " + (one ? "it" : "them") + "; saving copies " +
        (one ? "it as it came." : "them as they came.");
  }
  if (!DAMAGEDLEFTOUT.empty()) {
    const bool one = DAMAGEDLEFTOUT.size() == 1;
    s += (s.empty() ? "" : "\n\n") + damagedList(DAMAGEDLEFTOUT) + "\nThe font works without " + (one ? "it" : "them") +
         " (" + (one ? "it only spares" : "they only spare") + " old rasterizers some work): saving leaves " +
         (one ? "it" : "them") + " out.";
  }
  return s;
}

// Judges the bytes being copied, not the findings made at opening, and keeps each tag once.
void NOTECOPIED(const TTABLETYPE& tag, const uint8_t* data, size_t length) {
  if (std::find(LASTDAMAGEDCOPIES.begin(), LASTDAMAGEDCOPIES.end(), tag) != LASTDAMAGEDCOPIES.end()) return;
  if (!COPIEDHEADERDAMAGE(tag, data, length).empty()) LASTDAMAGEDCOPIES.push_back(tag);
}

// Joins up to three parts: damaged copies, suspect chunks and glyph damage. The two lists are left
// as they are.
std::string DAMAGEDSAVENOTICE() {
  std::string s;
  if (!LASTDAMAGEDCOPIES.empty())
    s = (LASTDAMAGEDCOPIES.size() == 1 ? "This damaged table was copied as it came: "
                                       : "These damaged tables were copied as they came: ") +
        TAGLIST(LASTDAMAGEDCOPIES) + ".\nOther programs may refuse the saved font as they refuse the one opened.";
  if (!LASTSUSPECTCOPIES.empty())
    s += std::string(s.empty() ? "" : "\n") +
         (LASTSUSPECTCOPIES.size() == 1 ? "This table was written as the glyph data file gave it, though the checksum of its chunk does not hold: "
                                        : "These tables were written as the glyph data file gave them, though the checksums of their chunks do not hold: ") +
         TAGLIST(LASTSUSPECTCOPIES) + ".\nThey may be damaged: check the saved font.";
  if (const std::string glyphs = GLYFDAMAGESAVENOTICE(); !glyphs.empty()) s += (s.empty() ? "" : "\n\n") + glyphs;
  return s;
}

}  // namespace TTHMOD
