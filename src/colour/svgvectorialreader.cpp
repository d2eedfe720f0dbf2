/*
 * Turns the text of an SVG file into move, line and cubic segments of a vector document.
 * ReadFromBytes parses the XML, takes the page size and resets the transform, then ReadThisNode
 * walks the elements and hands each shape on as path text. That text is cut completely into tokens
 * before it is interpreted, so the basic shapes share the path data's code and error checks. The
 * interpreter works in the element's own coordinates, and each point goes through CurrentTransform
 * on its way to the document.
 */
#include "colour/svgvectorialreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <pugixml.hpp>

#include "model/windows2.h"

namespace SVGVECTORIALREADER {

using FPVECTORIAL::EVectorialError;
using FPVECTORIAL::TvVectorialDocument;
using SVGEXTENDED::TDPoint;
using SVGEXTENDED::FLOATTOSTR;

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// AddCommand stores this result for the letters COMMANDARITY knows, so both switches must list the
// same ones: a letter missing here would be stored as a value.
TSVGTokenType kindOf(char c) {
  switch (c) {
    case 'm': return sttMoveTo;
    case 'l': return sttLineTo;
    case 'c': return sttBezierTo;
    case 'M': return sttMoveToAbs;
    case 'L': return sttLineToAbs;
    case 'C': return sttBezierToAbs;
    case 'Z': case 'z': return sttClosePath;
    case 'H': return sttHorzLineToAbs;
    case 'h': return sttHorzLineTo;
    case 'V': return sttVertLineToAbs;
    case 'v': return sttVertLineTo;
    case 'S': return sttSmoothBezierToAbs;
    case 's': return sttSmoothBezierTo;
    case 'Q': return sttQuadraticToAbs;
    case 'q': return sttQuadraticTo;
    case 'T': return sttSmoothQuadraticToAbs;
    case 't': return sttSmoothQuadraticTo;
    case 'A': return sttEllipticArcToAbs;
    case 'a': return sttEllipticArcTo;
    default: return sttFloatValue;
  }
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && isSpace(s[a])) ++a;
  while (b > a && isSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

[[noreturn]] void fail(const std::string& msg) { throw EVectorialError(msg); }

}  // namespace

int32_t COMMANDARITY(char c) {
  switch (c) {
    case 'm': case 'M': case 'l': case 'L': case 'T': case 't': return 2;
    case 'c': case 'C': return 6;
    case 'Z': case 'z': return 0;
    case 'H': case 'h': case 'V': case 'v': return 1;
    case 'S': case 's': case 'Q': case 'q': return 4;
    case 'A': case 'a': return 7;
    default: return -1;
  }
}

// ---- tokenizer --------------------------------------------------------------------------------

void TSVGPathTokenizer::AddCommand(char c) {
  const TSVGTokenType k = kindOf(c);
  ValueArity = COMMANDARITY(c);
  // Further pairs after a move are lines: M 1 2 3 4 becomes a move to (1, 2) and a line to (3, 4).
  RepeatToken = k == sttMoveTo ? sttLineTo : k == sttMoveToAbs ? sttLineToAbs : k;
  ValueCount = 0;
  IsArc = (c == 'A' || c == 'a');
  Tokens.push_back({k, 0});
}

void TSVGPathTokenizer::AddValue(double v) {
  // ValueArity is -1 before the first command and 0 after a close, so each value token belongs to
  // a command.
  if (ValueArity <= 0) fail(ValueArity < 0 ? "Path data must begin with a command." : "Number after a close command in path data.");
  // A value beyond the arity opens a new group with its own command token. In L 1 2 3 4 the third
  // number brings ValueCount to 3, so it goes back to 1 and a second line token is stored first.
  if (++ValueCount > ValueArity) {
    ValueCount = 1;
    Tokens.push_back({RepeatToken, 0});
  }
  Tokens.push_back({sttFloatValue, v});
}

// Appends to Tokens without clearing it; the caller does that.
void TSVGPathTokenizer::TokenizePathString(const std::string& text) {
  ValueArity = -1;
  ValueCount = 0;
  IsArc = false;
  const char* p = text.data();
  const char* e = p + text.size();
  // Empty path data (also a path element without "d") is an error of the file.
  if (std::all_of(p, e, [](char c) { return isSpace(c); })) fail("Empty path data.");
  bool commaSeen = false;   // a comma since the last value
  bool valueBefore = false; // the last token was a value (a comma may follow it)
  while (p < e) {
    const char c = *p;
    if (isSpace(c)) {
      ++p;
      continue;
    }
    if (c == ',') {
      if (commaSeen || !valueBefore) fail("Empty number in path data.");
      commaSeen = true;
      ++p;
      continue;
    }
    if (COMMANDARITY(c) >= 0) {
      if (commaSeen) fail("Empty number in path data.");
      // A count of 0 passes here: M L 1 2 is caught later by V in ReadPathFromString.
      if (ValueArity > 0 && ValueCount != 0 && ValueCount != ValueArity)
        fail(std::string("Missing numbers before command ") + c + " in path data.");
      AddCommand(c);
      valueBefore = false;
      ++p;
      continue;
    }
    // arc flags are one digit each and need no separator
    const int32_t slot = ValueCount % 7;
    // Slots 3 and 4 of the seven arc values are the flags, so a5 5 0 0110 10 reads as 5, 5, 0, 0,
    // 1, 10, 10. After a full group ValueCount is 7, which the remainder takes back to slot 0.
    if (IsArc && ValueArity == 7 && (slot == 3 || slot == 4)) {
      if (c != '0' && c != '1') fail("Invalid arc flag in path data.");
      AddValue(c == '1' ? 1 : 0);
      ++p;
      commaSeen = false;
      valueBefore = true;
      continue;
    }
    // a number: sign, digits with at most one point, exponent
    const char* s = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (p < e && isDigit(*p)) ++p;
    bool any = p > digits;
    // A second point ends the number, as a sign does: 1.5.5 gives 1.5 and .5, and 10-5 gives 10
    // and -5.
    if (p < e && *p == '.') {
      ++p;
      const char* frac = p;
      while (p < e && isDigit(*p)) ++p;
      any = any || p > frac;
    }
    if (!any)
      fail("Invalid path data near \"" + WINDOWS2::QUOTELINE(std::string(s, std::min<size_t>(e - s, 21)), 20) + "\".");
    // Taken only when a digit follows; otherwise p stays at the e, which the next round refuses.
    if (p < e && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q < e && (*q == '+' || *q == '-')) ++q;
      if (q < e && isDigit(*q)) {
        while (q < e && isDigit(*q)) ++q;
        p = q;
      }
    }
    const char* b = s;
    // from_chars accepts a leading minus but no plus.
    if (*b == '+') ++b;
    double v = 0;
    auto [end, ec] = std::from_chars(b, p, v, std::chars_format::general);
    if (ec != std::errc() || end != p || !std::isfinite(v))
      fail("Number out of range in path data: " + WINDOWS2::QUOTELINE(std::string(s, std::min<size_t>(p - s, 41)), 40));
    AddValue(v);
    commaSeen = false;
    valueBefore = true;
  }
  if (commaSeen) fail("Empty number in path data.");
  // Unlike the check before a command letter, this one also refuses a count of 0, as in data
  // ending with a bare L.
  if (ValueArity > 0 && ValueCount != ValueArity) fail("Path data ends inside a command.");
}

