// The glyph names a saved font gets.
#include "fontio/tthmod_savenames.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "model/zelk3h_records.h"

namespace TTHMOD {

TNameSet::TNameSet(size_t glyphs) {
  const size_t names = glyphs + 260;
  text_.reserve(names * 14);
  size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  grow(slots);
}

std::string_view TNameSet::at(uint32_t offset) const {
  uint32_t n = 0;
  std::memcpy(&n, text_.data() + offset, sizeof n);
  return std::string_view(text_.data() + offset + sizeof n, n);
}

size_t TNameSet::slotOf(std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t k = std::hash<std::string_view>{}(name) & mask;; k = (k + 1) & mask)
    if (slots_[k] == 0 || at(slots_[k] - 1) == name) return k;
}

void TNameSet::grow(size_t slots) {
  std::vector<uint32_t> old(slots, 0);
  old.swap(slots_);
  for (const uint32_t v : old)
    if (v != 0) slots_[slotOf(at(v - 1))] = v;
}

bool TNameSet::taken(std::string_view name) const { return !slots_.empty() && slots_[slotOf(name)] != 0; }

bool TNameSet::insert(std::string_view name) {
  // at most half the slots in use, so that every search ends at an empty one
  if (2 * (count_ + 1) > slots_.size()) grow(std::max<size_t>(16, 2 * slots_.size()));
  const size_t k = slotOf(name);
  if (slots_[k] != 0) return false;
  const uint32_t n = uint32_t(name.size()), offset = uint32_t(text_.size());
  text_.append(reinterpret_cast<const char*>(&n), sizeof n);
  text_.append(name);
  slots_[k] = offset + 1;
  ++count_;
  return true;
}

std::string TNameSet::claim(std::string name, uint32_t glyph) {
  if (name.size() > 63) name.resize(63);
  if (insert(name)) return name;
  // the glyph number after a dot; dots that end the name (as a name cut short may end) give way
  // to it, so that the suffix never makes a double dot
  std::string base = name.substr(0, 50);
  while (!base.empty() && base.back() == '.') base.pop_back();
  std::string candidate = base + "." + std::to_string(glyph);
  for (uint32_t k = 1; !insert(candidate); ++k)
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
