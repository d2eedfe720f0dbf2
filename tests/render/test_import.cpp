// Glyph import from font files: outlines equal fontTools' drawing of the source glyph, scaled
// to the open font's em; the character cache; refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "render/freetypeint.h"
#include "render/freetypeint_import.h"
#include "render_support.h"

namespace {

using NODESUNIT::TNODES;

// fontTools' segments of every glyph, one line per glyph: "G index advance code n" then n
// segments "kind x0 y0 ... xn yn" (L line, Q quadratic, C cubic), the implied on-curve point
// between controls a and b at b + (a - b) / 2 truncated, as the outline record derives it, zero-length lines left out, the closing line added.
const char* const kSegments = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.basePen import BasePen
f = TTFont(sys.argv[1]); gs = f.getGlyphSet(); order = f.getGlyphOrder()
codes = {}
for c, n in sorted(f.getBestCmap().items(), reverse=True): codes[n] = c
# an implied node: from the control before it, half the way to the next, cut toward zero (as the editor places it)
def mid(a, b): return (a[0] + int((b[0] - a[0]) / 2), a[1] + int((b[1] - a[1]) / 2))
class P(BasePen):
    def __init__(s, gs):
        BasePen.__init__(s, gs); s.segs = []; s.start = None
    def _moveTo(s, p): s.start = p
    def _lineTo(s, p):
        a = s._getCurrentPoint()
        if a != p: s.segs.append(('L', a, p))
    def _curveToOne(s, a, b, c): s.segs.append(('C', s._getCurrentPoint(), a, b, c))
    def _qCurveToOne(s, a, b): s.segs.append(('Q', s._getCurrentPoint(), a, b))
    def qCurveTo(s, *pts):
        if pts[-1] is None:
            offs = list(pts[:-1]); start = mid(offs[-1], offs[0]); s._moveTo(start); s._cur = start
            pts = tuple(offs) + (start,)
        cur = s._getCurrentPoint(); offs = pts[:-1]
        for i, o in enumerate(offs):
            end = pts[-1] if i == len(offs) - 1 else mid(o, offs[i + 1])
            s.segs.append(('Q', cur, o, end)); cur = end
        s._cur = pts[-1]
    def _getCurrentPoint(s): return s._cur
    def moveTo(s, p): s._cur = p; s.start = p
    def lineTo(s, p): s._lineTo(p); s._cur = p
    def curveTo(s, *pts):
        s._curveToOne(*pts); s._cur = pts[-1]
    def closePath(s):
        if s.start is not None and s._cur != s.start: s.segs.append(('L', s._cur, s.start))
        s.start = None
    endPath = closePath
for i, n in enumerate(order):
    p = P(gs)
    try:
        gs[n].draw(p)
    except AttributeError:  # a component placed by point numbers: fontTools cannot draw it
        print("G %d %d %d -1" % (i, f['hmtx'][n][0], codes.get(n, 0))); continue
    out = ["G %d %d %d %d" % (i, f['hmtx'][n][0], codes.get(n, 0), len(p.segs))]
    for sg in p.segs:
        out.append(sg[0] + " " + " ".join("%g %g" % (q[0], q[1]) for q in sg[1:]))
    print("\n".join(out))
)PY";

// One drawing segment. v holds x, y pairs in drawing order with the start point first, so a line
// has 4 numbers, a quadratic 6 and a cubic 8. Both sides of the comparison use this order, which
// lets unmatched() compare them index by index.
struct Seg {
  char kind;
  std::vector<double> v;
};
// What the script reports for one glyph. code stays 0 when the character map has no entry for the
// glyph.
struct GlyphRef {
  bool drawn = true;  // fontTools could draw it
  int advance = 0;
  uint32_t code = 0;
  std::vector<Seg> segs;
};

