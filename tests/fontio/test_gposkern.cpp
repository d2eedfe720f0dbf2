// Kerning in the font's own GPOS table: found in the feature list of real fonts, never read past a
// damaged table; a font saved with such a GPOS copied as it came is reported, and edits of the
// kerning pairs are told from the pairs the font was opened with.
#include <gtest/gtest.h>

#include "fontio/tthmod_gposkern.h"
#include "fontio/tthmod_loadfont.h"
#include "model/kernst.h"
#include "test_load_util.h"

namespace {

class GposKern : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadtest::initReferenceData(); }
};

// Copies the table out of the file image, so the vector ends exactly where the table does and a
// test can cut or overwrite its copy without changing the font bytes.
std::vector<uint8_t> gposOf(const loadtest::FontBytes& f) {
  const auto& t = f.table("GPOS");
  return {f.bytes.begin() + t.offset, f.bytes.begin() + t.offset + t.length};
}

TEST_F(GposKern, KernFeatureIsFoundOnlyWhereTheFeatureListHasOne) {
  struct Case {
    const char* font;
    bool kerns;
  };
  for (const Case& c : {Case{"DejaVuSans.ttf", true}, Case{"LeagueSpartan-Regular.otf", true},
                        Case{"Cantarell-Regular.otf", false}}) {
    const std::vector<uint8_t> g = gposOf(loadtest::FontBytes(c.font));
    EXPECT_EQ(TTHMOD::GPOSHASKERNFEATURE(g.data(), g.size()), c.kerns) << c.font;
  }
}

TEST_F(GposKern, DamagedTablesCountAsWithoutKerning) {
  const std::vector<uint8_t> whole = gposOf(loadtest::FontBytes("DejaVuSans.ttf"));
  // The GPOS header keeps the FeatureList offset as a big-endian 16-bit value at byte 6, after the
  // 4-byte version and the 2-byte ScriptList offset. The damaged cases are built around it.
  const uint16_t featureList = zelk::getBE16(whole.data() + 6);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Seven bytes leave only the high byte of the FeatureList offset.
  cases.push_back({"cut inside the header", {whole.begin(), whole.begin() + 7}});
  // The list starts with a 2-byte count, then 6-byte records, so five bytes end after three
  // letters of the first tag.
  cases.push_back({"cut inside the feature records", {whole.begin(), whole.begin() + featureList + 5}});
  std::vector<uint8_t> far = whole;
  zelk::putBE16(far.data() + 6, 0xFFF0);
  cases.push_back({"feature list beyond the table", far});
  std::vector<uint8_t> none = whole;
  zelk::putBE16(none.data() + 6, 0);
  cases.push_back({"no feature list", none});
  for (const Case& c : cases) EXPECT_FALSE(TTHMOD::GPOSHASKERNFEATURE(c.bytes.data(), c.bytes.size())) << c.what;
  EXPECT_FALSE(TTHMOD::GPOSHASKERNFEATURE(nullptr, 100));
}

TEST_F(GposKern, AFontWhoseGposKernsIsReportedAndItsPairEditsAreTold) {
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("DejaVuSans.ttf").string(), 0));
  EXPECT_TRUE(TTHMOD::GPOSKERNFEATURE);
  EXPECT_TRUE(TTHMOD::KEPTGPOSKERNS());
  EXPECT_FALSE(TTHMOD::GPOSKERNTOLD);
  EXPECT_EQ(TTHMOD::KERNFINGERPRINT(), TTHMOD::OPENEDKERNFINGERPRINT) << "nothing edited yet";
  ASSERT_GT(KERNST::NUMKERNS, 0);
  KERNST::TKERN p;
  // Pairs are numbered from 1, so the count check above must pass before pair 1 is read.
  TTHMOD::KERNGET(1, p);
  p.value = static_cast<int16_t>(p.value - 30);
  TTHMOD::KERNSAVE(1, p);
  EXPECT_NE(TTHMOD::KERNFINGERPRINT(), TTHMOD::OPENEDKERNFINGERPRINT) << "a changed value is an edit";
  // p still holds the lowered value, so adding 30 restores the opened one. The fingerprint has to
  // match again although the pair was saved twice.
  p.value = static_cast<int16_t>(p.value + 30);
  TTHMOD::KERNSAVE(1, p);
  EXPECT_EQ(TTHMOD::KERNFINGERPRINT(), TTHMOD::OPENEDKERNFINGERPRINT) << "the value put back is none";

  // The load state is global, so this second font also shows that the flags set by the first one
  // are cleared.
  ASSERT_TRUE(TTHMOD::LOADFONT(zelktest::fontPath("Cantarell-Regular.otf").string(), 0));
  EXPECT_FALSE(TTHMOD::GPOSKERNFEATURE);
  EXPECT_FALSE(TTHMOD::KEPTGPOSKERNS());
}

}  // namespace
