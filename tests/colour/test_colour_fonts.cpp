// Whole fonts with colour tables opened and saved: the tables written from the program's model
// against the source (fontTools), their renderings (FreeType, librsvg), fonts carrying several
// colour kinds, glyph deletion and glyph data files.
#include <gtest/gtest.h>

#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour_fixture.h"
#include "fontio/tthmod_gfsread.h"
#include "fontio/tthmod_gfswrite.h"
#include "fontio/tthmod_newfont.h"
#include "fontio/tthmod_sfntwriter.h"
#include "fontio/tthmod_tabledir.h"
#include "model/tthmod_linked.h"

namespace {

namespace fs = std::filesystem;
using namespace colourtest;

// One row of the round trip. An empty ppems leaves out the FreeType comparison, and step then has
// no effect; the tag "SVG " among the tags adds the librsvg comparison of the documents.
struct FontCase {
  const char* font;
  std::vector<std::string> tags;
  std::vector<unsigned> ppems;  // FreeType renderings compared at these sizes
  unsigned step;                // every step-th glyph is rendered
};


class ColourRoundTrip : public ::testing::TestWithParam<FontCase> {};

// Every glyph's FreeType rendering in a and b (glyph g of a against map(g) of b).
void expectSameRenderings(const fs::path& a, const fs::path& b, const std::vector<unsigned>& ppems, unsigned step,
                          int skip = -1) {
  FreeTypeFont fa(a), fb(b);
  // A failed ASSERT leaves this helper, not the test that called it. It has to come before the
  // loop because render() uses the face without testing it for null.
  ASSERT_TRUE(fa.ok() && fb.ok());
  // Counts the glyphs of a that came out as BGRA bitmaps. Two renderings that failed with the same
  // error, or that are both grey, compare equal too, so equality alone would pass fonts whose
  // colour is lost on both sides.
  int colourful = 0;
  for (unsigned ppem : ppems)
    for (long g = 0; g < fa.glyphs(); g += step) {
      if (g == skip) continue;
      // Glyphs above a removed one move down by one: with skip 2, glyph 1 is compared with 1 and
      // glyph 3 with 2. The test for skip >= 0 keeps the default -1 from shifting every glyph,
      // since each g is greater than -1.
      const unsigned to = skip >= 0 && g > skip ? unsigned(g - 1) : unsigned(g);
      const Rendering ra = fa.render(unsigned(g), ppem), rb = fb.render(to, ppem);
      EXPECT_EQ(ra, rb) << "glyph " << g << " at " << ppem << " ppem";
      colourful += ra.mode == FT_PIXEL_MODE_BGRA;
    }
  EXPECT_GT(colourful, 0) << "FreeType drew no glyph in colour";
}

// librsvg's rendering of every document of a against the one of the same glyph in b.
void expectSameDocuments(const fs::path& a, const fs::path& b, const fs::path& dir) {
  // The two fonts' documents go to separate folders and are paired by file name, so a document of
  // b cannot overwrite its partner from a.
  const fs::path da = dir / "docs-a", db = dir / "docs-b";
  fs::create_directories(da);
  fs::create_directories(db);
  ASSERT_EQ(oracle({"svgdocs", a.string(), da.string()}), "OK");
  ASSERT_EQ(oracle({"svgdocs", b.string(), db.string()}), "OK");
  int n = 0;
  for (const auto& e : fs::directory_iterator(da)) {
    if (!fs::exists(db / e.path().filename())) continue;  // a deleted glyph's document
    const auto ra = renderDocument(e.path()), rb = renderDocument(db / e.path().filename());
    // renderDocument gives an empty vector when a document does not load, and two empty vectors
    // are equal. Asking for at least one pixel with alpha makes the next comparison mean
    // something.
    EXPECT_GT(painted(ra), 0u) << e.path().filename();
    EXPECT_EQ(ra, rb) << e.path().filename();
    ++n;
  }
  // Guards against a run in which each document was passed over as deleted, or none was written at
  // all.
  EXPECT_GT(n, 0);
}

TEST_P(ColourRoundTrip, RewrittenTablesEqualTheSource) {
  const FontCase& c = GetParam();
  zelktest::TempDir dir;
  const fs::path src = zelktest::fontPath(c.font), out = dir / "out.ttf";
  ASSERT_TRUE(openFont(src)) << "stage " << TTHMOD::ETRACK;
  // Set after openFont, not before: openFont goes through initProgram, which puts the flag back to
  // false. The same reset keeps a test that stopped at a failed ASSERT from leaving the flag on
  // for the next font opened.
  COLOURMOD::FORCEREWRITE = true;
  ASSERT_TRUE(saveFont(out)) << "stage " << TTHMOD::ETRACK;
  COLOURMOD::FORCEREWRITE = false;
  // The oracle takes its mode first, then the two fonts, then the tags to compare.
  std::vector<std::string> args = {"ttx", src.string(), out.string()};
  args.insert(args.end(), c.tags.begin(), c.tags.end());
  EXPECT_EQ(oracle(args), "OK");
  if (!c.ppems.empty()) expectSameRenderings(src, out, c.ppems, c.step);
  // Table tags have four characters, so the trailing space of "SVG " is part of the name and the
  // search fails without it.
  if (std::find(c.tags.begin(), c.tags.end(), "SVG ") != c.tags.end()) expectSameDocuments(src, out, dir.path());
}

INSTANTIATE_TEST_SUITE_P(Fonts, ColourRoundTrip,
                         ::testing::Values(FontCase{"colr-v0.ttf", {"COLR", "CPAL"}, {48}, 1},
                                           FontCase{"colr-v1.ttf", {"COLR", "CPAL"}, {}, 1},
                                           FontCase{"TwemojiMozilla.ttf", {"COLR", "CPAL"}, {24}, 97},
                                           FontCase{"sbix-2strikes.ttf", {"sbix"}, {32, 64}, 1},
                                           FontCase{"svg-docs.ttf", {"SVG "}, {}, 1}),
                         [](const auto& info) {
                           // googletest takes only letters, digits and underscores in a test name,
                           // and each name must be unique: "sbix-2strikes.ttf" loses its
                           // extension, then its hyphen, and becomes "sbix2strikes".
                           std::string n = info.param.font;
                           n = n.substr(0, n.find('.'));
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

TEST(ColourTables, VersionOneColrIsCopiedAndItsLayersCannotBeEdited) {
  zelktest::TempDir dir;
  const fs::path src = zelktest::fontPath("colr-v1.ttf"), out = dir / "out.ttf";
  ASSERT_TRUE(openFont(src));
  EXPECT_EQ(ZELK3H::METRICS.COLOURKIND, ZELK3H::COLOUR_COLR);
  EXPECT_TRUE(COLOURMOD::COLRLOCKED());
  auto nodes = NODESUNIT::newNodes();
  COLOURMOD::GETCOLOURINFO(1, *nodes);
  zelktest::clearMessages();
  // A real change to the layers just read, so that SETCOLOURINFO has something to refuse. The
  // messages were cleared just before, so the one counted below comes from the refusal.
  nodes->ColourLayers.layerCount = 0;
  EXPECT_FALSE(COLOURMOD::SETCOLOURINFO(1, *nodes));
  EXPECT_EQ(zelktest::quietMessages().size(), 1u);
  COLOURMOD::FORCEREWRITE = true;
  ASSERT_TRUE(saveFont(out));
  // Compared byte for byte although FORCEREWRITE is on: version 1 data has to come through
  // unchanged even when tables are rewritten.
  EXPECT_EQ(zelktest::sfntTables(out)["COLR"], zelktest::fontTable("colr-v1.ttf", "COLR"));
  // A glyph appended at the end leaves every glyph id of the table as it was.
  TTHMOD::ADDNEWGLYPH();
  TTHMOD::NUMGLYPHS += 1;
  const fs::path more = dir / "more.ttf";
  ASSERT_TRUE(saveFont(more));
  COLOURMOD::FORCEREWRITE = false;
  EXPECT_EQ(zelktest::sfntTables(more)["COLR"], zelktest::fontTable("colr-v1.ttf", "COLR"));
}

// Removing glyphs from a font with COLR version 1 data: the table keeps version 1 with its glyph
// ids renumbered (base glyph, layer and clip records, the glyphs its paints draw), or, when a glyph
// that stays still draws a removed one, it is left out and named among the lost tables before the
// removal and at the save. The palettes stay. The source has clip boxes for A, B and C (one range).
struct VersionOneCase {
  const char* name;
  // The glyph ids removed, both ends included and counted from 0 for .notdef: 1 and 2 remove A and
  // B.
  uint16_t first, last;
  // True when the COLR table must survive renumbered, false when it must be dropped and named as
  // lost.
  bool kept;
};

// googletest finds this by argument lookup and prints the case's name in failures; without it the
// struct would be shown as raw bytes.
void PrintTo(const VersionOneCase& c, std::ostream* os) { *os << c.name; }

class VersionOneRemoval : public ::testing::TestWithParam<VersionOneCase> {};

// The COLR table of a font by glyph names, the glyphs of drop (names, comma-separated) left out.
const char* const COLRBYNAMES = R"PY(
import sys
from fontTools.ttLib import TTFont
def dump(path, drop):
    f = TTFont(path)
    if 'COLR' not in f: return 'no COLR'
    c = f['COLR']; t = c.table
    layers = t.LayerList.Paint if t.LayerList else []
    def paint(p):
        d = {k: v for k, v in vars(p).items() if isinstance(v, (int, float, str))}
        if p.Format == 1:
            d['layers'] = [paint(layers[i]) for i in range(p.FirstLayerIndex, p.FirstLayerIndex + p.NumLayers)]
        for k in ('Paint', 'SourcePaint', 'BackdropPaint'):
            if getattr(p, k, None) is not None: d[k] = paint(getattr(p, k))
        return d
    v0 = t.BaseGlyphRecordArray.BaseGlyphRecord if t.BaseGlyphRecordArray else []
    lr = t.LayerRecordArray.LayerRecord if t.LayerRecordArray else []
    clips = t.ClipList.clips if t.ClipList else {}
    return repr((c.version,
                 {r.BaseGlyph: paint(r.Paint) for r in t.BaseGlyphList.BaseGlyphPaintRecord if r.BaseGlyph not in drop},
                 {r.BaseGlyph: [(l.LayerGlyph, l.PaletteIndex) for l in lr[r.FirstLayerIndex:r.FirstLayerIndex + r.NumLayers]]
                  for r in v0 if r.BaseGlyph not in drop},
                 {g: (b.xMin, b.yMin, b.xMax, b.yMax) for g, b in clips.items() if g not in drop}))
src, out, drop = sys.argv[1], sys.argv[2], set(sys.argv[3].split(','))
a, b = dump(src, drop), dump(out, set())
print('same' if a == b else a + '\n' + b)
)PY";

TEST_P(VersionOneRemoval, RenumbersTheTableOrNamesItAsLost) {
  const VersionOneCase& c = GetParam();
  zelktest::TempDir dir;
  const fs::path src = dir / "clips.ttf", out = dir / "out.ttf";
  // Gives B and C the clip box of A, so that neighbouring glyphs share one box and removing B has
  // a range to split.
  const std::string clips = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
clips = f['COLR'].table.ClipList.clips
for g in ('B', 'C'): clips[g] = clips['A']
f.save(sys.argv[2])
)PY";
  bool ok = false;
  zelktest::runPython(clips, {zelktest::fontPath("colr-v1.ttf").string(), src.string()}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(openFont(src));
  // Indexed by glyph id, so the order must be the font's glyph order. Removing 1 to 2 gives drop
  // "A,B", the form the Python script splits at its commas.
  const std::vector<std::string> names = {".notdef", "A", "B", "C", "l_left", "l_right", "l_disc", "l_bar"};
  std::string drop;
  for (uint16_t g = c.first; g <= c.last; ++g) drop += (drop.empty() ? "" : ",") + names[g];
  // Exactly one entry is asked for, so a tag listed twice fails as well as a missing one. The
  // array of 5 holds a four-character tag and its terminating zero.
  auto named = [](const std::vector<TTHMOD::TTABLETYPE>& tags, const char (&tag)[5]) {
    return std::count(tags.begin(), tags.end(), TTHMOD::TAG(tag)) == 1;
  };
  // Asked before anything is removed: it must foretell the loss of COLR without recording it,
  // which the empty DROPPEDTABLES below confirms.
  const auto before = TTHMOD::DROPPEDBYREMOVAL(c.first, c.last, true);
  EXPECT_EQ(named(before, "COLR"), !c.kept);
  EXPECT_FALSE(named(before, "CPAL"));
  EXPECT_TRUE(TTHMOD::DROPPEDTABLES().empty());  // nothing removed yet
  const uint16_t count = TTHMOD::NUMGLYPHS;
  // The colour data is renumbered first, while the glyph count is still the one from before the
  // removal; REMOVEGLYPHS then takes out the glyphs themselves.
  COLOURMOD::REMOVECOLORGLYPHS(c.first, c.last, ZELK3H::METRICS.COLOURKIND, count);
  TTHMOD::REMOVEGLYPHS(c.first, c.last);
  EXPECT_EQ(named(TTHMOD::DROPPEDTABLES(), "COLR"), !c.kept);
  EXPECT_EQ(TTHMOD::DROPPEDTABLESNOTICE().find("COLR") != std::string::npos, !c.kept);
  ASSERT_TRUE(saveFont(out)) << "stage " << TTHMOD::ETRACK;
  const auto tables = zelktest::sfntTables(out);
  ASSERT_EQ(tables.count("CPAL"), 1u);
  EXPECT_EQ(tables.at("CPAL"), zelktest::fontTable("colr-v1.ttf", "CPAL"));
  if (c.kept) {
    // Glyph names stay the same when ids move, so both dumps agree if only the numbers changed.
    // The dropped names are left out of the source's base glyphs and clips only; the output is
    // dumped whole, so a leftover record would show.
    EXPECT_EQ(zelktest::runPython(COLRBYNAMES, {src.string(), out.string(), drop}), "same\n");
  } else {
    EXPECT_EQ(tables.count("COLR"), 0u);  // no empty version 0 table in its place
  }
  std::string report;
  EXPECT_EQ(zelktest::runCommand("ots-sanitize " + zelktest::shellQuote(out.string()), &report), 0) << report;
}

// The ids follow the names list of the test: 6 is l_disc, 5 is l_right and 7 is l_bar, each drawn
// by a glyph that stays.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, VersionOneRemoval,
    ::testing::Values(VersionOneCase{"APaintedGlyph", 2, 2, true},  // its clip range is split
                      VersionOneCase{"TwoPaintedGlyphs", 1, 2, true},
                      VersionOneCase{"AGlyphAPaintDraws", 6, 6, false},
                      VersionOneCase{"AGlyphALayerListPaintDraws", 5, 5, false},
                      VersionOneCase{"AVersionZeroLayer", 7, 7, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The renumbering follows offsets read from the font: cut short, with bytes changed or with a paint
// that reaches itself, the table is renumbered or refused, never read outside itself.
TEST(ColourTables, RenumberingVersionOneDataStaysInsideTheTable) {
  const std::vector<uint8_t> table = zelktest::fontTable("colr-v1.ttf", "COLR");
  // A COLR version 1 header takes 34 bytes, so the table must reach beyond it for the offsets read
  // further down.
  ASSERT_GT(table.size(), 34u);
  std::vector<uint8_t> whole = table;
  // The uncut table must be accepted; otherwise a function that refused everything would pass the
  // loop below. It works on a copy because the renumbering changes its argument in place.
  EXPECT_TRUE(COLOURMOD::RENUMBERCOLRV1(whole, 2, 2));
  for (size_t n = 0; n < table.size(); ++n) {
    std::vector<uint8_t> cut(table.begin(), table.begin() + std::ptrdiff_t(n));
    const std::vector<uint8_t> before = cut;
    if (!COLOURMOD::RENUMBERCOLRV1(cut, 2, 2)) EXPECT_EQ(cut, before) << n;  // refused: left as it was
  }
  uint32_t seed = 12345;
  // A fixed seed gives the same damaged tables on each run, so a failure can be repeated. The
  // product wraps at 32 bits, which unsigned arithmetic defines, and the callers shift the low
  // bits away because they repeat after short periods.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bad = table;
    for (int k = 0; k < 4; ++k) bad[(next() >> 8) % bad.size()] = uint8_t(next() >> 16);
    // The first glyph falls between 0 and 7, so it does not pass the last one, 7. The result is
    // not looked at, since damaged bytes may still form a usable table; what counts is that the
    // call returns.
    COLOURMOD::RENUMBERCOLRV1(bad, uint16_t((next() >> 8) % 8), 7);
  }
  // The first paint of the layer list made a PaintColrLayers holding that layer itself.
  std::vector<uint8_t> loop = table;
  // Offset 18 of the header holds the place of the layer list. The list starts with a 4-byte
  // count, then come paint offsets measured from the list's own start, so the first one is at
  // layers + 4.
  const uint32_t layers = zelk::getBE32(loop.data() + 18), paint = layers + zelk::getBE32(loop.data() + layers + 4);
  ASSERT_EQ(loop[paint], 10);  // a PaintGlyph of 6 bytes
  // Format 1, one layer, first layer index 0 in four bytes: 6 bytes in all, just the size of the
  // PaintGlyph they replace, so nothing else in the table moves. Layer 0 now draws layer 0, and a
  // walk that followed it blindly would not end.
  const uint8_t self[] = {1, 1, 0, 0, 0, 0};
  std::copy(std::begin(self), std::end(self), loop.begin() + paint);
  EXPECT_TRUE(COLOURMOD::RENUMBERCOLRV1(loop, 3, 3));
}

TEST(ColourTables, AFontWithThreeColourKindsKeepsThemAll) {
  zelktest::TempDir dir;
  const fs::path src = makeKindsFont(dir.path());
  ASSERT_TRUE(openFont(src));
  EXPECT_EQ(ZELK3H::METRICS.COLOURKIND, ZELK3H::COLOUR_SVG);
  // Reading the SVG documents left the sbix images in place.
  EXPECT_TRUE(fs::exists(COLOURSBIX::GETSBIXFILENAME(1, 32, 1)));
  EXPECT_TRUE(fs::exists(COLOURSVG::GETSVGFILENAME(2)));

  const fs::path kept = dir / "kept.ttf", rewritten = dir / "rewritten.ttf";
  // openFont left FORCEREWRITE off, so this save must give the four tables byte for byte. The
  // second save, with the flag on, is compared by content through the oracle.
  ASSERT_TRUE(saveFont(kept));
  const auto a = zelktest::sfntTables(src), b = zelktest::sfntTables(kept);
  for (const char* tag : {"COLR", "CPAL", "sbix", "SVG "}) {
    ASSERT_TRUE(b.count(tag)) << tag;
    EXPECT_EQ(b.at(tag), a.at(tag)) << tag;
  }
  COLOURMOD::FORCEREWRITE = true;
  ASSERT_TRUE(saveFont(rewritten));
  COLOURMOD::FORCEREWRITE = false;
  EXPECT_EQ(oracle({"ttx", src.string(), rewritten.string(), "COLR", "CPAL", "sbix", "SVG "}), "OK");
}

struct DeleteCase {
  // A leading '@' stands for the font built in the test's own folder instead of a file among the
  // test fonts.
  const char* font;
  std::vector<unsigned> ppems;
};

class DeleteGlyph : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteGlyph, RenumbersTheColourDataOfEveryKind) {
  zelktest::TempDir dir;
  const DeleteCase& c = GetParam();
  const fs::path src = c.font[0] == '@' ? makeKindsFont(dir.path()) : zelktest::fontPath(c.font);
  const fs::path out = dir / "out.ttf";
  ASSERT_TRUE(openFont(src));
  const uint16_t count = TTHMOD::NUMGLYPHS;
  COLOURMOD::REMOVECOLORGLYPHS(2, 2, ZELK3H::METRICS.COLOURKIND, count);
  TTHMOD::REMOVEGLYPHS(2, 2);
  ASSERT_TRUE(saveFont(out)) << "stage " << TTHMOD::ETRACK;
  EXPECT_EQ(oracle({"renumbered", src.string(), out.string(), "2"}), "OK");
  // Step 1 renders each glyph, and skip 2 leaves out the removed one and compares each later glyph
  // with the id one lower.
  if (!c.ppems.empty()) expectSameRenderings(src, out, c.ppems, 1, 2);
  if (zelktest::sfntTables(src).count("SVG ")) expectSameDocuments(src, out, dir.path());
}

INSTANTIATE_TEST_SUITE_P(Fonts, DeleteGlyph,
                         ::testing::Values(DeleteCase{"colr-v0.ttf", {48}}, DeleteCase{"sbix-2strikes.ttf", {32, 64}},
                                           DeleteCase{"svg-docs.ttf", {}}, DeleteCase{"@kinds", {}}),
                         [](const auto& info) {
                           // '@' is not allowed in a test name, so the built font gets a name of
                           // its own.
                           std::string n = info.param.font[0] == '@' ? "threekinds" : info.param.font;
                           n = n.substr(0, n.find('.'));
                           n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                           return n;
                         });

TEST(ColourTables, LayerEditsReachGlyphDataFilesAndFonts) {
  zelktest::TempDir dir;
  ASSERT_TRUE(openFont(zelktest::fontPath("colr-v0.ttf")));
  auto nodes = NODESUNIT::newNodes();
  ASSERT_TRUE(COLOURMOD::GETCOLOURINFO(1, *nodes));
  ASSERT_EQ(nodes->ColourLayers.layerCount, 2);
  // Layers count from 0, so this is the second, l_front. The -1 is written to the font as 65535,
  // the COLR value for the text colour, as the last check shows.
  nodes->ColourLayers.layers[1].palette = -1;  // the top layer paints in the foreground colour
  ASSERT_TRUE(COLOURMOD::SETCOLOURINFO(1, *nodes));
  // Palettes count from 0 but their entries from 1: palette 0, entry 1 is palettes[0][0] in
  // fontTools.
  COLOURMOD::SETCOLOUR(0, 1, COLOURMOD::MAKECOLOUR(10, 20, 30, 255));

  const fs::path gfs = dir / "edit.gfs", out = dir / "out.ttf";
  ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
  // Replaces the model, so the edits found after ADDGLYPHSEL must have come out of the glyph data
  // file and not from memory.
  ASSERT_TRUE(openFont(zelktest::fontPath("LiberationSans-Regular.ttf")));  // something else in between
  ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << "stage " << TTHMOD::ETRACK;
  ASSERT_TRUE(COLOURMOD::GETCOLOURINFO(1, *nodes));
  EXPECT_EQ(nodes->ColourLayers.layers[1].palette, -1);
  EXPECT_EQ(COLOURMOD::GETCOLOUR(0, 1), COLOURMOD::MAKECOLOUR(10, 20, 30, 255));
  ASSERT_TRUE(saveFont(out));
  const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print([(l.name, l.colorID) for l in f['COLR'].ColorLayers['A']], tuple(f['CPAL'].palettes[0][0]))
)PY";
  // fontTools gives a colour as blue, green, red, alpha, so 10, 20, 30 comes back as (30, 20, 10,
  // 255).
  EXPECT_EQ(zelktest::runPython(script, {out.string()}), "[('l_back', 0), ('l_front', 65535)] (30, 20, 10, 255)\n");
}

TEST(ColourTables, PicturesSurviveAGlyphDataFile) {
  zelktest::TempDir dir;
  for (const char* font : {"sbix-2strikes.ttf", "svg-docs.ttf"}) {
    ASSERT_TRUE(openFont(zelktest::fontPath(font)));
    const fs::path gfs = dir / "pictures.gfs", out = dir / "out.ttf";
    // Turned on again in each round because openFont switches it off; ADDGLYPHSEL does not go
    // through openFont, and the flag has to hold until the font is saved.
    COLOURMOD::FORCEREWRITE = true;
    ASSERT_TRUE(TTHMOD::SAVEGLYPHSEL(gfs.string(), 0, uint16_t(TTHMOD::NUMGLYPHS - 1), true));
    ASSERT_EQ(TTHMOD::ADDGLYPHSEL(false, gfs.string()), TTHMOD::GFS_READ) << font;
    ASSERT_TRUE(saveFont(out));
    COLOURMOD::FORCEREWRITE = false;
    EXPECT_EQ(oracle({"ttx", zelktest::fontPath(font).string(), out.string(), "sbix", "SVG "}), "OK") << font;
  }
}

}  // namespace

