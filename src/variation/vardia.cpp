/*
 * Turns dialog text into checked numbers and model values into display text, stores variation name
 * strings, and converts one axis's avar segment map to and from an editable string. Typed text
 * passes through TEXTTOFLOAT, either directly or by way of GETFLOAT, which adds the range check
 * and the message. The remapping string is in user units while the model holds F2Dot14, so both
 * directions depend on the axis record's minimum, default and maximum being set first. The buffers
 * defined here are plain globals that the functions below neither read nor reset.
 */
#include "variation/vardia.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/windows2.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_tables.h"

namespace VARDIA {

Ttuplebuffer TUPLEBUFFER;
Tcoordinatebuffer COORDINATEBUFFER;
uint16_t EDIT_INDEX = 0;
uint16_t DEFAULTINSTANCEINDEX = 0;
uint16_t TFFPARAMS_COLOURON = 0;
uint16_t TFFPARAMS_PALETTE = 1;

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

void error(const std::string& text) { WINDOWS2::MESSAGEBOX(text, "Error", WINDOWS2::MB_WARNING); }

// Splits at runs of the separator; empty parts are skipped.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

uint16_t SWAPWORD(uint16_t w) { return uint16_t((w >> 8) | (w << 8)); }
int32_t SWAPFIXED(int32_t f) { return VARIMOD::SWAPFIXED(f); }

// VAR_MAX_NAMES counts IDs from 256 up, so a count of 3 covers 256 to 258 and the next new name
// gets 259. Storing directly under ID 300 raises the count to 45. Returns 0xFFFF with nothing
// stored when no ID is left, so callers must use the returned ID.
uint16_t SETNAMESTRING(uint16_t id, const std::string& s) {
  using namespace VARIMOD;
  if (id == 0xFFFF || id <= 255 || id > MAXNAMEID) {
    // a name ID the name array cannot hold takes a new one, like a missing name
    if (int32_t(VAR_MAX_NAMES) + 256 > MAXNAMEID) return 0xFFFF;
    ++VAR_MAX_NAMES;
    id = uint16_t(VAR_MAX_NAMES + 255);
  }
  if (id - 255 > VAR_MAX_NAMES) VAR_MAX_NAMES = uint16_t(id - 255);
  // The array is indexed by the ID itself and grows to the full range at once.
  if (VAR_NAMES.size() <= id) VAR_NAMES.resize(size_t(MAXNAMEID) + 1);
  VAR_NAMES[id] = s;
  return id;
}

// The field being renamed is skipped by its instance and subfamily pair. An instance that uses one
// ID for both its subfamily and PostScript names therefore counts as sharing it.
bool NAMEIDSHARED(uint16_t id, uint16_t instance, bool subfamily) {
  using namespace VARIMOD;
  if (id < 256 || id == 0xFFFF) return false;
  for (uint16_t k = 1; k <= VAR_NUM_INSTANCES; ++k) {
    const TInstanceRecord& r = VAR_INSTANCE_RECORDS[k];
    if ((r.subfamilyNameIDHost() == id && !(k == instance && subfamily)) ||
        (r.postScriptNameIDHost() == id && !(k == instance && !subfamily)))
      return true;
  }
  for (uint16_t a = 1; a <= VAR_NUM_AXIS_RECORDS; ++a)
    if (VAR_AXIS_RECORDS[a].nameID() == id) return true;
  const std::vector<uint16_t> stat = STATNAMEIDS(TTHMOD::SOURCETABLEBYTES(TTHMOD::TAG("STAT")));
  return std::find(stat.begin(), stat.end(), id) != stat.end();
}

std::string DISPLAYFIXED(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

std::string DISPLAYFIXED(int32_t f) {
  // Four decimals hide the 16.16 error: 0.1 is held as 6554/65536, about 0.100006, and shows as
  // 0.1.
  return DISPLAYFIXED(double(VARIMOD::ROUND2(4, VARIMOD::FIXEDTOFLOAT(f))));
}

bool TEXTTOFLOAT(const std::string& text, double& value) {
  const std::string s = trim(text);
  if (s.empty()) return false;
  // decimal numbers only: no hexadecimal, infinities or NaN
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must be consumed, so "1.5-" fails, and so does an overflow such as 1e999. The
  // caller's value is written only on success.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool GETFLOAT(const std::string& s, double& value, double min, double max, bool& showmessage) {
  double v = 0;
  if (!TEXTTOFLOAT(s, v)) {
    if (showmessage) error("Invalid input");
    showmessage = false;
    return false;
  }
  if ((v < min || v > max) && showmessage) {
    error("Number out of range (" + DISPLAYFIXED(min) + "-" + DISPLAYFIXED(max) + ")");
    showmessage = false;
    return false;
  }
  value = v;
  return true;
}

std::string MAKEAVARSTRING(uint16_t axis) {
  using namespace VARIMOD;
  std::string s;
  if (axis >= VAR_NUM_AXIS_RECORDS || VAR_AXIS_VALUE_MAP.empty() || VAR_AXIS_VALUE_MAP.size() < VAR_NUM_AXIS_RECORDS)
    return s;
  for (const TAxisMapRecord& p : VAR_AXIS_VALUE_MAP[axis]) {
    // READAVARSTRING adds the -1, 0 and 1 entries itself and refuses them as input, so they stay
    // out of the text.
    const auto fixed = [](int16_t v) { return v == FDOT_NEGONE || v == FDOT_ZERO || v == FDOT_ONE; };
    if (fixed(p.fromCoordinate) || fixed(p.toCoordinate)) continue;
    s += DISPLAYFIXED(DENORMALISE(p.fromCoordinate, axis + 1)) + ":" +
         DISPLAYFIXED(DENORMALISE(p.toCoordinate, axis + 1)) + "  ";
  }
  return s;
}

// All pairs are checked before the model is touched; a false return leaves the old map in place.
bool READAVARSTRING(const std::string& s, uint16_t axis) {
  using namespace VARIMOD;
  if (axis >= VAR_NUM_AXIS_RECORDS) return false;
  const TAxisRecord& rec = VAR_AXIS_RECORDS[axis + 1];
  const double mn = double(FIXEDTOFLOAT(rec.minValue())), def = double(FIXEDTOFLOAT(rec.defaultValue())),
               mx = double(FIXEDTOFLOAT(rec.maxValue()));
  std::vector<std::string> words = split(s, ' ');
  if (words.size() > 254) words.resize(254);
  std::vector<std::pair<double, double>> pairs;
  for (const std::string& word : words) {
    if (trim(word).empty()) break;
    const std::vector<std::string> parts = split(word, ':');
    if (parts.size() != 2 || trim(parts[0]).empty() || trim(parts[1]).empty()) {
      error("Re-mapping string formatted incorrectly.");
      return false;
    }
    double from = 0, to = 0;
    if (!TEXTTOFLOAT(parts[0], from) || !TEXTTOFLOAT(parts[1], to)) {
      error("Re-mapping string number error.");
      return false;
    }
    bool bad = from < mn || to < mn || from > mx || to > mx;
    if (!pairs.empty() && (from < pairs.back().first || to < pairs.back().second)) bad = true;
    // A pair may not cross the default: with default 400, 500:600 passes and 300:500 is refused.
    if ((from < def && to > def) || (from > def && to < def)) bad = true;
    if (bad) {
      error("Re-mapping numbers out of range or out of order.");
      return false;
    }
    if (from == mn || from == mx || from == def || to == mn || to == mx || to == def) {
      error("Do not enter re-mapping for default, maximum or minimum values.");
      return false;
    }
    pairs.push_back({from, to});
  }
  if (pairs.empty()) {
    // An empty map means no remapping for this axis; the maps of other axes stay.
    if (!VAR_AXIS_VALUE_MAP.empty() && axis < VAR_AXIS_VALUE_MAP.size()) VAR_AXIS_VALUE_MAP[axis].clear();
    return true;
  }
  if (VAR_AXIS_VALUE_MAP.empty()) VAR_AXIS_VALUE_MAP.resize(VAR_NUM_AXIS_RECORDS);
  if (VAR_AXIS_VALUE_MAP.size() <= axis) VAR_AXIS_VALUE_MAP.resize(axis + 1);
  std::vector<TAxisMapRecord> map;
  map.push_back({FDOT_NEGONE, FDOT_NEGONE});
  bool zeroDone = false;
  // The zero entry must sit between the pairs below and above the default, as NORMALISE searches
  // the map in ascending order. On an axis 100/400/900, "200:300 650:525" becomes -1:-1,
  // -0.6667:-0.3333, 0:0, 0.5:0.25, 1:1.
  for (const auto& [from, to] : pairs) {
    if (!zeroDone && from > def) {
      map.push_back({FDOT_ZERO, FDOT_ZERO});
      zeroDone = true;
    }
    // Normalised without avar, since the old map must not distort the new one.
    map.push_back({NORMALISE(FLOATTOFIXED(from), axis + 1, false), NORMALISE(FLOATTOFIXED(to), axis + 1, false)});
  }
  // Reached when no pair lies above the default.
  if (!zeroDone) map.push_back({FDOT_ZERO, FDOT_ZERO});
  map.push_back({FDOT_ONE, FDOT_ONE});
  VAR_AXIS_VALUE_MAP[axis] = std::move(map);
  return true;
}

// The axis number is 1-based here, unlike in the remapping string functions.
std::string AXISLABEL(int axis) {
  using namespace VARIMOD;
  const TAxisRecord& a = VAR_AXIS_RECORDS[axis];
  return TAGTOSTRING(a.tag()) + " [" + DISPLAYFIXED(a.defaultValue()) + "]" + "  (" + DISPLAYFIXED(a.minValue()) +
         " - " + DISPLAYFIXED(a.maxValue()) + ")";
}

}  // namespace VARDIA
