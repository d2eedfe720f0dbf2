// OTMOD: statement classification of one tokenized feature-file line, value records, the item
// codes of glyph tokens and the rewrite of contextual rules.
#pragma once

#include <cstdint>
#include <string>

#include "layout/otdres_tokens.h"

namespace OTMOD {

using OTDRES::TITEM;
using OTDRES::TITEMS;
using OTDRES::TVALREC;

// Statement codes.
enum : uint16_t {
  ST_NONE = 0,  // comment, block end, or a declaration handled elsewhere
  ST_SUB_SINGLE = 101,
  ST_SUB_MULTIPLE = 102,
  ST_SUB_ALTERNATE = 103,
  ST_SUB_LIGATURE = 104,
  ST_POS_SINGLE = 201,
  ST_POS_PAIR = 202,
  ST_INCLUDE_KERNING = 302,
  ST_INCLUDE_CLASSKERNING = 303,
  ST_FLAG_RIGHTTOLEFT = 401,
  ST_FLAG_IGNOREBASE = 402,
  ST_FLAG_IGNORELIGATURES = 403,
  ST_FLAG_IGNOREMARKS = 404,
  ST_BAD_SUB = 901,
  ST_BAD_POS = 902,
  ST_INVALID = 999,
};

// The statement code of a line (already cut by CHECKCONTEXTUAL). Positioning lines get their
// number tokens moved to the end and their value records filled; valuecount = records found.
uint16_t GETINFOCODE(TITEMS& items, TVALREC& first, TVALREC& second, uint16_t& valuecount);
// Moves the number tokens to the end, drops bare "<" and ">" tokens; returns the number count
// and in firstrecord the position (1-based among the numbers) of the first "<", 0 for none.
uint16_t REFORMATVALUEITEMS(TITEMS& items, uint16_t& firstrecord);
// The number of a value token ("<" before, ">" or ";" after allowed), 16 bits; 0 when none.
int16_t GETVALUE(const TITEM& item);
// False when the value token is a decimal number outside -32768..32767, which a value record
// cannot hold; any other token is true.
bool VALUEINRANGE(const TITEM& item);

// Why a glyph token's code names nothing in the font (the compiler reports it).
enum class TCODEFAULT { NONE, UNKNOWN_GLYPH, UNKNOWN_GROUP };

// The 5-character item code of a glyph token. fault (when given) tells whether the code will
// resolve to nothing: an unknown name, a glyph number outside the font, a character the font
// does not map, a group name that no group has.
std::string GETCODE(std::string& token, TCODEFAULT* fault = nullptr);
// The four "v" items of a value record.
std::string GETVALUES(const TVALREC& value);
// Cuts the tokens at the first empty or comment token, counts the adjustment values and, for a
// contextual rule (marked glyphs), fills context and rewrites items to the plain rule.
bool CHECKCONTEXTUAL(TITEMS& items, TITEMS& context, int32_t& backtrack, int32_t& input, int32_t& lookahead,
                     int32_t& valuecount);
inline std::string ISTRING(const TITEM& item) { return item; }

// "X" + four upper-case hexadecimal digits.
std::string HEXITEM(char prefix, uint16_t value);

// Forgets the glyph-name index; the next lookup rebuilds it for the compiler's glyph count.
void RESETNAMEINDEX();

}  // namespace OTMOD
