// TTHMOD: the check values over a glyph data file's header (its chunk directory included), its
// metrics record and its character map segments.
//
// The glyph records carry a check value each, and every chunk the sum of its bytes; the parts the
// header describes carry theirs behind the header, in 16 bytes that files written before did not
// have: the first glyph record then starts at 864 instead of 848, which every reader of the format
// follows (it seeks to the offset in the header's first word), so that earlier versions of the
// program read such files as they read their own.
//
//   848 the mark "VYK+"
//   852 CRC-32 of the 848 header bytes
//   856 CRC-32 of the metrics record (264 bytes at the header's metrics offset); 0 when none
//   860 CRC-32 of the character map segments (6 bytes each at the header's map offset); 0 in a
//       partial file
//
// A CRC-32 over so few bytes tells any one bit changed from any other (and from a change of the
// check value itself): damage to one bit is undone exactly, whichever field it hit. Damage to
// more than one bit is found, and the reader's other checks read around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontio/tthmod_gfswrite.h"

namespace TTHMOD {

constexpr uint32_t GSUMSAT = GHEADSIZE;
constexpr uint32_t GSUMSSIZE = 16;
constexpr uint32_t GFIRSTRECORDNOW = GHEADSIZE + GSUMSSIZE;
constexpr char GSUMSMARK[] = "VYK+";

struct TGSUMS {
  uint32_t head = 0, metrics = 0, cmap = 0;
};

uint32_t GSUMOF(const uint8_t* p, size_t n);  // zlib's CRC-32

// Writes the mark and the check values of the header at 0 and the parts it places into file,
// whose first GFIRSTRECORDNOW bytes are the header and room for them.
void PUTGSUMS(std::vector<uint8_t>& file);

// The check values a file carries behind its header: none when the file was written before them
// (no mark at 848, or only n bytes of it at hand). A mark damaged in one byte is still one while
// the header places the first record behind the check values.
std::optional<TGSUMS> READGSUMS(const uint8_t* b, size_t n);

// How n bytes at p stand against their check value.
struct TSUMVERDICT {
  enum { HOLDS, ONEBIT, SUMDAMAGED, DAMAGED } state = HOLDS;
  size_t byte = 0;  // ONEBIT: the byte and bit (0 the lowest) that was changed
  uint8_t bit = 0;
};
TSUMVERDICT JUDGESUM(const uint8_t* p, size_t n, uint32_t sum);

// The header field that byte `byte` of the 848-byte header lies in and what it read and holds
// again: was and now are the header before and after the damage was undone ("the tag of its
// directory record 5 read \"OSUB\" where \"GSUB\" was written").
std::string GHEADDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte);
// The same for the 264-byte metrics record ("unitsPerEm read 3072 where 2048 was written").
std::string METRICSDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte);

}  // namespace TTHMOD
