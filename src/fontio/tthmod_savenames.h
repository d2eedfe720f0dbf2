// TTHMOD: the glyph names a saved font gets, shared by the post and CFF writers. A glyph's own
// name (read from the opened font, or given by the user) is written as it stands; a glyph
// without one gets a name the program makes (a standard name, its Unicode block's character name,
// "uni" and its code, "glyph" and its number), and such a made name never takes a name another
// glyph already has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

namespace TTHMOD {

// The names of one saved font: unique and at most 63 characters long.
class TNameSet {
 public:
  TNameSet() = default;
  // Room for the names of `glyphs` glyphs and the standard names, made once.
  explicit TNameSet(size_t glyphs) { used_.reserve(glyphs + 260); }
  // `name` when no glyph has it yet; otherwise `name` with "." and the glyph number (and a
  // counter when even that is taken).
  std::string claim(std::string name, uint32_t glyph);
  // The first of `candidates` (empty ones skipped) that no glyph has yet; when every one is
  // taken, claim(the first non-empty one, glyph).
  std::string claimFirstFree(std::initializer_list<std::string> candidates, uint32_t glyph);
  void reserve(const std::string& name) { used_.insert(name); }
  bool taken(const std::string& name) const { return used_.count(name) != 0; }

 private:
  std::unordered_set<std::string> used_;
};

// The glyph names of the opened font as they will be written: glyph g's own name, claimed in
// glyph order, at entry g (empty for a glyph without one and for glyph 0); `used` receives them.
std::vector<std::string> OWNGLYPHNAMES(uint32_t glyphs, TNameSet& used);

}  // namespace TTHMOD
