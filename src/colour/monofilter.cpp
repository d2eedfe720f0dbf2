#include "colour/monofilter.h"

#include "colour/zelkmedia.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/seams.h"

namespace MONOFILTER {

namespace {

struct FIDeleter {
  void operator()(FIBITMAP* b) const {
    if (b) ZELKMEDIA::MEDIA().FreeImage_Unload(b);
  }
};
using FIPtr = std::unique_ptr<FIBITMAP, FIDeleter>;

PBITMAP fromFreeImage(FIBITMAP* bmp) {
  const int32_t w = static_cast<int32_t>(ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp)), h = static_cast<int32_t>(ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp));
  auto out = std::make_unique<TBGRABitmap>(w, h);
  ZELKMEDIA::MEDIA().FreeImage_ConvertToRawBits(out->Data.data(), bmp, w * 4, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                             FI_RGBA_BLUE_MASK, TRUE);
  return out;
}

FIPtr toFreeImage(const TBGRABitmap& b) {
  return FIPtr(ZELKMEDIA::MEDIA().FreeImage_ConvertFromRawBits(const_cast<BYTE*>(b.Data.data()), b.Width, b.Height, b.Width * 4, 32,
                                            FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE));
}

bool sizeOk(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= MAXSIDE && h <= MAXSIDE && w * h <= MAXPIXELS; }

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
}

// The pixels of a run-length coded BMP (RLE8, or RLE4 when four) as one palette index a byte,
// width x height, bottom row first; pixels the codes skip are index 0, codes that run past a row
// are cut at its end. False when the codes end before the picture does (a file cut short).
bool unpackRle(const uint8_t* p, size_t n, int32_t width, int32_t height, bool four, std::vector<uint8_t>& px) {
  px.assign(size_t(width) * height, 0);
  int64_t x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x < width && y < height) px[size_t(y) * width + size_t(x)] = v;
    ++x;
  };
  while (y < height) {
    if (i + 1 >= n) return false;
    const uint8_t a = p[i], b = p[i + 1];
    i += 2;
    if (a > 0) {  // a pixels of colour b (two colours taking turns in RLE4)
      for (int k = 0; k < a && x < width; ++k) put(four ? uint8_t(k % 2 == 0 ? b >> 4 : b & 15) : b);
      continue;
    }
    if (b == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (b == 1) {  // end of the picture
      return true;
    } else if (b == 2) {  // move right and up
      if (i + 1 >= n) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // b pixels as they are, padded to an even count of bytes
      const size_t bytes = four ? (size_t(b) + 1) / 2 : b;
      if (i + bytes > n) return false;
      for (int k = 0; k < b; ++k) put(four ? uint8_t(k % 2 == 0 ? p[i + k / 2] >> 4 : p[i + k / 2] & 15) : p[i + k]);
      i += bytes + (bytes & 1);
    }
  }
  return true;
}

