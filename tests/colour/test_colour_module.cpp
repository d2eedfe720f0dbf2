// The picture module (libzelk_media.so) that cannot be loaded: every operation on a picture
// fails with one message saying so, and the font is left as it was.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <functional>
#include <string>

#include "colour/coloursbix.h"
#include "colour/monofilter.h"
#include "colour/svgraster.h"
#include "colour/zelkmedia.h"
#include "colour_fixture.h"
#include "model/seams.h"

namespace {

namespace fs = std::filesystem;
using namespace COLOURSBIX;

const char* kMissing = "/nonexistent/libzelk_media.so";

// Makes the module unreachable for the life of the object, then lets it be found again.
struct MissingModule {
  MissingModule() { ZELKMEDIA::SETMODULEPATH(kMissing); }
  ~MissingModule() { ZELKMEDIA::SETMODULEPATH(""); }
};

size_t moduleMessages() {
  size_t n = 0;
  for (const auto& m : zelktest::quietMessages())
    if (m.text.find("libzelk_media.so") != std::string::npos && m.text.find(kMissing) != std::string::npos) ++n;
  return n;
}

TEST(ColourModule, EveryPictureOperationFailsWithOneMessage) {
  ASSERT_TRUE(colourtest::openFont(zelktest::fontPath("sbix-2strikes.ttf")));
  // a picture file to read, written while the module is there
  const std::string png = GETSBIXFILENAME(2, 64, 1);
  ASSERT_TRUE(fs::exists(png));
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10"/></svg>)";
  struct Case {
    const char* name;
    std::function<bool()> fails;
  };
  const std::vector<Case> cases = {
      {"image bounds", [] {
         int32_t l = 0, t = 0, r = 0, b = 0;
         return !FI_GETBOUNDS_SBIX(2, ZELK3H::METRICS.unitsPerEm, l, t, r, b);
       }},
      {"strike image", [] {
         int16_t x = 0, y = 0;
         return FI_LOAD_SBIX(2, 40, x, y, 0) == nullptr;
       }},
      {"picture file", [&] { return MONOFILTER::LOADPICTURE(png) == nullptr; }},
      {"SVG document", [&] {
         SVGRASTER::TPATHBOUNDS b;
         return SVGRASTER::LoadSVGData(std::vector<uint8_t>(svg.begin(), svg.end()), 1000, b) != 0;
       }},
  };
  {
    MissingModule missing;
    zelktest::clearMessages();
    for (const Case& c : cases) EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(moduleMessages(), 1u);
    EXPECT_FALSE(ZELKMEDIA::AVAILABLE());
    EXPECT_NE(ZELKMEDIA::LOADERROR().find(kMissing), std::string::npos);
  }
  // found again in its usual place
  zelktest::clearMessages();
  for (const Case& c : cases) EXPECT_FALSE(c.fails()) << c.name;
  EXPECT_TRUE(zelktest::quietMessages().empty());
  EXPECT_TRUE(ZELKMEDIA::LOADED());
  SVGRASTER::UnloadSVG();
}

TEST(ColourModule, ASaveThatNeedsItFailsAndLeavesTheFileAsItWas) {
  zelktest::TempDir dir;
  const fs::path font = zelktest::copyFont("sbix-2strikes.ttf", dir.path());
  const auto before = zelk::readWholeFile(font);
  ASSERT_TRUE(before);
  ASSERT_TRUE(colourtest::openFont(font));
  // an edited image: every image is then checked for a kind a font can hold
  FIBITMAP* img = FreeImage_Allocate(5, 7, 32);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, img, GETSBIXFILENAME(1, 32, 1).c_str(), 0));
  FreeImage_Unload(img);
  ZELK3H::METRICS.COLOURFLAGS |= 0x20;
  {
    MissingModule missing;
    zelktest::clearMessages();
    EXPECT_FALSE(colourtest::saveFont(font));
    EXPECT_EQ(moduleMessages(), 1u);
    EXPECT_EQ(zelk::readWholeFile(font), before);
  }
  zelktest::clearMessages();
  ASSERT_TRUE(colourtest::saveFont(font));
  EXPECT_EQ(moduleMessages(), 0u);
  EXPECT_NE(zelk::readWholeFile(font), before);
}

}  // namespace
