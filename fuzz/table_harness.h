// Shared by the single-table fuzz targets: wraps table bytes into the smallest sfnt that holds
// them, so that a reader is driven straight from bytes, without the loader's other stages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"

namespace fuzztable {

// An sfnt ("true") with the given tables in the given order, each 4-byte aligned.
inline std::vector<uint8_t> sfnt(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& tables) {
  const size_t n = tables.size();
  std::vector<uint8_t> out(12 + 16 * n, 0);
  zelk::putBE32(out.data(), 0x00010000);
  zelk::putBE16(out.data() + 4, uint16_t(n));
  for (size_t i = 0; i < n; ++i) {
    const auto& [tag, bytes] = tables[i];
    uint8_t* rec = out.data() + 12 + 16 * i;
    for (int k = 0; k < 4; ++k) rec[k] = uint8_t(k < int(tag.size()) ? tag[size_t(k)] : ' ');
    zelk::putBE32(rec + 8, uint32_t(out.size()));
    zelk::putBE32(rec + 12, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

// The first two bytes as a big-endian count (glyphs for the readers that need one), the rest.
inline std::pair<uint16_t, std::vector<uint8_t>> countAndRest(const uint8_t* data, size_t size) {
  if (size < 2) return {0, {}};
  return {uint16_t((data[0] << 8) | data[1]), std::vector<uint8_t>(data + 2, data + size)};
}

}  // namespace fuzztable
