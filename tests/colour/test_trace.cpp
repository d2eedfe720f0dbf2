// Tracing pictures: the two-tone filter, the tracer's view, crop and trace job, potrace's curves
// turned into contours with their limits, the clean-up of traced outlines, and a glyph drawn by
// FreeType traced back into an outline that draws like the picture.
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <iterator>
#include <fstream>

#include "colour/monofilter.h"
#include "colour/potrace.h"
#include "colour/tracer.h"
#include "model/nodesunit.h"
#include "support/scripted.h"
#include "vector_fixture.h"

namespace {

using MONOFILTER::TBGRABitmap;
using NODESUNIT::NODES;
namespace fs = std::filesystem;

TBGRABitmap whitePicture(int w, int h) { return TBGRABitmap(w, h, 255); }

void fillBox(TBGRABitmap& b, int l, int t, int r, int bt, uint8_t v = 0) {
  for (int y = t; y < bt; ++y)
    for (int x = l; x < r; ++x) {
      uint8_t* p = b.px(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
}

bool savePng(const TBGRABitmap& b, const fs::path& file) {
  FIBITMAP* f = FreeImage_ConvertFromRawBits(const_cast<BYTE*>(b.Data.data()), b.Width, b.Height, b.Width * 4, 32,
                                             FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
  const bool ok = f && FreeImage_Save(FIF_PNG, f, file.c_str(), 0);
  if (f) FreeImage_Unload(f);
  return ok;
}

POTRACE::POTRACE_OUTPUT job(const TBGRABitmap& bw, int32_t target, double scale = 0) {
  POTRACE::POTRACE_OUTPUT o;
  o.bwbitmap = &bw;
  o.pixwidth = bw.Width;
  o.pixheight = bw.Height;
  o.targetheight = target;
  o.scale = scale;
  potrace_param_t* p = potrace_param_default();
  o.params = *p;
  potrace_param_free(p);
  return o;
}

TEST(MonoFilter, TwoTonesInsideTheOpaqueArea) {
  TBGRABitmap pic(6, 4, 0);  // transparent everywhere
  fillBox(pic, 1, 1, 3, 3, 255);
  fillBox(pic, 3, 1, 5, 3, 40);
  const auto bg = MONOFILTER::FilterMono(pic, 128, 183);
  EXPECT_EQ(bg->px(0, 0)[3], 0);  // outside the opaque box
  EXPECT_EQ(bg->px(5, 3)[3], 0);
  EXPECT_EQ(bg->px(1, 1)[2], 255);
  EXPECT_EQ(bg->px(1, 1)[3], 100);
  EXPECT_EQ(bg->px(3, 1)[2], 183);  // red
  EXPECT_EQ(bg->px(3, 1)[1], 181);  // green
  const auto bw = MONOFILTER::FilterMono(pic, 128, 0);
  EXPECT_EQ(bw->px(4, 2)[0], 0);
  const auto inv = MONOFILTER::FilterMono(pic, 128, 0, true);
  EXPECT_EQ(inv->px(4, 2)[0], 255);
  EXPECT_EQ(inv->px(1, 1)[0], 0);
}

TEST(PotraceBridge, BitmapPacking) {
  for (int w : {64, 65}) {
    TBGRABitmap pic = whitePicture(w, 2);
    fillBox(pic, w - 1, 0, w, 1);  // the last pixel of the top row is black
    POTRACE::TPOTRACEBITMAP b;
    POTRACE::BM_NEW3(b, pic);
    EXPECT_EQ(b.bm.dy, w == 64 ? 1 : 2);
    const potrace_word* top = b.words.data() + b.bm.dy;  // row 1 from the bottom is the picture's top row
    EXPECT_EQ(top[(w - 1) / 64], potrace_word(1) << (63 - (w - 1) % 64));
    EXPECT_EQ(b.words[0], 0u);
  }
}

TEST(PotraceBridge, SquareTracesToCornersAndIsPlaced) {
  TBGRABitmap pic = whitePicture(100, 100);
  fillBox(pic, 20, 20, 80, 80);
  const auto bw = MONOFILTER::FilterMono(pic, 128, 0);
  auto o = job(*bw, 700);
  POTRACE::DOTRACE(o);
  ASSERT_EQ(NODES.NumContours, 1);
  const auto b = NODESUNIT::BOUNDS_GLYPHN(NODES);
  EXPECT_EQ(b.yMin, 0);
  EXPECT_EQ(b.xMin, 0);
  EXPECT_EQ(b.yMax, 700);
  EXPECT_NEAR(o.scale, 700.0 / 60, 1e-9);
  EXPECT_EQ(NODES.IsCubic, 1);
  const int n = NODES.ContourCount[1];
  EXPECT_EQ(NODES.Points[1], NODES.Points[n]);  // ends with a copy of its first point
  for (int i = 1; i <= n; ++i) EXPECT_EQ(NODES.PointFlags[i] & 3, 3);
  POTRACE::OPTIMISE(NODES);
  EXPECT_EQ(NODES.ContourCount[1], 5);  // four corners and the closing copy
  // at its own size the trace stays in pixel units
  auto same = job(*bw, 100);
  POTRACE::DOTRACE(same);
  EXPECT_EQ(NODESUNIT::BOUNDS_GLYPHN(NODES).yMax, 60);
}

TEST(PotraceBridge, ContourLimitCutsTheTraceShort) {
  TBGRABitmap pic = whitePicture(1000, 1000);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 36; ++x) fillBox(pic, 10 + x * 27, 10 + y * 27, 10 + x * 27 + 8, 10 + y * 27 + 8);
  const auto bw = MONOFILTER::FilterMono(pic, 128, 0);
  auto o = job(*bw, 1000);
  NODES = *NODESUNIT::newNodes();
  POTRACE::BM_NEW3(o.bitmap, *bw);
  std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> st(potrace_trace(&o.params, &o.bitmap.bm), potrace_state_free);
  ASSERT_TRUE(st);
  double scale = 0;
  EXPECT_EQ(POTRACE::CONVERTGFS(st.get(), 1000, 1000, 0, scale), 3);
  EXPECT_EQ(NODES.NumContours, 1000);
  EXPECT_EQ(NODES.Changed, 1);
}

TEST(PotraceBridge, OptimiseTidiesTracedOutlines) {
  NODES = *NODESUNIT::newNodes();
  NODES.IsCubic = 1;
  // a straight run with a point in its middle, a doubled point, and a vertical curve
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {50, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}, {0, 0}})
    ASSERT_TRUE(NODESUNIT::ADDPOINT(1, int16_t(x), int16_t(y), 0, 0, 0, 0));
  NODES.Control2[5] = {-10, 5};    // the doubled point's outgoing handle survives the merge
  NODES.Control2[6] = {0, -30};    // vertical segment 6 -> 7 with handles straight down and up
  NODES.Control1[7] = {0, 30};
  POTRACE::OPTIMISE(NODES);
  ASSERT_EQ(NODES.NumContours, 1);
  ASSERT_EQ(NODES.ContourCount[1], 5);
  EXPECT_EQ(NODES.Points[2], (NODESUNIT::TPOINT{100, 0}));
  EXPECT_EQ(NODES.Control2[3], (NODESUNIT::TPOINT{-10, 5}));
  EXPECT_EQ(NODES.Control2[4], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(NODES.Control1[5], (NODESUNIT::TPOINT{0, 0}));
  EXPECT_EQ(NODES.NumPoints, 5);
}

// A picture of four pixels in a row at 0, 1/3, 2/3 and all of its type's range, saved as fif.
bool saveRamp(FREE_IMAGE_TYPE type, int bpp, FREE_IMAGE_FORMAT fif, const fs::path& file) {
  FIBITMAP* f = FreeImage_AllocateT(type, 4, 1, bpp);
  if (!f) return false;
  for (int x = 0; x < 4; ++x) {
    BYTE* bits = FreeImage_GetScanLine(f, 0);
    const unsigned v8 = 85u * x;
    const unsigned short v16 = static_cast<unsigned short>(0x5555 * x);
    if (type == FIT_UINT16) reinterpret_cast<unsigned short*>(bits)[x] = v16;
    else if (type == FIT_RGB16) reinterpret_cast<FIRGB16*>(bits)[x] = {v16, v16, v16};
    else if (type == FIT_RGBA16) reinterpret_cast<FIRGBA16*>(bits)[x] = {v16, v16, v16, 0xFFFF};
    else if (type == FIT_FLOAT) reinterpret_cast<float*>(bits)[x] = float(x) / 3;
    else bits[x] = static_cast<BYTE>(v8);
  }
  if (type == FIT_BITMAP) {
    RGBQUAD* pal = FreeImage_GetPalette(f);
    for (int k = 0; k < 256; ++k) pal[k].rgbRed = pal[k].rgbGreen = pal[k].rgbBlue = static_cast<BYTE>(k);
  }
  const bool ok = FreeImage_Save(fif, f, file.c_str(), 0);
  FreeImage_Unload(f);
  return ok;
}

TEST(PictureFiles, EveryPixelTypeLoadsWithItsGreyLevels) {
  zelktest::TempDir tmp;
  const struct {
    const char* name;
    FREE_IMAGE_TYPE type;
    int bpp;
    FREE_IMAGE_FORMAT fif;
  } cases[] = {
      {"grey8.png", FIT_BITMAP, 8, FIF_PNG},      {"grey16.png", FIT_UINT16, 16, FIF_PNG},
      {"rgb16.png", FIT_RGB16, 48, FIF_PNG},      {"rgba16.png", FIT_RGBA16, 64, FIF_PNG},
      {"grey16.pgm", FIT_UINT16, 16, FIF_PGMRAW}, {"float.pfm", FIT_FLOAT, 32, FIF_PFM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(saveRamp(c.type, c.bpp, c.fif, tmp / c.name));
    const auto pic = MONOFILTER::LOADPICTURE((tmp / c.name).string());
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->Width, 4);
    ASSERT_EQ(pic->Height, 1);
    for (int x = 0; x < 4; ++x) {
      EXPECT_NEAR(MONOFILTER::GREYLEVEL(pic->px(x, 0)), 85 * x, 1) << "pixel " << x;
      EXPECT_EQ(pic->px(x, 0)[3], 255);
    }
  }
}

// BMP files with every info header and bit depth ImageMagick writes (made by
// tests/colour/make_bmp_fixtures.py): 12-byte OS/2, 40-byte, V3 with an alpha mask (56), V4 (108)
// and V5 (124) headers; 1, 4, 8 (run-length coded where ImageMagick codes it), 24 and 32 bits.
// Each is a white 40 x 30 picture with a black square from (5, 5) to (20, 20).
TEST(PictureFiles, EveryBmpHeaderAndDepthLoads) {
  const fs::path dir = fs::path(ZELK_SOURCE_DIR) / "tests" / "data" / "bmp";
  const char* files[] = {"12-1.bmp",   "12-4.bmp",   "12-8.bmp",   "12-24.bmp",  "40-1.bmp",   "40-4.bmp",
                         "40-4rle.bmp", "40-8.bmp",  "40-24.bmp",  "56-32.bmp",  "108-1.bmp",  "108-4.bmp",
                         "108-8.bmp",  "108-24.bmp", "108-32.bmp", "124-4.bmp",  "124-8.bmp",  "124-24.bmp",
                         "124-32.bmp"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir / name));
    const auto pic = MONOFILTER::LOADPICTURE((dir / name).string());
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->Width, 40);
    ASSERT_EQ(pic->Height, 30);
    for (auto [x, y] : {std::pair{5, 5}, {12, 12}, {20, 20}}) {
      EXPECT_LT(MONOFILTER::GREYLEVEL(pic->px(x, y)), 10) << x << "," << y;
      EXPECT_EQ(pic->px(x, y)[3], 255) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{0, 0}, {4, 12}, {21, 12}, {39, 0}, {30, 20}})
      EXPECT_GT(MONOFILTER::GREYLEVEL(pic->px(x, y)), 245) << x << "," << y;
  }
}

