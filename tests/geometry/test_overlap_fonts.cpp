// Remove Overlap on every glyph of real fonts (composites decomposed): the area filled under the
// non-zero rule stays the same, and the result has no crossing or overlapping edges.
//
// The measurements do not use the Bezier engine: outlines are flattened here, the area comes
// from a scanline rasteriser with the non-zero rule, and crossings from a sweep over the
// flattened edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/j_boolean.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "nodes_builder.h"
#include "support/scripted.h"

namespace {

using NODESUNIT::TNODES;

// ---- flattening -----------------------------------------------------------------------------------

struct Pt {
  double x, y;
};
using Polygon = std::vector<Pt>;

Pt at(const NODESUNIT::TPOINT& p) { return Pt{double(p.x), double(p.y)}; }

// Number of chords for a curve whose control polygon is len units long.
int chordsFor(double len) { return std::clamp(static_cast<int>(std::ceil(len / 3)), 2, 256); }

void addCubic(Polygon& out, Pt p0, Pt p1, Pt p2, Pt p3) {
  const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                     std::hypot(p3.x - p2.x, p3.y - p2.y);
  const int n = chordsFor(len);
  for (int k = 1; k < n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  out.push_back(p3);
}

void addQuadratic(Polygon& out, Pt p0, Pt p1, Pt p2) {
  const int n = chordsFor(std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y));
  for (int k = 1; k < n; ++k) {
    const double t = double(k) / n, u = 1 - t;
    out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
  }
  out.push_back(p2);
}

// Every closed contour of the outline as a polygon (the closing point is not repeated).
std::vector<Polygon> flattenClosed(const TNODES& r) {
  std::vector<Polygon> out;
  for (int c = 1; c <= r.NumContours; ++c) {
    const int first = r.ContourStart[c], count = r.ContourCount[c];
    if (count < 2 || !NODESUNIT::NCONTOURCLOSED(r, c)) continue;
    Polygon poly{at(r.Points[first])};
    for (int i = first; i < first + count - 1; ++i) {
      const Pt a = at(r.Points[i]), b = at(r.Points[i + 1]);
      if (r.IsCubic) {
        const auto& h1 = r.Control2[i];
        const auto& h2 = r.Control1[i + 1];
        if (h1.x == 0 && h1.y == 0 && h2.x == 0 && h2.y == 0)
          poly.push_back(b);
        else
          addCubic(poly, a, Pt{a.x + h1.x, a.y + h1.y}, Pt{b.x + h2.x, b.y + h2.y}, b);
      } else if (r.PointFlags[i] & NODESUNIT::PF_CURVE) {
        addQuadratic(poly, a, at(r.QControl[i]), b);
      } else {
        poly.push_back(b);
      }
    }
    if (poly.size() > 1 && poly.back().x == poly.front().x && poly.back().y == poly.front().y) poly.pop_back();
    if (poly.size() >= 2) out.push_back(std::move(poly));
  }
  return out;
}

// ---- area under the non-zero rule --------------------------------------------------------------------

// Samples the outline on scanlines h units apart; each row's covered length is exact.
double nonZeroArea(const std::vector<Polygon>& polys, double h = 0.5) {
  double ymin = 1e300, ymax = -1e300;
  for (const Polygon& p : polys)
    for (const Pt& q : p) {
      ymin = std::min(ymin, q.y);
      ymax = std::max(ymax, q.y);
    }
  if (ymin >= ymax) return 0;
  const double base = std::floor(ymin);
  const size_t rows = static_cast<size_t>(std::ceil((ymax - base) / h)) + 1;
  struct Cross {
    double x;
    int dir;
  };
  std::vector<std::vector<Cross>> row(rows);
  for (const Polygon& p : polys) {
    for (size_t k = 0; k < p.size(); ++k) {
      const Pt a = p[k], b = p[(k + 1) % p.size()];
      if (a.y == b.y) continue;
      const int dir = b.y > a.y ? 1 : -1;
      const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      // rows whose centre y = base + (i + 0.5) h lies in [lo, hi)
      const auto i0 = static_cast<long>(std::ceil((lo - base) / h - 0.5));
      const auto i1 = static_cast<long>(std::ceil((hi - base) / h - 0.5));
      for (long i = std::max(i0, 0L); i < i1 && i < static_cast<long>(rows); ++i) {
        const double y = base + (i + 0.5) * h;
        row[static_cast<size_t>(i)].push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), dir});
      }
    }
  }
  double covered = 0;
  for (auto& r : row) {
    std::sort(r.begin(), r.end(), [](const Cross& u, const Cross& v) { return u.x < v.x; });
    int w = 0;
    for (size_t k = 0; k + 1 < r.size(); ++k) {
      w += r[k].dir;
      if (w != 0) covered += r[k + 1].x - r[k].x;
    }
  }
  return covered * h;
}