// Runs the script on the font and reads its output word by word, so line ends carry no meaning.
// The result is indexed by glyph number because the script prints the glyphs in glyph order. A
// failed run is recorded as a test failure, but whatever was parsed is still returned.
std::vector<GlyphRef> referenceOf(const std::string& path) {
  bool ok = false;
  const std::string out = zelktest::runPython(kSegments, {path}, &ok);
  EXPECT_TRUE(ok);
  std::vector<GlyphRef> glyphs;
  std::istringstream in(out);
  std::string tag;
  while (in >> tag) {
    if (tag == "G") {
      // The printed index is read only to move past it; the position in the vector takes its
      // place.
      int i = 0, n = 0;
      GlyphRef g;
      in >> i >> g.advance >> g.code >> n;
      // A count of -1 marks a glyph the script could not draw. No segment lines follow it, so the
      // next word is again a G.
      g.drawn = n >= 0;
      glyphs.push_back(g);
      continue;
    }
    Seg s{tag[0], {}};
    // Two numbers per point: a line has 2 points, a quadratic 3 and a cubic 4, start point
    // included. A wrong count here would shift every later read.
    const int coords = tag == "L" ? 4 : tag == "Q" ? 6 : 8;
    for (int k = 0; k < coords; ++k) {
      double d = 0;
      in >> d;
      s.v.push_back(d);
    }
    glyphs.back().segs.push_back(s);
  }
  return glyphs;
}

// Our segments: quadratic through the nodes' quadratic controls, cubic through the handles.
std::vector<Seg> segmentsOf(const TNODES& n) {
  std::vector<Seg> segs;
  // Contours are numbered from 1, while ContourStart gives an index straight into the node arrays.
  for (int c = 1; c <= n.NumContours; ++c) {
    const int s = n.ContourStart[size_t(c)], cnt = n.ContourCount[size_t(c)];
    // cnt nodes give cnt - 1 pairs and no pair joins the last node to the first. A closed contour
    // therefore matches the source only if its last node repeats its first: a triangle takes 4
    // nodes for 3 segments.
    for (int k = s; k < s + cnt - 1; ++k) {
      const auto& a = n.Points[size_t(k)];
      const auto& b = n.Points[size_t(k) + 1];
      // The flag and the control point of a quadratic sit on the node where the segment starts.
      // The control is an absolute position and is used as it is.
      if (!n.IsCubic && (n.PointFlags[size_t(k)] & NODESUNIT::PF_CURVE)) {
        const auto& q = n.QControl[size_t(k)];
        segs.push_back({'Q', {double(a.x), double(a.y), double(q.x), double(q.y), double(b.x), double(b.y)}});
      } else if (n.IsCubic && (n.Control2[size_t(k)].x || n.Control2[size_t(k)].y || n.Control1[size_t(k) + 1].x ||
                               n.Control1[size_t(k) + 1].y)) {
        // Cubic handles are offsets from their own node, so the node is added back: a node at
        // (100, 0) with Control2 (20, 30) has its control at (120, 30). The segment takes the
        // outgoing handle of a and the incoming handle of b; when both are zero it counts as a
        // line.
        const auto& c1 = n.Control2[size_t(k)];
        const auto& c2 = n.Control1[size_t(k) + 1];
        segs.push_back({'C', {double(a.x), double(a.y), double(a.x + c1.x), double(a.y + c1.y), double(b.x + c2.x),
                              double(b.y + c2.y), double(b.x), double(b.y)}});
      } else if (!(a == b)) {
        // Two equal neighbouring nodes give no line, just as the script drops zero-length lines;
        // otherwise the segment counts would differ.
        segs.push_back({'L', {double(a.x), double(a.y), double(b.x), double(b.y)}});
      }
    }
  }
  return segs;
}

// Each of our segments matched to one of the source's of the same kind whose coordinates are
// within the allowed distance of ours (allowed(reference value)); the unmatched ones are returned.
template <class Allowed>
std::vector<Seg> unmatched(const std::vector<Seg>& ours, const std::vector<Seg>& theirs, Allowed allowed) {
  // A source segment can be used up only once, so a segment that occurs twice in ours needs two
  // partners in theirs.
  std::vector<bool> used(theirs.size(), false);
  std::vector<Seg> left;
  for (const Seg& o : ours) {
    bool found = false;
    for (size_t i = 0; i < theirs.size() && !found; ++i) {
      if (used[i] || theirs[i].kind != o.kind || theirs[i].v.size() != o.v.size()) continue;
      bool near = true;
      for (size_t k = 0; k < o.v.size() && near; ++k) near = std::abs(o.v[k] - theirs[i].v[k]) <= allowed(theirs[i].v[k]);
      // The first segment near enough is taken, not the nearest one, and setting found ends the
      // search.
      if (near) used[i] = found = true;
    }
    if (!found) left.push_back(o);
  }
  return left;
}

