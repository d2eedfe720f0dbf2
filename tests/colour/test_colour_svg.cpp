// SVG documents: the root-id rewrite of copied documents, the table writer on the image folder,
// gzip, the reader on damaged tables and the rasteriser's point mapping.
#include <gtest/gtest.h>

#include "colour/coloursvg.h"
#include "colour/svgplace.h"
#include "colour_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace COLOURSVG;
using colourtest::initProgram;

std::string text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += s;
  return out;
}

TEST(ColourSvg, CopiesGiveTheRootTheGlyphId) {
  zelktest::TempDir dir;
  const std::string pad(3000, ' ');  // the old id lies across any block boundary
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"root id of another glyph", R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph3"><path d="M0 0"/></svg>)",
       R"(<svg id="glyph9" xmlns="http://www.w3.org/2000/svg"><path d="M0 0"/></svg>)"},
      {"root id of another kind", "<svg id=\"svg2\"\n><g/></svg>", R"(<svg id="glyph9"><g/></svg>)"},
      {"inner glyph element", R"(<svg><g id="glyph3"><g id="keep"/></g></svg>)",
       R"(<svg id="glyph9"><g><g id="keep"/></g></svg>)"},
      {"no attribute", "<?xml version=\"1.0\"?>\n<svg>" + pad + "</svg>",
       "<?xml version=\"1.0\"?><svg id=\"glyph9\">" + pad + "</svg>"},
      {"id far into the text", "<svg" + pad + "id=\"glyph1\"><rect/></svg>", R"(<svg id="glyph9"><rect/></svg>)"},
  };
  for (const Case& c : cases) {
    put(dir / "in.svg", c.in);
    ASSERT_TRUE(FILECOPYSVG((dir / "in.svg").string(), (dir / "out.svg").string(), 9)) << c.what;
    EXPECT_EQ(text(dir / "out.svg"), c.out) << c.what;
  }
  put(dir / "bad.svg", "<svg><g></svg>");
  EXPECT_FALSE(FILECOPYSVG((dir / "bad.svg").string(), (dir / "out2.svg").string(), 9));
  EXPECT_FALSE(FILECOPYSVG((dir / "missing.svg").string(), (dir / "out2.svg").string(), 9));
}

