// FREETYPEINT: glyphs of other font files (the map window's reference fonts). Face 0 of any file
// FreeType opens; one glyph at a time, loaded at one pixel per font unit of the open font.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

#include "model/nodesunit_record.h"

namespace FREETYPEINT {

// Empties the character cache and forgets its file.
void CLEARCMAPCACHE();
// Times the character cache was built since start (tests: one build per file).
extern uint32_t CMAPLOADS;

// Glyph count of face 0 of the file; 0 when FreeType cannot open it. Empties the cache.
uint16_t LOADFONTFT(const std::string& file);
// Rebuilds the cache from an open face: each glyph keeps the lowest code mapped to it.
int32_t LOADCMAPBUFFER(FT_Face face);
// Loads glyph index `glyph` of face 0 of the file into outline at `size` pixels per em (the open
// font's units per em); size returns the file's units per em, code the glyph's lowest code
// (0 for glyph 0 and unmapped glyphs). 0 on success; 1 when the file, the glyph or its outline
// cannot be had, or the outline is too big for the record (outline then unchanged).
int32_t LOADGLYPHFT(NODESUNIT::TNODES& outline, uint32_t& code, const std::string& file, uint16_t glyph,
                    uint16_t& size);

}  // namespace FREETYPEINT
