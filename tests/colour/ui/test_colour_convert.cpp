// Conversion between colour kinds through the program's own command path (the glyph-wide run
// under the progress window), checked by ots-sanitize and by what FreeType and librsvg draw of the
// saved fonts against FreeType's drawing of the source.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/test_filecmds_support.h"
#include "app/zelk3_colourconv.h"
#include "app/zelk3_hooks.h"
#include "colour/colour_fixture.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/ui/dlg_colconvert.h"
#include "editor/dialog_script.h"

namespace {

namespace fs = std::filesystem;
using colourtest::FreeTypeFont;
using colourtest::Rendering;

constexpr int PPEM = 100;
constexpr int CANVAS = 2 * PPEM;  // the glyph origin at (PPEM / 2, 3 * PPEM / 2)

// A premultiplied B, G, R, A canvas.
using Canvas = std::vector<uint8_t>;

Canvas place(const Rendering& r) {
  Canvas c(size_t(CANVAS) * CANVAS * 4, 0);
  if (r.error) return c;
  for (int y = 0; y < r.rows; ++y)
    for (int x = 0; x < r.width; ++x) {
      const int cx = PPEM / 2 + r.left + x, cy = 3 * PPEM / 2 - r.top + y;
      if (cx < 0 || cy < 0 || cx >= CANVAS || cy >= CANVAS) continue;
      uint8_t* d = &c[(size_t(cy) * CANVAS + cx) * 4];
      if (r.mode == FT_PIXEL_MODE_BGRA) {
        std::copy_n(&r.pixels[(size_t(y) * r.width + x) * 4], 4, d);
      } else {
        d[3] = r.pixels[size_t(y) * r.width + x];  // grey coverage in black
      }
    }
  return c;
}

// librsvg's drawing of a glyph document at PPEM pixels per em; the foreground colour is black,
// as FreeType draws it.
Canvas drawDocument(const fs::path& file, int upm) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  for (size_t p; (p = text.find("context-fill")) != std::string::npos;) text.replace(p, 12, "#000000");
  Canvas c(size_t(CANVAS) * CANVAS * 4, 0);
  SVGRASTER::TPATHBOUNDS b;
  if (SVGRASTER::LoadSVGData(std::vector<uint8_t>(text.begin(), text.end()), upm, b) != 0) return {};
  SVGRASTER::RenderSVG(c.data(), CANVAS, CANVAS, PPEM / 2, 3 * PPEM / 2, PPEM * 10000 / upm, 0);
  SVGRASTER::UnloadSVG();
  return c;
}

struct Difference {
  double mean = 0;   // mean absolute channel difference over the pixels either drawing paints
  double colour = 0; // largest difference of the summed channels, as a share of the source's
  size_t painted = 0;
};

Difference compare(const Canvas& a, const Canvas& b) {
  Difference d;
  if (a.size() != b.size()) return {1e9, 1e9, 0};
  double sum = 0;
  double ta[4] = {}, tb[4] = {};
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i + 3] == 0 && b[i + 3] == 0) continue;
    ++d.painted;
    for (int k = 0; k < 4; ++k) {
      sum += std::abs(int(a[i + k]) - int(b[i + k]));
      ta[k] += a[i + k];
      tb[k] += b[i + k];
    }
  }
  d.mean = d.painted ? sum / (4.0 * d.painted) : 0;
  for (int k = 0; k < 4; ++k) d.colour = std::max(d.colour, std::abs(ta[k] - tb[k]) / std::max(ta[k], 1.0));
  return d;
}

