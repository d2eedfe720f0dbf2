// The bytes of the open font's work copy: read once when the font is opened and kept in memory
// for the saves, which copy tables from them. Bytes kept for a file are read again only when the
// file on disk is no longer the one read (another path, or its size, time of change or identity
// differ); the work copy of an opened font file is held in memory alone and never read again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TTHMOD {

// Makes the kept bytes those of the file at path, read afresh when `fresh` (opening a font);
// false (and no bytes) when it cannot be read.
bool READWORKBYTES(const std::string& path, bool fresh = false);
// Reads the file at source as the kept bytes, which then are those of the work copy named copy:
// they stay in memory under that name (no file is written), whatever becomes of the source file,
// until other bytes are kept. False (and no bytes) when source cannot be read.
bool COPYWORKBYTES(const std::string& source, const std::string& copy);
// Forgets the kept bytes (their memory stays for the next font).
void FORGETWORKBYTES();
const std::vector<uint8_t>& WORKBYTES();
// Gives the memory of the kept bytes [offset, offset + length) back to the system, for a part no
// save reads again (the glyf table, whose glyphs the glyph store holds): the whole pages inside
// the range read as zeros afterwards. Nothing happens for a range outside the bytes.
void RELEASEWORKBYTES(uint64_t offset, uint64_t length);

}  // namespace TTHMOD