// ---- arcs ---------------------------------------------------------------------------------------

void ADDARCPIECES(const SVGEXTENDED::TArc& arc, TDPoint end,
                  const std::function<void(TDPoint, TDPoint, TDPoint)>& emit) {
  if (!std::isfinite(arc.DTheta) || arc.DTheta == 0) return;
  const double rad = std::numbers::pi / 180.0;
  const SVGEXTENDED::TEllipse el = SVGEXTENDED::GETBASEELLIPSE(arc);
  // The small amount taken off keeps rounding from adding a piece: 90.00000001 degrees still gives
  // 2 and not 3.
  const int n = static_cast<int>(std::ceil(std::fabs(arc.DTheta) / 45.0 - 1e-9));
  const double delta = arc.DTheta / n * rad;
  double angle = arc.Theta1 * rad;
  TDPoint p0 = SVGEXTENDED::GETPOINTBYRADIANANGLE(el, angle);
  for (int i = 1; i <= n; ++i) {
    angle += delta;
    const double mid = angle - delta / 2;
    // On a circle the end tangents meet at the middle angle, at the radius divided by cos(delta /
    // 2), about 1.082 radii for 45 degrees; RX and RY stretch this to the ellipse.
    TDPoint q{arc.CX + std::cos(mid) * arc.RX / std::cos(delta / 2),
              arc.CY + std::sin(mid) * arc.RY / std::cos(delta / 2)};
    SVGEXTENDED::TTRANSFORMPOINT(q.X, q.Y, el.Transform);
    // The computed last point may differ from end by rounding, which would leave a gap before the
    // next segment.
    TDPoint p1 = i == n ? end : SVGEXTENDED::GETPOINTBYRADIANANGLE(el, angle);
    const TDPoint c1{p0.X + 2.0 / 3 * (q.X - p0.X), p0.Y + 2.0 / 3 * (q.Y - p0.Y)};
    const TDPoint c2{q.X + 1.0 / 3 * (p1.X - q.X), q.Y + 1.0 / 3 * (p1.Y - q.Y)};
    emit(c1, c2, p1);
    p0 = p1;
  }
}

