// The glyph names a saved font gets.
#include "fontio/tthmod_savenames.h"

#include <vector>

#include "model/zelk3h_records.h"

namespace TTHMOD {

std::string TNameSet::claim(std::string name, uint32_t glyph) {
  if (name.size() > 63) name.resize(63);
  if (used_.insert(name).second) return name;
  const std::string base = name.substr(0, 50);
  std::string candidate = base + "." + std::to_string(glyph);
  for (uint32_t k = 1; !used_.insert(candidate).second; ++k)
    candidate = base + "." + std::to_string(glyph) + "_" + std::to_string(k);
  return candidate;
}

std::string TNameSet::claimFirstFree(std::initializer_list<std::string> candidates, uint32_t glyph) {
  const std::string* first = nullptr;
  for (const std::string& c : candidates) {
    if (c.empty()) continue;
    if (!first) first = &c;
    if (c.size() <= 63 && !taken(c)) {
      reserve(c);
      return c;
    }
  }
  return claim(first ? *first : "glyph" + std::to_string(glyph), glyph);
}

std::vector<std::string> OWNGLYPHNAMES(uint32_t glyphs, TNameSet& used) {
  const ZELK3H::TOTPS& ps = ZELK3H::OTPS();
  std::vector<std::string> own(glyphs);
  used.reserve(".notdef");
  for (uint32_t g = 1; g < glyphs; ++g) {
    const std::string name = ps.name(int(g));
    if (!name.empty()) own[g] = used.claim(name, g);
  }
  return own;
}

}  // namespace TTHMOD
