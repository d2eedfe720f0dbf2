// The colour windows: the SVG document written from layers, the strike list and strike ppem
// dialogs, the palette and add-layer dialogs, and the colour layers window on a layered font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QSlider>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <sstream>

#include "app/test_filecmds_support.h"
#include "app/zelk3_colourconv.h"
#include "app/zelk3_hooks.h"
#include "colour/colour_fixture.h"
#include "colour/coloursbix.h"
#include "colour/coloursvg.h"
#include "colour/ui/dlg_colconvert.h"
#include "colour/ui/dlg_layer.h"
#include "colour/ui/dlg_palette.h"
#include "colour/ui/thlayers.h"
#include "model/nodesunit_core.h"
#include "render/freetypeint_preview.h"

namespace {

namespace fs = std::filesystem;
using COLOURMOD::MAKECOLOUR;

// Opens in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, so a missing document fails the comparison instead of throwing.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Appends one contour to arrays that count from 1. ContourStart is taken before the points go in,
// because the loop moves NumPoints on: after a first contour of three points, which starts at 1,
// the next one starts at 4. The tag ties the contour to its layer.
void addContour(NODESUNIT::TNODES& n, uint16_t tag, std::initializer_list<NODESUNIT::TPOINT> points) {
  const int c = ++n.NumContours;
  n.ContourStart[c] = uint16_t(n.NumPoints + 1);
  n.ContourCount[c] = uint16_t(points.size());
  n.ContourTag[c] = tag;
  for (const auto& p : points) n.Points[++n.NumPoints] = p;
}

// Layer entries are {glyph, palette entry} with the top layer first, while contour tags count from
// the bottom: tag 1 belongs to layers[2] and tag 2 to layers[1]. SETCOLOUR takes an entry counted
// from 0 and a palette counted from 1.
TEST(LayerDocument, EachLayerIsAPathInItsPaletteColour) {
  colourtest::initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  COLOURMOD::CREATEDEFAULTPALETTE();
  COLOURMOD::SETCOLOUR(0, 1, MAKECOLOUR(255, 0, 0, 255));
  COLOURMOD::SETCOLOUR(1, 1, MAKECOLOUR(0, 0, 255, 128));
  auto nodes = NODESUNIT::newNodes();
  addContour(*nodes, 1, {{100, 0}, {100, 700}, {0, 0}});
  addContour(*nodes, 2, {{50, -20}, {60, -20}});
  NODESUNIT::TCOLOURLAYERS layers;
  layers.flags = 1;
  layers.layerCount = 2;
  layers.layers[1] = {6, 1};  // the top layer: half-transparent blue
  layers.layers[2] = {5, 0};  // the bottom layer: red
  ASSERT_TRUE(COLOURMOD::CONVERT_LAYERSVG(*nodes, layers, 1000, 3));
  // The bottom layer is written first because SVG paints in document order. The y axis is flipped,
  // so the rise to 700 becomes l0,-700 and the start at y -20 becomes M50,20. Alpha 128 gives 128
  // / 255 = 0.502, and an opaque colour gets no fill-opacity.
  EXPECT_EQ(readText(COLOURSVG::GETSVGFILENAME(3)),
            "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\" id=\"glyph3\">"
            "<path fill=\"#FF0000\"  d=\"M100,0 l0,-700 l-100,700\" />"
            "<path fill=\"#0000FF\"  fill-opacity=\"0.502\"  d=\"M50,20 l10,0 \" />\n</svg>\n");
  EXPECT_NE(COLOURSVG::SVGGLYPHS()[3], 0);
  // the foreground colour: context-fill without opacity
  layers.layers[1] = {6, -1};
  ASSERT_TRUE(COLOURMOD::CONVERT_LAYERSVG(*nodes, layers, 1000, 3));
  EXPECT_NE(readText(COLOURSVG::GETSVGFILENAME(3)).find("<path fill=\"context-fill\"  d=\"M50,20"), std::string::npos);
  // two adjacent layers of one glyph keep their own colours
  layers.layers[1] = {5, 1};
  // Both layers now name glyph 5, so telling layers apart by glyph number alone would give them
  // one colour and lose the blue.
  ASSERT_TRUE(COLOURMOD::CONVERT_LAYERSVG(*nodes, layers, 1000, 3));
  EXPECT_NE(readText(COLOURSVG::GETSVGFILENAME(3)).find("#0000FF"), std::string::npos);
  // YTRAN writes the negated y. The negative of INT32_MIN does not fit in 32 bits, so the negation
  // has to be done in a wider type.
  EXPECT_EQ(COLOURMOD::YTRAN(INT32_MIN), "2147483648");
  COLOURMOD::CLEARCOLOURINFO();
}

// The argument is pixels per font unit, here ppem / 2048. The smaller the strike, the larger the
// factor, and it comes down to 1 for large strikes, where no extra samples are taken.
TEST(StrikeImages, OversamplingFollowsTheScale) {
  EXPECT_EQ(COLOURMOD::OVERSAMPLING(20 / 2048.0), 82);
  EXPECT_EQ(COLOURMOD::OVERSAMPLING(160 / 2048.0), 10);
  EXPECT_EQ(COLOURMOD::OVERSAMPLING(600 / 2048.0), 1);
}

// The rectangle is 10 units wide and runs from 600 above the baseline to 100 below it, since SVG y
// points down. The origin is therefore (100, -100) in font units, and each strike scales the
// vertical part by ppem / 1000.
TEST(StrikeImages, NarrowDrawingsBecomeHalfEmSquaresStandingAtTheirOrigin) {
  colourtest::initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  ZELK3H::METRICS.unitsPerEm = 1000;
  TTHMOD::GLYPHDATA[2] = TTHMOD::TGLYPHDATA{};
  {
    std::ofstream f(COLOURSVG::GETSVGFILENAME(2));
    f << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"100\" y=\"-600\" width=\"10\" height=\"700\"/></svg>";
  }
  // SBIX_PPEM counts strikes from 1, but the image records of a glyph count from 0: r[0] is the 20
  // ppem image and r[1] the 100 ppem one.
  COLOURSBIX::NUMSTRIKES = 2;
  COLOURSBIX::SBIX_PPEM[1] = 20;
  COLOURSBIX::SBIX_PPEM[2] = 100;
  ASSERT_TRUE(COLOURMOD::CONVERT_SVGAPPLE(1000, 2, true));
  const auto& r = COLOURSBIX::SBIXGLYPHS()[2];
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].originx, 100);
  EXPECT_EQ(r[1].originy, -100);
  EXPECT_EQ(r[1].tableoriginy, -10);  // the drawing's bottom, 100 units below the baseline, at 100 ppem
  // -100 units x 20 / 1000 = -2 pixels.
  EXPECT_EQ(r[0].tableoriginy, -2);
  EXPECT_EQ(r[1].tableoriginx, 0);  // the glyph's side bearing places the image's left edge
  // The conversion removes the SVG file it has rendered, which is why the same call fails when
  // repeated below.
  EXPECT_FALSE(fs::exists(COLOURSVG::GETSVGFILENAME(2)));
  // The width is checked after the sizes have been read for the glyph. Without the widening to
  // half an em, the 10 unit drawing would be only 1 pixel wide at 100 ppem.
  ASSERT_TRUE(COLOURSBIX::FI_GETSIZES_SBIX(2));
  EXPECT_EQ(COLOURSBIX::SBIXGLYPHS()[2][1].width, 50);  // round(500 x 0.1)
  // nothing to render
  EXPECT_FALSE(COLOURMOD::CONVERT_SVGAPPLE(1000, 2, true));
  COLOURMOD::CLEARCOLOURINFO();
}