// ---- interpreter ------------------------------------------------------------------------------

TDPoint TvSVGVectorialReader::ConvertSVGCoordinatesToFPVCoordinates(double x, double y) const {
  SVGEXTENDED::TTRANSFORMPOINT(x, y, CurrentTransform);
  return {x, -y};
}

void TvSVGVectorialReader::ReadPathFromString(const std::string& text, TvVectorialDocument& doc, bool firstIsMove) {
  Tokenizer.Tokens.clear();
  Tokenizer.TokenizePathString(text);
  const auto& T = Tokenizer.Tokens;
  // The path is followed in the element's own coordinates; every point handed to the document
  // goes through the current transform and the flip of the y axis.
  TDPoint cur{0, 0}, start{0, 0}, reflect{0, 0};
  // Finite numbers can still overflow in sums or in the transform, so the final point is checked.
  auto doc_ = [&](TDPoint p) {
    const TDPoint d = ConvertSVGCoordinatesToFPVCoordinates(p.X, p.Y);
    if (!std::isfinite(d.X) || !std::isfinite(d.Y)) fail("Path data coordinates out of range.");
    return d;
  };
  auto line = [&](TDPoint p) {
    const TDPoint d = doc_(p);
    doc.AddLineToPath(d.X, d.Y);
  };
  auto bez = [&](TDPoint c1, TDPoint c2, TDPoint e) {
    const TDPoint a = doc_(c1), b = doc_(c2), d = doc_(e);
    doc.AddBezierToPath(a.X, a.Y, b.X, b.Y, d.X, d.Y);
  };
  // Both cubic controls lie two thirds of the way from an end to q: from (0, 0) with q (3, 6) and
  // e (6, 0) they are (2, 4) and (4, 4). The start is read from cur, so cur may move only after
  // the call.
  auto quad = [&](TDPoint q, TDPoint e) {
    bez({cur.X + 2.0 / 3 * (q.X - cur.X), cur.Y + 2.0 / 3 * (q.Y - cur.Y)},
        {q.X + 1.0 / 3 * (e.X - q.X), q.Y + 1.0 / 3 * (e.Y - q.Y)}, e);
  };
  size_t i = 0;
  // V(k) is the k-th value after the command at i. It fails when another command or the end comes
  // first, so the cases below need no checks of their own.
  auto V = [&](size_t k) -> double {
    if (i + k >= T.size() || T[i + k].TokenKind != sttFloatValue) fail("Path data ends inside a command.");
    return T[i + k].Value;
  };
  bool first = true;
  while (i < T.size()) {
    TSVGTokenType k = T[i].TokenKind;
    const bool isFirst = first;
    first = false;
    // Polyline and polygon texts begin with L, and only their first pair is turned into a move: L
    // 1,2 3,4 gives a move to (1, 2) and a line to (3, 4).
    if (isFirst && firstIsMove && k != sttFloatValue) k = sttMoveToAbs;
    const bool rel = (k == sttMoveTo || k == sttLineTo || k == sttBezierTo || k == sttHorzLineTo ||
                      k == sttVertLineTo || k == sttSmoothBezierTo || k == sttQuadraticTo ||
                      k == sttSmoothQuadraticTo || k == sttEllipticArcTo);
    // A copy, so all points of a command count from where it began: c 1 1 2 2 3 3 from (10, 10)
    // ends at (13, 13).
    const TDPoint base = rel ? cur : TDPoint{0, 0};
    auto P = [&](size_t a) { return TDPoint{base.X + V(a), base.Y + V(a + 1)}; };
    switch (k) {
      case sttMoveTo:
      case sttMoveToAbs: {
        cur = (k == sttMoveTo && isFirst) ? TDPoint{V(1), V(2)} : P(1);
        start = cur;
        const TDPoint d = doc_(cur);
        doc.AddMoveToPath(d.X, d.Y);
        // Each case steps over its command token and its values, here 1 + 2.
        i += 3;
        break;
      }
      // A close is stored as a plain line to the subpath's start, even when the current point is
      // already there. A relative command after it counts from that start.
      case sttClosePath:
        line(start);
        cur = start;
        i += 1;
        break;
      case sttLineTo:
      case sttLineToAbs:
        cur = P(1);
        line(cur);
        i += 3;
        break;
      case sttHorzLineTo:
      case sttHorzLineToAbs:
        cur.X = base.X + V(1);
        line(cur);
        i += 2;
        break;
      case sttVertLineTo:
      case sttVertLineToAbs:
        cur.Y = (rel ? cur.Y : 0) + V(1);
        line(cur);
        i += 2;
        break;
      case sttBezierTo:
      case sttBezierToAbs: {
        const TDPoint c1 = P(1), c2 = P(3), e = P(5);
        bez(c1, c2, e);
        // Subtracting this from cur mirrors the handle: control (8, 5) with end (10, 0) stores
        // (-2, 5), and a following s gets the first control (12, -5).
        reflect = {c2.X - e.X, c2.Y - e.Y};
        cur = e;
        i += 7;
        break;
      }
      case sttSmoothBezierTo:
      case sttSmoothBezierToAbs: {
        const TDPoint c1{cur.X - reflect.X, cur.Y - reflect.Y};
        const TDPoint c2 = P(1), e = P(3);
        bez(c1, c2, e);
        reflect = {c2.X - e.X, c2.Y - e.Y};
        cur = e;
        i += 5;
        break;
      }
      case sttQuadraticTo:
      case sttQuadraticToAbs: {
        const TDPoint q = P(1), e = P(3);
        quad(q, e);
        reflect = {q.X - e.X, q.Y - e.Y};
        cur = e;
        i += 5;
        break;
      }
      case sttSmoothQuadraticTo:
      case sttSmoothQuadraticToAbs: {
        const TDPoint q{cur.X - reflect.X, cur.Y - reflect.Y};
        const TDPoint e = P(1);
        quad(q, e);
        // The mirrored control point is stored in turn, so a chain of t commands carries on from
        // curve to curve.
        reflect = {q.X - e.X, q.Y - e.Y};
        cur = e;
        i += 3;
        break;
      }
      case sttEllipticArcTo:
      case sttEllipticArcToAbs: {
        // The end point follows the radii, the rotation and the two flags, and it alone is
        // relative in the lower-case form.
        const TDPoint e = P(6);
        const double rx = V(1), ry = V(2), phi = V(3);
        const bool large = V(4) > 0, sweep = V(5) > 0;
        if (e.X == cur.X && e.Y == cur.Y) {
          // an arc that ends where it starts is left out
        } else if (rx == 0 || ry == 0) {
          line(e);  // a radius of 0 makes the arc a straight line
        } else {
          const SVGEXTENDED::TArc arc = SVGEXTENDED::SVGArcToArc(cur, e, rx, ry, phi, large, sweep);
          const bool usable = std::isfinite(arc.CX) && std::isfinite(arc.CY) && std::isfinite(arc.RX) &&
                              std::isfinite(arc.RY) && std::isfinite(arc.Theta1) && std::isfinite(arc.DTheta) &&
                              arc.DTheta != 0;
          if (usable) ADDARCPIECES(arc, e, bez);
          else line(e);  // an arc too large to be computed is drawn as its chord
        }
        cur = e;
        i += 8;
        break;
      }
      // The tokenizer puts no value outside a command; this case just keeps the loop moving.
      case sttFloatValue:
        i += 1;
        break;
    }
  }
}

