// TTHMOD: the name table of a saved font, rebuilt from the name store ZELK3H::NTABLE on every
// save (generated style, PostScript name, unique identifier and version string included), the
// writing of its strings, and the font-renaming command's back end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/bytes.h"

namespace TTHMOD {

// Longest PostScript font name a save writes.
constexpr size_t MAXPSNAMELEN = 63;

// Names with IDs 256 and up (axis and instance names): (nameID, 8-bit text). The variation
// subsystem installs its list here. Every font keeps the records of these IDs that the opened
// font's name table has, in every platform, encoding and language, so that the tables copied
// from it (layout feature names, fvar, STAT, palettes) keep finding their names; in a variable
// font a name whose text differs from the one read is written anew.
using TVARNAMESHOOK = std::function<std::vector<std::pair<uint16_t, std::string>>()>;
extern TVARNAMESHOOK VARNAMESHOOK;
// True while the opened font's name records that the name store does not hold (languages outside
// its table, other platforms, IDs 23 to 255) are written with the font; set on opening, cleared
// when the font is renamed without keeping its other languages.
extern bool OTHERNAMESKEPT;
// True when a name record of the platform and encoding holds 16-bit characters (Unicode and
// Windows, and other platforms' non-zero encodings); Macintosh names are one byte per character
// in every Macintosh encoding.
inline bool NAMEISWIDE(uint16_t platform, uint16_t encoding) {
  return platform == 0 || platform == 3 || (platform != 1 && encoding != 0);
}

// Instance name IDs of a variable font's named instance n (1-based): subfamilyNameID and
// postScriptNameID; empty hook: instances are not known.
extern std::function<bool(uint16_t instance, uint16_t& subfamilyID, uint16_t& psNameID)> INSTANCENAMESHOOK;

// Rebuilds NAMESDATA / NAMECOUNT from NTABLE: instance 0 for the font, n for named instance n.
bool MAKENAMES(uint16_t instance);
// Bytes of string storage the font's name table would take with the names as they stand now
// (nothing is changed); the table's 16-bit offsets hold at most 65,535.
uint32_t NAMESTORAGESIZE();
constexpr uint32_t MAXNAMESTORAGE = 65535;
// Writes the string storage at the end of f, filling each record's offset and length; returns
// the bytes written.
uint32_t WRITENAMES(zelk::ByteWriter& f);
// Sets family, style and full name and the identifiers derived from them; keep = 0 drops every
// language but the first three.
void RENAMEFONT(const std::u16string& family, const std::u16string& style, const std::u16string& fullName,
                int32_t keep);
// Appends after record count the records of edited variation names that the opened font has no
// record of on that record's platform (Windows English or Macintosh); returns the new count.
uint16_t ADD_VARNAMES(uint16_t count);

// True when the first language's PostScript name is empty, too long, or holds a character a
// PostScript name cannot have.
bool INVALIDPSNAME();
// The ASCII letters and digits among the first 44 characters of s.
std::string NOSPACES(const std::string& s);
// Today's date as year:month:day without leading zeros.
std::string MAKETIMESTRING();
inline uint32_t LENGTHS(const std::string& s) { return uint32_t(s.size()); }

}  // namespace TTHMOD
