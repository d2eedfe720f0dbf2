// Reading the 'CFF ' table, and PSINT, the Type 2 charstring interpreter. The interpreter turns one
// charstring into a cubic outline (nodes with their incoming and outgoing control offsets, closed
// contours ending with a copy of their first node) and into the PostScript hint records of OHINT.
#include "fontio/tthmod_cffread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "fontio/cff.h"
#include "fontio/cff_stdstrings.h"
#include "model/cmapex.h"
#include "model/ohint.h"
#include "fontio/tthmod_tabledir.h"
#include "fontio/tthmod_post.h"
#include "model/nodesunit_core.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/quickround.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_progress.h"
#include "model/tthmod_psnames.h"
#include "model/unistore.h"
#include "model/windows2.h"
#include "model/zelk3h_records.h"

namespace PSINT {

std::string DAMAGE;
CFF::TINDEX CHARSTRINGS;
std::vector<uint16_t> CHARSETSIDS;

namespace {

using NODESUNIT::TNODES;
using NODESUNIT::TPOINT;

// The work one glyph may take (tokens read, subroutines included): a charstring whose
// subroutines call each other over and over is refused rather than run for ever.
constexpr int64_t MAXWORK = 2000000;

const char* const TOOMANYOPERANDS = "more than 250 operands on the charstring's stack";
const char* const TOOMUCHWORK = "subroutines called over and over (more than 2,000,000 steps)";
const char* const CUTOFF = "charstring cut off inside an operand";

struct TSTATE {
  TNODES* nodes = nullptr;
  double x = 0, y = 0;
  uint16_t segment = 0;
  uint32_t stems = 0;  // stem pairs declared so far
  uint32_t pos = 0, endpos = 0;
  bool failed = false;  // a subroutine that does not exist, a mask cut off by the end
  bool cleared = false;  // an operator that clears the stack has run: no width can follow
  bool begun = false;    // a moveto or a drawing operator has run: no stem can follow
  std::vector<std::pair<bool, uint16_t>> subrs;  // the subroutines being run: global?, index
};
TSTATE S;

// Notes what stops the reading of the glyph (the first thing only, with the subroutine it lies
// in) and fails the step.
bool damaged(const std::string& what) {
  if (DAMAGE.empty()) {
    DAMAGE = what;
    if (!S.subrs.empty())
      DAMAGE += std::string(S.subrs.back().first ? " in global subroutine " : " in local subroutine ") +
                std::to_string(S.subrs.back().second);
  }
  S.failed = true;
  return false;
}

// An operator as the messages name it: "rrcurveto (8)", "add (12 10)", "12 38".
std::string operatorText(int32_t op) {
  const bool escaped = op >= 100;
  const std::string number = escaped ? "12 " + std::to_string(op - 100) : std::to_string(op);
  const std::string name = CFF::PSOPNAME(static_cast<uint16_t>(escaped ? 12 * 256 + (op - 100) : op));
  return name.empty() ? number : name + " (" + number + ")";
}

// What an operator that is not read stops the glyph with: a reserved one, or one of the
// arithmetic and storage operators.
bool unknownOperator(int32_t op) {
  const bool named = !CFF::PSOPNAME(static_cast<uint16_t>(op >= 100 ? 12 * 256 + (op - 100) : op)).empty();
  return damaged(named ? "charstring operator " + operatorText(op) + ", which this program does not read"
                       : "reserved charstring operator " + operatorText(op));
}

// Whether n operands are what operator op takes without a width: whole stem pairs and segments,
// a moveto's own, endchar's none or the accented-character form's four, a subroutine's number.
bool operandsFit(int32_t op, int32_t n) {
  switch (op) {
    case 1: case 3: case 18: case 23: return n >= 2 && n % 2 == 0;
    // a mask's operands are the vertical stems it declares, which hstemhm leaves implied
    case 19: case 20: return n % 2 == 0;
    case 4: case 22: return n == 1;
    case 21: return n == 2;
    case 5: return n >= 2 && n % 2 == 0;
    case 6: case 7: return n >= 1;
    case 8: return n >= 6 && n % 6 == 0;
    case 24: return n >= 8 && (n - 2) % 6 == 0;
    case 25: return n >= 8 && n % 2 == 0;
    case 26: case 27: case 30: case 31: return n >= 4 && n % 4 <= 1;
    case 10: case 29: return n >= 1;
    case 14: return n == 0 || n == 4;
    case 100: return n == 0;  // dotsection
    case 134: return n == 7;
    case 135: return n == 13;
    case 136: return n == 9;
    case 137: return n == 11;
    default: return true;
  }
}

// The operators that take a width before their own operands when they come first of all those
// that clear the stack: the stems, the masks, the movetos and endchar.
bool takesWidth(int32_t op) {
  switch (op) {
    case 1: case 3: case 18: case 23: case 19: case 20: case 4: case 21: case 22: case 14: return true;
    default: return false;
  }
}

// The stem operators, and a mask with the stems it implies.
bool declaresStems(int32_t op, int32_t n) {
  return op == 1 || op == 3 || op == 18 || op == 23 || ((op == 19 || op == 20) && n > 0);
}

bool wrongOperands(int32_t op, int32_t n, const char* why = "") {
  return damaged("charstring operator " + operatorText(op) + " with " + std::to_string(n) +
                 (n == 1 ? " operand" : " operands") + ", which it cannot take" + why);
}

// Checks the n operands on the stack against operator op where it stands in the charstring, and
// names the damage when it cannot take them: a count that is no whole number of its operands, a
// width where the stack was cleared before, stems once the outline has begun. Every operand is
// checked, so that an operator damaged into an operand is found wherever the operands left
// over would otherwise have been taken; true when op takes them, and whether they begin with a
// width.
bool operandsTaken(int32_t op, int32_t n, bool& width) {
  width = false;
  if (!operandsFit(op, n)) {
    if (!takesWidth(op) || n < 1 || !operandsFit(op, n - 1)) return wrongOperands(op, n);
    if (S.cleared) return wrongOperands(op, n, " after the charstring's first operator");
    width = true;
  }
  if (S.begun && declaresStems(op, n - (width ? 1 : 0)))
    return wrongOperands(op, n, " once the outline has begun");
  return true;
}

// A coordinate rounded halves to even and kept to 16 bits.
int16_t r16(double v) {
  if (v >= -2147483648.0 && v <= 2147483647.0) return zelk::wrap16(zelk::qround(v));
  if (!std::isfinite(v)) return 0;
  return zelk::wrap16(zelk::qround(v > 0 ? 2147483647.0 : -2147483648.0));
}

// Appends a node to contour c of the outline, or starts a new contour when c is beyond the last
// one; refuses (false) beyond 16,000 points or 1000 contours.
bool appendNode(TNODES& r, int c, int16_t x, int16_t y, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y) {
  if (r.NumPoints >= NODESUNIT::MAXPOINTS) return false;
  const int s = NODESUNIT::nextFreeSlot(r);
  if (s > NODESUNIT::MAXPOINTS) return false;
  if (c < 1 || c > r.NumContours) {
    if (r.NumContours >= NODESUNIT::MAXCONTOURS) return false;
    c = r.NumContours + 1;
    r.ContourStart[c] = static_cast<uint16_t>(s);
    r.ContourCount[c] = 0;
    r.NumContours = static_cast<uint16_t>(c);
  } else if (c != r.NumContours) {
    return false;  // the interpreter only ever appends to the last contour
  }
  r.Points[s] = {x, y};
  r.Control1[s] = {c1x, c1y};
  r.Control2[s] = {c2x, c2y};
  r.PointFlags[s] = (c2x || c2y) ? (NODESUNIT::PF_ONCURVE | NODESUNIT::PF_CURVE) : NODESUNIT::PF_ONCURVE;
  if ((c1x || c1y) && r.ContourCount[c] > 0) r.PointFlags[s - 1] |= NODESUNIT::PF_CURVE;
  ++r.ContourCount[c];
  ++r.NumPoints;
  return true;
}

int currentContour() { return S.nodes->NumContours; }

// Where a hint record points: the current contour (1 when none yet) and the point after its last.
void hintPlace(uint16_t& contour, uint16_t& point) {
  const TNODES& r = *S.nodes;
  contour = r.NumContours ? r.NumContours : 1;
  point = static_cast<uint16_t>((r.NumContours ? r.ContourCount[r.NumContours] : 0) + 1);
}

// The offset from the rounded point p to the rounded absolute position of c: each absolute
// position is rounded once, so that point plus offset lies within half a unit of c.
int16_t controlOffset(double c, int32_t p) { return zelk::wrap16(int64_t(r16(c)) - p); }

// Appends the node at (x, y) with its incoming and outgoing controls at offsets c1 and c2. The
// charstring's numbers (16.16 at most) add up exactly in doubles, so x + c1x is the control's
// true position.
void ADDPOINTF(int contour, double x, double y, double c1x, double c1y, double c2x, double c2y) {
  const int16_t px = r16(x), py = r16(y);
  // a control on the point rounds as the point does: its offset is zero without rounding it again
  auto offset = [](double at, double d, int16_t p) { return d == 0 ? int16_t(0) : controlOffset(at + d, p); };
  appendNode(*S.nodes, contour, px, py, offset(x, c1x, px), offset(y, c1y, py), offset(x, c2x, px), offset(y, c2y, py));
}

void lineTo(double dx, double dy) {
  S.x += dx;
  S.y += dy;
  ADDPOINTF(currentContour(), S.x, S.y, 0, 0, 0, 0);
}

// One cubic segment with relative vectors d1, d2, d3 from the current point.
void curveTo(double d1x, double d1y, double d2x, double d2y, double d3x, double d3y) {
  TNODES& r = *S.nodes;
  const int c = currentContour();
  if (c >= 1 && r.ContourCount[c] > 0) {
    const int last = NODESUNIT::lastSlot(r, c);
    r.Control2[last] = {controlOffset(S.x + d1x, r.Points[last].x), controlOffset(S.y + d1y, r.Points[last].y)};
    if (d1x != 0 || d1y != 0) r.PointFlags[last] |= NODESUNIT::PF_CURVE;
  }
  const double p1x = S.x + d1x + d2x, p1y = S.y + d1y + d2y;
  const double p2x = p1x + d3x, p2y = p1y + d3y;
  ADDPOINTF(c, p2x, p2y, p1x - p2x, p1y - p2y, 0, 0);
  // A curve whose first control lies on its start still makes the start node a curve start.
  if (c >= 1 && c == currentContour() && r.ContourCount[c] > 1) r.PointFlags[NODESUNIT::lastSlot(r, c) - 1] |= NODESUNIT::PF_CURVE;
  S.x = p2x;
  S.y = p2y;
}

double bottom() {
  double d;
  CFF::GPOPN_F(d);
  return d;
}
double top() {
  double d;
  CFF::GPOP_F(d);
  return d;
}

void moveTo() {
  TNODES& r = *S.nodes;
  const int c = r.NumContours;
  const uint16_t drawn = c >= 1 ? r.ContourCount[c] : 0;
  CLOSECURVE();
  // Masks read after the contour's last segment name the point after its last. When no closing
  // line follows them (the contour came back to its start, or is a single point), they stand
  // before the new contour's moveto: its point 1. (Otherwise they name the closing line, drawn
  // after them as the moveto closes the contour.)
  if (c >= 1 && r.ContourCount[c] == drawn) {
    for (int k = OHINT::OHINTHEAD.RECORDS; k >= 1; --k) {
      OHINT::TOHINT& h = OHINT::OHINTS[k];
      if (h.CONTOUR != c || h.POINT != drawn + 1 || (h.KIND != OHINT::K_HINTMASK && h.KIND != OHINT::K_CNTRMASK)) break;
      h.CONTOUR = static_cast<uint16_t>(c + 1);
      h.POINT = 1;
    }
  }
  appendNode(r, r.NumContours + 1, r16(S.x), r16(S.y), 0, 0, 0, 0);
}

// An operand of a stem operator as a number; one no 16.16 value can be counts as 0.
double stemOperand(double v) { return std::isfinite(v) && std::fabs(v) <= 1e9 ? v : 0.0; }

// Pops the stem pairs from the top and adds them in file order. The edges are found where they
// stand (the operator's first pair counted from 0, each further one from the end of the stem
// before it) and rounded there, so that a whole edge stays whole and a fractional one moves by at
// most half a unit; a fractional value rounded on its own would carry its error on into every
// later stem of the operator. An edge hint's width stays -20 or -21.
void addStems(bool horizontal) {
  std::array<std::pair<double, double>, (CFF::MAXSTACK + 1) / 2> pairs;
  size_t count = 0;
  while (CFF::GSTACKNUM() > 1) {
    double e, w;
    CFF::GPOP_F(w);
    CFF::GPOP_F(e);
    pairs[count++] = {stemOperand(e), stemOperand(w)};
  }
  S.stems += static_cast<uint32_t>(count);
  double edge = 0;
  for (size_t k = count; k-- > 0;) {
    const double low = edge + pairs[k].first, high = low + pairs[k].second;
    edge = high;
    const int16_t a = r16(low), b = r16(high);
    // an edge hint keeps its width of -20 or -21, which says which edge it marks
    const double w = pairs[k].second;
    const int16_t width = w == -20.0 || w == -21.0 ? int16_t(w) : zelk::wrap16(int64_t(b) - int64_t(a));
    // stored by its absolute edge
    if (horizontal) OHINT::OH_ADDHSTEM(a, width, true);
    else OHINT::OH_ADDVSTEM(a, width, true);
  }
}

void hintMask(zelk::ByteReader& f, uint16_t kind) {
  addStems(false);
  const uint32_t n = (S.stems + 7) / 8;
  if (!f.inRange(f.pos(), n) || f.pos() + n > S.endpos) {
    damaged("hint mask cut off by the end of the charstring");
    return;
  }
  // the mask's bytes where the table holds them (checked above)
  const uint8_t* mask = f.data() + f.pos();
  f.skip(n);
  // a mask past the room for masks is left out, and so is its place (which would name the mask before it)
  if (!OHINT::OH_ADDMASK(mask, static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n))) return;
  OHINT::TOHINT h;
  hintPlace(h.CONTOUR, h.POINT);
  h.KIND = kind;
  h.VALUE = OHINT::OHINTHEAD.MASKS;
  OHINT::OH_ADDHINT(h);
}

void ADDFLEX(uint16_t kind, uint16_t depth) {
  OHINT::TOHINT h;
  hintPlace(h.CONTOUR, h.POINT);
  h.KIND = kind;
  h.VALUE = depth;
  OHINT::OH_ADDHINT(h);
}

// Pops n operands from the top into v[1..n] in file order.
std::vector<double> popTop(int n) {
  std::vector<double> v(static_cast<size_t>(n) + 1, 0.0);
  for (int k = n; k >= 1; --k) v[k] = top();
  return v;
}

void C_FLEX() {
  const double fd = top();
  const std::vector<double> v = popTop(12);
  ADDFLEX(OHINT::K_FLEX, static_cast<uint16_t>(r16(fd)));
  curveTo(v[1], v[2], v[3], v[4], v[5], v[6]);
  curveTo(v[7], v[8], v[9], v[10], v[11], v[12]);
}

void C_FLEXH() {
  const std::vector<double> v = popTop(7);  // dx1 dx2 dy2 dx3 dx4 dx5 dx6
  ADDFLEX(OHINT::K_HFLEX, 50);
  curveTo(v[1], 0, v[2], v[3], v[4], 0);
  curveTo(v[5], 0, v[6], -v[3], v[7], 0);
}

void C_FLEXH1() {
  const std::vector<double> v = popTop(9);  // dx1 dy1 dx2 dy2 dx3 dx4 dx5 dy5 dx6
  ADDFLEX(OHINT::K_HFLEX1, 50);
  const double y0 = S.y;
  curveTo(v[1], v[2], v[3], v[4], v[5], 0);
  const double c1y = S.y, c2y = S.y + v[8];
  curveTo(v[6], c1y - S.y, v[7], c2y - c1y, v[9], y0 - c2y);
}

void C_FLEX1() {
  const std::vector<double> v = popTop(11);
  ADDFLEX(OHINT::K_FLEX1, 50);
  const double x0 = S.x, y0 = S.y;
  double dx = 0, dy = 0;
  for (int k = 0; k < 5; ++k) {
    dx += v[1 + 2 * k];
    dy += v[2 + 2 * k];
  }
  curveTo(v[1], v[2], v[3], v[4], v[5], v[6]);
  const double px = S.x + v[7] + v[9], py = S.y + v[8] + v[10];
  double ex, ey;
  if (dy * dy >= dx * dx) {
    ex = x0;
    ey = py + v[11];
  } else {
    ex = px + v[11];
    ey = y0;
  }
  curveTo(v[7], v[8], v[9], v[10], ex - px, ey - py);
}

// The alternating curves: a horizontal or vertical start, and an end that is vertical or
// horizontal, taking a last operand when exactly five operands remain.
void alternating(bool horizontalStart) {
  const bool five = CFF::GMULTI() == 5;
  if (horizontalStart) {
    const double dx1 = bottom(), dx2 = bottom(), dy2 = bottom(), dy3 = bottom();
    const double dxf = five ? bottom() : 0;
    curveTo(dx1, 0, dx2, dy2, dxf, dy3);
  } else {
    const double dy1 = bottom(), dx2 = bottom(), dy2 = bottom(), dx3 = bottom();
    const double dyf = five ? bottom() : 0;
    curveTo(0, dy1, dx2, dy2, dx3, dyf);
  }
}

bool callSubr(zelk::ByteReader& f, bool global) {
  int16_t n;
  CFF::GPOP(n);
  const CFF::TINDEX& index = global ? CFF::GSUBINDEX : CFF::LSUBINDEX;
  if (!CFF::SUBEXISTS(index, n))
    return damaged(std::string("call of ") + (global ? "global" : "local") + " subroutine " + std::to_string(n) +
                   ", which the font does not have");
  uint32_t pos = static_cast<uint32_t>(f.pos()), endpos = S.endpos;
  if (!CFF::GETSUB(index, pos, endpos, n)) return true;  // beyond 255 levels: ignored
  S.subrs.emplace_back(global, zelk::wrapu16(static_cast<int64_t>(n) + CFF::SUBRBIAS(index.count)));
  S.pos = pos;
  S.endpos = endpos;
  f.seek(pos);
  return true;
}

}  // namespace

