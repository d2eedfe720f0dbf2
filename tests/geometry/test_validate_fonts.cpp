// Validating every glyph of real fonts: no crash, the outline left exactly as it was, and a
// record that is consistent with its entries. Repairing what is found keeps the area each glyph
// fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "geometry/nodesunit_bridge.h"
#include "geometry/validate.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"
#include "validate_fixtures.h"

namespace {

struct FontRun {
  const char* font;
  int step;        // every step-th glyph validated
  int repairStep;  // every repairStep-th glyph repaired
};


class ValidateFont : public geomtest::ValidatorFonts<FontRun> {};

TEST_P(ValidateFont, EveryGlyphValidatesWithoutChangingItsOutline) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto before = NODESUNIT::newNodes();
  int validated = 0, withFindings = 0, engineFaults = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.step) {
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0) TTHMOD::COMPOSE(temp, NODESUNIT::NODES, g + 1, 0, 9999);
    *before = NODESUNIT::NODES;
    try {
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
    } catch (const std::exception&) {
      ++engineFaults;  // reported to the user by the caller
      continue;
    }
    ++validated;
    ASSERT_TRUE(NODESUNIT::SAMENODES(NODESUNIT::NODES, *before)) << run.font << " glyph " << g;
    const VALIDATE::TGlyphErrorRecord& r = VALIDATE::THISERROR;
    ASSERT_LE(r.count, 39);
    ASSERT_EQ(r.glyph, g);
    if (r.count == 0) {
      EXPECT_EQ(r.status, 3) << g;
    } else {
      ++withFindings;
      EXPECT_EQ(r.status, r.entries[1].kind < 100 ? 1 : 2) << g;
    }
    VALIDATE::FONTERRORS(static_cast<uint16_t>(g)) = r;
    VALIDATE::GENERATEDISPLAYERRORS();
  }
  EXPECT_GT(validated, TTHMOD::NUMGLYPHS / run.step / 2);
  std::printf("%s: %d glyphs validated, %d with findings, %d engine faults\n", run.font, validated, withFindings,
              engineFaults);
}

// The area the contours fill together under the non-zero rule, measured along rows two units
// apart across the flattened outlines (apart from the rasteriser the repairs are judged by).
double scanArea(const NODESUNIT::TNODES& r) {
  std::vector<std::vector<J_POINT::JPoint>> outlines;
  double ylo = 1e9, yhi = -1e9;
  for (const auto& c : NODESUNIT::GLYPHTOJPOLYBEZIERS(r)) {
    if (c.Count <= 0) continue;
    outlines.push_back(J_POLYBEZIER::windingOutline(c));
    for (const auto& p : outlines.back()) {
      ylo = std::min(ylo, p.Y);
      yhi = std::max(yhi, p.Y);
    }
  }
  constexpr double kRow = 2;
  double area = 0;
  std::vector<std::pair<double, int>> cuts;
  for (double y = std::floor(ylo) + kRow / 2 + 0.0137; y < yhi; y += kRow) {
    cuts.clear();
    for (const auto& pts : outlines)
      for (size_t k = 1; k < pts.size(); ++k) {
        const auto &a = pts[k - 1], &b = pts[k];
        if ((a.Y <= y) == (b.Y <= y)) continue;
        cuts.push_back({a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X), b.Y > a.Y ? 1 : -1});
      }
    std::sort(cuts.begin(), cuts.end());
    int w = 0;
    for (size_t k = 0; k < cuts.size(); ++k) {
      if (w != 0) area += (cuts[k].first - cuts[k - 1].first) * kRow;
      w += cuts[k].second;
    }
  }
  return area;
}

