// SVG import and export of glyph outlines: transforms and arcs, path data, the reader's shapes and
// groups, the writer's text, page fitting, file names, hostile files, and a whole font written
// out and read back, checked against librsvg and FreeType.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "colour/fpvectorial.h"
#include "colour/svgextended.h"
#include "colour/svgvectorialreader.h"
#include "colour/svgvectorialwriter.h"
#include "colour/vectorimport.h"
#include "colour_fixture.h"
#include "model/nodesunit.h"
#include "model/tthmod_codec.h"
#include "support/scripted.h"
#include "vector_fixture.h"

namespace {

using namespace SVGEXTENDED;
using FPVECTORIAL::TvVectorialDocument;
using NODESUNIT::NODES;
namespace fs = std::filesystem;

const fs::path DATA = fs::path(ZELK_TEST_DATA_DIR) / "vectors";

// Rounds to three decimals, so 3.33333 prints as 3.333. The test for zero turns a negative zero
// into plain 0; flipping a Y of 0 gives one, and it could otherwise print with a sign and break
// the text comparisons.
std::string num(double v) {
  const double r = std::round(v * 1000) / 1000;
  return FLOATTOSTR(r == 0 ? 0 : r);
}

// The segments of every path of a document as text: "M x,y", "L x,y", "C x2,y2 x3,y3 x,y".
std::string segments(const TvVectorialDocument& doc) {
  std::string s;
  for (const auto& e : doc.Entities) {
    // Entities that are not paths are passed over, so a missing segment in the text can also mean
    // that the reader made another kind of entity.
    const auto* p = dynamic_cast<const FPVECTORIAL::TPath*>(e.get());
    if (!p) continue;
    // The bar goes in before every path but the first, and the first segment after it adds its own
    // space: two paths read "M0,0 L1,0 | M5,5".
    if (!s.empty()) s += " |";
    for (const auto& g : p->Segments) {
      if (!s.empty() && s.back() != '|') s += " ";
      else if (!s.empty()) s += " ";
      if (g.SegmentType == FPVECTORIAL::stMoveTo) s += "M" + num(g.X) + "," + num(g.Y);
      else if (g.SegmentType == FPVECTORIAL::st2DLine) s += "L" + num(g.X) + "," + num(g.Y);
      else s += "C" + num(g.X2) + "," + num(g.Y2) + " " + num(g.X3) + "," + num(g.Y3) + " " + num(g.X) + "," + num(g.Y);
    }
  }
  return s;
}

// Reads one path text; the error message when it fails.
std::string readPath(const std::string& d, TvVectorialDocument& doc) {
  // An empty result means success. The reader only adds segments, so the path has to be started
  // before the call and ended after it; after an error EndPath is skipped and the document keeps a
  // path that was not finished. Exceptions of other types pass through and fail the test.
  SVGVECTORIALREADER::TvSVGVectorialReader r;
  try {
    doc.StartPath();
    r.ReadPathFromString(d, doc, false);
    doc.EndPath();
  } catch (const FPVECTORIAL::EVectorialError& e) {
    return e.what();
  }
  return "";
}

std::string readSvg(const std::string& text, TvVectorialDocument& doc) {
  SVGVECTORIALREADER::TvSVGVectorialReader r;
  try {
    // ReadFromBytes is given no started path, unlike ReadPathFromString above: here the reader
    // builds the entities from the shapes it meets.
    r.ReadFromBytes(text, doc);
  } catch (const FPVECTORIAL::EVectorialError& e) {
    return e.what();
  }
  return "";
}

// In a list the rightmost item acts first: "translate(10,0) scale(2)" takes (1,1) to (2,2) and
// then to (12,2). With a comma between the items only the translation takes effect, giving (11,1).
// Unknown names, a wrong number of arguments and arguments that are not numbers leave the point
// where it was.
TEST(SvgTransforms, ItemsAndAttributesMapPoints) {
  struct Case {
    const char* attr;
    double x, y, ex, ey;
  } cases[] = {
      {"translate(10)", 0, 0, 10, 0},
      {"translate(10 20)", 0, 0, 10, 20},
      {"translate(10,20)", 0, 0, 10, 20},
      {"translate(10, 20)", 0, 0, 10, 20},
      {"scale(2)", 3, 4, 6, 8},
      {"scale(2,3)", 3, 4, 6, 12},
      {"rotate(90)", 1, 0, 0, 1},
      {"rotate(90 10 10)", 10, 10, 10, 10},
      {"rotate(90 10 10)", 20, 10, 10, 20},
      {"matrix(1,0,0,1,5,6)", 0, 0, 5, 6},
      {"translate(10,0) scale(2)", 1, 1, 12, 2},
      {"translate(10,0), scale(2)", 1, 1, 11, 1},
      {"foo(1)", 1, 2, 1, 2},
      {"rotate(1,2)", 1, 2, 1, 2},
      {"translate(a,b)", 1, 2, 1, 2},
      {"skewX(45)", 0, 1, 1, 1},
  };
  for (const auto& c : cases) {
    double x = c.x, y = c.y;
    // The point is changed in place, so x and y are fresh copies of the case's values.
    TTRANSFORMPOINT(x, y, GETTRANSFORMFROMSTRING(c.attr));
    EXPECT_NEAR(x, c.ex, 1e-9) << c.attr;
    EXPECT_NEAR(y, c.ey, 1e-9) << c.attr;
  }
}

// The second argument is the fallback: "abc" returns 7, and "1e999", too large for a double,
// returns the 0 passed in. Units are dropped without conversion, so "210mm" is 210.
// StringWithUnitToFloat differs for percentages: "100%" gives 0 there, while STRTOFLOATEX2 reads
// "12%" as 12.
TEST(SvgNumbers, LengthTextsDropTheirUnit) {
  EXPECT_EQ(STRTOFLOATEX2("12px", 0), 12);
  EXPECT_EQ(STRTOFLOATEX2("12 pt", 0), 12);
  EXPECT_EQ(STRTOFLOATEX2("12%", 0), 12);
  EXPECT_EQ(STRTOFLOATEX2("12", 0), 12);
  EXPECT_EQ(STRTOFLOATEX2("abc", 7), 7);
  EXPECT_EQ(STRTOFLOATEX2("1e999", 0), 0);
  EXPECT_EQ(SVGVECTORIALREADER::TvSVGVectorialReader::StringWithUnitToFloat("210mm"), 210.0f);
  EXPECT_EQ(SVGVECTORIALREADER::TvSVGVectorialReader::StringWithUnitToFloat("100%"), 0.0f);
  EXPECT_EQ(SVGVECTORIALREADER::TvSVGVectorialReader::StringWithUnitToFloat(""), 0.0f);
  EXPECT_EQ(FLOATTOSTR(12.5), "12.5");
  EXPECT_EQ(FLOATTOSTR(1000), "1000");
  EXPECT_EQ(FLOATTOSTR(0.00001), "1E-5");
}

TEST(SvgArcs, EndPointFormBecomesCentreForm) {
  // The end points are 10 apart and the radii are 5, so the centre must be the midpoint (5,0) and
  // the sweep half a turn. The sign of the sweep gives the direction and is left open here.
  TArc a = SVGArcToArc({0, 0}, {10, 0}, 5, 5, 0, false, true);
  EXPECT_NEAR(a.CX, 5, 1e-9);
  EXPECT_NEAR(a.CY, 0, 1e-9);
  EXPECT_NEAR(std::fabs(a.DTheta), 180, 1e-9);
  // Radii of 1 cannot span a chord of 10, so both are scaled up to 5, the smallest that reach.
  a = SVGArcToArc({0, 0}, {10, 0}, 1, 1, 0, false, true);
  EXPECT_NEAR(a.RX, 5, 1e-9);
  EXPECT_NEAR(a.RY, 5, 1e-9);
  // A radius of zero has no ellipse; a sweep of 0 reports that.
  a = SVGArcToArc({0, 0}, {10, 0}, 0, 5, 0, false, true);
  EXPECT_EQ(a.DTheta, 0);
  // an angle that is not a whole number of degrees still ends on the end point
  a = SVGArcToArc({0, 0}, {7, 3}, 6, 4, 17, true, false);
  // Angles are held in degrees but GETPOINTBYRADIANANGLE wants radians. Start angle plus sweep
  // must land on the end point (7,3) that the arc was made from.
  const TEllipse e = GETBASEELLIPSE(a);
  const TDPoint p = GETPOINTBYRADIANANGLE(e, (a.Theta1 + a.DTheta) * M_PI / 180);
  EXPECT_NEAR(p.X, 7, 1e-9);
  EXPECT_NEAR(p.Y, 3, 1e-9);
}

// SVG's Y runs down and the document's runs up, so every Y changes sign. Number pairs after a
// moveto are lines, and in the relative form they add up: "m 10 20 30 40" ends at (40,60), stored
// as 40,-60. Z adds a line back to the start. S and T mirror the previous control point, but S
// after a line uses the current point. Q becomes a cubic with handles two thirds of the way to its
// control point: for (5,10) the first is 3.333,6.667 before the flip.
TEST(SvgPathData, CommandsBecomeSegments) {
  struct Case {
    const char* d;
    const char* expected;
  } cases[] = {
      {"M 10 20 30 40", "M10,-20 L30,-40"},
      {"m 10 20 30 40", "M10,-20 L40,-60"},
      {"M0,0 H10 V10 H0 Z", "M0,0 L10,0 L10,-10 L0,-10 L0,0"},
      {"M10,20L30,40", "M10,-20 L30,-40"},
      {"M10-20", "M10,20"},
      {"M.5.5", "M0.5,-0.5"},
      {"M1e1,2E-1", "M10,-0.2"},
      {"M0,0L10,0z", "M0,0 L10,0 L0,0"},
      {"M0 0 L10 0 z", "M0,0 L10,0 L0,0"},
      // comma-whitespace forms of the SVG grammar
      {"M 10, 20 L 30 ,40", "M10,-20 L30,-40"},
      {"M 10 , 20", "M10,-20"},
      {"M\t10\n20", "M10,-20"},
      {"M0,0 C0,10 10,10 10,0 S20,-10 20,0", "M0,0 C0,-10 10,-10 10,0 C10,10 20,10 20,0"},
      {"M0,0 L10,0 S20,10 20,0", "M0,0 L10,0 C10,0 20,-10 20,0"},
      {"M0,0 C0,10 10,10 10,0 L20,0 S30,10 30,0", "M0,0 C0,-10 10,-10 10,0 L20,0 C20,10 30,-10 30,0"},
      {"M0,0 Q5,10 10,0 T20,0", "M0,0 C3.333,-6.667 6.667,-6.667 10,0 C13.333,6.667 16.667,6.667 20,0"},
      {"M0,0 c 1 1 2 2 3 3 1 1 2 2 3 3", "M0,0 C1,-1 2,-2 3,-3 C4,-4 5,-5 6,-6"},
  };
  for (const auto& c : cases) {
    TvVectorialDocument doc;
    EXPECT_EQ(readPath(c.d, doc), "") << c.d;
    EXPECT_EQ(segments(doc), c.expected) << c.d;
  }
}

// Each text breaks the grammar in its own way, among them a doubled, leading or trailing comma,
// too few numbers, no opening moveto, a number after Z, an arc flag of 2 and an exponent without
// digits. The test asks only for some error, so messages may be reworded freely.
TEST(SvgPathData, BrokenTextFails) {
  for (const char* d : {"M 10,,20", "M 10 20 L", "M 10 20 Q 1 2 3", "10 20", "M 1e999 0", "M 0 0 X 3 4",
                        "M 0 0 Z 3", "M 0 0 L 1 2,", ", M 0 0", " ", "M 0 0 A 5 5 0 2 0 10 0", "M 1.e"}) {
    TvVectorialDocument doc;
    EXPECT_NE(readPath(d, doc), "") << d;
  }
}

// Numbers near the end of the double range: the text is read or refused, never a point that is
// not finite (these came from the fuzz target).
TEST(SvgPathData, HugeNumbersGiveFiniteSegmentsOrAnError) {
  for (const char* d : {"M0,0 A1e308,1e308 0 1,1 1e308,-1e308", "M1e308,1e308 a1e308 1e308 0 1 0 -1e308 -1e308",
                        "M0 0 l1e308 0 1e308 0", "M0,0 a5,2 5 0,1 10,00 A6 4 17 10511. 2.25",
                        "M-1e308 0 A1e-300 1e-300 0 0 0 1e308 0"}) {
    TvVectorialDocument doc;
    // The message is ignored because both outcomes are allowed. What counts is each segment that
    // reached the document, including those added before an error.
    readPath(d, doc);
    for (const auto& e : doc.Entities)
      for (const auto& g : static_cast<const FPVECTORIAL::TPath&>(*e).Segments)
        for (double v : {g.X, g.Y, g.X2, g.Y2, g.X3, g.Y3}) EXPECT_TRUE(std::isfinite(v)) << d;
  }
}

TEST(SvgPathData, ArcsEndExactlyOnTheirEndPoint) {
  // a half circle: four pieces of 45 degrees, the relative form gives the same segments
  TvVectorialDocument rel, abs;
  // The current point is (0,0), so relative and absolute end points are the same numbers and the
  // two texts must give identical segments.
  ASSERT_EQ(readPath("M0,0 a5,5 0 0,1 10,0", rel), "");
  ASSERT_EQ(readPath("M0,0 A5,5 0 0,1 10,0", abs), "");
  EXPECT_EQ(segments(rel), segments(abs));
  const auto* p = dynamic_cast<const FPVECTORIAL::TPath*>(rel.Entities[0].get());
  // Four curve pieces after the opening moveto.
  ASSERT_EQ(p->Len(), 5);
  // The comparison is exact on purpose: the last piece has to take the end point from the text,
  // because one computed from the angles could miss it by a rounding error and leave a gap before
  // the next segment.
  EXPECT_EQ(p->Segments[4].X, 10);
  EXPECT_EQ(p->Segments[4].Y, 0);
  // arcs of 90 and 45 degrees and one at an odd angle with compact flags
  struct Case {
    const char* d;
    // Segments expected after the moveto. The end point beside it is absolute with Y flipped: from
    // (3,4), a relative 11.5,2.25 ends at (14.5,6.25), stored as 14.5,-6.25. In "1011.5" the two
    // flags are 1 and 0 and the coordinate is 11.5, since a flag is one digit and needs no
    // separator.
    int pieces;
    double ex, ey;
  } cases[] = {
      {"M10,0 A10,10 0 0,0 0,10", 2, 0, -10},
      {"M10,0 A10,10 0 0,0 7.0710678118654755,7.0710678118654755", 1, 7.0710678118654755, -7.0710678118654755},
      {"M3,4 a9 5 17 1011.5 2.25", 7, 14.5, -6.25},
      {"M3,4 a9 5 17 0 0 11.5 2.25", 2, 14.5, -6.25},
      {"M3,4 a6,4,17,1,0,11.5,2.25", 5, 14.5, -6.25},
      {"M3,4 a0 4 17 0 0 11.5 2.25", 1, 14.5, -6.25},  // a radius of 0 draws a line
      {"M3,4 a6 4 17 0 0 0 0", 0, 3, -4},               // no arc between equal points
  };
  for (const auto& c : cases) {
    TvVectorialDocument doc;
    ASSERT_EQ(readPath(c.d, doc), "") << c.d;
    const auto* q = dynamic_cast<const FPVECTORIAL::TPath*>(doc.Entities[0].get());
    ASSERT_EQ(q->Len(), 1 + c.pieces) << c.d;
    EXPECT_EQ(q->Segments.back().X, c.ex) << c.d;
    EXPECT_EQ(q->Segments.back().Y, c.ey) << c.d;
  }
}

// Inner transforms apply before outer ones: (1,1) is scaled to (2,2), then moved to (12,22). Paths
// inside defs and symbol are not drawn, shapes without a size add nothing, and missing line
// coordinates count as 0. A page size in mm is taken as the bare number.
TEST(SvgReader, RootGroupsAndShapes) {
  struct Case {
    const char* svg;
    double w, h;
    const char* expected;
  } cases[] = {
      {R"S(<svg width="210mm" height="297mm"/>)S", 210, 297, ""},
      {R"S(<svg><g transform="translate(10,20)"><path transform="scale(2)" d="M1,1"/></g></svg>)S", 0, 0, "M12,-22"},
      {R"S(<svg><defs><path d="M1,1"/></defs><symbol><path d="M2,2"/></symbol><!-- c --><title>t</title></svg>)S", 0, 0, ""},
      {R"S(<svg><circle r="0"/><rect width="0" height="5"/><ellipse rx="3"/></svg>)S", 0, 0, ""},
      {R"S(<svg><polyline points="0,0 10,0 10,10"/></svg>)S", 0, 0, "M0,0 L10,0 L10,-10"},
      {R"S(<svg><polygon points="0,0 10,0 10,10"/></svg>)S", 0, 0, "M0,0 L10,0 L10,-10 L0,0"},
      {R"S(<svg><line/></svg>)S", 0, 0, "M0,0 L0,0"},
      {R"S(<svg><rect x="1" y="2" width="3" height="4"/></svg>)S", 0, 0, "M1,-2 L4,-2 L4,-6 L1,-6 L1,-2"},
      {R"S(<svg><g><g><g><line x1="1" x2="2"/></g></g></g></svg>)S", 0, 0, "M1,0 L2,0"},
  };
  for (const auto& c : cases) {
    TvVectorialDocument doc;
    ASSERT_EQ(readSvg(c.svg, doc), "") << c.svg;
    EXPECT_EQ(doc.Width, c.w) << c.svg;
    EXPECT_EQ(doc.Height, c.h) << c.svg;
    EXPECT_EQ(segments(doc), c.expected) << c.svg;
  }
  TvVectorialDocument doc;
  // The second rectangle asks for a corner radius of 50 on a box of 20 by 10. Its bounds must
  // still be 20 by 10, so the radius has to be limited to what the sides allow.
  ASSERT_EQ(readSvg(R"S(<svg><rect width="20" height="10" rx="5"/><rect width="20" height="10" rx="50"/></svg>)S", doc), "");
  double l, t, r, b;
  doc.Entities[1]->CalculateBoundingBox(l, t, r, b);
  EXPECT_EQ(r - l, 20);
  EXPECT_EQ(b - t, 10);
  // An empty path text and a width without a number are errors, not silently empty drawings. The
  // document is reused because only the message is looked at.
  EXPECT_NE(readSvg(R"S(<svg><path d=""/></svg>)S", doc), "");
  EXPECT_NE(readSvg(R"S(<svg width="wide"/>)S", doc), "");
}

TEST(SvgWriter, HeaderPathsAndNamespace) {
  TvVectorialDocument doc;
  doc.Width = doc.Height = 1000;
  doc.StartPath(100, 200);
  doc.AddLineToPath(300, 200);
  doc.EndPath();
  doc.StartPath(0, 0);
  doc.AddBezierToPath(0, 10, 10, 10, 10, 0);
  doc.EndPath();
  std::vector<std::string> lines;
  // The writer flips Y back using the page height and writes relative commands: the point
  // (100,200) on a page of 1000 becomes 100,800, and a handle 10 units up becomes -10.
  SVGVECTORIALWRITER::TvSVGVectorialWriter().WriteToStrings(lines, doc);
  std::string all;
  // The searches below include leading spaces and the space before the closing quote, so they also
  // fix the writer's indentation and spacing.
  for (const auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_NE(all.find(" viewBox=\"0 0 1000 1000\""), std::string::npos);
  EXPECT_NE(all.find("    d=\"m 100,800 l 200,0 \""), std::string::npos);
  EXPECT_NE(all.find("    d=\"m 0,1000 c 0,-10 10,-10 10,0 \""), std::string::npos);
  EXPECT_NE(all.find("fill:none;stroke:#000000;stroke-width:3px"), std::string::npos);
  EXPECT_NE(all.find("id=\"path1\" />"), std::string::npos);
  EXPECT_EQ(lines.front(), R"S(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)S");
  EXPECT_EQ(lines.back(), "</svg>");
  // librsvg draws it
  const auto cov = vectortest::renderFilled(all, 1000, 100, 100, 0.1, 0, 0);
  size_t ink = 0;
  for (auto v : cov.px) ink += v != 0;
  EXPECT_GT(ink, 0u);
}

// Capitals get a caret, so "a" and "A" stay separate files even where the file system ignores
// case. Slashes and spaces become percent codes, which leaves no path separator in a stem; the
// dots themselves are encoded when the name is just "..", and can stay in "..%2F" because that is
// an ordinary file name. An empty name still gives a stem.
TEST(SvgExport, FileNamesStayInTheFolder) {
  struct Case {
    const char* name;
    const char* stem;
  } cases[] = {{"a", "a"}, {"A", "A^"}, {"uni0041", "uni0041"}, {"uniABC", "uniA^B^C^"}, {"", "^"},
               {"Aacute", "A^acute"}, {".notdef", ".notdef"}, {"a/b", "a%2Fb"}, {"..", "%2E%2E"},
               {"../../etc/x", "..%2F..%2Fetc%2Fx"}, {"uni0041/../x", "uni0041%2F..%2Fx"}, {"a b", "a%20b"}};
  for (const auto& c : cases) EXPECT_EQ(VECTORIMPORT::CONVERTSVGNAME(c.name), c.stem) << c.name;
}

// Shared base for the import tests. The importer writes to the global NODES and reports through
// the quiet message list, so both are emptied before each test to keep one test's outline or
// message from satisfying the next.
class SvgImport : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::installQuietSeams();
    zelktest::clearMessages();
    NODES = *NODESUNIT::newNodes();
  }
  int32_t import(const fs::path& file, uint16_t target = 1000) {
    const std::string f = file.string();
    // The callback takes the place of the menu's file dialog and returns the wanted path; an empty
    // path is a cancelled dialog. Passing no callback and a path as the last argument takes the
    // other route, which returns 1 where this one shows a message.
    return VECTORIMPORT::IMPORTVECTOR([f](const std::string&) { return f; }, target, "");
  }
  zelktest::TempDir tmp;
};

