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
#include <map>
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
// The same from the difference between the CRC-32 of n bytes and their check value alone (the
// bit a difference points at does not depend on the bytes).
TSUMVERDICT JUDGESYNDROME(uint32_t syndrome, size_t n);

// The CRC-32 of h's bytes followed by n bytes whose CRC-32 is tail (zlib's crc32_combine).
uint32_t GSUMJOIN(uint32_t h, uint32_t tail, uint64_t n);

// The CRC-32 of any run of a block of bytes, in time that does not grow with the run: the sums of
// the block's beginnings are kept at every 64th byte, and a run's sum follows from those at its
// two ends. A reader that tries check values at many places of a file (or many lengths at one
// place) pays for the file once, not for every try.
class TRUNSUMS {
 public:
  TRUNSUMS(const uint8_t* b, size_t n);
  // The CRC-32 of bytes [from, to) of b, the block as it is now: the bytes summed, but for those
  // changed since (from <= to <= n).
  uint32_t of(const uint8_t* b, size_t from, size_t to) const;
  // Byte k of b is about to be changed: runs over it are summed from the bytes from then on.
  void changing(const uint8_t* b, size_t k);

 private:
  static constexpr size_t STEP = 64;
  uint32_t begun(const uint8_t* b, size_t k) const;  // the CRC-32 of bytes [0, k) as they were summed
  size_t n_;
  std::vector<uint32_t> at_;        // at_[i]: the CRC-32 of bytes [0, i * STEP)
  std::map<size_t, uint8_t> was_;  // bytes changed since, as they were
};

// The header field that byte `byte` of the 848-byte header lies in and what it read and holds
// again: was and now are the header before and after the damage was undone ("the tag of its
// directory record 5 read \"OSUB\" where \"GSUB\" was written").
std::string GHEADDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte);
// The same for the 264-byte metrics record ("unitsPerEm read 3072 where 2048 was written").
std::string METRICSDAMAGEWORDS(const uint8_t* was, const uint8_t* now, size_t byte);

}  // namespace TTHMOD
