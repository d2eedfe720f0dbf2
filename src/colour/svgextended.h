// SVGEXTENDED: the small geometry of the SVG reader: length attributes read as numbers, the 2x3
// affine matrices of SVG transforms (constructors, product, application, the "transform"
// attribute), and elliptical arcs converted from end-point to centre form with the points of
// their ellipse. Angles are in degrees.
#pragma once

#include <string>

namespace SVGEXTENDED {

struct TDPoint {
  double X = 0, Y = 0;
};

// (x, y) -> (XX x + XY y + TX, YX x + YY y + TY); SVG's matrix(a, b, c, d, e, f) is
// XX = a, YX = b, XY = c, YY = d, TX = e, TY = f.
struct TTransform {
  double TX = 0, TY = 0, XX = 0, XY = 0, YX = 0, YY = 0;
  bool IsUnity = false;
};

// An arc in centre form; angles in degrees, DTheta signed (counter-clockwise positive).
struct TArc {
  double CX = 0, CY = 0, RX = 0, RY = 0, Phi = 0, Theta1 = 0, DTheta = 0;
};

struct TEllipse {
  double CX = 0, CY = 0, RX = 0, RY = 0;
  TTransform Transform;
};

// The number in a length text with its unit dropped (no conversion), or def.
double STRTOFLOATEX2(const std::string& text, double def);
// Reads a whole trimmed text as a number ("." decimal separator); false when it is not one or
// is not finite.
bool READNUMBER(const std::string& text, double& v);
// Shortest text that reads back as v: up to 15 significant digits, "E" exponent form for very
// large or small magnitudes, whole numbers without a point; "0" for what is not finite.
std::string FLOATTOSTR(double v);

TTransform TUNITY();
TTransform TSCALE(double sx, double sy);
TTransform TTRANSLATE(double tx, double ty);
TTransform TROTATE(double angle);
TTransform TSKEWX(double angle);
TTransform TSKEWY(double angle);
// m1 x m2: m2 applied first.
TTransform TMULTIPLY(const TTransform& m1, const TTransform& m2);
void TTRANSFORMPOINT(double& x, double& y, const TTransform& m);
// One item such as "rotate(90 10 10)"; the identity when it is not understood.
TTransform StringToTransform(const std::string& item);
// A whole "transform" attribute: the product of its items in written order.
TTransform GETTRANSFORMFROMSTRING(const std::string& list);

// The SVG arc from p1 to p2 in centre form (the zero arc when a radius is 0 or the end points
// coincide). Angles are kept in full precision so that the arc ends exactly at p2.
TArc SVGArcToArc(TDPoint p1, TDPoint p2, double rx, double ry, double phi, bool largeArc, bool sweep);
TEllipse GETBASEELLIPSE(const TArc& arc);
TDPoint GETPOINTBYRADIANANGLE(const TEllipse& e, double t);

}  // namespace SVGEXTENDED
