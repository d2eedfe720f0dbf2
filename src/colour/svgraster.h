// The SVG rasteriser (one current document rendered into a caller's 32-bit pixel area, over
// librsvg and cairo) and the gzip decompressor (over zlib, in memory, with an output cap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SVGRASTER {

// A document's drawing bounds in its own coordinates (font units, y growing downwards).
struct TPATHBOUNDS {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Loads the document file as the current document; 0 when loaded (bounds then hold its drawing
// bounds), 1 when the file cannot be read or parsed (bounds unchanged). The document is laid into
// one em from the origin down (its viewBox, if any, filling the em) and nothing of it is clipped to
// the em: what it draws above the baseline, at negative y, is measured and rendered too, with its
// opacities (SVGPLACE).
int32_t LoadSVG(const std::string& filename, int32_t unitsperem, TPATHBOUNDS& bounds);
// As LoadSVG, from a document in memory. With an element id ("#glyph12"), only that element of
// the document is measured and rendered, in the place it has in the whole document (a document
// that covers several glyphs); an id the document lacks fails the load (1).
int32_t LoadSVGData(const std::vector<uint8_t>& data, int32_t unitsperem, TPATHBOUNDS& bounds,
                    const std::string& element = {});
// Kept for the callers; both modes write premultiplied 32-bit pixels in FreeImage's byte order
// (blue, green, red, alpha on little-endian machines).
void SetMode(int32_t mode);
// Renders the current document into target (width x height pixels, 4 bytes each, rows of
// width x 4 bytes): document point (x, y) goes to pixel (x * s + dx, y * s + dy), s = scale /
// 10,000; unpainted pixels keep their value. flag 1 turns the rows upside down, for a bitmap
// whose first row is the bottom one (FreeImage). False without a current document.
bool RenderSVG(uint8_t* target, int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t scale, int32_t flag);
// Drops the current document.
void UnloadSVG();

// Unpacks a gzip stream into out; false for a damaged or truncated stream or when the output
// would exceed cap bytes.
bool GUNZIP(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t cap);
// Packs data into a gzip stream (no file name, time 0).
std::vector<uint8_t> GZIP(const uint8_t* data, size_t size);
constexpr size_t GUNZIPCAP = size_t(64) << 20;
// Unpacks the gzip file source into a new file destination; false on any failure (no
// destination file is then left).
bool unzipGZIP(const std::string& source, const std::string& destination);

}  // namespace SVGRASTER
