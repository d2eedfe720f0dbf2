// Helpers of the font-loading tests: the program's reference data for the name reader, font
// bytes with a table directory that can be patched, and reading a glyph's store entry.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/bytes.h"
#include "model/seams.h"
#include "model/unistore.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/glyph_entries.h"
#include "support/scripted.h"

namespace loadtest {

// Languages and block lists as at start-up (the name reader sorts names by language).
inline void initReferenceData() {
  static bool done = false;
  if (done) return;
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  done = true;
}

struct Table {
  uint32_t record = 0;  // offset of the directory record
  uint32_t offset = 0, length = 0;
};

// A font file in memory with its table directory.
struct FontBytes {
  std::vector<uint8_t> bytes;
  std::map<std::string, Table> tables;

  explicit FontBytes(const std::string& sharedName) : FontBytes(*zelk::readWholeFile(zelktest::fontPath(sharedName))) {}
  explicit FontBytes(std::vector<uint8_t> b) : bytes(std::move(b)) {
    zelk::ByteReader r(bytes);
    const uint16_t n = r.peekU16be(4);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t rec = 12 + 16 * i;
      if (!r.inRange(rec, 16)) break;
      tables[std::string(reinterpret_cast<const char*>(bytes.data() + rec), 4)] =
          Table{rec, r.peekU32be(rec + 8), r.peekU32be(rec + 12)};
    }
  }
  const Table& table(const std::string& tag) const { return tables.at(tag); }
  uint16_t u16(size_t off) const { return zelk::getBE16(bytes.data() + off); }
  uint32_t u32(size_t off) const { return zelk::getBE32(bytes.data() + off); }
  void put16(size_t off, uint16_t v) { zelk::putBE16(bytes.data() + off, v); }
  void put32(size_t off, uint32_t v) { zelk::putBE32(bytes.data() + off, v); }
  // Renames a table in the directory (the table is then unknown to the reader).
  void rename(const std::string& tag, const char* to) { std::memcpy(bytes.data() + table(tag).record, to, 4); }
  // Offset in the file of glyph g's data (through loca).
  uint32_t glyphOffset(uint32_t g) const {
    const bool longLoca = u16(table("head").offset + 50) == 1;
    const uint32_t loca = table("loca").offset;
    const uint32_t at = longLoca ? u32(loca + 4 * g) : uint32_t(u16(loca + 2 * g)) * 2;
    return table("glyf").offset + at;
  }
  std::filesystem::path write(const zelktest::TempDir& dir, const std::string& name) const {
    const auto p = dir / name;
    EXPECT_TRUE(zelk::writeFileAtomic(p, bytes.data(), bytes.size()));
    return p;
  }
};

// The bytes of glyph g's store entry.
inline std::vector<uint8_t> storeEntry(uint32_t g) {
  UNISTORE::USSELECT(uint16_t(g + 1));
  std::vector<uint8_t> b(UNISTORE::USLENGTH());
  if (!b.empty()) UNISTORE::USREAD(b.data(), uint32_t(b.size()));
  return b;
}

// Glyph g's store entry in decoded form (a raw entry in the type 1 form it decodes to).
inline std::vector<uint8_t> decodedEntry(uint32_t g) { return zelktest::decodedEntryBytes(int(g)); }

}  // namespace loadtest