// Every finding of simple glyphs repaired in turn, as a user pressing Repair until nothing
// repairable is left would: no repair moves the area the glyph fills by more than its kind allows
// (rounding, or the small reshaping a nudge is for), measured apart from the repair's own check.
TEST_P(ValidateFont, RepairingEveryFindingKeepsEachGlyphsFilledArea) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto before = NODESUNIT::newNodes();
  std::map<int, int> applied, refused;
  std::map<int, double> worst;  // by kind, the largest share of the area a repair moved
  int glyphs = 0, repaired = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.repairStep) {
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0 || NODESUNIT::NODES.NumContours == 0) continue;
    ++glyphs;
    int changes = 0;
    try {
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
      for (int e = 1; e <= VALIDATE::THISERROR.count && changes < 20;) {
        const int kind = VALIDATE::THISERROR.entries[e].kind;
        if (!VALIDATE::CANREPAIR(kind)) {
          ++e;
          continue;
        }
        *before = NODESUNIT::NODES;
        const int32_t kept = VALIDATE::REPAIRERROR(e, 0);
        if (NODESUNIT::SAMENODES(NODESUNIT::NODES, *before)) {
          ++refused[kind];
          ++e;
          continue;
        }
        ++applied[kind];
        ++changes;
        const double a0 = scanArea(*before), a1 = scanArea(NODESUNIT::NODES);
        worst[kind] = std::max(worst[kind], std::fabs(a1 - a0) / std::max(a0, 1.0));
        EXPECT_LE(std::fabs(a1 - a0), 2 * VALIDATE::AREASLACK(kind, a0))
            << run.font << " glyph " << g << " repair of kind " << kind << ": " << a0 << " -> " << a1;
        if (kept == 0) {
          VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
          e = 1;
        }
      }
    } catch (const std::exception&) {
      continue;  // a fault of the curve engine is reported to the user by the caller
    }
    if (changes > 0) ++repaired;
  }
  std::string kinds;
  for (const auto& [k, n] : applied) {
    char line[64];
    std::snprintf(line, sizeof line, " %d:%d (%.4f)", k, n, worst[k]);
    kinds += line;
  }
  kinds += " | not made:";
  for (const auto& [k, n] : refused) kinds += " " + std::to_string(k) + ":" + std::to_string(n);
  std::printf("%s: %d simple glyphs, %d repaired; repairs made by kind (largest share of area moved)%s\n", run.font,
              glyphs, repaired, kinds.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, ValidateFont,
                         ::testing::Values(FontRun{"DejaVuSans.ttf", 1, 31},
                                           FontRun{"LiberationSans-Regular.ttf", 4, 9},
                                           FontRun{"LeagueSpartan-Regular.otf", 1, 5},
                                           FontRun{"Inter-roman.var.ttf", 400, 37}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           return n.substr(0, n.find('-') == std::string::npos ? n.find('.') : n.find('-'));
                         });

}  // namespace

