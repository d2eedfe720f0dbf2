/*
 * Writes a vector document as the lines of an SVG file, appended to the caller's list.
 * WriteToStrings puts out the header with the page size, then hands the paths and texts, in
 * document order, to WritePath and WriteText. Both subtract y from the page height, as SVG's y
 * grows downwards.
 */
#include "colour/svgvectorialwriter.h"

#include <cmath>
#include <cstdio>

#include "colour/svgextended.h"

namespace FPVUTILS {
// Keeps the high byte of each channel: 65535 gives FF and 32768 gives 80.
std::string FPCOLORTORGBHEXSTRING(const FPVECTORIAL::TvColor& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%.2X%.2X%.2X", c.Red >> 8, c.Green >> 8, c.Blue >> 8);
  return buf;
}
}  // namespace FPVUTILS

namespace SVGVECTORIALWRITER {

using namespace FPVECTORIAL;
using SVGEXTENDED::FLOATTOSTR;

namespace {
// Maker's address in the comment line.
constexpr const char* MAKERURL = "https://zelk.example.org";
std::string F(double v) { return FLOATTOSTR(v); }
}  // namespace

void TvSVGVectorialWriter::WriteToStrings(std::vector<std::string>& lines, const TvVectorialDocument& doc) {
  lines.push_back(R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)");
  lines.push_back(std::string("<!-- Created with Zelk 3.2 font editor (") + MAKERURL + ") -->");
  lines.push_back("");
  lines.push_back("<svg");
  // Without the namespace declaration renderers show nothing.
  lines.push_back(R"(  xmlns="http://www.w3.org/2000/svg")");
  lines.push_back("  width=\"" + F(doc.Width) + "\"");
  lines.push_back("  height=\"" + F(doc.Height) + "\"");
  lines.push_back(" viewBox=\"0 0 " + F(doc.Width) + " " + F(doc.Height) + "\"");
  lines.push_back(R"(  id="svg2")");
  lines.push_back(R"(  version="1.1")");
  lines.push_back("  >");
  lines.push_back(R"(  <g id="layer1">)");
  // The index counts all entities, so path ids can have gaps: a path, a text and a path give path0
  // and path2.
  for (int32_t i = 0; i < doc.GetEntitiesCount(); ++i) {
    const TvEntity* e = doc.Entities[i].get();
    if (const auto* p = dynamic_cast<const TPath*>(e)) WritePath(i, *p, lines, doc);
    else if (const auto* t = dynamic_cast<const TvText*>(e)) WriteText(lines, *t, doc);
  }
  lines.push_back("  </g>");
  lines.push_back("</svg>");
}

// Offsets count from the previous segment's end, in px and py. Writing a z would break this, as it
// moves SVG's current point to the subpath's start. With height 100, a move to (10, 20) and a line
// to (30, 20) give m 10,80 and l 20,0.
void TvSVGVectorialWriter::WritePath(int32_t index, const TPath& path, std::vector<std::string>& lines,
                                     const TvVectorialDocument& doc) {
  std::string d;
  double px = 0, py = 0;
  auto svg = [&](double x, double y) { return std::pair<double, double>{x, doc.Height - y}; };
  for (const auto& s : path.Segments) {
    const auto [x, y] = svg(s.X, s.Y);
    if (s.SegmentType == stMoveTo) {
      d += "m " + F(x - px) + "," + F(y - py) + " ";
    } else if (s.SegmentType == st2DLine) {
      d += "l " + F(x - px) + "," + F(y - py) + " ";
    } else if (s.SegmentType == st2DBezier) {
      const auto [ax, ay] = svg(s.X2, s.Y2);
      const auto [bx, by] = svg(s.X3, s.Y3);
      d += "c " + F(ax - px) + "," + F(ay - py) + " " + F(bx - px) + "," + F(by - py) + " " + F(x - px) + "," +
           F(y - py) + " ";
    } else {
      // Another segment type ends the path here; the segments before it are still written.
      break;
    }
    px = x;
    py = y;
  }
  const int32_t width = path.Pen.Width >= 1 ? path.Pen.Width : 1;
  const std::string stroke = path.Pen.Style == 7 ? "none" : "#" + FPVUTILS::FPCOLORTORGBHEXSTRING(path.Pen.Color);
  const std::string fill = path.Brush.Style == 1 ? "none" : "#" + FPVUTILS::FPCOLORTORGBHEXSTRING(path.Brush.Color);
  lines.push_back("  <path");
  lines.push_back("    style=\"fill:" + fill + ";stroke:" + stroke + ";stroke-width:" + std::to_string(width) +
                  "px;stroke-linecap:butt;stroke-linejoin:miter;stroke-opacity:1\"");
  lines.push_back("    d=\"" + d + "\"");
  lines.push_back("  id=\"path" + std::to_string(index) + "\" />");
}

void TvSVGVectorialWriter::WriteText(std::vector<std::string>& lines, const TvText& text, const TvVectorialDocument& doc) {
  // Works character by character, so the ampersand of a replacement is not escaped again. Quotes
  // can stay, as the result is element content and not an attribute.
  auto esc = [](const std::string& s) {
    std::string o;
    for (char c : s) {
      if (c == '&') o += "&amp;";
      else if (c == '<') o += "&lt;";
      else if (c == '>') o += "&gt;";
      else o += c;
    }
    return o;
  };
  lines.push_back("  <text ");
  lines.push_back("    x=\"" + F(text.X) + "\"");
  lines.push_back("    y=\"" + F(doc.Height - text.Y) + "\"");
  lines.push_back("    font-family=\"Arial, sans-serif\">");
  lines.push_back("    <tspan ");
  // Rounded up, so 10.2 gives 11; the integer cast keeps to_string from writing decimals.
  lines.push_back("      style=\"font-size:" + std::to_string(static_cast<long long>(std::ceil(text.FontSize))) + "\" ");
  lines.push_back("    >");
  std::string body;
  for (const auto& l : text.Value) body += esc(l) + "\n";
  lines.push_back(body + "</tspan></text>");
}

}  // namespace SVGVECTORIALWRITER
