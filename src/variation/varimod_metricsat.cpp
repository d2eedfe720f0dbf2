/*
 * Finds where a glyph's origin and advance point stand at a design-space location. METRICSAT takes
 * the default positions from the glyph supplying the metrics, then adds the moves that
 * PHANTOMMOVESAT sums over the masters of the glyph METRICSMASTERSOF names. The two source glyphs
 * are chosen separately, so they can differ.
 */
#include "variation/varimod_metricsat.h"

#include <algorithm>

#include "fontio/tthmod_savefont.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/pascal.h"
#include "variation/interpolate.h"
#include "variation/varimod_coords.h"
#include "variation/varimod_write.h"

namespace VARIMOD {

namespace {
bool listed(const Tpointdelta& d) { return d.dx != NOTREFERENCED && d.dy != NOTREFERENCED; }
}  // namespace

uint16_t METRICSMASTERSOF(uint16_t g) {
  if (g >= TTHMOD::NUMGLYPHS || g >= GLYPHVAR().size()) return g;
  const int32_t lender = TTHMOD::METRICSLENDER(g);
  if (lender == int32_t(g) || lender < 0 || lender >= int32_t(TTHMOD::NUMGLYPHS)) return g;
  return LENDERMASTERS(g, uint16_t(lender)) == LM_FOLLOW ? uint16_t(lender) : g;
}

TMETRICSAT PHANTOMMOVESAT(uint16_t g, const Ttuples& location) {
  if (g >= GLYPHVAR().size()) return {};
  const Tglyphcoordset& r = GLYPHVAR()[g];
  const size_t M = std::min<size_t>({r.MasterCount, r.MasterDeltas.size(), r.CoordSetData.size()});
  Ttuples host{};
  // The location arrives in file order, while MASTERSCALAR is handed host order.
  for (size_t i = 0; i < host.size(); ++i) host[i] = SWAPWORDSN(location[i]);
  long double origin = 0, advance = 0;
  for (size_t m = 0; m < M; ++m) {
    const auto& d = r.MasterDeltas[m];
    if (d.size() < 4) continue;
    const double s = INTERPOLATE::MASTERSCALAR(g, int32_t(m), host);
    if (s <= 0) continue;
    const Tpointdelta& o = d[d.size() - 4];
    const Tpointdelta& a = d[d.size() - 3];
    // Rounding waits until after the sum: two masters moving the origin 1 unit at scalar 0.4 give
    // 0.8, hence 1, where rounding each would give 0.
    if (listed(o)) origin += (long double)(o.dx) * s;
    if (listed(a)) advance += (long double)(a.dx) * s;
  }
  return {OTROUND(origin), OTROUND(advance)};
}

TMETRICSAT METRICSAT(uint16_t g, const Ttuples& location) {
  if (g >= TTHMOD::NUMGLYPHS) return {};
  // at the default, as opening the glyph shows it; a composite that a save now writes with
  // metrics of its own, its advance varying apart from the glyph lending it its metrics, has its own
  const int32_t from = TTHMOD::KEEPSOWNMETRICS(g)
                           ? int32_t(g)
                           : std::clamp<int32_t>(TTHMOD::METRICSLENDER(g), 0, int32_t(TTHMOD::NUMGLYPHS) - 1);
  // HMTX counts glyphs from 1, GLYPHDATA from 0. With xMin 50, left side bearing 40 and width 600
  // the origin lies at 10 and the advance point at 610.
  const int32_t origin = zelk::wrap16(int32_t(TTHMOD::GLYPHDATA[from].xMin()) - TTHMOD::HMTX[from + 1].lsb());
  const int32_t advance = zelk::wrap16(origin + TTHMOD::HMTX[from + 1].advance());
  const TMETRICSAT move = PHANTOMMOVESAT(METRICSMASTERSOF(g), location);
  return {zelk::wrap16(origin + move.origin), zelk::wrap16(advance + move.advance)};
}

}  // namespace VARIMOD
