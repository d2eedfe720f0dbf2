/*
 * Computes the value of a typed arithmetic expression by cutting the text left to right, with no
 * parentheses. EVALUATE hands it to EVALUATE2, which cuts at plus and minus; EVALUATE3 cuts each
 * term at times and divide, so those bind tighter; GETVALUE reads each factor as a number or else
 * asks GETVAR. Variables are read from the shared VS at the moment of the call, so VS must be
 * filled in first. The first nonzero error stops the work and yields 0.
 */
#include "geometry/mathev.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>

#include "model/pascal.h"

namespace MATHEV {

TVARS VS;

std::string TRIM(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool ISVAR(const std::string& name, const char* var) {
  size_t i = 0;
  for (; i < name.size() && var[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(var[i])))
      return false;
  // Both texts must end together, so "x" does not match "xmin".
  return i == name.size() && !var[i];
}

namespace {

// A decimal number with "." as the point, blanks around it and an exponent allowed.
bool readNumber(const std::string& text, double& value) {
  const std::string t = TRIM(text);
  if (t.empty()) return false;
  // Keeps out forms strtod would take by itself, such as "inf", "nan" and hexadecimal, so they are
  // looked up as names instead.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end && *end == '\0';
}

std::mt19937& generator() {
  // Seeded once, on first use; later draws continue the same sequence.
  static std::mt19937 g{std::random_device{}()};
  return g;
}

}  // namespace

int16_t GETVAR(const std::string& name, uint8_t& error) {
  error = 0;
  struct Var {
    const char* name;
    int16_t value;
  };
  const Var vars[] = {{"glyph", VS.glyph}, {"gap", VS.gap},       {"xmin", VS.xmin},       {"xmax", VS.xmax},
                      {"ymin", VS.ymin},   {"ymax", VS.ymax},     {"p1", VS.p1},           {"p2", VS.p2},
                      {"em", VS.em},       {"xheight", VS.xheight}, {"caps", VS.caps},     {"f0", VS.f[0]},
                      {"f1", VS.f[1]},     {"f2", VS.f[2]},       {"f3", VS.f[3]},         {"f4", VS.f[4]},
                      {"f5", VS.f[5]},     {"f6", VS.f[6]},       {"f7", VS.f[7]},         {"f8", VS.f[8]},
                      {"f9", VS.f[9]}};
  for (const Var& v : vars)
    if (ISVAR(name, v.name)) return v.value;
  if (ISVAR(name, "rsb")) return zelk::wrap16(int32_t(VS.p2) - VS.xmax);
  if (ISVAR(name, "lsb")) return zelk::wrap16(int32_t(VS.xmin) - VS.p1);
  if (ISVAR(name, "aw")) return zelk::wrap16(int32_t(VS.p2) - VS.p1);
  if (name.size() > 4 && ISVAR(name.substr(0, 4), "rand")) {
    const std::string rest = name.substr(4);
    size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') ++i;
    const std::string digits = rest.substr(i);
    char* end = nullptr;
    const long n = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    // strtol accepts a sign, so the first character is checked too: "rand 5" passes, "rand -5"
    // gives error 1.
    if (digits.empty() || !end || *end != '\0' || !std::isdigit(static_cast<unsigned char>(digits[0]))) {
      error = 1;
      return 0;
    }
    const uint16_t range = static_cast<uint16_t>(n);
    // Without this, range - 1u would wrap to the largest 32-bit value.
    if (range == 0) return 0;
    // Draws 0 to range - 1; a draw above 32767 comes out negative, 40000 as -25536.
    return static_cast<int16_t>(std::uniform_int_distribution<uint32_t>(0, range - 1u)(generator()));
  }
  error = 1;
  return 0;
}

double GETVALUE(const std::string& factor, uint8_t& error) {
  double v = 0;
  if (readNumber(factor, v)) {
    error = 0;
    return v;
  }
  return GETVAR(factor, error);
}

double EVALUATE3(const std::string& term, uint8_t& error, uint16_t /*level*/) {
  const std::string t = TRIM(term);
  if (t.empty()) {
    error = 2;
    return 0;
  }
  double product = 1.0;
  bool divide = false;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = i;
    while (j < t.size() && t[j] != '*' && t[j] != '/') ++j;
    const std::string factor = t.substr(i, j - i);
    const double v = GETVALUE(factor, error);
    if (error != 0) return 0;
    // Works left to right: 6/2*3 goes 6, 3, 9. Dividing by zero sets no error here; the infinite
    // or undefined result travels up to EVALUATE.
    product = divide ? product / v : product * v;
    divide = j < t.size() && t[j] == '/' && j + 1 < t.size();
    i = j + 1;
  }
  error = 0;
  return product;
}

double EVALUATE2(const std::string& expression, uint8_t& error, uint16_t /*level*/) {
  const std::string t = TRIM(expression);
  if (t.empty()) {
    error = 2;
    return 0;
  }
  double sum = 0;
  double sign = 1;
  size_t i = 0;
  // A leading minus is taken off first, since the empty term before it would give error 2. For
  // -3+5 the sum goes -3, then 2.
  if (t[0] == '-') {
    sign = -1;
    i = 1;
  }
  while (i < t.size()) {
    size_t j = i;
    while (j < t.size() && t[j] != '+' && t[j] != '-') ++j;
    const double v = EVALUATE3(t.substr(i, j - i), error, 0);
    if (error != 0) return 0;
    sum += sign * v;
    sign = (j < t.size() && t[j] == '-' && j + 1 < t.size()) ? -1 : 1;
    i = j + 1;
  }
  error = 0;
  return sum;
}

int16_t EVALUATE(const std::string& expression, uint8_t& error) {
  const double v = EVALUATE2(expression, error, 0);
  // Converting a double outside the 64-bit range is undefined, so such values stop here, just
  // short of 2^63. The error stays 0: 1/0 returns 0 with no error.
  if (error != 0 || !std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return 0;
  return zelk::wrap16(static_cast<int64_t>(std::nearbyint(v)));
}

}  // namespace MATHEV
