// A named instance of a variable font whose composites nest deep, each level made of copies of the
// next: drawn out, it keeps every contour of every glyph where an outline holds them (against
// fontTools' instancer), and where one does not, or where the nesting or the copies pass what a
// composite glyph can have, the export is refused naming the glyph and the limit as a save of the
// font names it, and writes nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_glyfwrite.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_savereport.h"
#include "model/bytes.h"
#include "model/tthmod_compcuts.h"
#include "support/glyph_entries.h"
#include "var_support.h"

namespace {

using namespace vartest;

void expectSanitized(const fs::path& font, const zelktest::TempDir& dir) {
  std::string log;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(font.string()) + " " +
                                     zelktest::shellQuote((dir / "o.ttf").string()) + " 2>&1",
                                 &log),
            0)
      << log.substr(0, 2000);
}

// var-nested-fits.ttf: nest1 draws out 256 triangles through four levels of four copies each.
TEST(InstanceNesting, KeepsEveryOutlineOfCompositesFourLevelsDeep) {
  for (uint16_t k : {1, 2}) {
    SCOPED_TRACE(k);
    const fs::path source = zelktest::fontPath("fixtures/var-nested-fits.ttf");
    ASSERT_TRUE(openFont(source)) << "stage " << TTHMOD::ETRACK;
    const std::string location = instanceVariations(k);  // before the instance replaces the font
    zelktest::TempDir dir;
    const fs::path ttf = dir / "instance.ttf";
    ASSERT_NO_FATAL_FAILURE(saveInstance(k, dir, ttf));
    expectSanitized(ttf, dir);
    bool ok = false;
    const std::string report =
        zelktest::runPython(testScript("instance_outlines_compare.py"),
                            {source.string(), ttf.string(), location}, &ok);
    ASSERT_TRUE(ok) << report;
    EXPECT_EQ(report, "OK\n");
  }
}

// A composite of the font made to contain itself, as a damaged font may: the instance draws it
// without the component that closes the loop, as a save of the font writes it, and the composites
// using it keep the rest of its outline; the export names it. ots-sanitize passes the instance.
TEST(InstanceNesting, LeavesOutTheComponentClosingALoopAsTheSavesDo) {
  ASSERT_TRUE(openFont(zelktest::fontPath("fixtures/var-nested-fits.ttf"))) << "stage " << TTHMOD::ETRACK;
  constexpr int NEST2 = 5;  // four copies of nest3 (glyph 4), each of 16 triangles
  std::vector<uint8_t> e = zelktest::entryBytes(NEST2);
  const size_t at = 1 + TTHMOD::GLYPHDATA[NEST2].instructionLength() + 2;
  ASSERT_GE(e.size(), at + 2);
  ASSERT_EQ(zelk::getBE16(e.data() + at), 4);
  zelk::putBE16(e.data() + at, NEST2);  // its first copy becomes itself
  zelktest::putEntry(NEST2, e);
  ASSERT_EQ(TTHMOD::COMPONENTCUTS(), (std::vector<TTHMOD::TCOMPONENTCUT>{{NEST2, 1, true}}));

  zelktest::TempDir dir;
  const fs::path gfs = dir / "instance.gfs", ttf = dir / "instance.ttf";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 2, 0, true)) << TTHMOD::GFSSAVEFAILURETEXT(gfs.string());
  EXPECT_EQ(TTHMOD::COMPONENTCUTSNOTICE(),
            "These composite glyphs contained themselves through their components; the component that closed the "
            "loop was left out of the saved font: glyphs 5\r\n");
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ);
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, ttf.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  expectSanitized(ttf, dir);
  // the contours every glyph draws out: nest2 three copies of nest3, nest1 four of nest2
  const std::string script = R"PY(