// FreeType's grey drawing of a glyph's outline, colour tables left aside.
std::vector<uint8_t> plain(const fs::path& font, unsigned glyph) {
  FT_Library lib;
  FT_Face face;
  std::vector<uint8_t> out;
  FT_Init_FreeType(&lib);
  if (FT_New_Face(lib, font.c_str(), 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, PPEM);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      out = {uint8_t(face->glyph->bitmap_left), uint8_t(face->glyph->bitmap_top)};
      for (unsigned y = 0; y < b.rows; ++y) out.insert(out.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + b.width);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

class ColourConversion : public filecmdtest::FileCommands {
 protected:
  // Converts the open font to target and saves it as name; the saved font's path.
  fs::path convert(uint8_t target, const std::string& name) {
    if (target == ZELK3H::COLOUR_SBIX) {
      EXPECT_TRUE(DLG_COLCONVERT::READSTRIKES(std::to_string(PPEM)));
    }
    ZELK3H::METRICS.COLOURTARGET = target;
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    EXPECT_TRUE(ZELKMAIN::RUNCOLOURCONVERSION());
    EXPECT_EQ(ZELK3H::METRICS.COLOURKIND, target);
    boxes = box.calls();
    const fs::path out = tmp.path() / name;
    EXPECT_TRUE(ZELK3::SAVEFONTHERE(out.string()));
    std::string report;
    EXPECT_TRUE(otsPasses(out.string(), &report)) << name << ": " << report;
    return out;
  }

  // The message boxes of the last conversion (the question first).
  std::vector<zelktest::ScriptedMessageBox::Call> boxes;

  // Every colour glyph of the source drawn by FreeType, against the converted font's drawing.
  void expectSameDrawing(const fs::path& source, const fs::path& converted, uint8_t kind) {
    FreeTypeFont src(source), out(converted);
    ASSERT_TRUE(src.ok());
    ASSERT_TRUE(out.ok());
    fs::path docs;
    if (kind == ZELK3H::COLOUR_SVG) {
      docs = tmp.path() / ("docs-" + converted.stem().string());
      fs::create_directories(docs);
      ASSERT_EQ(colourtest::oracle({"svgdocs", converted.string(), docs.string()}), "OK");
    }
    const char* names[] = {"A", "B", "C"};
    for (unsigned g = 1; g <= 3; ++g) {
      const Canvas want = place(src.render(g, PPEM));
      Canvas got;
      if (kind == ZELK3H::COLOUR_SVG) {
        got = drawDocument(docs / (std::string(names[g - 1]) + ".svg"), 1000);
      } else {
        got = place(out.render(g, PPEM));
      }
      const Difference d = compare(want, got);
      EXPECT_GT(d.painted, 1000u) << names[g - 1];
      EXPECT_LT(d.mean, 4.0) << converted.filename() << " glyph " << names[g - 1];
      EXPECT_LT(d.colour, 0.02) << converted.filename() << " glyph " << names[g - 1];
    }
  }
};

TEST_F(ColourConversion, LayersBecomeDocumentsThenStrikesThenNothing) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  const fs::path source = zelktest::fontPath("colr-v0.ttf");
  const fs::path svg = convert(ZELK3H::COLOUR_SVG, "to-svg.ttf");
  expectSameDrawing(source, svg, ZELK3H::COLOUR_SVG);
  EXPECT_EQ(colourtest::oracle({"ttx", source.string(), svg.string(), "glyf", "hmtx"}), "OK");
  const fs::path sbix = convert(ZELK3H::COLOUR_SBIX, "svg-to-sbix.ttf");
  expectSameDrawing(source, sbix, ZELK3H::COLOUR_SBIX);
  EXPECT_FALSE(COLOURSVG::HASDATA());
  const fs::path none = convert(ZELK3H::COLOUR_NONE, "sbix-to-none.ttf");
  const auto tables = zelktest::sfntTables(none);
  for (const char* tag : {"COLR", "CPAL", "sbix", "SVG "}) EXPECT_EQ(tables.count(tag), 0u) << tag;
  // the outlines draw as they did without colour (the sbix font's image bounds are single points)
  for (unsigned g = 1; g <= 3; ++g) EXPECT_EQ(plain(source, g), plain(none, g)) << g;
}

TEST_F(ColourConversion, LayersBecomeStrikesStandingWhereTheLayersStood) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  const fs::path source = zelktest::fontPath("colr-v0.ttf");
  const fs::path sbix = convert(ZELK3H::COLOUR_SBIX, "to-sbix.ttf");
  expectSameDrawing(source, sbix, ZELK3H::COLOUR_SBIX);
  // each image's origin is where its drawing starts, in the strike's pixels
  const auto& b = COLOURSBIX::SBIXGLYPHS()[2];
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].kind, 1);
  EXPECT_EQ(b[0].tableoriginy, 10);  // B's layers start 100 units above the baseline
}