// ---- document walk ---------------------------------------------------------------------------

float TvSVGVectorialReader::StringWithUnitToFloat(const std::string& text) {
  std::string s = trim(text);
  if (s.empty() || s.back() == '%') return 0;
  if (s.size() > 2) {
    const std::string u = s.substr(s.size() - 2);
    for (const char* unit : {"mm", "px", "em", "ex", "pt", "pc", "cm", "in"})
      if (u == unit) {
        s.resize(s.size() - 2);
        break;
      }
  }
  double v = 0;
  // The limit lies below the largest float, about 3.4e38, so the cast cannot overflow.
  if (!SVGEXTENDED::READNUMBER(s, v) || std::fabs(v) > 3.0e38)
    fail("\"" + WINDOWS2::QUOTELINE(trim(text), 40) + "\" is not a valid length.");
  return static_cast<float>(v);
}

void TvSVGVectorialReader::ReadFromBytes(const std::string& data, TvVectorialDocument& doc) {
  pugi::xml_document xml;
  // Only the five predefined entities and character references are expanded; a document type
  // declaration is skipped, so no entity of the file's own is ever expanded.
  const pugi::xml_parse_result r =
      xml.load_buffer(data.data(), data.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_auto);
  if (!r) fail(std::string("XML error: ") + r.description() + " at offset " + std::to_string(r.offset));
  const pugi::xml_node root = xml.document_element();
  if (!root) fail("XML error: no root element");
  const float w = StringWithUnitToFloat(root.attribute("width").value());
  const float h = StringWithUnitToFloat(root.attribute("height").value());
  // Needed for each document, as an error thrown in an earlier read skips the restore in
  // ReadThisNode.
  CurrentTransform = SVGEXTENDED::TUNITY();
  doc.Width = std::fabs(w);
  doc.Height = std::fabs(h);
  ReadThisNode(root, 0, doc);
}

