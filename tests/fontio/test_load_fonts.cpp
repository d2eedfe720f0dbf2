// Opening every TrueType font of the shared set and comparing what was read with fontTools
// reading the same file: glyph count, character map, glyph names, advances and side bearings,
// kerning pairs, and every glyph's outline or components as stored in the glyph store.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_tabledir.h"
#include "model/cmapex.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "test_load_util.h"

namespace {

// Prints one line per fact, led by a kind letter, with glyphs given by index and not by name.
// Contour lengths are differences of end points, and empty contours are dropped: end points 3, 3,
// 7 give 4 and 4. Component scales are printed as 2.14 fixed point, so 1 becomes 16384. A name is
// flagged custom only if it comes from a format 2 post table, is not a standard name, does not
// start with "glyph" and is not a seven-character "uni" name. Only the first kern subtable is
// read, and only in format 0.
const char* const kDump = R"PY(
import sys, re
from fontTools.ttLib import TTFont
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder
from fontTools.misc.fixedTools import floatToFixed as fl2fi
path = sys.argv[1]; face = int(sys.argv[2]) if len(sys.argv) > 2 else -1
f = TTFont(path, fontNumber=face) if face >= 0 else TTFont(path)
order = f.getGlyphOrder(); gid = {n: i for i, n in enumerate(order)}
out = []
out.append("N %d" % len(order))
post = f['post'] if 'post' in f else None
fmt2 = post is not None and post.formatType == 2.0
std = set(standardGlyphOrder)
hm = f['hmtx'].metrics
for i, n in enumerate(order):
    custom = fmt2 and n not in std and not re.match(r'^glyph', n) and not (len(n) == 7 and n.startswith('uni'))
    adv, lsb = hm[n]
    out.append("G %d %s %d %d %d" % (i, n, adv, lsb, 1 if custom else 0))
for code, n in sorted(f.getBestCmap().items()):
    out.append("C %d %d" % (code, gid[n]))
if 'kern' in f:
    t = f['kern'].kernTables[0]
    if getattr(t, 'format', None) == 0:
        for (l, r), v in t.kernTable.items():
            out.append("K %d %d %d" % (gid[l], gid[r], v))
if 'glyf' in f:
    glyf = f['glyf']
    for i, n in enumerate(order):
        g = glyf[n]
        ni = len(g.program.getBytecode()) if hasattr(g, 'program') else 0
        if g.isComposite():
            parts = []
            for c in g.components:
                x, y = (c.x, c.y) if hasattr(c, 'x') else (c.firstPt, c.secondPt)
                if hasattr(c, 'transform'):
                    (a, b), (cc, d) = c.transform
                else:
                    a, b, cc, d = 1, 0, 0, 1
                parts.append("%d %d %d %d %d %d %d %d" % (gid[c.glyphName], c.flags, x, y,
                             fl2fi(a, 14), fl2fi(b, 14), fl2fi(cc, 14), fl2fi(d, 14)))
            out.append("X %d %d %d %s" % (i, ni, len(parts), " ".join(parts)))
        elif g.numberOfContours > 0:
            prev = -1; counts = []
            for e in g.endPtsOfContours:
                if e - prev > 0: counts.append(e - prev)
                prev = e
            pts = " ".join("%d %d %d" % (x, y, fl & 1) for (x, y), fl in zip(g.coordinates, g.flags))
            out.append("S %d %d %d %s %s" % (i, ni, len(counts), " ".join(map(str, counts)), pts))
        else:
            out.append("E %d" % i)
print("\n".join(out))
)PY";

struct Case {
  const char* font;
  int face;  // 0 for a single font, else the collection face (1-based)
};

class LoadMatchesFontTools : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { loadtest::initReferenceData(); }
};

