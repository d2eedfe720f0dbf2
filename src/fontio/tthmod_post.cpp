// Reads the glyph names of a post table.
#include "fontio/tthmod_post.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fontio/tthmod_savenames.h"
#include "fontio/tthmod_tablewriters.h"
#include "model/cmapex.h"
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
  // Glyph 0 is the .notdef glyph, named so whatever the table says (the renaming after opening
  // tells of another name).
  if (indexes >= 1 && !(index[1] > 257 && index[1] - 257u > strings)) {
    const std::string_view first = index[1] > 257 ? customName(index[1] - 257u) : std::string_view(STANDARDGLYPHNAME(index[1]));
    if (!first.empty() && first != ".notdef") FIRSTGLYPHNAME = std::string(first);
  }
  // Every glyph but the first keeps the name the font gives it, a standard one included, so that
  // a save writes it again whatever the glyph's character codes are.
  for (uint32_t i = 2; i <= numGlyphs; ++i) {
    if (i > indexes || (index[i] > 257 && index[i] - 257u > strings)) {
      ++POSTNAMESLOST;
      continue;
    }
    const std::string_view name = index[i] > 257 ? customName(index[i] - 257u) : std::string_view(STANDARDGLYPHNAME(index[i]));
    NOTEGLYPHNAME(i - 1, name);
    if (!name.empty()) ZELK3H::OTPSW().setName(int(i - 1), name);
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

// ---- glyphs renamed as the font is opened -----------------------------------------------------------
std::vector<TGLYPHRENAME> GLYPHRENAMES;
std::string FIRSTGLYPHNAME;
std::string GLYPHNAMESTABLE;

namespace {

// The names longer than a glyph name keeps, whole, as the readers met them.
std::vector<std::pair<uint32_t, std::string>> gLongNames;
// The glyphs the readers met with an empty name.
std::vector<uint32_t> gEmptyNames;

constexpr size_t KEPTNAMELEN = 63;

}  // namespace

void NOTEGLYPHNAME(uint32_t glyph, std::string_view name) {
  if (name.size() > KEPTNAMELEN) gLongNames.emplace_back(glyph, std::string(name));
  if (name.empty() && glyph > 0) gEmptyNames.push_back(glyph);
}

void CLEARGLYPHRENAMES() {
  GLYPHRENAMES.clear();
  FIRSTGLYPHNAME.clear();
  GLYPHNAMESTABLE.clear();
  gLongNames.clear();
  gEmptyNames.clear();
}

namespace {

// The glyphs the font names with an empty name (and that no later reader named) take the name of
// their character, else "glyph" and their number, as a glyph without a name is shown; one that
// another glyph's own name has (claimed in `used` already) takes the glyph number after a dot.
void nameEmptyNamed(TNameSet& used, uint32_t n) {
  std::vector<uint32_t> empty;
  ZELK3H::TOTPS& ps = ZELK3H::OTPSW();
  for (uint32_t g : gEmptyNames)
    if (g < n && ps.name(int(g)).empty()) empty.push_back(g);
  gEmptyNames.clear();
  if (empty.empty()) return;
  std::sort(empty.begin(), empty.end());
  empty.erase(std::unique(empty.begin(), empty.end()), empty.end());
  const std::vector<uint32_t> codes = GETGUCODESEX(n);
  TRUNNAMES names;
  for (uint32_t g : empty) {
    const std::string now = used.claimFirstFree({names.name(uint16_t(g), codes[g])}, g);
    ps.setName(int(g), now);
    TGLYPHRENAME r{uint16_t(g), std::string(), now, false, false, 0, true};
    GLYPHRENAMES.push_back(std::move(r));
  }
  std::stable_sort(GLYPHRENAMES.begin(), GLYPHRENAMES.end(),
                   [](const TGLYPHRENAME& a, const TGLYPHRENAME& b) { return a.glyph < b.glyph; });
}

}  // namespace

void RENAMEGLYPHSASREAD(const std::string& table) {
  GLYPHRENAMES.clear();
  GLYPHNAMESTABLE = table;
  ZELK3H::TOTPS& ps = ZELK3H::OTPSW();
  const uint32_t n = std::min<uint32_t>(NUMGLYPHS, ZELK3H::MAXPSGLYPHS);
  // the whole names of the glyphs whose stored name is the start of one (a later reader may have
  // named the glyph again)
  std::unordered_map<uint32_t, std::string> whole;
  for (auto& [g, name] : gLongNames) whole[g] = std::move(name);
  gLongNames.clear();
  if (!FIRSTGLYPHNAME.empty() && n > 0) GLYPHRENAMES.push_back({0, FIRSTGLYPHNAME, ".notdef", false, false, 0});
  TNameSet used(n);
  used.reserve(".notdef");
  bool repeats = false;
  for (uint32_t g = 1; g < n; ++g) {
    const std::string name = ps.name(int(g));
    if (name.empty()) continue;
    std::string now = used.claim(name, g);
    const auto it = whole.find(g);
    const bool cut = it != whole.end() && it->second.compare(0, name.size(), name) == 0;
    if (now == name && !cut) continue;
    TGLYPHRENAME r{uint16_t(g), cut ? it->second : name, now, cut, now != name, 0};
    if (r.repeated) {
      ps.setName(int(g), now);
      repeats = true;
    }
    GLYPHRENAMES.push_back(std::move(r));
  }
  nameEmptyNamed(used, n);
  if (!repeats) return;
  // the glyph each repeated name belongs to: the first one that has it now
  std::unordered_map<std::string, uint16_t> owner;
  owner.emplace(".notdef", 0);
  for (uint32_t g = 1; g < n; ++g) owner.emplace(ps.name(int(g)), uint16_t(g));
  for (TGLYPHRENAME& r : GLYPHRENAMES) {
    if (!r.repeated) continue;
    const auto it = owner.find(r.was.substr(0, KEPTNAMELEN));
    if (it != owner.end()) r.other = it->second;
  }
}

std::string GLYPHRENAMENOTICE() {
  if (GLYPHRENAMES.empty()) return {};
  size_t repeated = 0, cut = 0, cutRepeated = 0, empty = 0;
  const TGLYPHRENAME* first = nullptr;
  for (const TGLYPHRENAME& r : GLYPHRENAMES) {
    if (r.empty) ++empty;
    if (r.cut) ++cut;
    if (r.cut && r.repeated) ++cutRepeated;
    if (r.repeated && !r.cut) ++repeated;
    if (r.glyph == 0) first = &r;
  }
  auto glyphs = [](size_t k) { return k == 1 ? std::string("1 glyph") : std::to_string(k) + " glyphs"; };
  auto quoted = [](const std::string& s) { return "'" + s + "'"; };
  const size_t total = GLYPHRENAMES.size();
  std::string text = "The font's glyph names (" + (GLYPHNAMESTABLE.empty() ? std::string("post") : GLYPHNAMESTABLE) +
                     " table) had to change: " + (total == 1 ? std::string("one glyph is") : glyphs(total) + " are") +
                     " renamed, as every glyph has a name of its own here, of at most 63 characters.\n";
  if (repeated > 0)
    text += "\n- " + glyphs(repeated) + (repeated == 1 ? " has" : " have") +
            " the name of an earlier glyph, and " + (repeated == 1 ? "takes its" : "take their") +
            " glyph number after a dot;";
  if (cut > 0) {
    text += "\n- " + glyphs(cut) + (cut == 1 ? " has a name" : " have names") + " longer than 63 characters, cut to 63";
    if (cutRepeated > 0)
      text += " (" + (cutRepeated == 1 ? std::string("one") : std::to_string(cutRepeated)) + " of them then " +
              (cutRepeated == 1 ? "has" : "have") + " an earlier glyph's name, and " +
              (cutRepeated == 1 ? "takes its" : "take their") + " glyph number too)";
    text += ";";
  }
  if (first) text += "\n- glyph 0 is named " + quoted(first->was) + ": the first glyph is always .notdef;";
  if (empty > 0)
    text += "\n- " + glyphs(empty) + (empty == 1 ? " has an empty name: it is" : " have empty names: each is") +
            " named after its character (the character's name, or uni and its code) or, without one, glyph and its "
            "number;";
  text.back() = '.';
  text += "\n";
  // the list names the first glyphs
  constexpr size_t SHOWN = 12;
  for (size_t k = 0; k < total && k < SHOWN; ++k) {
    const TGLYPHRENAME& r = GLYPHRENAMES[k];
    text += "\nGlyph " + std::to_string(r.glyph) + ": ";
    if (r.glyph == 0) text += quoted(r.was) + " is now " + quoted(r.now);
    else if (r.empty) text += "an empty name; now " + quoted(r.now);
    else if (!r.cut) text += quoted(r.was) + " is glyph " + std::to_string(r.other) + "'s name; now " + quoted(r.now);
    else if (!r.repeated) text += "a name of " + std::to_string(r.was.size()) + " characters, now " + quoted(r.now);
    else
      text += "a name of " + std::to_string(r.was.size()) + " characters, which cut to 63 is glyph " +
              std::to_string(r.other) + "'s name; now " + quoted(r.now);
  }
  if (total > SHOWN) text += "\nand " + std::to_string(total - SHOWN) + (total - SHOWN == 1 ? " more glyph" : " more glyphs");
  return text + "\n\nSaving writes the new names.";
}

}  // namespace TTHMOD
