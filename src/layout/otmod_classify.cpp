// Statement classification, value records, item codes and the contextual rewrite.
#include "layout/otmod_classify.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "layout/otmod_state.h"
#include "model/cmapex.h"
#include "model/groups.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace OTMOD {

using OTDRES::ISITEM;

namespace {

bool isSub(const TITEM& t) { return ISITEM(t, "sub") || ISITEM(t, "substitute"); }
bool isPos(const TITEM& t) { return ISITEM(t, "pos") || ISITEM(t, "position"); }
bool isClassWord(const TITEM& t) {
  return ISITEM(t, "baseglyphs") || ISITEM(t, "ligatures") || ISITEM(t, "marks") || ISITEM(t, "components");
}

// Decimal text as a 32-bit number; false when it is not one.
bool decimal(const std::string& s, int64_t& out) {
  size_t k = 0;
  bool neg = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
  if (k >= s.size()) return false;
  int64_t v = 0;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
    // Stopping here keeps v far from overflow however many digits follow. The upper limit is
    // tested again after the sign is applied, so -2147483648 passes and 2147483648 does not.
    if (v > 0x80000000LL) return false;
  }
  v = neg ? -v : v;
  if (v > 0x7FFFFFFFLL) return false;
  out = v;
  return true;
}

// The font's glyph names for the compile: the first glyph of each name among the first
// glyphCount glyphs.
struct NameIndex {
  bool built = false;
  uint16_t count = 0;
  std::unordered_map<std::string, uint16_t> glyphs;
  std::unordered_map<std::string, uint16_t> ucodes;  // reference glyph-name list, as asked

  uint16_t glyph(const std::string& name) {
    // Only a changed glyph count is noticed. Another font with the same count would be served the
    // old names unless RESETNAMEINDEX is called in between.
    if (!built || count != COMPILESTATE.glyphCount) {
      glyphs.clear();
      count = COMPILESTATE.glyphCount;
      const ZELK3H::TOTPS& ps = ZELK3H::OTPS();
      // emplace leaves an existing key alone, which is what makes the lowest glyph number win for
      // a duplicate name.
      for (int g = 0; g < count; ++g) glyphs.emplace(ps.name(g), uint16_t(g));
      built = true;
    }
    const auto it = glyphs.find(name);
    // 0 stands for "not found", so callers cannot tell it from a name that belongs to glyph 0.
    return it == glyphs.end() ? 0 : it->second;
  }
  uint16_t ucode(const std::string& name) {
    const auto it = ucodes.find(name);
    if (it != ucodes.end()) return it->second;
    const uint16_t u = ZELK3H::GLYPHNAMETOUCODE(name);
    // A result of 0 is stored as well, so an unknown name is searched in the reference list only
    // once until the next reset.
    ucodes.emplace(name, u);
    return u;
  }
};
NameIndex& names() {
  static NameIndex n;
  return n;
}

}  // namespace

void RESETNAMEINDEX() {
  names().built = false;
  names().glyphs.clear();
  names().ucodes.clear();
}

std::string HEXITEM(char prefix, uint16_t value) {
  // Five characters and the terminating zero fit; 'v' with 0xFFEC gives "vFFEC".
  char b[8];
  std::snprintf(b, sizeof b, "%c%04X", prefix, unsigned(value));
  return b;
}

int16_t GETVALUE(const TITEM& item) {
  std::string t = OTDRES::TRIM(item);
  // The order matters: in "0>;" the ";" must go first for the ">" to become the last character.
  if (!t.empty() && t.back() == ';') t.pop_back();
  if (!t.empty() && t.back() == '>') t.pop_back();
  if (!t.empty() && t[0] == '<') t.erase(0, 1);
  int64_t v = 0;
  if (!decimal(t, v)) return 0;
  // Larger numbers keep their low 16 bits, so 70000 turns into 4464; VALUEINRANGE is the test that
  // tells such a token apart.
  return int16_t(uint16_t(uint64_t(v) & 0xFFFF));
}

