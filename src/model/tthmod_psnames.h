// Glyph names: the names every part of the program asks for, from a glyph's stored name, the
// character names of the Unicode block tables, "uni" + hexadecimal code, or "glyph" + glyph
// number; and the two parsers that turn names back into glyph numbers and code points.
#pragma once

#include <cstdint>
#include <string>

namespace TTHMOD {

// Source of the name produced last: 0 block character name (or ".notdef"), 1 "uni" form,
// 2 the glyph's stored name.
extern int32_t PSLAST;
// Unicode block (index into ZELK3H.SCRIPTS) in which the last block lookup found the code.
extern uint16_t RANGEFOUND;

std::string GETPSNAME0(uint32_t code);
std::string GETPSNAME(uint32_t code);
std::string GETPSNAMEEX(uint16_t glyph, uint32_t code);
std::string GETPSNAMEEXT(uint32_t code);
std::string UCHARTOHEX(uint32_t code);
uint16_t FINDDEFPSNAMES(const std::string& name);
uint32_t FINDSTDPSNAMES(const std::string& name);

}  // namespace TTHMOD
