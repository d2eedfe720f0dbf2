// TTHMOD: a look at the headers of the tables a save copies as they came without the program
// reading them (BASE, GDEF, GPOS, GSUB, JSTF, MATH). Other programs refuse a font whose header
// gives a version they do not know or an offset past the table's end; such a table is named to
// the user when the font is opened and when it is saved. Nothing is repaired. A damaged LTSH
// table is named too, and left out of the saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontio/tthmod_tabledir.h"
#include "model/bytes.h"

namespace TTHMOD {

// What is wrong with the header of table `tag` (its bytes data[0..length)), in words for the
// user; empty when the header is sound or the tag is not one of those looked at. Only the major
// version and the offsets of the header are checked (those the minor version has).
std::string COPIEDHEADERDAMAGE(const TTABLETYPE& tag, const uint8_t* data, size_t length);

// What is wrong with an LTSH table (its bytes data[0..length)) of a font of `glyphs` glyphs, in
// words for the user; empty when it is sound. A damaged one is left out of every save: the
// font works without it, as it only spares old rasterizers some work.
std::string LTSHDAMAGE(const uint8_t* data, size_t length, uint32_t glyphs);

// The damaged tables of the opened font, one "TAG: what is wrong" each, in directory order.
extern std::vector<std::string> DAMAGEDCOPIES;
// The same for the damaged tables that saves leave out (LTSH).
extern std::vector<std::string> DAMAGEDLEFTOUT;
// Fills DAMAGEDCOPIES and DAMAGEDLEFTOUT from the font being read (f, through its directory;
// SOURCEGLYPHCOUNT already read).
void NOTEDAMAGEDCOPIES(zelk::ByteReader& f);
// What the user is told after opening a font with damaged tables; empty when it has none.
std::string DAMAGEDCOPIESNOTICE();

// The damaged tables the last save copied as they came, in the order written.
extern std::vector<TTABLETYPE> LASTDAMAGEDCOPIES;
// Notes a table the save copies (its bytes as copied) when its header is damaged.
void NOTECOPIED(const TTABLETYPE& tag, const uint8_t* data, size_t length);
// The tables the last save took from chunks of the opened glyph data file whose checksums do not
// hold (GFSSUSPECTTABLES), in directory order.
extern std::vector<TTABLETYPE> LASTSUSPECTCOPIES;
// What the user is told after a save that copied damaged tables, or took tables from such chunks;
// empty when it did neither (the damaged tables a save leaves out are named before it, among the
// tables it loses).
std::string DAMAGEDSAVENOTICE();

}  // namespace TTHMOD
