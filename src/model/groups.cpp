// Glyph-group store: groups, their definitions and the parsing of group items.
#include "model/groups.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>

#include "model/windows2.h"
#include "model/zelk3h_refdata.h"

namespace GROUPS {

std::array<TGROUP, MAXGROUPS + 1> GROUPLIST;
int32_t NUMGROUPS = 0;
int32_t NUMINTERNALGROUPS = 0;

namespace {

// Trims blanks and control characters at both ends.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

bool validIndex(int32_t i) { return i >= 1 && i <= MAXGROUPS; }

std::string hex4(uint32_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// A whole decimal number without sign; false when the text is not one.
bool wholeNumber(const std::string& s, int64_t& v) {
  if (s.empty() || s.size() > 9) return false;
  int64_t r = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    r = r * 10 + (c - '0');
  }
  v = r;
  return true;
}

}  // namespace

// ---- the valid list ------------------------------------------------------------------------------

void TVALIDLIST::add(const std::string& s) {
  if (!sorted) {
    items.push_back(s);
    return;
  }
  auto it = std::lower_bound(items.begin(), items.end(), s);
  if (it != items.end() && *it == s) return;
  items.insert(it, s);
}

bool TVALIDLIST::contains(const std::string& s) const {
  if (sorted) return std::binary_search(items.begin(), items.end(), s);
  return std::find(items.begin(), items.end(), s) != items.end();
}

std::string TGROUP::NAME() const {
  size_t n = 0;
  while (n < name.size() && name[n] != 0) ++n;
  return std::string(name.data(), n);
}

// ---- groups ----------------------------------------------------------------------------------------

int32_t GROUP_FIND(const std::string& name) {
  const std::string want = trim(name);
  if (want.empty()) return 0;
  for (int32_t i = 1; i <= std::min(NUMGROUPS, MAXGROUPS); ++i)
    if (trim(GROUPLIST[i].NAME()) == want) return i;
  return 0;
}

int32_t GROUP_ADD(const std::string& name) {
  if (GROUP_FIND(name) != 0) return 2;
  if (NUMGROUPS >= MAXGROUPS || name.empty() || name.size() > 31) return 0;
  ++NUMGROUPS;
  GROUP_FREEGROUP(NUMGROUPS, true);
  TGROUP& g = GROUPLIST[NUMGROUPS];
  std::copy(name.begin(), name.end(), g.name.begin());
  g.defs.emplace();
  return 1;
}

void GROUP_FREEGROUP(int32_t index, bool all) {
  if (!validIndex(index)) return;
  TGROUP& g = GROUPLIST[index];
  g.glyphs.clear();
  g.built = 0;
  g.validcount = 0;
  if (g.valid) g.firstglyph = 0;
  g.valid.emplace();
  if (all) g = TGROUP{};
}

int32_t GROUP_DELETE(const std::string& name) {
  const int32_t i = GROUP_FIND(name);
  if (i == 0) {
    WINDOWS2::MESSAGEBOX("", "not found", WINDOWS2::MB_OK);
    return 0;
  }
  GROUP_FREEGROUP(i, true);
  for (int32_t k = i; k < NUMGROUPS; ++k) GROUPLIST[k] = std::move(GROUPLIST[k + 1]);
  GROUPLIST[NUMGROUPS] = TGROUP{};
  --NUMGROUPS;
  return 1;
}

void CLEARGROUPS() {
  if (NUMGROUPS > MAXGROUPS) NUMGROUPS = MAXGROUPS;
  for (int32_t i = 1; i <= NUMGROUPS; ++i) GROUP_FREEGROUP(i, true);
  NUMGROUPS = 0;
  // (only the groups that hold something are reset: a load clears the list every time)
  for (TGROUP& g : GROUPLIST) {
    uint64_t name[4];
    std::memcpy(name, g.name.data(), sizeof name);
    const bool empty = (name[0] | name[1] | name[2] | name[3] | g.flags | g.reserved | g.indexed | uint32_t(g.cursor) |
                        uint32_t(g.defcount) | g.built | uint32_t(g.validcount) | g.firstglyph) == 0 &&
                       !g.defs && !g.valid && g.defindex.empty() && g.glyphs.empty();
    if (!empty) g = TGROUP{};
  }
}

void GROUP_CLEARGLYPHS() {
  for (int32_t i = 1; i <= std::min(NUMGROUPS, MAXGROUPS); ++i) GROUP_FREEGROUP(i, false);
}

void GROUP_CLEAREXTERNALGROUPS() {
  if (NUMINTERNALGROUPS >= NUMGROUPS) return;
  for (int32_t i = std::max(NUMINTERNALGROUPS + 1, 1); i <= std::min(NUMGROUPS, MAXGROUPS); ++i) GROUP_FREEGROUP(i, true);
  NUMGROUPS = std::max(NUMINTERNALGROUPS, 0);
}

// ---- glyph strings ---------------------------------------------------------------------------------

std::string GROUP_GETGLYPHSTRING(const std::string& name) {
  uint32_t code = 0;
  try {
    code = ZELK3H::GLYPHNAMETOUCODE(name);
  } catch (const std::exception&) {
    code = 0;
  }
  if (code >= 1 && code <= 0xFFFF) return "$" + hex4(code) + name;
  return name;
}

std::string GROUP_GETNAMEFROMGLYPHSTRING(const std::string& s) {
  if (s.size() >= 6 && s[0] == '$') return s.substr(5);
  return s;
}

uint32_t GROUP_GETUNICODEFROMGLYPHSTRING(const std::string& s) {
  if (s.size() < 6 || s[0] != '$') return 0;
  uint32_t v = 0;
  for (size_t i = 1; i < 5; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isxdigit(c)) return 0;
    v = v * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return v;
}

// ---- definitions -----------------------------------------------------------------------------------

int32_t GROUP_ADDGLYPH(const std::string& nameOrString, int32_t index) {
  if (!validIndex(index)) return 1;
  try {
    const std::string s = GROUP_GETGLYPHSTRING(nameOrString);
    TGROUP& g = GROUPLIST[index];
    if (!g.defs) g.defs.emplace();
    if (g.indexed != g.defs->size() || g.defindex.size() > g.defs->size()) {
      g.defindex.clear();
      g.defindex.insert(g.defs->begin(), g.defs->end());
      g.indexed = g.defs->size();
    }
    if (g.defindex.count(s) != 0) return 0;
    if (g.defs->size() >= size_t(MAXGROUPMEMBERS)) return GR_BADRANGE;
    g.defs->push_back(s);
    g.defindex.insert(s);
    g.indexed = g.defs->size();
    return 0;
  } catch (const std::exception&) {
    return 2;
  }
}

int32_t GROUP_DELGLYPH(const std::string& glyphString, int32_t index) {
  if (!validIndex(index) || !GROUPLIST[index].defs) return 1;
  try {
    auto& d = *GROUPLIST[index].defs;
    auto it = std::find(d.begin(), d.end(), glyphString);
    if (it != d.end()) d.erase(it);
    GROUPLIST[index].indexed = SIZE_MAX;  // rebuilt by the next addition
    return 0;
  } catch (const std::exception&) {
    return 2;
  }
}

int32_t GROUP_GETNUMGLYPHS(int32_t index) {
  if (index < 1 || index > std::min(NUMGROUPS, MAXGROUPS) || !GROUPLIST[index].defs) return 0;
  return int32_t(GROUPLIST[index].defs->size());
}

std::string GROUP_NEXTGLYPHSTRING(int32_t index) {
  if (!validIndex(index)) return "";
  TGROUP& g = GROUPLIST[index];
  if (!g.defs || g.defs->empty() || g.cursor < 0 || g.cursor >= int32_t(g.defs->size())) return "";
  return (*g.defs)[size_t(g.cursor++)];
}

void GROUP_ADDVALIDGLYPH(int32_t index, uint16_t glyph) {
  if (!validIndex(index)) return;
  TGROUP& g = GROUPLIST[index];
  if (!g.valid) g.valid.emplace();
  g.valid->add("$" + hex4(glyph));
}

uint16_t GROUP_GETVALIDGLYPH(int32_t index, int32_t n) {
  if (!validIndex(index) || !GROUPLIST[index].valid) return 0;
  const auto& items = GROUPLIST[index].valid->items;
  if (n < 0 || n >= int32_t(items.size())) return 0;
  const std::string& s = items[size_t(n)];
  if (s.size() < 2 || s[0] != '$' || s.size() > 9) return 0;
  uint32_t v = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!std::isxdigit(c)) return 0;
    v = v * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return uint16_t(v);
}