TEST(ColourSvg, RangedDocumentsRenameTheirGlyphIds) {
  zelktest::TempDir dir;
  put(dir / "in.svg", R"X(<svg><g id="glyph3"/><use href="#glyph4"/><g id="glyph4" fill="url(#glyph3)"/></svg>)X");
  ASSERT_TRUE(FILERENUMBERSVG((dir / "in.svg").string(), (dir / "out.svg").string(), {{3, 2}, {4, 3}}));
  EXPECT_EQ(text(dir / "out.svg"), R"X(<svg><g id="glyph2"/><use href="#glyph3"/><g id="glyph3" fill="url(#glyph2)"/></svg>)X");
}

TEST(ColourSvg, GzipIsCheckedAndCapped) {
  const std::string doc = "<svg>" + std::string(10000, 'x') + "</svg>";
  const auto z = SVGRASTER::GZIP(reinterpret_cast<const uint8_t*>(doc.data()), doc.size());
  ASSERT_GT(z.size(), 18u);
  std::vector<uint8_t> out;
  ASSERT_TRUE(SVGRASTER::GUNZIP(z.data(), z.size(), out, 1 << 20));
  EXPECT_EQ(std::string(out.begin(), out.end()), doc);
  EXPECT_FALSE(SVGRASTER::GUNZIP(z.data(), z.size() - 6, out, 1 << 20));  // cut short
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(SVGRASTER::GUNZIP(z.data(), z.size(), out, 5000));  // more than the cap
  std::vector<uint8_t> bad = z;
  bad[12] ^= 0xFF;
  EXPECT_FALSE(SVGRASTER::GUNZIP(bad.data(), bad.size(), out, 1 << 20));
}

TEST(ColourSvg, OneRecordPerDocumentWithItsRange) {
  initProgram();
  COLOURMOD::CLEARCOLOURINFO();
  put(GETSVGFILENAME(4), "<svg id=\"glyph4\"/>");
  put(GETSVGFILENAME(7), "<svg id=\"glyph7\"/>");
  put(GETSVGRANGENAME(8, 10), "<svg/>");
  SVGFILES.push_back({8, 10, 0, 0});
  for (uint16_t g : {4, 5, 7, 8, 9, 10}) SVGGLYPHS()[g] = 1;  // glyph 5 has no file
  put(GETSVGFILENAME(9), "<svg id=\"glyph9\"/>");             // glyph 9 got its own document
  zelk::ByteWriter f;
  ASSERT_GT(WRITESVG(f, 12, false), 0u);
  const auto& w = f.buffer();
  ASSERT_EQ(zelk::getBE16(w.data() + 10), 5);
  const uint16_t want[5][2] = {{4, 4}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(zelk::getBE16(w.data() + 12 + 12 * k), want[k][0]);
    EXPECT_EQ(zelk::getBE16(w.data() + 14 + 12 * k), want[k][1]);
  }
  EXPECT_EQ(zelk::getBE32(w.data() + 16), 2u + 5 * 12);  // the first document follows the records
  EXPECT_EQ(zelk::getBE32(w.data() + 12 + 24 + 4), zelk::getBE32(w.data() + 12 + 48 + 4));  // 8 and 10 share
  EXPECT_EQ(SVGGLYPHS()[5], 0);

  ASSERT_TRUE(READSVGINFO(w.data(), w.size(), 12, false));
  EXPECT_EQ(text(GETSVGFILENAME(10)), "<svg/>");
  std::vector<uint8_t> bad = w;
  zelk::putBE32(bad.data() + 12 + 8, 5000);  // a document beyond the end
  EXPECT_FALSE(READSVGRECORDS(bad.data(), bad.size(), 12));
  EXPECT_FALSE(HASDATA());
  bad = w;
  zelk::putBE16(bad.data() + 12, 6);  // starts after it ends
  EXPECT_FALSE(READSVGRECORDS(bad.data(), bad.size(), 12));
  EXPECT_FALSE(READSVGRECORDS(w.data(), 11, 12));
}

TEST(ColourSvg, TheRasteriserMapsDocumentPointsToPixels) {
  const std::string doc = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="100" y="-800" width="400" height="200" fill="#ff0000"/></svg>)";
  SVGRASTER::TPATHBOUNDS b;
  ASSERT_EQ(SVGRASTER::LoadSVGData(std::vector<uint8_t>(doc.begin(), doc.end()), 1000, b), 0);
  EXPECT_EQ(b.x1, 100);
  EXPECT_EQ(b.y1, -800);
  EXPECT_EQ(b.x2, 500);
  EXPECT_EQ(b.y2, -600);
  std::vector<uint8_t> px(100 * 100 * 4, 7);
  ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, 0));  // s = 0.1
  auto at = [&](int x, int y) { return px.data() + 4 * (y * 100 + x); };
  EXPECT_EQ(at(20, 15)[2], 255);  // red inside (x 10..50, y 10..30)
  EXPECT_EQ(at(20, 15)[3], 255);
  EXPECT_EQ(at(5, 5)[0], 7);  // untouched outside
  std::fill(px.begin(), px.end(), 0);
  ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, 1));  // rows turned over
  EXPECT_EQ(at(20, 100 - 1 - 15)[2], 255);
  EXPECT_EQ(at(20, 15)[3], 0);
  SVGRASTER::UnloadSVG();
  EXPECT_FALSE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 0, 10000, 0));
  EXPECT_NE(SVGRASTER::LoadSVG("/nonexistent.svg", 1000, b), 0);
}

