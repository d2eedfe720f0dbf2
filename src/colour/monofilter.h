// MONOFILTER: the pictures of the tracer and of background pictures: a 32-bit bitmap (rows top
// first, blue, green, red, alpha), reading a picture file through FreeImage, resampling, and
// FilterMono, the two-tone filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FIBITMAP;

namespace MONOFILTER {

struct TBGRABitmap {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Data;  // Width x Height x 4 bytes, top row first
  TBGRABitmap() = default;
  TBGRABitmap(int32_t w, int32_t h, uint8_t fill = 0) : Width(w), Height(h), Data(size_t(w) * h * 4, fill) {}
  uint8_t* px(int32_t x, int32_t y) { return Data.data() + (size_t(y) * Width + x) * 4; }
  const uint8_t* px(int32_t x, int32_t y) const { return Data.data() + (size_t(y) * Width + x) * 4; }
};
using PBITMAP = std::unique_ptr<TBGRABitmap>;

// Largest picture read: side and pixel count.
constexpr int32_t MAXSIDE = 20000;
constexpr int64_t MAXPIXELS = int64_t(40) << 20;

// Largest picture file read (a picture within the limits above takes far less).
constexpr uint64_t MAXPICTUREFILE = uint64_t(1) << 30;

// Reads a picture file (BMP, PNG, JPEG, GIF and what else FreeImage reads); nullptr when it
// cannot be read or is larger than the limits, with PICTUREREFUSAL telling why in words that
// follow the file's path (it does not exist, is no picture, is damaged, is too large).
PBITMAP LOADPICTURE(const std::string& filename);
extern std::string PICTUREREFUSAL;
// A 32-bit copy of a FreeImage bitmap of any pixel type (owned by the caller; nullptr when it
// cannot be converted). 16-bit grey keeps its high byte; the other types FreeImage's 32-bit
// conversion does not take (floating point, 32-bit integers) are brought to a standard type first.
FIBITMAP* TO32BITS(FIBITMAP* bmp);
// Resamples to w x h: filter 0 box (simple stretching), 1 cubic spline.
PBITMAP RESAMPLE(const TBGRABitmap& src, int32_t w, int32_t h, int32_t filter);
// Grey level of a pixel (luma of red, green and blue).
uint8_t GREYLEVEL(const uint8_t* bgra);
// Two-tone copy of source inside the box of its non-transparent pixels: white above threshold,
// (grey, grey - 2, grey) or black at or below it (inverted: grey and white); alpha 100; the rest
// transparent.
PBITMAP FilterMono(const TBGRABitmap& source, uint8_t threshold, uint8_t grey, bool invert = false);

}  // namespace MONOFILTER