// A value below its predecessor ends the reading as an error but keeps the strikes before it, so
// "20 2 80" leaves {20}. A leading 2 is merely too small and is passed over without an error. An
// empty item, from a trailing or doubled space, is an error too.
TEST(StrikeList, ValuesAscendAndOutOfRangeOnesAreSkipped) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<uint16_t> strikes;
  };
  const Case cases[] = {{"20 40 80", true, {20, 40, 80}}, {"20 2 80", false, {20}}, {"2 80", true, {80}},
                        {"300 ", false, {300}},           {"x", false, {}},          {"20  40", false, {20}}};
  for (const Case& c : cases) {
    // A new box for each case keeps the count to that case: one message for a refused list, none
    // for an accepted one.
    zelktest::ScriptedMessageBox box;
    EXPECT_EQ(DLG_COLCONVERT::READSTRIKES(c.text), c.ok) << c.text;
    ASSERT_EQ(COLOURSBIX::NUMSTRIKES, c.strikes.size()) << c.text;
    for (size_t i = 0; i < c.strikes.size(); ++i) EXPECT_EQ(COLOURSBIX::SBIX_PPEM[i + 1], c.strikes[i]);
    EXPECT_EQ(box.calls().size(), c.ok ? 0u : 1u) << c.text;
  }
}

