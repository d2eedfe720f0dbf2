/*
 * Defines the namespace's shared variables and converts between numbers and the text of form
 * fields. The functions here leave those variables alone and work through their parameters. A
 * writer turns a stored value into text; a reader parses the text with TEXTTOINT or TEXTTOFLOAT,
 * checks the bounds and stores through a reference. The fields of one form are read in turn with
 * the same ok flag, which must be true before the first: a failure clears it, and reportBad then
 * stays silent for the fields that follow. Starting with ok false reads without those messages.
 */
#include "model/diabase_parse.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "model/pascal.h"
#include "model/windows2.h"

namespace DIABASE {

uint16_t VAR_METRICS_INDEX = 0;
bool STROKE_PS = false;
int32_t SELGROUP = 0, LASTSELGROUP = 0;
int32_t ONUMBER = 0;
std::string COMPNAME;
int32_t COMPWIZ = 0;
std::array<uint8_t, 1020> GASPLIST{};
int32_t GASPRANGE = 0;
uint16_t BLUEINDEX = 0;
int16_t ATOP = 0, ABOTTOM = 0;
uint32_t KLEFT = 0, KRIGHT = 0;
int32_t KRESULT = 0;
uint16_t LANSELECT = 0;
TINFO INFOIN, INFOOUT;
uint16_t CVTSEL = 0;
bool GFSFULL = false;
TTRANINFO TRANINFO;
uint16_t NGLYPHS = 0;
int32_t RANGE = 0, DRANGE = 0, RANGESEL = 0, BYTESEL = 0;
std::string FAMILY, SUBFAMILY, FULLNAME, COPYRIGHT;
std::u16string FAMILYW, SUBFAMILYW, FULLNAMEW, COPYRIGHTW;
int32_t AUTOCREATE = 0;
int32_t INSTANCE = 0;
int32_t SENS = 0, AAON = 0, HORIZON = 0, RULERS = 0, NORMALPASTE = 0, STARTUP = 0;
int16_t GRIDTRANS = 0;
int32_t GFIRST = 0, GLAST = 0, GMAX = 0;
bool GSAVEOK = false;
bool GFLAG = false;
int32_t C = 0, D = 0, D2 = 0, X = 0, Y = 0;
int32_t SELGLYPH = 0, SELGLYPH2 = 0;
std::string SELGLYPHNAME;
uint32_t SELGLYPHEX = 0;
bool AUTO = false, DAUTO = false;
int32_t FILLTYPE = 0;
bool FONTTYPE = false;
std::string SINFO;
std::string LEGAL;
bool MANTRAN = false;
int32_t RENAMEFLAG = 0;
TPMOVE PMOVE;
std::array<TGMETRICS, 3> GLYPHMETRICS{};
std::string TPSNAME, DPSNAME;
int32_t PSFLAG = 0;
TACTIONDATA ACTIONDATA;
uint32_t UCHARMAP = 0;

namespace {

// Strips spaces and tabs only, so a line break left in the text makes the parsers refuse it.
std::string trimBlanks(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// The one standard complaint of the readers, given once per form submission.
void reportBad(bool& ok, const TFocusFn& focus) {
  if (!ok) return;
  if (focus) focus();
  WINDOWS2::MESSAGEBOX("Number out of range", "Error", WINDOWS2::MB_WARNING);
  ok = false;
}

// Takes 64 bits so that a value is tested before the cast that would wrap it.
bool fits16(int64_t n) { return n >= -32768 && n <= 32767; }
bool fitsU16(int64_t n) { return n >= 0 && n <= 65535; }

}  // namespace

// ---- writers ---------------------------------------------------------------------------------

std::string NUMBERTEXT(int64_t v) { return std::to_string(v); }

// The value counts tenths: 125 gives "12.5", 120 gives "12", and 5 gives ".5" with no leading
// zero.
std::string NUMBER10TEXT(int16_t v) {
  // Without this case the pop_back below would turn "0" into an empty string.
  if (v == 0) return "0";
  std::string s = std::to_string(v);
  if (s.back() != '0') {
    s.insert(s.size() - 1, ".");
  } else {
    s.pop_back();
  }
  return s;
}

// Reads v as 16.16 fixed point with a signed high half and a fraction that always adds upwards:
// 0xFFFE8000 is -2 + 0.5, shown as -1.500.
std::string FIXEDTEXT(int32_t v, char decimalSeparator) {
  const uint32_t u = static_cast<uint32_t>(v);
  const int16_t whole = static_cast<int16_t>(u >> 16);
  const long double frac = static_cast<long double>(zelk::pround(static_cast<long double>(u & 0xFFFFu) / 6.5536L)) / 10000.0L;
  const long double value = whole + frac;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3Lf", value);
  std::string s = buf;
  for (char& ch : s)
    if (ch == '.') ch = decimalSeparator;
  return s;
}

// ---- conversions -----------------------------------------------------------------------------

bool TEXTTOINT(const std::string& text, int32_t& n) {
  std::string t = trimBlanks(text);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars accepts a leading minus but not a plus.
  if (*b == '+') ++b;
  if (b == e) return false;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // Trailing text such as "12a" stops the parse before the end and is refused; n keeps its old
  // value on every failure.
  if (ec != std::errc() || p != e) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  n = static_cast<int32_t>(v);
  return true;
}

bool TEXTTOFLOAT(const std::string& text, long double& x, char decimalSeparator) {
  std::string t = trimBlanks(text);
  // Both the separator and a plain point are accepted; "1,234.5" with a comma separator becomes
  // "1.234.5" and is refused at the second point.
  for (char& ch : t)
    if (ch == decimalSeparator) ch = '.';
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  if (b == e) return false;
  // from_chars is locale-independent (the program runs under the user's locale).
  double d = 0;
  auto [p, ec] = std::from_chars(b, e, d, std::chars_format::general);
  if (ec != std::errc() || p != e) return false;
  // from_chars also parses "inf" and "nan", which no bounds check downstream should meet.
  if (!std::isfinite(d)) return false;
  x = d;
  return true;
}

// True for text that may still grow into a number, such as an empty field, "-" or "-."; "-0"
// already counts as finished.
bool NUMBERUNFINISHED(const std::string& text, char decimalSeparator) {
  std::string t = trimBlanks(text);
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  return t.empty() || (t.size() == 1 && (t[0] == '.' || t[0] == decimalSeparator));
}

// ---- readers ---------------------------------------------------------------------------------

void GETNUMBER(const std::string& text, int16_t lo, int16_t hi, int16_t& v, bool& ok, const TFocusFn& focus) {
  // Must be saved before reportBad clears ok, or a number refused just now would pass for one read
  // after an earlier failure and be stored.
  const bool wasOk = ok;
  int32_t n = 0;
  if (!TEXTTOINT(text, n)) {
    reportBad(ok, focus);
    return;
  }
  const bool inBounds = n >= lo && n <= hi;
  if (!inBounds) reportBad(ok, focus);
  // With bounds 0 to 100, typing 500 leaves v alone if ok was true and stores 500 if it was false;
  // 40000 is never stored.
  if ((inBounds || !wasOk) && fits16(n)) v = static_cast<int16_t>(n);
}

// A number outside the bounds is reported and not stored while ok is still true; once ok is false
// (a field already refused, or a change handler reading without a message) it is stored as typed.
void GETNUMBER(const std::string& text, uint16_t lo, uint16_t hi, uint16_t& v, bool& ok, const TFocusFn& focus) {
  const bool wasOk = ok;
  int32_t n = 0;
  if (!TEXTTOINT(text, n)) {
    reportBad(ok, focus);
    return;
  }
  const bool inBounds = n >= lo && n <= hi;
  if (!inBounds) reportBad(ok, focus);
  if ((inBounds || !wasOk) && fitsU16(n)) v = static_cast<uint16_t>(n);
}

void GETNUMBER(const std::string& text, int32_t lo, int32_t hi, int32_t& v, bool& ok, const TFocusFn& focus) {
  const bool wasOk = ok;
  int32_t n = 0;
  if (!TEXTTOINT(text, n)) {
    reportBad(ok, focus);
    return;
  }
  const bool inBounds = n >= lo && n <= hi;
  if (!inBounds) reportBad(ok, focus);
  if (inBounds || !wasOk) v = n;
}

void GETNUMBERLONG(const std::string& text, uint32_t lo, uint32_t hi, uint32_t& v, bool& ok, const TFocusFn& focus) {
  const bool wasOk = ok;
  int32_t n = 0;
  if (!TEXTTOINT(text, n)) {
    reportBad(ok, focus);
    return;
  }
  // the number is signed: a negative one lies below any bound
  const int64_t wide = n;
  // Compared in 64 bits, since casting -1 to unsigned would give 4294967295 and could pass a high
  // upper bound.
  const bool inBounds = wide >= static_cast<int64_t>(lo) && wide <= static_cast<int64_t>(hi);
  if (!inBounds) reportBad(ok, focus);
  if (inBounds || !wasOk) v = static_cast<uint32_t>(n);
}

// Reads a number with decimals into tenths, "12.5" becoming 125. Unlike GETNUMBER, it stores a
// value it has just reported as long as it fits 16 bits, so check ok before using v.
void GETNUMBER10(const std::string& text, int16_t lo, int16_t hi, int16_t& v, bool& ok, const TFocusFn& focus,
                 char decimalSeparator) {
  long double x = 0;
  if (!TEXTTOFLOAT(text, x, decimalSeparator) || x > 1e15L || x < -1e15L) {
    reportBad(ok, focus);
    return;
  }
  const int64_t n = zelk::pround(x * 10.0L);
  if (n < lo || n > hi) reportBad(ok, focus);
  if (fits16(n)) v = static_cast<int16_t>(n);
}

void GETGASPNUMBER(const std::string& text, uint16_t& v, bool& ok, const TFocusFn& focus) {
  int32_t n = 0;
  if (!TEXTTOINT(text, n)) {
    reportBad(ok, focus);
    return;
  }
  if (n == 0) {
    // a zero size is always refused and reported, even after an earlier failure
    if (focus) focus();
    WINDOWS2::MESSAGEBOX("Number out of range", "Error", WINDOWS2::MB_WARNING);
    ok = false;
  } else if (n == 32768 || !fitsU16(n)) {
    reportBad(ok, focus);
  }
  // 0 and 32768 are stored although refused; -1 or 70000 leaves v as it was.
  if (fitsU16(n)) v = static_cast<uint16_t>(n);
}

void GETFIXED(const std::string& text, int16_t lo, int16_t hi, uint32_t& v, bool& ok, const TFocusFn& focus,
              char decimalSeparator) {
  std::string t = trimBlanks(text);
  // With one separator throughout, the find below locates the end of the whole part however the
  // point was typed.
  for (char& ch : t)
    if (ch == '.') ch = decimalSeparator;
  long double x = 0;
  if (!TEXTTOFLOAT(t, x, decimalSeparator) || x > 1e9L || x < -1e9L) {
    reportBad(ok, focus);
    return;
  }
  const size_t sep = t.find(decimalSeparator);
  const std::string intText = sep == std::string::npos ? t : t.substr(0, sep);
  int64_t n = 0;
  int32_t parsed = 0;
  if (intText.empty()) {
    // For text like ".75" n may be either neighbouring integer, because frac is the signed
    // remainder: with n = 1, 65536 - 16384 gives 49152, which is 0.75 * 65536.
    n = zelk::pround(x);
  } else if (intText == "-" || intText == "+") {
    // For "-.5" the sign survives in x, so frac alone carries -32768.
    n = 0;
  } else if (TEXTTOINT(intText, parsed)) {
    n = parsed;
  } else {
    // Reached when the whole part holds an exponent, as in "1e3", which TEXTTOINT refuses.
    n = zelk::ptrunc(x);
  }
  // A refused value is not stored here even when ok was already false, unlike in GETNUMBER.
  if (n < lo || n > hi || !fits16(n)) {
    reportBad(ok, focus);
    return;
  }
  const int64_t whole = static_cast<int64_t>(n) * 65536;
  const int64_t frac = zelk::pround((x - static_cast<long double>(n)) * 65536.0L);
  // For "-1.5", -65536 + -32768 gives -98304, the bits 0xFFFE8000 that FIXEDTEXT shows as -1.500.
  v = static_cast<uint32_t>(static_cast<int32_t>(whole + frac));
}

// Puts text on one line: a CR LF pair becomes a single space, while a lone LF vanishes and joins
// its neighbours.
std::u16string TRIMCRWIDESTRING(const std::u16string& s) {
  std::u16string r;
  r.reserve(s.size());
  for (char16_t ch : s) {
    if (ch == u'\r') {
      r.push_back(u' ');
    } else if (ch != u'\n') {
      r.push_back(ch);
    }
  }
  return r;
}

}  // namespace DIABASE
