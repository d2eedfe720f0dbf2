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
#include <string_view>
#include <vector>

namespace TTHMOD {

// The names of one saved font: unique and at most 63 characters long. The names are kept one
// after another in one text (a 4-byte length, then the characters) and found through a table of
// their offsets, so that the names of a large font take one block of memory, not one per name.
class TNameSet {
 public:
  TNameSet() = default;
  // Room for the names of `glyphs` glyphs and the standard names, made once.
  explicit TNameSet(size_t glyphs);
  // `name` (cut to 63 characters) when no glyph has it yet; otherwise its first 50 characters,
  // without the dots that end them, with "." and the glyph number (and "_" and a counter when even
  // that is taken).
  std::string claim(std::string name, uint32_t glyph);
  // The first of `candidates` (empty ones skipped) that no glyph has yet; when every one is
  // taken, claim(the first non-empty one, glyph).
  std::string claimFirstFree(std::initializer_list<std::string> candidates, uint32_t glyph);
  void reserve(std::string_view name) { insert(name); }
  bool taken(std::string_view name) const;

 private:
  // Adds name; false when it is there already.
  bool insert(std::string_view name);
  std::string_view at(uint32_t offset) const;
  // The slot of name: the one that holds it, or the empty one where it would go.
  size_t slotOf(std::string_view name) const;
  void grow(size_t slots);

  std::string text_;
  std::vector<uint32_t> slots_;  // 0 empty, else 1 + the name's offset in text_
  size_t count_ = 0;
};

// The glyph names of the opened font as they will be written: glyph g's own name, claimed in
// glyph order, at entry g (empty for a glyph without one and for glyph 0); `used` receives them.
std::vector<std::string> OWNGLYPHNAMES(uint32_t glyphs, TNameSet& used);

}  // namespace TTHMOD