// ---- crossings ---------------------------------------------------------------------------------------

struct Crossing {
  size_t contourA, contourB;
  Pt a0, a1, b0, b1;
};

std::string describe(const Crossing& c) {
  std::ostringstream s;
  s << "contour " << c.contourA << " (" << c.a0.x << "," << c.a0.y << ")-(" << c.a1.x << "," << c.a1.y
    << ") meets contour " << c.contourB << " (" << c.b0.x << "," << c.b0.y << ")-(" << c.b1.x << "," << c.b1.y
    << ")";
  return s.str();
}

double orient(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Two edges cross (each passes strictly through the other) or lie on each other for a length.
bool badMeeting(Pt a0, Pt a1, Pt b0, Pt b1) {
  const double o1 = orient(a0, a1, b0), o2 = orient(a0, a1, b1);
  const double o3 = orient(b0, b1, a0), o4 = orient(b0, b1, a1);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
  if (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0) return false;
  // collinear: overlapping for more than a point along the longer axis
  const bool useX = std::fabs(a1.x - a0.x) + std::fabs(b1.x - b0.x) >= std::fabs(a1.y - a0.y) + std::fabs(b1.y - b0.y);
  auto lo = [&](Pt p, Pt q) { return useX ? std::min(p.x, q.x) : std::min(p.y, q.y); };
  auto hi = [&](Pt p, Pt q) { return useX ? std::max(p.x, q.x) : std::max(p.y, q.y); };
  return std::min(hi(a0, a1), hi(b0, b1)) > std::max(lo(a0, a1), lo(b0, b1));
}

// The first pair of edges that cross or overlap; contours may touch only at points.
std::optional<Crossing> findCrossing(const std::vector<Polygon>& polys) {
  struct Edge {
    size_t c, k;
    double xmin, xmax, ymin, ymax;
  };
  std::vector<Edge> edges;
  for (size_t c = 0; c < polys.size(); ++c) {
    const Polygon& p = polys[c];
    for (size_t k = 0; k < p.size(); ++k) {
      const Pt a = p[k], b = p[(k + 1) % p.size()];
      if (a.x == b.x && a.y == b.y) continue;
      edges.push_back({c, k, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& u, const Edge& v) { return u.xmin < v.xmin; });
  for (size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    const Polygon& pe = polys[e.c];
    for (size_t j = i + 1; j < edges.size() && edges[j].xmin <= e.xmax; ++j) {
      const Edge& f = edges[j];
      if (f.ymin > e.ymax || f.ymax < e.ymin) continue;
      const Polygon& pf = polys[f.c];
      const Pt a0 = pe[e.k], a1 = pe[(e.k + 1) % pe.size()];
      const Pt b0 = pf[f.k], b1 = pf[(f.k + 1) % pf.size()];
      if (badMeeting(a0, a1, b0, b1)) return Crossing{e.c, f.c, a0, a1, b0, b1};
    }
  }
  return std::nullopt;
}

// ---- measuring tools on known shapes -----------------------------------------------------------------

TEST(OverlapMeasure, AreaFollowsTheNonZeroRule) {
  auto r = NODESUNIT::newNodes();
  r->IsCubic = 1;
  geomtest::addSquare(*r, 0, 0, 200);
  geomtest::addSquare(*r, 100, 100, 200);                // same direction: the union counts once
  geomtest::addSquare(*r, 1000, 0, 300);                 // a ring: outer square ...
  geomtest::addSquare(*r, 1100, 100, 100, /*ccw=*/true);  // ... with a hole of the other direction
  geomtest::addCircle(*r, 3000, 0, 500);
  const double circle = nonZeroArea(flattenClosed(*r)) - (70000 + 80000);
  EXPECT_NEAR(circle, M_PI * 500 * 500, 0.001 * M_PI * 500 * 500);
}

TEST(OverlapMeasure, CrossingsAreFoundButTouchingPointsAreNot) {
  const Polygon square{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const Polygon corner{{100, 100}, {100, 200}, {200, 200}, {200, 100}};  // touches at one point
  const Polygon moved{{50, 50}, {50, 150}, {150, 150}, {150, 50}};       // crosses
  const Polygon abutting{{100, 20}, {100, 80}, {180, 80}, {180, 20}};   // shares part of an edge
  const Polygon bowtie{{0, 0}, {100, 100}, {100, 0}, {0, 100}};          // crosses itself
  EXPECT_FALSE(findCrossing({square, corner}));
  EXPECT_TRUE(findCrossing({square, moved}));
  EXPECT_TRUE(findCrossing({square, abutting}));
  EXPECT_TRUE(findCrossing({bowtie}));
  EXPECT_FALSE(findCrossing({square}));
}

// ---- shapes cut down from font glyphs -----------------------------------------------------------

struct Merged {
  int32_t status;
  int contours;
  double area;
  std::optional<Crossing> crossing;
};

Merged mergeAll(TNODES& r, uint32_t seed) {
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
  const int32_t status = NODESUNIT::BMERGEOVERLAPALL(r, 0);
  const auto polys = flattenClosed(r);
  return Merged{status, r.NumContours, nonZeroArea(polys), findCrossing(polys)};
}

class OverlapSeeds : public ::testing::TestWithParam<uint32_t> {};

// A registered sign: a ring around a letter that has a counter of its own. Nothing overlaps, so
// every contour stays, the letter's counter too.
TEST_P(OverlapSeeds, CounterOfALetterInsideARingStays) {
  auto r = NODESUNIT::newNodes();
  r->IsCubic = 1;
  geomtest::addSquare(*r, 0, 0, 1000);
  geomtest::addSquare(*r, 100, 100, 800, true);
  geomtest::addSquare(*r, 300, 300, 400);
  geomtest::addSquare(*r, 400, 400, 200, true);
  const Merged m = mergeAll(*r, GetParam());
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.contours, 4);
  EXPECT_NEAR(m.area, 1000000 - 640000 + 160000 - 40000, 1);
}

// Two equal squares: the jitter moves the second by a fraction of a unit, and the steps of
// their union round back onto the square's edges without leaving spikes or empty segments.
TEST_P(OverlapSeeds, EqualSquaresGiveOneCleanSquare) {
  auto r = NODESUNIT::newNodes();
  r->IsCubic = 0;
  geomtest::addSquare(*r, 557, -375, 184);
  geomtest::addSquare(*r, 557, -375, 184);
  const Merged m = mergeAll(*r, GetParam());
  EXPECT_EQ(m.status, 1);
  ASSERT_EQ(m.contours, 1);
  EXPECT_NEAR(m.area, 184.0 * 184, 184 * 2);
  EXPECT_FALSE(m.crossing) << describe(*m.crossing);
  const int first = r->ContourStart[1];
  for (int k = first; k + 1 < first + r->ContourCount[1]; ++k)
    EXPECT_FALSE(r->Points[k] == r->Points[k + 1]) << "empty segment at point " << k - first + 1;
}

INSTANTIATE_TEST_SUITE_P(Seeds, OverlapSeeds, ::testing::Values(1u, 2u, 3u, 7u, 42u, 1234u, 99999u));

// A part that only touches another along a straight edge (a cedilla under the baseline, a horn
// against a stem) merges with it, whichever side it is on and whichever comes first.
struct Abutting {
  const char* side;
  int x, y, w, h;  // the smaller rectangle; the square is (0, 0)-(200, 200)
};

class OverlapAbutting : public ::testing::TestWithParam<std::tuple<Abutting, bool, uint32_t>> {};

TEST_P(OverlapAbutting, MergesIntoOneContour) {
  const auto& [part, partFirst, seed] = GetParam();
  auto r = NODESUNIT::newNodes();
  r->IsCubic = 1;
  auto addPart = [&, &part = part] {
    geomtest::addContour(*r, {{part.x, part.y}, {part.x, part.y + part.h}, {part.x + part.w, part.y + part.h},
                              {part.x + part.w, part.y}});
  };
  if (partFirst) addPart();
  geomtest::addSquare(*r, 0, 0, 200);
  if (!partFirst) addPart();
  const Merged m = mergeAll(*r, seed);
  EXPECT_EQ(m.status, 1);
  EXPECT_EQ(m.contours, 1);
  const double area = 200.0 * 200 + part.w * part.h;  // crossings land within a unit of the corners
  EXPECT_NEAR(m.area, area, 0.005 * area);
  EXPECT_FALSE(m.crossing) << describe(*m.crossing);
}

INSTANTIATE_TEST_SUITE_P(Sides, OverlapAbutting,
                         ::testing::Combine(::testing::Values(Abutting{"right", 200, 50, 120, 100},
                                                              Abutting{"left", -120, 50, 120, 100},
                                                              Abutting{"above", 50, 200, 100, 120},
                                                              Abutting{"below", 50, -120, 100, 120}),
                                            ::testing::Bool(), ::testing::Values(1u, 5u, 77u)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).side) +
                                  (std::get<1>(info.param) ? "_partFirst_" : "_squareFirst_") +
                                  std::to_string(std::get<2>(info.param));
                         });

// ---- every glyph of a font ---------------------------------------------------------------------------

struct GlyphOutcome {
  int glyph = 0;  // 0-based
  int32_t status = 0;
  double before = 0, after = 0;
  std::optional<Crossing> crossing;
  double error() const { return before > 0 ? std::fabs(after - before) / before : 0; }
};

// Opens glyph g with its components placed, and removes its overlaps.
GlyphOutcome removeOverlapOfGlyph(int g) {
  static auto nodes = NODESUNIT::newNodes();
  static TTHMOD::TEMPGLYPH temp;
  GlyphOutcome out;
  out.glyph = g;
  TTHMOD::OPENGLYPH(*nodes, temp, g, false);
  if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, *nodes, g + 1, 0, 9999);
  out.before = nonZeroArea(flattenClosed(*nodes));
  J_BOOLEAN::JBOOLEAN_SEEDJITTER(static_cast<uint32_t>(g) + 1);
  out.status = NODESUNIT::BMERGEOVERLAPALL(*nodes, 0);
  const auto result = flattenClosed(*nodes);
  out.after = nonZeroArea(result);
  out.crossing = findCrossing(result);
  return out;
}