TEST_F(SvgImport, PageFitsTheEm) {
  struct Case {
    const char* svg;
    uint16_t target;
    double scale;
    int offsetY;
  } cases[] = {
      {R"S(<svg width="1000" height="1000"><path d="M0,0 L10,10"/></svg>)S", 2048, 2.048, 2048},
      {R"S(<svg width="2000" height="1000"><path d="M0,0 L10,10"/></svg>)S", 1000, 0.5, 500},
      {R"S(<svg><path d="M0,0 L400,200"/></svg>)S", 1000, 2.5, 500},
      {R"S(<svg width="100" height="1000"><path d="M0,0 L400,200"/></svg>)S", 1000, 1, 1000},
      {R"S(<svg width="100" height="100"><path d="M0,0 L400,200"/></svg>)S", 1000, 2.5, 500},
  };
  for (const auto& c : cases) {
    TvVectorialDocument doc;
    ASSERT_EQ(readSvg(c.svg, doc), "");
    // FITPAGE leaves its result in the globals read below. The longer page side is scaled to the
    // target, and the offset is the scaled page height: a page of 2000 by 1000 at 1000 gives 0.5
    // and 500. A missing or too small page grows to hold the drawing: 100 by 1000 with a drawing
    // 400 wide becomes 400 by 1000, hence scale 1.
    VECTORIMPORT::FITPAGE(doc, c.target);
    EXPECT_DOUBLE_EQ(VECTORIMPORT::ImportScale, c.scale) << c.svg;
    EXPECT_EQ(VECTORIMPORT::ImportOffsetY, c.offsetY) << c.svg;
  }
}

