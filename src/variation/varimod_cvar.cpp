// The control values at a location from cvar (see varimod_cvar.h).
#include "variation/varimod_cvar.h"

#include <algorithm>

#include "model/bytes.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_gvar.h"

namespace VARIMOD {

namespace {

// Adjusts cvt values for one location by adding the weighted deltas of the cvar tuples.
// INSTANCECVT walks two readers over the same table: one goes through the tuple headers in order,
// the other finds each tuple's packed points and deltas. Shared point numbers must be read first,
// because the first tuple's data begin where they end. Deltas gather in a separate array and reach
// cvt only after every tuple has been read, so a failure part-way leaves cvt untouched.
constexpr uint16_t EMBEDDED_PEAK = 0x8000, INTERMEDIATE = 0x4000, PRIVATE_POINTS = 0x2000;
constexpr uint16_t SHARED_POINTS = 0x8000;

// Packed point numbers: the listed control values (a value listed twice counts twice), or every
// value when the list is empty ("all"). Numbers past the table are kept and ignored later.
bool readPoints(zelk::ByteReader& r, std::vector<uint32_t>& points, bool& all) {
  points.clear();
  const uint8_t c = r.u8();
  all = c == 0;
  if (!r.ok() || all) return r.ok();
  // With the high bit set, the count takes 15 bits over two bytes: 0x81 0x02 gives 258.
  const uint32_t count = (c & 0x80) ? (uint32_t(c & 0x7F) << 8) | r.u8() : c;
  uint32_t p = 0;
  while (points.size() < count && r.ok()) {
    const uint8_t control = r.u8();
    const uint32_t run = (control & 0x7F) + 1u;
    for (uint32_t k = 0; k < run && r.ok(); ++k) {  // a run is read whole
      // Each number is stored as the difference from the one before: 3 then 2 lists values 3 and
      // 5.
      p += (control & 0x80) ? r.u16be() : r.u8();
      points.push_back(p);
    }
  }
  return r.ok();
}

Ttuples readTuple(zelk::ByteReader& r, uint16_t axes) {
  Ttuples t{};
  for (uint16_t a = 0; a < axes; ++a) t[a] = r.s16be();
  return t;
}

}  // namespace

bool INSTANCECVT(std::vector<uint8_t>& cvt, const std::vector<uint8_t>& cvar, const std::vector<int16_t>& coords) {
  const size_t values = cvt.size() / 2;
  const uint16_t axes = uint16_t(std::min<size_t>(coords.size(), Ttuples{}.size()));
  Ttuples location{};
  for (uint16_t a = 0; a < axes; ++a) location[a] = coords[a];
  zelk::ByteReader t(cvar);
  const uint16_t major = t.u16be();
  t.u16be();  // minor version
  const uint16_t header = t.u16be(), dataOffset = t.u16be();
  if (!t.ok() || major != 1 || axes == 0) return false;
  const uint16_t count = header & 0x0FFF;
  // The copy keeps the table's start as its origin, so dataOffset can be sought directly while t
  // stays at the first tuple header.
  zelk::ByteReader data = t;
  if (!data.seek(dataOffset)) return false;
  std::vector<uint32_t> shared;
  bool sharedAll = false;
  if ((header & SHARED_POINTS) && !readPoints(data, shared, sharedAll)) return false;
  std::vector<double> sums(values, 0.0);
  size_t at = data.pos();
  for (uint16_t k = 0; k < count; ++k) {
    const uint16_t size = t.u16be(), index = t.u16be();
    if (!t.ok()) return false;
    // cvar has no shared tuples: every tuple carries its peak
    if (!(index & EMBEDDED_PEAK)) return false;
    const Ttuples peak = readTuple(t, axes);
    Ttuples start{}, end{};
    if (index & INTERMEDIATE) {
      start = readTuple(t, axes);
      end = readTuple(t, axes);
    } else {
      // Without an explicit region, it spans zero to the peak: a peak of -8192 gives -8192 to 0.
      for (uint16_t a = 0; a < axes; ++a) {
        start[a] = std::min<int16_t>(peak[a], 0);
        end[a] = std::max<int16_t>(peak[a], 0);
      }
    }
    if (!t.ok()) return false;
    // Limiting d to this tuple's bytes makes an overrun fail instead of reading the next tuple's
    // data.
    zelk::ByteReader d = data.sub(at, size);
    if (!data.ok()) return false;
    at += size;
    const double scalar = INTERPOLATE::REGIONSCALAR(start, peak, end, location);
    std::vector<uint32_t> own;
    bool ownAll = false;
    if ((index & PRIVATE_POINTS) && !readPoints(d, own, ownAll)) return false;
    const bool priv = (index & PRIVATE_POINTS) != 0;
    const std::vector<uint32_t>& points = priv ? own : shared;
    const bool all = priv ? ownAll : sharedAll;
    const size_t n = all ? values : points.size();
    uint8_t flags = 0, remaining = 0;
    for (size_t i = 0; i < n; ++i) {
      // Deltas are decoded even when the scalar is 0, so damaged data are still detected.
      const int16_t delta = READDELTA(d, flags, remaining);
      if (!d.ok()) return false;
      const size_t p = all ? i : points[i];
      if (scalar > 0 && p < values) sums[p] += double(delta) * scalar;
    }
  }
  for (size_t i = 0; i < values; ++i) {
    if (sums[i] == 0) continue;
    // Rounding the total once avoids accumulating error: 100 with a sum of -2.5 becomes 98.
    const int32_t v = int32_t(int16_t(zelk::getBE16(cvt.data() + 2 * i))) + OTROUND(sums[i]);
    zelk::putBE16(cvt.data() + 2 * i, uint16_t(int16_t(std::clamp<int32_t>(v, -32768, 32767))));
  }
  return true;
}

}  // namespace VARIMOD