TEST(StrikePpemDialog, AChangedStrikeKeepsItsPlace) {
  DLG_COLCONVERT::READSTRIKES("20 40 80");
  // A nonzero PPEM_INDEX edits that strike, counted from 1; 0 asks for a new one. It is set before
  // the form is built, since the form shows the strike's present value, 40, from the start.
  DLG_PPEM::PPEM_INDEX = 2;
  struct Case {
    const char* text;
    int32_t value;
    std::string message;
  };
  // An edited strike must stay strictly between its neighbours 20 and 80, hence 21 to 79.
  // Accepting the unchanged 40 gives PPEM_VALUE 0, meaning nothing to change. The -1 is only this
  // table's mark for a refused input.
  const Case cases[] = {{"50", 50, ""}, {"40", 0, ""}, {"20", -1, "Number out of range\n\r(21 to 79)"},
                        {"abc", -1, "Number out of range\n\r(21 to 79)"}};
  for (const Case& c : cases) {
    zelktest::ScriptedMessageBox box;
    DLG_PPEM::Tform_ppem form;
    EXPECT_EQ(form.dc_ppem->text(), "40");
    form.dc_ppem->setText(QString::fromLatin1(c.text));
    form.IDOKClick();
    if (c.value >= 0) {
      EXPECT_EQ(form.result(), QDialog::Accepted) << c.text;
      EXPECT_EQ(DLG_PPEM::PPEM_VALUE, c.value) << c.text;
    } else {
      ASSERT_EQ(box.calls().size(), 1u) << c.text;
      EXPECT_EQ(box.calls()[0].text, c.message);
    }
  }
  // a new strike: 6..2000, and no ppem twice
  DLG_PPEM::PPEM_INDEX = 0;
  zelktest::ScriptedMessageBox box;
  DLG_PPEM::Tform_ppem form;
  form.dc_ppem->setText("80");
  form.IDOKClick();
  ASSERT_EQ(box.calls().size(), 1u);
  EXPECT_EQ(box.calls()[0].text, "A strike with this ppem value already exists");
  // A refused value leaves the form usable, so the same one is tried again. Its messages add up in
  // one box, which is why the last is read here.
  form.dc_ppem->setText("5");
  form.IDOKClick();
  EXPECT_EQ(box.calls().back().text, "Number out of range");
  form.dc_ppem->setText("64");
  form.IDOKClick();
  EXPECT_EQ(DLG_PPEM::PPEM_VALUE, 64);
  COLOURSBIX::NUMSTRIKES = 0;
}

