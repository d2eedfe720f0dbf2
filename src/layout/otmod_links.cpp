// Script, language-system, feature and link records.
#include "layout/otmod_links.h"

#include <string>

#include "model/windows2.h"

namespace OTMOD {

int32_t HASTAG(int32_t level, const TSCRIPTTAG& tag, const TTABLE& table, uint16_t parent) {
  const auto& recs = table.levels[size_t(level)];
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i].tag == tag && recs[i].parent == parent) return int32_t(i + 1);
  return 0;
}

bool TAGORDER(const TSCRIPTTAG& newTag, const TSCRIPTTAG& existing) {
  for (size_t k = 0; k < 4; ++k)
    if (existing[k] != newTag[k]) return existing[k] < newTag[k];
  return false;
}

uint16_t NEWENTRY(uint16_t table, uint16_t level, const TSCRIPTTAG& tag) {
  TTABLE& t = OTTABLE[table];
  auto& recs = t.levels[level];
  const size_t e = recs.size();
  size_t i = 1;
  while (i <= e && TAGORDER(tag, recs[i - 1].tag)) ++i;
  if (i == e + 1) {
    recs.emplace_back();
    return uint16_t(e + 1);
  }
  recs.insert(recs.begin() + std::ptrdiff_t(i - 1), TTABLEREC{});
  if (level < LEVEL_LINK)
    for (TTABLEREC& r : t.levels[size_t(level + 1)])
      if (r.parent >= i) ++r.parent;
  return uint16_t(i);
}

namespace {

// A record of the level under parent with tag, made when missing; 0 when the level is full.
uint16_t findOrAdd(uint16_t table, int level, const TSCRIPTTAG& tag, uint16_t parent, bool& full) {
  const int32_t found = HASTAG(level, tag, OTTABLE[table], parent);
  if (found != 0) return uint16_t(found);
  if (OTTABLE[table].count(level) >= MAXRECORDS) {
    full = true;
    return 0;
  }
  const uint16_t n = NEWENTRY(table, uint16_t(level), tag);
  OTTABLE[table].rec(level, n) = TTABLEREC{parent, tag, 0};
  return n;
}

bool hasLink(const TTABLE& t, uint16_t feature, uint16_t lookup) {
  for (const TTABLEREC& r : t.levels[LEVEL_LINK])
    if (r.parent == feature && r.extra == lookup) return true;
  return false;
}

}  // namespace

void LINKFEATURES(const std::vector<std::string>& lines, const TFILELINKS& file, std::string& errors) {
  OTDRES::TITEMS items;
  bool full = false;
  const TSCRIPTTAG defaultScript{'D', 'F', 'L', 'T'}, defaultLang{'d', 'f', 'l', 't'};
  for (size_t at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (OTDRES::READITEMS(line, items) == 0 || !OTDRES::ISITEM(items[1], "languagesystem")) continue;
    const TSCRIPTTAG script = OTDRES::MAKETAG(items[2], ' ');
    const TSCRIPTTAG lang = OTDRES::MAKETAG(items[3], ' ');
    // The DFLT script has its default language system and no other: any other language under
    // it would make a script list that fonts may not have. Such a line links nothing.
    if (script == defaultScript && lang != defaultLang) {
      errors += "Invalid languagesystem in line " + std::to_string(at + 1) + ": " +
                WINDOWS2::QUOTELINE(OTDRES::TRIM(line)) +
                " (the DFLT script takes only the language system dflt)\r";
      continue;
    }
    for (uint16_t t = 1; t <= 2; ++t) {
      const uint16_t count = OTDRES::TYPELOOKUP[t].count();
      if (count == file.start[t]) continue;  // the file added nothing to this table
      const uint16_t s = findOrAdd(t, LEVEL_SCRIPT, script, 1, full);
      if (s == 0) continue;
      const uint16_t l = findOrAdd(t, LEVEL_LANGSYS, lang, s, full);
      if (l == 0) continue;
      const uint16_t f = findOrAdd(t, LEVEL_FEATURE, file.feature, l, full);
      if (f == 0) continue;
      TTABLE& tab = OTTABLE[t];
      for (uint16_t n = uint16_t(file.start[t] + 1); n <= count && n != 0; ++n) {
        if (n < file.contextual[t].size() && file.contextual[t][n]) continue;
        if (hasLink(tab, f, n)) continue;  // a repeated language system links nothing twice
        if (tab.count(LEVEL_LINK) >= MAXRECORDS) {
          full = true;
          break;
        }
        tab.levels[LEVEL_LINK].push_back(TTABLEREC{f, {0, 0, 0, 0}, n});
      }
    }
  }
  if (full) errors += "Too many language systems, features or feature links (65535 max)\r";
}

}  // namespace OTMOD
