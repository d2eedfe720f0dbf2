// TrueType glyphs whose glyf record cannot be read (flags, coordinates, end points, instructions or
// components running past the record, a loca entry moved into another glyph's header, a contour
// count no glyph has): the font opens, each such glyph is named after opening and kept empty, the
// save writes it empty and names it, and other programs read the saved font whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fontio/tthmod_copycheck.h"
#include "fontio/tthmod_glyfread.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_core.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"
#include "test_load_util.h"

namespace {

namespace fs = std::filesystem;
using loadtest::FontBytes;

class GlyfDamage : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  fs::path save(const std::string& name) {
    TTHMOD::OUTPUTTYPE = 0;
    const fs::path out = dir_ / name;
    EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
    return out;
  }
  zelktest::TempDir dir_;
};

// The saved font SAVED against the damaged SOURCE, the glyphs named as damaged given as "3,4":
// ots-sanitize passes SAVED and fontTools reads every glyph of it; the named glyphs are empty in
// SAVED; every other glyph holds the outline (or components) fontTools reads from SOURCE; every
// glyph fontTools cannot read from SOURCE is among those named. Prints "OK" or the differences.
constexpr const char* COMPARE = R"PY(
import io, logging, subprocess, sys
from fontTools.ttLib import TTFont
logging.disable(logging.CRITICAL)
src, saved, named = sys.argv[1], sys.argv[2], {int(g) for g in sys.argv[3].split(",")}
problems = []
r = subprocess.run(["ots-sanitize", saved, saved + ".ots"], capture_output=True, text=True)
if r.returncode != 0:
    problems.append("ots-sanitize: " + (r.stdout + r.stderr).strip()[-300:])
def outline(glyf, name):
    g = glyf[name]
    if g.isComposite():
        return [(c.glyphName, getattr(c, "x", None), getattr(c, "y", None), getattr(c, "firstPt", None))
                for c in g.components]
    if g.numberOfContours <= 0:
        return []
    coords, ends, _ = g.getCoordinates(glyf)
    return [list(coords), list(ends)]
s, t = TTFont(src, lazy=True), TTFont(saved)
sg, tg = s["glyf"], t["glyf"]
for i, name in enumerate(t.getGlyphOrder()):
    try:
        want = outline(sg, name)
    except Exception:
        want = None
        if i not in named:
            problems.append("glyph %d: fontTools cannot read it, and it is not named" % i)
    try:
        have = outline(tg, name)
    except Exception as e:
        problems.append("glyph %d of the save cannot be read: %r" % (i, e))
        continue
    if i in named:
        if have:
            problems.append("glyph %d is named but not written empty" % i)
    elif have != want:
        problems.append("glyph %d differs" % i)
print("\n".join(problems) if problems else "OK")
)PY";

struct DamageCase {
  const char* what;
  const char* font;
  std::function<void(FontBytes&)> patch;  // none: the font as it comes
  std::vector<uint16_t> glyphs;           // the glyphs named, in glyph order
  const char* words;                      // what the notice says of the first
};

// The size of a component record with these flags.
uint32_t componentSize(uint16_t flags) {
  return 4 + ((flags & 0x01) ? 4 : 2) + ((flags & 0x08) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
}

// The offset of the flags of composite g's last component.
uint32_t lastComponentFlags(const FontBytes& f, uint32_t g) {
  uint32_t at = f.glyphOffset(g) + 10;
  while (f.u16(at) & 0x20) at += componentSize(f.u16(at));  // MORE_COMPONENTS
  return at;
}

// Composite g's last component announces another one.
void announceAnother(FontBytes& f, uint32_t g) {
  const uint32_t at = lastComponentFlags(f, g);
  f.put16(at, uint16_t(f.u16(at) | 0x20));
}

// quad-tricky.ttf: 0 .notdef (2 contours), 5 big_contour, 6 instr (10 bytes of instructions), 7
// square, 9 comp_bytes (square, then tri at byte arguments), 17 comp_pointmatch (the last glyph).
const std::vector<DamageCase>& damageCases() {
  static const std::vector<DamageCase> list = {
      {"flags repeating past the last point", "fixtures/glyf-flags-damaged.ttf", nullptr, {4},
       "the flags or coordinates of its 4 points run past the end of its data"},
      {"loca entry moved two bytes into the glyph's header", "fixtures/glyf-loca-shifted.ttf", nullptr, {3},
       "its 20 contour end points run past the end of its data"},
      {"decreasing end points", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.glyphOffset(0) + 12, 1); }, {0},
       "its contour 2 ends at point 1, before contour 1 ends (point "},
      {"contour count -2", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.glyphOffset(7), 0xFFFE); }, {7},
       "its contour count is -2 (a composite glyph's is -1)"},
      {"more contours than a glyph holds", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.glyphOffset(5), 1001); }, {5},
       "it has 1001 contours, more than the 1000 a glyph holds here"},
      {"instructions past the record", "quad-tricky.ttf",
       [](FontBytes& f) { f.put16(f.glyphOffset(6) + 10 + 2 * f.u16(f.glyphOffset(6)), 0x7FFF); }, {6},
       "its instructions (32767 bytes) run past the end of its data"},
      {"component beyond the font", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.glyphOffset(9) + 12, 500); }, {9},
       "its component 1 is glyph 500, which the font does not have"},
      {"last component announcing another, within glyf", "quad-tricky.ttf",
       [](FontBytes& f) { announceAnother(f, 9); }, {9},
       "its component 3 runs past the end of its data"},
      {"last component announcing another, at glyf's end", "quad-tricky.ttf",
       [](FontBytes& f) { announceAnother(f, 17); }, {17}, "its component 3 runs past the end of its data"},
      {"component glyph 65535", "quad-tricky.ttf", [](FontBytes& f) { f.put16(f.glyphOffset(10) + 12, 0xFFFF); }, {10},
       "its component 1 is glyph 65535, which no font has"},
      {"composite instructions longer than a composite keeps", "quad-tricky.ttf",
       [](FontBytes& f) {
         const uint32_t last = lastComponentFlags(f, 16);
         f.put16(last + componentSize(f.u16(last)), 4001);
       },
       {16}, "its instructions are 4001 bytes long, more than the 4000 a composite glyph keeps here"},
  };
  return list;
}