bool VALUEINRANGE(const TITEM& item) {
  std::string t = OTDRES::TRIM(item);
  if (!t.empty() && t.back() == ';') t.pop_back();
  if (!t.empty() && t.back() == '>') t.pop_back();
  if (!t.empty() && t[0] == '<') t.erase(0, 1);
  size_t k = 0;
  const bool neg = k < t.size() && t[k] == '-';
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
  if (k >= t.size()) return true;
  int64_t v = 0;
  for (; k < t.size(); ++k) {
    if (t[k] < '0' || t[k] > '9') return true;  // not a number: no range to check
    // The cap stops v from overflowing on long digit strings, and a capped value stays above both
    // limits.
    v = std::min<int64_t>(v * 10 + (t[k] - '0'), 0x10000);
  }
  return neg ? v <= 0x8000 : v <= 0x7FFF;
}

uint16_t REFORMATVALUEITEMS(TITEMS& items, uint16_t& firstrecord) {
  TITEMS out;
  int n = 0;
  // Two passes keep the order within each group: "pos a 10 b 20" becomes "pos a b 10 20".
  for (int k = 1; k <= items.count; ++k)
    if (OTDRES::ISVALUE2(items[k]) == 0) out[++n] = items[k];
  uint16_t numbers = 0;
  firstrecord = 0;
  for (int k = 1; k <= items.count; ++k) {
    const uint16_t f = OTDRES::ISVALUE2(items[k]);
    // Taken before the number is counted, since "<" belongs to the number that follows: both "<10"
    // and "<" "10" at the front give 1.
    if ((f & 2) && firstrecord == 0) firstrecord = uint16_t(numbers + 1);
    if (f & 1) {
      out[++n] = items[k];
      ++numbers;
    }
  }
  out.count = uint16_t(n);
  items = out;
  return numbers;
}