// Shapes and groups with an opacity above the baseline (at negative y, outside the em that lays
// the document out) are drawn, translucent, whichever way the rows run; a group is made
// translucent as a whole: where its two squares overlap only the upper one shows.
TEST(ColourSvg, TheRasteriserDrawsOpacitiesAboveTheBaseline) {
  struct Case {
    const char* what;
    const char* body;
    int red, blue;  // the premultiplied red inside the lower square alone, the blue inside the overlap
  };
  const Case cases[] = {
      {"shape", R"(<rect x="100" y="-700" width="400" height="400" fill="#ff0000" opacity="0.5"/>
                  <rect x="300" y="-500" width="400" height="400" fill="#0000ff" opacity="0.5"/>)", 128, 128},
      {"group", R"(<g opacity="0.5"><rect x="100" y="-700" width="400" height="400" fill="#ff0000"/>
                  <rect x="300" y="-500" width="400" height="400" fill="#0000ff"/></g>)", 128, 128},
      {"nested groups", R"(<g opacity="0.5"><g opacity="0.5"><rect x="100" y="-700" width="600" height="600"
                  fill="#ff0000"/></g></g>)", 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string doc = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg">)") + c.body + "</svg>";
    SVGRASTER::TPATHBOUNDS b;
    ASSERT_EQ(SVGRASTER::LoadSVGData(std::vector<uint8_t>(doc.begin(), doc.end()), 1000, b), 0);
    EXPECT_EQ(b.x1, 100);
    EXPECT_EQ(b.y1, -700);
    for (const int32_t flag : {0, 1}) {
      std::vector<uint8_t> px(100 * 100 * 4, 0);
      ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, flag));  // s = 0.1
      auto at = [&](int x, int y) { return px.data() + 4 * ((flag == 1 ? 99 - y : y) * 100 + x); };
      EXPECT_NEAR(at(15, 25)[2], c.red, 2) << flag;  // the lower square alone (x 10..50, y 20..60)
      EXPECT_NEAR(at(45, 55)[0], c.blue, 2) << flag;  // the overlap (x 30..50, y 40..60)
      if (std::string(c.what) == "group") EXPECT_LE(at(45, 55)[2], 2) << flag;
    }
  }
  SVGRASTER::UnloadSVG();
}

// The document is laid into its em inside an outer svg: the prolog stays in front, the root loses
// the attributes that would place or clip it, and what the text holds otherwise stays.
TEST(ColourSvg, DocumentsAreLaidIntoTheirEm) {
  const SVGPLACE::TAREA area{-10, -20.5, 30, 40};
  const std::string outer = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -20.5 30 40">)";
  struct Case {
    const char* document;
    const char* placed;  // "" when the document has no root element
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph3"><rect/></svg>)",
       R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph3" x="0" y="0" width="1000" height="1000" overflow="visible"><rect/></svg>)"},
      {"\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a > b -->\n<!DOCTYPE svg [<!ENTITY e \"<g>\">]>"
       "<svg width='64' x = \"3\" height=\"64\" viewBox='0 0 64 64' overflow=\"hidden\" style=\"a\"/>",
       "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a > b -->\n<!DOCTYPE svg [<!ENTITY e \"<g>\">]>"
       "<svg viewBox='0 0 64 64' style=\"a\" x=\"0\" y=\"0\" width=\"1000\" height=\"1000\" overflow=\"visible\"/>"},
      {"  just text", ""},
      {"<svg unclosed=\"", ""},
  };
  for (const Case& c : cases) {
    const std::string got = SVGPLACE::PLACEINEM(c.document, 1000, area);
    if (*c.placed == 0) {
      EXPECT_EQ(got, "") << c.document;
      continue;
    }
    const std::string doc = c.document;
    const size_t root = doc.find("<svg");
    const std::string want = doc.substr(0, root) + outer + std::string(c.placed).substr(root) + "</svg>";
    EXPECT_EQ(got, want);
  }
}

