/*
 * Moves settings between the values in memory and an INI file through one lazily opened QSettings
 * object. On reading, READRANGE walks the KEYS table, and readKey fetches each text, replaces a
 * missing or unusable number by its default, converts it as the table says and hands it to
 * ZELK3LINKS. On writing, WRITEPREFERENCES goes the other way with its own list of keys, so a new
 * setting has to be added in both places. PREF_CLOSE ends the write by synchronising and dropping
 * the store, which the next access opens afresh.
 */
#include "app/zelk3_prefs.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cmath>
#include <memory>

#include "app/zelk3_links.h"
#include "model/pascal.h"

namespace OSSPEC {

namespace {

// Holds the store by pointer so that PREF_CLOSE can destroy it and store() can build a new one.
std::unique_ptr<QSettings>& storeSlot() {
  static std::unique_ptr<QSettings> s;
  return s;
}

QSettings& store() {
  auto& s = storeSlot();
  if (!s) s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Zelk", "Zelk");
  return *s;
}

// At most 255 characters, never cutting a character in two.
QString cut(QString s) {
  if (s.size() > ZELK3PREFS::MAXVALUE) {
    // The length counts UTF-16 units. When unit 255 is the first half of a surrogate pair, the cut
    // falls at 254 and the pair goes as a whole.
    int n = ZELK3PREFS::MAXVALUE;
    if (s.at(n - 1).isHighSurrogate()) --n;
    s.truncate(n);
  }
  return s;
}

// A missing key gives an empty string, the same as a key stored empty, so callers cannot tell the
// two apart.
QString storedText(const std::string& key) {
  const QVariant v = store().value(QString::fromStdString(key));
  if (!v.isValid()) return {};
  // A value edited by hand with commas reads back as a list: take it as the text it was.
  if (v.typeId() == QMetaType::QStringList) return cut(v.toStringList().join(','));
  return cut(v.toString());
}

}  // namespace

bool PREF_OPEN(int32_t /*flag*/) { return true; }

int32_t PREF_READVALUE(const std::string& key, int32_t def) {
  const QString s = storedText(key);
  if (s.isEmpty()) return def;
  int32_t v = 0;
  return ZELK3PREFS::PARSEINT(s.toStdString(), v) ? v : def;
}

std::string PREF_READ(const std::string& key) { return storedText(key).toStdString(); }

void PREF_WRITE(const std::string& key, const std::string& value) {
  // The value is stored as text even for numbers. It may stay in memory until PREF_CLOSE
  // synchronises.
  store().setValue(QString::fromStdString(key), cut(QString::fromStdString(value)));
}

bool PREF_CLOSE(int32_t /*flag*/) {
  QSettings& s = store();
  s.sync();
  // The status has to be taken before the reset below, which destroys the object s refers to.
  const bool ok = s.status() == QSettings::NoError;
  storeSlot().reset();  // the next open reads the file again
  return ok;
}

// Opens the store when it is closed, as any other access does.
std::string PREF_FILENAME() { return store().fileName().toStdString(); }

}  // namespace OSSPEC

namespace ZELK3PREFS {

using ZELK3LINKS::NUM;
using ZELK3LINKS::TEXT;

// v is written only on success. Blanks are skipped only in front, so "12 " is refused, and the
// sign comes before the base prefix: "-$10" gives -16.
bool PARSEINT(const std::string& s, int32_t& v) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses a text that ends before any digit: an empty one, a lone sign, "$" or "0x".
  if (i >= s.size()) return false;
  int64_t acc = 0;
  for (; i < s.size(); ++i) {
    // isdigit and its relatives are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int d;
    if (std::isdigit(c)) d = c - '0';
    else if (base == 16 && std::isxdigit(c)) d = std::tolower(c) - 'a' + 10;
    else return false;
    acc = acc * base + d;
    // Stopping here keeps the 64-bit accumulator from overflowing on long digit strings. The limit
    // is one above INT32_MAX so that "-2147483648" gets through; without the sign the range check
    // below refuses it. Hexadecimal gets no wrap-around either: "$FFFFFFFF" is refused, not read
    // as -1.
    if (acc > 2147483648LL) return false;
  }
  if (neg) acc = -acc;
  if (acc > INT32_MAX || acc < INT32_MIN) return false;
  v = static_cast<int32_t>(acc);
  return true;
}