// Compares one simple glyph line: "S gid ninstr ncontours counts... (x y on)...".
void checkSimple(uint32_t g, std::istringstream& in) {
  int ninstr = 0, nc = 0;
  in >> ninstr >> nc;
  std::vector<int> counts(static_cast<size_t>(nc), 0);
  int total = 0;
  for (int& c : counts) { in >> c; total += c; }
  const TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[g];
  ASSERT_EQ(rec.numberOfContours(), nc) << "glyph " << g;
  EXPECT_EQ(rec.instructionLength(), ninstr) << "glyph " << g;
  EXPECT_EQ(rec.points(), total) << "glyph " << g;
  // The stored form must be the raw one, since the offsets below are worked out for its decoded
  // layout.
  ASSERT_EQ(loadtest::storeEntry(g)[0], TTHMOD::ENTRY_RAW) << "glyph " << g;
  const auto e = loadtest::decodedEntry(g);
  // The size is one lead byte, the instructions, a 2-byte count per contour, and 9 bytes per
  // point: one flag byte and two 4-byte coordinates. One contour of three points without
  // instructions takes 1 + 0 + 2 + 27 = 30 bytes.
  ASSERT_EQ(e.size(), size_t(1 + ninstr + 2 * nc + 9 * total)) << "glyph " << g;
  ASSERT_EQ(e[0], 1);
  // The instruction bytes are stepped over; only their number is compared.
  size_t pos = 1 + size_t(ninstr);
  std::vector<int> on;
  for (int c = 0; c < nc; ++c) {
    ASSERT_EQ(zelk::getLE16(&e[pos]), counts[size_t(c)]) << "glyph " << g << " contour " << c;
    pos += 2;
    // The flag bytes of a contour follow its count directly, while the coordinates come after the
    // last contour. The on-curve bits are therefore collected here and compared in the next loop.
    for (int j = 0; j < counts[size_t(c)]; ++j) on.push_back(e[pos++] & 1);
  }
  for (int j = 0; j < total; ++j) {
    int x = 0, y = 0, o = 0;
    in >> x >> y >> o;
    // Coordinates are little-endian and signed, so the casts are needed for negative values. They
    // are compared with fontTools' absolute positions without adding anything up.
    const int32_t sx = int32_t(zelk::getLE32(&e[pos])), sy = int32_t(zelk::getLE32(&e[pos + 4]));
    pos += 8;
    ASSERT_TRUE(sx == x && sy == y && on[size_t(j)] == o)
        << "glyph " << g << " point " << j << ": " << sx << "," << sy << "," << on[size_t(j)] << " expected " << x
        << "," << y << "," << o;
  }
}

// "X gid ninstr ncomp (gid flags x y m11 scale01 scale10 m22)..."
void checkComposite(uint32_t g, std::istringstream& in) {
  int ninstr = 0, n = 0;
  in >> ninstr >> n;
  const TTHMOD::TGLYPHDATA& rec = TTHMOD::GLYPHDATA[g];
  ASSERT_EQ(rec.components(), n) << "glyph " << g;
  EXPECT_EQ(rec.instructionLength(), ninstr) << "glyph " << g;
  const auto e = loadtest::storeEntry(g);
  // A composite entry is one lead byte, the instructions and 18 bytes per component, so two
  // components without instructions take 37 bytes.
  ASSERT_EQ(e.size(), size_t(1 + ninstr + 18 * n)) << "glyph " << g;
  for (int k = 0; k < n; ++k) {
    int gid = 0, flags = 0, x = 0, y = 0, a = 0, b = 0, c = 0, d = 0;
    in >> gid >> flags >> x >> y >> a >> b >> c >> d;
    NODESUNIT::TCOMP comp;
    std::copy_n(e.begin() + 1 + ninstr + 18 * k, 18, comp.raw.begin());
    const uint16_t f = comp.flags();
    // fontTools keeps only these flags of a component.
    EXPECT_EQ(f & 0x1E14, flags) << "glyph " << g << " component " << k;
    EXPECT_EQ(comp.glyph(), gid) << "glyph " << g << " component " << k;
    int ax = comp.arg1(), ay = comp.arg2();
    // Without this flag the arguments are point numbers, to be read as unsigned. With bit 0 set
    // they are 16-bit words, and the cast turns -1 into 65535. Otherwise both are packed in one
    // word, the first in the high byte: 0x05C8 gives 5 and 200.
    if (!(f & NODESUNIT::ARGS_ARE_XY_VALUES)) {  // point numbers are unsigned
      ax = (f & 1) ? uint16_t(comp.arg1()) : comp.rawBytes() >> 8;
      ay = (f & 1) ? uint16_t(comp.arg2()) : comp.rawBytes() & 0xFF;
    }
    EXPECT_EQ(ax, x) << "glyph " << g << " component " << k;
    EXPECT_EQ(ay, y) << "glyph " << g << " component " << k;
    EXPECT_EQ(comp.m11(), a) << "glyph " << g << " component " << k;
    EXPECT_EQ(comp.m21(), b) << "glyph " << g << " component " << k;  // the glyf scale01
    EXPECT_EQ(comp.m12(), c) << "glyph " << g << " component " << k;  // the glyf scale10
    EXPECT_EQ(comp.m22(), d) << "glyph " << g << " component " << k;
  }
}

