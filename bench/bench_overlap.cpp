// Remove Overlap on synthetic glyph outlines: rings, crossing bars and overlapping bowls.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"

namespace {

using NODESUNIT::TNODES;

void addContour(TNODES& r, const std::vector<std::array<int, 6>>& nodes) {
  const int c = r.NumContours + 1;
  const int s = c == 1 ? 1 : r.ContourStart[c - 1] + r.ContourCount[c - 1];
  int k = s;
  auto put = [&](const std::array<int, 6>& n) {
    r.Points[k] = {n[0], n[1]};
    r.Control1[k] = {n[2], n[3]};
    r.Control2[k] = {n[4], n[5]};
    r.PointFlags[k] = NODESUNIT::PF_ONCURVE;
    ++k;
  };
  for (const auto& n : nodes) put(n);
  put(nodes.front());
  r.ContourStart[c] = static_cast<uint16_t>(s);
  r.ContourCount[c] = static_cast<uint16_t>(k - s);
  r.NumContours = static_cast<uint16_t>(c);
  r.NumPoints = static_cast<uint16_t>(k - 1);
}

void circle(TNODES& r, int cx, int cy, int rad, bool ccw) {
  const int k = static_cast<int>(std::lround(0.5523 * rad));
  if (!ccw)
    addContour(r, {{cx, cy + rad, -k, 0, k, 0}, {cx + rad, cy, 0, k, 0, -k}, {cx, cy - rad, k, 0, -k, 0},
                   {cx - rad, cy, 0, -k, 0, k}});
  else
    addContour(r, {{cx, cy + rad, k, 0, -k, 0}, {cx - rad, cy, 0, k, 0, -k}, {cx, cy - rad, -k, 0, k, 0},
                   {cx + rad, cy, 0, -k, 0, k}});
}

void bar(TNODES& r, int x0, int y0, int x1, int y1) {
  addContour(r, {{x0, y0, 0, 0, 0, 0}, {x0, y1, 0, 0, 0, 0}, {x1, y1, 0, 0, 0, 0}, {x1, y0, 0, 0, 0, 0}});
}

// A set of glyph-like outlines: k sets the number of overlapping parts.
void buildGlyph(TNODES& r, int k) {
  r = TNODES{};
  r.IsCubic = 1;
  circle(r, 300, 300, 260, false);
  circle(r, 300, 300, 180, true);
  for (int i = 0; i < k; ++i) {
    const int x = 40 + i * 90;
    bar(r, x, -50, x + 60, 700);
  }
  circle(r, 520, 520, 120, false);
}

void BM_RemoveOverlap(benchmark::State& state) {
  auto glyph = NODESUNIT::newNodes();
  buildGlyph(*glyph, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    NODESUNIT::NODES = *glyph;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    benchmark::DoNotOptimize(NODESUNIT::BMERGEOVERLAPALL(NODESUNIT::NODES, 0));
  }
}
BENCHMARK(BM_RemoveOverlap)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Two overlapping squares and a circle stretched to `across` % and `up` % about the origin, turned
// by `degrees` before (or, with turnAfter, after) the stretch, as the actions "rotate" and
// "stretch" leave them. Stretched to 0 % across, every point lies on one line and the edges lie
// on top of each other; 1 % across leaves them thin.
void buildSquashedGlyph(TNODES& r, int degrees, int across, int up, bool turnAfter) {
  r = TNODES{};
  r.IsCubic = 1;
  bar(r, 0, 0, 400, 400);
  bar(r, 200, 200, 600, 600);
  circle(r, 400, 300, 250, false);
  const long double a = (360.0L - degrees) * std::numbers::pi_v<long double> / 180;
  const NODESUNIT::TTRANS turn{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)};
  const NODESUNIT::TTRANS stretch{across / 100.0L, 0, 0, up / 100.0L};
  auto copy = NODESUNIT::newNodes();
  for (const NODESUNIT::TTRANS& t : turnAfter ? std::array{stretch, turn} : std::array{turn, stretch}) {
    *copy = r;
    for (int c = 1; c <= r.NumContours; ++c) NODESUNIT::NTRANSCONTOUR(r, *copy, c, t, NODESUNIT::TPOINT{0, 0});
  }
}

void mergeSquashed(benchmark::State& state, bool turnAfter) {
  auto glyph = NODESUNIT::newNodes();
  buildSquashedGlyph(*glyph, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)), turnAfter);
  for (auto _ : state) {
    NODESUNIT::NODES = *glyph;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    benchmark::DoNotOptimize(NODESUNIT::BMERGEOVERLAPALL(NODESUNIT::NODES, 0));
  }
}

// Arguments: the turn in degrees, the stretch across and up in percent.
void BM_RemoveOverlapSquashed(benchmark::State& state) { mergeSquashed(state, false); }
BENCHMARK(BM_RemoveOverlapSquashed)
    ->Args({1, 0, 1010})
    ->Args({10, 0, 500})
    ->Args({10, 0, 2000})
    ->Args({10, 0, 4000})
    ->Args({10, 1, 500})
    ->Args({10, 1, 2000})
    ->Args({10, 1, 4000})
    ->Unit(benchmark::kMillisecond);

// Stretched first and turned after: the turned points, rounded to whole units, lie within half
// a unit of one line.
void BM_RemoveOverlapSquashedTurned(benchmark::State& state) { mergeSquashed(state, true); }
BENCHMARK(BM_RemoveOverlapSquashedTurned)
    ->Args({30, 0, 500})
    ->Args({30, 0, 2000})
    ->Args({30, 0, 4000})
    ->Unit(benchmark::kMillisecond);

// A square with a hair: from its top left corner a curve runs `height` units straight up and
// another straight back down along it (the controls on the same line, placed differently), so
// that the two lie on top of each other all along; a second square overlaps the first.
void BM_RemoveOverlapHair(benchmark::State& state) {
  const int h = static_cast<int>(state.range(0));
  auto glyph = NODESUNIT::newNodes();
  glyph->IsCubic = 1;
  addContour(*glyph, {{0, 0, 0, 0, 0, 0},
                      {0, 400, 0, 0, 0, h / 3},
                      {0, 400 + h, 0, -h / 4, 0, 0},
                      {0, 400, 0, h / 2, 0, 0},
                      {400, 400, 0, 0, 0, 0},
                      {400, 0, 0, 0, 0, 0}});
  bar(*glyph, 200, 200, 600, 600);
  for (auto _ : state) {
    NODESUNIT::NODES = *glyph;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    benchmark::DoNotOptimize(NODESUNIT::BMERGEOVERLAPALL(NODESUNIT::NODES, 0));
  }
}
BENCHMARK(BM_RemoveOverlapHair)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
