// The font's large tables (the horizontal metrics, the kerning pairs, the two segment tables of the
// character map and the stored glyph names) are written only through the routines that give them
// for writing (TTHMOD::HMTXW, KERNST::KERNDATAW, CMAPEX::CMAP2W and CMAP2EXW, ZELK3H::OTPSW);
// everywhere else they are read-only. Each of those
// routines tells this record, before it hands its table over, that the table is about to be
// written. While a record is kept, its keeper hears of each table once, at the first write, while
// the table still holds what it held when the record began: a command compares only the tables it
// wrote, whatever the font's size.
#pragma once

#include <cstdint>

namespace TABLEWRITES {

enum TTABLE : uint8_t { METRICS, KERNS, CMAP, CMAPEX, PSNAMES, TABLES };

// Called once per table and record, before the table's first write.
using TKEEPER = void (*)(TTABLE table);

// Starts a record (forgetting any other): keeper hears of the tables written from now on.
void KEEP(TKEEPER keeper);
// Ends the record; gives the tables written since it began, one bit each (1 << table).
uint32_t TAKE();
// The tables written since the record began, one bit each.
uint32_t WRITTEN();

// A table is about to be written (the routines that give the tables for writing call it).
void WRITING(TTABLE table);

}  // namespace TABLEWRITES
