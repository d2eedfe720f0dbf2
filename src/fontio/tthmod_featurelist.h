// The FeatureList of a GSUB or GPOS table image: its records (tag and where the feature table
// lies) and the feature tags it names. Everything is read bounds-checked: a table that is cut
// short or whose offsets point outside it never leads to a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TTHMOD {

struct TFEATURERECORD {
  uint32_t tag = 0;
  size_t feature = 0;  // offset of the feature table from the start of the GSUB or GPOS table
};

// The records of the FeatureList in list order. False when the table is cut short or its list
// lies outside it; the records read before the damage are in `records`. A table without a
// FeatureList has none.
bool READFEATURELIST(const uint8_t* data, size_t length, std::vector<TFEATURERECORD>& records);

// The feature tags of the FeatureList, each once, in the order of their first record, as text
// (spaces around a tag left out, bytes that are no printable characters shown as '?'). False
// (and no tags) when the list cannot be read whole.
bool FEATURELISTTAGS(const uint8_t* data, size_t length, std::vector<std::string>& tags);

}  // namespace TTHMOD
