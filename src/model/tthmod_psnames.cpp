// Glyph naming.
#include "model/tthmod_psnames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/cmapex.h"
#include "model/tthmod_glyphs.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_refdata.h"

namespace TTHMOD {

int32_t PSLAST = 0;
uint16_t RANGEFOUND = 0;

namespace {

std::string storedName(uint16_t glyph) { return ZELK3H::OTPS().name(glyph); }

// Hexadecimal digits only (either case); false otherwise.
bool hexValue(const std::string& s, uint32_t& v) {
  if (s.empty() || s.size() > 8) return false;
  uint32_t r = 0;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!std::isxdigit(c)) return false;
    r = r * 16 + uint32_t(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  v = r;
  return true;
}

}  // namespace


std::string GETPSNAME0(uint32_t code) {
  PSLAST = 0;
  ZELK3H::GETSCRIPT(1);
  RANGEFOUND = 0;
  if (code == 0) return ".notdef";
  const auto& sc = ZELK3H::SCRIPTS;
  const int32_t count = std::min<int32_t>(sc.NUMSCRIPTS, ZELK3H::MAXSCRIPTS);
  int32_t k = 1;
  while (sc.SCRIPT[k].LAST < code && k < count) ++k;
  if (k != 1) {
    try {
      ZELK3H::GETSCRIPT(k);
    } catch (const std::exception&) {
      return "";
    }
  }
  if (sc.SCRIPT[k].FIRST <= code && code <= sc.SCRIPT[k].LAST) {
    const uint32_t position = code - sc.SCRIPT[k].FIRST + 1;
    RANGEFOUND = uint16_t(k);
    if (position <= uint32_t(ZELK3H::MAXRANGEBUFFER)) return ZELK3H::RANGEBUFFER[position];
  }
  return "";
}

std::string GETPSNAME(uint32_t code) {
  std::string name = GETPSNAME0(code);
  if (!name.empty()) return name;
  const uint16_t glyph = GETCMAP(uint16_t(code));
  if (glyph != 0) {
    name = storedName(glyph);
    if (!name.empty()) {
      PSLAST = 2;
      return name;
    }
  }
  PSLAST = 1;
  return "uni" + UCHARTOHEX(code & 0xFFFF);
}

std::string GETPSNAMEEX(uint16_t glyph, uint32_t code) {
  if (code == 0 && glyph != 0) {
    const std::string name = storedName(glyph);
    return name.empty() ? "glyph" + std::to_string(glyph) : name;
  }
  if (code > 0xFFFF) {
    if (glyph != 0) {
      const std::string name = storedName(glyph);
      if (!name.empty()) {
        PSLAST = 2;
        return name;
      }
    }
    PSLAST = 1;
    return "uni" + UCHARTOHEX(code);
  }
  return GETPSNAME(code);
}

std::string GETPSNAMEEXT(uint32_t code) {
  std::string name = code > 0xFFFF ? "uni" + UCHARTOHEX(code) : GETPSNAME0(code);
  PSLAST = 1;
  return name;
}

namespace {

// The name GETPSNAME0 gives, found without loading blocks; k: the block it loads after block 1
// (1 when none). Nothing when the name is an entry of the block buffer
// neither block sets (it would be what the buffer held before) or when a block table cannot be read.
std::optional<std::string> blockName(uint32_t code, int32_t k) try {
  if (code == 0) return ".notdef";
  const auto& sc = ZELK3H::SCRIPTS;
  if (sc.SCRIPT[k].FIRST <= code && code <= sc.SCRIPT[k].LAST) {
    const auto position = int32_t(code - sc.SCRIPT[k].FIRST + 1);
    if (position > ZELK3H::MAXRANGEBUFFER) return "";
    std::string name;
    if (k != 1 && ZELK3H::SCRIPTNAMEAT(k, position, name)) return name;
    if (ZELK3H::SCRIPTNAMEAT(1, position, name)) return name;
    return std::nullopt;
  }
  return "";
} catch (const std::exception&) {
  return std::nullopt;
}

}  // namespace

int32_t TRUNNAMES::block(uint32_t code) {
  if (code == 0) return 1;
  const auto& sc = ZELK3H::SCRIPTS;
  const int32_t count = std::min<int32_t>(sc.NUMSCRIPTS, ZELK3H::MAXSCRIPTS);
  if (count <= 1) return 1;
  if (reach_.size() != size_t(count)) {
    reach_.assign(size_t(count), 0);
    for (int32_t k = 1; k < count; ++k) reach_[size_t(k)] = std::max<uint32_t>(reach_[size_t(k - 1)], sc.SCRIPT[k].LAST);
  }
  // GETPSNAME0 walks the blocks to the first whose last code is code or beyond (the last block
  // when none is): the first whose reach is code or beyond
  const auto it = std::lower_bound(reach_.begin() + 1, reach_.end(), code);
  return it == reach_.end() ? count : int32_t(it - reach_.begin());
}

std::string TRUNNAMES::name(uint16_t glyph, uint32_t code) {
  ++calls_;
  if (code == 0 && glyph != 0) {
    const std::string name = storedName(glyph);
    return name.empty() ? "glyph" + std::to_string(glyph) : name;
  }
  if (code > 0xFFFF) {
    lastOther_ = {calls_, glyph, code};
    if (glyph != 0) {
      const std::string name = storedName(glyph);
      if (!name.empty()) return name;
    }
    return "uni" + UCHARTOHEX(code);
  }
  const int32_t k = block(code);
  std::optional<std::string> found = blockName(code, k);
  lastOfBlock_[k] = {calls_, glyph, code};
  if (!found) return GETPSNAMEEX(glyph, code);
  if (!found->empty()) return *found;
  if (const uint16_t g = GETCMAP(uint16_t(code)); g != 0) {
    std::string name = storedName(g);
    if (!name.empty()) return name;
  }
  return "uni" + UCHARTOHEX(code & 0xFFFF);
}

void TRUNNAMES::note(uint16_t glyph, uint32_t code) {
  ++calls_;
  if (code == 0 && glyph != 0) return;
  if (code > 0xFFFF) {
    lastOther_ = {calls_, glyph, code};
    return;
  }
  // the block name() records; a name that name() looks up at once (GETPSNAMEEX) is looked up
  // again by finish, which leaves the same state
  lastOfBlock_[block(code)] = {calls_, glyph, code};
}

void TRUNNAMES::finish() {
  // each block's last call in the order of those calls: every buffer entry then holds what the
  // block that wrote it last left there
  std::vector<TCALL> calls;
  for (const TCALL& call : lastOfBlock_)
    if (call.number != 0) calls.push_back(call);
  std::sort(calls.begin(), calls.end(), [](const TCALL& a, const TCALL& b) { return a.number < b.number; });
  // Each of those calls loads block 1, then its own block. Block 1 is loaded the same way each
  // time and the last call loads it again, after every block the calls before it load: only the
  // last call needs it, the others leave what their own block loads (each buffer entry holds
  // what the last load that reached it left there).
  for (size_t j = 0; j + 1 < calls.size(); ++j) {
    const int32_t k = block(calls[j].code);
    if (k == 1) continue;
    try {
      ZELK3H::GETSCRIPT(k);
    } catch (const std::exception&) {
      // a block that cannot be loaded leaves the buffers as it leaves them in GETPSNAME0
    }
  }
  if (!calls.empty()) GETPSNAMEEX(calls.back().glyph, calls.back().code);
  if (lastOther_.number != 0 && (calls.empty() || lastOther_.number > calls.back().number))
    GETPSNAMEEX(lastOther_.glyph, lastOther_.code);
  lastOfBlock_.fill({});
  lastOther_ = {};
  reach_.clear();
  calls_ = 0;
}

TRUNNAMES::~TRUNNAMES() { finish(); }

std::string UCHARTOHEX(uint32_t code) {
  char b[16];
  std::snprintf(b, sizeof b, code > 0xFFFF ? "%X" : "%04X", code);
  return b;
}

namespace {

// The index of the live TPSNAMEINDEX (held by the outermost one): each name to the first glyph
// that has it. Filled at the first look-up.
struct TNameIndex {
  int holders = 0;
  bool filled = false;
  std::unordered_map<std::string, uint16_t> glyphs;
};
thread_local TNameIndex nameIndex;

}  // namespace

TPSNAMEINDEX::TPSNAMEINDEX() { ++nameIndex.holders; }

TPSNAMEINDEX::~TPSNAMEINDEX() {
  if (--nameIndex.holders == 0) {
    nameIndex.filled = false;
    nameIndex.glyphs.clear();
  }
}

uint16_t FINDDEFPSNAMES(const std::string& name) {
  const auto& otps = ZELK3H::OTPS();
  if (!name.empty() && name.size() < size_t(ZELK3H::PSNAMELEN) && nameIndex.holders > 0) {
    if (!nameIndex.filled) {
      for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
        const auto& slot = otps.NAMES[g + 1];
        if (slot[0] != 0) nameIndex.glyphs.emplace(std::string(slot.data(), strnlen(slot.data(), slot.size())), uint16_t(g));
      }
      nameIndex.filled = true;
    }
    if (const auto it = nameIndex.glyphs.find(name); it != nameIndex.glyphs.end()) return it->second;
  } else if (!name.empty() && name.size() < size_t(ZELK3H::PSNAMELEN)) {
    for (uint32_t g = 0; g < NUMGLYPHS; ++g) {
      const auto& slot = otps.NAMES[g + 1];
      if (slot[0] != 0 && std::strncmp(slot.data(), name.c_str(), ZELK3H::PSNAMELEN) == 0) return uint16_t(g);
    }
  }
  if (name.size() >= 6 && name.compare(0, 5, "glyph") == 0) {
    const std::string rest = name.substr(5);
    uint32_t n = 0;
    bool ok = rest.size() <= 9;
    for (char c : rest) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (ok)
      for (char c : rest) n = n * 10 + uint32_t(c - '0');
    return (ok && n > 0 && n < NUMGLYPHS) ? uint16_t(n) : 0;
  }
  return 0;
}

uint32_t FINDSTDPSNAMES(const std::string& name) {
  if ((name.size() != 7 && name.size() != 8) || name.compare(0, 3, "uni") != 0) return 0;
  const std::string rest = name.substr(3);
  for (char c : rest)
    if (std::islower(static_cast<unsigned char>(c))) return 0;
  uint32_t v = 0;
  return hexValue(rest, v) ? v : 0;
}

}  // namespace TTHMOD