// ---- items -----------------------------------------------------------------------------------------

bool GRCHECKPS(const std::string& name) {
  if (name.empty() || name.size() > 31) return false;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (std::isdigit(first) || first == '.' || first == '_') return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

int32_t FIRSTDOT(const std::string& text) {
  for (size_t i = 1; i < text.size(); ++i)
    if (text[i] == '.') return int32_t(i + 1);
  return 0;
}

void GROUP_SPLIT(const std::string& text, std::vector<std::string>& list) {
  list.clear();
  if (text.empty()) return;
  size_t i = 0;
  while (true) {
    std::string item;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    }
    while (i < text.size() && text[i] != ' ') item += text[i++];
    list.push_back(item);
    if (i >= text.size()) break;
    ++i;  // the space
    if (i >= text.size()) {
      list.emplace_back();
      break;
    }
  }
}

int32_t GROUP_GETITEMLIST(const std::string& item0, TGROUPITEMLIST& out) {
  const std::string item = trim(item0);
  if (item.size() < 3) return 0;
  const size_t sep = item.find('-');
  if (sep == std::string::npos || sep == 0 || sep == item.size() - 1) return 0;
  const std::string A = trim(item.substr(0, sep)), B = trim(item.substr(sep + 1));
  if (A.empty() || B.empty()) return 2;
  const unsigned char cA = static_cast<unsigned char>(A[0]), cB = static_cast<unsigned char>(B[0]);
  const int32_t dotA = FIRSTDOT(A), dotB = FIRSTDOT(B);
  const std::string baseA = dotA ? A.substr(0, size_t(dotA - 1)) : A;
  const std::string baseB = dotB ? B.substr(0, size_t(dotB - 1)) : B;

  const bool lowers = cA >= 'a' && cA <= 'z' && cB >= 'a' && cB <= 'z';
  const bool uppers = cA >= 'A' && cA <= 'Z' && cB >= 'A' && cB <= 'Z';
  if ((lowers || uppers) && cA < cB && A.substr(1) == B.substr(1) && (A.size() == 1 || A[1] == '.')) {
    out = TGROUPITEMLIST{};
    out.first = cA;
    out.last = cB;
    out.suffix = A.size() > 2 ? A.substr(2) : std::string();
    out.digits = 0;
    return 1;
  }
  if (dotA != 0 && dotA == dotB && baseA == baseB && A.size() == B.size() && size_t(dotA) < A.size()) {
    const std::string numA = A.substr(size_t(dotA)), numB = B.substr(size_t(dotB));
    int64_t a = 0, b = 0;
    if (!wholeNumber(numA, a) || !wholeNumber(numB, b)) return 2;
    if (!(uint16_t(a) < uint16_t(b))) return 2;
    out = TGROUPITEMLIST{};
    out.first = uint16_t(a);
    out.last = uint16_t(b);
    out.prefix = baseA;
    out.digits = uint16_t(numA.size());
    return 1;
  }
  return 2;
}

