// Linked side bearings and kerning classes built on glyph groups.
//
// Linked metrics: the members of a LINK_LSB group share one left side bearing, those of a
// LINK_RSB group one right side bearing. MG_POPULATE lists the other members of the glyph in hand
// so that its bearings can be handed on to them.
// Kerning classes: a KERN_CLASS group with at least two members present in the font; its leader
// is its lowest member glyph index (entry 0 of the sorted valid list).
// Every operation here reads the derived `valid` lists, so it answers only for built groups.
#pragma once

#include <array>
#include <cstdint>

namespace GROUPS {

extern uint16_t MG_GLYPH;
extern int16_t MG_LSB, MG_RSB;
extern std::array<uint16_t, 65536> MG_LEFT;   // 1..MG_NUMLEFT
extern uint16_t MG_NUMLEFT;
extern std::array<uint16_t, 65536> MG_RIGHT;  // 1..MG_NUMRIGHT
extern uint16_t MG_NUMRIGHT;
extern std::array<uint16_t, 65536> KERNCLASS_TT;  // glyph -> its class leader, 0 for the rest
extern bool KERNING_TT;                           // class kerning in the font preview

int32_t MG_UPDATEMETRICS(uint16_t glyph, int16_t lsb, int16_t rsb);
int16_t GET_MG_LSB();
int16_t GET_MG_RSB();
int32_t MG_POPULATE(bool on);

int32_t GETKERNINGCLASS(uint16_t glyph);
int32_t CHECKKERNINGCLASS(uint16_t glyph);
uint16_t CREATEKERNCLASSTT();

}  // namespace GROUPS