TEST_F(GlyfDamage, UnreadableGlyphsAreNamedKeptEmptyAndSavedEmpty) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.what);
    FontBytes f(c.font);
    if (c.patch) c.patch(f);
    const fs::path in = f.write(dir_, "in.ttf");
    ASSERT_TRUE(TTHMOD::LOADFONT(in.string(), 0)) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
    std::vector<uint16_t> named;
    for (const TTHMOD::TGLYFDAMAGE& d : TTHMOD::GLYFDAMAGE) named.push_back(d.glyph);
    EXPECT_EQ(named, c.glyphs);
    ASSERT_FALSE(named.empty());
    const uint16_t g = c.glyphs[0];
    const std::string line = "' (" + std::to_string(g) + "): ";
    const std::string notice = TTHMOD::OPENNOTICE();
    EXPECT_NE(notice.find(line + c.words), std::string::npos) << notice;
    // kept empty
    for (uint16_t d : c.glyphs) {
      EXPECT_EQ(TTHMOD::GLYPHDATA[d].numberOfContours(), 0);
      EXPECT_EQ(TTHMOD::GLYPHDATA[d].components(), 0);
      EXPECT_EQ(TTHMOD::GLYPHDATA[d].box(), NODESUNIT::TBOUND{});
    }

    const fs::path out = save("out.ttf");
    std::string list;
    for (uint16_t d : c.glyphs) list += (list.empty() ? "" : ",") + std::to_string(d);
    bool ok = false;
    const std::string report = zelktest::runPython(COMPARE, {in.string(), out.string(), list}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "OK\n");
    const std::string saved = TTHMOD::DAMAGEDSAVENOTICE();
    EXPECT_EQ(saved.rfind("Saved with one glyph written empty: its data could not be read when the font was opened", 0), 0u)
        << saved;
    EXPECT_NE(saved.find(line + c.words), std::string::npos) << saved;
    // the saved font opens without a word
    ASSERT_TRUE(TTHMOD::LOADFONT(out.string(), 0));
    EXPECT_TRUE(TTHMOD::GLYFDAMAGE.empty());
    EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
  }
}

// The composites that use a glyph kept empty, directly or through other composites, change with it
// (they are drawn without it): the notice names them after the glyphs themselves.
TEST_F(GlyfDamage, CompositesOfGlyphsKeptEmptyAreNamed) {
  // (quad-tricky.ttf's glyphs show the names of their codes: 7 F (square), 8 G (tri), 9 H (square and
  // tri), 10 I and 13 L (square twice), 11 J and 12 K (tri twice), 14 M (H and tri), 15 N (M), 16 O and
  // 17 P (square and tri))
  struct Case {
    std::vector<uint16_t> damaged;
    const char* named;  // nullptr: no composite uses them
  };
  const Case cases[] = {
      {{7},
       "kept empty, and saving writes it empty unless drawn again. The composite glyphs that use it are drawn without "
       "it: glyphs 'H' (9), 'I' (10), 'L' (13), 'M' (14), 'N' (15), "
       "'O' (16), 'P' (17)."},
      {{14}, "The composite glyph that uses it is drawn without it: glyph 'N' (15)."},
      {{7, 8, 9},
       "The composite glyphs that use them are drawn without them: glyphs 'I' (10), 'J' (11), "
       "'K' (12), 'L' (13), 'M' (14), 'N' (15), 'O' (16), "
       "'P' (17)."},
      {{4}, nullptr},
  };
  for (const Case& c : cases) {
    FontBytes f("quad-tricky.ttf");
    for (const uint16_t g : c.damaged) f.put16(f.glyphOffset(g), 0xFFFE);
    ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "in.ttf").string(), 0));
    ASSERT_EQ(TTHMOD::GLYFDAMAGE.size(), c.damaged.size());
    const std::string notice = TTHMOD::OPENNOTICE();
    if (c.named)
      EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    else
      EXPECT_EQ(notice.find("drawn without"), std::string::npos) << notice;
  }
}

