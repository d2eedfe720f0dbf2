// Reads the custom glyph names of a post table.
#include "fontio/tthmod_post.h"

#include <string>
#include <vector>

#include "model/tthmod_psnames.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

bool READPOSTTABLE(zelk::ByteReader& post) {
  if (!post.seek(0) || post.u32be() != 0x00020000u || !post.seek(32)) return true;
  const uint16_t numGlyphs = post.u16be();
  std::vector<uint16_t> index(numGlyphs + 1u, 0);  // post glyph i at i
  uint16_t maxIndex = 0;
  for (uint32_t i = 1; i <= numGlyphs; ++i) {
    index[i] = post.u16be();
    if (index[i] > maxIndex) maxIndex = index[i];
  }
  if (!post.ok() || maxIndex < 258) return true;
  // The custom names (1-based); names the program makes again itself are not kept.
  std::vector<std::string> names(size_t(maxIndex - 257) + 1);
  for (uint32_t k = 1; k <= uint32_t(maxIndex - 257); ++k) {
    const uint8_t len = post.u8();
    std::string s(len, '\0');
    if (len != 0 && !post.bytes(s.data(), len)) return true;  // a short table stores no names
    if (!post.ok()) return true;
    if (DERIVEDPSNAME(s)) continue;
    names[k] = s.substr(0, 32);
  }
  for (uint32_t i = 2; i <= numGlyphs; ++i)
    if (index[i] > 257) ZELK3H::OTPS().setName(int(i - 1), names[index[i] - 257]);
  return true;
}

}  // namespace TTHMOD
