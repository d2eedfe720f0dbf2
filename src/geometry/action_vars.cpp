/*
 * Turns text items into 16-bit values and assigns named variables, working between the shared
 * record MATHEV::VS and the outline. INITVARS copies bounds and metric lines from the outline into
 * that record, and SETVAR writes metrics into the outline or moves its points. SETVAR measures
 * from the loaded bounds, so after a move the outline's Bounds must be worked out again and
 * INITVARS called before the next assignment that depends on them.
 */
#include "geometry/action_vars.h"

#include <cctype>
#include <cstdlib>

#include "geometry/mathev.h"
#include "model/nodesunit_transform.h"
#include "model/pascal.h"
#include "model/zelk3h_records.h"

namespace ACTION {

std::string ACTIONERROR = "OK";

namespace {

// A whole number in 32 bits: decimal with an optional sign, or hexadecimal after "$" or "0x".
bool wholeNumber(const std::string& t, int64_t& n) {
  if (t.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digit after it, such as "-" or "$", is not a number.
  if (i >= t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checked after each digit, so v cannot overflow 64 bits however long the item is.
    if (v > 0xFFFFFFFFLL) return false;
  }
  if (negative) v = -v;
  // Only decimals must fit a signed 32-bit value; hexadecimal may use all 32 bits, so "$FFFFFFFF"
  // passes where "4294967295" fails.
  if (base == 10 && (v < INT32_MIN || v > INT32_MAX)) return false;
  n = v;
  return true;
}

bool fixedPitch() { return ZELK3H::METRICS.FIXEDPITCH != 0; }
int16_t fixedAdvance() { return static_cast<int16_t>(ZELK3H::METRICS.MONOWIDTH); }

}  // namespace

int32_t ITEMVALUE(const std::string& item, int16_t& value) {
  std::string t = MATHEV::TRIM(item);
  if (t.empty()) return 1;
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    // Blanks replace the brackets so that the evaluator gets the bare expression.
    t.front() = ' ';
    t.back() = ' ';
    uint8_t error = 0;
    const int16_t v = MATHEV::EVALUATE(t, error);
    if (error != 0) return 1;
    value = v;
    return 0;
  }
  int64_t n = 0;
  if (wholeNumber(t, n)) {
    value = zelk::wrap16(n);
    return 0;
  }
  uint8_t error = 0;
  // Unlike a bad expression, a failed lookup still assigns value, so the result has to be checked
  // before value is used.
  value = MATHEV::GETVAR(t, error);
  return error;
}

bool ISWHOLEITEM(const std::string& item) {
  const std::string t = MATHEV::TRIM(item);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return false;
  int64_t n = 0;
  return wholeNumber(t, n);
}

int16_t SETVAR(NODESUNIT::TNODES& outline, const std::string& item, int16_t value) {
  const std::string name = MATHEV::TRIM(item);
  auto& vs = MATHEV::VS;
  if (MATHEV::ISVAR(name, "P1")) {
    outline.OriginX = value;
    // With a fixed pitch the two metric lines stay MONOWIDTH apart, so setting one carries the
    // other along.
    if (fixedPitch()) outline.AdvanceX = zelk::wrap16(int32_t(value) + fixedAdvance());
    return 0;
  }
  if (MATHEV::ISVAR(name, "P2")) {
    outline.AdvanceX = value;
    if (fixedPitch()) outline.OriginX = zelk::wrap16(int32_t(value) - fixedAdvance());
    return 0;
  }
  if (MATHEV::ISVAR(name, "GAP")) {
    vs.gap = value;
    return 0;
  }
  if (MATHEV::ISVAR(name, "AW")) {
    // A fixed pitch leaves the width alone, yet the assignment still counts as done.
    if (!fixedPitch()) outline.AdvanceX = zelk::wrap16(int32_t(outline.OriginX) + value);
    return 0;
  }
  if (MATHEV::ISVAR(name, "LSB")) {
    // Both lines shift by the same amount, which keeps the width: with xmin 50, origin 0 and
    // advance 600, LSB 20 gives origin 30 and advance 630.
    const int16_t origin = zelk::wrap16(int32_t(vs.xmin) - value);
    outline.AdvanceX = zelk::wrap16(int32_t(outline.AdvanceX) + (origin - outline.OriginX));
    outline.OriginX = origin;
    return 0;
  }
  if (MATHEV::ISVAR(name, "RSB")) {
    outline.AdvanceX = zelk::wrap16(int32_t(vs.xmax) + value);
    if (fixedPitch()) outline.OriginX = zelk::wrap16(int32_t(outline.AdvanceX) - fixedAdvance());
    return 0;
  }
  const struct {
    const char* name;
    int dx, dy;
    int16_t from;
  } moves[] = {{"XMIN", 1, 0, vs.xmin}, {"YMIN", 0, 1, vs.ymin}, {"XMAX", 1, 0, vs.xmax}, {"YMAX", 0, 1, vs.ymax}};
  for (const auto& m : moves) {
    if (!MATHEV::ISVAR(name, m.name)) continue;
    // The bound is reached by shifting the whole outline: xmin 50 set to 80 moves the points by 30
    // in x. VS keeps the old bounds, and the result 1 tells the caller that the outline moved.
    const int16_t d = zelk::wrap16(int32_t(value) - m.from);
    NODESUNIT::TRANSALLNODES(outline, int16_t(m.dx * d), int16_t(m.dy * d), ZELK3H::VARSEL);
    return 1;
  }
  for (int k = 0; k <= 9; ++k) {
    const std::string f = "F" + std::to_string(k);
    if (MATHEV::ISVAR(name, f.c_str())) {
      vs.f[k] = value;
      return 0;
    }
  }
  return 2;
}

// Copies Bounds as it stands without working it out. The gap, F0 to F9 and the glyph number are
// left alone, so they survive a reload in the middle of a run.
int32_t INITVARS(const NODESUNIT::TNODES& outline) {
  auto& vs = MATHEV::VS;
  vs.xmin = outline.Bounds.xMin;
  vs.xmax = outline.Bounds.xMax;
  vs.ymin = outline.Bounds.yMin;
  vs.ymax = outline.Bounds.yMax;
  vs.p1 = outline.OriginX;
  vs.p2 = outline.AdvanceX;
  vs.em = static_cast<int16_t>(ZELK3H::METRICS.unitsPerEm);
  vs.xheight = ZELK3H::METRICS.sxHeight;
  vs.caps = ZELK3H::METRICS.sCapHeight;
  return 0;
}

int32_t INITVARS2(uint16_t glyph) {
  MATHEV::VS.glyph = static_cast<int16_t>(glyph);
  return 0;
}

bool SETGAP(int16_t gap) {
  MATHEV::VS = MATHEV::TVARS{};
  MATHEV::VS.gap = gap;
  MATHEV::VS.em = static_cast<int16_t>(ZELK3H::METRICS.unitsPerEm);
  MATHEV::VS.xheight = ZELK3H::METRICS.sxHeight;
  MATHEV::VS.caps = ZELK3H::METRICS.sCapHeight;
  return true;
}

}  // namespace ACTION
