// Kerning-pair store and kerning-list files.
#include "model/bytes.h"
#include "model/kernst.h"
#include "model/tablewrites.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "model/cmapex.h"
#include "model/groups.h"
#include "model/pascal.h"
#include "model/seams.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_psnames.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace {

// Strips blanks and control characters alike, so the carriage return that getline leaves from a CR
// LF file goes too. Text made of blanks alone gives an empty string.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A decimal integer with an optional sign; false when the text is not one (or is out of range).
bool toInt(const std::string& s, int64_t& v) {
  size_t i = 0;
  bool neg = false;
  // The comparison reads the sign and the increment steps past it; a sign with nothing after it is
  // refused by the next test.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size()) return false;
  int64_t r = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    r = r * 10 + (s[i] - '0');
    // Checked after each digit, so r cannot overflow however long the text is. 2147483648 itself
    // passes here because it is valid after a minus sign; the test after negation refuses it
    // without one.
    if (r > 2147483648LL) return false;
  }
  r = neg ? -r : r;
  if (r > 2147483647LL) return false;
  v = r;
  return true;
}

// Tabs as blanks.
std::string blanks(std::string s) {
  std::replace(s.begin(), s.end(), '\t', ' ');
  return s;
}

// The words that begin a statement of a feature file other than a pair line: a line beginning
// with one of them is no pair line and is passed over without a word.
bool statementWord(const std::string& word) {
  static const char* const words[] = {
      "LANGUAGESYSTEM", "FEATURE", "SCRIPT", "LANGUAGE", "LOOKUP", "LOOKUPFLAG", "SUBTABLE", "INCLUDE",
      "ENUM", "ENUMERATE", "IGNORE", "SUB", "SUBSTITUTE", "RSUB", "REVERSESUB", "MARKCLASS", "ANCHORDEF",
      "VALUERECORDDEF", "TABLE", "PARAMETERS", "FEATURENAMES", "CVPARAMETERS", "NAME", "NAMEID",
      "SIZEMENUNAME", "USEEXTENSION", "EXCLUDE_DFLT", "INCLUDE_DFLT", "EXCLUDEDFLT", "INCLUDEDFLT",
      "REQUIRED", "CONDITIONSET", "VARIATION", "GLYPHCLASSDEF", "ATTACH", "LIGATURECARETBYPOS",
      "LIGATURECARETBYINDEX", "FONTREVISION", "ASCENDER", "DESCENDER", "LINEGAP", "CARETOFFSET", "PANOSE",
      "TYPOASCENDER", "TYPODESCENDER", "TYPOLINEGAP", "WINASCENT", "WINDESCENT", "UNICODERANGE",
      "CODEPAGERANGE", "XHEIGHT", "CAPHEIGHT", "VENDOR", "FSTYPE", "WEIGHTCLASS", "WIDTHCLASS",
      "LOWEROPSIZE", "UPPEROPSIZE", "HORIZAXIS.BASETAGLIST", "HORIZAXIS.BASESCRIPTLIST", "HORIZAXIS.MINMAX",
      "VERTAXIS.BASETAGLIST", "VERTAXIS.BASESCRIPTLIST", "VERTAXIS.MINMAX", "VERTTYPOASCENDER",
      "VERTTYPODESCENDER", "VERTTYPOLINEGAP", "VERTORIGINY", "VERTADVANCEY", "DESIGNAXIS", "AXISVALUE",
      "ELIDEDFALLBACKNAME", "ELIDEDFALLBACKNAMEID", "FEATUREUILABELNAMEID", "FEATUREUITOOLTIPTEXTNAMEID",
      "SAMPLETEXTNAMEID", "PARAMUILABELNAMEID", "CHARACTER", "GDEF", "BASEGLYPHS",
      "LIGATURES", "MARKS", "COMPONENTS"};
  // Compares whole words in upper case, so "Sub" matches SUB but "subs" matches nothing.
  const std::string w = upper(word);
  return std::any_of(std::begin(words), std::end(words), [&](const char* k) { return w == k; });
}

// A statement ends at ";" and a block begins at "{": text after either (other than blanks or more
// ";") is a further statement on the same line. code holds no comment.
bool severalStatements(const std::string& code) {
  // "pos A V -40;;" counts as one statement. "pos A V -40; }" counts as several, because the brace
  // is text after the semicolon.
  bool ended = false;
  for (const char c : code) {
    if (c == ';' || c == '{') ended = true;
    else if (ended && static_cast<unsigned char>(c) > ' ') return true;
  }
  return false;
}