TEST_F(ColourConversion, LayersBecomeNothingAndAPlainFontBecomesLayered) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  const fs::path none = convert(ZELK3H::COLOUR_NONE, "to-none.ttf");
  const auto tables = zelktest::sfntTables(none);
  EXPECT_EQ(tables.count("COLR"), 0u);
  EXPECT_EQ(tables.count("CPAL"), 0u);
  // a plain font becomes a layered font with the default palette and no colour glyph yet
  ZELK3H::METRICS.COLOURTARGET = ZELK3H::COLOUR_COLR;
  EXPECT_TRUE(ZELKMAIN::RUNCOLOURCONVERSION());
  EXPECT_EQ(COLOURMOD::GETNUMPALETTES(), 1);
  EXPECT_EQ(COLOURMOD::NUMCOLOURS, 8);
  EXPECT_FALSE(COLOURMOD::ISCOLOURGLYPH(1));
}

TEST_F(ColourConversion, DocumentsBecomeNothing) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  const fs::path source = zelktest::fontPath("colr-v0.ttf");
  convert(ZELK3H::COLOUR_SVG, "to-svg.ttf");
  const fs::path none = convert(ZELK3H::COLOUR_NONE, "svg-to-none.ttf");
  const auto tables = zelktest::sfntTables(none);
  for (const char* tag : {"COLR", "CPAL", "sbix", "SVG "}) EXPECT_EQ(tables.count(tag), 0u) << tag;
  EXPECT_EQ(colourtest::oracle({"ttx", source.string(), none.string(), "glyf", "hmtx"}), "OK");
}

// Glyphs 3 and 4 share one document: every glyph with a document gets its images, each drawn
// from its own element.
TEST_F(ColourConversion, DocumentsSharedByGlyphsBecomeStrikes) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("svg-docs.ttf", files));
  const fs::path sbix = convert(ZELK3H::COLOUR_SBIX, "shared-to-sbix.ttf");
  const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
for strike in f['sbix'].strikes.values():
    print(strike.ppem, [g for g in range(len(order))
                        if order[g] in strike.glyphs and strike.glyphs[order[g]].graphicType == 'png '
                        and len(strike.glyphs[order[g]].imageData) > 0])
print('SVG ' in f)
)PY";
  EXPECT_EQ(zelktest::runPython(script, {sbix.string()}), "100 [1, 2, 3, 4]\nFalse\n");
  // FreeType draws each glyph in colour; those of the shared document in their own colours
  FreeTypeFont out(sbix);
  ASSERT_TRUE(out.ok());
  struct Colour {
    unsigned glyph;
    int channel;  // the strongest of blue, green, red
  };
  for (const Colour& c : {Colour{3, 2}, Colour{4, 1}}) {
    const Rendering r = out.render(c.glyph, PPEM);
    ASSERT_EQ(r.mode, FT_PIXEL_MODE_BGRA) << c.glyph;
    EXPECT_GT(colourtest::painted(r.pixels), 1000u) << c.glyph;
    double sum[3] = {};
    for (size_t i = 0; i + 3 < r.pixels.size(); i += 4)
      for (int k = 0; k < 3; ++k) sum[k] += r.pixels[i + k];
    EXPECT_EQ(std::max_element(sum, sum + 3) - sum, c.channel) << c.glyph;
  }
}

// Version 1 paints are not held as layers: converting them to documents or images is refused
// with a message before anything changes, and the font keeps its table.
TEST_F(ColourConversion, VersionOnePaintsAreNotConverted) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v1.ttf", files));
  for (const uint8_t target : {ZELK3H::COLOUR_SVG, ZELK3H::COLOUR_SBIX}) {
    SCOPED_TRACE(int(target));
    ZELK3H::METRICS.COLOURTARGET = target;
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    EXPECT_FALSE(ZELKMAIN::RUNCOLOURCONVERSION());
    EXPECT_EQ(ZELK3H::METRICS.COLOURKIND, ZELK3H::COLOUR_COLR);
    EXPECT_EQ(ZELK3H::METRICS.COLOURTARGET, ZELK3H::COLOUR_COLR);
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].caption, "Colour conversion");
  }
  const fs::path out = tmp.path() / "kept.ttf";
  ASSERT_TRUE(ZELK3::SAVEFONTHERE(out.string()));
  EXPECT_EQ(zelktest::sfntTables(out)["COLR"], zelktest::fontTable("colr-v1.ttf", "COLR"));
  EXPECT_EQ(zelktest::sfntTables(out)["CPAL"], zelktest::fontTable("colr-v1.ttf", "CPAL"));
}