TEST(ConversionDialog, OffersTheKindsTheFontCanBecome) {
  ZELK3H::METRICS.COLOURKIND = ZELK3H::COLOUR_SVG;
  DLG_COLCONVERT::Tform_colconvert form;
  EXPECT_EQ(form.d_ccurrent->title(), "COLOUR SVG FONT");
  EXPECT_FALSE(form.d_clayer->isEnabled());
  EXPECT_FALSE(form.d_csvg->isEnabled());
  // With the current kind and the layered kind both disabled, the dialog starts on the bitmap
  // strikes.
  EXPECT_TRUE(form.d_capple->isChecked());
  form.d_cstrikes->setText("32 64");
  form.IDOKClick();
  // OK stores the chosen kind as the target and also reads the strike text, so both must be right
  // before a conversion runs.
  EXPECT_EQ(ZELK3H::METRICS.COLOURTARGET, ZELK3H::COLOUR_SBIX);
  EXPECT_EQ(COLOURSBIX::NUMSTRIKES, 2u);
  // Cancel keeps the kind
  DLG_COLCONVERT::Tform_colconvert again;
  again.d_cnormal->click();
  EXPECT_FALSE(again.d_cstrikes->isEnabled());
  again.reject();
  // The earlier OK left the target at COLOUR_SBIX, so this shows that a cancelled dialog puts the
  // target back to the font's current kind.
  EXPECT_EQ(ZELK3H::METRICS.COLOURTARGET, ZELK3H::COLOUR_SVG);
  ZELK3H::METRICS.COLOURKIND = ZELK3H::METRICS.COLOURTARGET = 0;
  COLOURSBIX::NUMSTRIKES = 0;
}

