// MATHEV: the variables of actions and composite scripts (bounds and metric lines of the outline
// worked on, font measures, free values) and the evaluator of bracketed expressions.
#pragma once

#include <cstdint>
#include <string>

namespace MATHEV {

struct TVARS {
  int16_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int16_t p1 = 0, p2 = 0;
  int16_t em = 0, xheight = 0, caps = 0;
  int16_t f[10] = {};
  int16_t gap = 0;
  int16_t glyph = 0;
};
extern TVARS VS;

// Blanks and control characters off both ends.
std::string TRIM(const std::string& s);
// The name equals the variable name, letter case ignored (no trimming).
bool ISVAR(const std::string& name, const char* var);

// Error codes: 0 none, 1 unknown name, 2 an empty expression or term.
// The value of a variable name (case ignored, no trimming), or "RAND" n; error 1 for others.
int16_t GETVAR(const std::string& name, uint8_t& error);
// A factor: a decimal number, else a variable.
double GETVALUE(const std::string& factor, uint8_t& error);
// term = factor {("*" | "/") factor}
double EVALUATE3(const std::string& term, uint8_t& error, uint16_t level);
// expression = ["-"] term {("+" | "-") term}
double EVALUATE2(const std::string& expression, uint8_t& error, uint16_t level);
// The expression rounded (halves to even), kept to 16 bits; 0 for an infinite or undefined result.
int16_t EVALUATE(const std::string& expression, uint8_t& error);

}  // namespace MATHEV
