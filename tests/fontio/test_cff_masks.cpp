// Hint masks and counter masks of CFF glyphs: where the charstring reader places each one (the
// point of its contour whose segment comes first after it, point 1 for one before the contour's
// moveto), and an unedited .otf save that writes every one of them back where it stood, checked
// with fontTools (tests/fontio/cff_masks_compare.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "model/nodesunit_core.h"
#include "model/ohint.h"
#include "model/tthmod_codec.h"
#include "model/tthmod_glyphs.h"
#include "support/program_init.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// One hint record as read: its place, its kind and the first byte of its mask.
struct TPlaced {
  uint16_t contour, point, kind;
  uint8_t mask;
  bool operator==(const TPlaced&) const = default;
};
void PrintTo(const TPlaced& p, std::ostream* os) {
  *os << "(" << p.contour << "," << p.point << (p.kind == OHINT::K_HINTMASK ? " hintmask " : p.kind == OHINT::K_CNTRMASK ? " cntrmask " : " flex ")
      << int(p.mask) << ")";
}

constexpr uint16_t H = OHINT::K_HINTMASK, C = OHINT::K_CNTRMASK, F = OHINT::K_FLEX;
// the masks of the fixture (bit 7 the first stem)
constexpr uint8_t LOW = 0xA0, HIGH = 0x50, LEFT = 0xA0, RIGHT = 0x90, ALL = 0xF0;

// The records of glyph g as its store entry holds them.
std::vector<TPlaced> placed(int32_t g) {
  auto nodes = NODESUNIT::newNodes();
  auto temp = std::make_unique<TTHMOD::TEMPGLYPH>();
  TTHMOD::OPENGLYPH(*nodes, *temp, g, true);
  std::vector<TPlaced> out;
  const auto& head = OHINT::OHINTHEAD;
  for (int k = 1; k <= head.RECORDS; ++k) {
    const OHINT::TOHINT& r = OHINT::OHINTS[k];
    const bool mask = r.KIND == H || r.KIND == C;
    const int at = (r.VALUE - 1) * head.MASKBYTES + 1;
    out.push_back({r.CONTOUR, r.POINT, r.KIND, uint8_t(mask && at >= 1 && at <= OHINT::MAXMASKBYTES ? OHINT::OMASKDATA[at] : 0)});
  }
  return out;
}

// A mask read after a contour's last segment stands before the next contour's moveto (its point
// 1) when the contour came back to its start; when the moveto closes the contour with a line, the
// mask names that closing line, drawn after it.
TEST(CffMasks, MasksBetweenContoursArePlacedBeforeTheMovetoTheyPrecede) {
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("fixtures/cff-masks.otf").string(), 0));
  const struct {
    int32_t glyph;
    const char* what;
    std::vector<TPlaced> records;
  } cases[] = {
      {1, "O: a contour closed by a line of its own, then a hintmask", {{1, 1, H, LOW}, {2, 1, H, HIGH}}},
      {2, "C: a contour closed by a curve, then a cntrmask and a hintmask",
       {{1, 1, C, ALL}, {1, 1, H, LEFT}, {2, 1, C, LOW}, {2, 1, H, RIGHT}}},
      {3, "N: a curve ending a unit from the start, closed by a line after the mask", {{1, 1, H, LOW}, {1, 6, H, HIGH}}},
      {4, "L: an open contour, closed by a line after the mask", {{1, 1, H, LOW}, {1, 5, H, HIGH}}},
      {5, "M: masks in a row, in the middle of a contour and before a flex",
       {{1, 1, C, LOW}, {1, 1, C, HIGH}, {1, 1, H, ALL}, {2, 1, H, LEFT}, {2, 1, H, RIGHT}, {2, 3, H, HIGH},
        {2, 4, H, LOW}, {2, 4, F, 0}}},
      {6, "I: contours of one line, each closed by a line after the mask", {{1, 1, H, LOW}, {1, 3, H, HIGH}, {2, 3, H, ALL}}},
      {7, "A: contours of a single point", {{1, 1, H, LOW}, {2, 1, H, HIGH}, {3, 1, H, ALL}}},
  };
  for (const auto& c : cases) EXPECT_EQ(placed(c.glyph), c.records) << c.what;
}

// Saved unedited as .otf, every glyph keeps its masks, with their bits, before the same segment or
// moveto, in the order they came (counter masks and hint masks at one place, masks in a row) and
// its flex: fontTools reads the same sequence of movetos, masks and flexes from both fonts.
TEST(CffMasks, UneditedOtfSaveKeepsEveryMaskWhereItStood) {
  const fs::path source = zelktest::fontPath("fixtures/cff-masks.otf");
  zelktest::TempDir dir;
  zelktest::initFontProgram();
  ASSERT_TRUE(TTHMOD::LOADFONT(source.string(), 0));
  const fs::path out = dir / "out.otf";
  TTHMOD::OUTPUTTYPE = 1;
  ASSERT_EQ(TTHMOD::SAVEFONT(0, 0, out.string(), false, false), TTHMOD::TSAVERESULT::WRITTEN);
  std::string report;
  const int rc = zelktest::runCommand("/usr/bin/python3 " ZELK_SOURCE_DIR "/tests/fontio/cff_masks_compare.py " +
                                          zelktest::shellQuote(source.string()) + " " + zelktest::shellQuote(out.string()),
                                      &report);
  EXPECT_EQ(rc, 0) << report;
  EXPECT_NE(report.find("8 glyphs, 23 masks in the source, 23 in the saved font, 0 glyphs differ"), std::string::npos)
      << report;
}

}  // namespace
