#include "colour/monofilter.h"

#include "colour/zelkmedia.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

FIBITMAP* TO32BITS(FIBITMAP* bmp) {
  const ZELKMEDIA::TMEDIA& M = ZELKMEDIA::MEDIA();
  const FREE_IMAGE_TYPE type = M.FreeImage_GetImageType(bmp);
  if (type == FIT_BITMAP || type == FIT_RGB16 || type == FIT_RGBA16) return M.FreeImage_ConvertTo32Bits(bmp);
  FIPtr standard(type == FIT_UINT16 ? M.FreeImage_ConvertTo8Bits(bmp) : M.FreeImage_ConvertToStandardType(bmp, TRUE));
  return standard ? M.FreeImage_ConvertTo32Bits(standard.get()) : nullptr;
}

PBITMAP LOADPICTURE(const std::string& filename) {
  FREE_IMAGE_FORMAT fif = ZELKMEDIA::MEDIA().FreeImage_GetFileType(filename.c_str(), 0);
  if (fif == FIF_UNKNOWN) fif = ZELKMEDIA::MEDIA().FreeImage_GetFIFFromFilename(filename.c_str());
  if (fif == FIF_UNKNOWN || !ZELKMEDIA::MEDIA().FreeImage_FIFSupportsReading(fif)) return nullptr;
  // The header alone first: a picture beyond the limits is refused before its pixels are read.
  if (ZELKMEDIA::MEDIA().FreeImage_FIFSupportsNoPixels(fif)) {
    FIPtr head(ZELKMEDIA::MEDIA().FreeImage_Load(fif, filename.c_str(), FIF_LOAD_NOPIXELS));
    if (!head || !sizeOk(ZELKMEDIA::MEDIA().FreeImage_GetWidth(head.get()), ZELKMEDIA::MEDIA().FreeImage_GetHeight(head.get()))) return nullptr;
  }
  FIPtr bmp(ZELKMEDIA::MEDIA().FreeImage_Load(fif, filename.c_str(), 0));
  if (!bmp || !ZELKMEDIA::MEDIA().FreeImage_HasPixels(bmp.get())) return nullptr;
  if (!sizeOk(ZELKMEDIA::MEDIA().FreeImage_GetWidth(bmp.get()), ZELKMEDIA::MEDIA().FreeImage_GetHeight(bmp.get()))) return nullptr;
  FIPtr b32(TO32BITS(bmp.get()));
  if (!b32) return nullptr;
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