import sys
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyphs = f.getGlyphSet()
for n in f.getGlyphOrder()[2:]:
    pen = DecomposingRecordingPen(glyphs)
    glyphs[n].draw(pen)
    print(n, sum(1 for op, _ in pen.value if op == 'closePath'))
)PY";
  bool ok = false;
  EXPECT_EQ(zelktest::runPython(script, {ttf.string()}, &ok), "tri 1\nnest4 4\nnest3 16\nnest2 48\nnest1 192\n");
  EXPECT_TRUE(ok);
}

struct Refusal {
  const char* font;
  std::string reason;       // why the instance is refused
  std::string ttf, otf;     // why a save of the font as .ttf or .otf is refused ("": it is written)
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.font; }

class InstanceNestingRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(InstanceNestingRefused, NamingTheGlyphAndTheLimitAsTheSaves) {
  const Refusal& c = GetParam();
  ASSERT_TRUE(openFont(zelktest::fontPath(std::string("fixtures/") + c.font))) << "stage " << TTHMOD::ETRACK;
  zelktest::TempDir dir;
  for (uint16_t k : {1, 2}) {
    const fs::path gfs = dir / ("instance" + std::to_string(k) + ".gfs");
    EXPECT_FALSE(TTHMOD::SAVEGLYPHSEL(gfs.string(), k, 0, true));
    EXPECT_EQ(TTHMOD::GFSSAVESTOP, c.reason);
    EXPECT_EQ(TTHMOD::GFSSAVEFAILURETEXT(gfs.string()), "Could not save file: " + c.reason + ".\n" + gfs.string());
    EXPECT_FALSE(fs::exists(gfs));
  }
  // the font's own saves, which word the same limits alike
  for (const auto& [type, why] : {std::pair{0, c.ttf}, std::pair{1, c.otf}}) {
    SCOPED_TRACE(type);
    const fs::path out = dir / (type == 0 ? "saved.ttf" : "saved.otf");
    TTHMOD::OUTPUTTYPE = type;
    const TTHMOD::TSAVERESULT result = TTHMOD::SAVEFONT(0, 0, out.string(), false, false);
    TTHMOD::OUTPUTTYPE = 0;
    if (why.empty()) {
      EXPECT_EQ(result, TTHMOD::TSAVERESULT::WRITTEN) << TTHMOD::SAVEFAILUREREASON();
      expectSanitized(out, dir);
    } else {
      EXPECT_EQ(result, TTHMOD::TSAVERESULT::FAILED);
      EXPECT_EQ(TTHMOD::SAVEFAILUREREASON(), why);
    }
  }
  // a failed export leaves nothing behind that the next one would take for its own
  EXPECT_TRUE(openFont(zelktest::fontPath("fixtures/var-nested-fits.ttf")));
  EXPECT_TRUE(TTHMOD::SAVEGLYPHSEL((dir / "fits.gfs").string(), 1, 0, true));
  EXPECT_EQ(TTHMOD::GFSSAVESTOP, "");
}

const std::string kOutline = " with its components it needs more than the 16000 points (implied ones counted) or "
                             "1000 contours an outline can have";
const std::string kDeep = "glyph #19 (B) nests composites 17 levels deep; a composite glyph can nest at most 16";
const std::string kFanout = "glyph #10 (nest2) comes to more than 65535 points with its components drawn in; a "
                            "composite glyph can have at most 65535";

INSTANTIATE_TEST_SUITE_P(
    Fonts, InstanceNestingRefused,
    ::testing::Values(
        // nest3 draws out 1,024 triangles: more contours than an outline holds, though a glyf
        // table holds the composite
        Refusal{"var-nested.ttf", "glyph #7 (nest3) cannot be drawn out into an outline of the instance:" + kOutline,
                "", "glyph #7 (nest3) cannot be drawn out into a charstring:" + kOutline},
        Refusal{"var-nested-deep.ttf", kDeep, kDeep, kDeep},
        Refusal{"var-nested-fanout.ttf", kFanout, kFanout, kFanout}),
    [](const auto& info) {
      std::string n = info.param.font;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