int32_t GROUP_ADDGLYPHEX(const std::string& item0, int32_t group) {
  std::string item = item0;
  if (item.size() > 1 && item[0] == '\\') item.erase(0, 1);
  TGROUPITEMLIST r;
  const int32_t kind = GROUP_GETITEMLIST(item, r);
  if (kind == 1) {
    // A range of more names than a group can hold adds nothing.
    if (int32_t(r.last) - int32_t(r.first) + 1 > MAXGROUPMEMBERS) return GR_BADRANGE;
    int32_t res = 0;
    // Once the group is full the rest of the range is not generated (a file repeating a large
    // range must not cost 65,535 look-ups each time).
    const auto full = [&] { return GROUP_GETNUMGLYPHS(group) >= MAXGROUPMEMBERS; };
    if (r.digits == 0) {
      for (int32_t c = r.first; c <= r.last; ++c) {
        std::string name(1, char(c));
        if (!r.suffix.empty()) name += "." + r.suffix;
        // Generated names obey the same rule as typed ones, so every group written reads back.
        if (!GRCHECKPS(name)) { res |= GR_BADNAME; continue; }
        res |= GROUP_ADDGLYPH(GROUP_GETGLYPHSTRING(name), group);
      }
    } else {
      for (int32_t n = r.first; n <= r.last; ++n) {
        if (full()) return res | GR_BADRANGE;
        const std::string num = "000" + std::to_string(n);
        const std::string tail = num.size() > r.digits ? num.substr(num.size() - r.digits) : num;
        const std::string name = r.prefix + "." + tail;
        if (!GRCHECKPS(name)) { res |= GR_BADNAME; continue; }
        res |= GROUP_ADDGLYPH(GROUP_GETGLYPHSTRING(name), group);
      }
    }
    return res;
  }
  if (kind == 2) return GR_BADRANGE;
  if (item.size() >= 2 && item[0] == '@') {
    const int32_t ref = GROUP_FIND(item.substr(1));
    if (ref == 0 || ref == group || !GROUPLIST[ref].defs) return GR_NOGROUP;
    const std::vector<std::string> members = *GROUPLIST[ref].defs;  // resolved once, as it is now
    for (const std::string& s : members)
      GROUP_ADDGLYPH(GROUP_GETGLYPHSTRING(GROUP_GETNAMEFROMGLYPHSTRING(s)), group);
    return GR_OK;
  }
  if (!GRCHECKPS(item)) return GR_BADNAME;
  return GROUP_ADDGLYPH(GROUP_GETGLYPHSTRING(item), group);
}

