// Conversions, normalisation, regions and location texts of the variation model.
#include "variation/varimod_coords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/pascal.h"

namespace VARIMOD {

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int32_t OTROUND(long double x) { return int32_t(int64_t(std::floor(x + 0.5L))); }

// The upper half is signed and the lower half is a fraction added to it: -0.5 is 0xFFFF8000, read
// as -1 + 0.5.
long double FIXEDTOFLOAT(int32_t v) {
  const float whole = float(int16_t(uint32_t(v) >> 16));
  const float frac = float(uint32_t(v) & 0xFFFFu) * (1.0f / 65536.0f);
  return static_cast<long double>(whole + frac);
}

int32_t FLOATTOFIXED(long double x) { return int32_t(uint32_t(int64_t(std::floor(x * 65536.0L + 0.5L)))); }

// Same split as for 16.16, with 14 fraction bits: -8192 is -1 + 8192/16384 = -0.5.
long double FDOTTOFLOAT(int16_t v) { return static_cast<long double>(v >> 14) + static_cast<long double>(v & 0x3FFF) / 16384.0L; }

// Adding 2 before dropping two bits rounds to the nearest F2Dot14 step; the 64-bit sum keeps
// values near the top of the range from overflowing.
int16_t FIXEDTOFDOT(int32_t v) { return int16_t(uint16_t(uint32_t((int64_t(v) + 2) >> 2) & 0xFFFFu)); }

int16_t FLOATTOFDOT(long double x) { return FIXEDTOFDOT(FLOATTOFIXED(x)); }

int32_t FIXED_DIV_16(int32_t a, int32_t b) {
  if (b == 0) return 0;
  return int32_t((int64_t(a) * 65536) / int64_t(b));
}

// Under the default rounding mode ties go to the even digit, so 2.5 at zero decimals gives 2,
// unlike OTROUND.
long double ROUND2(int d, long double x) {
  const long double p = std::pow(10.0L, d);
  return std::nearbyintl(x * p) / p;
}

// A map of three entries or fewer counts as none, since the -1, 0 and 1 entries alone change
// nothing. A map list shorter than the axis count switches avar off for every axis.
bool AVARINEFFECT(int axis) {
  const size_t slots = VAR_AXIS_VALUE_MAP.size();
  return axis >= 1 && axis <= VAR_NUM_AXIS_RECORDS && slots > 0 && slots >= VAR_NUM_AXIS_RECORDS &&
         VAR_AXIS_VALUE_MAP[axis - 1].size() > 3;
}

// Values outside the axis are pulled to its ends. On an axis 100/400/900, 250 gives -0.5 (-8192)
// and 650 gives 0.5 (8192).
int16_t NORMALISE(int32_t value, int axis, bool useAvar) {
  if (axis < 1 || axis > MAXAXES) return 0;
  const TAxisRecord& a = VAR_AXIS_RECORDS[axis];
  const int32_t mn = a.minValue(), def = a.defaultValue(), mx = a.maxValue();
  // Tested before the ends, so that an axis whose minimum equals its default yields 0 there and
  // not -1.
  if (value == def) return 0;
  if (value == mn) return FDOT_NEGONE;
  if (value == mx) return FDOT_ONE;
  int32_t v = value;
  if (v < mn) v = mn;
  if (v > mx) v = mx;
  int64_t t = 0;
  // Differences in 64 bits: an axis spanning more than the 32-bit range still normalises.
  auto div = [](int64_t num, int64_t den) -> int64_t { return den <= 0 ? 0 : (num * 65536) / den; };
  if (v < def) t = div(int64_t(v) - def, int64_t(def) - mn);
  else if (v > def) t = div(int64_t(v) - def, int64_t(mx) - def);
  t = std::clamp<int64_t>(t, -65536, 65536);
  const int16_t n = FIXEDTOFDOT(int32_t(t));
  if (!useAvar || !AVARINEFFECT(axis)) return n;

  // The map works on the exact normalised value and the result is rounded once, so that a
  // remapped location lands on the F2Dot14 value nearest to the map's line.
  const auto& map = VAR_AXIS_VALUE_MAP[axis - 1];
  const size_t L = map.size();
  const long double x = static_cast<long double>(t) / 65536.0L;
  auto from = [&](size_t i) { return FDOTTOFLOAT(map[i].fromCoordinate); };
  auto to = [&](size_t i) { return FDOTTOFLOAT(map[i].toCoordinate); };
  // Finds the first entry at or above x; the last entry stands in when x lies beyond them all.
  size_t k = L - 1;
  for (size_t i = 0; i < L; ++i) {
    if (from(i) >= x) {
      k = i;
      break;
    }
  }
  // An exact hit or a value before the first entry needs no interpolation, and entry 0 has no left
  // neighbour.
  if (from(k) == x || k == 0) return map[k].toCoordinate;
  // Equal neighbours would make the next line divide by zero.
  if (map[k].fromCoordinate == map[k - 1].fromCoordinate) return n;
  // With entries 0:0 and 0.5:0.25, x = 0.25 gives g = 0.5 and the result 0.125, stored as 2048.
  const long double g = std::clamp((x - from(k - 1)) / (from(k) - from(k - 1)), 0.0L, 1.0L);
  return zelk::wrap16(OTROUND((to(k - 1) + (to(k) - to(k - 1)) * g) * 16384.0L));
}

// The unnamed flag is ignored: avar is not undone, so a remapped value does not come back as the
// coordinate it started from.
double DENORMALISE(int16_t n, int axis, bool) {
  if (axis < 1 || axis > MAXAXES) return 0;
  const TAxisRecord& a = VAR_AXIS_RECORDS[axis];
  const long double mn = FIXEDTOFLOAT(a.minValue()), def = FIXEDTOFLOAT(a.defaultValue()),
                    mx = FIXEDTOFLOAT(a.maxValue());
  const long double f = FDOTTOFLOAT(n);
  long double x = def, r = 0;
  if (f > 0) {
    x = def + f * (mx - def);
    r = std::fabs(mx - def);
  } else if (f < 0) {
    x = def + f * (def - mn);
    r = std::fabs(def - mn);
  }
  // Decimals follow the width of the side of the axis that n lies on: 500 units give one decimal,
  // 8 units three, 1000 or more none. At the default, or on a side of no width, four are kept.
  int d = 0;
  if (r == 0) d = 4;
  else if (r < 10) d = 3;
  else if (r < 100) d = 2;
  else if (r < 1000) d = 1;
  return double(ROUND2(d, x));
}

// With swap set, both the coordinates read and the tuple written are in file order.
void NORMALISECOORDINATES(const TCOORDINATES& coords, Ttuples& tuple, bool swap) {
  for (int i = 0; i < MAXAXES; ++i) {
    if (i >= VAR_NUM_AXIS_RECORDS) {
      tuple[i] = 0;
      continue;
    }
    const int32_t c = swap ? SWAPFIXED(coords[i]) : coords[i];
    const int16_t n = NORMALISE(c, i + 1, true);
    tuple[i] = swap ? SWAPWORDSN(n) : n;
  }
}

void GENERATENORMALISEDTUPLE(Ttuples& tuple, const TCOORDINATES& coords) { NORMALISECOORDINATES(coords, tuple, false); }

void GETDEFAULTCOORDINATES(TCOORDINATES& coords) {
  coords.fill(0);
  for (int i = 1; i <= VAR_NUM_AXIS_RECORDS; ++i) coords[i - 1] = VAR_AXIS_RECORDS[i].defaultValue();
}

// Both tuples must have the same byte order; entries past the axes in use are ignored.
bool COMPARETUPLES(const Ttuples& a, const Ttuples& b) {
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool COMPARETUPLESSWAP(const Ttuples& host, const Ttuples& file) {
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i)
    if (host[i] != SWAPWORDSN(file[i])) return false;
  return true;
}

bool ISDEFAULTTUPLES(const Ttuples& t) {
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i)
    if (t[i] != 0) return false;
  return true;
}

