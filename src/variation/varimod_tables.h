// VARIMOD: the fvar, avar and MVAR readers, the MVAR value slots and the metrics they vary, and
// the linking of shared tuples and MVAR regions to named instances.
//
// Every reader gets a reader over exactly the table's bytes (offset 0 = the table's header, which
// it copies into its header image). Counts, offsets and indexes are checked against the table and
// against the model's limits; a reader returns false for a table it cannot take whole, and the
// font then opens without variations.
#pragma once

#include <cstdint>
#include <string>

#include "model/bytes.h"
#include "model/zelk3h_records.h"
#include "variation/varimod_model.h"

namespace VARIMOD {

// ---- fvar and avar ---------------------------------------------------------------------------------
bool READFVAR(zelk::ByteReader& table);
bool READAVAR(zelk::ByteReader& table);
// True when there is at least one map slot and some axis 1..axis count has more than 3 pairs.
bool VALID_AVAR_AXES();
// Names the shared tuples and links shared tuples and MVAR regions to the named instances at
// their locations.
void CHECKFORSHAREDINSTANCES();

// ---- MVAR -------------------------------------------------------------------------------------------
bool READMVAR(zelk::ByteReader& table);
// 1-based slot of the tag, 0 when none.
uint16_t GETMVARTAGINDEX(const TVTAG& tag);
// The tag's delta for a region (0-based); 0 when the tag has no slot or no entry for the region.
int16_t GETMVARDELTA(const std::string& tag, uint16_t region);
// Sets or adds the tag's delta for a region; false when a new slot would be needed and all 38
// are in use (nothing changed).
bool SETMVARDELTA(const std::string& tag, uint16_t region, int16_t delta);
// Adds delta to the metrics value of the tag (16-bit arithmetic); an unknown tag changes nothing.
void VAR_MODIFY_METRIC(ZELK3H::TMETRICS& m, const TVTAG& tag, int32_t delta);
// Every one of the 22 tags: value += GETMVARDELTA(tag, region).
void VAR_MODIFY_METRICS(ZELK3H::TMETRICS& m, uint16_t region);
// Every one of the 22 tags, in table order: SETMVARDELTA(tag, region, edited - base).
void VAR_SAVE_METRICS(const ZELK3H::TMETRICS& edited, const ZELK3H::TMETRICS& base, uint16_t region);
// The 22 tags that reach the metrics record, in table order.
extern const char* const MVARTAGS[22];

// The name IDs a STAT table refers to: its axes' names, its axis values' names and the elided
// fallback name. Whatever lies outside the table is left out.
std::vector<uint16_t> STATNAMEIDS(const std::vector<uint8_t>& stat);

}  // namespace VARIMOD