// One of the statements of the line is a pair line.
bool pairInside(const std::string& code) {
  // Cuts the line at each ";", "{" or "}" and tests the pieces one by one: "feature kern { pos A V
  // -40; }" gives "feature kern", then "pos A V -40", which matches. The blank in the pattern
  // keeps a longer word that starts with "pos" from matching.
  size_t from = 0;
  while (from < code.size()) {
    const size_t to = std::min(code.find_first_of(";{}", from), code.size());
    const std::string part = upper(trim(code.substr(from, to - from)));
    if (part.rfind("POS ", 0) == 0 || part.rfind("POSITION ", 0) == 0) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

namespace KERNST {

namespace {
// Slot 0 holds no pair, which leaves index 0 free to mean "none" in the functions below.
std::array<TKERNBE, MAXKERNS + 1> kernData{};
}  // namespace
const std::array<TKERNBE, MAXKERNS + 1>& KERNDATA = kernData;
// Calls WRITING before handing out the writable table, so a change made through this reference is
// announced first. Readers use KERNDATA, which makes no such call.
std::array<TKERNBE, MAXKERNS + 1>& KERNDATAW() {
  TABLEWRITES::WRITING(TABLEWRITES::KERNS);
  return kernData;
}
uint16_t NUMKERNS = 0;
uint16_t KERNLIMIT = 0;
std::array<uint8_t, MAXKERNS + 1> KERNCLASSFLAG{};
uint16_t NUMCLASSKERNS = 0;
std::array<TKERNCLASS, MAXKERNS + 1> KERNCLASSDATA{};

// The value is made unsigned before the shift, so a negative one is stored in two's complement:
// -40 is 0xFFD8 and gives the bytes FF D8, which value() turns back into -40.
void TKERNBE::set(const TKERN& k) {
  raw[0] = uint8_t(k.left >> 8);
  raw[1] = uint8_t(k.left);
  raw[2] = uint8_t(k.right >> 8);
  raw[3] = uint8_t(k.right);
  raw[4] = uint8_t(uint16_t(k.value) >> 8);
  raw[5] = uint8_t(uint16_t(k.value));
}

// The 1-based position of the blank is also the 0-based index of the character after it: "Aacute
// V" returns 7, where "V" begins. The position comes from the uncut length, so a name longer than
// 31 characters is still skipped whole.
int32_t PARSEPS(const std::string& text, std::string& name) {
  const size_t blank = text.find(' ');
  const size_t len = blank == std::string::npos ? text.size() : blank;
  name = text.substr(0, std::min<size_t>(len, 31));
  return int32_t(len + 1);
}

// Takes the line apart from the left: "pos A V -40;" leaves "A V -40;", then "V -40;", then
// "-40;". value is written only when the result is 1, while left and right may already be set when
// it is 2 or 3.
int32_t PARSEKERN(const std::string& line0, std::string& left, std::string& right, int16_t& value) {
  // a comment runs from "#" to the end of the line; a tab is a blank as in any feature file
  const std::string line = trim(blanks(line0.substr(0, line0.find('#'))));
  std::string rest;
  if (line.size() > 4 && upper(line.substr(0, 4)) == "POS ")
    rest = trim(line.substr(4));
  else if (line.size() > 9 && upper(line.substr(0, 9)) == "POSITION ")
    rest = trim(line.substr(9));
  else
    return 0;
  int32_t p = PARSEPS(rest, left);
  // Without a blank p is one past the length, where substr would throw, so the rest is taken as
  // empty. The trim lets several blanks stand between two words.
  rest = trim(size_t(p) <= rest.size() ? rest.substr(p) : std::string());
  p = PARSEPS(rest, right);
  rest = trim(size_t(p) <= rest.size() ? rest.substr(p) : std::string());
  // A pair line ends with ";": one without it is cut short or not a pair line.
  if (right.empty() || rest.empty() || rest.back() != ';') return 2;
  // Allows a blank before the semicolon. A fourth word stays in this text, as in "-40 5", and
  // makes toInt fail, which ends in result 2.
  rest = trim(rest.substr(0, rest.size() - 1));
  int64_t v = 0;
  if (!toInt(rest, v)) {
    // digits beyond what a LONGINT holds are still a number, only far out of range
    size_t i = (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) ? 1 : 0;
    const bool digits = i < rest.size() && std::all_of(rest.begin() + long(i), rest.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    // "99999999999" is too long for toInt but all digits, so it gives 3, as "40000" does through
    // the range test below; "4x" gives 2.
    return digits ? 3 : 2;
  }
  if (v < -32768 || v > 32767) return 3;
  value = int16_t(v);
  return 1;
}

}  // namespace KERNST


namespace TTHMOD {

using KERNST::KERNDATA;
using KERNST::KERNDATAW;
using KERNST::MAXKERNS;
using KERNST::NUMKERNS;

namespace {

// ---- what the store uses of the rest of the model ----------------------------------------------
uint8_t& kernState() { return ZELK3H::METRICS.KERNSTATE; }

uint16_t glyphNameToUcode(const std::string& name) { return ZELK3H::GLYPHNAMETOUCODE(name); }

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

// Blanks the whole table, not just the used slots, and sets the state to 0; KERNINSERT sets it to
// 3 when the next first pair arrives.
void KERNCLEAR() {
  KERNDATAW().fill(KERNST::TKERNBE{});
  NUMKERNS = 0;
  kernState() = 0;
}

// Writes the slot as told, without checking the key order or changing NUMKERNS. The caller must
// keep the order, because KERNINSERT's search and KERNPAIR's early stop depend on it.
void KERNSAVE(uint16_t n, const TKERN& pair) {
  if (n == 0) return;
  KERNDATAW()[n].set(pair);
}

// A number outside 1..NUMKERNS gives an all-zero pair, so the caller does not keep stale contents.
void KERNGET(uint16_t n, TKERN& pair) {
  if (n == 0 || n > NUMKERNS) {
    pair = TKERN{};
    return;
  }
  pair = KERNDATA[n].get();
}

// Returns the slot of the pair, or 0 when the table is full. If the pair is already there its
// stored value stays and is copied back into pair, so a caller that wants to change the value must
// write the returned slot with KERNSAVE.
uint16_t KERNINSERT(TKERN& pair) {
  if (NUMKERNS == 0) {
    kernState() = 3;
    KERNSAVE(1, pair);
    NUMKERNS = 1;
    return 1;
  }
  // Tested before the search and before any shift: one more pair would run past the array and wrap
  // the 16-bit count to 0.
  if (NUMKERNS >= MAXKERNS) return 0;
  // The pairs are kept in key order (every reader sorts them): the first pair whose key is not
  // below the new one is found by halving.
  const uint32_t key = uint32_t(pair.left) << 16 | pair.right;
  const auto first = KERNDATA.begin() + 1, last = KERNDATA.begin() + NUMKERNS + 1;
  const auto at = std::lower_bound(first, last, key, [](const KERNST::TKERNBE& e, uint32_t k) { return e.key() < k; });
  // Position 0 stands for "above all stored keys", which is then handled as an append without
  // shifting.
  const uint32_t p = at == last ? 0 : uint32_t(at - KERNDATA.begin());
  if (p != 0 && KERNDATA[p].key() == key) {
    pair.value = KERNDATA[p].value();
    return uint16_t(p);
  }
  if (p == 0) {
    ++NUMKERNS;
    KERNSAVE(NUMKERNS, pair);
    return NUMKERNS;
  }
  // Opens a gap at p while NUMKERNS is still the old count: with 3 pairs and p = 2, slots 2..3
  // move to 3..4. The ranges overlap upwards, so the copy must run from the end; a forward copy
  // would overwrite pairs not yet moved.
  std::copy_backward(KERNDATAW().begin() + p, KERNDATAW().begin() + NUMKERNS + 1, KERNDATAW().begin() + NUMKERNS + 2);
  KERNSAVE(uint16_t(p), pair);
  ++NUMKERNS;
  return uint16_t(p);
}

// Closes the gap by moving the later pairs down one slot, which keeps their order, then blanks the
// slot that fell free. For the last pair the copied range is empty.
void KERNDELETE(uint16_t n) {
  if (n < 1 || n > NUMKERNS) return;
  std::copy(KERNDATAW().begin() + n + 1, KERNDATAW().begin() + NUMKERNS + 1, KERNDATAW().begin() + n);
  KERNDATAW()[NUMKERNS] = KERNST::TKERNBE{};
  --NUMKERNS;
}

uint16_t GETKERNINDEX(uint16_t left, uint16_t right) {
  const uint32_t key = uint32_t(left) << 16 | right;
  // The counter is wider than NUMKERNS: with 65535 pairs a 16-bit one would wrap to 0 and the loop
  // would not end.
  for (uint32_t i = 1; i <= NUMKERNS; ++i)
    if (KERNDATA[i].key() == key) return uint16_t(i);
  return 0;
}

// found tells a missing pair from one stored with the value 0, since both return 0.
int16_t KERNPAIR(uint16_t left, uint16_t right, bool& found) {
  found = false;
  for (uint32_t i = 1; i <= NUMKERNS; ++i) {
    const uint16_t l = KERNDATA[i].left();
    if (l == left && KERNDATA[i].right() == right) {
      found = true;
      return KERNDATA[i].value();
    }
    // Pairs are sorted by left glyph first, so once a larger left appears the wanted pair cannot
    // follow.
    if (l > left) break;
  }
  return 0;
}

int16_t KERNPAIR(uint16_t left, uint16_t right) {
  bool found;
  return KERNPAIR(left, right, found);
}

// In the sorted table the pairs of one left glyph stand together, so first..last spans exactly
// count pairs. With no match first is 0 and last is NUMKERNS, so test the count before using the
// range.
uint16_t KERNRANGE(uint16_t left, uint16_t& first, uint16_t& last) {
  uint16_t count = 0;
  first = 0;
  last = NUMKERNS;
  for (uint32_t i = 1; i <= NUMKERNS; ++i) {
    if (KERNDATA[i].left() != left) continue;
    if (count == 0) first = uint16_t(i);
    last = uint16_t(i);
    ++count;
  }
  if (count == 0) {
    first = 0;
    last = NUMKERNS;
  }
  return count;
}

// Keeps the pairs whose two glyph indices are both below n, as when the font shrinks to n glyphs.
// With state bit 4 set, the whole table is dropped instead, whatever n is.
void KERNTRUNCATE(uint16_t n) {
  if (kernState() & 4) {
    KERNDATAW().fill(KERNST::TKERNBE{});
    NUMKERNS = 0;
    kernState() = 0;
    return;
  }
  uint32_t w = 0;
  for (uint32_t i = 1; i <= NUMKERNS; ++i) {
    // w never overtakes i, so a pair is read before its slot can be reused, and the kept pairs
    // stay in order.
    if (KERNDATAW()[i].left() < n && KERNDATAW()[i].right() < n) KERNDATAW()[++w] = KERNDATAW()[i];
  }
  for (uint32_t i = w + 1; i <= NUMKERNS; ++i) KERNDATAW()[i] = KERNST::TKERNBE{};
  NUMKERNS = uint16_t(w);
}

// Follows the removal of glyphs first..last: pairs that use one of them go, and higher indices
// drop by k. For 10..12, k is 3: (9,11) is dropped and (15,5) becomes (12,5). The shift keeps the
// glyphs' relative order, so the table needs no new sort.
void KERNTRUNCATE2(uint16_t first, uint16_t last) {
  const int32_t k = int32_t(last) - int32_t(first) + 1;
  uint32_t w = 0;
  for (uint32_t i = 1; i <= NUMKERNS; ++i) {
    TKERN p = KERNDATA[i].get();
    if ((p.left >= first && p.left <= last) || (p.right >= first && p.right <= last)) continue;
    if (p.left > last) p.left = uint16_t(p.left - k);
    if (p.right > last) p.right = uint16_t(p.right - k);
    KERNDATAW()[++w].set(p);
  }
  for (uint32_t i = w + 1; i <= NUMKERNS; ++i) KERNDATAW()[i] = KERNST::TKERNBE{};
  NUMKERNS = uint16_t(w);
}

// Once the name yields a character code, the GETCMAP result is final, even when it is 0; the
// lookup by glyph string runs only for names without a code. READKERNINGPAIRS takes 0 as an
// unknown name.
uint16_t GETGLYPHFROMPSNAME(const std::string& name) {
  if (name.empty()) return 0;
  if (const uint16_t code = glyphNameToUcode(name); code != 0) return GETCMAP(code);
  return GETGLYPHFROMGLYPHSTRING(name);
}

int32_t WRITEKERNINGPAIRS(std::ostream& t) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  WINDOWS2::TSYSTEMTIME st{};
  WINDOWS2::GETSYSTEMTIME(st);
  // A month outside 1..12 falls back to the first entry, which keeps the index inside the array.
  const std::string date = two(st.wDay) + "/" + months[(st.wMonth >= 1 && st.wMonth <= 12) ? st.wMonth - 1 : 0] + "/" +
                           std::to_string(st.wYear) + " " + two(st.wHour) + ":" + two(st.wMinute) + ":" +
                           two(st.wSecond);
  const std::string family = zelk::utf8(ZELK3H::NTABLE.name(1, 1));
  const std::string style = zelk::utf8(ZELK3H::NTABLE.name(1, 2));
  // Set before the first output so that a failed write throws instead of passing unnoticed. The
  // setting stays on the caller's stream after the return.
  t.exceptions(std::ios_base::badbit | std::ios_base::failbit);
  t << "# Kerning Pairs: " << family << " " << style << " (" << date << ")\n";
  t << "\n";
  t << "languagesystem DFLT dflt;\n";
  t << "languagesystem latn dflt;\n";
  t << "\n";
  t << "feature kern {\n";
  t << "\n";
  for (uint32_t i = 1; i <= NUMKERNS; ++i) {
    const TKERN p = KERNDATA[i].get();
    // This is the form PARSEKERN accepts, closing semicolon included.
    t << "pos " << GETPSNAMEEX(p.left, GETGUCODEEX(p.left)) << " " << GETPSNAMEEX(p.right, GETGUCODEEX(p.right))
      << " " << p.value << ";\n";
  }
  t << "\n";
  // The brace begins its own line because READKERNINGPAIRS looks for it there; without it the list
  // would be reported as cut short.
  t << "}\n";
  return 0;
}

int32_t READKERNINGPAIRS(std::istream& t, TKERNREADREPORT* report) {
  const TPSNAMEINDEX names;
  try {
    std::string line;
    uint32_t number = 0, found = 0;
    bool inBlock = false;  // inside a "feature ... {" block that has not closed yet
    int brackets = 0;      // "[" not closed yet: a glyph list going on over several lines
    auto leaveOut = [&](const std::string& text, TKERNREADREPORT::TREASON why) {
      if (report) report->lines.push_back({number, text, why});
    };
    while (std::getline(t, line)) {
      ++number;
      const std::string text = trim(line);
      const std::string code = trim(blanks(text.substr(0, text.find('#'))));
      // Taken before this line's brackets are counted, so the line that closes a list still
      // belongs to it: after "@L = [A B", the line "C];" is passed over.
      const bool inList = brackets > 0;
      // The floor of 0 keeps a stray "]" from cancelling a later "[".
      for (const char c : code) brackets = std::max(0, brackets + (c == '[') - (c == ']'));
      // A block opens only if "{" ends the line and closes only if "}" begins one, so a feature
      // written wholly on one line leaves the flag alone.
      if (code.size() >= 8 && upper(code.substr(0, 8)) == "FEATURE " && code.back() == '{') inBlock = true;
      else if (!code.empty() && code.front() == '}') inBlock = false;
      std::string left, right;
      int16_t value = 0;
      switch (KERNST::PARSEKERN(text, left, right, value)) {
        case 0: {
          // a line that reads as a statement of its own but is no pair line is told about
          if (code.empty() || inList) continue;
          // Catches a pair hidden behind another statement, such as "feature kern { pos A V -40;
          // }", which PARSEKERN answers with 0 because the line does not begin with "pos".
          if (severalStatements(code) && pairInside(code)) {
            leaveOut(text, TKERNREADREPORT::SEVERAL);
          } else if (code.back() == ';' && code.front() != '}' && code.front() != '@') {
            // "sub f i by f_i;" begins with a known word and is skipped silently; "foo A V;" does
            // not and is reported.
            const std::string word = code.substr(0, code.find_first_of(" ({[<;\""));
            if (!statementWord(word)) leaveOut(text, TKERNREADREPORT::MALFORMED);
          }
          continue;
        }
        case 1: break;
        case 3: leaveOut(text, TKERNREADREPORT::OUTOFRANGE); continue;
        default:
          // "pos A V -40; pos A W -30;" lands here because the text after the second name is not a
          // number; it is reported as several statements and neither pair is added.
          leaveOut(text, severalStatements(code) ? TKERNREADREPORT::SEVERAL : TKERNREADREPORT::MALFORMED);
          continue;
      }
      const uint16_t l = GETGLYPHFROMPSNAME(left);
      const uint16_t r = GETGLYPHFROMPSNAME(right);
      if (l == 0 || r == 0) {
        leaveOut(text, TKERNREADREPORT::UNKNOWNNAME);
        continue;
      }
      // Counts lines whose glyphs both exist, before the insertion, so a list of pairs already in
      // the table does not set nopair.
      ++found;
      TKERN pair{l, r, value};
      // The return value is not used: a pair already in the table keeps its old value, so of two
      // lines for the same pair the first one counts.
      KERNINSERT(pair);
    }
    if (report && inBlock) report->truncated = true;
    if (report && found == 0) report->nopair = true;
    // The normal end of input sets eof and fail but not bad, so bad alone marks a read error.
    // Pairs added before an error stay in the table.
    return t.bad() ? 0 : 1;
  } catch (const std::exception&) {
    return 0;
  }
}

std::string KERNREADMESSAGE(const std::string& file, const TKERNREADREPORT& report, uint32_t maxlines) {
  if (report.lines.empty() && !report.truncated && !report.nopair) return {};
  std::string m;
  if (report.nopair) m = "No kerning pair for this font was found in " + file + ".\n";
  const size_t n = report.lines.size();
  if (n > 0) {
    m += std::to_string(n) + (n == 1 ? " line of " : " lines of ") + file + (n == 1 ? " was" : " were") +
         " not added:\n";
    for (size_t i = 0; i < n && i < maxlines; ++i) {
      const auto& l = report.lines[i];
      m += "line " + std::to_string(l.line) + ": " + WINDOWS2::QUOTELINE(l.text) + "  (";
      switch (l.reason) {
        case TKERNREADREPORT::UNKNOWNNAME: m += "the font has no glyph of that name"; break;
        case TKERNREADREPORT::OUTOFRANGE: m += "the value is outside -32768..32767"; break;
        case TKERNREADREPORT::SEVERAL: m += "more than one statement: one pair line per line"; break;
        default: m += "not a pair line: pos left right value;"; break;
      }
      m += ")\n";
    }
    // With 25 lines left out and maxlines 20, the text ends in "and 5 more."
    if (n > maxlines) m += "and " + std::to_string(n - maxlines) + " more.\n";
  }
  if (report.truncated)
    m += file + " ends before the closing \"}\" of its feature: it may be cut short. The complete pair lines "
         "before its end were added.\n";
  if (!m.empty() && m.back() == '\n') m.pop_back();
  return m;
}

bool WRITEKERNINGPAIRSFILE(const std::filesystem::path& p) {
  std::ostringstream out;
  // The list is composed in memory first, so an exception on the way returns false before the file
  // is touched.
  try {
    WRITEKERNINGPAIRS(out);
  } catch (const std::exception&) {
    return false;
  }
  const std::string text = out.str();
  return zelk::writeFileAtomic(p, text.data(), text.size());
}

int32_t READKERNINGPAIRSFILE(const std::filesystem::path& p, TKERNREADREPORT* report) {
  const auto text = zelk::readWholeText(p);  // a regular file only: no FIFO, no device
  if (!text) return 0;
  std::istringstream in(*text);
  return READKERNINGPAIRS(in, report);
}

// Each line has fixed columns: a code in 0..3, ":" at 4, a code in 5..8, "." at 9. A malformed
// line, an empty one included, ends the load with 2, and the pairs added before it remain.
int32_t KERNLOAD(uint16_t left, const std::string& name) {
  std::ifstream in(std::filesystem::path(ZELK3H::THISPATH) / "kerning" / name, std::ios::binary);
  if (!in) return 1;
  // A code field: four hexadecimal digits, or one character followed by blanks.
  auto code = [](const std::string& s, size_t at, uint16_t& out) {
    // The second character decides the form: "0041" is read as hexadecimal 0x41, while "A"
    // followed by blanks gives the character's own code, also 0x41.
    if (s[at + 1] != ' ') {
      uint32_t v = 0;
      for (size_t i = at; i < at + 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!std::isxdigit(c)) return false;
        v = v * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
      }
      out = uint16_t(v);
    } else {
      out = static_cast<unsigned char>(s[at]);
    }
    return true;
  };
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 254) line.resize(254);
    if (line.size() < 10 || line[4] != ':' || line[9] != '.') return 2;
    uint16_t c1 = 0, c2 = 0;
    if (!code(line, 0, c1) || !code(line, 5, c2)) return 2;
    const uint16_t g1 = GETCMAP(c1), g2 = GETCMAP(c2);
    // Codes without a glyph in this font are passed over silently, since a standard list may name
    // more characters than the font has.
    if (g1 != 0 && g2 != 0 && (left == 0 || g1 == left)) {
      // The 0 applies to new pairs only; KERNINSERT leaves the value of an existing pair as it is.
      TKERN pair{g1, g2, 0};
      KERNINSERT(pair);
    }
  }
  return 0;
}

}  // namespace TTHMOD