// Hue goes round a scale on which 85 is a third of the circle, giving pure green, and 128 is
// middle lightness. A hue beyond the scale, such as 300, gives black. At hue 0 a high lightness
// lifts green and blue equally.
TEST(PaletteDialog, HueAndLightnessSwatch) {
  auto rgb = [](const COLOURMOD::TCOLORRECORD& c) { return std::vector<int>{c.red, c.green, c.blue}; };
  EXPECT_EQ(rgb(COLOURDIA::HSLTORGB2(0, 255, 128)), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(COLOURDIA::HSLTORGB2(85, 255, 128)), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(rgb(COLOURDIA::HSLTORGB2(300, 255, 128)), (std::vector<int>{0, 0, 0}));
  const COLOURMOD::TCOLORRECORD light = COLOURDIA::HSLTORGB2(0, 240, 224);
  EXPECT_GT(light.red, 250);
  EXPECT_EQ(light.green, light.blue);
  EXPECT_GT(light.green, 150);
}

TEST(PaletteDialog, EditsPalettesAtOnce) {
  colourtest::initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  COLOURMOD::CREATEDEFAULTPALETTE();
  COLOURMOD::ADDPALETTE();
  COLOURMOD::ADDPALETTE();
  // Marks palette 2 with a colour of its own, so that it can be recognised once palette 1 has been
  // deleted and it has moved up.
  COLOURMOD::SETCOLOUR(0, 2, MAKECOLOUR(1, 2, 3, 255));
  // without a selected layer: Select is off, editing an entry still works
  COLOURDIA::COLSEL = 0;
  {
    COLOURDIA::Tform_palette form;
    EXPECT_FALSE(form.IDOK->isEnabled());
    EXPECT_FALSE(form.dc_sred->isEnabled());
    form.h_palettelistMouseDown(5);  // row 1: entry 0
    EXPECT_EQ(COLOURDIA::COLSEL, 1);
    form.dc_ered->setText("200");
    form.GETCOLOURFROMTEXT();
    EXPECT_EQ(COLOURMOD::GETCOLOUR(0, 1).red, 200);
    // the foreground row keeps its colour opaque
    form.h_palettelistMouseDown(8 * 30 + 5);
    EXPECT_EQ(COLOURDIA::COLSEL, 9);
    form.dc_salpha->setValue(10);
    EXPECT_EQ(COLOURMOD::FOREGROUNDCOLOUR.alpha, 255);
    // deleting palette 1 of three shows the former palette 2
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    box.answer(WINDOWS2::IDYES);
    form.DeleteClick();
    EXPECT_EQ(COLOURMOD::GETNUMPALETTES(), 2);
    EXPECT_EQ(form.hcpalette->currentIndex(), 0);
    // Red is 1, the mark set in palette 2, and not the 200 typed into the deleted palette. The
    // combo box counts from 0 where GETCOLOUR counts palettes from 1.
    EXPECT_EQ(COLOURMOD::GETCOLOUR(0, 1).red, 1);
    form.AddColClick();
    EXPECT_EQ(COLOURMOD::NUMCOLOURS, 9);
    EXPECT_EQ(COLOURDIA::COLSEL, 9);
    // Palette 1 is the one shown, yet the new entry, index 8, is opaque in palette 2 as well:
    // adding a colour extends the other palette too.
    EXPECT_EQ(COLOURMOD::GETCOLOUR(8, 2).alpha, 255);
    form.CloseClick();
    EXPECT_EQ(COLOURDIA::COLSEL, 0);
  }
  COLOURMOD::CLEARCOLOURINFO();
}

TEST(AddLayerDialog, RefusesGlyphsOutsideTheFont) {
  // Glyph numbers count from 0, so 7 is the last one in the font and 8 is just past it. 0 is
  // refused as a layer as well.
  TTHMOD::NUMGLYPHS = 8;
  for (const char* text : {"0", "8", "x"}) {
    zelktest::ScriptedMessageBox box;
    DLG_LAYER::Tform_layer form;
    form.dc_ext->click();
    EXPECT_TRUE(form.dc_glyph->isEnabled());
    form.dc_glyph->setText(text);
    form.OKClicked();
    // LAYEROPTION 0 means no layer is to be added, so a caller can tell a refusal from the choices
    // 2 and 3 below.
    EXPECT_EQ(COLOURDIA::LAYEROPTION, 0) << text;
    ASSERT_EQ(box.calls().size(), 1u) << text;
    EXPECT_EQ(box.calls()[0].text, "Invalid glyph number");
  }
  DLG_LAYER::Tform_layer form;
  form.dc_ext->click();
  form.dc_glyph->setText("7");
  form.OKClicked();
  EXPECT_EQ(COLOURDIA::LAYEROPTION, 3);
  EXPECT_EQ(COLOURDIA::LAYERGLYPH, 7);
  DLG_LAYER::Tform_layer copy;
  copy.dc_nwd->click();
  copy.OKClicked();
  EXPECT_EQ(COLOURDIA::LAYEROPTION, 2);
}

class LayersWindow : public filecmdtest::FileCommands {
 protected:
  // Lists the open glyph's layers from top to bottom as (glyph, palette entry) pairs; palette
  // entry -1 is the foreground colour.
  std::vector<std::pair<int, int>> layers() const {
    std::vector<std::pair<int, int>> out;
    const auto& c = NODESUNIT::NODES.ColourLayers;
    for (int i = 1; i <= c.layerCount; ++i) out.emplace_back(c.layers[i].glyph, c.layers[i].palette);
    return out;
  }
};

TEST_F(LayersWindow, ReordersRecoloursAddsAndDeletesLayers) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  // GGG is one more than the glyph index: 4 opens glyph 3, the index that ISCOLOURGLYPH takes
  // below.
  ZELK3::GGG = 4;  // C: l_back, l_disc, l_bar from the bottom
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELKMAIN::hmColour_1520Click();
  ASSERT_TRUE(ZELK3::COLOURON);
  ASSERT_TRUE(COLOURGUI::HLAYERS && COLOURGUI::HLAYERS->isVisible());
  // Two rows stand above the layers in the list, so three layers make five rows: LAYERSEL 3 is the
  // top layer and 5 the bottom one.
  EXPECT_EQ(COLOURGUI::COLOURLISTLENGTH(), 5);
  EXPECT_EQ(layers(), (std::vector<std::pair<int, int>>{{7, 2}, {6, 0}, {4, 1}}));
  // the bottom layer to the top
  ZELK3::LAYERSEL = 5;
  COLOURGUI::HLAYERS->hmLayer_204Click();
  EXPECT_EQ(ZELK3::LAYERSEL, 3);
  EXPECT_EQ(layers(), (std::vector<std::pair<int, int>>{{4, 1}, {7, 2}, {6, 0}}));
  COLOURGUI::HLAYERS->hmLayer_206Click();  // and one down again
  EXPECT_EQ(ZELK3::LAYERSEL, 4);
  EXPECT_EQ(layers(), (std::vector<std::pair<int, int>>{{7, 2}, {4, 1}, {6, 0}}));
  // an existing glyph as a new top layer, in the foreground colour, through the add-layer dialog
  ZELK3::LAYERSEL = 3;
  // The insert command blocks in a modal dialog, so the click-through is queued first and runs
  // inside the dialog's event loop. Scheduled after the call, it would never get to run.
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<DLG_LAYER::Tform_layer*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->dc_ext->click();
    form->dc_glyph->setText("5");
    form->IDOK->click();
  });
  COLOURGUI::HLAYERS->hmInsert201();
  EXPECT_EQ(COLOURGUI::COLOURLISTLENGTH(), 6);
  EXPECT_EQ(layers().front(), std::make_pair(5, -1));
  EXPECT_TRUE(COLOURMOD::ISCOLOURGLYPH(3));
  // deleting layer rows
  ZELK3::LAYERSEL = 3;
  zelktest::ScriptedMessageBox box;
  box.answer(WINDOWS2::IDYES);
  COLOURGUI::HLAYERS->hmDelete208();
  ASSERT_EQ(box.calls().size(), 1u);
  // The message numbers layers from the bottom: row 3 is the top one of four, so it is layer #4.
  EXPECT_EQ(box.calls()[0].text, "Delete layer #4\n\rPress No to cancel.");
  EXPECT_EQ(COLOURGUI::COLOURLISTLENGTH(), 5);
  // a new blank glyph as a layer: the font gains a glyph, the base glyph a layer
  const int before = TTHMOD::NUMGLYPHS;
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<DLG_LAYER::Tform_layer*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->IDOK->click();  // "New glyph (blank)" is checked
  });
  COLOURGUI::HLAYERS->hmInsert201();
  EXPECT_EQ(TTHMOD::NUMGLYPHS, before + 1);
  EXPECT_EQ(ZELK3::GGG, before + 1);  // the new glyph is open
  // Before the insert, the glyph count equals the index the new glyph gets, which is why the layer
  // names `before` while GGG is `before + 1`.
  EXPECT_EQ(layers().front(), std::make_pair(before, -1));
  EXPECT_EQ(COLOURGUI::COLOURLISTLENGTH(), 6);
  // the window closes with colour font mode
  ZELKMAIN::hmColour_1520Click();
  EXPECT_FALSE(ZELK3::COLOURON);
  EXPECT_FALSE(COLOURGUI::HLAYERS->isVisible());
}

}  // namespace

