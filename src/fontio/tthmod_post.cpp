// Reads the glyph names of a post table.
#include "fontio/tthmod_post.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fontio/tthmod_tablewriters.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"

namespace TTHMOD {

uint32_t POSTNAMESLOST = 0;

bool READPOSTTABLE(zelk::ByteReader& post) {
  POSTNAMESLOST = 0;
  if (!post.seek(0) || post.u32be() != 0x00020000u) return true;
  // A table cut short keeps every name read before its end; the glyphs whose index or string
  // lies past it have none, and are named as glyphs without a name of their own are.
  const uint16_t numGlyphs = post.seek(32) ? post.u16be() : 0;
  if (!post.ok()) {
    POSTNAMESLOST = NUMGLYPHS > 1 ? NUMGLYPHS - 1u : 0u;
    return true;
  }
  std::vector<uint16_t> index(numGlyphs + 1u, 0);  // post glyph i at i
  uint32_t indexes = 0;                             // the post glyphs whose index the table holds
  uint16_t maxIndex = 0;
  for (; indexes < numGlyphs && post.has(2); ++indexes) {
    index[indexes + 1] = post.u16be();
    maxIndex = std::max(maxIndex, index[indexes + 1]);
  }
  // The custom names (1-based) the table holds, each where its characters start.
  const uint32_t custom = maxIndex > 257 ? uint32_t(maxIndex - 257) : 0;
  std::vector<uint32_t> at(custom + 1, 0);
  uint32_t strings = 0;
  while (strings < custom && post.has(1)) {
    const uint8_t len = post.u8();
    if (!post.has(len)) break;
    at[++strings] = uint32_t(post.pos());
    post.skip(len);
  }
  auto customName = [&](uint32_t k) {
    const uint8_t* p = post.data() + at[k];
    return std::string_view(reinterpret_cast<const char*>(p), p[-1]);
  };
  // Every glyph but the first keeps the name the font gives it, a standard one included, so that
  // a save writes it again whatever the glyph's character codes are.
  for (uint32_t i = 2; i <= numGlyphs; ++i) {
    if (i > indexes || (index[i] > 257 && index[i] - 257u > strings)) {
      ++POSTNAMESLOST;
      continue;
    }
    const std::string_view name = index[i] > 257 ? customName(index[i] - 257u) : std::string_view(STANDARDGLYPHNAME(index[i]));
    if (!name.empty()) ZELK3H::OTPS().setName(int(i - 1), name);
  }
  return true;
}

std::string POSTDAMAGENOTICE() {
  if (POSTNAMESLOST == 0) return {};
  const bool one = POSTNAMESLOST == 1;
  return "The font's glyph names (post table) are damaged: the table ends before the " +
         (one ? std::string("name of one glyph") : "names of " + std::to_string(POSTNAMESLOST) + " glyphs") +
         ".\n\nThe names read before the damage are kept; " + (one ? "that glyph is" : "those glyphs are") +
         " named after " + (one ? "its" : "their") +
         " character or number (such as uni0122 or glyph12), and saving writes these names.";
}

}  // namespace TTHMOD