std::string describe(const std::vector<Seg>& segs) {
  std::ostringstream s;
  for (const Seg& g : segs) {
    s << g.kind;
    for (double d : g.v) s << ' ' << d;
    s << "; ";
  }
  return s.str();
}

class ImportExact : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportExact, EveryGlyphEqualsTheSourceDrawing) {
  const std::string path = zelktest::fontPath(GetParam()).string();
  FREETYPEINT::FTINIT();
  const uint16_t count = FREETYPEINT::LOADFONTFT(path);
  const std::vector<GlyphRef> ref = referenceOf(path);
  ASSERT_EQ(count, ref.size());
  auto n = NODESUNIT::newNodes();
  // With the address sanitizer on, a font of more than 200 glyphs is sampled at glyphs 0, 17, 34
  // and so on; otherwise each glyph is compared.
  int step = 1;
#if defined(__SANITIZE_ADDRESS__)
  step = count > 200 ? 17 : 1;
#endif
  // The counter runs on across tests in the same process, so only its increase over this loop is
  // checked.
  const uint32_t loadsBefore = FREETYPEINT::CMAPLOADS;
  for (int g = 0; g < count; g += step) {
    // The face is opened just to read the font's own em, which must be copied out before
    // FT_Done_Face frees the face.
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FREETYPEINT::FTLIBRARY(), path.c_str(), 0, &face), 0);
    const uint16_t upm = face->units_per_EM;
    FT_Done_Face(face);
    // size goes in as the em wanted and comes back as the em of the source. Asking for the
    // source's own em means no scaling, so coordinates can be compared exactly.
    uint16_t size = upm;
    // A start value other than 0, so that a code the call never wrote would show at glyph 0.
    uint32_t code = 99;
    ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, path, uint16_t(g), size), 0) << g;
    EXPECT_EQ(size, upm);
    EXPECT_EQ(code, g == 0 ? 0u : ref[size_t(g)].code) << g;
    EXPECT_EQ(n->AdvanceX, ref[size_t(g)].advance) << g;
    EXPECT_EQ(n->OriginX, 0);
    if (!ref[size_t(g)].drawn) continue;
    const std::vector<Seg> ours = segmentsOf(*n), &theirs = ref[size_t(g)].segs;
    // unmatched() looks only from ours to theirs. Together with equal counts, an empty result also
    // means that no source segment is left over.
    EXPECT_EQ(ours.size(), theirs.size()) << "glyph " << g;
    // whole-unit points exactly; a transformed component's fractional points within one unit
    const auto left = unmatched(ours, theirs, [](double r) { return r == std::floor(r) ? 0.0 : 0.999; });
    EXPECT_TRUE(left.empty()) << "glyph " << g << ": " << describe(left);
  }
  // the character map of one file is read once
  EXPECT_EQ(FREETYPEINT::CMAPLOADS, loadsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ImportExact,
                         ::testing::Values("quad-tricky.ttf", "cubic-tricky.otf", "LiberationSans-Regular.ttf"));

TEST(Import, ScaledToTheOpenFontsEmWithinOneUnit) {
  const std::string path = zelktest::fontPath("cubic-tricky.otf").string();
  FREETYPEINT::FTINIT();
  const uint16_t count = FREETYPEINT::LOADFONTFT(path);
  const std::vector<GlyphRef> ref = referenceOf(path);
  auto n = NODESUNIT::newNodes();
  for (int g = 1; g < count; ++g) {
    // Set anew for each glyph because the call overwrites it with the source's em, 1000. Kept
    // outside the loop, it would ask for an unscaled outline from the second glyph on.
    uint16_t size = 2048;
    uint32_t code = 0;
    ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, path, uint16_t(g), size), 0);
    EXPECT_EQ(size, 1000);
    // Going from an em of 1000 to 2048 multiplies by 2.048: an advance of 500 becomes 1024.
    EXPECT_NEAR(n->AdvanceX, ref[size_t(g)].advance * 2.048, 1.0);
    // every segment of ours has a segment of the source scaled by 2.048 within one unit (the
    // contours of an accented glyph may come in another order)
    const std::vector<Seg> ours = segmentsOf(*n);
    // A copy, since the coordinates are scaled in place below.
    std::vector<Seg> scaled = ref[size_t(g)].segs;
    bool curves = false;
    for (Seg& t : scaled) {
      curves = curves || t.kind == 'C';
      for (double& d : t.v) d *= 2.048;
    }
    // A glyph made of lines alone says nothing about the curve kind, so IsCubic is checked only
    // where the source has a cubic.
    if (curves) {
      EXPECT_EQ(n->IsCubic, 1) << g;
    }
    ASSERT_EQ(ours.size(), scaled.size()) << g;
    const auto left = unmatched(ours, scaled, [](double) { return 1.0; });
    EXPECT_TRUE(left.empty()) << "glyph " << g << ": " << describe(left);
  }
}