// Accented letters whose layers are composites (one lending its metrics), in a variable font and
// in a static one: to documents and to images, every layer is drawn as FreeType draws the source
// (at the default location), the run asks its question and says nothing else, and composites stay
// composites with their flags. No glyph of the variable font is stored back: outlines, masters and
// metrics stay as they were (a static font's glyphs gain the bounds of their images).
struct TCompositeCase {
  const char* font;
  uint8_t target;
};

class CompositeLayers : public ColourConversion, public ::testing::WithParamInterface<TCompositeCase> {};

TEST_P(CompositeLayers, AreDrawnAndKept) {
  const std::string font = std::string("fixtures/") + GetParam().font;
  const fs::path source = zelktest::fontPath(font);
  filecmdtest::ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy(font, files));
  const fs::path out = convert(GetParam().target, "converted.ttf");
  ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
  EXPECT_EQ(boxes[0].caption, "Attention");
  EXPECT_EQ(colourtest::oracle({"drawn", source.string(), out.string(), std::to_string(PPEM)}), "OK");
  EXPECT_EQ(colourtest::oracle({"composites", source.string(), out.string()}), "OK");
  if (GetParam().target == ZELK3H::COLOUR_SVG || std::string(GetParam().font).starts_with("var-"))
    EXPECT_EQ(colourtest::oracle({"ttx", source.string(), out.string(), "glyf", "gvar", "hmtx", "HVAR", "fvar"}),
              "OK");
  if (GetParam().target != ZELK3H::COLOUR_SVG) {
    // E's image stands where its layers stand, from the side bearing of its glyph as stored
    EXPECT_EQ(colourtest::oracle({"placed", source.string(), out.string(), std::to_string(PPEM)}), "OK");
    return;
  }
  // each document draws its two layers, each in its own path
  const std::string script = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
for d in f['SVG '].docList:
    print(order[d.startGlyphID], d.data.count('<path'))
)PY";
  EXPECT_EQ(zelktest::runPython(script, {out.string()}), "Aacute 2\nE 2\n");
}

INSTANTIATE_TEST_SUITE_P(ToDocumentsAndStrikes, CompositeLayers,
                         ::testing::Values(TCompositeCase{"var-colr-composite.ttf", ZELK3H::COLOUR_SVG},
                                           TCompositeCase{"var-colr-composite.ttf", ZELK3H::COLOUR_SBIX},
                                           TCompositeCase{"colr-composite.ttf", ZELK3H::COLOUR_SVG},
                                           TCompositeCase{"colr-composite.ttf", ZELK3H::COLOUR_SBIX}),
                         [](const ::testing::TestParamInfo<TCompositeCase>& i) {
                           return std::string(std::string(i.param.font).starts_with("var-") ? "Variable" : "Static") +
                                  (i.param.target == ZELK3H::COLOUR_SVG ? "ToDocuments" : "ToStrikes");
                         });

// Documents whose shapes and groups have an opacity become images drawn as rsvg-convert draws the
// documents (a group's opacity applies to the group as a whole).
TEST_F(ColourConversion, DocumentsWithOpacityBecomeStrikes) {
  const std::string font = "fixtures/svg-opacity.ttf";
  filecmdtest::ScriptedFiles files;
  fs::create_directories(tmp / "fixtures");
  ASSERT_TRUE(openCopy(font, files));
  const fs::path out = convert(ZELK3H::COLOUR_SBIX, "opacity-to-sbix.ttf");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(colourtest::oracle({"drawn", zelktest::fontPath(font).string(), out.string(), std::to_string(PPEM)}),
            "OK");
}

