// The location selector draws a layered colour glyph in its palette colours when the full-font
// preview asks for colour, and in grey as the variation viewer.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/zelk3_globals.h"
#include "app/zelk3_session.h"
#include "colour/colourmod.h"
#include "model/nodesunit.h"
#include "model/tthmod_codec.h"
#include "render/freetypeman.h"
#include "render/render_support.h"
#include "variation/ui/dlg_selectcoords.h"
#include "variation/vardia.h"
#include "variation/varimod_model.h"

namespace {

// Grabs the selector's view widget into an image and counts the pixels whose red and green, or
// green and blue, differ by more than 40. Greys have equal channels and count nothing, while a
// pixel of 200, 40, 40 counts because 200 - 40 is 160.
int colouredPixels(DLG_SELECTCOORDS::TForm_selectcoords& f) {
  const QImage img = f.view->grab().toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ++n;
    }
  return n;
}

TEST(SelectorColour, LayersInPaletteColoursOutsideTheViewer) {
  COLOURMOD::INSTALLCOLOURHOOKS();
  ASSERT_TRUE(rendertest::openShared("colr-v0.ttf"));
  VARIMOD::CLEAR_VARS();
  uint16_t glyph = 0;
  // The search ends at the first colour glyph among 1 to 19. Glyph 0 is left out so that 0 can
  // mean none was found.
  for (uint16_t g = 1; g < 20 && glyph == 0; ++g)
    if (FREETYPEMAN::ISCOLOURGLYPH(g)) glyph = g;
  ASSERT_NE(glyph, 0);
  ZELK3::FOPEN = true;
  // GGG is one above the glyph index that OPENGLYPH takes, so glyph 3 is stored as 4.
  ZELK3::GGG = glyph + 1;
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(NODESUNIT::DEFAULTNODES, *temp, glyph, true);
  VARDIA::TFFPARAMS_COLOURON = 1;
  VARDIA::TFFPARAMS_PALETTE = 1;
  VARDIA::COORDINATEBUFFER = VARDIA::Tcoordinatebuffer{};
  {
    DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
    EXPECT_GT(colouredPixels(f), 100);
  }
  // Colour and palette stay switched on, so the viewer flag is the only difference from the form
  // above.
  VARDIA::COORDINATEBUFFER.viewer = 1;
  {
    DLG_SELECTCOORDS::TForm_selectcoords f(nullptr);
    EXPECT_EQ(colouredPixels(f), 0);
  }
  // These globals outlive the test and would carry over into later ones.
  VARDIA::TFFPARAMS_COLOURON = 0;
  ZELK3::FOPEN = false;
  ZELK3::GGG = 1;
}

}  // namespace