// FreeImage, as the system's library is built, refuses a BMP whose info header is larger than
// the 40 bytes of the first Windows form (the V4 and V5 headers most programs write today, and
// the 52- and 56-byte forms), and fails on run-length coded pictures. Such a file is rebuilt in
// memory with the 40-byte header: a bit-field picture keeps its colour masks (behind the header, as
// in a 40-byte file), the palette and the pixel bytes are copied, run-length coded pixels are
// unpacked to one byte a pixel; the colour-space fields and an embedded colour profile are left
// out. TBMPREBUILD::ASITIS when the file needs none of this (another format, the OS/2 headers, a
// plain 40-byte one, JPEG or PNG inside): it goes to FreeImage as it is; REFUSED when it is such
// a BMP but its header does not agree with the file (sizes, offsets, a cut-short picture).
enum class TBMPREBUILD { ASITIS, REBUILT, REFUSED };
TBMPREBUILD bmpForFreeImage(const std::vector<uint8_t>& d, std::vector<uint8_t>& out) {
  out.clear();
  if (d.size() < 18 || d[0] != 'B' || d[1] != 'M') return TBMPREBUILD::ASITIS;
  const uint32_t hs = le32(d, 14);
  // 40, 52, 56 (V2, V3), 108 (V4), 124 (V5); the 64-byte OS/2 form codes its fields otherwise
  if (hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) return TBMPREBUILD::ASITIS;
  if (d.size() < 14 + size_t(hs)) return TBMPREBUILD::REFUSED;
  const uint16_t bpp = le16(d, 28);
  uint32_t comp = le32(d, 30);
  const bool rle = (comp == 1 && bpp == 8) || (comp == 2 && bpp == 4);
  if (hs == 40 && !rle) return TBMPREBUILD::ASITIS;
  if (comp == 4 || comp == 5) return TBMPREBUILD::ASITIS;  // JPEG or PNG inside
  const uint32_t off = le32(d, 10);
  const int32_t width = int32_t(le32(d, 18)), height = int32_t(le32(d, 22));
  if (off < 14 + hs || off > d.size()) return TBMPREBUILD::REFUSED;
  if (!sizeOk(width, height < 0 ? -int64_t(height) : height)) return TBMPREBUILD::REFUSED;
  if (comp != 0 && comp != 3 && comp != 6 && !rle) return TBMPREBUILD::REFUSED;
  if (rle && height < 0) return TBMPREBUILD::REFUSED;  // a run-length picture is stored bottom row first
  if ((comp == 3 || comp == 6) && hs < 52) return TBMPREBUILD::REFUSED;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return TBMPREBUILD::REFUSED;
  out.assign(d.begin(), d.begin() + 14 + 40);
  put32(out, 14, 40);
  // bit fields: the red, green and blue masks follow the 40-byte header
  if (comp == 3 || comp == 6) {
    out.insert(out.end(), d.begin() + 54, d.begin() + 66);
    put32(out, 30, 3);
  }
  // the palette: the colours the header names, or all of the depth's when it names none
  uint32_t colours = le32(d, 46);
  if (colours == 0 && bpp <= 8) colours = 1u << bpp;
  colours = std::min<uint32_t>(colours, bpp <= 8 ? 1u << bpp : 256u);
  const size_t palAt = 14 + size_t(hs);
  const size_t palBytes = std::min<size_t>(size_t(colours) * 4, off - palAt);
  out.insert(out.end(), d.begin() + long(palAt), d.begin() + long(palAt + palBytes));
  out.resize(out.size() + (size_t(colours) * 4 - palBytes), 0);
  put32(out, 46, colours);
  put32(out, 10, uint32_t(out.size()));
  if (rle) {
    std::vector<uint8_t> px;
    if (!unpackRle(d.data() + off, d.size() - off, width, height, comp == 2, px)) return TBMPREBUILD::REFUSED;
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    out[28] = 8;
    out[29] = 0;
    put32(out, 30, 0);
    put32(out, 34, uint32_t(stride * height));
    const size_t at = out.size();
    out.resize(at + stride * height, 0);
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(out.data() + at + stride * y, px.data() + size_t(width) * y, size_t(width));
  } else {
    // the rows must all be there
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    const uint64_t rows = height < 0 ? -int64_t(height) : height;
    if (d.size() - off < stride * rows) return TBMPREBUILD::REFUSED;
    out.insert(out.end(), d.begin() + off, d.end());
  }
  put32(out, 2, uint32_t(out.size()));
  return TBMPREBUILD::REBUILT;
}

// The whole file, when it is not larger than a picture within the limits can be.
bool readWhole(const std::string& filename, std::vector<uint8_t>& data) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(filename, ec);  // fails for all but regular files
  if (ec || size == 0 || size > uintmax_t(MAXPIXELS) * 4 + (uintmax_t(1) << 20)) return false;
  auto whole = zelk::readWholeFile(filename);
  if (!whole) return false;
  data = std::move(*whole);
  return true;
}

// FreeImage_Load, or FreeImage_LoadFromMemory when mem holds the file rebuilt.
FIBITMAP* loadPicture(FREE_IMAGE_FORMAT fif, const std::string& filename, std::vector<uint8_t>& mem, int flags) {
  const ZELKMEDIA::TMEDIA& M = ZELKMEDIA::MEDIA();
  if (mem.empty()) return M.FreeImage_Load(fif, filename.c_str(), flags);
  FIMEMORY* m = M.FreeImage_OpenMemory(mem.data(), DWORD(mem.size()));
  if (!m) return nullptr;
  FIBITMAP* b = M.FreeImage_LoadFromMemory(fif, m, flags);
  M.FreeImage_CloseMemory(m);
  return b;
}

}  // namespace

FIBITMAP* TO32BITS(FIBITMAP* bmp) {
  const ZELKMEDIA::TMEDIA& M = ZELKMEDIA::MEDIA();
  const FREE_IMAGE_TYPE type = M.FreeImage_GetImageType(bmp);
  if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16) return M.FreeImage_ConvertTo32Bits(bmp);
  FIPtr standard(type == FIT_UINT16 ? M.FreeImage_ConvertTo8Bits(bmp) : M.FreeImage_ConvertToStandardType(bmp, TRUE));
  return standard ? M.FreeImage_ConvertTo32Bits(standard.get()) : nullptr;
}

std::string PICTUREREFUSAL;

