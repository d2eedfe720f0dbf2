// ACTION: values of action and composite-script items (numbers, variables, bracketed
// expressions) and the assignment of the variables.
#pragma once

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

namespace ACTION {

// The message of the last failed run ("OK" when none).
extern std::string ACTIONERROR;

// 0 when the item is a valid value (a whole number, "$"/"0x" hexadecimal, a variable or a
// bracketed expression), non-zero otherwise (value untouched for a bad expression).
int32_t ITEMVALUE(const std::string& item, int16_t& value);
// Whether ITEMVALUE takes the item as a whole number (no variable, no expression).
bool ISWHOLEITEM(const std::string& item);
// Assigns a variable: 0 assigned, 1 the outline was moved, 2 not a settable name.
int16_t SETVAR(NODESUNIT::TNODES& outline, const std::string& name, int16_t value);
// Bounds and metric lines of the outline, and the font's measures, into the variables.
int32_t INITVARS(const NODESUNIT::TNODES& outline);
int32_t INITVARS2(uint16_t glyph);
// Every variable 0, then the gap and the font's measures.
bool SETGAP(int16_t gap);

}  // namespace ACTION