// ---- holes ---------------------------------------------------------------------------------------------

// Sizes (in unit pixels) of the empty regions of the non-zero fill that no border reaches, over
// [-300, 300) on both axes, sampled at pixel centres.
std::vector<int> holeSizes(const std::vector<Polygon>& polys) {
  constexpr int W = 600, O = -300;
  std::vector<uint8_t> ink(size_t(W) * W, 0);
  for (int j = 0; j < W; ++j) {
    const double y = O + j + 0.5;
    std::vector<std::pair<double, int>> cross;
    for (const Polygon& p : polys)
      for (size_t k = 0; k < p.size(); ++k) {
        const Pt a = p[k], b = p[(k + 1) % p.size()];
        if ((a.y <= y) == (b.y <= y)) continue;
        cross.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
      }
    std::sort(cross.begin(), cross.end());
    int wind = 0;
    size_t c = 0;
    for (int i = 0; i < W; ++i) {
      while (c < cross.size() && cross[c].first < O + i + 0.5) wind += cross[c++].second;
      ink[size_t(j) * W + i] = wind != 0;
    }
  }
  std::vector<int> sizes;
  std::vector<uint8_t> seen(ink.size(), 0);
  for (size_t start = 0; start < ink.size(); ++start) {
    if (ink[start] || seen[start]) continue;
    bool border = false;
    int count = 0;
    std::vector<size_t> stack{start};
    seen[start] = 1;
    while (!stack.empty()) {
      const size_t q = stack.back();
      stack.pop_back();
      ++count;
      const int i = int(q % W), j = int(q / W);
      border = border || i == 0 || j == 0 || i == W - 1 || j == W - 1;
      const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
      for (int d = 0; d < 4; ++d) {
        const int a = i + di[d], b = j + dj[d];
        if (a < 0 || b < 0 || a >= W || b >= W) continue;
        const size_t r = size_t(b) * W + a;
        if (!ink[r] && !seen[r]) {
          seen[r] = 1;
          stack.push_back(r);
        }
      }
    }
    if (!border && count >= 3) sizes.push_back(count);
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

void addRing(TNODES& r, int cx, int cy, int rad, int width) {
  geomtest::addCircle(r, cx, cy, rad);
  const int q = rad - width, k = static_cast<int>(0.5523 * q + 0.5);
  geomtest::addContour(r, {{cx, cy + q, k, 0, -k, 0},
                           {cx - q, cy, 0, k, 0, -k},
                           {cx, cy - q, -k, 0, k, 0},
                           {cx + q, cy, 0, -k, 0, k}});
}

// Overlap removal on an outline keeps every hole of its non-zero fill, small ones where three or
// more contours meet among them.
TEST(OverlapHolesOfOutlines, EveryHoleStays) {
  struct Case {
    const char* name;
    std::function<void(TNODES&)> build;
  };
  const Case cases[] = {
      {"seven rings",
       [](TNODES& r) {
         addRing(r, 0, 0, 100, 18);
         for (int k = 0; k < 6; ++k)
           addRing(r, int(std::lround(150 * std::cos(k * M_PI / 3))), int(std::lround(150 * std::sin(k * M_PI / 3))),
                   100, 18);
       }},
      {"three rings",
       [](TNODES& r) {
         for (int k = 0; k < 3; ++k) {
           const double a = k * 2 * M_PI / 3 + M_PI / 2;
           addRing(r, int(std::lround(62 * std::cos(a))), int(std::lround(62 * std::sin(a))), 80, 20);
         }
       }},
      {"bar over a bowl",
       [](TNODES& r) {
         addRing(r, 0, 0, 120, 30);
         geomtest::addContour(r, {{-160, 122}, {-160, 150}, {160, 150}, {160, 122}});
         geomtest::addSquare(r, -70, 100, 20);
         geomtest::addSquare(r, 50, 100, 20);
       }},
  };
  auto nodes = NODESUNIT::newNodes();
  for (const Case& c : cases)
    for (uint32_t seed : {1u, 2u, 3u}) {
      *nodes = TNODES{};
      nodes->IsCubic = 1;
      c.build(*nodes);
      const std::vector<int> before = holeSizes(flattenClosed(*nodes));
      J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
      ASSERT_EQ(NODESUNIT::BMERGEOVERLAPALL(*nodes, 0), 1) << c.name;
      const std::vector<int> after = holeSizes(flattenClosed(*nodes));
      EXPECT_EQ(after.size(), before.size()) << c.name << " seed " << seed;
      if (after.size() != before.size()) continue;
      for (size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(after[k], before[k], 10 + before[k] / 10) << c.name << " hole " << k;
    }
}

struct FontRun {
  const char* font;
  int step;  // every step-th glyph
};

// Sanitizer builds run some twenty times slower: there only every third glyph of the large font
// is checked (other builds, and the benchmark, take every glyph).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLargeFontStep = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kLargeFontStep = 3;
#else
constexpr int kLargeFontStep = 1;
#endif
#else
constexpr int kLargeFontStep = 1;
#endif

class OverlapOnFont : public ::testing::TestWithParam<FontRun> {
 protected:
  static void SetUpTestSuite() {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
};

constexpr double kTolerance = 0.005;

TEST_P(OverlapOnFont, AreaKeptAndNoCrossings) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  ASSERT_GT(TTHMOD::NUMGLYPHS, 100);
  int checked = 0;
  double worst = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.step) {
    const GlyphOutcome o = removeOverlapOfGlyph(g);
    if (o.before <= 0) continue;
    ++checked;
    worst = std::max(worst, o.error());
    EXPECT_EQ(o.status, 1) << run.font << " glyph " << g;
    EXPECT_LE(o.error(), kTolerance) << run.font << " glyph " << g << ": area " << o.before << " -> " << o.after;
    EXPECT_FALSE(o.crossing.has_value()) << run.font << " glyph " << g << ": " << describe(*o.crossing);
  }
  EXPECT_GT(checked, TTHMOD::NUMGLYPHS / run.step / 2);
  std::printf("%s: %d glyphs checked, largest area change %.4f %%\n", run.font, checked, 100 * worst);
}

INSTANTIATE_TEST_SUITE_P(Fonts, OverlapOnFont,
                         ::testing::Values(FontRun{"DejaVuSans.ttf", kLargeFontStep},
                                           FontRun{"LeagueSpartan-Regular.otf", 1}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           return n.substr(0, n.find_first_of("-."));
                         });


// ---- glyphs of real fonts on which the merge went wrong ------------------------------------------
//
// tests/fonts/fixtures/overlap-hard.ttf (make_overlap_fixture.py) holds their outlines. Besides
// the validator's crossings, no two edges of the result may run along each other once rounded to
// whole units (the validator takes those for contours that touch).

struct HardGlyph {
  int glyph;  // index in the fixture font
  const char* name;
  const char* what;
};

class OverlapHardGlyphs : public ::testing::TestWithParam<HardGlyph> {
 protected:
  static void SetUpTestSuite() {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
};

// Contours the validator finds crossing each other or themselves in NODESUNIT::NODES.
int crossingFindings() {
  const auto options = VALIDATE::VALIDATE_OPTIONS;
  VALIDATE::VALIDATE_OPTIONS.fill(0);
  VALIDATE::VALIDATE_OPTIONS[2] = 1;
  VALIDATE::VALIDATE_OPTIONS[4] = 1;
  VALIDATE::VALIDATETHISGLYPH(0);
  VALIDATE::VALIDATE_OPTIONS = options;
  int n = 0;
  for (int k = 1; k <= VALIDATE::THISERROR.count; ++k) {
    const int kind = VALIDATE::THISERROR.entries[size_t(k)].kind;
    n += kind == 2 || kind == 4;
  }
  return n;
}

// Glyph h of the fixture font merged with several sets of small shifts: merged, the area kept
// (within `tolerance`, a share of it), no crossing left.
void expectCleanMerges(const char* font, const HardGlyph& h, double tolerance = kTolerance) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(font).string(), 0));
  TTHMOD::TEMPGLYPH temp;
  for (uint32_t seed : {1u, 2u, 3u, 11u}) {
    TNODES& r = NODESUNIT::NODES;
    TTHMOD::OPENGLYPH(r, temp, h.glyph, false);
    ASSERT_GT(r.NumContours, 0) << h.name;
    const double before = nonZeroArea(flattenClosed(r));
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
    ASSERT_EQ(NODESUNIT::BMERGEOVERLAPALL(r, 0), 1) << h.name << " (" << h.what << ") seed " << seed;
    const auto result = flattenClosed(r);
    const double after = nonZeroArea(result);
    EXPECT_NEAR(after, before, tolerance * before) << h.name << " (" << h.what << ") seed " << seed;
    const auto crossing = findCrossing(result);
    EXPECT_FALSE(crossing.has_value()) << h.name << " seed " << seed << ": " << describe(*crossing);
    EXPECT_EQ(crossingFindings(), 0) << h.name << " seed " << seed;
  }
}

