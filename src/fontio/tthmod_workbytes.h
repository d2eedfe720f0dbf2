// The bytes of the open font's work copy: read once when the font is opened and kept in memory
// for the saves, which copy tables from them. Bytes kept for a file are read again only when the
// file on disk is no longer the one read (another path, or its size, time of change or identity
// differ); the work copy of an opened font file is held in memory alone and never read again.
//
// Reading a font file (not a collection) leaves the whole pages inside its glyf table unread when
// no other table shares them: they read as zeros, as RELEASEWORKBYTES leaves them once the glyphs
// are read, and the reader of the glyphs takes glyf from the file itself (READWORKFILE), so that
// the glyph store holds the only large copy of the glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
// The kept bytes; the view holds until other bytes are kept.
std::span<const uint8_t> WORKBYTES();
// Gives the memory of the kept bytes [offset, offset + length) back to the system, for a part no
// save reads again (the glyf table, whose glyphs the glyph store holds): the whole pages inside
// the range read as zeros afterwards. Nothing happens for a range outside the bytes.
void RELEASEWORKBYTES(uint64_t offset, uint64_t length);

// The part of the kept bytes left unread in the file: [from, to) of the table at tableOffset,
// tableLength bytes long (glyf). Empty (from == to) when every byte was read, or the file was
// closed since.
struct TUNREAD {
  uint64_t tableOffset = 0, tableLength = 0;
  uint64_t from = 0, to = 0;
};
TUNREAD WORKBYTESUNREAD();
// Reads n bytes at offset of the file the kept bytes came from, while it is open; false when it
// does not give them all (it was cut short since, say).
bool READWORKFILE(uint64_t offset, uint8_t* into, size_t n);
// Reads the part left unread into the kept bytes after all; false when the file no longer gives it.
bool FILLWORKBYTES();
// Closes the file the kept bytes came from (the glyphs were read): a part left unread stays zeros.
void CLOSEWORKFILE();

}  // namespace TTHMOD