namespace {

TEST_F(LayersWindow, ThePreviewStripLeavesColourGlyphsToTheColourRenderers) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  auto preview = std::make_unique<FREETYPEINT::TPreview>();
  preview->requestedWidth = 400;
  preview->requestedHeight = 60;
  preview->width = 400;
  preview->height = 60;
  ASSERT_TRUE(FREETYPEINT::PV_CREATEBITMAP(*preview));
  // The string fills three slots: two colour glyphs, then a plain one from the character
  // reference.
  FREETYPEINT::PV_PARSEPREVIEW(*preview, "AB&#x0;");
  ASSERT_EQ(preview->slotCount, 3);
  preview->unitsPerEm = 1000;
  FREETYPEINT::PV_CREATEPREVIEWSTRING(*preview, 0xFFFF, 0);
  EXPECT_EQ(preview->slotColour[1], 1);
  EXPECT_EQ(preview->slotColour[2], 1);
  EXPECT_EQ(preview->slotColour[3], 0);
  EXPECT_DOUBLE_EQ(preview->slotOrigin[1], 10.0);
  // only the plain glyph reached the grey bitmap: ink right of the two colour glyphs only
  const FT_Bitmap& b = preview->bitmap;
  // Finds the leftmost column with ink. It starts at the bitmap's width, so any inked pixel lowers
  // it; rows are stepped by pitch, which may be larger than the width.
  int inkLeft = int(b.width);
  for (unsigned y = 0; y < b.rows; ++y)
    for (unsigned x = 0; x < b.width; ++x)
      if (b.buffer[y * unsigned(b.pitch) + x] != 0) inkLeft = std::min(inkLeft, int(x));
  EXPECT_GE(inkLeft, int(preview->slotX[3]));
  // With colour off, the string has to be built again before the slots change: glyph A is then
  // treated as a plain glyph.
  preview->colourOn = 0;
  FREETYPEINT::PV_CREATEPREVIEWSTRING(*preview, 0xFFFF, 0);
  EXPECT_EQ(preview->slotColour[1], 0);
}

}  // namespace

