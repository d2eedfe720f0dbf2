// Remove Overlap on every glyph of DejaVu Sans (composites decomposed), one whole font per
// iteration: through the outline record (what the menu command and actions run) and on the
// engine's contours alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "fontio/tthmod_loadfont.h"

namespace {

using NODESUNIT::TNODES;

// The outline part of a decoded glyph, small enough to keep for every glyph of a font.
struct GlyphOutline {
  // Copied from IsCubic and handed back by restore, so a reused record does not keep the curve
  // kind of the glyph before.
  uint8_t cubic = 0;
  // Contour c of the record, counted from 1, sits at index c - 1 here.
  std::vector<uint16_t> starts, counts;
  // These arrays keep the record's own point indices, slot 0 included, so the values in starts
  // stay valid without shifting.
  std::vector<NODESUNIT::TPOINT> points, control1, control2, qcontrol;
  std::vector<uint8_t> flags;

  explicit GlyphOutline(const TNODES& r) : cubic(r.IsCubic) {
    int last = 0;
    for (int c = 1; c <= r.NumContours; ++c) {
      starts.push_back(r.ContourStart[c]);
      counts.push_back(r.ContourCount[c]);
      // The highest point index any contour reaches: a contour starting at 1 with 5 points gives
      // 5, one starting at 6 with 4 points gives 9. Taking the maximum means the contours need not
      // be stored in ascending order.
      last = std::max(last, r.ContourStart[c] + r.ContourCount[c] - 1);
    }
    for (int k = 0; k <= last; ++k) {
      points.push_back(r.Points[k]);
      control1.push_back(r.Control1[k]);
      control2.push_back(r.Control2[k]);
      qcontrol.push_back(r.QControl[k]);
      flags.push_back(r.PointFlags[k]);
    }
  }

  // Puts the outline back into a record that may hold another glyph's.
  void restore(TNODES& r) const {
    r.IsCubic = cubic;
    r.NumContours = static_cast<uint16_t>(starts.size());
    // Not stored in the copy; it is summed again from the contour counts below.
    r.NumPoints = 0;
    for (size_t c = 0; c < starts.size(); ++c) {
      r.ContourStart[c + 1] = starts[c];
      r.ContourCount[c + 1] = counts[c];
      // The constructor does not save tags, so they are cleared here; otherwise those of the
      // record's former glyph would remain.
      r.ContourTag[c + 1] = 0;
      r.NumPoints = static_cast<uint16_t>(r.NumPoints + counts[c]);
    }
    // Only the slots saved are overwritten. Higher slots may still hold another glyph's points,
    // which no restored contour refers to.
    for (size_t k = 0; k < points.size(); ++k) {
      r.Points[k] = points[k];
      r.Control1[k] = control1[k];
      r.Control2[k] = control2[k];
      r.QControl[k] = qcontrol[k];
      r.PointFlags[k] = flags[k];
    }
  }
};

// Every glyph of the font with at least one contour, decoded once.
const std::vector<GlyphOutline>& dejaVuGlyphs() {
  // Built on the first call and shared by both benchmarks, which ask for it before their timed
  // loops. A failed load leaves an empty list for the rest of the run, and the callers test for
  // that.
  static const std::vector<GlyphOutline> glyphs = [] {
    std::vector<GlyphOutline> out;
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
    if (!TTHMOD::LOADFONT(ZELK_FONTS_DIR "/DejaVuSans.ttf", 0)) return out;
    auto nodes = NODESUNIT::newNodes();
    TTHMOD::TEMPGLYPH temp;
    for (int g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
      TTHMOD::OPENGLYPH(*nodes, temp, g, false);
      // Composites must be resolved before the contour test below. COMPOSE is given g + 1 where
      // OPENGLYPH takes g.
      if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, *nodes, g + 1, 0, 9999);
      if (nodes->NumContours > 0) out.emplace_back(*nodes);
    }
    return out;
  }();
  return glyphs;
}

void BM_RemoveOverlapWholeFont(benchmark::State& state) {
  const auto& glyphs = dejaVuGlyphs();
  if (glyphs.empty()) {
    state.SkipWithError("DejaVuSans.ttf could not be opened");
    return;
  }
  auto rec = NODESUNIT::newNodes();
  for (auto _ : state) {
    // Seeding once per pass gives every iteration the same starting state; the glyphs within a
    // pass share one sequence.
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    for (const GlyphOutline& g : glyphs) {
      // The merge is handed the record itself, so each glyph is refilled from its copy first, and
      // that copying counts in the measured time.
      g.restore(*rec);
      benchmark::DoNotOptimize(NODESUNIT::BMERGEOVERLAPALL(*rec, 0));
    }
  }
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
}
BENCHMARK(BM_RemoveOverlapWholeFont)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OverlapEngineWholeFont(benchmark::State& state) {
  const auto& glyphs = dejaVuGlyphs();
  if (glyphs.empty()) {
    state.SkipWithError("DejaVuSans.ttf could not be opened");
    return;
  }
  std::vector<J_POLYBEZIER::ArrayOfPolyBezier> contours;
  auto rec = NODESUNIT::newNodes();
  for (const GlyphOutline& g : glyphs) {
    g.restore(*rec);
    // Converted ahead of the timed loop, so the timing leaves out both restore and this
    // conversion.
    contours.push_back(NODESUNIT::GLYPHTOJPOLYBEZIERS(*rec));
  }
  int64_t failed = 0;
  for (auto _ : state) {
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    for (const auto& c : contours) {
      try {
        benchmark::DoNotOptimize(J_BOOLEAN::JBOOLEAN_GETOVERLAPALL(c));
      } catch (const std::exception&) {
        // An exception costs only its own glyph. The count runs over all iterations: 2 failing
        // glyphs in 5 iterations show as 10.
        ++failed;
      }
    }
  }
  state.counters["glyphs"] = static_cast<double>(contours.size());
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_OverlapEngineWholeFont)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
