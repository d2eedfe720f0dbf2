// Remove Overlap on synthetic glyph outlines: rings, crossing bars and overlapping bowls.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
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

// Two overlapping squares and a circle turned by `degrees` and then stretched to 0 % across and
// `percent` % up about the origin, as the actions "rotate" and "stretch 0 percent" leave them:
// every point on one vertical line, the edges on top of each other.
void buildFlatGlyph(TNODES& r, int degrees, int percent) {
  r = TNODES{};
  r.IsCubic = 1;
  bar(r, 0, 0, 400, 400);
  bar(r, 200, 200, 600, 600);
  circle(r, 400, 300, 250, false);
  auto copy = NODESUNIT::newNodes();
  *copy = r;
  const long double a = (360.0L - degrees) * 3.14159265358979323846L / 180;
  const NODESUNIT::TTRANS turn{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)};
  const NODESUNIT::TTRANS stretch{0, 0, 0, percent / 100.0L};
  for (int c = 1; c <= r.NumContours; ++c) NODESUNIT::NTRANSCONTOUR(r, *copy, c, turn, NODESUNIT::TPOINT{0, 0});
  *copy = r;
  for (int c = 1; c <= r.NumContours; ++c) NODESUNIT::NTRANSCONTOUR(r, *copy, c, stretch, NODESUNIT::TPOINT{0, 0});
}

// Arguments: the turn in degrees and the height in percent.
void BM_RemoveOverlapFlat(benchmark::State& state) {
  auto glyph = NODESUNIT::newNodes();
  buildFlatGlyph(*glyph, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    NODESUNIT::NODES = *glyph;
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(1);
    benchmark::DoNotOptimize(NODESUNIT::BMERGEOVERLAPALL(NODESUNIT::NODES, 0));
  }
}
BENCHMARK(BM_RemoveOverlapFlat)
    ->Args({1, 1010})
    ->Args({10, 500})
    ->Args({10, 2000})
    ->Args({10, 4000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
