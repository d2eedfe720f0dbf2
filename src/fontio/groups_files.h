// GROUPS, outside forms of the glyph groups: the binary groups table that travels inside a
// whole-font glyph data file (chunk "VYKf"), and the group text of the ".feax" files in the
// "groups" folder (also found among the statements of feature files).
//
// Binary groups table, little-endian: record size (67), group count N (at most 500), then per
// group its 67-byte TGROUP_TRANS record followed by its definition strings, each a length byte
// and that many bytes.
//
// Group text, one block per group:
//   @name = [
//   # LINK_LSB            (one line per flag that is set)
//   A                     (one line per definition: its glyph name)
//   ];
//   <empty line>
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/groups.h"

namespace GROUPS {

constexpr int32_t GROUPTRANSSIZE = 67;

// The 67-byte file record of one group:
//   0 name (32, zero-filled, byte 31 is 0)   32 flags   36 reserved   40 0   44 cursor
//  48 definition count   52 0   56 built (1 byte)   57 validcount   61 0   65 firstglyph (2)
struct TGROUP_TRANS {
  std::array<uint8_t, GROUPTRANSSIZE> raw{};

  uint32_t flags() const { return zelk::getLE32(raw.data() + 32); }
  uint32_t reserved() const { return zelk::getLE32(raw.data() + 36); }
  int32_t cursor() const { return int32_t(zelk::getLE32(raw.data() + 44)); }
  int32_t defcount() const { return int32_t(zelk::getLE32(raw.data() + 48)); }
  uint8_t built() const { return raw[56]; }
  int32_t validcount() const { return int32_t(zelk::getLE32(raw.data() + 57)); }
  uint16_t firstglyph() const { return zelk::getLE16(raw.data() + 65); }
};

// Zeroes the record and copies the name and the fields listed above.
void GROUP_TO_TRANS(const TGROUP& group, TGROUP_TRANS& rec);
// Copies the same fields back into the group (the readers then reset the derived ones).
void GROUP_FROM_TRANS(TGROUP& group, const TGROUP_TRANS& rec);

// ---- binary groups table ------------------------------------------------------------------
// Appends the table for groups 1..NUMGROUPS (each group's defcount := its definitions first);
// returns the bytes written. A definition's length byte is its length modulo 256.
uint32_t WRITEGROUPSDATA(zelk::ByteWriter& f);

// Reads a table into staging records without touching the store: each group fully reset, with
// name, flags, reserved, cursor, defcount, firstglyph and its definitions. False when the table
// is damaged: a record size other than 67, a count outside 0..500, a name that is empty or not
// terminated within its 32 bytes, a negative definition count, or data running past the end.
// `complete` receives the groups read completely before a failure.
bool PARSEGROUPSDATA(zelk::ByteReader& f, std::vector<TGROUP>& complete);
// Replaces the store's groups by the staged ones (CLEARGROUPS first).
void SETGROUPS(std::vector<TGROUP>&& groups);
// Reads a table from the reader's position into the store, replacing all groups. A damaged
// table keeps the groups read completely before the damage; false then.
bool READGROUPSDATA(zelk::ByteReader& f);

// ---- group text ---------------------------------------------------------------------------
// Writes the block of group `index`; 0. Stream failures are the caller's to check.
int32_t WRITEGROUPSTEXT(std::ostream& t, int32_t index);
// Reads blocks until the end of the stream; returns the messages, each ended by a carriage
// return (empty when there were none). Without overwrite an existing group keeps its members.
std::string READGROUPSTEXT(std::istream& f, bool overwrite = true);
// The next token, trimmed; empty at the end of the stream.
std::string READNEXTSTRING(std::istream& f);
// The rest of the current line, trimmed.
std::string READTOENDLINE(std::istream& f);

// Whole group files. WRITEGROUPSFILE writes the blocks of the listed groups (1-based) and
// replaces the file only when everything was written; READGROUPSFILE reads one with
// READGROUPSTEXT (messages into `messages`). Both false when the file cannot be written or read.
bool WRITEGROUPSFILE(const std::filesystem::path& path, const std::vector<int32_t>& groups);
bool READGROUPSFILE(const std::filesystem::path& path, bool overwrite, std::string& messages);

}  // namespace GROUPS