// The notice names the first twelve damaged glyphs and counts the rest; a save names only the
// glyphs still empty as read: one drawn again since is written as drawn and not named.
TEST_F(GlyfDamage, FirstTwelveNamedAndGlyphsDrawnAgainNotNamedBySave) {
  FontBytes f("quad-tricky.ttf");
  const std::vector<uint16_t> damaged = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (uint16_t g : damaged) f.put16(f.glyphOffset(g), 0xFFFE);
  ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "in.ttf").string(), 0));
  ASSERT_EQ(TTHMOD::GLYFDAMAGE.size(), damaged.size());
  const std::string notice = TTHMOD::OPENNOTICE();
  EXPECT_EQ(notice.rfind("The font's TrueType outlines (glyf table) are damaged: the data of 14 glyphs cannot be read.\n\n", 0),
            0u)
      << notice;
  EXPECT_NE(notice.find("' (12): its contour count is -2 (a composite glyph's is -1)\n"), std::string::npos) << notice;
  EXPECT_EQ(notice.find("(13): "), std::string::npos) << notice;
  EXPECT_NE(notice.find("\nand 2 more glyphs\n\nEach is kept empty, and saving writes them empty unless drawn again."),
            std::string::npos)
      << notice;

  // glyph 7 drawn again, as the sound font has it
  auto n = NODESUNIT::newNodes();
  TTHMOD::TEMPGLYPH temp;
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("quad-tricky.ttf").string(), 0));
  TTHMOD::OPENGLYPH(*n, temp, 7, false);
  ASSERT_GT(n->NumPoints, 0);
  ASSERT_TRUE(TTHMOD::LOADFONT(f.write(dir_, "in.ttf").string(), 0));
  n->Changed = 1;
  TTHMOD::CLOSEGLYPH(*n, 7);
  ASSERT_GT(TTHMOD::GLYPHDATA[7].numberOfContours(), 0);
  save("out.ttf");
  const std::string saved = TTHMOD::DAMAGEDSAVENOTICE();
  EXPECT_EQ(saved.rfind("Saved with 13 glyphs written empty: their data could not be read", 0), 0u) << saved;
  EXPECT_EQ(saved.find("(7): "), std::string::npos) << saved;
  EXPECT_NE(saved.find("' (9): "), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nand 1 more glyph\n"), std::string::npos) << saved;
}

// Boxes apart from their glyphs' points (as icon fonts have them, which renderers place by) are
// no damage: the font opens without a word.
TEST_F(GlyfDamage, BoxesApartFromTheirPointsAreNoDamage) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/boxes-apart.ttf").string(), 0));
  EXPECT_TRUE(TTHMOD::GLYFDAMAGE.empty());
  EXPECT_EQ(TTHMOD::OPENNOTICE(), "");
}

// A loca table that runs backwards or past glyf cannot be read at all (other programs refuse the
// whole glyf table): the font is refused, the reason naming where.
TEST_F(GlyfDamage, LocaRunningBackwardsOrPastGlyfRefusesTheFont) {
  const struct {
    const char* what;
    std::function<void(FontBytes&)> patch;
    const char* said;
  } cases[] = {
      {"glyph 3 ending before it starts", [](FontBytes& f) { f.put16(f.table("loca").offset + 8, 0); },
       "Its loca table is damaged: the data of glyph 3 would end at byte 0 of the glyf table, before it starts (byte "},
      {"glyf shorter than loca's last offset", [](FontBytes& f) { f.put32(f.table("glyf").record + 12, 40); },
       "Its loca table is damaged: the glyphs' data would end at byte "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FontBytes f("quad-tricky.ttf");
    c.patch(f);
    EXPECT_FALSE(TTHMOD::LOADFONT(f.write(dir_, "in.ttf").string(), 0));
    EXPECT_EQ(TTHMOD::ETRACK, 9);
    EXPECT_EQ(TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK).rfind(c.said, 0), 0u) << TTHMOD::OPENFAILUREREASON(TTHMOD::ETRACK);
  }
}

}  // namespace