PBITMAP LOADPICTURE(const std::string& filename) {
  PICTUREREFUSAL.clear();
  auto refuse = [](std::string why) -> PBITMAP {
    PICTUREREFUSAL = std::move(why);
    return nullptr;
  };
  // a FIFO would keep FreeImage waiting, a device would be read: regular files only
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(filename, ec);
  if (!zelk::notRegularFile(filename).empty() || ec) return refuse(zelk::readFailureWords(filename, MAXPICTUREFILE));
  if (size > MAXPICTUREFILE) return refuse(zelk::readFailureWords(filename, MAXPICTUREFILE));
  if (!ZELKMEDIA::AVAILABLE()) return refuse("The picture library could not be loaded: " + ZELKMEDIA::LOADERROR());
  FREE_IMAGE_FORMAT fif = ZELKMEDIA::MEDIA().FreeImage_GetFileType(filename.c_str(), 0);
  if (fif == FIF_UNKNOWN) fif = ZELKMEDIA::MEDIA().FreeImage_GetFIFFromFilename(filename.c_str());
  const std::string kinds = "BMP, PNG, JPEG, GIF, TIFF and the like";
  if (fif == FIF_UNKNOWN || !ZELKMEDIA::MEDIA().FreeImage_FIFSupportsReading(fif))
    return refuse("It is not a picture of a kind that can be read (" + kinds + ").");
  const std::string damaged = "The picture is damaged or cut short: its data cannot be read.";
  // a BMP FreeImage would refuse is handed to it rebuilt
  std::vector<uint8_t> mem;
  if (fif == FIF_BMP) {
    std::vector<uint8_t> whole;
    if (readWhole(filename, whole) && bmpForFreeImage(whole, mem) == TBMPREBUILD::REFUSED) return refuse(damaged);
  }
  auto sizeWords = [](int64_t w, int64_t h) {
    return "The picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than can be loaded (at most " +
           std::to_string(MAXSIDE) + " pixels a side and " + std::to_string(MAXPIXELS >> 20) + " megapixels in all).";
  };
  // The header alone first: a picture beyond the limits is refused before its pixels are read.
  if (ZELKMEDIA::MEDIA().FreeImage_FIFSupportsNoPixels(fif)) {
    FIPtr head(loadPicture(fif, filename, mem, FIF_LOAD_NOPIXELS));
    if (!head) return refuse(damaged);
    const int64_t w = ZELKMEDIA::MEDIA().FreeImage_GetWidth(head.get()), h = ZELKMEDIA::MEDIA().FreeImage_GetHeight(head.get());
    if (!sizeOk(w, h)) return refuse(w < 1 || h < 1 ? damaged : sizeWords(w, h));
  }
  FIPtr bmp(loadPicture(fif, filename, mem, 0));
  if (!bmp || !ZELKMEDIA::MEDIA().FreeImage_HasPixels(bmp.get())) return refuse(damaged);
  const int64_t w = ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp.get()), h = ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp.get());
  if (!sizeOk(w, h)) return refuse(w < 1 || h < 1 ? damaged : sizeWords(w, h));
  FIPtr b32(TO32BITS(bmp.get()));
  if (!b32) return refuse("Its kind of pixels cannot be shown here.");
  return fromFreeImage(b32.get());
}

PBITMAP RESAMPLE(const TBGRABitmap& src, int32_t w, int32_t h, int32_t filter) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (src.Width < 1 || src.Height < 1) return std::make_unique<TBGRABitmap>(w, h, 255);
  FIPtr f = toFreeImage(src);
  if (!f) return nullptr;
  FIPtr r(ZELKMEDIA::MEDIA().FreeImage_Rescale(f.get(), w, h, filter == 0 ? FILTER_BOX : FILTER_CATMULLROM));
  if (!r) return nullptr;
  return fromFreeImage(r.get());
}

uint8_t GREYLEVEL(const uint8_t* p) {
  return static_cast<uint8_t>((p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000);
}

PBITMAP FilterMono(const TBGRABitmap& source, uint8_t threshold, uint8_t grey, bool invert) {
  auto out = std::make_unique<TBGRABitmap>(source.Width, source.Height, 0);
  int32_t l = source.Width, t = source.Height, r = -1, b = -1;
  for (int32_t y = 0; y < source.Height; ++y)
    for (int32_t x = 0; x < source.Width; ++x)
      if (source.px(x, y)[3] != 0) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
  for (int32_t y = t; y <= b; ++y)
    for (int32_t x = l; x <= r; ++x) {
      const uint8_t g = GREYLEVEL(source.px(x, y));
      uint8_t* d = out->px(x, y);
      uint8_t R, G, B;
      if (!invert) {
        if (g > threshold) R = G = B = 255;
        else if (grey != 0) {
          R = B = grey;
          G = static_cast<uint8_t>(grey - 2);
        } else R = G = B = 0;
      } else {
        if (g > threshold) R = G = B = grey;
        else R = G = B = 255;
      }
      d[0] = B;
      d[1] = G;
      d[2] = R;
      d[3] = 100;
    }
  return out;
}

}  // namespace MONOFILTER