TEST_F(SvgImport, PathsBecomeSelectedContours) {
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // the import opens the file.
  std::ofstream(tmp / "a.svg") << R"S(<svg width="1000" height="1000">
    <path d="M0,1000 L100,1000 L100,900 Z M 5 5 M 200,1000 L300,1000 L300,900 L300,900"/><path d="M7,7"/></svg>)S";
  EXPECT_EQ(import(tmp / "a.svg"), 9);
  ASSERT_EQ(NODES.NumContours, 2);
  EXPECT_EQ(NODES.ContourCount[1], 4);
  // Contours and nodes count from 1. Node 4 is the closing copy of the first; its page Y of 1000
  // is the bottom edge of the page, which lands on 0.
  EXPECT_EQ(NODES.Points[NODESUNIT::NODEREF(1, 4)], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(NODES.ContourCount[2], 3);  // the repeated end point collapses, no one-point contour
  // Four nodes and three: the lone movetos at (5,5) and (7,7) leave nothing behind.
  EXPECT_EQ(NODES.NumPoints, 7);
  EXPECT_EQ(NODES.IsCubic, 1);
  for (int c = 1; c <= 2; ++c)
    for (int k = 1; k <= NODES.ContourCount[c]; ++k) EXPECT_EQ(NODES.PointFlags[NODESUNIT::NODEREF(c, k)] & 3, 3);
  // a file without shapes: a message from the menu, 1 from an action
  std::ofstream(tmp / "none.svg") << R"S(<svg width="10" height="10"><text>x</text></svg>)S";
  EXPECT_EQ(import(tmp / "none.svg"), 0);
  ASSERT_FALSE(zelktest::quietMessages().empty());
  EXPECT_EQ(zelktest::quietMessages().back().text, "No paths or shapes found.");
  EXPECT_EQ(VECTORIMPORT::IMPORTVECTOR(nullptr, 1000, (tmp / "none.svg").string()), 1);
  EXPECT_EQ(import(tmp / "missing.svg"), 0);
  EXPECT_EQ(import(""), 0);  // cancelled
}

