/*
 * Walks the FeatureList of a GSUB or GPOS image through a bounds-checked reader into records, from
 * which FEATURELISTTAGS makes readable tags, giving none when the walk fails.
 */
#include "fontio/tthmod_featurelist.h"

#include <algorithm>

#include "model/bytes.h"

namespace TTHMOD {

bool READFEATURELIST(const uint8_t* data, size_t length, std::vector<TFEATURERECORD>& records) {
  records.clear();
  if (!data) return false;
  zelk::ByteReader r(data, length);
  // version 1.x: major, minor, then the script, feature and lookup list offsets
  r.seek(6);
  const uint16_t featureList = r.u16be();
  if (!r.ok()) return false;
  if (featureList == 0) return true;
  if (!r.seek(featureList)) return false;
  const uint16_t count = r.u16be();
  if (!r.ok()) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // a record: the tag and the feature table's offset from the list
    const uint32_t tag = r.u32be();
    const uint16_t offset = r.u16be();
    if (!r.ok()) return false;
    // The stored offset counts from the list, so a list at 30 with offset 14 gives 44; the sum is
    // not held against length here.
    records.push_back({tag, size_t(featureList) + offset});
  }
  return true;
}

bool FEATURELISTTAGS(const uint8_t* data, size_t length, std::vector<std::string>& tags) {
  tags.clear();
  std::vector<TFEATURERECORD> records;
  if (!READFEATURELIST(data, length, records)) return false;
  std::vector<uint32_t> seen;
  for (const TFEATURERECORD& rec : records) {
    // Compares raw tags, so two different tags can still yield the same text.
    if (std::find(seen.begin(), seen.end(), rec.tag) != seen.end()) continue;
    seen.push_back(rec.tag);
    std::string t;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const char c = char((rec.tag >> shift) & 0xFF);
      t += c >= 0x20 && c < 0x7F ? c : '?';
    }
    const size_t first = t.find_first_not_of(' '), last = t.find_last_not_of(' ');
    // A tag of four spaces stays as it is.
    tags.push_back(first == std::string::npos ? t : t.substr(first, last - first + 1));
  }
  return true;
}

}  // namespace TTHMOD