bool COMPOINT(const TPOINT& a, const TPOINT& b) {
  return std::abs(static_cast<int64_t>(a.x) - b.x) <= 1 && std::abs(static_cast<int64_t>(a.y) - b.y) <= 1;
}

void CLOSECURVE() {
  if (!S.nodes) return;
  TNODES& r = *S.nodes;
  const int c = r.NumContours;
  if (c < 1 || r.ContourCount[c] < 2) return;
  const int first = NODESUNIT::firstSlot(r, c), last = NODESUNIT::lastSlot(r, c);
  // Only a last point on the start itself closes the contour: one a unit away ends a short
  // closing line of its own, kept point for point.
  if (r.Points[first].x == r.Points[last].x && r.Points[first].y == r.Points[last].y) {
    r.Points[last] = r.Points[first];
    r.Control1[first] = r.Control1[last];
    r.Control2[last] = r.Control2[first];
    if (r.Control2[last].x || r.Control2[last].y) r.PointFlags[last] |= NODESUNIT::PF_CURVE;
  } else {
    appendNode(r, c, zelk::wrap16(r.Points[first].x), zelk::wrap16(r.Points[first].y), 0, 0, 0, 0);
  }
}

bool SETCHST(zelk::ByteReader& f, int32_t op) {
  switch (op) {
    case 1: case 18: addStems(true); return true;
    case 3: case 23: addStems(false); return true;
    case 19: hintMask(f, OHINT::K_HINTMASK); return !S.failed;
    case 20: hintMask(f, OHINT::K_CNTRMASK); return !S.failed;
    case 4: S.y += top(); moveTo(); return true;
    case 21: {
      const double dy = top(), dx = top();
      S.x += dx;
      S.y += dy;
      moveTo();
      return true;
    }
    case 22: S.x += top(); moveTo(); return true;
    case 5: {
      const double dx = bottom(), dy = bottom();
      lineTo(dx, dy);
      return true;
    }
    case 6: case 7: {
      const double d = bottom();
      const bool horizontal = (S.segment % 2 == 1) == (op == 6);
      lineTo(horizontal ? d : 0, horizontal ? 0 : d);
      return true;
    }
    case 8: case 24: case 25: {
      const bool lineFirst = op == 25;
      const bool more = CFF::GMULTI() >= 9;
      if (lineFirst) {
        const double dx = bottom(), dy = bottom();
        lineTo(dx, dy);
        if (more) return true;
      }
      double v[6];
      for (double& d : v) d = bottom();
      curveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
      if (op == 24 && !more) {
        const double dx = bottom(), dy = bottom();
        lineTo(dx, dy);
      }
      return true;
    }
    case 26: case 27: {
      const double d1 = (S.segment == 1 && CFF::GSTACKNUM() % 2 == 1) ? bottom() : 0;
      const double a = bottom(), b = bottom(), c = bottom(), e = bottom();
      if (op == 26) curveTo(d1, a, b, c, 0, e);
      else curveTo(a, d1, b, c, e, 0);
      return true;
    }
    case 30: alternating(S.segment % 2 == 0); return true;
    case 31: alternating(S.segment % 2 == 1); return true;
    case 10: return callSubr(f, false);
    case 29: return callSubr(f, true);
    case 11: {
      uint32_t pos, endpos;
      if (CFF::RETURNSUB(pos, endpos)) {
        if (!S.subrs.empty()) S.subrs.pop_back();
        S.pos = pos;
        S.endpos = endpos;
        f.seek(pos);
      }
      return true;
    }
    case 134: C_FLEXH(); return true;
    case 135: C_FLEX(); return true;
    case 136: C_FLEXH1(); return true;
    case 137: C_FLEX1(); return true;
    case 100: CFF::CCLEAR(); return true;  // dotsection, obsolete: nothing to do
    default:
      CFF::CCLEAR();
      return unknownOperator(op);
  }
}