TEST(ColourSvg, GlyphDocumentsLoadWithTheirBounds) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  SVGRASTER::TPATHBOUNDS b;
  EXPECT_EQ(AGG_LOAD_SVG(1, b), 0);
  EXPECT_EQ(b.y2, 0);
  EXPECT_LT(b.y1, 0);
  EXPECT_EQ(AGG_LOAD_SVG(2, b), 0);  // stored compressed, unpacked on reading
  EXPECT_EQ(AGG_LOAD_SVG(0, b), 2);
  SVGRASTER::UnloadSVG();
}

// Glyphs 3 and 4 share one document, each drawn by its element "glyph<id>": each glyph loads and
// draws its own element only, where the document places it.
TEST(ColourSvg, GlyphsSharingADocumentDrawTheirOwnElement) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  struct Case {
    uint16_t glyph;
    int32_t x1, x2;  // the glyph's rectangle: y from -800 to 0
    int paintedX, emptyX;
  };
  for (const Case& c : {Case{3, 100, 500, 30, 70}, Case{4, 500, 900, 70, 30}}) {
    SCOPED_TRACE(c.glyph);
    SVGRASTER::TPATHBOUNDS b;
    ASSERT_EQ(AGG_LOAD_SVG(c.glyph, b), 0);
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_EQ(b.x2, c.x2);
    EXPECT_EQ(b.y1, -800);
    EXPECT_EQ(b.y2, 0);
    std::vector<uint8_t> px(100 * 100 * 4, 0);
    ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, 0));  // s = 0.1
    auto alpha = [&](int x, int y) { return px[4 * (y * 100 + x) + 3]; };
    EXPECT_EQ(alpha(c.paintedX, 50), 255);
    EXPECT_EQ(alpha(c.emptyX, 50), 0);  // the other glyph's element
  }
  SVGRASTER::UnloadSVG();
}

// A document of one glyph may hold the drawings of others too (one document for several records
// of the SVG table): the glyph draws its own element "glyph<id>" only. A document whose root is
// the glyph's element, or that has none, is drawn whole.
TEST(ColourSvg, ADocumentOfOneGlyphDrawsOnlyItsElement) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  const std::string shared = R"(<svg xmlns="http://www.w3.org/2000/svg">)"
                             R"(<g id="glyph5"><rect x="100" y="-800" width="200" height="800" fill="#ff0000"/></g>)"
                             R"(<g id = 'glyph7'><rect x="600" y="-800" width="200" height="800" fill="#0000ff"/></g>)"
                             "</svg>";
  const std::string whole = R"(<svg xmlns="http://www.w3.org/2000/svg" id="glyph5">)"
                            R"(<rect x="100" y="-800" width="200" height="800" fill="#ff0000"/>)"
                            R"(<rect x="600" y="-800" width="200" height="800" fill="#0000ff"/></svg>)";
  const struct {
    const char* what;
    const std::string& doc;
    uint16_t glyph;
    int32_t x1, x2;           // the bounds loaded
    int paintedX, emptyX;     // pixel columns at scale 0.1 (-1: none)
  } cases[] = {
      {"first of two elements", shared, 5, 100, 300, 20, 70},
      {"second of two elements", shared, 7, 600, 800, 70, 20},
      {"the root is the glyph's element", whole, 5, 100, 800, 70, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(GETSVGFILENAME(c.glyph), c.doc);
    SVGGLYPHS()[c.glyph] = 1;
    SVGRASTER::TPATHBOUNDS b;
    ASSERT_EQ(AGG_LOAD_SVG(c.glyph, b), 0);
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_EQ(b.x2, c.x2);
    std::vector<uint8_t> px(100 * 100 * 4, 0);
    ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, 0));  // s = 0.1
    auto alpha = [&](int x, int y) { return px[4 * (y * 100 + x) + 3]; };
    EXPECT_EQ(alpha(c.paintedX, 50), 255);
    if (c.emptyX >= 0) EXPECT_EQ(alpha(c.emptyX, 50), 0);
  }
  SVGRASTER::UnloadSVG();
}