uint16_t GETINFOCODE(TITEMS& items, TVALREC& first, TVALREC& second, uint16_t& valuecount) {
  const int n = items.count;
  const TITEM& t1 = items[1];
  if (!t1.empty() && (t1[0] == '#' || t1[0] == '}')) return ST_NONE;
  if (ISITEM(t1, "languagesystem") || ISITEM(t1, "gdef") || ISITEM(t1, "feature") || isClassWord(t1))
    return ST_NONE;
  if (ISITEM(t1, "ignore") && isClassWord(items[2])) return ST_NONE;
  // Just one flag name per line is recognised; a lookupflag line with more tokens falls through to
  // ST_INVALID.
  if (n == 2 && ISITEM(t1, "lookupflag")) {
    if (ISITEM(items[2], "righttoleft")) return ST_FLAG_RIGHTTOLEFT;
    if (ISITEM(items[2], "ignorebaseglyphs")) return ST_FLAG_IGNOREBASE;
    if (ISITEM(items[2], "ignoreligatures")) return ST_FLAG_IGNORELIGATURES;
    if (ISITEM(items[2], "ignoremarks")) return ST_FLAG_IGNOREMARKS;
  }
  if (n == 2 && ISITEM(t1, "include")) {
    if (ISITEM(items[2], "(kern)") || ISITEM(items[2], "(features.kerning)")) return ST_INCLUDE_KERNING;
    if (ISITEM(items[2], "(features.classkerning)")) return ST_INCLUDE_CLASSKERNING;
  }
  const bool sub = isSub(t1), pos = isPos(t1);
  int records = 0;
  int others = 0;
  // first, second and valuecount are written for positioning lines only. "pos A V -40" has one
  // number and three other tokens, so d is 4, first.XAdvance becomes -40 and the code is
  // ST_POS_PAIR.
  if (pos) {
    first = TVALREC{};
    second = TVALREC{};
    uint16_t firstrec = 0;
    const int numbers = REFORMATVALUEITEMS(items, firstrec);
    others = items.count - numbers;
    const int d = items.count - numbers + 1;
    // A value token beyond the line's tokens reads as 0.
    auto value = [&items](int k) { return k <= items.count ? GETVALUE(items[k]) : int16_t(0); };
    int next = d, used = 0;
    // A "<" before the first number means four fields in record order; otherwise a single number
    // is the advance width.
    if (firstrec == 1 && numbers > 0) {
      first = {value(d), value(d + 1), value(d + 2), value(d + 3)};
      records = 1;
      next = d + 4;
      used = 4;
    } else if (numbers > 0) {
      first.XAdvance = value(d);
      records = 1;
      next = d + 1;
      used = 1;
    }
    if (records == 1) {
      // The second record is read only if exactly four numbers or exactly one remain after the
      // first.
      const int rest = numbers - used;
      if (rest == 4) {
        second = {value(next), value(next + 1), value(next + 2), value(next + 3)};
        records = 2;
      } else if (rest == 1) {
        second.XAdvance = value(next);
        records = 2;
      }
    }
    valuecount = uint16_t(records);
  }
  if (sub) {
    const int c = items.count;
    // The count is tested along with the words because tokens behind a cut keep their text. "sub a
    // by b" is single, "sub a by b c" multiple, and "sub f i by f_i" a ligature, with "by" next to
    // last.
    if (ISITEM(items[3], "by") && c == 4) return ST_SUB_SINGLE;
    if (ISITEM(items[3], "by") && c > 4) return ST_SUB_MULTIPLE;
    if (ISITEM(items[3], "from") && c >= 4) return ST_SUB_ALTERNATE;
    if (c > 4 && ISITEM(items[c - 1], "by")) return ST_SUB_LIGATURE;
    return ST_BAD_SUB;
  }
  if (pos) {
    if (records == 1 && others == 2) return ST_POS_SINGLE;
    if (records >= 1 && others == 3) return ST_POS_PAIR;
    return ST_BAD_POS;
  }
  return ST_INVALID;
}

std::string GETCODE(std::string& token, TCODEFAULT* fault) {
  if (fault) *fault = TCODEFAULT::NONE;
  const size_t L = token.size();
  if (L == 0) return "g0000";
  if (L > 1 && token[0] == '@') {
    const int32_t g = GROUPS::GROUP_FIND(OTDRES::TRIM(token.substr(1)));
    if (g == 0 && fault) *fault = TCODEFAULT::UNKNOWN_GROUP;
    return HEXITEM('@', uint16_t(g));
  }
  // Any longer token starting with "glyph" is settled here, so "glyph12" gives "g000C" and one
  // with other text behind the prefix is a fault, without a search by name.
  if (L > 5 && token.compare(0, 5, "glyph") == 0) {
    int64_t v = 0;
    const bool ok = decimal(token.substr(5), v);
    const uint16_t g = ok ? uint16_t(uint64_t(v) & 0xFFFF) : 0;
    // A number outside the font names no glyph of it.
    if (!ok || v <= 0 || v >= COMPILESTATE.glyphCount) {
      if (fault) *fault = TCODEFAULT::UNKNOWN_GLYPH;
      return "g0000";
    }
    return HEXITEM('g', g);
  }
  if (L == 7 && token.compare(0, 3, "uni") == 0) {
    const uint16_t u = OTDRES::ISUCODE(token.substr(3));
    // The "u" code is returned even when the font does not map the character; only fault tells the
    // caller.
    if (fault && (u == 0 || TTHMOD::GETCMAP(u) == 0)) *fault = TCODEFAULT::UNKNOWN_GLYPH;
    return HEXITEM('u', u);
  }
  const uint16_t u = names().ucode(token);
  if (u != 0) {
    // A mapped character wins over the font's own glyph names, so a standard name normally gives a
    // "u" code and not a "g" code.
    if (TTHMOD::GETCMAP(u) != 0) return HEXITEM('u', u);
    // A standard name the font does not encode: the font's own glyph of that name.
    const uint16_t g = names().glyph(token);
    if (g != 0) return HEXITEM('g', g);
    if (fault) *fault = TCODEFAULT::UNKNOWN_GLYPH;
    return HEXITEM('u', u);
  }
  const uint16_t g = names().glyph(token);
  if (g == 0 && fault) *fault = TCODEFAULT::UNKNOWN_GLYPH;
  return HEXITEM('g', g);
}

