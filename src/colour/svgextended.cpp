/*
 * Reads SVG lengths, transform lists and arcs into plain numbers, 2x3 matrices and centre-form
 * arcs. A transform attribute is split by GETTRANSFORMFROMSTRING, each item is parsed by
 * StringToTransform with READNUMBER for its arguments, and TMULTIPLY folds the matrices together.
 * For arcs, SVGArcToArc yields a TArc, GETBASEELLIPSE turns that into an ellipse with its tilt as
 * a matrix, and GETPOINTBYRADIANANGLE gives points on it. The functions keep no state between
 * calls, and a transform item that cannot be read becomes the identity instead of an error.
 */
#include "colour/svgextended.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace SVGEXTENDED {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Removes every occurrence of what (an occurrence made by a removal is removed too).
void removeAll(std::string& s, const std::string& what) {
  // With px as what, ppxx shrinks to p after its third character and to nothing after the fourth.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    out += c;
    if (out.size() >= what.size() && out.compare(out.size() - what.size(), what.size(), what) == 0)
      out.resize(out.size() - what.size());
  }
  s = std::move(out);
}

}  // namespace

bool READNUMBER(const std::string& text, double& v) {
  const std::string t = trim(text);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars does not accept a leading plus sign.
  if (*b == '+') ++b;
  if (b == e) return false;
  double r = 0;
  auto [p, ec] = std::from_chars(b, e, r, std::chars_format::general);
  // The whole text must be used up, so 12px fails, and inf or nan, which from_chars does parse, is
  // refused; v keeps its old value on failure.
  if (ec != std::errc() || p != e || !std::isfinite(r)) return false;
  v = r;
  return true;
}