TEST_F(SvgImport, ShapesFixtureDrawsLikeLibrsvg) {
  ASSERT_GT(import(DATA / "svg-shapes.svg"), 0);
  EXPECT_EQ(NODES.NumContours, 16);
  const std::string original = vectortest::readText(DATA / "svg-shapes.svg");
  // Both drawings use 0.5 pixels per unit, so the page of 1000 units fills the 500 pixel canvas
  // exactly.
  const auto want = vectortest::renderFilled(original, 1000, 500, 500, 0.5, 0, 0);
  const auto got = vectortest::renderNodes(tmp.path(), 1000, 500, 500, 0.5, 0, 0);
  const auto d = vectortest::compare(want, got);
  // With the environment variable set, the difference and both drawings are written as grey PGM
  // images for looking at a failure by eye.
  if (std::getenv("ZELK_SHAPES_DUMP")) {
    FILE* f = std::fopen("/tmp/shapes_diff.pgm", "wb");
    std::fprintf(f, "P5 %d %d 255\n", want.w, want.h);
    for (size_t i = 0; i < want.px.size(); ++i) std::fputc(std::abs(int(want.px[i]) - int(got.px[i])), f);
    std::fclose(f);
    f = std::fopen("/tmp/shapes_want.pgm", "wb");
    std::fprintf(f, "P5 %d %d 255\n", want.w, want.h);
    std::fwrite(want.px.data(), 1, want.px.size(), f);
    std::fclose(f);
    f = std::fopen("/tmp/shapes_got.pgm", "wb");
    std::fprintf(f, "P5 %d %d 255\n", got.w, got.h);
    std::fwrite(got.px.data(), 1, got.px.size(), f);
    std::fclose(f);
  }
  // The floor on ink keeps two nearly empty drawings from passing the ratio check.
  EXPECT_GT(d.ink, 20000);
  EXPECT_LT(d.ratio(), 0.01) << d.xorArea << " of " << d.ink;
}

