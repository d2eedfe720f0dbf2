// The composite boxes the save measures (head, hhea and each composite's glyf header) must be the
// boxes of the assembled outlines: every composite of a font is assembled point by point here and
// its box compared with what the save's measuring gives, for scaled, mirrored, stretched and
// rotated components, contours at the origin, coordinates that wrap, nested composites and parts
// drawn in by many composites. A composite placing a component by matched points is written to
// glyf as it came, with the box it came with: assembly puts that component at its own position,
// where renderers do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/nodesunit_record.h"
#include "model/nodesunit_transform.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_compose.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

void initProgram() { zelktest::initFontProgram(); }

// Composites of every kind of placement. Argument: the output path.
const char* kCompositeFont = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, GlyphCoordinates

def simple(contours):
    g = Glyph(); g.numberOfContours = len(contours)
    pts, flags, ends = [], [], []
    for c in contours:
        for (x, y, on) in c:
            pts.append((x, y)); flags.append(1 if on else 0)
        ends.append(len(pts) - 1)
    g.coordinates = GlyphCoordinates(pts); g.flags = bytearray(flags); g.endPtsOfContours = ends
    g.program = None
    from fontTools.ttLib.tables import ttProgram
    g.program = ttProgram.Program(); g.program.fromBytecode(b'')
    return g

def comp(parts):
    g = Glyph(); g.numberOfContours = -1; g.components = []
    for (name, x, y, transform) in parts:
        c = GlyphComponent(); c.glyphName = name; c.x, c.y = x, y
        c.flags = 0x4  # ROUND_XY_TO_GRID
        if transform is not None: c.transform = transform
        g.components.append(c)
    return g

def compPoints(name, first, second):
    g = comp([(name, 50, 60, [[0.5, 0], [0, 0.5]])])
    c = GlyphComponent(); c.glyphName = name; c.firstPt, c.secondPt = first, second; c.flags = 0
    g.components.append(c)
    return g

glyphs = {
    '.notdef': simple([[(0, 0, 1), (500, 0, 1), (500, 700, 1), (0, 700, 1)]]),
    'a': simple([[(101, 3, 1), (401, 3, 1), (401, 503, 1), (101, 503, 1)],
                 [(151, 53, 0), (351, 53, 0), (351, 453, 0), (151, 453, 0)]]),
    'odd': simple([[(-99, -77, 1), (301, -77, 0), (301, 233, 1), (35, 421, 0), (-99, 233, 1)]]),
    'dot': simple([[(0, 0, 1)]]),
    'big': simple([[(20001, 20001, 1), (30001, 20001, 1), (30001, 30001, 1)]]),
    'offs': simple([[(0, 200, 0), (200, 400, 0), (400, 200, 0), (200, 0, 0)]]),
}
glyphs['c_scale'] = comp([('a', 30, 40, [[0.5, 0], [0, 0.5]])])
glyphs['c_mirror'] = comp([('a', 500, 0, [[-1, 0], [0, 1]])])
glyphs['c_xy'] = comp([('a', -20, 10, [[0.7, 0], [0, 1.3]]), ('offs', 5, -7, [[0.25, 0], [0, -0.75]])])
glyphs['c_diag'] = comp([('odd', 3, 9, [[0.8, 0], [0, 1.2]])])
glyphs['c_rotate'] = comp([('a', 0, 0, [[0, 1], [-1, 0]])])
glyphs['c_origin'] = comp([('dot', 0, 0, [[0.5, 0], [0, 0.5]]), ('a', 200, 300, None)])
glyphs['c_zero'] = comp([('a', 0, 0, [[0, 0], [0, 0]]), ('offs', 300, 300, None)])
glyphs['c_wrap'] = comp([('big', 0, 0, [[1.5, 0], [0, 1.5]])])
glyphs['c_halves'] = comp([('odd', 1, -1, [[-0.5, 0], [0, 0.5]]), ('odd', -3, 5, [[0.5, 0], [0, -0.5]])])
glyphs['c_plain'] = comp([('a', 10, 20, None), ('offs', -30, 40, None)])
glyphs['c_nested'] = comp([('c_scale', 7, 11, [[0.5, 0], [0, 0.5]]), ('a', 0, 0, None)])
glyphs['c_inner'] = comp([('c_plain', 100, 0, None), ('odd', 0, 0, [[0.6, 0], [0, 0.6]])])
glyphs['c_points'] = compPoints('a', 2, 0)
order = list(glyphs)
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x41 + i: n for i, n in enumerate(order[1:])})
fb.setupGlyf(glyphs)
# The wrapping composite has no box a glyf header can hold: the bounds are set by hand.
w = glyphs['c_wrap']
w.xMin, w.yMin, w.xMax, w.yMax = 30001, 30001, 32767, 32767
fb.font.recalcBBoxes = False
fb.setupMaxp()
fb.setupHorizontalMetrics({n: (600, 0) for n in order})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'Boxes', 'styleName': 'Regular'})
fb.setupOS2()
fb.setupPost()
fb.save(sys.argv[1])
)PY";