std::string FLOATTOSTR(double v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  char buf[64];
  const double a = std::fabs(v);
  // 15 significant digits either way: 1.5e20 is printed as 1.50000000000000E+20 and trimmed to
  // 1.5E20, and 0.00001 becomes 1E-5.
  if (a >= 1e15 || a < 1e-4) {
    std::snprintf(buf, sizeof buf, "%.14E", v);
    // drop trailing zeros of the mantissa and the exponent's leading zeros and plus sign
    std::string s(buf);
    const size_t e = s.find('E');
    std::string mant = s.substr(0, e), ex = s.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    std::string sign;
    if (ex[0] == '-' || ex[0] == '+') {
      if (ex[0] == '-') sign = "-";
      ex.erase(0, 1);
    }
    while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
    return mant + "E" + sign + ex;
  }
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

double STRTOFLOATEX2(const std::string& text, double def) {
  std::string s = text;
  for (const char* unit : {"px", "mm", "em", "ex", "pt", "pc", "cm", "in", "%"}) {
    removeAll(s, unit);
    s = trim(s);
  }
  double v = 0;
  return READNUMBER(s, v) ? v : def;
}

TTransform TUNITY() {
  TTransform t;
  t.XX = t.YY = 1;
  t.IsUnity = true;
  return t;
}

TTransform TSCALE(double sx, double sy) {
  TTransform t;
  t.XX = sx;
  t.YY = sy;
  return t;
}

TTransform TTRANSLATE(double tx, double ty) {
  TTransform t;
  t.XX = t.YY = 1;
  t.TX = tx;
  t.TY = ty;
  return t;
}

TTransform TROTATE(double angle) {
  TTransform t;
  const double a = angle * DEG;
  t.XX = std::cos(a);
  t.XY = -std::sin(a);
  t.YX = std::sin(a);
  t.YY = std::cos(a);
  return t;
}

TTransform TSKEWX(double angle) {
  TTransform t;
  t.XX = t.YY = 1;
  t.XY = std::tan(angle * DEG);
  return t;
}

TTransform TSKEWY(double angle) {
  TTransform t;
  t.XX = t.YY = 1;
  t.YX = std::tan(angle * DEG);
  return t;
}

TTransform TMULTIPLY(const TTransform& a, const TTransform& b) {
  TTransform m;
  m.XX = a.XX * b.XX + a.XY * b.YX;
  m.XY = a.XX * b.XY + a.XY * b.YY;
  m.YX = a.YX * b.XX + a.YY * b.YX;
  m.YY = a.YX * b.XY + a.YY * b.YY;
  // The translation of b passes through a: translate(10) times scale(2) sends x = 3 to 16, the
  // reverse order sends it to 26.
  m.TX = a.XX * b.TX + a.XY * b.TY + a.TX;
  m.TY = a.YX * b.TX + a.YY * b.TY + a.TY;
  // The flag is not worked out from the numbers, so a product that equals the identity still has
  // it false.
  m.IsUnity = false;
  return m;
}

void TTRANSFORMPOINT(double& x, double& y, const TTransform& m) {
  const double nx = m.XX * x + m.XY * y + m.TX;
  const double ny = m.YX * x + m.YY * y + m.TY;
  x = nx;
  y = ny;
}

TTransform StringToTransform(const std::string& item) {
  const TTransform id = TUNITY();
  const size_t p = item.rfind('(');
  if (p == std::string::npos) return id;
  const std::string name = trim(item.substr(0, p));
  std::string args = trim(item.substr(p + 1));
  const size_t q = args.rfind(')');
  if (q == std::string::npos) return id;
  args = trim(args.substr(0, q));
  // numbers are separated by commas and/or white space
  std::vector<double> n;
  size_t i = 0;
  while (i < args.size()) {
    while (i < args.size() && (std::isspace(static_cast<unsigned char>(args[i])) || args[i] == ',')) ++i;
    if (i >= args.size()) break;
    size_t j = i;
    while (j < args.size() && !std::isspace(static_cast<unsigned char>(args[j])) && args[j] != ',') ++j;
    double v = 0;
    if (!READNUMBER(args.substr(i, j - i), v)) return id;
    n.push_back(v);
    if (n.size() > 6) return id;
    i = j;
  }
  const size_t k = n.size();
  if (name == "translate" && (k == 1 || k == 2)) return TTRANSLATE(n[0], k == 2 ? n[1] : 0);
  if (name == "scale" && (k == 1 || k == 2)) return TSCALE(n[0], k == 2 ? n[1] : n[0]);
  if (name == "rotate" && k == 1) return TROTATE(n[0]);
  // Moves the centre to the origin, turns, and moves back: rotate(90 10 10) takes (20, 10) to (10,
  // 0), (0, 10) and then (10, 20).
  if (name == "rotate" && k == 3)
    return TMULTIPLY(TMULTIPLY(TTRANSLATE(n[1], n[2]), TROTATE(n[0])), TTRANSLATE(-n[1], -n[2]));
  if (name == "skewX" && k == 1) return TSKEWX(n[0]);
  if (name == "skewY" && k == 1) return TSKEWY(n[0]);
  if (name == "matrix" && k == 6) {
    TTransform m;
    m.XX = n[0];
    m.YX = n[1];
    m.XY = n[2];
    m.YY = n[3];
    m.TX = n[4];
    m.TY = n[5];
    return m;
  }
  return id;
}

TTransform GETTRANSFORMFROMSTRING(const std::string& list) {
  TTransform m = TUNITY();
  const size_t last = list.rfind(')');
  if (last == std::string::npos) return m;
  // Items are taken from right to left, each multiplied in front; text after the last ")" is
  // ignored.
  size_t hi = last;
  for (;;) {
    // At hi = 0 the search must not run: hi - 1 would wrap round and start again from the last
    // bracket, without end.
    const size_t c = hi == 0 ? std::string::npos : list.rfind(')', hi - 1);
    const std::string item = c != std::string::npos ? list.substr(c + 1, hi - c - 1) : list.substr(0, hi);
    m = TMULTIPLY(StringToTransform(trim(item) + ")"), m);
    if (c == std::string::npos) break;
    hi = c;
  }
  return m;
}

TArc SVGArcToArc(TDPoint p1, TDPoint p2, double rx, double ry, double phi, bool largeArc, bool sweep) {
  TArc a;
  if (rx == 0 || ry == 0) return a;
  if (p1.X == p2.X && p1.Y == p2.Y) return a;
  const double s = std::sin(phi * DEG), c = std::cos(phi * DEG);
  // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin.
  const double dx = (p1.X - p2.X) / 2, dy = (p1.Y - p2.Y) / 2;
  const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double L = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // Radii too small to span the end points are enlarged in proportion: a chord of 20 with both
  // radii 5 gives L = 4 and radii 10.
  if (L > 1) {
    rx *= std::sqrt(L);
    ry *= std::sqrt(L);
  }
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double k = den == 0 ? 0 : (rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1) / den;
  // Rounding can push this just below 0 when the radii barely reach.
  if (!(k > 0)) k = 0;
  k = std::sqrt(k);
  // The two flags pick one of two possible centres: from (10, 0) to (0, 10) with radii 10, the
  // small arc with sweep on has centre (0, 0), the large one (10, 10).
  if (largeArc == sweep) k = -k;
  const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  a.CX = (p1.X + p2.X) / 2 + c * cx1 - s * cy1;
  a.CY = (p1.Y + p2.Y) / 2 + s * cx1 + c * cy1;
  const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
  const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  double t1 = lu == 0 ? 0 : std::acos(std::clamp(ux / lu, -1.0, 1.0));
  if (uy < 0) t1 = -t1;
  double dt = (lu == 0 || lv == 0) ? 0 : std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
  if (ux * vy - uy * vx < 0) dt = -dt;
  t1 /= DEG;
  dt /= DEG;
  // The acos angle is at most 180 degrees either way; a turn against sweep is replaced by the rest
  // of the circle, so in the large arc above -90 becomes 270.
  if (!sweep && dt > 0) dt -= 360;
  if (sweep && dt < 0) dt += 360;
  a.RX = rx;
  a.RY = ry;
  a.Phi = phi;
  a.Theta1 = std::fmod(t1, 360.0);
  a.DTheta = std::fmod(dt, 360.0);
  // a sweep of exactly a whole turn would be reduced to nothing; keep it
  if (a.DTheta == 0 && dt != 0) a.DTheta = dt;
  return a;
}

TEllipse GETBASEELLIPSE(const TArc& arc) {
  TEllipse e;
  e.CX = arc.CX;
  e.CY = arc.CY;
  e.RX = arc.RX;
  e.RY = arc.RY;
  // Turns about the ellipse's centre, which therefore stays where it is.
  e.Transform = TMULTIPLY(TMULTIPLY(TTRANSLATE(arc.CX, arc.CY), TROTATE(arc.Phi)), TTRANSLATE(-arc.CX, -arc.CY));
  return e;
}

TDPoint GETPOINTBYRADIANANGLE(const TEllipse& e, double t) {
  // t is in radians, unlike the degrees in TArc, and is measured on the ellipse before Phi is
  // applied.
  TDPoint p{e.CX + e.RX * std::cos(t), e.CY + e.RY * std::sin(t)};
  TTRANSFORMPOINT(p.X, p.Y, e.Transform);
  return p;
}

}  // namespace SVGEXTENDED