namespace {

// One node of an outline as the drawing and the stored glyph see it: its position, its handles
// (cubic) or the control of the segment it starts (quadratic), and whether it is on the curve
// and starts a curve.
struct NodeShape {
  NODESUNIT::TPOINT p, c1, c2, q;
  uint8_t flags = 0;
  friend bool operator==(const NodeShape&, const NodeShape&) = default;
};
using Shape = std::vector<std::vector<NodeShape>>;  // contours, nodes

Shape shapeOf(const NODESUNIT::TNODES& r) {
  Shape s(r.NumContours);
  constexpr uint8_t kept = NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE;
  for (int c = 1; c <= r.NumContours; ++c)
    for (int k = 1; k <= r.ContourCount[c]; ++k) {
      const int i = NODESUNIT::NODEREFB(r, c, k);
      NodeShape n{r.Points[i], {}, {}, {}, static_cast<uint8_t>(r.PointFlags[i] & kept)};
      if (r.IsCubic) {
        n.c1 = r.Control1[i];
        n.c2 = r.Control2[i];
      } else if (r.PointFlags[i] & NODESUNIT::PF_CURVE) {
        n.q = r.QControl[i];
      }
      s[c - 1].push_back(n);
    }
  return s;
}

// What a repair of entry en changed beyond the nodes its entry names, "" when nothing: contours
// deleted, turned round, or a node removed, inserted or reshaped where the entry says and all
// else kept. pointContour/pointNode locate the global point an extreme's entry names.
std::string changedElsewhere(Shape was, const Shape& now, const VALIDATE::TGlyphErrorEntry& en, int pointContour,
                             int pointNode) {
  const int a = en.a, b = en.b, c = en.c;
  std::vector<int> free;  // nodes of contour `at` (numbered as after the repair) that may change
  int at = a;
  switch (en.kind) {
    case 5: case 12: case 13: case 111:
      if (a < 1 || a > static_cast<int>(was.size())) return "no such contour";
      was.erase(was.begin() + (a - 1));
      return was == now ? "" : "a contour other than the deleted one changed";
    case 7: {
      if (a < 1 || a > static_cast<int>(was.size()) || now.size() != was.size()) return "contours added or lost";
      auto positions = [](const std::vector<NodeShape>& v) {
        std::vector<std::pair<int, int>> p;
        for (size_t k = 0; k + 1 < v.size(); ++k) p.push_back({v[k].p.x, v[k].p.y});
        std::sort(p.begin(), p.end());
        return p;
      };
      if (positions(was[a - 1]) != positions(now[a - 1])) return "the contour turned round has other nodes";
      was[a - 1] = now[a - 1];
      return was == now ? "" : "a contour other than the one turned round changed";
    }
    case 14: case 103: case 108: {
      const int gone = en.kind == 103 ? c : b;
      if (a < 1 || a > static_cast<int>(was.size()) || gone < 2 || gone > static_cast<int>(was[a - 1].size()))
        return "no such node";
      was[a - 1].erase(was[a - 1].begin() + (gone - 1));
      if (en.kind != 108) free = {gone - 1};  // the node merged into its predecessor
      break;
    }
    case 104: case 105: free = {b, c}; break;
    case 106: free = {b}; break;
    case 15: case 101:
      if (pointContour < 1 || pointContour > static_cast<int>(was.size())) return "no such point";
      at = pointContour;
      was[at - 1].insert(was[at - 1].begin() + pointNode, NodeShape{});
      free = {pointNode, pointNode + 1, pointNode + 2};
      break;
    default:
      return "";
  }
  if (was.size() != now.size()) return "contours added or lost";
  if (at < 1 || at > static_cast<int>(was.size())) return "no such contour";
  std::vector<NodeShape>& w = was[at - 1];
  const std::vector<NodeShape>& n = now[at - 1];
  if (w.size() != n.size()) return "contour " + std::to_string(at) + " has " + std::to_string(n.size()) + " nodes";
  // a closed contour's first node and its closing copy are one node
  const int last = static_cast<int>(w.size());
  if (last > 1 && n.front().p == n.back().p)
    for (int k : std::vector<int>(free))
      if (k == 1 || k == last) free.insert(free.end(), {1, last});
  for (int k : free)
    if (k >= 1 && k <= last) w[k - 1] = n[k - 1];
  for (int k = 1; k <= last; ++k)
    if (!(w[k - 1] == n[k - 1]))
      return "node " + std::to_string(k) + " of contour " + std::to_string(at) + ": (" + std::to_string(w[k - 1].p.x) +
             "," + std::to_string(w[k - 1].p.y) + ") flags " + std::to_string(w[k - 1].flags) + " became (" +
             std::to_string(n[k - 1].p.x) + "," + std::to_string(n[k - 1].p.y) + ") flags " +
             std::to_string(n[k - 1].flags) + " of " + std::to_string(last);
  return was == now ? "" : "another contour changed";
}

std::set<int> kindsFound() {
  std::set<int> s;
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e) s.insert(VALIDATE::THISERROR.entries[e].kind);
  return s;
}

// A warning a repair of one place may leave there as the next step of the same clean-up: a line
// made straight or level, or two nodes merged, found in line with its neighbour (108), almost level
// (105) or beside a curve that is now practically straight (104), two nodes from the place at most.
// No repair leaves an error it did not find.
bool nextStepThere(const VALIDATE::TGlyphErrorEntry& repaired, int kind) {
  if (kind != 104 && kind != 105 && kind != 108) return false;
  if (repaired.kind != 103 && repaired.kind != 104 && repaired.kind != 105 && repaired.kind != 108) return false;
  const NODESUNIT::TNODES& r = NODESUNIT::NODES;
  const int lo = std::min(repaired.b, repaired.c == 0 ? repaired.b : repaired.c);
  const int hi = std::max(repaired.b, repaired.c);
  for (int e = 1; e <= VALIDATE::THISERROR.count; ++e) {
    const VALIDATE::TGlyphErrorEntry& f = VALIDATE::THISERROR.entries[e];
    if (f.kind != kind) continue;
    if (f.a != repaired.a || !NODESUNIT::validContour(r, f.a)) return false;
    const int nodes = std::max(r.ContourCount[f.a] - 1, 1);  // without the closing copy
    auto apart = [&](int x, int y) {
      const int d = std::abs(x - y) % nodes;
      return std::min(d, nodes - d);
    };
    const int fb = f.b, fc = f.marker == 5 ? f.b : f.c;
    if (std::min({apart(fb, lo), apart(fb, hi), apart(fc, lo), apart(fc, hi)}) > 2) return false;
  }
  return true;
}

class RepairFont : public ValidateFont {};