// Only g elements are entered, so 200 nested groups are read and one more fails, which bounds the
// recursion. Elements of other names are passed over with all they contain.
void TvSVGVectorialReader::ReadThisNode(const pugi::xml_node& node, int32_t depth, TvVectorialDocument& doc) {
  if (depth > MAXDEPTH) fail("The drawing's groups are nested too deeply.");
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const SVGEXTENDED::TTransform saved = CurrentTransform;
    const std::string tr = child.attribute("transform").value();
    // The inherited matrix goes first and the element's own second; the product depends on this
    // order.
    if (!tr.empty())
      CurrentTransform = SVGEXTENDED::TMULTIPLY(CurrentTransform, SVGEXTENDED::GETTRANSFORMFROMSTRING(tr));
    const std::string name = child.name();
    if (name == "path") ReadPathFromNode(child, doc);
    else if (name == "rect") ReadRectangleFromNode(child, doc);
    else if (name == "circle") ReadCircleFromNode(child, doc);
    else if (name == "ellipse") ReadEllipseFromNode(child, doc);
    else if (name == "line") ReadLineFromNode(child, doc);
    else if (name == "polyline") ReadPolylineFromNode(child, doc);
    else if (name == "polygon") ReadPolygonFromNode(child, doc);
    else if (name == "g") ReadThisNode(child, depth + 1, doc);
    // Keeps one element's transform from reaching its siblings.
    CurrentTransform = saved;
  }
}

void TvSVGVectorialReader::ReadShapeText(const std::string& text, TvVectorialDocument& doc, bool firstIsMove) {
  doc.StartPath();
  ReadPathFromString(text, doc, firstIsMove);
  doc.EndPath();
}

namespace {
double num(const pugi::xml_node& n, const char* a) { return SVGEXTENDED::STRTOFLOATEX2(n.attribute(a).value(), 0); }
std::string F(double v) { return FLOATTOSTR(v); }
// Handle length of a quarter ellipse drawn as one cubic.
constexpr double KAPPA = 0.551784;
}  // namespace

void TvSVGVectorialReader::ReadPathFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  const pugi::xml_attribute d = n.attribute("d");
  ReadShapeText(d ? std::string(d.value()) : std::string(" "), doc, false);
}

