// The real compiler inside a save: Cancel in the feature-error dialog leaves the file on disk
// as it was and the save reports it as not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fontio/layout_seam.h"
#include "fontio/tthmod_loadfont.h"
#include "fontio/tthmod_savefont.h"
#include "layout/otmod_driver.h"
#include "model/groups.h"
#include "model/tthmod_glyphs.h"
#include "model/tthmod_linked.h"
#include "model/zelk3h_records.h"
#include "model/zelk3h_stdtables.h"
#include "support/scripted.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, so comparing two results compares the files exactly.
std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SaveWithFeatureFiles, CancelKeepsTheOldFile) {
  zelktest::installQuietSeams();
  ZELK3H::THISPATH = ZELK_SOURCE_DIR "/resources";
  ZELK3H::SETPSNAMES();
  TTHMOD::MEMINIT();
  auto& lc = OTMOD::LAYOUTCOMPILER();
  const OTMOD::TLAYOUTCOMPILER saved = lc;
  OTMOD::INSTALLLAYOUTCOMPILER();
  // The GDEF builder and the writers are not needed before the dialog; stand-ins complete the seam.
  lc.CREATEOT_GDEF = [](uint16_t) {};
  lc.WRITEGDEF = [](zelk::ByteWriter&, uint32_t&, uint16_t) { return false; };
  lc.WRITEOTTABLE = [](zelk::ByteWriter&, int32_t, uint32_t&, uint16_t) { return false; };

  zelktest::TempDir dir;
  const fs::path target = zelktest::copyFont("LiberationSans-Regular.ttf", dir.path());
  const std::string before = bytes(target);
  ASSERT_TRUE(TTHMOD::LOADFONT(target.string(), 0));
  ZELK3H::TRANSPATH = dir.path().string();
  fs::create_directories(dir / "opentype");
  // The temporary stream closes at the end of the statement, so the whole file is on disk before
  // SAVEFONT reads it.
  std::ofstream(dir / "opentype" / "liga.feax") << "languagesystem latn dflt;\nfeature liga {\nsub f i by fi;\n"
                                                  "sub f l by nosuchglyph;\nfrobnicate;\n} liga;\n";
  ZELK3H::METRICS.FEATUREFILES = 1;
  ZELK3H::METRICS.LAYOUTSTATE |= 1;
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  ZELK3H::OTRECORD.COUNT = 1;
  ZELK3H::OTRECORD.setName(1, "liga");
  const int32_t groupsBefore = GROUPS::NUMGROUPS;
  std::string shown;
  // Returning false is the Cancel answer; the text is kept so it can be checked after the save.
  TTHMOD::FEATUREERRORDIALOG = [&](const std::string& details) {
    shown = details;
    return false;
  };
  EXPECT_EQ(TTHMOD::SAVEFONT(0, 0, target.string(), false, false), TTHMOD::TSAVERESULT::CANCELLED);
  // Both faults arrive in a single dialog: compiling goes on after the unknown glyph, and the
  // question follows the closed file block.
  EXPECT_EQ(shown, "liga:\rUnknown glyph in line 4: nosuchglyph\rInvalid command: frobnicate;\r\r\rIgnore and continue saving?");
  EXPECT_EQ(bytes(target), before);
  // Groups made while compiling must not remain in the font after a cancelled save.
  EXPECT_EQ(GROUPS::NUMGROUPS, groupsBefore);

  // The handler captures the local string by reference, so it must not outlive this test.
  TTHMOD::FEATUREERRORDIALOG = nullptr;
  ZELK3H::METRICS.FEATUREFILES = 0;
  ZELK3H::OTRECORD = ZELK3H::TOTRECORD{};
  lc = saved;
}

}  // namespace