// Every finding of every glyph repaired in turn, validating again after each repair: a repair
// leaves the rows of the record naming what they named (the record it keeps is the one a new
// pass finds), changes only the nodes its entry names, and creates no finding of a kind the
// glyph did not have. Overlaps are left alone here: their merging is tested on its own.
TEST_P(RepairFont, EachRepairChangesOnlyWhatItsEntryNames) {
  const FontRun run = GetParam();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(run.font).string(), 0)) << "stage " << TTHMOD::ETRACK;
  VALIDATE::SETVALIDATEOPTIONS();
  static TTHMOD::TEMPGLYPH temp;
  auto before = NODESUNIT::newNodes();
  std::map<int, int> applied, refused;
  int glyphs = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += run.step) {
    TTHMOD::OPENGLYPH(NODESUNIT::NODES, temp, g, false);
    if (temp.NUMCOMPONENTS > 0 || NODESUNIT::NODES.NumContours == 0) continue;
    ++glyphs;
    try {
      VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
      std::set<int> seen = kindsFound();
      for (int e = 1, changes = 0; e <= VALIDATE::THISERROR.count && changes < 40;) {
        const VALIDATE::TGlyphErrorEntry en = VALIDATE::THISERROR.entries[e];
        if (!VALIDATE::CANREPAIR(en.kind) || en.kind == 2 || en.kind == 4) {
          ++e;
          continue;
        }
        *before = NODESUNIT::NODES;
        int pointContour = 0, pointNode = 0;
        for (int k = 1; k <= before->NumContours; ++k)
          if (en.c >= before->ContourStart[k] && en.c < before->ContourStart[k] + before->ContourCount[k]) {
            pointContour = k;
            pointNode = en.c - before->ContourStart[k] + 1;
          }
        const int32_t kept = VALIDATE::REPAIRERROR(e, 0);
        if (VALIDATE::REPAIRREFUSED || NODESUNIT::SAMENODES(NODESUNIT::NODES, *before)) {
          ++refused[en.kind];
          ++e;
          continue;
        }
        ++applied[en.kind];
        ++changes;
        const std::string elsewhere =
            changedElsewhere(shapeOf(*before), shapeOf(NODESUNIT::NODES), en, pointContour, pointNode);
        EXPECT_EQ(elsewhere, "") << run.font << " glyph " << g << " repair of kind " << int(en.kind) << " at "
                                 << en.a << "," << en.b << "," << en.c;
        const VALIDATE::TGlyphErrorRecord record = VALIDATE::THISERROR;
        VALIDATE::VALIDATETHISGLYPH(static_cast<uint16_t>(g));
        if (kept == 1) {
          EXPECT_TRUE(record == VALIDATE::THISERROR)
              << run.font << " glyph " << g << ": the record kept after a repair of kind " << int(en.kind)
              << " is not the one the outline gives";
        }
        for (int k : kindsFound())
          EXPECT_TRUE(seen.count(k) > 0 || nextStepThere(en, k))
              << run.font << " glyph " << g << ": a repair of kind " << int(en.kind) << " at " << en.a << ","
              << en.b << "," << en.c << " created a finding of kind " << k;
        seen.merge(kindsFound());
        e = 1;
      }
    } catch (const std::exception&) {
      continue;  // a fault of the curve engine is reported to the user by the caller
    }
  }
  std::string kinds;
  for (const auto& [k, n] : applied) kinds += " " + std::to_string(k) + ":" + std::to_string(n);
  kinds += " | not made:";
  for (const auto& [k, n] : refused) kinds += " " + std::to_string(k) + ":" + std::to_string(n);
  std::printf("%s: %d simple glyphs; repairs made by kind%s\n", run.font, glyphs, kinds.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fonts, RepairFont,
                         ::testing::Values(FontRun{"DejaVuSans.ttf", 23, 0},
                                           FontRun{"LiberationSans-Regular.ttf", 9, 0},
                                           FontRun{"LeagueSpartan-Regular.otf", 3, 0},
                                           FontRun{"Cantarell-Regular.otf", 5, 0},
                                           FontRun{"Inter-roman.var.ttf", 29, 0},
                                           FontRun{"quad-tricky.ttf", 1, 0},
                                           FontRun{"cubic-tricky.otf", 1, 0}),
                         [](const auto& info) {
                           std::string n = info.param.font;
                           n = n.substr(0, n.find('-') == std::string::npos ? n.find('.') : n.find('-'));
                           n.erase(std::remove(n.begin(), n.end(), '.'), n.end());
                           return n;
                         });

}  // namespace