void SWAPTUPLE(Ttuples& t) {
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i) t[i] = SWAPWORDSN(t[i]);
}

// Master m is 0-based and the tuple comes back in file order. The result is the 1-based shared
// location, or 0 both for an own peak and for a location that cannot be found.
uint16_t GETTUPLE(uint16_t g, int32_t m, Ttuples& tuple) {
  tuple.fill(0);
  if (g >= MAXGLYPHRECORDS || m < 0) return 0;
  const Tglyphcoordset& r = GLYPHVAR()[g];
  if (size_t(m) >= r.MasterTuples.size() || size_t(m) >= r.CoordSetData.size()) return 0;
  if (r.CoordSetData[m].flags & CS_EMBEDDEDPEAK) {
    if (!r.MasterTuples[m].empty()) tuple = r.MasterTuples[m][0];
    return 0;
  }
  const uint16_t b = r.CoordSetData[m].sharedTuple;
  if (b < VAR_SHAREDTUPLELIST.size()) {
    tuple = VAR_SHAREDTUPLELIST[b];
    return uint16_t(b + 1);
  }
  return 0;
}

// Returns 3 for a stored region, 1 for one derived from the peak and 0 when there is no location;
// the tuples are in file order.
uint16_t GETTUPLEREGION(uint16_t g, int32_t m, Ttuples& peak, Ttuples& start, Ttuples& end) {
  peak.fill(0);
  start.fill(0);
  end.fill(0);
  if (g >= MAXGLYPHRECORDS || m < 0) return 0;
  const Tglyphcoordset& r = GLYPHVAR()[g];
  if (size_t(m) >= r.MasterTuples.size() || size_t(m) >= r.CoordSetData.size()) return 0;
  // Checked here because GETTUPLE's 0 does not tell a missing shared location from an own peak.
  if (!(r.CoordSetData[m].flags & CS_EMBEDDEDPEAK) && r.CoordSetData[m].sharedTuple >= VAR_SHAREDTUPLELIST.size())
    return 0;
  GETTUPLE(g, m, peak);
  if (r.MasterTuples[m].size() == 3) {
    start = r.MasterTuples[m][1];
    end = r.MasterTuples[m][2];
    return 3;
  }
  for (int i = 0; i < MAXAXES; ++i) {
    // Swapped to host order first, as min and max on file-order values would compare the wrong
    // bytes. A peak of 0.5 spans 0 to 0.5; a peak of -1 spans -1 to 0.
    const int16_t p = SWAPWORDSN(peak[i]);
    start[i] = SWAPWORDSN(std::min<int16_t>(0, p));
    end[i] = SWAPWORDSN(std::max<int16_t>(0, p));
  }
  return 1;
}

