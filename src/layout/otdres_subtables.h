// OTDRES: the GSUB and GPOS subtable writers. Each turns one linked lookup into the images of
// its subtables: single substitution (format 2), multiple and alternate substitution, ligature
// substitution, chaining context (format 3, GSUB and GPOS alike), single positioning (format 2),
// pair positioning with glyph pairs (format 1) and with class pairs (format 2).
//
// Entries are collected in the sorted work list (ascending unsigned glyph ids); of several rules
// for one glyph (one pair, one ligature) the first is kept. A subtable whose offsets would not
// fit into 16 bits is split by first-glyph ranges; one that cannot be split throws
// TOFFSETOVERFLOW.
#pragma once

#include <cstdint>
#include <vector>

#include "layout/otdres_coverage.h"
#include "layout/otmod_state.h"

namespace OTDRES {

using TIMAGE = std::vector<uint8_t>;

// The subtables written for one lookup, the entries they hold (0 = nothing usable) and the
// rules left out as duplicates.
struct TSUBTABLES {
  std::vector<TIMAGE> tables;
  uint32_t entries = 0;
  uint32_t duplicates = 0;
};

TSUBTABLES WRITESINGLESUB(const t3lookup& lookup);
// Lookup types 2 and 3 alike.
TSUBTABLES WRITEMULTIPLESUB(const t3lookup& lookup);
TSUBTABLES WRITELIGATURESUB(const t3lookup& lookup);
// The subtable of rule `rule` (1-based) of a chaining lookup; empty when the rule is unusable.
TIMAGE WRITECHAININGCONTEXTSUB3(const t3lookup& lookup, uint16_t rule);

// The fields of value whose bits are set in format; the bytes written.
uint32_t WRITEVALRECORD(zelk::ByteWriter& f, const TVALREC& value, uint16_t format);
// glyphpairs := 1 when an entry has glyph pairs (kind 1 or 2), classpairs := 1 when one has
// class pairs (kind 16 or 4); their sum.
uint16_t COUNTPAIRPOSSUBTABLES(const t3lookup& lookup, uint16_t& glyphpairs, uint16_t& classpairs);
TSUBTABLES WRITESINGLEPOS(const t3lookup& lookup);
TSUBTABLES WRITEPAIRPOS(const t3lookup& lookup);
// Marks the class pairs it cannot place with KIND_DROPPED.
TSUBTABLES WRITEPAIRPOSFORMAT2(t3lookup& lookup);

}  // namespace OTDRES