namespace {

TEST_F(LayersWindow, DocumentsAndImagesAreDeletedAndInsertedFromFiles) {
  filecmdtest::ScriptedFiles files;
  ASSERT_TRUE(openCopy("colr-v0.ttf", files));
  ZELK3H::METRICS.COLOURTARGET = ZELK3H::COLOUR_SVG;
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    ASSERT_TRUE(ZELKMAIN::RUNCOLOURCONVERSION());
  }
  ZELK3::GGG = 2;  // A
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELKMAIN::hmColour_1520Click();
  ASSERT_EQ(COLOURGUI::COLOURLISTLENGTH(), 2);
  const fs::path kept = tmp.path() / "a.svg";
  // The copy is taken before the delete command, as it is the file the document is later inserted
  // from.
  fs::copy_file(COLOURSVG::GETSVGFILENAME(1), kept);
  ZELK3::LAYERSEL = 2;
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    COLOURGUI::HLAYERS->hmDelete208();
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, "Remove SVG from this glyph?\n\rPress No to cancel.");
  }
  EXPECT_FALSE(COLOURMOD::ISCOLOURGLYPH(1));
  EXPECT_EQ(COLOURGUI::COLOURLISTLENGTH(), 0);
  // the document comes back from a file, its root named after the glyph
  files.answer(kept.string());
  COLOURGUI::HLAYERS->hmInsert201();
  ASSERT_EQ(files.asked.size(), 2u);  // the font's open dialog, then the document's
  EXPECT_EQ(files.asked[1].filter, "Scalable Vector Graphics (*.svg)|*.svg|All files (*.*)|*");
  EXPECT_TRUE(COLOURMOD::ISCOLOURGLYPH(1));
  EXPECT_NE(readText(COLOURSVG::GETSVGFILENAME(1)).find("id=\"glyph1\""), std::string::npos);
  EXPECT_EQ(ZELK3::LAYERSEL, 2);
  EXPECT_NE(ZELK3H::METRICS.COLOURFLAGS & 0xA0, 0);

  // bitmap strikes: an image deleted from a strike and put back from a file
  ZELK3H::METRICS.COLOURTARGET = ZELK3H::COLOUR_SBIX;
  // The strikes must be set before the conversion runs, as they decide which images are made: here
  // a single one of 40 ppem per glyph.
  DLG_COLCONVERT::READSTRIKES("40");
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    ASSERT_TRUE(ZELKMAIN::RUNCOLOURCONVERSION());
  }
  ZELK3::GGG = 2;  // the run leaves the last glyph current
  ZELK3::GETGLYPH(ZELK3::GGG);
  ZELKMAIN::hmColour_1520Click();
  ASSERT_EQ(COLOURGUI::COLOURLISTLENGTH(), 2);
  const fs::path png = tmp.path() / "a.png";
  // The arguments are glyph, ppem and image kind; kind 1 is also what the reinserted image must
  // report below.
  fs::copy_file(COLOURSBIX::GETSBIXFILENAME(1, 40, 1), png);
  ZELK3::LAYERSEL = 2;
  {
    zelktest::ScriptedMessageBox box;
    box.answer(WINDOWS2::IDYES);
    COLOURGUI::HLAYERS->hmDelete208();
  }
  // The font has one strike, so deleting its image leaves the glyph with no image records at all.
  EXPECT_TRUE(COLOURSBIX::SBIXGLYPHS()[1].empty());
  ZELK3::LAYERSEL = 2;
  files.answer(png.string());
  COLOURGUI::HLAYERS->hmInsert201();
  ASSERT_EQ(COLOURSBIX::SBIXGLYPHS()[1].size(), 1u);
  EXPECT_EQ(COLOURSBIX::SBIXGLYPHS()[1][0].kind, 1);
  EXPECT_TRUE(fs::exists(COLOURSBIX::GETSBIXFILENAME(1, 40, 1)));
  ZELKMAIN::hmColour_1520Click();
}

}  // namespace