namespace {

int gSeacDepth = 0;
bool interpret(zelk::ByteReader& f, int16_t& width, bool& haswidth, TNODES& nodes, uint32_t len, double x0, double y0);

// The string id that the standard encoding gives a character code; 0 when none.
uint16_t standardEncodingSid(int32_t code) {
  if (code >= 32 && code <= 126) return static_cast<uint16_t>(code - 31);
  static const std::pair<uint8_t, uint8_t> kHigh[] = {
      {161, 96}, {162, 97}, {163, 98}, {164, 99}, {165, 100}, {166, 101}, {167, 102}, {168, 103},
      {169, 104}, {170, 105}, {171, 106}, {172, 107}, {173, 108}, {174, 109}, {175, 110}, {177, 111},
      {178, 112}, {179, 113}, {180, 114}, {182, 115}, {183, 116}, {184, 117}, {185, 118}, {186, 119},
      {187, 120}, {188, 121}, {189, 122}, {191, 123}, {193, 124}, {194, 125}, {195, 126}, {196, 127},
      {197, 128}, {198, 129}, {199, 130}, {200, 131}, {202, 132}, {203, 133}, {205, 134}, {206, 135},
      {207, 136}, {208, 137}, {225, 138}, {227, 139}, {232, 140}, {233, 141}, {234, 142}, {235, 143},
      {241, 144}, {245, 145}, {248, 146}, {249, 147}, {250, 148}, {251, 149}};
  for (const auto& [c, sid] : kHigh)
    if (c == code) return sid;
  return 0;
}

// The glyph that the charset names with the standard-encoding string of code; -1 when none.
int32_t glyphForCode(double code) {
  if (!(code >= 0 && code <= 255)) return -1;
  const uint16_t sid = standardEncodingSid(static_cast<int32_t>(zelk::pround(code)));
  if (sid == 0) return -1;
  for (size_t g = 1; g < CHARSETSIDS.size(); ++g)
    if (CHARSETSIDS[g] == sid) return static_cast<int32_t>(g);
  return -1;
}

// Draws the charstring of glyph g into nodes with its origin at (x0, y0).
bool drawGlyph(zelk::ByteReader& f, int32_t g, TNODES& nodes, double x0, double y0) {
  if (g < 0 || g >= CHARSTRINGS.count || static_cast<size_t>(g) + 2 >= CHARSTRINGS.offsets.size()) return false;
  const size_t pos = static_cast<size_t>(CHARSTRINGS.base) + CHARSTRINGS.offsets[g + 1];
  const uint32_t len = CHARSTRINGS.offsets[g + 2] - CHARSTRINGS.offsets[g + 1];
  if (!f.seek(pos)) return false;
  int16_t width;
  bool haswidth;
  return interpret(f, width, haswidth, nodes, len, x0, y0);
}

// The accented-character form of endchar (adx ady bchar achar): the base glyph's contours, then
// the accent's moved by (adx, ady), both found through the standard encoding and the charset.
// Without a charset to look them up in, the operands are ignored.
bool accented(zelk::ByteReader& f, TNODES& nodes) {
  const double achar = top(), bchar = top(), ady = top(), adx = top();
  const int32_t base = glyphForCode(bchar), accent = glyphForCode(achar);
  if (base < 0 || accent < 0) return true;
  ++gSeacDepth;
  const bool ok = drawGlyph(f, base, nodes, 0, 0) && drawGlyph(f, accent, nodes, adx, ady);
  --gSeacDepth;
  OHINT::OH_CLEAR();  // the components' hints do not apply to the accented glyph
  return ok;
}

}  // namespace

