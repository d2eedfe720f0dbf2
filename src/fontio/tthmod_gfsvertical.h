// The vertical metrics tables of an instance file: vmtx, vhea and VORG made for the glyphs as the
// instance holds them. Tables read from the opened font are bounds-checked; a table that cannot
// be read gives nothing (the caller then copies it as it came).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace TTHMOD {

// A glyph's vertical metrics.
struct TVMETRIC {
  int32_t advance = 0;  // advance height
  int32_t tsb = 0;      // top side bearing
};

// A glyph's vertical extent, for vhea's extremes; glyphs without an outline do not count.
struct TVEXTENT {
  bool outline = false;
  int32_t yMin = 0, yMax = 0;
};

// The metrics a vmtx table with `longMetrics` long entries gives its glyphs, at most `glyphs` of
// them (fewer when the table ends earlier); the glyphs after the long entries take the last one's
// advance. Empty when longMetrics is 0 or the long entries do not fit the table.
std::vector<TVMETRIC> READVMETRICS(const std::vector<uint8_t>& vmtx, uint16_t longMetrics, uint16_t glyphs);

// vmtx for the metrics (advances clamped to 0..65535, bearings to -32768..32767), with as few long
// entries as keep every advance: the glyphs at the end that share the last advance keep only
// their bearing. longMetrics receives the number of long entries.
std::vector<uint8_t> BUILDVMTX(const std::vector<TVMETRIC>& metrics, uint16_t& longMetrics);

// vhea from the opened font's (its first 36 bytes) for the metrics and extents: the largest
// advance height, the smallest top and bottom side bearings and the largest extent
// (top side bearing plus height) of the glyphs with an outline (0 without any), the number of
// long entries, and the values MVAR varies (ascent, descent, line gap and the caret) moved by
// the delta mvar gives their tag. Empty when the source is shorter than 36 bytes.
std::vector<uint8_t> BUILDVHEA(const std::vector<uint8_t>& source, const std::vector<TVMETRIC>& metrics,
                               const std::vector<TVEXTENT>& extents, uint16_t longMetrics,
                               const std::function<int32_t(const char (&tag)[5])>& mvar);

// VORG with every glyph's vertical origin moved by its delta (glyph g by deltas[g]; the default
// origin stays): the glyphs whose origin then differs from the default are listed. Empty when the
// table cannot be read.
std::vector<uint8_t> INSTANCEVORG(const std::vector<uint8_t>& vorg, const std::vector<int32_t>& deltas);

}  // namespace TTHMOD