// A BMP that is cut short or whose header lies about its sizes is refused, never read past.
TEST(PictureFiles, DamagedBmpsAreRefused) {
  zelktest::TempDir tmp;
  const fs::path dir = fs::path(ZELK_SOURCE_DIR) / "tests" / "data" / "bmp";
  for (const char* name : {"124-32.bmp", "108-8.bmp", "40-4rle.bmp"}) {
    std::ifstream in(dir / name, std::ios::binary);
    const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 200u);
    auto write = [&](const std::vector<char>& b) {
      std::ofstream(tmp / "x.bmp", std::ios::binary).write(b.data(), std::streamsize(b.size()));
      return MONOFILTER::LOADPICTURE((tmp / "x.bmp").string());
    };
    for (size_t cut : {size_t(20), size_t(60), size_t(130)}) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      EXPECT_EQ(write(std::vector<char>(whole.begin(), whole.begin() + long(cut))), nullptr);
    }
    // pixel offset beyond the end; a width of 2^31 - 1
    std::vector<char> bad = whole;
    bad[10] = bad[11] = bad[12] = char(0xFF);
    bad[13] = 0x7F;
    EXPECT_EQ(write(bad), nullptr) << name;
    bad = whole;
    bad[18] = bad[19] = bad[20] = char(0xFF);
    bad[21] = 0x7F;
    EXPECT_EQ(write(bad), nullptr) << name;
  }
}

