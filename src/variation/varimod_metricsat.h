// A glyph's metrics at a location of the design space: the one answer for what the Glyph metrics
// dialog, the Master Outlines rows, Copy glyph and Paste metrics and the status line show there,
// and for what a save writes there.
#pragma once

#include <cstdint>

#include "variation/varimod_model.h"

namespace VARIMOD {

// An origin and an advance point (x, font units).
struct TMETRICSAT {
  int32_t origin = 0;
  int32_t advance = 0;
  bool operator==(const TMETRICSAT&) const = default;
};

// The glyph whose masters move glyph g's origin and advance (0-based glyphs): g itself, or, for a
// composite that takes its metrics from a component (USE_MY_METRICS, through a chain of them
// maybe) and follows that glyph at every master (LENDERMASTERS: LM_FOLLOW, once that glyph's
// masters move its advance or origin otherwise than they came), the glyph lending them.
uint16_t METRICSMASTERSOF(uint16_t g);
// The moves of glyph g's own origin and advance points at a location (normalised, file order):
// every master's phantom deltas weighted by its scalar there, summed and rounded once (an unlisted
// phantom point does not move).
TMETRICSAT PHANTOMMOVESAT(uint16_t g, const Ttuples& location);
// Glyph g's origin and advance at a location (normalised, file order): those opening it shows at
// the default (a composite's those of the glyph lending it its metrics, unless a save now writes
// it with its own: TTHMOD::KEEPSOWNMETRICS), moved as the masters of METRICSMASTERSOF(g) move them
// there.
TMETRICSAT METRICSAT(uint16_t g, const Ttuples& location);

}  // namespace VARIMOD
