// Deleting glyphs as Delete glyphs does, from a font with vertical metrics, a signature, layout
// tables and composites: the save keeps the vertical metrics of the glyphs that stay (each glyph's
// own entry, as a fontTools removal of the others gives them), names every table it leaves out,
// and gives a composite turned simple the box of its points. Composites of composites keep their
// drawing whichever level of them goes, in the saved font and through a glyph data file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_savefont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/kernst.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/tthmod_removal.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// What the command does once its range is chosen and answered Yes.
void deleteGlyphs(uint16_t first, uint16_t last) {
  const bool toEnd = last == TTHMOD::NUMGLYPHS - 1;
  ASSERT_EQ(TTHMOD::UNCOMPOSEREMOVED(first, last), "");
  if (toEnd) {
    TTHMOD::KERNTRUNCATE(first);
    TTHMOD::DELETEGLYPHS(first);
    TTHMOD::NUMGLYPHS = first;
  } else {
    TTHMOD::REMOVEGLYPHS(first, last);
  }
  TTHMOD::REMOVETABLES(!toEnd);
}

std::string tagList(const std::vector<TTHMOD::TTABLETYPE>& tags) {
  std::string s;
  for (const auto& t : tags) s += (s.empty() ? "" : ",") + std::string(t.data(), 4);
  return s;
}

// The saved font against its source less the glyphs `names` (comma-separated): the tables it
// lacks, whether every glyph kept has its source's vertical metrics and the vhea of them, whether
// every glyph's box is that of its points, and what ots-sanitize says.
const char* kCheck = R"PY(
import copy, subprocess, sys, tempfile, os
from fontTools.ttLib import TTFont
src, out, gone = TTFont(sys.argv[1]), TTFont(sys.argv[2]), set(sys.argv[3].split(','))
kept = [n for n in src.getGlyphOrder() if n not in gone]
parts = ['left out ' + ','.join(sorted(t for t in src.keys() if t not in out and t != 'GlyphOrder'))]
if 'vmtx' in out:
    want = [src['vmtx'][n] for n in kept]
    got = [out['vmtx'][n] for n in out.getGlyphOrder()]
    longs = out['vhea'].numberOfVMetrics
    parts.append('vmtx ' + ('as the source' if got == want else 'differs: %r' % [(a, b) for a, b in zip(want, got) if a != b][:3]))
    parts.append('vhea ' + ('fits' if 0 < longs <= len(got) else 'counts %d' % longs))
glyf = out['glyf']
off = []
for n in out.getGlyphOrder():
    g = glyf[n]
    if g.numberOfContours == 0:
        continue
    c = copy.deepcopy(g)
    c.recalcBounds(glyf)
    if (g.xMin, g.yMin, g.xMax, g.yMax) != (c.xMin, c.yMin, c.xMax, c.yMax):
        off.append(n)
parts.append('boxes ' + (','.join(off) + ' off' if off else 'of their points'))
with tempfile.TemporaryDirectory() as d:
    r = subprocess.run(['ots-sanitize', sys.argv[2], os.path.join(d, 'x')], capture_output=True, text=True)
parts.append('ots ' + ('passes' if r.returncode == 0 else r.stdout + r.stderr))
print('; '.join(parts))
)PY";

class DeleteGlyphs : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::initFontProgram(); }
  const fs::path source = zelktest::fontPath("fixtures/delete-vertical.ttf");
  zelktest::TempDir dir;
};