TEST(Import, CacheAndRefusals) {
  const std::string a = zelktest::fontPath("quad-tricky.ttf").string();
  const std::string b = zelktest::fontPath("cubic-tricky.otf").string();
  FREETYPEINT::FTINIT();
  EXPECT_EQ(FREETYPEINT::LOADFONTFT("/nonexistent/font.ttf"), 0);
  const uint16_t count = FREETYPEINT::LOADFONTFT(a);
  ASSERT_GT(count, 0);
  auto n = NODESUNIT::newNodes();
  // A marker value: if a refused call touched the record, the advance would no longer be 1234.
  n->AdvanceX = 1234;
  uint16_t size = 1000;
  uint32_t code = 0;
  // the glyph count itself is past the last glyph: nothing changes
  EXPECT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, a, count, size), 1);
  EXPECT_EQ(n->AdvanceX, 1234);
  EXPECT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, "/nonexistent/font.ttf", 1, size), 1);
  // Taken after the refused call on the missing path, so the unchanged count below also shows that
  // this failure did not cause the map of the first file to be read again.
  const uint32_t loads = FREETYPEINT::CMAPLOADS;
  ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, a, 1, size), 0);
  ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, a, 2, size), 0);
  EXPECT_EQ(FREETYPEINT::CMAPLOADS, loads);  // read by the first call on this file
  // Changing to another file costs exactly one more read of a character map.
  ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, b, 1, size), 0);
  EXPECT_EQ(FREETYPEINT::CMAPLOADS, loads + 1);
  ASSERT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, b, 0, size), 0);
  EXPECT_EQ(code, 0u);
}

TEST(Import, GlyphTooBigForTheOutlineRecordIsRefused) {
  // a TrueType font whose glyph 1 is one contour of 20,000 points
  const char* script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef", "big"])
fb.setupCharacterMap({65: "big"})
p = TTGlyphPen(None)
p.moveTo((0, 0))
for i in range(1, 20000):
    p.lineTo((i % 1000, (i // 1000) * 40 + (i % 2) * 20))
p.closePath()
e = TTGlyphPen(None).glyph()
fb.setupGlyf({".notdef": e, "big": p.glyph()})
fb.setupHorizontalMetrics({".notdef": (500, 0), "big": (1000, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Big", "styleName": "Regular"})
fb.setupOS2(); fb.setupPost()
fb.save(sys.argv[1])
print("OK")
)PY";
  zelktest::TempDir dir;
  const std::string path = (dir / "big.ttf").string();
  bool ok = false;
  // The script prints OK only after the font is saved, so finding it proves the file was written.
  ASSERT_NE(zelktest::runPython(script, {path}, &ok).find("OK"), std::string::npos);
  FREETYPEINT::FTINIT();
  // The font itself loads, with .notdef and the big glyph counted; the refusal comes only when
  // glyph 1 is asked for.
  ASSERT_EQ(FREETYPEINT::LOADFONTFT(path), 2);
  auto n = NODESUNIT::newNodes();
  n->AdvanceX = 42;
  uint16_t size = 1000;
  uint32_t code = 0;
  EXPECT_EQ(FREETYPEINT::LOADGLYPHFT(*n, code, path, 1, size), 1);
  EXPECT_EQ(n->AdvanceX, 42);
  // No points may remain from an outline that was refused partway.
  EXPECT_EQ(n->NumPoints, 0);
}

}  // namespace
