// Glyphs taken over from a reference font onto the font's glyphs of the same codes (the map
// window's Transfer and map, Transfer and merge): an outline that is the one the glyph holds
// leaves the glyph as it came, its store entry (instructions included) unchanged, and marks
// nothing; another outline replaces it and marks the font.
#include "test_session_support.h"

#include <string>

#include "app/zelk3_command.h"
#include "fontwindows/glyphlist.h"
#include "fontwindows/mapwindow_batch.h"
#include "fontwindows/mapwindow_rows.h"
#include "model/cmapex.h"
#include "model/diabase_parse.h"
#include "model/zelk3h_records.h"
#include "render/freetypeint.h"
#include "render/freetypeint_import.h"

namespace {

using namespace sessiontest;

struct Transfer {
  const char* what;
  const char* reference;
  uint32_t code;  // the glyph taken over: the reference font's glyph of this code
  bool merge;
  bool changes;
};

TEST(MapTransferMarks, AnOutlineTakenOverAsTheGlyphHoldsItChangesNothing) {
  const std::string font = zelktest::fontPath("DejaVuSans.ttf").string();
  const Transfer cases[] = {
      {"exclam from the font itself", "DejaVuSans.ttf", '!', false, false},
      {"the space merged from the font itself", "DejaVuSans.ttf", ' ', true, false},
      {"exclam from another font", "LiberationSans-Regular.ttf", '!', false, true},
  };
  for (const Transfer& c : cases) {
    SCOPED_TRACE(c.what);
    openRealFont(font);
    if (HasFatalFailure()) return;
    readReferenceData();
    // reference fonts read through FreeType, as the program reads them
    GLYPHLIST::LOADFONTFT = [](const std::string& file) {
      FREETYPEINT::FTINIT();
      return FREETYPEINT::LOADFONTFT(file);
    };
    GLYPHLIST::LOADGLYPHFT = [](NODESUNIT::TNODES& nodes, uint32_t& code, const std::string& file, uint16_t glyph,
                                uint16_t& size) { return FREETYPEINT::LOADGLYPHFT(nodes, code, file, glyph, size); };
    const std::string ref = zelktest::fontPath(c.reference).string();
    GLYPHLIST::DROPCACHE();
    ASSERT_TRUE(GLYPHLIST::LOADGLYPHLIST([&](const std::string&, const std::string&) { return ref; }));
    const int32_t list = ZELK3H::SCRIPTS.NUMGLYPHLISTS;
    ZELK3H::MAPVIEW = MAPWINDOW::VIEW_GLYPHS;
    DIABASE::RANGESEL = list + 1;
    // the reference glyph's row (both fonts hold the space as glyph 3 and exclam as glyph 4)
    const int32_t row = c.code == ' ' ? 4 : 5;
    uint32_t code = 0;
    MAPWINDOW::GETGLYPHINCMAP(row, code);
    ASSERT_EQ(code, c.code);
    const uint16_t g = TTHMOD::GETCMAP(uint16_t(c.code));
    ASSERT_GT(g, 0);
    const std::vector<uint8_t> before = zelktest::entryBytes(g);
    ZELK3::FONTEDITED = false;
    DIABASE::ACTIONDATA.FIRST = DIABASE::ACTIONDATA.LAST = uint16_t(row - 1);
    MAPWINDOW::TMERGE = c.merge;
    {
      const ZELK3::TCOMMAND command;
      ASSERT_TRUE(MAPWINDOW::RUNBATCH(19));
    }
    EXPECT_EQ(zelktest::entryBytes(g) == before, !c.changes);
    EXPECT_EQ(ZELK3::FONTEDITED, c.changes);
    GLYPHLIST::REMOVEGLYPHLIST(list);
    resetSession();
  }
}

}  // namespace