bool READPSGLYPH(zelk::ByteReader& f, int16_t& width, bool& haswidth, TNODES& nodes, uint32_t len) {
  gSeacDepth = 0;
  DAMAGE.clear();
  return interpret(f, width, haswidth, nodes, len, 0, 0);
}

namespace {

bool interpret(zelk::ByteReader& f, int16_t& width, bool& haswidth, TNODES& nodes, uint32_t len, double x0, double y0) {
  S = TSTATE{};
  S.nodes = &nodes;
  S.x = x0;
  S.y = y0;
  haswidth = false;
  width = 0;
  S.pos = static_cast<uint32_t>(f.pos());
  if (!f.inRange(S.pos, len)) return damaged("charstring outside the CFF table");
  S.endpos = S.pos + len;
  CFF::CCLEAR();
  CFF::CLEARRSTACK();
  OHINT::OH_CLEAR();
  int64_t work = 0;
  for (;;) {
    if (S.pos >= S.endpos) {
      // The end of a subroutine without "return" goes back to its caller, as "return" would.
      uint32_t pos, endpos;
      if (!CFF::RETURNSUB(pos, endpos)) {
        // operands that no operator took: the one that should have (a subroutine call, endchar)
        // was damaged into an operand
        const int32_t left = CFF::GSTACKNUM();
        if (left > 0)
          return damaged("the charstring's end, with " + std::to_string(left) +
                         (left == 1 ? " operand" : " operands") + " that no operator takes");
        break;
      }
      if (!S.subrs.empty()) S.subrs.pop_back();
      S.pos = pos;
      S.endpos = endpos;
      f.seek(pos);
      continue;
    }
    // A run of integer operands lying wholly before the end, read straight from the bytes: what
    // the token reading below does for each of them.
    if (f.ok() && S.pos == f.pos()) {
      const uint8_t* const data = f.data();
      const size_t end = std::min<size_t>(S.endpos, f.size());
      size_t at = S.pos;
      for (;;) {
        int32_t v;
        const uint8_t length = CFF::INTOPERAND(data + at, end - at, v);
        if (length == 0) break;  // an operator, a fixed-point number or the end
        if (CFF::GSTACKNUM() > 250) return damaged(TOOMANYOPERANDS);
        if (++work > MAXWORK) return damaged(TOOMUCHWORK);
        CFF::CPUSHINT(v);
        at += length;
      }
      if (at != S.pos) {
        S.pos = static_cast<uint32_t>(at);
        f.seek(at);
        continue;
      }
    }
    if (CFF::GSTACKNUM() > 250) return damaged(TOOMANYOPERANDS);
    if (++work > MAXWORK) return damaged(TOOMUCHWORK);
    int32_t i;
    double d;
    const int32_t kind = CFF::READDICTVALUE(f, i, d, true);
    if (!f.ok() || f.pos() > S.endpos) return damaged(CUTOFF);
    if (kind < CFF::TK_OPERATOR) {
      if (d != 0) CFF::CPUSHFLOAT(d);
      else CFF::CPUSHINT(i);
    } else {
      int32_t op = kind - CFF::TK_OPERATOR;
      if (op == 12) {
        const uint8_t e = f.u8();
        if (!f.ok() || f.pos() > S.endpos) return damaged(CUTOFF);
        op = 100 + e;
      }
      // (operands it cannot take: a subroutine call or another operator read as an operand)
      bool withWidth;
      if (!operandsTaken(op, CFF::GSTACKNUM(), withWidth)) return false;
      if (op != 10 && op != 29 && op != 11) S.cleared = true;
      switch (op) {
        case 1: case 3: case 18: case 23: case 19: case 20:
          // the width below the stems; the stems and the mask clear the stack
          if (withWidth) {
            width = CFF::ENTRYAS16(CFF::STACK.entries[1]);
            haswidth = true;
          }
          if (!SETCHST(f, op)) return false;
          CFF::CCLEAR();
          break;
        case 4: case 21: case 22:
          S.begun = true;
          if (!SETCHST(f, op)) return false;
          if (CFF::GSTACKNUM() > 0) {
            CFF::GPOP(width);
            haswidth = true;
          }
          CFF::CCLEAR();
          break;
        case 10: case 11: case 29:
          if (!SETCHST(f, op)) return false;
          break;
        case 14:
          CLOSECURVE();
          if (gSeacDepth == 0 && CFF::GSTACKNUM() >= 4) return accented(f, nodes);
          return true;
        case 5: case 8:
          // rlineto and rrcurveto, the commonest operators: what SETCHST does for them, one pair
          // or six operands a segment
          S.begun = true;
          S.segment = 1;
          CFF::GRESETN();
          while (CFF::GMULTI() > 0) {
            if (op == 5) {
              const double dx = bottom(), dy = bottom();
              lineTo(dx, dy);
            } else {
              double v[6];
              for (double& e : v) e = bottom();
              curveTo(v[0], v[1], v[2], v[3], v[4], v[5]);
            }
            if (++work > MAXWORK) return damaged(TOOMUCHWORK);
            ++S.segment;
          }
          CFF::CCLEAR();
          break;
        case 6: case 7: case 24: case 25: case 26: case 27: case 30: case 31: case 134: case 135: case 136: case 137: {
          S.begun = true;
          S.segment = 1;
          CFF::GRESETN();
          while (CFF::GMULTI() > 0) {
            const int32_t before = CFF::GMULTI();
            if (!SETCHST(f, op)) return false;
            if (++work > MAXWORK) return damaged(TOOMUCHWORK);
            ++S.segment;
            if (CFF::GMULTI() >= before) break;  // the operator took nothing
          }
          CFF::CCLEAR();
          break;
        }
        default:
          // dotsection does nothing; any other operator is not read
          if (!SETCHST(f, op)) return false;
      }
    }
    if (S.failed) return false;
    S.pos = static_cast<uint32_t>(f.pos());
  }
  return true;
}

}  // namespace

}  // namespace PSINT

