// The vertical metrics tables of an instance file (see tthmod_gfsvertical.h).
#include "fontio/tthmod_gfsvertical.h"

#include <algorithm>
#include <climits>
#include <map>

#include "model/bytes.h"

namespace TTHMOD {

namespace {

uint16_t clampU16(int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, 0xFFFF)); }
// The clamped value goes back as its two's complement bit pattern, so put16 can write signed and
// unsigned fields alike: -40000 becomes -32768, stored as 0x8000.
uint16_t clampS16(int32_t v) { return uint16_t(int16_t(std::clamp<int32_t>(v, -32768, 32767))); }

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

}  // namespace

std::vector<TVMETRIC> READVMETRICS(const std::vector<uint8_t>& vmtx, uint16_t longMetrics, uint16_t glyphs) {
  std::vector<TVMETRIC> out;
  // A long entry takes 4 bytes, advance then bearing. Refusing 0 here also ensures that glyph 0 is
  // read from a long entry, so out.back() below has an element to refer to.
  if (longMetrics == 0 || size_t(longMetrics) * 4 > vmtx.size()) return out;
  zelk::ByteReader r(vmtx);
  for (uint32_t g = 0; g < glyphs; ++g) {
    TVMETRIC m;
    if (g < longMetrics) {
      m.advance = r.u16be();
      m.tsb = r.s16be();
    } else {
      m.advance = out.back().advance;
      m.tsb = r.s16be();
    }
    if (!r.ok()) break;
    out.push_back(m);
  }
  return out;
}

std::vector<uint8_t> BUILDVMTX(const std::vector<TVMETRIC>& metrics, uint16_t& longMetrics) {
  // n shrinks while the entry before the last long one has the final advance. Advances 500, 1000,
  // 1000, 1000 give n = 2: two long entries, then two bare bearings, 12 bytes in all. Clamped
  // values are compared because those are what gets written.
  size_t n = metrics.size();
  while (n > 1 && clampU16(metrics[n - 2].advance) == clampU16(metrics.back().advance)) --n;
  longMetrics = uint16_t(std::min<size_t>(n, 0xFFFF));
  std::vector<uint8_t> out;
  for (size_t g = 0; g < metrics.size(); ++g) {
    if (g < longMetrics) put16(out, clampU16(metrics[g].advance));
    put16(out, clampS16(metrics[g].tsb));
  }
  return out;
}

std::vector<uint8_t> BUILDVHEA(const std::vector<uint8_t>& source, const std::vector<TVMETRIC>& metrics,
                               const std::vector<TVEXTENT>& extents, uint16_t longMetrics,
                               const std::function<int32_t(const char (&tag)[5])>& mvar) {
  if (source.size() < 36) return {};
  std::vector<uint8_t> v(source.begin(), source.begin() + 36);
  // The extreme starting values give way to the first outlined glyph; maxExtent still at INT_MIN
  // after the loop means there was none.
  int32_t maxAdvance = 0, minTop = INT_MAX, minBottom = INT_MAX, maxExtent = INT_MIN;
  for (size_t g = 0; g < metrics.size(); ++g) {
    const int32_t advance = clampU16(metrics[g].advance);
    maxAdvance = std::max(maxAdvance, advance);
    // Blank glyphs, and those past the end of extents, have already counted towards the largest
    // advance.
    if (g >= extents.size() || !extents[g].outline) continue;
    const int32_t tsb = int16_t(clampS16(metrics[g].tsb)), height = extents[g].yMax - extents[g].yMin;
    minTop = std::min(minTop, tsb);
    // With advance 1000, top bearing 100 and height 700, the bottom bearing is 200 and the extent
    // 800.
    minBottom = std::min(minBottom, advance - tsb - height);
    maxExtent = std::max(maxExtent, tsb + height);
  }
  if (maxExtent == INT_MIN) minTop = minBottom = maxExtent = 0;
  zelk::putBE16(v.data() + 10, clampU16(maxAdvance));
  zelk::putBE16(v.data() + 12, clampS16(minTop));
  zelk::putBE16(v.data() + 14, clampS16(minBottom));
  zelk::putBE16(v.data() + 16, clampS16(maxExtent));
  // ascent, descent, line gap, caret rise, run and offset
  static const struct {
    char tag[5];
    size_t at;
  } varied[] = {{"vasc", 4}, {"vdsc", 6}, {"vlgp", 8}, {"vcrs", 18}, {"vcrn", 20}, {"vcof", 22}};
  if (mvar)
    for (const auto& f : varied)
      if (const int32_t d = mvar(f.tag); d != 0)
        zelk::putBE16(v.data() + f.at, clampS16(int16_t(zelk::getBE16(v.data() + f.at)) + d));
  // This must be the count BUILDVMTX gave for the same metrics, or readers split vmtx at the wrong
  // glyph.
  zelk::putBE16(v.data() + 34, longMetrics);
  return v;
}

std::vector<uint8_t> INSTANCEVORG(const std::vector<uint8_t>& vorg, const std::vector<int32_t>& deltas) {
  zelk::ByteReader r(vorg);
  const uint16_t major = r.u16be(), minor = r.u16be();
  const int16_t origin = r.s16be();
  const uint16_t count = r.u16be();
  if (!r.ok() || major != 1 || !r.inRange(8, size_t(count) * 4)) return {};
  // Ordered by glyph, so rbegin() gives the highest one listed; a repeated glyph keeps its last
  // record.
  std::map<uint32_t, int32_t> listed;
  for (uint16_t k = 0; k < count; ++k) {
    const uint16_t g = r.u16be();
    listed[g] = r.s16be();
  }
  std::vector<uint8_t> records;
  uint32_t n = 0;
  // Runs past the deltas when listed glyphs lie beyond them, and in ascending order, which leaves
  // the records sorted by glyph.
  for (uint32_t g = 0; g < std::max<size_t>(deltas.size(), listed.empty() ? 0 : listed.rbegin()->first + 1) && g <= 0xFFFF; ++g) {
    const auto it = listed.find(g);
    const int32_t y = int16_t(clampS16((it != listed.end() ? it->second : origin) + (g < deltas.size() ? deltas[g] : 0)));
    // A listed glyph can drop out here: origin 900 moved by -20 meets a default of 880.
    if (y == origin) continue;
    put16(records, uint16_t(g));
    put16(records, clampS16(y));
    ++n;
  }
  std::vector<uint8_t> out;
  put16(out, major);
  put16(out, minor);
  put16(out, uint16_t(origin));
  put16(out, uint16_t(std::min<uint32_t>(n, 0xFFFF)));
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

}  // namespace TTHMOD