// Glyphs 5 and 7 have one document between them, each its own record; glyph 3 is deleted: each
// keeps drawing its own element under its new number.
TEST(ColourSvg, GlyphsSharingADocumentKeepTheirOwnElementWhenRenumbered) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  COLOURMOD::CLEARCOLOURINFO();
  const std::string shared = R"(<svg xmlns="http://www.w3.org/2000/svg">)"
                             R"(<g id="glyph5"><rect x="100" y="-800" width="200" height="800" fill="#ff0000"/></g>)"
                             R"(<g id="glyph7"><rect x="600" y="-800" width="200" height="800" fill="#0000ff"/></g>)"
                             "</svg>";
  for (uint16_t g : {5, 7}) {
    put(GETSVGFILENAME(g), shared);
    SVGGLYPHS()[g] = 1;
  }
  REMOVESVGGLYPHS(3, 3, 10);
  const struct {
    uint16_t glyph;
    int32_t x1, x2;
  } cases[] = {{4, 100, 300}, {6, 600, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    EXPECT_NE(SVGGLYPHS()[c.glyph], 0);
    SVGRASTER::TPATHBOUNDS b;
    ASSERT_EQ(AGG_LOAD_SVG(c.glyph, b), 0);
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_EQ(b.x2, c.x2);
  }
  SVGRASTER::UnloadSVG();
}

// Colour fonts name their palette colours as CSS variables with the colour to use when no palette
// is chosen ("var(--color0, #C90900)"): a glyph's document is drawn in those colours, in fills and
// in gradient stops, and a variable inside the fallback of another is followed too. A variable
// without a fallback is left to the rasteriser.
TEST(ColourSvg, DocumentsAreDrawnInTheirVariablesFallbackColours) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("svg-docs.ttf")));
  const std::string rect = R"(<rect x="100" y="-800" width="400" height="200" )";
  const struct {
    const char* what;
    std::string doc;
    uint8_t blue, green, red;  // at the rectangle's middle
  } cases[] = {
      {"fill", "<svg xmlns=\"http://www.w3.org/2000/svg\">" + rect + "fill=\"var(--color0, #00FF00)\"/></svg>", 0,
       255, 0},
      {"spaces and a named colour",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">" + rect + "fill=\"var( --color2 ,  blue )\"/></svg>", 255, 0, 0},
      {"gradient stops",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><linearGradient id=\"g\">"
       "<stop offset=\"0\" stop-color=\"var(--color0, rgb(255, 0, 0))\"/>"
       "<stop offset=\"1\" stop-color=\"var(--color1, #FF0000)\"/></linearGradient></defs>" +
           rect + "fill=\"url(#g)\"/></svg>",
       0, 0, 255},
      {"a variable in the fallback",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">" + rect + "style=\"fill: var(--a, var(--b, #0000FF))\"/></svg>",
       255, 0, 0},
      {"after a text of unclosed variables",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>" + repeated("var(--x, ", 20000) + "</desc>" + rect +
           "fill=\"var(--color0, #00FF00)\"/></svg>",
       0, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(GETSVGFILENAME(5), c.doc);
    SVGGLYPHS()[5] = 1;
    SVGRASTER::TPATHBOUNDS b;
    ASSERT_EQ(AGG_LOAD_SVG(5, b), 0);
    std::vector<uint8_t> px(100 * 100 * 4, 0);
    ASSERT_TRUE(SVGRASTER::RenderSVG(px.data(), 100, 100, 0, 90, 1000, 0));  // s = 0.1
    const uint8_t* at = px.data() + 4 * (20 * 100 + 30);                     // inside (x 10..50, y 10..30)
    EXPECT_EQ(at[3], 255);
    EXPECT_EQ(at[0], c.blue);
    EXPECT_EQ(at[1], c.green);
    EXPECT_EQ(at[2], c.red);
  }
  SVGRASTER::UnloadSVG();
}

}  // namespace