// ---- READCFF ------------------------------------------------------------------------------------------

namespace TTHMOD {

namespace {

// What the last READCFF did, for the loader: its stage code and whether it stored hints.
int32_t gStage = 0;
bool gHasHint = false;
std::vector<TCFFDAMAGE> gDamaged;


// The glyph store's entry for glyph entry v written from NODES and the OHINT records.
void storeGlyph(uint16_t v) {
  using namespace NODESUNIT;
  TGLYPHDATA& rec = GLYPHDATA[v - 1];
  NODES.IsCubic = 1;
  // Contours that would not fit the glyph store's slots (they could not be read back) are left out.
  while (NODES.NumContours > 0 && !CUBICSLOTSFIT(NODES)) --NODES.NumContours;
  NODES.Bounds = BOUNDS_GLYPHNEXACT(NODES);
  rec.setBox(NODES.Bounds);
  // A charstring places the glyph by its own coordinates: its origin is x = 0, whatever lsb hmtx
  // holds (one rounded otherwise than the points, or one that no renderer uses).
  if (NODES.NumContours > 0) HMTXW()[v].setLsb(NODES.Bounds.xMin);
  const uint16_t hintLength = OHINT::OH_GETLENGTH();
  rec.setInstructionLength(hintLength);
  const uint32_t length = hintLength + WRITENODES2(NODES, rec, false);
  bool resized = false;
  try {
    resized = UNISTORE::USRESIZEOVER(length);  // a new entry, written in full below
  } catch (...) {
    resized = false;
  }
  if (!resized) WINDOWS2::MESSAGEBOX("Error", "usResize", 0);
  UNISTORE::USSELECT(v);
  const uint8_t type = ENTRY_CUBIC;
  UNISTORE::USWRITE(&type, 1);
  if (hintLength > 0) {
    ZELK3H::METRICS.HINTSTATE = 3;
    HASHINT = true;
    gHasHint = true;
    OHINT::OHINTHEAD.GLYPH = v;
    OHINT::OH_WRITE();
  }
  WRITENODES2(NODES, rec, true);
  rec.setNumberOfContours(static_cast<int16_t>(NODES.NumContours));
  rec.setComponents(0);
}

void copyPrivateValues() {
  using ZELK3H::CCDSTORE;
  const CFF::TCCD& c = CFF::CCD;
  DELTATOBLUE(CCDSTORE.BLUEVALUES, c.BlueValues);
  if (CCDSTORE.BLUEVALUES.COUNT == 1 && CCDSTORE.BLUEVALUES.TOP[1] == 0 && CCDSTORE.BLUEVALUES.BOTTOM[1] == 0)
    CCDSTORE.BLUEVALUES = ZELK3H::TBLUEVALUE{};
  DELTATOBLUE(CCDSTORE.OTHERBLUES, c.OtherBlues);
  DELTATOBLUE(CCDSTORE.FAMILYBLUES, c.FamilyBlues);
  DELTATOBLUE(CCDSTORE.FAMILYOTHERBLUES, c.FamilyOtherBlues);
  COMBINEBLUES();
  CCDSTORE.STDHW = c.StdHW;
  CCDSTORE.STDVW = c.StdVW;
  CCDSTORE.STEMSNAPV = c.StemSnapV;
  CCDSTORE.STEMSNAPH = c.StemSnapH;
  CCDSTORE.BLUESCALE = c.BlueScale;
  CCDSTORE.BLUESHIFT = c.BlueShift;
  CCDSTORE.BLUEFUZZ = c.BlueFuzz;
  CCDSTORE.FORCEBOLD = c.ForceBold;
}

// Seeks to an offset read from a DICT; false for a negative one or one beyond the table.
bool seekOffset(zelk::ByteReader& f, int64_t off) {
  if (off < 0 || off > static_cast<int64_t>(f.size())) { f.fail(); return false; }
  return f.seek(static_cast<size_t>(off));
}

bool readTable(zelk::ByteReader& f) {
  TPOSTNAMES names;
  NODESUNIT::FPOSTSCRIPT = 1;
  f.seek(0);
  CFF::CLEARCCD();
  CFF::CCD.BlueShift = 7;
  CFF::CCD.BlueFuzz = 1;

  // Header, Name INDEX, Top DICT INDEX, String INDEX and Global Subr INDEX follow one another.
  if (!CFF::READCFFHEADER(f)) return false;
  if (!CFF::READCFFINDEX(f) || !CFF::SKIPCFFINDEX(f)) return false;
  if (!CFF::READCFFINDEX(f) || CFF::SIZECFFINDEX() < 1) return false;
  const CFF::TINDEX topIndex = CFF::CURINDEX;
  const uint32_t topLength = CFF::SEEKCFFINDEX(f, 1);
  if (!f.ok() || !CFF::READCFFDICTS(f, topLength)) return false;
  CFF::CURINDEX = topIndex;
  if (!CFF::SKIPCFFINDEX(f)) return false;
  if (!CFF::READCFFINDEX(f)) return false;
  if (READCCFPOST(f, names) == 0 || !f.ok() || !CFF::SKIPCFFINDEX(f)) return false;
  if (!CFF::READGLOBALINDEX(f) || !CFF::SKIPCFFINDEX(f)) return false;

  // The Private DICT.
  const int64_t privateOffset = CFF::CCD.PrivateOffset;
  if (privateOffset != 0) {
    if (CFF::CCD.PrivateSize < 0 || !seekOffset(f, privateOffset)) return false;
    if (!CFF::READCFFDICTS(f, static_cast<uint32_t>(CFF::CCD.PrivateSize))) return false;
  }
  copyPrivateValues();

  if (CFF::CCD.IsCID) {
    CFF::NTRACKER = CFF_CIDTRACKER;
    ETRACK = CFF_CIDSTAGE;
    gStage = CFF_CIDSTAGE;
    return false;
  }

  if (CFF::CCD.CharsetOffset > 2) {
    if (!seekOffset(f, CFF::CCD.CharsetOffset)) return false;
    if (READCHARSET(f, names) == 0) return false;
  } else if (CFF::CCD.CharsetOffset == 0) {
    // The ISOAdobe charset: glyph g is string id g.
    PSINT::CHARSETSIDS.assign(std::min<uint32_t>(NUMGLYPHS, 229), 0);
    for (size_t g = 0; g < PSINT::CHARSETSIDS.size(); ++g) {
      PSINT::CHARSETSIDS[g] = static_cast<uint16_t>(g);
      if (g > 0) ZELK3H::OTPSW().setName(static_cast<int>(g), CFF::STANDARDSTRING(static_cast<uint32_t>(g)));
    }
  }
  if (CFF::CCD.SubrsOffset != 0) {
    if (!seekOffset(f, privateOffset + CFF::CCD.SubrsOffset) || !CFF::READSUBINDEX(f)) return false;
  }
  if (CFF::CCD.CharStringsOffset <= 0 || !seekOffset(f, CFF::CCD.CharStringsOffset)) return false;
  if (!CFF::READCFFINDEX(f)) return false;
  // Every glyph needs its charstring.
  if (CFF::SIZECFFINDEX() < NUMGLYPHS) return false;
  // Each glyph seeks its charstring in the INDEX kept here, read once.
  PSINT::CHARSTRINGS = CFF::CURINDEX;
  const CFF::TINDEX& charStrings = PSINT::CHARSTRINGS;

  PROG = 0;
  UNISTORE::USCLEAR(THISINSTR);
  uint16_t contoursRead = 0;  // the contours of the glyph read last, those left out of the store included
  for (uint32_t v = 1; v <= NUMGLYPHS; ++v) {
    UNISTORE::USSTARTNEW();
    UNISTORE::USENDNEW();
    UNISTORE::USSELECT(static_cast<uint16_t>(v));
    try {
      const int64_t p = zelk::pround(static_cast<double>(v) / NUMGLYPHS * 100) + 1;
      if (p - PROG > 2) {
        PROGRESS(static_cast<uint8_t>(p > 255 ? 255 : p));
        PROG = static_cast<int32_t>(p);
      }
    } catch (...) {
    }
    // The outline starts empty: the first one cleared whole, then each clears what the glyph
    // before it used (the interpreter writes only the point slots and contours it appends).
    if (v == 1) {
      NODESUNIT::ZERONODES(NODESUNIT::NODES);
    } else {
      NODESUNIT::NODES.NumContours = contoursRead;
      NODESUNIT::CLEARUSED(NODESUNIT::NODES);
    }
    GLYPHDATA[v - 1] = TGLYPHDATA{};
    const uint32_t length = CFF::SEEKINDEX(f, charStrings, v);
    // a charstring outside the table is a damaged CharStrings INDEX: the font is refused
    if (!f.ok() || !f.inRange(f.pos(), length)) return false;
    CFF::NTRACKER = static_cast<int32_t>(v - 1);
    int16_t width;
    bool haswidth;
    if (!PSINT::READPSGLYPH(f, width, haswidth, NODESUNIT::NODES, length)) {
      // a damaged charstring: the glyph keeps what was read before the damage, its last contour
      // closed as endchar would
      PSINT::CLOSECURVE();
      gDamaged.push_back({static_cast<uint16_t>(v - 1), PSINT::DAMAGE.empty() ? "damaged charstring" : PSINT::DAMAGE});
    }
    contoursRead = NODESUNIT::NODES.NumContours;
    storeGlyph(static_cast<uint16_t>(v));
  }
  return true;
}

}  // namespace


namespace {

// Skips a CFF INDEX at the reader's position; the place and size of its first entry's data
// (offset from the start of the table), or nothing when the INDEX does not fit the table.
std::optional<std::pair<size_t, size_t>> skipIndex(zelk::ByteReader& f) {
  const uint16_t count = f.u16be();
  if (!f.ok()) return std::nullopt;
  if (count == 0) return std::pair<size_t, size_t>{f.pos(), 0};
  const uint8_t offSize = f.u8();
  if (!f.ok() || offSize < 1 || offSize > 4) return std::nullopt;
  const size_t offsets = f.pos();
  auto offsetAt = [&](size_t k) {
    uint32_t v = 0;
    for (size_t b = 0; b < offSize; ++b) v = (v << 8) | f.data()[offsets + k * offSize + b];
    return v;
  };
  if (!f.inRange(offsets, (size_t(count) + 1) * offSize)) return std::nullopt;
  const size_t base = offsets + (size_t(count) + 1) * offSize - 1;  // offsets count from 1
  const uint32_t first = offsetAt(0), second = offsetAt(1), last = offsetAt(count);
  if (first < 1 || second < first || last < second || !f.inRange(base + first, last - first)) return std::nullopt;
  f.seek(base + last);
  return std::pair<size_t, size_t>{base + first, size_t(second - first)};
}

// The CharStrings offset of a Top DICT (operator 17), or -1 when it gives none or is damaged.
int64_t charStringsOffset(zelk::ByteReader d) {
  int64_t last = -1;  // the last integer operand
  int64_t found = -1;
  while (d.remaining() > 0) {
    const uint8_t b0 = d.u8();
    if (b0 >= 32 && b0 <= 246) {
      last = int64_t(b0) - 139;
    } else if (b0 >= 247 && b0 <= 250) {
      last = (int64_t(b0) - 247) * 256 + d.u8() + 108;
    } else if (b0 >= 251 && b0 <= 254) {
      last = -(int64_t(b0) - 251) * 256 - d.u8() - 108;
    } else if (b0 == 28) {
      last = d.s16be();
    } else if (b0 == 29) {
      last = d.s32be();
    } else if (b0 == 30) {
      // a real number: nibbles up to the one that ends it
      for (;;) {
        const uint8_t n = d.u8();
        if (!d.ok() || (n & 0x0F) == 0x0F || (n >> 4) == 0x0F) break;
      }
      last = -1;
    } else if (b0 <= 21) {
      if (b0 == 12) d.u8();
      else if (b0 == 17) found = last;
      last = -1;
    } else {
      return -1;  // a reserved byte
    }
    if (!d.ok()) return -1;
  }
  return found;
}

}  // namespace

std::optional<uint32_t> CFFCHARSTRINGSCOUNT(const uint8_t* data, size_t length) {
  zelk::ByteReader f(data, length);
  f.skip(2);
  const uint8_t hdrSize = f.u8();
  if (!f.ok() || !f.seek(hdrSize)) return std::nullopt;
  if (!skipIndex(f)) return std::nullopt;  // Name INDEX
  const auto top = skipIndex(f);
  if (!top || top->second == 0) return std::nullopt;
  const int64_t at = charStringsOffset(f.sub(top->first, top->second));
  if (at < 0 || !f.inRange(size_t(at), 2)) return std::nullopt;
  return f.peekU16be(size_t(at));
}

TMAXPSHORT MAXPSHORT;

std::string MAXPSHORTNOTICE() {
  const TMAXPSHORT& m = MAXPSHORT;
  if (m.outlines <= m.maxp) return {};
  const uint32_t more = m.outlines - m.maxp;
  std::string text = "The font's maxp table is damaged: it counts " + std::to_string(m.maxp) + " glyphs where its " +
                     (m.trueType ? "TrueType outlines (loca table) hold " : "CFF outlines hold ") +
                     std::to_string(m.outlines) + ".\n\nAll " + std::to_string(m.outlines) + " glyphs of the outlines are kept, " +
                     (more == 1 ? std::string("the one") : "the " + std::to_string(more)) +
                     " past maxp's count included, and saving writes maxp with " + std::to_string(m.outlines) + ".";
  if (m.metricsTaken > 0)
    text += " The hmtx table ends before the metrics of the last " +
            (m.metricsTaken == 1 ? std::string("glyph: it takes") : std::to_string(m.metricsTaken) + " glyphs: they take") +
            " the last advance width given" +
            (m.trueType ? std::string(", and stay where the glyf table places ") + (m.metricsTaken == 1 ? "it." : "them.")
                        : std::string(" and a left side bearing of 0."));
  return text;
}

int32_t CFFSTAGE() { return gStage; }
bool CFFHASHINT() { return gHasHint; }
const std::vector<TCFFDAMAGE>& CFFDAMAGED() { return gDamaged; }
void CLEARCFFDAMAGE() { gDamaged.clear(); }

std::string CFFDAMAGENOTICE() {
  if (gDamaged.empty()) return {};
  // the list names the first glyphs; a font damaged throughout is not listed glyph by glyph
  constexpr size_t SHOWN = 20;
  std::string text = "The font's CFF outlines are damaged: " +
                     (gDamaged.size() == 1 ? std::string("one glyph was") : std::to_string(gDamaged.size()) + " glyphs were") +
                     " read only in part.\n\n";
  for (size_t k = 0; k < gDamaged.size() && k < SHOWN; ++k) {
    const uint16_t g = gDamaged[k].glyph;
    text += "Glyph '" + GETPSNAMEEX(g, GETGUCODEEX(g)) + "' (" + std::to_string(g) + "): " + gDamaged[k].what +
            "; read only up to it\n";
  }
  if (gDamaged.size() > SHOWN) text += "and " + std::to_string(gDamaged.size() - SHOWN) + " more glyphs\n";
  text += "\nEach keeps the outline read before its damage, and saving writes it so.";
  return text;
}

bool READCFF(zelk::ByteReader& file, uint32_t offset, uint32_t length) {
  gStage = 0;
  gHasHint = false;
  gDamaged.clear();
  PSINT::CHARSTRINGS = CFF::TINDEX{};
  PSINT::CHARSETSIDS.clear();
  if (!file.inRange(offset, length)) return false;
  zelk::ByteReader f(file.data() + offset, length);
  try {
    return readTable(f);
  } catch (...) {
    return false;
  }
}

bool READCFF(const std::vector<uint8_t>& table) {
  zelk::ByteReader r(table);
  return READCFF(r, 0, static_cast<uint32_t>(table.size()));
}

uint32_t READCCFPOST(zelk::ByteReader& f, TPOSTNAMES& names) {
  const uint16_t count = CFF::SIZECFFINDEX();
  names.assign(static_cast<size_t>(count) + 1, std::string());
  if (count == 0) return 65535;
  for (uint32_t i = 1; i <= count; ++i) {
    const uint32_t length = CFF::SEEKCFFINDEX(f, i);
    if (!f.ok()) return 0;
    const uint32_t take = length < 254 ? length : 254;
    std::string s(take, '\0');
    f.bytes(s.data(), take);
    names[i] = s;
  }
  return static_cast<uint32_t>(count) + 1;
}

uint32_t READCHARSET(zelk::ByteReader& f, const TPOSTNAMES& names) {
  const uint8_t format = f.u8();
  if (!f.ok()) return 0;
  if (format > 2) return 2;
  const uint32_t last = NUMGLYPHS > 0 ? NUMGLYPHS - 1u : 0;
  PSINT::CHARSETSIDS.assign(NUMGLYPHS, 0);
  auto apply = [&](uint32_t g, uint32_t sid) {
    PSINT::CHARSETSIDS[g] = static_cast<uint16_t>(sid);
    // The glyph keeps the name the font gives it, a standard string included.
    const uint32_t k = sid - 390;
    const std::string name = sid < CFF::NSTDSTRINGS ? std::string(CFF::STANDARDSTRING(sid))
                                                    : k < names.size() ? names[k] : std::string();
    NOTEGLYPHNAME(g, name);
    if (name.empty()) return;
    ZELK3H::OTPSW().setName(static_cast<int>(g), name);
  };
  uint32_t g = 1;
  while (g <= last) {
    if (format == 0) {
      const uint16_t sid = f.u16be();
      if (!f.ok()) return 0;
      apply(g++, sid);
      continue;
    }
    const uint16_t first = f.u16be();
    const uint32_t nLeft = format == 1 ? f.u8() : f.u16be();
    if (!f.ok()) return 0;
    for (uint32_t k = 0; k <= nLeft && g <= last; ++k) apply(g++, first + k);
  }
  return 1;
}

}  // namespace TTHMOD