namespace {

// One row of the key table. isText decides which of num and text counts; the other holds a filler
// that must not be used.
struct TKEY {
  const char* key;
  READAS as;
  // The default in stored units, before the conversion named by as.
  int32_t def;
  bool isText;
  NUM num;
  TEXT text;
};

constexpr TKEY N(const char* k, READAS as, int32_t def, NUM n) { return {k, as, def, false, n, TEXT::ACTIONLAST}; }
constexpr TKEY T(const char* k, TEXT t) { return {k, READAS::TEXT, 0, true, NUM::RULERS, t}; }

// Every key in the order the main window's creation reads them. The window geometry keys
// ("Winwidth", "Winheight", "Mapwidth", "Mapheight") are read by the window itself.
const TKEY KEYS[] = {
    N("Rulers", READAS::FLAGNZ, 1, NUM::RULERS),
    N("Pastemode", READAS::FLAGNZ, 1, NUM::NORMALPASTE),
    N("Mapping", READAS::FLAGNZ, 1, NUM::CMAPON),
    N("Tools", READAS::FLAGNZ, 1, NUM::TOOLSON),
    N("Mappingmode", READAS::NUMBER16, 2, NUM::MAPVIEW),
    N("Touchup", READAS::NUMBER, 1, NUM::TOUCHUP),
    N("Rectradius", READAS::NUMBER, 100, NUM::RECTRADIUS),
    N("Polypoints", READAS::NUMBER, 5, NUM::POLYPOINTS),
    N("Polyradius", READAS::NUMBER, 50, NUM::POLYRADIUS),
    N("Polymode", READAS::NUMBER, 1, NUM::POLYMODE),
    N("Grid", READAS::FLAGNZ, 0, NUM::GRIDON),
    N("Gridsize", READAS::NUMBER, 100, NUM::GRID),
    N("Lines", READAS::FLAGNZ, 1, NUM::HORIZON),
    N("Sense", READAS::NUMBER, 5, NUM::SENS),
    T("Last", TEXT::ACTIONLAST),
    N("Decomp", READAS::NUMBER, 1, NUM::ACTIONDECOMP),
    N("Mode", READAS::NUMBER, 0, NUM::ACTIONMODE),
    N("cmxadjust", READAS::NUMBER, 0, NUM::CMXADJ),
    N("cmyadjust", READAS::NUMBER, 0, NUM::CMYADJ),
    N("cmadjust", READAS::FLAG1, 1, NUM::CMADJUST),
    T("Key1", TEXT::KEY1), T("Key2", TEXT::KEY2), T("Key3", TEXT::KEY3), T("Key4", TEXT::KEY4),
    T("Key5", TEXT::KEY5), T("Key6", TEXT::KEY6), T("Key7", TEXT::KEY7),
    N("Startup", READAS::NUMBER, 1, NUM::STARTUP),
    T("TT_PM_filename", TEXT::FF_SAMPLE),
    N("TT_GM_fontsize", READAS::TENTHS, 160, NUM::FF_GRIDSIZE),
    N("TT_GM_gridon", READAS::FLAG1, 1, NUM::FF_GRIDON),
    N("TT_PM_fontsize", READAS::TENTHS, 120, NUM::FF_PARASIZE),
    N("TT_PM_linespace", READAS::TENTHS, 140, NUM::FF_LINESPACE),
    N("PM_linespacekerning", READAS::FLAG1, 0, NUM::FF_KERNING),
    N("TT_colouron", READAS::FLAG1, 1, NUM::FF_COLOURON),
    N("GM_gridfooter", READAS::NUMBER, 0, NUM::FF_GRIDFOOTER),
    N("TT_PM_hideunmapped", READAS::FLAG1, 0, NUM::FF_HIDEUNMAPPED),
    N("Antialias", READAS::FLAG1, 1, NUM::AAON),
    N("Toolhoriz", READAS::FLAG1, 1, NUM::TOOLHORIZ),
    N("Buttonstyle", READAS::NUMBER, 255, NUM::BUTTONSTYLE),
    N("T_autopreview", READAS::FLAG1, 1, NUM::T_AUTOPREVIEW),
    N("T_resample", READAS::FLAG1, 1, NUM::T_RESAMPLE),
    N("T_shownodes", READAS::FLAG1, 1, NUM::T_SHOWNODES),
    N("T_resolution", READAS::NUMBER, 50, NUM::T_RESOLUTION),
    N("T_alphamax", READAS::NUMBER, 100, NUM::T_ALPHAMAX),
    N("T_turdsize", READAS::NUMBER, 0, NUM::T_TURDSIZE),
    N("T_threshold", READAS::NUMBER, 128, NUM::T_THRESHOLD),
    N("Previewon", READAS::FLAGNZ, 0, NUM::PREVIEWON),
    T("Previewtext", TEXT::PREVIEWTEXT),
};

// True for an empty string too, since nothing but blanks is found in it.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

void readKey(const TKEY& k) {
  using namespace OSSPEC;
  if (k.isText) {
    std::string s = PREF_READ(k.key);
    // Two texts have their own defaults.
    if (k.text == TEXT::FF_SAMPLE && blank(s)) s = "Random-English";
    // Unlike the sample name above, a preview text made only of blanks is kept.
    if (k.text == TEXT::PREVIEWTEXT && s.empty()) s = "AaBbCcDdEeFfGgHh";
    ZELK3LINKS::SETTEXT(k.text, s);
    return;
  }
  // The default passes through the same conversion as a stored number: a missing "TT_GM_fontsize"
  // gives 160 and so 16.0.
  const int32_t v = PREF_READVALUE(k.key, k.def);
  double value = v;
  switch (k.as) {
    // The two flag kinds differ for numbers other than 0 and 1: a stored 2 is true here but false
    // under FLAG1.
    case READAS::FLAGNZ: value = v != 0; break;
    case READAS::FLAG1: value = v == 1; break;
    case READAS::NUMBER: break;
    case READAS::NUMBER16: value = zelk::wrapu16(v); break;
    case READAS::TENTHS: value = v / 10.0; break;
    case READAS::TEXT: break;
  }
  // The map view is 1 (Unicode blocks) or 2 (code pages); anything else opens as 1.
  if (k.num == NUM::MAPVIEW && value != 1 && value != 2) value = 1;
  ZELK3LINKS::SETNUM(k.num, value);
}

// The cast drops any fraction toward zero, so 2.9 is written as "2".
std::string dec(double v) { return std::to_string(static_cast<int64_t>(v)); }
// Writes only "1" or "0", which both flag kinds read back alike.
std::string flag(NUM n) { return ZELK3LINKS::GETNUM(n) != 0 ? "1" : "0"; }
std::string num(NUM n) { return dec(ZELK3LINKS::GETNUM(n)); }
// The inverse of READAS::TENTHS: 12.5 is stored as 125.
std::string tenths(NUM n) { return dec(static_cast<double>(zelk::pround(ZELK3LINKS::GETNUM(n) * 10.0))); }

}  // namespace