TEST_F(SvgImport, HostileFilesFailCleanly) {
  std::string deep = "<svg width=\"10\" height=\"10\">";
  // Built in memory because of its size: the depth has to go far beyond what the reader accepts,
  // and the tags are balanced so that depth is the only thing wrong.
  for (int i = 0; i < 100000; ++i) deep += "<g transform=\"scale(1.0001)\">";
  deep += "<path d=\"M0 0 L1 0 L1 1Z\"/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  deep += "</svg>";
  std::ofstream(tmp / "hostile-nesting.svg") << deep;
  std::string many = "<svg width=\"1000\" height=\"1000\">";
  // Unit squares in rows of 100 with a gap of one unit: square 205 stands at x 10, y 4. All of
  // them lie well inside the page, so only their number can cause the refusal.
  for (int i = 0; i < 1200; ++i)
    many += "<rect x=\"" + std::to_string(i % 100 * 2) + "\" y=\"" + std::to_string(i / 100 * 2) + "\" width=\"1\" height=\"1\"/>";
  many += "</svg>";
  std::ofstream(tmp / "hostile-toomany.svg") << many;
  // a glyph with an outline already: whatever fails leaves it untouched
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, 1, 2, 0, 0, 0, 0));
  ASSERT_TRUE(NODESUNIT::ADDPOINT(1, 3, 4, 0, 0, 0, 0));
  // The snapshot comes after the two points are added, so an import that clears the outline before
  // failing is noticed.
  auto before = NODESUNIT::newNodes();
  *before = NODES;
  struct Case {
    fs::path file;
    const char* message;
  } cases[] = {
      {tmp / "hostile-nesting.svg", "nested too deeply"},
      {tmp / "hostile-toomany.svg", VECTORIMPORT::TOOMANYMESSAGE},
      {DATA / "hostile-entities.svg", "Invalid path data"},
      {DATA / "hostile-numbers.svg", "out of range"},
      {DATA / "hostile-coordinates.svg", VECTORIMPORT::RANGEMESSAGE},
      {DATA / "hostile-malformed.svg", "XML error"},
  };
  for (const auto& c : cases) {
    // Without this, the last message could be the one left by the previous file.
    zelktest::clearMessages();
    EXPECT_EQ(import(c.file), 0) << c.file;
    ASSERT_FALSE(zelktest::quietMessages().empty()) << c.file;
    EXPECT_NE(zelktest::quietMessages().back().text.find(c.message), std::string::npos)
        << c.file << ": " << zelktest::quietMessages().back().text;
    // Compares the whole node table with the same snapshot after every file, so a change left by
    // any failed import shows up at once.
    EXPECT_TRUE(NODES == *before) << c.file;
  }
}