// Expects host order, and is true as soon as one axis departs from the span its peak implies.
bool HASINTERMEDIATEREGION(const Ttuples& peak, const Ttuples& start, const Ttuples& end) {
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i) {
    if (start[i] != std::min<int16_t>(0, peak[i]) || end[i] != std::max<int16_t>(0, peak[i])) return true;
  }
  return false;
}

void GENERATENOINTERMEDIATEREGION(const Ttuples& peak, Ttuples& start, Ttuples& end) {
  for (int i = 0; i < MAXAXES; ++i) {
    start[i] = std::min<int16_t>(0, peak[i]);
    end[i] = std::max<int16_t>(0, peak[i]);
  }
}

namespace {

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

std::string GENERATENORMALISEDTUPLESTRING(const Ttuples& tuple, uint8_t mode) {
  std::string s;
  for (int i = 0; i < VAR_NUM_AXIS_RECORDS; ++i) {
    // Zero reads the same in either byte order, so this test can precede the swap.
    if (tuple[i] == 0) continue;
    // Mode bit 0x02 marks a tuple already in host order.
    const int16_t v = (mode & 0x02) ? tuple[i] : SWAPWORDSN(tuple[i]);
    s += " " + TAGTOSTRING(VAR_AXIS_RECORDS[i + 1].tag()) + "=" + number(DENORMALISE(v, i + 1));
  }
  return s.empty() ? "default" : s;
}

std::string GENERATESINGLENORMALISEDTUPLESTRING(const Ttuples& tuple, int axis) {
  if (axis < 1 || axis > MAXAXES || tuple[axis - 1] == 0) return {};
  const int16_t v = SWAPWORDSN(tuple[axis - 1]);
  const std::string tag = TAGTOSTRING(VAR_AXIS_RECORDS[axis].tag());
  const std::string value = number(DENORMALISE(v, axis));
  // Braces mark a value on a remapped axis, shown without undoing the map; the two ends are
  // exempt.
  if (AVARINEFFECT(axis) && v != FDOT_ONE && v != FDOT_NEGONE) return tag + "={" + value + "}  ";
  return tag + "=" + value + " ";
}

std::string GENERATESINGLENORMALISEDINTERMEDIATETUPLESTRING(const Ttuples& start, const Ttuples& end, int axis) {
  if (axis < 1 || axis > MAXAXES) return {};
  const int16_t s = SWAPWORDSN(start[axis - 1]), e = SWAPWORDSN(end[axis - 1]);
  // A region covering one whole side of the axis, from default to extreme, gets no text.
  if ((s == FDOT_NEGONE && e == 0) || (s == 0 && e == FDOT_ONE)) return {};
  return "(" + number(DENORMALISE(s, axis)) + "-" + number(DENORMALISE(e, axis)) + ") ";
}

std::string TAGTOSTRING(const TVTAG& tag) { return std::string(tag.data(), 4); }

// Short text is padded with spaces and long text cut: "ab" becomes "ab" plus two spaces. ISTAG
// compares after the same padding.
TVTAG STRINGTOTAG(const std::string& s) {
  const std::string t = (s + "    ").substr(0, 4);
  return {t[0], t[1], t[2], t[3]};
}

bool ISTAG(const TVTAG& tag, const std::string& s) { return tag == STRINGTOTAG(s); }

}  // namespace VARIMOD