// A glyph the run cannot convert (its document cannot be read) is named in one message at the end.
TEST_F(ColourConversion, GlyphsThatCannotBeConvertedAreNamedOnce) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("svg-docs.ttf", files));
  for (const uint16_t g : {1, 2}) {
    std::ofstream(COLOURSVG::GETSVGFILENAME(g), std::ios::trunc) << "<svg";
  }
  convert(ZELK3H::COLOUR_SBIX, "unreadable-to-sbix.ttf");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Colour conversion");
  EXPECT_NE(boxes[1].text.find("2 colour glyphs could not be converted"), std::string::npos) << boxes[1].text;
  EXPECT_NE(boxes[1].text.find("#1 "), std::string::npos) << boxes[1].text;
  EXPECT_NE(boxes[1].text.find("#2 "), std::string::npos) << boxes[1].text;
}

TEST_F(ColourConversion, AnsweringNoConvertsNothing) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  ZELK3H::METRICS.COLOURTARGET = ZELK3H::COLOUR_SVG;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDNO);
  EXPECT_FALSE(ZELKMAIN::RUNCOLOURCONVERSION());
  EXPECT_EQ(ZELK3H::METRICS.COLOURKIND, ZELK3H::COLOUR_COLR);
  EXPECT_EQ(ZELK3H::METRICS.COLOURTARGET, ZELK3H::COLOUR_COLR);
  EXPECT_TRUE(COLOURMOD::ISCOLOURGLYPH(1));
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].caption, "Attention");
}

// The conversion command where it converts nothing: cancelled, cancelled after a strike list out
// of order (its message taken), or a kind chosen and the question answered No. What the font holds
// (its font-wide data with the target kind a glyph data file keeps, the strike tables) stays as
// it was and nothing is marked; a conversion that runs marks the font.
TEST_F(ColourConversion, AConversionNotMadeChangesNothing) {
  filecmdtest::ScriptedFiles files;
  struct Case {
    const char* font;
    const char* radio;      // the kind chosen, or none
    const char* strikes;    // a strike list refused first, or none
    bool ok;                // OK (else Cancel)
    uint32_t answer;        // the answer to the question before the conversion (0: none asked)
    bool converts;
  } cases[] = {
      {"colr-v0.ttf", nullptr, nullptr, false, 0, false},
      {"colr-v0.ttf", "d_csvg", nullptr, true, WINDOWS2::IDNO, false},
      {"colr-v0.ttf", "d_capple", "64 32", false, 0, false},
      {"DejaVuSans.ttf", "d_capple", "64 32", false, 0, false},
      {"DejaVuSans.ttf", nullptr, nullptr, false, 0, false},
      {"DejaVuSans.ttf", nullptr, nullptr, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + (c.radio ? c.radio : "as shown") + (c.ok ? " OK" : " Cancel"));
    {
      zelktest::ScriptedMessageBox box;
      box.answer(WINDOWS2::IDNO);  // the font before: not saved
      ASSERT_TRUE(openCopy(c.font, files));
    }
    ZELK3::FONTEDITED = false;
    const std::string font = ZELK3::FONTSTATE();
    const uint32_t strikes = COLOURSBIX::NUMSTRIKES;
    zelktest::ScriptedMessageBox box;
    if (c.strikes) box.answer(WINDOWS2::IDOK);
    if (c.answer) box.answer(c.answer);
    editortest::whenModal([&c](QDialog* d) {
      auto* form = dynamic_cast<DLG_COLCONVERT::Tform_colconvert*>(d);
      ASSERT_NE(form, nullptr);
      if (c.radio) form->findChild<QRadioButton*>(c.radio)->setChecked(true);
      form->RadioClick();
      if (c.strikes) {
        form->d_cstrikes->setText(QString::fromLatin1(c.strikes));
        form->IDOKClick();  // refused: the dialog stays
        ASSERT_TRUE(form->isVisible());
      }
      if (c.ok)
        form->IDOKClick();
      else
        form->IDCANCELClick();
    });
    window->DISPATCH("hmConversion_4306Click");
    EXPECT_EQ(ZELK3::FONTEDITED, c.converts);
    if (c.converts) continue;
    EXPECT_TRUE(ZELK3::FONTSTATE() == font);
    EXPECT_EQ(COLOURSBIX::NUMSTRIKES, strikes);
    EXPECT_EQ(box.calls().size(), (c.strikes ? 1u : 0u) + (c.answer ? 1u : 0u));
  }
}

}  // namespace
