// Glyph names: the names every part of the program asks for, from a glyph's stored name, the
// character names of the Unicode block tables, "uni" + hexadecimal code, or "glyph" + glyph
// number; and the two parsers that turn names back into glyph numbers and code points.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/zelk3h_refdata.h"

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

// The names of a run over many glyphs: what GETPSNAMEEX gives, found without loading each glyph's
// Unicode block into the block buffers. finish (or the end of the object) leaves those buffers,
// PSLAST and RANGEFOUND as the GETPSNAMEEX calls for the same glyphs in the same order would have
// left them; nothing may read them in between, nor change the block list (ZELK3H::SCRIPTS).
class TRUNNAMES {
 public:
  TRUNNAMES() = default;
  TRUNNAMES(const TRUNNAMES&) = delete;
  TRUNNAMES& operator=(const TRUNNAMES&) = delete;
  ~TRUNNAMES();
  std::string name(uint16_t glyph, uint32_t code);
  // Counts a call of name for a run that does not read the name: the state finish leaves is the
  // same, and no name is looked up.
  void note(uint16_t glyph, uint32_t code);
  void finish();

 private:
  struct TCALL {
    uint64_t number = 0;
    uint16_t glyph = 0;
    uint32_t code = 0;
  };
  // the block GETPSNAME0 looks in for code (1 for code 0)
  int32_t block(uint32_t code);
  uint64_t calls_ = 0;
  // the last call that loaded each block (after block 1), by block
  std::array<TCALL, ZELK3H::MAXSCRIPTS + 1> lastOfBlock_{};
  TCALL lastOther_;                       // the last call that set only PSLAST
  // reach_[k]: the highest last code of blocks 1 to k, taken on the first look-up
  std::vector<uint32_t> reach_;
};
uint16_t FINDDEFPSNAMES(const std::string& name);
// While one lives, FINDDEFPSNAMES finds names through an index of the glyph names made at its
// first look-up, instead of going through every glyph each time: a reader that looks up a name for
// each line of a file (a kerning list) holds one. The glyph names must not change meanwhile.
class TPSNAMEINDEX {
 public:
  TPSNAMEINDEX();
  ~TPSNAMEINDEX();
  TPSNAMEINDEX(const TPSNAMEINDEX&) = delete;
  TPSNAMEINDEX& operator=(const TPSNAMEINDEX&) = delete;
};
uint32_t FINDSTDPSNAMES(const std::string& name);

}  // namespace TTHMOD
