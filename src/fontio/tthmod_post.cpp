// Reads the glyph names of a post table.
#include "fontio/tthmod_post.h"

#include <string>
#include <string_view>
#include <vector>

#include "fontio/tthmod_tablewriters.h"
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
  if (!post.ok()) return true;
  // The custom names (1-based), where the table holds them.
  const uint32_t custom = maxIndex > 257 ? uint32_t(maxIndex - 257) : 0;
  std::vector<uint32_t> at(custom + 1, 0);
  for (uint32_t k = 1; k <= custom; ++k) {
    const uint8_t len = post.u8();
    if (!post.ok()) return true;
    at[k] = uint32_t(post.pos());
    if (len != 0 && !post.skip(len)) return true;  // a short table stores no names
  }
  auto customName = [&](uint32_t k) {
    const uint8_t* p = post.data() + at[k];
    return std::string_view(reinterpret_cast<const char*>(p), p[-1]);
  };
  // Every glyph but the first keeps the name the font gives it, a standard one included, so that
  // a save writes it again whatever the glyph's character codes are.
  for (uint32_t i = 2; i <= numGlyphs; ++i) {
    const std::string_view name = index[i] > 257 ? customName(index[i] - 257u) : std::string_view(STANDARDGLYPHNAME(index[i]));
    if (!name.empty()) ZELK3H::OTPS().setName(int(i - 1), name);
  }
  return true;
}

}  // namespace TTHMOD
