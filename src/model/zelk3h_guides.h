// ZELK3H: upkeep of the guide lists and the caret slope from the italic angle.
#pragma once

#include <cstdint>

#include "model/zelk3h_records.h"

namespace ZELK3H {

// 1-based index of the first entry equal to position among entries 1..count; 0 when none.
int32_t HASGUIDE(int16_t position, const TGUIDELIST& list, uint16_t count);
// Appends position when fewer than 100 guides are held; duplicates are allowed.
void ADDGUIDE(int16_t position, TGUIDELIST& list, uint16_t& count);
// Removes the first entry equal to position; the later entries move down one place.
void DELGUIDE(int16_t position, TGUIDELIST& list, uint16_t& count);

// Caret slope (hhea caretSlopeRise/Run) for an italic angle in tenths of a degree.
void GETSLOPE(int16_t angle, int16_t& rise, int16_t& run);

}  // namespace ZELK3H