namespace {

TEST(ColourTables, VersionOnePalettesAreCopiedWhileUnedited) {
  zelktest::TempDir dir;
  const fs::path src = dir / "cpal1.ttf", kept = dir / "kept.ttf", edited = dir / "edited.ttf";
  const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
c = f['CPAL']
c.version = 1
c.paletteTypes = [1, 2]
c.paletteLabels = [0xFFFF, 0xFFFF]
c.paletteEntryLabels = [0xFFFF] * c.numPaletteEntries
f.save(sys.argv[2])
)PY";
  bool ok = false;
  zelktest::runPython(script, {zelktest::fontPath("colr-v0.ttf").string(), src.string()}, &ok);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(openFont(src));
  COLOURMOD::FORCEREWRITE = true;
  ASSERT_TRUE(saveFont(kept));
  // Nothing was edited, so the version 1 table with its types and labels must be copied whole,
  // even with FORCEREWRITE on.
  EXPECT_EQ(zelktest::sfntTables(kept)["CPAL"], zelktest::sfntTables(src)["CPAL"]);
  // Palette 1, entry 2 is palettes[1][1] in fontTools. One changed colour is enough for the table
  // to be written anew as version 0, without the types and labels.
  COLOURMOD::SETCOLOUR(1, 2, COLOURMOD::MAKECOLOUR(1, 2, 3, 255));
  ASSERT_TRUE(saveFont(edited));
  COLOURMOD::FORCEREWRITE = false;
  const std::string check = R"PY(
import sys
from fontTools.ttLib import TTFont
c = TTFont(sys.argv[1])['CPAL']
print(c.version, tuple(c.palettes[1][1]))
)PY";
  EXPECT_EQ(zelktest::runPython(check, {edited.string()}), "0 (3, 2, 1, 255)\n");
}

TEST(ColourTables, EachFontHasItsOwnPrivateImageFolder) {
  ASSERT_TRUE(openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  // A copy of the path, kept so that the old folder can still be looked for after the next font
  // has replaced it.
  const fs::path first = COLOURMOD::IMAGEFOLDER();
  EXPECT_EQ(first.parent_path(), zelk::privateTempDir());
  // The mask leaves just the read, write and execute bits, which must be the owner's alone.
  EXPECT_EQ(fs::status(first).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(first / "1_32.png"));
  ASSERT_TRUE(openFont(zelktest::fontPath("svg-docs.ttf")));
  // Opening another font must remove the folder of the one before, pictures included.
  EXPECT_FALSE(fs::exists(first));
  const fs::path second = COLOURMOD::IMAGEFOLDER();
  EXPECT_NE(second, first);
  EXPECT_TRUE(fs::exists(second / "3-4.svg"));
  EXPECT_FALSE(fs::exists(second / "1_32.png"));
}

}  // namespace