// A picture that cannot be loaded says why, in words that follow its path: it does not exist, is
// a folder, is no picture, is damaged, has too many pixels, or is larger than any picture file
// within the limits (a sparse file of 2 GB, refused without being read).
TEST(PictureFiles, RefusalsSayWhy) {
  zelktest::TempDir tmp;
  const fs::path bmp = fs::path(ZELK_SOURCE_DIR) / "tests" / "data" / "bmp" / "40-8.bmp";
  std::ifstream in(bmp, std::ios::binary);
  const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto write = [&](const char* name, const std::vector<char>& b) {
    std::ofstream(tmp / name, std::ios::binary).write(b.data(), std::streamsize(b.size()));
    return tmp / name;
  };
  ASSERT_TRUE(savePng(whitePicture(MONOFILTER::MAXSIDE + 1, 2), tmp / "wide.png"));
  fs::create_directory(tmp / "folder.png");
  const fs::path sparse = tmp / "sparse.png";
  std::ofstream(sparse).put('x');
  fs::resize_file(sparse, uintmax_t(2) << 30);
  const struct {
    fs::path file;
    const char* words;
  } cases[] = {
      {tmp / "missing.png", "The file does not exist"},
      {tmp / "folder.png", "It is a folder"},
      {write("text.txt", {'h', 'e', 'l', 'l', 'o'}), "It is not a picture of a kind that can be read"},
      {write("text.png", {'h', 'e', 'l', 'l', 'o'}), "damaged or cut short"},
      {write("cut.bmp", std::vector<char>(whole.begin(), whole.begin() + 60)), "damaged or cut short"},
      {tmp / "wide.png", "The picture is 20001 x 2 pixels, larger than can be loaded"},
      {sparse, "It is 2.0 GB long, larger than any file of its kind can be (at most 1.0 GB)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    EXPECT_EQ(MONOFILTER::LOADPICTURE(c.file.string()), nullptr);
    EXPECT_NE(MONOFILTER::PICTUREREFUSAL.find(c.words), std::string::npos) << MONOFILTER::PICTUREREFUSAL;
  }
  EXPECT_NE(MONOFILTER::LOADPICTURE(bmp.string()), nullptr);
  EXPECT_EQ(MONOFILTER::PICTUREREFUSAL, "");
}

TEST(Tracer, ViewZoomCropAndTraceJob) {
  zelktest::TempDir tmp;
  TBGRABitmap big = whitePicture(3000, 1500);
  fillBox(big, 100, 100, 300, 300);
  ASSERT_TRUE(savePng(big, tmp / "big.png"));
  TRACER::Ttracer t;
  EXPECT_EQ(t.GETSCALE(), 0);
  EXPECT_EQ(t.LOADGRAPHIC([] { return std::string(); }), 1);
  EXPECT_EQ(t.LOADGRAPHIC([&] { return (tmp / "missing.png").string(); }), 2);
  // a picture larger than the panel is loaded scaled down to show whole, at the smallest zoom
  ASSERT_EQ(t.LOADGRAPHIC([&] { return (tmp / "big.png").string(); }), 0);
  EXPECT_NEAR(t.GETSCALE(), 400.0 / 3000, 1e-12);
  EXPECT_EQ(t.viewwidth, 400);
  EXPECT_EQ(t.viewheight, 200);
  EXPECT_NEAR(t.MINUSVIEW(), 400.0 / 3000, 1e-12);
  EXPECT_NEAR(t.PLUSVIEW(), 400.0 / 3000 * 1.25, 1e-12);
  for (int i = 0; i < 20; ++i) t.MINUSVIEW();
  EXPECT_NEAR(t.GETSCALE(), 400.0 / 3000, 1e-12);
  // a crop dragged from right to left equals one dragged left to right; one pixel wide stays off
  t.SETCROP(TRACER::CORRECTRECT({40, 30, 10, 10}));
  EXPECT_TRUE(t.HASCROP());
  EXPECT_EQ(t.cropleft, 75);
  t.SETCROP(TRACER::CORRECTRECT({10, 10, 10, 40}));
  EXPECT_FALSE(t.HASCROP());
  // a picture 1200 pixels high is always worked at 400 pixels high
  TBGRABitmap tall = whitePicture(400, 1200);
  ASSERT_TRUE(savePng(tall, tmp / "tall.png"));
  ASSERT_EQ(t.LOADGRAPHIC([&] { return (tmp / "tall.png").string(); }), 0);
  t.CONVERTBW();
  EXPECT_EQ(t.bwheight, 400);
  EXPECT_EQ(t.bwwidth, 133);
  // trace job sizes: multiples of 8, capped at 2000
  TBGRABitmap mid = whitePicture(400, 300);
  ASSERT_TRUE(savePng(mid, tmp / "mid.png"));
  ASSERT_EQ(t.LOADGRAPHIC([&] { return (tmp / "mid.png").string(); }), 0);
  auto o = t.GETPOTRACEOUTPUT(0.69);
  EXPECT_EQ(o.pixwidth, 272);
  EXPECT_EQ(o.pixheight, 200);
  o = t.GETPOTRACEOUTPUT(6);
  EXPECT_EQ(o.pixwidth, 2000);
  EXPECT_EQ(o.pixheight, 1500);
  t.CLEAR();
  EXPECT_FALSE(t.HASLOADED());
}

// A capital drawn by FreeType at 400 pixels per em, saved as a picture, read by the tracer and
// traced: the outline drawn again covers the picture's ink to within 2 %.
TEST(Tracer, TracedGlyphDrawsLikeItsPicture) {
  zelktest::TempDir tmp;
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, zelktest::fontPath("LiberationSans-Regular.ttf").c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 400);
  for (const char ch : {'R', 'g', '&'}) {
    ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const FT_Bitmap& bm = face->glyph->bitmap;
    constexpr int W = 512, H = 512, M = 40;
    TBGRABitmap pic = whitePicture(W, H);
    vectortest::Coverage want;
    want.w = W;
    want.h = H;
    want.px.assign(size_t(W) * H, 0);
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        const uint8_t v = bm.buffer[y * bm.pitch + x];
        uint8_t* p = pic.px(M + int(x), M + int(y));
        p[0] = p[1] = p[2] = uint8_t(255 - v);
        want.px[size_t(M + y) * W + M + x] = v;
      }
    ASSERT_TRUE(savePng(pic, tmp / "glyph.png"));
    TRACER::Ttracer t;
    ASSERT_EQ(t.LOADGRAPHIC([&] { return (tmp / "glyph.png").string(); }), 0);
    t.SETPARAMS(t.GETPARAMS());
    auto o = t.GETPOTRACEOUTPUT(1.0);
    ASSERT_EQ(o.pixheight, H);
    // traced to 2000 units high, as the wizard scales a trace to the font's heights
    o.targetheight = 2000;
    NODES = *NODESUNIT::newNodes();
    POTRACE::DOTRACE(o);
    ASSERT_GT(NODES.NumContours, 0);
    EXPECT_EQ(NODES.Changed, 0);
    EXPECT_EQ(NODESUNIT::BOUNDS_GLYPHN(NODES).yMax, 2000);
    // Drawn back at the picture's size and laid over it: centred on the picture's ink, then the
    // best of quarter-pixel steps around that.
    const double s = 1.0 / o.scale;
    constexpr int EM = 4096;
    const int dy = -int(std::lround(EM * s)) + H;
    auto draw = [&](double tx, double ty) {
      return vectortest::renderNodes(tmp.path(), EM, W, H, s, 0, dy, tx / s, ty / s);
    };
    const auto first = draw(0, 0);
    const auto [wx, wy] = vectortest::centre(want);
    const auto [gx, gy] = vectortest::centre(first);
    vectortest::Difference best;
    best.xorArea = 1e18;
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) {
        const auto d = vectortest::compare(want, draw(wx - gx + i * 0.25, wy - gy + j * 0.25));
        if (d.xorArea < best.xorArea) best = d;
      }
    EXPECT_GT(best.ink, 10000) << ch;
    EXPECT_LT(best.ratio(), 0.02) << ch << ": " << best.xorArea << " of " << best.ink;
    std::printf("traced %c: %.4f of the ink differs\n", ch, best.ratio());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