std::vector<std::string> READORDER() {
  std::vector<std::string> r;
  for (const auto& k : KEYS) r.emplace_back(k.key);
  return r;
}

// With first equal to last, one key is read. An unknown first, or a last that stands before first,
// reads nothing; an unknown last reads on to the end of the table.
void READRANGE(const std::string& first, const std::string& last) {
  bool on = false;
  for (const auto& k : KEYS) {
    if (first == k.key) on = true;
    if (on) readKey(k);
    if (last == k.key) break;
  }
}

bool WRITEPREFERENCES(const TWINDOWFACTS& w) {
  using OSSPEC::PREF_WRITE;
  PREF_WRITE("Mapping", flag(NUM::CMAPON));
  PREF_WRITE("Tools", flag(NUM::TOOLSON));
  PREF_WRITE("Mappingmode", num(NUM::MAPVIEW));
  PREF_WRITE("Grid", flag(NUM::GRIDON));
  PREF_WRITE("Gridsize", num(NUM::GRID));
  PREF_WRITE("Lines", flag(NUM::HORIZON));
  PREF_WRITE("Rulers", flag(NUM::RULERS));
  PREF_WRITE("Sense", num(NUM::SENS));
  PREF_WRITE("Startup", num(NUM::STARTUP));
  PREF_WRITE("Touchup", num(NUM::TOUCHUP));
  PREF_WRITE("Rectradius", num(NUM::RECTRADIUS));
  PREF_WRITE("Polypoints", num(NUM::POLYPOINTS));
  PREF_WRITE("Polyradius", num(NUM::POLYRADIUS));
  PREF_WRITE("Polymode", num(NUM::POLYMODE));
  PREF_WRITE("Pastemode", flag(NUM::NORMALPASTE));
  PREF_WRITE("Last", ZELK3LINKS::GETTEXT(TEXT::ACTIONLAST));
  PREF_WRITE("Decomp", num(NUM::ACTIONDECOMP));
  PREF_WRITE("Mode", num(NUM::ACTIONMODE));
  PREF_WRITE("cmxadjust", num(NUM::CMXADJ));
  PREF_WRITE("cmyadjust", num(NUM::CMYADJ));
  PREF_WRITE("cmadjust", flag(NUM::CMADJUST));
  PREF_WRITE("Antialias", flag(NUM::AAON));
  PREF_WRITE("Toolhoriz", flag(NUM::TOOLHORIZ));
  // A maximised window stores 0 for both sizes in place of its current ones.
  PREF_WRITE("Winwidth", w.maximised ? "0" : std::to_string(w.width));
  PREF_WRITE("Winheight", w.maximised ? "0" : std::to_string(w.height));
  const TEXT keys[] = {TEXT::KEY1, TEXT::KEY2, TEXT::KEY3, TEXT::KEY4, TEXT::KEY5, TEXT::KEY6, TEXT::KEY7};
  // The array must stay in key order, as index 0 goes to "Key1" and index 6 to "Key7".
  for (int i = 0; i < 7; ++i) PREF_WRITE("Key" + std::to_string(i + 1), ZELK3LINKS::GETTEXT(keys[i]));
  PREF_WRITE("T_autopreview", flag(NUM::T_AUTOPREVIEW));
  PREF_WRITE("T_resample", flag(NUM::T_RESAMPLE));
  PREF_WRITE("T_shownodes", flag(NUM::T_SHOWNODES));
  PREF_WRITE("T_resolution", num(NUM::T_RESOLUTION));
  PREF_WRITE("T_alphamax", num(NUM::T_ALPHAMAX));
  PREF_WRITE("T_turdsize", num(NUM::T_TURDSIZE));
  PREF_WRITE("T_threshold", num(NUM::T_THRESHOLD));
  // With the map hidden, the sizes stored earlier stay as they are.
  if (w.mapShown) {
    PREF_WRITE("Mapwidth", std::to_string(w.mapWidth));
    PREF_WRITE("Mapheight", std::to_string(w.mapHeight));
  }
  PREF_WRITE("TT_PM_filename", ZELK3LINKS::GETTEXT(TEXT::FF_SAMPLE));
  PREF_WRITE("TT_GM_fontsize", tenths(NUM::FF_GRIDSIZE));
  PREF_WRITE("TT_GM_gridon", flag(NUM::FF_GRIDON));
  PREF_WRITE("TT_PM_fontsize", tenths(NUM::FF_PARASIZE));
  PREF_WRITE("TT_PM_linespace", tenths(NUM::FF_LINESPACE));
  PREF_WRITE("PM_linespacekerning", flag(NUM::FF_KERNING));
  PREF_WRITE("TT_colouron", flag(NUM::FF_COLOURON));
  PREF_WRITE("GM_gridfooter", num(NUM::FF_GRIDFOOTER));
  PREF_WRITE("TT_PM_hideunmapped", flag(NUM::FF_HIDEUNMAPPED));
  PREF_WRITE("Previewon", flag(NUM::PREVIEWON));
  PREF_WRITE("Previewtext", ZELK3LINKS::GETTEXT(TEXT::PREVIEWTEXT));
  // 255 is the default readKey gives when the key is missing. Writing "0" then makes the next read
  // find 0; with any other value in memory the stored key is left alone.
  if (ZELK3LINKS::GETNUM(NUM::BUTTONSTYLE) == 255) PREF_WRITE("Buttonstyle", "0");
  // The result covers the whole run of writes, since PREF_WRITE itself reports nothing.
  return OSSPEC::PREF_CLOSE(0);
}

}  // namespace ZELK3PREFS
