// TTHMOD: the link step of the layout compiler. Resolves every compiled entry of one table
// against the open font into 4-character items, gives each entry its kind and, when a feature
// includes class kerning, turns the kerning pairs on kerning-class leaders into class records.
#pragma once

#include <cstdint>

namespace TTHMOD {

// Links table 1 (GSUB) or 2 (GPOS); 2 when class kerning was asked for and no class record
// could be made (the message is in the error text), else 0.
int32_t CREATEOT_2(int32_t table);

}  // namespace TTHMOD