TEST_P(OverlapHardGlyphs, AreaKeptAndNoCrossingsLeft) { expectCleanMerges("fixtures/overlap-hard.ttf", GetParam()); }

// Outlines of static instances of variable fonts (tests/fonts/fixtures/overlap-instances.ttf) whose
// merge was refused: the merge walked pieces of a crossing reported twice, took the area of thin
// strokes for lost, lost it rounding their crossings to whole units, or lost a part covered twice
// under a counter. Rounding the crossings
// of their hairlines moves no more than a quarter of a percent of their area.
class OverlapInstanceGlyphs : public OverlapHardGlyphs {};

TEST_P(OverlapInstanceGlyphs, AreaKeptAndNoCrossingsLeft) {
  expectCleanMerges("fixtures/overlap-instances.ttf", GetParam(), kTolerance / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, OverlapInstanceGlyphs,
    ::testing::Values(HardGlyph{1, "uni0936094D0932", "a vertex at the start of a curve on the contour's own stem"},
                      HardGlyph{2, "uni094D0930092F", "a stem crossing a curve at the curve's middle"},
                      HardGlyph{4, "uni0916", "thin strokes across a stem"},
                      HardGlyph{5, "x", "hairlines crossing: rounding the knot to whole units moved too much area"},
                      HardGlyph{6, "caron", "hairlines crossing at a shallow angle: the crossing rounded either "
                                            "way moved too much area"},
                      HardGlyph{7, "uni019B", "hairlines crossing: rounding lost nearly half a percent"},
                      HardGlyph{8, "uni099E09CD099C",
                                "a counter over a part its letter covers twice, which stays filled there: the "
                                "part was dropped before the merge with the counter"}),
    [](const auto& info) { return std::string(info.param.name); });

// The merge engine alone, its contours written back as whole units, leaves no crossing the
// validator finds: the command's further runs (other shifts, a second merge of the rounded
// result) are not needed for these glyphs.
struct FirstMergeGlyph {
  int glyph;  // index in the fixture font
  const char* name;
  const char* what;
};

class OverlapFirstMerge : public ::testing::TestWithParam<FirstMergeGlyph> {
 protected:
  static void SetUpTestSuite() {
    zelktest::installQuietSeams();
    ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
    ZELK3H::SETPSNAMES();
  }
};

TEST_P(OverlapFirstMerge, NoCrossingLeft) {
  const FirstMergeGlyph h = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/overlap-hard.ttf").string(), 0));
  TTHMOD::TEMPGLYPH temp;
  for (uint32_t seed : {1u, 2u, 3u, 11u}) {
    TNODES& r = NODESUNIT::NODES;
    TTHMOD::OPENGLYPH(r, temp, h.glyph, false);
    ASSERT_GT(r.NumContours, 0) << h.name;
    const auto taken = NODESUNIT::CONTOURSTOJPOLYBEZIERS(r);
    J_BOOLEAN::JBOOLEAN_SEEDJITTER(seed);
    ASSERT_TRUE(NODESUNIT::ADDJPOLYBEZIERS(r, J_BOOLEAN::JBOOLEAN_GETOVERLAPALL(taken)));
    EXPECT_EQ(crossingFindings(), 0) << h.name << " (" << h.what << ") seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixture, OverlapFirstMerge,
                         ::testing::Values(FirstMergeGlyph{15, "uni2DFF",
                                                           "two diagonals cross half a unit above the edge of a "
                                                           "bar that both of them cross"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Fixture, OverlapHardGlyphs,
    ::testing::Values(HardGlyph{1, "u20733", "a spike of a contour touches its own edge twice: the contour was lost"},
                      HardGlyph{2, "u27C8A", "vertices on the contour's own top edge: most of the glyph was lost"},
                      HardGlyph{3, "u219AD", "vertices on the contour's own top edge"},
                      HardGlyph{4, "u22F83", "a spike touches the contour's edge: a counter was filled"},
                      HardGlyph{5, "u25738", "a vertex on an edge of a small counter"},
                      HardGlyph{6, "u2759E", "vertices on a contour's own edge"},
                      HardGlyph{7, "uni301A", "counters that reach the edge of their bracket"},
                      HardGlyph{8, "uni301B", "counters that reach the edge of their bracket"},
                      HardGlyph{9, "uni0255", "a curve crossing a stroke near a corner"},
                      HardGlyph{13, "uni0277", "a curve crossing a stroke"},
                      HardGlyph{16, "uniFCE2", "many crossing curves, left crossing once rounded"},
                      HardGlyph{17, "u25002", "a node a fraction of a unit across another contour's edge"},
                      HardGlyph{18, "u26F27", "a node a fraction of a unit across another contour's edge"},
                      HardGlyph{19, "u24E8C", "a node a fraction of a unit across another contour's edge"},
                      HardGlyph{20, "u2B9CA", "a node a fraction of a unit across the contour's own edge"},
                      HardGlyph{15, "uni2DFF",
                                "the apex of a counter half a unit above a bar: the merged loop crossed itself"},
                      HardGlyph{10, "uni0221", "a stem along a stroke's edge"},
                      HardGlyph{11, "uni0234", "a stem along a stroke's edge"},
                      HardGlyph{12, "uni007B", "a bar along the brace's point"},
                      HardGlyph{14, "uni046D", "curves crossing near a bar"},
                      HardGlyph{21, "uni1F64", "a stroke along a stem once rounded"},
                      HardGlyph{22, "uni01A3", "a bar between two stems covered twice once rounded"},
                      HardGlyph{23, "uni0467", "the apex of a counter on the top edge once rounded"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