std::string GETVALUES(const TVALREC& v) {
  return HEXITEM('v', uint16_t(v.XPlacement)) + HEXITEM('v', uint16_t(v.YPlacement)) +
         HEXITEM('v', uint16_t(v.XAdvance)) + HEXITEM('v', uint16_t(v.YAdvance));
}

// Example: "sub a b' c' d by x" has marks at tokens 3 and 4 and "by" at 6, giving backtrack 1,
// input 2 and lookahead 1; items becomes "sub b c by x", which GETINFOCODE then sees as a
// ligature. When the result is false, the cut and any marks already stripped remain.
bool CHECKCONTEXTUAL(TITEMS& items, TITEMS& context, int32_t& backtrack, int32_t& input, int32_t& lookahead,
                     int32_t& valuecount) {
  int n = items.count;
  for (int k = 1; k <= items.count; ++k) {
    const TITEM& t = items[k];
    if (t.empty() || t[0] == '#' || t[0] == ';') {
      n = k - 1;
      break;
    }
  }
  items.count = uint16_t(n);  // the tokens behind the cut keep their text
  valuecount = 0;
  const bool sub = isSub(items[1]), pos = isPos(items[1]);
  if (!sub && !pos) return false;
  int endpos = 0, firstm = 0, lastm = 0, marked = 0;
  std::array<bool, OTDRES::MAXITEMS + 1> mark{};
  for (int k = 2; k <= n; ++k) {
    TITEM& t = items[k];
    if (!t.empty() && t[0] == ';') {
      endpos = k;
      break;
    }
    if (ISITEM(t, "from") || ISITEM(t, "by")) endpos = k;
    if (!t.empty() && t.back() == '\'') {
      t.pop_back();
      mark[size_t(k)] = true;
      ++marked;
      if (firstm == 0) firstm = k;
      else lastm = k;
    }
    if (OTDRES::ISVALUE(t)) ++valuecount;
  }
  if (lastm == 0) lastm = firstm;
  if (endpos == 0) endpos = n + 1;
  // Marks at or behind the last "by" or "from" make the rule not contextual.
  if (!(marked > 0 && firstm > 1 && lastm > 1 && firstm < endpos && lastm < endpos)) return false;
  backtrack = firstm - 2;
  // These are token distances, so value tokens within the span of a pos rule are counted too: "pos
  // A' -20 B" gives lookahead 2 and valuecount 1.
  input = lastm - firstm + 1;
  lookahead = endpos - lastm - 1;
  // Copied before items is rewritten, so context keeps the full sequence with the marks already
  // stripped.
  context = items;
  // The backtrack glyphs are reversed because OpenType stores that sequence from the glyph nearest
  // the input outwards: "a b c'" puts b before a.
  for (int k = 2; k < firstm; ++k) context[k] = items[firstm + 1 - k];
  TITEMS out;
  int m = 0;
  out[++m] = items[1];
  if (sub) {
    // The whole span is taken, including unmarked tokens between the first and last mark.
    for (int k = firstm; k <= lastm; ++k) out[++m] = items[k];
    for (int k = endpos; k <= n; ++k) out[++m] = items[k];
  } else {
    for (int k = 2; k <= n; ++k)
      if (mark[size_t(k)] || OTDRES::ISVALUE(items[k])) out[++m] = items[k];
  }
  out.count = uint16_t(m);
  items = out;
  return true;
}

}  // namespace OTMOD