// Every glyph of a TrueType font written as SVG and read back gives the same outline, and
// librsvg draws each written file as FreeType draws the glyph.
TEST(SvgRoundTrip, EveryGlyphOfLiberationSans) {
  // The program state has to be set up before a font is opened; the glyphs are then read through
  // the program's own tables, while FreeType opens the same file independently.
  colourtest::initProgram();
  zelktest::TempDir tmp;
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("LiberationSans-Regular.ttf")));
  const int upm = ZELK3H::METRICS.unitsPerEm;
  ASSERT_EQ(upm, 2048);
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, zelktest::fontPath("LiberationSans-Regular.ttf").c_str(), 0, &face), 0);
  // The canvas is two em squares wide and high at 128 pixels per em. The glyph origin sits at
  // pixel (64,192), leaving one and a half em above the baseline and half an em below.
  constexpr int PPEM = 128, W = 256, H = 256, OX = 64, OY = 192;
  const double s = double(PPEM) / upm;
  FT_Set_Pixel_Sizes(face, 0, PPEM);
#if defined(__SANITIZE_ADDRESS__)
  const int step = 7;  // the sanitizer build checks a sample; the plain build checks every glyph
#else
  const int step = 1;
#endif
  auto original = NODESUNIT::newNodes();
  int checked = 0;
  double worst = 0;
  for (int g = 0; g < TTHMOD::NUMGLYPHS; g += step) {
    TTHMOD::TEMPGLYPH temp;
    TTHMOD::OPENGLYPH(NODES, temp, g, false);
    // Composites hold no contours of their own to compare, and empty glyphs would have the import
    // report that it found no shapes.
    if (NODES.NumComponents > 0 || NODES.NumContours == 0) continue;
    *original = NODES;
    ASSERT_EQ(VECTORIMPORT::EXPORTVECTOR(nullptr, uint16_t(upm), "g" + std::to_string(g), tmp.path().string() + "/"), 1);
    const fs::path file = tmp / ("g" + std::to_string(g) + ".svg");
    // Emptied after the export, so the nodes compared below can only come from the file.
    NODES = *NODESUNIT::newNodes();
    ASSERT_GT(VECTORIMPORT::IMPORTVECTOR(nullptr, uint16_t(upm), file.string()), 0) << g;
    // A contour whose nodes all lie on one spot encloses nothing and is not read back.
    std::vector<int> kept;
    // A contour of a single node also counts as a spot, because the inner loop then never runs.
    // The list keeps the original contour numbers in order: if contour 2 of 3 is a spot it holds 1
    // and 3, and the second contour read back is compared with original contour 3.
    for (int c = 1; c <= original->NumContours; ++c) {
      bool spot = true;
      for (int k = 2; k <= original->ContourCount[c]; ++k)
        spot = spot && original->Points[NODESUNIT::NODEREFB(*original, c, k)] == original->Points[NODESUNIT::NODEREFB(*original, c, 1)];
      if (!spot) kept.push_back(c);
    }
    ASSERT_EQ(NODES.NumContours, int(kept.size())) << g;
    for (int c = 1; c <= NODES.NumContours; ++c) {
      const int oc = kept[c - 1];
      ASSERT_EQ(NODES.ContourCount[c], original->ContourCount[oc]) << g << " contour " << c;
      for (int k = 1; k <= NODES.ContourCount[c]; ++k) {
        // The node index is worked out separately in each table, since a dropped contour can shift
        // the ones after it.
        const int a = NODESUNIT::NODEREFB(NODES, c, k), b = NODESUNIT::NODEREFB(*original, oc, k);
        ASSERT_EQ(NODES.Points[a], original->Points[b]) << g << " " << c << "/" << k;
        // the incoming handle of a closed contour's first node and the outgoing handle of its
        // closing copy draw nothing
        const bool closed = NODESUNIT::NCONTOURCLOSED(*original, oc);
        if (!(closed && k == 1)) {
          ASSERT_EQ(NODES.Control1[a], original->Control1[b]) << g << " " << c << "/" << k;
        }
        if (!(closed && k == NODES.ContourCount[c])) {
          ASSERT_EQ(NODES.Control2[a], original->Control2[b]) << g << " " << c << "/" << k;
        }
      }
    }
    // FreeType's drawing of the glyph (unhinted) against librsvg's drawing of the file
    ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    vectortest::Coverage ft;
    ft.w = W;
    ft.h = H;
    ft.px.assign(size_t(W) * H, 0);
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        // bitmap_left counts right from the origin and bitmap_top counts up from the baseline,
        // while canvas rows run down; a top of 90 therefore puts the first row at 192 - 90 = 102.
        const int px = OX + face->glyph->bitmap_left + int(x), py = OY - face->glyph->bitmap_top + int(y);
        if (px >= 0 && py >= 0 && px < W && py < H) ft.px[size_t(py) * W + px] = bm.buffer[y * bm.pitch + x];
      }
    // The file's page top lies one em above the baseline, so the page starts at row 192 - 2048 *
    // 0.0625 = 64 for both drawings to share an origin.
    const auto svg = vectortest::renderFilled(vectortest::readText(file), upm, W, H, s, OX, int(std::lround(OY - upm * s)));
    const auto d = vectortest::compare(ft, svg);
    if (d.ink < 20) continue;  // too small to measure a ratio (a dot of a few pixels)
    worst = std::max(worst, d.ratio());
    EXPECT_LT(d.ratio(), 0.01) << "glyph " << g << ": " << d.xorArea << " of " << d.ink;
    ++checked;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  // Guards against a loop that skips nearly everything and so passes without comparing; the floor
  // shrinks with the step, to 200 glyphs at a step of 7.
  EXPECT_GT(checked, 1400 / step);
  std::printf("glyphs compared: %d, worst XOR ratio %.5f\n", checked, worst);
}

}  // namespace