// Shapes are written as text and read back, so coordinates keep just the digits FLOATTOSTR writes.
void TvSVGVectorialReader::ReadLineFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  ReadShapeText("M " + F(num(n, "x1")) + "," + F(num(n, "y1")) + " L " + F(num(n, "x2")) + "," + F(num(n, "y2")), doc, false);
}

// Empty points leave a bare L, which the tokenizer refuses, as it does an odd count of
// coordinates.
void TvSVGVectorialReader::ReadPolylineFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  ReadShapeText(std::string("L ") + n.attribute("points").value(), doc, true);
}

// The z adds the line back to the first point. With empty points L stands directly before z, which
// passes the tokenizer and fails in V.
void TvSVGVectorialReader::ReadPolygonFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  ReadShapeText(std::string("L ") + n.attribute("points").value() + " z", doc, true);
}

void TvSVGVectorialReader::ReadEllipseFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  const double cx = num(n, "cx"), cy = num(n, "cy");
  double rx, ry;
  if (std::string(n.name()) == "circle") {
    rx = ry = num(n, "r");
  } else {
    rx = num(n, "rx");
    ry = num(n, "ry");
  }
  if (rx == 0 || ry == 0) return;
  const double h = KAPPA * rx, k = KAPPA * ry;
  // Four relative cubics that end where they began, so no close is needed: centre (50, 50) and
  // radius 10 give (50, 60), (60, 50), (50, 40), (40, 50) and (50, 60).
  ReadShapeText("M " + F(cx) + "," + F(cy + ry) +
                " c " + F(h) + ",0 " + F(rx) + "," + F(k - ry) + " " + F(rx) + "," + F(-ry) +
                " c 0," + F(-k) + " " + F(h - rx) + "," + F(-ry) + " " + F(-rx) + "," + F(-ry) +
                " c " + F(-h) + ",0 " + F(-rx) + "," + F(ry - k) + " " + F(-rx) + "," + F(ry) +
                " c 0," + F(k) + " " + F(rx - h) + "," + F(ry) + " " + F(rx) + "," + F(ry),
                doc, false);
}

void TvSVGVectorialReader::ReadCircleFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) { ReadEllipseFromNode(n, doc); }

void TvSVGVectorialReader::ReadRectangleFromNode(const pugi::xml_node& n, TvVectorialDocument& doc) {
  const double x = num(n, "x"), y = num(n, "y"), w = num(n, "width"), hgt = num(n, "height");
  double rx = num(n, "rx"), ry = num(n, "ry");
  if (w == 0 || hgt == 0) return;
  // A radius of 0 takes the other's value before the limits apply: width 10, height 40 and rx 15
  // give 15 and 15, then 5 and 15.
  if (rx == 0) rx = ry;
  if (ry == 0) ry = rx;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, hgt / 2);
  if (rx == 0 && ry == 0) {
    ReadShapeText("M " + F(x) + "," + F(y) + " L " + F(x + w) + "," + F(y) + " L " + F(x + w) + "," + F(y + hgt) +
                  " L " + F(x) + "," + F(y + hgt) + " L " + F(x) + "," + F(y), doc, false);
    return;
  }
  const double h = KAPPA * rx, k = KAPPA * ry;
  // Goes round from the left end of the top edge. A 100 x 50 rectangle at the origin with radii 10
  // runs from (10, 0) to (90, 0), round to (100, 10), down to (100, 40), and so on back to (10,
  // 0).
  ReadShapeText("M " + F(x + rx) + "," + F(y) + " l " + F(w - 2 * rx) + ",0" +
                " c " + F(h) + ",0 " + F(rx) + "," + F(ry - k) + " " + F(rx) + "," + F(ry) +
                " l 0," + F(hgt - 2 * ry) +
                " c 0," + F(k) + " " + F(h - rx) + "," + F(ry) + " " + F(-rx) + "," + F(ry) +
                " l " + F(-(w - 2 * rx)) + ",0" +
                " c " + F(-h) + ",0 " + F(-rx) + "," + F(k - ry) + " " + F(-rx) + "," + F(-ry) +
                " l 0," + F(-(hgt - 2 * ry)) +
                " c 0," + F(-k) + " " + F(rx - h) + "," + F(-ry) + " " + F(rx) + "," + F(-ry),
                doc, false);
}

}  // namespace SVGVECTORIALREADER