TEST_P(LoadMatchesFontTools, EveryTableAgrees) {
  const Case& c = GetParam();
  bool ok = false;
  std::vector<std::string> args{zelktest::fontPath(c.font).string()};
  // Faces count from 1 here and in LOADFONT but from 0 in fontTools, so face 2 is passed as "1". A
  // single font passes no face at all.
  if (c.face > 0) args.push_back(std::to_string(c.face - 1));
  const std::string dump = zelktest::runPython(kDump, args, &ok);
  ASSERT_TRUE(ok) << dump;

  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath(c.font).string(), uint16_t(c.face))) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(TTHMOD::ETRACK, TTHMOD::STAGE_DONE);
  EXPECT_EQ(TTHMOD::ERRORL, 0);

  std::istringstream lines(dump);
  std::string line;
  // Pairs are gathered by left and right glyph and compared after the loop, so the order of the
  // stored pairs does not matter.
  std::map<std::pair<int, int>, int> kerns;
  int cmapCodes = 0;
  std::map<char, int> checked;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    char kind = 0;
    in >> kind;
    if (kind == 'N') {
      int n = 0;
      in >> n;
      ASSERT_EQ(TTHMOD::NUMGLYPHS, n);
    } else if (kind == 'G') {
      int g = 0, adv = 0, lsb = 0, custom = 0;
      std::string name;
      in >> g >> name >> adv >> lsb >> custom;
      // HMTX counts glyphs from 1, while the dump and GLYPHDATA count from 0; glyph 0 has its
      // metrics in HMTX[1].
      EXPECT_EQ(TTHMOD::HMTX[g + 1].advance(), adv) << "glyph " << g;
      EXPECT_EQ(TTHMOD::HMTX[g + 1].lsb(), lsb) << "glyph " << g;
      if (custom) {
        // Longer names are compared by their first 63 characters.
        EXPECT_EQ(ZELK3H::OTPS().name(g), name.substr(0, 63)) << "glyph " << g;
      }
    } else if (kind == 'C') {
      uint32_t code = 0;
      int g = 0;
      in >> code >> g;
      ++cmapCodes;
      // Code 0 belongs to the fixed first segment of the character map store (always glyph 0).
      if (code != 0) {
        EXPECT_EQ(TTHMOD::GETCMAPEX(code), g) << "code " << code;
      }
    } else if (kind == 'K') {
      int l = 0, r = 0, v = 0;
      in >> l >> r >> v;
      kerns[{l, r}] = v;
    } else if (kind == 'S') {
      uint32_t g = 0;
      in >> g;
      checkSimple(g, in);
    } else if (kind == 'X') {
      uint32_t g = 0;
      in >> g;
      checkComposite(g, in);
    } else if (kind == 'E') {
      uint32_t g = 0;
      in >> g;
      EXPECT_EQ(TTHMOD::GLYPHDATA[g].numberOfContours(), 0) << "glyph " << g;
      // A glyph without an outline still has an entry, made of a single byte.
      EXPECT_EQ(loadtest::storeEntry(g).size(), 1u) << "glyph " << g;
    }
    // A failed ASSERT in checkSimple or checkComposite only leaves that function, so without this
    // check the loop would go on to the next glyph.
    if (HasFatalFailure()) return;
    ++checked[kind];
  }
  // Every font has glyph, metric and map lines; TrueType fonts have outlines too.
  EXPECT_EQ(checked['G'], TTHMOD::NUMGLYPHS);
  // The script gives a glyf font one S, X or E line per glyph, so the sum shows that no outline
  // was left out of the comparison.
  EXPECT_EQ(checked['S'] + checked['X'] + checked['E'], TTHMOD::NUMGLYPHS);
  EXPECT_GT(cmapCodes, 0);
  // Equal counts, together with the lookup of each stored pair below, show that both sides hold
  // the same pairs as long as none is stored twice.
  ASSERT_EQ(KERNST::NUMKERNS, kerns.size());
  for (uint32_t k = 1; k <= KERNST::NUMKERNS; ++k) {
    const auto p = KERNST::KERNDATA[k].get();
    const auto it = kerns.find({p.left, p.right});
    ASSERT_NE(it, kerns.end()) << "pair " << k;
    EXPECT_EQ(p.value, it->second) << "pair " << k;
  }
  if (!kerns.empty()) {
    EXPECT_EQ(ZELK3H::METRICS.KERNSTATE, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharedFonts, LoadMatchesFontTools,
    ::testing::Values(Case{"quad-tricky.ttf", 0}, Case{"LiberationSans-Regular.ttf", 0}, Case{"DejaVuSans.ttf", 0},
                      Case{"NotoSansLycian-Regular.ttf", 0}, Case{"Inter-roman.var.ttf", 0},
                      Case{"TwemojiMozilla.ttf", 0}, Case{"var-2axes.ttf", 0}, Case{"colr-v0.ttf", 0},
                      Case{"colr-v1.ttf", 0}, Case{"sbix-2strikes.ttf", 0}, Case{"svg-docs.ttf", 0},
                      Case{"tt-collection.ttc", 1}, Case{"tt-collection.ttc", 2}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores and must be unique. The name is
      // cut at its first dot and other characters become underscores, so the second collection
      // case is tt_collection_face2. Without the face suffix both collection cases would get the
      // same name.
      std::string s = info.param.font;
      s = s.substr(0, s.find('.'));
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s + (info.param.face ? "_face" + std::to_string(info.param.face) : "");
    });

}  // namespace