// The box of every composite (0-based glyph number) as assembling it point by point gives it.
std::map<int, NODESUNIT::TBOUND> assembledBoxes() {
  std::map<int, NODESUNIT::TBOUND> boxes;
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  // Opening a composite can take over a component's metrics: they are put back afterwards.
  const std::vector<TTHMOD::THMETRIC> metrics(TTHMOD::HMTX.begin(), TTHMOD::HMTX.end());
  for (uint32_t g = 0; g < TTHMOD::NUMGLYPHS; ++g) {
    const TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[g];
    if (rec.numberOfContours() >= 0 && rec.components() == 0) continue;
    TTHMOD::OPENGLYPH(*nodes, *temp, int32_t(g), false);
    TTHMOD::COMPOSE(*temp, *nodes, int32_t(g + 1), 0, 9999);
    boxes[int(g)] = NODESUNIT::BOUNDS_GLYPHN(*nodes);
  }
  std::copy(metrics.begin(), metrics.end(), TTHMOD::HMTXW().begin());
  return boxes;
}

// Opens the font twice: once to assemble every composite, once to let the save measure them.
// matched: the composites that place a component by matched points.
void expectSaveBoxesMatchAssembly(const fs::path& font, size_t minComposites, const std::vector<int>& matched = {}) {
  initProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0)) << font << " stage " << TTHMOD::ETRACK;
  auto expected = assembledBoxes();
  ASSERT_GE(expected.size(), minComposites) << font;

  ASSERT_TRUE(TTHMOD::LOADFONT(font.string(), 0));
  for (int g : matched) expected[g] = TTHMOD::GLYPHDATA[g].box();
  TTHMOD::OUTPUTTYPE = 0;
  TTHMOD::CREATEHMTXMAXP();
  int differences = 0;
  for (const auto& [g, box] : expected) {
    const NODESUNIT::TBOUND got = TTHMOD::GLYPHDATA[g].box();
    if (got == box) continue;
    if (++differences <= 5)
      ADD_FAILURE() << font.filename() << " glyph " << g << ": measured (" << got.xMin << "," << got.yMin << ")-("
                    << got.xMax << "," << got.yMax << "), assembled (" << box.xMin << "," << box.yMin << ")-("
                    << box.xMax << "," << box.yMax << ")";
  }
  EXPECT_EQ(differences, 0) << font.filename();
}

TEST(SaveCompositeBoxes, EveryPlacementKindMatchesTheAssembledOutline) {
  zelktest::TempDir dir;
  const fs::path font = dir / "composites.ttf";
  bool ok = false;
  const std::string out = zelktest::runPython(kCompositeFont, {font.string()}, &ok);
  ASSERT_TRUE(ok) << out;
  expectSaveBoxesMatchAssembly(font, 13, {18});  // c_points
}

TEST(SaveCompositeBoxes, ManyScaledCompositesOfTheBenchmarkFontMatch) {
  zelktest::TempDir dir;
  const fs::path font = dir / "big.ttf";
  bool ok = false;
  const std::string script = "import runpy, sys\nsys.argv = ['make_big_font.py'] + sys.argv[1:]\n"
                             "runpy.run_path('" ZELK_SOURCE_DIR "/tools/make_big_font.py', run_name='__main__')\n";
  const std::string out = zelktest::runPython(script, {font.string(), "1200"}, &ok);
  ASSERT_TRUE(ok) << out;
  expectSaveBoxesMatchAssembly(font, 100);
}

// The composites of the save benchmark's font: each of 64 parts drawn in by hundreds of
// composites, scaled by half and moved, as each composite's own box.
TEST(SaveCompositeBoxes, CompositesSharingScaledPartsMatch) {
  zelktest::TempDir dir;
  const fs::path font = dir / "composites.ttf";
  bool ok = false;
  const std::string script = "import runpy, sys\nsys.argv = ['make_composite_font.py'] + sys.argv[1:]\n"
                             "runpy.run_path('" ZELK_SOURCE_DIR "/bench/make_composite_font.py', run_name='__main__')\n";
  const std::string out = zelktest::runPython(script, {font.string(), "700"}, &ok);
  ASSERT_TRUE(ok) << out;
  expectSaveBoxesMatchAssembly(font, 700);
}

TEST(SaveCompositeBoxes, SharedFontsWithScaledComponentsMatch) {
  zelktest::TempDir dir;
  expectSaveBoxesMatchAssembly(zelktest::copyFont("quad-tricky.ttf", dir.path()), 1, {17});  // comp_pointmatch
  expectSaveBoxesMatchAssembly(zelktest::copyFont("Inter-roman.var.ttf", dir.path()), 1);
}

}  // namespace