TEST_F(DeleteGlyphs, VerticalMetricsFollowTheGlyphsKeptAndEveryTableLeftOutIsNamed) {
  const struct {
    uint16_t first, last;
    const char* names;  // the glyphs deleted
    const char* named;  // the tables the question and the save name
    const char* report;
  } cases[] = {
      // E, the only component of Ecomp: Ecomp becomes simple, F and Fcomp move down
      {7, 7, "E", "DSIG,GSUB",
       "left out DSIG,GSUB; vmtx as the source; vhea fits; boxes of their points; ots passes"},
      // D gives the last long metric: the later glyphs keep their advance heights
      {5, 7, "D,Ecomp,E", "DSIG,GSUB",
       "left out DSIG,GSUB; vmtx as the source; vhea fits; boxes of their points; ots passes"},
      {3, 3, "B", "DSIG,GSUB",
       "left out DSIG,GSUB; vmtx as the source; vhea fits; boxes of their points; ots passes"},
      // the end of the font: the layout tables go, the signature stays with the layout state
      {10, 11, "Fcomp,H", "GSUB", "left out GSUB; vmtx as the source; vhea fits; boxes of their points; ots passes"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
    EXPECT_EQ(tagList(TTHMOD::DROPPEDBYREMOVAL(c.first, c.last, c.last != TTHMOD::NUMGLYPHS - 1)), c.named)
        << c.names;
    deleteGlyphs(c.first, c.last);
    EXPECT_EQ(tagList(TTHMOD::LOSTTABLES()), c.named) << c.names;
    const fs::path out = dir / "deleted.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << c.names;
    bool ok = false;
    EXPECT_EQ(zelktest::runPython(kCheck, {source.string(), out.string(), c.names}, &ok), std::string(c.report) + "\n")
        << c.names;
    EXPECT_TRUE(ok);
  }
}

// A glyph data file saved after a deletion holds the vertical metrics of the glyphs kept: the font
// opened from it saves them as the deletion left them.
TEST_F(DeleteGlyphs, GlyphDataFileKeepsTheVerticalMetricsOfTheGlyphsKept) {
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  deleteGlyphs(5, 7);
  const fs::path gfs = dir / "deleted.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  zelktest::initFontProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ);
  const fs::path out = dir / "reopened.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  bool ok = false;
  const std::string report = zelktest::runPython(kCheck, {source.string(), out.string(), "D,Ecomp,E"}, &ok);
  EXPECT_NE(report.find("vmtx as the source; vhea fits"), std::string::npos) << report;
  EXPECT_TRUE(ok);
}

// The glyphs kept against the source by fontTools (delete_drawing_compare.py): the lines of the
// glyphs that draw otherwise, then the composites left.
std::string drawingReport(const fs::path& source, const fs::path& saved, uint16_t first, uint16_t last) {
  std::ifstream script(fs::path(ZELK_SOURCE_DIR) / "tests" / "fontio" / "delete_drawing_compare.py", std::ios::binary);
  bool ok = false;
  const std::string report = zelktest::runPython(std::string(std::istreambuf_iterator<char>(script), {}),
                                                 {source.string(), saved.string(), std::to_string(first),
                                                  std::to_string(last)},
                                                 &ok);
  EXPECT_TRUE(ok) << report;
  return report;
}

// comma <- commamoved <- quoteleft (half turn) <- quotedblleft (twice); square <- moved <- turned
// (half turn) <- pair (twice), square after them; turned scaled in squeezed; tailed of tail and
// moved.
struct TNestedCase {
  uint16_t first, last;
  const char* composites;  // what stays composite
};
constexpr TNestedCase kNested[] = {
    // two levels above the square, which comes after it: pair and squeezed draw it through moved
    {7, 7, "composites: commamoved=comma quoteleft=commamoved quotedblleft=quoteleft+quoteleft moved=square "
           "small=square tailed=tail+moved\n"},
    // its users become simple; pair keeps turned, which now draws it by itself
    {6, 6, "composites: commamoved=comma quoteleft=commamoved quotedblleft=quoteleft+quoteleft pair=turned+turned "
           "small=square squeezed=turned+small\n"},
    // the square, after the composites of it
    {9, 9, "composites: commamoved=comma quoteleft=commamoved quotedblleft=quoteleft+quoteleft turned=moved "
           "pair=turned+turned squeezed=turned+small tailed=tail+moved\n"},
    // three levels of composites above the comma, cut at each level
    {3, 3, "composites: quotedblleft=quoteleft+quoteleft moved=square turned=moved pair=turned+turned small=square "
           "squeezed=turned+small tailed=tail+moved\n"},
    {4, 4, "composites: commamoved=comma moved=square turned=moved pair=turned+turned small=square "
           "squeezed=turned+small tailed=tail+moved\n"},
    {3, 8, "composites: small=square\n"},
};

TEST(DeleteNested, EveryGlyphKeptDrawsWhatItDrewWhicheverLevelGoes) {
  zelktest::initFontProgram();
  const fs::path source = zelktest::fontPath("fixtures/delete-nested.ttf");
  zelktest::TempDir dir;
  for (const TNestedCase& c : kNested) {
    ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
    deleteGlyphs(c.first, c.last);
    const fs::path out = dir / "deleted.ttf";
    TTHMOD::OUTPUTTYPE = 0;
    ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN) << c.first;
    EXPECT_EQ(drawingReport(source, out, c.first, c.last), c.composites) << c.first << "-" << c.last;
  }
}

// The glyph data file written after the deletion holds the simple glyphs it made: the font opened
// from it draws as the source did.
TEST(DeleteNested, GlyphDataFileKeepsTheDrawingOfCompositesMadeSimple) {
  zelktest::initFontProgram();
  const fs::path source = zelktest::fontPath("fixtures/delete-nested.ttf");
  zelktest::TempDir dir;
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  deleteGlyphs(7, 7);
  const fs::path gfs = dir / "deleted.gfs";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  zelktest::initFontProgram();
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ);
  const fs::path out = dir / "reopened.ttf";
  TTHMOD::OUTPUTTYPE = 0;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  EXPECT_EQ(drawingReport(source, out, 7, 7), kNested[0].composites);
}

}  // namespace