int32_t GROUP_ADDINPUTSTRING(int32_t group, const std::string& text0) {
  std::string text = trim(text0);
  if (text.empty()) return 0;
  if (text[0] == '[') text = trim(text.substr(1));
  if (text.empty()) return 0;
  if (text.back() == '\'') text = trim(text.substr(0, text.size() - 1));
  if (!text.empty() && text.back() == ']') text = trim(text.substr(0, text.size() - 1));
  std::vector<std::string> items;
  GROUP_SPLIT(text, items);
  int32_t res = 0;
  for (const std::string& it : items) res |= GROUP_ADDGLYPHEX(it, group);
  return res;
}

int32_t COMPVALUE(int32_t index, int32_t column) {
  if (!validIndex(index)) return 0;
  const uint32_t f = GROUPLIST[index].flags;
  // one side alone first, both sides next, the other side alone last
  auto pair = [f](uint32_t mine, uint32_t other) {
    const bool a = f & mine, b = f & other;
    if (a && !b) return 1000;
    if (a && b) return 100;
    if (b) return 10;
    return 0;
  };
  switch (column) {
    case 1: return pair(LINK_LSB, LINK_RSB);
    case 2: return pair(LINK_RSB, LINK_LSB);
    case 3: return (f & KERN_CLASS) ? 1000 : 0;
    case 4: return pair(KERN_1ST, KERN_2ND);
    case 5: return pair(KERN_2ND, KERN_1ST);
    default: return 0;
  }
}

}  // namespace GROUPS
